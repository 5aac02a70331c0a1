/*
 * Shows how a game has gone, as a chart of the seats' distances after each move and as a table
 * with a row per move, both read from one shared course. While the window is visible a timer looks
 * at the game, and when it differs from the one last asked about, a worker is given it; the answer
 * comes back through the event loop to ShowCourse, which refills the table and settles the
 * selection. Chart and table share Selected_, a move counted from 1, with 0 for none. Return, a
 * double click on a row or a click on the chart passes that move to the caller's jump function.
 */
#include "ui/windows/frmCourse.h"

#include "game/CourseWorker.h"
#include "game/Game.h"
#include "game/Texts.h"
#include "ui/access/BoardAccessible.h"
#include "ui/shared/Guard.h"
#include "ui/shared/Help.h"
#include "ui/shared/Placement.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orv {

namespace {

// How often the window looks whether the game has moved on; a look copies the moves.
constexpr int LookIntervalMs = 200;

QColor ColourOf(uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// The least of 1, 2, 5, 10, 20, 50, ... that splits `range` into at most `most` parts.
int TickStep(int range, int most) {
    // The steps are tried in rising order, so the first that fits is the least: a range of 130 in
    // at most 5 parts fails at 20, which covers 100, and takes 50. For a positive range `most` has
    // to be above 0, or no step would fit.
    for (int scale = 1;; scale *= 10)
        for (const int f : {1, 2, 5})
            if (range <= f * scale * most)
                return f * scale;
}

// The chart, drawn by TCourseForm::PaintChart; a click chooses the move under it.
class TCourseChart final : public QWidget {
public:
    TCourseChart(TCourseForm& form, QWidget* parent) : QWidget(parent), Form_(form) {}
    std::array<uint32_t, 7> Colours{};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        TCourseForm::PaintChart(painter, rect(), Form_.Course(), Colours, Form_.SelectedMove());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        const int32_t move = Form_.MoveAtChartX(static_cast<int>(event->position().x()));
        if (move == 0)
            return;
        Guarded(&Form_, [this, move] {
            Form_.SelectMove(move);
            Form_.JumpToSelected();
        });
    }

private:
    TCourseForm& Form_;
};

} // namespace

TCourseForm::TCourseForm(QWidget& mainWindow, std::function<TCourseSource()> source,
                         std::function<void(int32_t move)> jump)
    : QWidget(nullptr, Qt::Window), MainWindow_(mainWindow), Source_(std::move(source)),
      Jump_(std::move(jump)) {
    setObjectName(QStringLiteral("CourseForm"));
    setWindowTitle(QStringLiteral("Průběh partie"));
    // An open course window does not keep the program running once the main window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(460, 560);
    setMinimumSize(360, 360);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* chart = new TCourseChart(*this, this);
    CourseChart = chart;
    CourseChart->setObjectName(QStringLiteral("CourseChart"));
    CourseChart->setMinimumHeight(220);
    CourseChart->setAccessibleName(QString::fromUtf8(Texts::CourseChartName));
    layout->addWidget(CourseChart, 3);

    CourseTable = new QTableWidget(this);
    CourseTable->setObjectName(QStringLiteral("CourseTable"));
    CourseTable->setAccessibleName(QString::fromUtf8(Texts::CourseTableName));
    CourseTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CourseTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    CourseTable->setSelectionMode(QAbstractItemView::SingleSelection);
    CourseTable->setTabKeyNavigation(false);
    CourseTable->verticalHeader()->setVisible(false);
    CourseTable->setWordWrap(false);
    // The table would take Left, Right, Home and End as steps between cells; the filter gets them
    // first.
    CourseTable->installEventFilter(this);
    layout->addWidget(CourseTable, 2);
    // Up and Down in the table move through the moves as Left and Right do.
    connect(CourseTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Rows count from 0, moves from 1. When SelectMove sets the cell, Selected_ already equals
        // row + 1, so the handler does nothing and the two do not set each other off.
        if (row >= 0 && row + 1 != Selected_) {
            Selected_ = row + 1;
            CourseChart->update();
        }
    });
    connect(CourseTable, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        Guarded(this, [this, row] {
            SelectMove(row + 1);
            JumpToSelected();
        });
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(LookIntervalMs);
    connect(Timer1, &QTimer::timeout, this, GuardedSlot(this, [this] { Timer1Timer(); }));

    // The worker's course reaches the window through its event loop; a course posted to a
    // window already gone is dropped with the window's events.
    Worker_ = std::make_unique<TCourseWorker>(
        [this](std::shared_ptr<const TCourse> course, uint64_t request) {
            // The callback only posts: Course_ and the widgets are touched later, in ShowCourse,
            // on the window's own thread.
            QMetaObject::invokeMethod(
                this,
                [this, course = std::move(course), request]() mutable {
                    ShowCourse(std::move(course), request);
                },
                Qt::QueuedConnection);
        });
    BindHelpKey(this, [] { return HelpContext; });
}

