// FrameSignature: a fingerprint of everything the next frame would show (the
// output size, sprites, widgets, provider screens). Equal fingerprints mean an
// identical picture, so an idle screen need not be drawn again. Emitting
// particles and animated provider screens (a modal advert) always change it.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace eng {

class DrawClasses;
class Engine;

std::uint64_t frame_signature(Engine& engine, const DrawClasses& classes, SDL_Renderer* renderer);

}  // namespace eng
