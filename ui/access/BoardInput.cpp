/*
 * Turns keys, mouse events and screen reader presses on the board widget into cursor steps, clicks
 * and drags on the current view, and puts the outcome into words. An event filter on the whole
 * application passes the board's keys to HandleKey and its mouse events to BoardMouse. Results of
 * clicks go to Answer, which speaks selections and refusals, while moves are spoken by MoveMade.
 * As the IBoardSource it also serves the accessible board from a cached list of holes, keyed by
 * view and change count. The view is fetched anew for each operation and is null before the first
 * game.
 */
#include "ui/access/BoardInput.h"

#include "game/Game.h"
#include "game/Texts.h"
#include "rules/HoleGrid.h"
#include "rules/Star.h"
#include "ui/shared/Guard.h"
#include "view/GameIntf.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

namespace orv {

namespace {

// Where the holes are before the first game: the layout's own board.
constexpr int32_t DefaultCentreX = 285;
constexpr int32_t DefaultCentreY = 261;
// Half the side of a hole's box for the screen reader, as the cursor's square.
constexpr int32_t HoleReach = 13;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// With ORVANTA_TIMING=1 in the environment, what telling a reader of each move costs the window
// thread goes to standard error.
bool TimingWanted() {
    // Read once, at the first call; a later change of the environment has no effect.
    static const bool wanted = qEnvironmentVariable("ORVANTA_TIMING") == QStringLiteral("1");
    return wanted;
}

using TClock = std::chrono::steady_clock;

double MicrosecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::micro>(TClock::now() - start).count();
}

} // namespace

// Access_ receives *this while the object is still being built. That works because its constructor
// only stores the reference and registers the board, and asks the source nothing.
TBoardInput::TBoardInput(TBoardWindow window, QWidget& board)
    : Window_(std::move(window)), Board_(board), Access_(board, *this) {
    setObjectName(QStringLiteral("BoardInput"));
    // Lets the board take the focus by Tab and by click; without the focus it would get no key
    // presses.
    Board_.setFocusPolicy(Qt::StrongFocus);
    // Application-wide: whether the keyboard or the mouse was used last is a matter of the
    // whole program (a game started from the keyboard shows the cursor at once).
    qApp->installEventFilter(this);
    SeatShown();
}

TBoardInput::~TBoardInput() {
    // Done here because the members are destroyed before QObject's own destructor runs, and an
    // event arriving between the two would meet a half-destroyed object.
    qApp->removeEventFilter(this);
}

TBoardIntf* TBoardInput::View() const {
    return Window_.View();
}

// Called when the window shows another view. The cursor's place is kept in LastCursor_, outside
// the view, so that the new view can take it over unless fromCentre resets it. The changed names
// are told before the focus, so a reader arriving at the hole finds its new name.
void TBoardInput::GameShown(bool takeFocus, bool fromCentre) {
    Holes_.clear(); // another view, which may stand where a freed one stood
    if (fromCentre)
        LastCursor_ = {};
    if (TBoardIntf* view = View(); view != nullptr)
        view->MoveCursorTo(LastCursor_);
    if (takeFocus)
        Board_.setFocus(Qt::OtherFocusReason);
    UpdateCursorShown();
    SeatShown();
    ShowChanges();
    Access_.FocusMoved();
}

void TBoardInput::Refresh() {
    Access_.Refresh();
}

// The changed names go out before the words of the move, so a listener who then explores the board
// hears the new position.
void TBoardInput::MoveMade(const TShownMove& move) {
    if (!QAccessible::isActive())
        return;
    // The start is told before the first move, a computer's that came before the focus.
    if (!StartedText_.isEmpty()) {
        // Spoken directly and not through Say, which would put it off until after the move's own
        // words.
        Access_.Announce(StartedText_);
        StartedText_.clear();
    }
    const TClock::time_point start = TClock::now();
    Refresh();
    const QString text = Text(MoveText(move));
    const double names = MicrosecondsSince(start);
    if (!TimingWanted()) {
        // At once: this report already comes after the click, and a winning move's box opens
        // at the timer's next tick.
        Access_.Announce(text);
        return;
    }
    // With this object as its context, the timer's call is dropped if the object is destroyed
    // first.
    QTimer::singleShot(0, this, [this, text, names] {
        const TClock::time_point told = TClock::now();
        Access_.Announce(text);
        std::fprintf(stderr,
                     "orvanta: a move told to the screen reader in %.0f us (%.0f us "
                     "the holes' names, %.0f us the announcement)\n",
                     names + MicrosecondsSince(told), names, MicrosecondsSince(told));
    });
}

