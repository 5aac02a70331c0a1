// The replay window: opening beside the main window, the marker, steps, jumps, play and stop,
// the size limits, and the way back to the played game.

#include "tests/ui/UiFixture.h"

#include "game/Replay.h"
#include "ui/shared/Placement.h"
#include "ui/windows/frameReplay.h"
#include "ui/windows/frmReplay.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace orv::test {
namespace {

class TReplayTest : public TUiTest {
protected:
    void SetUp() override {
        TUiTest::SetUp();
        Randomize(20240607);
        StartNewGame(2);
        PlayToEndWithHints();
        Played = Form->Game();
        PlayedMoves = Played->HistoryCount();
        Form->HraPrehratClick();
        ASSERT_NE(Window().ReplayForm(), nullptr);
        R = Window().ReplayForm();
    }

    TReplay& Replay() const { return static_cast<TReplay&>(*Form->Game()); }
    // The replay window's components, by their object names.
    TReplayFormProbe ReplayWindow() const { return TReplayFormProbe(*R); }

    // The marker stands 1 pixel above the row of the current position.
    void ExpectMarkerAtPosition() const {
        const int row = Replay().Position() + 1;
        ASSERT_LT(row, static_cast<int>(R->MoveLabels().size()));
        EXPECT_EQ(ReplayWindow().PosLabel()->y(),
                  R->MoveLabels()[static_cast<std::size_t>(row)]->y() - 1)
            << "position " << Replay().Position();
    }

