#include "game/Game.h"

#include "diagnostics/SystemError.h"
#include "game/BoardState.h"
#include "rules/MovePath.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace orv {

namespace {

std::string Pair(int32_t x, int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
}

} // namespace

TGame::TGame() : LogEnabled_(LogEnabledByEnvironment()), Board_(std::make_unique<TBoard>()) {}

TGame::~TGame() {
    // Workers use the board, the seats and the view: end them before anything goes.
    StopWorkers();
    for (auto& seat : Seats_)
        seat.reset();
}

void TGame::Log(const std::string& message) const {
    if (LogEnabled_)
        WriteLogOrSwitchOff("game.log", message);
}

void TGame::AddPlayer(int32_t seat, TControl control, int32_t skin) {
    const TLock<TRecursiveMutex> state(StateLock_);
    // A second seat with the same number would stack pieces on occupied holes.
    if (seat < 1 || seat > 6 || Seats_[static_cast<std::size_t>(seat)] != nullptr)
        throw std::invalid_argument("AddPlayer: seat " + std::to_string(seat) + " is no free seat");
    auto player = std::make_unique<TPlayer>(*Board_, seat);
    player->PlaceStartPieces();
    player->SetControlType(control);
    player->Skin = skin;
    TPlayer& p = *player;
    Seats_[static_cast<std::size_t>(seat)] = std::move(player);
    if (View_ != nullptr)
        for (int i = 1; i <= 10; ++i)
            View_->AddPieceSprite(p.PieceAt(i)->Node->X, p.PieceAt(i)->Node->Y, seat, skin);
}

int32_t TGame::StartGame() {
    // Held until the first turn is reported whole: a first worker waits for it.
    const TLock<TRecursiveMutex> state(StateLock_);
    AcceptsInput_ = true;
    const int32_t seat = NextTurn();
    if (View_ != nullptr)
        View_->SetCurrentSeat(seat);
    return seat;
}

int32_t TGame::NextTurn() {
    const int32_t seat = NextSeat(PresentSeats(), CurrentSeat_);
    if (seat < 1 || seat > 6 || Seats_[static_cast<std::size_t>(seat)] == nullptr)
        return CurrentSeat_; // no seat at all: nothing to start
    CurrentSeat_ = seat;
    // The worker started below may already change CurrentSeat: return the copy.
    BeginTurn();
    return seat;
}

void TGame::BeginTurn() {
    TPlayer* p = Seat(CurrentSeat_);
    if (p == nullptr)
        return;
    p->ClearMoves();
    Selected_ = nullptr;
    if (View_ != nullptr)
        View_->SetCurrentSeat(CurrentSeat_);
    // A seat without any legal move cannot play, and passing would break the strict seat order
    // that undo, saved games and the replay rely on: the game stops here.
    TMoves probe;
    p->GenerateAllMovesInto(probe);
    const bool human = p->IsPerson();
    if (probe.Count() == 0) {
        Stalled_ = true;
        AcceptsInput_ = false;
        if (View_ != nullptr)
            View_->ShowStalled(CurrentSeat_, human, CanUndo(), CanRedo());
        return;
    }
    if (View_ != nullptr)
        View_->SetInputEnabled(human, CanUndo(), CanRedo());
    if (!human && WorkersEnabled_)
        StartWorker(*p);
}

void TGame::StartWorker(TPlayer& player) {
    const TLock<TMutex> guard(WorkersLock_);
    if (Stopping_)
        return;
    ReapFinishedWorkers();
    auto worker = std::make_unique<TAIThread>(*this, player, LogEnabled_, ComputerDelay_.load());
    try {
        worker->Start();
    } catch (const std::system_error& e) {
        // The system makes no thread when it has no memory for its stack (or no thread left
        // to give): say so, not "a resource is temporarily unavailable".
        if (e.code() != std::errc::resource_unavailable_try_again)
            throw;
        throw std::runtime_error(WorkerNotStartedText());
    }
    Workers_.push_back(std::move(worker));
}

std::string WorkerNotStartedText() {
    return OutOfMemoryText() + ": počítač nemůže začít svůj tah";
}

