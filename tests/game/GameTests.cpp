// The controller on one thread: click protocol, turn order, winning, hint, undo and redo, and
// the stop of a seat without a legal move. Computer turns are played inline (workers off).

#include "tests/support/GameTestHost.h"

#include "ai/Random.h"
#include "tests/support/StartLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace orv;
using namespace orv::test;

namespace {

// The first generated move of the seat to move, played with two clicks.
int32_t PlayFirstMove(TGame& g) {
    TPlayer* p = g.Seat(g.CurrentSeat());
    TMoves all;
    p->GenerateAllMovesInto(all);
    const TMove m = all.Items(0);
    EXPECT_EQ(g.HandleClick(m.From->X, m.From->Y), ClickSelected);
    return g.HandleClick(m.To->X, m.To->Y);
}

// Plays the seat to move: a person's first move or the computer's choice.
int32_t PlayTurn(TGame& g) {
    return g.IsHumanTurn() ? PlayFirstMove(g) : PlayComputerTurnInline(g);
}

struct TSnapshot {
    std::vector<std::array<int32_t, 4>> Pieces;
    std::vector<TPlayed> History;
    std::vector<TPlayed> Undone;
    int32_t Seat;
    bool operator==(const TSnapshot&) const = default;
};

TSnapshot Snap(const TGame& g) {
    return {Position(g), Moves(g.HistoryCopy()), Moves(g.UndoneCopy()), g.CurrentSeat()};
}

} // namespace

TEST(Click, ProtocolFromSelectionToMove) {
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    ASSERT_EQ(t.Game->StartGame(), 1);
    const TSnapshot start = Snap(*t.Game);

    // Rejected clicks change nothing.
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{1, 0}, {0, -9}, {13, -3}, {0, 0}, {0, 8}}) {
        EXPECT_EQ(t.Game->HandleClick(x, y), ClickNothing) << x << "," << y;
        EXPECT_EQ(t.Game->SelectedHole(), std::nullopt);
    }
    EXPECT_EQ(Snap(*t.Game), start);
    EXPECT_EQ(t.MarkerCount(), 0);

    // (1,-5) steps to (0,-4) or (2,-4); nothing else.
    ASSERT_EQ(t.Game->HandleClick(1, -5), ClickSelected);
    EXPECT_EQ(t.Game->SelectedHole(), std::make_pair(1, -5));
    EXPECT_EQ(t.MarkerCount(), 2);
    EXPECT_EQ(t.SpriteAt(1, 1, -5)->Look, 7);
    EXPECT_EQ(t.HighlightCount(), 1);

    // Not a destination, another seat's piece: the selection and the markers stay.
    EXPECT_EQ(t.Game->HandleClick(0, 0), ClickNothing);
    EXPECT_EQ(t.Game->HandleClick(0, 8), ClickNothing);
    EXPECT_EQ(t.Game->SelectedHole(), std::make_pair(1, -5));
    EXPECT_EQ(t.MarkerCount(), 2);

    // Another own piece takes over the selection.
    ASSERT_EQ(t.Game->HandleClick(-3, -5), ClickSelected);
    EXPECT_EQ(t.SpriteAt(1, -3, -5)->Look, 7);
    EXPECT_EQ(t.SpriteAt(1, 1, -5)->Look, 1);
    EXPECT_EQ(t.HighlightCount(), 1);
    EXPECT_EQ(t.MarkerCount(), 2); // (-4,-4) and (-2,-4)
    // Selecting it again marks its targets anew (not twice over).
    ASSERT_EQ(t.Game->HandleClick(-3, -5), ClickSelected);
    EXPECT_EQ(t.MarkerCount(), 2);

    ASSERT_EQ(t.Game->HandleClick(-2, -4), 4);
    EXPECT_EQ(t.Game->CurrentSeat(), 4);
    EXPECT_EQ(t.Game->SelectedHole(), std::nullopt);
    ASSERT_EQ(Moves(t.Game->HistoryCopy()), (std::vector<TPlayed>{{-3, -5, -2, -4, 1}}));
    EXPECT_EQ(t.Game->UndoneCount(), 0);
    ASSERT_TRUE(t.SpriteAt(1, -2, -4));
    EXPECT_EQ(t.SpriteAt(1, -2, -4)->Look, 1);
    EXPECT_FALSE(t.SpriteAt(1, -3, -5));
    EXPECT_EQ(t.MarkerCount(), 0);
    EXPECT_EQ(t.View.Snapshot().CurrentSeat, 4);
    EXPECT_TRUE(t.View.IsInputEnabled());
    // Seat 1's pieces are no longer selectable.
    EXPECT_EQ(t.Game->HandleClick(1, -5), ClickNothing);
}

