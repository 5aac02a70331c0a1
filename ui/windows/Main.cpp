#include "ui/windows/Main.h"

#include "ai/Random.h"
#include "diagnostics/Log.h"
#include "diagnostics/SystemError.h"
#include "game/Replay.h"
#include "game/SaveFormat.h"
#include "game/Texts.h"
#include "platform/Folders.h"
#include "rules/HoleGrid.h"
#include "ui/access/BoardInput.h"
#include "ui/access/MenuAccessible.h"
#include "ui/shared/Dialogs.h"
#include "ui/shared/FileDialog.h"
#include "ui/shared/FirstFrame.h"
#include "ui/shared/Guard.h"
#include "ui/shared/Help.h"
#include "ui/shared/Options.h"
#include "ui/shared/Placement.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmCourse.h"
#include "ui/windows/frmNewGame.h"
#include "ui/windows/frmReplay.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <map>
#include <span>

namespace orv {

namespace {

// The board picture, repainted from the view's tables at a tick of Timer1 when the view asks
// for a frame, and when the window system exposes it.
class TBoardImage final : public QWidget {
public:
    TBoardImage(TMainForm& form, QWidget* parent) : QWidget(parent), Form_(form) {
        setObjectName(QStringLiteral("Image1"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (Form_.View() != nullptr) {
            Form_.View()->RenderFrame(painter);
        } else {
            // No game yet: a white area that says how to begin.
            painter.fillRect(rect(), Qt::white);
            painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
            painter.drawText(rect(), Qt::AlignCenter, TMainForm::EmptyBoardText());
        }
        NoteFirstFrame();
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        Guarded(&Form_, [&] { Form_.Image1MouseDown(p.x(), p.y()); });
    }

private:
    TMainForm& Form_;
};

// Panel 0 of the status bar, drawn by the window (the colour of the seat to move).
class TStatusColourPanel final : public QWidget {
public:
    TStatusColourPanel(TMainForm& form, QWidget* parent) : QWidget(parent), Form_(form) {
        setObjectName(QStringLiteral("StatusPanel0"));
        setFixedWidth(20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Form_.StatusBar1DrawPanel(painter, rect());
    }

private:
    TMainForm& Form_;
};

int WinnerOf(const TBoardIntf& view) {
    return view.Winner();
}

const QString ShowLastMoveKey = QStringLiteral("Moznosti/ZobrazovatPosledniTah");
const QString AnimateMovesKey = QStringLiteral("Moznosti/AnimovatTahy");

QString WithSlash(QString dir) {
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// A path of the system for Qt, and back: byte for byte where the bytes are no valid UTF-8.
QString QtPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string SystemPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The folder that holds the logs folder ("<state>/orvanta/" for "<state>/orvanta/logs/").
std::string StateFolderOf(std::string logs) {
    while (!logs.empty() && logs.back() == '/')
        logs.pop_back();
    const std::size_t slash = logs.rfind('/');
    return slash == std::string::npos ? std::string(".") : logs.substr(0, slash + 1);
}

// The program's icon from the hicolor tree that the build draws beside bin/ and the package
// installs beside share/orvanta: ../icons/hicolor from the data folder. Without it, the picture
// of the About box.
QIcon ProgramIcon(const QString& dataDir) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString file = QStringLiteral("%1../icons/hicolor/%2x%2/apps/%3.png")
                                 .arg(dataDir)
                                 .arg(size)
                                 .arg(QStringLiteral(ORVANTA_APP_ID));
        // Decoded now: a window made later, an error box when memory has run out above all,
        // needs no picture decoded for its icon.
        if (QFileInfo(file).isFile())
            icon.addPixmap(QPixmap(file));
    }
    return icon.isNull() ? QIcon(ProgramPicture()) : icon;
}

// An error box: what failed, then on a line of its own why. Memory may have run out: the box
// is made from the reserve held back for it, and where even that fails the standard error
// stream gets the reason and the program goes on.
void ShowFailure(QWidget* owner, const QString& what, const std::exception& e) {
    FreeMemoryReserve();
    try {
        Dialogs().Message(owner, TMessageKind::Error,
                          what + QStringLiteral("\n") + QString::fromStdString(ExceptionText(e)));
    } catch (const std::exception&) {
        std::fprintf(stderr, "orvanta: %s\n", e.what());
    }
    KeepMemoryReserve();
}

} // namespace

QString TMainForm::HighStrengthTooSlowNotice(int seats) {
    return QString::fromUtf8(Texts::HighStrengthTooSlow).arg(seats);
}

void TMainForm::ReportFromView(uint64_t id, const std::function<void()>& apply) {
    QMetaObject::invokeMethod(this,
                              GuardedSlot(this,
                                          [this, id, apply] {
                                              if (IsCurrentView(id))
                                                  apply();
                                          }),
                              Qt::QueuedConnection);
}

// ---- TMainForm ---------------------------------------------------------------------------

TProgramFolders TMainForm::FoldersFor(const QString& baseDir) {
    if (baseDir.isEmpty())
        return FindProgramFolders(SystemPath(WithSlash(QCoreApplication::applicationDirPath())),
                                  ProcessEnvironment());
    TProgramFolders folders;
    folders.Data = SystemPath(WithSlash(baseDir));
    folders.Save = folders.Data + "save/";
    folders.Logs = folders.Data + "logs/";
    return folders;
}

TMainForm::TMainForm(const QString& baseDir) : TMainForm(FoldersFor(baseDir)) {}

TMainForm::TMainForm(const TProgramFolders& folders)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    // The paths the program writes stay bytes: Qt's strings cannot hold a folder name that is
    // no valid UTF-8.
    BaseDir = QtPath(folders.Data);
    SavePath_ = folders.Save;
    LogsPath_ = folders.Logs;
    // The recovery copy lies beside the logs folder.
    RecoveryPath_ = StateFolderOf(LogsPath_);
    InUserFolders_ = folders.InUserFolders;
    SaveDir = QtPath(SavePath_);
    LogsDir = QtPath(LogsPath_);
    Options_ = std::make_unique<TUserOptions>(OptionsFile(ProcessEnvironment()));
    // The save folder before the dialogs: a dialog made first would read the working folder
    // (a launcher's is the home folder) from before the save folder existed.
    if (InUserFolders_) {
        try {
            MakeUserFolder(SavePath_);
        } catch (const EInOutError&) {
            // The dialogs then open in the working folder; a save there still works.
        }
    }
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Orvanta v1.0"));
    // The application's icon, so that the dialogs, the replay window and the help viewer carry
    // it too, and the About box shows it.
    QApplication::setWindowIcon(ProgramIcon(BaseDir));
    setWindowIcon(QApplication::windowIcon());

