#pragma once
// The scrolling move list of the replay window: the position marker ">" and, added at run time,
// one label per row. For assistive technology the list is one accessible list named after its
// caption, whose rows are the labels; the row beside the marker is the current (selected) one,
// and the marker itself is no object of its own. Window thread only.

#include <QScrollArea>

#include <functional>
#include <vector>

class QLabel;

namespace orv {

class TReplayFrame : public QScrollArea {
public:
    explicit TReplayFrame(QWidget* parent = nullptr);
    ~TReplayFrame() override;

    // The panel that holds the labels; it grows with the rows.
    QWidget* Panel() const { return Panel_; }
    // Makes the panel tall enough for everything on it.
    void FitPanel();
    // Scrolls by `pixels` (down when positive), within the scroll range.
    void ScrollBy(int pixels);
    int ScrollPosition() const;
    void SetScrollPosition(int position);
    bool ScrollBarShown() const;

    // The rows, top to bottom, and what pressing one does (the screen reader's "press").
    void SetRows(std::vector<QLabel*> rows, std::function<void(QLabel*)> pressed);
    const std::vector<QLabel*>& Rows() const { return Rows_; }
    // The row the marker stands beside, or -1.
    int CurrentRow() const;
    // The marker has moved: the screen reader learns the new current row.
    void PositionShown();
    void PressRow(int index);

    static constexpr int Increment = 30;

    QLabel* PosLabel;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QWidget* Panel_;
    std::vector<QLabel*> Rows_;
    std::function<void(QLabel*)> Pressed_;
    int ToldRow_ = -1; // the current row as last told
};

} // namespace orv
