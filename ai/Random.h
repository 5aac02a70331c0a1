#pragma once
// The program's one pseudo-random generator. It serves the computer's tie-breaks and the
// victory fireworks. Draws are serialised, so the window thread and a computer worker may
// both draw. Tests replace the source with scripted draws through TScopedRandomSource.

#include <cstdint>

namespace orv {

class TRandomSource {
public:
    virtual ~TRandomSource() = default;
    // A uniform integer in 0..n-1; n >= 1.
    virtual int32_t Below(int32_t n) = 0;
    // The same as `count` calls of Below(n) whose results nobody reads; a source may do it
    // faster, as long as the draws that follow are the same.
    virtual void Discard(int32_t n, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i)
            static_cast<void>(Below(n));
    }
};

// Seeds the program's own generator (the main window seeds it from the clock).
void Randomize(uint64_t seed);
// A uniform integer in 0..n-1 from the current source; n >= 1.
int32_t Random(int32_t n);
// Makes `count` draws below n and forgets them (the look-ahead makes draws whose results
// cannot change its outcome, and makes them in one go).
void DiscardRandom(int32_t n, uint64_t count);

// Makes `source` the current source for its lifetime, then restores the previous one.
class TScopedRandomSource {
public:
    explicit TScopedRandomSource(TRandomSource& source);
    ~TScopedRandomSource();
    TScopedRandomSource(const TScopedRandomSource&) = delete;
    TScopedRandomSource& operator=(const TScopedRandomSource&) = delete;

private:
    TRandomSource* Previous_;
};

} // namespace orv
