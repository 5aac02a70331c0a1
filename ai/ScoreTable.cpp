/*
 * Fills the score tables once for seats 1 to 6 in both variants, taking each hole's seat
 * coordinates from SeatFrame, and lets ScoreMove answer from them with plain look-ups.
 */
#include "ai/ScoreTable.h"

#include "ai/Evaluation.h"

#include <algorithm>
#include <cstdlib>

namespace orv {

TScoreTables::TScoreTables() {
    for (int32_t seat = 1; seat <= 6; ++seat)
        for (int v = 0; v < 2; ++v) {
            TScoreTable& t = Of[static_cast<std::size_t>(seat)][static_cast<std::size_t>(v)];
            for (std::size_t h = 0; h < HoleCount; ++h) {
                const TSeatFrame f = SeatFrame(seat, Star.X[h], Star.Y[h]);
                t.FromBase[h] = static_cast<int16_t>(FromPart(f, v == 0));
                t.Cf[h] = static_cast<uint8_t>(std::abs(f.C));
            }
            // Only the origin's part depends on the variant, so both variants of a seat get equal
            // CrossTo rows.
            for (int32_t cf = 0; cf <= 12; ++cf)
                for (std::size_t h = 0; h < HoleCount; ++h)
                    t.CrossTo[static_cast<std::size_t>(cf)][h] =
                        static_cast<int16_t>(ToPart(cf, SeatFrame(seat, Star.X[h], Star.Y[h])));
            // The maximum runs over every hole, reachable or not, so the ceiling holds in any
            // position.
            for (std::size_t h = 0; h < HoleCount; ++h) {
                const auto& to = t.CrossTo[t.Cf[h]];
                t.Ceiling[h] =
                    static_cast<int16_t>(t.FromBase[h] + *std::max_element(to.begin(), to.end()));
            }
        }
}

int32_t ScoreMove(const TPlayer& seat, int32_t fromHole, int32_t toHole) {
    return ScoreTableOf(seat).Score(static_cast<uint8_t>(fromHole), static_cast<uint8_t>(toHole));
}

} // namespace orv
