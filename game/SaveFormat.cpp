#include "game/SaveFormat.h"

#include "diagnostics/InOutError.h"
#include "diagnostics/SystemError.h"
#include "game/SaveFile.h"
#include "rules/GameCls.h"
#include "rules/SeatOrder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <sstream>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Where the bytes come from: Read fills up to `size` bytes and returns how many, 0 at the end.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual std::size_t Read(unsigned char* into, std::size_t size) = 0;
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

TSavedGame Parse(TByteSource& source, uint64_t sizeHint) {
    TReader in(source);
    TSavedGame game;
    TPresentSeats present;
    TOccupancy board;

    // The seat to move; checked once the seats are known.
    game.CurrentSeat = in.Read("hráč na tahu");

    // The seat blocks up to 888: at least two, none of them with a won position.
    std::size_t at = in.Position();
    int32_t s = in.Read("číslo hráče nebo oddělovač 888");
    while (s != SeatsEnd) {
        if (s < 1 || s > 6)
            Refuse(Msg::SeatNumber(at, s));
        if (present.Has(s))
            Refuse(Msg::SeatRepeated(at, s));
        present.Add(s);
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
            board.Put(p, s);
        }
        game.Seats.push_back(seat);
        at = in.Position();
        s = in.Read("číslo dalšího hráče nebo oddělovač 888");
    }
    if (game.Seats.size() < 2)
        Refuse(Msg::TooFewSeats(game.Seats.size(), at));
    if (!present.Has(game.CurrentSeat))
        Refuse(Msg::SeatToMove(game.CurrentSeat));
    for (const TSavedSeat& seat : game.Seats)
        if (board.HasWon(seat.Number))
            Refuse(Msg::AlreadyWon(seat.Number));

    // The played moves up to 999, each between two holes. A single other integer that ends
    // the file is dropped.
    const std::size_t historyAt = in.Position();
    game.History.reserve(MovesRoom(sizeHint, historyAt));
    int32_t a = in.Read("odehraný tah nebo oddělovač 999");
    while (a != HistoryEnd && !in.AtEnd()) {
        const int move = static_cast<int>(game.History.size()) + 1;
        const TSavedMove& m = game.History.emplace_back(
            ReadMove(in, a, [move] { return Cat("zbytek odehraného tahu č. ", move); }));
        if (!OnBoard(m.From) || !OnBoard(m.To))
            Refuse(Msg::MoveNoHole(Msg::MoveName(true, move, historyAt + 4 * (move - 1), m)));
        a = in.Read("další odehraný tah nebo oddělovač 999");
    }

    // The undone moves, whole records to the end of the file, each between two holes.
    const std::size_t undoneAt = in.Position();
    game.Undone.reserve(MovesRoom(sizeHint, undoneAt - 1));
    while (!in.AtEnd()) {
        const int move = static_cast<int>(game.Undone.size()) + 1;
        // The next integer of the move, `have` of its four being read already.
        auto rest = [&](std::size_t have) {
            if (in.AtEnd())
                Refuse(Msg::PartialUndone(move, have));
            return in.Read("vrácený tah");
        };
        const int32_t x = in.Read("vrácený tah");
        // Braced initialisers are evaluated in order.
        const TSavedMove m{{x, rest(1)}, {rest(2), rest(3)}};
        if (!OnBoard(m.From) || !OnBoard(m.To))
            Refuse(Msg::MoveNoHole(Msg::MoveName(false, move, undoneAt + 4 * (move - 1), m)));
        game.Undone.push_back(m);
    }

    // The played moves taken back from the stored position, newest first, each by the seat
    // before the one that followed it; then the undone moves played again from the stored
    // position, the last entry first, starting with the seat to move. This is exactly what
    // undo and redo will do on the controller's board. No position on the way may hold a
    // won game: play ends with the win.
    {
        TOccupancy scratch = board;
        int32_t seat = game.CurrentSeat;
        for (std::size_t k = game.History.size(); k-- > 0;) {
            seat = PreviousSeat(present, seat);
            const TSavedMove& m = game.History[k];
            auto name = [&] {
                return Msg::MoveName(true, static_cast<int>(k) + 1, historyAt + 4 * k, m);
            };
            const bool pieceMissing = scratch.At(m.To) != seat;
            if (pieceMissing || scratch.At(m.From) != 0)
                Refuse(
                    Msg::CannotTakeBack(name(), pieceMissing ? m.To : m.From, seat, pieceMissing));
            if (scratch.Step(m.To, m.From))
                Refuse(Msg::WonBefore(name(), seat));
        }
    }
    {
        TOccupancy scratch = board;
        int32_t seat = game.CurrentSeat;
        for (std::size_t k = game.Undone.size(); k-- > 0;) {
            const TSavedMove& m = game.Undone[k];
            auto name = [&] {
                return Msg::MoveName(false, static_cast<int>(k) + 1, undoneAt + 4 * k, m);
            };
            const bool pieceMissing = scratch.At(m.From) != seat;
            if (pieceMissing || scratch.At(m.To) != 0)
                Refuse(Msg::CannotReplay(name(), pieceMissing ? m.From : m.To, seat, pieceMissing));
            if (scratch.Step(m.From, m.To))
                Refuse(Msg::WinsOnReplay(name(), seat));
            seat = NextSeat(present, seat);
        }
    }
    return game;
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
    if (bytes.size() > MaxSavedGameBytes)
        Refuse(Msg::TooLarge(bytes.size()));
    TSpanSource source(bytes);
    return Parse(source, bytes.size());
}

