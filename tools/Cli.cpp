#include "tools/Cli.h"

#include "ai/GameAI.h"
#include "ai/Perft.h"
#include "ai/Random.h"
#include "diagnostics/Locks.h"
#include "diagnostics/SystemError.h"
#include "game/BoardState.h"
#include "game/Course.h"
#include "game/Game.h"
#include "game/IViewHost.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orv {

namespace {

const char* const UsageText =
    "usage: orvanta-cli COMMAND ARGUMENTS\n"
    "  moves FILE                      every move of the seat to move:\n"
    "                                  FX FY TX TY HINT COMPUTER\n"
    "  choose FILE [--seed N]          the best immediate move: FX FY TX TY VALUE\n"
    "  search FILE [--depth D] [--seed N] [--threads T] [--max-seconds S]\n"
    "                                  the computer's decision: FX FY TX TY VALUE\n"
    "                                  (D: look-ahead cycles, 0 to 4; T threads,\n"
    "                                  default one per core)\n"
    "  perft FILE DEPTH [--max-seconds S]\n"
    "                                  move sequences of DEPTH moves (0 to 10):\n"
    "                                  perft DEPTH nodes N\n"
    "                                  (S: stop after S seconds without an answer, exit 3)\n"
    "  check FILE                      validates a saved game:\n"
    "                                  ok seats S:T,... to-move N history H undone U\n"
    "  course FILE                     the distance of every seat to its goal after each\n"
    "                                  played move, with the hint's alternative, as CSV\n"
    "  selfplay --seats S:T,S:T[,...] [--games N] [--seed S] [--max-moves M] [--moves]\n"
    "                                  computer seats S (1..6) of strength T (1 medium,\n"
    "                                  2 high) play N games (default 1), each stopped\n"
    "                                  without a winner after M moves (default 1000)\n";

// A command line that the tool cannot run; the message says what is wrong.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The results could not be written (a full disk, a closed pipe); carries the errno, 0 when
// the stream gave none.
class EOutputError : public std::runtime_error {
public:
    explicit EOutputError(int error) : std::runtime_error("output"), Error(error) {}
    int Error;
};

// The look-ahead multiplies with every seat per cycle: in a two-seat game three cycles take up
// to some seconds on every core, four far longer. A perft count beyond ten moves overflows 64
// bits in open positions, and every move is a level of recursion.
inline constexpr int32_t MaxSearchDepth = 4;
inline constexpr int32_t MaxPerftDepth = 10;
inline constexpr unsigned MaxThreads = 1024;

// Flushes the results; a stream that failed ends the command with its errno.
void FlushOutput(std::ostream& out) {
    errno = 0;
    out.flush();
    if (!out)
        throw EOutputError(errno);
}

// The command's file cannot be analysed (refused, unreadable, or no move to report).
class EFileError : public std::runtime_error {
public:
    EFileError(std::string file, const std::string& message)
        : std::runtime_error(message), File(std::move(file)) {}
    std::string File;
};

struct TCommandLine {
    std::string Command;
    std::vector<std::string> Positional;
    std::map<std::string, std::string> Options; // "--seed" -> "7"; a flag maps to ""
};

// What a command accepts: its name, its number of positional arguments, the options that take a
// value and the flags.
struct TCommandDefinition {
    const char* Name;
    std::size_t Positional;
    std::vector<std::string> ValueOptions;
    std::vector<std::string> Flags;
};

const std::vector<TCommandDefinition>& Commands() {
    static const std::vector<TCommandDefinition> commands = {
        {"moves", 1, {}, {}},
        {"choose", 1, {"--seed"}, {}},
        {"search", 1, {"--depth", "--seed", "--threads", "--max-seconds"}, {}},
        {"perft", 2, {"--max-seconds"}, {}},
        {"check", 1, {}, {}},
        {"course", 1, {}, {}},
        {"selfplay", 0, {"--seats", "--games", "--seed", "--max-moves"}, {"--moves"}},
    };
    return commands;
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

TCommandLine Parse(const std::vector<std::string>& args) {
    if (args.empty())
        throw EUsageError("no command given");
    TCommandLine line;
    line.Command = args[0];
    const auto definition =
        std::find_if(Commands().begin(), Commands().end(),
                     [&](const TCommandDefinition& c) { return line.Command == c.Name; });
    if (definition == Commands().end())
        throw EUsageError("unknown command '" + line.Command + "'");
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
            line.Positional.push_back(a);
            continue;
        }
        const bool takesValue = Contains(definition->ValueOptions, a);
        if (!takesValue && !Contains(definition->Flags, a))
            throw EUsageError("unknown option '" + a + "' for " + line.Command);
        if (line.Options.count(a) != 0)
            throw EUsageError("option '" + a + "' given twice");
        if (!takesValue) {
            line.Options[a] = "";
            continue;
        }
        if (i + 1 >= args.size())
            throw EUsageError("option '" + a + "' needs a value");
        line.Options[a] = args[++i];
    }
    if (line.Positional.size() != definition->Positional)
        throw EUsageError(line.Command + " takes " + std::to_string(definition->Positional) +
                          " argument(s), got " + std::to_string(line.Positional.size()));
    return line;
}

