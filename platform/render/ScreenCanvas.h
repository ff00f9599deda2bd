// ScreenCanvas: the Canvas that providers' overlays draw on, backed by the
// renderer. Text textures are kept in a small cache keyed by text, size,
// colour and alignment; the least recently drawn one makes room for a new one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Canvas.h"

namespace eng {

class Renderer;

class ScreenCanvas : public Canvas {
 public:
  static constexpr std::size_t capacity = 32;

  explicit ScreenCanvas(Renderer& renderer) : renderer_(renderer) {}

  void fill(Rect r, Color c, float corner_radius = 0) override;
  void picture(const Picture& p, Rect r, float alpha = 1) override;
  void text(const std::string& t, Vec2 centre, float size, Color c, int align = 1) override;

  // Marks the end of a drawing pass (for the least-recently-drawn order).
  void end_pass() { ++pass_; }
  // Drops every cached text texture.
  void clear() { entries_.clear(); }
  std::size_t cached() const { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    float size = 0;
    Color color;
    int align = 1;
    std::uint64_t used = 0;
    std::unique_ptr<BackendCache> slot;
  };
  Renderer& renderer_;
  std::vector<Entry> entries_;
  std::uint64_t pass_ = 0;
};

}  // namespace eng
