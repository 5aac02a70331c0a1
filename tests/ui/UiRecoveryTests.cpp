// The recovery copy as a player meets it: a game that an earlier run left unfinished is offered
// once at the start and comes back as it was, with its undo list; a damaged copy is told once and
// removed; a game left by an answered question, won or replaced leaves no copy. The game as a
// child process ended by SIGTERM, SIGKILL and a crash at a random moment of a computer's turn.

#include "tests/ui/UiFixture.h"

#include "game/Recovery.h"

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

    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "Ano" : "Ne");
        const QString copy = Folder.File(RecoveryFiles(Folder).front());
        const QByteArray bytes = [&] {
            QFile f(copy);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        MakeWindow(Folder.Path());
        Fake.Shown.clear();
        Fake.Answers = {resume};
        Form->OfferRecovery();
        EXPECT_EQ(Fake.Texts(QStringLiteral("question")), std::vector<QString>{ResumeQuestion});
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

// Guards against a copy outliving a game that the person left on purpose, or that has ended.
TEST_F(TUiTest, AGameLeftOnPurposeWonOrReplacedLeavesNoCopy) {
    struct TCase {
        const char* Situation;
        std::function<void()> Leave;
    };
    const QString saved = Folder.File(QStringLiteral("save/kept.sav"));
    const TCase cases[] = {
        {"closed with Ne",
         [this] {
             Fake.Asks = {TAnswer::No};
             Form->close();
         }},
        {"closed after a save",
         [this, saved] {
             Fake.Asks = {TAnswer::Yes};
             Fake.Files = {saved};
             Form->close();
         }},
        {"a new game", [this] { StartNewGame(3); }},
        {"won",
         [this] {
             Load(WriteSaved(NearlyWonGame()));
             Form->Recovery()->Flush();
             ClickHole(4, 4);
             ClickHole(3, 5);
             ASSERT_EQ(Winner(), 1);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Situation);
        MakeWindow(Folder.Path());
        StartNewGame(2);
        ClickHole(1, -5);
        ClickHole(2, -4);
        Form->Recovery()->Flush();
        ASSERT_TRUE(QFile::exists(QString::fromStdString(Form->Recovery()->FileName())));
        c.Leave();
        Form->Recovery()->Flush();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(Form->Recovery()->FileName())));
        Form.reset();
        EXPECT_TRUE(RecoveryFiles(Folder).empty());
    }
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

// Guards against losing the unfinished game to a logout (SIGTERM), a kill and a crash in the
// middle of a computer's turn.
TEST_F(TUiTest, AGameEndedBySigtermSigkillOrACrashDuringAComputersTurnIsOfferedAtTheNextStart) {
    struct TCase {
        const char* Situation;
        const char* Mode;
        int Signal; // sent by the test; 0: the child crashes by itself
    };
    const TCase cases[] = {
        {"SIGTERM", "wait", SIGTERM},
        {"SIGTERM while the save question is open", "asking", SIGTERM},
        {"SIGKILL", "wait", SIGKILL},
        {"a thrown error", "throw", 0},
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
        }
        while (const std::optional<std::string> line = child.Line())
            if (line->rfind("W ", 0) == 0)
                lastWritten = line->substr(2);
        const int status = child.Wait();
        if (c.Signal == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
        if (c.Signal == SIGTERM) {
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