// A whole decimal number in min..max; anything else is a usage error naming `what`.
template <typename T>
T ParseNumber(const std::string& text, T min, T max, const std::string& what) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max)
        throw EUsageError(what + " must be a whole number from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", got '" + text + "'");
    return value;
}

std::optional<std::string> Option(const TCommandLine& line, const std::string& name) {
    const auto it = line.Options.find(name);
    if (it == line.Options.end())
        return std::nullopt;
    return it->second;
}

// The given seed, or one from the clock as the window seeds its generator.
uint64_t Seed(const TCommandLine& line) {
    if (const auto s = Option(line, "--seed"))
        return ParseNumber<uint64_t>(*s, 0, std::numeric_limits<uint64_t>::max(), "--seed");
    std::random_device device;
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(device()) << 32);
}

// A controller with a view that has no host, loaded as stored: no turn started, no worker.
// The controller goes before the view it reports to.
struct THeadlessGame {
    TBoardState View;
    std::unique_ptr<TGame> Game;

    explicit THeadlessGame(std::unique_ptr<TGame> game) : Game(std::move(game)) {
        Game->SetView(&View);
        Game->SetLogEnabled(false);
        Game->SetComputerDelay(0);
    }
    ~THeadlessGame() { Game.reset(); }
    THeadlessGame(const THeadlessGame&) = delete;
    THeadlessGame& operator=(const THeadlessGame&) = delete;

    TPlayer& Mover() const { return *Game->Seat(Game->CurrentSeat()); }
};

// Runs `read` on the saved game `file`, turning what the reader throws into the tool's error
// for that file.
template <typename TRead> auto ReadingFile(const std::string& file, TRead&& read) {
    if (file.empty())
        throw EUsageError("FILE is an empty argument; name a saved game");
    try {
        return read();
    } catch (const ESaveFormatError& e) {
        throw EFileError(file, e.what());
    } catch (const EInOutError& e) {
        // The reader names the file in front of the system's message; the tool's line names
        // it once.
        std::string message = e.what();
        if (const std::string prefix = file + ": "; message.rfind(prefix, 0) == 0)
            message.erase(0, prefix.size());
        throw EFileError(file, message);
    }
}

std::unique_ptr<THeadlessGame> Load(const std::string& file) {
    return ReadingFile(file, [&] {
        auto table = std::make_unique<THeadlessGame>(std::make_unique<TGame>());
        table->Game->SetWorkersEnabled(false);
        table->Game->LoadGame(file, /*startTurn=*/false);
        return table;
    });
}

void PrintMove(std::ostream& out, const TMove& m) {
    out << m.From->X << ' ' << m.From->Y << ' ' << m.To->X << ' ' << m.To->Y << ' ' << m.Value
        << '\n';
}

EFileError NoMove(const std::string& file, int32_t seat) {
    return EFileError(file, "hráč " + std::to_string(seat) + " na tahu nemá žádný tah");
}