TEST(Click, NothingIsAcceptedBeforeTheStart) {
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    EXPECT_EQ(t.Game->HandleClick(1, -5), ClickNothing);
    EXPECT_EQ(t.Game->SelectedHole(), std::nullopt);
    t.Game->SetHint(true);
    EXPECT_FALSE(t.Game->HintMove());
}

TEST(Turns, PassInSeatOrderFromTheLowestSeat) {
    struct TCase {
        std::vector<int32_t> Seats;
        std::vector<int32_t> Order;
    };
    const std::vector<TCase> cases = {
        {{1, 4}, {1, 4, 1, 4, 1}},
        {{4, 1}, {1, 4, 1, 4}},
        {{2, 3, 5, 6}, {2, 3, 5, 6, 2, 3}},
        {{1, 3, 5}, {1, 3, 5, 1}},
        {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 1}},
    };
    for (const TCase& c : cases) {
        TTable t;
        for (int32_t s : c.Seats)
            t.Game->AddPlayer(s, TControl::Person, s);
        std::vector<int32_t> order{t.Game->StartGame()};
        while (order.size() < c.Order.size())
            order.push_back(PlayFirstMove(*t.Game));
        EXPECT_EQ(order, c.Order);
        for (int i = 0; i < t.Game->HistoryCount(); ++i)
            EXPECT_EQ(t.Game->HistoryCopy().Items(i).Value, c.Order[static_cast<std::size_t>(i)]);
    }
}

TEST(Turns, ComputerGamePlaysToTheWinner) {
    Randomize(11);
    TTable t;
    t.Game->SetWorkersEnabled(false);
    t.Seat({{1, 1}, {4, 1}});
    t.Game->StartGame();
    EXPECT_FALSE(t.View.IsInputEnabled());
    int32_t r = 0;
    for (int n = 0; n < 1000 && r != ClickWon; ++n)
        r = PlayComputerTurnInline(*t.Game);
    ASSERT_EQ(r, ClickWon);
    const int32_t winner = t.Game->CurrentSeat();
    EXPECT_TRUE(t.Game->Seat(winner)->HasWon());
    EXPECT_EQ(t.Game->HistoryCopy().Items(t.Game->HistoryCount() - 1).Value, winner);
    EXPECT_EQ(t.View.Winner(), winner);
    EXPECT_FALSE(t.Game->IsAcceptingInput());
    EXPECT_FALSE(t.View.IsInputEnabled());
    TCommandStates won;
    won[TCommand::Load] = true;
    won[TCommand::Replay] = true;
    EXPECT_EQ(t.View.Commands(), won);
    // Every later click is refused, the winner's pieces too.
    const TPiece* p = t.Game->Seat(winner)->PieceAt(1);
    EXPECT_EQ(t.Game->HandleClick(p->Node->X, p->Node->Y), ClickNothing);
    EXPECT_EQ(t.Game->CurrentSeat(), winner);
}

