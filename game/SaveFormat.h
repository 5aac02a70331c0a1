#pragma once
// The saved-game file as plain data: a flat sequence of signed 32-bit little-endian integers,
//   seat to move, one block of 23 per present seat (number, control type, skin, ten x/y pairs),
//   888, the played moves oldest first (4 integers each), 999, the undone moves in list order.
//
// ParseSavedGame checks everything a controller relies on before anything is built from it, so
// a refused file never reaches a controller or a view. The reader checks each integer as it
// comes and stops at the first fault, so a bad file costs what was read up to it; its time and
// memory are linear in the input, whatever the input holds. The format (game/SaveFormat.cpp)
// touches no board and no file and keeps no state; any thread. The functions of the file on the
// disk, from ReadSavedGame on, are those of the file layer (game/SaveFile.h).

#include "diagnostics/InOutError.h"
#include "rules/GameCls.h"

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv {

// A saved-game file outside the format; the message (Czech) says what is wrong and where.
class ESaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int32_t SeatsEnd = 888;
inline constexpr int32_t HistoryEnd = 999;

// The largest file that is read at all: 64 MiB holds four million moves, thousands of times a
// real game.
inline constexpr uint64_t MaxSavedGameBytes = uint64_t{64} << 20;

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
    TControl ControlType = TControl::Person;
    int32_t Skin = 0;
    std::array<TSavedSquare, 10> Pieces{}; // pieces 1..10 in slot order
    bool operator==(const TSavedSeat&) const = default;
};

struct TSavedGame {
    int32_t CurrentSeat = 0;
    std::vector<TSavedSeat> Seats;   // in the file's order (the writer's is increasing number)
    std::vector<TSavedMove> History; // oldest first
    std::vector<TSavedMove> Undone;  // the last entry is the next move to play again
    bool operator==(const TSavedGame&) const = default;
};

// The file's bytes for a game. Seats are written in increasing number whatever their order in
// `game`.
std::vector<unsigned char> EncodeSavedGame(const TSavedGame& game);

// Parses and checks a file's bytes; throws ESaveFormatError with a Czech message
// that says what is wrong and where. Accepted are exactly the files that a controller can take
// over and that the program itself could have written: seats 1..6 each at most once, at least
// two of them, with a control type 0..2, a skin 1..6 and ten pieces on distinct holes; a
// present seat to move; moves between holes such that the played moves can be taken back one
// by one from the stored position and the undone moves played again, each step by the seat
// whose turn it is, from a square holding that seat's piece to an empty hole; and no seat with
// all ten pieces in its target point, neither in the stored position nor in any position that
// undo or redo reaches (a won game ends, and is never saved). More than MaxSavedGameBytes is
// refused unread. One truncation is tolerated: after the last complete played move, a single
// integer other than 999 that ends the file is ignored, and the undone list is then empty.
TSavedGame ParseSavedGame(std::span<const unsigned char> bytes);

// Where ParseSavedGame takes its bytes from, for a reader that does not hold the whole file:
// Read fills up to `size` bytes and returns how many, 0 at the end. It may throw.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual std::size_t Read(unsigned char* into, std::size_t size) = 0;
};

// ParseSavedGame of the bytes that `source` gives, read as they are needed through a small
// buffer; `sizeHint` (the file's size) only reserves room for the move lists.
TSavedGame ParseSavedGame(TByteSource& source, uint64_t sizeHint);

// Throws the ESaveFormatError of a file of `bytes` over MaxSavedGameBytes.
[[noreturn]] void RefuseTooLargeSavedGame(uint64_t bytes);

// ---- The saved game on the disk: the file layer's (game/SaveFile.cpp) -------------------------

// Reads and parses a file in one pass, through a small buffer. The file is opened without
// blocking and judged by its descriptor: only a plain file is read, one larger than
// MaxSavedGameBytes is refused before reading, and data that is not there at once (a pipe, a
// device, a file of the system that waits for data) is refused. EInOutError with a Czech message
// when it cannot be read.
TSavedGame ReadSavedGame(const std::string& fileName);

// A file that an in-place save (below) was writing when the program died is refused: the
// message says the file may be torn and names the copy of its earlier content.
//
// Writes the game to the file that the name stands for, through symbolic links. The content
// goes to a fresh temporary file beside it, with the target's owner, group and permission
// bits, and is renamed over the target once it is on the disk; a failed save leaves the
// earlier file as it was and no temporary file behind. A target with further hard links, in
// a folder where no temporary file can be made, or in a sticky folder that refuses the rename,
// is written in place instead, once the whole content is ready and its room claimed, and
// crash-safely: a synced copy of the earlier content is kept (beside the target, else in the
// state folder) until the new content is on the disk, with a note that lets the next load or
// start find it. A save also removes the temporary files that killed saves left in its
// folder over an hour ago. Refused with EInOutError and a Czech message: a target that is no
// plain file, a read-only file, an in-place target whose copy cannot be kept, and every
// failure of the system.
void WriteSavedGame(const std::string& fileName, const TSavedGame& game);

// The user's state folder, where an in-place save keeps its copy when the target's folder
// takes no new file, and its notes; set once at the start. Empty (the default): the copy and
// its note go beside the target only.
void SetSaveStateFolder(const std::string& folder);

// An in-place save that the program did not finish: the file may be torn, Copy holds its
// earlier content (empty when the copy is gone).
struct TInterruptedSave {
    std::string File;
    std::string Copy;
};

// The interrupted in-place saves whose notes are in the state folder, for the start to tell.
// Each is returned once (its note is marked as told; loading the file still refuses it). A
// save found complete, or not begun, and a file since replaced or removed, leave no note.
std::vector<TInterruptedSave> FindInterruptedSaves();

// Tests: called at the points of a save where a crash is the hardest case.
enum class TSaveStep {
    TemporaryWritten, // the temporary file is on the disk, not yet renamed (its path)
    CopyKept,         // in place: the copy and the note are on the disk (the copy's path)
    PartWritten,      // in place: a part of the new content is in the target (its path)
};
using TSaveStepHook = void (*)(TSaveStep step, const std::string& path);
void SetSaveStepHookForTesting(TSaveStepHook hook);

} // namespace orv
