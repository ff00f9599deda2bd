#include "platform/render/PixelCopy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KC_PIXEL_AVX2 1
#endif

namespace eng {
namespace {

bool window_like(Uint32 f) { return f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888; }

// RGBA byte order (ABGR8888) to the window's (ARGB8888): red and blue trade places.
Uint32 swap_red_blue(Uint32 s) { return (s & 0xff00ff00u) | ((s >> 16) & 0xffu) | ((s & 0xffu) << 16); }

// SDL's blends of one pixel already in the window's order: a clear pixel
// leaves the window as it is, an opaque one replaces it. Otherwise a picture
// in RGBA byte order gives each colour d + floor((s - d) * a / 256) and the
// alpha byte a + dA * (255 - a) / 256; one in the window's order gives
// s * a / 256 + d * (255 - a) / 256 (each rounded down), 255 standing for
// the source's alpha byte.
Uint32 blend_pixel(Uint32 s, Uint32 d, bool rgba_order) {
  const Uint32 a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  if (!rgba_order) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const Uint32 sc = shift == 24 ? 255u : (s >> shift) & 0xffu, dc = (d >> shift) & 0xffu;
      out |= (((sc * a) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out;
  }
  Uint32 out = (a + (((d >> 24) * (255 - a)) >> 8)) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const Uint32 sc = (s >> shift) & 0xffu, dc = (d >> shift) & 0xffu;
    out |= ((dc * (256 - a) + sc * a) >> 8) << shift;
  }
  return out;
}

void blend_scalar(const Uint32* src, Uint32* dst, int n, bool rgba_order) {
  for (int i = 0; i < n; ++i) dst[i] = blend_pixel(rgba_order ? swap_red_blue(src[i]) : src[i], dst[i], rgba_order);
}

#if defined(__SSE2__)
// Four pixels at a time, the same arithmetic as blend_pixel in 16-bit lanes.
// RGBA order: with the alpha lane's source taken as 256 and its weight
// 255 - a, both sums stay below 65536. The window's order: each product
// is below 65536 and shifted on its own.
void blend_rows(const Uint32* src, Uint32* dst, int n, bool rgba_order) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i green_alpha = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
  const __m128i red_blue = _mm_set1_epi32(0x00ff00ff);
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i alpha_one = _mm_set_epi16(1, 0, 0, 0, 1, 0, 0, 0);
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i c256 = _mm_set1_epi16(256);
  const __m128i opaque = _mm_set1_epi32(255);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i a32 = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(a32, zero);
    if (_mm_movemask_epi8(clear) == 0xffff) continue;
    if (rgba_order) {
      const __m128i rb = _mm_and_si128(s, red_blue);
      s = _mm_or_si128(_mm_and_si128(s, green_alpha), _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16)));
    }
    auto* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i solid = _mm_cmpeq_epi32(a32, opaque);
    if (_mm_movemask_epi8(solid) == 0xffff) {
      _mm_storeu_si128(out, s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(out);
    __m128i halves[2];
    for (int k = 0; k < 2; ++k) {
      __m128i sw = k == 0 ? _mm_unpacklo_epi8(s, zero) : _mm_unpackhi_epi8(s, zero);
      const __m128i dw = k == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
      const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sw, 0xff), 0xff);
      if (rgba_order) {
        const __m128i keep = _mm_sub_epi16(_mm_sub_epi16(c256, a), alpha_one);
        sw = _mm_or_si128(_mm_andnot_si128(alpha_lanes, sw), _mm_and_si128(alpha_lanes, c256));
        halves[k] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dw, keep), _mm_mullo_epi16(sw, a)), 8);
      } else {
        sw = _mm_or_si128(_mm_andnot_si128(alpha_lanes, sw), _mm_and_si128(alpha_lanes, c255));
        halves[k] = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sw, a), 8),
                                  _mm_srli_epi16(_mm_mullo_epi16(dw, _mm_sub_epi16(c255, a)), 8));
      }
    }
    __m128i mixed = _mm_packus_epi16(halves[0], halves[1]);
    mixed = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, solid), mixed),
                         _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(solid, s)));
    _mm_storeu_si128(out, mixed);
  }
  blend_scalar(src + i, dst + i, n - i, rgba_order);
}

