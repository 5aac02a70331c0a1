#include "ai/AIThread.h"

#include "diagnostics/Log.h"
#include "diagnostics/SystemError.h"

#include <chrono>
#include <exception>

namespace orv {

namespace {

std::atomic<TPauseHook> PauseHook{nullptr};

} // namespace

void SetPauseHookForTesting(TPauseHook hook) {
    PauseHook.store(hook);
}

TAIThread::TAIThread(ITurnHost& game, const TPlayer& player, bool logEnabled, int32_t delay)
    : Game(game), PlayerNumber(player.Number), LogEnabled(logEnabled), Delay(delay) {}

TAIThread::~TAIThread() {
    Terminate();
    WaitFor();
}

void TAIThread::Start() {
    if (!Thread_.joinable())
        Thread_ = std::thread([this] { Execute(); });
}

void TAIThread::Terminate() {
    Stop_.store(true);
    // Taking the pause lock orders the flag before the wake-up, so a pause that is just about
    // to begin cannot miss it.
    const TLock<TMutex> guard(PauseLock_);
    PauseWake_.notify_all();
}

void TAIThread::WaitFor() {
    if (Thread_.joinable() && Thread_.get_id() != std::this_thread::get_id())
        Thread_.join();
}

void TAIThread::Log(const std::string& line) const {
    if (LogEnabled)
        WriteLogOrSwitchOff("thrd.log",
                            "Thread (hrac " + std::to_string(PlayerNumber) + ") - " + line);
}

void TAIThread::Execute() {
    try {
        // Wait for the previous worker of this game to leave its turn. The lock is released on
        // every way out, an exception from a log write included.
        const TLock<TRecursiveMutex> turn(Game.TurnLockRef());
        if (!Stop_.load()) {
            Log("start, zacatek kriticke sekce - vola minimax");
            // The search looks at the stop flag; a stop there yields no move.
            const std::optional<TMove> move = Game.ComputeComputerMove(&Stop_);
            if (move && !Stop_.load()) {
                const int32_t fx = move->From->X, fy = move->From->Y;
                const int32_t tx = move->To->X, ty = move->To->Y;
                Log("vybira figurku na (" + std::to_string(fx) + "," + std::to_string(fy) + ")");
                Game.HandleClick(fx, fy);
                Log("ceka...");
                // The pause between the two clicks: Terminate() wakes it at once.
                if (Delay > 0) {
                    const auto until =
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(Delay);
                    TUniqueLock<TMutex> pause(PauseLock_);
                    while (!Stop_.load()) {
                        if (const TPauseHook hook = PauseHook.load())
                            hook();
                        if (PauseWake_.wait_until(pause, until) == std::cv_status::timeout)
                            break;
                    }
                }
                // A stopped worker makes no second click.
                if (!Stop_.load()) {
                    Log("tahne na (" + std::to_string(tx) + "," + std::to_string(ty) + ")");
                    const int32_t r = Game.HandleClick(tx, ty);
                    Log("vysledek tahu: " + std::to_string(r) +
                        "; konec threadu, konec kriticke sekce");
                }
            }
        }
    } catch (const std::exception& e) {
        Game.WorkerFailed(ExceptionText(e));
    } catch (...) {
        Game.WorkerFailed("neznámá chyba");
    }
    Finished_.store(true);
}

} // namespace orv
