// NetServicesScreen: the online client's leaderboard and achievements
// screens, a modal overlay drawn from the server's answers: ranks, names and
// distances with the player's own row marked, all time and this week, the
// achievements with their unlock dates, "Offline" when the server cannot be
// reached, what the server said of the player's last ride (being checked,
// verified, or not counted and why), and a "Link a device" control that shows a short code to enter on
// another device.
//
// Pointer: the two span tabs, the link control and the close control (top
// right). Keys and controller: left and right switch the span, up and down
// move the focus between the tabs and the link control, Enter or A presses
// the focused control, the back key closes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Overlay.h"
#include "platform/core/Rect.h"

namespace eng {

class NetServicesScreen : public Overlay {
 public:
  enum class Page { none, achievements, leaderboard };
  enum class Span { all, week };
  struct BoardRow {
    std::int64_t rank = 0;
    std::string name;
    std::int64_t score = 0;
    bool me = false;
  };
  struct Board {
    enum class State { loading, shown, offline } state = State::loading;
    std::vector<BoardRow> top, around;  // around: the player's neighbourhood when not in the top
    std::int64_t total = 0;
  };
  struct AchievementRow {
    std::string title, detail;
    bool lit = false;
  };
  // The server's word on the player's last posted score.
  struct Verdict {
    enum class State { none, pending, verified, rejected } state = State::none;
    std::int64_t score = 0;
    std::string reason;  // the server's, for a rejected score
  };
  enum class Focus { none, tabs, link };

  static constexpr Rect close_rect{984, 16, 96, 96};
  static constexpr Rect all_tab{330, 120, 300, 60};
  static constexpr Rect week_tab{650, 120, 300, 60};
  static constexpr Rect link_rect{440, 632, 400, 64};

  // What the screen's controls ask for.
  std::function<void()> on_link;

  void open(Page page, std::string title);
  void close();
  Page page() const { return page_; }
  Span span() const { return span_; }
  void set_board(Span span, Board board);
  void set_achievements(std::vector<AchievementRow> rows, bool offline);
  // A line under the title ("2 rides waiting to be sent"), or empty.
  void set_note(std::string note);
  // Shown under the board.
  void set_verdict(Verdict verdict);
  const Verdict& verdict() const { return verdict_; }
  // The link control's answer: the code and how to use it, or why there is none.
  void set_link_text(std::string line1, std::string line2);
  const Board& board(Span span) const { return boards_[span == Span::all ? 0 : 1]; }
  const std::vector<AchievementRow>& achievements() const { return achievements_; }
  bool achievements_offline() const { return achievements_offline_; }
  Focus focus() const { return focus_; }

  bool showing() const override { return page_ != Page::none; }
  void press(Vec2 point) override;
  void back() override { close(); }
  bool command(Input::Command c) override;
  void draw(Canvas& canvas) const override;
  std::uint64_t look() const override { return look_; }
  int z() const override { return 90; }

 private:
  void changed() { ++look_; }
  void press_link();
  void draw_board(Canvas& canvas) const;
  void draw_achievements(Canvas& canvas) const;
  void draw_row(Canvas& canvas, const BoardRow& row, float y) const;
  // The lines above the link control: the verdict (on the board) and the note.
  std::vector<std::pair<std::string, Color>> footer() const;

  Page page_ = Page::none;
  Span span_ = Span::all;
  std::string title_, note_, link1_, link2_;
  Board boards_[2];
  Verdict verdict_;
  std::vector<AchievementRow> achievements_;
  bool achievements_offline_ = false, achievements_loaded_ = false;
  Focus focus_ = Focus::none;
  std::uint64_t look_ = 1;
};

}  // namespace eng
