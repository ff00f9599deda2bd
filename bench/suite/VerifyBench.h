// VerifyBench: the figures of verified scores, every one measured in the run:
// replays of ten-minute rides a second on one core (in this process, the
// server's own RideReplay); verification throughput with one, two and three
// kovan-services processes on one throwaway PostgreSQL database against
// linear; the time from a score's post to its rank on the board at 100 posts
// a second; and a bounded load run of 10,000 simulated players over loopback
// against three processes (posts, reads and verifications a second, p50/p99,
// errors other than the rate limit's 429).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bench/suite/ServicesBench.h"

namespace benchlog {

std::vector<ServicesRow> verify_rows(const std::string& server, const std::string& game,
                                     const std::filesystem::path& work);

}  // namespace benchlog
