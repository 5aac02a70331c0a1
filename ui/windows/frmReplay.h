#pragma once
// The replay window: the move list of the replayed game with the position marker, single steps,
// jumps to a clicked move, and automatic play at three speeds. It drives a replay controller that
// its owner keeps alive for the window's whole life, and stands beside the owner's main window.
// Closing it only reports that it closed; the owner then ends the replay. Window thread only.

#include "game/BoardState.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace orv {

class TReplay;
class TReplayFrame;

class TReplayForm : public QWidget {
public:
    // Steps through `replay` beside `mainWindow`; `closed` runs when the window has been closed;
    // `shownMove` tells the move the replay's board shows last (for the screen reader).
    // FormCreate runs here.
    TReplayForm(TReplay& replay, QWidget& mainWindow, std::function<void()> closed,
                std::function<TShownMove()> shownMove = {});
    ~TReplayForm() override;

    // Flush left of `main`, with its top and its outer height, by the outer frames; moved into
    // the available desktop area where it would stick out of it (Placement.h, FitInto). Runs
    // when the window first shows and once more when the window manager first reports this
    // window's frame with other extents; never after, so the person's place and height stay.
    void PlaceBeside(const QWidget& main);

    void DalsiButtonClick();
    void ZpetButtonClick();
    void ZacatekButtonClick();
    void PrehratButtonClick();
    void ZavritButtonClick();
    // Serves all three speed buttons, Rychlost1RB to Rychlost3RB: `sender` is the one chosen.
    void Rychlost1RBClick(QRadioButton* sender);
    void Timer1Timer();
    void LabelClick(QObject* sender);
    // A wheel turn over the window: positive away from the user.
    void MouseWheelHandler(int delta);

    // The move labels, top to bottom ("Začátek hry" first).
    const std::vector<QLabel*>& MoveLabels() const { return MoveLabels_; }
    // What the screen reader hears of the position shown: "Tah 12: hráč č. 4 táhl z ...".
    QString PositionText() const;
    // The words last given to the screen reader (for tests).
    const QString& LastSaid() const { return LastSaid_; }

    static constexpr int HelpContext = 8;
    static constexpr int OuterWidth = 240;
    static constexpr int MinimumOuterHeight = 360;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormResize();
    void FillReplayList();
    // Keeps the outer width at 240 and the outer height at least 360 with the frame `margins`.
    void ApplySizeLimits(const QMargins& margins);
    // The window manager reported this window's frame extents.
    void FollowFrame();
    int Pitch() const; // the height of Label1 plus 3
    // The marker has moved: the list and the screen reader learn the position.
    void PositionShown();
    void Say(const QString& text);

    // Components, named as their objects.
    TReplayFrame* ReplayFrame1;
    QPushButton* ZavritButton;
    QPushButton* DalsiButton;
    QPushButton* ZpetButton;
    QPushButton* PrehratButton;
    QRadioButton* Rychlost1RB;
    QRadioButton* Rychlost2RB;
    QRadioButton* Rychlost3RB;
    QPushButton* ZacatekButton;
    QLabel* Label1;
    QLabel* Label2;
    QTimer* Timer1;

    TReplay& Replay_;
    QWidget& MainWindow_;
    const std::function<void()> Closed_;
    const std::function<TShownMove()> ShownMove_;
    QString LastSaid_;
    std::vector<QLabel*> MoveLabels_;
    QMargins PlacedWith_;        // the frame extents of the last placement
    bool Placed_ = false;        // placed at the first showing
    bool FrameReported_ = false; // the window manager has reported this window's frame
};

} // namespace orv
