#pragma once
// What an ad card on the desktop promotes: another game's title, its picture
// and video (paths of files already downloaded and checked) and its store
// link. The cross-promotion records feed it; with none, the card promotes
// this game (a house card).
#include <functional>
#include <optional>
#include <string>

namespace sdk {

struct PromoCard {
    std::string title, picture, video, link;
};

using PromoSource = std::function<std::optional<PromoCard>()>;

// Links an ad may open: store links ("market:") and https pages only.
inline bool openableAdLink(const std::string& link) {
    return link.rfind("market:", 0) == 0 || link.rfind("https://", 0) == 0;
}

}  // namespace sdk