int RunMoves(const TCommandLine& line, std::ostream& out) {
    const auto table = Load(line.Positional[0]);
    const TPlayer& mover = table->Mover();
    TMoves list;
    mover.GenerateAllMovesInto(list);
    for (const TMove& m : list) {
        TMove hint = m, computer = m;
        EvaluateMove(hint, mover, /*forHint=*/true);
        EvaluateMove(computer, mover, /*forHint=*/false);
        out << m.From->X << ' ' << m.From->Y << ' ' << m.To->X << ' ' << m.To->Y << ' '
            << hint.Value << ' ' << computer.Value << '\n';
    }
    return CliOk;
}

int RunChoose(const TCommandLine& line, std::ostream& out) {
    const uint64_t seed = Seed(line);
    const auto table = Load(line.Positional[0]);
    Randomize(seed);
    const std::optional<TMove> best = ChooseMove(table->Mover());
    if (!best)
        throw NoMove(line.Positional[0], table->Game->CurrentSeat());
    PrintMove(out, *best);
    return CliOk;
}

// --max-seconds: a positive number of seconds, fractions allowed; none: no limit.
std::optional<double> MaxSeconds(const TCommandLine& line) {
    const auto s = Option(line, "--max-seconds");
    if (!s)
        return std::nullopt;
    double value = 0;
    const char* end = s->data() + s->size();
    const auto [ptr, ec] = std::from_chars(s->data(), end, value);
    if (s->empty() || ec != std::errc() || ptr != end || !(value > 0) || value > 1e7)
        throw EUsageError("--max-seconds must be a number of seconds above 0 and up to 10000000, "
                          "got '" +
                          *s + "'");
    return value;
}

// The search or count was stopped at its time limit.
class EStopped : public std::runtime_error {
public:
    explicit EStopped(double seconds) : std::runtime_error("stopped"), Seconds(seconds) {}
    double Seconds;
};

// A whole number of seconds as the progress line shows it.
std::string SecondsText(double seconds) {
    return std::to_string(static_cast<long long>(seconds + 0.5)) + " s";
}

// Runs `task(stop, progress)` on a thread of its own while this thread watches the clock:
// after `limit` seconds it raises the stop and throws EStopped once the task has ended. With
// `showProgress`, a task that runs longer than a second gets a line on `err` that it rewrites
// in place (root moves done of all, the time so far, an estimate of what is left) and takes
// away before anything else is written.
template <class T, class F>
T RunWatched(F task, std::optional<double> limit, bool showProgress, std::ostream& err) {
    using TClock = std::chrono::steady_clock;
    std::atomic<bool> stop{false};
    TSearchProgress progress;
    const TClock::time_point start = TClock::now();
    std::future<T> result = std::async(std::launch::async, [&] { return task(&stop, &progress); });
    bool shown = false;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(TClock::now() - start).count();
        double wait = showProgress ? (elapsed < 1 ? 1 - elapsed : 0.25) : 3600;
        if (limit)
            wait = std::min(wait, std::max(0.0, *limit - elapsed));
        if (result.wait_for(std::chrono::duration<double>(wait)) == std::future_status::ready)
            break;
        const double now = std::chrono::duration<double>(TClock::now() - start).count();
        if (limit && now >= *limit) {
            stop.store(true, std::memory_order_relaxed);
            result.wait();
            break;
        }
        if (showProgress && now >= 1) {
            const uint64_t items = progress.Items.load(std::memory_order_relaxed);
            const uint64_t done = progress.ItemsDone.load(std::memory_order_relaxed);
            const uint32_t moves = progress.Moves.load(std::memory_order_relaxed);
            std::string text = "\rorvanta-cli: tahy " +
                               std::to_string(progress.MovesDone.load(std::memory_order_relaxed)) +
                               " z " + std::to_string(moves);
            if (items != moves)
                text += " (částí " + std::to_string(done) + " z " + std::to_string(items) + ")";
            text += ", uplynulo " + SecondsText(now);
            if (done > 0 && items >= done)
                text += ", zbývá asi " + SecondsText(now * static_cast<double>(items - done) /
                                                     static_cast<double>(done));
            err << text << "\033[K" << std::flush;
            shown = true;
        }
    }
    if (shown)
        err << "\r\033[K" << std::flush;
    if (stop.load(std::memory_order_relaxed))
        throw EStopped(*limit);
    return result.get();
}

