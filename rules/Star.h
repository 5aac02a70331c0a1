#pragma once
// The star of 121 holes as a compile-time description: the directions, the hole set, the order
// in which the board builds its holes and which hole neighbours which. TBoard builds its graph
// from it and the computer player derives its compact tables from it, so the hole grid has one
// source.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

inline constexpr int HoleCount = 121;

// Direction numbers 1..6, clockwise from up-right.
inline constexpr std::array<int, 7> DirX = {0, 1, 2, 1, -1, -2, -1};
inline constexpr std::array<int, 7> DirY = {0, -1, 0, 1, 1, 0, -1};
constexpr int Opposite(int d) {
    return (d + 2) % 6 + 1;
}

// True for exactly the 121 (x, y) pairs that are holes of the star; any pair of 32-bit
// integers may be asked (the sums are formed in 64 bits).
constexpr bool IsHole(int32_t x32, int32_t y32) {
    const int64_t x = x32, y = y32;
    if (((x + y) & 1) != 0)
        return false;
    const int64_t ax = x < 0 ? -x : x;
    return (y <= 4 && ax <= y + 8) || (y >= -4 && ax <= 8 - y);
}

// The holes numbered in build order: 0 is the centre, then sector s = 1..6 (the parallelogram
// spanned by spoke direction s and row direction s mod 6 + 1), spoke distance j = 1..4, row
// distance k = 0..4. A hole's number is its TNode::Index.
struct TStar {
    // Marks a missing neighbour in Neighbour.
    static constexpr int8_t OffBoard = -1;

    std::array<int8_t, HoleCount> X{};
    std::array<int8_t, HoleCount> Y{};
    // The number of the neighbouring hole in direction d = 1..6, or OffBoard; entry 0 unused.
    std::array<std::array<int8_t, 7>, HoleCount> Neighbour{};
};

namespace detail {

constexpr TStar MakeStar() {
    TStar star{};
    // Coordinates span x -12..12 and y -8..8; the grid finds a hole's number by its place.
    std::array<std::array<int8_t, 17>, 25> grid{};
    for (auto& column : grid)
        column.fill(TStar::OffBoard);
    auto cell = [&grid](int x, int y) -> int8_t& {
        return grid[static_cast<std::size_t>(x + 12)][static_cast<std::size_t>(y + 8)];
    };
    cell(0, 0) = 0;
    std::size_t n = 1;
    for (int s = 1; s <= 6; ++s) {
        const auto spoke = static_cast<std::size_t>(s);
        const auto row = static_cast<std::size_t>(s % 6 + 1);
        for (int j = 1; j <= 4; ++j)
            for (int k = 0; k <= 4; ++k) {
                const int x = j * DirX[spoke] + k * DirX[row];
                const int y = j * DirY[spoke] + k * DirY[row];
                star.X[n] = static_cast<int8_t>(x);
                star.Y[n] = static_cast<int8_t>(y);
                cell(x, y) = static_cast<int8_t>(n);
                ++n;
            }
    }
    for (std::size_t h = 0; h < HoleCount; ++h)
        for (std::size_t d = 1; d <= 6; ++d) {
            const int x = star.X[h] + DirX[d], y = star.Y[h] + DirY[d];
            star.Neighbour[h][d] = IsHole(x, y) ? cell(x, y) : TStar::OffBoard;
        }
    return star;
}

// The sectors cover exactly the hole set, each hole once, and every link is matched by the
// opposite one.
constexpr bool StarIsConsistent(const TStar& star) {
    int found = 0;
    for (int y = -8; y <= 8; ++y)
        for (int x = -12; x <= 12; ++x)
            found += IsHole(x, y) ? 1 : 0;
    if (found != HoleCount)
        return false;
    for (std::size_t h = 0; h < HoleCount; ++h) {
        if (!IsHole(star.X[h], star.Y[h]))
            return false;
        for (std::size_t g = 0; g < h; ++g)
            if (star.X[g] == star.X[h] && star.Y[g] == star.Y[h])
                return false;
        for (int d = 1; d <= 6; ++d) {
            const int8_t nb = star.Neighbour[h][static_cast<std::size_t>(d)];
            if (nb != TStar::OffBoard &&
                star.Neighbour[static_cast<std::size_t>(nb)]
                              [static_cast<std::size_t>(Opposite(d))] != static_cast<int8_t>(h))
                return false;
        }
    }
    return true;
}

} // namespace detail

inline constexpr TStar Star = detail::MakeStar();
static_assert(detail::StarIsConsistent(Star));

} // namespace orv
