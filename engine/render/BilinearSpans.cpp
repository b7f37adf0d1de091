#include "engine/render/BilinearSpans.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace eng::raster {

namespace {

constexpr int64_t kOne = 65536;

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
int64_t ceilDiv(int64_t a, int64_t b) {
    return -floorDiv(-a, b);
}

// Narrows [first, last) to the i with lo <= a + i * d <= hi.
void narrow(int64_t a, int64_t d, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
    if (d == 0) {
        if (a < lo || a > hi) last = first;
        return;
    }
    int64_t i0, i1;
    if (d > 0) {
        i0 = ceilDiv(lo - a, d);
        i1 = floorDiv(hi - a, d);
    } else {
        i0 = ceilDiv(hi - a, d);
        i1 = floorDiv(lo - a, d);
    }
    first = std::max(first, i0);
    last = std::min(last, i1 + 1);
    if (last < first) last = first;
}

// One row's walk: sample positions (already shifted by half a texel, as the
// filter wants) at the first pixel and per pixel, and the pixel ranges where
// any texel contributes [outer0, outer1) and where all four lie inside
// [inner0, inner1) so no bounds are checked.
struct RowPlan {
    int64_t u, v, du, dv;
    int64_t outer0, outer1, inner0, inner1;
};

RowPlan planRow(const SourceBits& src, int x0, int x1, int y, const BilinearDraw& d) {
    RowPlan p;
    const int64_t px = int64_t(x0) * kOne + kOne / 2, py = int64_t(y) * kOne + kOne / 2;
    // pixman's point transform: products rounded once, back to 16.16.
    p.u = ((int64_t(d.m[0][0]) * px + int64_t(d.m[0][1]) * py + int64_t(d.m[0][2]) * kOne + 0x8000) >> 16) -
          kOne / 2;
    p.v = ((int64_t(d.m[1][0]) * px + int64_t(d.m[1][1]) * py + int64_t(d.m[1][2]) * kOne + 0x8000) >> 16) -
          kOne / 2;
    p.du = d.m[0][0];
    p.dv = d.m[1][0];
    const int64_t n = x1 - x0;
    p.outer0 = 0, p.outer1 = n;
    if (!d.pad) {
        narrow(p.u, p.du, -kOne, int64_t(src.width) * kOne - 1, p.outer0, p.outer1);
        narrow(p.v, p.dv, -kOne, int64_t(src.height) * kOne - 1, p.outer0, p.outer1);
    }
    p.inner0 = p.outer0, p.inner1 = p.outer1;
    // With a transparent border every tap of the outer range can be read.
    const int64_t border = src.zeroBorder && !d.pad ? kOne : 0;
    narrow(p.u, p.du, -border, int64_t(src.width - 1) * kOne - 1 + border, p.inner0, p.inner1);
    narrow(p.v, p.dv, -border, int64_t(src.height - 1) * kOne - 1 + border, p.inner0, p.inner1);
    if (p.inner1 <= p.inner0) p.inner0 = p.inner1 = p.outer1;
    return p;
}

// The four texels around a sample, zero (or the nearest edge texel when
// padding) outside the picture.
void fetchChecked(const SourceBits& s, bool pad, int x, int y, uint32_t quad[4]) {
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            int tx = x + i, ty = y + j;
            if (pad) {
                tx = std::clamp(tx, 0, s.width - 1);
                ty = std::clamp(ty, 0, s.height - 1);
            } else if (tx < 0 || ty < 0 || tx >= s.width || ty >= s.height) {
                quad[j * 2 + i] = 0;
                continue;
            }
            quad[j * 2 + i] = s.pixels[static_cast<size_t>(ty) * s.stride + tx];
        }
}

// ---- scalar ---------------------------------------------------------------------

inline uint32_t mulUn8(uint32_t x, uint32_t a) {
    uint32_t t = x * a + 0x80;
    return ((t >> 8) + t) >> 8;
}

// The filter's 7-bit weight of the right (lower) texel at a 16.16 position.
inline int weightOf(int64_t position) {
    return static_cast<int>(position >> 9) & 0x7F;
}

