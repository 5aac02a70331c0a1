// Undo and redo of TGame (game/Game.h).

#include "game/BoardState.h"
#include "game/Game.h"

namespace orv {

namespace {

bool IsHuman(const TPlayer* p) {
    return p != nullptr && p->IsPerson();
}

} // namespace

void TGame::UndoOne() {
    const TLock<TRecursiveMutex> state(StateLock_);
    TakeBackLastMove();
}

void TGame::RedoOne() {
    const TLock<TRecursiveMutex> state(StateLock_);
    PlayLastUndoneAgain();
}

void TGame::TakeBackLastMove() {
    CurrentSeat_ = PreviousSeat(PresentSeats(), CurrentSeat_);
    if (View_ != nullptr)
        View_->ClearTargetMarkers();
    const TMove m = History_.Items(History_.Count() - 1);
    Board_->RelocatePiece(m.To, m.From);
    if (View_ != nullptr)
        View_->MovePieceSprite(CurrentSeat_, m.To->X, m.To->Y, m.From->X, m.From->Y);
    Undone_.Add(m);
    History_.Delete(History_.Count() - 1);
    ReportLastMove();
}

void TGame::PlayLastUndoneAgain() {
    if (View_ != nullptr)
        View_->ClearTargetMarkers();
    const TMove m = Undone_.Items(Undone_.Count() - 1);
    Board_->RelocatePiece(m.From, m.To);
    if (View_ != nullptr)
        View_->MovePieceSprite(CurrentSeat_, m.From->X, m.From->Y, m.To->X, m.To->Y);
    History_.Add(m);
    Undone_.Delete(Undone_.Count() - 1);
    ReportLastMove();
    CurrentSeat_ = NextSeat(PresentSeats(), CurrentSeat_);
}

void TGame::ForgetSelection() {
    // A hint or selection left over from the position before would restrict the next move to
    // a destination of that position.
    Selected_ = nullptr;
    Hint_.reset();
    if (View_ != nullptr) {
        View_->ClearTargetMarkers();
        View_->ClearHighlight();
        View_->SetCurrentSeat(CurrentSeat_);
    }
}

bool TGame::Undo() {
    const TLock<TRecursiveMutex> state(StateLock_);
    // Count the moves back to the previous turn of a human seat.
    // Every present seat is passed at most once, the seat to move itself last.
    const TPresentSeats present = PresentSeats();
    int32_t count = 0;
    bool human = false;
    for (int32_t s = CurrentSeat_; count < present.Count() && !human; ++count) {
        s = PreviousSeat(present, s);
        human = IsHuman(Seat(s));
    }
    // Refuse before changing anything; without any human seat there is no turn to go back to.
    if (!human || count > History_.Count())
        throw EUndoException("Nelze vrátit tah.");
    // Take the moves back.
    for (int32_t i = 0; i < count; ++i)
        TakeBackLastMove();
    // Nothing of the later position stays selected, and the seat to move is reported; a game
    // that had stopped at a person without any move goes on from here.
    ForgetSelection();
    Resume();
    KeepRecovery();
    return CanUndo();
}

bool TGame::Redo() {
    const TLock<TRecursiveMutex> state(StateLock_);
    bool anyHuman = false;
    for (int32_t s = 1; s <= 6; ++s)
        anyHuman = anyHuman || IsHuman(Seat(s));
    if (Undone_.Count() == 0 || !anyHuman)
        throw EUndoException("Nelze opakovat tah");
    // Stops at the next human seat, and at the latest when the list runs empty.
    do
        PlayLastUndoneAgain();
    while (!IsHuman(Seat(CurrentSeat_)) && Undone_.Count() > 0);
    ForgetSelection();
    // The undone moves may run out at a computer seat (a hand-made file): its turn starts, as
    // at loading, so that no person moves its pieces. At a person without any move, the game
    // stops again.
    Resume();
    KeepRecovery();
    return CanRedo();
}

void TGame::Resume() {
    Stalled_ = false;
    AcceptsInput_ = true;
    BeginTurn();
}

} // namespace orv
