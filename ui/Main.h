#pragma once
// The main window: the board picture, the menu through which every command is given, the 50 ms
// timer that redraws the board and announces the winner, and the status bar with the colour of
// the seat to move. It owns the current game controller and board view and replaces both for
// every new game, loaded game and replay.
//
// Threads: everything here runs in the window thread. The view reports changes from a computer
// worker too; those reach the window through queued calls and are applied here (see TViewHost).

#include "game/Game.h"
#include "view/GameIntf.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QFileDialog;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;

namespace orv {

class TNewGameForm;
class TReplayForm;
class TMainForm;

// The host of one board view: carries the view's reports to the main window, from any thread,
// without blocking. Reports of a view that is no longer the window's current one are dropped.
class TViewHost final : public IBoardHost {
public:
    TViewHost(TMainForm& form, uint64_t id) : Form_(form), Id_(id) {}
    void CommandsChanged(const TCommandStates& states) override;
    void SeatChanged(int32_t seat) override;
    void GameStalled(int32_t seat) override;
    void WorkerFailed(const std::string& message) override;
    void AnimationStarted() override;
    void SetBoardSize(int width, int height) override;
    uint64_t Id() const { return Id_; }

private:
    bool InWindowThread() const;
    TMainForm& Form_;
    const uint64_t Id_;
};

class TMainForm : public QMainWindow {
public:
    // `baseDir` is a folder holding graphics/, logs/, save/ and help/; empty for the program's
    // own folders (platform/Folders.h). FormCreate runs here.
    explicit TMainForm(const QString& baseDir = QString());
    ~TMainForm() override;

    // Internal operations, also used by the new-game dialog and the replay window.
    // A fresh view first; only once it exists are the old controller (its worker stopped) and
    // then the old view released. A missing picture throws EInOutError and changes nothing.
    void CreateBoardView();
    void CreateGame();
    void LinkGameAndView();
    void StartPlay();
    void RestoreAfterReplay();
    // Called by the replay window when it has closed: frees it after the current event.
    void ReplayFormClosed();
    // CreateBoardView, CreateGame and LinkGameAndView; a failure is shown in a message box
    // owned by `owner` and leaves everything as it was (false).
    bool ReplaceGame(QWidget* owner);

    // Events.
    void HraNovaClick();
    void HraNahratClick();
    void HraUlozitClick();
    void HraPrehratClick();
    void HraKonecClick();
    void MoznostiZpetClick();
    void MoznostiOpakovatClick();
    void MoznostiNejlepsiTahClick();
    // Serves all four speed items, Rychlost1 to Rychlost4: `sender` is the one chosen.
    void Rychlost1Click(QAction* sender);
    void MoznostiPosledniTahClick();
    void MoznostiAnimovatClick();
    void NapovedaObsahClick();
    void NapovedaOProgramuClick();
    void Timer1Timer();
    void AnimationTimerTimer();
    void Image1MouseDown(int x, int y);
    void StatusBar1DrawPanel(QPainter& painter, const QRect& rect);

    // Fields.
    std::unique_ptr<TGame> Game;
    std::unique_ptr<TBoardIntf> View;
    std::unique_ptr<TGame> SavedGame;
    std::unique_ptr<TBoardIntf> SavedView;
    bool ReplayRunning = false;
    bool WinnerAnnouncePending = false;
    int HelpContext = 3;
    TNewGameForm* NewGameForm = nullptr;     // set by the start-up block; not owned
    std::unique_ptr<TReplayForm> ReplayForm; // while a replay runs
    QString BaseDir; // holds graphics/ and help/; every folder path ends in '/'
    QString SaveDir;
    QString LogsDir;

    // Components, named as their objects.
    QMenu* HraMenu;
    QAction* HraNova;
    QAction* HraNahrat;
    QAction* HraUlozit;
    QAction* HraPrehrat;
    QAction* HraKonec;
    QMenu* MoznostiMenu;
    QAction* MoznostiZpet;
    QAction* MoznostiOpakovat;
    QAction* MoznostiNejlepsiTah;
    QAction* Nastaven1;
    QMenu* MoznostiRychlostAI;
    QActionGroup* RychlostGroup;
    QAction* Rychlost1;
    QAction* Rychlost2;
    QAction* Rychlost3;
    QAction* Rychlost4;
    QAction* MoznostiPosledniTah; // checkable, remembered between runs
    QAction* MoznostiAnimovat;    // checkable, remembered between runs
    QMenu* NapovedaMenu;
    QAction* NapovedaObsah;
    QAction* NapovedaOProgramu;
    QWidget* Image1;
    QStatusBar* StatusBar1;
    QWidget* StatusPanel0;
    QLabel* StatusPanel1;
    QTimer* Timer1;
    // Draws frames at a quicker pace while a played piece travels; stops once it has arrived.
    QTimer* AnimationTimer;
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog1;

    // The status bar's height (its colour panel is 20 pixels wide).
    static constexpr int StatusBarHeight = 19;
    // Shown in the middle of the client area until a game is shown.
    static QString EmptyBoardText() {
        return QStringLiteral(
            "Začněte příkazem Nová hra (F2) nebo nahrajte uloženou hru (Ctrl+L).");
    }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TViewHost;
    void FormCreate();
    // Whether the window may close: not when the person asked to save and the save failed.
    bool FormCloseQuery();
    enum class TSaveOutcome { Saved, Cancelled, Failed };
    // The save dialog, then the save; a failure has been shown when it returns Failed.
    TSaveOutcome SaveWithDialog();
    void BuildMenu();
    // The replay question or the save question of New game and Load game; false to stop.
    bool LeaveCurrentGame();
    // Whether New game, Load game and closing offer to save: exactly when Save is available.
    bool SaveOffered() const;
    std::unique_ptr<TGame> MakeGame() const;
    std::unique_ptr<TBoardIntf> MakeView(std::unique_ptr<TViewHost>& host);
    // Stops the worker of the current game, then frees the game, then its view.
    void ReleaseGameAndView();
    // Shows the current view's commands, seat colour and (when `clearText`) an empty status text.
    void SyncWithView(bool clearText);
    void ApplyCommands(const TCommandStates& states);
    void ReportFromView(uint64_t id, const std::function<void()>& apply);
    bool IsCurrentView(uint64_t id) const { return View != nullptr && id == ViewHostId_; }
    void SetBoardSize(int width, int height);
    // Gives the views the two options of showing moves, as the menu has them.
    void ApplyMoveDisplay();

    std::unique_ptr<TViewHost> ViewHost_;
    std::unique_ptr<TViewHost> SavedViewHost_;
    uint64_t ViewHostId_ = 0;
    uint64_t NextViewHostId_ = 1;
    int SavedHelpContext_ = 4;
    bool Closing_ = false;
    bool InUserFolders_ = false; // SaveDir and LogsDir are made on first use
};

} // namespace orv
