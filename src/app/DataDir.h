#pragma once
#include <filesystem>
#include <string>

// Where saved data lives: the --data-dir option, else $STUNTBIKE_DATA_DIR,
// else $XDG_DATA_HOME/stuntbike, else ~/.local/share/stuntbike.
std::filesystem::path resolveDataDir(const std::string& option);
