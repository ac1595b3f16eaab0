#pragma once
// The promotion list and where its files live: each record's video is kept
// as CustomAds/<name>/<name>.mp4 (its picture as .png or .jpg beside it) under
// the persistent data folder, <name> being the record's safe file-name part.
// A path that would leave CustomAds is never used. Only a complete download
// counts as a file (a download in progress is written under another name).
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "services/GameAd.h"

class CrossPromOptions : public engine::Component {
public:
    std::vector<GameAd> m_PromoGamesList;
    std::string m_ExportPath;   // not read
    bool m_IsDownloading = false;  // not read

    // Set by the panel controller: records added later are filtered too.
    bool filterInstalled = false;

    // Appends the record; with _Save, stores its name under "CrossProm" + version.
    void DeserializeList(const GameAd& record, bool _Save);
    // A record by the choice of the promotion list (see the source), or null
    // when there is none to choose (an empty list, or a total weight of 0).
    GameAd* GetRandomAd(bool _UseWeight);
    // Installed games get weight 0.
    void FilterInstalledGames();

    std::filesystem::path folder() const;  // <data>/CustomAds
    // Empty when the record's files would not lie inside folder().
    std::filesystem::path GetImagePath(const GameAd& ad) const;
    std::filesystem::path picturePath(const GameAd& ad) const;
    bool DoesImageExists(const GameAd& ad) const;
    bool pictureExists(const GameAd& ad) const;
};
