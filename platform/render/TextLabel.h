// TextLabel: a line or lines of text on the overlay, drawn with the game font.
// The renderer rebuilds the text's texture only when the text changes.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ClassBuilder.h"
#include "platform/core/Resources.h"
#include "platform/ui/Widget.h"

namespace eng {

class TextLabel : public Widget {
 public:
  std::string text;
  float font_size = 32;
  Color color{255, 255, 255, 255};
  Color outline{43, 33, 64, 255};
  float outline_width = 2;
  std::int32_t align = 1;  // 0 left, 1 centre, 2 right (vertically centred)

  // Copied into the label's own string, whose room is kept from text to text.
  void set_text(std::string_view t) {
    if (t == text) return;
    text.assign(t);
    ++version;
  }
  // Texts the label may show later: the renderer draws them when it readies
  // the scene, and the label's string gets room for the longest, so that
  // changing to one of them neither draws nor takes memory.
  void expect_texts(std::vector<std::string> texts) {
    std::size_t longest = text.size();
    for (const std::string& t : texts) longest = std::max(longest, t.size());
    text.reserve(longest);
    upcoming = std::move(texts);
  }
  void describe(json& out) const override { out["text"] = text; }

  std::uint32_t version = 0;                    // bumped by set_text
  std::vector<std::string> upcoming;            // see expect_texts
  mutable std::unique_ptr<BackendCache> cache;  // the renderer's texture

  // Glyphs are at most the overlay's height (720 reference pixels).
  static void reflect(ClassBuilder<TextLabel>& c) {
    reflect_widget(c);
    c.field("text", &TextLabel::text)
        .field("font_size", &TextLabel::font_size, {0, 720})
        .field("color", &TextLabel::color)
        .field("outline", &TextLabel::outline)
        .field("outline_width", &TextLabel::outline_width, {0, 100})
        .field("align", &TextLabel::align)
        .engine_class();
  }
};

}  // namespace eng
