// What the view is told of the last move and of a move set travelling: after moves, undo, redo,
// loading and replay steps, with the way a jump chain took; and how long a move travels.

#include "tests/support/GameTestHost.h"

#include "game/Replay.h"
#include "game/Texts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

using Way = std::vector<std::pair<int32_t, int32_t>>;

// The view's last move as (seat, skin, way); seat 0 for none.
struct TSeen {
    int32_t Seat = 0;
    int32_t Skin = 0;
    // Holes in travel order: the front is the start, the back the landing, and a jump chain's
    // intermediate landings lie between. The tests click only the front and the back.
    Way Holes;
    // Compares the whole way as well, so a chain reported with the right ends but a wrong landing
    // in between still fails.
    bool operator==(const TSeen&) const = default;
};

// Lets a failed check print moves readably; Move1 comes out as "seat 1 skin 1: (1,-5) (2,-4)".
std::ostream& operator<<(std::ostream& out, const TSeen& s) {
    out << "seat " << s.Seat << " skin " << s.Skin << ":";
    for (const auto& [x, y] : s.Holes)
        out << " (" << x << "," << y << ")";
    return out;
}

// Seat, skin and way are read from one snapshot, so they belong to the same state of the view.
// With no last move the result equals NoMove.
TSeen LastMoveOf(const TBoardState& view) {
    const TShownMove last = view.Snapshot().LastMove;
    TSeen seen{last.Seat, last.Skin, {}};
    for (int32_t i = 0; i < last.Way.Count; ++i)
        seen.Holes.emplace_back(last.Way[i].X, last.Way[i].Y);
    return seen;
}

// Seats 1 and 4, both people: seat 1 steps, seat 4 steps, then seat 1 jumps from (-2, -6) over
// (-1, -5) and on over the piece it moved first into (4, -4).
const TSeen Move1{1, 1, {{1, -5}, {2, -4}}};
const TSeen Move2{4, 4, {{-1, 5}, {-2, 4}}};
// The hole (0,-4) is never clicked; the game has to find it. The second hop crosses (2,-4), midway
// between (0,-4) and (4,-4), and that hole is occupied only because Move1 ended there, so the
// three moves must be played in this order.
const TSeen Move3{1, 1, {{-2, -6}, {0, -4}, {4, -4}}};
const TSeen NoMove{};

// Needs a started game with people in seats 1 and 4. A failed ASSERT returns from this helper
// only, so callers check HasFatalFailure before going on.
void PlayOpening(TGame& game) {
    for (const auto& m : {Move1, Move2, Move3}) {
        ASSERT_EQ(game.HandleClick(m.Holes.front().first, m.Holes.front().second), ClickSelected);
        ASSERT_NE(game.HandleClick(m.Holes.back().first, m.Holes.back().second), ClickNothing);
    }
}

} // namespace

TEST(ShownMove, IsEveryMoveMadeWithTheWayItTook) {
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    t.Game->StartGame();
    EXPECT_EQ(LastMoveOf(t.View), NoMove);
    // The move the view should still show after the first click of the next one.
    TSeen before = NoMove;
    for (const auto& m : {Move1, Move2, Move3}) {
        ASSERT_EQ(t.Game->HandleClick(m.Holes.front().first, m.Holes.front().second),
                  ClickSelected);
        EXPECT_EQ(LastMoveOf(t.View), before) << "a selection is no move";
        ASSERT_NE(t.Game->HandleClick(m.Holes.back().first, m.Holes.back().second), ClickNothing);
        EXPECT_EQ(LastMoveOf(t.View), m);
        before = m;
    }
}

TEST(ShownMove, FollowsUndoAndRedoBackToNoMoveAndForward) {
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    t.Game->StartGame();
    PlayOpening(*t.Game);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(LastMoveOf(t.View), Move3);
    // What is left as the last move after each undo: taking back Move3 uncovers Move2, and the
    // third undo leaves none.
    const std::vector<TSeen> back = {Move2, Move1, NoMove};
    for (const TSeen& expected : back) {
        t.Game->Undo();
        EXPECT_EQ(LastMoveOf(t.View), expected);
    }
    for (const TSeen& expected : {Move1, Move2, Move3}) {
        t.Game->Redo();
        EXPECT_EQ(LastMoveOf(t.View), expected);
    }
}

