#include "ai/Transpositions.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>

namespace orv {

uint64_t PositionHash(const TPosition& pos) {
    uint64_t h = 0;
    // XOR ignores the order of a slot's pieces, so positions that differ only in that order share
    // a hash and the key tells them apart. The slot to move does not enter here.
    for (int s = 0; s < 6; ++s)
        if (pos.Present(s))
            for (int k = 0; k < 10; ++k)
                h ^= Zobrist.Of[static_cast<std::size_t>(s)][pos.PieceHole(s, k)];
    return h;
}

namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;

} // namespace

TReservedMemory::TReservedMemory(std::size_t bytes) {
    if (bytes >= 16 * LargePage) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            madvise(p, bytes, MADV_HUGEPAGE); // a hint: without it the memory works the same
            Data_ = p;
            Mapped_ = bytes;
            return;
        }
    }
    Data_ = std::calloc(bytes, 1);
    if (Data_ == nullptr)
        throw std::bad_alloc();
}

TReservedMemory::~TReservedMemory() {
    if (Mapped_ != 0)
        munmap(Data_, Mapped_);
    else
        std::free(Data_);
}

void TReservedMemory::Clear(std::size_t bytes) {
    std::memset(Data_, 0, bytes);
}

TTableSize::TTableSize(unsigned minBits, unsigned maxBits)
    : MinBits_(std::min(minBits, maxBits)), MaxBits_(maxBits), Limit_(maxBits), Bits_(MinBits_) {}

void TTableSize::Grow() {
    const uint64_t sampled = Sampled_.fetch_add(1, std::memory_order_relaxed) + 1;
    unsigned bits = Bits_.load(std::memory_order_relaxed);
    // Three quarters full: twice the entries. Only one thread doubles from a given size.
    if (bits < Limit_ && 4 * sampled * SampleRate > 3 * (uint64_t{1} << bits))
        Bits_.compare_exchange_strong(bits, bits + 1, std::memory_order_relaxed);
}

std::size_t TTableSize::Reset() {
    const std::size_t used = Entries();
    Bits_.store(MinBits_, std::memory_order_relaxed);
    Limit_ = MaxBits_;
    Sampled_.store(0, std::memory_order_relaxed);
    return used;
}

namespace {

// Both tables: the words of an entry are read and written whole, the last one carrying the
// sequence number in its top 16 bits.
constexpr unsigned SequenceShift = 48;
constexpr uint64_t Field = 0xffff;

uint64_t Load(const uint64_t& word, std::memory_order order) {
    return std::atomic_ref<const uint64_t>(word).load(order);
}

void Put(uint64_t& word, uint64_t value, std::memory_order order) {
    std::atomic_ref<uint64_t>(word).store(value, order);
}

// The table's entry: word 0 the holes of root pieces 1..9, word 1 that of piece 10 and the
// other seat's holes 1..8 (in hole order), word 2 its holes 9 and 10, the slot, the cycles
// left, whether a cycle closed below, the work (0: unused, else 1 + log2 of the closing
// choices below), the value and the sequence number; word 3 the draws. Holes take 7 bits.
constexpr unsigned HoleBits = 7;
constexpr unsigned SlotShift = 14, DepthShift = 17, ClosingShift = 21, WorkShift = 22,
                   ValueShift = 30;
constexpr uint64_t Byte = 0xff;
constexpr int32_t MaxDepth = 15;                                // four bits
constexpr int32_t ValueLimit = int32_t{1} << 17;                // eighteen bits, signed
constexpr uint64_t KeyBits = (uint64_t{1} << ClosingShift) - 1; // of the key, in word 2
constexpr uint64_t ValueBits = (uint64_t{1} << 18) - 1;

uint32_t WorkOf(uint64_t word2) {
    return static_cast<uint32_t>((word2 >> WorkShift) & Byte);
}

} // namespace

TTranspositions::TTranspositions(unsigned minBits, unsigned maxBits)
    : Size_(std::max(minBits, 1u), std::max(maxBits, 1u)),
      Memory_((std::size_t{1} << Size_.MaxBits()) * sizeof(TEntry)),
      Entries_(static_cast<TEntry*>(Memory_.Data())) {
    static_assert(sizeof(TEntry) == 32 && std::atomic_ref<uint64_t>::is_always_lock_free);
}

void TTranspositions::Clear() {
    Memory_.Clear(Size_.Reset() * sizeof(TEntry));
}

