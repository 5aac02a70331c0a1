#include "game/SaveFormat.h"

#include "diagnostics/Log.h"
#include "diagnostics/SystemError.h"
#include "game/Game.h"
#include "rules/GameCls.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <type_traits>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace orv {
namespace {

// ---------------------------------------------------------------------------------------------
// The refusal messages. They are shown to the player as they are, so they name the place in
// the file (1-based integer positions, the seat, the move) and what was expected there.

template <typename... Args> std::string Cat(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

std::string Sq(const TSavedSquare& s) {
    return Cat("(", s.X, ",", s.Y, ")");
}

[[noreturn]] void Refuse(const std::string& detail) {
    throw ESaveFormatError("Vadný soubor uložené hry: " + detail);
}

namespace Msg {
std::string PartialInteger(std::size_t bytes) {
    return Cat("délka souboru ", bytes, " B není násobkem 4, soubor končí neúplným číslem.");
}
std::string Empty() {
    return "soubor je prázdný, chybí hráč na tahu.";
}
std::string Truncated(std::size_t count, const std::string& missing) {
    return Cat("soubor končí po ", count, ". čísle, chybí ", missing, ".");
}
std::string PartialUndone(int move, std::size_t have) {
    return Cat("soubor končí neúplným tahem: vrácený tah č. ", move, " má jen ", have,
               " ze 4 čísel.");
}
std::string SeatNumber(std::size_t at, int32_t v) {
    return Cat(at, ". číslo souboru (", v, ") není číslo hráče 1 až 6 ani oddělovač 888.");
}
std::string SeatRepeated(std::size_t at, int32_t seat) {
    return Cat(at, ". číslo souboru: hráč ", seat, " je v souboru podruhé.");
}
std::string ControlType(std::size_t at, int32_t seat, int32_t v) {
    return Cat(at, ". číslo souboru: typ ovládání hráče ", seat, " je ", v,
               ", platné jsou 0 (člověk), 1 a 2 (počítač).");
}
std::string Skin(std::size_t at, int32_t seat, int32_t v) {
    return Cat(at, ". číslo souboru: vzhled hráče ", seat, " je ", v, ", platné jsou 1 až 6.");
}
std::string PieceNoHole(std::size_t at, int piece, int32_t seat, const TSavedSquare& s) {
    return Cat(at, ". a ", at + 1, ". číslo souboru: figurka ", piece, " hráče ", seat,
               " stojí na ", Sq(s), ", a to není pole desky.");
}
std::string PieceOccupied(std::size_t at, int piece, int32_t seat, const TSavedSquare& s) {
    return Cat(at, ". a ", at + 1, ". číslo souboru: figurka ", piece, " hráče ", seat,
               " stojí na poli ", Sq(s), ", které už je obsazené.");
}
std::string SeatToMove(int32_t v) {
    return Cat("1. číslo souboru: hráč na tahu ", v, " ve hře není.");
}
std::string MoveName(bool played, int move, std::size_t at, const TSavedMove& m) {
    return Cat(at, ". až ", at + 3, ". číslo souboru: ", played ? "odehraný" : "vrácený",
               " tah č. ", move, " z ", Sq(m.From), " do ", Sq(m.To));
}
std::string MoveNoHole(const std::string& name) {
    return name + " nevede mezi poli desky.";
}
std::string CannotTakeBack(const std::string& name, const TSavedSquare& s, int32_t seat,
                           bool pieceMissing) {
    return name + " nelze vrátit: " +
           (pieceMissing ? Cat("na ", Sq(s), " nestojí figurka hráče ", seat, ".")
                         : Cat("pole ", Sq(s), " není volné."));
}
std::string CannotReplay(const std::string& name, const TSavedSquare& s, int32_t seat,
                         bool pieceMissing) {
    return name + " nelze znovu zahrát: " +
           (pieceMissing ? Cat("na ", Sq(s), " nestojí figurka hráče ", seat, ".")
                         : Cat("pole ", Sq(s), " není volné."));
}
} // namespace Msg

// ---------------------------------------------------------------------------------------------

int32_t DecodeAt(std::span<const unsigned char> bytes, std::size_t index) {
    const std::size_t b = 4 * index;
    const uint32_t u = static_cast<uint32_t>(bytes[b]) | static_cast<uint32_t>(bytes[b + 1]) << 8 |
                       static_cast<uint32_t>(bytes[b + 2]) << 16 |
                       static_cast<uint32_t>(bytes[b + 3]) << 24;
    return static_cast<int32_t>(u);
}

void Encode(std::vector<unsigned char>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(u >> shift));
}

bool OnBoard(const TSavedSquare& s) {
    return IsHole(s.X, s.Y);
}

// Which seat's piece stands on each hole (0: empty); a scratch board for the checks.
class TOccupancy {
public:
    int8_t& At(const TSavedSquare& s) {
        return Cells_[static_cast<std::size_t>((s.Y + 8) * 25 + (s.X + 12))];
    }

private:
    std::array<int8_t, 17 * 25> Cells_{};
};

// Seat order over the present seats, as the controller passes turns.
int32_t NextPresent(const std::array<bool, 7>& present, int32_t c) {
    for (int i = 1; i <= 6; ++i) {
        const int32_t s = (c + i - 1) % 6 + 1;
        if (present[static_cast<std::size_t>(s)])
            return s;
    }
    return c;
}
int32_t PreviousPresent(const std::array<bool, 7>& present, int32_t c) {
    for (int i = 1; i <= 6; ++i) {
        const int32_t s = (c - i + 5 + 6) % 6 + 1;
        if (present[static_cast<std::size_t>(s)])
            return s;
    }
    return c;
}

// Reads the integers in order and refuses a file that ends too early.
class TReader {
public:
    explicit TReader(std::span<const unsigned char> bytes)
        : Bytes_(bytes), Count_(bytes.size() / 4) {}

