#pragma once
// The order of turns: seats 1..6 move in increasing number, wrapping from 6 to 1 and skipping
// the seats that take no part. The controller, undo and redo, the saved-game checks, the replay
// and the computer's look-ahead all pass turns with NextSeat and PreviousSeat.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

// Which of the seats 1..6 take part in a game.
class TPresentSeats {
public:
    constexpr void Add(int32_t seat) {
        if (seat >= 1 && seat <= 6)
            Present_[static_cast<std::size_t>(seat)] = true;
    }
    constexpr bool Has(int32_t seat) const {
        return seat >= 1 && seat <= 6 && Present_[static_cast<std::size_t>(seat)];
    }
    constexpr int32_t Count() const {
        int32_t n = 0;
        for (int32_t s = 1; s <= 6; ++s)
            n += Has(s) ? 1 : 0;
        return n;
    }

private:
    std::array<bool, 7> Present_{}; // 1..6; index 0 unused
};

// The first present seat after c, c itself last; from c = 0 (before the first turn) the lowest
// present seat. c when no seat is present.
constexpr int32_t NextSeat(const TPresentSeats& present, int32_t c) {
    for (int32_t i = 1; i <= 6; ++i) {
        const int32_t s = (c + i - 1) % 6 + 1;
        if (present.Has(s))
            return s;
    }
    return c;
}

// The first present seat before c, c itself last: the inverse of NextSeat. c when no seat is
// present.
constexpr int32_t PreviousSeat(const TPresentSeats& present, int32_t c) {
    for (int32_t i = 1; i <= 6; ++i) {
        const int32_t s = (c - i + 5 + 6) % 6 + 1;
        if (present.Has(s))
            return s;
    }
    return c;
}

} // namespace orv
