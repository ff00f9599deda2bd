/*
 * Keeps the state of a full-screen overlay for leaderboards, achievements and device linking, and
 * draws it from that state alone. Opening a page clears what the last visit loaded, and the
 * setters then fill in boards, rows, note, verdict and link text as they arrive, in no fixed
 * order. Presses and commands move the same state, and whatever alters it ends in changed(). The
 * footer is built as a list of lines because its length decides both where it starts and how many
 * leaderboard rows fit above it.
 */
#include "platform/services/net/NetServicesScreen.h"

#include <algorithm>

#include "platform/core/Canvas.h"

namespace eng {

namespace {

constexpr Color backdrop{20, 24, 38, 244};
constexpr Color white{255, 255, 255, 255};
constexpr Color grey{200, 200, 212, 255};
constexpr Color gold{255, 226, 120, 255};
constexpr Color warning{255, 150, 110, 255};
constexpr Color plain_row{52, 56, 74, 255};
constexpr Color own_row{150, 112, 30, 255};
constexpr Color lit_row{46, 112, 72, 255};
constexpr Color good{140, 224, 150, 255};
constexpr Color focus_ring{255, 226, 120, 255};
constexpr float row_height = 50;
constexpr float rows_top = 236;
// The footer's lines stack up from just above the link control.
constexpr float footer_bottom = 624;
constexpr float footer_line = 36;

std::string metres(std::int64_t score) { return std::to_string(score) + " m"; }

// Draws a filled rectangle 6 units larger on each side, not an outline. It must come before the
// control's own fill, which covers the middle and leaves only the border showing.
void ring(Canvas& canvas, Rect r) { canvas.fill({r.x - 6, r.y - 6, r.w + 12, r.h + 12}, focus_ring, 18); }

}  // namespace

// Focus, link text and the page's loaded data start afresh, so an earlier visit's rows are not
// taken for current ones. The chosen span, the note and the verdict carry over.
void NetServicesScreen::open(Page page, std::string title) {
  page_ = page;
  title_ = std::move(title);
  focus_ = Focus::none;
  link1_.clear();
  link2_.clear();
  if (page == Page::leaderboard) boards_[0] = boards_[1] = Board{};
  if (page == Page::achievements) achievements_loaded_ = false;
  changed();
}

void NetServicesScreen::close() {
  page_ = Page::none;
  changed();
}

void NetServicesScreen::set_board(Span span, Board board) {
  boards_[span == Span::all ? 0 : 1] = std::move(board);
  changed();
}

void NetServicesScreen::set_achievements(std::vector<AchievementRow> rows, bool offline) {
  achievements_ = std::move(rows);
  achievements_offline_ = offline;
  // Tells an empty list that has arrived from one still awaited; until this is set the page shows
  // "Loading...".
  achievements_loaded_ = true;
  changed();
}

void NetServicesScreen::set_note(std::string note) {
  // An unchanged note returns early, so setting the same note repeatedly does not trigger
  // changed().
  if (note == note_) return;
  note_ = std::move(note);
  changed();
}

void NetServicesScreen::set_verdict(Verdict verdict) {
  verdict_ = std::move(verdict);
  changed();
}

void NetServicesScreen::set_link_text(std::string line1, std::string line2) {
  link1_ = std::move(line1);
  link2_ = std::move(line2);
  changed();
}

void NetServicesScreen::press_link() {
  // The waiting text goes in before the callback runs; the other way round, it would overwrite an
  // answer set from within on_link.
  set_link_text("Asking the server for a code...", "");
  if (on_link) on_link();
}

void NetServicesScreen::press(Vec2 point) {
  if (close_rect.contains(point)) {
    close();
  } else if (link_rect.contains(point)) {
    press_link();
  } else if (page_ == Page::leaderboard && all_tab.contains(point)) {
    span_ = Span::all;
    changed();
  } else if (page_ == Page::leaderboard && week_tab.contains(point)) {
    span_ = Span::week;
    changed();
  }
}

// Returns false for start, and for accept with nothing focused, leaving the state as it was. It
// does not call close() itself, so acting on false is up to the caller.
bool NetServicesScreen::command(Input::Command c) {
  using C = Input::Command;
  const bool tabs = page_ == Page::leaderboard;
  switch (c) {
    case C::left:
    case C::right:
      // Without tabs, left and right are still consumed but change nothing.
      if (!tabs) return true;
      // Left and right pick a fixed span instead of toggling, so pressing left twice stays on all
      // time.
      span_ = c == C::left ? Span::all : Span::week;
      focus_ = Focus::tabs;
      break;
    case C::up:
    case C::previous: focus_ = tabs ? Focus::tabs : Focus::link; break;
    case C::down:
    case C::next: focus_ = Focus::link; break;
    case C::accept:
    case C::accept_or_jump:
      if (focus_ == Focus::none) return c == C::accept_or_jump;  // Enter with nothing focused closes
      if (focus_ == Focus::link) press_link();
      // Tabs take focus only on the leaderboard and open() resets it, so this toggle cannot run on
      // the achievements page.
      if (focus_ == Focus::tabs) span_ = span_ == Span::all ? Span::week : Span::all;
      break;
    case C::start: return false;
  }
  changed();
  return true;
}

// Order matters, since later fills cover earlier ones: the link text panel lies over rows and
// footer, and the close button is drawn last.
void NetServicesScreen::draw(Canvas& canvas) const {
  if (!showing()) return;
  canvas.fill({0, 0, overlay_width, overlay_height}, backdrop);
  canvas.text(title_, {overlay_width / 2, 64}, 48, white);
  if (page_ == Page::leaderboard) draw_board(canvas);
  if (page_ == Page::achievements) draw_achievements(canvas);
  const auto lines = footer();
  // Centre of the first line, chosen so that the last one stays put however many there are: two
  // lines sit at 570 and 606, a single one at 606.
  float y = footer_bottom - static_cast<float>(lines.size()) * footer_line + footer_line / 2;
  for (const auto& [line, colour] : lines) {
    canvas.text(line, {overlay_width / 2, y}, 26, colour);
    y += footer_line;
  }
  if (focus_ == Focus::link) ring(canvas, link_rect);
  canvas.fill(link_rect, {70, 92, 150, 255}, 14);
  canvas.text("Link a device", {link_rect.x + link_rect.w / 2, link_rect.y + link_rect.h / 2}, 32, white);
  if (!link1_.empty()) {
    canvas.fill({160, 440, 960, 150}, {8, 10, 18, 250}, 16);
    canvas.text(link1_, {overlay_width / 2, 490}, 40, gold);
    if (!link2_.empty()) canvas.text(link2_, {overlay_width / 2, 550}, 26, white);
  }
  canvas.fill(close_rect, {0, 0, 0, 200}, 48);
  canvas.text("X", {close_rect.x + close_rect.w / 2, close_rect.y + close_rect.h / 2}, 52, white);
}

// Gives at most three lines: a rejected ride takes two and the note one. The verdict appears only
// on the leaderboard, the note on either page.
std::vector<std::pair<std::string, Color>> NetServicesScreen::footer() const {
  std::vector<std::pair<std::string, Color>> lines;
  const std::string ride = "Your ride of " + metres(verdict_.score);
  if (page_ == Page::leaderboard) switch (verdict_.state) {
      case Verdict::State::none: break;
      case Verdict::State::pending: lines.emplace_back(ride + " is being checked", grey); break;
      case Verdict::State::verified: lines.emplace_back(ride + " is verified: it counts on the board", good); break;
      case Verdict::State::rejected:
        lines.emplace_back(ride + " was not counted:", warning);
        lines.emplace_back(verdict_.reason, white);
        break;
    }
  if (!note_.empty()) lines.emplace_back(note_, grey);
  return lines;
}

void NetServicesScreen::draw_row(Canvas& canvas, const BoardRow& row, float y) const {
  canvas.fill({200, y, 880, row_height - 6}, row.me ? own_row : plain_row, 10);
  const float mid = y + (row_height - 6) / 2;
  const Color ink = row.me ? white : grey;
  canvas.text("#" + std::to_string(row.rank), {300, mid}, 30, row.me ? gold : white, 2);
  canvas.text(row.me ? row.name + "  (you)" : row.name, {330, mid}, 30, ink, 0);
  canvas.text(metres(row.score), {1050, mid}, 30, ink, 2);
}

void NetServicesScreen::draw_board(Canvas& canvas) const {
  // Tabs are drawn before the board's state is looked at, so the other span can be chosen while
  // this one is loading or offline.
  for (const auto& [rect, span, label] :
       {std::tuple{all_tab, Span::all, "All time"}, std::tuple{week_tab, Span::week, "This week"}}) {
    if (focus_ == Focus::tabs && span_ == span) ring(canvas, rect);
    canvas.fill(rect, span_ == span ? Color{70, 92, 150, 255} : Color{40, 44, 60, 255}, 14);
    canvas.text(label, {rect.x + rect.w / 2, rect.y + rect.h / 2}, 30, span_ == span ? white : grey);
  }
  const Board& b = board(span_);
  if (b.state == Board::State::loading) {
    canvas.text("Loading...", {overlay_width / 2, 300}, 32, grey);
    return;
  }
  if (b.state == Board::State::offline) {
    canvas.text("Offline", {overlay_width / 2, 290}, 56, warning);
    canvas.text("The leaderboard server cannot be reached.", {overlay_width / 2, 350}, 30, white);
    canvas.text("Your rides are kept and sent when it answers again.", {overlay_width / 2, 392}, 26, grey);
    return;
  }
  canvas.text(std::to_string(b.total) + (b.total == 1 ? " rider" : " riders"), {overlay_width / 2, 208}, 26, grey);
  if (b.top.empty()) {
    canvas.text("No rides on the board yet", {overlay_width / 2, 320}, 32, grey);
    return;
  }
  // As many rows as fit above the footer; the player's neighbourhood (at most
  // three rows, after a gap) before the rest of the top.
  const float room = footer_bottom - static_cast<float>(footer().size()) * footer_line - rows_top;
  const std::size_t around = std::min<std::size_t>(b.around.size(), 3);
  // The 26 is the height of the "..." gap and must match the step added to y below. With no footer
  // and three neighbours, (388 - 26) / 50 gives 7 rows, 4 of them from the top; a three-line
  // footer leaves 5, so 2 from the top.
  const auto fit = static_cast<std::size_t>((room - (around > 0 ? 26 : 0)) / row_height);
  const std::size_t top_rows = std::max<std::size_t>(1, fit > around ? fit - around : 0);
  float y = rows_top;
  for (std::size_t i = 0; i < b.top.size() && i < top_rows; ++i, y += row_height) draw_row(canvas, b.top[i], y);
  if (around == 0) return;
  canvas.text("...", {overlay_width / 2, y + 10}, 30, grey);
  y += 26;
  for (std::size_t i = 0; i < around; ++i, y += row_height) draw_row(canvas, b.around[i], y);
}

void NetServicesScreen::draw_achievements(Canvas& canvas) const {
  float y = 150;
  if (!achievements_loaded_) {
    canvas.text("Loading...", {overlay_width / 2, 300}, 32, grey);
    return;
  }
  if (achievements_offline_) {
    canvas.text("Offline: showing what this device knows", {overlay_width / 2, 128}, 28, warning);
    // Moves the rows down a little to make room for the offline notice above them.
    y = 160;
  }
  for (const AchievementRow& r : achievements_) {
    canvas.fill({200, y, 880, 82}, r.lit ? lit_row : plain_row, 12);
    canvas.text(r.title, {232, y + 26}, 30, r.lit ? gold : white, 0);
    canvas.text(r.detail, {232, y + 60}, 24, {226, 226, 236, 255}, 0);
    y += 90;
  }
}

}  // namespace eng
