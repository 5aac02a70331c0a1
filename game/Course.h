#pragma once
// The course of a game: how far each seat still had to go to its goal after every move
// (rules/GoalDistance.h), and for each move of a person where the best-move hint would have
// gone and what it would have left. The window's chart, its table for the screen reader and
// `orvanta-cli course` all read the one TCourse made here.
//
// Threads: plain data and pure functions; CourseGameOf(TGame) takes the game's StateLock for
// its copy. ComputeCourse works on a board of its own and draws nothing from the random
// generator, so it may run on any thread beside a game in play.

#include "game/SaveFormat.h"
#include "rules/BoardPoint.h"
#include "rules/GameCls.h"
#include "rules/SeatOrder.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace orv {

class TGame;

struct TCourseMove {
    TBoardPoint From;
    TBoardPoint To;
    bool operator==(const TCourseMove&) const = default;
};

// A game on coordinates alone: where each present seat's pieces stood before the first move,
// who plays the seat, and the played moves in game order.
struct TCourseGame {
    std::array<std::optional<std::array<TBoardPoint, 10>>, 7> Start{}; // [seat 1..6]
    std::array<TControl, 7> Control{};                                 // [seat 1..6]
    std::vector<TCourseMove> Moves;
    bool operator==(const TCourseGame&) const = default;
};

// The played game of a controller (its History, not the moves undone), copied under its lock.
TCourseGame CourseGameOf(const TGame& game);
// A saved game's played moves, taken back from the stored position to where they began.
TCourseGame CourseGameOf(const TSavedGame& saved);

// A person's move that left the seat this many steps or more further from its goal than the
// hint's move would have is marked.
inline constexpr int32_t MissedHintSteps = 3;

struct TCourseRow {
    int32_t Move = 0; // 1 for the first move of the game
    int32_t Seat = 0; // the seat that made it
    TCourseMove Played;
    std::array<int32_t, 7> Distance{}; // [seat 1..6] after the move; 0 for an absent seat
    // A person's move: the hint's move in the position before it, and the mover's distance
    // that it would have left. Among equally scored hint moves the one that leaves the most.
    std::optional<TCourseMove> Hint;
    int32_t HintDistance = 0;
    // A person's move at least MissedHintSteps worse than the hint's.
    bool Missed = false;
};

struct TCourse {
    TPresentSeats Seats;
    std::array<int32_t, 7> StartDistance{}; // [seat 1..6] before the first move
    std::vector<TCourseRow> Rows;
    int32_t Winner = 0; // the seat whose last move took it to 0, else 0
    // The seat nearest its goal after each move (0 when two or more are equally near), and
    // after how many moves each seat was.
    std::vector<int32_t> Leader;
    std::array<int32_t, 7> Led{};
};

// The course of `game`. Throws std::invalid_argument for a move that does not fit the
// position (a hole without a piece, an occupied target), which no game of the program has.
TCourse ComputeCourse(const TCourseGame& game);

// The table as CSV: a header line, then a row per move (UTF-8, fields with a comma quoted).
void WriteCourseCsv(std::ostream& out, const TCourse& course);

} // namespace orv
