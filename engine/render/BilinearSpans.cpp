#include "engine/render/BilinearSpans.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::raster {

namespace {

constexpr int64_t kOne = 65536;

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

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
    p.u = ((int64_t(d.m[0][0]) * px + int64_t(d.m[0][1]) * py + int64_t(d.m[0][2]) * kOne + 0x8000) >> 16) - kOne / 2;
    p.v = ((int64_t(d.m[1][0]) * px + int64_t(d.m[1][1]) * py + int64_t(d.m[1][2]) * kOne + 0x8000) >> 16) - kOne / 2;
    p.du = d.m[0][0];
    p.dv = d.m[1][0];
    const int64_t n = x1 - x0;
    p.outer0 = 0, p.outer1 = n;
    if (!d.pad) {
        narrow(p.u, p.du, -kOne, int64_t(src.width) * kOne - 1, p.outer0, p.outer1);
        narrow(p.v, p.dv, -kOne, int64_t(src.height) * kOne - 1, p.outer0, p.outer1);
    }
    p.inner0 = p.outer0, p.inner1 = p.outer1;
    narrow(p.u, p.du, 0, int64_t(src.width - 1) * kOne - 1, p.inner0, p.inner1);
    narrow(p.v, p.dv, 0, int64_t(src.height - 1) * kOne - 1, p.inner0, p.inner1);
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

inline uint32_t bilinearScalar(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int64_t u, int64_t v) {
    const uint32_t wx = static_cast<uint32_t>(u >> 9) & 0x7F, wy = static_cast<uint32_t>(v >> 9) & 0x7F;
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
// ---- SSE2 -----------------------------------------------------------------------

// Bilinear sample from two pairs of horizontally adjacent texels, as 16-bit
// lanes b g r a (low half).
inline __m128i bilinearSse2(__m128i top, __m128i bottom, int64_t u, int64_t v) {
    const __m128i zero = _mm_setzero_si128();
    const int wx = static_cast<int>(u >> 9) & 0x7F, wy = static_cast<int>(v >> 9) & 0x7F;
    top = _mm_unpacklo_epi8(top, zero);        // tl.bgra tr.bgra
    bottom = _mm_unpacklo_epi8(bottom, zero);  // bl.bgra br.bgra
    // Vertical: at most 255 * 128, still a signed 16-bit value.
    __m128i col = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(128 - wy))),
                                _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(wy))));
    // Left and right of each channel side by side, then one multiply-add.
    __m128i pairs = _mm_unpacklo_epi16(col, _mm_srli_si128(col, 8));
    __m128i weights = _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(wx) << 16) | static_cast<uint32_t>(128 - wx)));
    __m128i sum = _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 14);
    return _mm_packs_epi32(sum, zero);
}

// x * a / 255, rounded as pixman does, on 16-bit lanes.
inline __m128i mulUn8Sse2(__m128i x, __m128i a) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

inline void blendSse2(__m128i s16, uint32_t* d, __m128i multiply, bool scaled, bool additive) {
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

inline __m128i load2(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// A row whose samples fall on texel columns (one texel per pixel, no
// horizontal weight): every pixel blends the same two texel rows by the same
// vertical weight, four pixels at a time. Backgrounds at fractional y
// positions take this; the rounding is the general path's, with wx = 0.
void blendRowVertical(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int64_t n, int wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wt = _mm_set1_epi16(static_cast<short>(128 - wy)), wb = _mm_set1_epi16(static_cast<short>(wy));
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i ff = _mm_set1_epi16(0xFF);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wt),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb)), 7);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wt),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb)), 7);
        const __m128i s = _mm_packus_epi16(lo, hi);
        __m128i* d = reinterpret_cast<__m128i*>(out + i);
        // Opaque samples replace the target; transparent ones leave it.
        const __m128i a = _mm_and_si128(s, alphaBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaBits)) == 0xFFFF) {
            _mm_storeu_si128(d, s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
        const __m128i dst = _mm_loadu_si128(d);
        auto over = [&](__m128i s16, __m128i d16) {
            __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            return mulUn8Sse2(d16, _mm_xor_si128(alpha, ff));
        };
        const __m128i keptLo = over(lo, _mm_unpacklo_epi8(dst, zero)), keptHi = over(hi, _mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(d, _mm_adds_epu8(s, _mm_packus_epi16(keptLo, keptHi)));
    }
    for (; i < n; ++i) {
        const __m128i s16 = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(top[i])), zero), wt),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bottom[i])), zero), wb)),
            7);
        blendSse2(s16, out + i, zero, false, false);
    }
}
#endif

