/*
 * Turns one database record into a GameAd and parses HTML colour texts. Input is treated
 * leniently: fields that are absent or of the wrong type fall back to empty or 0, numbers are
 * bounded, and a colour that does not parse gives nullopt. fromJson reads its fields through text
 * and number, then derives the file name from the name it has read.
 */
#include "services/GameAd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "sdk/UrlCheck.h"

namespace {

// The type is checked before the read because get<std::string>() throws on a value that is not a
// string.
std::string text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The value is clamped as a double before the cast, since a double such as 1e300 does not fit in a
// float. An infinite or NaN value becomes 0.
float number(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return 0.f;
    const double v = it->get<double>();
    return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1e30, 1e30)) : 0.f;
}

}  // namespace

// When j is not an object the record still gets its number and a file name, and the other fields
// keep their defaults.
GameAd GameAd::fromJson(const nlohmann::json& j, int number_) {
    GameAd ad;
    ad.recordNumber = number_;
    if (j.is_object()) {
        ad.m_Name = text(j, "m_Name");
        ad.m_Color = text(j, "m_Color");
        ad.m_Description = text(j, "m_Description");
        ad.m_AndroidUrl = text(j, "m_AndroidUrl");
        ad.m_PackageID = text(j, "m_PackageID");
        ad.m_ImageUrls = text(j, "m_ImageUrls");
        ad.m_PictureUrl = text(j, "m_PictureUrl");
        // Bounded so that a sum over every record stays a finite float.
        ad.m_ChanceWeight = std::clamp(number(j, "m_ChanceWeight"), -1e6f, 1e6f);
        if (auto p = j.find("m_Probability"); p != j.end() && p->is_object()) {
            ad.m_Probability.m_ChancePercent = number(*p, "m_ChancePercent");
            ad.m_Probability.m_ChanceRangeFrom = number(*p, "m_ChanceRangeFrom");
            ad.m_Probability.m_ChanceRangeTo = number(*p, "m_ChanceRangeTo");
        }
    }
    // Must come after m_Name is read. With an empty name and number 3 the fallback passed in is
    // "native3", so unnamed records with different numbers do not share files.
    ad.fileName = sdk::safePathPart(ad.m_Name, "native" + std::to_string(number_));
    return ad;
}

// Names match in any letter case; a text starting with '#' is read as hex digits only.
std::optional<engine::Color> parseHtmlColor(const std::string& s) {
    static const std::map<std::string, engine::Color> names = {
        {"red", {1, 0, 0, 1}},          {"cyan", {0, 1, 1, 1}},       {"blue", {0, 0, 1, 1}},
        {"darkblue", {0, 0, 0.63f, 1}}, {"lightblue", {0.68f, 0.85f, 0.9f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}}, {"yellow", {1, 1, 0, 1}},     {"lime", {0, 1, 0, 1}},
        {"fuchsia", {1, 0, 1, 1}},      {"white", {1, 1, 1, 1}},      {"silver", {0.75f, 0.75f, 0.75f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"black", {0, 0, 0, 1}},
        {"orange", {1, 0.65f, 0, 1}},   {"brown", {0.65f, 0.16f, 0.16f, 1}}, {"maroon", {0.5f, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},     {"olive", {0.5f, 0.5f, 0, 1}}, {"navy", {0, 0, 0.5f, 1}},
        {"teal", {0, 0.5f, 0.5f, 1}},   {"aqua", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}}};
    if (s.empty()) return std::nullopt;
    if (s[0] != '#') {
        std::string lower;
        for (char c : s) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        auto it = names.find(lower);
        if (it == names.end()) return std::nullopt;
        return it->second;
    }
    const std::string hex = s.substr(1);
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; };
    // Alpha starts at 1, so the forms without an alpha digit come out opaque.
    float ch[4] = {1, 1, 1, 1};
    const bool shortForm = hex.size() <= 4;
    // The number of channels given, 3 or 4: "#rgba" has 4 digits for 4 channels, "#rrggbb" has 6
    // digits for 3.
    const size_t n = shortForm ? hex.size() : hex.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        // A single digit is doubled: times 17 equals writing it twice. "#f80" gives 255, 136 and
        // 0, the same as "#ff8800", where 8 * 16 + 8 = 136.
        const int v = shortForm ? digit(hex[i]) * 17 : digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]);
        ch[i] = static_cast<float>(v) / 255.f;
    }
    return engine::Color{ch[0], ch[1], ch[2], ch[3]};
}