namespace {

// Closes a descriptor on every path.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : Fd_(fd) {}
    ~TDescriptor() {
        if (Fd_ >= 0)
            ::close(Fd_);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return Fd_; }
    // Closes now and reports the outcome; a second call and the destructor then do nothing.
    int Close() {
        if (Fd_ < 0)
            return 0;
        const int r = ::close(Fd_);
        Fd_ = -1;
        return r;
    }

private:
    int Fd_;
};

// A file opened without blocking: data that is not there at once ends the load, and no file
// is read beyond the size limit, whatever its size said.
class TFileSource final : public TByteSource {
public:
    TFileSource(const std::string& fileName, int fd) : Name_(fileName), Fd_(fd) {}
    std::size_t Read(unsigned char* into, std::size_t size) override {
        for (;;) {
            const ssize_t got = ::read(Fd_, into, size);
            if (got >= 0) {
                Total_ += static_cast<uint64_t>(got);
                if (Total_ > MaxSavedGameBytes)
                    Refuse(Msg::TooLarge(Total_));
                return static_cast<std::size_t>(got);
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                throw EInOutError(Name_ + ": soubor nelze přečíst bez čekání na data");
            throw EInOutError(FileErrorText(Name_, errno));
        }
    }

private:
    const std::string& Name_;
    int Fd_;
    uint64_t Total_ = 0;
};

// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path after every symbolic link at its end has been followed (a link that points nowhere
// gives the path it points to). Too many links in a row: ELOOP.
std::string FollowLinks(const std::string& fileName) {
    std::string path = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            throw EInOutError(FileErrorText(fileName, errno));
        if (static_cast<std::size_t>(n) >= link.size())
            throw EInOutError(FileErrorText(fileName, ENAMETOOLONG));
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
    }
    throw EInOutError(FileErrorText(fileName, ELOOP));
}

// Writes everything from the descriptor's current offset; 0 or the errno of the failure.
int WriteAll(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return 0;
}

// A new file in `folder` with a short name of its own, made exclusively, so that it never
// reuses a file that is there; a collision is retried with another name. The descriptor, or
// -1 with `error` set.
int CreateTemporary(const std::string& folder, std::string& path, int& error) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{
        std::random_device{}() ^ static_cast<uint64_t>(::getpid()) << 32 ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".orv";
        for (int k = 0; k < 8; ++k)
            name += Letters[letter(random)];
        path = folder + "/" + name + ".tmp";
        // Created with the mode of any new file (0666 less the umask); an existing target's
        // bits are set before any content is written.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held while the save runs, so that another instance's cleaning leaves it alone.
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        error = errno;
        if (error != EEXIST)
            return -1;
    }
    return -1;
}

// Overwrites the existing plain file `target` with the bytes and cuts it to their length,
// crash-safely (game/SaveFile.h). The room is claimed first, so that a full disk leaves the
// earlier content as it was.
void WriteInPlace(const std::string& fileName, const std::string& target,
                  std::span<const unsigned char> bytes) {
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw EInOutError(FileErrorText(fileName, errno));
    TDescriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw EInOutError(FileErrorText(fileName, errno));
    if (!S_ISREG(st.st_mode))
        throw EInOutError(fileName + ": není to obyčejný soubor, hru do něj nelze uložit");
    savefile::WriteInPlace(fileName, target, fd, bytes);
    if (file.Close() != 0)
        throw EInOutError(FileErrorText(fileName, errno));
    savefile::RemoveLeftoverTemporaries(FolderOf(target));
}

