#pragma once
// The game controller: owns the board and the seats of one game, turns board clicks into
// selections and moves, passes the turn, starts computer turns, undoes and redoes, saves and
// loads. Every visible change is reported to the linked view (game/BoardState.h).
//
// Its sources: Game.cpp (seats, clicks, moves, turns, the computer's turn), GameUndo.cpp (undo
// and redo), GameSaveLoad.cpp (the saved game and the recovery copy in and out of the
// controller; the file itself is game/SaveFormat.h).
//
// Threads: the window thread calls the controller during a person's turn (clicks, hint, undo,
// redo) and at any time to save, load or close; during a computer turn one worker
// (ai/AIThread.h) makes the turn's two clicks. Destroying the controller (or StopWorkers) asks
// the running worker to stop and returns once every worker it started has ended; it never waits
// on the window thread's event loop. The computer's search runs on a private copy of the
// position, so nothing that the window reads ever holds a trial move.
//
// Locks, in the order they are taken. This list is the one statement of the order for the
// whole program; other headers and docs/DEVELOPING.md point here. A thread that holds one may
// take a later one, never an earlier one:
//   1. TurnLock (TurnLock_, recursive): taken by the worker only, for its whole turn (search,
//      both clicks and the pause between them), so a worker started by the previous one's last
//      click waits until that one has left.
//   2. StateLock (StateLock_, recursive): guards the whole state of the game (board, seats, both
//      move lists, selection, hint, seat to move, input, the links to the view and the keeper).
//      Every public entry takes it itself: StartGame, HandleClick, SetHint, UndoOne, RedoOne,
//      Undo, Redo, AddPlayer, LoadSavedGame, WorkerFailed, every query and setter, TLocked for
//      its lifetime, and the copies that SaveGame and ComputeComputerMove take (the file is
//      written and the search runs outside it). The protected and private operations run under
//      it and take no lock of their own. A save made while a worker plays therefore writes a
//      whole position.
//   3. WorkersLock_: StartWorker (from BeginTurn, under StateLock) and StopWorkers.
//   4. The view's Lock() (game/BoardState.h): inside every view operation; the view calls
//      neither the controller nor its host while it holds it (but for the host's FrameWanted,
//      which only starts a timer or posts).
//   5. The recovery keeper's lock (game/Recovery.h): inside Keep, Discard and Flush, which
//      KeepRecovery calls under StateLock; the keeper's writer thread takes no other lock.
//   6. The log lock (diagnostics/Log.cpp): inside each log write, after any of the others; the
//      view never logs.
// Last of all, taking nothing while held: the save layer's folder lock (game/SaveFile.cpp),
// the self-play tallies' locks (tools/Cli.cpp), the course worker's lock
// (game/CourseWorker.h; its worker reads no game, only a copy), the random generator's lock
// (ai/Random.cpp), and the look-ahead's search threads' lock and table pool's lock
// (ai/SearchThreads.h, ai/RootSplit.cpp; the search runs on copies, outside StateLock).
// The worker's PauseLock_ (ai/AIThread.h) is taken under TurnLock alone. StopWorkers and the
// destructor run in the window thread without StateLock, because a worker's click may be waiting
// for it while they join the worker.
//
// What each lock guards is written on the members (ORV_GUARDED_BY, diagnostics/Locks.h), and
// what runs under StateLock on the operations (ORV_REQUIRES); the Clang build of ./test.sh
// refuses code that reads or changes guarded state without its lock.
//
// A seat to move without any legal move stops the game (Stalled(), input off, no winner, the
// view's ShowStalled); there is no pass, because undo, saved games and the replay rely on the
// strict seat order. When that seat is a person, undo (and saving) stay available, and an undo
// lets play go on. Undo and Redo also forget a shown hint and the selection, and start the
// turn of the seat they stop at.

#include "ai/AIThread.h"
#include "ai/GameAI.h"
#include "diagnostics/Locks.h"
#include "diagnostics/Log.h"
#include "game/SaveFormat.h"
#include "rules/BoardPoint.h"
#include "rules/GameCls.h"
#include "rules/SeatOrder.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orv {

class IRecoveryKeeper;
class TBoardState;
struct TShownMove;

