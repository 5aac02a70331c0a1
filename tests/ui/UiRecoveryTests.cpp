// The recovery copy as a player meets it: a game that an earlier run left unfinished is offered
// once at the start and comes back as it was, with its undo list; a damaged copy is told once and
// removed; each way out of a game leaves a copy exactly when the game was not dropped. The game as
// a child process ended by SIGTERM, SIGKILL and a crash at a random moment of a computer's turn.

#include "tests/ui/UiFixture.h"

#include "game/Recovery.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv::test {
namespace {

const QString ResumeQuestion = QStringLiteral("Pokračovat v rozehrané partii?");

// The recovery copies in the folder (the lock files of running instances aside).
std::vector<QString> RecoveryFiles(const TProgramFolder& folder) {
    std::vector<QString> names;
    for (const QString& name :
         QDir(folder.Path()).entryList({QStringLiteral("recovery-*.sav")}, QDir::Files))
        names.push_back(name);
    return names;
}

// Two people, four moves by the hints, and one taken back: an undo list of one move.
void PlayAndUndo(TMainForm& form) {
    for (int i = 0; i < 4; ++i) {
        form.Game()->SetHint(true);
        const TMove hint = *form.Game()->HintMove();
        form.Image1MouseDown(form.View()->CentreX() + HoleGrid.PitchX * hint.To->X,
                             form.View()->CentreY() + HoleGrid.PitchY * hint.To->Y);
    }
    form.MoznostiZpetClick();
}

TEST_F(TUiTest, AGameLeftByAnEndedRunIsOfferedOnceAndComesBackWithItsUndoList) {
    StartNewGame(2);
    PlayAndUndo(*Form);
    const TSavedGame left = Form->Game()->SavedCopy();
    ASSERT_EQ(left.Undone.size(), 1u);
    // The session ends: nothing is asked, the copy stays.
    Fake.Shown.clear();
    Form->EndSession();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Fake.Shown.empty());
    Form.reset();
    ASSERT_EQ(RecoveryFiles(Folder).size(), 1u);