void TGame::ReapFinishedWorkers() {
    // Caller holds WorkersLock_. A finished worker has only its return left, so the join is
    // short; the calling worker itself is never finished yet.
    for (auto it = Workers_.begin(); it != Workers_.end();) {
        if ((*it)->Finished()) {
            (*it)->WaitFor();
            it = Workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void TGame::StopWorkers() {
    std::vector<std::unique_ptr<TAIThread>> workers;
    {
        const TLock<TMutex> guard(WorkersLock_);
        Stopping_ = true;
        workers.swap(Workers_);
    }
    // Joined outside WorkersLock_: a worker inside its second click may still ask to start the
    // next one, and is refused because Stopping_ is set.
    for (auto& w : workers)
        w->Terminate();
    for (auto& w : workers)
        w->WaitFor();
}

int32_t TGame::HandleClick(int32_t x, int32_t y) {
    const TLock<TRecursiveMutex> state(StateLock_);
    TNode* hole = Board_->NodeAt(x, y);
    if (hole == nullptr)
        return ClickNothing;
    if (Selected_ == nullptr)
        return SelectPiece(*hole) ? ClickSelected : ClickNothing;
    if (hole->Occupant() == nullptr)
        return DoMove(*hole);
    if (SelectPiece(*hole)) {
        Hint_.reset();
        return ClickSelected;
    }
    return ClickNothing;
}

bool TGame::SelectPiece(TNode& hole) {
    if (!AcceptsInput_)
        return false;
    TPlayer* seat = Seat(CurrentSeat_);
    if (seat == nullptr)
        return false;
    const int32_t x = hole.X, y = hole.Y;
    Log("(SelectPiece) Vyber figurky na (" + Pair(x, y) + ") - hrac " +
        std::to_string(CurrentSeat_));
    bool result = false;
    TPiece* piece = hole.Occupant();
    if (piece != nullptr && seat->OwnsPiece(piece)) {
        Log("(SelectPiece) Figurka OK - odznacime starou");
        if (Selected_ != nullptr && View_ != nullptr) {
            View_->ClearTargetMarkers();
            View_->HighlightPiece(CurrentSeat_, Selected_->Node->X, Selected_->Node->Y);
        }
        Selected_ = piece;
        Log("(SelectPiece) Generujeme tahy...");
        seat->GeneratePieceMoves(piece);
        result = true;
        Log("(SelectPiece) Tahy vygenerovany (" + std::to_string(seat->MoveCount()) +
            " moznost(i)), oznacime je");
        MarkTargets(seat->Skin);
        if (View_ != nullptr)
            View_->HighlightPiece(CurrentSeat_, x, y);
    }
    Log("(SelectPiece) Konec vyberu figurky");
    return result;
}

int32_t TGame::DoMove(TNode& hole) {
    if (!AcceptsInput_)
        return ClickNothing;
    TPlayer* seat = Seat(CurrentSeat_);
    if (seat == nullptr || Selected_ == nullptr || hole.Occupant() != nullptr)
        return ClickNothing;
    const int32_t x = hole.X, y = hole.Y;
    Log("(DoMove) Zacatek tahu");
    TNode* origin = Selected_->Node;
    Log("(DoMove) Tah na (" + Pair(x, y) + ")");
    int32_t result = ClickNothing;
    // A log write that fails is told and switches logging off (diagnostics/Log.h): it never
    // breaks off the move between the board, History and the sprites.
    if ((!Hint_ || Hint_->To == &hole) && seat->TryMove(Selected_, &hole)) {
        Log("(DoMove) Vse OK - tah proveden - presouvame figurku v Intf");
        History_.Add(TMove(origin, &hole, CurrentSeat_));
        Undone_.Clear();
        if (View_ != nullptr) {
            // Moves the sprite as MovePieceSprite would, and shows the move on its way. Its
            // travel suits the computer's pause when a computer moved or moves next.
            const bool person = seat->IsPerson();
            const TPlayer* next =
                seat->HasWon() ? nullptr : Seat(NextSeat(PresentSeats(), CurrentSeat_));
            const bool computerNext = next != nullptr && !next->IsPerson();
            View_->MovePlayed(ShownMove(History_.Items(History_.Count() - 1)), person,
                              !person || computerNext ? ComputerDelay_.load() : -1);
            View_->ClearTargetMarkers();
        }
        Hint_.reset();
        Log("(DoMove) Intf hotovo - tah na dalsiho hrace");
        if (seat->HasWon()) {
            result = ClickWon;
            AcceptsInput_ = false;
            if (View_ != nullptr)
                View_->ShowWinner(CurrentSeat_);
        } else {
            result = NextTurn();
        }
        KeepRecovery();
    }
    Log("(DoMove) Konec - vysledek: " + std::to_string(result));
    return result;
}

void TGame::SetHint(bool show) {
    const TLock<TRecursiveMutex> state(StateLock_);
    if (!show) {
        Hint_.reset();
        return;
    }
    TPlayer* seat = Seat(CurrentSeat_);
    // No hint outside a running game: there is no seat to move or it cannot be clicked.
    if (Hint_ || seat == nullptr || !AcceptsInput_)
        return;
    const std::optional<TMove> best = ChooseMove(*seat);
    if (!best)
        return;
    Hint_ = best;
    const int32_t fx = best->From->X, fy = best->From->Y;
    SelectPiece(*best->From);
    if (View_ != nullptr) {
        View_->ClearTargetMarkers();
        View_->HighlightPiece(CurrentSeat_, fx, fy);
        View_->AddTargetMarker(seat->Skin, best->To->X, best->To->Y);
    }
}

void TGame::MarkTargets(int32_t skin) {
    TPlayer* seat = Seat(CurrentSeat_);
    if (seat == nullptr || View_ == nullptr)
        return;
    for (const TMove& m : seat->Moves)
        View_->AddTargetMarker(skin, m.To->X, m.To->Y);
}

std::vector<TBoardPoint> TGame::MovablePieces() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    std::vector<TBoardPoint> holes;
    const TPlayer* seat = Seat(CurrentSeat_);
    if (seat == nullptr)
        return holes;
    // A list of its own: the seat's move list belongs to its selection.
    TMoves moves;
    seat->GenerateAllMovesInto(moves);
    for (const TMove& m : moves) {
        const TBoardPoint from{m.From->X, m.From->Y};
        if (std::find(holes.begin(), holes.end(), from) == holes.end())
            holes.push_back(from);
    }
    return holes;
}

std::optional<std::array<TBoardPoint, 2>> TGame::HintHoles() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    if (!Hint_ || Hint_->From == nullptr || Hint_->To == nullptr)
        return std::nullopt;
    return std::array<TBoardPoint, 2>{
        {{Hint_->From->X, Hint_->From->Y}, {Hint_->To->X, Hint_->To->Y}}};
}

bool TGame::IsHumanTurn() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    const TPlayer* seat = Seat(CurrentSeat_);
    return seat != nullptr && seat->IsPerson();
}