// A weight and its complement side by side, (w << 16) | (128 - w), as a
// 16-bit multiply-add of (left, right) or (top, bottom) pairs takes them.
inline int32_t weightPair(int w) {
    return static_cast<int32_t>((static_cast<uint32_t>(w) << 16) | static_cast<uint32_t>(128 - w));
}

inline uint32_t bilinearScalar(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int64_t u, int64_t v) {
    const uint32_t wx = static_cast<uint32_t>(weightOf(u)), wy = static_cast<uint32_t>(weightOf(v));
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto c = [shift](uint32_t p) { return (p >> shift) & 0xFF; };
        uint32_t top = c(tl) * (128 - wx) + c(tr) * wx, bottom = c(bl) * (128 - wx) + c(br) * wx;
        out |= ((top * (128 - wy) + bottom * wy) >> 14) << shift;
    }
    return out;
}

inline uint32_t blendScalar(uint32_t s, uint32_t d, const BilinearDraw& draw) {
    uint32_t sm = 0;
    for (int k = 0; k < 4; ++k) sm |= mulUn8((s >> (8 * k)) & 0xFF, draw.multiply[k]) << (8 * k);
    const uint32_t ia = draw.additive ? 255 : 255 - (sm >> 24);
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        uint32_t c = ((sm >> (8 * k)) & 0xFF) + mulUn8((d >> (8 * k)) & 0xFF, ia);
        out |= std::min<uint32_t>(c, 255) << (8 * k);
    }
    return out;
}

#if defined(__SSE2__)
// Inlined into the AVX2 functions too (for their row ends), where they take
// the VEX encoding: switching between legacy SSE and AVX code stalls.
#define HP_INLINE inline __attribute__((always_inline))

// ---- SSE2 -----------------------------------------------------------------------

// Bilinear sample from two pairs of horizontally adjacent texels, as 16-bit
// lanes b g r a (low half); wx and wy are the 7-bit weights of the right and
// lower texels.
HP_INLINE __m128i bilinearSse2(__m128i top, __m128i bottom, int wx, int wy) {
    const __m128i zero = _mm_setzero_si128();
    top = _mm_unpacklo_epi8(top, zero);        // tl.bgra tr.bgra
    bottom = _mm_unpacklo_epi8(bottom, zero);  // bl.bgra br.bgra
    // Vertical: at most 255 * 128, still a signed 16-bit value.
    __m128i col = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(128 - wy))),
                                _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(wy))));
    // Left and right of each channel side by side, then one multiply-add.
    __m128i pairs = _mm_unpacklo_epi16(col, _mm_srli_si128(col, 8));
    __m128i weights = _mm_set1_epi32(weightPair(wx));
    __m128i sum = _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 14);
    return _mm_packs_epi32(sum, zero);
}

// x * a / 255, rounded as pixman does, on 16-bit lanes.
HP_INLINE __m128i mulUn8Sse2(__m128i x, __m128i a) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

HP_INLINE void blendSse2(__m128i s16, uint32_t* d, __m128i multiply, bool scaled, bool additive) {
    const __m128i zero = _mm_setzero_si128();
    if (scaled) s16 = mulUn8Sse2(s16, multiply);
    __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*d)), zero);
    if (!additive) {
        __m128i alpha = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        dst = mulUn8Sse2(dst, _mm_xor_si128(alpha, _mm_set1_epi16(0xFF)));
    }
    __m128i out = _mm_adds_epu8(_mm_packus_epi16(s16, zero), _mm_packus_epi16(dst, zero));
    *d = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
}

