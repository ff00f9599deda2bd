// PictureBudget: what a picture file must be before it is handed to the
// decoder, so that a damaged or hostile file is refused like a broken one
// instead of hanging the game, asking for terabytes or leaking.
//
// Vector art (SVG) is text of at most max_vector_bytes with at most
// max_vector_elements elements and one <svg> element, which gives it a size:
// positive width and height, or a viewBox of positive size (the rasteriser's
// work grows with the elements times the pixels, and a document it finds no
// size for is refused by it after it has leaked the parsed document). The
// <svg> element is found and read as the rasteriser reads it, not as an XML
// parser would. A bitmap is a PNG of at most max_bitmap_side pixels a side.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

class PictureBudget {
 public:
  static constexpr std::size_t max_vector_bytes = 1 << 20;
  static constexpr std::size_t max_vector_elements = 2048;
  // Attributes of the root <svg>: the rasteriser reads only so many.
  static constexpr std::size_t max_svg_attributes = 32;
  static constexpr std::size_t max_bitmap_bytes = 16 << 20;
  static constexpr unsigned max_bitmap_side = 8192;

  // Empty when the SVG text may be rasterised, else why not.
  static std::string check_vector(std::string_view text);
  // Empty when the file's bytes are a PNG within the budget, else why not.
  static std::string check_bitmap(std::string_view bytes);
};

}  // namespace eng
