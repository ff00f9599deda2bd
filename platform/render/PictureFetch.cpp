#include "platform/render/PictureFetch.h"

#include <SDL_image.h>

#include <algorithm>
#include <string>
#include <utility>

namespace eng {

PictureFetch::PictureFetch(std::vector<Want> wants) {
  for (Want& want : wants) {
    if (!want.picture || want.w <= 0 || want.h <= 0) continue;
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.picture == want.picture; });
    if (it == items_.end()) {
      items_.push_back({std::move(want.picture), want.w, want.h, nullptr});
    } else {
      it->w = std::max(it->w, want.w);
      it->h = std::max(it->h, want.h);
    }
  }
  if (items_.empty()) return;
  // The worker only reads the pictures' paths and writes its own items; the
  // items are read again only after it was joined.
  worker_ = std::thread([this] {
    for (Item& item : items_) item.surface = decode(item.picture, item.w, item.h);
    SDL_TLSCleanup();  // SDL's per-thread error text, made by a failed decode
  });
}

PictureFetch::~PictureFetch() {
  wait();
  for (Item& item : items_)
    if (item.surface) SDL_FreeSurface(item.surface);
}

void PictureFetch::wait() {
  if (worker_.joinable()) worker_.join();
}

SDL_Surface* PictureFetch::take(const Picture& p, int w, int h, int& asked_w, int& asked_h) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.picture == p; });
  if (it == items_.end()) return nullptr;
  wait();
  if (!it->surface || (is_vector(p) && (it->w < w || it->h < h))) return nullptr;
  asked_w = it->w;
  asked_h = it->h;
  return std::exchange(it->surface, nullptr);
}

bool PictureFetch::is_vector(const Picture& p) {
  const std::string& s = p.data->path.native();
  if (s.size() < 4) return false;
  const char* e = s.c_str() + s.size() - 4;
  return e[0] == '.' && (e[1] | 32) == 's' && (e[2] | 32) == 'v' && (e[3] | 32) == 'g';
}

SDL_Surface* PictureFetch::decode(const Picture& p, int w, int h) {
  SDL_RWops* rw = SDL_RWFromFile(p.data->path.c_str(), "rb");
  if (!rw) return nullptr;
  if (!is_vector(p)) return IMG_Load_RW(rw, 1);
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

}  // namespace eng
