/*
 * Builds the board graph from Star, stands the seats' pieces on it and finds moves by following
 * links. A position is held twice, in TPiece::Node and in the hole's occupant, so placing, moving
 * and removing a piece must keep the two in step. A seat generates its move list first; TryMove
 * then accepts only a destination in that list and leaves the list stale until it is generated
 * again.
 */
#include "rules/GameCls.h"

#include <cassert>
#include <stdexcept>

namespace orv {

// ---------------------------------------------------------------- board

// The holes and their links come from Star, the centre first.
TBoard::TBoard() {
    auto centre = std::make_unique<TNode>(0, 0, 0);
    Centre = centre.get();
    Holes.Add(std::move(centre));
    BuildGraph();
}

// Two passes are needed, because a link may lead to a hole with a higher number, which must exist
// first. Hole 0 is already in the list, so list positions equal Star's numbers.
void TBoard::BuildGraph() {
    for (int i = 1; i < HoleCount; ++i) {
        const auto h = static_cast<std::size_t>(i);
        Holes.Add(std::make_unique<TNode>(Star.X[h], Star.Y[h], i));
    }
    for (int i = 0; i < HoleCount; ++i) {
        TNode* h = Holes.Items(i);
        for (int d = 1; d <= 6; ++d) {
            const int8_t n =
                Star.Neighbour[static_cast<std::size_t>(i)][static_cast<std::size_t>(d)];
            h->SetNeighbour(d, n == TStar::OffBoard ? nullptr : Holes.Items(n));
        }
    }
}

// Steps towards (x, y) until it meets the hole or a missing link. For (0, 8) it zigzags from (0,
// 0) over (1, 1) and (0, 2) down to the tip.
TNode* TBoard::NodeAt(int32_t x, int32_t y) const {
    // Every link changes x + y by an even amount. Without this test the walk for the odd pair (1,
    // 0) would swing between (0, 0) and (2, 0) for ever. The 64-bit sum cannot overflow.
    if (((static_cast<int64_t>(x) + y) & 1) != 0)
        return nullptr;
    TNode* current = Centre;
    while (current != nullptr && (current->X != x || current->Y != y)) {
        if (y > current->Y) {
            if (x > current->X)
                current = current->Neighbour(3);
            else if (x < current->X)
                current = current->Neighbour(4);
            else
                current = current->Neighbour(3) ? current->Neighbour(3) : current->Neighbour(4);
        } else if (y < current->Y) {
            if (x > current->X)
                current = current->Neighbour(1);
            else if (x < current->X)
                current = current->Neighbour(6);
            else
                current = current->Neighbour(1) ? current->Neighbour(1) : current->Neighbour(6);
        } else {
            current = x < current->X ? current->Neighbour(5) : current->Neighbour(2);
        }
    }
    return current;
}

void TBoard::RelocatePiece(TNode* from, TNode* to) {
    assert(from != nullptr && to != nullptr && from != to);
    assert(from->Occupant() != nullptr && to->Occupant() == nullptr);
    TPiece* p = from->Occupant();
    // If from and to were the same hole, the last of these steps would empty the hole the piece
    // still stands on.
    p->Node = to;
    to->SetOccupant(p);
    from->SetOccupant(nullptr);
}

// ---------------------------------------------------------------- moves

void TMoves::Delete(int i) {
    if (i < 0 || i >= Count())
        throw std::out_of_range("TMoves::Delete: index out of range");
    Items_.erase(Items_.begin() + i);
}

int TMoves::IndexOfMove(const TNode* from, const TNode* to) const {
    int found = -1;
    for (int i = 0; i < Count(); ++i) {
        const TMove& m = Items_[static_cast<std::size_t>(i)];
        if (m.From == from && m.To == to)
            found = i;
    }
    return found;
}

void TMoves::AddMovesFrom(TNode* origin, TNode* current) {
    // "Already listed" means an entry origin -> j anywhere in the list; a flag per hole
    // answers it in constant time instead of a scan per jump candidate.
    std::array<bool, HoleCount> listed{};
    for (const TMove& m : Items_)
        if (m.From == origin && m.To != nullptr)
            listed[static_cast<std::size_t>(m.To->Index)] = true;
    if (current == origin) {
        for (int d = 1; d <= 6; ++d) {
            TNode* n = origin->Neighbour(d);
            if (n != nullptr && n->Occupant() == nullptr) {
                Items_.emplace_back(origin, n);
                listed[static_cast<std::size_t>(n->Index)] = true;
            }
        }
    }
    AddJumpsFrom(origin, current, listed);
}

// With pieces on (2, 0) and (5, 1), a piece on (0, 0) reaches (4, 0) and from there (6, 2); both
// entries keep (0, 0) as origin. The board itself stays unchanged during the search.
void TMoves::AddJumpsFrom(TNode* origin, TNode* current, std::array<bool, HoleCount>& listed) {
    for (int d = 1; d <= 6; ++d) {
        TNode* n = current->Neighbour(d);
        if (n == nullptr || n->Occupant() == nullptr)
            continue;
        TNode* j = n->Neighbour(d);
        if (j == nullptr || j->Occupant() != nullptr)
            continue;
        if (listed[static_cast<std::size_t>(j->Index)] || j == origin)
            continue;
        Items_.emplace_back(origin, j);
        // Marked before the recursion and shared by all branches, so circular chains end and no
        // landing is listed twice.
        listed[static_cast<std::size_t>(j->Index)] = true;
        AddJumpsFrom(origin, j, listed);
    }
}

// ---------------------------------------------------------------- seats

namespace {

// A and B lead from the tip down the two edges of the point; R leads across a row from the A edge
// to the B edge.
struct TSeatGeometry {
    int32_t TipX, TipY;
    int A, B, R;
};

constexpr std::array<TSeatGeometry, 7> SeatGeometry = {{
    {0, 0, 0, 0, 0},
    {0, -8, 3, 4, 5},
    {12, -4, 4, 5, 6},
    {12, 4, 5, 6, 1},
    {0, 8, 6, 1, 2},
    {-12, 4, 1, 2, 3},
    {-12, -4, 2, 3, 4},
}};

} // namespace

TPlayer::TPlayer(TBoard& board, int32_t number) : Number(number), Board(&board) {}

TPlayer::~TPlayer() {
    Moves.Clear();
    for (int i = 1; i <= 10; ++i) {
        auto& slot = Pieces[static_cast<std::size_t>(i)];
        if (slot) {
            // Must come before the reset, which destroys the piece that knows the hole; otherwise
            // the hole would keep a dangling pointer.
            slot->Node->SetOccupant(nullptr);
            slot.reset();
        }
    }
}

// Each piece is found from one already placed, so the order matters. Seat 1 fills (0, -8), then
// (1, -7) and (-1, -7), then the rows starting at (2, -6) and (3, -5).
void TPlayer::PlaceStartPieces() {
    const TSeatGeometry& g = SeatGeometry.at(static_cast<std::size_t>(Number));
    auto place = [this](int slot, TNode* hole) {
        assert(hole != nullptr && hole->Occupant() == nullptr);
        Pieces[static_cast<std::size_t>(slot)] = std::make_unique<TPiece>(hole);
    };
    auto from = [this](int slot, int d) { return PieceAt(slot)->Node->Neighbour(d); };
    place(1, Board->NodeAt(g.TipX, g.TipY));
    place(2, from(1, g.A));
    place(3, from(1, g.B));
    place(4, from(2, g.A));
    place(5, from(4, g.R));
    place(6, from(5, g.R));
    place(7, from(4, g.A));
    place(8, from(7, g.R));
    place(9, from(8, g.R));
    place(10, from(9, g.R));
}

bool TPlayer::InTarget(int32_t x, int32_t y) const {
    return InTargetOf(Number, x, y);
}

bool TPlayer::HasWon() const {
    for (int i = 1; i <= 10; ++i) {
        const TPiece* p = PieceAt(i);
        // An empty slot counts as not arrived, so a seat with fewer than ten pieces cannot win.
        if (p == nullptr || !InTarget(p->Node->X, p->Node->Y))
            return false;
    }
    return true;
}

bool TPlayer::OwnsPiece(const TPiece* piece) const {
    for (int i = 1; i <= 10; ++i)
        if (piece == PieceAt(i))
            return true;
    return false;
}

TAddPiece TPlayer::AddPieceAt(int32_t x, int32_t y) {
    // The free slot is sought first, so a full seat answers SlotsFull even for a pair that is no
    // hole.
    for (int i = 1; i <= 10; ++i) {
        auto& slot = Pieces[static_cast<std::size_t>(i)];
        if (slot)
            continue;
        TNode* hole = Board->NodeAt(x, y);
        if (hole == nullptr)
            return TAddPiece::NoHole;
        if (hole->Occupant() != nullptr)
            return TAddPiece::Occupied;
        slot = std::make_unique<TPiece>(hole);
        return TAddPiece::Added;
    }
    return TAddPiece::SlotsFull;
}

void TPlayer::SetControlType(TControl t) {
    ControlType = t;
    switch (t) {
    case TControl::Person:
        Evaluator = TEvaluator::Hint;
        break;
    case TControl::Medium:
        Evaluator = TEvaluator::Computer;
        SearchDepth = 0;
        break;
    case TControl::High:
        Evaluator = TEvaluator::Computer;
        SearchDepth = 1;
        break;
    default:
        break;
    }
}

// Requires all ten slots to be filled, as each piece is dereferenced unchecked. Entries are
// grouped by piece in slot order.
void TPlayer::GenerateAllMovesInto(TMoves& list) const {
    list.Clear();
    for (int i = 1; i <= 10; ++i) {
        TNode* origin = PieceAt(i)->Node;
        list.AddMovesFrom(origin, origin);
    }
}

void TPlayer::GeneratePieceMoves(const TPiece* piece) {
    Moves.Clear();
    Moves.AddMovesFrom(piece->Node, piece->Node);
}

// Checks the list and not the board, so the list must have been generated for the current
// position.
bool TPlayer::TryMove(TPiece* piece, TNode* destination) {
    if (Moves.IndexOfMove(piece->Node, destination) == -1)
        return false;
    Board->RelocatePiece(piece->Node, destination);
    return true;
}

} // namespace orv