template <bool Simd>
void drawRows(const SourceBits& src, const TargetBits& dst, int x0, int y0, int x1, int y1, const BilinearDraw& draw) {
    if (!src.pixels || !dst.pixels || src.width <= 0 || src.height <= 0 || x1 <= x0 || y1 <= y0) return;
    const bool scaled = !(draw.multiply[0] == 255 && draw.multiply[1] == 255 && draw.multiply[2] == 255 &&
                          draw.multiply[3] == 255);
#if defined(__SSE2__)
    const __m128i multiply = _mm_set_epi16(0, 0, 0, 0, draw.multiply[3], draw.multiply[2], draw.multiply[1],
                                           draw.multiply[0]);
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
                blendSse2(bilinearSse2(load2(q), load2(q + 2), u, v), row + i, multiply, scaled, draw.additive);
                return;
            }
#endif
            const uint32_t s = bilinearScalar(q[0], q[1], q[2], q[3], u, v);
            if (s) row[i] = blendScalar(s, row[i], draw);
        };
        for (int64_t i = p.outer0; i < p.inner0; ++i) edge(i);
        int64_t u = p.u + p.inner0 * p.du, v = p.v + p.inner0 * p.dv;
#if defined(__SSE2__)
        if constexpr (Simd) {
            if (!scaled && !draw.additive && p.du == kOne && p.dv == 0 && ((u >> 9) & 0x7F) == 0 && p.inner1 > p.inner0) {
                const uint32_t* t = src.pixels + static_cast<size_t>(v >> 16) * src.stride + (u >> 16);
                blendRowVertical(t, t + src.stride, row + p.inner0, p.inner1 - p.inner0, static_cast<int>(v >> 9) & 0x7F);
                for (int64_t i = std::max(p.inner1, p.inner0); i < p.outer1; ++i) edge(i);
                continue;
            }
        }
#endif
        for (int64_t i = p.inner0; i < p.inner1; ++i, u += p.du, v += p.dv) {
            const uint32_t* t = src.pixels + static_cast<size_t>(v >> 16) * src.stride + (u >> 16);
#if defined(__SSE2__)
            if constexpr (Simd) {
                const __m128i top = load2(t), bottom = load2(t + src.stride);
                // Fully transparent texels leave the target as it is.
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_unpacklo_epi64(top, bottom), _mm_setzero_si128())) == 0xFFFF)
                    continue;
                blendSse2(bilinearSse2(top, bottom, u, v), row + i, multiply, scaled, draw.additive);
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

bool samplesOnColumns(const BilinearDraw& d, int x0) {
    if (d.m[0][0] != kOne || d.m[0][1] != 0 || d.m[1][0] != 0 || d.additive) return false;
    for (uint8_t m : d.multiply)
        if (m != 255) return false;
    // The same first sample as planRow; u does not depend on the row here.
    const int64_t u = ((int64_t(d.m[0][0]) * (int64_t(x0) * kOne + kOne / 2) + int64_t(d.m[0][2]) * kOne + 0x8000) >> 16) -
                      kOne / 2;
    return ((u >> 9) & 0x7F) == 0;
}

void drawBilinear(const SourceBits& src, const TargetBits& dst, int x0, int y0, int x1, int y1,
                  const BilinearDraw& draw) {
#if defined(__SSE2__)
    drawRows<true>(src, dst, x0, y0, x1, y1, draw);
#else
    drawRows<false>(src, dst, x0, y0, x1, y1, draw);
#endif
}

void drawBilinearScalar(const SourceBits& src, const TargetBits& dst, int x0, int y0, int x1, int y1,
                        const BilinearDraw& draw) {
    drawRows<false>(src, dst, x0, y0, x1, y1, draw);
}

}  // namespace eng::raster
