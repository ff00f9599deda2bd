// sampleupgradeScript: the widgets of one shop row (picture, name, the two
// layers of five level marks, time label, buy button and its caption) and
// the row's index.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/render/Image.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Button.h"

class sampleupgradeScript : public eng::Component {
 public:
  eng::CRef<eng::Image> image;
  eng::CRef<eng::TextLabel> imageText;
  std::vector<eng::CRef<eng::Image>> upgradeImage1;
  std::vector<eng::CRef<eng::Image>> upgradeImage2;
  eng::CRef<eng::TextLabel> time;
  eng::CRef<eng::TextLabel> buttontext;  // the buy button's caption
  eng::CRef<eng::Button> btnSubmit;
  std::int32_t counter = 0;  // row index, 0 to 4

  static void reflect(eng::ClassBuilder<sampleupgradeScript>& c);
};
