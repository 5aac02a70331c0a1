#pragma once
// The board for assistive technology: the board picture as an accessible object "Hrací plocha"
// with one child for each of the 121 holes, in reading order, each named by its coordinates and
// what it holds and is, each with the default action "press". The keyboard cursor is the
// accessible focus. What the screen reader should say (a move, a quick key's answer) is shown
// as an accessible notification, which Orca speaks as it appears.
//
// With no assistive technology running, nothing here does any work: every entry returns at
// once while QAccessible::isActive() is false.
//
// Window thread only.

#include "game/Texts.h"

#include <QAccessible>
#include <QRect>
#include <QString>

#include <vector>

class QWidget;
class QAccessibleInterface;

namespace orv {

// What the accessible board reads and does; implemented by the board's input handling.
class IBoardSource {
public:
    virtual ~IBoardSource() = default;
    // The 121 holes in reading order (view/BoardCursor.h), all empty before the first game.
    // Valid until the next call.
    virtual const std::vector<THoleFacts>& Holes() const = 0;
    // The cursor's place in reading order; -1 before the first game.
    virtual int CursorIndex() const = 0;
    virtual bool BoardHasFocus() const = 0;
    // The hole's box in the board widget's coordinates.
    virtual QRect HoleRect(int index) const = 0;
    // The hole under a point of the board widget, or -1.
    virtual int HoleAt(QPoint point) const = 0;
    // Space or Enter on the hole.
    virtual void PressHole(int index) = 0;
    // The board's description while it shows no game.
    virtual QString BoardDescription() const = 0;
};

// Has a screen reader say `text` once, while a window of the program is active: an accessible
// notification appears with those words. Qt 6.4 sends a changed name or description as the
// object itself, which Orca cannot speak; a notification that appears it speaks whole.
void SpeakToScreenReader(QWidget& from, const QString& text);

class TBoardAccessibility {
public:
    // Makes `board` answer as the accessible board, reading `source`; both outlive this.
    TBoardAccessibility(QWidget& board, IBoardSource& source);
    ~TBoardAccessibility();
    TBoardAccessibility(const TBoardAccessibility&) = delete;
    TBoardAccessibility& operator=(const TBoardAccessibility&) = delete;

    // Tells the names that changed since the last call (a move, a selection, a new game).
    void Refresh();
    // The cursor moved, or the board got the focus: the hole under the cursor is focused.
    void FocusMoved();
    // Has the screen reader say `text`, once, while a window of the program is active.
    void Announce(const QString& text);
    // The words of the last announcement (for tests).
    const QString& LastNotice() const { return LastNotice_; }

    // For the accessible objects.
    IBoardSource& Source() const { return Source_; }
    QWidget& Board() const { return Board_; }
    QString Description(int index) const;
    // A client has read the name of the hole `index`: from now on its changes are told.
    void NoteTold(int index, const QString& name);
    static TBoardAccessibility* Of(const QWidget* board);

private:
    // -1: the board itself.
    QAccessibleInterface* HoleInterface(int index) const;
    QWidget& Board_;
    IBoardSource& Source_;
    std::vector<QString> Told_; // the names last read or told, by reading order; empty: none
    QString LastNotice_;
};

} // namespace orv