HP_INLINE __m128i load2(const uint32_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Four filtered samples (16-bit lanes b g r a, two pixels in each half)
// scaled by the draw's multipliers and put over, or added to, four target
// pixels. Opaque results replace the target and transparent ones leave it.
class Blend4 {
public:
    Blend4(const BilinearDraw& draw, bool scaled) : scaled_(scaled), additive_(draw.additive) {
        multiply_ = _mm_set_epi16(draw.multiply[3], draw.multiply[2], draw.multiply[1], draw.multiply[0],
                                  draw.multiply[3], draw.multiply[2], draw.multiply[1], draw.multiply[0]);
    }

    HP_INLINE void operator()(__m128i lo, __m128i hi, uint32_t* out) const {
        const __m128i zero = _mm_setzero_si128();
        if (scaled_) lo = mulUn8Sse2(lo, multiply_), hi = mulUn8Sse2(hi, multiply_);
        const __m128i s = _mm_packus_epi16(lo, hi);
        __m128i* d = reinterpret_cast<__m128i*>(out);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) return;
        if (additive_) {
            _mm_storeu_si128(d, _mm_adds_epu8(s, _mm_loadu_si128(d)));
            return;
        }
        const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), alphaBits)) == 0xFFFF) {
            _mm_storeu_si128(d, s);
            return;
        }
        const __m128i dst = _mm_loadu_si128(d), ff = _mm_set1_epi16(0xFF);
        auto kept = [&](__m128i s16, __m128i d16) {
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)),
                                                      _MM_SHUFFLE(3, 3, 3, 3));
            return mulUn8Sse2(d16, _mm_xor_si128(alpha, ff));
        };
        const __m128i keptLo = kept(lo, _mm_unpacklo_epi8(dst, zero)),
                      keptHi = kept(hi, _mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(d, _mm_adds_epu8(s, _mm_packus_epi16(keptLo, keptHi)));
    }

    // One pixel, for the ends of a row.
    HP_INLINE void one(__m128i s16, uint32_t* out) const {
        blendSse2(s16, out, multiply_, scaled_, additive_);
    }

private:
    __m128i multiply_;
    bool scaled_, additive_;
};

// A row of an unscaled, unrotated draw: every pixel mixes the same four
// texel neighbours by the same weights, so four pixels go at a time.
// Backgrounds at fractional positions (scrolled or sliding worlds) take this;
// the rounding is the general path's. Without a horizontal weight only the
// two texel rows are mixed, which is cheaper still.
template <bool Horizontal>
void blendRowUnscaled(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int64_t n, int wx, int wy,
                      const Blend4& blend) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wt = _mm_set1_epi16(static_cast<short>(128 - wy)),
                  wb = _mm_set1_epi16(static_cast<short>(wy));
    const __m128i wl = _mm_set1_epi16(static_cast<short>(128 - wx)),
                  wr = _mm_set1_epi16(static_cast<short>(wx));
    const __m128i wv = _mm_set1_epi32(weightPair(wy));
    auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    // Two pixels' samples from the 16-bit lanes of their top-left, top-right,
    // bottom-left and bottom-right texels.
    auto vertical = [&](__m128i t, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, wt), _mm_mullo_epi16(b, wb)), 7);
    };
    auto both = [&](__m128i tl, __m128i tr, __m128i bl, __m128i br) {
        // Horizontal sums reach 255 * 128, still a signed 16-bit value; the
        // vertical one needs 32 bits, so it is one multiply-add of pairs.
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(tl, wl), _mm_mullo_epi16(tr, wr));
        const __m128i b = _mm_add_epi16(_mm_mullo_epi16(bl, wl), _mm_mullo_epi16(br, wr));
        const __m128i first = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(t, b), wv), 14);
        const __m128i second = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(t, b), wv), 14);
        return _mm_packs_epi32(first, second);
    };
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i t = load(top + i), b = load(bottom + i);
        if constexpr (Horizontal) {
            const __m128i t1 = load(top + i + 1), b1 = load(bottom + i + 1);
            blend(both(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(t1, zero), _mm_unpacklo_epi8(b, zero),
                       _mm_unpacklo_epi8(b1, zero)),
                  both(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(t1, zero), _mm_unpackhi_epi8(b, zero),
                       _mm_unpackhi_epi8(b1, zero)),
                  out + i);
        } else {
            blend(vertical(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero)),
                  vertical(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero)), out + i);
        }
    }
    for (; i < n; ++i) blend.one(bilinearSse2(load2(top + i), load2(bottom + i), wx, wy), out + i);
}

