// Faster forms of the rotated blit. Each gives exactly the pixels of rotate_plain; the tests
// compare them over every angle, several sizes, offsets and keys.
#include <algorithm>
#include <cstdlib>

#include "engine/draw/draw.h"
#include "engine/draw/rotate_paths.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rotate_detail {

namespace {

inline int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

// --- Right angles ---------------------------------------------------------------------------
// With sin 0 (or cos 0) the sample column depends only on i (or j) and the row only on j (or
// i), so the source offset of pixel (i, j) is along_i[i] + along_j[j].

constexpr int MAX_I = 320, MAX_J = 240;

struct Maps {
  int32_t along_i[MAX_I], along_j[MAX_J];
  int64_t ia, iz, ja, jz;  // valid local columns ia <= i < iz and rows ja <= j < jz
  bool rows_follow_j;      // sin 0: a destination row reads one source row
};

// The local range where 0 <= sample < size. The sample is monotonic along the range, so the
// valid places are one run.
template <class Sample, class Store>
void valid_run(int64_t n, int64_t size, Sample sample, Store store, int64_t& first, int64_t& end) {
  first = n, end = 0;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t s = sample(k);
    if (s < 0 || s >= size) continue;
    store(k, s);
    if (first == n) first = k;
    end = k + 1;
  }
  if (first == n) first = end = 0;
}

int build_maps(const RotateJob& r, Maps& m) {
  const int64_t ni = r.i_end - r.i_begin, nj = r.j_end - r.j_begin;
  if (ni > MAX_I || nj > MAX_J) return 0;
  const int64_t pitch = r.source_pitch;
  m.rows_follow_j = r.sin_a == 0;
  const int64_t i0 = r.i_begin, j0 = r.j_begin;
  if (m.rows_follow_j) {
    valid_run(
        ni, r.sw, [&](int64_t k) { return r.u(i0 + k, j0) / 360 - r.ox; },
        [&](int64_t k, int64_t s) { m.along_i[k] = static_cast<int32_t>(s); }, m.ia, m.iz);
    valid_run(
        nj, r.sh, [&](int64_t k) { return r.v(i0, j0 + k) / 360 - r.oy; },
        [&](int64_t k, int64_t s) { m.along_j[k] = static_cast<int32_t>(s * pitch); }, m.ja, m.jz);
  } else {
    valid_run(
        ni, r.sh, [&](int64_t k) { return r.v(i0 + k, j0) / 360 - r.oy; },
        [&](int64_t k, int64_t s) { m.along_i[k] = static_cast<int32_t>(s * pitch); }, m.ia, m.iz);
    valid_run(
        nj, r.sw, [&](int64_t k) { return r.u(i0, j0 + k) / 360 - r.ox; },
        [&](int64_t k, int64_t s) { m.along_j[k] = static_cast<int32_t>(s); }, m.ja, m.jz);
  }
  return 1;
}

inline void copy_pixel(uint8_t* to, uint8_t p, int key) {
  if (p != key) *to = p;
}

void scalar_rows(const RotateJob& r, const Maps& m, int64_t j_from, int64_t j_to, int64_t i_from, int64_t i_to) {
  for (int64_t j = j_from; j < j_to; ++j) {
    const uint8_t* from = r.source + m.along_j[j];
    uint8_t* to = r.target + j * r.target_pitch;
    if (r.key < 0)
      for (int64_t i = i_from; i < i_to; ++i) to[i] = from[m.along_i[i]];
    else
      for (int64_t i = i_from; i < i_to; ++i) copy_pixel(to + i, from[m.along_i[i]], r.key);
  }
}

// Starts of 16-wide blocks covering first..end, the last one moved back to end at `end`.
// Writing a pixel twice gives the same result, so the overlap does no harm.
template <class Block>
void blocks_of_16(int64_t first, int64_t end, Block block) {
  for (int64_t k = first; k < end; k += 16) block(k + 16 <= end ? k : end - 16);
}

// A 16-byte window of source columns that holds every one of `columns` and stays inside the
// source rows' memory; its start relative to sx1, or -1 << 40 when there is none.
constexpr int64_t NO_WINDOW = -(int64_t{1} << 40);
int64_t column_window(const RotateJob& r, const int32_t* columns) {
  const auto [lo, hi] = std::minmax_element(columns, columns + 16);
  int64_t start = *lo;
  if (r.source_x + start + 16 > r.source_pitch) start = r.source_pitch - 16 - r.source_x;
  if (r.source_x + start < 0 || *hi - start > 15 || *lo < start) return NO_WINDOW;
  return start;
}

#if defined(__x86_64__)

