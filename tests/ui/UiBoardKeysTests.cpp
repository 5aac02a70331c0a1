// The board without a mouse: the keys play through the same road as a click, the cursor shows
// only for the keyboard and stays on its hole, the quick keys, the hint, drag and drop with
// the mouse, and the accessible board with its 121 holes.

#include "tests/ui/UiFixture.h"

#include "ui/access/BoardInput.h"
#include "view/BoardCursor.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace orv::test {
namespace {

// Drives the board of a new or loaded two-seat game by key presses, mouse events and accessibility
// calls, then reads the result back from the game (moves played, seat to move, selected hole) and
// the view (cursor, hole facts). The fixture's helpers send keys straight to the board widget and
// turn hole coordinates into pixels. Tests that press keys activate the window first, because the
// cursor shows only while the board has the focus. Seats 1 and 4 take turns, so each test keeps
// track of whose pieces respond to a press. The last test leaves the board for the labels of the
// new game window and the checkable menu items.
class TBoardKeysTest : public TUiTest {
protected:
    // Waits until the window is really active, as focus checks depend on it. The ASSERT ends only
    // this helper on failure; the calling test runs on.
    void Activate() {
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    // Goes to Image1 whichever widget has the focus, which is why the tests check the focus
    // separately.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window().Image1(), key, modifiers);
    }
    TBoardPoint Cursor() const { return Form->View()->CursorHole(); }
    // Hole coordinates count from the centre, with y growing downwards: (1,-5) lies one PitchX
    // right of the centre and five PitchY above it.
    QPoint Pixel(int x, int y) const {
        return {Form->View()->CentreX() + HoleGrid.PitchX * x,
                Form->View()->CentreY() + HoleGrid.PitchY * y};
    }
    // Searches a fresh description of the holes on each call, so it reflects the last press.
    // Coordinates that match no hole give false.
    bool Selected(int x, int y) const {
        for (const THoleFacts& f : Form->View()->DescribeHoles())
            if (f.X == x && f.Y == y)
                return f.Selected;
        return false;
    }
};

TEST_F(TBoardKeysTest, KeysAloneSelectAndMoveAsClicksWould) {
    Activate();
    StartNewGame(2);
    EXPECT_EQ(QApplication::focusWidget(), Window().Image1())
        << "a new game gives the board the keys";
    EXPECT_EQ(Cursor(), (TBoardPoint{0, 0}));
    Key(Qt::Key_F); // the first piece of seat 1 that can move, in reading order
    EXPECT_EQ(Cursor(), (TBoardPoint{-2, -6}));
    // Shift+F steps back and F forward again, so the pair must end on the piece it started from.
    Key(Qt::Key_F, Qt::ShiftModifier);
    Key(Qt::Key_F);
    EXPECT_EQ(Cursor(), (TBoardPoint{-2, -6}));
    Key(Qt::Key_Space);
    ASSERT_NE(Form->Game()->SelectedHole(), std::nullopt);
    EXPECT_TRUE(Selected(-2, -6));
    // With a piece selected, C takes the cursor to a destination of that piece.
    Key(Qt::Key_C);
    EXPECT_EQ(Cursor(), (TBoardPoint{-4, -4}));
    Key(Qt::Key_Right); // (-2,-4): no destination, so the press changes nothing
    Key(Qt::Key_Return);
    EXPECT_EQ(Form->Game()->HistoryCount(), 0);
    EXPECT_TRUE(Selected(-2, -6));
    Key(Qt::Key_Left);
    // The keypad's Enter has a key code of its own, apart from Return, so this test presses Space,
    // Return and Enter once each as a press on the hole.
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(Form->Game()->HistoryCount(), 1);
    EXPECT_EQ(Form->Game()->CurrentSeat(), 4);
    EXPECT_EQ(Cursor(), (TBoardPoint{-4, -4})) << "on the piece that has just moved";
    // Seat 4 now: F finds its pieces, and a press on seat 1's piece does nothing.
    Key(Qt::Key_Space);
    EXPECT_EQ(Form->Game()->SelectedHole(), std::nullopt);
    Key(Qt::Key_F);
    // Checks the rows only: seat 4's pieces start at the bottom, where y is largest.
    EXPECT_GE(Cursor().Y, 5);
    // Undo keeps the cursor where it is.
    const TBoardPoint before = Cursor();
    Form->MoznostiZpetClick();
    EXPECT_EQ(Cursor(), before);
}

TEST_F(TBoardKeysTest, WhileInputIsOffTheKeysMoveTheCursorAndPlayNothing) {
    Activate();
    Load(WriteSaved(NearlyWonGame()));
    EXPECT_EQ(QApplication::focusWidget(), Window().Image1()) << "a load gives the board the keys";
    // The cursor is placed directly: the first Space selects the piece on (4,4), the second plays
    // it to (3,5), which wins the game and turns input off.
    Form->View()->MoveCursorTo({4, 4});
    Key(Qt::Key_Space);
    Form->View()->MoveCursorTo({3, 5});
    Key(Qt::Key_Space);
    ASSERT_NE(Winner(), 0);
    const int moves = Form->Game()->HistoryCount();
    Key(Qt::Key_Up);
    // The x and y of a hole are both even or both odd, so nothing lies straight above (3,5), and
    // Up goes to (4,4), up and to the right.
    EXPECT_EQ(Cursor(), (TBoardPoint{4, 4}));
    Key(Qt::Key_Space);
    Key(Qt::Key_F);
    // Were input still on, this could select a piece found by F; the unchanged move count shows
    // that nothing was played.
    Key(Qt::Key_Space);
    EXPECT_EQ(Form->Game()->HistoryCount(), moves);
}

TEST_F(TBoardKeysTest, TheCursorShowsForTheKeyboardOnlyStaysThroughALoadAndANewGameCentresIt) {
    Activate();
    StartNewGame(2);
    Key(Qt::Key_Right);
    EXPECT_TRUE(Form->BoardInput().KeyboardUsedLast());
    EXPECT_TRUE(Form->View()->CursorShown());
    // The click also takes the cursor away from (2,0), where the Right key had put it.
    QTest::mouseClick(Window().Image1(), Qt::LeftButton, {}, Pixel(1, -5));
    EXPECT_FALSE(Form->View()->CursorShown()) << "a mouse player never sees it";
    EXPECT_EQ(Cursor(), (TBoardPoint{1, -5})) << "it follows the click, unseen";
    Key(Qt::Key_Down);
    EXPECT_TRUE(Form->View()->CursorShown());
    // Down continues from the clicked hole (1,-5), not from where the keys last left the cursor.
    EXPECT_EQ(Cursor(), (TBoardPoint{2, -4}));
    Window().Image1()->clearFocus();
    EXPECT_FALSE(Form->View()->CursorShown()) << "only while the board has the keys";
    Window().Image1()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(Form->View()->CursorShown());
    Load(WriteSaved(NearlyWonGame()));
    EXPECT_EQ(Cursor(), (TBoardPoint{2, -4})) << "the loaded game's cursor stands where it stood";
    StartNewGame(2);
    EXPECT_EQ(Cursor(), (TBoardPoint{0, 0})) << "a new game starts in the middle";
    Key(Qt::Key_Right);
    // Neighbours in a row are two apart in x, so one step right of the centre is (2,0).
    EXPECT_EQ(Cursor(), (TBoardPoint{2, 0}));
}

TEST_F(TBoardKeysTest, TheHintPutsTheCursorOnItsPiece) {
    Activate();
    StartNewGame(2);
    Form->MoznostiNejlepsiTahClick();
    ASSERT_TRUE(Form->Game()->HintMove().has_value());
    const TMove hint = *Form->Game()->HintMove();
    EXPECT_EQ(Cursor(), (TBoardPoint{hint.From->X, hint.From->Y}));
    Key(Qt::Key_C);
    EXPECT_EQ(Cursor(), (TBoardPoint{hint.To->X, hint.To->Y}));
    // One Space is enough to play the move, because the hint has already selected its piece.
    Key(Qt::Key_Space);
    EXPECT_EQ(Form->Game()->HistoryCount(), 1);
}

TEST_F(TBoardKeysTest, APieceDraggedToAMarkedHoleMovesAndElsewhereStaysSelected) {
    StartNewGame(2);
    // Released away from any destination: still selected, nothing played.
    QTest::mousePress(Window().Image1(), Qt::LeftButton, {}, Pixel(1, -5));
    // The centre hole is not a destination of (1,-5), so the release there plays nothing.
    QTest::mouseMove(Window().Image1(), Pixel(0, 0));
    QTest::mouseRelease(Window().Image1(), Qt::LeftButton, {}, Pixel(0, 0));
    EXPECT_EQ(Form->Game()->HistoryCount(), 0);
    EXPECT_TRUE(Selected(1, -5));
    // Dragged to a marked hole: the move is played.
    QTest::mousePress(Window().Image1(), Qt::LeftButton, {}, Pixel(1, -5));
    QTest::mouseMove(Window().Image1(), Pixel(2, -4));
    QTest::mouseRelease(Window().Image1(), Qt::LeftButton, {}, Pixel(2, -4));
    ASSERT_EQ(Form->Game()->HistoryCount(), 1);
    EXPECT_EQ(Form->Game()->CurrentSeat(), 4);
    // Click, click as ever: a release on the pressed piece is no drop.
    ClickHole(-1, 5);
    QTest::mouseRelease(Window().Image1(), Qt::LeftButton, {}, Pixel(-1, 5));
    EXPECT_TRUE(Selected(-1, 5));
    // The extra release must not clear the selection, or this click would have no piece to move.
    ClickHole(-2, 4);
    EXPECT_EQ(Form->Game()->HistoryCount(), 2);
}

TEST_F(TBoardKeysTest, TheBoardIsAnAccessibleObjectWithItsHoles) {
    StartNewGame(2);
    ClickHole(1, -5);
    ClickHole(2, -4);
    ClickHole(1, 5);
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(Window().Image1());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->text(QAccessible::Name), QStringLiteral("Hrací plocha"));
    ASSERT_EQ(board->childCount(), 121);
    // Taken after the three clicks, so the facts and the accessible names describe the same
    // position: seat 1 has moved and seat 4's piece on (1,5) is selected.
    const std::vector<THoleFacts> facts = Form->View()->DescribeHoles();
    for (int i = 0; i < 121; ++i) {
        QAccessibleInterface* hole = board->child(i);
        ASSERT_NE(hole, nullptr);
        EXPECT_EQ(hole->parent(), board);
        // Children stand in the order of DescribeHoles, and index and child must agree both ways.
        EXPECT_EQ(board->indexOfChild(hole), i);
        EXPECT_EQ(hole->text(QAccessible::Name),
                  QString::fromStdString(HoleName(facts[static_cast<std::size_t>(i)])));
    }
    // Looks a hole up by its coordinates and reads the name anew, so it shows the current state.
    const auto name = [board](int x, int y) {
        return board->child(ReadingIndex({x, y}))->text(QAccessible::Name);
    };
    EXPECT_TRUE(name(2, -4).startsWith(QStringLiteral("(2,-4) figurka hráče č. 1")));
    EXPECT_TRUE(name(1, 5).contains(QStringLiteral("vybraná")));
    // The default action does what Space does: seat 4 moves.
    QAccessibleInterface* target = board->child(ReadingIndex({2, 4}));
    EXPECT_TRUE(name(2, 4).contains(QStringLiteral("lze sem táhnout")));
    QAccessibleActionInterface* action = target->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
    // One action completes the move of the piece selected on (1,5), and the turn passes back to
    // seat 1.
    EXPECT_EQ(Form->Game()->HistoryCount(), 2);
    EXPECT_EQ(Cursor(), (TBoardPoint{2, 4}));
    EXPECT_EQ(Window().StatusPanel0()->accessibleName(),
              QStringLiteral("Barva hráče na tahu: hráč č. 1"));
}