// An opaque copy into a window without alpha: SDL leaves its alpha byte 0.
void copy_without_alpha(const Uint32* src, Uint32* dst, int n) {
  const __m128i colour = _mm_set1_epi32(0x00ffffff);
  int i = 0;
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), colour));
  for (; i < n; ++i) dst[i] = src[i] & 0x00ffffffu;
}

// Opaque pixels in RGBA byte order as a blend gives them: in the window's order.
void copy_swapped(const Uint32* src, Uint32* dst, int n) {
  const __m128i green_alpha = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
  const __m128i red_blue = _mm_set1_epi32(0x00ff00ff);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i rb = _mm_and_si128(s, red_blue);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_and_si128(s, green_alpha),
                                  _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16))));
  }
  for (; i < n; ++i) dst[i] = swap_red_blue(src[i]);
}
#else
void blend_rows(const Uint32* src, Uint32* dst, int n, bool rgba_order) { blend_scalar(src, dst, n, rgba_order); }

void copy_swapped(const Uint32* src, Uint32* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = swap_red_blue(src[i]);
}

void copy_without_alpha(const Uint32* src, Uint32* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = src[i] & 0x00ffffffu;
}
#endif

#if defined(KC_PIXEL_AVX2)
// Eight pixels at a time, the arithmetic of blend_rows in 256-bit registers
// (every step works within each 128-bit half, so the halves are those four
// pixels each). No branch on the pixels' kind: the clear and opaque ones
// are picked out by masks, which costs less than mispredicted jumps at the
// ragged edges of sprites.
__attribute__((target("avx2"))) void blend_rows_avx2(const Uint32* src, Uint32* dst, int n, bool rgba_order) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i green_alpha = _mm256_set1_epi32(static_cast<int>(0xff00ff00u));
  const __m256i red_blue = _mm256_set1_epi32(0x00ff00ff);
  const __m256i alpha_lanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  const __m256i alpha_one = _mm256_set_epi16(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i c256 = _mm256_set1_epi16(256);
  const __m256i opaque = _mm256_set1_epi32(255);
  const __m256i alpha_word = _mm256_set_epi8(15, 14, 15, 14, 15, 14, 15, 14, 7, 6, 7, 6, 7, 6, 7, 6, 15, 14, 15, 14, 15,
                                             14, 15, 14, 7, 6, 7, 6, 7, 6, 7, 6);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // The last few pixels of a row through masked loads and stores: the same arithmetic, no slower tail.
  for (int i = 0; i < n; i += 8) {
    const bool whole = n - i >= 8;
    const __m256i in_row = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
    const auto* from = reinterpret_cast<const int*>(src + i);
    auto* to = reinterpret_cast<int*>(dst + i);
    __m256i s =
        whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)) : _mm256_maskload_epi32(from, in_row);
    const __m256i a32 = _mm256_srli_epi32(s, 24);
    const __m256i clear = _mm256_cmpeq_epi32(a32, zero);
    if (rgba_order) {
      const __m256i rb = _mm256_and_si256(s, red_blue);
      s = _mm256_or_si256(_mm256_and_si256(s, green_alpha),
                          _mm256_or_si256(_mm256_srli_epi32(rb, 16), _mm256_slli_epi32(rb, 16)));
    }
    const __m256i solid = _mm256_cmpeq_epi32(a32, opaque);
    const __m256i d =
        whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to)) : _mm256_maskload_epi32(to, in_row);
    __m256i halves[2];
    for (int k = 0; k < 2; ++k) {
      __m256i sw = k == 0 ? _mm256_unpacklo_epi8(s, zero) : _mm256_unpackhi_epi8(s, zero);
      const __m256i dw = k == 0 ? _mm256_unpacklo_epi8(d, zero) : _mm256_unpackhi_epi8(d, zero);
      const __m256i a = _mm256_shuffle_epi8(sw, alpha_word);
      if (rgba_order) {
        const __m256i keep = _mm256_sub_epi16(_mm256_sub_epi16(c256, a), alpha_one);
        sw = _mm256_blendv_epi8(sw, c256, alpha_lanes);
        halves[k] = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dw, keep), _mm256_mullo_epi16(sw, a)), 8);
      } else {
        sw = _mm256_blendv_epi8(sw, c255, alpha_lanes);
        halves[k] = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(sw, a), 8),
                                     _mm256_srli_epi16(_mm256_mullo_epi16(dw, _mm256_sub_epi16(c255, a)), 8));
      }
    }
    __m256i mixed = _mm256_packus_epi16(halves[0], halves[1]);
    mixed = _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, s, solid), d, clear);
    if (whole)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), mixed);
    else
      _mm256_maskstore_epi32(to, in_row, mixed);
  }
}

