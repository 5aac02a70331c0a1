// orvanta-cli end to end: saved games written by the real controller, read back by the tool.
#include "ai/Random.h"
#include "game/BoardState.h"
#include "game/Game.h"
#include "game/SaveFormat.h"
#include "tests/support/LiteralDecisions.h"
#include "tests/support/StartLayout.h"
#include "tools/Cli.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;

// Keeps the two streams of a run apart, so that a test can demand that one stays empty while it
// reads the other.
struct TRun {
    int Code = 0;
    std::string Out;
    std::string Err;
};

// Runs the tool inside the test process on string streams, so no program is started and the exit
// code is simply RunCli's return value. The terminal flag is left at its default, under which the
// tests expect no progress line; CliOnTerminal sets it.
TRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    TRun r;
    r.Code = RunCli(args, out, err);
    r.Out = out.str();
    r.Err = err.str();
    return r;
}

// Cuts at newlines. The newline that ends the last line adds no empty entry, so the size is the
// number of printed lines, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Reads integers until one fails to parse and drops the rest: "1 2 x 3" gives {1, 2}. Callers
// therefore check the size before they index, which also catches a malformed line.
std::vector<int32_t> Numbers(const std::string& line) {
    std::vector<int32_t> v;
    std::istringstream in(line);
    for (int32_t n; in >> n;)
        v.push_back(n);
    return v;
}

// Gives each test a folder of its own for its saved games. The folder's name holds the test's name
// and the process id, so tests run in parallel processes do not touch each other's files.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() /
              ("orvanta-cli-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
    }
    // Removes the folder with all that the test put in it, so tests need not delete their files
    // one by one.
    void TearDown() override { fs::remove_all(Dir); }

    // Saves a game of the given seats (seat, control type) after `played` computer-chosen
    // moves, of which the last `undone` are taken back again. No worker runs.
    std::string Save(const std::string& name, const std::vector<std::pair<int32_t, uint8_t>>& seats,
                     int played = 0, int undone = 0) {
        // A real controller plays the position, so the file holds what a game would store, history
        // and undone moves included. Workers are off, and each move is computed by the call in the
        // loop below, on this thread.
        TGame game;
        game.SetWorkersEnabled(false);
        game.SetLogEnabled(false);
        // The skin is the seat's number. The type is cast unchecked, so pass only values of
        // TControl: the tests use 0 for a person, 1 for medium and 2 for high.
        for (const auto& [seat, type] : seats)
            game.AddPlayer(seat, static_cast<TControl>(type), seat);
        game.StartGame();
        // The computer's choice is asked for whatever the type of the seat to move, so a person's
        // seat gets its moves here too.
        for (int i = 0; i < played; ++i) {
            const std::optional<TMove> m = game.ComputeComputerMove();
            if (!m) {
                // A fatal ASSERT needs a function returning void, so this records a failure and
                // leaves the loop; the file is still saved, with fewer moves than asked.
                ADD_FAILURE() << "no move to play";
                break;
            }
            // A move is entered as a player would enter it, with a click on the piece and then one
            // on its destination. The order matters, as the first click picks the piece that the
            // second one moves.
            game.HandleClick(m->From->X, m->From->Y);
            game.HandleClick(m->To->X, m->To->Y);
        }
        // Undone moves stay in the file: five played and two undone are stored as a history of 3
        // with 2 undone.
        for (int i = 0; i < undone; ++i)
            game.UndoOne();
        const std::string path = (Dir / name).string();
        game.SaveGame(path);
        return path;
    }

    std::string WriteBytes(const std::string& name, const std::string& bytes) {
        const std::string path = (Dir / name).string();
        // Binary mode keeps the bytes exactly as given. The unnamed stream is destroyed at the end
        // of this statement, so the file is flushed and closed before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Both helpers write here, so a name used twice within one test replaces the earlier file.
    fs::path Dir;
};