inline __m128i keep_keyed(__m128i fresh, __m128i old, __m128i key) {
  const __m128i keyed = _mm_cmpeq_epi8(fresh, key);
  return _mm_or_si128(_mm_and_si128(keyed, old), _mm_andnot_si128(keyed, fresh));
}

// Sin 0: each 16-pixel block of a row is one shuffle of one 16-byte load.
__attribute__((target("ssse3"))) void rows_by_shuffle(const RotateJob& r, const Maps& m) {
  struct Block {
    int64_t at, window;
    __m128i order;
  };
  Block blocks[MAX_I / 16 + 2];
  int count = 0;
  bool all_fast = true;
  blocks_of_16(m.ia, m.iz, [&](int64_t k) {
    Block& b = blocks[count++];
    b.at = k;
    b.window = column_window(r, m.along_i + k);
    if (b.window == NO_WINDOW) {
      all_fast = false;
      return;
    }
    alignas(16) uint8_t order[16];
    for (int n = 0; n < 16; ++n) order[n] = static_cast<uint8_t>(m.along_i[k + n] - b.window);
    b.order = _mm_load_si128(reinterpret_cast<const __m128i*>(order));
  });
  if (!all_fast) {
    scalar_rows(r, m, m.ja, m.jz, m.ia, m.iz);
    return;
  }
  const __m128i key = _mm_set1_epi8(static_cast<char>(r.key));
  for (int64_t j = m.ja; j < m.jz; ++j) {
    const uint8_t* from = r.source + m.along_j[j];
    uint8_t* to = r.target + j * r.target_pitch;
    for (int n = 0; n < count; ++n) {
      const Block& b = blocks[n];
      __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + b.window)), b.order);
      __m128i* out = reinterpret_cast<__m128i*>(to + b.at);
      if (r.key >= 0) v = keep_keyed(v, _mm_loadu_si128(out), key);
      _mm_storeu_si128(out, v);
    }
  }
}

// out[m] = byte m of each of in[0..15].
inline void transpose_16x16(const __m128i in[16], __m128i out[16]) {
  __m128i a[16], b[16];
  for (int p = 0; p < 8; ++p) {
    a[p] = _mm_unpacklo_epi8(in[2 * p], in[2 * p + 1]);
    a[p + 8] = _mm_unpackhi_epi8(in[2 * p], in[2 * p + 1]);
  }
  for (int h = 0; h < 2; ++h)
    for (int q = 0; q < 4; ++q) {
      b[h * 8 + q] = _mm_unpacklo_epi16(a[h * 8 + 2 * q], a[h * 8 + 2 * q + 1]);
      b[h * 8 + 4 + q] = _mm_unpackhi_epi16(a[h * 8 + 2 * q], a[h * 8 + 2 * q + 1]);
    }
  for (int c = 0; c < 16; c += 4) {
    const __m128i lo_top = _mm_unpacklo_epi32(b[c], b[c + 1]), hi_top = _mm_unpackhi_epi32(b[c], b[c + 1]);
    const __m128i lo_bottom = _mm_unpacklo_epi32(b[c + 2], b[c + 3]), hi_bottom = _mm_unpackhi_epi32(b[c + 2], b[c + 3]);
    out[c] = _mm_unpacklo_epi64(lo_top, lo_bottom);
    out[c + 1] = _mm_unpackhi_epi64(lo_top, lo_bottom);
    out[c + 2] = _mm_unpacklo_epi64(hi_top, hi_bottom);
    out[c + 3] = _mm_unpackhi_epi64(hi_top, hi_bottom);
  }
}

// Cos 0: a destination row reads a source column. 16 x 16 tiles: 16 row loads, a transpose,
// and each destination row picks its column out of the transposed tile.
void columns_by_transpose(const RotateJob& r, const Maps& m) {
  if (m.iz - m.ia < 16) {
    scalar_rows(r, m, m.ja, m.jz, m.ia, m.iz);
    return;
  }
  const __m128i key = _mm_set1_epi8(static_cast<char>(r.key));
  int64_t done_to = m.ja;  // rows before this are drawn
  blocks_of_16(m.ja, m.jz, [&](int64_t jb) {
    const int64_t window = column_window(r, m.along_j + jb);
    if (window == NO_WINDOW) {
      scalar_rows(r, m, std::max(jb, done_to), jb + 16, m.ia, m.iz);
      done_to = jb + 16;
      return;
    }
    blocks_of_16(m.ia, m.iz, [&](int64_t ib) {
      __m128i rows[16], columns[16];
      for (int k = 0; k < 16; ++k)
        rows[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.source + m.along_i[ib + k] + window));
      transpose_16x16(rows, columns);
      for (int n = 0; n < 16; ++n) {
        __m128i v = columns[m.along_j[jb + n] - window];
        __m128i* out = reinterpret_cast<__m128i*>(r.target + (jb + n) * r.target_pitch + ib);
        if (r.key >= 0) v = keep_keyed(v, _mm_loadu_si128(out), key);
        _mm_storeu_si128(out, v);
      }
    });
    done_to = jb + 16;
  });
}

