/*
 * Turns the rider's contacts into ride state: triggers are pickups, collisions with the two
 * obstacle tags are crashes. The coin multipliers and the star set their effect at once and start
 * a coroutine that takes it back. A crash runs through fatalContact, crashedShow and decide, then
 * to a spare life, a panel or Crashed; a panel ends in doTrue or in Crashed. deadValue holds 1
 * from the crash until the ride goes on, and gameOverBegun_ is not cleared again, so the game-over
 * sequence runs once for each ride object.
 */
#include "run/ride/Coin_Genrator.h"

#include <string>

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/physics/Collider.h"
#include "run/ride/Hanuman_jump.h"
#include "run/Tags.h"
#include "run/world/ladulalRun.h"
#include "run/ride/major_distance.h"
#include "run/world/megnet.h"
#include "run/world/timer.h"
#include "saved/SavedKeys.h"
#include "mediation/OrbelinSdk.h"
#include "mediation/VideoPurpose.h"
#include "sound/Audiomanager.h"
#include "sound/SoundNames.h"
#include "sound/SoundRule.h"

namespace {

void emission(eng::CRef<eng::ParticleEmitter>& e, bool on) {
  if (e) e->set_emission(on);
}

// An index past the end is ignored, so a scene may supply fewer icons than the pickups ask for.
void show_icon(std::vector<eng::ObjRef>& icons, std::size_t i, bool on) {
  if (i < icons.size()) icons[i].set_active(on);
}

}  // namespace

void Coin_Genrator::reflect(eng::ClassBuilder<Coin_Genrator>& c) {
  c.instance()
      .field("run", &Coin_Genrator::run)
      .field("randenemy", &Coin_Genrator::randenemy)
      .field("Coin", &Coin_Genrator::Coin)
      .field("game_over", &Coin_Genrator::game_over)
      .field("continue_here", &Coin_Genrator::continue_here)
      .field("watch_video", &Coin_Genrator::watch_video)
      .field("blink", &Coin_Genrator::blink)
      .field("colider", &Coin_Genrator::colider)
      .field("playerpos", &Coin_Genrator::playerpos)
      .field("count_coin", &Coin_Genrator::count_coin)
      .field("chance", &Coin_Genrator::chance)
      .field("t1", &Coin_Genrator::t1)
      .field("collected", &Coin_Genrator::collected)
      .field("covered", &Coin_Genrator::covered)
      .field("getCoin", &Coin_Genrator::getCoin)
      .field("highestDistance", &Coin_Genrator::highestDistance)
      .field("p1", &Coin_Genrator::p1)
      .field("p2", &Coin_Genrator::p2)
      .field("p3", &Coin_Genrator::p3)
      .field("p4", &Coin_Genrator::p4)
      .field("sparkle", &Coin_Genrator::sparkle)
      .field("sparkle1", &Coin_Genrator::sparkle1)
      .field("sparkle2", &Coin_Genrator::sparkle2)
      .field("sparkle3", &Coin_Genrator::sparkle3)
      .field("time", &Coin_Genrator::time)
      .field("diamondLife", &Coin_Genrator::diamondLife)
      .field("parashootfly", &Coin_Genrator::parashootfly)
      .field("diamondVisible", &Coin_Genrator::diamondVisible)
      .field("twoXCoin", &Coin_Genrator::twoXCoin)
      .field("threeXCoin", &Coin_Genrator::threeXCoin)
      .field("invinsible", &Coin_Genrator::invinsible)
      .field("myAnimator", &Coin_Genrator::myAnimator)
      .field("animator", &Coin_Genrator::animator)
      .field("deadValue", &Coin_Genrator::deadValue)
      .field("CrashedObject", &Coin_Genrator::CrashedObject)
      .field("changeCoinValue", &Coin_Genrator::changeCoinValue)
      .field("megnetImage", &Coin_Genrator::megnetImage)
      .field("invisiblemegnet", &Coin_Genrator::invisiblemegnet)
      .field("invisibleblink", &Coin_Genrator::invisibleblink)
      .op("Go", &Coin_Genrator::Go)
      .op("Exit", &Coin_Genrator::Exit)
      .op("WatchVideo", &Coin_Genrator::WatchVideo)
      .op("noContinue", &Coin_Genrator::noContinue)
      .op("crashedcall", &Coin_Genrator::crashedcall);
}

