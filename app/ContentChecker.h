// ContentChecker: loads every scene file of a content folder and reports, with
// file, object and field, what the game's code expects and the content lacks:
// the tags the ride and the shop look for, the sounds each scene's code plays,
// the power-up templates in the order of the power-up table (run/PowerUp.h),
// a shop entry per upgrade slot, non-empty template arrays, resolvable references, pictures and sounds that
// exist and decode, and repeating layers whose picture period matches their
// wrap limit.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Returns the findings (empty when the content is sound).
std::vector<std::string> check_content(const std::filesystem::path& content_dir);