// Puts the cursor on the piece to be moved, ready to be pressed, and names both holes. The focus
// is told at once and the words are posted by Say, so the hint is heard after the hole.
void TBoardInput::HintShown() {
    TGame* game = Window_.Game();
    TBoardIntf* view = View();
    if (game == nullptr || view == nullptr)
        return;
    const auto hint = game->HintHoles();
    if (!hint)
        return;
    const auto [from, to] = *hint;
    view->MoveCursorTo(from);
    CursorMoved();
    // Both coordinates go into one arg() call, so neither is searched for place markers of the
    // other.
    Say(QString::fromUtf8(Texts::HintSaid)
            .arg(Text(HoleCoordinates(from.X, from.Y)), Text(HoleCoordinates(to.X, to.Y))));
}

void TBoardInput::SeatShown() {
    QWidget* panel = Window_.ColourPanel;
    if (panel == nullptr)
        return;
    int32_t seat = 0;
    if (const TBoardIntf* view = View(); view != nullptr)
        seat = view->Snapshot().CurrentSeat;
    // Seats 1 to 6 have a colour to name. The 0 that stands when there is no view, or any other
    // number, gets the text for no seat.
    const QString name = seat >= 1 && seat <= 6 ? QString::fromUtf8(Texts::SeatColourSaid).arg(seat)
                                                : QString::fromUtf8(Texts::NoSeatColourSaid);
    // Setting the name notifies assistive technology, so it is skipped when nothing changed.
    if (panel->accessibleName() != name)
        panel->setAccessibleName(name);
}

void TBoardInput::Say(const QString& text) {
    if (!QAccessible::isActive())
        return;
    // Anything said on the board comes after the start, which is then no news.
    StartedText_.clear();
    // After what the current event still tells (the focus coming back from a menu, say): a
    // reader speaks in order, and the later words cut the earlier ones short.
    QTimer::singleShot(0, this, [this, text] { Access_.Announce(text); });
}

// The changed holes are told first, then `what` and the state of the turn in one utterance, so
// that neither cuts the other short.
void TBoardInput::Said(const QString& what) {
    if (!QAccessible::isActive())
        return;
    ShowChanges();
    Say(what + QLatin1Char(' ') + TurnSummary());
}

void TBoardInput::Started(const QString& what) {
    if (!QAccessible::isActive())
        return;
    // The text waits here until one of three things happens: the board has the focus now, it gets
    // the focus later, or the first move is reported. Anything else passed to Say discards it.
    StartedText_ = what + QLatin1Char(' ') + TurnSummary();
    // An open modal box or another active window would have the listener's attention, so the text
    // then stays waiting.
    if (Board_.hasFocus() && Board_.window()->isActiveWindow() &&
        QApplication::activeModalWidget() == nullptr)
        SayStarted();
}

void TBoardInput::SayStarted() {
    if (StartedText_.isEmpty())
        return;
    // The text is moved out before Say runs. Say clears StartedText_ and takes its argument by
    // reference, so passing the member itself would post an empty string.
    Say(std::exchange(StartedText_, QString()));
}

