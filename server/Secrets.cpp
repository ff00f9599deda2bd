/*
 * Draws random strings and numbers from OpenSSL's generator, hashes text with SHA-256 and compares
 * strings. Text and ranged numbers go through below(), which turns four random bytes into an
 * unbiased index. A generator failure comes back as nullopt, so callers must check before use.
 */
#include "server/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdint>
#include <vector>

namespace kcs {

namespace {
std::string hex(const unsigned char* data, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[data[i] >> 4];
    out[2 * i + 1] = digits[data[i] & 15];
  }
  return out;
}

bool fill(unsigned char* data, std::size_t n) { return RAND_bytes(data, static_cast<int>(n)) == 1; }

// A uniform value below `bound` (1 to 2^32), by rejection so no value is favoured.
std::optional<std::uint32_t> below(std::uint64_t bound) {
  const std::uint64_t span = std::uint64_t{1} << 32;
  // The largest multiple of bound within 2^32: for 10 it is 4294967290, so the top 6 values are
  // drawn again. A bound of 0 would divide by zero, so random_text needs a non-empty alphabet.
  const std::uint64_t limit = span - span % bound;
  for (;;) {
    unsigned char b[4];
    if (!fill(b, sizeof b)) return std::nullopt;
    const std::uint64_t v =
        (std::uint64_t{b[0]} << 24) | (std::uint64_t{b[1]} << 16) | (std::uint64_t{b[2]} << 8) | b[3];
    if (v < limit) return static_cast<std::uint32_t>(v % bound);
  }
}
}  // namespace

std::optional<std::string> Secrets::random_hex(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  if (!fill(buf.data(), buf.size())) return std::nullopt;
  return hex(buf.data(), buf.size());
}

std::optional<std::string> Secrets::random_text(std::size_t length, std::string_view alphabet) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const auto at = below(alphabet.size());
    if (!at) return std::nullopt;
    out += alphabet[*at];
  }
  return out;
}

std::optional<long> Secrets::random_between(long low, long high) {
  // low must not exceed high, and the range may hold at most 2^32 values; 10 to 15 gives below(6),
  // an offset of 0 to 5.
  const auto at = below(static_cast<std::uint64_t>(high - low) + 1);
  if (!at) return std::nullopt;
  return low + static_cast<long>(*at);
}

std::string Secrets::sha256_hex(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return hex(digest, sizeof digest);
}

bool Secrets::equal(std::string_view a, std::string_view b) {
  // Only the contents are compared in constant time; a different length returns at once.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kcs
