/*
 * Runs the adverts of two networks and turns the end of a rewarded video into an answer for
 * whoever asked for it. on_create subscribes the handlers and requests the first adverts. A
 * request stores its code in video, then show_rewarded_video tries the first network and falls
 * back on the second; the close or result event leads to run_purpose, which acts on isVideoOver
 * through the registered receiver. The ads and receivers are thread-local, so an object, its
 * receivers and its events must share one thread. The pending marks in State keep results of other
 * shows from running a purpose.
 */
#include "mediation/OrbelinSdk.h"

#include <charconv>
#include <functional>
#include <vector>

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/services/Services.h"
#include "mediation/KovanCyclingAdv.h"
#include "mediation/PurposeReceiver.h"
#include "mediation/VideoPurpose.h"

struct OrbelinSdk::State {
  std::vector<std::function<void()>> unsubscribe;  // one per subscription
  bool lumari_pending = false;                     // a first-network video we asked for is showing
  std::uint64_t vireo_pending = 0;                 // the second-network show we wait for (0: none)
  // Numbers the shows from 1 upwards, which leaves 0 free to mean none in vireo_pending.
  std::uint64_t vireo_shows = 0;
  bool vireo_answers = false;  // the result being handled answers vireo_pending
  // Set once this object has filled the thread's ad pointers; on_destroy resets them only then, so
  // an object that never filled them leaves another's ads in place.
  bool owns_statics = false;
};

