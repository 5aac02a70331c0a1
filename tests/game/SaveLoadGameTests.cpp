// SaveGame and LoadGame on the controller: the exact file of a played game, a round trip with
// undo and redo across it, refused files that change nothing, and the turn of a computer seat
// that is to move in a loaded game.

#include "tests/support/GameTestHost.h"

#include "ai/Random.h"
#include "game/SaveFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

namespace fs = std::filesystem;

class SaveLoadGame : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() /
              ("orvanta-saveload-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string File(const std::string& name) const { return (Dir / name).string(); }
    void WriteInts(const std::string& name, const std::vector<int32_t>& ints) const {
        std::ofstream out(File(name), std::ios::binary);
        for (int32_t v : ints)
            for (int shift = 0; shift < 32; shift += 8)
                out.put(static_cast<char>(static_cast<uint32_t>(v) >> shift));
    }
    std::vector<int32_t> ReadInts(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
        std::vector<int32_t> out;
        for (std::size_t i = 0; i + 3 < b.size(); i += 4)
            out.push_back(static_cast<int32_t>(b[i] | b[i + 1] << 8 | b[i + 2] << 16 |
                                               static_cast<uint32_t>(b[i + 3]) << 24));
        return out;
    }

    fs::path Dir;
};

// Seat 1 (human) and seat 4 (computer medium) after one move each; seat 1 to move.
const std::vector<int32_t> ExampleInts = {
    1,                                                                                          //
    1,   0,  1,  0,  -8, 1,  -7, -1, -7, 2,  -6, 0, -6, -2, -6, 3,  -5, 1,  -5, -1, -5, -2, -4, //
    4,   1,  4,  0,  8,  -1, 7,  1,  7,  -2, 6,  0, 6,  2,  6,  -3, 5,  -1, 5,  1,  5,  2,  4,  //
    888, -3, -5, -2, -4, 3,  5,  2,  4,  999};

std::vector<TPlayed> WithoutMovers(std::vector<TPlayed> moves) {
    for (TPlayed& m : moves)
        m.Seat = 0;
    return moves;
}

// The first generated move of a person, the computer's choice for a computer seat.
void PlayTurn(TGame& g) {
    if (!g.IsHumanTurn()) {
        PlayComputerTurnInline(g);
        return;
    }
    TMoves all;
    g.Seat(g.CurrentSeat())->GenerateAllMovesInto(all);
    g.HandleClick(all.Items(0).From->X, all.Items(0).From->Y);
    g.HandleClick(all.Items(0).To->X, all.Items(0).To->Y);
}

TEST_F(SaveLoadGame, PlayedGameGivesTheExactFileAndLoadsBack) {
    TTable t;
    t.Game->SetWorkersEnabled(false);
    t.Seat({{1, 0}, {4, 1}});
    ASSERT_EQ(t.Game->StartGame(), 1);
    ASSERT_EQ(t.Game->HandleClick(-3, -5), ClickSelected);
    ASSERT_EQ(t.Game->HandleClick(-2, -4), 4);
    ASSERT_EQ(t.Game->HandleClick(3, 5), ClickSelected);
    ASSERT_EQ(t.Game->HandleClick(2, 4), 1);
    t.Game->SaveGame(File("hra.sav"));
    EXPECT_EQ(ReadInts("hra.sav"), ExampleInts);

    TTable u;
    EXPECT_EQ(u.Game->LoadGame(File("hra.sav")), 1);
    EXPECT_EQ(Position(*u.Game), Position(*t.Game));
    EXPECT_EQ(Moves(u.Game->HistoryCopy()), WithoutMovers(Moves(t.Game->HistoryCopy())));
    EXPECT_EQ(Sprites(u.View), Sprites(t.View));
    EXPECT_EQ(u.Game->Seat(4)->ControlType, TControl::Medium);
    EXPECT_EQ(u.Game->Seat(4)->SearchDepth, 0);
    EXPECT_EQ(u.Game->Seat(4)->Skin, 4);
    EXPECT_TRUE(u.Game->IsAcceptingInput());
    EXPECT_TRUE(u.View.Snapshot().InputEnabled);
    EXPECT_EQ(u.View.Snapshot().CurrentSeat, 1);
    const TCommandStates c = u.View.Commands();
    EXPECT_TRUE(c[TCommand::Save] && c[TCommand::Undo] && c[TCommand::Hint]);
    EXPECT_FALSE(c[TCommand::Redo] || c[TCommand::Replay]);
}

