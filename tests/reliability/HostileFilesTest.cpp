// Files that are not what they seem, in the place of each of the data folder's
// files (the settings, the window's place, the game-services file, the online
// services' account) and of their temporary files: a link to a file outside the folder, a link to a
// folder or a device, a folder, a FIFO, a device, leftovers of a save cut
// short. Each is refused at once with one line or cleared, the save that
// follows works, and nothing outside the data folder is renamed, truncated or
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/WindowPlace.h"
#include "platform/core/Log.h"
#include "platform/services/net/ServicesAccount.h"
#include "platform/services/sim/GameServicesFile.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/LogAndFiles.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using eng::Log;

// One of the data folder's files and what owns it.
struct Owner {
  const char* file;
  // A session on `data`: the owner reads the file, then saves `value` through it.
  std::function<void(const fs::path& data, Log& log, int value)> session;
  // The value the file holds, when it reads.
  std::function<std::optional<int>(const fs::path& file)> saved;
};

std::optional<int> json_field(const fs::path& file, const std::function<nlohmann::json(const nlohmann::json&)>& at) {
  const auto j = nlohmann::json::parse(slurp(file), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  const auto v = at(j);
  return v.is_number_integer() ? std::optional<int>(v.get<int>()) : std::nullopt;
}

const std::vector<Owner> owners = {
    {"settings.kv",
     [](const fs::path& data, Log& log, int value) {
       eng::SettingsStore s(data, log);
       s.write("stored_coins", value);
       s.flush();
     },
     [](const fs::path& file) -> std::optional<int> {
       const auto v = eng::SettingsStore::parse(slurp(file), nullptr);
       return v && v->count("stored_coins") ? std::optional<int>(v->at("stored_coins")) : std::nullopt;
     }},
    {"window.json",
     [](const fs::path& data, Log& log, int value) {
       eng::read_window_place(data, eng::WindowPlace{}, log, true);
       eng::save_window_place(data, {10, 20, value, 500}, log);
     },
     [](const fs::path& file) {
       return json_field(file, [](const nlohmann::json& j) { return j.value("w", nlohmann::json()); });
     }},
    {"game_services.json",
     [](const fs::path& data, Log& log, int value) {
       eng::GameServicesFile f(data, log, true);
       auto c = f.load();
       c.boards["best"] = {value};
       f.save(c);
     },
     [](const fs::path& file) {
       return json_field(file, [](const nlohmann::json& j) {
         return j.contains("leaderboards") && j["leaderboards"].contains("best") ? j["leaderboards"]["best"][0]
                                                                                 : nlohmann::json();
       });
     }},
    {"services_account.json",
     [](const fs::path& data, Log& log, int value) {
       eng::ServicesAccount account(data, "http://127.0.0.1:9", log);
       account.load();
       account.set_player({"p1", "Rider", std::to_string(value)});
     },
     [](const fs::path& file) -> std::optional<int> {
       const auto j = nlohmann::json::parse(slurp(file), nullptr, false);
       const auto at = nlohmann::json::json_pointer("/accounts/http:~1~1127.0.0.1:9/token");
       if (j.is_discarded() || !j.contains(at) || !j[at].is_string()) return std::nullopt;
       return std::stoi(j[at].get<std::string>());
     }},
};

// Every entry under `folder`, with what each holds (files) or points at (links).
std::map<std::string, std::string> listing(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const auto st = fs::symlink_status(e.path());
    std::string what = fs::is_symlink(st)        ? "link to " + fs::read_symlink(e.path()).string()
                       : fs::is_regular_file(st) ? "file " + slurp(e.path())
                                                 : "other";
    out[fs::relative(e.path(), folder).string()] = what;
  }
  return out;
}

bool make_device(const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; }

}  // namespace

