/*
 * Runs the game's online services against a server: sign-in, cloud save, achievements, scores with
 * their verdicts, and the screens that show them. A report is first stored in the outbox; pump
 * sends the front entry, and delivered decides from the answer whether it stays for another try or
 * finish_front removes it. Each answer passes through heard, which tracks whether the server is
 * up. tick drives the delays by now_, a clock it advances itself. The flags signing_in_, pulling_
 * and delivering_ keep one of each under way at a time.
 */
#include "platform/services/net/NetGameServicesClient.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/InputLimits.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"

namespace eng {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// Malformed JSON gives null instead of an exception. text_of and number_of read null as empty and
// 0, so a broken body ends up in the same branches as one with its fields missing.
json parse(const std::string& body) {
  json j = json::parse(body, nullptr, false);
  return j.is_discarded() ? json() : j;
}

// A missing key, a value of another type and a body that is no object all read as the empty
// string, so callers need only test for empty.
std::string text_of(const json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// Integers only: 12 reads as 12, while 12.5, "12" and a missing key read as 0.
std::int64_t number_of(const json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_number_integer() ? j[key].get<std::int64_t>() : 0;
}

// Letters, digits and the dash of a link code, as typed or pasted.
bool plausible_code(const std::string& code) {
  // The code becomes part of a URL path in redeem_link_code, so a slash, a space or a percent sign
  // must not get through.
  if (code.empty() || code.size() > 16) return false;
  return std::all_of(code.begin(), code.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// The answers worth another try: none at all, too many requests, or a fault of the server. A 404
// or a 412 is a decision about the request, and sending the same again would not change it.
bool server_error(int status) { return status == 0 || status == 429 || status >= 500; }

std::vector<NetServicesScreen::BoardRow> rows_of(const json& list, const std::string& me) {
  std::vector<NetServicesScreen::BoardRow> rows;
  if (!list.is_array()) return rows;
  for (const auto& r : list)
    rows.push_back({number_of(r, "rank"), text_of(r, "name"), number_of(r, "score"), text_of(r, "player") == me});
  return rows;
}

}  // namespace

NetGameServicesClient::NetGameServicesClient(const ServicesConfig& config, Options options, Settings& settings,
                                             MainQueue& queue, Log& log, std::unique_ptr<HttpTransport> transport)
    : config_(config),
      options_(std::move(options)),
      settings_(settings),
      queue_(queue),
      log_(log),
      transport_(transport ? std::move(transport) : make_http_transport(options_.server, queue)),
      account_(options_.data_dir, options_.server, log),
      outbox_(options_.data_dir, options_.server, log),
      save_(options_.rules, "") {
  // The order matters: save_ needs the device id, which is read after account_.load, and its
  // bookkeeping, which comes from the loaded outbox. The save_ of the initializer list has an
  // empty device and only holds the place until then.
  account_.load();
  outbox_.load();
  save_ = CloudSave(options_.rules, account_.device());
  save_.restore(outbox_.sync());
  for (const auto& e : outbox_.entries())
    if (e.kind == "achievement") unlocked_.insert(e.path.substr(e.path.rfind('/') + 1));
  screen_.on_link = [this] { request_link_code(); };
  show_verdict();
  log_.info("GameServices: online services at " + options_.server);
}

NetGameServicesClient::~NetGameServicesClient() { stop(); }

void NetGameServicesClient::stop() {
  if (stopped_) return;
  stopped_ = true;
  // Drops the unanswered requests, whose callbacks hold a pointer to this client.
  transport_->stop();
}

void NetGameServicesClient::debug(const std::string& line) {
  if (debug_) log_.info("GameServices: " + line);
}

// Results go through the queue, so a caller's callback does not run inside the call that took it
// and can itself call the client. An empty callback is left out.
void NetGameServicesClient::answer(Callback cb, bool ok) {
  if (cb) queue_.post([cb = std::move(cb), ok] { cb(ok); });
}

// heard runs before `done`, so `done` already sees the new online state. After stop the request is
// dropped and `done` does not run.
void NetGameServicesClient::send(HttpRequest request, HttpTransport::Done done) {
  if (stopped_) return;
  transport_->send(std::move(request), [this, done = std::move(done)](HttpAnswer a) {
    heard(a);
    done(std::move(a));
  });
}

void NetGameServicesClient::heard(const HttpAnswer& a) {
  // A refusal is still a sign of life: 404 or 429 counts as up, 503 and 0 as down. Only a change
  // of state is logged, so a long outage gives one line.
  const bool up = a.reached() && a.status < 500;
  if (up && status_ != Status::online) {
    log_.info("GameServices: the server answers");
    next_pull_ = now_;  // what other devices did meanwhile
  }
  if (!up && status_ != Status::offline)
    log_.info("GameServices: the server cannot be reached (" +
              (a.reached() ? "status " + std::to_string(a.status) : a.failure) + "); reports wait in the outbox");
  status_ = up ? Status::online : Status::offline;
  online_ = up;
  if (!a.reached()) last_failure_ = a.failure;
}

// --- sign-in ---------------------------------------------------------------

void NetGameServicesClient::authenticate(Callback on_done) {
  // Callers that come while a sign-in is under way join waiting_ and share its result; only the
  // first one starts it.
  if (!ready()) {
    answer(std::move(on_done), false);
    return;
  }
  if (authenticated_) {
    answer(std::move(on_done), true);
    return;
  }
  if (on_done) waiting_.push_back(std::move(on_done));
  if (signing_in_) return;
  signing_in_ = true;
  sign_in();
}

void NetGameServicesClient::sign_in() {
  // Tries a link code first, then the kept token, then a new player.
  if (!options_.link_code.empty()) {
    // Taken out of the options, so the code is used once. When redeeming fails, authenticate comes
    // back here and goes on to the kept token or a new player instead of trying the code again.
    const std::string code = std::exchange(options_.link_code, {});
    redeem_link_code(code);
    return;
  }
  if (account_.player().known()) {
    // The kept token is the sign-in: it holds with the server away. The
    // player's name is refreshed when the server answers.
    queue_.post([this] { signed_in(true); });
    send({"GET", "/v1/players/me", "", account_.player().token, ""}, [this](HttpAnswer a) {
      if (a.status == 200) take_player(parse(a.body));
      if (a.status == 401) {
        log_.error("GameServices: the server does not know this device's player; signing in as a new one");
        account_.set_player({});
      }
    });
    return;
  }
  debug("signing in");
  send({"POST", "/v1/players", "{}", "", ""}, [this](HttpAnswer a) {
    const json body = parse(a.body);
    // A 201 without a token counts as a failed sign-in, since later requests could not be made in
    // the player's name.
    if (a.status == 201 && !text_of(body, "token").empty()) {
      account_.set_player({text_of(body, "id"), text_of(body, "name"), text_of(body, "token")});
      debug("signed in as " + account_.player().name);
      signed_in(true);
    } else {
      debug("sign-in failed");
      signed_in(false);
    }
  });
}

// The end of each way of signing in. waiting_ is emptied before its callbacks are answered, and
// `ok` alone is not enough: a player has to be known as well.
void NetGameServicesClient::signed_in(bool ok) {
  signing_in_ = false;
  authenticated_ = ok && account_.player().known();
  for (auto& cb : std::exchange(waiting_, {})) answer(std::move(cb), authenticated_);
  if (authenticated_) pull_save();
}

void NetGameServicesClient::take_player(const json& body) {
  const std::string name = text_of(body, "name");
  // An answer without a name leaves the known one as it is.
  if (!name.empty() && name != account_.player().name) account_.set_name(name);
}

void NetGameServicesClient::sign_out() {
  // Only the session ends: the kept player and the outbox stay, and pump sends nothing until
  // authenticated_ is set again.
  for (auto& cb : std::exchange(waiting_, {})) answer(std::move(cb), false);
  if (authenticated_) debug("signed out");
  authenticated_ = false;
}

void NetGameServicesClient::request_link_code() {
  if (!authenticated_) {
    screen_.set_link_text("Not signed in", "Sign in first: the code links another device to this player.");
    return;
  }
  send({"POST", "/v1/link", "", account_.player().token, ""}, [this](HttpAnswer a) {
    const json body = parse(a.body);
    if (a.status == 201 && !text_of(body, "code").empty()) {
      link_code_shown_ = text_of(body, "code");
      // Whole minutes, rounded down but at least 1: an expires_in of 600 gives 10, 119 gives 1,
      // and 30 or a missing field also gives 1.
      const std::int64_t minutes = std::max<std::int64_t>(1, number_of(body, "expires_in") / 60);
      screen_.set_link_text("Link code: " + link_code_shown_, "On the other device, within " + std::to_string(minutes) +
                                                                  " minutes: kovan-cycling --link " + link_code_shown_);
      log_.info("GameServices: link code " + link_code_shown_ + " made");
    } else {
      screen_.set_link_text(a.reached() ? "No code: the server refused" : "Offline",
                            a.reached() ? "Try again in a moment."
                                        : "A code needs the server; try again when it answers.");
    }
  });
}

void NetGameServicesClient::redeem_link_code(const std::string& code) {
  // Reached from sign_in and from the link command. A code that cannot be one is not sent;
  // signed_in then falls back on the player already kept, or reports failure when there is none.
  if (!plausible_code(code)) {
    log_.error("GameServices: \"" + code.substr(0, 16) + "\" is not a link code (8 letters and digits, XXXX-XXXX)");
    signed_in(account_.player().known());
    return;
  }
  send({"POST", "/v1/link/" + code, "", "", ""}, [this](HttpAnswer a) {
    const json body = parse(a.body);
    if (a.status == 200 && !text_of(body, "token").empty()) {
      account_.set_player({text_of(body, "id"), text_of(body, "name"), text_of(body, "token")});
      // A new player's save: its revision is theirs, and this device's
      // progress merges into it at the next turn.
      save_.set_revision(0);
      log_.info("GameServices: this device is linked to " + account_.player().name);
      authenticated_ = false;
      signed_in(true);
      return;
    }
    log_.error(a.status == 404 ? std::string("GameServices: the link code is unknown, used or expired")
                               : "GameServices: the link code could not be redeemed (" +
                                     (a.reached() ? "status " + std::to_string(a.status) : a.failure) + ")");
    // During a sign-in the callers in waiting_ still need a result. signing_in_ has to be cleared
    // first, or authenticate would return at once and they would wait forever. Outside a sign-in a
    // refused code leaves the session as it was.
    if (signing_in_) {
      signing_in_ = false;
      authenticate(nullptr);  // on as this device's own player
    }
  });
}

// --- cloud save ------------------------------------------------------------

void NetGameServicesClient::pull_save() {
  if (pulling_ || !authenticated_) return;
  pulling_ = true;
  // Set when the pull starts, so a failed one also waits the full interval, unless heard brings it
  // forward when the server comes back.
  next_pull_ = now_ + pull_seconds;
  send({"GET", "/v1/save", "", account_.player().token, ""}, [this](HttpAnswer a) {
    pulling_ = false;
    const json body = parse(a.body);
    // Null unless the server gave a copy, which then counts as having none of this device's
    // progress.
    const json remote = a.status == 200 && body.is_object() && body.contains("data") ? body["data"] : json();
    if (a.status == 200) take_save(body);
    // This device's progress goes up when the server's copy lacks it (it waits
    // in the outbox while the server is away).
    save_.fold(settings_);
    // The server's copy is compared in the form merge gives it with nothing to add. Equal
    // documents queue nothing, so a pull does not lead to a put each time; without a 200 the save
    // is queued in any case.
    if (a.status != 200 || save_.document(settings_) != CloudSave::merge(remote, json::object())) {
      outbox_.add_save(account_.device());
      keep_outbox();
    }
  });
}

void NetGameServicesClient::take_save(const json& body) {
  if (!body.is_object()) return;
  // This device's values are folded in before the server's copy is taken, because apply then
  // writes over them in the settings. The revision is set before apply too, as apply stores the
  // bookkeeping.
  save_.fold(settings_);
  const CloudSave::Changes changes = save_.take(body.contains("data") ? body["data"] : json::object(), settings_);
  save_.set_revision(number_of(body, "revision"));
  apply(changes);
}

void NetGameServicesClient::write(const std::string& key, std::int32_t value) {
  settings_.write(key, value);
  // Tells the owner of the options, when it asked to know, that a value changed from outside the
  // game's own writes.
  if (options_.wrote) options_.wrote(key, value);
}

void NetGameServicesClient::apply(const CloudSave::Changes& changes) {
  for (const auto& [key, value] : changes.keys) write(key, value);
  if (changes.balance) {
    // Noted before and after the balance is on disk (see CloudSave).
    save_.set_pending(*changes.balance);
    keep_outbox();
    write(save_.coin_key(), *changes.balance);
    // Flushed before save_.written, so the bookkeeping does not call a balance written while the
    // settings may still be only in memory.
    settings_.flush();
    save_.written(*changes.balance);
    debug("coin balance now " + std::to_string(*changes.balance));
  }
  keep_outbox();
  watched_.clear();  // what was just written is not a change of this device's
  watch_keys();
}

// Notices progress by comparing the watched keys with the last look. Whether a key exists is part
// of the pair, so a key first written with the value it read as before still counts as a change.
// The first look after watched_ was cleared only sets the baseline. Without a sign-in the baseline
// moves on and nothing is queued; the pull after signing in folds the settings then.
void NetGameServicesClient::watch_keys() {
  std::vector<std::pair<bool, std::int32_t>> now;
  for (const auto& r : options_.rules) now.emplace_back(settings_.has(r.key), settings_.read(r.key));
  const bool first = watched_.empty();
  if (!first && now != watched_ && authenticated_) {
    save_.fold(settings_);
    outbox_.add_save(account_.device());
    keep_outbox();
  }
  watched_ = std::move(now);
}

// --- the outbox ------------------------------------------------------------

void NetGameServicesClient::keep_outbox() {
  // The save's bookkeeping travels in the outbox, so both are stored by the same call; the
  // constructor hands it back to save_.
  outbox_.set_sync(save_.bookkeeping());
  outbox_.save();
}

void NetGameServicesClient::queue_report(std::string kind, std::string path, json body, Callback cb) {
  Outbox::Entry e{outbox_.make_key(account_.device()), std::move(kind), std::move(path), ""};
  // The key is fixed when the report is made, so an entry sent again after a lost answer carries
  // the same key as the first time. An achievement's body goes without it: its progress is a
  // level, not something that adds up.
  if (e.kind != "achievement") body["key"] = e.key;
  e.body = body.dump();
  // Copied now because the entry is moved away below, and callbacks_ needs the key to find the
  // callback when the answer comes.
  const std::string key = e.key;
  if (!outbox_.add(std::move(e))) {
    answer(std::move(cb), false);
    return;
  }
  if (cb) callbacks_[key] = std::move(cb);
  // Stored before it is sent, so a report survives the game ending before the answer.
  keep_outbox();
  refresh_note();
  pump();
}

void NetGameServicesClient::tick(double unscaled_dt) {
  now_ += unscaled_dt;
  if (authenticated_ && now_ >= next_watch_) {
    next_watch_ = now_ + watch_seconds;
    watch_keys();
  }
  // Pulled only with an empty outbox: a save still waiting there is put first, and its answer
  // brings the server's copy anyway.
  if (authenticated_ && now_ >= next_pull_ && outbox_.entries().empty() && !delivering_) pull_save();
  if (authenticated_ && verdicts_asked_ == 0 && now_ >= verdict_at_ && any_pending()) ask_verdicts();
  pump();
}

void NetGameServicesClient::pump() {
  // Sends nothing while a delivery or a pull is under way, or before retry_at_. It is called after
  // each event that might free the way, and by tick for the delays.
  if (stopped_ || !authenticated_ || delivering_ || pulling_ || outbox_.entries().empty() || now_ < retry_at_) return;
  deliver(outbox_.entries().front());
}

void NetGameServicesClient::deliver(const Outbox::Entry& entry) {
  delivering_ = true;
  HttpRequest r{"POST", entry.path, entry.body, account_.player().token, ""};
  // A save entry only marks that there is something to put. The document is built at sending, so
  // it holds the latest progress however long the entry waited. The revision in If-Match lets the
  // server answer 412 when another device has put a save since.
  if (entry.kind == "save") {
    save_.fold(settings_);
    r.method = "PUT";
    r.body = json{{"data", save_.document(settings_)}}.dump();
    r.if_match = std::to_string(save_.revision());
  }
  // `entry` refers into the outbox, which can change before the answer, so the callback holds a
  // copy.
  send(std::move(r), [this, entry](HttpAnswer a) { delivered(entry, a); });
}

void NetGameServicesClient::delivered(const Outbox::Entry& entry, const HttpAnswer& a) {
  delivering_ = false;
  // The answer counts only if its entry is still the front one, as finish_front removes whatever
  // stands there.
  if (outbox_.entries().empty() || outbox_.entries().front().key != entry.key) return;
  // The entry stays in front, so the order of reports is kept and the next try sends it again.
  if (server_error(a.status)) {
    back_off(a.retry_after);
    return;
  }
  backoff_ = 0;
  retry_at_ = now_;
  const json body = parse(a.body);
  if (a.status == 401) {
    // The token is no longer known: sign in anew, the entry waits.
    log_.error("GameServices: the server does not know this device's player; signing in as a new one");
    // Both lines are needed before authenticate: with the player kept, sign_in would use the
    // refused token again, and with authenticated_ set, authenticate would answer at once without
    // signing in.
    account_.set_player({});
    authenticated_ = false;
    authenticate(nullptr);
    return;
  }
  if (entry.kind == "save") {
    // Another device was first. take_save merges its copy and takes over its revision; the entry
    // stays, retry_at_ is already now, and the next pump puts the merged document under the new
    // revision.
    if (a.status == 412) {
      take_save(body);  // the current copy: merged, and put again
      return;
    }
    if (a.status == 200) {
      save_.set_revision(number_of(body, "revision"));
      apply(save_.take(body.contains("data") ? body["data"] : json::object(), settings_));
      debug("progress saved (revision " + std::to_string(save_.revision()) + ")");
    } else {
      log_.error("GameServices: the save was refused (status " + std::to_string(a.status) + ")");
    }
    // A refused save leaves the outbox as well, so it does not block the reports behind it.
    finish_front(a.status == 200);
    return;
  }
  bool ok = a.status >= 200 && a.status < 300;
  if (entry.kind == "score") {
    // A score can be received with a 202 and still be rejected by its state. The caller then hears
    // false, while took_score below keeps the verdict for the screen.
    ok = ok && text_of(body, "state") != "rejected";
    if (!ok)
      log_.info("GameServices: a score was not counted: " +
                (a.status == 202 ? text_of(body, "reason") : "status " + std::to_string(a.status)));
    for (auto& p : reported_)
      if (p["key"] == entry.key) p["state"] = a.status == 202 ? text_of(body, "state") : std::string("refused");
    if (a.status == 202) took_score(entry, body);
  }
  // The id is what follows the last slash: "/v1/achievements/first" gives "first". With it taken
  // out of unlocked_, a later report of the achievement is sent again instead of being answered as
  // done.
  if (entry.kind == "achievement" && !ok) unlocked_.erase(entry.path.substr(entry.path.rfind('/') + 1));
  finish_front(ok);
}

void NetGameServicesClient::finish_front(bool ok) {
  // Copied, because remove_front destroys the entry the reference leads to.
  const std::string key = outbox_.entries().front().key;
  outbox_.remove_front();
  keep_outbox();
  refresh_note();
  // Entries kept from an earlier run have no callback here: callbacks_ lives only in memory.
  if (auto it = callbacks_.find(key); it != callbacks_.end()) {
    answer(std::move(it->second), ok);
    callbacks_.erase(it);
  }
  pump();
}

void NetGameServicesClient::back_off(int retry_after) {
  // A back-off of 0 means that no failure came before. It starts at first_retry_seconds and
  // doubles up to last_retry_seconds; delivered sets it to 0 again at the first answer that is no
  // server error. The server's wish wins when it is longer: a back-off of 8 with a Retry-After of
  // 30 waits 30 seconds.
  backoff_ = backoff_ == 0 ? first_retry_seconds : std::min(last_retry_seconds, backoff_ * 2);
  retry_at_ = now_ + std::max(backoff_, static_cast<double>(retry_after));
}

// --- verdicts --------------------------------------------------------------

void NetGameServicesClient::took_score(const Outbox::Entry& entry, const json& body) {
  // The board's id is cut out of the path below: 17 characters of "/v1/leaderboards/" go in front
  // and 7 of "/scores" behind. "/v1/leaderboards/ride/scores" has 28, which leaves 4 from position
  // 17: "ride".
  const std::string id = text_of(body, "id"), state = text_of(body, "state");
  // Without an id there is nothing to ask about, and a state not known here could not be shown, so
  // neither is noted.
  if (id.empty() || (state != "pending" && state != "verified" && state != "rejected")) return;
  // "/v1/leaderboards/ID/scores"
  const std::string board = entry.path.substr(17, entry.path.size() - 17 - 7);
  outbox_.note_posted({board, id, number_of(body, "score"), state, text_of(body, "reason")});
  keep_outbox();
  for (auto& p : reported_)
    if (p["key"] == entry.key) {
      p["id"] = id;
      p["reason"] = text_of(body, "reason");
    }
  // One timer serves all pending scores, so a new one also brings the older ones back to the short
  // delay.
  if (state == "pending") {
    // The replay usually takes well under a second.
    verdict_backoff_ = first_retry_seconds;
    verdict_at_ = now_ + verdict_backoff_;
  }
  show_verdict();
}

bool NetGameServicesClient::any_pending() const {
  return std::any_of(outbox_.posted().begin(), outbox_.posted().end(),
                     [](const Outbox::Posted& p) { return p.state == "pending"; });
}

void NetGameServicesClient::ask_verdicts() {
  // Starts a round, with one question for each pending score. verdicts_asked_ holds the number of
  // answers still due, and a value above 0 keeps tick from starting a second round.
  verdict_retry_after_ = 0;
  std::vector<std::pair<std::string, std::string>> asks;  // board, id
  for (const auto& p : outbox_.posted())
    if (p.state == "pending") asks.emplace_back(p.leaderboard, p.id);
  verdicts_asked_ = static_cast<int>(asks.size());
  for (const auto& ask : asks)
    send({"GET", "/v1/leaderboards/" + ask.first + "/scores/" + ask.second, "", account_.player().token, ""},
         [this, id = ask.second](HttpAnswer a) { heard_verdict(id, a); });
}

void NetGameServicesClient::heard_verdict(const std::string& id, const HttpAnswer& a) {
  const json body = parse(a.body);
  const auto& posted = outbox_.posted();
  // The score may have left the list since the question was sent; the answer then only counts
  // towards the end of the round.
  const auto it = std::find_if(posted.begin(), posted.end(), [&id](const auto& p) { return p.id == id; });
  if (server_error(a.status)) {
    // The longest wait named in the round counts for all of it; asked_all uses it.
    verdict_retry_after_ = std::max(verdict_retry_after_, a.retry_after);
  } else if (it != posted.end() && a.status == 404) {
    // Not this player's score (the device was linked to another since), or
    // one the server no longer has: nothing more to learn of it.
    log_.info("GameServices: the server does not know the score " + id + " any more");
    outbox_.forget_posted(id);
    keep_outbox();
    show_verdict();
  } else if (it != posted.end() && a.status == 200 && text_of(body, "state") != "pending" &&
             !text_of(body, "state").empty()) {
    // A copy, as note_posted changes the list that `it` points into.
    Outbox::Posted p = *it;
    p.state = text_of(body, "state");
    p.reason = text_of(body, "reason");
    log_.info("GameServices: the score of " + std::to_string(p.score) + " m was " +
              (p.state == "verified" ? std::string("verified") : "not counted: " + p.reason));
    for (auto& r : reported_)
      if (r.value("id", "") == id) {
        r["state"] = p.state;
        r["reason"] = p.reason;
      }
    outbox_.note_posted(std::move(p));
    keep_outbox();
    show_verdict();
    // A verified score is on the board now: the open board shows it.
    if (screen_.page() == NetServicesScreen::Page::leaderboard && text_of(body, "state") == "verified") {
      fetch_board(NetServicesScreen::Span::all);
      fetch_board(NetServicesScreen::Span::week);
    }
  }
  // Each branch above comes through here. An early return would leave the count above 0, and no
  // further round would start.
  if (--verdicts_asked_ == 0) asked_all();
}

void NetGameServicesClient::asked_all() {
  if (!any_pending()) return;
  // The lower bound gets a back-off of 0 going, which doubling alone would leave at 0. With
  // nothing pending the timer is left alone, as tick asks any_pending too.
  verdict_backoff_ = std::min(last_retry_seconds, std::max(first_retry_seconds, verdict_backoff_ * 2));
  verdict_at_ = now_ + std::max(verdict_backoff_, static_cast<double>(verdict_retry_after_));
}

void NetGameServicesClient::show_verdict() {
  NetServicesScreen::Verdict v;
  if (!outbox_.posted().empty()) {
    // The screen has room for one verdict: that of the last score in the list. With no scores it
    // gets a default Verdict.
    const Outbox::Posted& p = outbox_.posted().back();
    v.score = p.score;
    v.reason = p.reason;
    v.state = p.state == "verified"   ? NetServicesScreen::Verdict::State::verified
              : p.state == "rejected" ? NetServicesScreen::Verdict::State::rejected
                                      : NetServicesScreen::Verdict::State::pending;
  }
  screen_.set_verdict(std::move(v));
}

// --- reports ---------------------------------------------------------------

void NetGameServicesClient::report_progress(const std::string& achievement_id, double percent, Callback on_done) {
  // Noted once per id for dump, even when the report is then turned down for want of a sign-in.
  if (std::find(achievements_reported_.begin(), achievements_reported_.end(), achievement_id) ==
      achievements_reported_.end())
    achievements_reported_.push_back(achievement_id);
  if (!ready() || !authenticated_) {
    answer(std::move(on_done), false);
    return;
  }
  if (unlocked_.count(achievement_id)) {  // reported before: nothing more to send
    answer(std::move(on_done), true);
    return;
  }
  // Only a full report marks the achievement as unlocked; 40 percent goes out and a later 100
  // still does. The value sent is kept within 0 and 100, so 140 goes out as 100.
  if (percent >= 100.0) unlocked_.insert(achievement_id);
  queue_report("achievement", "/v1/achievements/" + achievement_id, {{"progress", std::clamp(percent, 0.0, 100.0)}},
               std::move(on_done));
}

void NetGameServicesClient::increment(const std::string& achievement_id, std::int32_t steps, Callback on_done) {
  // Steps add up, so none or a negative number is refused instead of sent.
  if (!ready() || !authenticated_ || steps < 1) {
    answer(std::move(on_done), false);
    return;
  }
  queue_report("steps", "/v1/achievements/" + achievement_id, {{"steps", steps}}, std::move(on_done));
}

void NetGameServicesClient::report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) {
  const bool ok = ready() && authenticated_;
  if (!ok) {
    answer(std::move(on_done), false);
    return;
  }
  // Built here and not by queue_report, because the key is also needed in reported_, where
  // delivered and took_score find the score again. The recording is fetched now, while it belongs
  // to the ride being reported.
  const std::string key = outbox_.make_key(account_.device());
  // The key made here is the one the post carries: queue_report makes the next.
  Outbox::Entry e{
      key, "score", "/v1/leaderboards/" + leaderboard_id + "/scores",
      json{{"score", score}, {"key", key}, {"recording", options_.recording ? options_.recording() : json()}}.dump()};
  reported_.push_back({{"leaderboard", leaderboard_id}, {"score", score}, {"key", key}, {"state", "queued"}});
  // Keeps the last 64 for dump; the oldest goes first.
  if (reported_.size() > 64) reported_.erase(reported_.begin());
  if (!outbox_.add(std::move(e))) {
    answer(std::move(on_done), false);
    return;
  }
  if (on_done) callbacks_[key] = std::move(on_done);
  keep_outbox();
  refresh_note();
  pump();
}

// --- screens ---------------------------------------------------------------

std::string NetGameServicesClient::board_id() const {
  // Empty when the configuration has no id under the leaderboard's key.
  auto it = config_.game_services.ids.find(config_.game_services.leaderboard_key);
  return it == config_.game_services.ids.end() ? std::string() : it->second;
}

void NetGameServicesClient::refresh_note() {
  std::size_t rides = 0;
  // The comparison adds 1 or 0, so only scores are counted. 1 gives "1 ride waits", 2 gives "2
  // rides wait".
  for (const auto& e : outbox_.entries()) rides += e.kind == "score";
  screen_.set_note(rides == 0 ? std::string()
                              : std::to_string(rides) + (rides == 1 ? " ride waits" : " rides wait") +
                                    " to be sent to the server");
}

void NetGameServicesClient::fetch_board(NetServicesScreen::Span span) {
  const bool week = span == NetServicesScreen::Span::week;
  const std::string path =
      "/v1/leaderboards/" + board_id() + "?span=" + (week ? "week" : "all") + "&limit=10&around=me&neighbours=1";
  send({"GET", path, "", account_.player().token, ""}, [this, span](HttpAnswer a) {
    NetServicesScreen::Board b;
    const json body = parse(a.body);
    // A refusal or a broken body is shown like a server that is away, with no rows.
    if (a.status != 200 || !body.is_object()) {
      b.state = NetServicesScreen::Board::State::offline;
    } else {
      b.state = NetServicesScreen::Board::State::shown;
      const std::string me = account_.player().id;
      b.top = rows_of(body.value("top", json::array()), me);
      b.total = number_of(body, "total");
      const bool in_top = std::any_of(b.top.begin(), b.top.end(), [](const auto& r) { return r.me; });
      // The rows around the player are taken only when the top list lacks them, so the player does
      // not appear twice.
      if (!in_top) b.around = rows_of(body.value("around", json::array()), me);
    }
    screen_.set_board(span, std::move(b));
  });
}

void NetGameServicesClient::show_leaderboard() {
  if (!ready()) return;
  // The page opens at once; the two boards fill in as their answers arrive.
  screen_.open(NetServicesScreen::Page::leaderboard, config_.game_services.leaderboard_title);
  refresh_note();
  fetch_board(NetServicesScreen::Span::all);
  fetch_board(NetServicesScreen::Span::week);
}

void NetGameServicesClient::show_achievements() {
  if (!ready()) return;
  screen_.open(NetServicesScreen::Page::achievements, "Achievements");
  refresh_note();
  send({"GET", "/v1/achievements", "", account_.player().token, ""}, [this](HttpAnswer a) {
    const json body = parse(a.body);
    const bool offline = a.status != 200 || !body.is_object();
    std::map<std::string, std::string> unlocked_at;
    if (!offline && body.contains("achievements") && body["achievements"].is_array()) {
      for (const auto& x : body["achievements"])
        if (x.is_object() && x.value("unlocked", false)) unlocked_at[text_of(x, "id")] = text_of(x, "unlocked_at");
    }
    std::vector<NetServicesScreen::AchievementRow> rows;
    for (const AchievementInfo& info : config_.game_services.achievements) {
      // The rows follow the configured list, so an achievement the server does not mention is
      // still shown, as locked. With the server away the device's own unlocked_ decides instead.
      const bool lit = offline ? unlocked_.count(info.id) > 0 : unlocked_at.count(info.id) > 0;
      std::string when = lit ? "Unlocked" : "Locked";
      // Keeps the first ten characters, the day in an ISO 8601 time. An empty text stays empty.
      if (lit && !offline) when += " " + unlocked_at[info.id].substr(0, 10);
      if (lit && offline) when += " (waiting to be sent or sent earlier)";
      rows.push_back({info.title, info.description + "  -  " + when, lit});
    }
    screen_.set_achievements(std::move(rows), offline);
  });
}

// --- automation ------------------------------------------------------------

bool NetGameServicesClient::settle(double seconds) {
  // Holds the calling thread until nothing is under way or the time is up. now_ stands still
  // meanwhile, as tick does not run, so a retry delay would never pass; hence retry_at_ is set to
  // now here.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  retry_at_ = now_;  // one more try now, whatever the delay
  bool tried = false;
  for (;;) {
    queue_.drain();
    // One delivery is tried even when the server was last seen away. After that pump goes on only
    // while it answers, so an outage ends the wait with the reports still in the outbox.
    if (!delivering_ && !tried) {
      pump();
      tried = true;
    } else if (online_) {
      pump();
    }
    // The transport is asked before the queue: it posts an answer before lowering its count, so at
    // a count of 0 the answer is already in the queue. The other way round, one posted between the
    // two looks would be missed.
    const bool quiet = transport_->in_flight() == 0 && queue_.empty();
    const bool done =
        !signing_in_ && !pulling_ && !delivering_ && (outbox_.entries().empty() || !authenticated_ || !online_);
    if (quiet && done) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool NetGameServicesClient::await_verdicts(double seconds) {
  using clock = std::chrono::steady_clock;
  // Measured by the steady clock, and asked at a fixed interval of verdict_poll_seconds:
  // verdict_at_ is compared with now_, which does not move in this loop.
  const auto deadline = clock::now() + std::chrono::duration<double>(seconds);
  const auto poll = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(verdict_poll_seconds));
  auto ask_at = clock::now();
  retry_at_ = now_;
  for (;;) {
    queue_.drain();
    pump();
    const bool queued = std::any_of(outbox_.entries().begin(), outbox_.entries().end(),
                                    [](const Outbox::Entry& e) { return e.kind == "score"; });
    // A score still in the outbox counts as waiting too, since its verdict can only be asked for
    // once it has been posted.
    if (!queued && !any_pending() && verdicts_asked_ == 0) return true;
    if (clock::now() > deadline) return false;
    if (authenticated_ && verdicts_asked_ == 0 && any_pending() && clock::now() >= ask_at) {
      ask_verdicts();
      ask_at = clock::now() + poll;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// An empty string means success, anything else is the message to show. settle and verdicts wait,
// with a limit of 20 seconds unless one is given; the link forms only start a request, whose
// result comes later on the main loop.
std::string NetGameServicesClient::command(const std::vector<std::string>& w) {
  if (w.size() >= 2 && (w[1] == "settle" || w[1] == "verdicts")) {
    double seconds = 20;
    const std::string name = "services " + w[1];
    if (w.size() > 3 || (w.size() == 3 && !parse_number(w[2], 0.1, 120, seconds)))
      return name + ": expected a time limit from 0.1 to 120 seconds";
    const std::string limit = w.size() == 3 ? w[2] : std::string("20");
    if (w[1] == "settle" && !settle(seconds)) return name + ": the online client was still busy after " + limit + " s";
    if (w[1] == "verdicts" && !await_verdicts(seconds))
      return name + ": a score was still waiting for its verdict after " + limit + " s";
    return {};
  }
  if (w.size() == 2 && w[1] == "link") {
    request_link_code();
    return {};
  }
  if (w.size() == 3 && w[1] == "link") {
    redeem_link_code(w[2]);
    return {};
  }
  return "unknown services command (services signed-in true|false, services settle [S], services verdicts [S], "
         "services link [CODE])";
}

ojson NetGameServicesClient::verdict_dump() const {
  // Null until a score has been posted; after that the same last score as show_verdict shows.
  if (outbox_.posted().empty()) return nullptr;
  const Outbox::Posted& p = outbox_.posted().back();
  return {{"id", p.id}, {"score", p.score}, {"state", p.state}, {"reason", p.reason}};
}

ojson NetGameServicesClient::dump() const {
  const char* page = "none";
  if (screen_.page() == NetServicesScreen::Page::achievements) page = "achievements";
  if (screen_.page() == NetServicesScreen::Page::leaderboard) page = "leaderboard";
  // The kinds stand in the order in which they will be sent.
  ojson outbox = ojson::array();
  for (const auto& e : outbox_.entries()) outbox.push_back(e.kind);
  ojson board = ojson::object();
  for (auto span : {NetServicesScreen::Span::all, NetServicesScreen::Span::week}) {
    const auto& b = screen_.board(span);
    ojson rows = ojson::array();
    // Top and neighbours are joined into one list, in the order the screen's board holds them.
    for (const auto* list : {&b.top, &b.around})
      for (const auto& r : *list)
        rows.push_back({{"rank", r.rank}, {"name", r.name}, {"score", r.score}, {"me", r.me}});
    const char* state = b.state == NetServicesScreen::Board::State::shown     ? "shown"
                        : b.state == NetServicesScreen::Board::State::offline ? "offline"
                                                                              : "loading";
    board[span == NetServicesScreen::Span::all ? "all" : "week"] = {
        {"state", state}, {"total", b.total}, {"rows", rows}};
  }
  // Reads state only and sends nothing. The player is given by id and name, without the token, and
  // "unknown" stands for a server that has been neither reached nor missed so far.
  return {{"enabled", true},
          {"online", status_ == Status::online    ? "online"
                     : status_ == Status::offline ? "offline"
                                                  : "unknown"},
          {"signed_in", authenticated_},
          {"signing_in", signing_in_},
          {"player", account_.player().known() ? ojson{{"id", account_.player().id}, {"name", account_.player().name}}
                                               : ojson(nullptr)},
          {"screen", page},
          {"span", screen_.span() == NetServicesScreen::Span::all ? "all" : "week"},
          {"achievements_reported", achievements_reported_},
          {"achievements_unlocked", std::vector<std::string>(unlocked_.begin(), unlocked_.end())},
          {"scores_posted", reported_},
          {"verdict", verdict_dump()},
          {"outbox", outbox},
          {"coins", {{"earned", save_.earned()}, {"spent", save_.spent()}, {"revision", save_.revision()}}},
          {"link_code", link_code_shown_.empty() ? ojson(nullptr) : ojson(link_code_shown_)},
          {"board", board}};
}

}  // namespace eng