    BuildMenu();

    Image1 = new TBoardImage(*this, this);
    setCentralWidget(Image1);
    // The design size: the board picture of 571 x 523 above a status bar of 19.
    Image1->setFixedSize(571, 542 - StatusBarHeight);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(StatusBarHeight);
    StatusPanel0 = new TStatusColourPanel(*this, StatusBar1);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    setStatusBar(StatusBar1);
    BoardInput_ = std::make_unique<TBoardInput>(
        TBoardWindow{this, StatusPanel0, [this] { return View(); }, [this] { return Game(); },
                     [this] { return ReplayRunning_; }, EmptyBoardText()},
        *Image1);
    Image1->setFocus();
    // The window takes exactly the size of its contents and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, GuardedSlot(this, [this] { Timer1Timer(); }));
    AnimationTimer = new QTimer(this);
    AnimationTimer->setObjectName(QStringLiteral("AnimationTimer"));
    AnimationTimer->setInterval(15);
    AnimationTimer->setTimerType(Qt::PreciseTimer);
    connect(AnimationTimer, &QTimer::timeout, this,
            GuardedSlot(this, [this] { AnimationTimerTimer(); }));

    const QString dialogsDir = QDir(SaveDir).exists() ? SaveDir : QString();
    SaveDialog1 = new QFileDialog(this, QString(), dialogsDir);
    SetUpGameFileDialog(*SaveDialog1, "SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setWindowTitle(QStringLiteral("Uložit hru"));
    OpenDialog1 = new QFileDialog(this, QString(), dialogsDir);
    SetUpGameFileDialog(*OpenDialog1, "OpenDialog1");
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setWindowTitle(QStringLiteral("Nahrát hru"));

    BindHelpKey(this, [this] { return HelpContext_; });
    OfferMoveDisplay(
        TBoardIntf::HasMoveDisplayPictures(SystemPath(BaseDir + QStringLiteral("graphics/"))));

    adjustSize();
    CentreOnDesktopOnce(*this);

    FormCreate();
}

TMainForm::~TMainForm() {
    ClearLogFailureHandler(this);
    Timer1->stop();
    AnimationTimer->stop();
    CourseForm_.reset();
    // The replay window drives the replay controller, which reads the played game: each goes
    // before what it uses.
    ReplayForm.reset();
    ReplaySession.Release();
    PlaySession.Release();
}

// The menus of the main window, and the bar they stand in.
enum class TMenuGroup { Bar, Hra, Moznosti, Rychlost, Napoveda };

// One row of the main window's menu. The rows read from top to bottom: a menu row opens the menu
// that the rows of its group go into; a choice is one item of its menu's exclusive group.
struct TMainForm::TMenuItem {
    enum TKind { Menu, Item, Choice, Separator };
    enum TFlag : unsigned {
        OffAtStart = 1, // disabled until a game allows it
        Hidden = 2,     // kept as an object, out of the menu's list
        Remembered = 4, // checkable, checked as the options file says, read with its state
        Checked = 8,    // the choice checked at start
    };
    TKind Kind;
    TMenuGroup Group; // the menu the row stands in
    const char* Name; // the object's name
    const char* Caption;
    QKeyCombination Shortcut = QKeyCombination::fromCombined(0);
    void (TMainForm::*Handler)() = nullptr;
    QAction* TMainForm::*Action = nullptr;
    unsigned Flags = 0;
    TMenuGroup Opens = TMenuGroup::Bar; // a menu: the group it opens
    QMenu* TMainForm::*KeptMenu = nullptr;
    QActionGroup* TMainForm::*Choices = nullptr; // a menu of choices: their exclusive group
    int Tag = 0;                                 // a choice: what it stands for
    const QString* OptionKey = nullptr;          // Remembered: its key in the options file
};

std::span<const TMainForm::TMenuItem> TMainForm::MenuTable() {
    using G = TMenuGroup;
    using R = TMenuItem;
    auto menu = [](G in, G opens, const char* name, const char* caption, QMenu* TMainForm::*kept,
                   QActionGroup* TMainForm::*choices = nullptr) {
        R row{R::Menu, in, name, caption};
        row.Opens = opens;
        row.KeptMenu = kept;
        row.Choices = choices;
        return row;
    };
    auto item = [](G in, const char* name, const char* caption, QKeyCombination key,
                   void (TMainForm::*handler)(), QAction* TMainForm::*kept, unsigned flags = 0,
                   const QString* optionKey = nullptr) {
        R row{R::Item, in, name, caption, key, handler, kept, flags};
        row.OptionKey = optionKey;
        return row;
    };
    auto choice = [](const char* name, const char* caption, int tag, QAction* TMainForm::*kept,
                     unsigned flags = 0) {
        R row{R::Choice, G::Rychlost, name, caption};
        row.Action = kept;
        row.Flags = flags;
        row.Tag = tag;
        return row;
    };
    auto separator = [](G in, const char* name) { return R{R::Separator, in, name, ""}; };
    constexpr QKeyCombination none = QKeyCombination::fromCombined(0);

    static const TMenuItem rows[] = {
        menu(G::Bar, G::Hra, "HraMenu", "&Hra", &TMainForm::HraMenu),
        item(G::Hra, "HraNova", "&Nová hra...", Qt::Key_F2, &TMainForm::HraNovaClick,
             &TMainForm::HraNova),
        separator(G::Hra, "N2"),
        item(G::Hra, "HraNahrat", "&Nahrát hru...", Qt::CTRL | Qt::Key_L,
             &TMainForm::HraNahratClick, &TMainForm::HraNahrat),
        item(G::Hra, "HraUlozit", "&Uložit hru...", Qt::CTRL | Qt::Key_S,
             &TMainForm::HraUlozitClick, &TMainForm::HraUlozit, R::OffAtStart),
        separator(G::Hra, "N5"),
        item(G::Hra, "HraPrehrat", "&Přehrát partii od začátku", none, &TMainForm::HraPrehratClick,
             &TMainForm::HraPrehrat, R::OffAtStart),
        item(G::Hra, "HraPrubeh", "P&růběh partie", Qt::CTRL | Qt::Key_R,
             &TMainForm::HraPrubehClick, &TMainForm::HraPrubeh, R::OffAtStart),
        separator(G::Hra, "N1"),
        item(G::Hra, "HraKonec", "&Konec", none, &TMainForm::HraKonecClick, &TMainForm::HraKonec),

        menu(G::Bar, G::Moznosti, "MoznostiMenu", "&Možnosti", &TMainForm::MoznostiMenu),
        item(G::Moznosti, "MoznostiZpet", "&Zpět", Qt::CTRL | Qt::Key_Z,
             &TMainForm::MoznostiZpetClick, &TMainForm::MoznostiZpet, R::OffAtStart),
        item(G::Moznosti, "MoznostiOpakovat", "&Opakovat", Qt::CTRL | Qt::Key_Y,
             &TMainForm::MoznostiOpakovatClick, &TMainForm::MoznostiOpakovat, R::OffAtStart),
        separator(G::Moznosti, "N3"),
        item(G::Moznosti, "MoznostiNejlepsiTah", "Nápověda nejlepšího &tahu", none,
             &TMainForm::MoznostiNejlepsiTahClick, &TMainForm::MoznostiNejlepsiTah, R::OffAtStart),
        separator(G::Moznosti, "N6"),
        item(G::Moznosti, "Nastaven1", "&Nastavení...", none, nullptr, &TMainForm::Nastaven1,
             R::Hidden),
        menu(G::Moznosti, G::Rychlost, "MoznostiRychlostAI", "&Rychlost počítačových hráčů",
             &TMainForm::MoznostiRychlostAI, &TMainForm::RychlostGroup),
        choice("Rychlost1", "&Nízká", 1300, &TMainForm::Rychlost1),
        choice("Rychlost2", "&Střední", 700, &TMainForm::Rychlost2, R::Checked),
        choice("Rychlost3", "&Vysoká", 300, &TMainForm::Rychlost3),
        choice("Rychlost4", "N&ejvyšší", 30, &TMainForm::Rychlost4),
        separator(G::Moznosti, "N7"),
        item(G::Moznosti, "MoznostiPosledniTah", "Zobrazovat &poslední tah", none,
             &TMainForm::MoznostiPosledniTahClick, &TMainForm::MoznostiPosledniTah, R::Remembered,
             &ShowLastMoveKey),
        item(G::Moznosti, "MoznostiAnimovat", "&Animovat tahy", none,
             &TMainForm::MoznostiAnimovatClick, &TMainForm::MoznostiAnimovat, R::Remembered,
             &AnimateMovesKey),

        menu(G::Bar, G::Napoveda, "NapovedaMenu", "&Nápověda", &TMainForm::NapovedaMenu),
        item(G::Napoveda, "NapovedaObsah", "&Obsah", Qt::CTRL | Qt::Key_F1,
             &TMainForm::NapovedaObsahClick, &TMainForm::NapovedaObsah),
        separator(G::Napoveda, "N4"),
        item(G::Napoveda, "NapovedaOProgramu", "O &programu", none,
             &TMainForm::NapovedaOProgramuClick, &TMainForm::NapovedaOProgramu),
    };
    return rows;
}

void TMainForm::BuildMenu() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    std::string unreadable;
    if (!Options_->Read(unreadable)) {
        OptionsTold_ = true;
        ShowErrorLater(
            QString::fromUtf8(Texts::OptionsUnreadable).arg(QString::fromStdString(unreadable)));
    }
    std::map<TMenuGroup, QMenu*> menus;
    std::map<TMenuGroup, QActionGroup*> choices;
    for (const TMenuItem& row : MenuTable()) {
        QMenu* in = row.Group == TMenuGroup::Bar ? nullptr : menus.at(row.Group);
        if (row.Kind == TMenuItem::Menu)
            AddMenu(row, in, menus[row.Opens], choices[row.Opens]);
        else if (row.Kind == TMenuItem::Separator)
            in->addSeparator()->setObjectName(QLatin1String(row.Name));
        else
            AddMenuItem(row, *in, choices[row.Group]);
    }
    connect(HraMenu, &QMenu::aboutToShow, this, [this] { UpdateCourseCommand(); });
}

void TMainForm::AddMenu(const TMenuItem& row, QMenu* in, QMenu*& made, QActionGroup*& choices) {
    const QString caption = QString::fromUtf8(row.Caption);
    made = in == nullptr ? menuBar()->addMenu(caption) : in->addMenu(caption);
    made->setObjectName(QLatin1String(row.Name));
    this->*row.KeptMenu = made;
    if (row.Choices != nullptr) {
        choices = new QActionGroup(this);
        choices->setObjectName(QStringLiteral("RychlostGroup"));
        choices->setExclusive(true);
        this->*row.Choices = choices;
    }
}

void TMainForm::AddMenuItem(const TMenuItem& row, QMenu& in, QActionGroup* choices) {
    QAction* a = in.addAction(QString::fromUtf8(row.Caption));
    a->setObjectName(QLatin1String(row.Name));
    this->*row.Action = a;
    if (row.Kind == TMenuItem::Choice) {
        a->setCheckable(true);
        a->setProperty("Tag", row.Tag);
        choices->addAction(a);
        connect(a, &QAction::triggered, this, GuardedSlot(this, [this, a] { Rychlost1Click(a); }));
    } else {
        a->setShortcut(QKeySequence(row.Shortcut));
        if (row.Handler != nullptr)
            connect(a, &QAction::triggered, this,
                    GuardedSlot(this, [this, h = row.Handler] { (this->*h)(); }));
    }
    if (row.Flags & TMenuItem::Hidden) {
        // Never shown: kept as the menu's own object, but out of its list, so that a screen
        // reader finds no item there that nobody can see.
        a->setVisible(false);
        in.removeAction(a);
    }
    if (row.Flags & TMenuItem::Remembered) {
        // Off for a fresh user, so the board looks exactly as it always did; a screen reader
        // says whether it is on.
        a->setCheckable(true);
        a->setChecked(Options_->Value(*row.OptionKey, false));
        ReadWithState(*a);
    }
    if (row.Flags & TMenuItem::Checked)
        a->setChecked(true);
    if (row.Flags & TMenuItem::OffAtStart)
        a->setEnabled(false);
}

void TMainForm::ShowErrorLater(const QString& text) {
    QMetaObject::invokeMethod(
        this,
        GuardedSlot(this, [this, text] { Dialogs().Message(this, TMessageKind::Error, text); }),
        Qt::QueuedConnection);
}

void TMainForm::FormCreate() {
    // The one random generator, seeded from the clock.
    Randomize(static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    // The folders of the logs, the help file and the dialogs: beside the executable in the
    // build tree, else the user's.
    SetLogDir(LogsPath_);
    // A log that cannot be written is told once, later: the failing write may be a worker's, or
    // in the middle of a move.
    SetLogFailureHandler(this, [this](const std::exception& e) {
        const QString text =
            QString::fromUtf8(Texts::LogWriteFailed).arg(QString::fromStdString(ExceptionText(e)));
        ShowErrorLater(text);
    });
    SetHelpFile(BaseDir + QStringLiteral("help/orvhelp.hlp"), this);
    OpenDialog1->setDirectory(SaveDir);
    SaveDialog1->setDirectory(SaveDir);
    // The state folder holds the logs folder: an in-place save keeps its copy there when the
    // target's folder takes no new file. A save that a crash cut off is told once.
    SetSaveStateFolder(StateFolderOf(LogsPath_));
    for (const TInterruptedSave& cut : FindInterruptedSaves()) {
        QString text = QString::fromUtf8(Texts::SaveInterrupted).arg(QtPath(cut.File));
        text += cut.Copy.empty()
                    ? QString::fromUtf8(Texts::PreviousContentLost)
                    : QString::fromUtf8(Texts::PreviousContentKept).arg(QtPath(cut.Copy));
        ShowErrorLater(text);
    }
    // Empty the logs. The logs are diagnostics: with logging off (the default) a failure says
    // nothing; with logging on it is told once the window is up, and logging is off from then
    // on, as after a failed write. The window opens all the same.
    try {
        if (InUserFolders_)
            MakeUserFolder(LogsPath_);
        ResetLogFiles();
    } catch (const EInOutError& e) {
        if (LogEnabledByEnvironment()) {
            SwitchLoggingOff();
            ShowErrorLater(QString::fromUtf8(Texts::LogFlushFailed)
                               .arg(QString::fromStdString(ExceptionText(e))));
        }
    }
    MakeRecovery();
}

void TMainForm::MakeRecovery() {
    try {
        if (InUserFolders_)
            MakeUserFolder(RecoveryPath_);
        Recovery_ = std::make_unique<TRecovery>(RecoveryPath_);
    } catch (const std::exception& e) {
        // A folder that cannot be written: the game is played without a recovery copy, as a
        // log that cannot be written is no reason to stop either. The first game tells it.
        Recovery_.reset();
        NoRecoveryWhy_ = QString::fromStdString(ExceptionText(e));
        return;
    }
    // The writer's reports reach the window thread later; the keeper goes before the window.
    Recovery_->HealthChanged = [this](const std::string& error) {
        QMetaObject::invokeMethod(
            this,
            GuardedSlot(this,
                        [this, error = QString::fromStdString(error)] {
                            if (EndingSession_)
                                return;
                            if (!error.isEmpty())
                                Dialogs().Message(this, TMessageKind::Error,
                                                  RecoveryFailedText(error) +
                                                      QString::fromUtf8(Texts::RecoveryRetried));
                            else
                                Dialogs().Message(this, TMessageKind::Information,
                                                  RecoveryWorksAgainText());
                        }),
            Qt::QueuedConnection);
    };
}

QString TMainForm::RecoveryFailedText(const QString& why) {
    return QString::fromUtf8(Texts::RecoveryStopped).arg(why);
}

QString TMainForm::RecoveryWorksAgainText() {
    return QString::fromUtf8(Texts::RecoveryResumed);
}

void TMainForm::TellNoRecoveryOnce() {
    if (NoRecoveryWhy_.isEmpty() || NoRecoveryTold_)
        return;
    NoRecoveryTold_ = true;
    ShowErrorLater(RecoveryFailedText(NoRecoveryWhy_) + QString::fromUtf8(Texts::RecoveryGivenUp));
}

void TMainForm::OfferRecovery() {
    const std::optional<TLeftover> leftover = FindLeftover(RecoveryPath_);
    if (!leftover)
        return;
    // A copy that stays where it is, in a folder that takes no change, is offered again.
    auto remove = [this, &leftover](QString told) {
        const std::string error = RemoveLeftover(*leftover);
        if (!error.empty()) {
            if (!told.isEmpty())
                told += QLatin1Char('\n');
            told +=
                QString::fromUtf8(Texts::RecoveryUndeletable).arg(QString::fromStdString(error));
        }
        if (!told.isEmpty())
            Dialogs().Message(this, TMessageKind::Error, told);
    };
    TSavedGame saved;
    try {
        saved = ReadSavedGame(leftover->File);
    } catch (const std::exception& e) {
        remove(QString::fromUtf8(Texts::RecoveryUnreadable) +
               QString::fromStdString(ExceptionText(e)));
        return;
    }
    // Only its buttons answer: Ne drops the game, which a reflex key must not do.
    const TAnswer resume = Dialogs().Ask(this, QString::fromUtf8(Texts::RecoveryQuestion));
    if (EndingSession_ || resume == TAnswer::Unanswered)
        return; // the session ended while it asked: the copy stays for the next start
    if (resume == TAnswer::No) {
        remove(QString());
        return;
    }
    // This instance's own copy holds the game from here on.
    if (LoadGameData(std::move(saved)))
        remove(QString());
}

void TMainForm::EndSession() {
    if (EndingSession_)
        return;
    EndingSession_ = true;
    // No computer move comes after the copy: a turn under way is saved with its seat to move.
    if (PlaySession.Game != nullptr)
        PlaySession.Game->StopWorkers();
    if (Recovery_ != nullptr)
        Recovery_->Flush();
    close(); // asks nothing and keeps the copy
}

// ---- internal operations ------------------------------------------------------------------

TSession TMainForm::MakeViewSession() {
    TSession session;
    IViewWindow& window = *this;
    session.Host = std::make_unique<TViewHost>(window, NextViewHostId_++);
    session.View = std::make_unique<TBoardIntf>(session.Host.get(),
                                                SystemPath(BaseDir + QStringLiteral("graphics/")));
    session.View->SetHoleGrid(HoleGrid);
    OfferMoveDisplay(session.View->MoveDisplayAvailable());
    session.View->SetMoveDisplay(MoznostiPosledniTah->isChecked(), MoznostiAnimovat->isChecked());
    return session;
}

void TMainForm::OfferMoveDisplay(bool available) {
    if (MoznostiPosledniTah->isEnabled() == available)
        return;
    MoznostiPosledniTah->setEnabled(available);
    MoznostiAnimovat->setEnabled(available);
    MoznostiPosledniTah->setChecked(available && Options_->Value(ShowLastMoveKey, false));
    MoznostiAnimovat->setChecked(available && Options_->Value(AnimateMovesKey, false));
}

std::unique_ptr<TGame> TMainForm::MakeGame() const {
    auto game = std::make_unique<TGame>();
    game->SetRecovery(Recovery_.get());
    for (QAction* a : MoznostiRychlostAI->actions())
        if (a->isChecked())
            game->SetComputerDelay(a->property("Tag").toInt());
    return game;
}

void TMainForm::ReplacePlaySession(TSession next) {
    // The replay reads the played game, so it cannot outlive it.
    RestoreAfterReplay();
    PlaySession = std::move(next);
    Image1->update();
}

void TMainForm::CreateBoardView() {
    ReplacePlaySession(MakeViewSession()); // a missing picture throws before anything goes
}

void TMainForm::CreateGame() {
    PlaySession.Game = MakeGame(); // an old controller stops its worker as it goes
}

void TMainForm::LinkGameAndView() {
    PlaySession.Link();
}

bool TMainForm::ReplaceGame(QWidget* owner) {
    try {
        CreateBoardView();
    } catch (const std::exception& e) {
        ShowFailure(owner, QString::fromUtf8(Texts::BoardUncreatable), e);
        return false;
    }
    CreateGame();
    LinkGameAndView();
    return true;
}

void TMainForm::StartPlay() {
    // The copy of the game that this one replaced goes.
    if (Recovery_ != nullptr)
        Recovery_->Discard();
    ReplayRunning_ = false;
    WinnerAnnouncePending_ = true;
    PlaySession.Game->StartGame();
    Timer1Enabled = true;
    Timer1->start();
    StatusBar1->update();
    StatusPanel0->update();
    HelpContext_ = 4;
    BoardInput_->GameShown(true, true);
    BoardInput_->Started(QString::fromUtf8(Texts::NewGameSaid));
    TellNoRecoveryOnce();
}

void TMainForm::ReplayFormClosed() {
    // Not at once: the closing window is still inside its own event.
    QMetaObject::invokeMethod(this,
                              GuardedSlot(this,
                                          [this, closed = QPointer<TReplayForm>(ReplayForm.get())] {
                                              if (closed != nullptr && closed == ReplayForm.get())
                                                  RestoreAfterReplay();
                                          }),
                              Qt::QueuedConnection);
}

void TMainForm::RestoreAfterReplay() {
    if (ReplayForm == nullptr && ReplaySession.Empty())
        return;
    // The window drives the replay controller: it goes first.
    ReplayForm.reset();
    ReplaySession.Release();
    Image1->update(); // the played game's board comes back
    WakeTimer1();     // with its fireworks
    SyncWithView(false);
    HraPrehrat->setEnabled(true);
    ReplayRunning_ = false;
    HelpContext_ = SavedHelpContext_;
    BoardInput_->GameShown(false);
}

void TMainForm::SyncWithView(bool clearText) {
    if (View() != nullptr)
        ApplyCommands(View()->Commands());
    StatusPanel0->update();
    if (clearText)
        StatusPanel1->clear();
}

void TMainForm::ApplyCommands(const TCommandStates& states) {
    HraNahrat->setEnabled(states[TCommand::Load]);
    HraUlozit->setEnabled(states[TCommand::Save]);
    MoznostiZpet->setEnabled(states[TCommand::Undo]);
    MoznostiOpakovat->setEnabled(states[TCommand::Redo]);
    MoznostiNejlepsiTah->setEnabled(states[TCommand::Hint]);
    HraPrehrat->setEnabled(states[TCommand::Replay]);
    UpdateCourseCommand();
}

void TMainForm::UpdateCourseCommand() {
    HraPrubeh->setEnabled(PlayedGame() != nullptr && PlayedGame()->HistoryCount() > 0);
}

void TMainForm::ShowSeatChanged() {
    StatusPanel0->update();
    StatusPanel1->clear();
    if (BoardInput_ != nullptr)
        BoardInput_->SeatShown();
}

void TMainForm::ShowMoveMade(const TShownMove& move) {
    if (BoardInput_ != nullptr)
        BoardInput_->MoveMade(move);
}

void TMainForm::ShowAnimationStarted() {
    if (!AnimationTimer->isActive())
        AnimationTimer->start();
    Image1->update();
}

void TMainForm::SetBoardSize(int width, int height) {
    Image1->setFixedSize(width, height);
    layout()->activate(); // the window takes its new size now, not at the next event
}

// ---- events -------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event) {
    TClosing closing = TClosing::KeepCopy;
    if (!EndingSession_)
        Guarded(this, [&] { closing = FormCloseQuery(); });
    if (closing == TClosing::Stay) {
        event->ignore();
        return;
    }
    // Nothing may outlive the main window: the replay window ends here, the help with it.
    RestoreAfterReplay();
    CloseHelp();
    // No move comes after this one: the copy, or its removal, is the game as the window left it.
    if (PlaySession.Game != nullptr)
        PlaySession.Game->StopWorkers();
    if (Recovery_ != nullptr) {
        // The session may have ended while the question was open: then the copy stays.
        if (closing == TClosing::DropCopy && !EndingSession_)
            Recovery_->Discard();
        else
            Recovery_->Flush();
    }
    event->accept();
}

TMainForm::TClosing TMainForm::FormCloseQuery() {
    if (!CloseAsks())
        return TClosing::KeepCopy; // a computer's turn: the next start offers the game back
    switch (Dialogs().Ask(this, QStringLiteral("Chcete uložit rozehranou partii?"))) {
    case TAnswer::Yes:
        switch (SaveWithDialog()) {
        case TSaveOutcome::Saved:
            return TClosing::DropCopy;
        case TSaveOutcome::Cancelled:
            return TClosing::KeepCopy;
        case TSaveOutcome::Failed:
            // The person asked for the game to be kept and it was not: it stays in the window.
            return TClosing::Stay;
        }
        break;
    case TAnswer::No:
        return TClosing::DropCopy;
    case TAnswer::Unanswered:
        break;
    }
    return TClosing::KeepCopy;
}

bool TMainForm::SaveOffered() const {
    // A played game without a winner, whoever is to move (a computer too: its game is saved
    // with its seat to move). During a replay the played game has been won.
    return ReplaySession.Empty() && PlaySession.Game != nullptr && PlaySession.View != nullptr &&
           WinnerOf(*PlaySession.View) == 0;
}

bool TMainForm::CloseAsks() const {
    return SaveOffered() && PlaySession.Game->IsHumanTurn();
}

bool TMainForm::OfferToSave() {
    switch (Dialogs().Ask(this, QStringLiteral("Chcete uložit rozehranou partii?"))) {
    case TAnswer::Yes:
        // A failed save stops the command, so that the game can be saved elsewhere; a cancelled
        // save dialog goes on.
        return SaveWithDialog() != TSaveOutcome::Failed && !EndingSession_;
    case TAnswer::No:
        return true;
    case TAnswer::Unanswered:
        break;
    }
    return false;
}

bool TMainForm::LeaveCurrentGame() {
    if (ReplayRunning_) {
        if (!Dialogs().Question(this, QStringLiteral("Chcete ukončit přehrávání partie?")))
            return false;
        RestoreAfterReplay();
    } else if (SaveOffered()) {
        return OfferToSave();
    }
    return true;
}

void TMainForm::HraNovaClick() {
    if (!LeaveCurrentGame())
        return;
    if (NewGameForm != nullptr)
        Dialogs().Exec(*NewGameForm);
}

void TMainForm::HraNahratClick() {
    if (!LeaveCurrentGame())
        return;
    const QString file = ChooseGameFile(OpenDialog1);
    if (file.isEmpty())
        return;
    // The file is read and checked once, before the running game is touched.
    TSavedGame saved;
    try {
        saved = ReadSavedGame(SystemPath(file));
    } catch (const std::exception& e) {
        ShowFailure(this, QString::fromUtf8(Texts::LoadFailed), e);
        return;
    }
    LoadGameData(std::move(saved));
}

bool TMainForm::LoadGameData(TSavedGame saved) {
    // The new view is made aside: a missing picture leaves the running game as it is.
    TSession fresh;
    try {
        fresh = MakeViewSession();
    } catch (const std::exception& e) {
        ShowFailure(this, QString::fromUtf8(Texts::BoardUncreatable), e);
        return false;
    }
    ReplacePlaySession(std::move(fresh));
    CreateGame();
    LinkGameAndView();
    try {
        // A computer seat to move starts its turn.
        PlaySession.Game->LoadSavedGame(std::move(saved));
    } catch (const std::exception& e) {
        // Out of memory, or no thread for the computer's turn.
        ReplacePlaySession(TSession());
        SyncWithView(true);
        ShowFailure(this, QString::fromUtf8(Texts::LoadFailed), e);
        return false;
    }
    // A loaded game announces its winner once, like a new one.
    WinnerAnnouncePending_ = true;
    HelpContext_ = 4;
    Timer1Enabled = true;
    Timer1->start();
    SyncWithView(true);
    StatusPanel1->setText(QStringLiteral("Hra byla nahrána."));
    BoardInput_->GameShown(true);
    BoardInput_->Started(StatusPanel1->text());
    TellNoRecoveryOnce();
    // Once for the game, however many of its seats now play at medium strength.
    if (!PlaySession.Game->SeatsMadeMedium().empty())
        Dialogs().Message(this, TMessageKind::Information,
                          HighStrengthTooSlowNotice(PlaySession.Game->PresentSeats().Count()));
    return true;
}

QString TMainForm::ChooseGameFile(QFileDialog*& dialog) {
    // A save folder removed meanwhile is made again, where it is the user's.
    if (InUserFolders_) {
        try {
            MakeUserFolder(SavePath_);
        } catch (const EInOutError&) {
        }
    }
    dialog = RenewGameFileDialog(*dialog, SaveDir);
    return Dialogs().ChooseFile(*dialog);
}

void TMainForm::HraUlozitClick() {
    SaveWithDialog();
}

TMainForm::TSaveOutcome TMainForm::SaveWithDialog() {
    if (Game() == nullptr)
        return TSaveOutcome::Cancelled;
    const QString file = ChooseGameFile(SaveDialog1);
    if (file.isEmpty())
        return TSaveOutcome::Cancelled;
    try {
        Game()->SaveGame(SystemPath(file));
    } catch (const std::exception& e) {
        ShowFailure(this, QString::fromUtf8(Texts::SaveFailed), e);
        return TSaveOutcome::Failed;
    }
    StatusPanel1->setText(QStringLiteral("Hra byla uložena."));
    return TSaveOutcome::Saved;
}

void TMainForm::HraPrehratClick() {
    if (PlaySession.Game == nullptr || PlaySession.View == nullptr || !ReplaySession.Empty())
        return;
    // The played game waits as it is, with the help context it had.
    SavedHelpContext_ = HelpContext_;
    // A fresh view, and the replay controller of the played game linked with it.
    TSession replay;
    try {
        replay = MakeViewSession();
    } catch (const std::exception& e) {
        ShowFailure(this, QString::fromUtf8(Texts::BoardUncreatable), e);
        return;
    }
    auto controller = std::make_unique<TReplay>(*PlaySession.Game);
    TReplay& replayGame = *controller;
    replay.Game = std::move(controller);
    replay.Link();
    ReplaySession = std::move(replay); // shown from here on
    Image1->update();
    // Every seat at home; no clicks, no game commands.
    replayGame.SetUpReplaySeats();
    // The help context of the replay.
    HelpContext_ = 8;
    // The replay window, flush left of this one with its top and height.
    ReplayForm = std::make_unique<TReplayForm>(
        replayGame, *this, [this] { ReplayFormClosed(); },
        [this] {
            return ReplaySession.View != nullptr ? ReplaySession.View->Snapshot().LastMove
                                                 : TShownMove{};
        });
    ReplayForm->show(); // places itself beside this window, and again once it is framed
    // Asked for, not merely mapped: a window manager that guards against focus stealing may
    // leave a new window behind when the menu's key arrives while it maps.
    ReplayForm->raise();
    ReplayForm->activateWindow();
    // A replay runs: no second one starts, and leaving it is asked first.
    ReplayRunning_ = true;
    BoardInput_->GameShown(false);
}

void TMainForm::HraPrubehClick() {
    UpdateCourseCommand();
    if (!HraPrubeh->isEnabled())
        return;
    if (CourseForm_ == nullptr) {
        auto source = [this] {
            TCourseSource s;
            s.Game = PlaySession.Game.get();
            if (PlaySession.View != nullptr)
                for (int32_t n = 1; n <= 6; ++n)
                    s.Colours[static_cast<std::size_t>(n)] = PlaySession.View->SeatColour(n);
            // The replay session's controller is always a replay.
            if (ReplaySession.Game != nullptr)
                s.ReplayPosition = static_cast<const TReplay&>(*ReplaySession.Game).Position();
            return s;
        };
        CourseForm_ = std::make_unique<TCourseForm>(
            *this, source, [this](int32_t move) { CourseMoveChosen(move); });
    }
    CourseForm_->show(); // beside this window the first time, and again once it is framed
    CourseForm_->raise();
    CourseForm_->activateWindow();
}

void TMainForm::CourseMoveChosen(int32_t move) {
    if (ReplayForm != nullptr) {
        // The label of move k is row k of the list, under "Začátek hry".
        const auto& labels = ReplayForm->MoveLabels();
        if (move >= 0 && static_cast<std::size_t>(move) < labels.size())
            ReplayForm->LabelClick(labels[static_cast<std::size_t>(move)]);
        return;
    }
    const TCourse* course = CourseForm_ != nullptr ? CourseForm_->Course() : nullptr;
    if (course == nullptr || move < 1 || static_cast<std::size_t>(move) > course->Rows.size())
        return;
    const TCourseRow& row = course->Rows[static_cast<std::size_t>(move - 1)];
    StatusPanel1->setText(QString::fromUtf8(Texts::MoveStatus)
                              .arg(row.Move)
                              .arg(row.Seat)
                              .arg(QString::fromStdString(MoveText(row.Played))));
}

void TMainForm::HraKonecClick() {
    close();
}

void TMainForm::MoznostiZpetClick() {
    if (Game() == nullptr)
        return;
    try {
        Game()->Undo();
        // The view holds the commands of the turn that Undo started.
        SyncWithView(false);
        BoardInput_->Said(QString::fromUtf8(Texts::UndoneSaid));
    } catch (const EUndoException& e) {
        Dialogs().Message(this, TMessageKind::Information,
                          QString::fromStdString(ExceptionText(e)));
    }
}

void TMainForm::MoznostiOpakovatClick() {
    if (Game() == nullptr)
        return;
    try {
        Game()->Redo();
        // A computer seat to move has its turn now, with the commands off.
        SyncWithView(false);
        BoardInput_->Said(QString::fromUtf8(Texts::RedoneSaid));
    } catch (const EUndoException& e) {
        Dialogs().Message(this, TMessageKind::Information,
                          QString::fromStdString(ExceptionText(e)));
    }
}

void TMainForm::MoznostiNejlepsiTahClick() {
    if (Game() != nullptr) {
        Game()->SetHint(true);
        BoardInput_->HintShown();
    }
}

void TMainForm::Rychlost1Click(QAction* sender) {
    sender->setChecked(true);
    if (Game() != nullptr)
        Game()->SetComputerDelay(sender->property("Tag").toInt());
}

void TMainForm::MoznostiPosledniTahClick() {
    RememberOption(ShowLastMoveKey, MoznostiPosledniTah->isChecked());
    ApplyMoveDisplay();
    BoardInput_->Say(StateChangedText(*MoznostiPosledniTah));
}

void TMainForm::MoznostiAnimovatClick() {
    RememberOption(AnimateMovesKey, MoznostiAnimovat->isChecked());
    ApplyMoveDisplay();
    BoardInput_->Say(StateChangedText(*MoznostiAnimovat));
}

void TMainForm::RememberOption(const QString& key, bool value) {
    std::string why;
    if (Options_->Set(key, value, why) || OptionsTold_)
        return;
    // Once: the options hold for the run all the same.
    OptionsTold_ = true;
    Dialogs().Message(this, TMessageKind::Error,
                      QString::fromUtf8(Texts::OptionsUnsaved).arg(QString::fromStdString(why)));
}

void TMainForm::ApplyMoveDisplay() {
    // The game set aside during a replay comes back with the options as they are now.
    for (TBoardIntf* view : {PlaySession.View.get(), ReplaySession.View.get()})
        if (view != nullptr)
            view->SetMoveDisplay(MoznostiPosledniTah->isChecked(), MoznostiAnimovat->isChecked());
    Image1->update();
}

void TMainForm::AnimationTimerTimer() {
    Image1->update();
    // The frame just asked for shows the piece landed, once it has.
    if (View() == nullptr || !View()->IsAnimating())
        AnimationTimer->stop();
}

void TMainForm::NapovedaObsahClick() {
    ShowHelpContents(this);
}

void TMainForm::NapovedaOProgramuClick() {
    TAboutForm about; // a fresh box for every showing
    Dialogs().Exec(about);
}

void TMainForm::Timer1Timer() {
    TBoardIntf* const view = View();
    if (view == nullptr) {
        Timer1->stop();
        return;
    }
    if (WinnerOf(*view) != 0) {
        // A winner who comes while a modal dialog is open (a file dialog, a question) waits for
        // it to close: a box over it would have to share the keyboard with it.
        if (WinnerAnnouncePending_ && QApplication::activeModalWidget() == nullptr) {
            WinnerAnnouncePending_ = false;
            // Does not wait: the fireworks go on behind the message.
            Dialogs().Announce(this, QStringLiteral("Hráč č. %1  zvítězil!").arg(WinnerOf(*view)));
        }
        view->AdvanceFireworks();
        if (Random(20) == 0)
            view->LaunchFirework();
    }
    // Nothing is composed while nothing the frame shows has changed; with nothing to do the
    // timer sleeps until the view wants a frame again.
    if (view->FrameRequested()) {
        Image1->update();
        BoardInput_->Refresh();
    } else if (WinnerOf(*view) == 0 && !view->IsAnimating()) {
        Timer1->stop();
    }
}

void TMainForm::WakeTimer1() {
    if (Timer1Enabled && !Timer1->isActive())
        Timer1->start();
}

void TMainForm::Image1MouseDown(int x, int y) {
    if (Game() != nullptr && View() != nullptr) {
        const bool selected = BoardInput_->PieceSelected();
        View()->ClickAtPixel(x, y);
        // The mouse's clicks are spoken as the keys' presses are.
        if (View() != nullptr)
            BoardInput_->Clicked(View()->HoleAtPixel(x, y), View()->LastClickResult(), selected);
        if (View() != nullptr && View()->FrameRequested())
            Image1->update(); // a travelling piece has landed, say: show it there at once
    }
}

void TMainForm::StatusBar1DrawPanel(QPainter& painter, const QRect& rect) {
    if (View() != nullptr)
        View()->DrawStatusPanel(painter, rect);
}

} // namespace orv
