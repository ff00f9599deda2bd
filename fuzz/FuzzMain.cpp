// The libFuzzer program of one reader, chosen by KC_FUZZ_TARGET at build time.
// A broken property aborts, which libFuzzer records like a crash.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = fuzz::KC_FUZZ_TARGET(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "property broken: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
