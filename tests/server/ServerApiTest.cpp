// The API of kovan-services route by route, on SQLite and again on a
// throwaway PostgreSQL cluster: sign-in, names, achievements, scores and
// boards, saves, device links, and bad requests that must store nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "tests/server/ServerHarness.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ApiClient;
using test::Backend;
using test::ServerHarness;

std::string scores_path() { return std::string("/v1/leaderboards/") + test::board_id() + "/scores"; }
// The query is passed without its question mark, which is added here when there is a query at all.
std::string board_path(const std::string& query = "") {
  return std::string("/v1/leaderboards/") + test::board_id() + (query.empty() ? "" : "?" + query);
}
std::string fighter_path() { return std::string("/v1/achievements/") + test::fighter_id(); }

// A post with a recording: it waits as pending until the test counts it.
json score(std::int64_t s, const std::string& key) {
  // The same score and key build the same body, so posting them twice is a true retry, while
  // another score under the same key is a conflict.
  return {{"score", s}, {"key", key}, {"recording", {{"seed", 7}, {"scene", "1"}, {"end_frame", 60}}}};
}

// GoogleTest builds a new fixture for each test, so each one has its own harness and can expect an
// empty board and start its keys afresh.
class ServerApi : public testing::TestWithParam<Backend> {
 protected:
  // GetParam() can be used in this initializer because GoogleTest sets the parameter before it
  // constructs the fixture.
  ServerHarness server{GetParam()};
};

TEST_P(ServerApi, SignUpGivesEachPlayerAnIdANameAndATokenThatSignsIn) {
  KCS_START(server);
  ApiClient c = server.client();
  const Answer a = c.post("/v1/players", std::string("{}"));
  ASSERT_EQ(a.status, 201);
  const std::string token = a.body["token"];
  EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}")));
  EXPECT_TRUE(std::regex_match(a.body["name"].get<std::string>(), std::regex("Rider [1-9][0-9]{3}")));
  const Answer b = c.post("/v1/players", std::string());  // an empty body is a sign-up too
  ASSERT_EQ(b.status, 201);
  EXPECT_NE(b.body["token"], a.body["token"]);
  EXPECT_NE(b.body["id"], a.body["id"]);

  const Answer me = c.get("/v1/players/me", token);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["id"], a.body["id"]);
  EXPECT_EQ(me.body["name"], a.body["name"]);
  // The token is given out at sign-up; reading the profile must not repeat it.
  EXPECT_FALSE(me.body.contains("token"));

  // One changed digit keeps the length and the alphabet right, so this token can fail only because
  // no player has it. The others in the list fail by form: empty, 63 digits, 65 digits, and 64
  // characters that are not all hexadecimal.
  std::string wrong = token;
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  for (const std::string& bad : {std::string(), wrong, token.substr(1), token + "0", "ZZ" + token.substr(2)}) {
    const Answer r = c.get("/v1/players/me", bad);
    EXPECT_EQ(r.status, 401) << bad;
    EXPECT_TRUE(r.body.contains("error"));
  }
  // The right token under another scheme does not sign in.
  EXPECT_EQ(c.get("/v1/players/me", "", {{"Authorization", "Basic " + token}}).status, 401);
}

