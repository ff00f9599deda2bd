// TempContent: a throw-away content folder and data folder for a test, with
// helpers to write scene files into it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"

namespace test {

// Makes a uniquely named folder tree under /tmp and deletes it all in the destructor. config()
// points an engine at its content and data folders, so the object has to outlive any engine that
// uses them.
class TempContent {
 public:
  TempContent() {
    // mkdtemp overwrites the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/kc-test-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ / "content" / "scenes");
    std::filesystem::create_directories(root_ / "content" / "pictures");
    std::filesystem::create_directories(root_ / "data");
  }
  ~TempContent() {
    // With an error code, a failed removal doesn't throw, which inside a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  void scene(const std::string& name, const std::string& text) const { write("scenes/" + name + ".json", text); }
  void write(const std::string& relative, const std::string& text) const {
    const auto path = root_ / "content" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  std::filesystem::path content() const { return root_ / "content"; }
  std::filesystem::path data() const { return root_ / "data"; }
  eng::EngineConfig config(std::uint64_t seed = 1) const { return eng::EngineConfig{content(), data(), seed, false}; }

 private:
  std::filesystem::path root_;
};

}  // namespace test