TEST(HostileFiles, EachIsRefusedOrClearedAndNothingOutsideIsTouched) {
  struct Case {
    const char* name;
    // Puts the hostile entry in place: `file` is the owner's file in the data
    // folder, `outside` a folder beside the data folder. False: this machine
    // cannot make it.
    std::function<bool(const fs::path& file, const fs::path& outside)> setup;
    bool refused;  // one error line, and the entry kept aside; else no line
  };
  const auto tmp = [](const fs::path& file) { return fs::path(file.string() + ".tmp"); };
  const std::vector<Case> cases = {
      {"link to a file outside",
       [](const fs::path& f, const fs::path& out) {
         fs::create_symlink(out / ".bashrc", f);
         return true;
       },
       true},
      {"link to a folder outside",
       [](const fs::path& f, const fs::path& out) {
         fs::create_symlink(out, f);
         return true;
       },
       true},
      {"link to a device",
       [](const fs::path& f, const fs::path&) {
         fs::create_symlink("/dev/zero", f);
         return true;
       },
       true},
      {"folder",
       [](const fs::path& f, const fs::path&) {
         fs::create_directories(f / "inside");
         return true;
       },
       true},
      {"FIFO", [](const fs::path& f, const fs::path&) { return ::mkfifo(f.c_str(), 0644) == 0; }, true},
      {"device", [](const fs::path& f, const fs::path&) { return make_device(f); }, true},
      {"leftover temporary files",
       [tmp](const fs::path& f, const fs::path&) {
         std::ofstream(tmp(f)) << "half a save";
         std::ofstream(f.string() + ".tmp-99999-0") << "half a save";
         return true;
       },
       false},
      {"FIFO named as the temporary file",
       [tmp](const fs::path& f, const fs::path&) { return ::mkfifo(tmp(f).c_str(), 0644) == 0; }, false},
      {"folder named as the temporary file",
       [tmp](const fs::path& f, const fs::path&) {
         fs::create_directories(tmp(f) / "inside");
         return true;
       },
       false},
      {"temporary file linked outside",
       [tmp](const fs::path& f, const fs::path& out) {
         fs::create_symlink(out / ".bashrc", tmp(f));
         return true;
       },
       false},
  };
  // A FIFO opened for reading or writing would wait for ever: fail instead.
  ::alarm(120);
  int value = 1000;
  for (const Owner& owner : owners) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(owner.file) + ": " + c.name);
      char pattern[] = "/tmp/kc-hostile-XXXXXX";
      const fs::path root = ::mkdtemp(pattern);
      const fs::path data = root / "data", outside = root / "outside";
      fs::create_directories(data);
      fs::create_directories(outside / "sub");
      std::ofstream(outside / ".bashrc") << "export PATH=/usr/bin\nalias ll='ls -l'\n";
      std::ofstream(outside / "sub" / "notes.txt") << "not the game's\n";
      const fs::path file = data / owner.file;
      if (!c.setup(file, outside)) {
        std::printf("hostile files: %s for %s cannot be made here; skipped\n", c.name, owner.file);
        fs::remove_all(root);
        continue;
      }
      const auto before = listing(outside);
      struct stat placed {};
      ::lstat((c.refused ? file : tmp(file)).c_str(), &placed);

      Log log;
      owner.session(data, log, ++value);

      EXPECT_EQ(listing(outside), before);
      const auto errs = errors(log);
      if (c.refused) {
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].find(owner.file), std::string::npos) << errs[0];
        struct stat kept {};
        const fs::path aside = data / (std::string(owner.file) + ".damaged-1");
        ASSERT_EQ(::lstat(aside.c_str(), &kept), 0) << errs[0];
        EXPECT_EQ(kept.st_mode & S_IFMT, placed.st_mode & S_IFMT);  // a link is kept as a link
      } else {
        EXPECT_TRUE(errs.empty()) << errs.front();
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(tmp(file))) == S_ISDIR(placed.st_mode));
      }
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
      EXPECT_EQ(owner.saved(file), value);
      for (const auto& e : fs::directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp") != std::string::npos) {
          EXPECT_TRUE(fs::is_directory(fs::symlink_status(e.path()))) << name;
        }
      }
      fs::remove_all(root);
    }
  }
  ::alarm(0);
}

}  // namespace test
