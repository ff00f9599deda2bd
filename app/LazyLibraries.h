// The SDL libraries are loaded when first used (see LazyLibraries.cpp): a
// headless ride never loads them.
#pragma once

#include <string>

// Loads SDL2 and its picture, font and sound libraries now; false with a
// message in `error` when one cannot be loaded.
bool load_sdl_libraries(std::string& error);