TEST_P(ServerApi, RenameKeepsGoodNamesLiterallyAndRefusesBadOnes) {
  KCS_START(server);
  ApiClient c = server.client();
  const std::string token = c.sign_up();
  const std::string original = c.get("/v1/players/me", token).body["name"];
  // Most rows name their own fault in the text: stray spaces, control characters, invisible or
  // direction-changing characters. The run of 25 letters is one longer than the longest name
  // accepted below, and the last rows are JSON values that are not strings.
  const std::vector<json> bad = {
      "",
      " lead",
      "trail ",
      "two  spaces",
      std::string(25, 'x'),
      "bell\x07",
      "tab\there",
      "del\x7f",
      "c1\xc2\x85",
      "zero\xe2\x80\x8bwidth",
      "rtl\xe2\x80\xaeoverride",
      "bom\xef\xbb\xbf",
      "nbsp\xc2\xa0space",
      "soft\xc2\xadhyphen",
      "\xf3\xa0\x80\x81tag",
      "\xee\x80\x80private",
      42,
      nullptr,
      json::array({"x"}),
  };
  for (const json& name : bad) {
    const Answer a = c.patch("/v1/players/me", {{"name", name}}, token);
    // dump() throws on invalid UTF-8 by default; the replace handler keeps a failure message from
    // ending the test with an exception.
    EXPECT_EQ(a.status, 400) << name.dump(-1, ' ', false, json::error_handler_t::replace);
  }
  // Invalid UTF-8 cannot go through a JSON library: sent as raw bytes.
  for (const std::string raw :
       {"{\"name\":\"bad\xff\"}", "{\"name\":\"over\xc0\xafong\"}", "{\"name\":\"s\xed\xa0\x80\"}"})
    EXPECT_EQ(c.send("PATCH", "/v1/players/me", raw, token).status, 400);
  // After all the refusals the name given at sign-up must still stand, so a 400 also means that
  // nothing was written.
  EXPECT_EQ(c.get("/v1/players/me", token).body["name"], original);

  // Quotes, backslashes and SQL text must come back unchanged, both in the answer and on a later
  // read. The 24 letters are the longest name accepted here. The order matters at the end: "a" is
  // last, and the board check below expects that name.
  for (const std::string& good : std::vector<std::string>{"x'); DROP TABLE t;--", "\"quoted\" \\ back", "Ünal Çelik",
                                                          "自転車", "🚲 Rider", std::string(24, 'y'), "a"}) {
    const Answer a = c.patch("/v1/players/me", {{"name", good}}, token);
    ASSERT_EQ(a.status, 200) << good;
    EXPECT_EQ(a.body["name"], good);
    EXPECT_EQ(c.get("/v1/players/me", token).body["name"], good);
  }
  ASSERT_EQ(c.post(scores_path(), score(10, "k"), token).status, 202);
  ASSERT_EQ(server.count_pending(), 1);
  // A score reaches the board only after it is counted, so the two steps above are needed before
  // there is a row whose name can be read.
  EXPECT_EQ(c.get(board_path()).body["top"][0]["name"], "a");
}

TEST_P(ServerApi, AchievementReportsAreIdempotentAndKeepTheFirstUnlock) {
  KCS_START(server);
  ApiClient c = server.client();
  const std::string token = c.sign_up();
  const Answer list = c.get("/v1/achievements", token);
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.body["achievements"].size(), 5u);
  for (const auto& a : list.body["achievements"]) EXPECT_FALSE(a["unlocked"]);

  // Progress may be a fraction and is kept as sent; below 100 the achievement stays locked.
  const Answer half = c.post(fighter_path(), json{{"progress", 40.5}}, token);
  ASSERT_EQ(half.status, 200);
  EXPECT_EQ(half.body["progress"], 40.5);
  EXPECT_FALSE(half.body["unlocked"]);
  const Answer first = c.post(fighter_path(), json{{"progress", 100}}, token);
  ASSERT_TRUE(first.body["unlocked"]);
  // Without this step a rewritten unlock time could equal the first one by chance, and the
  // comparison below would prove nothing.
  server.clock().advance(5 * kcs::Clock::second_us);
  // Neither a repeat of 100 nor a later, lower report of 20 changes anything: progress stays at
  // 100 and the unlock time is the first one.
  for (const json& again : {json{{"progress", 100.0}}, json{{"progress", 20}}}) {
    const Answer a = c.post(fighter_path(), again, token);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["progress"], 100.0);
    EXPECT_EQ(a.body["unlocked_at"], first.body["unlocked_at"]);
  }

  // Steps: a retried key counts once; the key with other steps is a conflict.
  EXPECT_EQ(c.post(fighter_path(), json{{"steps", 3}, {"key", "s1"}}, token).body["steps"], 3);
  EXPECT_EQ(c.post(fighter_path(), json{{"steps", 3}, {"key", "s1"}}, token).body["steps"], 3);
  EXPECT_EQ(c.post(fighter_path(), json{{"steps", 4}, {"key", "s1"}}, token).status, 409);
  // The total shows what was counted: 3 from s1, nothing from its retry, nothing from the refused
  // 4, then 2 from s2, which makes 5.
  EXPECT_EQ(c.post(fighter_path(), json{{"steps", 2}, {"key", "s2"}}, token).body["steps"], 5);

  // A well-formed report for an id that is not among the achievements is a 404 and creates no
  // entry.
  EXPECT_EQ(c.post("/v1/achievements/KvC7x2Qm9LrT4pWzA9", json{{"progress", 100}}, token).status, 404);
  const Answer after = c.get("/v1/achievements", token);
  int unlocked = 0;
  // Each flag adds 0 or 1, so the sum is the number of unlocked achievements. It must be 1, since
  // the reports above that were accepted all went to the same one.
  for (const auto& a : after.body["achievements"]) unlocked += a["unlocked"].get<bool>();
  EXPECT_EQ(unlocked, 1);
}

