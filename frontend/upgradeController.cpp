/*
 * Builds the shop's rows and sells power-up levels, with the settings store as the one source for
 * levels and coins. Creation registers the object for the coins video, builds the rows and then
 * refreshes them; later calls find the rows by tag and match them to a stored level by their
 * counter. A press prices the row, checks the balance, writes the new level and coins, and redraws
 * from the store. A refused press writes a status text that a short routine replaces with the
 * balance.
 */
#include "frontend/upgradeController.h"

#include <cstddef>

#include "frontend/ShopTags.h"
#include "frontend/sampleupgradeScript.h"
#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widget.h"
#include "saved/SavedKeys.h"
#include "mediation/OrbelinSdk.h"
#include "mediation/VideoPurpose.h"

namespace {

constexpr std::int32_t first_price = 500;  // and the step between levels
constexpr std::int32_t base_seconds = 5;
constexpr std::int32_t seconds_per_level = 2;
// The price reached one step past the last level that can be bought: with five levels, 500 * 6 =
// 3000. setAll compares against it, so it must follow the same steps as the price loop there.
constexpr std::int32_t full_price = first_price * (saved::max_upgrade_level + 1);  // shows "Upgraded"
constexpr float row_gap = 8.0f;                      // vertical space between built rows, reference pixels
constexpr std::int32_t rows = saved::upgrade_slots;  // one row per upgrade slot
constexpr auto marks = static_cast<std::size_t>(saved::max_upgrade_level);  // one mark per level

}  // namespace

void upgradeController::reflect(eng::ClassBuilder<upgradeController>& c) {
  c.instance()
      .field("upgradeMenu", &upgradeController::upgradeMenu)
      .field("leftcoins", &upgradeController::leftcoins)
      .field("total_samosa", &upgradeController::total_samosa)
      .field("panel", &upgradeController::panel)
      .field("itemList", &upgradeController::itemList)
      .field("sec", &upgradeController::sec)
      .field("btntext", &upgradeController::btntext)
      .field("temp", &upgradeController::temp)
      .field("p", &upgradeController::p)
      .op("populateList", &upgradeController::populateList)
      .op("setAll", &upgradeController::setAll)
      .op("clickOnButton", &upgradeController::clickOnButton)
      .op("coinsCount", &upgradeController::coinsCount)
      .op("PurchaseSamosa", &upgradeController::PurchaseSamosa);
}

// Clamping at the single place where levels are read bounds the loop in setAll and the price in
// coinsCount, whatever number the store holds.
std::int32_t upgradeController::level(std::int32_t i) {
  return saved::clamp_upgrade_level(engine().settings().read(saved::upgrade_key(i)));
}

std::int32_t upgradeController::balance() { return engine().settings().read(saved::key::stored_coins); }

void upgradeController::show_balance() {
  if (leftcoins) leftcoins->set_text("You have " + std::to_string(balance()) + " Samosa left");
}

void upgradeController::on_create() {
  show_balance();
  if (total_samosa) total_samosa->set_text("Total Samosa: " + std::to_string(balance()));
  instance = this;
  OrbelinSdk::set_receiver(purpose::shop_coins, this);
  // The rows are built from itemList when the shop's scene opens, before the
  // first refresh.
  populateList();
  coinsCount();
  setAll();
}

// Only the total is rewritten each frame. Doing the same to the status line would wipe a refusal
// text before its 0.4 seconds are over.
void upgradeController::on_frame() {
  if (total_samosa) total_samosa->set_text("Total Samosa: " + std::to_string(balance()));
}

// Copies the template once per entry and fills in the copy; without a template nothing is built.
// An entry's list index becomes the row's counter, which later selects its stored level, so the
// order of itemList decides which power-up a row sells. With a template 100 high, the third row's
// y is 2 * (100 + 8) = 216 more than the template's.
void upgradeController::populateList() {
  eng::GameObject* model = upgradeMenu.get();
  if (!model) return;
  const eng::Widget* model_widget = model->get<eng::Widget>();
  for (std::size_t n = 0; n < itemList.size(); ++n) {
    const items& entry = itemList[n];
    eng::GameObject& row = scene().instantiate(*model, model->position(), model->rotation());
    auto* s = row.get<sampleupgradeScript>();
    if (s) {
      if (s->image) s->image->picture = entry.image;
      if (s->imageText) s->imageText->set_text(entry.imageText);
      if (s->time) s->time->set_text(entry.time);
      if (s->buttontext) s->buttontext->set_text(entry.buttontext);
      s->counter = static_cast<std::int32_t>(n);
      if (s->btnSubmit) s->btnSubmit->on_click = entry.onClickEvent;
      for (std::size_t i = 0; i < marks; ++i) {
        // The row or the entry may have fewer than five marks, or an empty reference; such a mark
        // keeps the template's picture.
        if (i < s->upgradeImage1.size() && i < entry.upgradeImage1.size() && s->upgradeImage1[i])
          s->upgradeImage1[i]->picture = entry.upgradeImage1[i];
        if (i < s->upgradeImage2.size() && i < entry.upgradeImage2.size() && s->upgradeImage2[i])
          s->upgradeImage2[i]->picture = entry.upgradeImage2[i];
      }
    }
    row.set_parent(panel.get());
    // Rows stack downwards from the template's place.
    if (auto* w = row.get<eng::Widget>(); w && model_widget)
      w->position.y = model_widget->position.y + static_cast<float>(n) * (model_widget->size.y + row_gap);
  }
}

