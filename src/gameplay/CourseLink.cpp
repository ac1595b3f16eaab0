/*
 * Loads a course and gives its pieces their ride behaviour. build picks the loader by path: files
 * under courses/ go through BuildCourse and then dress, while others are instantiated as a
 * template and not dressed. dress walks the CoursePiece components and adds gameplay components by
 * piece kind, and for zones and anchors also by object name. Default values are written to newly
 * added components alone, so what a piece already carries wins.
 */
#include "gameplay/CourseLink.h"

#include <spdlog/spdlog.h>

#include "course/CourseBuilder.h"
#include "engine/Assets.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/ResultSequence.h"
#include "vehicle/TrackZones.h"

namespace courselink {

namespace {

template <class C>
C* ensure(engine::GameObject& go) {
    // Gives back the one already there, so a repeated call adds no second copy.
    if (C* c = go.GetComponent<C>()) return c;
    return go.AddComponent<C>();
}

}  // namespace

// The name itself or the name and a number: "Lifter" and "Lifter3" are
// lifters, "LifterBase3" (the still anchor a lifter hangs from) is not.
bool named(std::string_view name, std::string_view kind) {
    if (!name.starts_with(kind)) return false;
    // An empty rest passes, so the bare kind matches. Swing12 leaves 12 and passes, Swing12b fails
    // at the b.
    for (char c : name.substr(kind.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

// The qualification is needed: inside this unnamed namespace a plain call would find this overload
// and not the string_view one.
bool named(const engine::GameObject& go, std::string_view kind) { return courselink::named(go.name, kind); }

// The course file describes shapes; the ride's behaviour goes onto its
// pieces here, by kind and by name. A piece that already carries the
// component (set in the file) keeps its own.
void dress(engine::GameObject& root) {
    for (course::CoursePiece* piece : root.GetComponentsInChildren<course::CoursePiece>(true)) {
        engine::GameObject& go = piece->gameObject();
        const std::string& kind = piece->kind;
        if (kind == "checkpoint") {
            if (go.GetComponent<CheckPoint>()) continue;
            auto* cp = go.AddComponent<CheckPoint>();
            // Without these flags the new CheckPoint keeps its defaults, both flags false and no
            // linked objects, so it neither moves the respawn point nor saves.
            if (auto* flags = go.GetComponent<course::CourseCheckpoint>()) {
                cp->IsSavePostion = flags->save;
                cp->IsShowSavePostionPopUp = flags->popup;
                cp->ArrowPathOject = flags->arrow;
                cp->BlockObject = flags->block;
                cp->WayObject = flags->way;
            }
        } else if (kind == "finish") {
            ensure<LevelComplete>(go);
        } else if (kind == "catch") {
            ensure<InVisibleGround>(go);
        } else if (kind == "zone") {
            if (named(go, "SpeedZone")) {
                // ensure would not do here: it does not tell whether the component is new, and 20
                // must not overwrite an increment already set.
                if (!go.GetComponent<SpeedCheckPoint>()) go.AddComponent<SpeedCheckPoint>()->SpeedIncrement = 20.f;
            } else if (named(go, "DriftApproach")) {
                ensure<AdjutSpeedAndTorqueForDrift>(go);
            } else if (named(go, "DriftOut")) {
                ensure<ManualPlayerDrift>(go);
            } else if (named(go, "Carrier")) {
                ensure<Tyre>(go);
            }
        } else if (kind == "anchor") {
            if (named(go, "Lifter") && !go.GetComponent<CarLifter>()) {
                auto* l = go.AddComponent<CarLifter>();
                // The limits are taken from the local height the piece was built at: a y of 2
                // gives a Min of 1 and a Max of 5.
                const float base = go.transform().localPosition().y;
                l->Min = base - 1.f;
                l->Max = base + 3.f;
                l->Speed = 1.5f;
            } else if (named(go, "Swing") && !go.GetComponent<Limit_rotation>()) {
                auto* s = go.AddComponent<Limit_rotation>();
                s->Z = true;
                s->MinRotationValue = -25.f;
                s->MaxRotationValue = 25.f;
                s->SpeedValue = 1.2f;
                s->wait = 2.f;
            } else if (named(go, "Barrel")) {
                ensure<BarrelsExplosion>(go);
            }
        }
    }
}

}  // namespace

engine::GameObject* build(engine::World& w, const std::string& file, engine::Transform& parent,
                          std::string& error) {
    error.clear();
    engine::GameObject* root = nullptr;
    if (file.starts_with("courses/")) {
        root = course::BuildCourse(w, file, &parent, error);
        if (root) dress(*root);
    } else if (auto t = w.assets().load<engine::Template>(file, error)) {
        root = w.Instantiate(*t, parent.position(), parent.rotation(), &parent);
    }
    if (!root) {
        // Makes sure a null result comes with a reason, even when the loader gave none.
        if (error.empty()) error = "it could not be built";
        spdlog::error("course '{}' could not be loaded: {}", file, error);
    }
    return root;
}

}  // namespace courselink
