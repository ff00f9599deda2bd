// ShopTags: the object tags of the upgrade shop, as scene files write them.
#pragma once

#include <string_view>

namespace tags {
inline constexpr std::string_view upgrade_menu = "upgradeMenu";  // a row of the upgrade shop
}  // namespace tags