TEST_P(ServerApi, ScorePostsCountOncePerKeyAndTheBoardKeepsEachPlayersBest) {
  KCS_START(server);
  ApiClient c = server.client();
  const std::string token = c.sign_up();
  const Answer first = c.post(scores_path(), score(500, "ride-1"), token);
  ASSERT_EQ(first.status, 202);
  EXPECT_EQ(first.body["state"], "pending");
  EXPECT_EQ(first.body["reason"], "waiting for its replay");
  EXPECT_FALSE(first.body["duplicate"]);
  // A retry is answered like the first post, with the same id, and differs in the duplicate flag,
  // so a client that lost the first answer can go on from this one.
  const Answer again = c.post(scores_path(), score(500, "ride-1"), token);
  EXPECT_EQ(again.status, 202);
  EXPECT_TRUE(again.body["duplicate"]);
  EXPECT_EQ(again.body["id"], first.body["id"]);
  // The key belongs to the post with 500; the same key with 900 is a conflict, not a correction of
  // the score.
  EXPECT_EQ(c.post(scores_path(), score(900, "ride-1"), token).status, 409);
  // Nothing is on the board before it is verified.
  EXPECT_EQ(c.get(board_path(), token).body["total"], 0);
  EXPECT_TRUE(c.get(board_path(), token).body["me"].is_null());
  // A score without its ride's recording never counts.
  const Answer bare = c.post(scores_path(), json{{"score", 5000}, {"key", "ride-0"}}, token);
  EXPECT_EQ(bare.status, 202);
  EXPECT_EQ(bare.body["state"], "rejected");
  EXPECT_EQ(bare.body["reason"], "a score needs the recording of its ride");
  const std::string mine = scores_path() + "/" + first.body["id"].get<std::string>();
  EXPECT_EQ(c.get(mine, token).body["state"], "pending");
  EXPECT_EQ(c.get(mine, c.sign_up()).status, 404);  // another player's score
  // One score was waiting: the retry, the conflict and the rejected post added nothing to the
  // queue.
  EXPECT_EQ(server.count_pending(), 1);
  EXPECT_EQ(c.get(mine, token).body["state"], "verified");
  EXPECT_EQ(server.count_pending(), 0);  // verified once

  EXPECT_EQ(c.post(scores_path(), score(300, "ride-2"), token).status, 202);  // lower: the best stands
  EXPECT_EQ(server.count_pending(), 1);
  Answer board = c.get(board_path(), token);
  // The total counts players, not posts: two verified scores of one player are one row, and the
  // 300 does not replace the 500.
  EXPECT_EQ(board.body["total"], 1);
  EXPECT_EQ(board.body["me"]["score"], 500);
  EXPECT_EQ(c.post(scores_path(), score(700, "ride-3"), token).status, 202);
  EXPECT_EQ(server.count_pending(), 1);
  board = c.get(board_path(), token);
  EXPECT_EQ(board.body["total"], 1);
  // The 700 takes the place of the 500 in the same row, so the board still has one entry.
  ASSERT_EQ(board.body["top"].size(), 1u);
  EXPECT_EQ(board.body["top"][0]["score"], 700);
  EXPECT_EQ(c.post("/v1/leaderboards/KvC7x2Qm9LrT4pWzB9/scores", score(1, "x"), token).status, 404);
  EXPECT_EQ(c.get("/v1/leaderboards/KvC7x2Qm9LrT4pWzB9").status, 404);
}