// Undo or redo is impossible; carries "Nelze vrátit tah." or "Nelze opakovat tah".
class EUndoException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Click result codes of HandleClick and DoMove (1..6: the seat now to move).
inline constexpr int32_t ClickNothing = 7;
inline constexpr int32_t ClickWon = 8;
inline constexpr int32_t ClickSelected = 9;

// What a computer's turn that could not start raises (a std::runtime_error): the system had no
// thread for it, for lack of memory above all.
std::string WorkerNotStartedText();

// The most seats whose loaded game keeps high strength: with four, a decision of the look-ahead
// takes well under a second; with six it would take hours.
inline constexpr std::size_t MaxHighStrengthSeats = 4;

class TGame : public ITurnHost {
public:
    TGame();
    ~TGame() override;
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    // Throws std::invalid_argument for a seat number outside 1..6 or one already present.
    void AddPlayer(int32_t seat, TControl control, int32_t skin);
    int32_t StartGame();

    // The one entry for every change of the game by a click: selects an own piece (9), moves
    // the selected piece to a marked empty hole (1..6, or 8 when the mover has won), or does
    // nothing (7).
    int32_t HandleClick(int32_t x, int32_t y) override;
    void SetHint(bool show);
    bool IsHumanTurn() const;
    // The computer's choice for the seat to move; nullopt when it has no legal move or `stop`
    // was raised during the search.
    std::optional<TMove> ComputeComputerMove(const std::atomic<bool>* stop = nullptr) override;
    // The holes of the pieces of the seat to move that have a legal move, in the seat's piece
    // order; and the hint's piece and destination while a hint is shown. For the keyboard and
    // the screen reader; any thread.
    std::vector<TBoardPoint> MovablePieces() const;
    std::optional<std::array<TBoardPoint, 2>> HintHoles() const;

    void UndoOne();
    void RedoOne();
    // Back to the previous turn of a human seat / on to the next one; window thread, a human
    // seat to move (also one that has stalled). A game without any human seat refuses both
    // (EUndoException). Afterwards the view's commands are those of the new turn.
    bool Undo();
    bool Redo();

    // Writes the game; a failure throws EInOutError and leaves an earlier file intact.
    void SaveGame(const std::string& fileName);
    // The game as SaveGame writes it, taken whole under StateLock. Throws EInOutError (naming
    // `fileName`) for a won game, which no loader could take back.
    TSavedGame SavedCopy(const std::string& fileName = std::string()) const;
    // Reads a game into this fresh controller. A refused file throws ESaveFormatError (or
    // EInOutError when it cannot be read) and leaves the controller and its view untouched.
    // The seats keep their stored control types, but for high strength in a game of more than
    // MaxHighStrengthSeats seats, which plays at medium (SeatsMadeMedium): its look-ahead
    // would think for hours. With startTurn, the turn of the seat to move starts:
    // a computer seat gets its worker, a seat without any move stalls.
    int32_t LoadGame(const std::string& fileName, bool startTurn = true);
    // The same for a file read and checked already (ReadSavedGame, game/SaveFormat.h).
    int32_t LoadSavedGame(TSavedGame saved, bool startTurn = true);
    // The seats whose high strength the load turned into medium, in seat order.
    std::vector<int32_t> SeatsMadeMedium() const;

    // Asks the running worker to stop and waits until every worker started here has ended.
    // Afterwards no turn starts any more. Called by the destructor; safe to call twice. Window
    // thread, never while holding StateLock (a worker's click may be waiting for it). A subclass
    // whose turns can start workers calls it in its own destructor, before its part is gone.
    void StopWorkers();
    // Off: NextTurn starts no worker for a computer seat; the caller plays computer turns
    // itself (single-threaded tests and tools). Set before the game starts.
    void SetWorkersEnabled(bool enabled);

    // Set before the game starts or is loaded: the view told of every change (not owned), the
    // keeper told the game after every move, undo, redo and load and that it has ended once won
    // (not owned), and the log of the controller and its workers.
    void SetView(TBoardState* view);
    void SetRecovery(IRecoveryKeeper* recovery);
    void SetLogEnabled(bool enabled);
    // The computer's pause between its two clicks, in milliseconds; any time, for the next turn.
    void SetComputerDelay(int32_t milliseconds) { ComputerDelay_.store(milliseconds); }
    int32_t ComputerDelay() const { return ComputerDelay_.load(); }