// Pins the move generator through known counts. With two seats, depth 1 gives 14 and depth 2 gives
// 196 = 14 × 14, as the seats opposite do not yet affect each other. With six seats depth 2 gives
// 199, since seat 2 then replies instead of seat 4.
TEST_F(CliTest, PerftCountsFromTheStart) {
    const std::string two = Save("two.sav", {{1, 0}, {4, 0}});
    const std::string six = Save("six.sav", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}});
    // Counts of depths 1, 2, ...
    const std::vector<std::pair<std::string, std::vector<uint64_t>>> cases = {
        {two, {14, 196, 4760, 115600}},
        {six, {14, 199, 2828, 40189}},
    };
    for (const auto& [file, counts] : cases) {
        for (std::size_t d = 0; d < counts.size(); ++d) {
            // The vectors start at depth 1, so index d holds the count of depth d + 1.
            const std::string depth = std::to_string(d + 1);
            const TRun r = Cli({"perft", file, depth});
            EXPECT_EQ(r.Code, CliOk) << r.Err;
            EXPECT_EQ(r.Out, "perft " + depth + " nodes " + std::to_string(counts[d]) + "\n")
                << file;
        }
    }
    // Depth 0 makes no move and counts the position itself as one node.
    EXPECT_EQ(Cli({"perft", two, "0"}).Out, "perft 0 nodes 1\n");
}

// Excluded from the ordinary run (see cli.cmake): depth 5 takes seconds under sanitizers.
TEST_F(CliTest, SlowPerftDepthFive) {
    const std::string two = Save("two.sav", {{1, 0}, {4, 0}});
    const std::string six = Save("six.sav", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}});
    EXPECT_EQ(Cli({"perft", two, "5"}).Out, "perft 5 nodes 3188520\n");
    EXPECT_EQ(Cli({"perft", six, "5"}).Out, "perft 5 nodes 571130\n");
}

TEST_F(CliTest, PerftCountsFromTheStoredSeatToMove) {
    // After one move of seat 1 the count of depth 1 is that of seat 4 in the new position.
    const std::string file = Save("one.sav", {{1, 0}, {4, 0}}, 1);
    // The expected count is not typed in but taken from the moves command, which prints one line
    // per legal move, so the two commands check each other.
    const TRun r = Cli({"perft", file, "1"});
    ASSERT_EQ(r.Code, CliOk) << r.Err;
    EXPECT_EQ(r.Out,
              "perft 1 nodes " + std::to_string(Lines(Cli({"moves", file}).Out).size()) + "\n");
}

TEST_F(CliTest, CheckReportsWhatSaveGameWrote) {
    struct TCase {
        std::string Name;
        std::vector<std::pair<int32_t, uint8_t>> Seats;
        int Played, Undone;
        std::string Expected;
    };
    // In undone.sav the five moves are made by seats 2, 3, 5, 2, 3. Taking two back leaves the
    // moves of 2, 3 and 5, so seat 2 is to move again.
    const std::vector<TCase> cases = {
        {"start.sav", {{1, 0}, {4, 2}}, 0, 0, "ok seats 1:0,4:2 to-move 1 history 0 undone 0\n"},
        {"undone.sav",
         {{2, 1}, {3, 0}, {5, 1}},
         5,
         2,
         "ok seats 2:1,3:0,5:1 to-move 2 history 3 undone 2\n"},
        // High strength as stored up to four seats; beyond, played at medium strength.
        {"high.sav",
         {{1, 0}, {3, 2}, {5, 2}},
         0,
         0,
         "ok seats 1:0,3:2,5:2 to-move 1 history 0 undone 0\n"},
        {"high6.sav",
         {{1, 2}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 2}},
         0,
         0,
         "ok seats 1:1,2:0,3:0,4:0,5:0,6:1 to-move 1 history 0 undone 0\n"},
    };
    for (const TCase& c : cases) {
        const TRun r = Cli({"check", Save(c.Name, c.Seats, c.Played, c.Undone)});
        EXPECT_EQ(r.Code, CliOk) << r.Err;
        EXPECT_EQ(r.Out, c.Expected);
        // A successful check must say nothing on the error stream, not even a warning about a
        // strength that was lowered.
        EXPECT_EQ(r.Err, "");
    }
}

TEST_F(CliTest, CoursePrintsARowPerPlayedMove) {
    // A person's seat 1 and a computer's seat 4; of 20 moves the last 2 are undone, so the
    // course has 18.
    const std::string file = Save("course.sav", {{1, 0}, {4, 1}}, 20, 2);
    const TRun r = Cli({"course", file});
    ASSERT_EQ(r.Code, CliOk) << r.Err;
    const std::vector<std::string> lines = Lines(r.Out);
    // A header line and then the 18 moves still in the history.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "Tah č.,Hráč,Tah,Hráč č. 1,Hráč č. 4,Nápověda,Vzdálenost po nápovědě");
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const std::string seat = k % 2 == 1 ? "1" : "4";
        // A position of 0 from rfind with start 0 means that the line begins with the text. The
        // move field holds commas and is therefore quoted. The hint's search starts behind that
        // field's closing quote, so the played move cannot be mistaken for the hint; a computer's
        // row leaves both hint columns empty and ends in two commas.
        EXPECT_EQ(line.rfind(std::to_string(k) + "," + seat + ",\"z (", 0), 0u) << line;
        // Only the person's moves have the hint's alternative.
        if (seat == "1")
            EXPECT_NE(line.find(",\"z (", line.find("\",") + 1), std::string::npos) << line;
        else
            EXPECT_EQ(line.substr(line.size() - 2), ",,") << line;
    }
    // Seat 4 has not moved yet after the first move.
    EXPECT_NE(lines[1].find(",120,\"z ("), std::string::npos) << lines[1];
}

