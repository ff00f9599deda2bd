/*
 * Paints the overlay from the rows handed to open(), back to front: backdrop, title, rows, then
 * the close control on top. The rows are a snapshot, so new data shows only after another open().
 */
#include "platform/services/sim/GameServicesScreen.h"

#include "platform/core/Canvas.h"

namespace eng {

void GameServicesScreen::open(Page page, std::string title, std::vector<Row> rows) {
  page_ = page;
  title_ = std::move(title);
  rows_ = std::move(rows);
}

void GameServicesScreen::draw(Canvas& canvas) const {
  if (!showing()) return;
  canvas.fill({0, 0, overlay_width, overlay_height}, {20, 24, 38, 240});
  canvas.text(title_, {overlay_width / 2, 64}, 44, {255, 255, 255, 255});
  float y = 140;
  for (const Row& r : rows_) {
    canvas.fill({200, y, 880, 88}, r.lit ? Color{52, 120, 78, 255} : Color{58, 60, 76, 255}, 14);
    canvas.text(r.title, {232, y + 30}, 30, r.lit ? Color{255, 236, 150, 255} : Color{200, 200, 210, 255}, 0);
    canvas.text(r.detail, {232, y + 64}, 22, {220, 220, 230, 255}, 0);
    y += 100;
    // Rows start at 140, 240, 340 and so on, 88 high with a gap of 12; those that would start too
    // low are left out.
    if (y > overlay_height - 90) break;
  }
  if (rows_.empty()) canvas.text("Nothing here yet", {overlay_width / 2, 200}, 30, {200, 200, 210, 255});
  canvas.fill(close_rect, {0, 0, 0, 200}, 48);
  canvas.text("X", {close_rect.x + close_rect.w / 2, close_rect.y + close_rect.h / 2}, 52, {255, 255, 255, 255});
}

}  // namespace eng
