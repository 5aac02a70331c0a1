#include "ui/session/Session.h"

namespace orv {

TSession& TSession::operator=(TSession&& other) noexcept {
    if (this != &other) {
        Release();
        Game = std::move(other.Game);
        View = std::move(other.View);
        Host = std::move(other.Host);
    }
    return *this;
}

void TSession::Link() {
    Game->SetView(View.get());
    View->SetGame(Game.get());
}

void TSession::Release() noexcept {
    // A worker inside its turn still reports to the view: it ends before anything goes.
    if (Game != nullptr)
        Game->StopWorkers();
    Game.reset();
    View.reset();
    Host.reset();
}

} // namespace orv