QString TBoardInput::TurnSummary() const {
    const TBoardIntf* view = View();
    TGame* game = Window_.Game();
    if (view == nullptr || game == nullptr)
        return Text(TurnText(TTurnState::NoGame, 0));
    const TBoardPicture board = view->Snapshot();
    const int32_t winner = board.Winner;
    const int32_t seat = board.CurrentSeat;
    // The order of the tests decides what is said: a winner comes before a running replay, and a
    // replay before a stalled game. A replay standing at a won position therefore names the
    // winner.
    if (winner != 0)
        return Text(TurnText(TTurnState::Won, winner));
    if (Window_.ReplayRunning())
        return Text(TurnText(TTurnState::Replay, seat));
    if (game->Stalled())
        return Text(TurnText(TTurnState::Stalled, seat));
    return Text(TurnText(game->IsHumanTurn() ? TTurnState::Person : TTurnState::Computer, seat));
}

// ---- the keys -------------------------------------------------------------------------------

bool TBoardInput::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    // Combinations with Ctrl, Alt or Meta are left to menus and shortcuts. Shift passes, since it
    // turns the direction of F and C round.
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
        return false;
    const bool backwards = (modifiers & Qt::ShiftModifier) != 0;
    TBoardIntf* view = View();
    // A step that succeeds is told through the focus event, one that fails through spoken words.
    // The cursor has not moved in that case, so a focus event would bring nothing new.
    const auto step = [this, view](TCursorStep s) {
        if (view == nullptr)
            return;
        if (view->StepCursor(s)) {
            CursorMoved();
            return;
        }
        // At the edge the key still answers, so that a listener knows it arrived.
        const int index = CursorIndex();
        const std::vector<THoleFacts>& holes = Holes();
        if (index >= 0 && index < static_cast<int>(holes.size()))
            Say(Text(EdgeText(holes[static_cast<std::size_t>(index)])));
    };
    switch (key) {
    case Qt::Key_Left:
        step(TCursorStep::Left);
        break;
    case Qt::Key_Right:
        step(TCursorStep::Right);
        break;
    case Qt::Key_Up:
        step(TCursorStep::Up);
        break;
    case Qt::Key_Down:
        step(TCursorStep::Down);
        break;
    case Qt::Key_Home:
        step(TCursorStep::RowStart);
        break;
    case Qt::Key_End:
        step(TCursorStep::RowEnd);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a view there is nothing to press, but the key still answers with the state of
        // the game.
        if (view == nullptr) {
            Say(TurnSummary());
            break;
        }
        Guarded(Window_.Owner, [this, view] { Press(view->CursorHole()); });
        break;
    case Qt::Key_F: {
        TGame* game = Window_.Game();
        // An empty list is enough when the game or the view is absent; ToNext then chooses the
        // words.
        const std::vector<TBoardPoint> pieces =
            game != nullptr && view != nullptr ? game->MovablePieces() : std::vector<TBoardPoint>{};
        ToNext(pieces, backwards, QString::fromUtf8(Texts::NoPieceCanMove));
        break;
    }
    case Qt::Key_C:
        ToNext(view != nullptr ? view->MarkedHoles() : std::vector<TBoardPoint>{}, backwards,
               QString::fromUtf8(Texts::NoTargetMarked));
        break;
    case Qt::Key_L: {
        const TShownMove last = view != nullptr ? view->Snapshot().LastMove : TShownMove{};
        QString move = Text(MoveText(last));
        // The empty test has to come first, since an empty string has no character 0.
        if (!move.isEmpty())
            move[0] = move[0].toLower(); // "Poslední tah: hráč č. 1 táhl ..."
        Say(move.isEmpty() ? QString::fromUtf8(Texts::NoMoveYet)
                           : QString::fromUtf8(Texts::LastMoveSaid) + move);
        break;
    }
    case Qt::Key_I:
        Say(TurnSummary());
        break;
    default:
        // The key was not used; eventFilter passes this on, and the event continues to the widget.
        return false;
    }
    return true;
}

void TBoardInput::ToNext(const std::vector<TBoardPoint>& holes, bool backwards,
                         const QString& none) {
    TBoardIntf* view = View();
    TBoardPoint next;
    // The null test comes first because the search needs the view's cursor. Failure has two
    // answers: the turn summary without a view, and the caller's `none` when the list offers no
    // next hole.
    if (view == nullptr || !NextInReadingOrder(holes, view->CursorHole(), backwards, next)) {
        Say(view == nullptr ? TurnSummary() : none);
        return;
    }
    view->MoveCursorTo(next);
    CursorMoved();
}