    const TGame* Played = nullptr;
    int PlayedMoves = 0;
    TReplayForm* R = nullptr;
};

TEST_F(TReplayTest, OpensBesideTheMainWindowAtTheStartStopped) {
    EXPECT_TRUE(Form->ReplayRunning());
    EXPECT_EQ(Form->PlayedGame(), Played);
    EXPECT_EQ(Form->HelpContext(), 8);
    EXPECT_EQ(R->windowTitle(), QStringLiteral("Přehrávání partie"));
    // Flush left of the main window with its top and outer height; moved into the screen where
    // there is no room beside it (the offscreen screen is 800 pixels wide: the pair does not
    // fit side by side, so here it stands at the screen's left edge).
    const QRect main = Form->frameGeometry();
    const QRect beside(main.left() - TReplayForm::OuterWidth, main.top(), TReplayForm::OuterWidth,
                       main.height());
    EXPECT_EQ(R->frameGeometry(), QRect(FitInto(beside, AvailableArea(*Form)), beside.size()));
    EXPECT_EQ(ReplayWindow().Timer1()->interval(), 800);
    EXPECT_FALSE(ReplayWindow().Timer1()->isActive());
    EXPECT_TRUE(ReplayWindow().Rychlost2RB()->isChecked());
    EXPECT_EQ(ReplayWindow().PrehratButton()->text(), QStringLiteral("Přehrát"));
    ASSERT_EQ(static_cast<int>(R->MoveLabels().size()), PlayedMoves + 1);
    EXPECT_EQ(R->MoveLabels().front()->text(), QStringLiteral("Začátek hry"));
    EXPECT_EQ(R->MoveLabels().front()->property("Tag").toInt(), -1);
    EXPECT_EQ(ReplayWindow().PosLabel()->y(), 2);
    ExpectMarkerAtPosition();
    // No game command while the replay is shown; loading stays.
    EXPECT_TRUE(Window().HraNahrat()->isEnabled());
    for (QAction* a : {Window().HraUlozit(), Window().MoznostiZpet(), Window().MoznostiOpakovat(),
                       Window().MoznostiNejlepsiTah(), Window().HraPrehrat()})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(TReplayTest, ButtonAndLabelTextsAndSpeedTags) {
    const std::pair<const char*, const char*> texts[] = {
        {"ZavritButton", "Zavřít"},      {"DalsiButton", "Další tah"}, {"ZpetButton", "Zpět"},
        {"ZacatekButton", "Na začátek"}, {"Rychlost1RB", "nízká"},     {"Rychlost2RB", "střední"},
        {"Rychlost3RB", "vysoká"},
    };
    for (const auto& [name, text] : texts) {
        const auto* b = R->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(ReplayWindow().Label1()->text(), QStringLiteral("Historie tahů:"));
    EXPECT_EQ(ReplayWindow().Label2()->text(), QStringLiteral("Rychlost:"));
    EXPECT_EQ(ReplayWindow().PosLabel()->text(), QStringLiteral(">"));
    EXPECT_EQ(ReplayWindow().Rychlost1RB()->property("Tag").toInt(), 1500);
    EXPECT_EQ(ReplayWindow().Rychlost2RB()->property("Tag").toInt(), 800);
    EXPECT_EQ(ReplayWindow().Rychlost3RB()->property("Tag").toInt(), 350);
}

TEST_F(TReplayTest, TheMarkerFollowsStepsAndClicks) {
    ReplayWindow().ZpetButton()->click(); // at the start: nothing
    EXPECT_EQ(Replay().Position(), -1);
    ExpectMarkerAtPosition();
    for (int i = 0; i < 5; ++i)
        ReplayWindow().DalsiButton()->click();
    ReplayWindow().ZpetButton()->click();
    EXPECT_EQ(Replay().Position(), 3);
    ExpectMarkerAtPosition();
    EXPECT_GT(ReplayWindow().ReplayFrame1()->ScrollPosition(), 0);

    const int k = PlayedMoves / 2;
    R->LabelClick(R->MoveLabels()[static_cast<std::size_t>(k + 1)]);
    EXPECT_EQ(Replay().Position(), k);
    ExpectMarkerAtPosition();
    ReplayWindow().DalsiButton()->click();
    ExpectMarkerAtPosition();
    R->LabelClick(R->MoveLabels().front());
    EXPECT_EQ(Replay().Position(), -1);
    ExpectMarkerAtPosition();
}

TEST_F(TReplayTest, PlayStopsByItselfAtTheEnd) {
    R->LabelClick(R->MoveLabels()[static_cast<std::size_t>(PlayedMoves - 1)]);
    ReplayWindow().PrehratButton()->click();
    EXPECT_TRUE(ReplayWindow().Timer1()->isActive());
    EXPECT_EQ(ReplayWindow().PrehratButton()->text(), QStringLiteral("Zastavit"));
    ReplayWindow().Rychlost3RB()->click(); // takes effect while playing
    EXPECT_EQ(ReplayWindow().Timer1()->interval(), 350);
    R->Timer1Timer(); // the last move
    EXPECT_EQ(Replay().Position(), PlayedMoves - 1);
    EXPECT_TRUE(ReplayWindow().Timer1()->isActive());
    R->Timer1Timer(); // past the end
    EXPECT_FALSE(ReplayWindow().Timer1()->isActive());
    EXPECT_EQ(ReplayWindow().PrehratButton()->text(), QStringLiteral("Přehrát"));
    ExpectMarkerAtPosition();
    // Stopped, "Další tah" at the end does nothing.
    ReplayWindow().DalsiButton()->click();
    EXPECT_EQ(Replay().Position(), PlayedMoves - 1);
    EXPECT_FALSE(ReplayWindow().Timer1()->isActive());
}

TEST_F(TReplayTest, ToTheStartWhilePlayingGoesOnFromTheStart) {
    ReplayWindow().PrehratButton()->click();
    for (int i = 0; i < 12; ++i)
        R->Timer1Timer();
    ASSERT_GT(ReplayWindow().ReplayFrame1()->ScrollPosition(), 0);
    ReplayWindow().ZacatekButton()->click();
    EXPECT_EQ(Replay().Position(), -1);
    EXPECT_EQ(ReplayWindow().ReplayFrame1()->ScrollPosition(), 0);
    ExpectMarkerAtPosition();
    EXPECT_TRUE(ReplayWindow().Timer1()->isActive());
    R->Timer1Timer();
    EXPECT_EQ(Replay().Position(), 0);
    ExpectMarkerAtPosition();
}

TEST_F(TReplayTest, TheWheelScrollsTheListByItsIncrement) {
    ASSERT_TRUE(ReplayWindow().ReplayFrame1()->ScrollBarShown());
    R->MouseWheelHandler(-120);
    EXPECT_EQ(ReplayWindow().ReplayFrame1()->ScrollPosition(), 30);
    R->MouseWheelHandler(-120);
    R->MouseWheelHandler(120);
    EXPECT_EQ(ReplayWindow().ReplayFrame1()->ScrollPosition(), 30);
    R->MouseWheelHandler(120);
    R->MouseWheelHandler(120);
    EXPECT_EQ(ReplayWindow().ReplayFrame1()->ScrollPosition(), 0);
}

TEST_F(TReplayTest, TheWidthIsHeldAndTheHeightHasAFloor) {
    R->resize(400, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(R->frameGeometry().width(), TReplayForm::OuterWidth);
    EXPECT_EQ(R->frameGeometry().height(), TReplayForm::MinimumOuterHeight);
    R->resize(100, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(R->frameGeometry().width(), TReplayForm::OuterWidth);
    // The close button stays 8 pixels above the bottom, the list ends level with it.
    const QRect button = ReplayWindow().ZavritButton()->geometry();
    EXPECT_EQ(button.top() + button.height(), R->height() - 8);
    const QRect list = ReplayWindow().ReplayFrame1()->geometry();
    EXPECT_EQ(list.top() + list.height(), button.top() + button.height());
}

TEST_F(TReplayTest, ClosingGivesThePlayedGameBack) {
    // "Zavřít", and Escape wherever the keyboard is in the window; each time a second replay
    // opens as the first did.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Zavřít", [this] { ReplayWindow().ZavritButton()->click(); }},
        {"Escape on a button",
         [this] { QTest::keyClick(ReplayWindow().DalsiButton(), Qt::Key_Escape); }},
        {"Escape in the list",
         [this] { QTest::keyClick(ReplayWindow().ReplayFrame1(), Qt::Key_Escape); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        if (Window().ReplayForm() == nullptr) {
            Form->HraPrehratClick();
            ASSERT_NE(Window().ReplayForm(), nullptr);
            R = Window().ReplayForm();
            EXPECT_EQ(Replay().Position(), -1);
        }
        ReplayWindow().DalsiButton()->click();
        close();
        QCoreApplication::processEvents();
        EXPECT_EQ(Window().ReplayForm(), nullptr);
        EXPECT_FALSE(Form->ReplayRunning());
        EXPECT_EQ(Form->Game(), Played);
        EXPECT_EQ(Form->ReplayGame(), nullptr);
        EXPECT_TRUE(Window().HraPrehrat()->isEnabled());
        EXPECT_EQ(Form->HelpContext(), 4);
        EXPECT_EQ(Played->HistoryCount(), PlayedMoves);
    }
}

TEST_F(TReplayTest, NewGameDuringAReplayAsksToEndItFirst) {
    Fake.Shown.clear();
    Fake.Answers = {false};
    Form->HraNovaClick();
    ASSERT_EQ(Fake.Shown.size(), 1u);
    EXPECT_EQ(Fake.Shown[0].Text, QStringLiteral("Chcete ukončit přehrávání partie?"));
    EXPECT_NE(Window().ReplayForm(), nullptr);
    EXPECT_TRUE(Form->ReplayRunning());

    // Yes: the replay ends and no save question follows.
    Fake.Shown.clear();
    Fake.Answers = {true};
    StartNewGame(3);
    EXPECT_EQ(Window().ReplayForm(), nullptr);
    EXPECT_EQ(Fake.Texts(QStringLiteral("question")).size(), 1u);
    EXPECT_NE(Form->Game()->Seat(3), nullptr);
    EXPECT_EQ(Form->HelpContext(), 4);
}

// The replay window's close is handled after the event that closed it; by then that replay may
// have ended another way and a second one begun, which the late report must leave open.
TEST_F(TReplayTest, ALateCloseReportLeavesALaterReplayOpen) {
    ReplayWindow().ZavritButton()->click();
    Fake.Answers = {true}; // end the replay; the open dialog is cancelled
    Form->HraNahratClick();
    ASSERT_EQ(Window().ReplayForm(), nullptr);
    Form->HraPrehratClick();
    ASSERT_NE(Window().ReplayForm(), nullptr);
    R = Window().ReplayForm();
    ReplayWindow().DalsiButton()->click();
    QCoreApplication::processEvents(); // the first window's report arrives
    EXPECT_EQ(Window().ReplayForm(), R);
    EXPECT_TRUE(Form->ReplayRunning());
    EXPECT_EQ(Replay().Position(), 0);
}

TEST_F(TReplayTest, ClosingTheMainWindowDuringAReplayAsksNothing) {
    Fake.Shown.clear();
    Form->close();
    EXPECT_TRUE(Fake.Shown.empty());
    EXPECT_EQ(Window().ReplayForm(), nullptr);
}

// Seat 3 (to move) has eight pieces in its target, the upper-left point, with (-12,-4) and
// (-9,-1) free, and two more beside its tip; seat 6 stands in the lower-left part of the middle.
TSavedGame SeatThreeNearTheUpperLeftPoint() {
    TSavedGame g;
    g.CurrentSeat = 3;
    TSavedSeat three;
    three.Number = 3;
    three.Skin = 3;
    three.Pieces = {{{-10, -4},
                     {-8, -4},
                     {-6, -4},
                     {-11, -3},
                     {-9, -3},
                     {-7, -3},
                     {-10, -2},
                     {-8, -2},
                     {-7, -1},
                     {-8, 0}}};
    TSavedSeat six;
    six.Number = 6;
    six.Skin = 6;
    six.Pieces = {
        {{-6, 2}, {-4, 2}, {-2, 2}, {0, 2}, {-5, 3}, {-3, 3}, {-1, 3}, {1, 3}, {-4, 4}, {-2, 4}}};
    g.Seats = {three, six};
    return g;
}

// Guards against the widest move texts running under the list's scroll bar. The widest texts
// join two holes with two-digit negative x and negative y, all in the upper-left point.
TEST_F(TUiTest, EveryMoveLabelFitsBesideTheScrollBar) {
    Load(WriteSaved(SeatThreeNearTheUpperLeftPoint()));
    ASSERT_NE(Form->Game(), nullptr);
    auto move = [this](int fx, int fy, int tx, int ty) {
        const int mover = Form->Game()->CurrentSeat();
        ClickHole(fx, fy);
        ClickHole(tx, ty);
        ASSERT_NE(Form->Game()->CurrentSeat(), mover)
            << "(" << fx << "," << fy << ") --> (" << tx << "," << ty << ")";
    };
    // A long game: seat 3 steps in and out of the point's corner while seat 6 steps aside.
    for (int i = 0; i < 15; ++i) {
        move(-10, -4, -12, -4);
        move(0, 2, 2, 2);
        move(-12, -4, -10, -4);
        move(2, 2, 0, 2);
    }
    // Then seat 3 fills its point: (-11,-3) into the corner, a jump into (-11,-3), the tip last.
    move(-11, -3, -12, -4);
    move(0, 2, 2, 2);
    move(-7, -1, -9, -1);
    move(2, 2, 0, 2);
    move(-9, -1, -11, -3);
    move(0, 2, 2, 2);
    ClickHole(-8, 0);
    ClickHole(-9, -1);
    ASSERT_EQ(Winner(), 3);

    Form->HraPrehratClick();
    ASSERT_NE(Window().ReplayForm(), nullptr);
    TReplayForm& r = *Window().ReplayForm();
    QCoreApplication::processEvents();
    ASSERT_TRUE(TReplayFormProbe(r).ReplayFrame1()->ScrollBarShown());
    const int room = TReplayFormProbe(r).ReplayFrame1()->viewport()->width();
    EXPECT_EQ(r.MoveLabels()[1]->text(), QStringLiteral("(-10,-4) --> (-12,-4)"));
    for (const QLabel* label : r.MoveLabels())
        EXPECT_LE(label->x() + label->sizeHint().width(), room) << label->text().toStdString();
}

} // namespace
} // namespace orv::test
