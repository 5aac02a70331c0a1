#include "game/BoardState.h"

#include <algorithm>

namespace orv {

namespace {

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
    const std::lock_guard<std::mutex> guard(Lock_);
    for (int i = 1; i <= 10; ++i) {
        TSpriteSlot& s = Sprites[static_cast<std::size_t>(seat)][static_cast<std::size_t>(i)];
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
    const std::lock_guard<std::mutex> guard(Lock_);
    // A travelling piece lands first: the sprite it stands for may be the one that moves.
    Animation.Active = false;
    MoveSprite(seat, fromX, fromY, toX, toY);
}

void TBoardState::MoveSprite(int32_t seat, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    for (int i = 1; i <= 10; ++i) {
        TSpriteSlot& s = Sprites[static_cast<std::size_t>(seat)][static_cast<std::size_t>(i)];
        if (s.X == fromX && s.Y == fromY) {
            s.X = toX;
            s.Y = toY;
            if (s.Look > 6)
                s.Look -= 6;
        }
    }
    RequestFrame();
}

void TBoardState::HighlightPiece(int32_t seat, int32_t x, int32_t y) {
    if (!ValidSeat(seat))
        return;
    const std::lock_guard<std::mutex> guard(Lock_);
    for (int i = 1; i <= 10; ++i) {
        TSpriteSlot& s = Sprites[static_cast<std::size_t>(seat)][static_cast<std::size_t>(i)];
        const bool here = s.X == x && s.Y == y;
        if (here && s.Look <= 6)
            s.Look += 6;
        else if (!here && s.Look > 6)
            s.Look -= 6;
    }
    RequestFrame();
}

void TBoardState::ClearHighlight() {
    const std::lock_guard<std::mutex> guard(Lock_);
    for (auto& seat : Sprites)
        for (TSpriteSlot& s : seat)
            if (s.Look > 6)
                s.Look -= 6;
    RequestFrame();
}

void TBoardState::AddTargetMarker(int32_t skin, int32_t x, int32_t y) {
    const std::lock_guard<std::mutex> guard(Lock_);
    for (int i = 1; i <= 121; ++i) {
        TMarkerSlot& m = Markers[static_cast<std::size_t>(i)];
        if (!m.Used) {
            m = TMarkerSlot{true, skin, x, y};
            RequestFrame();
            return;
        }
    }
}

void TBoardState::ClearTargetMarkers() {
    const std::lock_guard<std::mutex> guard(Lock_);
    for (TMarkerSlot& m : Markers)
        m.Used = false;
    RequestFrame();
}

void TBoardState::SetInputEnabled(bool enabled, bool canUndo, bool canRedo) {
    TCommandStates states;
    {
        const std::lock_guard<std::mutex> guard(Lock_);
        InputEnabled = enabled;
        Commands_ =
            GameCommands(enabled, enabled && canUndo, enabled && canRedo, enabled, Winner != 0);
        states = Commands_;
    }
    Notify(states);
}

void TBoardState::SetCurrentSeat(int32_t seat) {
    {
        const std::lock_guard<std::mutex> guard(Lock_);
        CurrentSeat = seat;
    }
    if (Host != nullptr)
        Host->SeatChanged(seat);
}

void TBoardState::ShowWinner(int32_t seat) {
    TCommandStates states;
    {
        const std::lock_guard<std::mutex> guard(Lock_);
        Winner = seat;
        InputEnabled = false;
        RequestFrame();
        Commands_ = GameCommands(false, false, false, false, true);
        states = Commands_;
    }
    Notify(states);
}

uint32_t TBoardState::SeatColour(int32_t seat) const {
    if (!ValidSeat(seat))
        return 0;
    const std::lock_guard<std::mutex> guard(Lock_);
    return SeatColours[static_cast<std::size_t>(seat)];
}

void TBoardState::ShowStalled(int32_t seat, bool personToMove, bool canUndo, bool canRedo) {
    TCommandStates states;
    {
        const std::lock_guard<std::mutex> guard(Lock_);
        InputEnabled = false;
        Commands_ = GameCommands(personToMove, personToMove && canUndo, personToMove && canRedo,
                                 false, false);
        states = Commands_;
    }
    Notify(states);
    if (Host != nullptr)
        Host->GameStalled(seat);
}

void TBoardState::ReportWorkerFailure(const std::string& message) {
    if (Host != nullptr)
        Host->WorkerFailed(message);
}

void TBoardState::SetMoveDisplay(bool showLastMove, bool animateMoves) {
    const std::lock_guard<std::mutex> guard(Lock_);
    ShowLastMove = showLastMove && MoveDisplayAvailable_;
    AnimateMoves = animateMoves && MoveDisplayAvailable_;
    if (!AnimateMoves)
        Animation.Active = false;
    RequestFrame();
}

void TBoardState::MovePlayed(const TShownMove& move, bool personsMove, int32_t pauseMs) {
    if (!ValidSeat(move.Seat) || move.Way.Count < 2)
        return;
    bool started = false;
    {
        const std::lock_guard<std::mutex> guard(Lock_);
        const TWayPoint from = move.Way[0];
        const TWayPoint to = move.Way[move.Way.Count - 1];
        MoveSprite(move.Seat, from.X, from.Y, to.X, to.Y);
        LastMove = move;
        Animation.Active = false;
        const auto length = AnimationLength(move.Way.Count - 1, personsMove, pauseMs);
        if (AnimateMoves && length.count() > 0) {
            Animation = TMoveAnimation{true, move, Clock(), length};
            started = true;
        }
    }
    if (started && Host != nullptr)
        Host->AnimationStarted();
}

void TBoardState::SetLastMove(const TShownMove& move) {
    const std::lock_guard<std::mutex> guard(Lock_);
    LastMove = ValidSeat(move.Seat) && move.Way.Count >= 2 ? move : TShownMove{};
    Animation.Active = false;
    RequestFrame();
}

void TBoardState::EndAnimation() {
    const std::lock_guard<std::mutex> guard(Lock_);
    if (Animation.Active)
        RequestFrame();
    Animation.Active = false;
}

bool TBoardState::IsAnimating() const {
    const std::lock_guard<std::mutex> guard(Lock_);
    return Animation.Active && Clock() < Animation.Start + Animation.Length;
}

TCommandStates TBoardState::Commands() const {
    const std::lock_guard<std::mutex> guard(Lock_);
    return Commands_;
}

bool TBoardState::IsInputEnabled() const {
    const std::lock_guard<std::mutex> guard(Lock_);
    return InputEnabled;
}

void TBoardState::Notify(const TCommandStates& states) const {
    if (Host != nullptr)
        Host->CommandsChanged(states);
}

} // namespace orv
