#!/usr/bin/env python3
"""Writes the menu panel templates of this folder (track panel, career pane,
season list, ask panel, loading card, controls panel) and the mode selection scene
../../scenes/Selection.json. Run from this folder after changing a layout;
the JSON files are what the game loads.

Layout is in reference pixels of a 1280x720 canvas, centre anchored: x from
-640 to 640, y from -360 to 360. Everything stays inside that box, and the
panels keep the top 76 pixels free for the menu's top bar (cash, gift, exit)."""
import json, os

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- palette ----
BACKDROP = [0.05, 0.07, 0.11, 1]  # opaque: the menu beneath is not drawn at all
PANEL = [0.13, 0.17, 0.26, 0.95]
SECTION = [0.17, 0.22, 0.33, 1]
STEP = [0.24, 0.3, 0.44, 1]
BLUE = [0.2, 0.45, 0.9, 1]
ORANGE = [0.95, 0.55, 0.15, 1]
GREEN = [0.2, 0.68, 0.35, 1]
GREY = [0.32, 0.36, 0.44, 1]
WHITE = [1, 1, 1, 1]
SOFT = [0.75, 0.8, 0.9, 1]
GOLD = [1.0, 0.82, 0.3, 1]

TRACK_NAMES = ["Dockyard Dash", "Red Canyon", "Old Quarry", "Pine Ridge", "Salt Flats", "Night Port"]
TRACK_COLOURS = [[0.25, 0.55, 0.85, 1], [0.85, 0.4, 0.25, 1], [0.6, 0.55, 0.45, 1],
                 [0.3, 0.65, 0.35, 1], [0.9, 0.85, 0.6, 1], [0.35, 0.3, 0.7, 1]]
TRACK_TEXTURES = ["noise", "stripes", "grid", "noise", "checker", "arrows"]
SEASON_PICTURES = ["noise", "grid", "stripes", "checker", "arrows", "shape:rounded"]


def rect(pos=(0, 0), size=(100, 100), stretch=False):
    f = {"anchoredPosition": list(pos), "sizeDelta": list(size)}
    if stretch:
        f = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
    return {"type": "RectTransform", "fields": f}


def image(color, sprite="shape:rounded", raycast=True):
    f = {"color": color}
    if sprite:
        f["sprite"] = sprite
    if not raycast:
        f["raycastTarget"] = False
    return {"type": "Image", "fields": f}


def text(s, size=24, color=WHITE, align="center"):
    f = {"text": s, "fontSize": size, "color": color}
    if align != "center":
        f["alignment"] = align
    return {"type": "Text", "fields": f}


def button(on_click):
    return {"type": "Button", "fields": {"onClick": on_click}}


