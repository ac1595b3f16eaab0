#pragma once
// Checks for addresses and names that come from outside the game (the
// promotion database's records) before they reach a download, a file path or
// the system's link opener.
#include <filesystem>
#include <string>
#include <string_view>

namespace sdk {

// An absolute http:// or https:// address with a host, and no spaces or
// control characters anywhere.
bool isWebUrl(std::string_view url);
// A store link the game may open: "market:" followed by something, or an
// https:// address (same rules as isWebUrl). Anything else is refused.
bool isStoreLink(std::string_view url);

// `name` reduced to one safe file name part: separators and other characters
// that mean something to a shell or a file system become '_', control
// characters go, ".." cannot appear, leading and trailing dots and spaces go,
// at most kMaxPathPartBytes bytes (cut at a character boundary). Empty after
// that: `fallback`.
inline constexpr size_t kMaxPathPartBytes = 64;
std::string safePathPart(std::string_view name, std::string_view fallback);

// True when `path` lies strictly inside `folder` once both are made absolute
// and normal (".." resolved lexically, existing symlinks followed).
bool isInside(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace sdk