TEST(ShownMove, TakesTheMoverFromTheBoardWhenLoadedAndStepsWithTheReplay) {
    TTable played;
    played.Seat({{1, 0}, {4, 0}});
    played.Game->StartGame();
    PlayOpening(*played.Game);
    ASSERT_FALSE(HasFatalFailure());

    // A saved game stores no movers; the last move's seat comes from the piece it moved.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("orvanta-shown-move-" + std::to_string(::getpid()) + ".sav"))
                                 .string();
    played.Game->SaveGame(file);
    TTable loaded;
    loaded.Game->LoadGame(file);
    // Removed before the checks, because a failing ASSERT below would leave the test early and the
    // file behind.
    std::filesystem::remove(file);
    EXPECT_EQ(LastMoveOf(loaded.View), Move3);
    // Index 2 is the third move, Move3. Its stored mover is 0, so the seat 1 seen in the view just
    // above cannot have come from the history.
    ASSERT_EQ(loaded.Game->HistoryCopy().Items(2).Value, 0);

    // The view keeps a pointer to the host, so the host is declared first and outlives it.
    TRecordingHost host;
    TBoardState view(&host);
    TReplay replay(*played.Game);
    replay.SetView(&view);
    replay.SetUpReplaySeats();
    EXPECT_EQ(LastMoveOf(view), NoMove);
    for (const TSeen& expected : {Move1, Move2, Move3}) {
        replay.StepForward();
        EXPECT_EQ(LastMoveOf(view), expected);
    }
    replay.StepBack();
    EXPECT_EQ(LastMoveOf(view), Move2);
    // Positions are zero-based indexes of the last move played: -1 is the board before any move, 2
    // the board after the third. Jumping straight there must show the same way as stepping.
    replay.GoToPosition(-1);
    EXPECT_EQ(LastMoveOf(view), NoMove);
    replay.GoToPosition(2);
    EXPECT_EQ(LastMoveOf(view), Move3);
}

TEST(ShownMove, APlayedMoveTravelsOnlyWithAnimationsOnAndLandsOnUndo) {
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    // A fixed clock makes the start time exact and lets the test decide when a move has arrived.
    const auto start = TViewClock::time_point(std::chrono::seconds(100));
    t.View.SetClock([start] { return start; });
    t.Game->StartGame();
    ASSERT_EQ(t.Game->HandleClick(1, -5), ClickSelected);
    ASSERT_EQ(t.Game->HandleClick(2, -4), 4);
    EXPECT_FALSE(t.View.IsAnimating()) << "animations are off in a fresh view";

    t.View.SetMoveDisplay(false, true);
    ASSERT_EQ(t.Game->HandleClick(-1, 5), ClickSelected);
    ASSERT_EQ(t.Game->HandleClick(-2, 4), 1);
    {
        const TBoardPicture board = t.View.Snapshot();
        ASSERT_TRUE(board.Animation.Active);
        EXPECT_EQ(board.Animation.Move, board.LastMove);
        EXPECT_EQ(board.Animation.Start, start);
        EXPECT_EQ(board.Animation.Length, HopTime);
    }
    // The state has changed at once: the sprite already stands at the destination.
    EXPECT_TRUE(t.SpriteAt(4, -2, 4).has_value());
    EXPECT_FALSE(t.SpriteAt(4, -1, 5).has_value());
    EXPECT_TRUE(t.View.IsAnimating());
    // The end is exclusive: at exactly start + HopTime the piece no longer travels.
    t.View.SetClock([start] { return start + HopTime; });
    EXPECT_FALSE(t.View.IsAnimating()) << "arrived once its time is up";

    // With the clock standing still at the start, this jump cannot arrive by itself, so only the
    // undo can end its travel.
    t.View.SetClock([start] { return start; });
    ASSERT_EQ(t.Game->HandleClick(-2, -6), ClickSelected);
    ASSERT_EQ(t.Game->HandleClick(4, -4), 4);
    EXPECT_TRUE(t.View.IsAnimating());
    t.Game->Undo();
    EXPECT_FALSE(t.View.IsAnimating()) << "an undo lands the travelling piece";
    EXPECT_TRUE(t.SpriteAt(1, -2, -6).has_value());
}

