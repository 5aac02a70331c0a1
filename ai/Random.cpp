#include "ai/Random.h"

#include "diagnostics/Locks.h"

namespace orv {

namespace {

// PCG32 (O'Neill): small, fast and statistically sound for games.
class TPcg32 final : public TRandomSource {
public:
    void Seed(uint64_t seed) {
        State_ = 0;
        Step();
        State_ += seed;
        Step();
    }
    int32_t Below(int32_t n) override {
        // Multiply-shift maps 32 random bits onto 0..n-1 without a division.
        return static_cast<int32_t>((static_cast<uint64_t>(Step()) * static_cast<uint64_t>(n)) >>
                                    32);
    }

    void Discard(int32_t /*n*/, uint64_t count) override {
        // Below() makes one step whatever n is; jump ahead in O(log count) (Brown's method
        // for linear congruential generators).
        uint64_t mult = 6364136223846793005ULL, plus = 1442695040888963407ULL;
        uint64_t accMult = 1, accPlus = 0;
        for (; count != 0; count >>= 1) {
            if ((count & 1) != 0) {
                accMult *= mult;
                accPlus = accPlus * mult + plus;
            }
            plus = (mult + 1) * plus;
            mult *= mult;
        }
        State_ = accMult * State_ + accPlus;
    }

private:
    uint32_t Step() {
        const uint64_t old = State_;
        State_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    uint64_t State_ = 0x853c49e6748fea9bULL;
};

// The process's generator and the source that Random draws from (the generator, or one a test
// or a tool put in its place), behind one lock.
struct TRandomState {
    TMutex Lock;
    TPcg32 Generator ORV_GUARDED_BY(Lock);
    TRandomSource* Current ORV_GUARDED_BY(Lock) = &Generator;
};

TRandomState& State() {
    static TRandomState state;
    return state;
}

} // namespace

void Randomize(uint64_t seed) {
    TRandomState& state = State();
    const TLock<TMutex> guard(state.Lock);
    state.Generator.Seed(seed);
}

int32_t Random(int32_t n) {
    TRandomState& state = State();
    const TLock<TMutex> guard(state.Lock);
    return state.Current->Below(n);
}

void DiscardRandom(int32_t n, uint64_t count) {
    if (count == 0)
        return;
    TRandomState& state = State();
    const TLock<TMutex> guard(state.Lock);
    state.Current->Discard(n, count);
}

TScopedRandomSource::TScopedRandomSource(TRandomSource& source) {
    TRandomState& state = State();
    const TLock<TMutex> guard(state.Lock);
    Previous_ = state.Current;
    state.Current = &source;
}

TScopedRandomSource::~TScopedRandomSource() {
    TRandomState& state = State();
    const TLock<TMutex> guard(state.Lock);
    state.Current = Previous_;
}

} // namespace orv