def obj(name, comps, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["components"] = comps
    if children:
        o["children"] = children
    return o


def label(s, size=24, color=WHITE, name="Label", box=None, pos=(0, 0), align="center"):
    r = rect(stretch=True) if box is None else rect(pos, box)
    return obj(name, [r, text(s, size, color, align)])


def btn(name, pos, size, caption, on_click, color=STEP, font=26, extra=None, active=True):
    kids = [label(caption, font)] + (extra or [])
    return obj(name, [rect(pos, size), image(color), button(on_click)], kids, active)


def lock(at=(0, 0), k=1.0, active=True):
    """A dark veil over a button with a padlock centred at `at`, scaled by k."""
    x, y = at
    return obj("Lock", [rect(stretch=True), image([0.02, 0.03, 0.05, 0.55], raycast=False)], [
        obj("Shackle", [rect((x, y + 12 * k), (34 * k, 34 * k)), image(SOFT, "shape:ring", raycast=False)]),
        obj("Body", [rect((x, y - 8 * k), (46 * k, 34 * k)), image(GOLD, raycast=False)], [
            obj("Hole", [rect((0, 2 * k), (8 * k, 12 * k)), image([0.2, 0.15, 0.05, 1], "shape:circle", raycast=False)])]),
    ], active)


def hide_self():
    return {"target": ".", "call": "GameObject.SetActive", "arg": False}


def show_scene(path, on=True):
    return {"target": path, "call": "GameObject.SetActive", "arg": on}


def show_local(path, on=True):
    return {"target": path, "call": "GameObject.SetActive", "arg": on}


def root(name, comps, children):
    return {"name": name, "active": False,
            "components": [rect(stretch=True)] + comps, "children": children}


def title(s, y=245, size=40):
    return obj("Title", [rect((0, y), (700, 60)), text(s, size, WHITE)])


# ---------------------------------------------------------------- track panel
def track_panel():
    tracks = []
    for i in range(6):
        tracks.append(obj(f"Track{i + 1}", [rect(stretch=True), image(TRACK_COLOURS[i], TRACK_TEXTURES[i], raycast=False)], [
            obj("Shade", [rect(stretch=True), image([0, 0, 0, 0.35], "shape:rounded", raycast=False)]),
            obj("Caption", [rect((0, 0), (460, 120)), text(f"TRACK {i + 1}", 72, [1, 1, 1, 0.85])]),
        ], active=(i == 0)))
    names = [obj(f"Name{i + 1}", [rect(stretch=True), text(TRACK_NAMES[i], 30, GOLD)], active=(i == 0))
             for i in range(6)]

    lts = "LodTrackSel."
    me = lambda op, arg=None: dict({"target": ".", "call": lts + op}, **({"arg": arg} if arg is not None else {}))
    difficulty = obj("Difficulty", [rect((330, -110), (520, 120)), image(SECTION)], [
        obj("Title", [rect((0, 38), (500, 30)), text("DIFFICULTY", 20, SOFT)]),
        obj("Easy", [rect((-170, -14), (150, 60)), image(GREY), button([me("easySel")])], [
            obj("Mark", [rect(stretch=True), image(ORANGE, raycast=False)]), label("EASY", 22)]),
        obj("Medium", [rect((0, -14), (150, 60)), image(GREY), button([me("mediumSel")])], [
            obj("Mark", [rect(stretch=True), image(ORANGE, raycast=False)], active=False), label("MEDIUM", 22)]),
        obj("Hard", [rect((170, -14), (150, 60)), image(GREY), button([me("hardSel")])], [
            obj("Mark", [rect(stretch=True), image(ORANGE, raycast=False)], active=False), label("HARD", 22)]),
    ])

    def section(name, pos, caption, value, minus_op, plus_op, minus_on):
        return obj(name, [rect(pos, (520, 110)), image(SECTION)], [
            obj("Title", [rect((0, 34), (500, 30)), text(caption, 20, SOFT)]),
            btn("Minus", (-140, -14), (80, 60), "-", [me(minus_op)], font=34, active=minus_on),
            obj("Value", [rect((0, -14), (140, 60)), text(value, 36)]),
            btn("Plus", (140, -14), (80, 60), "+", [me(plus_op)], font=34),
        ])

    comp = {"type": "LodTrackSel", "fields": {
        "laps": 1, "opponents": 9,
        "laps_plus": "Laps/Plus", "laps_minus": "Laps/Minus",
        "opp_plus": "Opponents/Plus", "opp_minus": "Opponents/Minus",
        "diffPanel": "Difficulty", "LapsPanel": "Laps", "OppPanel": "Opponents",
        "easySelct": "Difficulty/Easy/Mark", "mediumSelct": "Difficulty/Medium/Mark",
        "hardSelct": "Difficulty/Hard/Mark",
        **{f"track{i + 1}": f"Picture/Track{i + 1}" for i in range(6)},
        "trackNext": "Next", "trackPrev": "Prev",
        "tname": [f"Names/Name{i + 1}" for i in range(6)],
        "lapsText": "Laps/Value", "oppText": "Opponents/Value", "distanceText": "Distance"}}

    return root("TrackPanel", [image(BACKDROP, None), comp], [
        title("RACE SETUP"),
        btn("Back", (-545, 245), (150, 56), "BACK",
            ["mainSceneHandler.activeMenu", hide_self(), show_local("Next"), show_local("Prev")], font=24),
        obj("Frame", [rect((-290, 45), (500, 300)), image(PANEL, raycast=False)]),
        obj("Picture", [rect((-290, 45), (480, 280))], tracks),
        btn("Prev", (-585, 45), (70, 130), "<", [me("trackPrevFtn")], color=BLUE, font=44),
        btn("Next", (5, 45), (70, 130), ">", [me("trackNextFtn")], color=BLUE, font=44),
        obj("Names", [rect((-290, -128), (480, 44))], names),
        obj("Distance", [rect((-290, -170), (480, 36)), text("Track Distance: 2.4 km", 24, SOFT)]),
        section("Laps", (330, 150), "LAPS", "1", "lapsMinus", "lapsPlus", False),
        section("Opponents", (330, 25), "OPPONENTS", "9", "OppMinus", "OppPlus", True),
        difficulty,
        btn("Reward", (-290, -285), (420, 70), "WATCH A VIDEO  +500", [me("rewardClick", 500)],
            color=[0.45, 0.3, 0.75, 1], font=24,
            extra=[obj("Icon", [rect((-180, 0), (36, 36)), image([0.4, 0.9, 1, 1], "shape:diamond", raycast=False)])]),
        btn("Play", (400, -285), (300, 80), "PLAY", [me("playbtnFtn")], color=GREEN, font=34),
    ])


# ---------------------------------------------------------------- career pane
def career_pane():
    levels, locks = [], []
    cols, w, h, gx, gy = 6, 160, 140, 22, 26
    for n in range(1, 18):
        r, c = divmod(n - 1, cols)
        in_row = cols if r < 2 else 17 - 2 * cols
        x0 = -((in_row - 1) * (w + gx)) / 2
        x, y = x0 + c * (w + gx), 150 - r * (h + gy)
        levels.append(obj(f"Level{n}", [rect((x, y), (w, h)), image(BLUE), button([
            {"call": "mainSceneHandler.openCareerDlg", "arg": n}])], [
            obj("Caption", [rect((0, 40), (w - 10, 30)), text("COURSE", 18, SOFT)]),
            obj("Number", [rect((0, -10), (w - 10, 70)), text(str(n), 52)]),
            lock((w / 2 - 24, -h / 2 + 26), 0.7, active=(n > 1)),
        ]))
        locks.append(f"Levels/Level{n}/Lock")
    return root("CareerPane", [image(BACKDROP, None),
                               {"type": "LevelSelectPanel", "fields": {"GtLevelLocks": locks}}], [
        title("CAREER", y=248),
        obj("Subtitle", [rect((0, 198), (900, 36)), text("Finish a course to open the next one", 22, SOFT)]),
        btn("Back", (-545, 245), (150, 56), "BACK", ["mainSceneHandler.activeMenu"], font=24),
        obj("Levels", [rect((0, -60), (1200, 520))], levels),
    ])


# ---------------------------------------------------------------- season list
def season_list():
    seasons, locks = [], []
    w, h = 360, 200
    for n in range(1, 7):
        r, c = divmod(n - 1, 3)
        x, y = (c - 1) * (w + 30), 80 - r * (h + 30)
        seasons.append(obj(f"Season{n}", [rect((x, y), (w, h)), image(TRACK_COLOURS[n - 1]), button([
            {"call": "mainSceneHandler.quickRace", "arg": n},
            show_scene("/Canvas/TrackPanel", True),
            hide_self_of_list()])], [
            obj("Shade", [rect(stretch=True), image([0, 0, 0, 0.35], raycast=False)]),
            obj("Caption", [rect((0, 45), (w - 20, 50)), text(f"SEASON {n}", 38)]),
            obj("Track", [rect((0, -25), (w - 20, 40)), text(TRACK_NAMES[n - 1], 26, GOLD)]),
            lock((w / 2 - 40, h / 2 - 44), 1.0, active=(n > 1)),
        ]))
        locks.append(f"Season{n}/Lock")
    return root("SeasonList", [image(BACKDROP, None),
                               {"type": "seasonLockUnLock", "fields": {"seasonLocks": locks}}], [
        title("SEASONS"),
        btn("Back", (-545, 245), (150, 56), "BACK", ["mainSceneHandler.activeMenu", hide_self()], font=24),
    ] + seasons)


def hide_self_of_list():
    return show_scene("/Canvas/SeasonList", False)


# ---------------------------------------------------------------- ask panel
def ask_panel():
    return root("AskPanel", [image([0, 0, 0, 0.6], None), {"type": "askPanel"}], [
        obj("Box", [rect((0, 0), (640, 340)), image(PANEL)], [
            obj("Title", [rect((0, 110), (600, 50)), text("KNOCKOUT", 36, GOLD)]),
            obj("Question", [rect((0, 35), (580, 80)), text("Continue your knockout run, or start it again?", 26)]),
        ]),
        btn("Continue", (-150, -95), (260, 80), "CONTINUE", [{"target": ".", "call": "askPanel.continueBtnFtn"}],
            color=GREEN, font=28),
        btn("Restart", (150, -95), (260, 80), "RESTART", [{"target": ".", "call": "askPanel.restartBtnFtn"},
                                                         show_scene("/Canvas/TrackPanel", True)],
            color=ORANGE, font=28),
    ])


# ---------------------------------------------------------------- loading card
def loading_card():
    titles = [obj(f"Title{n}", [rect(stretch=True), text(f"SEASON {n}: {TRACK_NAMES[n - 1].upper()}", 44)],
                  active=False) for n in range(1, 7)]

    def badge(name, caption, color):
        return obj(name, [rect((0, 0), (220, 56)), image(color)], [label(caption, 26)], active=False)

    comp = {"type": "seasonLoading", "fields": {
        **{f"s{n}": SEASON_PICTURES[n - 1] for n in range(1, 7)},
        "backImg": "Picture",
        "easy": "Badges/Easy", "medium": "Badges/Medium", "hard": "Badges/Hard",
        **{f"t{n}": f"Titles/Title{n}" for n in range(1, 7)},
        "racers": "Stats/Racers/Value", "laps": "Stats/Laps/Value"}}

    def stat(name, pos, caption):
        return obj(name, [rect(pos, (240, 110)), image(SECTION)], [
            obj("Caption", [rect((0, 28), (220, 30)), text(caption, 20, SOFT)]),
            obj("Value", [rect((0, -14), (220, 56)), text("0", 44)]),
        ])

    return root("LoadingCard", [image(BACKDROP, None), comp], [
        obj("Picture", [rect((0, 70), (1000, 400)), image([0.45, 0.55, 0.75, 1], SEASON_PICTURES[0], raycast=False)]),
        obj("Veil", [rect((0, 70), (1000, 400)), image([0.03, 0.05, 0.1, 0.6], raycast=False)]),
        obj("Titles", [rect((0, 200), (960, 70))], titles),
        obj("Badges", [rect((0, 110), (240, 60))], [
            badge("Easy", "EASY", GREEN), badge("Medium", "MEDIUM", ORANGE), badge("Hard", "HARD", [0.85, 0.2, 0.2, 1])]),
        obj("Stats", [rect((0, -40), (560, 120))], [stat("Racers", (-140, 0), "RIDERS"), stat("Laps", (140, 0), "LAPS")]),
        obj("Loading", [rect((0, -250), (600, 60)), text("LOADING...", 36, GOLD)]),
    ])


# ---------------------------------------------------------------- controls panel
CONTROL_ACTIONS = [("throttle", "THROTTLE"), ("brake", "BRAKE"), ("left", "STEER LEFT"), ("right", "STEER RIGHT"),
                   ("handbrake", "HANDBRAKE"), ("nitro", "NITRO"), ("pause", "PAUSE"), ("back", "BACK"),
                   ("camera", "CAMERA")]


def controls_panel():
    """The root stays switched on with the menu (its ControlsPanel loads the
    bindings when the menu wakes); "Panel" is the screen."""
    cp = "ControlsPanel."
    cols = [("Key1", -180, "KEY"), ("Key2", 30, "2ND KEY"), ("Pad1", 240, "GAMEPAD"), ("Pad2", 450, "2ND BUTTON")]
    top, step, name_x = 150, 44, -440
    header = obj("Header", [rect((0, top + 35), (1200, 30))], [
        obj("Action", [rect((name_x, 0), (240, 30)), text("ACTION", 18, SOFT, "left")])] + [
        obj(name, [rect((x, 0), (196, 30)), text(caption, 18, SOFT)]) for name, x, caption in cols])
    rows = []
    for i, (action, caption) in enumerate(CONTROL_ACTIONS):
        y = top - i * step
        rows.append(obj(action, [rect((0, y), (1200, step - 6))], [
            obj("Name", [rect((name_x, 0), (240, 40)), text(caption, 22, WHITE, "left")])] + [
            btn(name, (x, 0), (196, 40), "-", [{"call": cp + "selectSlot", "arg": f"{action}.{name.lower()}"}],
                font=20) for name, x, _ in cols]))
    screen = obj("Panel", [rect(stretch=True), image(BACKDROP, None)], [
        title("CONTROLS"),
        btn("Back", (-545, 245), (150, 56), "BACK", [cp + "close"], font=24),
        obj("Frame", [rect((0, -14), (1180, 452)), image(PANEL, raycast=False)]),
        header,
        obj("Rows", [rect((0, 0), (1200, 10))], rows),
        obj("Status", [rect((0, -266), (1100, 36)), text("", 22, GOLD)]),
        btn("Reset", (0, -318), (300, 60), "RESET TO DEFAULTS", [cp + "reset"], color=ORANGE, font=22),
    ], active=False)
    return {"name": "ControlsPanel",
            "components": [rect(stretch=True), {"type": "ControlsPanel", "fields": {
                "panel": "Panel", "status": "Panel/Status", "settingsPanel": "Canvas/SettingPanel"}}],
            "children": [screen]}


# ---------------------------------------------------------------- mode selection scene
def selection_scene():
    sc = "selController."

    def row(name, pos, caption, value_name, value, minus, plus, minus_on=True, plus_on=True, active=False):
        return obj(name, [rect(pos, (640, 110)), image(SECTION)], [
            obj("Title", [rect((0, 34), (600, 30)), text(caption, 20, SOFT)]),
            btn("Minus", (-220, -14), (90, 62), "<", [sc + minus], color=BLUE, font=34, active=minus_on),
            obj(value_name, [rect((0, -14), (320, 62)), text(value, 34)]),
            btn("Plus", (220, -14), (90, 62), ">", [sc + plus], color=BLUE, font=34, active=plus_on),
        ], active)

    canvas = obj("Canvas", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}], [
        obj("Background", [rect(stretch=True), image(BACKDROP, None, raycast=False)]),
        obj("Title", [rect((0, 290), (800, 70)), text("CHOOSE YOUR RACE", 44)]),
        row("ModePanel", (0, 60), "MODE", "Value", "Quick Race", "modeMinus", "modePlus", active=True),
        row("LapsPanel", (0, 170), "LAPS", "Value", "1", "lapsMinus", "lapsPlus", minus_on=False),
        row("OppPanel", (0, 45), "OPPONENTS", "Value", "9", "OppMinus", "OppPlus"),
        row("DiffPanel", (0, -80), "DIFFICULTY", "Value", "Easy", "difficultyMinus", "difficultyPlus",
            minus_on=False),
        btn("Next", (0, -260), (300, 80), "NEXT", [sc + "nextAfterMode"], color=GREEN, font=32),
        btn("Back", (-200, -260), (260, 80), "BACK", [sc + "backToMode"], font=30, active=False),
        btn("Play", (200, -260), (260, 80), "PLAY", [sc + "LoadGamePlay"], color=GREEN, font=32, active=False),
    ])
    controller = obj("SelController", [{"type": "selController", "fields": {
        "laps": 1, "opponents": 9, "difficulty": "Easy", "mode": "Quick Race",
        "laps_plus": "Canvas/LapsPanel/Plus", "laps_minus": "Canvas/LapsPanel/Minus",
        "opp_plus": "Canvas/OppPanel/Plus", "opp_minus": "Canvas/OppPanel/Minus",
        "diff_plus": "Canvas/DiffPanel/Plus", "diff_minus": "Canvas/DiffPanel/Minus",
        "mode_plus": "Canvas/ModePanel/Plus", "mode_minus": "Canvas/ModePanel/Minus",
        "diffPanel": "Canvas/DiffPanel", "LapsPanel": "Canvas/LapsPanel", "OppPanel": "Canvas/OppPanel",
        "modePanel": "Canvas/ModePanel",
        "playBtn": "Canvas/Play", "BackBtn": "Canvas/Back", "NextBtn": "Canvas/Next",
        "lapsText": "Canvas/LapsPanel/Value", "difficultyText": "Canvas/DiffPanel/Value",
        "modeText": "Canvas/ModePanel/Value", "oppText": "Canvas/OppPanel/Value"}}])
    return {"objects": [controller, canvas]}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write(os.path.join(HERE, "track_panel.json"), track_panel())
    write(os.path.join(HERE, "career_pane.json"), career_pane())
    write(os.path.join(HERE, "season_list.json"), season_list())
    write(os.path.join(HERE, "ask_panel.json"), ask_panel())
    write(os.path.join(HERE, "loading_card.json"), loading_card())
    write(os.path.join(HERE, "controls_panel.json"), controls_panel())
    write(os.path.join(HERE, "..", "..", "scenes", "Selection.json"), selection_scene())