void TBoardInput::Press(TBoardPoint hole) {
    TBoardIntf* view = View();
    if (view == nullptr)
        return;
    // The place is remembered only if the view accepted it, so LastCursor_ stays one the next view
    // can take.
    if (view->MoveCursorTo(hole))
        LastCursor_ = hole;
    // Read before the click, which may itself change the selection. Answer needs the earlier state
    // to tell "cannot move here" from "no own piece here".
    const bool selectedBefore = PieceSelected();
    const int32_t result = view->ClickHole(hole);
    ShowChanges();
    Answer(result, selectedBefore);
}

bool TBoardInput::PieceSelected() const {
    for (const THoleFacts& f : Holes())
        if (f.Selected)
            return true;
    return false;
}

// Takes the result of a click already made; `selectedBefore` has to be the state from before that
// click.
void TBoardInput::Clicked(std::optional<TBoardPoint> hole, int32_t result, bool selectedBefore) {
    // Only a press on a hole: the background around the star is no place on the board.
    if (!hole || !IsHole(hole->X, hole->Y))
        return;
    ShowChanges();
    Answer(result, selectedBefore);
}

void TBoardInput::Answer(int32_t result, bool selectedBefore) {
    TBoardIntf* view = View();
    if (view == nullptr)
        return;
    if (result == 0) {
        Say(TurnSummary());
    } else if (result == ClickSelected) {
        // Counted after the click, when the marks belong to the piece just selected. With four
        // marked holes the text gets the number 4; with none it says that the piece has no move.
        const std::size_t targets = view->MarkedHoles().size();
        Say(targets == 0 ? QString::fromUtf8(Texts::SelectedHasNoMove)
                         : QString::fromUtf8(Texts::SelectedWithMoves).arg(targets));
    } else if (result == ClickNothing) {
        Say(selectedBefore ? QString::fromUtf8(Texts::CannotMoveHere)
                           : QString::fromUtf8(Texts::NoOwnPieceHere));
    }
    // A move is spoken as it is reported (MoveMade), the computer's the same way.
}

// The way in for a screen reader's press action. The index comes from outside and is checked; 0 is
// the first hole in reading order.
void TBoardInput::PressHole(int index) {
    const auto& holes = ReadingOrderHoles();
    if (index < 0 || index >= static_cast<int>(holes.size()))
        return;
    const TBoardPoint hole = holes[static_cast<std::size_t>(index)];
    Guarded(Window_.Owner, [this, hole] { Press(hole); });
    // Press moves the cursor without telling the focus, so it is told here; the reader may have
    // pressed a hole far from the old cursor.
    Access_.FocusMoved();
}

// ---- cursor, focus and frames ---------------------------------------------------------------

void TBoardInput::SetKeyboardLast(bool keyboard) {
    // Runs for key and mouse presses anywhere in the program, so an unchanged state has to cost
    // nothing.
    if (KeyboardLast_ == keyboard)
        return;
    KeyboardLast_ = keyboard;
    UpdateCursorShown();
}

void TBoardInput::UpdateCursorShown() {
    TBoardIntf* view = View();
    if (view == nullptr)
        return;
    // Both conditions are needed: a click on the focused board hides the cursor, the next key
    // press shows it again, and losing the focus hides it whichever was used last.
    view->ShowCursor(KeyboardLast_ && Board_.hasFocus());
    if (view->FrameRequested())
        Board_.update();
}

void TBoardInput::CursorMoved() {
    // The view may have moved the cursor by its own rules, so the place is read back from it.
    if (TBoardIntf* view = View(); view != nullptr)
        LastCursor_ = view->CursorHole();
    ShowChanges();
    Access_.FocusMoved();
}

void TBoardInput::ShowChanges() {
    // The widget is repainted only if the view asks for a frame. The names are refreshed in either
    // case, as they also depend on the game's hint.
    if (TBoardIntf* view = View(); view != nullptr && view->FrameRequested())
        Board_.update();
    Refresh();
}

