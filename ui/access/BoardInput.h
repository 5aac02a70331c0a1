#pragma once
// The board without a mouse, and the mouse's drag and drop: the keys that move the keyboard
// cursor and play the hole under it, the quick keys, a piece dragged to a marked hole, and what
// the screen reader is told (ui/access/BoardAccessible.h). Every key and every drop that plays goes
// through the view's ClickHole, and so through HandleClick, exactly as a click does.
//
// The keys, on the board (the help lists them):
//   arrows          the cursor to the next hole (the rule is in view/BoardCursor.h)
//   Home, End       the cursor to the first or last hole of its row
//   Space, Enter    play the hole under the cursor, as a click there
//   F, Shift+F      the cursor to the next / previous piece of the seat to move that can move
//   C, Shift+C      the cursor to the next / previous marked destination
//   L               say the last move
//   I               say whose turn it is
// None of the letters is an access key of a menu.
//
// Window thread only.

#include "game/BoardState.h"
#include "ui/access/BoardAccessible.h"
#include "view/BoardCursor.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orv {

class TBoardIntf;
class TGame;

// What the board's input needs of the window that shows the board (the main window).
struct TBoardWindow {
    QWidget* Owner = nullptr;       // parent of the error boxes of the board's handlers
    QWidget* ColourPanel = nullptr; // the status bar's colour of the seat to move
    std::function<TBoardIntf*()> View;
    std::function<TGame*()> Game;
    std::function<bool()> ReplayRunning;
    QString EmptyBoardText; // what the board says before the first game
};

class TBoardInput final : public QObject, public IBoardSource {
public:
    // `board` is the main window's board picture; it takes the keyboard focus from Tab.
    TBoardInput(TBoardWindow window, QWidget& board);
    ~TBoardInput() override;

    // Another game is shown (new, loaded, the replay, the played one back): its cursor starts on
    // the hole the cursor was on, or in the middle with `fromCentre` (a new game); with
    // `takeFocus` the board gets the keyboard focus.
    void GameShown(bool takeFocus, bool fromCentre = false);
    // Something on the board may have changed: the screen reader learns the changed holes.
    void Refresh();
    // A move was made in play: it is spoken.
    void MoveMade(const TShownMove& move);
    // The best-move hint is shown: the cursor goes to its piece, and it is spoken.
    void HintShown();
    // The seat to move changed: the status bar's colour panel is named after it.
    void SeatShown();
    // Speaks `text` while a window of the program is active.
    void Say(const QString& text);
    // A command changed the game (undo, redo): `what`, then whose turn it is, are spoken.
    void Said(const QString& what);
    // A game starts to be shown (new, loaded): `what`, then whose turn it is now, are spoken
    // once the board has the keyboard in the active window (a closing dialog gives it back
    // first), or before a move that comes sooner.
    void Started(const QString& what);

    // Whether a piece is selected, before a click.
    bool PieceSelected() const;
    // A click of the mouse on `hole` came to `result` (HandleClick's, 0: it went nowhere); a
    // piece was selected before it when `selectedBefore`. Said as the keys' presses are.
    void Clicked(std::optional<TBoardPoint> hole, int32_t result, bool selectedBefore);

    // One key pressed on the board; true when it was one of the board's keys.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    bool KeyboardUsedLast() const { return KeyboardLast_; }
    // Whose turn it is, in words.
    QString TurnSummary() const;

    // IBoardSource.
    const std::vector<THoleFacts>& Holes() const override;
    int CursorIndex() const override;
    bool BoardHasFocus() const override;
    QRect HoleRect(int index) const override;
    int HoleAt(QPoint point) const override;
    void PressHole(int index) override;
    QString BoardDescription() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBoardIntf* View() const;
    void SetKeyboardLast(bool keyboard);
    // The cursor is drawn while the board has the focus and the keyboard was used last.
    void UpdateCursorShown();
    // After the cursor moved: the frame, the accessible focus.
    void CursorMoved();
    void ShowChanges();
    // Plays `hole` as a click; says what came of it.
    void Press(TBoardPoint hole);
    // Says what came of a press: a selection, or why nothing happened (a move tells itself).
    void Answer(int32_t result, bool selectedBefore);
    void ToNext(const std::vector<TBoardPoint>& holes, bool backwards, const QString& none);
    bool BoardMouse(QEvent* event);
    // Speaks what Started left waiting, if anything.
    void SayStarted();

    const TBoardWindow Window_;
    QWidget& Board_;
    TBoardAccessibility Access_;
    bool KeyboardLast_ = false;
    TBoardPoint LastCursor_{};
    // The holes as last read, and what they were read from: a reader asks for the 121 names
    // one by one, and each would otherwise read the whole board again.
    mutable std::vector<THoleFacts> Holes_;
    mutable const TBoardIntf* HolesView_ = nullptr;
    mutable uint64_t HolesChange_ = 0;
    // What Started has still to say; dropped once anything else is said on the board.
    QString StartedText_;
    // A press on a piece that may turn into a drag.
    bool Pressed_ = false;
    bool Dragging_ = false;
    TBoardPoint PressHole_{};
    QPoint PressPoint_;
};

} // namespace orv
