#pragma once
// A downloaded promotion for an ad card: the title, the files that are
// complete on disk (either path may be empty, not both) and its store link.
#include <optional>
#include <string>

struct PromoCard {
    std::string title;
    std::string picturePath;
    std::string videoPath;
    std::string link;
};

// A promotion of the panel controller's list chosen by weight among those
// with a complete video or picture and a store link that may be opened, never
// this game itself; nullopt when there is none (or no controller).
std::optional<PromoCard> pickPromoCard();
