// Cost of the settings store's frame-thread operations: a write to a key that
// exists (the per-frame "arrived" write), a write that creates a key, a read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

struct Folder {
  Folder() {
    char tmpl[] = "/tmp/kc-store-bench-XXXXXX";
    if (::mkdtemp(tmpl)) path = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

void BM_WriteExistingKey(benchmark::State& state) {
  Folder folder;
  eng::Log log;
  eng::SettingsStore store(folder.path, log);
  store.write("arrived", 0);
  std::int32_t v = 0;
  for (auto _ : state) store.write("arrived", ++v);
}
BENCHMARK(BM_WriteExistingKey);

void BM_WriteNewKey(benchmark::State& state) {
  constexpr std::size_t batch = 4096;
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < batch; ++i) keys.push_back("key" + std::to_string(i));
  Folder folder;
  eng::Log log;
  auto store = std::make_unique<eng::SettingsStore>(folder.path, log);
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == batch) {  // every key exists now: start over with an empty store
      state.PauseTiming();
      store.reset();
      std::filesystem::remove_all(folder.path);
      store = std::make_unique<eng::SettingsStore>(folder.path, log);
      next = 0;
      state.ResumeTiming();
    }
    store->write(keys[next++], 1);
  }
}
BENCHMARK(BM_WriteNewKey);

void BM_Read(benchmark::State& state) {
  Folder folder;
  eng::Log log;
  eng::SettingsStore store(folder.path, log);
  for (const char* k : {"stored_coins", "sound", "chance", "arrived", "HighestDistance", "HelpCounter", "Image0",
                        "Image1", "Image2", "Image3", "Image4"})
    store.write(k, 1);
  for (auto _ : state) benchmark::DoNotOptimize(store.read("sound"));
}
BENCHMARK(BM_Read);

}  // namespace