void Coin_Genrator::setParam(eng::CRef<eng::Animator>& a, const char* name, bool value) {
  if (a) a->set_bool(name, value);
}

// ---- creation, indicators, pickups -------------------------------------------------

void Coin_Genrator::on_create() {
  auto& store = engine().settings();
  count_coin = store.read(saved::key::stored_coins);
  if (t1) t1->set_text(std::to_string(count_coin));
  run = true;
  instance = this;
  // Registers this ride for the result of the continue video, which arrives in video_ended;
  // release_instance withdraws it.
  OrbelinSdk::set_receiver(purpose::continue_ride, this);
  Coin = 0;
  changeCoinValue = 1;
  deadValue = 0;
  diamondLife = 0;
  // Stays off until Hanuman_jump first finds the rider on the ground and switches it on.
  colider.set_active(false);
  myAnimator = eng::CRef<eng::Animator>(object().get<eng::Animator>());
  animator = myAnimator;
  chance = 0;
  if (CrashedObject) CrashedObject->enabled = false;
  // The stored count is reset along with the member because decide and Go read the price step back
  // from the store.
  store.write(saved::key::chance, 0);
  // The sparkle fields refer to the same emitters as p1 to p4: crashedShow lights p4 through
  // sparkle3, and stopSparkle puts it out through p4.
  sparkle = p1;
  sparkle1 = p2;
  sparkle2 = p3;
  sparkle3 = p4;
  emission(sparkle, false);
  emission(sparkle1, false);
  emission(sparkle2, false);
  emission(sparkle3, false);
}

// Picks between two sets of marks each frame, one for the invincible rider and one for the plain
// rider. The mark of the other set is switched off as its counterpart goes on, so the star may
// start or end in any order with the magnet and the spare life.
void Coin_Genrator::on_frame() {
  const bool magnet_on = megnet::instance && megnet::instance->coinMag;
  if (invinsible) {
    if (magnet_on) {
      megnetImage.set_active(false);
      invisiblemegnet.set_active(true);
    }
    if (diamondVisible) {
      blink.set_active(false);
      invisibleblink.set_active(true);
    }
    return;
  }
  if (magnet_on) {
    invisiblemegnet.set_active(false);
    megnetImage.set_active(true);
  }
  if (diamondVisible) {
    invisibleblink.set_active(false);
    blink.set_active(true);
  } else {
    invisibleblink.set_active(false);
    blink.set_active(false);
  }
}

void Coin_Genrator::on_trigger(eng::GameObject& other) {
  // A pickup already taken in this physics step (touched by a second collider
  // of the rider) counts once.
  if (other.destroyed()) return;
  const std::string& tag = other.tag();
  timer* tm = timer::instance;
  if (tag == tags::coin) {
    other.destroy();
    emission(p1, true);
    start(stopSparkle());
    coinManager();
  } else if (tag == tags::double_coins) {
    other.destroy();
    twoXCoin = true;
    // Set before coinManager runs, so the pickup itself already pays at the new rate: 2 coins
    // here, 3 for the triple.
    changeCoinValue = 2;
    if (tm) {
      tm->coinTimer.set_active(true);
      // Icon 0 stands for the double and icon 1 for the triple; both share the one coinTimer
      // object, so each pickup sets both icons.
      show_icon(tm->coinImage, 0, true);
      show_icon(tm->coinImage, 1, false);
    }
    coinManager();
    start(coin_wait2());
  } else if (tag == tags::triple_coins) {
    other.destroy();
    threeXCoin = true;
    changeCoinValue = 3;
    if (tm) {
      tm->coinTimer.set_active(true);
      show_icon(tm->coinImage, 0, false);
      show_icon(tm->coinImage, 1, true);
    }
    coinManager();
    start(coin_wait3());
  } else if (tag == tags::diamond) {
    play_sound(engine(), sounds::diamond);
    diamondVisible = true;
    // Lives add up while riding, but one crash uses them all: a rider holding three has none after
    // decide spends them.
    diamondLife = saved::add_saturating(diamondLife, 1);
    emission(p2, true);
    start(stopSparkle());
    other.destroy();
    blink.set_active(true);
  } else if (tag == tags::parachute) {
    play_sound(engine(), sounds::diamond);
    if (Hanuman_jump::instance) Hanuman_jump::instance->parashoot.set_active(true);
    emission(p3, true);
    start(stopSparkle());
    other.destroy();
    // Hanuman_jump freezes the body on each frame of the ride while this is set. No wait is
    // started here, so the hold lasts until the flag is cleared elsewhere.
    parashootfly = true;
    if (tm) tm->parashootTimer.set_active(true);
  } else if (tag == tags::invincible) {
    other.destroy();
    invinsible = true;
    setParam(animator, "invinsible", true);
    if (tm) tm->InvinsibleTimer.set_active(true);
    start(InvinsibleWait());
  } else if (tag == tags::magnet) {
    other.destroy();
    megnetImage.set_active(true);
    if (megnet::instance) megnet::instance->coinMag = true;
    if (tm) tm->magnetTimer.set_active(true);
  }
}