#endif

// --- Any angle ------------------------------------------------------------------------------
// The position of pixel (i, j), row and column counted from the first visible one, is
// U = P[i] - R[j] with P[i] = U(first) + i cos and R[j] = j sin. With P = 360 pq + pr and
// R = 360 kr + rr (0 <= pr, rr < 360), floor(U / 360) = pq - kr - (pr < rr), and U is a
// multiple of 360 exactly when pr = rr; truncation adds 1 to a negative floor otherwise.
// V is the same with Q[i] = V(first) + i sin and S[j] = -j cos. Per column the four parts fit
// 16 bits, so 16 pixels go through each vector operation.

typedef int16_t i16x16 __attribute__((vector_size(32)));
typedef int16_t i16x8 __attribute__((vector_size(16)));
typedef int32_t i32x8 __attribute__((vector_size(32)));

constexpr int64_t POSITION_LIMIT = int64_t{1} << 22;  // |U|, |V|: quotients stay within 11651
constexpr int64_t OFFSET_LIMIT = 4096;
constexpr int16_t PADDING = -20000;  // a column past the visible ones: never a valid sample

struct alignas(32) Columns {
  int16_t pq[MAX_I + 16], pr[MAX_I + 16], qq[MAX_I + 16], qr[MAX_I + 16];
  int32_t offset[MAX_I + 16];
};

int build_columns(const RotateJob& r, Columns& c) {
  const int64_t ni = r.i_end - r.i_begin, nj = r.j_end - r.j_begin;
  if (ni > MAX_I || nj > MAX_J) return 0;
  if (std::abs(r.cos_a) > 360 || std::abs(r.sin_a) > 360 || std::abs(r.ox) >= OFFSET_LIMIT ||
      std::abs(r.oy) >= OFFSET_LIMIT || r.sw > OFFSET_LIMIT || r.sh > OFFSET_LIMIT)
    return 0;
  for (int64_t i : {r.i_begin, r.i_end - 1})
    for (int64_t j : {r.j_begin, r.j_end - 1})
      if (std::abs(r.u(i, j)) >= POSITION_LIMIT || std::abs(r.v(i, j)) >= POSITION_LIMIT) return 0;
  const int64_t u0 = r.u(r.i_begin, r.j_begin), v0 = r.v(r.i_begin, r.j_begin);
  for (int64_t k = 0; k < MAX_I + 16; ++k) {
    if (k >= ni) {
      c.pq[k] = c.qq[k] = PADDING;
      c.pr[k] = c.qr[k] = 0;
      continue;
    }
    const int64_t p = u0 + k * r.cos_a, q = v0 + k * r.sin_a;
    const int64_t pq = floor_div(p, 360), qq = floor_div(q, 360);
    c.pq[k] = static_cast<int16_t>(pq - r.ox);
    c.pr[k] = static_cast<int16_t>(p - 360 * pq);
    c.qq[k] = static_cast<int16_t>(qq - r.oy);
    c.qr[k] = static_cast<int16_t>(q - 360 * qq);
  }
  return 1;
}

