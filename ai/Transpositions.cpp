#include "ai/Transpositions.h"

#include <bit>
#include <new>
#include <sys/mman.h>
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

namespace {

// Large tables are looked into at random: in pages of 2 MB the processor's address cache
// covers far more of them. The system zeroes them as it maps them.
constexpr std::size_t LargePage = std::size_t{2} << 20;

} // namespace

void TTranspositions::TFree::operator()(TEntry* p) const {
    if (Mapped != 0)
        munmap(p, Mapped);
    else
        std::free(p);
}

auto TTranspositions::Allocate(unsigned bits) -> std::unique_ptr<TEntry[], TFree> {
    const std::size_t bytes = (std::size_t{1} << bits) * sizeof(TEntry);
    if (bytes >= 16 * LargePage) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            madvise(p, bytes, MADV_HUGEPAGE); // a hint: without it the table works the same
            return {static_cast<TEntry*>(p), TFree{bytes}};
        }
    }
    auto* p = static_cast<TEntry*>(std::calloc(std::size_t{1} << bits, sizeof(TEntry)));
    if (p == nullptr)
        throw std::bad_alloc();
    return {p, TFree{0}};
}

TTranspositions::TTranspositions(unsigned bits)
    : Mask_((std::size_t{1} << (bits - 1)) - 1), Entries_(Allocate(bits)),
      Locks_(std::make_unique<std::mutex[]>(LockCount)) {
    static_assert(std::is_trivially_copyable_v<TEntry> && sizeof(TEntry) == 48);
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