    // Left unanswered (only Ano and Ne answer it), the copy stays for the next start.
    for (const TAnswer answer : {TAnswer::Unanswered, TAnswer::No, TAnswer::Yes}) {
        const bool resume = answer == TAnswer::Yes;
        SCOPED_TRACE(resume ? "Ano" : answer == TAnswer::No ? "Ne" : "unanswered");
        const QString copy = Folder.File(RecoveryFiles(Folder).front());
        const QByteArray bytes = [&] {
            QFile f(copy);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        MakeWindow(Folder.Path());
        Fake.Shown.clear();
        Fake.Asks = {answer};
        Form->OfferRecovery();
        EXPECT_EQ(Fake.Texts(QStringLiteral("question")), std::vector<QString>{ResumeQuestion});
        if (answer == TAnswer::Unanswered) {
            EXPECT_EQ(Form->Game(), nullptr);
            EXPECT_EQ(RecoveryFiles(Folder).size(), 1u);
            Form.reset();
            continue;
        }
        if (!resume) {
            EXPECT_EQ(Form->Game(), nullptr);
            EXPECT_TRUE(RecoveryFiles(Folder).empty());
            // Put back for the second round.
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            Form.reset();
            continue;
        }
        ASSERT_NE(Form->Game(), nullptr);
        EXPECT_EQ(Form->Game()->SavedCopy(), left);
        EXPECT_EQ(Window().StatusPanel1()->text(), QStringLiteral("Hra byla nahrána."));
        EXPECT_TRUE(Window().MoznostiOpakovat()->isEnabled());
        // The game is now this run's copy, and is offered no second time.
        Form->Recovery()->Flush();
        EXPECT_EQ(RecoveryFiles(Folder),
                  std::vector<QString>{
                      QFileInfo(QString::fromStdString(Form->Recovery()->FileName())).fileName()});
        EXPECT_EQ(ReadSavedGame(Form->Recovery()->FileName()), left);
        Fake.Shown.clear();
        Form->OfferRecovery();
        EXPECT_TRUE(Fake.Shown.empty());
    }
}

TEST_F(TUiTest, ADamagedCopyIsToldOnceAndRemovedAndTheStartGoesOn) {
    const QString damaged = Folder.File(QStringLiteral("recovery-1-1.sav"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a game");
    }
    Form->OfferRecovery();
    const std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Rozehranou partii z minulého spuštění nelze obnovit:\n")))
        << errors[0].toStdString();
    EXPECT_TRUE(Fake.Texts(QStringLiteral("question")).empty());
    EXPECT_FALSE(QFile::exists(damaged));
    EXPECT_EQ(Form->Game(), nullptr);
    StartNewGame(2); // the window works on
    EXPECT_NE(Form->Game(), nullptr);
}

// Every way out of a running game: those that the person did not choose to drop the game by
// leave the copy, and the next start offers that very position with its undo list; Ne, a save
// that the question led to, a win and a new game leave none. Guards against a copy outliving a
// game left on purpose, and against losing one that the person meant to keep.
TEST_F(TUiTest, EachWayOutOfAGameLeavesACopyExactlyWhenTheGameWasNotDropped) {
    struct TCase {
        const char* Situation;
        bool ComputerToMove; // a person (seat 1) against the computer (seat 4), its turn begun
        std::function<void(const TProgramFolder&)> Leave;
        bool KeepsCopy;
    };
    const TCase cases[] = {
        {"closed with Ne", false,
         [this](const TProgramFolder&) {
             Fake.Asks = {TAnswer::No};
             Form->close();
         },
         false},
        {"closed after Ano and a save", false,
         [this](const TProgramFolder& folder) {
             Fake.Asks = {TAnswer::Yes};
             Fake.Files = {folder.File(QStringLiteral("save/kept.sav"))};
             Form->close();
         },
         false},
        {"closed after Ano and a cancelled save dialog", false,
         [this](const TProgramFolder&) {
             Fake.Asks = {TAnswer::Yes};
             Form->close();
         },
         true},
        {"closed during a computer's turn", true, [this](const TProgramFolder&) { Form->close(); },
         true},
        {"the session's end", false, [this](const TProgramFolder&) { Form->EndSession(); }, true},
        {"a new game", false, [this](const TProgramFolder&) { StartNewGame(3); }, false},
        {"won", false,
         [this](const TProgramFolder&) {
             Load(WriteSaved(NearlyWonGame()));
             Form->Recovery()->Flush();
             ClickHole(4, 4);
             ClickHole(3, 5);
             ASSERT_EQ(Winner(), 1);
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Situation);
        const TProgramFolder folder;
        MakeWindow(folder.Path());
        if (c.ComputerToMove) {
            Form->Rychlost1Click(Window().Rychlost1()); // 1.3 s between the computer's clicks
            StartNewGame(2, {0, 0, 0, 0, 1, 0, 0});
            ClickHole(1, -5);
            ClickHole(2, -4);
            ASSERT_FALSE(Form->Game()->IsHumanTurn());
        } else {
            StartNewGame(2);
            PlayAndUndo(*Form);
        }
        const TSavedGame left = Form->Game()->SavedCopy();
        Fake.Shown.clear();
        c.Leave(folder);
        if (c.ComputerToMove) {
            EXPECT_TRUE(Fake.Texts(QStringLiteral("question")).empty());
            EXPECT_FALSE(Form->isVisible());
        }
        Form.reset();
        ASSERT_EQ(RecoveryFiles(folder).size(), c.KeepsCopy ? 1u : 0u);
        if (!c.KeepsCopy)
            continue;
        MakeWindow(folder.Path());
        Fake.Shown.clear();
        Fake.Answers = {true};
        Form->OfferRecovery();
        EXPECT_EQ(Fake.Texts(QStringLiteral("question")), std::vector<QString>{ResumeQuestion});
        ASSERT_NE(Form->Game(), nullptr);
        EXPECT_EQ(Form->Game()->SavedCopy(), left);
        Form.reset();
    }
}

// Guards against the copy silently falling behind the game (a full disk): the player is told
// once that the game cannot be kept safe and why, play goes on, every move tries again, and
// the player is told when it works again.
TEST_F(TUiTest, ACopyThatCannotBeWrittenIsToldOnceAndAgainWhenItWorks) {
    StartNewGame(2);
    ClickHole(1, -5);
    ClickHole(2, -4);
    Form->Recovery()->Flush();
    const QString copy = QString::fromStdString(Form->Recovery()->FileName());
    // A folder in the copy's place: no file can be written there, as on a full disk.
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QDir().mkdir(copy));
    Fake.Shown.clear();
    auto move = [this](int fromX, int fromY, int toX, int toY) {
        ClickHole(fromX, fromY);
        ClickHole(toX, toY);
        Form->Recovery()->Flush();
        QTest::qWait(50); // the writer's report reaches the window thread
    };
    move(-1, 5, -2, 4);
    move(-1, -5, 0, -4);
    const std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1u) << "told once";
    EXPECT_TRUE(errors[0].startsWith(TMainForm::RecoveryFailedText(QString())))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(copy)) << "the system's message names the file";
    EXPECT_EQ(Form->Game()->HistoryCount(), 3) << "play goes on";
    ASSERT_TRUE(QDir().rmdir(copy));
    move(1, 5, 0, 4);
    EXPECT_EQ(Fake.Texts(QStringLiteral("information")),
              std::vector<QString>{TMainForm::RecoveryWorksAgainText()});
    EXPECT_EQ(ReadSavedGame(copy.toStdString()), Form->Game()->SavedCopy());
}