__attribute__((target("avx2"))) void copy_without_alpha_avx2(const Uint32* src, Uint32* dst, int n) {
  const __m256i colour = _mm256_set1_epi32(0x00ffffff);
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), colour));
  copy_without_alpha(src + i, dst + i, n - i);
}

__attribute__((target("avx2"))) void copy_swapped_avx2(const Uint32* src, Uint32* dst, int n) {
  const __m256i green_alpha = _mm256_set1_epi32(static_cast<int>(0xff00ff00u));
  const __m256i red_blue = _mm256_set1_epi32(0x00ff00ff);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i rb = _mm256_and_si256(s, red_blue);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_or_si256(_mm256_and_si256(s, green_alpha),
                                        _mm256_or_si256(_mm256_srli_epi32(rb, 16), _mm256_slli_epi32(rb, 16))));
  }
  copy_swapped(src + i, dst + i, n - i);
}

bool avx2_present() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#else
bool avx2_present() { return false; }
#endif

// Whether the eight-pixel copies run: on a processor that has them, unless narrowed.
bool& wide_copies() {
  static bool on = avx2_present();
  return on;
}

}  // namespace

bool PixelCopy::handles(Uint32 src_format, Uint32 dst_format, bool blend) {
  if (!window_like(dst_format)) return false;
  return src_format == SDL_PIXELFORMAT_ARGB8888 || (blend && src_format == SDL_PIXELFORMAT_ABGR8888);
}

bool PixelCopy::use_wide(bool wide) {
  wide_copies() = wide && avx2_present();
  return wide_copies();
}

void PixelCopy::row(const Uint32* src, Uint32* dst, int n, Uint32 src_format, Uint32 dst_format, bool blend) {
  if (n <= 0) return;
#if defined(KC_PIXEL_AVX2)
  if (wide_copies()) {
    if (blend)
      blend_rows_avx2(src, dst, n, src_format == SDL_PIXELFORMAT_ABGR8888);
    else if (dst_format == src_format)
      std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(Uint32));
    else
      copy_without_alpha_avx2(src, dst, n);
    return;
  }
#endif
  if (blend)
    blend_rows(src, dst, n, src_format == SDL_PIXELFORMAT_ABGR8888);
  else if (dst_format == src_format)
    std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(Uint32));
  else
    copy_without_alpha(src, dst, n);
}

void PixelCopy::opaque_row(const Uint32* src, Uint32* dst, int n, Uint32 src_format) {
  if (n <= 0) return;
  if (src_format != SDL_PIXELFORMAT_ABGR8888) {
    std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(Uint32));
    return;
  }
#if defined(KC_PIXEL_AVX2)
  if (wide_copies()) {
    copy_swapped_avx2(src, dst, n);
    return;
  }
#endif
  copy_swapped(src, dst, n);
}

}  // namespace eng