namespace {

// Connects one event of an ad to a handler method and stores the matching undo step. The callback
// holds a plain reference to sdk, so unsubscribe_all must run before the object is gone; the
// destructor sees to that.
template <class Ad, class Args>
void subscribe(OrbelinSdk& sdk, OrbelinSdk::State& state, const std::shared_ptr<Ad>& ad,
               eng::LumariEvent<Args> Ad::*event, void (OrbelinSdk::*handler)(const void*, const Args&)) {
  const int token = ((*ad).*event).subscribe([&sdk, handler](const void* s, const Args& a) { (sdk.*handler)(s, a); });
  // A weak pointer keeps the undo step from holding the ad alive. For an interstitial that has
  // since been replaced and freed, the lock fails and the step does nothing.
  std::weak_ptr<Ad> weak = ad;
  state.unsubscribe.push_back([weak, event, token] {
    if (auto a = weak.lock()) ((*a).*event).unsubscribe(token);
  });
}

// The receivers of the two purposes: the ride's and the shop's, of the engine
// on this thread.
thread_local PurposeReceiver* ride_receiver = nullptr;
thread_local PurposeReceiver* shop_receiver = nullptr;

// Maps a purpose code to this thread's receiver pointer, or to nullptr for a code without one;
// set_receiver and clear_receiver then do nothing.
PurposeReceiver** receiver_slot(purpose::Code code) {
  if (code == purpose::continue_ride) return &ride_receiver;
  if (code == purpose::shop_coins) return &shop_receiver;
  return nullptr;
}

// The amount in its shortest decimal text ("10" for ten).
std::string amount_text(double v) {
  // The shortest round-trip form of a double fits well within 64 characters. to_chars writes no
  // terminating zero, so the string is built from the end pointer.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

void OrbelinSdk::set_receiver(purpose::Code code, PurposeReceiver* receiver) {
  if (PurposeReceiver** slot = receiver_slot(code)) *slot = receiver;
}

// The comparison matters when scenes overlap: if a new ride registers before the old one clears
// itself, the slot already holds the new pointer and the old ride's call leaves it alone.
void OrbelinSdk::clear_receiver(purpose::Code code, const PurposeReceiver* receiver) {
  PurposeReceiver** slot = receiver_slot(code);
  if (slot && *slot == receiver) *slot = nullptr;
}

OrbelinSdk::OrbelinSdk() : state_(std::make_unique<State>()) {}

// Covers an object that dies without on_destroy; after on_destroy the list is already empty and
// this does nothing.
OrbelinSdk::~OrbelinSdk() { unsubscribe_all(); }

// The list is swapped for an empty one before the steps run, so each step runs once however often
// this is called, and nothing that adds a subscription meanwhile can disturb the loop.
void OrbelinSdk::unsubscribe_all() {
  for (auto& u : std::exchange(state_->unsubscribe, {})) u();
}

void OrbelinSdk::reflect(eng::ClassBuilder<OrbelinSdk>& c) {
  c.instance()
      .field("video", &OrbelinSdk::video)
      .field("isVideoOver", &OrbelinSdk::isVideoOver)
      .op("ShowInterstitial", &OrbelinSdk::ShowInterstitial)
      .op("RequestInterstitial", &OrbelinSdk::RequestInterstitial)
      .op("RequestRewardBasedVideo", &OrbelinSdk::RequestRewardBasedVideo)
      .op("ShowBannerAds", &OrbelinSdk::ShowBannerAds)
      .op("HideBannerAds", &OrbelinSdk::HideBannerAds)
      .op("ShowOrbelinVideoAds", &OrbelinSdk::ShowOrbelinVideoAds)
      .op("ShowOrbelinVideoAdsToContinue", &OrbelinSdk::ShowOrbelinVideoAdsToContinue);
}

void OrbelinSdk::on_wake() {
  engine().log().info("===== OrbelinSdk Awake");
  object().set_persistent();
  // Read here because on_create passes gameId to the second network; without services it stays as
  // it was.
  if (const eng::Services* s = eng::services(engine())) gameId = s->config().vireo.game_id;
}

// Sets up both networks. Without services it stops after setting instance, so the ad pointers are
// not filled here and the show methods find nothing to show.
void OrbelinSdk::on_create() {
  engine().log().info("===== OrbelinSdk Start");
  instance = this;
  eng::Services* s = eng::services(engine());
  if (!s) {
    engine().log().error("OrbelinSdk: no ad networks in this run");
    return;
  }
  load_kovan_identifiers(s);
  s->lumari()->initialize({});
  rewardBasedVideo = s->lumari()->rewarded_video();
  state_->owns_statics = true;
  using V = eng::LumariRewardedVideo;
  // The handlers are attached before the first load below, so that no event of that load is
  // missed. They are attached once, since later loads reuse the same rewarded-video object.
  subscribe(*this, *state_, rewardBasedVideo, &V::OnAdLoaded, &OrbelinSdk::HandleRewardBasedVideoLoaded);
  subscribe(*this, *state_, rewardBasedVideo, &V::OnAdFailedToLoad, &OrbelinSdk::HandleRewardBasedVideoFailedToLoad);
  subscribe(*this, *state_, rewardBasedVideo, &V::OnAdOpening, &OrbelinSdk::HandleRewardBasedVideoOpened);
  subscribe(*this, *state_, rewardBasedVideo, &V::OnAdStarted, &OrbelinSdk::HandleRewardBasedVideoStarted);
  subscribe(*this, *state_, rewardBasedVideo, &V::OnAdRewarded, &OrbelinSdk::HandleRewardBasedVideoRewarded);
  subscribe(*this, *state_, rewardBasedVideo, &V::OnAdClosed, &OrbelinSdk::HandleRewardBasedVideoClosed);
  subscribe(*this, *state_, rewardBasedVideo, &V::OnAdLeavingApplication,
            &OrbelinSdk::HandleRewardBasedVideoLeftApplication);
  RequestRewardBasedVideo();
  RequestInterstitial();
  RequestBanner();
  ShowBannerAds();
  s->vireo()->initialize(gameId, s->config().test_mode);
}

// Unsubscribes before the pointers are released, while the undo steps can still lock the ads they
// belong to.
void OrbelinSdk::on_destroy() {
  unsubscribe_all();
  if (state_->owns_statics) {
    rewardBasedVideo.reset();
    interstitial.reset();
    bannerView.reset();
    state_->owns_statics = false;
  }
}

// Builds a new request for each load, with the configured test devices; without services it
// carries none.
eng::LumariAdRequest OrbelinSdk::CreateAdRequest() {
  eng::LumariAdRequestBuilder builder;
  if (const eng::Services* s = eng::services(engine()))
    for (const std::string& device : s->config().test_devices) builder.AddTestDevice(device);
  return builder.Build();
}

void OrbelinSdk::RequestRewardBasedVideo() {
  const eng::Services* s = eng::services(engine());
  if (rewardBasedVideo && s) rewardBasedVideo->load(CreateAdRequest(), s->config().lumari.rewarded_video_unit);
}

// Replaces the current interstitial with a new one, so the handlers must be attached again on each
// call. The undo steps of the old one stay in the list until unsubscribe_all.
void OrbelinSdk::RequestInterstitial() {
  eng::Services* s = eng::services(engine());
  if (!s) return;
  interstitial = s->lumari()->create_interstitial(s->config().lumari.interstitial_unit);
  state_->owns_statics = true;
  using I = eng::LumariInterstitial;
  subscribe(*this, *state_, interstitial, &I::OnAdLoaded, &OrbelinSdk::HandleInterstitialLoaded);
  subscribe(*this, *state_, interstitial, &I::OnAdFailedToLoad, &OrbelinSdk::HandleInterstitialFailedToLoad);
  subscribe(*this, *state_, interstitial, &I::OnAdOpening, &OrbelinSdk::HandleInterstitialOpened);
  subscribe(*this, *state_, interstitial, &I::OnAdClosed, &OrbelinSdk::HandleInterstitialClosed);
  subscribe(*this, *state_, interstitial, &I::OnAdLeavingApplication, &OrbelinSdk::HandleInterstitialLeftApplication);
  interstitial->load(CreateAdRequest());
  engine().log().info("Request for interstitial");
}

// Creates the bottom banner and attaches its handlers before loading it; on_create calls this
// ahead of ShowBannerAds, which does nothing while there is no banner.
void OrbelinSdk::RequestBanner() {
  eng::Services* s = eng::services(engine());
  if (!s) return;
  bannerView = s->lumari()->create_banner(s->config().lumari.banner_unit, eng::LumariAdSize::SmartBanner,
                                          eng::LumariAdPosition::Bottom);
  state_->owns_statics = true;
  using B = eng::LumariBanner;
  subscribe(*this, *state_, bannerView, &B::OnAdLoaded, &OrbelinSdk::HandleAdLoaded);
  subscribe(*this, *state_, bannerView, &B::OnAdFailedToLoad, &OrbelinSdk::HandleAdFailedToLoad);
  subscribe(*this, *state_, bannerView, &B::OnAdLoaded, &OrbelinSdk::HandleAdOpened);
  subscribe(*this, *state_, bannerView, &B::OnAdClosed, &OrbelinSdk::HandleAdClosed);
  subscribe(*this, *state_, bannerView, &B::OnAdLeavingApplication, &OrbelinSdk::HandleAdLeftApplication);
  bannerView->load(CreateAdRequest());
}

bool OrbelinSdk::IsReady() { return interstitial && interstitial->is_loaded(); }

void OrbelinSdk::ShowInterstitial() {
  if (IsReady()) {
    interstitial->show();
  } else {
    engine().log().info("Interstitial is not ready yet.");
  }
}

void OrbelinSdk::ShowBannerAds() {
  if (bannerView) bannerView->show();
}

void OrbelinSdk::HideBannerAds() {
  if (bannerView) bannerView->hide();
}

bool OrbelinSdk::isLumariVideoAvailable() { return rewardBasedVideo && rewardBasedVideo->is_loaded(); }

// Through isOrbelinAdsVideoAvailable the log line appears only when the first network has no
// video, because the || stops at the first true answer.
bool OrbelinSdk::isVireoAdsAvailable() {
  engine().log().info("CheckAvailability...");
  eng::Services* s = eng::services(engine());
  return s && s->vireo()->is_ready();
}

bool OrbelinSdk::isOrbelinAdsVideoAvailable() { return isLumariVideoAvailable() || isVireoAdsAvailable(); }

bool OrbelinSdk::video_ready_quietly() {
  if (isLumariVideoAvailable()) return true;
  eng::Services* s = eng::services(engine());
  return s && s->vireo()->is_ready();
}

// Both marks are set before show(), so that events arriving during the call already find them.
// lumari_pending stays set until the close event.
void OrbelinSdk::ShowLumariVideo() {
  if (!rewardBasedVideo || !rewardBasedVideo->is_loaded()) return;
  isVideoOver = false;  // a new video starts with no reward earned
  state_->lumari_pending = true;
  rewardBasedVideo->show();
}

// Asks for the named placement, so it can still decline after isVireoAdsAvailable said yes;
// vireo_pending is then left untouched.
void OrbelinSdk::ShowVireoRewardedAd() {
  eng::Services* s = eng::services(engine());
  if (!s || !s->vireo()->is_ready("rewardedVideo")) return;
  isVideoOver = false;
  const std::uint64_t show = ++state_->vireo_shows;
  state_->vireo_pending = show;
  // The callback may come long after this call, so it holds a checked reference to the object and
  // its own show number.
  s->vireo()->show("rewardedVideo", [self = eng::CRef<OrbelinSdk>(this), show](eng::VireoShowResult r) {
    OrbelinSdk* sdk = self.get();
    if (!sdk) return;
    // Only the latest show counts. With shows 1 and 2 started, vireo_pending is 2: a late result
    // of show 1 gives 2 == 1, false, so it is logged without running a purpose, and show 2 is
    // still awaited.
    sdk->state_->vireo_answers = sdk->state_->vireo_pending == show;
    if (sdk->state_->vireo_answers) sdk->state_->vireo_pending = 0;
    sdk->HandleShowResult(r);
  });
}

bool OrbelinSdk::show_rewarded_video() {
  if (isLumariVideoAvailable()) {
    ShowLumariVideo();
    return true;
  }
  if (isVireoAdsAvailable()) {
    ShowVireoRewardedAd();
    // Zero means that no show is awaited: either none was started, or its result already came
    // during the call. In the second case run_purpose has set video back to 0 for a known code, so
    // ShowOrbelinVideoAdsToContinue does not end the purpose twice.
    return state_->vireo_pending != 0;
  }
  engine().log().info("Reward based video ad is not ready yet");
  return false;
}

void OrbelinSdk::ShowOrbelinVideoAds() { show_rewarded_video(); }

void OrbelinSdk::ShowOrbelinVideoAdsToContinue(std::int32_t a) {
  video = a;
  // A purpose whose video cannot be shown ends now, unwatched, rather than
  // waiting for some later, unrelated video.
  if (!show_rewarded_video() && video != 0) {
    // Clears a reward left from an earlier video, so the purpose ends as unwatched.
    isVideoOver = false;
    run_purpose();
  }
}

// Both routines set video back to 0, so a purpose runs once. With video at 0, as for a video
// between screens, nothing happens.
void OrbelinSdk::run_purpose() {
  if (video == purpose::shop_coins) {
    PurchaseSamosaSuccessful();
  } else if (video == purpose::continue_ride) {
    WatchVideoSuccesfull();
  }
}

// Handles a result of the second network. The exchange uses up the mark left by the callback, so
// it cannot carry over to the next result. Failed and Skipped run the purpose without setting
// isVideoOver, which ShowVireoRewardedAd cleared at the start.
void OrbelinSdk::HandleShowResult(eng::VireoShowResult result) {
  const bool answers = std::exchange(state_->vireo_answers, false);
  eng::Log& log = engine().log();
  switch (result) {
    case eng::VireoShowResult::Failed:
      log.error("The ad failed to be shown.");
      if (answers) run_purpose();
      break;
    case eng::VireoShowResult::Skipped:
      log.info("The ad was skipped before reaching the end.");
      if (answers) run_purpose();
      break;
    case eng::VireoShowResult::Finished:
      if (answers) {
        // Must come before run_purpose, whose routines read the flag.
        isVideoOver = true;
        run_purpose();
      }
      log.info("The ad was successfully shown.");
      break;
  }
}

// Ends the ride's purpose and tells the receiver either way: true for a watched video, false for
// one that failed or was cut short.
void OrbelinSdk::WatchVideoSuccesfull() {
  const bool over = isVideoOver;
  // The state is cleared before the receiver is called, so a new video requested from within
  // video_ended keeps its own code and flag.
  isVideoOver = false;
  video = 0;
  if (!ride_receiver) {
    engine().log().info("WatchVideoSuccesfull: the ride has gone; nothing to continue");
    return;
  }
  ride_receiver->video_ended(over);
}

// Ends the shop's purpose. Unlike the ride, the shop hears only of a watched video; after an
// unwatched one the code is cleared and nothing else happens.
void OrbelinSdk::PurchaseSamosaSuccessful() {
  const bool over = isVideoOver;
  video = 0;
  if (!over) return;
  isVideoOver = false;
  if (!shop_receiver) {
    engine().log().info("PurchaseSamosaSuccessful: the shop has gone; no coins added");
    return;
  }
  shop_receiver->video_ended(true);
}

// Banner events.
void OrbelinSdk::HandleAdLoaded(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleAdLoaded event received.");
}
void OrbelinSdk::HandleAdOpened(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleAdOpened event received");
}
void OrbelinSdk::HandleAdFailedToLoad(const void*, const eng::LumariAdFailedToLoadEventArgs& args) {
  engine().log().info("HandleFailedToReceiveAd event received with message: " + args.Message);
}
void OrbelinSdk::HandleAdClosed(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleAdClosed event received");
}
void OrbelinSdk::HandleAdLeftApplication(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleAdLeftApplication event received");
}

// Interstitial events.
void OrbelinSdk::HandleInterstitialLoaded(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleInterstitialLoaded event received.");
}
void OrbelinSdk::HandleInterstitialFailedToLoad(const void*, const eng::LumariAdFailedToLoadEventArgs& args) {
  engine().log().info("HandleInterstitialFailedToLoad event received with message: " + args.Message);
}
void OrbelinSdk::HandleInterstitialOpened(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleInterstitialOpened event received");
}
void OrbelinSdk::HandleInterstitialClosed(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleInterstitialClosed event received");
  // Loads the same interstitial again for the next change of screen; its handlers are still
  // attached, so RequestInterstitial is not needed.
  if (interstitial) interstitial->load(CreateAdRequest());
}
void OrbelinSdk::HandleInterstitialLeftApplication(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleInterstitialLeftApplication event received");
}

// Rewarded-video events.
void OrbelinSdk::HandleRewardBasedVideoLoaded(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleRewardBasedVideoLoaded event received");
}
void OrbelinSdk::HandleRewardBasedVideoFailedToLoad(const void*, const eng::LumariAdFailedToLoadEventArgs& args) {
  engine().log().info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.Message);
}
void OrbelinSdk::HandleRewardBasedVideoOpened(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleRewardBasedVideoOpened event received");
}
void OrbelinSdk::HandleRewardBasedVideoStarted(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleRewardBasedVideoStarted event received");
}
void OrbelinSdk::HandleRewardBasedVideoRewarded(const void* sender, const eng::LumariReward& args) {
  engine().log().info("HandleRewardBasedVideoRewarded event received for " + amount_text(args.Amount) + " " +
                      args.Type);
  // Only the video we are showing earns its reward.
  if (sender == rewardBasedVideo.get() && state_->lumari_pending) isVideoOver = true;
}
// Decides the outcome for the first network: a reward event that came before the close has set
// isVideoOver, otherwise the purpose ends unwatched. A close from another sender, or with no show
// pending, runs no purpose.
void OrbelinSdk::HandleRewardBasedVideoClosed(const void* sender, const eng::LumariEventArgs&) {
  if (sender == rewardBasedVideo.get() && state_->lumari_pending) {
    // Cleared before run_purpose, so that a video started by the receiver can set the mark again
    // without losing it here.
    state_->lumari_pending = false;
    run_purpose();
  }
  // Asks for the next video after every close, whether or not it was ours.
  RequestRewardBasedVideo();
  engine().log().info("HandleRewardBasedVideoClosed event received");
}
void OrbelinSdk::HandleRewardBasedVideoLeftApplication(const void*, const eng::LumariEventArgs&) {
  engine().log().info("HandleRewardBasedVideoLeftApplication event received");
}

// Leaves video alone, so with no purpose waiting the fallback video ends without calling a
// receiver.
void show_between_screens_advert() {
  OrbelinSdk* sdk = OrbelinSdk::instance;
  if (sdk && sdk->IsReady()) {
    sdk->ShowInterstitial();
  } else if (sdk && sdk->isOrbelinAdsVideoAvailable()) {
    sdk->ShowOrbelinVideoAds();
  }
}