int RunSearch(const TCommandLine& line, std::ostream& out, std::ostream& err, bool terminal) {
    std::optional<int32_t> depth;
    if (const auto d = Option(line, "--depth"))
        depth = ParseNumber<int32_t>(*d, 0, MaxSearchDepth, "--depth");
    TSearchEffort effort;
    effort.AnswerOnly = true; // the move and its value are all it prints
    if (const auto t = Option(line, "--threads"))
        effort.Threads = ParseNumber<unsigned>(*t, 1, MaxThreads, "--threads");
    const std::optional<double> limit = MaxSeconds(line);
    const uint64_t seed = Seed(line);
    const auto table = Load(line.Positional[0]);
    TPlayer& mover = table->Mover();
    if (depth)
        mover.SearchDepth = *depth;
    Randomize(seed);
    // The controller's decision as ComputeComputerMove takes it, on the loaded game itself:
    // nothing else uses it meanwhile.
    const int32_t root = table->Game->CurrentSeat() - 1;
    const std::optional<TMove> move = RunWatched<std::optional<TMove>>(
        [&](const std::atomic<bool>* stop, TSearchProgress* progress) {
            TSearchEffort e = effort;
            e.Progress = progress;
            return SearchMove(table->Game->SeatSlots(), root, root, mover.SearchDepth, *mover.Board,
                              stop, e);
        },
        limit, terminal, err);
    if (!move)
        throw NoMove(line.Positional[0], table->Game->CurrentSeat());
    PrintMove(out, *move);
    return CliOk;
}

int RunPerft(const TCommandLine& line, std::ostream& out, std::ostream& err, bool terminal) {
    const int32_t depth = ParseNumber<int32_t>(line.Positional[1], 0, MaxPerftDepth, "DEPTH");
    const std::optional<double> limit = MaxSeconds(line);
    const auto table = Load(line.Positional[0]);
    const uint64_t nodes = RunWatched<uint64_t>(
        [&](const std::atomic<bool>* stop, TSearchProgress* progress) {
            return Perft(table->Game->SeatSlots(), table->Game->CurrentSeat(), depth, stop,
                         progress);
        },
        limit, terminal, err);
    out << "perft " << depth << " nodes " << nodes << '\n';
    return CliOk;
}

int RunCheck(const TCommandLine& line, std::ostream& out) {
    const auto table = Load(line.Positional[0]);
    const TGame& game = *table->Game;
    out << "ok seats ";
    bool first = true;
    for (int32_t s = 1; s <= 6; ++s) {
        if (const TPlayer* p = game.Seat(s)) {
            out << (first ? "" : ",") << s << ':' << static_cast<int>(p->ControlType);
            first = false;
        }
    }
    out << " to-move " << game.CurrentSeat() << " history " << game.HistoryCount() << " undone "
        << game.UndoneCount() << '\n';
    return CliOk;
}

// The file is read as the window's replay would see it, its control types as stored: the
// course only asks which seats are people's.
int RunCourse(const TCommandLine& line, std::ostream& out) {
    const std::string& file = line.Positional[0];
    const TSavedGame saved = ReadingFile(file, [&] { return ReadSavedGame(file); });
    WriteCourseCsv(out, ComputeCourse(CourseGameOf(saved)));
    return CliOk;
}

// ---- selfplay ----

// How one game ended, reported by the controller's view host or the watched controller.
class TGameEnd {
public:
    void Finish(int32_t winner, std::string failure = {}) {
        const TLock<TMutex> guard(Lock_);
        if (Done_)
            return;
        Done_ = true;
        Winner_ = winner;
        Failure_ = std::move(failure);
    }
    bool Done() const {
        const TLock<TMutex> guard(Lock_);
        return Done_;
    }
    int32_t Winner() const {
        const TLock<TMutex> guard(Lock_);
        return Winner_;
    }
    std::string Failure() const {
        const TLock<TMutex> guard(Lock_);
        return Failure_;
    }

private:
    mutable TMutex Lock_;
    bool Done_ ORV_GUARDED_BY(Lock_) = false;
    int32_t Winner_ ORV_GUARDED_BY(Lock_) = 0;
    std::string Failure_ ORV_GUARDED_BY(Lock_);
};