    bool AtEnd() const { return Next_ >= Count_; }
    std::size_t Remaining() const { return Count_ - Next_; }
    // 1-based position of the integer that Read() returns next.
    std::size_t Position() const { return Next_ + 1; }
    // `what` names the missing item: a text, or a callable that makes one only when needed.
    template <typename What> int32_t Read(const What& what) {
        if (AtEnd()) {
            if (Count_ == 0)
                Refuse(Msg::Empty());
            if constexpr (std::is_invocable_v<What>)
                Refuse(Msg::Truncated(Count_, what()));
            else
                Refuse(Msg::Truncated(Count_, what));
        }
        return DecodeAt(Bytes_, Next_++);
    }

private:
    std::span<const unsigned char> Bytes_;
    std::size_t Count_;
    std::size_t Next_ = 0;
};

struct TMoveAt {
    TSavedMove Move;
    std::size_t At = 0; // 1-based position of its first integer
};

template <typename What> TSavedMove ReadMoveRest(TReader& in, int32_t fromX, const What& what) {
    TSavedMove m;
    m.From.X = fromX;
    m.From.Y = in.Read(what);
    m.To.X = in.Read(what);
    m.To.Y = in.Read(what);
    return m;
}

void ApplyStep(TOccupancy& board, const TSavedSquare& from, const TSavedSquare& to) {
    board.At(to) = board.At(from);
    board.At(from) = 0;
}

} // namespace

std::vector<unsigned char> EncodeSavedGame(const TSavedGame& game) {
    std::vector<unsigned char> out;
    out.reserve(4 * (3 + 23 * game.Seats.size() + 4 * (game.History.size() + game.Undone.size())));
    Encode(out, game.CurrentSeat);
    for (int32_t n = 1; n <= 6; ++n) {
        for (const TSavedSeat& seat : game.Seats) {
            if (seat.Number != n)
                continue;
            Encode(out, seat.Number);
            Encode(out, seat.ControlType);
            Encode(out, seat.Skin);
            for (const TSavedSquare& p : seat.Pieces) {
                Encode(out, p.X);
                Encode(out, p.Y);
            }
        }
    }
    auto moves = [&out](const std::vector<TSavedMove>& list) {
        for (const TSavedMove& m : list) {
            Encode(out, m.From.X);
            Encode(out, m.From.Y);
            Encode(out, m.To.X);
            Encode(out, m.To.Y);
        }
    };
    Encode(out, SeatsEnd);
    moves(game.History);
    Encode(out, HistoryEnd);
    moves(game.Undone);
    return out;
}

