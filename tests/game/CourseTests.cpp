// The course of a game: the distances after every move, the hint's alternative to a person's
// move, who led, and the table as CSV.

#include "tests/support/GameTestHost.h"
#include "tests/support/StartLayout.h"

#include "ai/Random.h"
#include "game/Course.h"
#include "game/CourseWorker.h"
#include "game/Texts.h"
#include "rules/GoalDistance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

using namespace orv;
using namespace orv::test;

namespace {

// Seat 1, a person, has nine pieces in its target and the tenth on (0, 0), its tip (0, 8)
// empty: 8 steps. Seat 4, the computer, likewise with its tenth on (1, 1): 9 steps. The hint
// would fill the tip from (-2, 6), which leaves (0, 0) six rows from the hole it frees (6 steps
// left); seat 1 steps back to (-1, -1) instead (9 left), then seat 4 steps to (0, 0) (8 left).
TSavedGame BackStepGame() {
    TSavedGame game;
    game.CurrentSeat = 1;
    game.Seats = {{1, TControl::Person, 1, WithPieceMoved(TargetHoles(1), {0, 8}, {0, 0})},
                  {4, TControl::Medium, 4, WithPieceMoved(TargetHoles(4), {0, -8}, {1, 1})}};
    Play(game, {{{0, 0}, {-1, -1}}, {{1, 1}, {0, 0}}});
    return game;
}

} // namespace

