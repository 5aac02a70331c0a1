#pragma once
// The window "Průběh partie": for every seat of the played game a line of its distance to the
// goal after each move (game/Course.h), in the seat's colour, with marks on the seat's own
// moves and rings on a person's moves that the hint would have bettered by 3 steps or more;
// below it the same as a table, a row per move, which is what a screen reader reads. It
// follows the game while it is open: the course is computed anew on a worker of its own
// (game/CourseWorker.h) whenever the moves have changed, and shown when it is ready.
// Choosing a move (a click on its point, or Enter on its row; Left and Right step) hands its
// number to the owner, which moves a running replay there or tells the move; a replay's own
// steps move the selection along.
//
// Threads: window thread only, but for the worker, which posts each course here.

#include "game/Course.h"

#include <QMargins>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QTableWidget;
class QTimer;

namespace orv {

class TGame;
class TCourseWorker;

// What the window shows the course of, asked at each look: the played game (null: none) and
// the colours of seats 1..6 as 0xRRGGBB.
struct TCourseSource {
    const TGame* Game = nullptr;
    std::array<uint32_t, 7> Colours{};
    // While a replay of it runs: the move the replay stands after (-1 at the start).
    std::optional<int32_t> ReplayPosition;
};

class TCourseForm : public QWidget {
public:
    // `source` is asked on the window thread only; `jump(move)` gets the chosen move's number
    // (1 for the first move of the game).
    TCourseForm(QWidget& mainWindow, std::function<TCourseSource()> source,
                std::function<void(int32_t move)> jump);
    ~TCourseForm() override;

    // Flush right of `main`, with its top, by the outer frames; moved into the available
    // desktop area where it would stick out (Placement.h). At the first showing and once more
    // at the window manager's first report of this window's frame.
    void PlaceBeside(const QWidget& main);

    // Looks at the game now; a changed list of moves asks the worker for its course.
    void Timer1Timer();
    // The move under the chart's pixel (x in the chart's coordinates); 0 for none.
    int32_t MoveAtChartX(int x) const;
    // Selects move `move` (1..moves) in the table and the chart.
    void SelectMove(int32_t move);
    // Hands the selected move to the owner.
    void JumpToSelected();

    // The course shown (null until the first one is ready), the selected move (0: none), and
    // the request whose course is shown (for tests).
    const TCourse* Course() const { return Course_.get(); }
    int32_t SelectedMove() const { return Selected_; }
    uint64_t ShownRequest() const { return Shown_; }
    uint64_t LastRequest() const { return Requested_; }
    // The summary spoken when the window opened, once its course was there.
    const QString& LastSummary() const { return LastSummary_; }

    // Draws the chart of `course` into `area`, at whatever scale `painter`'s device has.
    static void PaintChart(QPainter& painter, const QRect& area, const TCourse* course,
                           const std::array<uint32_t, 7>& colours, int32_t selected);
    // The plot area of a chart of `seats` seats drawn into `area`.
    static QRect PlotArea(const QRect& area, int seats);
    static constexpr int LegendColumns = 3;
    static constexpr int LegendRowHeight = 18;

    static constexpr int HelpContext = 11;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCourse(std::shared_ptr<const TCourse> course, uint64_t request);
    void FillTable();
    void FollowFrame();

    QWidget& MainWindow_;
    const std::function<TCourseSource()> Source_;
    const std::function<void(int32_t)> Jump_;

    // Components, named as their objects.
    QWidget* CourseChart;
    QTableWidget* CourseTable;
    QTimer* Timer1;

    std::unique_ptr<TCourseWorker> Worker_;
    std::optional<TCourseGame> Asked_; // the game of the last request
    std::shared_ptr<const TCourse> Course_;
    std::array<uint32_t, 7> Colours_{};
    std::optional<int32_t> ReplayAt_; // the replay's position at the last look
    uint64_t Requested_ = 0;
    uint64_t Shown_ = 0;
    int32_t Selected_ = 0;
    bool SummaryDue_ = false; // the window opened: the summary is said once a course is there
    QString LastSummary_;
    QMargins PlacedWith_;
    bool Placed_ = false;
    bool FrameReported_ = false;
};

} // namespace orv
