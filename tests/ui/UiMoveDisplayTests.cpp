// The window's two options for showing moves: their menu items, their being remembered between
// runs, and a travelling piece that a press on the board or a new game lands at once.

#include "tests/ui/UiFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSettings>

#include <thread>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

// Every test starts as a fresh user and leaves nothing remembered for the next.
class TMoveDisplayTest : public TUiTest {
protected:
    void SetUp() override {
        Forget();
        TUiTest::SetUp();
    }
    void TearDown() override {
        TUiTest::TearDown();
        Forget();
    }
    static QString OptionsFile() {
        return QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) +
               QStringLiteral("/orvanta/orvanta.conf");
    }
    static void Forget() { QFile::remove(OptionsFile()); }
    std::pair<bool, bool> ViewOptions() const {
        const TBoardPicture board = Form->View()->Snapshot();
        return {board.ShowLastMove, board.AnimateMoves};
    }
};

TEST_F(TMoveDisplayTest, TwoCheckableItemsEndTheMenuOffForAFreshUserAndAreRemembered) {
    const QList<QAction*> items = Window().MoznostiMenu()->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_TRUE(items[items.size() - 3]->isSeparator());
    EXPECT_EQ(items[items.size() - 2], Window().MoznostiPosledniTah());
    EXPECT_EQ(items[items.size() - 1], Window().MoznostiAnimovat());
    EXPECT_EQ(items[items.size() - 4], Window().MoznostiRychlostAI()->menuAction());
    EXPECT_EQ(Window().MoznostiPosledniTah()->text(), QStringLiteral("Zobrazovat &poslední tah"));
    EXPECT_EQ(Window().MoznostiAnimovat()->text(), QStringLiteral("&Animovat tahy"));
    for (QAction* a : {Window().MoznostiPosledniTah(), Window().MoznostiAnimovat()}) {
        EXPECT_TRUE(a->isCheckable());
        EXPECT_FALSE(a->isChecked());
        EXPECT_TRUE(a->isEnabled());
    }
    StartNewGame(2);
    EXPECT_EQ(ViewOptions(), std::make_pair(false, false));

    // Reaches the running game at once and every later one, in this run and the next.
    Window().MoznostiPosledniTah()->trigger();
    EXPECT_EQ(ViewOptions(), std::make_pair(true, false));
    Window().MoznostiAnimovat()->trigger();
    EXPECT_EQ(ViewOptions(), std::make_pair(true, true));
    Window().MoznostiPosledniTah()->trigger();
    EXPECT_EQ(ViewOptions(), std::make_pair(false, true));
    StartNewGame(2);
    EXPECT_EQ(ViewOptions(), std::make_pair(false, true));

    NewGame.reset();
    Form.reset();
    MakeWindow(Folder.Path());
    EXPECT_FALSE(Window().MoznostiPosledniTah()->isChecked());
    EXPECT_TRUE(Window().MoznostiAnimovat()->isChecked());
    StartNewGame(2);
    EXPECT_EQ(ViewOptions(), std::make_pair(false, true));
}

TEST_F(TMoveDisplayTest, APressOnTheBoardLandsTheTravellingPieceAndTheQuickFramesStop) {
    Window().MoznostiAnimovat()->trigger();
    StartNewGame(2); // two people
    ClickHole(1, -5);
    ClickHole(2, -4);
    ASSERT_TRUE(Form->View()->IsAnimating());
    EXPECT_TRUE(Window().AnimationTimer()->isActive());
    // The state changed at once: seat 4 is to move and its piece can be taken at once.
    ClickHole(-1, 5);
    EXPECT_FALSE(Form->View()->IsAnimating());
    EXPECT_EQ(Form->Game()->SelectedHole(), std::make_pair(-1, 5));
    EXPECT_EQ(Form->Game()->HistoryCount(), 1);
    Form->AnimationTimerTimer();
    EXPECT_FALSE(Window().AnimationTimer()->isActive());
}

