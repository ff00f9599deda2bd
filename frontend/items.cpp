/*
 * Binds the fields of a shop entry to the names scene data uses, so changing a string here breaks
 * existing scenes.
 */
#include "frontend/items.h"

#include "platform/core/ClassBuilder.h"

void items::reflect(eng::RecordBuilder<items>& r) {
  r.field("image", &items::image)
      .field("imageText", &items::imageText)
      .field("upgradeImage1", &items::upgradeImage1)
      .field("upgradeImage2", &items::upgradeImage2)
      .field("time", &items::time)
      .field("buttontext", &items::buttontext)
      .field("onClickEvent", &items::onClickEvent);
}