// Coin counts this ride alone, while count_coin is the balance carried between rides. The balance
// is written at once because decide reads it from the store: 498 plus a triple coin is 501, which
// covers a price of 500.
void Coin_Genrator::coinManager() {
  play_sound(engine(), sounds::coin);
  Coin = saved::add_saturating(Coin, changeCoinValue);
  count_coin = saved::add_saturating(count_coin, changeCoinValue);
  if (t1) t1->set_text(std::to_string(count_coin));
  engine().settings().write(saved::key::stored_coins, count_coin);
}

// One routine serves all four emitters: after 0.3 s it switches every one of them off, whichever
// pickup or crash started it.
eng::Routine Coin_Genrator::stopSparkle() {
  co_await eng::wait(0.3);
  emission(p1, false);
  emission(p2, false);
  emission(p3, false);
  emission(p4, false);
}

eng::Routine Coin_Genrator::coin_wait2() {
  // The wait is the full duration at the moment of the pickup.
  const double wait = timer::instance ? timer::instance->temp1 : 0.0;
  co_await eng::wait(wait);
  // Going straight back to 1 relies on one multiplier running at a time, which is why neither is
  // placed while the other runs.
  changeCoinValue = 1;
  twoXCoin = false;
  if (timer::instance) timer::instance->coinTimer.set_active(false);
}

// Same course as coin_wait2, with the triple's own duration; without a timer object the wait is
// zero.
eng::Routine Coin_Genrator::coin_wait3() {
  const double wait = timer::instance ? timer::instance->temp2 : 0.0;
  co_await eng::wait(wait);
  changeCoinValue = 1;
  threeXCoin = false;
  if (timer::instance) timer::instance->coinTimer.set_active(false);
}

// on_collision ignores obstacles while invinsible is set, so this wait is the length of the
// protection.
eng::Routine Coin_Genrator::InvinsibleWait() {
  const double wait = timer::instance ? timer::instance->temp5 : 0.0;
  co_await eng::wait(wait);
  invinsible = false;
  setParam(animator, "invinsible", false);
}

void Coin_Genrator::doTrue() {
  run = true;
  if (Hanuman_jump::instance) Hanuman_jump::instance->jump = true;
  // The rider may still be touching the obstacle that stopped the ride; with its solid colliders
  // on, it could crash into it again at once.
  disarmObstacle();
}

// Stops the ride for a panel or for game over and ends the parachute hold. The coin multipliers
// are left alone, as their own waits end them.
void Coin_Genrator::dofalse() {
  run = false;
  if (Hanuman_jump::instance) Hanuman_jump::instance->jump = false;
  blink.set_active(false);
  parashootfly = false;
  // Must be cleared together with the blink icon, or on_frame would switch the icon on again in
  // the next frame.
  diamondVisible = false;
  megnetImage.set_active(false);
  invisiblemegnet.set_active(false);
  if (timer::instance) timer::instance->magnetTimer.set_active(false);
}

// ---- crash, continue and game over -------------------------------------------------

void Coin_Genrator::on_collision(eng::GameObject& other) {
  if (other.tag() == tags::obstacle && !invinsible) fatalContact(other);
  if (other.tag() == tags::rider_feet && !invinsible) fatalContact(other);
}

void Coin_Genrator::fatalContact(eng::GameObject& obstacle) {
  // One crash at a time: a second contact in the same step, during the show,
  // an offer or the game-over sequence starts nothing.
  if (deadValue == 1 || gameOverBegun_) return;
  if (sound_is_on(engine())) {
    if (Audiomanager* a = find_audiomanager(engine())) {
      a->play(sounds::crash);
      a->play(sounds::failed);
    }
  }
  // Set before the routine starts, so a second contact in the same step is turned away. It returns
  // to 0 where the ride goes on: in decide for a spare life, in Go and in video_ended.
  deadValue = 1;
  fatalObstacle_ = obstacle.ref();
  start(crashedShow());
}