TSavedGame ParseSavedGame(std::span<const unsigned char> bytes) {
    if (bytes.size() % 4 != 0)
        Refuse(Msg::PartialInteger(bytes.size()));
    TReader in(bytes);
    TSavedGame game;
    std::array<bool, 7> present{};
    TOccupancy board;

    // 1. The seat to move; checked once the seats are known.
    game.CurrentSeat = in.Read("hráč na tahu");

    // 2. The seat blocks up to 888.
    std::size_t at = in.Position();
    int32_t s = in.Read("číslo hráče nebo oddělovač 888");
    while (s != SeatsEnd) {
        if (s < 1 || s > 6)
            Refuse(Msg::SeatNumber(at, s));
        if (present[static_cast<std::size_t>(s)])
            Refuse(Msg::SeatRepeated(at, s));
        present[static_cast<std::size_t>(s)] = true;
        TSavedSeat seat;
        seat.Number = s;
        at = in.Position();
        const int32_t t = in.Read(Cat("typ ovládání hráče ", s));
        if (t < 0 || t > 2)
            Refuse(Msg::ControlType(at, s, t));
        seat.ControlType = static_cast<uint8_t>(t);
        at = in.Position();
        seat.Skin = in.Read(Cat("vzhled hráče ", s));
        if (seat.Skin < 1 || seat.Skin > 6)
            Refuse(Msg::Skin(at, s, seat.Skin));
        for (int piece = 1; piece <= 10; ++piece) {
            const std::string what = Cat("souřadnice figurky ", piece, " hráče ", s);
            at = in.Position();
            TSavedSquare& p = seat.Pieces[static_cast<std::size_t>(piece - 1)];
            p.X = in.Read(what);
            p.Y = in.Read(what);
            if (!OnBoard(p))
                Refuse(Msg::PieceNoHole(at, piece, s, p));
            if (board.At(p) != 0)
                Refuse(Msg::PieceOccupied(at, piece, s, p));
            board.At(p) = static_cast<int8_t>(s);
        }
        game.Seats.push_back(seat);
        at = in.Position();
        s = in.Read("číslo dalšího hráče nebo oddělovač 888");
    }
    if (game.CurrentSeat < 1 || game.CurrentSeat > 6 ||
        !present[static_cast<std::size_t>(game.CurrentSeat)])
        Refuse(Msg::SeatToMove(game.CurrentSeat));

    // 3. The played moves up to 999. A single other integer that ends the file is dropped.
    std::vector<TMoveAt> history;
    history.reserve(in.Remaining() / 4);
    at = in.Position();
    int32_t a = in.Read("odehraný tah nebo oddělovač 999");
    while (a != HistoryEnd && !in.AtEnd()) {
        const int move = static_cast<int>(history.size()) + 1;
        history.push_back(
            {ReadMoveRest(in, a, [move] { return Cat("zbytek odehraného tahu č. ", move); }), at});
        at = in.Position();
        a = in.Read("další odehraný tah nebo oddělovač 999");
    }

    // 4. The undone moves, whole records to the end of the file.
    if (in.Remaining() % 4 != 0)
        Refuse(Msg::PartialUndone(static_cast<int>(in.Remaining() / 4) + 1, in.Remaining() % 4));
    std::vector<TMoveAt> undone;
    undone.reserve(in.Remaining() / 4);
    while (!in.AtEnd()) {
        at = in.Position();
        const int32_t x = in.Read("vrácený tah");
        undone.push_back({ReadMoveRest(in, x, "vrácený tah"), at});
    }

    // 5. Every move joins two holes.
    for (std::size_t k = 0; k < history.size(); ++k) {
        const TSavedMove& m = history[k].Move;
        if (!OnBoard(m.From) || !OnBoard(m.To))
            Refuse(Msg::MoveNoHole(Msg::MoveName(true, static_cast<int>(k) + 1, history[k].At, m)));
    }
    for (std::size_t k = 0; k < undone.size(); ++k) {
        const TSavedMove& m = undone[k].Move;
        if (!OnBoard(m.From) || !OnBoard(m.To))
            Refuse(Msg::MoveNoHole(Msg::MoveName(false, static_cast<int>(k) + 1, undone[k].At, m)));
    }

    // 6. The played moves taken back from the stored position, newest first, each by the seat
    //    before the one that followed it; then the undone moves played again from the stored
    //    position, the last entry first, starting with the seat to move. This is exactly what
    //    undo and redo will do on the controller's board.
    {
        TOccupancy scratch = board;
        int32_t seat = game.CurrentSeat;
        for (std::size_t k = history.size(); k-- > 0;) {
            seat = PreviousPresent(present, seat);
            const TSavedMove& m = history[k].Move;
            const bool pieceMissing = scratch.At(m.To) != seat;
            if (pieceMissing || scratch.At(m.From) != 0)
                Refuse(Msg::CannotTakeBack(
                    Msg::MoveName(true, static_cast<int>(k) + 1, history[k].At, m),
                    pieceMissing ? m.To : m.From, seat, pieceMissing));
            ApplyStep(scratch, m.To, m.From);
        }
    }
    {
        TOccupancy scratch = board;
        int32_t seat = game.CurrentSeat;
        for (std::size_t k = undone.size(); k-- > 0;) {
            const TSavedMove& m = undone[k].Move;
            const bool pieceMissing = scratch.At(m.From) != seat;
            if (pieceMissing || scratch.At(m.To) != 0)
                Refuse(Msg::CannotReplay(
                    Msg::MoveName(false, static_cast<int>(k) + 1, undone[k].At, m),
                    pieceMissing ? m.From : m.To, seat, pieceMissing));
            ApplyStep(scratch, m.From, m.To);
            seat = NextPresent(present, seat);
        }
    }

    game.History.reserve(history.size());
    for (const TMoveAt& m : history)
        game.History.push_back(m.Move);
    game.Undone.reserve(undone.size());
    for (const TMoveAt& m : undone)
        game.Undone.push_back(m.Move);
    return game;
}

