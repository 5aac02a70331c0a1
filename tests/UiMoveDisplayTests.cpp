// The window's two options for showing moves: their menu items, their being remembered between
// runs, and a travelling piece that a press on the board or a new game lands at once.

#include "tests/UiFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>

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
    static void Forget() {
        QFile::remove(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) +
                      QStringLiteral("/orvanta/orvanta.conf"));
    }
    std::pair<bool, bool> ViewOptions() const {
        const std::lock_guard<std::mutex> g(Form->View()->Lock());
        return {Form->View()->ShowLastMove, Form->View()->AnimateMoves};
    }
};

TEST_F(TMoveDisplayTest, TwoCheckableItemsEndTheMenuOffForAFreshUserAndAreRemembered) {
    const QList<QAction*> items = Form->MoznostiMenu->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_TRUE(items[items.size() - 3]->isSeparator());
    EXPECT_EQ(items[items.size() - 2], Form->MoznostiPosledniTah);
    EXPECT_EQ(items[items.size() - 1], Form->MoznostiAnimovat);
    EXPECT_EQ(items[items.size() - 4], Form->MoznostiRychlostAI->menuAction());
    EXPECT_EQ(Form->MoznostiPosledniTah->text(), QStringLiteral("Zobrazovat &poslední tah"));
    EXPECT_EQ(Form->MoznostiAnimovat->text(), QStringLiteral("&Animovat tahy"));
    for (QAction* a : {Form->MoznostiPosledniTah, Form->MoznostiAnimovat}) {
        EXPECT_TRUE(a->isCheckable());
        EXPECT_FALSE(a->isChecked());
        EXPECT_TRUE(a->isEnabled());
    }
    StartNewGame(2);
    EXPECT_EQ(ViewOptions(), std::make_pair(false, false));

    // Reaches the running game at once and every later one, in this run and the next.
    Form->MoznostiPosledniTah->trigger();
    EXPECT_EQ(ViewOptions(), std::make_pair(true, false));
    Form->MoznostiAnimovat->trigger();
    EXPECT_EQ(ViewOptions(), std::make_pair(true, true));
    Form->MoznostiPosledniTah->trigger();
    EXPECT_EQ(ViewOptions(), std::make_pair(false, true));
    StartNewGame(2);
    EXPECT_EQ(ViewOptions(), std::make_pair(false, true));

    NewGame.reset();
    Form.reset();
    MakeWindow(Folder.Path());
    EXPECT_FALSE(Form->MoznostiPosledniTah->isChecked());
    EXPECT_TRUE(Form->MoznostiAnimovat->isChecked());
    StartNewGame(2);
    EXPECT_EQ(ViewOptions(), std::make_pair(false, true));
}

TEST_F(TMoveDisplayTest, APressOnTheBoardLandsTheTravellingPieceAndTheQuickFramesStop) {
    Form->MoznostiAnimovat->trigger();
    StartNewGame(2); // two people
    ClickHole(1, -5);
    ClickHole(2, -4);
    ASSERT_TRUE(Form->View()->IsAnimating());
    EXPECT_TRUE(Form->AnimationTimer->isActive());
    // The state changed at once: seat 4 is to move and its piece can be taken at once.
    ClickHole(-1, 5);
    EXPECT_FALSE(Form->View()->IsAnimating());
    EXPECT_EQ(Form->Game()->Selected, Form->Game()->Board->NodeAt(-1, 5)->Occupant());
    EXPECT_EQ(Form->Game()->History.Count(), 1);
    Form->AnimationTimerTimer();
    EXPECT_FALSE(Form->AnimationTimer->isActive());
}

TEST_F(TMoveDisplayTest, AComputersMoveTravelsAndANewGameReleasesItAtOnce) {
    Form->MoznostiAnimovat->trigger();
    Form->Rychlost4->trigger(); // 30 ms between the clicks
    StartNewGame(2, {0, 1, 0, 0, 1, 0, 0});
    {
        // The view's time stands still: the piece sets out and never arrives by itself.
        const std::lock_guard<std::mutex> g(Form->View()->Lock());
        Form->View()->Clock = [] { return TViewClock::time_point(std::chrono::hours(1)); };
    }
    // The worker's second click starts the travel from its own thread; the window learns of
    // it through its event queue.
    QElapsedTimer waited;
    waited.start();
    while (!Form->AnimationTimer->isActive() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(Form->AnimationTimer->isActive());
    ASSERT_TRUE(Form->View()->IsAnimating());

    StartNewGame(2); // two people now: the old game and its view are released
    EXPECT_FALSE(Form->View()->IsAnimating());
    EXPECT_EQ(Form->Game()->History.Count(), 0);
    Form->AnimationTimerTimer();
    EXPECT_FALSE(Form->AnimationTimer->isActive());
    QCoreApplication::processEvents(); // a report of the released view is dropped
    EXPECT_FALSE(Form->View()->IsAnimating());
}

} // namespace
} // namespace orv::test