// The worker goes first: once it has ended, nothing more is posted here.
TCourseForm::~TCourseForm() {
    Worker_.reset();
}

// Compares outer rectangles, so the frame's margins are added to the size first. A window 476 wide
// with its frame, beside a main window ending at 1000, would span 1001 to 1476; if the area ends
// at 1279 it goes to the left, provided the left has 476 free.
void TCourseForm::PlaceBeside(const QWidget& main) {
    const QMargins m = FrameMargins(*this);
    PlacedWith_ = m;
    const QRect outer = OuterFrame(main);
    const QRect area = AvailableArea(main);
    const int w = width() + m.left() + m.right(), h = height() + m.top() + m.bottom();
    // Right of the main window (the replay window stands left of it); on the left where the
    // right has no room, and where neither has, moved in from the right.
    QRect beside(outer.right() + 1, outer.top(), w, h);
    if (beside.right() > area.right() && outer.left() - w >= area.left())
        beside.moveLeft(outer.left() - w);
    PlaceFrame(*this, FitInto(beside, area));
}

// The frame's real size may be known only after the window is shown. The first report made while
// it is visible places it again if the margins differ from those reckoned with; later ones change
// nothing, so a window moved by hand stays where it is.
void TCourseForm::FollowFrame() {
    if (!isVisible())
        return;
    if (!FrameReported_ && FrameMargins(*this) != PlacedWith_)
        PlaceBeside(MainWindow_);
    FrameReported_ = true;
}

void TCourseForm::Timer1Timer() {
    const TCourseSource source = Source_();
    if (source.Game == nullptr)
        return;
    if (source.Colours != Colours_) {
        Colours_ = source.Colours;
        static_cast<TCourseChart*>(CourseChart)->Colours = Colours_;
        CourseChart->update();
    }
    // The replay went elsewhere (its own buttons, or a move chosen here): the selection
    // follows it.
    if (source.ReplayPosition != ReplayAt_) {
        // Only a change is acted on, so a move chosen by hand survives the next looks. Positions
        // run one behind moves: 3 selects move 4.
        ReplayAt_ = source.ReplayPosition;
        if (ReplayAt_ && *ReplayAt_ >= 0)
            SelectMove(*ReplayAt_ + 1);
    }
    TCourseGame game = CourseGameOf(*source.Game);
    if (Asked_ && *Asked_ == game)
        return;
    // Stored before the game is moved into the request, since its contents cannot be relied on
    // afterwards; the next look compares against this copy and asks nothing while the game stands
    // still.
    Asked_ = game;
    Requested_ = Worker_->Request(std::move(game));
}