// Where each pixel of an axis-aligned row samples: the left texel column of
// its pair (counted from the row's first column) and its horizontal weight.
// The same for every row, since u does not depend on y.
struct ColumnPlan {
    int64_t u = 0, first = 0, last = 0;  // the row plan it was made for
    int64_t column0 = 0, columns = 0;    // texel columns the pixels reach
    std::vector<int32_t> index;
    std::vector<int32_t> weights;  // weightPair(wx)
};

void planColumns(const RowPlan& p, ColumnPlan& c) {
    c.u = p.u, c.first = p.inner0, c.last = p.inner1;
    const int64_t n = p.inner1 - p.inner0;
    const int64_t u0 = p.u + p.inner0 * p.du, uLast = u0 + (n - 1) * p.du;
    c.column0 = std::min(u0, uLast) >> 16;
    c.columns = (std::max(u0, uLast) >> 16) - c.column0 + 2;
    c.index.resize(static_cast<size_t>(n));
    c.weights.resize(static_cast<size_t>(n));
    int64_t u = u0;
    for (int64_t i = 0; i < n; ++i, u += p.du) {
        c.index[static_cast<size_t>(i)] = static_cast<int32_t>((u >> 16) - c.column0);
        c.weights[static_cast<size_t>(i)] = weightPair(weightOf(u));
    }
}

// The two texel rows mixed by the vertical weight, column by column, kept
// exact (four 16-bit lanes per column) so the horizontal step can round as
// the filter does.
HP_INLINE void mixRows(const uint32_t* top, const uint32_t* bottom, int64_t columns, int wy, int16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wt = _mm_set1_epi16(static_cast<short>(128 - wy)),
                  wb = _mm_set1_epi16(static_cast<short>(wy));
    auto mix = [&](__m128i t, __m128i b) {
        return _mm_add_epi16(_mm_mullo_epi16(t, wt), _mm_mullo_epi16(b, wb));
    };
    int64_t k = 0;
    for (; k + 4 <= columns; k += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k));
        __m128i* o = reinterpret_cast<__m128i*>(out + 4 * k);
        _mm_storeu_si128(o, mix(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero)));
        _mm_storeu_si128(o + 1, mix(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero)));
    }
    for (; k < columns; ++k)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * k),
                         mix(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(top[k])), zero),
                             _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bottom[k])), zero)));
}

// One pixel from its mixed column pair: 32-bit lanes b g r a.
HP_INLINE __m128i sampleColumns(const int16_t* mixed, int32_t index, int32_t weights) {
    const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 4 * index));
    const __m128i sides = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
    return _mm_srli_epi32(_mm_madd_epi16(sides, _mm_set1_epi32(weights)), 14);
}

HP_INLINE void blendColumns(const int16_t* mixed, const int32_t* index, const int32_t* weights, int64_t n,
                            uint32_t* out, const Blend4& blend) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i lo = _mm_packs_epi32(sampleColumns(mixed, index[i], weights[i]),
                                           sampleColumns(mixed, index[i + 1], weights[i + 1]));
        const __m128i hi = _mm_packs_epi32(sampleColumns(mixed, index[i + 2], weights[i + 2]),
                                           sampleColumns(mixed, index[i + 3], weights[i + 3]));
        blend(lo, hi, out + i);
    }
    for (; i < n; ++i)
        blend.one(_mm_packs_epi32(sampleColumns(mixed, index[i], weights[i]), _mm_setzero_si128()), out + i);
}

// ---- AVX2, where the processor has it ---------------------------------------------
// The same arithmetic eight pixels at a time; chosen at run time, so the
// library still runs on processors with SSE2 only.

#define HP_AVX2 __attribute__((target("avx2")))

