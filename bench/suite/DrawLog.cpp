/*
 * Writes and reads a draw log as raw binary and counts how its copies meet their textures. save
 * and load walk the same sequence: the magic, the blob count, each blob's four-number head and
 * pixels, then ops, vertices and indices, so a change to one must be made in the other. Both carry
 * `ok` through their steps, so the first failure stops all later file access. Elements are stored
 * as their memory bytes, which ties a file to the struct layouts it was written with.
 */
#include "bench/suite/DrawLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace benchlog {
namespace {

constexpr char magic[8] = {'K', 'C', 'D', 'R', 'A', 'W', '0', '1'};

struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

template <class T>
bool put(std::FILE* f, const std::vector<T>& v) {
  const std::uint64_t n = v.size();
  return std::fwrite(&n, sizeof n, 1, f) == 1 && (n == 0 || std::fwrite(v.data(), sizeof(T), n, f) == n);
}

template <class T>
bool get(std::FILE* f, std::vector<T>& v) {
  std::uint64_t n = 0;
  // The count is checked before the resize, so a damaged file can't ask for more than 2^34 bytes
  // (16 GiB); for 4-byte indices that is 2^32 elements.
  if (std::fread(&n, sizeof n, 1, f) != 1 || n > (std::uint64_t{1} << 34) / sizeof(T)) return false;
  v.resize(n);
  return n == 0 || std::fread(v.data(), sizeof(T), n, f) == n;
}

}  // namespace

bool DrawLog::save(const std::filesystem::path& file, std::string& error) const {
  File out{std::fopen(file.c_str(), "wb")};
  bool ok = out.f && std::fwrite(magic, sizeof magic, 1, out.f) == 1;
  const std::uint64_t count = blobs.size();
  ok = ok && std::fwrite(&count, sizeof count, 1, out.f) == 1;
  for (const TextureBlob& b : blobs) {
    const std::int32_t head[4] = {b.w, b.h, b.pitch, static_cast<std::int32_t>(b.format)};
    ok = ok && std::fwrite(head, sizeof head, 1, out.f) == 1 && put(out.f, b.pixels);
  }
  ok = ok && put(out.f, ops) && put(out.f, vertices) && put(out.f, indices);
  if (!ok) error = "cannot write the draw log \"" + file.string() + "\"";
  return ok;
}

bool DrawLog::load(const std::filesystem::path& file, std::string& error) {
  File in{std::fopen(file.c_str(), "rb")};
  char m[sizeof magic] = {};
  bool ok = in.f && std::fread(m, sizeof m, 1, in.f) == 1 && std::equal(m, m + sizeof m, magic);
  std::uint64_t count = 0;
  ok = ok && std::fread(&count, sizeof count, 1, in.f) == 1 && count < (1u << 24);
  if (ok) blobs.resize(count);
  for (std::size_t i = 0; ok && i < count; ++i) {
    std::int32_t head[4] = {};
    ok = std::fread(head, sizeof head, 1, in.f) == 1 && get(in.f, blobs[i].pixels);
    blobs[i].w = head[0];
    blobs[i].h = head[1];
    blobs[i].pitch = head[2];
    blobs[i].format = static_cast<std::uint32_t>(head[3]);
  }
  ok = ok && get(in.f, ops) && get(in.f, vertices) && get(in.f, indices);
  if (!ok) error = "cannot read the draw log \"" + file.string() + "\"";
  return ok;
}

CopyCounts DrawLog::count_copies(long frames) const {
  CopyCounts c;
  std::vector<SDL_Point> size;  // of each texture id
  for (const DrawOp& op : ops) {
    // With `frames` 0 the pre-incremented count never equals it, so the whole log is read; with 2
    // the loop ends at the second present.
    if (op.kind == DrawOp::present && ++c.frames == frames) break;
    if (op.kind == DrawOp::create && op.tex >= 0 && op.aux >= 0 && static_cast<std::size_t>(op.aux) < blobs.size()) {
      if (size.size() <= static_cast<std::size_t>(op.tex)) size.resize(static_cast<std::size_t>(op.tex) + 1);
      const TextureBlob& b = blobs[static_cast<std::size_t>(op.aux)];
      size[static_cast<std::size_t>(op.tex)] = {b.w, b.h};
    }
    if ((op.kind != DrawOp::copy && op.kind != DrawOp::copy_ex) || op.tex < 0 ||
        static_cast<std::size_t>(op.tex) >= size.size())
      continue;
    const SDL_Point t = size[static_cast<std::size_t>(op.tex)];
    const int sw = op.has_src ? op.src.w : t.x, sh = op.has_src ? op.src.h : t.y;
    const double px = static_cast<double>(op.dst.w) * static_cast<double>(op.dst.h);
    ++c.copies;
    c.pixels += px;
    if (op.kind == DrawOp::copy_ex) ++c.turned;
    // The cast truncates: against a source 64 wide and with equal heights, a width of 64.4 becomes
    // 64 and counts as unscaled, 63.7 becomes 63 and is scaled but accidental (0.3 off), and 128
    // is only scaled.
    if (static_cast<int>(op.dst.w) == sw && static_cast<int>(op.dst.h) == sh) continue;
    ++c.scaled;
    c.scaled_pixels += px;
    if (std::abs(op.dst.w - static_cast<float>(sw)) < 1.0f && std::abs(op.dst.h - static_cast<float>(sh)) < 1.0f) {
      ++c.accidental;
      c.accidental_pixels += px;
    }
  }
  return c;
}

}  // namespace benchlog
