#pragma once
// One promotion record of the database ("nativeads"/"native" + k), as the
// game keeps it. Keys of the JSON object are the field names; a key that is
// missing or of another type leaves its field empty or 0.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

struct AdWeight {
    float m_ChancePercent = 0.f;
    float m_ChanceRangeFrom = 0.f;
    float m_ChanceRangeTo = 0.f;
};

struct GameAd {
    std::string m_Name;
    std::string m_Color;
    std::string m_Description;
    std::string m_AndroidUrl;
    std::string m_PackageID;
    std::string m_ImageUrls;   // the promotion video's address
    std::string m_PictureUrl;  // optional: a still picture of the game
    float m_ChanceWeight = 0.f;
    AdWeight m_Probability;

    // The record's number in the database (0 when unknown) and the one safe
    // file-name part its files are stored under (from m_Name; "native" + the
    // number when the name reduces to nothing). The title shown stays m_Name.
    int recordNumber = 0;
    std::string fileName;

    static GameAd fromJson(const nlohmann::json& j, int recordNumber);
};

// An HTML colour text: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or one of the
// usual colour names; nullopt when it does not parse.
std::optional<engine::Color> parseHtmlColor(const std::string& text);