// The time of every computer decision, per control type.
class TDecisionTimes {
public:
    void Add(uint8_t type, double ms) {
        const TLock<TMutex> guard(Lock_);
        TEntry& e = Entries_[type];
        ++e.Count;
        e.Total += ms;
        e.Max = std::max(e.Max, ms);
    }
    void Print(std::ostream& out, const std::set<uint8_t>& types) const {
        const TLock<TMutex> guard(Lock_);
        for (const uint8_t t : types) {
            const auto it = Entries_.find(t);
            const TEntry e = it == Entries_.end() ? TEntry{} : it->second;
            const double mean = e.Count == 0 ? 0.0 : e.Total / static_cast<double>(e.Count);
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, "decisions %d count %llu mean-ms %.3f max-ms %.3f",
                          static_cast<int>(t), static_cast<unsigned long long>(e.Count), mean,
                          e.Max);
            out << buffer << '\n';
        }
    }

private:
    struct TEntry {
        uint64_t Count = 0;
        double Total = 0;
        double Max = 0;
    };
    mutable TMutex Lock_;
    std::map<uint8_t, TEntry> Entries_ ORV_GUARDED_BY(Lock_);
};

// Hears the end of a game that is not a win: a seat without any move, or a failed worker.
class TSelfPlayHost final : public IViewHost {
public:
    explicit TSelfPlayHost(TGameEnd& end) : End_(end) {}
    void CommandsChanged(const TCommandStates&) override {}
    void SeatChanged(int32_t) override {}
    void GameStalled(int32_t) override { End_.Finish(0); }
    void WorkerFailed(const std::string& message) override { End_.Finish(0, message); }

private:
    TGameEnd& End_;
};

// The real controller, watched: it times each decision, stops the game at the move limit and
// reports the winning click. The tool makes each computer turn itself, as the worker would:
// the decision, the click on the piece, the click on its destination.
class TSelfPlayGame final : public TGame {
public:
    TSelfPlayGame(int32_t maxMoves, TGameEnd& end, TDecisionTimes& times)
        : MaxMoves_(maxMoves), End_(end), Times_(times) {}

    std::optional<TMove> ComputeComputerMove(const std::atomic<bool>* stop) override {
        int32_t played = 0;
        uint8_t type = 0;
        {
            const TLocked game(*this);
            played = game.History().Count();
            type = static_cast<uint8_t>(game.Seat(game.CurrentSeat())->ControlType);
        }
        // No click follows an empty answer: the game rests where it is.
        if (played >= MaxMoves_) {
            End_.Finish(0);
            return std::nullopt;
        }
        const auto start = std::chrono::steady_clock::now();
        std::optional<TMove> move = TGame::ComputeComputerMove(stop);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        Times_.Add(type, took.count());
        if (!move && (stop == nullptr || !stop->load()))
            End_.Finish(0);
        return move;
    }

    int32_t HandleClick(int32_t x, int32_t y) override {
        const int32_t result = TGame::HandleClick(x, y);
        if (result == ClickWon)
            End_.Finish(CurrentSeat());
        return result;
    }

private:
    const int32_t MaxMoves_;
    TGameEnd& End_;
    TDecisionTimes& Times_;
};

std::vector<std::pair<int32_t, uint8_t>> ParseSeats(const std::string& text) {
    std::vector<std::pair<int32_t, uint8_t>> seats;
    std::set<int32_t> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos)
            throw EUsageError("--seats entry '" + item + "' is not SEAT:TYPE");
        const auto seat = ParseNumber<int32_t>(item.substr(0, colon), 1, 6, "--seats seat");
        const auto type = ParseNumber<int32_t>(item.substr(colon + 1), 1, 2, "--seats type");
        if (!numbers.insert(seat).second)
            throw EUsageError("--seats names seat " + std::to_string(seat) + " twice");
        seats.emplace_back(seat, static_cast<uint8_t>(type));
        start = comma + 1;
    }
    if (seats.size() < 2)
        throw EUsageError("--seats needs at least two seats");
    return seats;
}

