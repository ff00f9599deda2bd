// The settings journal: written once a change, in the settings file's text;
// read back over an older file by the settings file's checksum rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsJournal.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/LogAndFiles.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using eng::Log;
using eng::SettingsJournal;
using eng::SettingsStore;
using Values = std::map<std::string, std::int32_t, std::less<>>;

// Gives each test a fresh folder of its own, since a live store holds its folder and a second one
// opened there logs a line.
class SettingsJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kc-journal-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A saved settings file holding `values`.
  void saved(const Values& values) {
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before a store opens it.
    std::ofstream(dir_ / "settings.kv", std::ios::binary | std::ios::trunc) << SettingsStore::serialise(values);
  }

  fs::path dir_;
};

}  // namespace

TEST_F(SettingsJournalTest, WritesTheWholeStoreOnceAChange) {
  Log log;
  SettingsStore store(dir_, log);
  std::vector<std::string> written;
  // The journal hands its text to this callback, whose result tells keep() whether the text was
  // stored.
  SettingsJournal journal(
      store,
      [&](const std::string& t) {
        written.push_back(t);
        return true;
      },
      log);

  // With nothing to write, keep() succeeds without calling the writer.
  EXPECT_TRUE(journal.keep());
  EXPECT_TRUE(written.empty()) << "nothing changed since the store loaded";
  store.write("stored_coins", 10);
  store.write("Image0", 2);
  // The first call takes both writes in one text; the second finds no change since then and writes
  // nothing.
  journal.keep();
  journal.keep();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], store.text());
  EXPECT_EQ(SettingsStore::parse(written[0], nullptr), (Values{{"Image0", 2}, {"stored_coins", 10}}));
  store.write("stored_coins", 10);  // the same value: no change
  journal.keep();
  EXPECT_EQ(written.size(), 1u);
  store.write("stored_coins", 11);
  journal.keep();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(SettingsStore::parse(written[1], nullptr)->at("stored_coins"), 11);
}

TEST_F(SettingsJournalTest, AFailingWriterIsOneLineUntilItWorksAgain) {
  Log log;
  SettingsStore store(dir_, log);
  bool works = false;
  int calls = 0;
  SettingsJournal journal(
      store,
      [&](const std::string&) {
        ++calls;
        return works;
      },
      log);
  for (int i = 0; i < 5; ++i) {
    // The value differs on each pass, because keep() would not call the writer for an unchanged
    // store.
    store.write("stored_coins", i + 1);
    EXPECT_FALSE(journal.keep());
  }
  EXPECT_EQ(calls, 5) << "every change is tried";
  // Five failed writes give one error line; the next success ends the run of failures with an
  // information line, so the error count stays at one below.
  EXPECT_EQ(errors(log).size(), 1u);
  works = true;
  store.write("stored_coins", 100);
  EXPECT_TRUE(journal.keep());
  EXPECT_TRUE(log.contains("Settings journal written again."));
  EXPECT_EQ(errors(log).size(), 1u);
}

// The journal is judged more strictly than the settings file: the store reads a file with CRLF
// line ends or no checksum line and only logs it, while a journal with either is refused whole.
TEST_F(SettingsJournalTest, MergeTakesAJournalThatChecksOutOverTheSavedFile) {
  const std::string good = SettingsStore::serialise({{"Image1", 3}, {"stored_coins", 900}});
  std::string bad_sum = good;
  // The line becomes stored_coins=800, which still reads as a valid value, so only the checksum
  // can give it away.
  bad_sum[bad_sum.find("900")] = '8';
  std::string crlf;
  for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string no_sum = "#kovan-cycling settings 1\nstored_coins=900\n";
  struct Case {
    const char* what;
    std::string journal;
    bool damaged;
    // Counts keys whose value differs from the store's. In the first case Image1 is new and
    // stored_coins goes from 5 to 900, which makes 2; HelpCounter is absent from the journal and
    // keeps its saved value, as a merge removes nothing.
    int changed;
    Values after;
  } const cases[] = {
      {"newer values", good, false, 2, {{"HelpCounter", 2}, {"Image1", 3}, {"stored_coins", 900}}},
      {"the same values",
       SettingsStore::serialise({{"HelpCounter", 2}, {"stored_coins", 5}}),
       false,
       0,
       {{"HelpCounter", 2}, {"stored_coins", 5}}},
      {"a checksum that does not match", bad_sum, true, 0, {{"HelpCounter", 2}, {"stored_coins", 5}}},
      {"cut short", good.substr(0, good.size() - 4), true, 0, {{"HelpCounter", 2}, {"stored_coins", 5}}},
      {"no checksum line", no_sum, true, 0, {{"HelpCounter", 2}, {"stored_coins", 5}}},
      {"CRLF line ends", crlf, true, 0, {{"HelpCounter", 2}, {"stored_coins", 5}}},
      {"empty", "", true, 0, {{"HelpCounter", 2}, {"stored_coins", 5}}},
      {"another header",
       "#other 1\n" + good.substr(good.find('\n') + 1),
       true,
       0,
       {{"HelpCounter", 2}, {"stored_coins", 5}}},
  };
  for (const Case& c : cases) {
    // Written again for each case, as the case before may have saved merged values over it.
    saved({{"HelpCounter", 2}, {"stored_coins", 5}});
    Log log;
    {
      // The inner block closes this store before the file is read back and before the next case
      // opens the same folder.
      SettingsStore store(dir_, log);
      const SettingsJournal::Merged m = SettingsJournal::merge(store, c.journal, log);
      EXPECT_EQ(m.damaged, c.damaged) << c.what;
      EXPECT_EQ(m.changed, c.changed) << c.what;
      const auto snap = store.snapshot();
      // The snapshot is a list of pairs; as a map it compares directly with the expected values.
      EXPECT_EQ(Values(snap.begin(), snap.end()), c.after) << c.what;
      EXPECT_EQ(errors(log).size(), c.damaged ? 1u : 0u) << c.what;
      EXPECT_TRUE(store.flush()) << c.what;
    }
    // What was taken is saved to the file like any other write.
    EXPECT_EQ(SettingsStore::parse(slurp(dir_ / "settings.kv"), nullptr), c.after) << c.what;
    // A save can leave a backup behind; removing it lets the next case start from the settings
    // file alone.
    fs::remove(dir_ / "settings.kv.bak");
  }
}

TEST_F(SettingsJournalTest, AJournalKeptBeforeAnInstantCloseBringsTheValuesBack) {
  // Declared outside the block so that the journal text outlives the store it was taken from.
  std::string kept;
  {
    Log log;
    SettingsStore store(dir_, log);
    store.write("stored_coins", 40);
    // Puts 40 in the file first, so that the two later writes are the only difference between file
    // and journal.
    ASSERT_TRUE(store.flush());
    SettingsJournal journal(
        store,
        [&](const std::string& t) {
          kept = t;
          return true;
        },
        log);
    store.write("stored_coins", 41);
    store.write("Image2", 1);
    // Holds 41 and Image2. The store also saves these itself when the block ends, which is why the
    // older file is put back afterwards.
    journal.keep();
  }
  // The page was gone before its saved file could follow: what that held is left.
  saved({{"stored_coins", 40}});
  Log log;
  SettingsStore store(dir_, log);
  // One change for stored_coins, 40 to 41, and one for Image2, which the older file does not have.
  EXPECT_EQ(SettingsJournal::merge(store, kept, log).changed, 2);
  EXPECT_EQ(store.read("stored_coins"), 41);
  EXPECT_EQ(store.read("Image2"), 1);
}

}  // namespace test
