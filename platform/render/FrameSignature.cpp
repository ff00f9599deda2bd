/*
 * Hashes the output size, the overlays and then the drawable components of the scene's active
 * objects into one 64-bit value. Every value is mixed into the same running hash, so the order of
 * the walk counts as well as the values. DrawClasses tells which component type each pointer may
 * be cast to. Content that moves by itself mixes in the frame number in place of its details.
 */
#include "platform/render/FrameSignature.h"

#include "platform/core/Engine.h"
#include "platform/core/Overlay.h"
#include "platform/render/DrawClasses.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLabel.h"

namespace eng {
namespace {

// FNV-1a over the raw bytes of a value.
template <class T>
void mix(std::uint64_t& h, const T& v) {
  // Padding bytes would be hashed too, so pass only types without padding, or equal values could
  // give different hashes.
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  for (std::size_t i = 0; i < sizeof(T); ++i) h = (h ^ p[i]) * 0x100000001b3ull;
}

}  // namespace

std::uint64_t frame_signature(Engine& engine, const DrawClasses& classes, SDL_Renderer* renderer) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  int w = 0, hgt = 0;
  // Without a renderer the size is hashed as 0 x 0.
  if (renderer) SDL_GetRendererOutputSize(renderer, &w, &hgt);
  mix(h, w);
  mix(h, hgt);
  for (const Overlay* o : engine.overlays()) {
    const bool showing = o->showing();
    mix(h, showing);
    if (showing) mix(h, o->look());
    // An advert on screen counts down and animates: always redraw it.
    if (showing && o->modal()) mix(h, engine.time().frame());
  }
  Scene* scene = engine.scene();
  if (!scene) return h;
  for (const auto& o : scene->objects()) {
    if (o->destroyed() || !o->active_in_hierarchy()) continue;
    for (const auto& c : o->components()) {
      switch (classes.kind(c->class_def())) {
        case DrawKind::sprite: {
          const auto* sp = static_cast<const Sprite*>(c.get());
          // This continues the component loop, not the switch: a hidden or picture-less sprite
          // adds nothing, so showing it again changes the hash.
          if (!sp->visible || !sp->picture) continue;
          // The picture counts by the address of its data; its pixels are not read.
          mix(h, sp->picture.data.get());
          mix(h, o->position());
          mix(h, o->rotation());
          mix(h, sp->size);
          mix(h, sp->color);
          mix(h, sp->flip_x);
          break;
        }
        case DrawKind::emitter:
          if (static_cast<const ParticleEmitter*>(c.get())->emitting) mix(h, engine.time().frame());
          break;
        case DrawKind::image: {
          const auto* img = static_cast<const Image*>(c.get());
          mix(h, img->rect());
          mix(h, img->shown_picture().data.get());
          mix(h, img->fill);
          mix(h, img->enabled);
          mix(h, img->color);
          break;
        }
        case DrawKind::label: {
          const auto* label = static_cast<const TextLabel*>(c.get());
          mix(h, label->rect());
          // The label's text is not hashed here; version goes in instead.
          mix(h, label->version);
          mix(h, label->color);
          break;
        }
        // An animator adds nothing itself: its effect shows in the picture it sets on the Sprite.
        case DrawKind::animator:
        case DrawKind::none: break;
      }
    }
  }
  return h;
}

}  // namespace eng