TEST(Course, DistancesHintAndLeaderOfAShortGame) {
    const TCourse course = ComputeCourse(CourseGameOf(BackStepGame()));
    EXPECT_EQ(course.StartDistance[1], 8);
    EXPECT_EQ(course.StartDistance[4], 9);
    ASSERT_EQ(course.Rows.size(), 2u);

    const TCourseRow& first = course.Rows[0];
    EXPECT_EQ(first.Move, 1);
    EXPECT_EQ(first.Seat, 1);
    EXPECT_EQ(first.Distance[1], 9);
    EXPECT_EQ(first.Distance[4], 9);
    ASSERT_TRUE(first.Hint.has_value());
    EXPECT_EQ(*first.Hint, (TCourseMove{{-2, 6}, {0, 8}}));
    EXPECT_EQ(first.HintDistance, 6);
    EXPECT_TRUE(first.Missed);
    EXPECT_EQ(HintText(*first.Hint), "Nápověda by táhla z (-2,6) na (0,8).");

    // The computer's move has no hint.
    const TCourseRow& second = course.Rows[1];
    EXPECT_EQ(second.Seat, 4);
    EXPECT_FALSE(second.Hint.has_value());
    EXPECT_FALSE(second.Missed);
    EXPECT_EQ(second.Distance[1], 9);
    EXPECT_EQ(second.Distance[4], 8);

    // Equal after the first move: nobody leads.
    EXPECT_EQ(course.Leader, (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(course.Winner, 0);
    EXPECT_EQ(CourseSummary(course), "Hráč č. 4 vedl 1 tah; partie zatím nemá vítěze.");

    std::ostringstream csv;
    WriteCourseCsv(csv, course);
    EXPECT_EQ(csv.str(), "Tah č.,Hráč,Tah,Hráč č. 1,Hráč č. 4,Nápověda,Vzdálenost po nápovědě\n"
                         "1,1,\"z (0,0) na (-1,-1)\",9,9,\"z (-2,6) na (0,8)\",6\n"
                         "2,4,\"z (1,1) na (0,0)\",9,8,,\n");
}

TEST(Course, AWholeGameEndsAtZeroForItsWinner) {
    // Two computer seats to the end, the distances measured on the live game after each move.
    Randomize(30);
    TTable table;
    table.Game->SetWorkersEnabled(false);
    table.Seat({{1, 1}, {4, 1}});
    table.Game->StartGame();
    std::vector<std::array<int32_t, 2>> measured;
    TCourseGame halfway;
    int32_t result = 0;
    for (int i = 0; i < 2000 && result != ClickWon; ++i) {
        result = PlayComputerTurnInline(*table.Game);
        ASSERT_NE(result, 0);
        measured.push_back(
            {GoalDistance(*table.Game->Seat(1)), GoalDistance(*table.Game->Seat(4))});
        if (i == 40) {
            halfway = CourseGameOf(*table.Game);
            // The saved form of the unfinished game tells the same game.
            EXPECT_EQ(CourseGameOf(table.Game->SavedCopy()), halfway);
        }
    }
    ASSERT_EQ(result, ClickWon);
    EXPECT_GT(measured.size(), 60u);

    TCourseGame game = CourseGameOf(*table.Game);
    EXPECT_EQ(std::vector<TCourseMove>(game.Moves.begin(), game.Moves.begin() + 41), halfway.Moves);
    EXPECT_EQ(game.Start[1], halfway.Start[1]);
    // As if people had played: every move gets the hint's alternative.
    game.Control[1] = game.Control[4] = TControl::Person;
    const TCourse course = ComputeCourse(game);
    EXPECT_EQ(course.StartDistance[1], 120);
    EXPECT_EQ(course.StartDistance[4], 120);
    ASSERT_EQ(course.Rows.size(), measured.size());
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const TCourseRow& row = course.Rows[i];
        EXPECT_EQ(row.Distance[1], measured[i][0]) << "move " << row.Move;
        EXPECT_EQ(row.Distance[4], measured[i][1]) << "move " << row.Move;
        ASSERT_TRUE(row.Hint.has_value());
        EXPECT_EQ(row.Missed, row.Distance[static_cast<std::size_t>(row.Seat)] - row.HintDistance >=
                                  MissedHintSteps);
    }
    const int32_t winner = course.Rows.back().Seat;
    EXPECT_EQ(course.Winner, winner);
    EXPECT_EQ(course.Rows.back().Distance[static_cast<std::size_t>(winner)], 0);
    EXPECT_EQ(course.Led[1] + course.Led[4] +
                  std::count(course.Leader.begin(), course.Leader.end(), 0),
              static_cast<int32_t>(course.Rows.size()));
    const std::string summary = CourseSummary(course);
    EXPECT_NE(summary.find("; zvítězil hráč č. " + std::to_string(winner) + "."), std::string::npos)
        << summary;
}

TEST(Course, RefusesMovesThatDoNotFit) {
    TCourseGame game = CourseGameOf(StartPosition({1, 4}));
    game.Moves.push_back({{0, 0}, {2, 0}}); // no piece on (0, 0)
    EXPECT_THROW(ComputeCourse(game), std::invalid_argument);
    TSavedGame saved = StartPosition({1, 4});
    saved.History.push_back({{0, 0}, {2, 0}}); // taken back: nothing stands on (2, 0)
    EXPECT_THROW(CourseGameOf(saved), std::invalid_argument);
}

TEST(Course, SummaryCountsInCzech) {
    TCourse course;
    course.Seats.Add(1);
    course.Seats.Add(4);
    course.Rows.resize(53);
    course.Led = {0, 41, 0, 0, 12, 0, 0};
    course.Winner = 4;
    EXPECT_EQ(CourseSummary(course),
              "Hráč č. 1 vedl 41 tahů, hráč č. 4 vedl 12 tahů; zvítězil hráč č. 4.");
    course.Led = {0, 3, 0, 0, 1, 0, 0};
    course.Winner = 0;
    EXPECT_EQ(CourseSummary(course),
              "Hráč č. 1 vedl 3 tahy, hráč č. 4 vedl 1 tah; partie zatím nemá vítěze.");
    course.Led = {};
    EXPECT_EQ(CourseSummary(course), "Žádný hráč nevedl; partie zatím nemá vítěze.");
}

TEST(CourseWorker, AnswersTheNewestRequestOffTheCallersThread) {
    std::mutex lock;
    std::condition_variable done;
    uint64_t answered = 0;
    std::shared_ptr<const TCourse> last;
    std::thread::id on;
    const TCourseGame game = CourseGameOf(BackStepGame());
    {
        TCourseWorker worker([&](std::shared_ptr<const TCourse> course, uint64_t request) {
            const std::lock_guard<std::mutex> guard(lock);
            answered = request;
            last = std::move(course);
            on = std::this_thread::get_id();
            done.notify_all();
        });
        uint64_t request = 0;
        for (int i = 0; i < 20; ++i)
            request = worker.Request(i % 2 == 0 ? CourseGameOf(StartPosition({1, 4})) : game);
        std::unique_lock<std::mutex> wait(lock);
        ASSERT_TRUE(
            done.wait_for(wait, std::chrono::seconds(10), [&] { return answered == request; }));
        EXPECT_EQ(last->Rows.size(), 2u); // the last request was the back-step game
        EXPECT_NE(on, std::this_thread::get_id());
        wait.unlock();
        // Going with requests still waiting does not wait for them.
        for (int i = 0; i < 20; ++i)
            worker.Request(game);
    }
}