void TCourseForm::ShowCourse(std::shared_ptr<const TCourse> course, uint64_t request) {
    // An answer to an older request that came late changes nothing.
    if (request <= Shown_)
        return;
    // Read before Course_ is replaced, because the old length tells whether the last move was
    // selected. With move 10 of 10 selected, a course of 11 selects 11; with move 4 selected it
    // stays 4, and a course cut to 3 moves selects 3.
    const bool followed = Course_ == nullptr || Selected_ == 0 ||
                          Selected_ == static_cast<int32_t>(Course_->Rows.size());
    const int32_t keep = Selected_;
    Course_ = std::move(course);
    Shown_ = request;
    const auto moves = static_cast<int32_t>(Course_->Rows.size());
    // Comes before any SelectMove, which sets the current cell and needs its row to exist.
    FillTable();
    // The replay's move while a replay runs; else the last move stays selected while the game
    // goes on, and a move chosen before stays chosen.
    if (ReplayAt_ && *ReplayAt_ >= 0)
        SelectMove(*ReplayAt_ + 1);
    else
        SelectMove(followed ? moves : std::min(keep, moves));
    CourseChart->setAccessibleDescription(QString::fromStdString(CourseSummary(*Course_)));
    CourseChart->update();
    // SummaryDue_ is set at each showing, so the summary is spoken once per showing, and only for
    // the latest request, not for an answer already overtaken.
    if (SummaryDue_ && request == Requested_) {
        SummaryDue_ = false;
        LastSummary_ = QString::fromStdString(CourseSummary(*Course_));
        SpeakToScreenReader(*CourseTable, LastSummary_);
    }
}

void TCourseForm::FillTable() {
    const TCourse& course = *Course_;
    QStringList headers = {QString::fromUtf8(Texts::CourseMoveNumber),
                           QString::fromUtf8(Texts::CourseSeat),
                           QString::fromUtf8(Texts::CourseMove)};
    // Only seats in play get a column: seats 1 and 4 make 3 + 2 + 2 = 7 columns. The cells below
    // run through the same list, which keeps them under their headers.
    std::vector<int32_t> seats;
    for (int32_t n = 1; n <= 6; ++n)
        if (course.Seats.Has(n)) {
            seats.push_back(n);
            headers << QString::fromUtf8(Texts::CourseSeatNumber).arg(n);
        }
    headers << QString::fromUtf8(Texts::CourseAfterHint) << QString::fromUtf8(Texts::CourseHint);
    // Changing the row count can move the current cell; without the blocker its signal would alter
    // Selected_ in the middle of filling.
    const QSignalBlocker quiet(CourseTable);
    CourseTable->setColumnCount(static_cast<int>(headers.size()));
    CourseTable->setHorizontalHeaderLabels(headers);
    const auto rows = static_cast<int>(course.Rows.size());
    const int before = CourseTable->rowCount();
    CourseTable->setRowCount(rows);
    auto put = [this](int row, int column, const QString& text) {
        QTableWidgetItem* item = CourseTable->item(row, column);
        if (item == nullptr) {
            CourseTable->setItem(row, column, new QTableWidgetItem(text));
        } else if (item->text() != text) {
            item->setText(text);
        }
    };
    for (int r = 0; r < rows; ++r) {
        const TCourseRow& row = course.Rows[static_cast<std::size_t>(r)];
        put(r, 0, QString::number(row.Move));
        put(r, 1, QString::fromUtf8(Texts::CourseSeatNumber).arg(row.Seat));
        put(r, 2, QString::fromStdString(MoveText(row.Played)));
        int c = 3;
        for (const int32_t n : seats)
            put(r, c++, QString::number(row.Distance[static_cast<std::size_t>(n)]));
        // The hint's alternative beside a person's move; its move where it was much better.
        put(r, c++, row.Hint ? QString::number(row.HintDistance) : QString());
        put(r, c, row.Missed ? QString::fromStdString(HintText(*row.Hint)) : QString());
    }
    // The columns fit their texts (a hint's sentence is the widest); the table scrolls.
    if (rows != before)
        CourseTable->resizeColumnsToContents();
}

