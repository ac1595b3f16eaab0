// The UI of the desktop ad cards: built at run time from the engine's own
// canvas, image, text and button components (see AdCardSdk.h for what each
// card does). Sizes are reference pixels of a 1280x720 canvas.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Assets.h"
#include "engine/Binding.h"
#include "engine/World.h"
#include "sdk/AdCardSdk.h"
#include "sdk/AdCardView.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/VideoImage.h"
#include "video/VideoPlayer.h"

namespace sdk {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

constexpr int kCardLayer = 1000;   // above every canvas of the game
// Lower than kCardLayer, so a full-window card is drawn over a banner that is still up.
constexpr int kBannerLayer = 990;

const Color kInk{0.11f, 0.12f, 0.15f, 1.f};
const Color kGrey{0.40f, 0.42f, 0.47f, 1.f};
const Color kPaper{0.97f, 0.97f, 0.98f, 1.f};
const Color kGreen{0.15f, 0.64f, 0.32f, 1.f};
const Color kBadge{1.f, 0.62f, 0.16f, 1.f};  // amber, unlike any star of the game
const Color kWhite{1.f, 1.f, 1.f, 1.f};

// Where an element sits in its parent. Anchors are fractions of the parent, y growing upwards; pos
// and size are reference pixels. Where the two anchors differ on an axis, size is added to the
// span between them: a width of -36 between anchors 0 and 1 of the 860 wide card gives 824.
struct Box {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, pos{0.f, 0.f}, size{100.f, 100.f};
};
// Anchored to opposite corners with nothing added, so the element takes its parent's whole
// rectangle.
Box stretch() { return Box{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
Box centred(float w, float h, float x = 0, float y = 0) { return Box{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h}}; }

// Makes an empty element and copies the box into its RectTransform. The world creates the object
// and destroys it, so the returned pointer must not be deleted.
GameObject* node(engine::World& w, GameObject* parent, const char* name, const Box& b) {
    GameObject* go = w.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    auto* rt = go->AddComponent<ui::RectTransform>();
    rt->anchorMin = b.anchorMin;
    rt->anchorMax = b.anchorMax;
    rt->pivot = b.pivot;
    rt->anchoredPosition = b.pos;
    rt->sizeDelta = b.size;
    return go;
}

// raycast is off by default so that decoration does not take the press meant for the button under
// it. Backgrounds that must stop presses, and the images of buttons, pass true.
ui::Image* image(GameObject* go, const Color& c, const char* sprite = "", bool raycast = false) {
    auto* img = go->AddComponent<ui::Image>();
    img->color = c;
    img->sprite = sprite;
    img->raycastTarget = raycast;
    return img;
}

ui::Text* text(GameObject* go, const std::string& s, int size, const Color& c, const char* align = "center") {
    auto* t = go->AddComponent<ui::Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    // Titles come from promotions, so any markup in them is drawn as written.
    t->richText = false;
    return t;
}

GameObject* label(engine::World& w, GameObject* parent, const char* name, const Box& b, const std::string& s,
                  int size, const Color& c, const char* align = "center") {
    GameObject* go = node(w, parent, name, b);
    text(go, s, size, c, align);
    return go;
}

// A button on `go` that calls the card view's operation.
void button(GameObject* go, GameObject* root, const char* op) {
    // The press is bound by names: the type and operation strings must match what AdCardView is
    // registered with. The target is the card's root object, where buildCard puts the view; in the
    // banner the button is made before the view is added, so the binding names the object and not
    // the component.
    auto* b = go->AddComponent<ui::Button>();
    engine::Binding bind;
    bind.owner = go;
    bind.target = root;
    bind.hasTarget = true;
    bind.type = "AdCardView";
    bind.op = op;
    b->onClick.push_back(bind);
}

// A rounded button with a white caption. The fill image takes the presses, and the label stretches
// over it so the caption stays centred at whatever size the box has.
GameObject* pill(engine::World& w, GameObject* parent, GameObject* root, const char* name, const Box& b,
                 const std::string& caption, int size, const Color& fill, const char* op) {
    GameObject* go = node(w, parent, name, b);
    image(go, fill, "shape:rounded", true);
    button(go, root, op);
    label(w, go, "Label", stretch(), caption, size, kWhite);
    return go;
}

GameObject* closeCircle(engine::World& w, GameObject* parent, GameObject* root, const Box& b) {
    GameObject* go = node(w, parent, "Close", b);
    image(go, Color{0.10f, 0.10f, 0.12f, 0.92f}, "shape:circle", true);
    button(go, root, "Close");
    // The mark scales with the circle: a height of 60 gives a font size of 42.
    label(w, go, "Label", stretch(), "\xC3\x97", static_cast<int>(b.size.y * 0.7f), kWhite);  // U+00D7
    return go;
}

// The picture of the card: the promotion's, or the house picture.
void picture(engine::World& w, GameObject* parent, const PromoCard& promo, const Box& b) {
    GameObject* go = node(w, parent, "Picture", b);
    auto* raw = go->AddComponent<ui::RawImage>();
    raw->color = kWhite;
    // An empty path means no usable picture: nextPromo clears the path when the file is missing,
    // and the house card has none.
    raw->texture = promo.picture.empty() ? houseArt(w) : promo.picture;
    // A child of the picture, pinned 14 pixels in from its top left corner, so the advert mark
    // moves with the picture.
    GameObject* badge = node(w, go, "AdBadge", Box{{0, 1}, {0, 1}, {0, 1}, {14, -14}, {58, 32}});
    image(badge, kBadge, "shape:rounded");
    label(w, badge, "Label", stretch(), "Ad", 21, kInk);
}

std::string subtitle(bool house, CardKind kind) {
    // Tested first, so a rewarded card carries this line whether it is a house card or a
    // promotion.
    if (kind == CardKind::Rewarded) return "Watch to the end to get your reward";
    // The escapes are the UTF-8 bytes of a middle dot. The space after them matters: a hex escape
    // takes in every hex digit that follows it.
    return house ? "New courses and bikes are waiting in the garage" : "Free to play \xC2\xB7 Get it on the store";
}

// The top-level object of an ad, which also carries its AdCardView. Destroying it takes down the
// whole ad.
GameObject* root(engine::World& w, const char* name, int layer) {
    GameObject* go = w.CreateGameObject(name);
    auto* canvas = go->AddComponent<ui::Canvas>();
    canvas->referenceResolution = {1280.f, 720.f};
    canvas->sortingOrder = layer;
    // An ad stays on the screen over a scene change, as a phone's would.
    w.DontDestroyOnLoad(go);
    return go;
}

// The card in the middle of the window, shared by both full-window ads.
GameObject* card(engine::World& w, GameObject* parent, GameObject* rootObj, const PromoCard& promo, bool house,
                 CardKind kind) {
    // The rows are stacked from the top by hand: the picture fills 18 to 318, the title 330 to 388
    // and the subtitle 390 to 426. The install button is measured from the foot instead, so a
    // change of height here moves it away from the text.
    GameObject* c = node(w, parent, "Card", centred(860, 560));
    image(c, kPaper, "shape:rounded", true);
    picture(w, c, promo, Box{{0, 1}, {1, 1}, {0.5f, 1}, {0, -18}, {-36, 300}});
    label(w, c, "Title", Box{{0, 1}, {1, 1}, {0.5f, 1}, {0, -330}, {-64, 58}}, promo.title, 44, kInk);
    label(w, c, "Subtitle", Box{{0, 1}, {1, 1}, {0.5f, 1}, {0, -390}, {-64, 36}}, subtitle(house, kind), 25, kGrey);
    const bool rewarded = kind == CardKind::Rewarded;
    // A rewarded card has its progress bar 20 to 32 pixels above the foot, so the button starts at
    // 46 there and is 8 pixels lower in height. Its top edge stays close to the other card's, at
    // 112 against 108.
    pill(w, c, rootObj, "Install",
         Box{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, rewarded ? 46.f : 34.f}, {340, rewarded ? 66.f : 74.f}},
         house ? "PLAY NOW" : "INSTALL", 32, kGreen, "Open");
    return c;
}

// Finds the subtitle by the name card() gave it, looking at direct children only; null if none has
// that name.
GameObject* subtitleOf(GameObject* cardObj) {
    for (engine::Transform* t : cardObj->transform().children())
        if (t->gameObject().name == "Subtitle") return &t->gameObject();
    return nullptr;
}

}  // namespace

