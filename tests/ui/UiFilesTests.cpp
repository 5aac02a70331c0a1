// The window and the files it keeps besides saved games: the logs emptied at the start, the
// options file, folder names that are no valid UTF-8. Nothing there can make the window wait,
// and what cannot be done is said once, in Czech, or not at all where it is only diagnostics.

#include "tests/support/FifoGuard.h"
#include "tests/ui/UiFixture.h"

#include "diagnostics/Log.h"
#include "ui/shared/Help.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for its lifetime.
class TScopedVariable {
public:
    TScopedVariable(const char* name, const std::optional<std::string>& value) : Name_(name) {
        if (const char* old = std::getenv(name))
            Old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~TScopedVariable() {
        if (Old_)
            ::setenv(Name_, Old_->c_str(), 1);
        else
            ::unsetenv(Name_);
    }
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;

private:
    const char* Name_;
    std::optional<std::string> Old_;
};

class TFilesTest : public TUiTest {
protected:
    void SetUp() override {} // each case makes its window itself
    void TearDown() override {
        TUiTest::TearDown();
        SetLogDir("");
        SetSaveStateFolder("");
    }
    void Open(const QString& base) {
        Scope.reset(); // before the next one, which puts back what was current
        Scope = std::make_unique<TScopedDialogs>(Fake);
        NetCatchesBefore = TApplication::NetCatches();
        MakeWindow(base);
        // The start's notices are shown once the event loop runs.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::string Root() const { return Folder.Path().toStdString(); }
};

// The box "Soubory protokolu nelze vyprázdnit" came at every start although logging is off
// by default; logs are diagnostics.
TEST_F(TFilesTest, LogsThatCannotBeEmptiedAreToldOnlyWithLoggingOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "logging on" : "logging off");
        const TScopedVariable log("ORVANTA_LOG",
                                  on ? std::optional<std::string>("1") : std::nullopt);
        TProgramFolder noLogs;
        QDir(noLogs.File(QStringLiteral("logs"))).removeRecursively();
        Fake.Shown.clear();
        Open(noLogs.Path());
        const std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
        if (on) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors[0].startsWith(
                QStringLiteral("Soubory protokolu nelze vyprázdnit:\n%1thrd.log: Soubor nebo "
                               "složka neexistuje\n")
                    .arg(noLogs.File(QStringLiteral("logs/")))))
                << errors[0].toStdString();
            EXPECT_TRUE(LoggingSwitchedOff()); // no later write tries again
        } else {
            EXPECT_TRUE(errors.empty()) << errors[0].toStdString();
        }
        EXPECT_TRUE(Form->isVisible());
        StartNewGame(2);
        EXPECT_NE(Form->Game(), nullptr);
        Form.reset();
        NewGame.reset();
    }
}

// A FIFO named like a log stopped the start even with logging off: no window appeared.
TEST_F(TFilesTest, AFifoInPlaceOfALogNeverStopsTheStart) {
    TFifoGuard fifo(Root() + "logs/game.log");
    ASSERT_TRUE(fifo.Made());
    std::ofstream(Root() + "logs/thrd.log") << "old line\r\n";
    Open(Folder.Path());
    EXPECT_TRUE(fifo.Done()) << "the start waited on the FIFO";
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Fake.Texts(QStringLiteral("error")).empty());
    EXPECT_EQ(fs::file_size(Root() + "logs/thrd.log"), 0u);
    EXPECT_TRUE(fifo.StillThere());
}

// The help file is the program's own, but a FIFO in its place made the window wait too.
TEST_F(TFilesTest, AFifoInPlaceOfTheHelpFileIsToldWithoutWaiting) {
    Open(Folder.Path());
    CloseHelp();
    TFifoGuard fifo(Root() + "help/orvhelp.hlp");
    ASSERT_TRUE(fifo.Made());
    Form->NapovedaObsahClick();
    EXPECT_TRUE(fifo.Done()) << "the help waited on the FIFO";
    EXPECT_EQ(Fake.Texts(QStringLiteral("error")),
              std::vector<QString>{QStringLiteral("Soubor nápovědy nelze otevřít:\n%1")
                                       .arg(Folder.File(QStringLiteral("help/orvhelp.hlp")))});
}

