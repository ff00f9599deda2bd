#include "platform/render/PictureFetch.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <utility>

#include "platform/core/JsonText.h"
#include "platform/render/PictureBudget.h"

namespace eng {
namespace {
// Rasterising is memory-bound soon enough; more workers than this only compete.
constexpr std::size_t max_workers = 4;
}  // namespace

PictureFetch::PictureFetch(std::vector<Want> wants) {
  for (Want& want : wants) {
    if (!want.picture || want.w <= 0 || want.h <= 0) continue;
    const bool vector = is_vector(want.picture);
    // Vector art once for each size (and tinted or not), a bitmap once.
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) {
      return i.picture == want.picture &&
             (!vector || (i.w == want.w && i.h == want.h && tints(i.tint) == tints(want.tint)));
    });
    if (it == items_.end()) items_.push_back({std::move(want.picture), want.w, want.h, want.tint, nullptr});
  }
  if (items_.empty()) return;
  // Largest first: the longest decodes start at once, the small ones fill in.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return static_cast<long>(a.w) * a.h > static_cast<long>(b.w) * b.h;
  });
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  const std::size_t count = std::min<std::size_t>({items_.size(), cores - 1, max_workers});
  // The workers only read the pictures' paths and each writes the items it
  // took; the items are read again only after every worker was joined.
  for (std::size_t i = 0; i < count; ++i)
    workers_.emplace_back([this] {
      for (std::size_t k = next_.fetch_add(1); k < items_.size(); k = next_.fetch_add(1))
        items_[k].surface = decode(items_[k].picture, items_[k].w, items_[k].h);
      SDL_TLSCleanup();  // SDL's per-thread error text, made by a failed decode
      finished_.fetch_add(1, std::memory_order_release);
    });
}

PictureFetch::~PictureFetch() {
  wait();
  for (Item& item : items_)
    if (item.surface) SDL_FreeSurface(item.surface);
}

void PictureFetch::wait() {
  for (std::thread& w : workers_)
    if (w.joinable()) w.join();
}

bool PictureFetch::ready() const { return finished_.load(std::memory_order_acquire) == workers_.size(); }

std::vector<PictureFetch::Want> PictureFetch::wants() const {
  std::vector<Want> out;
  out.reserve(items_.size());
  for (const Item& i : items_) out.push_back({i.picture, i.w, i.h, i.tint});
  return out;
}

SDL_Surface* PictureFetch::take(const Picture& p, int w, int h, bool tinted) {
  if (!p) return nullptr;
  const bool vector = is_vector(p);
  auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) {
    return i.picture == p && (!vector || (i.w == w && i.h == h && tints(i.tint) == tinted));
  });
  if (it == items_.end()) return nullptr;
  wait();
  return std::exchange(it->surface, nullptr);
}

bool PictureFetch::is_vector(const Picture& p) {
  const std::string& s = p.data->path.native();
  if (s.size() < 4) return false;
  const char* e = s.c_str() + s.size() - 4;
  return e[0] == '.' && (e[1] | 32) == 's' && (e[2] | 32) == 'v' && (e[3] | 32) == 'g';
}

namespace {

// Vector art rasterised to fit `w` x `h` (either 0: that side follows the
// picture's own proportions).
SDL_Surface* rasterise(const std::string& svg, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

// The CPU time this thread has used, in seconds: a trial raster is timed by
// the work it did, not by how long others kept the core.
double thread_seconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#else
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

// A trial raster of `svg` of about `area` pixels in the proportions of `w` x
// `h`: the CPU time it took and the pixels it has, or false when it failed.
bool trial(const std::string& svg, int w, int h, double area, double& seconds, double& pixels) {
  const double k = std::sqrt(area / (static_cast<double>(w) * h));
  const int tw = std::max(1, static_cast<int>(w * k)), th = std::max(1, static_cast<int>(h * k));
  const double start = thread_seconds();
  SDL_Surface* s = rasterise(svg, tw, th);
  seconds = thread_seconds() - start;
  if (!s) return false;
  pixels = static_cast<double>(s->w) * s->h;
  SDL_FreeSurface(s);
  return true;
}

// Empty when the SVG can be rasterised at `w` x `h` within the budget. A heavy
// one is tried at two small sizes first: the time a raster takes is a part
// that grows with its pixels and one that does not, and the two trials tell
// both apart.
std::string within_budget(const std::string& svg, int w, int h) {
  if (!PictureBudget::heavy(PictureBudget::elements(svg), w, h)) return {};
  const double area = static_cast<double>(w) * h;
  double t1 = 0, p1 = 0, t2 = 0, p2 = 0;
  if (!trial(svg, w, h, std::min(area / 64, 4096.0), t1, p1) || !trial(svg, w, h, std::min(area / 16, 16384.0), t2, p2))
    return IMG_GetError();
  return PictureBudget::check_trials(t1, p1, t2, p2, area);
}

}  // namespace

SDL_Surface* PictureFetch::decode(const Picture& p, int w, int h, std::string* why) {
  // The file is read whole and checked against the budget before the decoder sees it.
  const bool vector = is_vector(p);
  const std::size_t most = vector ? PictureBudget::max_vector_bytes : PictureBudget::max_bitmap_bytes;
  std::string bytes;
  const auto refuse = [why](std::string reason) -> SDL_Surface* {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (const int err = read_regular_file(p.data->path, bytes, most); err != 0) return refuse(read_error_text(err, most));
  if (std::string no = vector ? PictureBudget::check_vector(bytes) : PictureBudget::check_bitmap(bytes); !no.empty())
    return refuse(std::move(no));
  SDL_Surface* s = nullptr;
  if (!vector) {
    if (SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()))) s = IMG_Load_RW(rw, 1);
    return s ? s : refuse(IMG_GetError());
  }
  // The raster is exactly `w` x `h`, so it is copied without scaling. The
  // rasteriser keeps the picture's proportions: rasterised to the exact width
  // (or, when that falls short of the height, to the exact height), the other
  // side is brought to size once here rather than on every draw.
  if (std::string no = within_budget(bytes, w, h); !no.empty()) return refuse(std::move(no));
  s = rasterise(bytes, w, 0);
  if (s && s->h < h) {
    SDL_FreeSurface(s);
    s = rasterise(bytes, 0, h);
  }
  if (!s) return refuse(IMG_GetError());
  if (s->w == w && s->h == h) return s;
  SDL_Surface* exact = SDL_CreateRGBSurfaceWithFormat(0, w, h, s->format->BitsPerPixel, s->format->format);
  if (exact && SDL_SoftStretchLinear(s, nullptr, exact, nullptr) != 0) {
    SDL_FreeSurface(exact);
    exact = nullptr;
  }
  SDL_FreeSurface(s);
  return exact ? exact : refuse(SDL_GetError());
}

}  // namespace eng
