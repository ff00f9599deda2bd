/*
 * Fills the renderer's dispatch table with the addresses of five class definitions; kind()
 * compares those addresses, so a component is recognised only through this same registry.
 */
#include "platform/render/DrawClasses.h"

#include "platform/render/Animator.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLabel.h"

namespace eng {

DrawClasses::DrawClasses(const Registry& registry)
    : sprite_(&registry.def<Sprite>()),
      emitter_(&registry.def<ParticleEmitter>()),
      image_(&registry.def<Image>()),
      label_(&registry.def<TextLabel>()),
      animator_(&registry.def<Animator>()) {}

}  // namespace eng
