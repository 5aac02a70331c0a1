#pragma once
// The board graph, the seats with their pieces, and move generation.
//
// Ownership: a TBoard owns its 121 holes; a TPlayer owns its ten pieces and its move list;
// move lists own their moves. Holes, pieces and moves refer to each other with plain,
// non-owning pointers. Every seat must be destroyed before the board it stands on, because
// its destructor takes its pieces off their holes.
//
// Threads: nothing here has a lock. One thread at a time uses a board with its seats; the
// game controller keeps it so.

#include "rules/Star.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

class TPiece;
class TNode;

// One hole: its coordinates, its occupant (slot 0) and its neighbours in directions 1..6.
class TNode {
public:
    TNode(int32_t x, int32_t y, int32_t index) : X(x), Y(y), Index(index) {}
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;

    const int32_t X;
    const int32_t Y;
    // Position in the board's Holes list (0 = centre); lets engines index holes compactly.
    const int32_t Index;

    TPiece* Occupant() const { return Occupant_; }
    void SetOccupant(TPiece* piece) { Occupant_ = piece; }
    // Neighbour in direction d (1..6), or nullptr off the board.
    TNode* Neighbour(int d) const { return Neighbours_[static_cast<std::size_t>(d)]; }
    void SetNeighbour(int d, TNode* node) { Neighbours_[static_cast<std::size_t>(d)] = node; }

private:
    TPiece* Occupant_ = nullptr;
    std::array<TNode*, 7> Neighbours_{}; // index 0 unused: slot 0 is the occupant
};

// The owning list of all holes, created with room for all of them.
class TNodes {
public:
    TNodes() { Items_.reserve(HoleCount); }
    void Add(std::unique_ptr<TNode> node) { Items_.push_back(std::move(node)); }
    int Count() const { return static_cast<int>(Items_.size()); }
    TNode* Items(int i) const { return Items_.at(static_cast<std::size_t>(i)).get(); }

private:
    std::vector<std::unique_ptr<TNode>> Items_;
};

// The 121-hole board, built from Star. Built once; afterwards only occupants change.
class TBoard {
public:
    TBoard();
    TBoard(const TBoard&) = delete;
    TBoard& operator=(const TBoard&) = delete;

    // The hole at (x, y), or nullptr; walks at most 8 links from the centre.
    TNode* NodeAt(int32_t x, int32_t y) const;
    // Moves the piece on `from` to `to`. Requires a piece on `from`, an empty `to`, from != to.
    void RelocatePiece(TNode* from, TNode* to);

    TNode* Centre = nullptr;
    TNodes Holes;

private:
    void BuildGraph();
};

class TPiece {
public:
    // Creates a piece standing on `hole`, which must exist and be empty.
    explicit TPiece(TNode* hole) : Node(hole) { hole->SetOccupant(this); }
    TPiece(const TPiece&) = delete;
    TPiece& operator=(const TPiece&) = delete;
    TNode* Node;
};

// One move: origin, destination and a value (a score, or the mover's seat in the history).
struct TMove {
    TMove() = default;
    TMove(TNode* from, TNode* to, int32_t value = 0) : From(from), To(to), Value(value) {}
    TNode* From = nullptr;
    TNode* To = nullptr;
    int32_t Value = 0;
};

// A list of moves, indexed from 0, owning its entries.
class TMoves {
public:
    TMoves() { Items_.reserve(100); }
    void Add(const TMove& move) { Items_.push_back(move); }
    void Reserve(int count) { Items_.reserve(static_cast<std::size_t>(count)); }
    int Count() const { return static_cast<int>(Items_.size()); }
    // Checked access: an index outside 0..Count()-1 throws std::out_of_range.
    TMove& Items(int i) { return Items_.at(static_cast<std::size_t>(i)); }
    const TMove& Items(int i) const { return Items_.at(static_cast<std::size_t>(i)); }
    void Clear() { Items_.clear(); }
    void Delete(int i);
    // Index of the last entry from -> to, or -1.
    int IndexOfMove(const TNode* from, const TNode* to) const;
    // Appends the moves of the piece standing on `origin`: steps (only when current is the
    // origin), then jump chains depth-first; the first call passes origin as current.
    void AddMovesFrom(TNode* origin, TNode* current);

    auto begin() { return Items_.begin(); }
    auto end() { return Items_.end(); }
    auto begin() const { return Items_.begin(); }
    auto end() const { return Items_.end(); }

private:
    void AddJumpsFrom(TNode* origin, TNode* current, std::array<bool, HoleCount>& listed);
    std::vector<TMove> Items_;
};

// Which scoring routine a seat uses; the computer player maps it to the routine itself.
enum class TEvaluator : uint8_t { None, Hint, Computer };

// Who plays a seat; the values are those a saved game stores.
enum class TControl : uint8_t { Person = 0, Medium = 1, High = 2 };

// What AddPieceAt did.
enum class TAddPiece { Added, SlotsFull, NoHole, Occupied };

// One seat of the game: ten pieces, its number, who plays it and its current move list.
class TPlayer {
public:
    TPlayer(TBoard& board, int32_t number);
    ~TPlayer();
    TPlayer(const TPlayer&) = delete;
    TPlayer& operator=(const TPlayer&) = delete;

    void PlaceStartPieces();
    bool HasWon() const;
    bool OwnsPiece(const TPiece* piece) const;
    // Creates a piece on (x, y) in the first free slot. A pair that is no hole or an occupied
    // hole stores nothing and is reported; with all slots full nothing happens.
    TAddPiece AddPieceAt(int32_t x, int32_t y);
    void SetControlType(TControl t);
    bool IsPerson() const { return ControlType == TControl::Person; }
    TPiece* PieceAt(int index) const { return Pieces[static_cast<std::size_t>(index)].get(); }
    int MoveCount() const { return Moves.Count(); }
    TMove& MoveAt(int index) { return Moves.Items(index); }

    void GenerateAllMovesInto(TMoves& list) const;
    void GenerateAllMoves() { GenerateAllMovesInto(Moves); }
    void GeneratePieceMoves(const TPiece* piece);
    bool TryMove(TPiece* piece, TNode* destination);
    void ClearMoves() { Moves.Clear(); }

    // True when (x, y) lies in this seat's target point.
    bool InTarget(int32_t x, int32_t y) const;

    std::array<std::unique_ptr<TPiece>, 11> Pieces; // slots 1..10; slot 0 unused
    int32_t Number;
    TBoard* Board;
    int32_t Skin = 0;
    TControl ControlType = TControl::Person;
    TMoves Moves;
    TEvaluator Evaluator = TEvaluator::None;
    int32_t SearchDepth = 0;
};

// The seat whose home point is seat n's target.
constexpr int32_t TargetSeat(int32_t n) {
    return (n + 2) % 6 + 1;
}

// True when the hole (x, y) lies in the target point of seat n (1..6).
constexpr bool InTargetOf(int32_t n, int32_t x, int32_t y) {
    switch (n) {
    case 1:
        return y >= 5;
    case 2:
        return y >= x + 10;
    case 3:
        return y <= -x - 10;
    case 4:
        return y <= -5;
    case 5:
        return y <= x - 10;
    case 6:
        return y >= 10 - x;
    default:
        return false;
    }
}

// True when the hole (x, y) lies in the home point of seat n (1..6): the point seat n starts in,
// which is the target of the seat opposite.
constexpr bool InHomeOf(int32_t n, int32_t x, int32_t y) {
    return InTargetOf(TargetSeat(n), x, y);
}

} // namespace orv