    // The state of the game, each read under StateLock; any thread.
    int32_t CurrentSeat() const;
    // The hole of the selected piece; the shown hint.
    std::optional<std::pair<int32_t, int32_t>> SelectedHole() const;
    std::optional<TMove> HintMove() const;
    // The board takes clicks (a person's or the worker's): a game runs, nobody has won, and it
    // has neither stalled nor broken off.
    bool IsAcceptingInput() const;
    bool IsLogEnabled() const;
    int32_t HistoryCount() const;
    int32_t UndoneCount() const;
    // Copies of the move lists (their moves point into the controller's board).
    TMoves HistoryCopy() const;
    TMoves UndoneCopy() const;
    bool CanUndo() const;
    bool CanRedo() const;
    // The game stopped because the seat to move had no legal move.
    bool Stalled() const;

    // The seats 1..6 (nullptr where there is none). A seat lives as long as the controller;
    // its pieces move under StateLock, so read them through TLocked while a worker may play.
    TSeatSlots SeatSlots() const;
    TPresentSeats PresentSeats() const;
    const TPlayer* Seat(int32_t n) const;
    TPlayer* Seat(int32_t n);

    TRecursiveMutex& TurnLockRef() override ORV_RETURN_CAPABILITY(TurnLock_) { return TurnLock_; }
    // A computer turn broke off (a log write failed): input off, the view's host is told.
    void WorkerFailed(const std::string& message) override;

    // The game held still for reading: StateLock is held for the object's lifetime, and the
    // board, the lists and the seats stay as they are. Keep it short, and never wait for a
    // worker while holding it (a worker's click waits for the lock).
    class ORV_SCOPED_CAPABILITY TLocked {
    public:
        explicit TLocked(const TGame& game) ORV_ACQUIRE(game.StateLock_) : Game_(game) {
            Game_.StateLock_.lock();
        }
        ~TLocked() ORV_RELEASE() { Game_.StateLock_.unlock(); }
        TLocked(const TLocked&) = delete;
        TLocked& operator=(const TLocked&) = delete;

        // The analysis cannot tie Game_ to the game the constructor locked: each read says so.
        const TBoard& Board() const {
            Game_.StateLock_.AssertHeld();
            return *Game_.Board_;
        }
        const TMoves& History() const {
            Game_.StateLock_.AssertHeld();
            return Game_.History_;
        }
        const TMoves& Undone() const {
            Game_.StateLock_.AssertHeld();
            return Game_.Undone_;
        }
        int32_t CurrentSeat() const {
            Game_.StateLock_.AssertHeld();
            return Game_.CurrentSeat_;
        }
        const TPlayer* Seat(int32_t n) const {
            Game_.StateLock_.AssertHeld();
            return Game_.Seats_[static_cast<std::size_t>(n)].get();
        }

    private:
        const TGame& Game_;
    };

protected:
    // The operations below run under StateLock, held by the caller.

    // Passes the turn to the next present seat and begins its turn; returns that seat. A replay
    // overrides it to keep the board closed to clicks.
    virtual int32_t NextTurn() ORV_REQUIRES(StateLock_);
    // Begins the turn of CurrentSeat: clears its move list and the selection, reports the seat
    // to the view, then opens the board to a person or starts a worker for the computer.
    void BeginTurn() ORV_REQUIRES(StateLock_);

