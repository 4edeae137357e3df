#include "platform/sdl/frame_scale.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace frame_scale {

namespace {

uint32_t* out_row(uint8_t* out, ptrdiff_t out_pitch, ptrdiff_t row) {
  return reinterpret_cast<uint32_t*>(out + row * out_pitch);
}

// The first output row of a frame row in plain code, from source column `from` on.
void plain_line(const uint8_t* source, int from, int width, const uint32_t* colours, int factor, uint32_t* line) {
  for (int x = from; x < width; ++x) {
    const uint32_t c = colours[source[x]];
    uint32_t* square = line + static_cast<ptrdiff_t>(x) * factor;
    for (int k = 0; k < factor; ++k) square[k] = c;
  }
}

// The other factor - 1 output rows of a frame row are copies of its first.
void repeat_line(uint8_t* out, ptrdiff_t out_pitch, ptrdiff_t first, int factor, int width) {
  const size_t bytes = static_cast<size_t>(width) * factor * 4;
  for (int k = 1; k < factor; ++k) std::memcpy(out + (first + k) * out_pitch, out + first * out_pitch, bytes);
}

void plain_rows(const uint8_t* frame, ptrdiff_t frame_pitch, int width, int first_row, int end_row,
                const uint32_t* colours, int factor, uint8_t* out, ptrdiff_t out_pitch) {
  for (int y = first_row; y < end_row; ++y) {
    const ptrdiff_t first = static_cast<ptrdiff_t>(y) * factor;
    plain_line(frame + y * frame_pitch, 0, width, colours, factor, out_row(out, out_pitch, first));
    repeat_line(out, out_pitch, first, factor, width);
  }
}

#if defined(__x86_64__)

void sse2_rows(const uint8_t* frame, ptrdiff_t frame_pitch, int width, int first_row, int end_row,
               const uint32_t* colours, int factor, uint8_t* out, ptrdiff_t out_pitch) {
  if (factor != 1 && factor != 2 && factor != 4) {
    plain_rows(frame, frame_pitch, width, first_row, end_row, colours, factor, out, out_pitch);
    return;
  }
  const int whole = width & ~3;
  for (int y = first_row; y < end_row; ++y) {
    const uint8_t* s = frame + y * frame_pitch;
    const ptrdiff_t first = static_cast<ptrdiff_t>(y) * factor;
    uint32_t* line = out_row(out, out_pitch, first);
    for (int x = 0; x < whole; x += 4) {
      const __m128i c = _mm_setr_epi32(static_cast<int>(colours[s[x]]), static_cast<int>(colours[s[x + 1]]),
                                       static_cast<int>(colours[s[x + 2]]), static_cast<int>(colours[s[x + 3]]));
      __m128i* to = reinterpret_cast<__m128i*>(line + static_cast<ptrdiff_t>(x) * factor);
      if (factor == 1) {
        _mm_storeu_si128(to, c);
      } else if (factor == 2) {
        _mm_storeu_si128(to, _mm_unpacklo_epi32(c, c));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi32(c, c));
      } else {
        _mm_storeu_si128(to, _mm_shuffle_epi32(c, 0x00));
        _mm_storeu_si128(to + 1, _mm_shuffle_epi32(c, 0x55));
        _mm_storeu_si128(to + 2, _mm_shuffle_epi32(c, 0xAA));
        _mm_storeu_si128(to + 3, _mm_shuffle_epi32(c, 0xFF));
      }
    }
    plain_line(s, whole, width, colours, factor, line);
    repeat_line(out, out_pitch, first, factor, width);
  }
}

// Factors above this take the plain form: the permutations are kept on the stack.
constexpr int AVX2_MAX_FACTOR = 64;

