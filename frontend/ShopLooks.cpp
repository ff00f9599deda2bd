/*
 * Each frame, recomputes the override pictures of the shop's upgrade buttons and its free-coins
 * image from saved levels and video readiness. Nothing is cached, so a changed level shows on the
 * next frame without any notification.
 */
#include "frontend/ShopLooks.h"

#include "frontend/ShopTags.h"
#include "frontend/sampleupgradeScript.h"
#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "saved/SavedKeys.h"
#include "mediation/OrbelinSdk.h"

void ShopLooks::reflect(eng::ClassBuilder<ShopLooks>& c) {
  c.field("upgraded", &ShopLooks::upgraded)
      .field("freeCoins", &ShopLooks::freeCoins)
      .field("noVideo", &ShopLooks::noVideo);
}

void ShopLooks::on_frame() {
  // Rows are found among active objects only: nothing to do while the shop is closed.
  for (eng::GameObject* o : scene().find_all_with_tag(tags::upgrade_menu)) {
    const auto* row = o->get<sampleupgradeScript>();
    // The counter selects the settings key, so indexes outside 0 to upgrade_slots - 1 are skipped
    // before a key is built.
    if (!row || row->counter < 0 || row->counter >= saved::upgrade_slots) continue;
    const eng::Button* button = row->btnSubmit.get();
    eng::Image* look = button ? button->object().get<eng::Image>() : nullptr;
    if (!look) continue;
    const std::int32_t level = saved::clamp_upgrade_level(engine().settings().read(saved::upgrade_key(row->counter)));
    // Assigned in both cases, so the upgraded picture does not linger if the saved level drops
    // below the maximum.
    look->override_picture = level >= saved::max_upgrade_level ? upgraded : eng::Picture{};
  }
  if (eng::Image* free = freeCoins.get(); free && free->object().active_in_hierarchy()) {
    // With no SDK instance this is false, and noVideo is shown.
    const bool ready = OrbelinSdk::instance && OrbelinSdk::instance->video_ready_quietly();
    free->override_picture = ready ? eng::Picture{} : noVideo;
  }
}
