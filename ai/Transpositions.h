#pragma once
// The look-ahead's memory of positions already searched, for searches of two cycles or more:
// what a subtree gave (its value, the number of tie-break draws its closing choices made, and
// whether it closed a cycle at all), keyed exactly by what that result depends on. Shared by
// the threads of one search.
//
// The key is exact, not a hash: with two seats a subtree's value and draws depend on the
// occupancy, on which holes the root seat's pieces stand in piece order (its closing choice
// draws in that order), on the slot to move and on the cycles left; the other seat's holes are
// the rest of the occupancy, and the order of its pieces changes neither an average nor a sum.
// With more seats the occupancy no longer says whose piece is whose, so the table serves two
// seats only.
//
// Threads: Find and Store may be called from any number of threads at once.
//
// Beside it, the memory of closing choices (TClosingMemo), for searches of three cycles.

#include "ai/Position.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace orv {

// Zeroed memory from the system, so that pages never written stay free: mapped in pages of
// 2 MB where it is large (random look-ups into it then miss the processor's address cache far
// less often), else from calloc.
class TZeroedMemory {
public:
    explicit TZeroedMemory(std::size_t bytes);
    ~TZeroedMemory();
    TZeroedMemory(const TZeroedMemory&) = delete;
    TZeroedMemory& operator=(const TZeroedMemory&) = delete;
    void* Data() const { return Data_; }

private:
    void* Data_ = nullptr;
    std::size_t Mapped_ = 0; // 0: from calloc
};

struct TTranspositionKey {
    std::array<uint64_t, 2> Occupied{};
    std::array<uint8_t, 10> RootPieces{};
    int8_t Slot = 0;
    int8_t Depth = 0;
    friend bool operator==(const TTranspositionKey&, const TTranspositionKey&) = default;
};

struct TSubtreeResult {
    int32_t Value = 0;
    bool HasClosing = false;
    uint64_t Draws = 0;
    uint64_t Closings = 0; // how much work the subtree was: the table keeps the larger ones
};

// Hash values of (slot, hole) for the table's index; the key itself is compared in full.
struct TZobrist {
    std::array<std::array<uint64_t, 128>, 6> Of{};
};
inline constexpr TZobrist Zobrist = [] {
    TZobrist z{};
    uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (auto& slot : z.Of)
        for (uint64_t& v : slot) {
            // splitmix64
            state += 0x9e3779b97f4a7c15ULL;
            uint64_t x = state;
            x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
            x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
            v = x ^ (x >> 31);
        }
    return z;
}();

// The hash of a position's pieces (of the present slots).
uint64_t PositionHash(const TPosition& pos);

class TTranspositions {
public:
    // 2^bits entries (48 bytes each), in pairs that share an index.
    explicit TTranspositions(unsigned bits);

    // Starts loading the entries of `hash` ahead of a Find.
    void Prefetch(uint64_t hash) const { __builtin_prefetch(&Entries_[2 * PairOf(hash)]); }
    bool Find(uint64_t hash, const TTranspositionKey& key, TSubtreeResult& result) const;
    // Keeps the entry of the same key, else an empty one, else replaces the one that stood for
    // fewer closing choices.
    void Store(uint64_t hash, const TTranspositionKey& key, const TSubtreeResult& result);

private:
    struct TEntry {
        std::array<uint64_t, 2> Occupied{};
        uint64_t Draws = 0;
        int32_t Value = 0;
        uint32_t Work = 0; // 0: unused; else 1 + log2 of the closing choices below
        std::array<uint8_t, 10> RootPieces{};
        int8_t Slot = 0;
        int8_t Depth = 0;
        bool HasClosing = false;
        bool Matches(const TTranspositionKey& key) const {
            return Work != 0 && Occupied == key.Occupied && RootPieces == key.RootPieces &&
                   Slot == key.Slot && Depth == key.Depth;
        }
    };
    std::size_t PairOf(uint64_t hash) const { return static_cast<std::size_t>(hash) & Mask_; }
    std::mutex& LockOf(std::size_t pair) const { return Locks_[pair & (LockCount - 1)]; }

    static constexpr std::size_t LockCount = 4096;
    std::size_t Mask_;
    TZeroedMemory Memory_; // zeroed: every entry unused
    TEntry* Entries_;
    mutable std::unique_ptr<std::mutex[]> Locks_;
};

// The root seat's closing ChooseMove by position: its best score and the number of tie-break
// draws it makes. In a search of three cycles most closing positions are met several times,
// mostly in the subtrees of other root moves (the other seat's moves of different cycles
// arrive there in another order), where the transposition table, which keeps whole subtrees,
// does not reach. The key is exact: the occupancy and the root seat's holes in piece order,
// the same as the table's for a closing.
//
// Threads: Find and Store may be called from any number of threads at once, without a lock:
// an entry carries a sequence number, odd while the entry is written, which a reader checks
// before and after it reads. A store that meets an entry being written is dropped (a memory,
// not a record: a closing not found is made again).
class TClosingMemo {
public:
    struct TResult {
        int32_t Best = 0;
        uint32_t Draws = 0;
    };

    // 2^bits entries of 32 bytes, two to a processor cache line.
    explicit TClosingMemo(unsigned bits);

    // Starts loading the entries of `hash` ahead of a Find.
    void Prefetch(uint64_t hash) const { __builtin_prefetch(&Entries_[BucketOf(hash)]); }
    bool Find(uint64_t hash, const TPosition& pos, int root, TResult& result) const;
    // A result that does not fit an entry is not kept.
    void Store(uint64_t hash, const TPosition& pos, int root, const TResult& result);

private:
    // Words 0 and 1: the occupancy; word 2: the holes of root pieces 1..8; word 3: those of
    // pieces 9 and 10, the best, the draws (0: unused) and the sequence number, 16 bits each.
    using TEntry = std::array<uint64_t, 4>;
    static TEntry KeyOf(const TPosition& pos, int root);
    std::size_t BucketOf(uint64_t hash) const { return static_cast<std::size_t>(hash) & Mask_; }

    std::size_t Mask_; // of the first entries of the buckets of two
    TZeroedMemory Memory_;
    TEntry* Entries_;
};

} // namespace orv
