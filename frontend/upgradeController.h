// upgradeController: the upgrade shop. Five rows, one per timed power-up, sell
// up to five levels each for saved coins ("Samosa"); each level makes that
// power-up last 2 seconds longer in later rides. Prices rise by 500 a level.
// Refused presses show a status text for 0.4 seconds; a rewarded video
// through the ad mediation earns 100 coins.
//
// Levels live only in the settings store ("Image0".."Image4"); a level read
// outside 0..5 is taken as the nearest end of that range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/items.h"
#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/render/TextLabel.h"
#include "mediation/PurposeReceiver.h"

// The shop is the receiver of the coins video's purpose.
class upgradeController : public eng::Behaviour<upgradeController>, public PurposeReceiver {
 public:
  eng::ObjRef upgradeMenu;                 // row template, tagged "upgradeMenu"
  eng::CRef<eng::TextLabel> leftcoins;     // status line
  eng::CRef<eng::TextLabel> total_samosa;  // balance total
  eng::ObjRef panel;                       // container of the built rows
  std::vector<items> itemList;             // the entries, in row order
  std::int32_t sec = 0;                    // working value of setAll: seconds
  std::int32_t btntext = 0;                // working value of setAll: price
  std::vector<std::int32_t> temp;          // next-level price per row

  // Coins a watched rewarded video earns.
  static constexpr std::int32_t video_coins = 100;

  void on_create() override;
  void on_frame() override;
  void release_instance() override;

  // Builds one row per entry of itemList under `panel`.
  void populateList();
  // Refreshes every row's labels and marks from the stored levels.
  void setAll();
  // Buys the next level of row `a` (0..4; other rows are ignored).
  void clickOnButton(std::int32_t a);
  // Rebuilds the price table `temp` for the last pressed row.
  void coinsCount();
  // Asks the ad mediation for a rewarded video worth 100 coins.
  void PurchaseSamosa();
  // The coins video has ended: watched to the end, it adds video_coins to the
  // saved balance (saturating) and shows it on the status line.
  void video_ended(bool watched) override;

  static void reflect(eng::ClassBuilder<upgradeController>& c);

 private:
  eng::Routine justWait();
  // The stored level of row i, held into 0..5.
  std::int32_t level(std::int32_t i);
  std::int32_t balance();
  void show_balance();

  std::int32_t p = 0;  // row of the last purchase press
};