int RunSelfPlay(const TCommandLine& line, std::ostream& out) {
    const auto seatsText = Option(line, "--seats");
    if (!seatsText)
        throw EUsageError("selfplay needs --seats");
    const auto seats = ParseSeats(*seatsText);
    int32_t games = 1;
    if (const auto g = Option(line, "--games"))
        games = ParseNumber<int32_t>(*g, 1, std::numeric_limits<int32_t>::max(), "--games");
    int32_t maxMoves = 1000;
    if (const auto m = Option(line, "--max-moves"))
        maxMoves = ParseNumber<int32_t>(*m, 0, std::numeric_limits<int32_t>::max(), "--max-moves");
    const bool printMoves = Option(line, "--moves").has_value();
    const uint64_t seed = Seed(line);

    std::set<uint8_t> types;
    for (const auto& [seat, type] : seats)
        types.insert(type);
    TDecisionTimes times;
    for (int32_t g = 1; g <= games; ++g) {
        // Game g draws from seed + g - 1, so any one game can be played again on its own.
        Randomize(seed + static_cast<uint64_t>(g - 1));
        TGameEnd end;
        TSelfPlayHost host(end);
        TBoardState view(&host);
        auto game = std::make_unique<TSelfPlayGame>(maxMoves, end, times);
        game->SetView(&view);
        game->SetLogEnabled(false);
        game->SetComputerDelay(0);
        // One thread plays the whole game: a thread per turn would cost more than the turn.
        game->SetWorkersEnabled(false);
        for (const auto& [seat, type] : seats)
            game->AddPlayer(seat, static_cast<TControl>(type), seat);
        game->StartGame();
        while (!end.Done()) {
            const std::optional<TMove> move = game->ComputeComputerMove(nullptr);
            if (!move)
                break; // the watched controller has reported why
            game->HandleClick(move->From->X, move->From->Y);
            game->HandleClick(move->To->X, move->To->Y);
        }
        const int32_t winner = end.Winner();
        if (const std::string failure = end.Failure(); !failure.empty())
            throw std::runtime_error(failure);
        if (printMoves) {
            int k = 0;
            for (const TMove& m : game->HistoryCopy())
                out << "move " << ++k << " seat " << m.Value << ' ' << m.From->X << ' ' << m.From->Y
                    << ' ' << m.To->X << ' ' << m.To->Y << '\n';
        }
        out << "game " << g << " winner " << winner << " moves " << game->HistoryCount() << '\n';
        // A game's lines are out before the next game starts; a failed write ends the run.
        FlushOutput(out);
        game.reset();
    }
    times.Print(out, types);
    return CliOk;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunCli(args, out, err, false);
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
    try {
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
            out << UsageText;
            FlushOutput(out);
            return CliOk;
        }
        const TCommandLine line = Parse(args);
        int code = CliOk;
        if (line.Command == "moves")
            code = RunMoves(line, out);
        else if (line.Command == "choose")
            code = RunChoose(line, out);
        else if (line.Command == "search")
            code = RunSearch(line, out, err, errIsTerminal);
        else if (line.Command == "perft")
            code = RunPerft(line, out, err, errIsTerminal);
        else if (line.Command == "check")
            code = RunCheck(line, out);
        else if (line.Command == "course")
            code = RunCourse(line, out);
        else
            code = RunSelfPlay(line, out);
        // Results that did not reach their file are no success.
        FlushOutput(out);
        return code;
    } catch (const EOutputError& e) {
        err << "orvanta-cli: standardní výstup: "
            << (e.Error != 0 ? SystemErrorText(e.Error) : std::string("zápis selhal")) << '\n';
        return CliRefused;
    } catch (const EStopped& e) {
        std::ostringstream text;
        text << e.Seconds;
        std::string seconds = text.str();
        std::replace(seconds.begin(), seconds.end(), '.', ','); // the Czech decimal comma
        err << "orvanta-cli: výpočet zastaven po " << seconds
            << " s (--max-seconds), bez výsledku\n";
        return CliStopped;
    } catch (const EUsageError& e) {
        err << "orvanta-cli: " << e.what() << '\n' << UsageText;
        return CliUsage;
    } catch (const EFileError& e) {
        err << "orvanta-cli: " << e.File << ": " << e.what() << '\n';
        return CliRefused;
    } catch (const std::exception& e) {
        err << "orvanta-cli: " << ExceptionText(e) << '\n';
        return CliRefused;
    }
}

} // namespace orv
