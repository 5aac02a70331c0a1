#pragma once
// The benchmark signature of the computer player, as engines pin theirs: a fixed game and the
// positions met in it, each searched at high strength, the decisions folded into one number.
// The benchmark (bench/AiBench.cpp) prints it beside its times and a test checks it, so any
// change that alters a decision shows at once; a commit that changes the search quotes the
// signature it leaves.

#include "tests/support/AiFixture.h"

#include <cstdint>
#include <vector>

namespace orv::testing {

// Two high-strength seats, 1 and 4, from the start layouts, each choosing with the look-ahead
// itself; the game ends at a win or after 400 plies. It uses no random draw that could change
// a decision, so it is the same on every machine.
struct TSignatureGame {
    std::vector<std::vector<uint8_t>> Positions; // holes of seat 1's, then seat 4's pieces
    std::vector<int> ToMove;                     // the seat to move in each position
};
const TSignatureGame& SignatureGame();

// Puts the pieces of a table of seats 1 and 4 onto one of the game's positions.
void SetSignaturePosition(TTable& table, const std::vector<uint8_t>& holes);

// Folds one decision (its holes and final score) into the running signature.
inline uint64_t FoldDecision(uint64_t signature, const TMove& decision) {
    const int32_t code = decision.From->Index * 121 + decision.To->Index + decision.Value * 14641;
    return signature * 1000003 + static_cast<uint32_t>(code);
}
// The number printed and pinned.
inline uint64_t PrintedSignature(uint64_t signature) {
    return signature % 1000000007;
}

// The engine's signature: every position of the game searched again with SearchMove.
uint64_t EngineSignature();

} // namespace orv::testing
