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
// The key says nothing of which seats play nor which of them is the root: a table serves one
// search, and is cleared before the next one takes it.
//
// Threads: Find and Store may be called from any number of threads at once, without a lock:
// an entry carries a sequence number, odd while the entry is written, which a reader checks
// before and after it reads (as in TClosingMemo below). A store that meets an entry being
// written is dropped: the subtree is searched again when it is met again.
//
// Beside it, the memory of closing choices (TClosingMemo), for searches of three cycles.

#include "ai/Position.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace orv {

// Zeroed memory that a search uses from its start up to what it has grown to: the whole
// size is reserved as address space only, so that pages never written take no memory; large
// reservations ask for pages of 2 MB (random look-ups into them then miss the processor's
// address cache far less often). Clear zeroes the first `bytes` again for the next search,
// which costs no more than the search that wrote them.
class TReservedMemory {
public:
    explicit TReservedMemory(std::size_t bytes);
    ~TReservedMemory();
    TReservedMemory(const TReservedMemory&) = delete;
    TReservedMemory& operator=(const TReservedMemory&) = delete;
    void* Data() const { return Data_; }
    void Clear(std::size_t bytes);

private:
    void* Data_ = nullptr;
    std::size_t Mapped_ = 0; // 0: from calloc
};

// The part of a table in use: 2^bits entries, from 2^MinBits up to 2^MaxBits. A search starts
// small and doubles the part when the stores have filled three quarters of it: after a
// doubling an entry is found where it was if its hash has a 0 in the new bit (half of them),
// the others are lost, which only costs their subtrees again. Which entries are used is
// sampled (one hash in SampleRate), so that the threads do not count every store on one
// shared counter.
class TTableSize {
public:
    TTableSize(unsigned minBits, unsigned maxBits);
    unsigned MinBits() const { return MinBits_; }
    unsigned MaxBits() const { return MaxBits_; }
    // The entry count in use now; any value read is one the table had.
    std::size_t Entries() const { return std::size_t{1} << Bits_.load(std::memory_order_relaxed); }
    // An entry unused until now was taken for `hash`.
    void Took(uint64_t hash) {
        if ((hash >> 58) == 0 && Bits_.load(std::memory_order_relaxed) < Limit_)
            Grow();
    }
    // This search grows to 2^bits entries at most (within the largest size); before any
    // thread uses the table.
    void Limit(unsigned bits) { Limit_ = std::clamp(bits, MinBits_, MaxBits_); }
    // At least 2^bits entries from now on (within the limit), for a search that expects to
    // store that many; before any thread uses the table.
    void Expect(unsigned bits) {
        Bits_.store(std::clamp(bits, Bits_.load(std::memory_order_relaxed), Limit_),
                    std::memory_order_relaxed);
    }
    // The size a fresh search starts from; the entries used so far, to be cleared.
    std::size_t Reset();

private:
    static constexpr uint64_t SampleRate = 64; // hashes whose top six bits are 0
    void Grow();
    unsigned MinBits_, MaxBits_, Limit_;
    std::atomic<unsigned> Bits_;
    std::atomic<uint64_t> Sampled_{0};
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

// A row of Zobrist has 128 values and the holes take 0..122: the last four of a slot's row
// stand for that slot to move with the cycles left (taken modulo 4, enough to tell the depths
// of one search apart). Added to the position's hash they put a position met at another slot
// or depth elsewhere in the table; the key tells them apart exactly in any case.
inline constexpr std::size_t CyclesHashBase = 124;
inline uint64_t SlotHash(int32_t slot, int32_t depth) {
    return Zobrist
        .Of[static_cast<std::size_t>(slot)][CyclesHashBase + static_cast<std::size_t>(depth & 3)];
}

class TTranspositions {
public:
    // From 2^minBits up to 2^maxBits entries (32 bytes each), in pairs that share an index
    // and a processor cache line.
    TTranspositions(unsigned minBits, unsigned maxBits);

    // Starts loading the entries of `hash` ahead of a Find.
    void Prefetch(uint64_t hash) const { __builtin_prefetch(&Entries_[2 * PairOf(hash)]); }
    bool Find(uint64_t hash, const TTranspositionKey& key, TSubtreeResult& result) const;
    // Keeps the entry of the same key, else an empty one, else replaces the one that stood for
    // fewer closing choices.
    void Store(uint64_t hash, const TTranspositionKey& key, const TSubtreeResult& result);
    // Empty again and back at its smallest, for the next search; no thread may use it meanwhile.
    void Clear();
    // This search grows to 2^bits entries at most, and starts with at least 2^expect (within
    // that); before it starts.
    void Limit(unsigned bits) { Size_.Limit(bits); }
    void Expect(unsigned bits) { Size_.Expect(bits); }

private:
    // The key and the result in four words (see Transpositions.cpp): the occupancy is kept
    // as the other seat's holes in hole order beside the root pieces' in piece order, which
    // is the same key in fewer bits. A key that does not fit (more cycles than four bits
    // hold, not two seats of ten) or a value of more than 18 bits is not kept.
    using TEntry = std::array<uint64_t, 4>;
    static bool KeyOf(const TTranspositionKey& key, TEntry& entry);
    std::size_t PairOf(uint64_t hash) const {
        return static_cast<std::size_t>(hash) & (Size_.Entries() / 2 - 1);
    }

    TTableSize Size_;
    TReservedMemory Memory_; // zeroed: every entry unused
    TEntry* Entries_;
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

    // From 2^minBits up to 2^maxBits entries of 32 bytes, two to a processor cache line.
    TClosingMemo(unsigned minBits, unsigned maxBits);

    // Starts loading the entries of `hash` ahead of a Find.
    void Prefetch(uint64_t hash) const { __builtin_prefetch(&Entries_[BucketOf(hash)]); }
    bool Find(uint64_t hash, const TPosition& pos, int root, TResult& result) const;
    // A result that does not fit an entry is not kept.
    void Store(uint64_t hash, const TPosition& pos, int root, const TResult& result);
    // Empty again and back at its smallest, for the next search; no thread may use it meanwhile.
    void Clear();
    // This search grows to 2^bits entries at most; before it starts.
    void Limit(unsigned bits) { Size_.Limit(bits); }

private:
    // Words 0 and 1: the occupancy; word 2: the holes of root pieces 1..8; word 3: those of
    // pieces 9 and 10, the best, the draws (0: unused) and the sequence number, 16 bits each.
    using TEntry = std::array<uint64_t, 4>;
    static TEntry KeyOf(const TPosition& pos, int root);
    // The first entry of the bucket of two.
    std::size_t BucketOf(uint64_t hash) const {
        return static_cast<std::size_t>(hash) & (Size_.Entries() - 2);
    }

    TTableSize Size_;
    TReservedMemory Memory_;
    TEntry* Entries_;
};

} // namespace orv