// Eight looked-up pixels become `factor` vectors of output, vector k lane l holding pixel
// (8k + l) / factor, and each vector is stored into all `factor` output rows of the square.
__attribute__((target("avx2"))) void avx2_rows(const uint8_t* frame, ptrdiff_t frame_pitch, int width, int first_row,
                                               int end_row, const uint32_t* colours, int factor, uint8_t* out,
                                               ptrdiff_t out_pitch) {
  if (factor > AVX2_MAX_FACTOR) {
    plain_rows(frame, frame_pitch, width, first_row, end_row, colours, factor, out, out_pitch);
    return;
  }
  __m256i spread[AVX2_MAX_FACTOR];
  for (int k = 0; k < factor; ++k) {
    alignas(32) int32_t lanes[8];
    for (int l = 0; l < 8; ++l) lanes[l] = (8 * k + l) / factor;
    spread[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
  }
  const int whole = width & ~7;
  const int* table = reinterpret_cast<const int*>(colours);
  for (int y = first_row; y < end_row; ++y) {
    const uint8_t* s = frame + y * frame_pitch;
    const ptrdiff_t first = static_cast<ptrdiff_t>(y) * factor;
    uint8_t* square_row = out + first * out_pitch;
    for (int x = 0; x < whole; x += 8) {
      const __m256i c = _mm256_setr_epi32(table[s[x]], table[s[x + 1]], table[s[x + 2]], table[s[x + 3]],
                                          table[s[x + 4]], table[s[x + 5]], table[s[x + 6]], table[s[x + 7]]);
      uint8_t* to = square_row + static_cast<ptrdiff_t>(x) * factor * 4;
      if (factor == 1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), c);
        continue;
      }
      for (int k = 0; k < factor; ++k) {
        const __m256i v = _mm256_permutevar8x32_epi32(c, spread[k]);
        uint8_t* at = to + 32 * k;
        for (int r = 0; r < factor; ++r) _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + r * out_pitch), v);
      }
    }
    if (whole < width) {
      // The last pixels: plain into the first row, then copied down beside the vector part.
      uint32_t* line = out_row(out, out_pitch, first);
      plain_line(s, whole, width, colours, factor, line);
      const size_t offset = static_cast<size_t>(whole) * factor * 4;
      const size_t bytes = static_cast<size_t>(width - whole) * factor * 4;
      for (int r = 1; r < factor; ++r) std::memcpy(square_row + r * out_pitch + offset, square_row + offset, bytes);
    }
  }
}

#endif

}  // namespace

int best_level() {
#if defined(__x86_64__)
  static const int level = __builtin_cpu_supports("avx2") ? LEVEL_AVX2 : LEVEL_SSE2;
  return level;
#else
  return LEVEL_PLAIN;
#endif
}

void scale_rows(const uint8_t* frame, ptrdiff_t frame_pitch, int width, int first_row, int end_row,
                const uint32_t colours[256], int factor, uint8_t* out, ptrdiff_t out_pitch, int level) {
  if (width <= 0 || first_row >= end_row || factor < 1) return;
#if defined(__x86_64__)
  if (level >= LEVEL_AVX2) {
    avx2_rows(frame, frame_pitch, width, first_row, end_row, colours, factor, out, out_pitch);
    return;
  }
  if (level >= LEVEL_SSE2) {
    sse2_rows(frame, frame_pitch, width, first_row, end_row, colours, factor, out, out_pitch);
    return;
  }
#else
  (void)level;
#endif
  plain_rows(frame, frame_pitch, width, first_row, end_row, colours, factor, out, out_pitch);
}

void fit_frame(const uint8_t* frame, ptrdiff_t frame_pitch, int width, int height, const uint32_t colours[256],
               uint8_t* out, ptrdiff_t out_pitch, int out_width, int out_height) {
  // Each output pixel takes the frame pixel under its centre, as GL's nearest sampling does.
  for (int y = 0; y < out_height; ++y) {
    const uint8_t* s =
        frame + static_cast<ptrdiff_t>((2 * int64_t{y} + 1) * height / (2 * int64_t{out_height})) * frame_pitch;
    uint32_t* line = out_row(out, out_pitch, y);
    for (int x = 0; x < out_width; ++x) line[x] = colours[s[(2 * int64_t{x} + 1) * width / (2 * int64_t{out_width})]];
  }
}

}  // namespace frame_scale