// ---- IBoardSource ---------------------------------------------------------------------------

const std::vector<THoleFacts>& TBoardInput::Holes() const {
    const TBoardIntf* view = View();
    const uint64_t change = view != nullptr ? view->ChangeCount() : 0;
    // The list is reused while view and count are the same. Example: it was read at count 7 and
    // the count rises to 8 during the reading; the list is stored under 7, so the next call sees 8
    // and reads again. An empty list is read anew whatever the key, which is what GameShown relies
    // on when it clears it.
    if (!Holes_.empty() && view == HolesView_ && change == HolesChange_)
        return Holes_;
    // The count is taken before the tables are read: a change meanwhile is read next time.
    HolesView_ = view;
    HolesChange_ = change;
    if (view == nullptr) {
        // Before the first game each hole gets its coordinates and nothing else, so a reader can
        // already walk an empty board.
        Holes_.clear();
        for (const TBoardPoint& h : ReadingOrderHoles())
            Holes_.push_back({.X = h.X, .Y = h.Y});
        return Holes_;
    }
    std::array<TBoardPoint, 2> hint{};
    bool hinted = false;
    if (const TGame* game = Window_.Game(); game != nullptr) {
        if (const auto h = game->HintHoles(); h) {
            hint = *h;
            hinted = true;
        }
    }
    Holes_ = view->DescribeHoles(hinted ? &hint : nullptr);
    return Holes_;
}

int TBoardInput::CursorIndex() const {
    // Before the first game the board itself has the focus, and says how to begin.
    const TBoardIntf* view = View();
    // With -1 the accessible board reports no focused child and FocusMoved sends nothing.
    if (view == nullptr)
        return -1;
    return ReadingIndex(view->CursorHole());
}

bool TBoardInput::BoardHasFocus() const {
    return Board_.hasFocus();
}

QRect TBoardInput::HoleRect(int index) const {
    const auto& holes = ReadingOrderHoles();
    if (index < 0 || index >= static_cast<int>(holes.size()))
        return {};
    const TBoardPoint h = holes[static_cast<std::size_t>(index)];
    const TBoardIntf* view = View();
    const int32_t cx = view != nullptr ? view->CentreX() : DefaultCentreX;
    const int32_t cy = view != nullptr ? view->CentreY() : DefaultCentreY;
    const int32_t px = view != nullptr ? view->PitchX() : HoleGrid.PitchX;
    const int32_t py = view != nullptr ? view->PitchY() : HoleGrid.PitchY;
    // The extra 1 puts the centre pixel exactly in the middle. Before the first game, hole 0,0
    // lies at 285,261 and its box starts at 272,248 with a side of 27, so it covers 272 to 298
    // across and 248 to 274 down.
    return QRect(cx + h.X * px - HoleReach, cy + h.Y * py - HoleReach, 2 * HoleReach + 1,
                 2 * HoleReach + 1);
}

int TBoardInput::HoleAt(QPoint point) const {
    const TBoardIntf* view = View();
    if (view == nullptr)
        return -1;
    const auto hole = view->HoleAtPixel(point.x(), point.y());
    return hole ? ReadingIndex(*hole) : -1;
}

QString TBoardInput::BoardDescription() const {
    // Empty as soon as there is a view, since the holes' names then say what is on the board.
    return View() == nullptr ? Window_.EmptyBoardText : QString();
}

// ---- events ---------------------------------------------------------------------------------