// Builds the whole object tree for one ad and returns its view, which lives on the root object.
// The view's sdk pointer and times are not set here: the caller fills them in, and for full-window
// ads present() links the view and stops the clock.
AdCardView& buildCard(engine::World& w, CardKind kind, const PromoCard& promo, bool house) {
    if (kind == CardKind::Banner) {
        GameObject* r = root(w, "AdBanner", kBannerLayer);
        GameObject* strip = node(w, r, "Strip", Box{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -4}, {660, 54}});
        image(strip, Color{0.10f, 0.11f, 0.14f, 0.95f}, "shape:rounded", true);
        // The strip itself is the button. The green "OPEN" box below has no button and takes no
        // presses, so a press on it counts for the strip.
        button(strip, r, "Open");
        GameObject* icon = node(w, strip, "Icon", Box{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {7, 0}, {72, 40}});
        auto* raw = icon->AddComponent<ui::RawImage>();
        raw->color = kWhite;
        raw->texture = promo.picture.empty() ? houseArt(w) : promo.picture;
        // Starts at 92, clear of the icon that ends at 79, and is 660 - 250 = 410 wide. It
        // therefore ends at 502, just before the badge's left edge at 508.
        label(w, strip, "Text", Box{{0, 0}, {1, 1}, {0, 0.5f}, {92, 0}, {-250, 0}},
              house ? promo.title + " \xC2\xB7 new courses every week" : promo.title, 22, kWhite, "left");
        GameObject* badge = node(w, strip, "AdBadge", Box{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-112, 0}, {40, 24}});
        image(badge, kBadge, "shape:rounded");
        label(w, badge, "Label", stretch(), "Ad", 16, kInk);
        GameObject* cta = node(w, strip, "Open", Box{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-8, 0}, {94, 38}});
        image(cta, kGreen, "shape:rounded");
        label(w, cta, "Label", stretch(), "OPEN", 20, kWhite);
        auto* v = r->AddComponent<AdCardView>();
        v->kind = kind;
        v->promo = promo;
        v->house = house;
        return *v;
    }

    const bool rewarded = kind == CardKind::Rewarded;
    GameObject* r = root(w, rewarded ? "AdRewarded" : "AdInterstitial", kCardLayer);
    GameObject* backdrop = node(w, r, "Backdrop", stretch());
    image(backdrop, Color{0.02f, 0.03f, 0.05f, rewarded ? 0.95f : 0.86f}, "", true);  // blocks the game's buttons

    // Added before the parts below, so each one the view works with can be stored in it as it is
    // made.
    auto* v = r->AddComponent<AdCardView>();
    v->kind = kind;
    v->promo = promo;
    v->house = house;

    if (rewarded) {
        GameObject* vid = node(w, r, "Video", stretch());
        auto* vi = vid->AddComponent<ui::VideoImage>();
        // The colour tints the frames: white shows them as they are (the
        // object is switched on only once the poster is there).
        vi->color = Color{1.f, 1.f, 1.f, 1.f};
        // The view and the image share one player: what the view plays is what the image draws.
        v->player = std::make_shared<video::VideoPlayer>();
        vi->player = v->player;
        vid->SetActive(false);
        v->videoObject = vid;
    }
    GameObject* c = card(w, r, r, promo, house, kind);
    v->cardPanel = c;
    if (rewarded) v->subtitle = subtitleOf(c);

    if (!rewarded) {
        // Centred near the card's corner, so the circle reaches 24 pixels beyond the card's edges.
        v->closeButton = closeCircle(w, c, r, Box{{1, 1}, {1, 1}, {0.5f, 0.5f}, {-6, -6}, {60, 60}});
        v->closeButton->SetActive(false);  // after the delay
        // Its lower edge is 12 pixels above the card. With 80 pixels between the card and the
        // canvas's top edge, the 40 pixel hint fits.
        GameObject* hint = node(w, c, "CloseHint", Box{{1, 1}, {1, 1}, {1, 0}, {0, 12}, {170, 40}});
        image(hint, Color{0.f, 0.f, 0.f, 0.6f}, "shape:rounded");
        // Fixed starting text: closeDelay is set on the view only after buildCard has returned.
        text(hint, "Close in 3", 22, Color{0.92f, 0.93f, 0.95f, 1.f});
        v->closeHint = hint;
    } else {
        // The countdown over the picture, and its bar along the card's foot.
        // In the picture's top right corner, clear of what it shows.
        GameObject* ring = node(w, c, "Countdown", Box{{1, 1}, {1, 1}, {1, 1}, {-32, -32}, {100, 100}});
        image(ring, Color{0.f, 0.f, 0.f, 0.6f}, "shape:circle");
        v->countdownText = label(w, ring, "Number", stretch(), "5", 52, kWhite);
        GameObject* bar = node(w, c, "ProgressBack", Box{{0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-72, 12}});
        image(bar, Color{0.84f, 0.85f, 0.89f, 1.f});
        GameObject* fill = node(w, bar, "Progress", stretch());
        ui::Image* f = image(fill, Color{1.f, 0.58f, 0.12f, 1.f});
        // The bar starts empty; the full width comes from the stretched box, and only the filled
        // share is drawn.
        f->fillAmount = 0.f;
        v->progress = fill;

        GameObject* top = node(w, r, "TopBar", Box{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 70}});
        image(top, Color{0.f, 0.f, 0.f, 0.55f});
        v->topLabel = label(w, top, "Label", Box{{0, 0}, {0.6f, 1}, {0, 0.5f}, {28, 0}, {0, 0}}, "Reward in 5 s", 28,
                            kWhite, "left");
        // The close circle and the Continue button sit at the same right end of the bar, so they
        // must not show together; Continue starts switched off.
        v->closeButton = closeCircle(w, top, r, Box{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-16, 0}, {50, 50}});
        // Runs the same "Close" operation as the circle. Whether the reward is due is decided by
        // the view's completed flag in cardClosed, not by which button was pressed.
        GameObject* cont = pill(w, top, r, "Continue", Box{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-16, 0}, {230, 52}},
                                "Continue \xC2\xBB", 28, kGreen, "Close");
        cont->SetActive(false);
        v->continueButton = cont;
        // Opened last, when the view has all its parts. Without a video the player exists but
        // stays unopened, and the card is there for the countdown.
        if (!promo.video.empty()) v->player->open(promo.video);
    }
    return *v;
}

