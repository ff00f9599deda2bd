/*
 * Fills a registry with the platform's components, each add running the class's reflect at once.
 */
#include "platform/core/PlatformClasses.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"
#include "platform/render/Button.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLabel.h"

namespace eng {

// Meant for one call per registry: add does not look for duplicates, so after a second call name
// lookup would find the first entry and type lookup the newest.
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

}  // namespace eng
