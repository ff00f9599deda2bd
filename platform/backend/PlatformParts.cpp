/*
 * Builds the two tables of factories from which an engine gets its settings, physics, input router
 * and component classes. replay_parts() starts from platform_parts() and swaps one entry, so a
 * change to the first reaches both.
 */
#include "platform/backend/PlatformParts.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/ClassBuilder.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLabel.h"
#include "platform/store/MemorySettings.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonRouter.h"

namespace eng {
namespace {

// The strings are the names scene files use for these types, so renaming one breaks the scenes
// that hold the old name.
void register_platform_classes(Registry& r) {
  r.add<Sprite>("Sprite");
  r.add<TextLabel>("TextLabel");
  r.add<Image>("Image");
  r.add<Button>("Button");
  r.add<Animator>("Animator");
  r.add<ParticleEmitter>("ParticleEmitter");
  r.add<AudioSource>("AudioSource");
  r.add<RigidBody>("RigidBody");
  r.add<BoxCollider>("BoxCollider");
  r.add<CircleCollider>("CircleCollider");
}

}  // namespace

const EngineParts& platform_parts() {
  // Made on the first call and kept until the process ends, so callers may hold the reference. The
  // entries are matched by position to EngineParts.
  static const EngineParts parts{
      [](const std::filesystem::path& data_dir, Log& log) -> std::unique_ptr<Settings> {
        return std::make_unique<SettingsStore>(data_dir, log);
      },
      [](Scene& scene) -> std::unique_ptr<ScenePhysics> { return std::make_unique<PhysicsWorld>(scene); },
      []() -> std::unique_ptr<InputRouter> { return std::make_unique<ButtonRouter>(); },
      register_platform_classes,
  };
  return parts;
}

const EngineParts& replay_parts() {
  static const EngineParts parts = [] {
    // A copy, so the shared desktop table keeps its own settings factory.
    EngineParts p = platform_parts();
    p.make_settings = [](const std::filesystem::path&, Log& log) -> std::unique_ptr<Settings> {
      return std::make_unique<MemorySettings>(log);
    };
    return p;
  }();
  return parts;
}

}  // namespace eng