// Paints the house picture in memory on first use and returns the asset name it is stored under.
// Later calls find the stored image and return at once, so the per-pixel work is not repeated
// while the assets keep it.
std::string houseArt(engine::World& w) {
    static const std::string kName = "mem:ads/house";
    if (w.assets().image(kName)) return kName;
    // A stunt at sunset: sky, sun, hills, a ramp and a bike in the air over a gap.
    auto img = std::make_shared<engine::PixelImage>();
    const int W = 640, H = 300;
    img->width = W;
    img->height = H;
    // Four bytes a pixel, red, green, blue and alpha, row by row from the top.
    img->rgba.resize(static_cast<size_t>(W) * H * 4);
    // Distance from a point to a line segment. Clamping t to 0..1 keeps the nearest point between
    // the ends, which gives strokes round caps. The two ends must differ, or the division is by
    // zero.
    auto seg = [](float px, float py, float ax, float ay, float bx, float by) {
        const float dx = bx - ax, dy = by - ay;
        const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
        return std::hypot(px - ax - t * dx, py - ay - t * dy);
    };
    // Turns a distance into coverage, negative being inside: -0.5 or less gives 1, 0 gives 0.5 and
    // 0.5 or more gives 0. Edges are thus blended over one pixel.
    auto cover = [](float d) { return std::clamp(0.5f - d, 0.f, 1.f); };  // d: signed distance in pixels
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;  // y down
            const float t = fy / H;
            // The sky runs from dark blue at the top to orange at the bottom.
            float r = 0.16f + (0.99f - 0.16f) * t, g = 0.17f + (0.56f - 0.17f) * t, b = 0.43f + (0.28f - 0.43f) * t;
            // Blends a colour over what is already there by coverage a. The calls go from back to
            // front, so their order decides what hides what.
            auto paint = [&](float a, float cr, float cg, float cb) {
                r += (cr - r) * a;
                g += (cg - g) * a;
                b += (cb - b) * a;
            };
            paint(cover(std::hypot(fx - 470.f, fy - 150.f) - 46.f), 1.f, 0.86f, 0.48f);
            const float hill = 205.f - 26.f * std::sin(fx * 0.011f + 1.3f) - 14.f * std::sin(fx * 0.029f);
            paint(cover(hill - fy), 0.36f, 0.20f, 0.36f);
            // Ground with a take-off ramp on the left and a landing on the right.
            float ground = 262.f;
            // The ramp rises from x 60 at 0.42 a pixel, from 262 to about 182 at the gap's edge; a
            // smaller y is higher.
            if (fx < 250.f) ground = std::min(ground, 262.f - std::max(0.f, (fx - 60.f)) * 0.42f);
            // 400 lies below the 300 pixel picture, so no ground is painted here and the sky and
            // hills show through.
            if (fx >= 250.f && fx < 390.f) ground = 400.f;  // the gap
            // The landing starts at 222 and falls by 0.25 a pixel until it meets the flat 262 at x
            // 550.
            if (fx >= 390.f) ground = std::min(ground, 222.f + std::max(0.f, fx - 390.f) * 0.25f);
            paint(cover(ground - fy), 0.10f, 0.08f, 0.14f);
            // The bike: two wheels, the frame and the rider, leaning back.
            const float ink = std::min({std::fabs(std::hypot(fx - 282.f, fy - 118.f) - 19.f) - 3.f,
                                        std::fabs(std::hypot(fx - 352.f, fy - 100.f) - 19.f) - 3.f,
                                        seg(fx, fy, 282.f, 118.f, 318.f, 96.f) - 4.f,
                                        seg(fx, fy, 318.f, 96.f, 352.f, 100.f) - 4.f,
                                        seg(fx, fy, 318.f, 96.f, 312.f, 70.f) - 5.f,
                                        seg(fx, fy, 312.f, 70.f, 340.f, 80.f) - 3.5f,
                                        std::hypot(fx - 309.f, fy - 58.f) - 9.f});
            // The smallest distance joins the shapes into one, so where strokes overlap the colour
            // is blended once. The wheels are rings: the distance from a radius of 19, less 3, is
            // negative between 16 and 22.
            paint(cover(ink), 0.08f, 0.06f, 0.12f);
            unsigned char* p = &img->rgba[(static_cast<size_t>(y) * W + x) * 4];
            p[0] = static_cast<unsigned char>(std::clamp(r, 0.f, 1.f) * 255.f);
            p[1] = static_cast<unsigned char>(std::clamp(g, 0.f, 1.f) * 255.f);
            p[2] = static_cast<unsigned char>(std::clamp(b, 0.f, 1.f) * 255.f);
            p[3] = 255;
        }
    // Stored only when complete, under the name the test at the top looks for.
    w.assets().putImage(kName, img);
    return kName;
}

}  // namespace sdk