void TCourseForm::SelectMove(int32_t move) {
    const int32_t moves = Course_ != nullptr ? static_cast<int32_t>(Course_->Rows.size()) : 0;
    if (moves == 0) {
        Selected_ = 0;
        return;
    }
    // Out-of-range moves are drawn to the ends, so callers may pass Selected_ - 1 or + 1
    // unchecked: at move 1 a step back stays at 1.
    Selected_ = std::clamp(move, 1, moves);
    // The column is kept, so stepping through moves does not jump sideways; -1, for no current
    // cell, becomes 0.
    const int column = std::max(CourseTable->currentColumn(), 0);
    CourseTable->setCurrentCell(Selected_ - 1, column);
    CourseTable->scrollToItem(CourseTable->item(Selected_ - 1, column));
    CourseChart->update();
}

void TCourseForm::JumpToSelected() {
    if (Selected_ > 0 && Jump_)
        Jump_(Selected_);
}

int32_t TCourseForm::MoveAtChartX(int x) const {
    if (Course_ == nullptr || Course_->Rows.empty())
        return 0;
    const QRect plot = PlotArea(CourseChart->rect(), Course_->Seats.Count());
    const auto moves = static_cast<int32_t>(Course_->Rows.size());
    // The inverse of px in PaintChart. With 20 moves on a plot 400 wide from 56, x = 130 gives 74
    // * 20 / 400 = 3.7, hence move 4; x = 60 gives 0.2, which rounds to the start position and so
    // to no move.
    const double at = (x - plot.left()) * static_cast<double>(moves) / plot.width();
    const auto move = static_cast<int32_t>(std::lround(at));
    return move >= 1 && move <= moves ? move : 0;
}

// The row count is rounded up: were LegendColumns 3, 4 seats would give (4 + 2) / 3 = 2 rows. No
// seats still reserve one.
QRect TCourseForm::PlotArea(const QRect& area, int seats) {
    // Room for the legend above (a row for every LegendColumns seats), the move numbers and
    // the axis title below, the distances and the turned axis title on the left.
    const int rows = std::max(1, (seats + LegendColumns - 1) / LegendColumns);
    return area.adjusted(56, 34 + (rows - 1) * LegendRowHeight, -16, -44);
}