template <bool Keyed>
__attribute__((always_inline)) inline void general_rows(const RotateJob& r, Columns& c) {
  const int64_t ni = r.i_end - r.i_begin, nj = r.j_end - r.j_begin;
  const int chunks = static_cast<int>((ni + 15) / 16);
  const i16x16 zero = {}, ones = zero + 1;
  const i16x16 sw = zero + static_cast<int16_t>(r.sw), sh = zero + static_cast<int16_t>(r.sh);
  const i16x16 neg_ox = zero - static_cast<int16_t>(r.ox), neg_oy = zero - static_cast<int16_t>(r.oy);
  const i16x16 lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const i32x8 pitch = i32x8{} + static_cast<int32_t>(r.source_pitch);
  for (int64_t j = 0; j < nj; ++j) {
    const int64_t rv = j * r.sin_a, sv = -j * r.cos_a;
    const int64_t kr = floor_div(rv, 360), ks = floor_div(sv, 360);
    const i16x16 k_u = zero + static_cast<int16_t>(kr), r_u = zero + static_cast<int16_t>(rv - 360 * kr);
    const i16x16 k_v = zero + static_cast<int16_t>(ks), r_v = zero + static_cast<int16_t>(sv - 360 * ks);
    i16x16 first = zero + 32767, last = zero - 1;
    for (int n = 0; n < chunks; ++n) {
      const int at = n * 16;
      i16x16 pq, pr, qq, qr;
      __builtin_memcpy(&pq, c.pq + at, sizeof pq);
      __builtin_memcpy(&pr, c.pr + at, sizeof pr);
      __builtin_memcpy(&qq, c.qq + at, sizeof qq);
      __builtin_memcpy(&qr, c.qr + at, sizeof qr);
      // Comparisons give -1 for true.
      i16x16 su = pq - k_u + (pr < r_u);
      su += ones & ((su < neg_ox) & (pr != r_u));
      i16x16 sv_ = qq - k_v + (qr < r_v);
      sv_ += ones & ((sv_ < neg_oy) & (qr != r_v));
      const i16x16 valid = (su >= zero) & (su < sw) & (sv_ >= zero) & (sv_ < sh);
      const i16x16 index = lanes + static_cast<int16_t>(at);
      const i16x16 as_first = valid ? index : zero + 32767, as_last = valid ? index : zero - 1;
      first = as_first < first ? as_first : first;
      last = as_last > last ? as_last : last;
      const i16x8 su_lo = __builtin_shufflevector(su, su, 0, 1, 2, 3, 4, 5, 6, 7);
      const i16x8 su_hi = __builtin_shufflevector(su, su, 8, 9, 10, 11, 12, 13, 14, 15);
      const i16x8 sv_lo = __builtin_shufflevector(sv_, sv_, 0, 1, 2, 3, 4, 5, 6, 7);
      const i16x8 sv_hi = __builtin_shufflevector(sv_, sv_, 8, 9, 10, 11, 12, 13, 14, 15);
      const i32x8 off_lo = __builtin_convertvector(sv_lo, i32x8) * pitch + __builtin_convertvector(su_lo, i32x8);
      const i32x8 off_hi = __builtin_convertvector(sv_hi, i32x8) * pitch + __builtin_convertvector(su_hi, i32x8);
      __builtin_memcpy(c.offset + at, &off_lo, sizeof off_lo);
      __builtin_memcpy(c.offset + at + 8, &off_hi, sizeof off_hi);
    }
    int lo = 32767, hi = -1;
    for (int k = 0; k < 16; ++k) {
      lo = std::min<int>(lo, first[k]);
      hi = std::max<int>(hi, last[k]);
    }
    // Along a row both samples move monotonically, so the valid pixels are lo..hi, all of them.
    uint8_t* to = r.target + j * r.target_pitch;
    const uint8_t* from = r.source;
    const int32_t* offset = c.offset;
    if (Keyed) {
      const uint8_t key = static_cast<uint8_t>(r.key);
      for (int i = lo; i <= hi; ++i) {
        const uint8_t p = from[offset[i]];
        const uint8_t old = to[i];
        to[i] = p == key ? old : p;
      }
    } else {
      for (int i = lo; i <= hi; ++i) to[i] = from[offset[i]];
    }
  }
}

void general_baseline(const RotateJob& r, Columns& c) {
  if (r.key >= 0) general_rows<true>(r, c);
  else general_rows<false>(r, c);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void general_avx2(const RotateJob& r, Columns& c) {
  if (r.key >= 0) general_rows<true>(r, c);
  else general_rows<false>(r, c);
}
#endif

}  // namespace

int rotate_right_angle(const RotateJob& r, int fast_paths) {
  if (r.sin_a != 0 && r.cos_a != 0) return 0;
  Maps m;
  if (!build_maps(r, m)) return 0;
  if (m.ia >= m.iz || m.ja >= m.jz) return 1;
#if defined(__x86_64__)
  if (m.rows_follow_j && fast_paths >= FAST_SSSE3 && m.iz - m.ia >= 16 && r.source_pitch >= 16) {
    rows_by_shuffle(r, m);
    return 1;
  }
  if (!m.rows_follow_j && fast_paths >= FAST_SSE2 && r.source_pitch >= 16) {
    columns_by_transpose(r, m);
    return 1;
  }
#endif
  scalar_rows(r, m, m.ja, m.jz, m.ia, m.iz);
  return 1;
}

int rotate_general(const RotateJob& r, int fast_paths) {
  static Columns columns;  // 3 KB; kept out of the stack frame
  if (!build_columns(r, columns)) return 0;
#if defined(__x86_64__)
  if (fast_paths >= FAST_AVX2) {
    general_avx2(r, columns);
    return 1;
  }
#endif
  general_baseline(r, columns);
  return 1;
}

}  // namespace rotate_detail
