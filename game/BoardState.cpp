/*
 * Keeps one picture of the board and changes it one operation at a time under Lock_. An operation
 * edits Shown_ and asks for a frame where the drawing has to follow; what the host must hear is
 * copied out and sent after the lock is released. The drawing later calls TakeFrame under the same
 * lock, which consumes the request and returns a copy. Pieces are found by seat and hole, not by
 * an identity, so callers must name the hole where the table has the piece now.
 */
#include "game/BoardState.h"

#include <algorithm>
#include <utility>

namespace orv {

namespace {

// Guards the indexing of the seat tables. Seat 0 would fit the arrays but stands for no player, so
// it is turned away with the rest.
bool ValidSeat(int32_t seat) {
    return seat >= 1 && seat <= 6;
}

// Loading is always offered; the other five commands as given.
TCommandStates GameCommands(bool save, bool undo, bool redo, bool hint, bool replay) {
    TCommandStates states;
    states[TCommand::Load] = true;
    states[TCommand::Save] = save;
    states[TCommand::Undo] = undo;
    states[TCommand::Redo] = redo;
    states[TCommand::Hint] = hint;
    states[TCommand::Replay] = replay;
    return states;
}

} // namespace

// Each limit can only shorten the travel. Three hops take 450 ms; a person's move is cut to 400,
// and with a pause of 500 to 250. A pause of 0 or 1 gives 0, which MovePlayed takes as no
// animation; a negative hop count gives 0 as well.
std::chrono::milliseconds AnimationLength(int32_t hops, bool personsMove, int32_t pauseMs) {
    constexpr std::chrono::milliseconds personLimit{400};
    std::chrono::milliseconds length = HopTime * std::max(hops, 0);
    if (personsMove)
        length = std::min(length, personLimit);
    if (pauseMs >= 0)
        length = std::min(length, std::chrono::milliseconds(pauseMs / 2));
    return length;
}

void TBoardState::AddPieceSprite(int32_t x, int32_t y, int32_t seat, int32_t skin) {
    if (!ValidSeat(seat))
        return;
    const TLock<TMutex> guard(Lock_);
    // Takes the first free slot. With all ten in use the piece is dropped and no frame is asked
    // for.
    for (int i = 1; i <= 10; ++i) {
        TSpriteSlot& s =
            Shown_.Sprites[static_cast<std::size_t>(seat)][static_cast<std::size_t>(i)];
        if (!s.Used) {
            s = TSpriteSlot{true, skin, x, y};
            RequestFrame();
            return;
        }
    }
}

void TBoardState::MovePieceSprite(int32_t seat, int32_t fromX, int32_t fromY, int32_t toX,
                                  int32_t toY) {
    if (!ValidSeat(seat))
        return;
    const TLock<TMutex> guard(Lock_);
    // A travelling piece lands first: the sprite it stands for may be the one that moves.
    Shown_.Animation.Active = false;
    MoveSprite(seat, fromX, fromY, toX, toY);
}

void TBoardState::MoveSprite(int32_t seat, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    for (int i = 1; i <= 10; ++i) {
        TSpriteSlot& s =
            Shown_.Sprites[static_cast<std::size_t>(seat)][static_cast<std::size_t>(i)];
        if (s.X == fromX && s.Y == fromY) {
            s.X = toX;
            s.Y = toY;
            // Moving a piece also unselects it: a Look of 9 goes back to skin 3.
            if (s.Look > 6)
                s.Look -= 6;
        }
    }
    RequestFrame();
}

void TBoardState::HighlightPiece(int32_t seat, int32_t x, int32_t y) {
    if (!ValidSeat(seat))
        return;
    const TLock<TMutex> guard(Lock_);
    for (int i = 1; i <= 10; ++i) {
        TSpriteSlot& s =
            Shown_.Sprites[static_cast<std::size_t>(seat)][static_cast<std::size_t>(i)];
        // Selects the piece at the hole and unselects the seat's others in one pass. The tests
        // against 6 make a repeated call harmless: skin 3 becomes 9 and stays 9. Other seats keep
        // their state.
        const bool here = s.X == x && s.Y == y;
        if (here && s.Look <= 6)
            s.Look += 6;
        else if (!here && s.Look > 6)
            s.Look -= 6;
    }
    RequestFrame();
}

void TBoardState::ClearHighlight() {
    const TLock<TMutex> guard(Lock_);
    for (auto& seat : Shown_.Sprites)
        for (TSpriteSlot& s : seat)
            if (s.Look > 6)
                s.Look -= 6;
    RequestFrame();
}

void TBoardState::AddTargetMarker(int32_t skin, int32_t x, int32_t y) {
    const TLock<TMutex> guard(Lock_);
    for (int i = 1; i <= 121; ++i) {
        TMarkerSlot& m = Shown_.Markers[static_cast<std::size_t>(i)];
        if (!m.Used) {
            m = TMarkerSlot{true, skin, x, y};
            RequestFrame();
            return;
        }
    }
}

void TBoardState::ClearTargetMarkers() {
    const TLock<TMutex> guard(Lock_);
    // Only Used is reset; AddTargetMarker overwrites the whole slot when it takes it again.
    for (TMarkerSlot& m : Shown_.Markers)
        m.Used = false;
    RequestFrame();
}

void TBoardState::SetInputEnabled(bool enabled, bool canUndo, bool canRedo) {
    TCommandStates states;
    {
        const TLock<TMutex> guard(Lock_);
        Shown_.InputEnabled = enabled;
        // Replay follows the stored winner and not `enabled`, so it stays on offer after a won
        // game whatever the input does.
        Commands_ = GameCommands(enabled, enabled && canUndo, enabled && canRedo, enabled,
                                 Shown_.Winner != 0);
        // Copied under the lock so that Notify can run after it is released; a host that reads the
        // state back from its callback would otherwise wait for a lock its own thread holds.
        states = Commands_;
    }
    Notify(states);
}

void TBoardState::SetCurrentSeat(int32_t seat) {
    {
        const TLock<TMutex> guard(Lock_);
        Shown_.CurrentSeat = seat;
    }
    if (Host_ != nullptr)
        Host_->SeatChanged(seat);
}

void TBoardState::ShowWinner(int32_t seat) {
    TCommandStates states;
    {
        const TLock<TMutex> guard(Lock_);
        Shown_.Winner = seat;
        Shown_.InputEnabled = false;
        RequestFrame();
        Commands_ = GameCommands(false, false, false, false, true);
        states = Commands_;
    }
    Notify(states);
}

uint32_t TBoardState::SeatColour(int32_t seat) const {
    if (!ValidSeat(seat))
        return 0;
    const TLock<TMutex> guard(Lock_);
    return Shown_.SeatColours[static_cast<std::size_t>(seat)];
}

void TBoardState::ShowStalled(int32_t seat, bool personToMove, bool canUndo, bool canRedo) {
    TCommandStates states;
    {
        const TLock<TMutex> guard(Lock_);
        Shown_.InputEnabled = false;
        // With a person to move, canUndo true and canRedo false, this leaves Load, Save and Undo
        // on. Hint stays off, as there is no move to suggest.
        Commands_ = GameCommands(personToMove, personToMove && canUndo, personToMove && canRedo,
                                 false, false);
        states = Commands_;
    }
    Notify(states);
    if (Host_ != nullptr)
        Host_->GameStalled(seat);
}

void TBoardState::ReportWorkerFailure(const std::string& message) {
    if (Host_ != nullptr)
        Host_->WorkerFailed(message);
}

void TBoardState::SetMoveDisplay(bool showLastMove, bool animateMoves) {
    const TLock<TMutex> guard(Lock_);
    // Availability is applied when the option is stored, so the code that reads these flags need
    // not ask for it again.
    Shown_.ShowLastMove = showLastMove && MoveDisplayAvailable_;
    Shown_.AnimateMoves = animateMoves && MoveDisplayAvailable_;
    if (!Shown_.AnimateMoves)
        Shown_.Animation.Active = false;
    RequestFrame();
}

void TBoardState::MovePlayed(const TShownMove& move, bool personsMove, int32_t pauseMs) {
    // A way needs an origin and a destination; with fewer than two holes nothing changes and the
    // host hears nothing.
    if (!ValidSeat(move.Seat) || move.Way.Count < 2)
        return;
    bool started = false;
    {
        const TLock<TMutex> guard(Lock_);
        const TBoardPoint from = move.Way[0];
        const TBoardPoint to = move.Way[move.Way.Count - 1];
        // Requests the frame before the animation is set, which is harmless: the drawing needs
        // this same lock and so sees both changes together.
        MoveSprite(move.Seat, from.X, from.Y, to.X, to.Y);
        Shown_.LastMove = move;
        // Ends the previous travel even when this move starts none, as with animations off or a
        // length of 0.
        Shown_.Animation.Active = false;
        // Holes less one are the hops: a way of four holes has three.
        const auto length = AnimationLength(move.Way.Count - 1, personsMove, pauseMs);
        if (Shown_.AnimateMoves && length.count() > 0) {
            Shown_.Animation = TMoveAnimation{true, move, Clock_(), length};
            started = true;
        }
    }
    if (started && Host_ != nullptr)
        Host_->AnimationStarted();
    if (Host_ != nullptr)
        Host_->MoveMade(move);
}

void TBoardState::SetLastMove(const TShownMove& move) {
    const TLock<TMutex> guard(Lock_);
    // An unusable move is stored as the empty one, with Seat 0, so an older move does not remain
    // shown.
    Shown_.LastMove = ValidSeat(move.Seat) && move.Way.Count >= 2 ? move : TShownMove{};
    Shown_.Animation.Active = false;
    RequestFrame();
}

void TBoardState::EndAnimation() {
    const TLock<TMutex> guard(Lock_);
    // Tested before the flag is cleared, so a click with nothing travelling costs no new frame.
    if (Shown_.Animation.Active)
        RequestFrame();
    Shown_.Animation.Active = false;
}

bool TBoardState::IsAnimating() const {
    const TLock<TMutex> guard(Lock_);
    // Only asks and does not land the piece; that is left to TakeFrame. At exactly Start + Length
    // the answer is already false, in step with the >= there.
    return Shown_.Animation.Active && Clock_() < Shown_.Animation.Start + Shown_.Animation.Length;
}

TCommandStates TBoardState::Commands() const {
    const TLock<TMutex> guard(Lock_);
    return Commands_;
}

bool TBoardState::IsInputEnabled() const {
    const TLock<TMutex> guard(Lock_);
    return Shown_.InputEnabled;
}

int32_t TBoardState::Winner() const {
    const TLock<TMutex> guard(Lock_);
    return Shown_.Winner;
}

TBoardPicture TBoardState::Snapshot() const {
    const TLock<TMutex> guard(Lock_);
    return Shown_;
}

void TBoardState::SetClock(std::function<TViewClock::time_point()> clock) {
    const TLock<TMutex> guard(Lock_);
    // The clock is called without a test for an empty function, so `clock` must hold one.
    Clock_ = std::move(clock);
}

void TBoardState::SetSeatColours(const std::array<uint32_t, 7>& colours) {
    const TLock<TMutex> guard(Lock_);
    Shown_.SeatColours = colours;
}

TBoardPicture TBoardState::TakeFrame(TViewClock::duration& elapsed) {
    // Cleared before the copy is made: a request that comes without the lock from here on sets it
    // again and gets its own frame. Cleared afterwards, such a request could be lost.
    FrameRequested_ = false;
    TMoveAnimation& travel = Shown_.Animation;
    // A travelling piece whose time is up has arrived: from now on it is an ordinary sprite,
    // and this frame is the one that shows it landed.
    elapsed = travel.Active ? Clock_() - travel.Start : TViewClock::duration{};
    // `elapsed` keeps its value on landing, for example 410 ms for a travel of 400, so the caller
    // must go by Animation.Active in the copy.
    if (travel.Active && elapsed >= travel.Length)
        travel.Active = false;
    return Shown_;
}

// Call it with Lock_ released, as the host may be slow or read the state back.
void TBoardState::Notify(const TCommandStates& states) const {
    if (Host_ != nullptr)
        Host_->CommandsChanged(states);
}

} // namespace orv