// Works from its arguments alone, so it can paint on another device than the chart; the outer save
// and restore return the painter as it was given.
void TCourseForm::PaintChart(QPainter& painter, const QRect& area, const TCourse* course,
                             const std::array<uint32_t, 7>& colours, int32_t selected) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect plot = PlotArea(area, course != nullptr ? course->Seats.Count() : 1);
    const QFontMetrics metrics = painter.fontMetrics();
    if (course == nullptr || plot.width() < 10 || plot.height() < 10) {
        painter.setPen(Qt::darkGray);
        painter.drawText(area, Qt::AlignCenter, QString::fromUtf8(Texts::CourseComputing));
        painter.restore();
        return;
    }
    const auto moves = static_cast<int32_t>(course->Rows.size());
    // Starts at 1 because py divides by it, even if all distances are 0; xRange below has the same
    // floor for a course without moves.
    int32_t top = 1;
    for (int32_t n = 1; n <= 6; ++n)
        top = std::max(top, course->StartDistance[static_cast<std::size_t>(n)]);
    for (const TCourseRow& row : course->Rows)
        for (int32_t n = 1; n <= 6; ++n)
            top = std::max(top, row.Distance[static_cast<std::size_t>(n)]);
    const int yStep = TickStep(top, std::max(2, plot.height() / 30));
    // Rounded up to a whole step, so that the highest grid line meets the plot's top: 37 on a plot
    // 240 high allows 8 parts, takes step 5 and becomes 40.
    top = (top + yStep - 1) / yStep * yStep;
    const int xRange = std::max(moves, 1);
    const int xStep = TickStep(xRange, std::max(2, plot.width() / 60));
    auto px = [&](double move) { return plot.left() + move * plot.width() / xRange; };
    auto py = [&](double d) { return plot.bottom() - d * plot.height() / top; };

    // 1. The grid and the axes with their numbers and titles.
    QPen grid(QColor(0xE0, 0xE0, 0xE0));
    grid.setWidthF(1.0);
    grid.setCosmetic(true);
    painter.setPen(grid);
    for (int d = 0; d <= top; d += yStep)
        painter.drawLine(QPointF(plot.left(), py(d)), QPointF(plot.right(), py(d)));
    for (int m = 0; m <= xRange; m += xStep)
        painter.drawLine(QPointF(px(m), plot.top()), QPointF(px(m), plot.bottom()));
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    for (int d = 0; d <= top; d += yStep) {
        const QRectF label(area.left(), py(d) - metrics.height() / 2.0,
                           plot.left() - 6 - area.left(), metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(d));
    }
    for (int m = 0; m <= xRange; m += xStep) {
        const QRectF label(px(m) - 30, plot.bottom() + 4, 60, metrics.height());
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, QString::number(m));
    }
    painter.drawText(
        QRectF(plot.left(), plot.bottom() + 6 + metrics.height(), plot.width(), metrics.height()),
        Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(Texts::CourseMove));
    painter.save();
    // The origin moves to the title's centre before the turn, so that the text turns about itself;
    // its rectangle is then as wide as the plot is high.
    painter.translate(area.left() + metrics.height() / 2.0 + 2, plot.center().y());
    painter.rotate(-90);
    painter.drawText(
        QRectF(-plot.height() / 2.0, -metrics.height() / 2.0, plot.height(), metrics.height()),
        Qt::AlignCenter, QString::fromUtf8(Texts::CourseDistanceAxis));
    painter.restore();

    // 2. The selected move.
    if (selected >= 1 && selected <= moves) {
        QPen mark(QColor(0x60, 0x60, 0x60), 1.0, Qt::DashLine);
        painter.setPen(mark);
        painter.drawLine(QPointF(px(selected), plot.top()), QPointF(px(selected), plot.bottom()));
    }

    // 3. A line per seat, a dot on each of its own moves, a ring on each move the hint would
    // have bettered.
    const double dot = std::clamp(plot.width() / (4.0 * xRange), 1.5, 3.5);
    // The margin of 6 leaves whole the rings on the edge, which reach 5 pixels plus half their 1.5
    // pen, 5.75 in all.
    painter.setClipRect(plot.adjusted(-6, -6, 6, 6));
    for (int32_t n = 1; n <= 6; ++n) {
        if (!course->Seats.Has(n))
            continue;
        const QColor colour = ColourOf(colours[static_cast<std::size_t>(n)]);
        QPainterPath path;
        // The path starts at move 0 with the starting distance, so move k comes from Rows[k - 1];
        // a row holds the distances of all seats, so a seat's line has a point for the others'
        // moves too.
        path.moveTo(px(0), py(course->StartDistance[static_cast<std::size_t>(n)]));
        for (int32_t k = 1; k <= moves; ++k)
            path.lineTo(px(k), py(course->Rows[static_cast<std::size_t>(k - 1)]
                                      .Distance[static_cast<std::size_t>(n)]));
        QPen line(colour, 2.0);
        line.setJoinStyle(Qt::RoundJoin);
        painter.setPen(line);
        // Without this the brush left from the previous seat's dots would fill the path's area.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour.darker(130));
        // Dots shrink as moves crowd: 50 moves on 400 pixels give 400 / (4 * 50) = 2.0, held
        // between 1.5 and 3.5.
        for (const TCourseRow& row : course->Rows)
            if (row.Seat == n)
                painter.drawEllipse(
                    QPointF(px(row.Move), py(row.Distance[static_cast<std::size_t>(n)])), dot, dot);
        // A ring round a move that the hint would have bettered, and a dotted line down to
        // where the hint's move would have left the seat, marked with a small open square.
        for (const TCourseRow& row : course->Rows) {
            if (row.Seat != n || !row.Missed)
                continue;
            const QPointF played(px(row.Move), py(row.Distance[static_cast<std::size_t>(n)]));
            const QPointF hint(px(row.Move), py(row.HintDistance));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colour.darker(150), 1.0, Qt::DotLine));
            painter.drawLine(played + QPointF(0, 5.0), hint);
            painter.setPen(QPen(colour.darker(150), 1.5));
            painter.drawRect(QRectF(hint - QPointF(3.0, 3.0), QSizeF(6.0, 6.0)));
            painter.setPen(QPen(Qt::black, 1.5));
            painter.drawEllipse(played, 5.0, 5.0);
        }
    }
    // The legend lies above the plot, where the clip would cut it off.
    painter.setClipping(false);

    // 4. The legend above the plot, LegendColumns seats a row.
    const double column =
        23 + metrics.horizontalAdvance(QString::fromUtf8(Texts::CourseSeatNumber).arg(6)) + 14;
    // Counts the seats in play, so absent ones leave no gap: with seats 1, 3 and 5 and two
    // columns, seat 5 is entry 2 and opens the second row.
    int entry = 0;
    for (int32_t n = 1; n <= 6; ++n) {
        if (!course->Seats.Has(n))
            continue;
        const double x = plot.left() + (entry % LegendColumns) * column;
        const double y =
            area.top() + 6 + metrics.height() / 2.0 + (entry / LegendColumns) * LegendRowHeight;
        ++entry;
        const QColor colour = ColourOf(colours[static_cast<std::size_t>(n)]);
        painter.setPen(QPen(colour, 3.0));
        painter.drawLine(QPointF(x, y), QPointF(x + 18, y));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 23, y + metrics.ascent() / 2.0 - 1),
                         QString::fromUtf8(Texts::CourseSeatNumber).arg(n));
    }
    painter.restore();
}

void TCourseForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!Placed_)
        PlaceBeside(MainWindow_);
    Placed_ = true;
    SummaryDue_ = true;
    Timer1->start();
    // Looks at once instead of after the first interval, and brings Requested_ up to date: if the
    // game has changed, Shown_ lags behind it and the summary waits for ShowCourse.
    Timer1Timer();
    // A course already there for the game as it stands is said at once.
    if (Course_ != nullptr && Shown_ == Requested_) {
        SummaryDue_ = false;
        LastSummary_ = QString::fromStdString(CourseSummary(*Course_));
        SpeakToScreenReader(*CourseTable, LastSummary_);
    }
    // The move keys work through the table's event filter, so the table needs the focus.
    CourseTable->setFocus();
}

void TCourseForm::hideEvent(QHideEvent* event) {
    Timer1->stop();
    QWidget::hideEvent(event);
}

bool TCourseForm::event(QEvent* event) {
    if (event->type() == FrameExtentsChanged())
        FollowFrame();
    return QWidget::event(event);
}

bool TCourseForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CourseTable && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's arrows and Enter carry KeypadModifier and count as plain; with Ctrl, Shift
        // or Alt the key is left to the table.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return QWidget::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Left:
            Guarded(this, [this] { SelectMove(Selected_ - 1); });
            return true;
        case Qt::Key_Right:
            Guarded(this, [this] { SelectMove(Selected_ + 1); });
            return true;
        case Qt::Key_Home:
            Guarded(this, [this] { SelectMove(1); });
            return true;
        case Qt::Key_End:
            Guarded(this, [this] {
                SelectMove(Course_ != nullptr ? static_cast<int32_t>(Course_->Rows.size()) : 0);
            });
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Guarded(this, [this] { JumpToSelected(); });
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
