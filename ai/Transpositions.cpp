#include "ai/Transpositions.h"

#include <bit>
#include <new>
#include <type_traits>

namespace orv {

uint64_t PositionHash(const TPosition& pos) {
    uint64_t h = 0;
    for (int s = 0; s < 6; ++s)
        if (pos.Present(s))
            for (int k = 0; k < 10; ++k)
                h ^= Zobrist.Of[static_cast<std::size_t>(s)][pos.PieceHole(s, k)];
    return h;
}

TTranspositions::TTranspositions(unsigned bits)
    : Mask_((std::size_t{1} << (bits - 1)) - 1),
      Entries_(static_cast<TEntry*>(std::calloc(std::size_t{1} << bits, sizeof(TEntry)))),
      Locks_(std::make_unique<std::mutex[]>(LockCount)) {
    static_assert(std::is_trivially_copyable_v<TEntry> && sizeof(TEntry) == 48);
    if (Entries_ == nullptr)
        throw std::bad_alloc();
}

bool TTranspositions::Find(uint64_t hash, const TTranspositionKey& key,
                           TSubtreeResult& result) const {
    const std::size_t pair = PairOf(hash);
    const std::lock_guard<std::mutex> guard(LockOf(pair));
    for (std::size_t i = 2 * pair; i < 2 * pair + 2; ++i) {
        const TEntry& e = Entries_[i];
        if (e.Matches(key)) {
            result.Value = e.Value;
            result.HasClosing = e.HasClosing;
            result.Draws = e.Draws;
            result.Closings = 0;
            return true;
        }
    }
    return false;
}

void TTranspositions::Store(uint64_t hash, const TTranspositionKey& key,
                            const TSubtreeResult& result) {
    const uint32_t work = 1 + static_cast<uint32_t>(std::bit_width(result.Closings));
    const std::size_t pair = PairOf(hash);
    const std::lock_guard<std::mutex> guard(LockOf(pair));
    TEntry* a = &Entries_[2 * pair];
    TEntry* b = a + 1;
    TEntry* into = nullptr;
    if (a->Matches(key))
        into = a;
    else if (b->Matches(key))
        into = b;
    else
        into = b->Work <= a->Work ? b : a; // an unused entry has no work
    if (into->Work > work && !into->Matches(key)) {
        // Both hold larger subtrees; the second of the pair always takes the newest.
        into = b;
    }
    into->Occupied = key.Occupied;
    into->RootPieces = key.RootPieces;
    into->Slot = key.Slot;
    into->Depth = key.Depth;
    into->Value = result.Value;
    into->HasClosing = result.HasClosing;
    into->Draws = result.Draws;
    into->Work = work;
}

} // namespace orv