TEST(ShownMove, TravelTimeSuitsTheMoverAndTheComputersPause) {
    using std::chrono::milliseconds;
    struct Case {
        int32_t Hops;
        bool Person;
        int32_t Pause; // -1: no computer moved or moves next
        milliseconds Expected;
    };
    // The expected times follow the smallest of three limits: 150 ms a hop, 400 ms for a person's
    // move, and half the pause if there is one. Six hops by a person would take 900 ms and are cut
    // to 400; eight by a computer with a pause of 1300 would take 1200 and are cut to 650.
    for (const Case& c :
         {Case{1, true, -1, milliseconds(150)}, Case{2, true, -1, milliseconds(300)},
          Case{6, true, -1, milliseconds(400)}, Case{6, true, 1300, milliseconds(400)},
          Case{2, true, 300, milliseconds(150)}, Case{1, false, 1300, milliseconds(150)},
          Case{8, false, 1300, milliseconds(650)}, Case{3, false, 700, milliseconds(350)},
          Case{2, false, 300, milliseconds(150)}, Case{1, false, 30, milliseconds(15)}}) {
        const milliseconds got = AnimationLength(c.Hops, c.Person, c.Pause);
        EXPECT_EQ(got, c.Expected)
            << c.Hops << " hops, person " << c.Person << ", pause " << c.Pause;
        // A pause of -1 means there is none, so it is no bound to compare with.
        if (c.Pause >= 0) {
            EXPECT_LE(got.count(), c.Pause) << "never longer than the computer's pause";
        }
    }
}

TEST(ShownMove, APersonsMoveBeforeAComputerSeatTravelsWithinItsPause) {
    TTable t;
    // Without workers the computer's turn waits for the inline call below, so its move cannot
    // replace the person's travel before that is checked.
    t.Game->SetWorkersEnabled(false);
    t.Game->SetComputerDelay(100);
    t.Seat({{1, 0}, {4, 1}});
    t.View.SetMoveDisplay(false, true);
    t.Game->StartGame();
    // Gives zero when nothing travels, so a missing animation fails the comparison with 50 ms,
    // which is half the pause of 100.
    const auto lengthOfLastTravel = [&t] {
        const TMoveAnimation travel = t.View.Snapshot().Animation;
        return travel.Active ? travel.Length : TViewClock::duration{};
    };
    ASSERT_EQ(t.Game->HandleClick(1, -5), ClickSelected);
    ASSERT_EQ(t.Game->HandleClick(2, -4), 4);
    EXPECT_EQ(lengthOfLastTravel(), std::chrono::milliseconds(50)) << "the computer moves next";
    ASSERT_NE(PlayComputerTurnInline(*t.Game), 0);
    EXPECT_EQ(lengthOfLastTravel(), std::chrono::milliseconds(50)) << "the computer's own move";
}

// The board in words, as the screen reader and the replay say it (game/Texts).
TEST(Texts, MovesTurnsAndTheReplayInWords) {
    TShownMove chain{4, 4, {}};
    for (const auto& [x, y] : {std::pair{1, 5}, std::pair{-1, 3}, std::pair{-3, 1}})
        chain.Way.Add(x, y);
    EXPECT_EQ(MoveText(chain), "Hráč č. 4 táhl z (1,5) přes (-1,3) na (-3,1).");
    // Extending the same chain moves (-3,1) from the destination into the list of holes passed.
    chain.Way.Add(-5, -1);
    EXPECT_EQ(MoveText(chain), "Hráč č. 4 táhl z (1,5) přes (-1,3), (-3,1) na (-5,-1).");
    TShownMove step{1, 1, {}};
    step.Way.Add(1, -5);
    step.Way.Add(2, -4);
    EXPECT_EQ(MoveText(step), "Hráč č. 1 táhl z (1,-5) na (2,-4).");
    EXPECT_EQ(MoveText(TShownMove{}), "");
    EXPECT_EQ(TurnText(TTurnState::Computer, 4), "Na tahu je počítač, hráč č. 4.");
    EXPECT_EQ(TurnText(TTurnState::Won, 1), "Hra skončila, zvítězil hráč č. 1.");
    // The replay's steps: a jump chain as on the board, the number first; the ends told.
    EXPECT_EQ(ReplayPositionText(11, 57, chain),
              "Tah 12: hráč č. 4 táhl z (1,5) přes (-1,3), (-3,1) na (-5,-1).");
    // Index 56 is the last of 57 moves, shown as number 57, so the end of the game is added.
    EXPECT_EQ(ReplayPositionText(56, 57, step), "Tah 57: hráč č. 1 táhl z (1,-5) na (2,-4). "
                                                "Konec hry.");
    EXPECT_EQ(ReplayPositionText(-1, 57, TShownMove{}), "Začátek hry.");
    // Without a move to describe, only the number is told.
    EXPECT_EQ(ReplayPositionText(2, 57, TShownMove{}), "Tah 3.");
    EXPECT_EQ(EdgeText({.X = 12, .Y = 4}), "Okraj, (12,4) prázdná");
}