// Makes the rename itself last; a folder that cannot be synced changes nothing.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

TSavedGame ReadSavedGame(const std::string& fileName) {
    // Opened without blocking and judged by what the descriptor is, not by the name: a pipe or
    // a device would block the open or never end, and some files of the system look like
    // plain empty files yet wait for data.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw EInOutError(FileErrorText(fileName, errno));
    const TDescriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw EInOutError(FileErrorText(fileName, errno));
    if (S_ISDIR(st.st_mode))
        throw EInOutError(FileErrorText(fileName, EISDIR));
    if (!S_ISREG(st.st_mode))
        throw EInOutError(fileName + ": není to obyčejný soubor");
    if (static_cast<uint64_t>(st.st_size) > MaxSavedGameBytes)
        Refuse(Msg::TooLarge(static_cast<uint64_t>(st.st_size)));
    // A file that an in-place save did not finish may look like a game nobody saved.
    std::string folder;
    try {
        folder = FolderOf(FollowLinks(fileName));
    } catch (const EInOutError&) {
        folder = FolderOf(fileName);
    }
    savefile::RefuseInterrupted(fileName, folder, fd, st);
    TFileSource source(fileName, fd);
    return Parse(source, static_cast<uint64_t>(st.st_size));
}

void WriteSavedGame(const std::string& fileName, const TSavedGame& game) {
    // The whole content first, so that nothing on the disk changes before it is complete.
    const std::vector<unsigned char> bytes = EncodeSavedGame(game);

    // The file that the name stands for: through symbolic links, so that the file a link
    // points to is replaced and the link stays.
    const std::string target = FollowLinks(fileName);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        throw EInOutError(FileErrorText(fileName, errno));

    // What an in-place write could not do is refused, rather than done by the rename.
    if (exists) {
        if (S_ISDIR(st.st_mode))
            throw EInOutError(FileErrorText(fileName, EISDIR));
        if (!S_ISREG(st.st_mode))
            throw EInOutError(fileName + ": není to obyčejný soubor, hru do něj nelze uložit");
        if ((st.st_mode & 0222) == 0)
            throw EInOutError(fileName + ": soubor je jen pro čtení");
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            throw EInOutError(FileErrorText(fileName, errno));
    }

    // A file with further hard links keeps its identity: written in place.
    if (exists && st.st_nlink > 1) {
        WriteInPlace(fileName, target, bytes);
        return;
    }

    // A fresh temporary file beside the target; where none can be made, an existing file is
    // written in place.
    const std::string folder = FolderOf(target);
    std::string temp;
    int error = 0;
    const int fd = CreateTemporary(folder, temp, error);
    if (fd < 0) {
        if (exists) {
            WriteInPlace(fileName, target, bytes);
            return;
        }
        throw EInOutError(FileErrorText(fileName, error));
    }
    TDescriptor file(fd);
    auto fail = [&](int err) {
        file.Close();
        ::unlink(temp.c_str());
        throw EInOutError(FileErrorText(fileName, err != 0 ? err : EIO));
    };

    // The target's owner, group and permission bits, as far as this process may set them,
    // before any content is in it.
    if (exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            fail(errno);
    }

    // The content, on the disk, then the rename over the target in one step.
    if (const int err = WriteAll(fd, bytes); err != 0)
        fail(err);
    if (::fsync(fd) != 0)
        fail(errno);
    savefile::ReachedStep(TSaveStep::TemporaryWritten, temp);
    if (file.Close() != 0)
        fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        // A sticky folder may forbid replacing a file that this process may still write.
        if (exists && (err == EPERM || err == EACCES)) {
            WriteInPlace(fileName, target, bytes);
            return;
        }
        throw EInOutError(FileErrorText(fileName, err));
    }
    SyncFolder(folder);
    // The file replaced whole ends what an interrupted in-place save of it left.
    if (exists)
        savefile::ForgetInterrupted(st, folder);
    savefile::RemoveLeftoverTemporaries(folder);
}

} // namespace orv
