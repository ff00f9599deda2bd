/*
 * Adapts provider overlay drawing to the renderer. Fills and pictures pass straight through, while
 * text goes through a bounded set of entries whose textures are reused between passes.
 */
#include "platform/render/ScreenCanvas.h"

#include <algorithm>

#include "platform/render/Renderer.h"

namespace eng {

void ScreenCanvas::fill(Rect r, Color c, float corner_radius) { renderer_.fill(r, c, corner_radius); }

// Alpha is clamped, then rounded to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
void ScreenCanvas::picture(const Picture& p, Rect r, float alpha) {
  const auto a = static_cast<unsigned char>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
  renderer_.picture(p, r, {255, 255, 255, a});
}

void ScreenCanvas::text(const std::string& t, Vec2 centre, float size, Color c, int align) {
  if (t.empty() || c.a == 0) return;
  Entry* e = nullptr;
  for (Entry& x : entries_)
    if (x.size == size && x.color == c && x.align == align && x.text == t) e = &x;
  if (!e) {
    if (entries_.size() < capacity) {
      e = &entries_.emplace_back();
    } else {
      e = &*std::min_element(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
      // The evicted entry's texture must go, since the slot is about to serve different text under
      // the same version 0.
      e->slot.reset();
    }
    e->text = t;
    e->size = size;
    e->color = c;
    e->align = align;
  }
  e->used = pass_;
  if (const CachedTexture* tex = renderer_.text_texture(e->slot, 0, t, size, c, 0, {}, align))
    renderer_.blit_text(*tex, centre, align, c.a);
}

}  // namespace eng
