#include "game/SaveFormat.h"

#include "rules/GameCls.h"
#include "rules/SeatOrder.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <type_traits>
#include <utility>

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
std::string TooFewSeats(std::size_t seats, std::size_t at) {
    if (seats == 0)
        return Cat(at, ". číslo souboru: oddělovač 888 přichází dřív než první hráč; hra potřebuje "
                       "nejméně dva hráče.");
    return Cat(at, ". číslo souboru: oddělovač 888 přichází už po prvním hráči; hra potřebuje "
                   "nejméně dva hráče.");
}
std::string AlreadyWon(int32_t seat) {
    return Cat("hráč ", seat,
               " má už všech deset figurek v cílovém cípu; dohraná partie se neukládá.");
}
std::string WonBefore(const std::string& name, int32_t seat) {
    return Cat(name, ": před ním měl hráč ", seat,
               " už všech deset figurek v cílovém cípu, partie byla dohraná.");
}
std::string WinsOnReplay(const std::string& name, int32_t seat) {
    return Cat(name, ": jím by hráč ", seat,
               " dohrál partii; vítězný tah mezi vrácenými tahy být nemůže.");
}
std::string TooLarge(uint64_t bytes) {
    return Cat("soubor má ", bytes, " B, uložená hra může mít nejvýš ", MaxSavedGameBytes, " B (",
               MaxSavedGameBytes >> 20, " MiB).");
}
} // namespace Msg

// ---------------------------------------------------------------------------------------------

