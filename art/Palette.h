#pragma once
// The seat colours of the artwork and the colour-vision check they were chosen by.
//
// The six colours come from the Okabe-Ito palette, made to stay apart for the common
// colour-vision deficiencies; orange is left out because it is the one closest to its
// neighbours (yellow, vermillion) for deuteranopes. Seats that play together get the colours
// farthest apart: two players sit at 1 and 4, three at 1, 3, 5, four at 2, 3, 5, 6.
//
// SimulateVision applies the full-severity matrices of Machado, Oliveira and Fernandes (2009)
// in linear RGB; ColourDifference is CIEDE2000 in CIELAB (D65). Header-only: the generator and
// the tests share it.

#include <array>
#include <cmath>
#include <cstdint>

namespace orv::art {

// Seat 1..6 as 0xRRGGBB; index 0 unused.
inline constexpr std::array<uint32_t, 7> SeatPalette = {
    0x000000,
    0xD55E00, // 1 vermillion
    0x009E73, // 2 bluish green
    0xF0E442, // 3 yellow
    0x56B4E9, // 4 sky blue
    0x0072B2, // 5 blue
    0xCC79A7, // 6 reddish purple
};

// Seats 4 and 5, sky blue and blue, stay apart for colour-blind players but look alike to many
// with normal sight (they meet only in a six-player game): seat 5's marble carries a pale ring
// as well, so the two differ by more than their hue.
inline constexpr int RingedSeat = 5;

enum class TVision { Normal, Protanopia, Deuteranopia, Tritanopia };
inline constexpr std::array<TVision, 4> AllVisions = {TVision::Normal, TVision::Protanopia,
                                                      TVision::Deuteranopia, TVision::Tritanopia};

struct TLab {
    double L = 0, A = 0, B = 0;
};

namespace detail {

inline double ToLinear(uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double LabF(double t) {
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

inline double Radians(double degrees) {
    return degrees * 3.14159265358979323846 / 180.0;
}
inline double Degrees(double radians) {
    return radians * 180.0 / 3.14159265358979323846;
}

} // namespace detail

// The colour as a viewer with `vision` sees it, in CIELAB.
inline TLab SimulateVision(uint32_t rgb, TVision vision) {
    using Matrix = std::array<std::array<double, 3>, 3>;
    static constexpr Matrix Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    static constexpr Matrix Protan{{{0.152286, 1.052583, -0.204868},
                                    {0.114503, 0.786281, 0.099216},
                                    {-0.003882, -0.048116, 1.051998}}};
    static constexpr Matrix Deutan{{{0.367322, 0.860646, -0.227968},
                                    {0.280085, 0.672501, 0.047413},
                                    {-0.011820, 0.042940, 0.968881}}};
    static constexpr Matrix Tritan{{{1.255528, -0.076749, -0.178779},
                                    {-0.078411, 0.930809, 0.147602},
                                    {0.004733, 0.691367, 0.303900}}};
    const Matrix& m = vision == TVision::Protanopia     ? Protan
                      : vision == TVision::Deuteranopia ? Deutan
                      : vision == TVision::Tritanopia   ? Tritan
                                                        : Identity;
    const std::array<double, 3> in = {detail::ToLinear((rgb >> 16) & 0xff),
                                      detail::ToLinear((rgb >> 8) & 0xff),
                                      detail::ToLinear(rgb & 0xff)};
    std::array<double, 3> v{};
    for (std::size_t i = 0; i < 3; ++i) {
        v[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
        v[i] = v[i] < 0 ? 0 : (v[i] > 1 ? 1 : v[i]);
    }
    const double x = 0.4124 * v[0] + 0.3576 * v[1] + 0.1805 * v[2];
    const double y = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
    const double z = 0.0193 * v[0] + 0.1192 * v[1] + 0.9505 * v[2];
    const double fx = detail::LabF(x / 0.95047);
    const double fy = detail::LabF(y);
    const double fz = detail::LabF(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// CIEDE2000 colour difference; about 1 is the smallest difference a viewer notices, and
// colours used side by side as labels want well over 10.
inline double ColourDifference(const TLab& c1, const TLab& c2) {
    using detail::Degrees;
    using detail::Radians;
    const double cBar = (std::hypot(c1.A, c1.B) + std::hypot(c2.A, c2.B)) / 2;
    const double p7 = std::pow(cBar, 7);
    const double g = 0.5 * (1 - std::sqrt(p7 / (p7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * c1.A;
    const double a2 = (1 + g) * c2.A;
    const double ch1 = std::hypot(a1, c1.B);
    const double ch2 = std::hypot(a2, c2.B);
    const double h1 = std::fmod(Degrees(std::atan2(c1.B, a1)) + 360, 360);
    const double h2 = std::fmod(Degrees(std::atan2(c2.B, a2)) + 360, 360);
    const double dL = c2.L - c1.L;
    const double dC = ch2 - ch1;
    double dh = 0;
    if (ch1 * ch2 != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(ch1 * ch2) * std::sin(Radians(dh / 2));
    const double lBar = (c1.L + c2.L) / 2;
    const double chBar = (ch1 + ch2) / 2;
    double hBar = h1 + h2;
    if (ch1 * ch2 != 0) {
        hBar = (h1 + h2) / 2;
        if (std::abs(h1 - h2) > 180)
            hBar += hBar < 180 ? 180 : -180;
    }
    const double t = 1 - 0.17 * std::cos(Radians(hBar - 30)) + 0.24 * std::cos(Radians(2 * hBar)) +
                     0.32 * std::cos(Radians(3 * hBar + 6)) -
                     0.20 * std::cos(Radians(4 * hBar - 63));
    const double dTheta = 30 * std::exp(-std::pow((hBar - 275) / 25, 2));
    const double q7 = std::pow(chBar, 7);
    const double rc = 2 * std::sqrt(q7 / (q7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lBar - 50, 2) / std::sqrt(20 + std::pow(lBar - 50, 2));
    const double sc = 1 + 0.045 * chBar;
    const double sh = 1 + 0.015 * chBar * t;
    const double rt = -std::sin(Radians(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

} // namespace orv::art