// Each line holds from x, from y, to x, to y, the hint score and the computer score, in this
// order. Other tests index these columns, so a change of the order breaks them too.
TEST_F(CliTest, MovesListsBothScoresInGenerationOrder) {
    const std::string file = Save("start.sav", {{1, 1}, {4, 1}});
    const TRun r = Cli({"moves", file});
    ASSERT_EQ(r.Code, CliOk) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 14u);
    for (const std::string& line : lines)
        EXPECT_EQ(Numbers(line).size(), 6u) << line;
    // A step out of seat 1's front row: hint 10, computer 30.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "-1 -5 0 -4 10 30"), lines.end());
    // A second run must print the same lines in the same order, so the listing may not depend on a
    // random draw.
    EXPECT_EQ(Cli({"moves", file}).Out, r.Out);
}

TEST_F(CliTest, ChooseAndSearchAgreeWithTheScores) {
    // Seat 1 is a person (hint scores), seat 4 a computer (computer scores); after one move
    // seat 4 is to move.
    struct TCase {
        std::string Name;
        int Played;
        std::size_t Column; // of the `moves` line that the seat's own evaluator fills
    };
    // Column 4 is the hint score and column 5 the computer score, counted from 0 after the four
    // coordinates. One played move passes the turn from seat 1 to seat 4.
    const std::vector<TCase> cases = {{"person.sav", 0, 4}, {"computer.sav", 1, 5}};
    for (const TCase& c : cases) {
        const std::string file = Save(c.Name, {{1, 0}, {4, 1}}, c.Played);
        std::map<std::vector<int32_t>, int32_t> scores; // move -> own score
        // A start value far below the scores, so that the first line read replaces it even when
        // its score is negative.
        int32_t best = -1000000;
        for (const std::string& line : Lines(Cli({"moves", file}).Out)) {
            const auto n = Numbers(line);
            scores[{n[0], n[1], n[2], n[3]}] = n[c.Column];
            best = std::max(best, n[c.Column]);
        }
        // Collects the distinct answers over the seeds; more than one shows that the seed really
        // reaches the choice among equal moves.
        std::set<std::string> chosen;
        for (const std::string seed : {"1", "2", "3", "4", "5", "6"}) {
            const TRun choose = Cli({"choose", file, "--seed", seed});
            ASSERT_EQ(choose.Code, CliOk) << choose.Err;
            const auto n = Numbers(choose.Out);
            // Fatal, because the checks below index five numbers: the four coordinates and the
            // value.
            ASSERT_EQ(n.size(), 5u) << choose.Out;
            EXPECT_EQ(n[4], best) << c.Name;
            // The lookup throws when the chosen move is not in the listing, so an illegal choice
            // fails the test as well as a second-best one.
            EXPECT_EQ(scores.at({n[0], n[1], n[2], n[3]}), best);
            EXPECT_EQ(Cli({"choose", file, "--seed", seed}).Out, choose.Out);
            // Depth 0 is the plain choice, with the same draws.
            EXPECT_EQ(Cli({"search", file, "--depth", "0", "--seed", seed}).Out, choose.Out);
            chosen.insert(choose.Out);
        }
        // Several moves share the best score at the start: the seed decides among them.
        EXPECT_GT(chosen.size(), 1u) << c.Name;
    }
}

