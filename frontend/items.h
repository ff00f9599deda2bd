// items: one entry of the upgrade shop as the scene configures it: the
// power-up's picture and name, the two layers of its five level marks, the
// texts a row shows before any level is bought, and its buy button's action.
#pragma once

#include <string>
#include <vector>

#include "platform/core/ClickAction.h"
#include "platform/core/Reflect.h"

struct items {
  eng::Picture image;
  std::string imageText;
  std::vector<eng::Picture> upgradeImage1;  // 5 marks, bottom layer
  std::vector<eng::Picture> upgradeImage2;  // 5 marks, top layer, switched off as levels are bought
  std::string time;                         // time label at level 0
  std::string buttontext;                   // buy-button label at level 0
  eng::ClickAction onClickEvent;            // calls upgradeController.clickOnButton(row)

  static void reflect(eng::RecordBuilder<items>& r);
};
