// GameServicesScreen: the client's own achievements and leaderboard screens, a
// modal overlay with a list and a close control (top-right); the back key closes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Overlay.h"
#include "platform/core/Rect.h"

namespace eng {

class GameServicesScreen : public Overlay {
 public:
  enum class Page { none, achievements, leaderboard };
  struct Row {
    std::string title, detail;
    bool lit = false;  // unlocked achievement
  };
  // Beside the title, over empty sky on the home screen: a press that closes
  // the screen is never taken for one on the home screen's advert button.
  static constexpr Rect close_rect{984, 16, 96, 96};

  void open(Page page, std::string title, std::vector<Row> rows);
  void close() { page_ = Page::none; }
  Page page() const { return page_; }

  bool showing() const override { return page_ != Page::none; }
  void press(Vec2 point) override {
    if (close_rect.contains(point)) close();
  }
  void back() override { close(); }
  void draw(Canvas& canvas) const override;
  int z() const override { return 90; }
  const std::vector<Row>& rows() const { return rows_; }

 private:
  Page page_ = Page::none;
  std::string title_;
  std::vector<Row> rows_;
};

}  // namespace eng