// The movers stand still for the second of the show because run is false.
eng::Routine Coin_Genrator::crashedShow() {
  emission(sparkle3, true);
  start(stopSparkle());
  run = false;
  if (CrashedObject) CrashedObject->enabled = true;
  co_await eng::wait(1.0);
  if (CrashedObject) CrashedObject->enabled = false;
  // The game-over sequence may have begun during the wait; setting run again would start the world
  // moving behind it.
  if (gameOverBegun_) co_return;
  // A spare life rides on without any further step, so run is restored before the decision. A
  // panel clears it again, and a plain game over clears it 0.1 s later in Crashed.
  run = true;
  decide();
}

void Coin_Genrator::callDead() {
  // A direct call (the obstacle scroller) is a fatal contact of its own: it is
  // ignored while one is handled, and marks the crash like the contact does.
  if (deadValue == 1 || gameOverBegun_) return;
  deadValue = 1;
  // This path has no crash show and records no obstacle, so disarmObstacle has nothing from it to
  // switch off.
  decide();
}

// True means the panel is up and the decision now waits for the player or the video's result.
// False means nothing was changed, and the caller goes on to its next choice.
bool Coin_Genrator::offerVideo() {
  OrbelinSdk* sdk = OrbelinSdk::instance;
  if (!sdk || !sdk->isOrbelinAdsVideoAvailable()) return false;
  watch_video.set_active(true);
  run = false;
  dofalse();
  return true;
}

// Order of choices: with a spare life, a ready video and then the life; without one, the paid
// continue, a ready video and then game over.
void Coin_Genrator::decide() {
  auto& store = engine().settings();
  if (diamondLife != 0) {
    // The video comes before the life, so the lives stay held while the offer is open.
    if (offerVideo()) return;
    // Spend every held spare life; the ride goes on at once.
    setParam(animator, "changeplayer", true);
    diamondLife = 0;
    deadValue = 0;
    blink.set_active(false);
    diamondVisible = false;
    disarmObstacle();
    return;
  }
  // Counts the crashes met without a spare life; the first can be bought off for 500 and the
  // second for 1000. With 1600 coins, the first continue leaves 1100 and the second 100; from the
  // third crash on, paid stays false whatever the balance.
  chance = saved::add_saturating(chance, 1);
  store.write(saved::key::chance, chance);
  const std::int32_t c = store.read(saved::key::chance);
  const std::int32_t coins = store.read(saved::key::stored_coins);
  bool paid = false;
  if (c == 1) {
    if (getCoin) getCoin->set_text("500 Rs.");
    paid = coins >= 500;
  } else if (c == 2) {
    if (getCoin) getCoin->set_text("1000 Rs.");
    paid = coins >= 1000;
  }
  if (paid) {
    game_over.set_active(false);
    continue_here.set_active(true);
    run = false;
    dofalse();
    return;
  }
  if (!offerVideo()) start(Crashed());
}

// The balance is not checked again here: decide opens the panel only when the stored coins cover
// the price.
void Coin_Genrator::Go() {
  play_sound(engine(), sounds::button);
  deadValue = 0;
  auto& store = engine().settings();
  const std::int32_t c = store.read(saved::key::chance);
  // Must match the amounts in decide, which wrote this count and showed the price for it.
  const std::int32_t price = c == 1 ? 500 : (c == 2 ? 1000 : 0);
  if (price != 0) {
    count_coin = saved::add_saturating(count_coin, -price);
    store.write(saved::key::stored_coins, count_coin);
    if (t1) t1->set_text(std::to_string(count_coin));
  }
  continue_here.set_active(false);
  game_over.set_active(false);
  doTrue();
}

void Coin_Genrator::Exit() {
  play_sound(engine(), sounds::button);
  if (Hanuman_jump::instance) Hanuman_jump::instance->jump = false;
  engine().time().set_scale(1);
  continue_here.set_active(false);
  // Declining the price goes straight to game over; no video is offered after it.
  start(Crashed());
}

