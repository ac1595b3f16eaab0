/*
 * Takes the first source that is not empty, so a variable set to an empty string counts as unset;
 * no folder is created here.
 */
#include "app/DataDir.h"

#include <cstdlib>

std::filesystem::path resolveDataDir(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* e = std::getenv("STUNTBIKE_DATA_DIR"); e && *e) return e;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::filesystem::path(x) / "stuntbike";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/stuntbike";
}