TEST_P(ServerApi, ConcurrentRetriesOfOnePostCountOnce) {
  KCS_START(server);
  // All threads use this one token, so the server sees one player repeating the same posts rather
  // than eight players.
  const std::string token = server.client().sign_up();
  std::vector<std::thread> threads;
  std::atomic<int> accepted{0}, fresh{0};
  // The counters are atomic, but the set is not safe to change from several threads, so inserts
  // take the mutex below.
  std::set<std::string> ids;
  std::mutex m;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      // Each thread has its own client, so that the requests can overlap instead of sharing one
      // client.
      ApiClient c = server.client();
      for (int i = 0; i < 10; ++i) {
        // Key and score depend on i alone, so each of the eight threads sends the same ten posts:
        // "same-0" with 100 up to "same-9" with 109.
        const Answer a = c.post(scores_path(), score(100 + i, "same-" + std::to_string(i)), token);
        // An answer other than 202 is left out of the count here and shows up after the join as
        // fewer than 80 accepted.
        if (a.status != 202) continue;
        ++accepted;
        fresh += !a.body["duplicate"].get<bool>();
        std::lock_guard<std::mutex> lock(m);
        ids.insert(a.body["id"]);
      }
    });
  for (auto& t : threads) t.join();
  // Eight threads with ten posts each make 80 accepted answers. For each key exactly one may be
  // fresh, and all its retries must name the same id, hence 10 and 10.
  EXPECT_EQ(accepted, 80);
  EXPECT_EQ(fresh, 10);
  EXPECT_EQ(ids.size(), 10u);
  EXPECT_EQ(server.count_pending(), 10);
  // The best of 100 to 109, whichever thread's post was stored first.
  EXPECT_EQ(server.client().get(board_path(), token).body["me"]["score"], 109);
}

// Ranks from the bucket counts against a plain sort, on a board whose scores
// cross the buckets' edges and tie often.
TEST_P(ServerApi, BoardRanksMatchASortWithTiesToTheEarlierScore) {
  KCS_START(server);
  ApiClient c = server.client();
  struct P {
    std::string id, token;
  };
  std::vector<P> players(60);
  for (auto& p : players) p.token = c.sign_up(&p.id);
  // Powers of two appear with the values next to them, such as 1023, 1024 and 1025, so a score put
  // on the wrong side of an edge changes a rank. With 13 values for 400 posts, ties are certain.
  const std::vector<std::int64_t> values = {0,      1,       1023,    1024,    1025,    2047,     2048,
                                            500000, 1048575, 1048576, 1048577, 2097152, 999999999};
  // A fixed seed gives the same board on each run. The standard fixes this generator's output, and
  // taking remainders avoids the library distributions, whose results may differ between
  // implementations.
  std::mt19937 rng(7);
  std::vector<kcs::SeedScore> seeds;
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> best;  // player -> score, at
  const std::int64_t now = server.clock().now_us();
  for (int i = 0; i < 400; ++i) {
    const P& p = players[rng() % players.size()];
    const std::int64_t s = values[rng() % values.size()];
    // Integer division gives three posts in a row the same time: posts 0, 1 and 2 are at now -
    // 1000, post 3 at now - 999. The last is at now - 867, so none lies in the future.
    const std::int64_t at = now - 1000 + i / 3;  // some posts share a microsecond
    seeds.push_back({p.id, "x", s, at});
    auto it = best.find(p.id);
    // The comparison is strict: when a player repeats their best score later, the earlier time is
    // kept, and that time decides ties with other players.
    if (it == best.end() || s > it->second.first) best[p.id] = {s, at};
  }
  ASSERT_EQ(server.store().seed_scores(test::board_id(), seeds), kcs::StoreStatus::ok);
  std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> order;
  // The negated score lets a plain ascending sort put the highest first. Equal scores then go by
  // the earlier time, and equal times by the smaller player id.
  for (const auto& [id, sa] : best) order.emplace_back(-sa.first, sa.second, id);
  std::sort(order.begin(), order.end());

  for (const std::string span : {"all", "week"}) {
    // There are at most 60 rows, so a limit of 100 returns the whole board and each rank can be
    // compared. The seeds are at most 1000 microseconds old, so both spans are expected to show
    // the same order.
    const Answer top = c.get(board_path("span=" + span + "&limit=100"));
    ASSERT_EQ(top.status, 200);
    EXPECT_EQ(top.body["total"], order.size());
    ASSERT_EQ(top.body["top"].size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(top.body["top"][i]["player"], std::get<2>(order[i])) << span << " rank " << i + 1;
      EXPECT_EQ(top.body["top"][i]["rank"], i + 1);
    }
  }
  for (const P& p : players) {
    // The limit of 1 applies to the top list; the rows around the player must still come in full.
    const Answer a = c.get(board_path("around=me&neighbours=3&limit=1"), p.token);
    ASSERT_EQ(a.status, 200);
    const auto at = std::find_if(order.begin(), order.end(), [&](const auto& o) { return std::get<2>(o) == p.id; });
    // The posts are dealt out at random, so a player may have none. Such a player has no rank and
    // no neighbours, and the answer is still a 200.
    if (at == order.end()) {
      EXPECT_TRUE(a.body["me"].is_null());
      EXPECT_TRUE(a.body["around"].empty());
      continue;
    }
    const auto rank = at - order.begin();
    EXPECT_EQ(a.body["me"]["rank"], rank + 1);
    // Positions here count from 0 and the end is exclusive. Position 30 gives 27 to 33, seven
    // rows; position 1 is cut at the top and gives 0 to 4, five rows. The ranks in the answer
    // count from 1.
    const auto from = std::max<std::ptrdiff_t>(0, rank - 3);
    const auto to = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(order.size()), rank + 4);
    ASSERT_EQ(a.body["around"].size(), static_cast<std::size_t>(to - from));
    for (auto i = from; i < to; ++i) {
      EXPECT_EQ(a.body["around"][i - from]["player"], std::get<2>(order[i]));
      EXPECT_EQ(a.body["around"][i - from]["rank"], i + 1);
    }
  }
  // "me" means nothing without a signed-in player, although the plain board can be read without a
  // token.
  EXPECT_EQ(c.get(board_path("around=me")).status, 401);
}