// Guards against a read-only state folder hiding the game that an ended run left there, and
// leaving the current game without a copy unsaid: the copy is offered and loaded, that it
// stays is told, and that no copy can be kept is told once.
TEST_F(TUiTest, AReadOnlyStateFolderOffersTheCopyLeftThereAndTellsWhatItCannotDo) {
    const TProgramFolder folder;
    MakeWindow(folder.Path());
    StartNewGame(2);
    PlayAndUndo(*Form);
    const TSavedGame left = Form->Game()->SavedCopy();
    Form->EndSession();
    Form.reset();
    ASSERT_EQ(RecoveryFiles(folder).size(), 1u);
    const TReadOnlyFolder readOnly(folder.Path().toStdString());
    if (!readOnly.Active())
        GTEST_SKIP() << "the file system cannot make the folder read-only";
    MakeWindow(folder.Path());
    EXPECT_EQ(Form->Recovery(), nullptr);
    Fake.Shown.clear();
    Fake.Answers = {true};
    Form->OfferRecovery();
    EXPECT_EQ(Fake.Texts(QStringLiteral("question")), std::vector<QString>{ResumeQuestion});
    ASSERT_NE(Form->Game(), nullptr);
    EXPECT_EQ(Form->Game()->SavedCopy(), left);
    QCoreApplication::processEvents(); // what is told later
    StartNewGame(2);
    QCoreApplication::processEvents();
    const std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Záchrannou kopii nelze odstranit:\n")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("Při příštím spuštění bude nabídnuta znovu.")));
    EXPECT_TRUE(errors[1].startsWith(TMainForm::RecoveryFailedText(QString())))
        << errors[1].toStdString();
    EXPECT_EQ(RecoveryFiles(folder).size(), 1u);
}