TEST_F(TBoardKeysTest, SeatBoxesAndOptionsAreReadWithTheirLabelsAndStates) {
    for (int i = 1; i <= 6; ++i) {
        auto* label = NewGame->findChild<QLabel*>(QStringLiteral("SeatLabel%1").arg(i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->buddy(), NewGameWindow().ComboBox(static_cast<std::size_t>(i)));
        EXPECT_EQ(label->accessibleName(), QStringLiteral("%1: Hráč").arg(i));
    }
    // Changing the choice in the box must also renew the accessible name of its label.
    NewGameWindow().ComboBox(4)->setCurrentIndex(1);
    EXPECT_EQ(NewGame->findChild<QLabel*>(QStringLiteral("SeatLabel4"))->accessibleName(),
              QStringLiteral("4: Počítač (střední obtížnost)"));
    for (QAction* option : {Window().MoznostiPosledniTah(), Window().MoznostiAnimovat()}) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(option);
        ASSERT_NE(item, nullptr);
        QString caption = option->text();
        // The ampersand only marks the access key in the menu text and is not part of the name
        // read out.
        caption.remove(QLatin1Char('&'));
        // Sets both states explicitly, so the result does not depend on how the option stood
        // before.
        option->setChecked(false);
        EXPECT_EQ(item->text(QAccessible::Name), caption + QStringLiteral(", vypnuto"));
        option->setChecked(true);
        EXPECT_EQ(item->text(QAccessible::Name), caption + QStringLiteral(", zapnuto"));
        EXPECT_FALSE(item->state().checked) << "the state is read once, in the name";
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
    }
}

} // namespace
} // namespace orv::test