TEST_F(SaveLoadGame, RoundTripKeepsTheGameAndUndoRedoWorkAcrossIt) {
    // Seats added out of order, a computer seat between two people, and an undone turn.
    TTable t;
    t.Game->SetWorkersEnabled(false);
    t.Game->AddPlayer(6, TControl::Person, 6);
    t.Game->AddPlayer(2, TControl::Person, 2);
    t.Game->AddPlayer(3, TControl::Medium, 3);
    t.Game->StartGame();
    for (int i = 0; i < 14; ++i)
        PlayTurn(*t.Game);
    ASSERT_TRUE(t.Game->IsHumanTurn());
    t.Game->Undo();
    t.Game->Undo();
    ASSERT_GT(t.Game->UndoneCount(), 1);
    t.Game->SaveGame(File("hra.sav"));

    TTable u;
    u.Game->SetWorkersEnabled(false);
    EXPECT_EQ(u.Game->LoadGame(File("hra.sav")), t.Game->CurrentSeat());
    for (int32_t s : {2, 3, 6}) {
        EXPECT_EQ(u.Game->Seat(s)->ControlType, t.Game->Seat(s)->ControlType);
        EXPECT_EQ(u.Game->Seat(s)->Skin, s);
    }
    EXPECT_EQ(Sprites(u.View), Sprites(t.View));
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Position(*u.Game), Position(*t.Game));
        EXPECT_EQ(u.Game->CurrentSeat(), t.Game->CurrentSeat());
        EXPECT_EQ(WithoutMovers(Moves(u.Game->HistoryCopy())),
                  WithoutMovers(Moves(t.Game->HistoryCopy())));
        EXPECT_EQ(WithoutMovers(Moves(u.Game->UndoneCopy())),
                  WithoutMovers(Moves(t.Game->UndoneCopy())));
        EXPECT_EQ(Sprites(u.View), Sprites(t.View));
    };
    same("loaded");
    for (TGame* g : {t.Game.get(), u.Game.get()})
        g->Redo();
    same("redo");
    for (TGame* g : {t.Game.get(), u.Game.get()})
        while (g->CanUndo())
            g->Undo();
    same("undone to the start");
    for (TGame* g : {t.Game.get(), u.Game.get()})
        while (g->CanRedo())
            g->Redo();
    same("redone to the end");
}

TEST_F(SaveLoadGame, RefusedFileReachesNeitherControllerNorView) {
    // The played moves in the wrong seat order: everything else of the file is sound.
    std::vector<int32_t> wrongOrder = ExampleInts;
    std::swap_ranges(wrongOrder.begin() + 48, wrongOrder.begin() + 52, wrongOrder.begin() + 52);
    WriteInts("order.sav", wrongOrder);
    struct TCase {
        const char* File;
        bool FormatError;
    };
    for (const TCase& c : {TCase{"order.sav", true}, TCase{"missing.sav", false}}) {
        SCOPED_TRACE(c.File);
        TTable t;
        if (c.FormatError)
            EXPECT_THROW(t.Game->LoadGame(File(c.File)), ESaveFormatError);
        else
            EXPECT_THROW(t.Game->LoadGame(File(c.File)), EInOutError);
        for (int32_t s = 1; s <= 6; ++s)
            EXPECT_EQ(t.Game->Seat(s), nullptr);
        EXPECT_EQ(t.Game->HistoryCount() + t.Game->UndoneCount(), 0);
        EXPECT_EQ(t.Game->CurrentSeat(), 0);
        EXPECT_FALSE(t.Game->IsAcceptingInput());
        EXPECT_TRUE(Sprites(t.View).empty());
        EXPECT_FALSE(t.View.Snapshot().InputEnabled);
        EXPECT_EQ(t.Game->HandleClick(0, -8), ClickNothing);
        const std::lock_guard<std::mutex> g(t.Host.Lock);
        EXPECT_TRUE(t.Host.Commands.empty());
        EXPECT_TRUE(t.Host.Seats.empty());
    }
}

// Seat 1 has moved; seat 4, a computer seat, is to move.
std::vector<int32_t> ComputerToMove() {
    std::vector<int32_t> ints(ExampleInts.begin(), ExampleInts.begin() + 52);
    ints[0] = 4;
    ints[45] = 3, ints[46] = 5;
    ints.push_back(999);
    return ints;
}

TEST_F(SaveLoadGame, ComputerSeatToMoveGetsItsTurnUnlessAskedNotTo) {
    WriteInts("pc.sav", ComputerToMove());
    {
        // As stored: nothing starts, the view takes clicks.
        TTable t;
        EXPECT_EQ(t.Game->LoadGame(File("pc.sav"), false), 4);
        EXPECT_TRUE(t.View.Snapshot().InputEnabled);
        EXPECT_EQ(t.View.Snapshot().CurrentSeat, 4);
        EXPECT_EQ(t.Game->HistoryCount(), 1);
    }
    {
        // Its turn started, but played by the caller: the view takes no click meanwhile.
        TTable t;
        t.Game->SetWorkersEnabled(false);
        EXPECT_EQ(t.Game->LoadGame(File("pc.sav")), 4);
        EXPECT_FALSE(t.View.Snapshot().InputEnabled);
        EXPECT_FALSE(t.View.Commands()[TCommand::Save]);
        EXPECT_EQ(PlayComputerTurnInline(*t.Game), 1);
        EXPECT_TRUE(t.View.Snapshot().InputEnabled);
    }
}