TEST_F(TMoveDisplayTest, AComputersMoveTravelsAndANewGameReleasesItAtOnce) {
    Window().MoznostiAnimovat()->trigger();
    Window().Rychlost4()->trigger(); // 30 ms between the clicks
    StartNewGame(2, {0, 1, 0, 0, 1, 0, 0});
    // The view's time stands still: the piece sets out and never arrives by itself.
    Form->View()->SetClock([] { return TViewClock::time_point(std::chrono::hours(1)); });
    // The worker's second click starts the travel from its own thread; the window learns of
    // it through its event queue.
    QElapsedTimer waited;
    waited.start();
    while (!Window().AnimationTimer()->isActive() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(Window().AnimationTimer()->isActive());
    ASSERT_TRUE(Form->View()->IsAnimating());

    // A report of that view still on its way to the window when the view goes, as a worker's
    // last move sends it.
    IViewHost* const oldHost = Form->View()->Host();
    std::thread([oldHost] { oldHost->AnimationStarted(); }).join();

    StartNewGame(2); // two people now: the old game and its view are released
    EXPECT_FALSE(Form->View()->IsAnimating());
    EXPECT_EQ(Form->Game()->HistoryCount(), 0);
    Form->AnimationTimerTimer();
    EXPECT_FALSE(Window().AnimationTimer()->isActive());
    // The released view's report is dropped: it would start the quick frames again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Window().AnimationTimer()->isActive());
    EXPECT_FALSE(Form->View()->IsAnimating());
}

// Guards against a graphics folder of the original nineteen pictures stopping every game
// ("Hrací plochu nelze vytvořit: ... odkud1.bmp"): the game plays as it always did, and the two
// options are shown off and disabled, without forgetting what the person chose.
TEST_F(TMoveDisplayTest, WithTheNineteenOriginalPicturesTheGamePlaysWithBothOptionsDisabled) {
    QSettings(OptionsFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("Moznosti/AnimovatTahy"), true);
    const TProgramFolder original;
    QFile::remove(original.File(QStringLiteral("graphics"))); // the link to the full set
    const QDir built(QStringLiteral(ORVANTA_TEST_BIN_DIR "/graphics"));
    QDir(original.Path()).mkpath(QStringLiteral("graphics"));
    QStringList nineteen = {QStringLiteral("plocha.bmp")};
    for (int n = 1; n <= 6; ++n)
        nineteen << QStringLiteral("figurka%1.bmp").arg(n)
                 << QStringLiteral("figurka%1").arg(n) + QStringLiteral("2.bmp")
                 << QStringLiteral("high%1.bmp").arg(n);
    for (const QString& name : nineteen)
        ASSERT_TRUE(
            QFile::copy(built.filePath(name), original.File(QStringLiteral("graphics/") + name)));
    NewGame.reset();
    Form.reset();
    MakeWindow(original.Path());
    for (QAction* a : {Window().MoznostiPosledniTah(), Window().MoznostiAnimovat()}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
    }

    StartNewGame(2);
    ASSERT_NE(Form->View(), nullptr);
    EXPECT_TRUE(Fake.Texts(QStringLiteral("error")).empty())
        << Fake.Texts(QStringLiteral("error")).front().toStdString();
    EXPECT_EQ(ViewOptions(), std::make_pair(false, false));
    ClickHole(1, -5);
    ClickHole(2, -4);
    EXPECT_EQ(Form->Game()->HistoryCount(), 1);
    EXPECT_FALSE(Form->View()->IsAnimating());
    EXPECT_FALSE(Window().AnimationTimer()->isActive());
    EXPECT_FALSE(Window().MoznostiAnimovat()->isEnabled());
    EXPECT_TRUE(QSettings(OptionsFile(), QSettings::IniFormat)
                    .value(QStringLiteral("Moznosti/AnimovatTahy"))
                    .toBool());
}

} // namespace
} // namespace orv::test
