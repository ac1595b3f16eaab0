/*
 * Start opens the database, issues the count reads and starts a chain of two coroutines. Nothing
 * moves until Update polls, because polling runs the read callbacks that fill the counts, the
 * flags and Jsons. GetButtonAndImages waits for nowLoad, requests the records and then starts
 * CreateFetchedObject, which waits until Jsons holds as many entries as were requested.
 */
#include "services/VostrelAdScript.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "foundation/SingleCopy.h"
#include "sdk/AppServices.h"
#include "sdk/RealtimeDatabase.h"
#include "services/AdManager.h"
#include "services/CrossPromController.h"
#include "services/CrossPromOptions.h"
#include "services/GameAd.h"

engine::Ref<VostrelAdScript> VostrelAdScript::Instance;

VostrelAdScript::VostrelAdScript() = default;
VostrelAdScript::~VostrelAdScript() = default;

void VostrelAdScript::Awake() {
    nowLoad = false;
    keepSingleCopy(Instance, *this, DuplicateRemoval::ComponentOnly);
}

void VostrelAdScript::Start() {
    // The scene's uri replaces the built-in address only when it is not empty; configuredUrl then
    // gets the last word.
    const std::string address = sdk::RealtimeDatabase::configuredUrl(uri.empty() ? kDefaultDatabaseUrl : uri);
    sdk::AppServices::initialize(address);
    db_ = std::make_unique<sdk::RealtimeDatabase>(address);
    if (!db_->usable())
        spdlog::info("cross-promotion: {}; set {} to read promotions", address.empty() ? "no database address"
                                                                                         : "unusable database address",
                     sdk::RealtimeDatabase::kUrlEnv);
    // db_ must exist by now, since LoadAdCountServer uses it without a check.
    LoadAdCountServer();
    StartCoroutine("GetButtonAndImages", GetButtonAndImages());
}

void VostrelAdScript::Update() {
    if (db_) db_->poll();
}

void VostrelAdScript::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the copy that stays.
    if (Instance == this) Instance.reset();
}

namespace {

// A count or interval from the database, or nullopt with a log line.
std::optional<long long> integerAnswer(const sdk::DbAnswer& a) {
    if (!a.ok) {
        spdlog::warn("cross-promotion: reading '{}' failed: {}", a.path, a.error);
        return std::nullopt;
    }
    auto v = sdk::RealtimeDatabase::asInteger(a.value);
    if (!v) {
        std::string shown = a.value.dump();
        if (shown.size() > 60) shown = shown.substr(0, 60) + "...";
        spdlog::warn("cross-promotion: '{}' is not a whole number ({}); kept as it was", a.path, shown);
    }
    return v;
}

// Clamping happens before the narrowing to int, so 5000000000 becomes 1000 instead of overflowing,
// and -3 becomes 0.
int clampCount(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, VostrelAdScript::kMaxRecords)); }

}  // namespace

void VostrelAdScript::LoadAdCountServer() {
    // Each callback tests this reference first, so an answer arriving after the component is gone
    // is dropped.
    engine::Ref<VostrelAdScript> self(this);
    db_->read("addtype/native", [self](const sdk::DbAnswer& a) {
        if (!self) return;
        auto v = integerAnswer(a);
        if (!v) return;
        self->natives = clampCount(*v);
        self->nativesKnown = true;
        // The two counts may arrive in either order; whichever comes second opens the gate. A
        // failed or non-integer answer leaves its flag unset and the coroutine waiting.
        self->nowLoad = self->nativesKnown && self->numOfAdsKnown;
    });
    db_->read("addtype/numOfAdsToShow", [self](const sdk::DbAnswer& a) {
        if (!self) return;
        auto v = integerAnswer(a);
        if (!v) return;
        self->numOfAds = clampCount(*v);
        self->numOfAdsKnown = true;
        self->nowLoad = self->nativesKnown && self->numOfAdsKnown;
    });
    db_->read("adconfig/tarnwickolm", [](const sdk::DbAnswer& a) {
        auto v = integerAnswer(a);
        if (!v) return;
        spdlog::info("cross-promotion: interstitial interval {} s from the database", *v);
        // Held between zero and one day: -5 becomes 0 and 100000 becomes 86400.
        AdManager::applyRemoteInterval(static_cast<float>(std::clamp<long long>(*v, 0, 24 * 3600)));
    });
}

engine::Routine VostrelAdScript::GetButtonAndImages() {
    co_await engine::WaitUntil{[this] { return nowLoad; }};
    // Emptied before the first record is requested, so nothing this run delivers is wiped.
    if (m_option) m_option->m_PromoGamesList.clear();
    // Never more records than the database holds, each number once.
    const int count = std::min(numOfAds, natives);
    // With 5 asked for and 3 existing, count is 3 and the draws below come from 1 to 3.
    if (count < numOfAds)
        spdlog::info("cross-promotion: {} promotions asked for, {} exist", numOfAds, natives);
    if (count <= 0) {
        spdlog::info("cross-promotion: no promotions to fetch");
        co_return;
    }
    for (int i = 0; i < count; ++i) {
        // The upper bound is exclusive, hence the + 1. Numbers stay used across runs, so a
        // repeated run can find none left and stop early.
        const int k = UniqueNativeInt(1, natives + 1);
        if (k < 0) break;
        LoadNativeDataFromServer(nativeName + std::to_string(k), k);
        co_await engine::WaitForSeconds{0.01f};
    }
    // Started after the loop, when requested already includes every read of this run.
    StartCoroutine("CreateFetchedObject", CreateFetchedObject());
}

// Uniform among the numbers in [min, max) not used yet; -1 when all are.
int VostrelAdScript::UniqueNativeInt(int min, int max) {
    // Listing the free numbers first means one draw is enough, with no retries: for [1, 4) with 2
    // used, the list is {1, 3} and the draw picks index 0 or 1.
    std::vector<int> free;
    for (int n = min; n < max; ++n)
        if (std::find(usedN.begin(), usedN.end(), n) == usedN.end()) free.push_back(n);
    if (free.empty()) return -1;
    const int k = free[static_cast<size_t>(world().random().range(0, static_cast<int>(free.size())))];
    usedN.push_back(k);
    return k;
}

void VostrelAdScript::LoadNativeDataFromServer(std::string name, int number) {
    // Counted when asked, not when answered; the answer comes in a later poll.
    ++requested;
    engine::Ref<VostrelAdScript> self(this);
    db_->read("nativeads/" + name, [self, number](const sdk::DbAnswer& a) {
        if (!self) return;
        if (!a.ok) {
            spdlog::warn("cross-promotion: reading '{}' failed: {}", a.path, a.error);
            return;
        }
        if (!a.value.is_object()) {
            spdlog::warn("cross-promotion: '{}' is not a promotion record; skipped", a.path);
            return;
        }
        const GameAd record = GameAd::fromJson(a.value, number);
        // The raw text is kept for its count as well, which CreateFetchedObject compares with
        // requested.
        self->Jsons.push_back(a.value.dump());
        if (self->m_option) self->m_option->DeserializeList(record, true);
        spdlog::info("cross-promotion: promotion '{}' received", record.fileName);
    });
}

engine::Routine VostrelAdScript::CreateFetchedObject() {
    co_await engine::WaitUntil{[this] { return static_cast<int>(Jsons.size()) >= requested; }};
    if (CrossPromController* c = CrossPromController::instance.get())
        c->CheckForUpdates();
    else
        spdlog::info("cross-promotion: no panel controller; the promotion files are not updated");
}