int32_t Decode(const unsigned char* b) {
    const uint32_t u = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                       static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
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

// Which seat's piece stands on each hole (0: empty), and how many of each seat's pieces stand
// in its target point; a scratch board for the checks.
class TOccupancy {
public:
    int8_t& At(const TSavedSquare& s) {
        return Cells_[static_cast<std::size_t>((s.Y + 8) * 25 + (s.X + 12))];
    }
    void Put(const TSavedSquare& s, int32_t seat) {
        At(s) = static_cast<int8_t>(seat);
        if (InTargetOf(seat, s.X, s.Y))
            ++InTarget_[static_cast<std::size_t>(seat)];
    }
    // Moves the piece on `from` to the empty `to`; true when its seat then has won.
    bool Step(const TSavedSquare& from, const TSavedSquare& to) {
        const int32_t seat = At(from);
        auto& count = InTarget_[static_cast<std::size_t>(seat)];
        count -= InTargetOf(seat, from.X, from.Y) ? 1 : 0;
        count += InTargetOf(seat, to.X, to.Y) ? 1 : 0;
        At(to) = static_cast<int8_t>(seat);
        At(from) = 0;
        return count == 10;
    }
    bool HasWon(int32_t seat) const { return InTarget_[static_cast<std::size_t>(seat)] == 10; }

private:
    std::array<int8_t, 17 * 25> Cells_{};
    std::array<int, 7> InTarget_{};
};

class TSpanSource final : public TByteSource {
public:
    explicit TSpanSource(std::span<const unsigned char> bytes) : Bytes_(bytes) {}
    std::size_t Read(unsigned char* into, std::size_t size) override {
        const std::size_t n = std::min(size, Bytes_.size());
        if (n == 0)
            return 0; // an empty span may have no data at all, and memcpy takes no null
        std::memcpy(into, Bytes_.data(), n);
        Bytes_ = Bytes_.subspan(n);
        return n;
    }

private:
    std::span<const unsigned char> Bytes_;
};

// Reads the integers in order through a small buffer, and refuses a file that ends too early
// or within an integer; nothing ahead of the integer asked for is read.
class TReader {
public:
    explicit TReader(TByteSource& source) : Source_(source) {}

    // True at the end of the file; refuses a file that ends within an integer.
    bool AtEnd() {
        Fill();
        return End_ - Begin_ < 4;
    }
    // 1-based position of the integer that Read() returns next.
    std::size_t Position() const { return Count_ + 1; }
    // `what` names the missing item: a text, or a callable that makes one only when needed.
    template <typename What> int32_t Read(const What& what) {
        if (End_ - Begin_ < 4 && AtEnd()) {
            if (Count_ == 0)
                Refuse(Msg::Empty());
            if constexpr (std::is_invocable_v<What>)
                Refuse(Msg::Truncated(Count_, what()));
            else
                Refuse(Msg::Truncated(Count_, what));
        }
        const int32_t v = Decode(Buffer_.data() + Begin_);
        Begin_ += 4;
        ++Count_;
        return v;
    }

private:
    void Fill() {
        if (End_ - Begin_ >= 4 || Ended_)
            return;
        std::memmove(Buffer_.data(), Buffer_.data() + Begin_, End_ - Begin_);
        End_ -= Begin_;
        Begin_ = 0;
        while (End_ < 4 && !Ended_) {
            const std::size_t got = Source_.Read(Buffer_.data() + End_, Buffer_.size() - End_);
            Ended_ = got == 0;
            End_ += got;
        }
        if (Ended_ && End_ > 0 && End_ < 4)
            Refuse(Msg::PartialInteger(4 * Count_ + End_));
    }

    TByteSource& Source_;
    std::array<unsigned char, 65536> Buffer_;
    std::size_t Begin_ = 0;
    std::size_t End_ = 0;
    std::size_t Count_ = 0; // integers returned so far
    bool Ended_ = false;
};

template <typename What> TSavedMove ReadMove(TReader& in, int32_t fromX, const What& what) {
    TSavedMove m;
    m.From.X = fromX;
    m.From.Y = in.Read(what);
    m.To.X = in.Read(what);
    m.To.Y = in.Read(what);
    return m;
}

// Room for the moves that `sizeHint` bytes can hold after `position` integers, within the
// size limit: the lists then grow without reallocating for an honest file.
std::size_t MovesRoom(uint64_t sizeHint, std::size_t position) {
    const uint64_t bytes = std::min<uint64_t>(sizeHint, MaxSavedGameBytes);
    const uint64_t used = 4 * static_cast<uint64_t>(position);
    return bytes > used ? static_cast<std::size_t>((bytes - used) / 16) : 0;
}

// The parse in the order of the file: the seats, the played moves, the undone moves; then the
// two walks that check the moves against the stored position. Each step refuses the first fault
// it meets, so the message names the first wrong place in the file.
class TParser {
public:
    TParser(TByteSource& source, uint64_t sizeHint) : In_(source), SizeHint_(sizeHint) {}

    TSavedGame Run() {
        ReadSeats();
        ReadHistory();
        ReadUndone();
        CheckTakeBack();
        CheckReplay();
        return std::move(Game_);
    }

private:
    // The seat to move, and the seat blocks up to 888: at least two, none of them with a won
    // position; the seat to move among them.
    void ReadSeats() {
        Game_.CurrentSeat = In_.Read("hráč na tahu");
        std::size_t at = In_.Position();
        int32_t s = In_.Read("číslo hráče nebo oddělovač 888");
        while (s != SeatsEnd) {
            if (s < 1 || s > 6)
                Refuse(Msg::SeatNumber(at, s));
            if (Present_.Has(s))
                Refuse(Msg::SeatRepeated(at, s));
            Present_.Add(s);
            Game_.Seats.push_back(ReadSeat(s));
            at = In_.Position();
            s = In_.Read("číslo dalšího hráče nebo oddělovač 888");
        }
        if (Game_.Seats.size() < 2)
            Refuse(Msg::TooFewSeats(Game_.Seats.size(), at));
        if (!Present_.Has(Game_.CurrentSeat))
            Refuse(Msg::SeatToMove(Game_.CurrentSeat));
        for (const TSavedSeat& seat : Game_.Seats)
            if (Board_.HasWon(seat.Number))
                Refuse(Msg::AlreadyWon(seat.Number));
    }

    // The rest of seat s's block: its control type, its skin and its ten pieces, each on a free
    // hole, put on the board as they come.
    TSavedSeat ReadSeat(int32_t s) {
        TSavedSeat seat;
        seat.Number = s;
        std::size_t at = In_.Position();
        const int32_t t = In_.Read(Cat("typ ovládání hráče ", s));
        if (t < 0 || t > 2)
            Refuse(Msg::ControlType(at, s, t));
        seat.ControlType = static_cast<TControl>(t);
        at = In_.Position();
        seat.Skin = In_.Read(Cat("vzhled hráče ", s));
        if (seat.Skin < 1 || seat.Skin > 6)
            Refuse(Msg::Skin(at, s, seat.Skin));
        for (int piece = 1; piece <= 10; ++piece) {
            const std::string what = Cat("souřadnice figurky ", piece, " hráče ", s);
            at = In_.Position();
            TSavedSquare& p = seat.Pieces[static_cast<std::size_t>(piece - 1)];
            p.X = In_.Read(what);
            p.Y = In_.Read(what);
            if (!OnBoard(p))
                Refuse(Msg::PieceNoHole(at, piece, s, p));
            if (Board_.At(p) != 0)
                Refuse(Msg::PieceOccupied(at, piece, s, p));
            Board_.Put(p, s);
        }
        return seat;
    }

    // The played moves up to 999, each between two holes. A single other integer that ends
    // the file is dropped.
    void ReadHistory() {
        HistoryAt_ = In_.Position();
        Game_.History.reserve(MovesRoom(SizeHint_, HistoryAt_));
        int32_t a = In_.Read("odehraný tah nebo oddělovač 999");
        while (a != HistoryEnd && !In_.AtEnd()) {
            const int move = static_cast<int>(Game_.History.size()) + 1;
            const TSavedMove& m = Game_.History.emplace_back(
                ReadMove(In_, a, [move] { return Cat("zbytek odehraného tahu č. ", move); }));
            if (!OnBoard(m.From) || !OnBoard(m.To))
                Refuse(Msg::MoveNoHole(Msg::MoveName(true, move, HistoryAt_ + 4 * (move - 1), m)));
            a = In_.Read("další odehraný tah nebo oddělovač 999");
        }
    }

    // The undone moves, whole records to the end of the file, each between two holes.
    void ReadUndone() {
        UndoneAt_ = In_.Position();
        Game_.Undone.reserve(MovesRoom(SizeHint_, UndoneAt_ - 1));
        while (!In_.AtEnd()) {
            const int move = static_cast<int>(Game_.Undone.size()) + 1;
            // The next integer of the move, `have` of its four being read already.
            auto rest = [&](std::size_t have) {
                if (In_.AtEnd())
                    Refuse(Msg::PartialUndone(move, have));
                return In_.Read("vrácený tah");
            };
            const int32_t x = In_.Read("vrácený tah");
            // Braced initialisers are evaluated in order.
            const TSavedMove m{{x, rest(1)}, {rest(2), rest(3)}};
            if (!OnBoard(m.From) || !OnBoard(m.To))
                Refuse(Msg::MoveNoHole(Msg::MoveName(false, move, UndoneAt_ + 4 * (move - 1), m)));
            Game_.Undone.push_back(m);
        }
    }

    // The played moves taken back from the stored position, newest first, each by the seat
    // before the one that followed it, as undo will do on the controller's board. No position
    // on the way may hold a won game: play ends with the win.
    void CheckTakeBack() const {
        TOccupancy scratch = Board_;
        int32_t seat = Game_.CurrentSeat;
        for (std::size_t k = Game_.History.size(); k-- > 0;) {
            seat = PreviousSeat(Present_, seat);
            const TSavedMove& m = Game_.History[k];
            auto name = [&] {
                return Msg::MoveName(true, static_cast<int>(k) + 1, HistoryAt_ + 4 * k, m);
            };
            const bool pieceMissing = scratch.At(m.To) != seat;
            if (pieceMissing || scratch.At(m.From) != 0)
                Refuse(
                    Msg::CannotTakeBack(name(), pieceMissing ? m.To : m.From, seat, pieceMissing));
            if (scratch.Step(m.To, m.From))
                Refuse(Msg::WonBefore(name(), seat));
        }
    }

    // The undone moves played again from the stored position, the last entry first, starting
    // with the seat to move, as redo will do. None of them may win.
    void CheckReplay() const {
        TOccupancy scratch = Board_;
        int32_t seat = Game_.CurrentSeat;
        for (std::size_t k = Game_.Undone.size(); k-- > 0;) {
            const TSavedMove& m = Game_.Undone[k];
            auto name = [&] {
                return Msg::MoveName(false, static_cast<int>(k) + 1, UndoneAt_ + 4 * k, m);
            };
            const bool pieceMissing = scratch.At(m.From) != seat;
            if (pieceMissing || scratch.At(m.To) != 0)
                Refuse(Msg::CannotReplay(name(), pieceMissing ? m.From : m.To, seat, pieceMissing));
            if (scratch.Step(m.From, m.To))
                Refuse(Msg::WinsOnReplay(name(), seat));
            seat = NextSeat(Present_, seat);
        }
    }

    TReader In_;
    const uint64_t SizeHint_;
    TSavedGame Game_;
    TPresentSeats Present_;
    TOccupancy Board_;          // the stored position, as the seats' blocks put it
    std::size_t HistoryAt_ = 0; // 1-based position of the first played move's integer
    std::size_t UndoneAt_ = 0;  // likewise of the first undone move
};

TSavedGame Parse(TByteSource& source, uint64_t sizeHint) {
    return TParser(source, sizeHint).Run();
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
            Encode(out, static_cast<int32_t>(seat.ControlType));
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
    if (bytes.size() > MaxSavedGameBytes)
        Refuse(Msg::TooLarge(bytes.size()));
    TSpanSource source(bytes);
    return Parse(source, bytes.size());
}

TSavedGame ParseSavedGame(TByteSource& source, uint64_t sizeHint) {
    return Parse(source, sizeHint);
}

void RefuseTooLargeSavedGame(uint64_t bytes) {
    Refuse(Msg::TooLarge(bytes));
}

} // namespace orv
