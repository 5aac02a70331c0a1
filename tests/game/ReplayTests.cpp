// The replay controller: stepping through a finished game both ways and jumping, the rows of the
// move list, and games that were loaded from a file on the way.

#include "tests/support/GameTestHost.h"

#include "game/Replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

namespace fs = std::filesystem;

using TPieces = std::vector<std::array<int32_t, 4>>;

// A source game played inline by computer seats, with the position and the seat to move
// recorded after every move (index 0: the start).
struct TPlayedGame {
    TTable Table;
    std::vector<TPieces> After;
    std::vector<int32_t> ToMove;

    void Record() {
        After.push_back(Position(*Table.Game));
        ToMove.push_back(Table.Game->CurrentSeat());
    }
    // Plays until a seat wins; true when one did.
    bool PlayToTheEnd() {
        for (int i = 0; i < 3000; ++i) {
            const int32_t r = PlayComputerTurnInline(*Table.Game);
            if (r == 0)
                return false;
            Record();
            if (r == ClickWon)
                return true;
        }
        return false;
    }
};

// A replay on a view of its own whose seat colours are 0x10 * seat.
struct TReplayTable {
    TRecordingHost Host;
    TBoardState View{&Host, {0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}};
    std::unique_ptr<TReplay> Replay;

    explicit TReplayTable(const TGame& source) : Replay(std::make_unique<TReplay>(source)) {
        Replay->SetView(&View);
        Replay->SetUpReplaySeats();
    }
    ~TReplayTable() { Replay.reset(); }
    TReplayTable(const TReplayTable&) = delete;
    TReplayTable& operator=(const TReplayTable&) = delete;

    // The replay's pieces and sprites agree, and both show the recorded position.
    void Shows(const TPlayedGame& g, int32_t position) const {
        SCOPED_TRACE("position " + std::to_string(position));
        const std::size_t k = static_cast<std::size_t>(position + 1);
        ASSERT_EQ(Replay->Position(), position);
        ASSERT_EQ(Replay->HistoryCount(), position + 1);
        EXPECT_EQ(Position(*Replay), g.After[k]);
        EXPECT_EQ(Sprites(View), g.After[k]);
        EXPECT_EQ(View.Snapshot().CurrentSeat, Replay->CurrentSeat());
        // After the winning move the source's seat stays the winner; the replay passes on.
        if (k + 1 < g.ToMove.size()) {
            EXPECT_EQ(Replay->CurrentSeat(), g.ToMove[k]);
        }
    }
};

std::unique_ptr<TPlayedGame>
FinishedGame(std::initializer_list<std::pair<int32_t, uint8_t>> seats) {
    auto g = std::make_unique<TPlayedGame>();
    g->Table.Game->SetWorkersEnabled(false);
    g->Table.Seat(seats);
    g->Table.Game->StartGame();
    g->Record();
    EXPECT_TRUE(g->PlayToTheEnd());
    return g;
}

TEST(Replay, StepsThroughTheGameBothWaysAndLeavesTheSourceAlone) {
    const auto g = FinishedGame({{2, 1}, {5, 1}, {6, 1}});
    const TGame& src = *g->Table.Game;
    const auto sourceHistory = Moves(src.HistoryCopy());
    const int32_t n = src.HistoryCount();

    TReplayTable r(src);
    ASSERT_EQ(r.Replay->UndoneCount(), n);
    EXPECT_EQ(Moves(r.Replay->UndoneCopy()).back(), sourceHistory.front());
    for (int32_t s : {2, 5, 6})
        EXPECT_EQ(r.Replay->Seat(s)->ControlType, TControl::Person);
    EXPECT_EQ(r.Replay->CurrentSeat(), 2);
    EXPECT_FALSE(r.View.Snapshot().InputEnabled);
    const TCommandStates off = r.View.Commands();
    EXPECT_TRUE(off[TCommand::Load]);
    EXPECT_FALSE(off[TCommand::Save] || off[TCommand::Undo] || off[TCommand::Redo] ||
                 off[TCommand::Hint] || off[TCommand::Replay]);
    r.Shows(*g, -1);

    for (int32_t p = 0; p < n; ++p) {
        ASSERT_TRUE(r.Replay->StepForward());
        r.Shows(*g, p);
    }
    EXPECT_FALSE(r.Replay->StepForward());
    r.Shows(*g, n - 1);
    EXPECT_EQ(Moves(r.Replay->HistoryCopy()), sourceHistory);
    for (int32_t p = n - 2; p >= -1; --p) {
        ASSERT_TRUE(r.Replay->StepBack());
        r.Shows(*g, p);
    }
    EXPECT_FALSE(r.Replay->StepBack());
    r.Shows(*g, -1);

    for (int32_t target : {n - 1, -1, n / 2, n / 3, n - 1, 0, -1}) {
        r.Replay->GoToPosition(target);
        r.Shows(*g, target);
    }
    EXPECT_FALSE(r.View.Snapshot().InputEnabled);
    EXPECT_EQ(Moves(src.HistoryCopy()), sourceHistory);
    EXPECT_EQ(Position(src), g->After.back());
    EXPECT_EQ(g->Table.View.Winner(), src.CurrentSeat());
}

