#pragma once
// The scrolling move list of the replay window: the position marker ">" and, added at run time,
// one label per row. Window thread only.

#include <QScrollArea>

class QLabel;

namespace orv {

class TReplayFrame : public QScrollArea {
public:
    explicit TReplayFrame(QWidget* parent = nullptr);

    // The panel that holds the labels; it grows with the rows.
    QWidget* Panel() const { return Panel_; }
    // Makes the panel tall enough for everything on it.
    void FitPanel();
    // Scrolls by `pixels` (down when positive), within the scroll range.
    void ScrollBy(int pixels);
    int ScrollPosition() const;
    void SetScrollPosition(int position);
    bool ScrollBarShown() const;

    static constexpr int Increment = 30;

    QLabel* PosLabel;

private:
    QWidget* Panel_;
};

} // namespace orv
