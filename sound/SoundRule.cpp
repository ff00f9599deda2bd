/*
 * Joins the saved sound setting to the scene's Audiomanager. Without a scene or a manager, playing
 * and stopping do nothing.
 */
#include "sound/SoundRule.h"

#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "saved/SavedKeys.h"
#include "sound/Audiomanager.h"

Audiomanager* find_audiomanager(eng::Engine& engine) {
  eng::Scene* scene = engine.scene();
  return scene ? scene->find_first<Audiomanager>() : nullptr;
}

bool sound_is_on(eng::Engine& engine) { return saved::sound_on(engine.settings().read(saved::key::sound)); }

void play_sound(eng::Engine& engine, const std::string& name) {
  if (!sound_is_on(engine)) return;
  if (Audiomanager* a = find_audiomanager(engine)) a->play(name);
}

// Ignores the setting, so a sound begun before it was switched off can still be stopped.
void stop_sound(eng::Engine& engine, const std::string& name) {
  if (Audiomanager* a = find_audiomanager(engine)) a->stop(name);
}