TEST_F(CliTest, SearchUsesTheSeatsDepthUnlessGiven) {
    const std::string file = Save("high.sav", {{1, 2}, {4, 1}});
    // No depth is given here, so the tool takes that of the seat to move. For seat 1 at high
    // strength it must equal an explicit depth of 1.
    const TRun own = Cli({"search", file, "--seed", "9"});
    ASSERT_EQ(own.Code, CliOk) << own.Err;
    const auto n = Numbers(own.Out);
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(Cli({"search", file, "--depth", "1", "--seed", "9"}).Out, own.Out);
    EXPECT_EQ(Cli({"search", file, "--seed", "10"}).Out, own.Out); // no tie-break at the root
    // The look-ahead adds to the move's own score, so a move of the list is named.
    bool listed = false;
    // Only the coordinates are compared. The value in n[4] includes the look-ahead and need not
    // equal either score in the listing.
    for (const std::string& line : Lines(Cli({"moves", file}).Out)) {
        const auto m = Numbers(line);
        listed = listed || (m[0] == n[0] && m[1] == n[1] && m[2] == n[2] && m[3] == n[3]);
    }
    EXPECT_TRUE(listed) << own.Out;
}

// Guards against a loaded game of three playing its high seats at medium strength: the tool
// decides as the plain reference's look-ahead does, at the stored seat's depth.
TEST_F(CliTest, SearchInAGameOfThreeLooksAheadAsTheReferenceDoes) {
    // Seats 1, 3 and 5 move in turn, so the positions differ in the seat to move as well as in
    // their stage: seat 1 after 0 and 30 moves, seat 3 after 7 and 61 (7 = 2 × 3 + 1).
    for (const int played : {0, 7, 30, 61}) {
        SCOPED_TRACE(played);
        const std::string three =
            Save("high3-" + std::to_string(played) + ".sav", {{1, 2}, {3, 2}, {5, 2}}, played);
        // The reference starts from the very file the tool reads, so both decide from the same
        // stored position and strengths.
        const TSavedGame saved = ReadSavedGame(three);
        for (const uint64_t seed : {1u, 2u}) {
            const TRun own = Cli({"search", three, "--seed", std::to_string(seed)});
            ASSERT_EQ(own.Code, CliOk) << own.Err;
            // The reference draws from the current random source, so it must be seeded right
            // before it runs and after the tool's run, with the seed the tool was given.
            Randomize(seed);
            const std::vector<testing::TDecision> plain = testing::LiteralDecisions(saved, 1);
            ASSERT_EQ(plain.size(), 1u);
            const std::vector<int32_t> n = Numbers(own.Out);
            // All five numbers must agree, the value too, so two different scorings that happen to
            // pick the same move are still told apart.
            EXPECT_EQ(std::vector<int32_t>(plain[0].begin(), plain[0].end()), n) << own.Out;
            EXPECT_EQ(Cli({"search", three, "--depth", "1", "--seed", std::to_string(seed)}).Out,
                      own.Out);
        }
    }
}

TEST_F(CliTest, SelfPlayIsRepeatableAndEndsWithAWinner) {
    const std::vector<std::string> args = {"selfplay", "--seats", "1:1,4:1", "--games",
                                           "2",        "--seed",  "42",      "--moves"};
    const TRun first = Cli(args);
    ASSERT_EQ(first.Code, CliOk) << first.Err;
    const TRun second = Cli(args);
    // Drops the lines that begin with "decisions ": they carry measured times, which differ from
    // run to run. The moves and results that remain must match exactly.
    auto played = [](const std::string& out) {
        std::vector<std::string> kept;
        for (const std::string& line : Lines(out))
            if (line.rfind("decisions ", 0) != 0)
                kept.push_back(line);
        return kept;
    };
    EXPECT_EQ(played(first.Out), played(second.Out));

    const auto lines = Lines(first.Out);
    // The loop below walks the output with this state: the number of the game being read, its
    // moves so far, the seat that moved last and the moves of all finished games.
    int game = 1, k = 0, lastSeat = 0, total = 0;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "move") {
            int number = 0, seat = 0;
            std::string seatWord;
            in >> number >> seatWord >> seat;
            // Raises k while checking it, so the numbers must run 1, 2, 3 without a gap and start
            // again at 1 in the next game.
            EXPECT_EQ(number, ++k);
            EXPECT_EQ(seat, k % 2 == 1 ? 1 : 4) << line;
            lastSeat = seat;
        } else if (word == "game") {
            // The winner must be the seat that made the last move, as a game ends with the move
            // that wins it.
            EXPECT_EQ(line, "game " + std::to_string(game) + " winner " + std::to_string(lastSeat) +
                                " moves " + std::to_string(k));
            total += k;
            ++game;
            k = 0;
        } else {
            // Both seats have type 1, so a single decisions line covers the moves of both games
            // together.
            EXPECT_EQ(line.rfind("decisions 1 count " + std::to_string(total) + " mean-ms ", 0), 0u)
                << line;
            EXPECT_NE(line.find(" max-ms "), std::string::npos);
        }
    }
    // Starts at 1 and rises after each finished game, so two games leave it at 3.
    EXPECT_EQ(game, 3);
    EXPECT_EQ(lines.back().rfind("decisions 1 ", 0), 0u);
}

