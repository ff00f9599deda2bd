// PurposeReceiver: the part of the game that carries out a rewarded video's
// purpose once the video has ended: the crashed ride continues, the shop adds
// its coins. The ride and the shop sit above the ad mediation, so each hands
// the mediation its receiver while it exists (OrbelinSdk::set_receiver) and
// the mediation never names them.
#pragma once

class PurposeReceiver {
 public:
  // The video asked for with this receiver's purpose has ended; `watched`:
  // seen to the end, so the reward is earned.
  virtual void video_ended(bool watched) = 0;

 protected:
  ~PurposeReceiver() = default;
};
