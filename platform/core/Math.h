// Math: the small vector types of the engine (world units, degrees).
#pragma once

#include <cmath>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Straight-line distance in three dimensions.
inline float distance(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A step from `from` toward `to` of at most `max_step`; lands on `to` when closer.
inline Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  const float d = distance(from, to);
  if (d <= max_step || d == 0.0f) return to;
  const float k = max_step / d;
  return {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, from.z + (to.z - from.z) * k};
}

// Rotates (x, y) by `degrees` counter-clockwise.
inline Vec2 rotate(Vec2 v, float degrees) {
  if (degrees == 0.0f) return v;
  const float r = degrees * 3.14159265358979f / 180.0f;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

struct Color {
  unsigned char r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace eng
