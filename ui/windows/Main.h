#pragma once
// The main window: the board picture, the menu through which every command is given, the 50 ms
// timer that redraws the board and announces the winner, and the status bar with the colour of
// the seat to move. It holds the played game as one session (controller, view and host) and
// replaces it for every new or loaded game; a replay is a second session beside it, shown until
// the replay window has closed.
//
// Threads: everything here runs in the window thread. The view reports changes from a computer
// worker too; those reach the window through queued calls and are applied here (see
// ui/session/ViewHost.h).

#include "game/Game.h"
#include "game/Recovery.h"
#include "game/Texts.h"
#include "platform/Folders.h"
#include "ui/session/Session.h"
#include "ui/windows/frmNewGame.h"
#include "view/GameIntf.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class QAction;
class QActionGroup;
class QFileDialog;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;

namespace orv {

class TBoardInput;
class TCourseForm;
class TReplayForm;
class TUserOptions;

class TMainForm : public QMainWindow, public INewGameHost, private IViewWindow {
public:
    // `baseDir` is a folder holding graphics/, logs/, save/ and help/; empty for the program's
    // own folders (platform/Folders.h). FormCreate runs here.
    explicit TMainForm(const QString& baseDir = QString());
    // The same with the folders given: Save and Logs are made first when InUserFolders.
    explicit TMainForm(const TProgramFolders& folders);
    ~TMainForm() override;

    // Once the window is up at the program's start: a game that an earlier run left unfinished
    // (killed, crashed, its session ended) is offered, "Pokračovat v rozehrané partii?"; Ano
    // loads it as Load game does, Ne removes it (Escape answers neither, as at the save
    // question). A damaged copy is removed with one message.
    void OfferRecovery();
    // The end of the desktop session or a signal to end: the recovery copy is brought up to
    // date and kept, and the window closes without asking anything. (The caller ends the
    // loops of dialogs that are open, ui/program/SessionEnd.h.)
    void EndSession();
    // This instance's recovery copy; null when its folder cannot be written.
    TRecovery* Recovery() const { return Recovery_.get(); }

    // Internal operations, also used by the new-game dialog.
    // A fresh view first; only once it exists are the old controller (its worker stopped) and
    // then the old view released. A missing picture throws EInOutError and changes nothing.
    void CreateBoardView();
    void CreateGame();
    void LinkGameAndView();
    void StartPlay() override;
    // A seat of the played game (INewGameHost).
    void AddPlayer(int32_t seat, TControl control, int32_t skin) override {
        Game()->AddPlayer(seat, control, skin);
    }
    // Ends a running replay: the replay window, then the replay's controller and view go; the
    // played game, which stayed as it was, is shown again.
    void RestoreAfterReplay();
    // CreateBoardView, CreateGame and LinkGameAndView; a failure is shown in a message box
    // owned by `owner` and leaves everything as it was (false).
    bool ReplaceGame(QWidget* owner) override;

    // Events.
    void HraNovaClick();
    void HraNahratClick();
    void HraUlozitClick();
    void HraPrehratClick();
    // The course window of the played game, beside this one.
    void HraPrubehClick();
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
    // Timer1 ticks while it has work (a frame wanted, a winner's fireworks, a travelling piece)
    // and sleeps otherwise; the view's next request for a frame wakes it. Window thread.
    void WakeTimer1() override;
    void AnimationTimerTimer();
    void Image1MouseDown(int x, int y);
    void StatusBar1DrawPanel(QPainter& painter, const QRect& rect);

    // The game and view the window shows: the replay's while a replay runs, else the played
    // game's; null before the first game.
    TGame* Game() const { return Shown().Game.get(); }
    TBoardIntf* View() const { return Shown().View.get(); }