TEST_F(SaveLoadGame, LoadedComputerTurnIsPlayedByAWorker) {
    WriteInts("pc.sav", ComputerToMove());
    TTable t;
    t.Game->SetComputerDelay(0);
    EXPECT_EQ(t.Game->LoadGame(File("pc.sav")), 4);
    EXPECT_TRUE(
        t.Host.WaitUntil([&] { return !t.Host.Seats.empty() && t.Host.Seats.back() == 1; }));
    const TGame::TLocked game(*t.Game);
    EXPECT_EQ(game.History().Count(), 2);
    EXPECT_EQ(game.History().Items(1).Value, 4);
    EXPECT_EQ(game.CurrentSeat(), 1);
}

TEST_F(SaveLoadGame, SavesDuringComputerTurnsAreWholePositions) {
    // Every file written while the workers play must pass the reader's checks: pieces on
    // distinct holes, moves that undo and redo can replay.
    TTable t;
    t.Game->SetComputerDelay(0);
    t.Seat({{2, 1}, {5, 1}, {6, 2}});
    t.Game->StartGame();
    int last = 0;
    for (int i = 0; i < 150; ++i) {
        try {
            t.Game->SaveGame(File("live.sav"));
        } catch (const EInOutError&) {
            // On a busy machine the game may be won within the loop; that save is refused.
            EXPECT_NE(t.View.Winner(), 0);
            break;
        }
        const TSavedGame g = ReadSavedGame(File("live.sav"));
        EXPECT_GE(static_cast<int>(g.History.size()), last);
        last = static_cast<int>(g.History.size());
    }
    t.Game->StopWorkers();
    EXPECT_GT(last, 0);
}

// Guards against a won game reaching a file that no load can take back.
TEST_F(SaveLoadGame, AWonGameIsNotSaved) {
    Randomize(11);
    TTable t;
    t.Game->SetWorkersEnabled(false);
    t.Seat({{1, 1}, {4, 1}});
    t.Game->StartGame();
    t.Game->SaveGame(File("hra.sav"));
    const std::vector<int32_t> before = ReadInts("hra.sav");
    int32_t r = 0;
    for (int n = 0; n < 1000 && r != ClickWon; ++n)
        r = PlayComputerTurnInline(*t.Game);
    ASSERT_EQ(r, ClickWon);
    EXPECT_THROW(t.Game->SaveGame(File("hra.sav")), EInOutError);
    EXPECT_EQ(ReadInts("hra.sav"), before);
}

} // namespace

// A loaded game keeps its stored strengths; only high strength beyond four seats, whose
// look-ahead would think for hours (one six-seat decision took 216 s), is played at medium.
TEST_F(SaveLoadGame, HighStrengthIsKeptUpToFourSeatsAndPlayedAsMediumBeyond) {
    struct TCase {
        std::initializer_list<std::pair<int32_t, uint8_t>> Seats;
        std::vector<int32_t> MadeMedium;
    };
    const TCase cases[] = {
        {{{1, 2}, {4, 2}}, {}},
        {{{1, 0}, {3, 2}, {5, 2}}, {}},
        {{{2, 2}, {3, 2}, {5, 1}, {6, 2}}, {}},
        {{{1, 2}, {2, 0}, {3, 2}, {4, 0}, {5, 1}}, {1, 3}},
        {{{1, 2}, {2, 2}, {3, 1}, {4, 2}, {5, 0}, {6, 2}}, {1, 2, 4, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Seats.size());
        TTable t;
        t.Game->SetWorkersEnabled(false);
        t.Seat(c.Seats);
        t.Game->StartGame();
        t.Game->SaveGame(File("hra.sav"));

        TTable u;
        u.Game->SetWorkersEnabled(false);
        u.Game->LoadGame(File("hra.sav"));
        EXPECT_EQ(u.Game->SeatsMadeMedium(), c.MadeMedium);
        for (const auto& [seat, type] : c.Seats) {
            const bool lowered = std::count(c.MadeMedium.begin(), c.MadeMedium.end(), seat) > 0;
            EXPECT_EQ(static_cast<int>(u.Game->Seat(seat)->ControlType), lowered ? 1 : type)
                << seat;
            EXPECT_EQ(u.Game->Seat(seat)->SearchDepth, type == 2 && !lowered ? 1 : 0) << seat;
        }
        // Saved again, the file holds the strength that is played.
        u.Game->SaveGame(File("again.sav"));
        const std::vector<int32_t> again = ReadInts("again.sav");
        for (std::size_t block = 0; block < c.Seats.size(); ++block)
            EXPECT_EQ(again[2 + 23 * block],
                      static_cast<int32_t>(u.Game->Seat(again[1 + 23 * block])->ControlType));
    }
}