// The options file is read at the start and written at every change of an option. A FIFO in
// its place blocked the start in the settings' constructor; a file that cannot be read or
// kept was forgotten without a word.
TEST_F(TFilesTest, OptionsThatCannotBeReadOrKeptAreToldOnceAndPlayGoesOn) {
    struct TCase {
        const char* Name;
        std::function<void(const std::string& config)> Make;
        bool ToldAtStart;  // read at the start, else at the first change
        std::string Says;  // after the path
        std::string Where; // the path named, below the config folder
    };
    const std::vector<TCase> cases = {
        {"a FIFO for the file",
         [](const std::string& c) {
             fs::create_directories(c + "orvanta");
             ::mkfifo((c + "orvanta/orvanta.conf").c_str(), 0600);
         },
         true, ": není to obyčejný soubor", "orvanta/orvanta.conf"},
        {"a FIFO for Qt's lock file",
         [](const std::string& c) {
             fs::create_directories(c + "orvanta");
             ::mkfifo((c + "orvanta/orvanta.conf.lock").c_str(), 0600);
         },
         true, ": není to obyčejný soubor", "orvanta/orvanta.conf.lock"},
        {"a folder for the file",
         [](const std::string& c) { fs::create_directories(c + "orvanta/orvanta.conf"); }, true,
         ": Je to složka, ne soubor", "orvanta/orvanta.conf"},
        {"a file for its folder", [](const std::string& c) { std::ofstream(c + "orvanta") << "x"; },
         false, ": Část cesty není složka", "orvanta"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir home;
        const std::string config = home.path().toStdString() + "/";
        const TScopedVariable xdg("XDG_CONFIG_HOME", config);
        c.Make(config);
        const std::string fifo = config + "orvanta/orvanta.conf";
        std::optional<TFifoGuard> guard;
        std::error_code ignored;
        if (fs::is_fifo(fifo, ignored))
            guard.emplace(fifo);
        Fake.Shown.clear();
        Open(Folder.Path());
        if (guard) {
            EXPECT_TRUE(guard->Done()) << "the start waited on the options file";
        }
        const QString told = QString::fromStdString(config + c.Where + c.Says);
        auto errors = [&] { return Fake.Texts(QStringLiteral("error")); };
        if (c.ToldAtStart) {
            ASSERT_EQ(errors().size(), 1u);
            EXPECT_EQ(errors()[0], QStringLiteral("Uložené možnosti nelze načíst:\n%1\nHra "
                                                  "pokračuje s výchozími možnostmi a jejich "
                                                  "změny si nezapamatuje.")
                                       .arg(told));
        } else {
            EXPECT_TRUE(errors().empty());
        }
        // The defaults; a change holds for the run and is told at most once.
        EXPECT_FALSE(Window().MoznostiPosledniTah()->isChecked());
        StartNewGame(2);
        Window().MoznostiPosledniTah()->trigger();
        Window().MoznostiAnimovat()->trigger();
        if (guard) {
            EXPECT_TRUE(guard->Done()) << "a change waited on the options file";
        }
        ASSERT_EQ(errors().size(), 1u);
        if (!c.ToldAtStart) {
            EXPECT_EQ(errors()[0],
                      QStringLiteral("Možnosti nelze uložit:\n%1\nZměna platí jen do ukončení "
                                     "programu.")
                          .arg(told));
        }
        EXPECT_TRUE(Form->View()->Snapshot().ShowLastMove);
        EXPECT_TRUE(Form->View()->Snapshot().AnimateMoves);
        if (guard) {
            EXPECT_TRUE(guard->StillThere());
        }
        Form.reset();
        NewGame.reset();
    }
}

// Seats 1 and 4 have moved their tenth piece and then back and forth `pairs` times; about
// 64 B per pair.
TSavedGame LongSavedGame(int pairs) {
    TSavedGame g = StartPosition({1, 4});
    Play(g, {{{-3, -5}, {-2, -4}}, {{3, 5}, {2, 4}}});
    for (int i = 0; i < pairs; ++i) {
        g.History.push_back({{-2, -4}, {-3, -5}});
        g.History.push_back({{2, 4}, {3, 5}});
        g.History.push_back({{-3, -5}, {-2, -4}});
        g.History.push_back({{3, 5}, {2, 4}});
    }
    return g;
}

void KillWhenPartWritten(TSaveStep step, const std::string&) {
    if (step == TSaveStep::PartWritten)
        ::raise(SIGKILL);
}

// An in-place save (a file with a second hard link) killed half way: the next start says where
// the earlier content is, once, and loading the torn file is refused with the same news.
TEST_F(TFilesTest, ASaveCutOffByACrashIsToldAtTheNextStartAndItsFileIsNotLoaded) {
    const std::string file = Root() + "save/hra.sav", copy = file + ".zaloha";
    const TSavedGame before = LongSavedGame(100), after = LongSavedGame(30000);
    WriteSavedGame(file, before);
    fs::create_hard_link(file, Root() + "save/odkaz.sav");
    SetSaveStateFolder(Root());
    const pid_t child = ::fork();
    if (child == 0) {
        SetSaveStepHookForTesting(KillWhenPartWritten);
        WriteSavedGame(file, after);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    SetSaveStateFolder("");
    ASSERT_TRUE(WIFSIGNALED(status));

    Open(Folder.Path());
    EXPECT_EQ(
        Fake.Texts(QStringLiteral("error")),
        std::vector<QString>{QStringLiteral("Ukládání hry do souboru %1 bylo přerušeno a "
                                            "soubor nemusí být celý.\nPředchozí obsah "
                                            "souboru je uložen v %2.")
                                 .arg(QString::fromStdString(file), QString::fromStdString(copy))});
    Load(file);
    EXPECT_EQ(Form->Game(), nullptr);
    ASSERT_EQ(Fake.Texts(QStringLiteral("error")).size(), 2u);
    EXPECT_EQ(Fake.Texts(QStringLiteral("error"))[1],
              QStringLiteral("Hru nelze nahrát:\n%1: ukládání do souboru bylo přerušeno, soubor "
                             "nemusí být celý; předchozí obsah souboru je uložen v %2")
                  .arg(QString::fromStdString(file), QString::fromStdString(copy)));
    // The copy is the earlier game.
    Load(copy);
    ASSERT_NE(Form->Game(), nullptr);
    EXPECT_EQ(Form->Game()->HistoryCount(), static_cast<int>(before.History.size()));

    // Told once: the next start says nothing more.
    Form.reset();
    NewGame.reset();
    Fake.Shown.clear();
    Open(Folder.Path());
    EXPECT_TRUE(Fake.Texts(QStringLiteral("error")).empty());
}

// A message with a 5,000-byte path was wider than the screen, its OK button off the screen.
TEST_F(TFilesTest, BoxesWithLongPathsFitTheScreen) {
    QString path = QStringLiteral("/home/hrac/");
    for (const char* part : {"velmi-dlouha-slozka-stavu/", "abcdefghijklmnopqrstuvwxyz"})
        while (path.size() < 2500 * (part[0] == 'v' ? 1 : 2))
            path += QLatin1String(part);
    const QString text = QStringLiteral("Soubory protokolu nelze vyprázdnit:\n%1/logs/thrd.log: "
                                        "Název souboru je příliš dlouhý\nHra pokračuje.")
                             .arg(path);
    std::vector<std::unique_ptr<QMessageBox>> boxes;
    boxes.push_back(MakeMessageBox(nullptr, TMessageKind::Error, text));
    boxes.push_back(MakeQuestionBox(nullptr, text));
    for (const auto& box : boxes) {
        box->show();
        QCoreApplication::processEvents();
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().width(), screen.width());
        EXPECT_LE(box->frameGeometry().height(), screen.height());
        const QString shown = box->text().remove(QChar(0x200B));
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Soubory protokolu nelze vyprázdnit:\n/home/"
                                                    "hrac/velmi-dlouha")))
            << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(
            QStringLiteral("xyz/logs/thrd.log: Název souboru je příliš dlouhý\nHra pokračuje.")))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))); // shortened in the middle
        box->hide();
    }
    // Short texts stay as they are.
    EXPECT_EQ(MakeMessageBox(nullptr, TMessageKind::Error, QStringLiteral("/tmp/a.sav: x"))->text(),
              QStringLiteral("/tmp/a.sav: x"));
}

// The window's logs folder named by bytes that are no UTF-8 was made and written as U+FFFD.
TEST_F(TFilesTest, FolderNamesThatAreNoUtf8AreUsedByteForByte) {
    const std::string odd = Root() + "stav\xff/";
    TProgramFolders folders;
    folders.Data = Root();
    folders.Save = odd + "orvanta/save/";
    folders.Logs = odd + "orvanta/logs/";
    folders.InUserFolders = true;
    Scope = std::make_unique<TScopedDialogs>(Fake);
    NetCatchesBefore = TApplication::NetCatches();
    Form = std::make_unique<TMainForm>(folders);
    EXPECT_TRUE(fs::is_directory(folders.Save));
    EXPECT_TRUE(fs::is_regular_file(folders.Logs + "all.log"));
    EXPECT_EQ(LogDir(), folders.Logs);
    for (const auto& entry : fs::directory_iterator(Root()))
        EXPECT_EQ(entry.path().filename().string().find("\xef\xbf\xbd"), std::string::npos)
            << entry.path();
}

} // namespace
} // namespace orv::test