TEST_P(ServerApi, TheWeekBoardStartsEmptyEachMondayWhileAllTimeKeepsTheBest) {
  KCS_START(server);
  ApiClient c = server.client();
  const std::string a = c.sign_up(), b = c.sign_up();
  ASSERT_EQ(c.post(scores_path(), score(900, "a1"), a).status, 202);
  ASSERT_EQ(c.post(scores_path(), score(400, "b1"), b).status, 202);
  ASSERT_EQ(server.count_pending(), 2);
  Answer week = c.get(board_path("span=week"), a);
  EXPECT_EQ(week.body["total"], 2);
  const std::string since = week.body["since"];
  // The week starts at midnight UTC, whatever the time zone of the machine that runs the test.
  EXPECT_TRUE(since.ends_with("T00:00:00.000Z")) << since;

  // Seven days on from any moment is the same weekday and time in the next week, so the test works
  // whatever day it runs on.
  server.clock().advance(7 * 86400 * kcs::Clock::second_us);
  week = c.get(board_path("span=week"), a);
  EXPECT_EQ(week.body["total"], 0);
  EXPECT_TRUE(week.body["me"].is_null());
  EXPECT_NE(week.body["since"], since);
  // 100 is lower than this player's 900, yet it must count for the new week, since last week's
  // scores have no say in it.
  ASSERT_EQ(c.post(scores_path(), score(100, "a2"), a).status, 202);
  ASSERT_EQ(server.count_pending(), 1);
  week = c.get(board_path("span=week"), a);
  EXPECT_EQ(week.body["me"]["score"], 100);
  EXPECT_EQ(week.body["me"]["rank"], 1);
  const Answer all = c.get(board_path("span=all"), a);
  EXPECT_EQ(all.body["me"]["score"], 900);
  // The second player posted nothing this week but still counts in the all-time total.
  EXPECT_EQ(all.body["total"], 2);
}