namespace {

// Closes the stream on every path.
struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

} // namespace

TSavedGame ReadSavedGame(const std::string& fileName) {
    // A pipe would block the open and a device would never end: only plain files are games.
    std::error_code statusError;
    const auto status = std::filesystem::status(fileName, statusError);
    if (!statusError && std::filesystem::exists(status) &&
        !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status))
        throw EInOutError(fileName + ": není to obyčejný soubor");
    errno = 0;
    TFile file(std::fopen(fileName.c_str(), "rb"));
    if (!file)
        throw EInOutError(FileErrorText(fileName, errno != 0 ? errno : EIO));
    std::vector<unsigned char> bytes;
    std::array<unsigned char, 65536> chunk;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
        if (got < chunk.size()) {
            if (std::ferror(file.get()) != 0)
                throw EInOutError(FileErrorText(fileName, errno != 0 ? errno : EIO));
            break;
        }
    }
    return ParseSavedGame(bytes);
}

void WriteSavedGame(const std::string& fileName, const TSavedGame& game) {
    const std::vector<unsigned char> bytes = EncodeSavedGame(game);
    namespace fs = std::filesystem;
    const fs::path target(fileName);
    const std::string base = "." + target.filename().string() + ".tmp";

    // 1. A fresh temporary file beside the target ("x": never reuse an existing file).
    TFile file;
    fs::path temp;
    int error = 0;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = target.parent_path() / (base + std::to_string(attempt));
        errno = 0;
        file.reset(std::fopen(temp.string().c_str(), "wbx"));
        error = errno != 0 ? errno : EIO;
        if (!file && error != EEXIST)
            break;
    }
    if (!file)
        throw EInOutError(FileErrorText(fileName, error));

    // 2. The whole content, flushed to the disk, then closed; any failure drops the temporary
    //    file and leaves the target alone.
    auto fail = [&](int err) {
        file.reset();
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw EInOutError(FileErrorText(fileName, err != 0 ? err : EIO));
    };
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        fail(errno);
    if (std::fflush(file.get()) != 0)
        fail(errno);
#if defined(__unix__) || defined(__APPLE__)
    if (::fsync(fileno(file.get())) != 0)
        fail(errno);
#endif
    errno = 0;
    if (std::fclose(file.release()) != 0)
        fail(errno);

    // 3. Replace the target in one step.
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw EInOutError(FileErrorText(fileName, ec.value()));
    }
}

} // namespace orv
