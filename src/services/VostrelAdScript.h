#pragma once
// Reads the promotion database at start: the two counts ("addtype"/"native",
// "addtype"/"numOfAdsToShow"), the interstitial interval
// ("adconfig"/"tarnwickolm", handed to the ad manager), then as many
// promotion records as asked for and as exist, each at most once, and then
// asks the panel controller to update the promotion files.
//
// The reads run on a worker; their answers are taken in this component's
// Update, so everything here happens on the main thread. Without a database
// address or without network the reads fail or never finish, nothing is
// fetched and the game goes on.
//
// One persistent copy; a later copy removes only itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace sdk {
class RealtimeDatabase;
}
class CrossPromOptions;

class VostrelAdScript : public engine::Component {
public:
    // The database address built into the game; empty: none (the setting
    // STUNTBIKE_DATABASE_URL supplies one).
    static constexpr const char* kDefaultDatabaseUrl = "";
    // Numbers larger than this from the database are taken as this.
    static constexpr int kMaxRecords = 1000;

    std::string nativeName = "native";
    engine::Ref<CrossPromOptions> m_option;
    std::string uri;  // the scene's address; the setting wins when set
    std::vector<std::string> Jsons;
    int natives = 0;
    bool nowLoad = false;
    static engine::Ref<VostrelAdScript> Instance;
    std::vector<int> usedN;
    int numOfAds = 0;

    // Which counts have arrived; the fetch waits for both.
    bool nativesKnown = false;
    bool numOfAdsKnown = false;
    int requested = 0;  // records asked for in this run

    VostrelAdScript();
    ~VostrelAdScript() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void LoadAdCountServer();
    engine::Routine GetButtonAndImages();
    int UniqueNativeInt(int min, int max);
    void LoadNativeDataFromServer(std::string name, int number);
    engine::Routine CreateFetchedObject();

    sdk::RealtimeDatabase* database() { return db_.get(); }

private:
    std::unique_ptr<sdk::RealtimeDatabase> db_;
};
