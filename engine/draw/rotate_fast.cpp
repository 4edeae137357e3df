// Faster forms of the rotated blit. Each gives exactly the pixels of rotate_plain; the tests
// compare them with it on random calls over the whole range of the arguments.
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

#define VX_AVX2 __attribute__((target("avx2")))

// The unpack steps of the 16 x 16 byte transpose, in E-byte elements: the low (or high) halves
// of a and b interleaved, in each 16-byte lane. One overload per vector width, so that the
// transpose is written once; as intrinsics because the same steps written as generic vector
// shuffles compiled to the same unpacks with more spills, 15% slower at 90 degrees. Vectors go
// by reference: an AVX2 vector passed by value would tie these helpers to a calling convention
// they never use.
template <int E, bool High>
__attribute__((always_inline)) inline void interleave(const __m128i& a, const __m128i& b, __m128i& out) {
  if constexpr (E == 1) out = High ? _mm_unpackhi_epi8(a, b) : _mm_unpacklo_epi8(a, b);
  if constexpr (E == 2) out = High ? _mm_unpackhi_epi16(a, b) : _mm_unpacklo_epi16(a, b);
  if constexpr (E == 4) out = High ? _mm_unpackhi_epi32(a, b) : _mm_unpacklo_epi32(a, b);
  if constexpr (E == 8) out = High ? _mm_unpackhi_epi64(a, b) : _mm_unpacklo_epi64(a, b);
}

// Not always_inline: the transpose below has no AVX2 target of its own, and an always_inline
// AVX2 callee inside it is refused before it reaches its AVX2 caller. Once the transpose is
// inlined there, these one-instruction bodies are inlined like any small function.
template <int E, bool High>
VX_AVX2 inline void interleave(const __m256i& a, const __m256i& b, __m256i& out) {
  if constexpr (E == 1) out = High ? _mm256_unpackhi_epi8(a, b) : _mm256_unpacklo_epi8(a, b);
  if constexpr (E == 2) out = High ? _mm256_unpackhi_epi16(a, b) : _mm256_unpacklo_epi16(a, b);
  if constexpr (E == 4) out = High ? _mm256_unpackhi_epi32(a, b) : _mm256_unpacklo_epi32(a, b);
  if constexpr (E == 8) out = High ? _mm256_unpackhi_epi64(a, b) : _mm256_unpacklo_epi64(a, b);
}

// out[m] = byte m of each of in[0..15], in each 16-byte lane.
template <class V>
__attribute__((always_inline)) inline void transpose_16x16(const V in[16], V out[16]) {
  V a[16], b[16];
#pragma GCC unroll 8
  for (int p = 0; p < 8; ++p) {
    interleave<1, false>(in[2 * p], in[2 * p + 1], a[p]);
    interleave<1, true>(in[2 * p], in[2 * p + 1], a[p + 8]);
  }
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h)
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
      interleave<2, false>(a[h * 8 + 2 * q], a[h * 8 + 2 * q + 1], b[h * 8 + q]);
      interleave<2, true>(a[h * 8 + 2 * q], a[h * 8 + 2 * q + 1], b[h * 8 + 4 + q]);
    }
#pragma GCC unroll 4
  for (int c = 0; c < 16; c += 4) {
    V lo_top, hi_top, lo_bottom, hi_bottom;
    interleave<4, false>(b[c], b[c + 1], lo_top);
    interleave<4, true>(b[c], b[c + 1], hi_top);
    interleave<4, false>(b[c + 2], b[c + 3], lo_bottom);
    interleave<4, true>(b[c + 2], b[c + 3], hi_bottom);
    interleave<8, false>(lo_top, lo_bottom, out[c]);
    interleave<8, true>(lo_top, lo_bottom, out[c + 1]);
    interleave<8, false>(hi_top, hi_bottom, out[c + 2]);
    interleave<8, true>(hi_top, hi_bottom, out[c + 3]);
  }
}