bool TTranspositions::KeyOf(const TTranspositionKey& key, TEntry& e) {
    if (key.Depth < 0 || key.Depth > MaxDepth || key.Slot < 0 || key.Slot > 7)
        return false;
    // The other seat's holes: the occupied ones that no root piece stands on, in hole order
    // (the bits past the holes, such as the position's always full sentinel, say nothing).
    std::array<uint64_t, 2> other = key.Occupied;
    other[1] &= (uint64_t{1} << (HoleCount - 64)) - 1;
    for (const uint8_t h : key.RootPieces)
        other[h / 64] &= ~(uint64_t{1} << (h % 64));
    std::array<uint64_t, 20> holes{};
    std::size_t n = 0;
    for (const uint8_t h : key.RootPieces)
        holes[n++] = h;
    for (std::size_t w = 0; w < 2; ++w)
        for (uint64_t bits = other[w]; bits != 0; bits &= bits - 1) {
            if (n == holes.size())
                return false; // not two seats of ten
            holes[n++] = 64 * w + static_cast<uint64_t>(std::countr_zero(bits));
        }
    if (n != holes.size())
        return false;
    e = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 9; ++i)
        e[0] |= holes[i] << (HoleBits * i);
    for (std::size_t i = 9; i < 18; ++i)
        e[1] |= holes[i] << (HoleBits * (i - 9));
    e[2] = holes[18] | holes[19] << HoleBits |
           uint64_t{static_cast<uint8_t>(key.Slot)} << SlotShift |
           uint64_t{static_cast<uint8_t>(key.Depth)} << DepthShift;
    return true;
}

bool TTranspositions::Find(uint64_t hash, const TTranspositionKey& key,
                           TSubtreeResult& result) const {
    TEntry k;
    if (!KeyOf(key, k))
        return false;
    const std::size_t pair = PairOf(hash);
    for (std::size_t i = 2 * pair; i < 2 * pair + 2; ++i) {
        const TEntry& e = Entries_[i];
        const uint64_t word2 = Load(e[2], std::memory_order_acquire);
        if ((word2 & KeyBits) != k[2] || WorkOf(word2) == 0 || ((word2 >> SequenceShift) & 1) != 0)
            continue;
        // Acquire: the second look at word 2 comes after them. A word written by a store
        // that began after the first look makes the second see another sequence number.
        const uint64_t w0 = Load(e[0], std::memory_order_acquire);
        const uint64_t w1 = Load(e[1], std::memory_order_acquire);
        const uint64_t w3 = Load(e[3], std::memory_order_acquire);
        if (Load(e[2], std::memory_order_relaxed) != word2)
            continue; // written meanwhile
        if (w0 != k[0] || w1 != k[1])
            continue;
        const auto value = static_cast<int32_t>((word2 >> ValueShift) & ValueBits);
        result.Value = value >= ValueLimit ? value - 2 * ValueLimit : value;
        result.HasClosing = ((word2 >> ClosingShift) & 1) != 0;
        result.Draws = w3;
        result.Closings = 0;
        return true;
    }
    return false;
}

void TTranspositions::Store(uint64_t hash, const TTranspositionKey& key,
                            const TSubtreeResult& result) {
    TEntry k;
    if (!KeyOf(key, k) || result.Value < -ValueLimit || result.Value >= ValueLimit)
        return; // searched again when met again
    const uint32_t work = 1 + static_cast<uint32_t>(std::bit_width(result.Closings));
    const std::size_t pair = PairOf(hash);
    TEntry* a = &Entries_[2 * pair];
    TEntry* b = a + 1;
    // Which entry to write is a choice, not a promise: read without regard to writers.
    const auto matches = [&k](const TEntry& e, uint64_t word2) {
        return WorkOf(word2) != 0 && (word2 & KeyBits) == k[2] &&
               Load(e[0], std::memory_order_relaxed) == k[0] &&
               Load(e[1], std::memory_order_relaxed) == k[1];
    };
    const uint64_t a2 = Load((*a)[2], std::memory_order_relaxed);
    const uint64_t b2 = Load((*b)[2], std::memory_order_relaxed);
    TEntry* into = nullptr;
    uint64_t before = 0;
    if (matches(*a, a2))
        into = a, before = a2;
    else if (matches(*b, b2))
        into = b, before = b2;
    else if (WorkOf(b2) <= WorkOf(a2)) // an unused entry has no work
        into = b, before = b2;
    else
        into = a, before = a2;
    if (WorkOf(before) > work && !matches(*into, before)) {
        // Both hold larger subtrees; the second of the pair always takes the newest.
        into = b;
        before = b2;
    }
    const uint64_t sequence = before >> SequenceShift;
    if ((sequence & 1) != 0)
        return; // another thread is writing it
    const uint64_t writing = (before & ~(Field << SequenceShift)) | ((sequence + 1) & Field)
                                                                        << SequenceShift;
    if (!std::atomic_ref<uint64_t>((*into)[2])
             .compare_exchange_strong(before, writing, std::memory_order_acquire,
                                      std::memory_order_relaxed))
        return; // changed since it was looked at
    if (WorkOf(before) == 0)
        Size_.Took(hash);
    // Release: a reader that sees one of these words sees the odd sequence number too.
    TEntry& e = *into;
    Put(e[0], k[0], std::memory_order_release);
    Put(e[1], k[1], std::memory_order_release);
    Put(e[3], result.Draws, std::memory_order_release);
    Put(e[2],
        k[2] | uint64_t{result.HasClosing ? 1u : 0u} << ClosingShift |
            uint64_t{std::min(work, 255u)} << WorkShift |
            (static_cast<uint64_t>(static_cast<uint32_t>(result.Value)) & ValueBits) << ValueShift |
            ((sequence + 2) & Field) << SequenceShift,
        std::memory_order_release);
}

} // namespace orv