HP_AVX2 HP_INLINE __m256i mulUn8Avx2(__m256i x, __m256i a) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Eight samples (bytes, memory order) scaled by the multipliers and put over,
// or added to, eight target pixels; as Blend4.
HP_AVX2 HP_INLINE void blend8(__m256i s, uint32_t* out, const BilinearDraw& draw, bool scaled) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i* d = reinterpret_cast<__m256i*>(out);
    if (scaled) {
        const __m256i m =
            _mm256_setr_epi16(draw.multiply[0], draw.multiply[1], draw.multiply[2], draw.multiply[3],
                              draw.multiply[0], draw.multiply[1], draw.multiply[2], draw.multiply[3],
                              draw.multiply[0], draw.multiply[1], draw.multiply[2], draw.multiply[3],
                              draw.multiply[0], draw.multiply[1], draw.multiply[2], draw.multiply[3]);
        s = _mm256_packus_epi16(mulUn8Avx2(_mm256_unpacklo_epi8(s, zero), m),
                                mulUn8Avx2(_mm256_unpackhi_epi8(s, zero), m));
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero)) == -1) return;
    if (draw.additive) {
        _mm256_storeu_si256(d, _mm256_adds_epu8(s, _mm256_loadu_si256(d)));
        return;
    }
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alphaBits), alphaBits)) == -1) {
        _mm256_storeu_si256(d, s);
        return;
    }
    const __m256i dst = _mm256_loadu_si256(d), ff = _mm256_set1_epi16(0xFF);
    const __m256i alphaLo =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(_mm256_unpacklo_epi8(s, zero), _MM_SHUFFLE(3, 3, 3, 3)),
                               _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i alphaHi =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(_mm256_unpackhi_epi8(s, zero), _MM_SHUFFLE(3, 3, 3, 3)),
                               _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i keptLo = mulUn8Avx2(_mm256_unpacklo_epi8(dst, zero), _mm256_xor_si256(alphaLo, ff));
    const __m256i keptHi = mulUn8Avx2(_mm256_unpackhi_epi8(dst, zero), _mm256_xor_si256(alphaHi, ff));
    _mm256_storeu_si256(d, _mm256_adds_epu8(s, _mm256_packus_epi16(keptLo, keptHi)));
}

HP_AVX2 void mixRowsAvx2(const uint32_t* top, const uint32_t* bottom, int64_t columns, int wy, int16_t* out) {
    const __m256i wt = _mm256_set1_epi16(static_cast<short>(128 - wy)),
                  wb = _mm256_set1_epi16(static_cast<short>(wy));
    int64_t k = 0;
    for (; k + 4 <= columns; k += 4) {
        const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k),
                            _mm256_add_epi16(_mm256_mullo_epi16(t, wt), _mm256_mullo_epi16(b, wb)));
    }
    if (k < columns) mixRows(top + k, bottom + k, columns - k, wy, out + 4 * k);
}

// Two pixels from their mixed column pairs: 32-bit lanes b g r a of pixel i
// in the low half, of pixel i + 1 in the high half.
HP_AVX2 HP_INLINE __m256i sampleColumnsAvx2(const int16_t* mixed, const int32_t* index,
                                            const int32_t* weights) {
    const __m256i pairs = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 4 * index[0]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 4 * index[1])), 1);
    const __m256i sides = _mm256_unpacklo_epi16(pairs, _mm256_srli_si256(pairs, 8));
    const __m256i w = _mm256_permutevar8x32_epi32(
        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights))),
        _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    return _mm256_srli_epi32(_mm256_madd_epi16(sides, w), 14);
}

HP_AVX2 void blendColumnsAvx2(const int16_t* mixed, const int32_t* index, const int32_t* weights, int64_t n,
                              uint32_t* out, const BilinearDraw& draw, bool scaled, const Blend4& tail) {
    // Packing pairs of pixels leaves them in the order 0 2 4 6 | 1 3 5 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p01 = sampleColumnsAvx2(mixed, index + i, weights + i);
        const __m256i p23 = sampleColumnsAvx2(mixed, index + i + 2, weights + i + 2);
        const __m256i p45 = sampleColumnsAvx2(mixed, index + i + 4, weights + i + 4);
        const __m256i p67 = sampleColumnsAvx2(mixed, index + i + 6, weights + i + 6);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(p01, p23), _mm256_packs_epi32(p45, p67));
        blend8(_mm256_permutevar8x32_epi32(bytes, order), out + i, draw, scaled);
    }
    if (i < n) blendColumns(mixed, index + i, weights + i, n - i, out + i, tail);
}