void TGame::SetWorkersEnabled(bool enabled) {
    const TLock<TRecursiveMutex> state(StateLock_);
    WorkersEnabled_ = enabled;
}

void TGame::SetView(TBoardState* view) {
    const TLock<TRecursiveMutex> state(StateLock_);
    View_ = view;
}

void TGame::SetRecovery(IRecoveryKeeper* recovery) {
    const TLock<TRecursiveMutex> state(StateLock_);
    Recovery_ = recovery;
}

void TGame::SetLogEnabled(bool enabled) {
    const TLock<TRecursiveMutex> state(StateLock_);
    LogEnabled_ = enabled;
}

int32_t TGame::CurrentSeat() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return CurrentSeat_;
}

std::optional<std::pair<int32_t, int32_t>> TGame::SelectedHole() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    if (Selected_ == nullptr)
        return std::nullopt;
    return std::pair<int32_t, int32_t>{Selected_->Node->X, Selected_->Node->Y};
}

std::optional<TMove> TGame::HintMove() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return Hint_;
}

bool TGame::IsAcceptingInput() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return AcceptsInput_;
}

bool TGame::IsLogEnabled() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return LogEnabled_;
}

int32_t TGame::HistoryCount() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return History_.Count();
}

int32_t TGame::UndoneCount() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return Undone_.Count();
}

TMoves TGame::HistoryCopy() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return History_;
}

TMoves TGame::UndoneCopy() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return Undone_;
}

bool TGame::CanUndo() const {
    return HistoryCount() > 0;
}

bool TGame::CanRedo() const {
    return UndoneCount() > 0;
}

bool TGame::Stalled() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return Stalled_;
}

