/*
 * Plays one fixed game by search and records each position with the seat to move, then searches
 * those positions again on a second table and folds the decisions into one number. Both passes use
 * the same controls and depth.
 */
#include "tests/support/AiSignature.h"

#include "ai/GameAI.h"

#include <cassert>

namespace orv::testing {

const TSignatureGame& SignatureGame() {
    static const TSignatureGame game = [] {
        TSignatureGame g;
        TTable t({1, 4}, {2, 2});
        int toMove = 1;
        for (int ply = 0; ply < 400; ++ply) {
            std::vector<uint8_t> holes;
            // Seat 1's ten slots, then seat 4's; SetSignaturePosition reads them back in this
            // order. Indices run to 120, so a byte holds them.
            for (int seat : {1, 4})
                for (int k = 1; k <= 10; ++k)
                    holes.push_back(static_cast<uint8_t>(t.Seat(seat).PieceAt(k)->Node->Index));
            const auto m = SearchMove(t.Slots, toMove - 1, toMove - 1, 1, t.Board);
            if (!m)
                break;
            // Stored only once a move is found, so each recorded position has a decision to fold.
            g.Positions.push_back(holes);
            g.ToMove.push_back(toMove);
            t.Board.RelocatePiece(m->From, m->To);
            if (t.Seat(toMove).HasWon())
                break;
            toMove = t.NextSeat(toMove);
        }
        return g;
    }();
    return game;
}

void SetSignaturePosition(TTable& table, const std::vector<uint8_t>& holes) {
    // All holes are emptied before placing, since one piece's new hole may be another's old one.
    for (int i = 0; i < table.Board.Holes.Count(); ++i)
        table.Board.Holes.Items(i)->SetOccupant(nullptr);
    std::size_t n = 0;
    for (int seat : {1, 4})
        for (int k = 1; k <= 10; ++k) {
            TPiece* p = table.Seat(seat).PieceAt(k);
            p->Node = table.Board.Holes.Items(holes.at(n++));
            p->Node->SetOccupant(p);
        }
}

uint64_t EngineSignature() {
    const TSignatureGame& game = SignatureGame();
    TTable t({1, 4}, {2, 2});
    uint64_t signature = 0;
    for (std::size_t i = 0; i < game.Positions.size(); ++i) {
        SetSignaturePosition(t, game.Positions[i]);
        const int root = game.ToMove[i] - 1;
        const auto m = SearchMove(t.Slots, root, root, 1, t.Board);
        assert(m.has_value());
        signature = FoldDecision(signature, *m);
    }
    return PrintedSignature(signature);
}

} // namespace orv::testing
