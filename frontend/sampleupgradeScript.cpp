/*
 * Binds a shop row's widgets and index by name; the class has no behaviour of its own, and
 * upgradeController fills the widgets and sets the index while building rows.
 */
#include "frontend/sampleupgradeScript.h"

#include "platform/core/ClassBuilder.h"

void sampleupgradeScript::reflect(eng::ClassBuilder<sampleupgradeScript>& c) {
  c.field("image", &sampleupgradeScript::image)
      .field("imageText", &sampleupgradeScript::imageText)
      .field("upgradeImage1", &sampleupgradeScript::upgradeImage1)
      .field("upgradeImage2", &sampleupgradeScript::upgradeImage2)
      .field("time", &sampleupgradeScript::time)
      .field("buttontext", &sampleupgradeScript::buttontext)
      .field("btnSubmit", &sampleupgradeScript::btnSubmit)
      .field("counter", &sampleupgradeScript::counter);
}