TEST_P(ServerApi, SavesMoveByRevisionAndAStalePutGetsTheCurrentCopy) {
  KCS_START(server);
  ApiClient c = server.client();
  const std::string token = c.sign_up();
  Answer s = c.get("/v1/save", token);
  ASSERT_EQ(s.status, 200);
  // A player who never saved reads revision 0 and an empty object rather than an error, so the
  // first put can name revision 0 like any later one names its own.
  EXPECT_EQ(s.body["revision"], 0);
  EXPECT_EQ(s.body["data"], json::object());

  const json one = {{"HighestDistance", 2417}, {"coins", {{"dev-a", {{"earned", 900}, {"spent", 500}}}}}};
  s = c.put("/v1/save", json{{"data", one}}.dump(), token, {{"If-Match", "0"}});
  ASSERT_EQ(s.status, 200);
  EXPECT_EQ(s.body["revision"], 1);
  EXPECT_EQ(s.header("ETag"), "\"1\"");
  // This put still builds on revision 0 while the save is at 1. It is refused, and the answer
  // carries the current revision and data, so a client can merge and try again without another
  // read.
  const Answer stale = c.put("/v1/save", json{{"data", {{"x", 1}}}}.dump(), token, {{"If-Match", "0"}});
  EXPECT_EQ(stale.status, 412);
  EXPECT_EQ(stale.body["revision"], 1);
  EXPECT_EQ(stale.body["data"], one);
  // The revision is accepted with the quotes of an ETag as well as bare, so a client can send back
  // the header it received.
  s = c.put("/v1/save", json{{"data", {{"x", 2}}}}.dump(), token, {{"If-Match", "\"1\""}});
  EXPECT_EQ(s.body["revision"], 2);
  // A put that names no revision is refused, since it could overwrite a copy the client has not
  // seen.
  EXPECT_EQ(c.put("/v1/save", json{{"data", {{"x", 3}}}}.dump(), token).status, 428);
  // A word, a negative number, a fraction and an unclosed quote: malformed values are a 400, apart
  // from the 412 for a well-formed but stale revision.
  for (const std::string bad : {"abc", "-1", "1.5", "\"2"})
    EXPECT_EQ(c.put("/v1/save", json{{"data", {{"x", 3}}}}.dump(), token, {{"If-Match", bad}}).status, 400) << bad;
  s = c.get("/v1/save", token);
  // Still the second put's revision and data: none of the refused puts moved the save on.
  EXPECT_EQ(s.body["revision"], 2);
  EXPECT_EQ(s.body["data"], json({{"x", 2}}));
  EXPECT_EQ(s.header("ETag"), "\"2\"");
  // Another player's save is their own.
  EXPECT_EQ(c.get("/v1/save", c.sign_up()).body["revision"], 0);
}

TEST_P(ServerApi, ALinkCodeGivesASecondDeviceTheSamePlayerOnceBeforeItExpires) {
  KCS_START(server);
  ApiClient c = server.client();
  std::string id;
  const std::string first = c.sign_up(&id);
  const Answer code = c.post("/v1/link", std::string(), first);
  ASSERT_EQ(code.status, 201);
  const std::string text = code.body["code"];
  // The alphabet leaves out 0, 1, I, L and O, which are easily confused when a code is read from
  // one screen and typed on another.
  EXPECT_TRUE(std::regex_match(text, std::regex("[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4}"))) << text;
  EXPECT_EQ(code.body["expires_in"], 600);

  // The code is redeemed as a person might type it, in lower case and without the dash, and must
  // still be found.
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  lower.erase(std::remove(lower.begin(), lower.end(), '-'), lower.end());
  const Answer second = c.post("/v1/link/" + lower, std::string());
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(second.body["id"], id);
  const std::string token2 = second.body["token"];
  // The second device gets a token of its own for the same player; the first token is neither
  // handed over nor replaced.
  EXPECT_NE(token2, first);
  EXPECT_EQ(c.get("/v1/players/me", token2).body["id"], id);
  EXPECT_EQ(c.get("/v1/players/me", first).status, 200);             // the first device stays signed in
  EXPECT_EQ(c.post("/v1/link/" + text, std::string()).status, 404);  // used

  const std::string late = c.post("/v1/link", std::string(), first).body["code"];
  // One second past the 600 that the answer to a new code promises.
  server.clock().advance((600 + 1) * kcs::Clock::second_us);
  EXPECT_EQ(c.post("/v1/link/" + late, std::string()).status, 404);  // expired
  // An unknown code, a short one, one with letters outside the alphabet, a long one and an encoded
  // zero byte all get the same 404 as a used or expired code.
  for (const std::string bad : {"AAAA-AAAA", "short", "0OIL-1234", "ABCD-EFGH-JKMN", "%00"})
    EXPECT_EQ(c.post("/v1/link/" + bad, std::string()).status, 404) << bad;
  EXPECT_EQ(c.post("/v1/link", std::string()).status, 401);
}