TEST(Hint, RestrictsTheMoveToItsDestination) {
    Randomize(3);
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    t.Game->StartGame();
    t.Game->SetHint(true);
    ASSERT_TRUE(t.Game->HintMove());
    const TMove hint = *t.Game->HintMove();
    EXPECT_EQ(t.Game->SelectedHole(), std::make_pair(hint.From->X, hint.From->Y));
    EXPECT_EQ(t.MarkerCount(), 1);
    EXPECT_EQ(t.SpriteAt(1, hint.From->X, hint.From->Y)->Look, 7);

    // Asking again changes nothing.
    t.Game->SetHint(true);
    EXPECT_EQ(t.Game->HintMove()->To, hint.To);
    EXPECT_EQ(t.MarkerCount(), 1);

    // Another destination of the same piece is refused while the hint is shown.
    t.Game->Seat(1)->GeneratePieceMoves(hint.From->Occupant());
    const TMoves moves = t.Game->Seat(1)->Moves;
    for (const TMove& m : moves) {
        if (m.To != hint.To) {
            EXPECT_EQ(t.Game->HandleClick(m.To->X, m.To->Y), ClickNothing);
        }
    }
    EXPECT_EQ(t.Game->HistoryCount(), 0);
    EXPECT_EQ(t.Game->HandleClick(hint.To->X, hint.To->Y), 4);
    EXPECT_FALSE(t.Game->HintMove());
    EXPECT_EQ(Moves(t.Game->HistoryCopy()),
              (std::vector<TPlayed>{{hint.From->X, hint.From->Y, hint.To->X, hint.To->Y, 1}}));
}

TEST(Hint, ClickingTheSelectedPieceForgetsIt) {
    Randomize(5);
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    t.Game->StartGame();
    t.Game->SetHint(true);
    ASSERT_TRUE(t.Game->HintMove());
    const TNode* from = t.Game->HintMove()->From;
    EXPECT_EQ(t.Game->HandleClick(from->X, from->Y), ClickSelected);
    EXPECT_FALSE(t.Game->HintMove());
    EXPECT_EQ(t.MarkerCount(), t.Game->Seat(1)->MoveCount());
}

TEST(Undo, RefusalsChangeNothing) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<int32_t, uint8_t>> Seats;
        int Moves; // played before the refused command
        bool UndoFirst;
    };
    // Seat 1 computer, seat 4 human at its first turn: two moves needed, one there.
    // With no human seat there is no turn to go back to.
    const std::vector<TCase> cases = {
        {"before the first move", {{1, 0}, {4, 1}}, 0, true},
        {"computer moved first", {{1, 1}, {4, 0}}, 1, true},
        {"no human seat", {{1, 1}, {4, 1}}, 4, true},
        {"nothing undone", {{1, 0}, {4, 0}}, 2, false},
        {"no human seat, redo", {{1, 1}, {4, 1}}, 4, false},
    };
    for (const TCase& c : cases) {
        Randomize(7);
        TTable t;
        t.Game->SetWorkersEnabled(false);
        for (const auto& [s, type] : c.Seats)
            t.Game->AddPlayer(s, static_cast<TControl>(type), s);
        t.Game->StartGame();
        for (int i = 0; i < c.Moves; ++i)
            PlayTurn(*t.Game);
        const TSnapshot before = Snap(*t.Game);
        try {
            if (c.UndoFirst)
                t.Game->Undo();
            else
                t.Game->Redo();
            ADD_FAILURE() << c.Name << ": no refusal";
        } catch (const EUndoException& e) {
            EXPECT_STREQ(e.what(), c.UndoFirst ? "Nelze vrátit tah." : "Nelze opakovat tah")
                << c.Name;
        }
        EXPECT_EQ(Snap(*t.Game), before) << c.Name;
    }
}

