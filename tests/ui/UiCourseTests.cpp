// The course window: its menu item, the course following the game, the chart at both scales,
// and a chosen move taking a replay there or told in the status text.

#include "tests/ui/UiFixture.h"

#include "game/Replay.h"
#include "ui/shared/Help.h"
#include "ui/windows/frameReplay.h"
#include "ui/windows/frmCourse.h"
#include "ui/windows/frmReplay.h"

#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QThread>

#include <functional>

namespace orv::test {
namespace {

class TCourseTest : public TUiTest {
protected:
    TCourseForm* Course() const { return Form->CourseForm(); }
    QTableWidget* Table() const {
        return Course()->findChild<QTableWidget*>(QStringLiteral("CourseTable"));
    }
    QWidget* Chart() const { return Course()->findChild<QWidget*>(QStringLiteral("CourseChart")); }

    // Lets the window look at the game and waits for the worker's course of what it saw.
    ::testing::AssertionResult CourseArrives(std::size_t rows) const {
        Course()->Timer1Timer();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QCoreApplication::processEvents();
            if (Course()->Course() != nullptr &&
                Course()->ShownRequest() == Course()->LastRequest())
                break;
            QThread::msleep(2);
        }
        if (Course()->Course() == nullptr || Course()->ShownRequest() != Course()->LastRequest())
            return ::testing::AssertionFailure() << "no course came";
        if (Course()->Course()->Rows.size() != rows)
            return ::testing::AssertionFailure() << Course()->Course()->Rows.size() << " rows";
        return ::testing::AssertionSuccess();
    }

    // The hint's move for the person to move.
    void PlayHint() {
        Form->Game()->SetHint(true);
        ASSERT_TRUE(Form->Game()->HintMove().has_value());
        const TMove hint = *Form->Game()->HintMove();
        ClickHole(hint.To->X, hint.To->Y);
    }

    void Key(int key) const {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(Table(), &press);
    }
};

TEST_F(TCourseTest, TheItemFollowsTheReplayItemOnceTheGameHasAMove) {
    const QList<QAction*> items = Window().HraMenu()->actions();
    const auto at = items.indexOf(Window().HraPrubeh());
    ASSERT_GE(at, 1);
    EXPECT_EQ(items[at - 1], Window().HraPrehrat());
    EXPECT_EQ(Window().HraPrubeh()->text(), QStringLiteral("P&růběh partie"));
    EXPECT_EQ(Window().HraPrubeh()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    // Its access key is no other item's of the menu.
    for (QAction* a : items) {
        if (a != Window().HraPrubeh() && !a->isSeparator()) {
            EXPECT_FALSE(a->text().contains(QStringLiteral("&r"), Qt::CaseInsensitive))
                << a->text().toStdString();
        }
    }
    EXPECT_FALSE(Window().HraPrubeh()->isEnabled());
    StartNewGame(2);
    EXPECT_FALSE(Window().HraPrubeh()->isEnabled());
    Form->HraPrubehClick(); // refused without a move
    EXPECT_EQ(Course(), nullptr);
    PlayHint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Window().HraPrubeh()->isEnabled());
}

TEST_F(TCourseTest, FollowsTheGameAndTellsAChosenMove) {
    StartNewGame(2);
    for (int i = 0; i < 3; ++i)
        PlayHint();
    Form->HraPrubehClick();
    ASSERT_NE(Course(), nullptr);
    EXPECT_TRUE(Course()->isVisible());
    EXPECT_EQ(Course()->windowTitle(), QStringLiteral("Průběh partie"));
    ASSERT_TRUE(CourseArrives(3));
    EXPECT_EQ(Course()->Course()->StartDistance[1], 120);
    EXPECT_EQ(Course()->SelectedMove(), 3);

    // The table: a row per move, the seat's columns in seat order.
    ASSERT_EQ(Table()->rowCount(), 3);
    ASSERT_EQ(Table()->columnCount(), 7);
    EXPECT_EQ(Table()->horizontalHeaderItem(3)->text(), QStringLiteral("Hráč č. 1"));
    EXPECT_EQ(Table()->horizontalHeaderItem(4)->text(), QStringLiteral("Hráč č. 4"));
    const TMoves history = Form->Game()->HistoryCopy();
    const TMove& second = history.Items(1);
    EXPECT_EQ(Table()->item(1, 1)->text(), QStringLiteral("Hráč č. 4"));
    EXPECT_EQ(Table()->item(1, 2)->text(), QStringLiteral("z (%1,%2) na (%3,%4)")
                                               .arg(second.From->X)
                                               .arg(second.From->Y)
                                               .arg(second.To->X)
                                               .arg(second.To->Y));

    // A new move adds its row, and the last move stays selected.
    PlayHint();
    ASSERT_TRUE(CourseArrives(4));
    EXPECT_EQ(Table()->rowCount(), 4);
    EXPECT_EQ(Course()->SelectedMove(), 4);

    // Left and Right step, Home goes to the first move; Enter tells the move in the status text.
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(Course()->SelectedMove(), 2);
    EXPECT_EQ(Table()->currentRow(), 1);
    Key(Qt::Key_Right);
    Key(Qt::Key_Home);
    EXPECT_EQ(Course()->SelectedMove(), 1);
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    EXPECT_EQ(Window().StatusPanel1()->text(),
              QStringLiteral("Tah č. 2: hráč č. 4 ") + Table()->item(1, 2)->text() + ".");
    // The game itself is as it was.
    EXPECT_EQ(Form->Game()->HistoryCount(), 4);
}

TEST_F(TCourseTest, F1OpensItsTopicLinkedFromTheContents) {
    StartNewGame(2);
    PlayHint();
    Form->HraPrubehClick();
    ASSERT_NE(Course(), nullptr);
    auto* key = Course()->findChild<QShortcut*>(QStringLiteral("HelpKey"));
    ASSERT_NE(key, nullptr);
    emit key->activated();
    THelpViewer* viewer = CurrentHelpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->CurrentAnchor(), QStringLiteral("kontext11"));
    const QString topic = viewer->Browser()->toPlainText();
    EXPECT_TRUE(topic.contains(QStringLiteral("Skoky se nepočítají"))) << topic.toStdString();
    EXPECT_TRUE(topic.contains(QStringLiteral("Přechod na tah")));
    Form->NapovedaObsahClick();
    EXPECT_TRUE(viewer->Browser()->toHtml().contains(QStringLiteral("kontext11")));
    EXPECT_TRUE(Fake.Texts(QStringLiteral("error")).empty());
}

