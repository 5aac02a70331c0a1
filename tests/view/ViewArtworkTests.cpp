// The pictures the build draws (art/): the rules the view's transfers impose on them, checked
// on the files themselves, and the seat colours' distance for colour-blind players.

#include "art/Palette.h"
#include "platform/Bitmap.h"
#include "rules/GameCls.h"
#include "rules/HoleGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace orv {
namespace {

const std::string Dir = ORVANTA_GRAPHICS_DIR;

TBitmap Load(const std::string& name) {
    TBitmap b;
    b.LoadFromFile(Dir + name);
    return b;
}

std::vector<std::pair<int, int>> Holes() {
    std::vector<std::pair<int, int>> holes;
    for (int y = -8; y <= 8; ++y)
        for (int x = -12; x <= 12; ++x)
            if (orv::IsHole(x, y))
                holes.emplace_back(x, y);
    return holes;
}

// The 1x file and its twice-size "@2x" version; `scale` picks one.
std::string Name(const std::string& base, int scale) {
    return base + (scale == 2 ? "@2x.bmp" : ".bmp");
}

// A pixel's offset from the centre of the pixel (cx, cy) of the 1x picture, in 1x pixels.
double Offset(int pixel, int scale, int centre) {
    return (pixel + 0.5) / scale - (centre + 0.5);
}

TEST(ViewArtwork, EveryPictureHasItsVersionAtExactlyTwiceTheSize) {
    std::vector<std::string> names = {"plocha", "maska"};
    for (int n = 1; n <= 6; ++n)
        for (const char* kind : {"figurka", "high", "odkud", "pres", "stopa", "kam", "letici"}) {
            names.push_back(kind + std::to_string(n));
            if (kind == std::string("figurka"))
                names.push_back(kind + std::to_string(n) + "2");
        }
    ASSERT_EQ(names.size(), 50u) << "every picture the build draws";
    for (const std::string& name : names) {
        const TBitmap single = Load(Name(name, 1));
        const TBitmap twice = Load(Name(name, 2));
        EXPECT_EQ(twice.Width(), 2 * single.Width()) << name;
        EXPECT_EQ(twice.Height(), 2 * single.Height()) << name;
    }
}

TEST(ViewArtwork, TheBoardHasItsSizeAndTheSameSquareAroundEveryHole) {
    ASSERT_EQ(Holes().size(), 121u);
    for (const int s : {1, 2}) {
        const TBitmap board = Load(Name("plocha", s));
        ASSERT_EQ(board.Width(), 571 * s);
        ASSERT_EQ(board.Height(), 523 * s);
        // Under the marble's body the cup is shaded only so far that the AND keeps the
        // marble's colours: no channel of the board below 0xe0 there.
        for (int py = 261 * s - 14 * s; py < 262 * s + 14 * s; ++py)
            for (int px = 285 * s - 14 * s; px < 286 * s + 14 * s; ++px) {
                const double dx = Offset(px, s, 285);
                const double dy = Offset(py, s, 261);
                if (dx * dx + dy * dy > 13 * 13)
                    continue;
                const uint32_t cup = board.Pixel(px, py);
                for (const int shift : {16, 8, 0})
                    ASSERT_GE((cup >> shift) & 0xffu, 0xe0u) << s << "x: " << dx << "," << dy;
            }
        // The selected piece is copied opaque over its square, so the board must look the same
        // in the square of every hole, edges and corners of the star included.
        const TBitmap selected = Load(Name("figurka12", s));
        const int w = selected.Width() / s; // where it goes follows from its 1x size
        const int h = selected.Height() / s;
        for (const auto& [x, y] : Holes()) {
            const int left = (285 + HoleGrid.PitchX * x - w / 2) * s;
            const int top = (261 + HoleGrid.PitchY * y - h / 2) * s;
            ASSERT_GE(left, 0);
            ASSERT_GE(top, 0);
            ASSERT_LE(left + w * s, board.Width());
            ASSERT_LE(top + h * s, board.Height());
            for (int dy = 0; dy < h * s; ++dy)
                for (int dx = 0; dx < w * s; ++dx)
                    ASSERT_EQ(board.Pixel(left + dx, top + dy),
                              board.Pixel((285 - w / 2) * s + dx, (261 - h / 2) * s + dy))
                        << s << "x: hole " << x << "," << y << " at " << dx << "," << dy;
        }
    }
}

TEST(ViewArtwork, EachSkinFollowsTheRulesOfItsTransfer) {
    for (const int k : {1, 2}) {
        const TBitmap board = Load(Name("plocha", k));
        for (int n = 1; n <= 6; ++n) {
            const std::string s = std::to_string(n);
            const uint32_t colour = art::SeatPalette[static_cast<std::size_t>(n)];
            const TBitmap piece = Load(Name("figurka" + s, k));
            const TBitmap selected = Load(Name("figurka" + s + "2", k));
            const TBitmap marker = Load(Name("high" + s, k));
            // ANDed: white margin; the view takes the seat's colour from the centre pixel.
            EXPECT_EQ(piece.Pixel(piece.Width() / 2, piece.Height() / 2), colour) << k << "x " << n;
            // Beyond the cup's groove the AND would mix the marble's bits with the lip's.
            for (int y = 0; y < piece.Height(); ++y)
                for (int x = 0; x < piece.Width(); ++x) {
                    const double dx = Offset(x, k, piece.Width() / k / 2);
                    const double dy = Offset(y, k, piece.Height() / k / 2);
                    if (dx * dx + dy * dy > 15.5 * 15.5) {
                        EXPECT_EQ(piece.Pixel(x, y), 0xffffffu)
                            << k << "x " << n << ": " << x << "," << y;
                    }
                }
            // Copied opaque: its whole edge is the board around the centre hole, so no square
            // shows; inside it differs (the lifted piece).
            const int left = (285 - selected.Width() / k / 2) * k;
            const int top = (261 - selected.Height() / k / 2) * k;
            for (int x = 0; x < selected.Width(); ++x)
                for (const int y : {0, selected.Height() - 1}) {
                    EXPECT_EQ(selected.Pixel(x, y), board.Pixel(left + x, top + y)) << k << n;
                    EXPECT_EQ(selected.Pixel(y, x), board.Pixel(left + y, top + x)) << k << n;
                }
            EXPECT_NE(selected.Pixel(selected.Width() / 2, selected.Height() / 2),
                      board.Pixel(285 * k, 261 * k));
            // ORed: black margin, the seat's colour in its ring.
            for (const auto& [x, y] : {std::pair{0, 0},
                                       {marker.Width() - 1, marker.Height() - 1},
                                       {marker.Width() / 2, marker.Height() / 2}})
                EXPECT_EQ(marker.Pixel(x, y), 0u) << k << "x " << n;
            EXPECT_EQ(marker.Pixel(marker.Width() / 2, marker.Height() / 2 - 17 * k), colour)
                << k << "x " << n;
        }
    }
}

TEST(ViewArtwork, TheLastMoveAndTheTravellingPieceFollowTheirTransfers) {
    const auto edgeIs = [](const TBitmap& b, uint32_t margin) {
        for (int x = 0; x < b.Width(); ++x)
            for (const int y : {0, b.Height() - 1})
                if (b.Pixel(x, y) != margin || b.Pixel(y, x) != margin)
                    return false;
        return true;
    };
    const TBitmap mask = Load("maska.bmp");
    EXPECT_TRUE(edgeIs(mask, 0xffffffu)) << "ANDed: white margin";
    EXPECT_EQ(mask.Pixel(mask.Width() / 2, mask.Height() / 2), 0u);
    for (int n = 1; n <= 6; ++n) {
        const std::string s = std::to_string(n);
        const uint32_t colour = art::SeatPalette[static_cast<std::size_t>(n)];
        const TBitmap from = Load("odkud" + s + ".bmp");
        const TBitmap via = Load("pres" + s + ".bmp");
        const TBitmap trail = Load("stopa" + s + ".bmp");
        const TBitmap to = Load("kam" + s + ".bmp");
        const TBitmap marble = Load("letici" + s + ".bmp");
        EXPECT_TRUE(edgeIs(from, 0xffffffu) && edgeIs(via, 0xffffffu)) << n;
        EXPECT_TRUE(edgeIs(trail, 0u) && edgeIs(to, 0u) && edgeIs(marble, 0u)) << n;
        // In the seat's colour: the dot on the way, and the hole left round its tinted middle.
        EXPECT_EQ(via.Pixel(via.Width() / 2, via.Height() / 2), colour) << n;
        EXPECT_EQ(from.Pixel(from.Width() / 2 + 9, from.Height() / 2), colour) << n;
        EXPECT_NE(from.Pixel(from.Width() / 2, from.Height() / 2), colour) << n;
        // The ring round the hole reached stays off the piece: ORed over it, it would pale it.
        for (int y = 0; y < to.Height(); ++y)
            for (int x = 0; x < to.Width(); ++x) {
                const int dx = x - to.Width() / 2;
                const int dy = y - to.Height() / 2;
                if (dx * dx + dy * dy <= 15 * 15) {
                    EXPECT_EQ(to.Pixel(x, y), 0u) << n << ": " << x << "," << y;
                }
            }
        // The travelling marble fills exactly the mask's hole: OR over anything else would
        // brighten the board, and a hole left black would show as a dark fringe.
        ASSERT_EQ(marble.Width(), mask.Width());
        ASSERT_EQ(marble.Height(), mask.Height());
        for (int y = 0; y < mask.Height(); ++y)
            for (int x = 0; x < mask.Width(); ++x) {
                if (mask.Pixel(x, y) == 0xffffffu) {
                    EXPECT_EQ(marble.Pixel(x, y), 0u) << n << ": " << x << "," << y;
                } else {
                    EXPECT_EQ(mask.Pixel(x, y), 0u) << n << ": " << x << "," << y;
                    EXPECT_NE(marble.Pixel(x, y), 0u) << n << ": " << x << "," << y;
                }
            }
    }
}

// The colours of the seats that play together stay apart for every common colour-vision
// deficiency: CIEDE2000 well beyond what tells two labels apart at a glance.
TEST(ViewArtwork, SeatColoursStayDistinctForColourBlindPlayers) {
    const std::vector<std::vector<int>> games = {
        {1, 4}, {1, 3, 5}, {2, 3, 5, 6}, {1, 2, 3, 4, 5, 6}};
    const std::vector<double> least = {40, 20, 12, 12};
    for (std::size_t g = 0; g < games.size(); ++g)
        for (const art::TVision v : art::AllVisions)
            for (std::size_t i = 0; i < games[g].size(); ++i)
                for (std::size_t j = i + 1; j < games[g].size(); ++j) {
                    const int a = games[g][i];
                    const int b = games[g][j];
                    const double d = art::ColourDifference(
                        art::SimulateVision(art::SeatPalette[static_cast<std::size_t>(a)], v),
                        art::SimulateVision(art::SeatPalette[static_cast<std::size_t>(b)], v));
                    EXPECT_GE(d, least[g])
                        << "seats " << a << " and " << b << ", vision " << static_cast<int>(v);
                }
}

// Seats 4 and 5 (sky blue, blue) look alike to many with normal sight: seat 5's marble also
// carries a pale ring, at both scales, where seat 4's is as dark as around it.
TEST(ViewArtwork, SeatFiveTellsItselfFromSeatFourByARing) {
    // The mean lightness of a piece's pixels between two distances from its centre (1x pixels).
    const auto lightness = [](const TBitmap& piece, int k, double from, double to) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < piece.Height(); ++y)
            for (int x = 0; x < piece.Width(); ++x) {
                const double d = std::hypot(Offset(x, k, piece.Width() / k / 2),
                                            Offset(y, k, piece.Height() / k / 2));
                if (d < from || d > to)
                    continue;
                sum += art::SimulateVision(piece.Pixel(x, y), art::TVision::Normal).L;
                ++count;
            }
        return sum / count;
    };
    for (const int k : {1, 2})
        for (const int n : {4, art::RingedSeat}) {
            const TBitmap piece = Load(Name("figurka" + std::to_string(n), k));
            const double ring = lightness(piece, k, 6.6, 7.7);
            const double around =
                (lightness(piece, k, 4.2, 5.2) + lightness(piece, k, 9.0, 10.0)) / 2;
            if (n == art::RingedSeat) {
                EXPECT_GE(ring - around, 20) << k << "x";
            } else {
                EXPECT_LT(ring - around, 8) << k << "x";
            }
        }
}

TEST(ViewArtwork, TheColourDifferenceMatchesPublishedPairs) {
    // Pairs from Sharma, Wu and Dalal's CIEDE2000 test data.
    struct Case {
        art::TLab a, b;
        double expected;
    };
    const Case cases[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(art::ColourDifference(c.a, c.b), c.expected, 1e-4);
}

} // namespace
} // namespace orv