    // For a subclass that sets up or replays a game of its own: the lock, and under it the
    // state it guards.
    TRecursiveMutex& StateLockRef() const ORV_RETURN_CAPABILITY(StateLock_) { return StateLock_; }
    TBoard& Board() ORV_REQUIRES(StateLock_) { return *Board_; }
    TMoves& History() ORV_REQUIRES(StateLock_) { return History_; }
    TMoves& Undone() ORV_REQUIRES(StateLock_) { return Undone_; }
    TBoardState* View() const ORV_REQUIRES(StateLock_) { return View_; }
    // Before the game starts: the seat whose turn comes before the first one.
    void SetSeatToMove(int32_t seat) ORV_REQUIRES(StateLock_) { CurrentSeat_ = seat; }
    // A seat with its pieces on `squares` in slot order, and their sprites.
    void PlaceSeat(int32_t seat, TControl control, int32_t skin,
                   const std::array<TSavedSquare, 10>& squares) ORV_REQUIRES(StateLock_);

private:
    // The two halves of HandleClick, on a hole of Board: select the piece on it / move the
    // selected piece there.
    bool SelectPiece(TNode& hole) ORV_REQUIRES(StateLock_);
    int32_t DoMove(TNode& hole) ORV_REQUIRES(StateLock_);
    // Marks the destination of every move in the list of the seat to move.
    void MarkTargets(int32_t skin) ORV_REQUIRES(StateLock_);
    // One step of UndoOne / RedoOne, which Undo and Redo repeat.
    void TakeBackLastMove() ORV_REQUIRES(StateLock_);
    void PlayLastUndoneAgain() ORV_REQUIRES(StateLock_);
    // Hands the game as it stands to Recovery (or, won, tells it so). Under StateLock.
    void KeepRecovery() ORV_REQUIRES(StateLock_);
    // Writes a line to "game.log" while LogEnabled is on.
    void Log(const std::string& message) const ORV_REQUIRES(StateLock_);
    // After undo and redo: forgets the hint and the selection, clears their marks on the view
    // and reports the seat to move.
    void ForgetSelection() ORV_REQUIRES(StateLock_);
    // `m` as the view shows it, on the board as it stands right after m: its mover is the owner
    // of the piece on m's To hole (moves read from a file carry no seat).
    TShownMove ShownMove(const TMove& m) const ORV_REQUIRES(StateLock_);
    // Tells the view the last move of History, or that there is none.
    void ReportLastMove() ORV_REQUIRES(StateLock_);
    // After undo and redo: the game runs again and the turn of the seat to move starts anew
    // (input and commands for a person, a worker for a computer, a stall without any move).
    void Resume() ORV_REQUIRES(StateLock_);
    void StartWorker(TPlayer& player) ORV_REQUIRES(StateLock_);
    void ReapFinishedWorkers() ORV_REQUIRES(WorkersLock_);

    // The locks first: the members below name them.
    TRecursiveMutex TurnLock_;
    mutable TRecursiveMutex StateLock_;
    TMutex WorkersLock_;

    TPiece* Selected_ ORV_GUARDED_BY(StateLock_) = nullptr;
    bool LogEnabled_ ORV_GUARDED_BY(StateLock_) = false;
    bool AcceptsInput_ ORV_GUARDED_BY(StateLock_) = false;
    std::atomic<int32_t> ComputerDelay_{700}; // read when a turn starts; set at any time
    std::optional<TMove> Hint_ ORV_GUARDED_BY(StateLock_);
    int32_t CurrentSeat_ ORV_GUARDED_BY(StateLock_) = 0;
    const std::unique_ptr<TBoard> Board_ ORV_PT_GUARDED_BY(StateLock_);
    TBoardState* View_ ORV_GUARDED_BY(StateLock_) = nullptr;
    IRecoveryKeeper* Recovery_ ORV_GUARDED_BY(StateLock_) = nullptr;
    TMoves History_ ORV_GUARDED_BY(StateLock_);
    TMoves Undone_ ORV_GUARDED_BY(StateLock_);
    std::array<std::unique_ptr<TPlayer>, 7> Seats_ ORV_GUARDED_BY(StateLock_); // 1..6; 0 unused
    bool WorkersEnabled_ ORV_GUARDED_BY(StateLock_) = true;
    bool Stalled_ ORV_GUARDED_BY(StateLock_) = false;
    std::vector<int32_t> SeatsMadeMedium_ ORV_GUARDED_BY(StateLock_);

    std::vector<std::unique_ptr<TAIThread>> Workers_ ORV_GUARDED_BY(WorkersLock_);
    bool Stopping_ ORV_GUARDED_BY(WorkersLock_) = false;
};

} // namespace orv