// The game as a child process: its standard output line by line.
class TChild {
public:
    TChild(const QString& folder, const char* mode, unsigned seed) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string dir = folder.toStdString();
        const std::string seedText = std::to_string(seed);
        std::string program = ORVANTA_RECOVERY_CHILD;
        std::vector<char*> args = {program.data(), const_cast<char*>(dir.c_str()),
                                   const_cast<char*>(mode), const_cast<char*>(seedText.c_str()),
                                   nullptr};
        EXPECT_EQ(posix_spawn(&Pid, program.c_str(), &actions, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        Out = out[0];
    }
    ~TChild() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            Wait();
        }
        close(Out);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // The next line, or nothing once the output has ended or `limit` has passed.
    std::optional<std::string> Line(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const std::size_t nl = Buffer.find('\n'); nl != std::string::npos) {
                std::string line = Buffer.substr(0, nl);
                Buffer.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{Out, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char chunk[65536];
            const ssize_t n = read(Out, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            Buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    int Wait() {
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
        return status;
    }

    pid_t Pid = -1;
    int Out = -1;
    std::string Buffer;
};

std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Guards against losing the unfinished game to a logout (SIGTERM), a hang-up, Ctrl+C, a kill
// and a crash in the middle of a computer's turn, and against a second signal while the program
// ends killing it before the copy is written and its lock file gone.
TEST_F(TUiTest, AGameEndedByASignalOrACrashDuringAComputersTurnIsOfferedAtTheNextStart) {
    struct TCase {
        const char* Situation;
        const char* Mode;
        int Signal; // sent by the test; 0: the child crashes by itself
        bool Twice; // sent again 0 to 50 ms later
    };
    const TCase cases[] = {
        {"SIGTERM", "wait", SIGTERM, false},
        {"SIGTERM twice", "wait", SIGTERM, true},
        {"SIGINT twice", "wait", SIGINT, true},
        {"SIGHUP", "wait", SIGHUP, false},
        {"SIGTERM while the save question is open", "asking", SIGTERM, false},
        {"SIGTERM twice while the save question is open", "asking", SIGTERM, true},
        {"SIGKILL", "wait", SIGKILL, false},
        {"a thrown error", "throw", 0, false},
    };
    const unsigned seed = static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0xffffff);
    std::mt19937 random(seed);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Situation) + ", seed " + std::to_string(seed));
        Form.reset();
        const TProgramFolder folder;
        TChild child(folder.Path(), c.Mode, seed);
        std::string lastWritten;
        int turns = 0;
        // The computer's turn after the fifth person's move (after the undo), or the second one
        // where the child crashes by itself.
        const bool asking = std::string(c.Mode) == "asking";
        const int wanted = asking          ? 99
                           : c.Signal != 0 ? std::uniform_int_distribution<int>(2, 5)(random)
                                           : 99;
        bool questionOpen = false;
        while (turns < wanted && !questionOpen) {
            const std::optional<std::string> line = child.Line();
            if (!line)
                break;
            if (*line == "T")
                ++turns;
            else if (*line == "Q")
                questionOpen = true;
            else if (line->rfind("W ", 0) == 0)
                lastWritten = line->substr(2);
        }
        if (c.Signal != 0) {
            ASSERT_TRUE(asking ? questionOpen : turns == wanted);
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(random)));
            kill(child.Pid, c.Signal);
            if (c.Twice) {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 50)(random)));
                kill(child.Pid, c.Signal);
            }
        }
        while (const std::optional<std::string> line = child.Line())
            if (line->rfind("W ", 0) == 0)
                lastWritten = line->substr(2);
        const int status = child.Wait();
        const bool ended = c.Signal != 0 && c.Signal != SIGKILL; // by the program itself
        if (ended) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_TRUE(QDir(folder.Path())
                            .entryList({QStringLiteral("recovery-*.lock")}, QDir::Files)
                            .isEmpty())
                << "the lock file went with the program";
        } else {
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.Signal != 0 ? c.Signal : SIGABRT);
        }
        ASSERT_FALSE(lastWritten.empty());
        const TSavedGame written = ParseSavedGame(FromHex(lastWritten));

        const TSavedGame copy = [&] {
            const std::optional<TLeftover> leftover = FindLeftover(folder.Path().toStdString());
            EXPECT_TRUE(leftover.has_value());
            return leftover ? ReadSavedGame(leftover->File) : TSavedGame();
        }(); // let go of, so that the start below may claim it
        ASSERT_FALSE(copy.Seats.empty());
        if (ended) {
            EXPECT_EQ(copy, written) << "brought up to date before the end";
        } else if (copy != written) {
            // Killed between the write and its report: one move further, the same before it.
            ASSERT_EQ(copy.History.size(), written.History.size() + 1);
            EXPECT_TRUE(
                std::equal(written.History.begin(), written.History.end(), copy.History.begin()));
        }

        // The next start offers it once, and Ano brings back the same position and lists.
        MakeWindow(folder.Path());
        Fake.Shown.clear();
        Fake.Answers = {true};
        Form->OfferRecovery();
        EXPECT_EQ(Fake.Texts(QStringLiteral("question")), std::vector<QString>{ResumeQuestion});
        ASSERT_NE(Form->Game(), nullptr);
        EXPECT_EQ(Form->Game()->SavedCopy(), copy);
        Form.reset();
    }
}

} // namespace
} // namespace orv::test