    // What the window shows of itself, for the start-up block, the session's end and the tests;
    // the components themselves are private and carry their names as object names.
    // The help topic that F1 opens: 3 before the first game, 4 in play, 8 during a replay.
    int HelpContext() const { return HelpContext_; }
    // From the replay command until the replay window has closed.
    bool ReplayRunning() const { return ReplayRunning_; }
    // The played game's winner is still to be announced (Timer1 does it once no dialog is open).
    bool WinnerAnnouncePending() const { return WinnerAnnouncePending_; }
    // The played game, left as it is while a replay runs; null before the first game.
    const TGame* PlayedGame() const { return PlaySession.Game.get(); }
    // The replay's controller, from the replay command until its window has closed; else null.
    const TGame* ReplayGame() const { return ReplaySession.Game.get(); }
    // The course window, from its first opening on (closing only hides it); else null.
    TCourseForm* CourseForm() const { return CourseForm_.get(); }
    // The new-game dialog that New game shows; set by the start-up block, not owned.
    void SetNewGameForm(TNewGameForm* form) { NewGameForm = form; }
    // The board's keys, its drag and drop, and what the screen reader hears of it.
    TBoardInput& BoardInput() { return *BoardInput_; }

    // That the game in progress cannot be kept safe by the recovery copy, and why; and that it
    // is again.
    static QString RecoveryFailedText(const QString& why);
    static QString RecoveryWorksAgainText();
    // Told once when a loaded game of `seats` seats plays its high-strength seats at medium.
    static QString HighStrengthTooSlowNotice(int seats);
    // The status bar's height (its colour panel is 20 pixels wide).
    static constexpr int StatusBarHeight = 19;
    // Shown in the middle of the client area until a game is shown.
    static QString EmptyBoardText() { return QString::fromUtf8(Texts::EmptyBoardText); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    static TProgramFolders FoldersFor(const QString& baseDir);
    // An error box once the window thread is back in its event loop; callable from any thread.
    void ShowErrorLater(const QString& text);
    // What closing does with the game. The window closes in every case but Stay.
    enum class TClosing {
        KeepCopy, // the recovery copy stays for the next start (no question, or no save made)
        DropCopy, // the person answered Ne, or the game was saved
        Stay,     // the person asked for a save that failed: the game stays in the window
    };
    // The save question, only while a person is to move in an unfinished played game.
    TClosing FormCloseQuery();
    enum class TSaveOutcome { Saved, Cancelled, Failed };
    // The save dialog, then the save; a failure has been shown when it returns Failed.
    TSaveOutcome SaveWithDialog();
    // One row of the menu's table.
    struct TMenuItem;
    // Every menu, item and separator of the menu bar, in the order they read.
    static std::span<const TMenuItem> MenuTable();
    // The menu bar from its table.
    void BuildMenu();
    // A menu of the table, in the bar or in the menu `in`; a menu of choices with their group.
    void AddMenu(const TMenuItem& row, QMenu* in, QMenu*& made, QActionGroup*& choices);
    // An item or a choice of the table at the end of `in`.
    void AddMenuItem(const TMenuItem& row, QMenu& in, QActionGroup* choices);
    // The replay question or the save question of New game and Load game; false to stop.
    bool LeaveCurrentGame();
    // "Chcete uložit rozehranou partii?" and the save on Ano; false to stop the command (a save
    // that failed, or the program ends meanwhile). A cancelled save dialog goes on.
    bool OfferToSave();
    // Whether New game and Load game offer to save: a played game without a winner, whoever is
    // to move.
    bool SaveOffered() const;
    // Whether closing asks: the same, and a person is to move.
    bool CloseAsks() const;
    // The file dialog made afresh (RenewGameFileDialog), shown; the chosen file or empty.
    QString ChooseGameFile(QFileDialog*& dialog);
    // Replaces the played game by `saved`, as Load game does; false when it failed (shown).
    bool LoadGameData(TSavedGame saved);
    void MakeRecovery();
    // A folder where no recovery copy can be written is told once, at the first game.
    void TellNoRecoveryOnce();
    const TSession& Shown() const { return ReplaySession.Empty() ? PlaySession : ReplaySession; }
    std::unique_ptr<TGame> MakeGame() const;
    // A fresh view with its host, not yet shown; a missing picture throws EInOutError.
    TSession MakeViewSession();
    // Puts `next` in place of the played game (a replay of it ends first) and shows it.
    void ReplacePlaySession(TSession next);
    // The replay window has closed: the replay ends once the current event has been handled.
    void ReplayFormClosed();
    // Shows the current view's commands, seat colour and (when `clearText`) an empty status text.
    void SyncWithView(bool clearText);
    // What the views' hosts report to (ui/session/ViewHost.h).
    QWidget* Window() override { return this; }
    void ApplyCommands(const TCommandStates& states) override;
    void ApplyShownViewCommands() override { ApplyCommands(View()->Commands()); }
    void ReportFromView(uint64_t id, const std::function<void()>& apply) override;
    bool IsCurrentView(uint64_t id) const override { return Shown().Shows(id); }
    void ShowSeatChanged() override;
    void ShowMoveMade(const TShownMove& move) override;
    void ShowAnimationStarted() override;
    void SetBoardSize(int width, int height) override;
    // The course window's move `move` was chosen: a running replay goes there, as its list
    // would take it; in the played game the status text tells the move.
    void CourseMoveChosen(int32_t move);
    // The course command is offered once the played game has a move.
    void UpdateCourseCommand();
    // Gives the views the two options of showing moves, as the menu has them.
    void ApplyMoveDisplay();
    // Keeps a changed option in the options file; a file that cannot keep it is told once.
    void RememberOption(const QString& key, bool value);
    // Offers the two options only where the graphics folder has their pictures: otherwise
    // they are shown off and disabled, and what the person chose is kept for a later run.
    void OfferMoveDisplay(bool available);

    // Fields.
    TSession PlaySession;   // the played game; left as it is while a replay runs
    TSession ReplaySession; // the replay, from the replay command until its window has closed
    bool ReplayRunning_ = false;
    bool WinnerAnnouncePending_ = false;
    int HelpContext_ = 3;
    TNewGameForm* NewGameForm = nullptr;     // set by the start-up block; not owned
    std::unique_ptr<TReplayForm> ReplayForm; // while a replay runs; goes before ReplaySession
    QString BaseDir; // holds graphics/ and help/; every folder path ends in '/'
    QString SaveDir;
    QString LogsDir;

    // Components, named as their objects.
    QMenu* HraMenu;
    QAction* HraNova;
    QAction* HraNahrat;
    QAction* HraUlozit;
    QAction* HraPrehrat;
    QAction* HraPrubeh;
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
    std::unique_ptr<TBoardInput> BoardInput_;
    QStatusBar* StatusBar1;
    QWidget* StatusPanel0;
    QLabel* StatusPanel1;
    QTimer* Timer1;
    bool Timer1Enabled = false; // from the first game on; Timer1 itself may sleep
    // Draws frames at a quicker pace while a played piece travels; stops once it has arrived.
    QTimer* AnimationTimer;
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog1;

    std::string RecoveryPath_;            // beside the logs folder
    std::unique_ptr<TRecovery> Recovery_; // none when its folder cannot be used
    QString NoRecoveryWhy_;               // why there is no Recovery_; empty when there is one
    bool NoRecoveryTold_ = false;         // that has been said
    bool EndingSession_ = false;
    uint64_t NextViewHostId_ = 1;
    int SavedHelpContext_ = 4;
    bool Closing_ = false;
    bool InUserFolders_ = false; // SaveDir and LogsDir are made on first use
    // SaveDir and LogsDir as the system has them, byte for byte.
    std::string SavePath_;
    std::string LogsPath_;
    std::unique_ptr<TUserOptions> Options_;
    bool OptionsTold_ = false; // that the options cannot be read or kept has been said
    std::unique_ptr<TCourseForm> CourseForm_; // reads the played game: goes before it
};

} // namespace orv