// Cos 0: a destination row reads a source column. 16 x 16 tiles: 16 row loads, a transpose,
// and each destination row picks its column out of the transposed tile.
void columns_by_transpose(const RotateJob& r, const Maps& m) {
  // A tile is 16 rows of the source by 16 of the destination: fewer on either axis and the
  // blocks would reach outside the valid runs, where the maps hold nothing.
  if (m.iz - m.ia < 16 || m.jz - m.ja < 16) {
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
#pragma GCC unroll 16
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

// The same two with 32 destination pixels per vector operation.

VX_AVX2 inline __m256i keep_keyed_256(__m256i fresh, __m256i old, __m256i key) {
  return _mm256_blendv_epi8(fresh, old, _mm256_cmpeq_epi8(fresh, key));
}

VX_AVX2 inline __m256i load_two(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

VX_AVX2 void rows_by_shuffle_avx2(const RotateJob& r, const Maps& m) {
  struct Block {
    int64_t at, low, high;
    __m256i order;
  };
  Block blocks[MAX_I / 32 + 2];
  int count = 0;
  for (int64_t k = m.ia; k < m.iz; k += 32) {
    Block& b = blocks[count++];
    b.at = k + 32 <= m.iz ? k : m.iz - 32;
    b.low = column_window(r, m.along_i + b.at);
    b.high = column_window(r, m.along_i + b.at + 16);
    if (b.low == NO_WINDOW || b.high == NO_WINDOW) {
      rows_by_shuffle(r, m);
      return;
    }
    alignas(32) uint8_t order[32];
    for (int n = 0; n < 16; ++n) {
      order[n] = static_cast<uint8_t>(m.along_i[b.at + n] - b.low);
      order[16 + n] = static_cast<uint8_t>(m.along_i[b.at + 16 + n] - b.high);
    }
    b.order = _mm256_load_si256(reinterpret_cast<const __m256i*>(order));
  }
  const __m256i key = _mm256_set1_epi8(static_cast<char>(r.key));
  for (int64_t j = m.ja; j < m.jz; ++j) {
    const uint8_t* from = r.source + m.along_j[j];
    uint8_t* to = r.target + j * r.target_pitch;
    for (int n = 0; n < count; ++n) {
      const Block& b = blocks[n];
      __m256i v = _mm256_shuffle_epi8(load_two(from + b.low, from + b.high), b.order);
      __m256i* out = reinterpret_cast<__m256i*>(to + b.at);
      if (r.key >= 0) v = keep_keyed_256(v, _mm256_loadu_si256(out), key);
      _mm256_storeu_si256(out, v);
    }
  }
}

// How the 16 rows of a block pick their transposed column: in order, in reverse, or any.
enum Picking { PICK_ANY, PICK_UP, PICK_DOWN };

template <Picking Pick>
VX_AVX2 __attribute__((always_inline)) inline void transposed_tile(const RotateJob& r, const Maps& m, int64_t jb, int64_t ib, int64_t window, __m256i key) {
  __m256i rows[16], columns[16];
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k)
    rows[k] = load_two(r.source + m.along_i[ib + k] + window, r.source + m.along_i[ib + 16 + k] + window);
  transpose_16x16(rows, columns);  // two transposes, one in each 16-byte lane
#pragma GCC unroll 16
  for (int n = 0; n < 16; ++n) {
    __m256i v = Pick == PICK_UP ? columns[n] : Pick == PICK_DOWN ? columns[15 - n] : columns[m.along_j[jb + n] - window];
    __m256i* out = reinterpret_cast<__m256i*>(r.target + (jb + n) * r.target_pitch + ib);
    if (r.key >= 0) v = keep_keyed_256(v, _mm256_loadu_si256(out), key);
    _mm256_storeu_si256(out, v);
  }
}

VX_AVX2 void columns_by_transpose_avx2(const RotateJob& r, const Maps& m) {
  if (m.iz - m.ia < 32 || m.jz - m.ja < 16) {
    columns_by_transpose(r, m);
    return;
  }
  const __m256i key = _mm256_set1_epi8(static_cast<char>(r.key));
  int64_t done_to = m.ja;  // rows before this are drawn
  for (int64_t k = m.ja; k < m.jz; k += 16) {
    const int64_t jb = k + 16 <= m.jz ? k : m.jz - 16;
    const int64_t window = column_window(r, m.along_j + jb);
    if (window == NO_WINDOW) {
      scalar_rows(r, m, std::max(jb, done_to), jb + 16, m.ia, m.iz);
      done_to = jb + 16;
      continue;
    }
    done_to = jb + 16;
    bool up = true, down = true;
    for (int n = 0; n < 16; ++n) {
      up &= m.along_j[jb + n] - window == n;
      down &= m.along_j[jb + n] - window == 15 - n;
    }
    for (int64_t q = m.ia; q < m.iz; q += 32) {
      const int64_t ib = q + 32 <= m.iz ? q : m.iz - 32;
      if (up) transposed_tile<PICK_UP>(r, m, jb, ib, window, key);
      else if (down) transposed_tile<PICK_DOWN>(r, m, jb, ib, window, key);
      else transposed_tile<PICK_ANY>(r, m, jb, ib, window, key);
    }
  }
}

#endif

// --- Any angle ------------------------------------------------------------------------------
// Columns i and rows j are counted from the first visible pixel. The position is
// U = P[i] - j sin with P[i] = U(first) + i cos, and V = Q[i] + j cos with Q[i] = V(first) + i sin.
//
// Which pixels of a row sample the source: su = trunc(U / 360) - ox lies in 0..sw-1 exactly when
// U lies in a fixed range, so along a row (U linear in i) the valid columns are one run, found
// with exact floor divisions that step from row to row. The run is cut where U or V changes
// sign: there truncation is floor((U + 359) / 360) for U < 0 and floor(U / 360) otherwise.
//
// The sample of a piece with bias b: with P = 360 pq + pr and j sin - b = 360 k + r
// (0 <= pr, r < 360), floor((U + b) / 360) = pq - k - (pr < r). So the source offset is a
// per-column base plus a per-row constant, less 1 where pr < r and less the pitch where the
// same holds for V: two comparisons and three additions per pixel, eight at a time.

typedef int32_t i32x8 __attribute__((vector_size(32)));

constexpr int64_t POSITION_LIMIT = int64_t{1} << 22;  // |U|, |V| over the visible pixels
constexpr int64_t OFFSET_LIMIT = 4096;

// floor(n / d) for d > 0 as n grows by a fixed step per row.
struct FloorStep {
  int64_t q, e, d, qs, rs;
  void start(int64_t n, int64_t step, int64_t divisor) {
    d = divisor;
    q = floor_div(n, d);
    e = n - q * d;
    qs = floor_div(step, d);
    rs = step - qs * d;
  }
  void next() {
    q += qs;
    e += rs;
    if (e >= d) e -= d, ++q;
  }
};

// Per row j the columns i with low <= A + j g + i a <= high, as first..end (end exclusive,
// neither clamped).
struct Span {
  bool none = false, flat = false;
  int64_t value = 0, g = 0, low = 0, high = 0;
  FloorStep first, last;
  void start(int64_t a0, int64_t gj, int64_t a, int64_t lo, int64_t hi) {
    none = lo > hi;
    flat = a == 0;
    value = a0, g = gj, low = lo, high = hi;
    if (none || flat) return;
    if (a > 0) {
      first.start(lo - a0 + a - 1, -gj, a);  // ceil((lo - A) / a)
      last.start(hi - a0, -gj, a);          // floor((hi - A) / a)
    } else {
      first.start(a0 - hi - a - 1, gj, -a);  // ceil((A - hi) / -a)
      last.start(a0 - lo, gj, -a);           // floor((A - lo) / -a)
    }
  }
  void columns(int64_t n, int64_t& from, int64_t& to) const {
    if (none) {
      from = to = 0;
    } else if (flat) {
      from = 0;
      to = value >= low && value <= high ? n : 0;
    } else {
      from = std::max<int64_t>(first.q, 0);
      to = std::min<int64_t>(last.q + 1, n);
    }
  }
  void next() {
    if (none) return;
    if (flat) value += g;
    else first.next(), last.next();
  }
};

struct alignas(32) Columns {
  int32_t base[MAX_I + 8], pr[MAX_I + 8], qr[MAX_I + 8], offset[MAX_I + 8];
};

// The range of U for which trunc(U / 360) lies in lowest..highest.
void quotient_range(int64_t lowest, int64_t highest, int64_t& low, int64_t& high) {
  low = lowest > 0 ? 360 * lowest : 360 * lowest - 359;
  high = highest >= 0 ? 360 * highest + 359 : 360 * highest;
}

struct General {
  int64_t ni, nj;
  Span u_negative, u_positive, v_negative, v_positive;
};

int prepare_general(const RotateJob& r, General& g, Columns& c) {
  g.ni = r.i_end - r.i_begin;
  g.nj = r.j_end - r.j_begin;
  if (g.ni > MAX_I || g.nj > MAX_J) return 0;
  if (std::abs(r.cos_a) > 360 || std::abs(r.sin_a) > 360 || std::abs(r.ox) >= OFFSET_LIMIT ||
      std::abs(r.oy) >= OFFSET_LIMIT || r.sw > OFFSET_LIMIT || r.sh > OFFSET_LIMIT || r.source_pitch > 8192)
    return 0;
  for (int64_t i : {r.i_begin, r.i_end - 1})
    for (int64_t j : {r.j_begin, r.j_end - 1})
      if (std::abs(r.u(i, j)) >= POSITION_LIMIT || std::abs(r.v(i, j)) >= POSITION_LIMIT) return 0;
  const int64_t u0 = r.u(r.i_begin, r.j_begin), v0 = r.v(r.i_begin, r.j_begin);
  for (int64_t k = 0; k < MAX_I + 8; ++k) {
    const int64_t p = u0 + std::min(k, g.ni - 1) * r.cos_a, q = v0 + std::min(k, g.ni - 1) * r.sin_a;
    const int64_t pq = floor_div(p, 360), qq = floor_div(q, 360);
    c.base[k] = static_cast<int32_t>((pq - r.ox) + (qq - r.oy) * r.source_pitch);
    c.pr[k] = static_cast<int32_t>(p - 360 * pq);
    c.qr[k] = static_cast<int32_t>(q - 360 * qq);
  }
  int64_t ulo, uhi, vlo, vhi;
  quotient_range(r.ox, r.ox + r.sw - 1, ulo, uhi);
  quotient_range(r.oy, r.oy + r.sh - 1, vlo, vhi);
  // U = u0 - j sin + i cos, V = v0 + j cos + i sin.
  g.u_negative.start(u0, -r.sin_a, r.cos_a, ulo, std::min<int64_t>(uhi, -1));
  g.u_positive.start(u0, -r.sin_a, r.cos_a, std::max<int64_t>(ulo, 0), uhi);
  g.v_negative.start(v0, r.cos_a, r.sin_a, vlo, std::min<int64_t>(vhi, -1));
  g.v_positive.start(v0, r.cos_a, r.sin_a, std::max<int64_t>(vlo, 0), vhi);
  return 1;
}

template <bool Keyed>
__attribute__((always_inline)) inline void general_rows(const RotateJob& r, General& g, Columns& c) {
  const i32x8 zero = {};
  const i32x8 neg_pitch = zero - static_cast<int32_t>(r.source_pitch);
  const uint8_t key = static_cast<uint8_t>(r.key);
  for (int64_t j = 0; j < g.nj; ++j) {
    uint8_t* to = r.target + j * r.target_pitch;
    const Span* u_spans[2] = {&g.u_negative, &g.u_positive};
    const Span* v_spans[2] = {&g.v_negative, &g.v_positive};
    for (int un = 0; un < 2; ++un) {
      int64_t ua, ub;
      u_spans[un]->columns(g.ni, ua, ub);
      if (ua >= ub) continue;
      for (int vn = 0; vn < 2; ++vn) {
        int64_t va, vb;
        v_spans[vn]->columns(g.ni, va, vb);
        const int lo = static_cast<int>(std::max(ua, va)), hi = static_cast<int>(std::min(ub, vb));
        if (lo >= hi) continue;
        // Row constants of this piece: U biased by 359 where negative, V likewise.
        const int64_t ru = j * r.sin_a - (un == 0 ? 359 : 0), rv = -j * r.cos_a - (vn == 0 ? 359 : 0);
        const int64_t ku = floor_div(ru, 360), kv = floor_div(rv, 360);
        const i32x8 row = zero + static_cast<int32_t>(-ku - kv * r.source_pitch);
        const i32x8 r_u = zero + static_cast<int32_t>(ru - 360 * ku), r_v = zero + static_cast<int32_t>(rv - 360 * kv);
        for (int i = lo; i < hi; i += 8) {
          i32x8 base, pr, qr;
          __builtin_memcpy(&base, c.base + i, sizeof base);
          __builtin_memcpy(&pr, c.pr + i, sizeof pr);
          __builtin_memcpy(&qr, c.qr + i, sizeof qr);
          // Comparisons give -1 for true.
          const i32x8 off = base + row + (pr < r_u) + ((qr < r_v) & neg_pitch);
          __builtin_memcpy(c.offset + i, &off, sizeof off);
        }
        const uint8_t* from = r.source;
        const int32_t* offset = c.offset;
        if (Keyed) {
#pragma GCC unroll 4
          for (int i = lo; i < hi; ++i) {
            const uint8_t p = from[offset[i]];
            const uint8_t old = to[i];
            to[i] = p == key ? old : p;
          }
        } else {
#pragma GCC unroll 4
          for (int i = lo; i < hi; ++i) to[i] = from[offset[i]];
        }
      }
    }
    g.u_negative.next();
    g.u_positive.next();
    g.v_negative.next();
    g.v_positive.next();
  }
}

void general_baseline(const RotateJob& r, General& g, Columns& c) {
  if (r.key >= 0) general_rows<true>(r, g, c);
  else general_rows<false>(r, g, c);
}

#if defined(__x86_64__)
VX_AVX2 void general_avx2(const RotateJob& r, General& g, Columns& c) {
  if (r.key >= 0) general_rows<true>(r, g, c);
  else general_rows<false>(r, g, c);
}
#endif

}  // namespace

int rotate_right_angle(const RotateJob& r, int fast_paths) {
  if (r.sin_a != 0 && r.cos_a != 0) return 0;
  Maps m;
  if (!build_maps(r, m)) return 0;
  if (m.ia >= m.iz || m.ja >= m.jz) return 1;
#if defined(__x86_64__)
  if (m.rows_follow_j && r.source_pitch >= 16) {
    if (fast_paths >= FAST_AVX2 && m.iz - m.ia >= 32) {
      rows_by_shuffle_avx2(r, m);
      return 1;
    }
    if (fast_paths >= FAST_SSSE3 && m.iz - m.ia >= 16) {
      rows_by_shuffle(r, m);
      return 1;
    }
  }
  if (!m.rows_follow_j && r.source_pitch >= 16) {
    if (fast_paths >= FAST_AVX2) {
      columns_by_transpose_avx2(r, m);
      return 1;
    }
    if (fast_paths >= FAST_SSE2) {
      columns_by_transpose(r, m);
      return 1;
    }
  }
#endif
  scalar_rows(r, m, m.ja, m.jz, m.ia, m.iz);
  return 1;
}

int rotate_general(const RotateJob& r, int fast_paths) {
  static Columns columns;  // 5 KB; kept out of the stack frame
  General g;
  if (!prepare_general(r, g, columns)) return 0;
#if defined(__x86_64__)
  if (fast_paths >= FAST_AVX2) {
    general_avx2(r, g, columns);
    return 1;
  }
#endif
  general_baseline(r, g, columns);
  return 1;
}

}  // namespace rotate_detail