std::vector<int32_t> TGame::SeatsMadeMedium() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return SeatsMadeMedium_;
}

const TPlayer* TGame::Seat(int32_t n) const {
    const TLock<TRecursiveMutex> state(StateLock_);
    return Seats_[static_cast<std::size_t>(n)].get();
}

TPlayer* TGame::Seat(int32_t n) {
    const TLock<TRecursiveMutex> state(StateLock_);
    return Seats_[static_cast<std::size_t>(n)].get();
}

TPresentSeats TGame::PresentSeats() const {
    return PresentSeatsOf(SeatSlots());
}

TSeatSlots TGame::SeatSlots() const {
    const TLock<TRecursiveMutex> state(StateLock_);
    TSeatSlots slots{};
    for (std::size_t i = 0; i < 6; ++i)
        slots[i] = Seats_[i + 1].get();
    return slots;
}

std::optional<TMove> TGame::ComputeComputerMove(const std::atomic<bool>* stop) {
    // A private copy of the position, taken under StateLock, so that the search itself holds
    // no lock: the window thread (a save, IsHumanTurn) never waits for a search. Pieces keep
    // their slots: generation order and hence the decision stay the same.
    TBoard scratch;
    std::array<std::unique_ptr<TPlayer>, 6> copies; // stand on `scratch`: destroyed first
    TSeatSlots slots{};
    int32_t root = 0;
    int32_t depth = 0;
    {
        const TLock<TRecursiveMutex> state(StateLock_);
        const TPlayer* mover = Seat(CurrentSeat_);
        if (mover == nullptr)
            return std::nullopt;
        for (std::size_t i = 0; i < 6; ++i) {
            const TPlayer* src = Seats_[i + 1].get();
            if (src == nullptr)
                continue;
            auto copy = std::make_unique<TPlayer>(scratch, src->Number);
            for (int k = 1; k <= 10; ++k)
                if (const TPiece* piece = src->PieceAt(k); piece != nullptr)
                    copy->AddPieceAt(piece->Node->X, piece->Node->Y);
            copy->SetControlType(src->ControlType);
            copy->Evaluator = src->Evaluator;
            copy->SearchDepth = src->SearchDepth;
            copy->Skin = src->Skin;
            slots[i] = copy.get();
            copies[i] = std::move(copy);
        }
        root = CurrentSeat_ - 1;
        depth = mover->SearchDepth;
    }
    // The search itself, without any lock.
    const std::optional<TMove> found = SearchMove(slots, root, root, depth, scratch, stop);
    if (!found || found->From == nullptr || found->To == nullptr)
        return std::nullopt;
    // The same move on the controller's own board.
    const TLock<TRecursiveMutex> state(StateLock_);
    const TMove move(Board_->NodeAt(found->From->X, found->From->Y),
                     Board_->NodeAt(found->To->X, found->To->Y), found->Value);
    return move;
}

TShownMove TGame::ShownMove(const TMove& m) const {
    TShownMove shown;
    const TPiece* piece = m.To->Occupant();
    for (int32_t n = 1; n <= 6 && piece != nullptr; ++n)
        if (const TPlayer* p = Seat(n); p != nullptr && p->OwnsPiece(piece)) {
            shown.Seat = n;
            shown.Skin = p->Skin;
        }
    const std::vector<const TNode*> way = FindMovePath(m.From, m.To);
    if (way.empty()) {
        // No step or chain leads there on this board (a move from a damaged file): both ends.
        shown.Way.Add(m.From->X, m.From->Y);
        shown.Way.Add(m.To->X, m.To->Y);
    }
    for (const TNode* h : way)
        shown.Way.Add(h->X, h->Y);
    return shown;
}

void TGame::ReportLastMove() {
    if (View_ == nullptr)
        return;
    View_->SetLastMove(History_.Count() > 0 ? ShownMove(History_.Items(History_.Count() - 1))
                                            : TShownMove{});
}

void TGame::WorkerFailed(const std::string& message) {
    TBoardState* view = nullptr;
    {
        // The turn broke off halfway: the game cannot go on by itself.
        const TLock<TRecursiveMutex> state(StateLock_);
        AcceptsInput_ = false;
        view = View_;
    }
    if (view != nullptr)
        view->ReportWorkerFailure(message);
}

} // namespace orv