// A row of an unscaled, unrotated draw, eight pixels at a time; as
// blendRowUnscaled. The unpacking works within each 128-bit half, and packing
// undoes it there, so the pixels come out in memory order.
template <bool Horizontal>
HP_AVX2 void blendRowUnscaledAvx2(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int64_t n,
                                  int wx, int wy, const BilinearDraw& draw, bool scaled, const Blend4& tail) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wt = _mm256_set1_epi16(static_cast<short>(128 - wy)),
                  wb = _mm256_set1_epi16(static_cast<short>(wy));
    const __m256i wl = _mm256_set1_epi16(static_cast<short>(128 - wx)),
                  wr = _mm256_set1_epi16(static_cast<short>(wx));
    const __m256i wv = _mm256_set1_epi32(weightPair(wy));
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        __m256i half[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i t16 = h ? _mm256_unpackhi_epi8(t, zero) : _mm256_unpacklo_epi8(t, zero);
            const __m256i b16 = h ? _mm256_unpackhi_epi8(b, zero) : _mm256_unpacklo_epi8(b, zero);
            if constexpr (Horizontal) {
                const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i + 1));
                const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i + 1));
                const __m256i tr16 = h ? _mm256_unpackhi_epi8(t1, zero) : _mm256_unpacklo_epi8(t1, zero);
                const __m256i br16 = h ? _mm256_unpackhi_epi8(b1, zero) : _mm256_unpacklo_epi8(b1, zero);
                const __m256i tm =
                    _mm256_add_epi16(_mm256_mullo_epi16(t16, wl), _mm256_mullo_epi16(tr16, wr));
                const __m256i bm =
                    _mm256_add_epi16(_mm256_mullo_epi16(b16, wl), _mm256_mullo_epi16(br16, wr));
                const __m256i first =
                    _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(tm, bm), wv), 14);
                const __m256i second =
                    _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(tm, bm), wv), 14);
                half[h] = _mm256_packs_epi32(first, second);
            } else {
                half[h] = _mm256_srli_epi16(
                    _mm256_add_epi16(_mm256_mullo_epi16(t16, wt), _mm256_mullo_epi16(b16, wb)), 7);
            }
        }
        blend8(_mm256_packus_epi16(half[0], half[1]), out + i, draw, scaled);
    }
    for (; i < n; ++i) tail.one(bilinearSse2(load2(top + i), load2(bottom + i), wx, wy), out + i);
}

// Two pixels of a transformed draw, each from its own four texels: 32-bit
// lanes b g r a of the first in the low half, of the second in the high half.
HP_AVX2 HP_INLINE __m256i samplePairAvx2(const SourceBits& src, int64_t u0, int64_t v0, int64_t u1,
                                         int64_t v1) {
    const uint32_t* a = src.pixels + static_cast<std::ptrdiff_t>(v0 >> 16) * src.stride + (u0 >> 16);
    const uint32_t* b = src.pixels + static_cast<std::ptrdiff_t>(v1 >> 16) * src.stride + (u1 >> 16);
    const __m256i top = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(load2(a), load2(b)));
    const __m256i bottom =
        _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(load2(a + src.stride), load2(b + src.stride)));
    const int wy0 = weightOf(v0), wy1 = weightOf(v1);
    const __m256i wb =
        _mm256_set_m128i(_mm_set1_epi16(static_cast<short>(wy1)), _mm_set1_epi16(static_cast<short>(wy0)));
    const __m256i wt = _mm256_sub_epi16(_mm256_set1_epi16(128), wb);
    const __m256i col = _mm256_add_epi16(_mm256_mullo_epi16(top, wt), _mm256_mullo_epi16(bottom, wb));
    const __m256i sides = _mm256_unpacklo_epi16(col, _mm256_srli_si256(col, 8));
    const __m256i w =
        _mm256_set_m128i(_mm_set1_epi32(weightPair(weightOf(u1))), _mm_set1_epi32(weightPair(weightOf(u0))));
    return _mm256_srli_epi32(_mm256_madd_epi16(sides, w), 14);
}

