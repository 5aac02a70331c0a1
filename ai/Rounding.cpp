#include "ai/Rounding.h"

namespace orv {

namespace {

// The 80-bit extended values of 0.4 and 0.3 (64-bit significands, nearest to the decimal):
// both lie in [0.25, 0.5), so each is M x 2^-65 with 2^63 <= M < 2^64.
constexpr uint64_t TwoFifthsSignificand = 14757395258967641293ULL;
constexpr uint64_t ThreeTenthsSignificand = 11068046444225730970ULL;

struct TWide {
    uint64_t Hi, Lo;
};

TWide Multiply(uint64_t a, uint64_t b) {
    const uint64_t aLo = a & 0xffffffffULL, aHi = a >> 32;
    const uint64_t bLo = b & 0xffffffffULL, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t mid = (ll >> 32) + (lh & 0xffffffffULL) + (hl & 0xffffffffULL);
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xffffffffULL)};
}

int BitLength(uint64_t v) {
    int n = 0;
    for (; v != 0; v >>= 1)
        ++n;
    return n;
}

// q x 2^-t rounded to the nearest integer, a half to the even one (q < 2^64, t >= 0).
uint64_t RoundScaled(uint64_t q, int t) {
    if (t == 0)
        return q;
    if (t >= 65)
        return 0; // below one half
    const uint64_t whole = t == 64 ? 0 : q >> t;
    const uint64_t rest = t == 64 ? q : q & ((uint64_t{1} << t) - 1);
    const uint64_t half = uint64_t{1} << (t - 1);
    return rest > half || (rest == half && (whole & 1) != 0) ? whole + 1 : whole;
}

// |n| x M x 2^-65, first rounded to a 64-bit significand, then to an integer.
uint64_t RoundTimesSignificand(uint64_t magnitude, uint64_t m) {
    const TWide p = Multiply(magnitude, m);
    const int length = p.Hi != 0 ? 64 + BitLength(p.Hi) : BitLength(p.Lo);
    if (length <= 64)
        return RoundScaled(p.Lo, 65);
    // To a 64-bit significand: keep the top 64 bits, rounding the s bits below them half to
    // even.
    const int s = length - 64; // 1..64
    uint64_t q = s == 64 ? p.Hi : (p.Hi << (64 - s)) | (p.Lo >> s);
    const uint64_t rest = s == 64 ? p.Lo : p.Lo & ((uint64_t{1} << s) - 1);
    const uint64_t half = uint64_t{1} << (s - 1);
    int exponent = s; // the product is now q x 2^(exponent - 65)
    if (rest > half || (rest == half && (q & 1) != 0)) {
        if (q == ~uint64_t{0}) {
            q = uint64_t{1} << 63;
            ++exponent;
        } else {
            ++q;
        }
    }
    // Then to the nearest integer.
    return RoundScaled(q, 65 - exponent);
}

} // namespace

int32_t RoundProduct(int32_t n, TFactor f) {
    const uint64_t magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(n))
                                     : static_cast<uint64_t>(n);
    uint64_t r = 0;
    switch (f) {
    case TFactor::Half: // exact: only a half needs rounding
        r = RoundScaled(magnitude, 1);
        break;
    case TFactor::TwoFifths:
        r = RoundTimesSignificand(magnitude, TwoFifthsSignificand);
        break;
    case TFactor::ThreeTenths:
        r = RoundTimesSignificand(magnitude, ThreeTenthsSignificand);
        break;
    }
    const auto v = static_cast<int64_t>(r);
    return static_cast<int32_t>(n < 0 ? -v : v);
}

} // namespace orv
