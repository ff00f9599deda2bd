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
// parser would. Rasterising costs up to the elements times the pixels: a
// raster where that product passes heavy_raster_work is tried first at two
// small sizes, and refused when the trials show it would take longer than
// max_raster_seconds of CPU time (the game's own pictures take a few
// milliseconds at the reference size, and the slideshow's about a second at
// the largest raster, 4096 pixels a side). A bitmap is a PNG of at most max_bitmap_side pixels a side.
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
  static constexpr double heavy_raster_work = 1e7;
  static constexpr double max_raster_seconds = 4.0;
  static constexpr std::size_t max_bitmap_bytes = 16 << 20;
  static constexpr unsigned max_bitmap_side = 8192;

  // Empty when the SVG text may be rasterised, else why not.
  static std::string check_vector(std::string_view text);
  // The elements of an SVG text, as counted against max_vector_elements.
  static std::size_t elements(std::string_view text);
  // Whether rasterising `elements` elements at `w` x `h` pixels needs a trial first.
  static bool heavy(std::size_t elements, int w, int h);
  // Empty when a raster of `pixels`, whose trials of `p1` and `p2` pixels
  // took `t1` and `t2` seconds of CPU time, stays within the budget; else why not.
  static std::string check_trials(double t1, double p1, double t2, double p2, double pixels);
  // Empty when the file's bytes are a PNG within the budget, else why not.
  static std::string check_bitmap(std::string_view bytes);
};

}  // namespace eng