bool TBoardInput::BoardMouse(QEvent* event) {
    // Returns false on every path, so the board widget still gets the event. The cast below relies
    // on eventFilter passing only presses, moves and releases.
    TBoardIntf* view = View();
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (view == nullptr)
        return false;
    const QPoint at = mouse->position().toPoint();
    const auto hole = view->HoleAtPixel(at.x(), at.y());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Cleared at every press, also of another button or beside the star, so an earlier press
        // cannot start a drag later.
        Pressed_ = false;
        Dragging_ = false;
        if (mouse->button() != Qt::LeftButton || !hole || !IsHole(hole->X, hole->Y))
            break;
        // The cursor follows the mouse, unseen, so that the keys go on from there.
        view->MoveCursorTo(*hole);
        LastCursor_ = *hole;
        Pressed_ = true;
        PressHole_ = *hole;
        PressPoint_ = at;
        break;
    case QEvent::MouseMove:
        if (Dragging_) {
            view->DragPiece(PressHole_, at.x(), at.y());
            ShowChanges();
            break;
        }
        // A small tremble of the hand stays a click. With a drag distance of 10, moving from
        // 100,100 to 104,105 gives 9 and starts nothing; 106,104 gives 10 and does.
        if (!Pressed_ || (mouse->buttons() & Qt::LeftButton) == 0 ||
            (at - PressPoint_).manhattanLength() < QApplication::startDragDistance())
            break;
        // A drag carries the piece the press selected; it follows the pointer.
        for (const THoleFacts& f : view->DescribeHoles())
            if (f.Selected && f.X == PressHole_.X && f.Y == PressHole_.Y) {
                // Reached only if the hole of the press holds the selected piece, so dragging from
                // an empty hole or a refused piece does nothing.
                Dragging_ = true;
                Board_.setCursor(Qt::ClosedHandCursor);
                view->DragPiece(PressHole_, at.x(), at.y());
                ShowChanges();
            }
        break;
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton)
            break;
        // Copied before the flags are cleared. A release without a drag ends here, as it belongs
        // to a plain click.
        const bool dropped = Dragging_;
        Pressed_ = false;
        Dragging_ = false;
        if (!dropped)
            break;
        // The pointer and the dragged piece are put back before the drop is judged, so every way
        // out below leaves the board at rest.
        Board_.unsetCursor();
        view->EndDrag();
        ShowChanges();
        // Only a marked hole takes the piece; anywhere else it stays selected.
        if (hole && *hole == PressHole_)
            break;
        if (!hole) {
            Say(QString::fromUtf8(Texts::CannotMoveHere));
            break;
        }
        // An unmarked hole must not reach ClickHole: that is an ordinary click, which can also
        // select another piece instead of leaving this one selected.
        bool marked = false;
        for (const TBoardPoint& m : view->MarkedHoles())
            marked = marked || m == *hole;
        if (!marked) {
            Say(QString::fromUtf8(Texts::CannotMoveHere));
            break;
        }
        view->MoveCursorTo(*hole);
        LastCursor_ = *hole;
        // The result is not passed to Answer, because a move is spoken by MoveMade when it is
        // reported.
        Guarded(Window_.Owner, [view, to = *hole] { view->ClickHole(to); });
        ShowChanges();
        break;
    }
    default:
        break;
    }
    return false;
}

bool TBoardInput::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Comes before the test for the board: a key pressed in a menu or dialog also counts as
        // using the keyboard.
        SetKeyboardLast(true);
        if (watched != &Board_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        Guarded(Window_.Owner,
                [&] { handled = HandleKey(key->key(), key->modifiers() & ~Qt::KeypadModifier); });
        // True stops the event here, so a key the board has used does not act a second time in the
        // widget or its parents.
        return handled;
    }
    case QEvent::MouseButtonPress:
        // A press anywhere in the program hides the cursor, but only presses on the board itself
        // go on to BoardMouse.
        SetKeyboardLast(false);
        return watched == &Board_ && BoardMouse(event);
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return watched == &Board_ && BoardMouse(event);
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched == &Board_) {
            // Runs on gaining and on losing the focus, as the cursor is drawn only while the board
            // has it.
            UpdateCursorShown();
            // After Qt has told of the board's own focus: the hole is the one focused.
            // What a game's start has to say comes after the hole.
            if (event->type() == QEvent::FocusIn)
                QTimer::singleShot(0, this, [this] {
                    Access_.FocusMoved();
                    SayStarted();
                });
        }
        return false;
    default:
        return false;
    }
}

} // namespace orv