// Pixels [0, n) of a row of a rotated or scaled draw whose texels all lie
// inside the picture, eight at a time; the rest one by one.
HP_AVX2 void blendSpanAvx2(const SourceBits& src, uint32_t* out, int64_t n, int64_t u, int64_t v, int64_t du,
                           int64_t dv, const BilinearDraw& draw, bool scaled, const Blend4& tail) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);  // as in blendColumnsAvx2
    int64_t i = 0;
    for (; i + 8 <= n; i += 8, u += 8 * du, v += 8 * dv) {
        __m256i pairs[4];
        for (int k = 0; k < 4; ++k)
            pairs[k] = samplePairAvx2(src, u + 2 * k * du, v + 2 * k * dv, u + (2 * k + 1) * du,
                                      v + (2 * k + 1) * dv);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(pairs[0], pairs[1]),
                                                  _mm256_packs_epi32(pairs[2], pairs[3]));
        blend8(_mm256_permutevar8x32_epi32(bytes, order), out + i, draw, scaled);
    }
    for (; i < n; ++i, u += du, v += dv) {
        const uint32_t* t = src.pixels + static_cast<std::ptrdiff_t>(v >> 16) * src.stride + (u >> 16);
        tail.one(bilinearSse2(load2(t), load2(t + src.stride), weightOf(u), weightOf(v)), out + i);
    }
}

bool avx2Allowed = true;

bool useAvx2() {
    static const bool present = __builtin_cpu_supports("avx2");
    return present && avx2Allowed;
}
#endif

