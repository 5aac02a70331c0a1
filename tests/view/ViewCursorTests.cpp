// The keyboard cursor and the board in words: the arrow rule, the order of the quick keys,
// the cursor's drawing at both scales and the frames it asks for, what the view tells of each
// hole, and the texts. No display: the view draws into pictures of its own.

#include "tests/view/ViewTestSupport.h"

#include "rules/Star.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace orv::test {
namespace {

using Folder = TPictureFolder;

// A failed placement is recorded with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function
// that returns a value; the caller then goes on with a cursor that did not move.
TBoardCursor CursorAt(int32_t x, int32_t y) {
    TBoardCursor c;
    EXPECT_TRUE(c.MoveTo({x, y}));
    return c;
}

TEST(BoardCursor, ArrowsFollowTheRuleTheHelpGives) {
    struct TCase {
        TBoardPoint From;
        std::vector<TCursorStep> Steps;
        TBoardPoint To;
        const char* Why;
    };
    using S = TCursorStep;
    // Up and Down aim at the kept column, not at the hole's own x. From (12,-4) one Up lands on
    // (3,-5), the end of a row that reaches only x = 3, but the column stays 12, so Down returns
    // to (12,-4). RowEnd from (0,0) makes the column 8; the row above has holes at 7 and 9,
    // equally near, and the right one wins.
    const std::vector<TCase> cases = {
        {{0, 0}, {S::Right}, {2, 0}, "along the row"},
        {{8, 0}, {S::Right}, {8, 0}, "the row's end stops it"},
        {{-12, -4}, {S::Left}, {-12, -4}, "the other end too"},
        {{0, 0}, {S::Up}, {1, -1}, "of two equally near holes the right one"},
        {{0, 0}, {S::Down}, {1, 1}, "downwards alike"},
        {{0, 0}, {S::Up, S::Down}, {0, 0}, "up and down returns: the column is kept"},
        {{3, -3}, {S::Up, S::Up, S::Down, S::Down}, {3, -3}, "twice"},
        {{0, -8}, {S::Up}, {0, -8}, "nothing above the top"},
        {{0, -8}, {S::Down}, {1, -7}, "into the point's second row"},
        {{12, -4}, {S::Up}, {3, -5}, "a short row: its nearest end"},
        {{12, -4}, {S::Up, S::Down}, {12, -4}, "and back to the column kept"},
        {{12, -4}, {S::Down, S::Down, S::Down, S::Down}, {8, 0}, "the star's waist"},
        {{0, 0}, {S::RowStart}, {-8, 0}, "Home"},
        {{0, 0}, {S::RowEnd}, {8, 0}, "End"},
        {{0, 0}, {S::RowEnd, S::Up}, {9, -1}, "Home and End set the column"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TBoardCursor cursor = CursorAt(c.From.X, c.From.Y);
        for (const TCursorStep s : c.Steps)
            cursor.Step(s);
        EXPECT_EQ(cursor.Hole(), c.To);
    }
    // The coordinates of a hole add up to an even number, so (1,0) lies between two holes and the
    // move is refused.
    TBoardCursor c;
    EXPECT_FALSE(c.MoveTo({1, 0})) << "no hole";
    // The second RowStart runs only if the first reported a move; the cursor then already stands
    // at the row's first hole and must return false.
    EXPECT_FALSE(c.Step(TCursorStep::RowStart) && c.Step(TCursorStep::RowStart))
        << "a step that stays reports it";
}

// Guards against holes that no sequence of arrows reaches.
TEST(BoardCursor, TheArrowsReachEveryHole) {
    using TState = std::pair<std::pair<int32_t, int32_t>, int32_t>; // hole, kept column
    // The kept column belongs to the state: the same hole with another column can lead Up or Down
    // to a different hole, so marking holes alone as seen would cut off some ways.
    std::set<TState> seen;
    std::set<std::pair<int32_t, int32_t>> holes;
    std::vector<TBoardCursor> todo{TBoardCursor{}};
    // A search through the cursor's states, starting from a default cursor. It ends because a
    // state met before is dropped and its steps are not tried again.
    while (!todo.empty()) {
        const TBoardCursor c = todo.back();
        todo.pop_back();
        if (!seen.insert({{c.Hole().X, c.Hole().Y}, c.Column()}).second)
            continue;
        ASSERT_TRUE(IsHole(c.Hole().X, c.Hole().Y));
        holes.insert({c.Hole().X, c.Hole().Y});
        for (const TCursorStep s :
             {TCursorStep::Left, TCursorStep::Right, TCursorStep::Up, TCursorStep::Down,
              TCursorStep::RowStart, TCursorStep::RowEnd}) {
            // A copy, so that the six steps all start from the same hole and column.
            TBoardCursor next = c;
            next.Step(s);
            todo.push_back(next);
        }
    }
    // The set drops duplicates and every entry has passed IsHole, so 121 entries mean the whole
    // board was reached.
    EXPECT_EQ(holes.size(), 121u);
}

TEST(BoardCursor, QuickKeysGoRoundTheBoardInReadingOrder) {
    // Deliberately out of reading order, which is (-1,-7), (-4,0), (2,0), (0,6): rows from the
    // top, then left to right. The start need not hold a piece: from the empty (0,0) the next is
    // (2,0) and the previous (-4,0).
    const std::vector<TBoardPoint> pieces = {{2, 0}, {-1, -7}, {0, 6}, {-4, 0}};
    const auto next = [&](TBoardPoint from, bool back) {
        TBoardPoint found;
        EXPECT_TRUE(NextInReadingOrder(pieces, from, back, found));
        return found;
    };
    EXPECT_EQ(next({0, 0}, false), (TBoardPoint{2, 0}));
    EXPECT_EQ(next({2, 0}, false), (TBoardPoint{0, 6}));
    EXPECT_EQ(next({0, 6}, false), (TBoardPoint{-1, -7})) << "wraps to the top";
    EXPECT_EQ(next({0, 0}, true), (TBoardPoint{-4, 0}));
    EXPECT_EQ(next({-1, -7}, true), (TBoardPoint{0, 6})) << "wraps to the bottom";
    TBoardPoint none;
    EXPECT_FALSE(NextInReadingOrder({}, {0, 0}, false, none));
    const auto& order = ReadingOrderHoles();
    EXPECT_EQ(order.front(), (TBoardPoint{0, -8}));
    EXPECT_EQ(order.back(), (TBoardPoint{0, 8}));
    // The list and the index must be inverses of each other, since other tests look up a hole's
    // facts by ReadingIndex.
    for (int32_t i = 0; i < 121; ++i)
        EXPECT_EQ(ReadingIndex(order[static_cast<std::size_t>(i)]), i);
    EXPECT_EQ(ReadingIndex({1, 0}), -1);
}

class ViewCursor : public ::testing::Test {
protected:
    // Called by the tests themselves rather than from SetUp, because the twice-size pictures have
    // to be in the folder before the view is made from it.
    void Make(bool doubles = false) {
        if (doubles)
            Pictures.WriteDoubles();
        View = std::make_unique<TBoardIntf>(nullptr, Pictures.Path());
        View->SetHoleGrid(HoleGrid);
    }
    // Composing also settles a pending frame request, which some tests rely on. The deep copy
    // keeps the picture unchanged when the view composes its next frame, so two frames can be
    // compared.
    QImage Frame(int32_t scale = 1) {
        View->ComposeFrame(scale);
        return View->Frame(scale).Image().copy();
    }
    // Declared before the view, so the folder is destroyed after it.
    Folder Pictures;
    std::unique_ptr<TBoardIntf> View;
};

TEST_F(ViewCursor, IsDrawnOnlyWhenShownAsCornersAtBothScales) {
    Make(true);
    View->MoveCursorTo({2, 0});
    const QImage hidden = Frame();
    View->ShowCursor(true);
    const QImage shown = Frame();
    // Hole (2, 0) at (329, 261): the square's corners 16 pixels out, black in white.
    EXPECT_EQ(At(shown, 329 - 16, 261 - 16), 0x000000u);
    EXPECT_EQ(At(shown, 329 + 16, 261 + 16), 0x000000u);
    EXPECT_EQ(At(shown, 329 - 17, 261 - 17), 0xffffffu);
    EXPECT_EQ(At(shown, 329 - 16 + 8, 261 - 16), 0x000000u);
    EXPECT_EQ(At(shown, 329 - 16 + 10, 261 - 16), Bg(329 - 16 + 10, 261 - 16)) << "a corner ends";
    EXPECT_EQ(At(shown, 329, 261), At(hidden, 329, 261)) << "the hole itself stays visible";
    EXPECT_EQ(At(hidden, 329 - 16, 261 - 16), Bg(329 - 16, 261 - 16));
    // At scale 2 the same corners with every pixel doubled: as sharp, on the same spot.
    const QImage doubled = Frame(2);
    // A 1x pixel covers a 2 by 2 block at scale 2: (313, 245) becomes x 626 to 627 and y 490 to
    // 491.
    for (const auto& [x, y] : {std::pair{329 - 16, 261 - 16}, std::pair{329 - 17, 261 - 17},
                               std::pair{329 + 16, 261 + 16}})
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_EQ(At(doubled, 2 * x + dx, 2 * y + dy), At(shown, x, y)) << x << "," << y;
}

TEST_F(ViewCursor, AsksForAFrameOnlyWhenWhatIsShownChanges) {
    Make();
    // Settles the request left by setting the view up, so that later requests come from the cursor
    // alone.
    Frame();
    ASSERT_FALSE(View->FrameRequested());
    EXPECT_TRUE(View->StepCursor(TCursorStep::Right));
    EXPECT_FALSE(View->FrameRequested()) << "a hidden cursor moves unseen";
    View->ShowCursor(true);
    EXPECT_TRUE(View->FrameRequested());
    Frame();
    View->ShowCursor(true);
    EXPECT_FALSE(View->FrameRequested());
    EXPECT_TRUE(View->StepCursor(TCursorStep::Left));
    EXPECT_TRUE(View->FrameRequested());
    EXPECT_TRUE(View->MoveCursorTo({0, -8}));
    Frame();
    EXPECT_FALSE(View->StepCursor(TCursorStep::Up)) << "at the top";
    EXPECT_FALSE(View->FrameRequested());
    EXPECT_FALSE(View->MoveCursorTo({3, 0}));
    // MoveCursorTo returns true for a valid hole even if the cursor already stands there, whereas
    // StepCursor returns false when it stays.
    EXPECT_TRUE(View->MoveCursorTo(View->CursorHole()));
    EXPECT_FALSE(View->FrameRequested()) << "put where it stands";
}

TEST_F(ViewCursor, ADraggedPieceIsDrawnAtThePointerInsteadOfOnItsHole) {
    Make();
    View->AddPieceSprite(1, -5, 1, 1);
    const int hx = 285 + 22, hy = 261 - 150; // hole (1, -5)
    EXPECT_NE(At(Frame(), hx, hy), Bg(hx, hy));
    View->DragPiece({1, -5}, 100.0, 120.0);
    EXPECT_TRUE(View->FrameRequested());
    const QImage dragged = Frame();
    EXPECT_EQ(At(dragged, hx, hy), Bg(hx, hy)) << "the hole is empty while the piece is held";
    EXPECT_EQ(At(dragged, 100, 120), Folder::TravelCore(1));
    View->EndDrag();
    EXPECT_NE(At(Frame(), hx, hy), Bg(hx, hy)) << "back in its hole";
    View->DragPiece({0, 0}, 100.0, 120.0);
    EXPECT_EQ(At(Frame(), 100, 120), Bg(100, 120)) << "no piece there, no drag";
}

TEST_F(ViewCursor, TellsWhatEachHoleHoldsAndIs) {
    Make();
    for (const auto& [x, y] : {std::pair{0, -8}, std::pair{1, -5}})
        View->AddPieceSprite(x, y, 1, 1);
    View->AddPieceSprite(0, 8, 4, 4);
    View->HighlightPiece(1, 1, -5);
    View->AddTargetMarker(1, 2, -4);
    View->AddTargetMarker(1, 0, -4);
    // The first point is where the hinted move starts, the second where it ends. (0,-4) is also
    // marked as a target, but its name gives the hint instead of "lze sem táhnout".
    const std::array<TBoardPoint, 2> hint{{{1, -5}, {0, -4}}};
    const std::vector<THoleFacts> facts = View->DescribeHoles(&hint);
    ASSERT_EQ(facts.size(), 121u);
    // The facts come in reading order, so the index of a hole finds its entry. Pass real holes
    // only: for others ReadingIndex gives -1, which is no valid position.
    const auto at = [&](int32_t x, int32_t y) {
        return HoleName(facts[static_cast<std::size_t>(ReadingIndex({x, y}))]);
    };
    EXPECT_EQ(at(0, -8), "(0,-8) figurka hráče č. 1, domov hráče č. 1, cíl hráče č. 4");
    EXPECT_EQ(
        at(1, -5),
        "(1,-5) figurka hráče č. 1, vybraná, nápověda odsud, domov hráče č. 1, cíl hráče č. 4");
    EXPECT_EQ(at(2, -4), "(2,-4) prázdná, lze sem táhnout");
    EXPECT_EQ(at(0, -4), "(0,-4) prázdná, nápověda sem");
    EXPECT_EQ(at(0, 0), "(0,0) prázdná");
    EXPECT_EQ(at(0, 8), "(0,8) figurka hráče č. 4, domov hráče č. 4, cíl hráče č. 1");
    EXPECT_EQ(at(-12, -4), "(-12,-4) prázdná") << "points of seats that do not play go untold";
    View->ClearTargetMarkers();
    EXPECT_EQ(HoleName(View->DescribeHoles()[static_cast<std::size_t>(ReadingIndex({2, -4}))]),
              "(2,-4) prázdná");
}

// Guards the selection as told for every seat and skin: a selected piece's look is raised by 6,
// so an unselected piece of skin 6 stands at the boundary.
TEST_F(ViewCursor, OnlyTheSelectedPieceIsToldSelectedWhateverItsSeat) {
    Make();
    // Indexed by seat - 1, clockwise from the top point.
    const std::vector<TBoardPoint> tips = {{0, -8}, {12, -4}, {12, 4}, {0, 8}, {-12, 4}, {-12, -4}};
    for (int32_t seat = 1; seat <= 6; ++seat) {
        const TBoardPoint tip = tips[static_cast<std::size_t>(seat - 1)];
        View->AddPieceSprite(tip.X, tip.Y, seat, seat);
    }
    // The holes whose names say "vybraná".
    const auto toldSelected = [&] {
        // Returns the whole list, so a second piece wrongly told as selected fails the comparison
        // too. Seat 1 selected has look 7, while seat 6 unselected has 6 and must not be listed.
        std::vector<std::string> holes;
        for (const THoleFacts& f : View->DescribeHoles())
            if (HoleName(f).find(", vybraná") != std::string::npos)
                holes.push_back(HoleCoordinates(f.X, f.Y));
        return holes;
    };
    EXPECT_EQ(toldSelected(), std::vector<std::string>{}) << "nothing selected";
    for (int32_t seat = 1; seat <= 6; ++seat) {
        SCOPED_TRACE(seat);
        const TBoardPoint tip = tips[static_cast<std::size_t>(seat - 1)];
        View->HighlightPiece(seat, tip.X, tip.Y);
        EXPECT_EQ(toldSelected(), std::vector<std::string>{HoleCoordinates(tip.X, tip.Y)});
        // Without this the next pass would not start from a board with nothing selected.
        View->ClearHighlight();
    }
}

TEST_F(ViewCursor, AKeyPressGoesNowhereWhileInputIsOff) {
    Make();
    TGame game;
    // The links go both ways: the view hands presses to the game, and the game shows its state
    // through the view.
    View->SetGame(&game);
    game.SetView(View.get());
    game.AddPlayer(1, TControl::Person, 1);
    game.AddPlayer(4, TControl::Person, 4);
    EXPECT_EQ(View->ClickHole({1, -5}), 0) << "before the game starts";
    game.StartGame();
    // The first press picks the piece up and the second plays it to (2,-4). The history then holds
    // one move, so neither the early press nor the pick-up was recorded.
    EXPECT_EQ(View->ClickHole({1, -5}), ClickSelected);
    EXPECT_EQ(View->ClickHole({2, -4}), 4);
    EXPECT_EQ(game.HistoryCount(), 1);
}

} // namespace
} // namespace orv::test