TEST(Replay, RowsListTheMovesInGameOrderWithTheirMoversColours) {
    const auto g = FinishedGame({{1, 1}, {4, 1}});
    const TGame& src = *g->Table.Game;
    TReplayTable r(src);
    r.Replay->GoToPosition(5); // the rows do not depend on the position shown
    const std::vector<TReplayRow> rows = r.Replay->ReplayRows(13);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(src.HistoryCount()) + 1);
    EXPECT_EQ(rows[0].Text, "Začátek hry");
    EXPECT_EQ(rows[0].Tag, -1);
    EXPECT_EQ(rows[0].Top, 3);
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const TMove m = src.HistoryCopy().Items(static_cast<int>(k) - 1);
        EXPECT_EQ(rows[k].Text, "(" + std::to_string(m.From->X) + "," + std::to_string(m.From->Y) +
                                    ") --> (" + std::to_string(m.To->X) + "," +
                                    std::to_string(m.To->Y) + ")");
        EXPECT_EQ(rows[k].Tag, static_cast<int32_t>(k) - 1);
        EXPECT_EQ(rows[k].Top, 3 + static_cast<int32_t>(k) * 16);
        EXPECT_EQ(rows[k].Colour, 0x10u * static_cast<uint32_t>(m.Value));
    }
    EXPECT_EQ(rows[1].Colour, 0x10u);
    EXPECT_EQ(rows[2].Colour, 0x40u);
}

class ReplayOfLoadedGame : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() /
              ("orvanta-replay-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
    std::string WriteInts(const std::vector<int32_t>& ints) const {
        const std::string name = (Dir / "hra.sav").string();
        std::ofstream out(name, std::ios::binary);
        for (int32_t v : ints)
            for (int shift = 0; shift < 32; shift += 8)
                out.put(static_cast<char>(static_cast<uint32_t>(v) >> shift));
        return name;
    }
    fs::path Dir;
};

TEST_F(ReplayOfLoadedGame, MovesFromTheFileAreBlackAndLaterOnesHaveTheirMoversColours) {
    // A game saved after some moves, loaded, and played to its end.
    TTable first;
    first.Game->SetWorkersEnabled(false);
    first.Seat({{1, 1}, {4, 2}});
    first.Game->StartGame();
    for (int i = 0; i < 6; ++i)
        PlayComputerTurnInline(*first.Game);
    const std::string name = (Dir / "hra.sav").string();
    first.Game->SaveGame(name);

    TPlayedGame g;
    g.Table.Game->SetWorkersEnabled(false);
    g.Table.Game->LoadGame(name);
    ASSERT_TRUE(g.PlayToTheEnd());
    TReplayTable r(*g.Table.Game);
    const std::vector<TReplayRow> rows = r.Replay->ReplayRows(13);
    for (std::size_t k = 1; k < rows.size(); ++k)
        EXPECT_EQ(rows[k].Colour == 0, k <= 6) << k;
    // The loaded moves have no mover recorded, but the replay still moves the right sprites.
    r.Replay->GoToPosition(static_cast<int32_t>(rows.size()) - 2);
    EXPECT_EQ(Position(*r.Replay), Position(*g.Table.Game));
    EXPECT_EQ(Sprites(r.View), Position(*g.Table.Game));
}

// Files whose game did not begin as a new game does: a piece that started off its home point,
// and a first move by a seat other than the lowest. Replaying such a game from the home points
// from the lowest seat would move pieces that are not there.
TEST_F(ReplayOfLoadedGame, GameThatBeganElsewhereIsReplayedFromWhereItBegan) {
    const std::vector<int32_t> seat1Home = {1,  0,  1,  0, -8, 1, -7, -1, -7, 2,  -6, 0,
                                            -6, -2, -6, 3, -5, 1, -5, -1, -5, -3, -5};
    const std::vector<int32_t> seat4Home = {4, 0, 4, 0,  8, -1, 7, 1, 7, -2, 6, 0,
                                            6, 2, 6, -3, 5, -1, 5, 1, 5, 3,  5};
    auto file = [](int32_t toMove, std::vector<int32_t> s1, std::vector<int32_t> s4,
                   const std::vector<int32_t>& moves) {
        std::vector<int32_t> ints = {toMove};
        ints.insert(ints.end(), s1.begin(), s1.end());
        ints.insert(ints.end(), s4.begin(), s4.end());
        ints.push_back(888);
        ints.insert(ints.end(), moves.begin(), moves.end());
        ints.push_back(999);
        return ints;
    };
    // Seat 1's first piece began in the centre and moved from there.
    std::vector<int32_t> centre = seat1Home;
    centre[3] = 1, centre[4] = 1;
    std::vector<int32_t> moved4 = seat4Home;
    moved4[21] = 2, moved4[22] = 4;
    // Seat 4 moved first, then seat 1.
    std::vector<int32_t> moved1 = seat1Home;
    moved1[21] = -2, moved1[22] = -4;
    struct TCase {
        const char* Name;
        std::vector<int32_t> Ints;
        int32_t FirstSeat;
    };
    const std::vector<TCase> cases = {
        {"piece off home", file(1, centre, moved4, {0, 0, 1, 1, 3, 5, 2, 4}), 1},
        {"seat 4 first", file(4, moved1, moved4, {3, 5, 2, 4, -3, -5, -2, -4}), 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTable t;
        t.Game->SetWorkersEnabled(false);
        t.Game->LoadGame(WriteInts(c.Ints));
        TReplayTable r(*t.Game);
        EXPECT_EQ(r.Replay->CurrentSeat(), c.FirstSeat);
        r.Replay->GoToPosition(1);
        EXPECT_EQ(Position(*r.Replay), Position(*t.Game));
        EXPECT_EQ(Sprites(r.View), Position(*t.Game));
        EXPECT_EQ(r.Replay->CurrentSeat(), t.Game->CurrentSeat());
        r.Replay->GoToPosition(-1);
        EXPECT_EQ(Sprites(r.View), Position(*r.Replay));
        EXPECT_EQ(r.Replay->CurrentSeat(), c.FirstSeat);
    }
}

} // namespace
