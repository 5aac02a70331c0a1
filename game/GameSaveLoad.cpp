// Saving and loading of TGame (game/Game.h), and its recovery copy; the file format itself is in
// game/SaveFormat.h.

#include "game/BoardState.h"
#include "game/Game.h"
#include "game/Recovery.h"
#include "game/SaveFormat.h"

#include <algorithm>
#include <cassert>

namespace orv {

namespace {

TSavedMove Saved(const TMove& m) {
    return {{m.From->X, m.From->Y}, {m.To->X, m.To->Y}};
}

} // namespace

void TGame::SaveGame(const std::string& fileName) {
    const TSavedGame game = SavedCopy(fileName);
    // The file, outside the lock.
    WriteSavedGame(fileName, game);
}

void TGame::KeepRecovery() {
    if (Recovery_ == nullptr)
        return;
    if (const TPlayer* mover = CurrentSeat_ != 0 ? Seat(CurrentSeat_) : nullptr;
        mover != nullptr && mover->HasWon()) {
        Recovery_->Discard();
        return;
    }
    Recovery_->Keep(SavedCopy());
}

TSavedGame TGame::SavedCopy(const std::string& fileName) const {
    // A copy of the game, taken whole under StateLock: a worker's click waits for it, and the
    // search moves no piece of this board (it works on a copy of its own).
    TSavedGame game;
    {
        const TLock<TRecursiveMutex> state(StateLock_);
        // A won game names its winner as the seat to move, and no loader could take its last
        // move back; a computer may win while the window asks whether to save.
        if (const TPlayer* mover = CurrentSeat_ != 0 ? Seat(CurrentSeat_) : nullptr;
            mover != nullptr && mover->HasWon())
            throw EInOutError(fileName + ": partie je dohraná, nelze ji uložit");
        game.CurrentSeat = CurrentSeat_;
        for (int32_t n = 1; n <= 6; ++n) {
            const TPlayer* p = Seat(n);
            if (p == nullptr)
                continue;
            TSavedSeat& seat = game.Seats.emplace_back();
            seat.Number = n;
            seat.ControlType = p->ControlType;
            seat.Skin = p->Skin;
            for (int k = 1; k <= 10; ++k) {
                const TPiece* piece = p->PieceAt(k);
                assert(piece != nullptr);
                seat.Pieces[static_cast<std::size_t>(k - 1)] = {piece->Node->X, piece->Node->Y};
            }
        }
        game.History.reserve(static_cast<std::size_t>(History_.Count()));
        for (const TMove& m : History_)
            game.History.push_back(Saved(m));
        game.Undone.reserve(static_cast<std::size_t>(Undone_.Count()));
        for (const TMove& m : Undone_)
            game.Undone.push_back(Saved(m));
    }
    return game;
}

void TGame::PlaceSeat(int32_t seat, TControl control, int32_t skin,
                      const std::array<TSavedSquare, 10>& squares) {
    auto player = std::make_unique<TPlayer>(*Board_, seat);
    player->SetControlType(control);
    player->Skin = skin;
    for (const TSavedSquare& p : squares) {
        [[maybe_unused]] const TAddPiece added = player->AddPieceAt(p.X, p.Y);
        assert(added == TAddPiece::Added);
        if (View_ != nullptr)
            View_->AddPieceSprite(p.X, p.Y, seat, skin);
    }
    Seats_[static_cast<std::size_t>(seat)] = std::move(player);
}

int32_t TGame::LoadGame(const std::string& fileName, bool startTurn) {
    // A refused file throws here, and nothing of it reaches the controller or the view.
    return LoadSavedGame(ReadSavedGame(fileName), startTurn);
}

int32_t TGame::LoadSavedGame(TSavedGame saved, bool startTurn) {
    const TLock<TRecursiveMutex> state(StateLock_);
    assert(CurrentSeat_ == 0 && History_.Count() == 0 && Undone_.Count() == 0);
    assert(std::all_of(Seats_.begin(), Seats_.end(), [](const auto& s) { return s == nullptr; }));

    // The seats with their pieces in file order, and their sprites, with the stored strength.
    // The look-ahead of high strength multiplies with every seat: with more than
    // MaxHighStrengthSeats a decision would take hours, so such a game plays it at medium.
    const bool highAllowed = saved.Seats.size() <= MaxHighStrengthSeats;
    SeatsMadeMedium_.clear();
    for (const TSavedSeat& s : saved.Seats) {
        TControl control = s.ControlType;
        if (control == TControl::High && !highAllowed) {
            control = TControl::Medium;
            SeatsMadeMedium_.push_back(s.Number);
        }
        PlaceSeat(s.Number, control, s.Skin, s.Pieces);
    }

    // Both move lists; the movers are not stored, so their Value is 0. Each list read is
    // let go once it is copied, so that a long game is held about once at a time.
    const TBoard& board = *Board_;
    auto node = [&board](const TSavedSquare& s) { return board.NodeAt(s.X, s.Y); };
    auto take = [&node](std::vector<TSavedMove>& from, TMoves& to) {
        to.Reserve(static_cast<int>(from.size()));
        for (const TSavedMove& m : from)
            to.Add(TMove(node(m.From), node(m.To), 0));
        std::vector<TSavedMove>().swap(from);
    };
    take(saved.History, History_);
    take(saved.Undone, Undone_);
    ReportLastMove();

    // Play goes on with the stored seat to move. Starting its turn gives a computer seat its
    // worker (otherwise a person could move the computer's pieces) and stops a seat without
    // any move; without startTurn the position stays as stored, with input on.
    CurrentSeat_ = saved.CurrentSeat;
    AcceptsInput_ = true;
    if (startTurn) {
        BeginTurn();
    } else if (View_ != nullptr) {
        View_->SetInputEnabled(true, CanUndo(), CanRedo());
        View_->SetCurrentSeat(CurrentSeat_);
    }
    KeepRecovery();
    return CurrentSeat_;
}

} // namespace orv