template <bool Simd>
void drawRows(const SourceBits& src, const TargetBits& dst, int x0, int y0, int x1, int y1,
              const BilinearDraw& draw) {
    if (!src.pixels || !dst.pixels || src.width <= 0 || src.height <= 0 || x1 <= x0 || y1 <= y0) return;
    const bool scaled = !(draw.multiply[0] == 255 && draw.multiply[1] == 255 && draw.multiply[2] == 255 &&
                          draw.multiply[3] == 255);
#if defined(__SSE2__)
    const __m128i multiply =
        _mm_set_epi16(0, 0, 0, 0, draw.multiply[3], draw.multiply[2], draw.multiply[1], draw.multiply[0]);
    const Blend4 blend4(draw, scaled);
    // Axis-aligned draws, scaled by at most two texels a pixel: mixing the two
    // texel rows once per column costs less than four fetches per pixel.
    const bool separable = drawsRowsAtOnce(draw) && draw.m[0][0] != kOne;
    ColumnPlan columns;
    std::vector<int16_t> mixed;
    const bool avx2 = useAvx2();
#endif
    for (int y = y0; y < y1; ++y) {
        const RowPlan p = planRow(src, x0, x1, y, draw);
        uint32_t* row = dst.pixels + static_cast<size_t>(y - dst.originY) * dst.stride + (x0 - dst.originX);
        auto edge = [&](int64_t i) {
            const int64_t u = p.u + i * p.du, v = p.v + i * p.dv;
            uint32_t q[4];
            fetchChecked(src, draw.pad, static_cast<int>(u >> 16), static_cast<int>(v >> 16), q);
            if ((q[0] | q[1] | q[2] | q[3]) == 0) return;
#if defined(__SSE2__)
            if constexpr (Simd) {
                blendSse2(bilinearSse2(load2(q), load2(q + 2), weightOf(u), weightOf(v)), row + i, multiply,
                          scaled, draw.additive);
                return;
            }
#endif
            const uint32_t s = bilinearScalar(q[0], q[1], q[2], q[3], u, v);
            if (s) row[i] = blendScalar(s, row[i], draw);
        };
        int64_t u = p.u + p.inner0 * p.du, v = p.v + p.inner0 * p.dv;
        // The pixels whose texels all lie inside, by the widest path that
        // takes them: a row kernel for axis-aligned draws, else eight at a
        // time with AVX2. False leaves them to the loop below.
        auto wideInner = [&]() -> bool {
#if defined(__SSE2__)
            if constexpr (Simd) {
                if (p.inner1 <= p.inner0) return true;
                const int64_t n = p.inner1 - p.inner0;
                uint32_t* out = row + p.inner0;
                const uint32_t* t = src.pixels + static_cast<std::ptrdiff_t>(v >> 16) * src.stride;
                if (separable) {
                    if (columns.u != p.u || columns.first != p.inner0 || columns.last != p.inner1 ||
                        columns.index.empty())
                        planColumns(p, columns);
                    mixed.resize(static_cast<size_t>(columns.columns) * 4);
                    const uint32_t* top = t + columns.column0;
                    const int32_t* index = columns.index.data();
                    const int32_t* weights = columns.weights.data();
                    if (avx2) {
                        mixRowsAvx2(top, top + src.stride, columns.columns, weightOf(v), mixed.data());
                        blendColumnsAvx2(mixed.data(), index, weights, n, out, draw, scaled, blend4);
                    } else {
                        mixRows(top, top + src.stride, columns.columns, weightOf(v), mixed.data());
                        blendColumns(mixed.data(), index, weights, n, out, blend4);
                    }
                    return true;
                }
                if (p.du == kOne && p.dv == 0) {
                    const uint32_t* top = t + (u >> 16);
                    const int wx = weightOf(u), wy = weightOf(v);
                    if (avx2 && wx == 0)
                        blendRowUnscaledAvx2<false>(top, top + src.stride, out, n, 0, wy, draw, scaled,
                                                    blend4);
                    else if (avx2)
                        blendRowUnscaledAvx2<true>(top, top + src.stride, out, n, wx, wy, draw, scaled,
                                                   blend4);
                    else if (wx == 0)
                        blendRowUnscaled<false>(top, top + src.stride, out, n, 0, wy, blend4);
                    else
                        blendRowUnscaled<true>(top, top + src.stride, out, n, wx, wy, blend4);
                    return true;
                }
                if (avx2) {
                    blendSpanAvx2(src, out, n, u, v, p.du, p.dv, draw, scaled, blend4);
                    return true;
                }
            }
#endif
            return false;
        };
        for (int64_t i = p.outer0; i < p.inner0; ++i) edge(i);
        if (wideInner()) {
            for (int64_t i = std::max(p.inner1, p.inner0); i < p.outer1; ++i) edge(i);
            continue;
        }
        for (int64_t i = p.inner0; i < p.inner1; ++i, u += p.du, v += p.dv) {
            const uint32_t* t = src.pixels + static_cast<std::ptrdiff_t>(v >> 16) * src.stride + (u >> 16);
#if defined(__SSE2__)
            if constexpr (Simd) {
                const __m128i top = load2(t), bottom = load2(t + src.stride);
                // Fully transparent texels leave the target as it is.
                if (_mm_movemask_epi8(
                        _mm_cmpeq_epi32(_mm_unpacklo_epi64(top, bottom), _mm_setzero_si128())) == 0xFFFF)
                    continue;
                blendSse2(bilinearSse2(top, bottom, weightOf(u), weightOf(v)), row + i, multiply, scaled,
                          draw.additive);
                continue;
            }
#endif
            const uint32_t s = bilinearScalar(t[0], t[1], t[src.stride], t[src.stride + 1], u, v);
            if (s) row[i] = blendScalar(s, row[i], draw);
        }
        for (int64_t i = std::max(p.inner1, p.inner0); i < p.outer1; ++i) edge(i);
    }
}

}  // namespace

bool drawsRowsAtOnce(const BilinearDraw& d) {
    return d.m[0][1] == 0 && d.m[1][0] == 0 && std::abs(int64_t(d.m[0][0])) <= 2 * kOne;
}

void drawBilinear(const SourceBits& src, const TargetBits& dst, int x0, int y0, int x1, int y1,
                  const BilinearDraw& draw) {
#if defined(__SSE2__)
    drawRows<true>(src, dst, x0, y0, x1, y1, draw);
#else
    drawRows<false>(src, dst, x0, y0, x1, y1, draw);
#endif
}

bool allowAvx2(bool allowed) {
#if defined(__SSE2__)
    const bool was = avx2Allowed;
    avx2Allowed = allowed;
    return was;
#else
    (void)allowed;
    return false;
#endif
}

void drawBilinearScalar(const SourceBits& src, const TargetBits& dst, int x0, int y0, int x1, int y1,
                        const BilinearDraw& draw) {
    drawRows<false>(src, dst, x0, y0, x1, y1, draw);
}

}  // namespace eng::raster