// Every route with wrong types, missing fields, bad tokens and oversized
// bodies: a 4xx, and afterwards nothing of it is found stored.
TEST_P(ServerApi, BadRequestsGetA4xxAndStoreNothing) {
  KCS_START(server);
  ApiClient c = server.client();
  const std::string token = c.sign_up();
  const std::string name = c.get("/v1/players/me", token).body["name"];
  // Two sizes are needed because the limits differ by route: 70 KiB is too much for a name, an
  // achievement report or a save, while the recordings refused as too large below are of 600 KiB
  // and more.
  const std::string big(70 * 1024, 'x');
  const std::string huge(1100 * 1024, 'x');
  // signed_in decides whether the request carries the valid token, so the rows with a 401 fail for
  // lack of it and the other rows of those routes for their content.
  struct Case {
    std::string method, path, body;
    bool signed_in;
    int status;
  };
  // Some numbers are chosen for how they parse: 1e400 is beyond a double, and 18446744073709551615
  // fits an unsigned 64-bit integer but not a signed one, so it must not wrap to a negative or
  // small score.
  const std::vector<Case> cases = {
      {"PATCH", "/v1/players/me", "{\"name\":\"ok\"}", false, 401},
      {"PATCH", "/v1/players/me", "not json", true, 400},
      {"PATCH", "/v1/players/me", "[\"name\"]", true, 400},
      {"PATCH", "/v1/players/me", "{\"nom\":\"x\"}", true, 400},
      {"PATCH", "/v1/players/me", "{\"name\":\"" + big + "\"}", true, 413},
      {"POST", fighter_path(), "{\"progress\":100}", false, 401},
      {"POST", fighter_path(), "{\"progress\":\"100\"}", true, 400},
      {"POST", fighter_path(), "{\"progress\":101}", true, 400},
      {"POST", fighter_path(), "{\"progress\":-1}", true, 400},
      {"POST", fighter_path(), "{\"progress\":1e400}", true, 400},
      {"POST", fighter_path(), "{\"progress\":100,\"steps\":1,\"key\":\"k\"}", true, 400},
      {"POST", fighter_path(), "{}", true, 400},
      {"POST", fighter_path(), "{\"steps\":1}", true, 400},
      {"POST", fighter_path(), "{\"steps\":1.5,\"key\":\"k\"}", true, 400},
      {"POST", fighter_path(), "{\"steps\":0,\"key\":\"k\"}", true, 400},
      {"POST", fighter_path(), "{\"steps\":2,\"key\":\"bad key\"}", true, 400},
      {"POST", fighter_path(), "{\"steps\":2,\"key\":\"" + std::string(65, 'k') + "\"}", true, 400},
      {"POST", fighter_path(), "{\"progress\":100,\"pad\":\"" + big + "\"}", true, 413},
      {"POST", scores_path(), "{\"score\":5,\"key\":\"k\"}", false, 401},
      {"POST", scores_path(), "{\"score\":\"5\",\"key\":\"k\"}", true, 400},
      {"POST", scores_path(), "{\"score\":5.5,\"key\":\"k\"}", true, 400},
      {"POST", scores_path(), "{\"score\":-5,\"key\":\"k\"}", true, 400},
      {"POST", scores_path(), "{\"score\":1000000001,\"key\":\"k\"}", true, 400},
      {"POST", scores_path(), "{\"score\":18446744073709551615,\"key\":\"k\"}", true, 400},
      {"POST", scores_path(), "{\"score\":5}", true, 400},
      {"POST", scores_path(), "{\"score\":5,\"key\":7}", true, 400},
      {"POST", scores_path(), "{\"score\":5,\"key\":\"k\",\"recording\":\"text\"}", true, 400},
      {"POST", scores_path(),
       "{\"score\":5,\"key\":\"k\",\"recording\":{\"x\":\"" + std::string(600 * 1024, 'r') + "\"}}", true, 413},
      {"POST", scores_path(), "{\"score\":5,\"key\":\"k\",\"recording\":{\"x\":\"" + huge + "\"}}", true, 413},
      {"POST", scores_path(), "{\"score\":5,\"key\":\"k\"", true, 400},
      {"GET", board_path("span=month"), "", false, 400},
      {"GET", board_path("limit=0"), "", false, 400},
      {"GET", board_path("limit=101"), "", false, 400},
      {"GET", board_path("limit=ten"), "", false, 400},
      {"GET", board_path("around=you"), "", true, 400},
      {"GET", board_path("around=me&neighbours=26"), "", true, 400},
      {"PUT", "/v1/save", "{\"data\":{}}", false, 401},
      {"PUT", "/v1/save", "{\"data\":[1]}", true, 400},
      {"PUT", "/v1/save", "{\"data\":\"x\"}", true, 400},
      {"PUT", "/v1/save", "{\"data\":{\"x\":\"" + big + "\"}}", true, 413},
      {"PUT", "/v1/save", "{data}", true, 400},
      {"POST", "/v1/link", "", false, 401},
      {"POST", "/v1/players", "[]", false, 400},
      {"POST", "/v1/players", "{\"pad\":\"" + big + "\"}", false, 413},
      {"GET", "/v1/nothing", "", true, 404},
      {"DELETE", "/v1/save", "", true, 404},
  };
  for (const Case& k : cases) {
    Answer a;
    if (k.method == "DELETE") {
      httplib::Client raw("127.0.0.1", server.port());
      const auto r = raw.Delete(k.path.c_str(), {{"Authorization", "Bearer " + token}});
      // When no answer comes, the result is empty; status 0 then fails the comparison below
      // instead of reading through it. Parsing without exceptions likewise turns a body that is
      // not JSON into a failed check.
      a.status = r ? r->status : 0;
      a.body = r ? json::parse(r->body, nullptr, false) : json();
    } else {
      a = c.send(k.method, k.path, k.body, k.signed_in ? token : "");
    }
    // Bodies run to more than a megabyte, so a failure message shows their first 80 characters.
    EXPECT_EQ(a.status, k.status) << k.method << " " << k.path << " " << k.body.substr(0, 80);
    // The object test comes first because looking up "error" in an array or a string would throw.
    // Each refusal must explain itself in a text field.
    EXPECT_TRUE(a.body.is_object() && a.body["error"].is_string()) << k.method << " " << k.path;
  }
  EXPECT_EQ(c.get("/v1/players/me", token).body["name"], name);
  const Answer achievements = c.get("/v1/achievements", token);
  // Several refused reports carried a progress of 100 or a valid number of steps, so a handler
  // that stored before it checked would show here.
  for (const auto& a : achievements.body["achievements"]) {
    EXPECT_EQ(a["progress"], 0);
    EXPECT_EQ(a["steps"], 0);
  }
  EXPECT_EQ(c.get(board_path()).body["total"], 0);
  EXPECT_EQ(c.get("/v1/save", token).body["revision"], 0);
  // The keys refused above are still free.
  EXPECT_FALSE(c.post(scores_path(), score(5, "k"), token).body["duplicate"]);
}

// GoogleTest adds this text to each test's name, so a failure shows which database it happened on.
std::string name_of(const testing::TestParamInfo<Backend>& info) { return test::backend_name(info.param); }

// Each test above runs once per backend with the same expectations, so a difference between the
// two stores shows as a failure in one of them.
INSTANTIATE_TEST_SUITE_P(Databases, ServerApi, testing::Values(Backend::sqlite, Backend::postgresql), name_of);

}  // namespace
