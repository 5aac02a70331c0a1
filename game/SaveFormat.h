#pragma once
// The saved-game file as plain data: a flat sequence of signed 32-bit little-endian integers,
//   seat to move, one block of 23 per present seat (number, control type, skin, ten x/y pairs),
//   888, the played moves oldest first (4 integers each), 999, the undone moves in list order.
//
// ParseSavedGame checks everything a controller relies on before anything is built from it, so
// a refused file never reaches a controller or a view. Its time and memory are linear in the
// input, whatever the input holds. Nothing here touches a board or keeps state; any thread.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orv {

inline constexpr int32_t SeatsEnd = 888;
inline constexpr int32_t HistoryEnd = 999;

struct TSavedSquare {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TSavedSquare&) const = default;
};

struct TSavedMove {
    TSavedSquare From;
    TSavedSquare To;
    bool operator==(const TSavedMove&) const = default;
};

struct TSavedSeat {
    int32_t Number = 0;
    uint8_t ControlType = 0;
    int32_t Skin = 0;
    std::array<TSavedSquare, 10> Pieces{}; // pieces 1..10 in slot order
    bool operator==(const TSavedSeat&) const = default;
};

struct TSavedGame {
    int32_t CurrentSeat = 0;
    std::vector<TSavedSeat> Seats;   // increasing seat number
    std::vector<TSavedMove> History; // oldest first
    std::vector<TSavedMove> Undone;  // the last entry is the next move to play again
    bool operator==(const TSavedGame&) const = default;
};

// The file's bytes for a game. Seats are written in increasing number whatever their order in
// `game`.
std::vector<unsigned char> EncodeSavedGame(const TSavedGame& game);

// Parses and checks a file's bytes; throws ESaveFormatError (game/Game.h) with a Czech message
// that says what is wrong and where. Accepted are exactly the files that a controller can take
// over: seats 1..6 each at most once with a control type 0..2, a skin 1..6 and ten pieces on
// distinct holes; a present seat to move; moves between holes such that the played moves can
// be taken back one by one from the stored position and the undone moves played again, each
// step by the seat whose turn it is, from a square holding that seat's piece to an empty hole.
// One truncation is tolerated: after the last complete played move, a single integer other
// than 999 that ends the file is ignored, and the undone list is then empty.
TSavedGame ParseSavedGame(std::span<const unsigned char> bytes);

// Reads and parses a file. EInOutError (diagnostics/Log.h) when it cannot be read.
TSavedGame ReadSavedGame(const std::string& fileName);

// Writes the bytes to a temporary file in the target's folder and renames it over the target
// once it is complete. On failure throws EInOutError with the system's message; the earlier
// file, if any, is left as it was and no temporary file stays behind.
void WriteSavedGame(const std::string& fileName, const TSavedGame& game);

} // namespace orv