TEST_F(TCourseTest, AChosenMoveTakesTheReplayThere) {
    Randomize(20240607);
    StartNewGame(2);
    PlayToEndWithHints();
    const int moves = Form->Game()->HistoryCount();
    Form->HraPrehratClick();
    TReplayForm* replay = Window().ReplayForm();
    ASSERT_NE(replay, nullptr);
    Form->HraPrubehClick();
    ASSERT_NE(Course(), nullptr);
    ASSERT_TRUE(CourseArrives(static_cast<std::size_t>(moves)));
    EXPECT_EQ(Course()->Course()->Winner, Form->PlayedGame()->CurrentSeat());
    auto& shown = static_cast<TReplay&>(*Form->Game());
    const auto* marker = replay->findChild<QLabel*>(QStringLiteral("PosLabel"));
    ASSERT_NE(marker, nullptr);

    // Enter on move 5: the replay stands after it, its marker beside it, as a click on its row.
    Course()->SelectMove(5);
    Key(Qt::Key_Enter);
    EXPECT_EQ(shown.Position(), 4);
    EXPECT_EQ(marker->y(), replay->MoveLabels()[5]->y() - 1);

    // A click on the point of move 7 (its place on the move axis).
    const QRect plot = TCourseForm::PlotArea(Chart()->rect(), 2);
    const int x = plot.left() + static_cast<int>(7.0 * plot.width() / moves + 0.5);
    QTest::mouseClick(Chart(), Qt::LeftButton, Qt::NoModifier, QPoint(x, plot.center().y()));
    EXPECT_EQ(Course()->SelectedMove(), 7);
    EXPECT_EQ(shown.Position(), 6);
    // The replay's own steps move the selection along.
    replay->DalsiButtonClick();
    replay->DalsiButtonClick();
    Course()->Timer1Timer();
    EXPECT_EQ(Course()->SelectedMove(), 9);
    // Left of the first move's point there is none.
    QTest::mouseClick(Chart(), Qt::LeftButton, Qt::NoModifier, QPoint(plot.left() - 20, 50));
    EXPECT_EQ(shown.Position(), 8);
}

TEST(TCourseChart, DrawsTheLinesInTheSeatsColoursAtBothScales) {
    TCourse course;
    course.Seats.Add(1);
    course.Seats.Add(4);
    course.StartDistance = {0, 120, 0, 0, 120, 0, 0};
    for (int32_t k = 1; k <= 10; ++k) {
        TCourseRow row;
        row.Move = k;
        row.Seat = k % 2 == 1 ? 1 : 4;
        row.Distance = {0, 120 - 6 * ((k + 1) / 2), 0, 0, 120 - 3 * (k / 2), 0, 0};
        course.Rows.push_back(row);
    }
    const std::array<uint32_t, 7> colours = {0, 0xCC0000, 0, 0, 0x0000CC, 0, 0};
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QRect area(0, 0, 400, 300);
        QImage image((area.size() * scale), QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            TCourseForm::PaintChart(painter, area, &course, colours, 0);
        }
        // Halfway between moves 3 and 4, in device pixels: both lines in their colours, seat
        // 1's (108 steps) below seat 4's (117), as the axis grows upwards.
        const QRect plot = TCourseForm::PlotArea(area, 2);
        const int x = static_cast<int>((plot.left() + 3.5 * plot.width() / 10.0) * scale);
        int red = -1, blue = -1;
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                red = y;
            if (c.blue() > 150 && c.green() < 100 && c.red() < 100)
                blue = y;
        }
        ASSERT_GE(red, 0);
        ASSERT_GE(blue, 0);
        EXPECT_GT(red, blue);
    }
}

// The legend of six seats ran off the chart's right edge in a single row.
TEST(TCourseChart, TheLegendOfSixSeatsStaysAboveThePlot) {
    TCourse course;
    for (int32_t n = 1; n <= 6; ++n) {
        course.Seats.Add(n);
        course.StartDistance[static_cast<std::size_t>(n)] = 120;
    }
    const std::array<uint32_t, 7> colours = {0,        0x808080, 0x808080, 0x808080,
                                             0x808080, 0x808080, 0x00CC00};
    const QRect area(0, 0, 400, 300);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TCourseForm::PaintChart(painter, area, &course, colours, 0);
    }
    const QRect plot = TCourseForm::PlotArea(area, 6);
    bool found = false;
    for (int y = 0; y < plot.top() - 2 && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x) {
            const QColor c = image.pixelColor(x, y);
            found = c.green() > 150 && c.red() < 100 && c.blue() < 100;
        }
    EXPECT_TRUE(found) << "no legend entry of seat 6";
}

} // namespace
} // namespace orv::test