void upgradeController::setAll() {
  const std::vector<eng::GameObject*> found = scene().find_all_with_tag(tags::upgrade_menu);
  for (eng::GameObject* o : found) {
    auto* s = o->get<sampleupgradeScript>();
    if (!s || s->counter < 0 || s->counter >= rows) continue;
    btntext = first_price;
    sec = base_seconds;
    // Replays the purchases from level 0, leaving the last step's texts on the row. At level 2,
    // sec goes 5, 7, 9 and btntext 500, 1000, 1500, so the row reads "9 Sec" and "1500 Coins" with
    // its first two marks off. At level 0 nothing runs and the entry's own texts stay.
    for (std::int32_t j = 0; j < level(s->counter); ++j) {
      sec += seconds_per_level;
      if (s->time) s->time->set_text(std::to_string(sec) + " Sec");
      btntext += first_price;
      if (s->buttontext)
        s->buttontext->set_text(btntext == full_price ? std::string("Upgraded") : std::to_string(btntext) + " Coins");
      const auto mark = static_cast<std::size_t>(j);
      if (mark < s->upgradeImage2.size() && s->upgradeImage2[mark]) s->upgradeImage2[mark]->enabled = false;
    }
  }
}

// Only row p gets the price of its next level; the other entries hold the base price. So p must be
// set before the call, as clickOnButton does. With p = 2 at level 3, temp[2] becomes 500 + 500 * 3
// = 2000.
void upgradeController::coinsCount() {
  if (temp.size() < static_cast<std::size_t>(rows)) temp.resize(static_cast<std::size_t>(rows));
  for (std::int32_t i = 0; i < rows; ++i) temp[static_cast<std::size_t>(i)] = first_price;
  for (std::int32_t i = 0; i < rows; ++i)
    if (i == p) temp[static_cast<std::size_t>(i)] += first_price * level(i);
}

void upgradeController::clickOnButton(std::int32_t a) {
  if (a < 0 || a >= rows) return;  // no such row
  p = a;
  const auto row = static_cast<std::size_t>(a);
  const std::vector<eng::GameObject*> found = scene().find_all_with_tag(tags::upgrade_menu);
  for (eng::GameObject* o : found) {
    auto* s = o->get<sampleupgradeScript>();
    if (!s || s->counter != a) continue;
    const std::int32_t k = level(a);
    if (k >= saved::max_upgrade_level) {
      if (s->buttontext) s->buttontext->set_text("Upgraded");
      if (leftcoins) leftcoins->set_text("Upgraded");
      start(justWait());
      continue;
    }
    coinsCount();
    const std::int32_t coins = balance();
    if (coins < temp[row]) {
      if (leftcoins) leftcoins->set_text("No Enough Samosa");
      start(justWait());
      continue;
    }
    eng::Settings& store = engine().settings();
    // Both checks above have passed, so the new level is at most the maximum and the balance
    // cannot go below zero. setAll and show_balance read the store, so they must follow both
    // writes.
    store.write(saved::upgrade_key(a), k + 1);
    store.write(saved::key::stored_coins, coins - temp[row]);
    setAll();
    show_balance();
  }
}

// Reads the balance after the wait, not before, so coins spent or earned in the meantime are
// included.
eng::Routine upgradeController::justWait() {
  co_await eng::wait(0.4);
  show_balance();
}

// No coins are added here: they come only through video_ended, and only when it reports the video
// as watched.
void upgradeController::PurchaseSamosa() {
  if (OrbelinSdk* sdk = OrbelinSdk::instance; sdk && sdk->isOrbelinAdsVideoAvailable())
    sdk->ShowOrbelinVideoAdsToContinue(purpose::shop_coins);
}

void upgradeController::video_ended(bool watched) {
  if (!watched) return;
  eng::Settings& store = engine().settings();
  const std::int32_t coins = saved::add_saturating(store.read(saved::key::stored_coins), video_coins);
  store.write(saved::key::stored_coins, coins);
  if (auto* label = leftcoins.get()) label->set_text("You have " + std::to_string(coins) + " Samosa left");
}

// Withdraws the pointer registered in on_create, so a video ending later is not reported to a shop
// that is gone.
void upgradeController::release_instance() {
  Behaviour::release_instance();
  OrbelinSdk::clear_receiver(purpose::shop_coins, this);
}