// The workers play exactly the game that one thread plays with the same draws; game G of a run
// draws from seed + G - 1.
TEST_F(CliTest, SelfPlayGamesAreTheControllersOwn) {
    // The seats are given as 4 then 1 here but added as 1 then 4 below: the order on the command
    // line must not change the game.
    const TRun r =
        Cli({"selfplay", "--seats", "4:1,1:1", "--games", "2", "--seed", "42", "--moves"});
    ASSERT_EQ(r.Code, CliOk) << r.Err;
    std::string expected;
    for (int g = 1; g <= 2; ++g) {
        // Game 1 draws from seed 42 and game 2 from 43. The seed is set before the game is built,
        // so every draw of that game follows it.
        Randomize(42 + static_cast<uint64_t>(g - 1));
        TGame game;
        game.SetWorkersEnabled(false);
        game.SetLogEnabled(false);
        game.AddPlayer(1, TControl::Medium, 1);
        game.AddPlayer(4, TControl::Medium, 4);
        game.StartGame();
        int32_t result = 0, k = 0;
        // The bound ends a game that finds no winner instead of letting the test hang; its result
        // line would then name winner 0.
        while (result != ClickWon && k < 1000) {
            const std::optional<TMove> m = game.ComputeComputerMove();
            ASSERT_TRUE(m.has_value());
            game.HandleClick(m->From->X, m->From->Y);
            // Only the second click completes the move, so its result alone tells whether the game
            // is won.
            result = game.HandleClick(m->To->X, m->To->Y);
            ++k;
            // k has already been raised, so the move just made is item k - 1. The Value of a
            // history entry is printed after "seat": it holds the seat that moved, not a score.
            expected += "move " + std::to_string(k) + " seat " +
                        std::to_string(TGame::TLocked(game).History().Items(k - 1).Value) + " " +
                        std::to_string(m->From->X) + " " + std::to_string(m->From->Y) + " " +
                        std::to_string(m->To->X) + " " + std::to_string(m->To->Y) + "\n";
        }
        // After the winning click the current seat is still the winner, since the turn does not
        // pass on.
        expected += "game " + std::to_string(g) + " winner " +
                    std::to_string(result == ClickWon ? game.CurrentSeat() : 0) + " moves " +
                    std::to_string(k) + "\n";
    }
    // Only the start is compared, because the lines with measured times follow it.
    EXPECT_EQ(r.Out.substr(0, expected.size()), expected);
}