TEST(Undo, StepsBackToTheLastHumanTurnAndRedoReturns) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<int32_t, uint8_t>> Seats;
        int Moves;     // played from the start
        int UndoSteps; // moves one Undo takes back
    };
    const std::vector<TCase> cases = {
        {"human and computer", {{1, 0}, {4, 1}}, 2, 2},
        {"two humans", {{1, 0}, {4, 0}}, 3, 1},
        {"human and two computers", {{1, 0}, {3, 1}, {5, 2}}, 3, 3},
        {"computers between humans", {{1, 0}, {2, 1}, {4, 0}, {5, 1}}, 4, 2},
    };
    for (const TCase& c : cases) {
        Randomize(9);
        TTable t;
        t.Game->SetWorkersEnabled(false);
        for (const auto& [s, type] : c.Seats)
            t.Game->AddPlayer(s, static_cast<TControl>(type), s);
        t.Game->StartGame();
        std::vector<TSnapshot> snaps{Snap(*t.Game)};
        for (int i = 0; i < c.Moves; ++i) {
            PlayTurn(*t.Game);
            snaps.push_back(Snap(*t.Game));
        }
        ASSERT_TRUE(t.Game->IsHumanTurn()) << c.Name;
        const TSnapshot end = snaps.back();

        const bool more = t.Game->Undo();
        TSnapshot back = snaps[snaps.size() - 1 - static_cast<std::size_t>(c.UndoSteps)];
        EXPECT_EQ(Position(*t.Game), back.Pieces) << c.Name;
        EXPECT_EQ(Moves(t.Game->HistoryCopy()), back.History) << c.Name;
        EXPECT_EQ(t.Game->CurrentSeat(), back.Seat) << c.Name;
        EXPECT_EQ(t.Game->UndoneCount(), c.UndoSteps) << c.Name;
        EXPECT_EQ(more, t.Game->HistoryCount() > 0);
        EXPECT_EQ(t.View.Snapshot().CurrentSeat, back.Seat);
        EXPECT_TRUE(t.Game->IsHumanTurn());
        // The sprites follow the board.
        for (const auto& [seat, slot, x, y] : Position(*t.Game))
            EXPECT_TRUE(t.SpriteAt(seat, x, y)) << c.Name << " " << seat << ":" << slot;

        EXPECT_FALSE(t.Game->Redo()) << c.Name;
        EXPECT_EQ(Snap(*t.Game), end) << c.Name; // moves keep their mover's seat
        EXPECT_THROW(t.Game->Redo(), EUndoException);
    }
}

TEST(Undo, RepeatedUndoGoesFurtherAndANewMoveEndsRedo) {
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    t.Game->StartGame();
    for (int i = 0; i < 4; ++i)
        PlayFirstMove(*t.Game);
    t.Game->Undo();
    t.Game->Undo();
    EXPECT_EQ(t.Game->HistoryCount(), 2);
    EXPECT_EQ(t.Game->UndoneCount(), 2);
    EXPECT_EQ(t.Game->CurrentSeat(), 1);
    EXPECT_TRUE(t.View.Commands()[TCommand::Redo]);
    PlayFirstMove(*t.Game);
    EXPECT_EQ(t.Game->UndoneCount(), 0);
    EXPECT_FALSE(t.Game->CanRedo());
    EXPECT_FALSE(t.View.Commands()[TCommand::Redo]) << "the new turn offers no redo";
    EXPECT_THROW(t.Game->Redo(), EUndoException);
}

// Regression: a hint shown before Undo or Redo stayed set and refused every move of the new
// position except to the old hint's destination.
TEST(Undo, ForgetsAShownHintAndTheSelection) {
    for (bool redo : {false, true}) {
        Randomize(21);
        TTable t;
        t.Seat({{1, 0}, {4, 0}});
        t.Game->StartGame();
        for (int i = 0; i < 4; ++i)
            PlayFirstMove(*t.Game);
        if (redo)
            t.Game->Undo();
        t.Game->SetHint(true);
        ASSERT_TRUE(t.Game->HintMove());
        ASSERT_GT(t.MarkerCount(), 0);
        if (redo)
            t.Game->Redo();
        else
            t.Game->Undo();
        EXPECT_FALSE(t.Game->HintMove()) << redo;
        EXPECT_EQ(t.Game->SelectedHole(), std::nullopt) << redo;
        EXPECT_EQ(t.MarkerCount(), 0) << redo;
        EXPECT_EQ(t.HighlightCount(), 0) << redo;

        // Every move of the new position is accepted, and a new hint can be asked for.
        TMoves all;
        t.Game->Seat(t.Game->CurrentSeat())->GenerateAllMovesInto(all);
        const TMove last = all.Items(all.Count() - 1);
        ASSERT_EQ(t.Game->HandleClick(last.From->X, last.From->Y), ClickSelected);
        EXPECT_EQ(t.Game->HandleClick(last.To->X, last.To->Y), redo ? 4 : 1) << redo;
        t.Game->SetHint(true);
        EXPECT_TRUE(t.Game->HintMove()) << redo;
    }
}

