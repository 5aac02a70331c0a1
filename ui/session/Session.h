#pragma once
// One game as the main window holds it: the controller, its board view and the view's host,
// kept, linked and released together. The window has two: the played game, and the replay
// while the replay window is open. Window thread only.

#include "game/Game.h"
#include "ui/session/ViewHost.h"
#include "view/GameIntf.h"

#include <cstdint>
#include <memory>

namespace orv {

struct TSession {
    TSession() = default;
    TSession(TSession&&) noexcept = default;
    // Releases what this one held first, as Release does.
    TSession& operator=(TSession&& other) noexcept;
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;
    ~TSession() { Release(); }

    bool Empty() const { return Game == nullptr && View == nullptr && Host == nullptr; }
    // Whether reports of the host `id` come from this session's view.
    bool Shows(uint64_t id) const { return View != nullptr && Host != nullptr && Host->Id() == id; }
    // The controller and the view refer to each other.
    void Link();
    // Stops the controller's worker, then frees the controller, the view that the worker
    // reported to, and last the host that the view reports through.
    void Release() noexcept;

    std::unique_ptr<TGame> Game;
    std::unique_ptr<TBoardIntf> View;
    std::unique_ptr<TViewHost> Host;
};

} // namespace orv
