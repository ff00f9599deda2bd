// Every corpus input and every saved crash input of the fuzz targets, fed
// through the same entry functions as the fuzzers: a reader that crashes or
// breaks its property on one of them fails here, under the sanitizers.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"

namespace fuzz {
// Test names in ctest's listing show the target's name, not its bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
}  // namespace fuzz

namespace test {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file()) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<fuzz::Target> {};

}  // namespace

TEST_P(FuzzReplay, CorpusAndRegressionsPass) {
  const fuzz::Target& target = GetParam();
  const fs::path root = KC_FUZZ_DIR;
  const auto corpus = inputs(root / "corpus" / target.name);
  const auto regressions = inputs(root / "regressions" / target.name);
  EXPECT_FALSE(corpus.empty()) << "no corpus for " << target.name;
  for (const auto* list : {&corpus, &regressions}) {
    for (const auto& file : *list) {
      const std::string data = slurp(file);
      const std::string problem = target.run(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
      EXPECT_EQ(problem, "") << file;
    }
  }
  std::printf("fuzz replay %s: %zu corpus inputs, %zu regression inputs\n", target.name, corpus.size(),
              regressions.size());
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzz::targets()),
                         [](const ::testing::TestParamInfo<fuzz::Target>& p) { return std::string(p.param.name); });

}  // namespace test
