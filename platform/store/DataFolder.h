// DataFolder: where the game keeps its settings by default.
//
// Follows the desktop convention: "$XDG_DATA_HOME/kovan-cycling", or
// "$HOME/.local/share/kovan-cycling" when XDG_DATA_HOME is unset, empty or not
// an absolute path. The command line option "--data-dir DIR" replaces it; the
// caller passes that folder to the settings store instead.
#pragma once

#include <filesystem>
#include <string_view>

namespace eng {

// The folder for these environment values (empty when unset).
std::filesystem::path data_folder_for(std::string_view xdg_data_home, std::string_view home);
// The folder for this process's environment.
std::filesystem::path default_data_folder();

}  // namespace eng