namespace {

// Seats 1, 3 and 4; seat 1's home point is walled in by the pieces of seats 3 and 4 on the
// five holes in front of it and the six holes a jump over them would reach.
void WallInSeatOne(TTable& t, uint8_t seatOneType, uint8_t othersType = 0) {
    t.Seat({{1, seatOneType}, {3, othersType}, {4, othersType}});
    const std::vector<std::pair<int, int>> wall = {{-4, -4}, {-2, -4}, {0, -4},  {2, -4},
                                                   {4, -4},  {-5, -3}, {-3, -3}, {-1, -3},
                                                   {1, -3},  {3, -3},  {5, -3}};
    std::vector<const TPiece*> pieces;
    for (int k = 1; k <= 10; ++k)
        pieces.push_back(t.Game->Seat(4)->PieceAt(k));
    pieces.push_back(t.Game->Seat(3)->PieceAt(1));
    for (std::size_t i = 0; i < wall.size(); ++i)
        t.Game->RelocatePiece(pieces[i]->Node->X, pieces[i]->Node->Y, wall[i].first,
                              wall[i].second);
}

} // namespace

TEST(Stall, ASeatWithoutAnyMoveStopsTheGame) {
    for (uint8_t type : {uint8_t{0}, uint8_t{2}}) {
        TTable t;
        WallInSeatOne(t, type);
        EXPECT_EQ(t.Game->StartGame(), 1);
        EXPECT_TRUE(t.Game->Stalled());
        EXPECT_FALSE(t.Game->IsAcceptingInput());
        EXPECT_FALSE(t.View.IsInputEnabled());
        EXPECT_EQ(t.View.Winner(), 0);
        EXPECT_EQ(t.View.Snapshot().CurrentSeat, 1);
        EXPECT_EQ(t.Host.StalledSeat, 1);
        // A person's stalled game can still be saved (nothing to undo yet).
        TCommandStates stalled;
        stalled[TCommand::Load] = true;
        stalled[TCommand::Save] = type == 0;
        EXPECT_EQ(t.View.Commands(), stalled) << int(type);
        EXPECT_EQ(t.Game->HandleClick(0, -8), ClickNothing);
        EXPECT_EQ(t.Game->CurrentSeat(), 1); // no pass
        EXPECT_EQ(t.Game->HistoryCount(), 0);
    }
}

// A person without any move was stuck: the game stopped with every command off, Undo included.
TEST(Stall, APersonWithoutAnyMoveCanTakeMovesBackAndPlayOn) {
    TTable t;
    t.Game->SetWorkersEnabled(false);
    WallInSeatOne(t, 0, 1);
    // The moves that led here: seat 1 came home from (6, -4), seat 3 moved a piece home from
    // the centre, seat 4 closed the wall on (4, -4).
    const TNode* three = t.Game->Seat(3)->PieceAt(2)->Node;
    t.Game->AddToHistory(6, -4, 3, -5, 1);
    t.Game->AddToHistory(0, 0, three->X, three->Y, 3);
    t.Game->AddToHistory(0, 2, 4, -4, 4);
    t.Game->StartGame();
    ASSERT_TRUE(t.Game->Stalled());
    TCommandStates stalled;
    stalled[TCommand::Load] = stalled[TCommand::Save] = stalled[TCommand::Undo] = true;
    EXPECT_EQ(t.View.Commands(), stalled);

    // Undo goes back to seat 1's previous turn, and the game runs again.
    t.Game->Undo();
    EXPECT_FALSE(t.Game->Stalled());
    EXPECT_TRUE(t.Game->IsAcceptingInput());
    EXPECT_TRUE(t.View.IsInputEnabled());
    EXPECT_EQ(t.Game->CurrentSeat(), 1);
    TCommandStates running;
    running[TCommand::Load] = running[TCommand::Save] = running[TCommand::Redo] =
        running[TCommand::Hint] = true;
    EXPECT_EQ(t.View.Commands(), running);
    EXPECT_EQ(t.Game->HandleClick(6, -4), ClickSelected);

    // Redo leads back to the stall, reported again.
    t.Host.StalledSeat = 0;
    t.Game->Redo();
    EXPECT_TRUE(t.Game->Stalled());
    EXPECT_EQ(t.Host.StalledSeat, 1);
    EXPECT_EQ(t.View.Commands(), stalled);
}