namespace orv {

namespace {

constexpr unsigned BestShift = 16, DrawsShift = 32;

// Store turns away results with 0 draws, so 0 here means an entry never filled.
bool Unused(uint64_t word3) {
    return ((word3 >> DrawsShift) & Field) == 0;
}

} // namespace

TClosingMemo::TClosingMemo(unsigned minBits, unsigned maxBits)
    : Size_(std::max(minBits, 1u), std::max(maxBits, 1u)),
      Memory_((std::size_t{1} << Size_.MaxBits()) * sizeof(TEntry)),
      Entries_(static_cast<TEntry*>(Memory_.Data())) {
    static_assert(sizeof(TEntry) == 32 && std::atomic_ref<uint64_t>::is_always_lock_free);
}

void TClosingMemo::Clear() {
    Memory_.Clear(Size_.Reset() * sizeof(TEntry));
}

auto TClosingMemo::KeyOf(const TPosition& pos, int root) -> TEntry {
    const std::array<uint8_t, 10>& pieces = pos.Pieces(root);
    TEntry key{pos.Occupied().W[0], pos.Occupied().W[1], 0, 0};
    std::memcpy(&key[2], pieces.data(), 8);
    // The upper 48 bits stay 0, so Find can compare this word with the low field of word 3.
    key[3] = uint64_t{pieces[8]} | uint64_t{pieces[9]} << 8;
    return key;
}

bool TClosingMemo::Find(uint64_t hash, const TPosition& pos, int root, TResult& result) const {
    const TEntry key = KeyOf(pos, root);
    const std::size_t first = BucketOf(hash);
    for (std::size_t i = first; i < first + 2; ++i) {
        const TEntry& e = Entries_[i];
        const uint64_t word3 = Load(e[3], std::memory_order_acquire);
        if ((word3 & Field) != key[3] || Unused(word3) || ((word3 >> SequenceShift) & 1) != 0)
            continue;
        // Acquire: the second look at word 3 comes after them. A word written by a store
        // that began after the first look makes the second see another sequence number.
        const uint64_t w0 = Load(e[0], std::memory_order_acquire);
        const uint64_t w1 = Load(e[1], std::memory_order_acquire);
        const uint64_t w2 = Load(e[2], std::memory_order_acquire);
        if (Load(e[3], std::memory_order_relaxed) != word3)
            continue; // written meanwhile
        if (w0 != key[0] || w1 != key[1] || w2 != key[2])
            continue;
        // The casts bring back the sign: -2 is stored as 0xfffe.
        result.Best = static_cast<int16_t>(static_cast<uint16_t>(word3 >> BestShift));
        result.Draws = static_cast<uint32_t>((word3 >> DrawsShift) & Field);
        return true;
    }
    return false;
}

void TClosingMemo::Store(uint64_t hash, const TPosition& pos, int root, const TResult& result) {
    if (result.Best < INT16_MIN || result.Best > INT16_MAX || result.Draws == 0 ||
        result.Draws > Field)
        return;
    const TEntry key = KeyOf(pos, root);
    const std::size_t first = BucketOf(hash);
    // An unused entry of the bucket, else the one the hash picks.
    const std::size_t i = Unused(Load(Entries_[first][3], std::memory_order_relaxed)) ? first
                          : Unused(Load(Entries_[first + 1][3], std::memory_order_relaxed))
                              ? first + 1
                              : first + ((hash >> 40) & 1);
    TEntry& e = Entries_[i];
    uint64_t before = Load(e[3], std::memory_order_relaxed);
    if (Unused(before))
        Size_.Took(hash);
    const uint64_t sequence = before >> SequenceShift;
    if ((sequence & 1) != 0)
        return; // another thread is writing it
    const uint64_t writing = (before & ~(Field << SequenceShift)) | ((sequence + 1) & Field)
                                                                        << SequenceShift;
    if (!std::atomic_ref<uint64_t>(e[3]).compare_exchange_strong(
            before, writing, std::memory_order_acquire, std::memory_order_relaxed))
        return;
    // Release: a reader that sees one of these words sees the odd sequence number too.
    Put(e[0], key[0], std::memory_order_release);
    Put(e[1], key[1], std::memory_order_release);
    Put(e[2], key[2], std::memory_order_release);
    Put(e[3],
        key[3] | uint64_t{static_cast<uint16_t>(result.Best)} << BestShift |
            uint64_t{result.Draws} << DrawsShift | ((sequence + 2) & Field) << SequenceShift,
        std::memory_order_release);
}

} // namespace orv