TEST_F(CliTest, SelfPlayStopsAtTheMoveLimitWithoutAWinner) {
    // Without --games one game is played. Five moves are too few to win, so the result line gives
    // winner 0.
    const TRun r = Cli({"selfplay", "--seats", "4:1,1:2", "--max-moves", "5", "--seed", "1"});
    ASSERT_EQ(r.Code, CliOk) << r.Err;
    const auto lines = Lines(r.Out);
    // One line for the game and one for each strength that played, the lower type first.
    ASSERT_EQ(lines.size(), 3u) << r.Out;
    EXPECT_EQ(lines[0], "game 1 winner 0 moves 5");
    // Seat 1 (high) moves first: three decisions against two.
    EXPECT_EQ(lines[1].rfind("decisions 1 count 2 mean-ms ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("decisions 2 count 3 mean-ms ", 0), 0u) << lines[2];
}

TEST_F(CliTest, UsageErrorsExitTwo) {
    const std::string file = Save("start.sav", {{1, 0}, {4, 0}});
    // Some options are refused only because the command has no use for them, such as --seed for
    // moves and --threads for perft. Among the seat lists, a person's type, a lone seat, a
    // repeated seat, a seat above 6 and a trailing comma must all be turned down.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus", file},
        {"moves"},
        {"moves", file, file},
        {"moves", file, "--seed", "1"},
        {"choose", file, "--seed"},
        {"choose", file, "--seed", "-3"},
        {"choose", file, "--seed", "1", "--seed", "2"},
        {"search", file, "--depth", "-1"},
        {"search", file, "--depth", "1x"},
        {"perft", file},
        {"perft", file, "-1"},
        {"perft", file, ""},
        // Depths beyond the range: a deep perft overflowed the stack (52,300 crashed).
        {"perft", file, "11"},
        {"perft", file, "52300"},
        {"search", file, "--depth", "5"},
        {"search", file, "--depth", "1000000"},
        {"search", file, "--threads", "0"},
        {"search", file, "--threads", "1025"},
        {"search", file, "--threads", "two"},
        {"search", file, "--max-seconds", "0"},
        {"search", file, "--max-seconds", "-1"},
        {"search", file, "--max-seconds", "nan"},
        {"search", file, "--max-seconds", "inf"},
        {"search", file, "--max-seconds", "1s"},
        {"perft", file, "2", "--max-seconds", ""},
        {"perft", file, "2", "--threads", "2"},
        // An empty file name is no file at all.
        {"check", ""},
        {"course", ""},
        {"course", file, file},
        {"search", "", "--depth", "1"},
        {"selfplay"},
        {"selfplay", "--seats", "1:1"},
        {"selfplay", "--seats", "1:0,4:1"},
        {"selfplay", "--seats", "1:1,1:2"},
        {"selfplay", "--seats", "7:1,1:1"},
        {"selfplay", "--seats", "1:1,4:1,"},
        {"selfplay", "--seats", "1-1,4:1"},
        {"selfplay", "--seats", "1:1,4:1", "--games", "0"},
        {"selfplay", "--seats", "1:1,4:1", "--max-moves", "-1"},
        {"selfplay", "--seats", "1:1,4:1", "extra"},
    };
    for (const auto& args : cases) {
        const TRun r = Cli(args);
        // Quotes each argument, so that an empty one can be seen in a failure message.
        std::string shown;
        for (const std::string& a : args)
            shown += "'" + a + "' ";
        // A usage error leaves standard output empty and writes both the reason and the usage text
        // to the error stream.
        EXPECT_EQ(r.Code, CliUsage) << shown;
        EXPECT_EQ(r.Out, "") << shown;
        EXPECT_EQ(r.Err.rfind("orvanta-cli: ", 0), 0u) << shown;
        EXPECT_NE(r.Err.find("usage: orvanta-cli"), std::string::npos) << shown;
    }
    EXPECT_EQ(Cli({"check", ""}).Err.rfind("orvanta-cli: FILE is an empty argument", 0), 0u);
    // The ends of the ranges are accepted.
    EXPECT_EQ(Cli({"perft", file, "0"}).Out, "perft 0 nodes 1\n");
    EXPECT_EQ(Cli({"search", file, "--depth", "0", "--seed", "1"}).Code, CliOk);
}

// A stream that refuses every byte, as a full disk does.
class TFullBuffer final : public std::streambuf {
protected:
    // Single characters arrive here and whole strings in xsputn, so both must refuse for no output
    // to slip through. The end-of-file answer, like the count of 0 below, puts the stream into its
    // error state.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Results written to a full disk exited 0 as if they had been written.
TEST_F(CliTest, OutputThatCannotBeWrittenIsAnError) {
    const std::string file = Save("start.sav", {{1, 0}, {4, 0}});
    const std::vector<std::vector<std::string>> cases = {
        {"check", file},
        {"perft", file, "1"},
        {"moves", file},
        {"selfplay", "--seats", "1:1,4:1", "--games", "3", "--max-moves", "4", "--seed", "1"},
        {"--help"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        // Declared before the stream that uses it, so it is destroyed after that stream.
        TFullBuffer full;
        std::ostream out(&full);
        std::ostringstream err;
        // The command itself succeeds, yet the lost output must turn the exit code into a refusal.
        // The message appears once, even for three games of self-play.
        EXPECT_EQ(RunCli(args, out, err), CliRefused);
        EXPECT_EQ(err.str(), "orvanta-cli: standardní výstup: zápis selhal\n");
    }
}

TEST_F(CliTest, RefusedFilesExitOneWithTheLoadersMessage) {
    const std::string good = Save("start.sav", {{1, 0}, {4, 0}});
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Ten bytes are two whole integers and half of a third. The second file replaces the first
    // eight bytes with the integers 1 and 7; their length is given explicitly, because the text
    // would otherwise end at its first zero byte.
    const std::vector<std::string> files = {
        WriteBytes("partial.sav", bytes.substr(0, 10)), // a partial integer
        WriteBytes("seat7.sav", std::string("\x01\0\0\0\x07\0\0\0", 8) + bytes.substr(8)),
    };
    std::vector<std::pair<std::string, std::string>> cases; // file, message after "FILE: "
    for (const std::string& file : files) {
        try {
            // The expected message comes from the controller's own loader, so the test demands
            // that the tool passes it on unchanged and does not pin its wording.
            TGame().LoadGame(file, false);
            ADD_FAILURE() << file << " accepted";
        } catch (const ESaveFormatError& e) {
            cases.emplace_back(file, e.what());
        }
    }
    // The system's error in Czech, with the file named once.
    cases.emplace_back((Dir / "missing.sav").string(), "Soubor nebo složka neexistuje");
    for (const auto& [file, message] : cases) {
        for (const std::string command : {"moves", "check"}) {
            const TRun r = Cli({command, file});
            EXPECT_EQ(r.Code, CliRefused);
            EXPECT_EQ(r.Out, "");
            EXPECT_EQ(r.Err, "orvanta-cli: " + file + ": " + message + "\n");
        }
        EXPECT_EQ(Cli({"perft", file, "1"}).Code, CliRefused);
    }
}

// Seat 1 at home, walled in by seat 4 on the two rows in front and by one piece of seat 2:
// no step and no jump. Only commands that need a move refuse it.
TEST_F(CliTest, SeatWithoutAnyMove) {
    TSavedGame saved;
    saved.CurrentSeat = 1;
    // The piece of seat 2 on (5, -3) closes the last way out: without it (3, -5) could jump over
    // (4, -4) and land there. Seat 4 fills the other landing holes of that row and the whole row
    // in front. The remaining pieces of seat 2 stand on row 0, out of reach.
    saved.Seats = {
        test::StartSeat(1),
        {2,
         TControl::Medium,
         2,
         {{{5, -3}, {-8, 0}, {-6, 0}, {-4, 0}, {-2, 0}, {0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}}},
        {4,
         TControl::Medium,
         4,
         {{{-4, -4},
           {-2, -4},
           {0, -4},
           {2, -4},
           {4, -4},
           {-5, -3},
           {-3, -3},
           {-1, -3},
           {1, -3},
           {3, -3}}}},
    };
    // Encoded directly, since Save reaches only positions that arise by play from the start.
    const std::vector<unsigned char> bytes = EncodeSavedGame(saved);
    const std::string file = WriteBytes("walled.sav", std::string(bytes.begin(), bytes.end()));

    EXPECT_EQ(Cli({"check", file}).Out, "ok seats 1:0,2:1,4:1 to-move 1 history 0 undone 0\n");
    const TRun moves = Cli({"moves", file});
    EXPECT_EQ(moves.Code, CliOk);
    // An empty list is a valid answer here, as is a perft count of 0. Only choose and search,
    // which must name a move, refuse the position.
    EXPECT_EQ(moves.Out, "");
    EXPECT_EQ(Cli({"perft", file, "1"}).Out, "perft 1 nodes 0\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"choose", file}, {"search", file, "--depth", "1"}}) {
        const TRun r = Cli(args);
        EXPECT_EQ(r.Code, CliRefused) << args[0];
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err.rfind("orvanta-cli: " + file + ": ", 0), 0u) << r.Err;
    }
}

// The same as Cli, but RunCli is told that its error stream is a terminal, so the progress line
// ends up in Err.
TRun CliOnTerminal(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    TRun r;
    r.Code = RunCli(args, out, err, /*errIsTerminal=*/true);
    r.Out = out.str();
    r.Err = err.str();
    return r;
}

// Two cycles of six seats run for minutes, a count of nine moves too: the limit ends them
// without an answer, and only a terminal gets the progress line, taken away again before the
// message. A search within its limit answers as without one, on any number of threads.
TEST_F(CliTest, LongSearchesStopAtTheirLimitAndShowTheirProgressOnATerminal) {
    const std::string six = Save("six.sav", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}});
    const std::string stopped =
        "orvanta-cli: výpočet zastaven po 1,2 s (--max-seconds), bez výsledku\n";
    // The limit is typed with a decimal point but reported with a Czech decimal comma.
    const TRun plain = Cli({"search", six, "--depth", "2", "--max-seconds", "1.2"});
    EXPECT_EQ(plain.Code, CliStopped);
    EXPECT_EQ(plain.Out, "");
    EXPECT_EQ(plain.Err, stopped);

    const TRun shown = CliOnTerminal({"search", six, "--depth", "2", "--max-seconds", "1.2"});
    EXPECT_EQ(shown.Code, CliStopped);
    EXPECT_EQ(shown.Out, "");
    // The line begins with a carriage return so that each update overwrites the one before. The 14
    // are the moves open to seat 1 at the start, none of them finished yet.
    EXPECT_EQ(shown.Err.rfind("\rorvanta-cli: tahy 0 z 14 (částí ", 0), 0u) << shown.Err;
    EXPECT_NE(shown.Err.find(", uplynulo 1 s"), std::string::npos) << shown.Err;
    // The carriage return goes back to the start of the line and the escape sequence erases it to
    // its end, so the message does not stand on remains of the progress text.
    const std::string end = "\r\033[K" + stopped;
    // Fatal, because the unsigned subtraction below would wrap around on a shorter text.
    ASSERT_GE(shown.Err.size(), end.size());
    EXPECT_EQ(shown.Err.substr(shown.Err.size() - end.size()), end);

    const TRun perft = CliOnTerminal({"perft", six, "9", "--max-seconds", "0.3"});
    EXPECT_EQ(perft.Code, CliStopped);
    EXPECT_EQ(perft.Out, "");
    // Here even a terminal gets the message alone, without the characters that erase a progress
    // line.
    EXPECT_EQ(perft.Err, "orvanta-cli: výpočet zastaven po 0,3 s (--max-seconds), bez výsledku\n");

    const std::string two = Save("two.sav", {{1, 2}, {4, 2}}, 10);
    const TRun within = CliOnTerminal({"search", two, "--depth", "2", "--seed", "3"});
    ASSERT_EQ(within.Code, CliOk) << within.Err;
    // A slow build may show a line here too; it is taken away before the answer.
    EXPECT_TRUE(within.Err.empty() || within.Err.ends_with("\r\033[K")) << within.Err;
    // The thread count and an ample limit may change how long the search takes, but not the move
    // or its value.
    for (const std::string threads : {"1", "3"})
        EXPECT_EQ(Cli({"search", two, "--depth", "2", "--seed", "3", "--threads", threads,
                       "--max-seconds", "100"})
                      .Out,
                  within.Out)
            << threads;
}

// The real executable: exit codes and streams as a shell sees them.
TEST_F(CliTest, ExecutableExitCodes) {
    const std::string err = (Dir / "err.txt").string();
    const std::string out = (Dir / "out.txt").string();
    // Goes through the shell, which empties both files before each run, so a test must read them
    // before the next call.
    auto run = [&](const std::string& args) {
        const int status =
            std::system((std::string(ORVANTA_CLI) + " " + args + " >" + out + " 2>" + err).c_str());
        // Anything but a normal exit gives -1, which no expected exit code equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string missing = (Dir / "missing.sav").string();
    // The codes are written as numbers, not as the Cli constants, so a changed constant shows up
    // here: 1 for a refusal, 2 for wrong usage, 3 for a stopped calculation.
    EXPECT_EQ(run("check " + missing), 1);
    EXPECT_EQ(read(err).rfind("orvanta-cli: " + missing + ": ", 0), 0u) << read(err);
    EXPECT_EQ(run(""), 2);
    EXPECT_NE(read(err).find("usage: orvanta-cli"), std::string::npos);
    const std::string file = Save("start.sav", {{1, 0}, {4, 0}});
    EXPECT_EQ(run("perft " + file + " 2"), 0);
    EXPECT_EQ(read(out), "perft 2 nodes 196\n");
    EXPECT_EQ(run("perft " + file + " 9 --max-seconds 0.2"), 3);
    // The shell has emptied the file for this run, so the count printed by the run before cannot
    // remain in it.
    EXPECT_EQ(read(out), "");
    EXPECT_EQ(read(err), "orvanta-cli: výpočet zastaven po 0,2 s (--max-seconds), bez výsledku\n")
        << "no progress line where standard error is no terminal";
    // A full disk: the system's error, in Czech.
    if (fs::exists("/dev/full")) {
        // Not done through run, which would send standard output to a file. Writes to /dev/full
        // fail for lack of space, so unlike the in-memory stream above there is a system error to
        // report.
        const int status = std::system(
            (std::string(ORVANTA_CLI) + " check " + file + " >/dev/full 2>" + err).c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(read(err), "orvanta-cli: standardní výstup: Na disku není volné místo\n");
    }
}

} // namespace
} // namespace orv
