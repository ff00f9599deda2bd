/*
 * Steps right only while Coin_Genrator exists with its run flag set; the remover check in
 * on_trigger does not look at that flag.
 */
#include "run/world/thiefrun.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "run/ride/Coin_Genrator.h"
#include "run/Tags.h"

void thiefrun::on_frame() {
  if (!Coin_Genrator::instance || !Coin_Genrator::instance->run) return;
  object().translate({speed * engine().time().delta(), 0.0f});
}

void thiefrun::on_trigger(eng::GameObject& other) {
  if (other.tag() == tags::remover) object().destroy();
}