// Redo that ran out of undone moves at a computer seat (a hand-made file) left input on and no
// worker: the person could move the computer's pieces.
TEST(Redo, RunningOutAtAComputerSeatStartsItsTurn) {
    TTable t;
    t.Game->SetWorkersEnabled(false);
    t.Seat({{1, 0}, {4, 1}});
    t.Game->StartGame();
    ASSERT_EQ(t.Game->HandleClick(-3, -5), ClickSelected);
    ASSERT_EQ(t.Game->HandleClick(-2, -4), 4);
    ASSERT_EQ(PlayComputerTurnInline(*t.Game), 1);
    t.Game->Undo();
    t.Game->DeleteUndone(0); // seat 4's move: only seat 1's is left to play again
    EXPECT_FALSE(t.Game->Redo());
    EXPECT_EQ(t.Game->CurrentSeat(), 4);
    EXPECT_FALSE(t.View.IsInputEnabled());
    TCommandStates off;
    off[TCommand::Load] = true;
    EXPECT_EQ(t.View.Commands(), off);
    EXPECT_EQ(PlayComputerTurnInline(*t.Game), 1); // the turn is the computer's own
    EXPECT_TRUE(t.View.IsInputEnabled());
}

TEST(Setup, AddPlayerRefusesANumberThatIsNoFreeSeat) {
    TTable t;
    t.Seat({{1, 0}});
    for (int32_t s : {0, 7, -1, 1})
        EXPECT_THROW(t.Game->AddPlayer(s, TControl::Person, 1), std::invalid_argument) << s;
    EXPECT_EQ(t.SpriteAt(1, 0, -8)->Look, 1);
    EXPECT_EQ(TGame::TLocked(*t.Game).Board().NodeAt(0, -8)->Occupant(),
              t.Game->Seat(1)->PieceAt(1));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Guards against a load that runs out of memory saying "a resource is temporarily unavailable":
// with the address space used up, no thread for the computer's turn can be made, and the load
// fails saying that memory ran out. In a child process whose address space is capped.
TEST(Memory, AComputersTurnWithoutMemoryForItsThreadFailsSayingSo) {
    TSavedGame saved = StartPosition({1, 4});
    saved.Seats[1].ControlType = TControl::Medium;
    saved.CurrentSeat = 4;
    const pid_t child = ::fork();
    if (child == 0) {
        TGame game;
        game.SetLogEnabled(false);
        long kb = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                kb = std::stol(line.substr(7));
        // Threads get stacks of 64 MB (none of the stacks that ended threads left for reuse
        // is that large); the cap leaves room for the load, none for such a stack.
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, 64u << 20) != 0 ||
            pthread_setattr_default_np(&attr) != 0)
            ::_exit(2);
        const rlimit cap{static_cast<rlim_t>(kb + 16384) * 1024,
                         static_cast<rlim_t>(kb + 16384) * 1024};
        if (kb == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(2);
        try {
            game.LoadSavedGame(saved);
        } catch (const std::runtime_error& e) {
            ::_exit(std::string(e.what()) == WorkerNotStartedText() ? 0 : 3);
        }
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no cap, 3: another message, 4: no failure";
    EXPECT_EQ(WorkerNotStartedText(), "Nedostatek paměti: počítač nemůže začít svůj tah");
}
#endif