void Coin_Genrator::WatchVideo() {
  watch_video.set_active(false);
  OrbelinSdk* sdk = OrbelinSdk::instance;
  // Without the mediation nothing would answer: end the offer here. The
  // mediation itself asks the networks once, and ends a continue whose video
  // cannot be shown after all as unwatched.
  if (!sdk) {
    start(Crashed());
    return;
  }
  // The answer comes back through video_ended; until then run stays false and deadValue stays 1.
  sdk->ShowOrbelinVideoAdsToContinue(purpose::continue_ride);
}

void Coin_Genrator::video_ended(bool watched) {
  watch_video.set_active(false);
  if (watched) {
    doTrue();
    // doTrue leaves this to its caller. Left at 1, it would make Hanuman_jump refuse every jump
    // and fatalContact ignore every later crash.
    deadValue = 0;
  } else {
    start(Crashed());
  }
}

// Withdraws the receiver together with the instance, so a late video result is not sent to a ride
// that has ended.
void Coin_Genrator::release_instance() {
  Behaviour::release_instance();
  OrbelinSdk::clear_receiver(purpose::continue_ride, this);
}

void Coin_Genrator::noContinue() {
  watch_video.set_active(false);
  continue_here.set_active(false);
  // A button, the countdown bar and a video result may each ask for the end; Crashed drops every
  // request after the first.
  start(Crashed());
}

void Coin_Genrator::crashedcall() { start(Crashed()); }

void Coin_Genrator::disarmObstacle() {
  // Only solid colliders make contact collisions; triggers stay so that the
  // obstacle can still meet the remover.
  if (eng::GameObject* o = fatalObstacle_.get()) {
    for (const auto& comp : o->components())
      if (auto* col = dynamic_cast<eng::Collider*>(comp.get()); col && !col->trigger) col->set_enabled(false);
  }
  // Forgotten after one use, so a later continue does not reach back to the obstacle of an earlier
  // crash.
  fatalObstacle_ = eng::ObjRef();
}

eng::Routine Coin_Genrator::Crashed() {
  if (gameOverBegun_) co_return;
  // Set before the first wait, so a second start in the same frame already finds it.
  gameOverBegun_ = true;
  // The rider is not revived from here: no jumps, no pause, no further crash.
  deadValue = 1;
  if (Hanuman_jump::instance && Hanuman_jump::instance->rgbody) Hanuman_jump::instance->rgbody->freeze_all();
  co_await eng::wait(0.1);

  setParam(myAnimator, "crashed", true);
  if (eng::GameObject* marker = playerpos.get()) {
    const eng::Vec3 p = marker->position();
    object().set_position({p.x, p.y, 0});
  }
  dofalse();
  // Counted from the start, laddulalRun is on from 0.1 s to 2.1 s, off until 4.1 s, and on again
  // when the panel appears at 6.6 s.
  if (ladulalRun::instance) ladulalRun::instance->laddulalRun = true;
  co_await eng::wait(2.0);

  // The instance is looked up again after each wait, since it may have gone in the meantime.
  if (ladulalRun::instance) ladulalRun::instance->laddulalRun = false;
  co_await eng::wait(1.0);

  setParam(myAnimator, "cycleani", true);
  if (ladulalRun::instance) {
    if (ladulalRun::instance->laddulalAnimator) ladulalRun::instance->laddulalAnimator->set_bool("withpolice", true);
  }
  co_await eng::wait(1.0);

  if (ladulalRun::instance) ladulalRun::instance->laddulalRun = true;
  co_await eng::wait(2.5);

  stop_sound(engine(), sounds::theme);
  game_over.set_active(true);
  continue_here.set_active(false);
  major_distance* md = major_distance::instance;
  if (md && covered) covered->set_text("Current Distance: " + std::to_string(md->start));
  if (collected) collected->set_text("Rs. : " + std::to_string(Coin));
  if (md) {
    const std::int32_t distance = md->start;
    auto& store = engine().settings();
    // With no saved best, any distance is stored, even 0. Otherwise the larger one stays: with a
    // best of 800, a ride of 650 leaves it and a ride of 900 replaces it. The label is read back
    // after the write, so it shows the new best.
    if (store.has(saved::key::highest_distance)) {
      if (store.read(saved::key::highest_distance) < distance) store.write(saved::key::highest_distance, distance);
      if (highestDistance)
        highestDistance->set_text("Highest Distance: " + std::to_string(store.read(saved::key::highest_distance)));
    } else {
      store.write(saved::key::highest_distance, distance);
      if (highestDistance) highestDistance->set_text("Highest Distance: " + std::to_string(distance));
    }
  }
}
