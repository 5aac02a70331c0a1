// The game as a child process for the recovery tests (UiRecoveryTests.cpp): the real main window
// and its handling of the end of the session, on the offscreen platform, in the folder given.
// A person (seat 1, played by the hints) against the computer (seat 4): three moves, an undo,
// then moves on. Prints "T" once a computer's turn has begun after a person's move, and "W <hex>"
// for every recovery copy written.
//
//   recovery_child FOLDER MODE SEED
// MODE "wait": runs until a signal ends it. "asking": once the person is to move after their
// second move it closes, and the save question stays open (a loop of its own) until a signal
// ends it. "throw": after the second person's move, an error escapes a thread at a random
// moment of the computer's turn (the program crashes).

#include "game/SaveFormat.h"
#include "tests/ui/WindowProbe.h"
#include "ui/program/SessionEnd.h"
#include "ui/program/Startup.h"
#include "ui/shared/Dialogs.h"
#include "ui/windows/Main.h"
#include "ui/windows/frmNewGame.h"

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Nobody answers: Ne, nothing chosen; or, with Waits, the save question stays open.
class TNobody final : public orv::IDialogs {
public:
    bool Question(QWidget*, const QString&) override { return false; }
    orv::TAnswer Ask(QWidget*, const QString&) override {
        if (!Waits)
            return orv::TAnswer::No;
        std::printf("Q\n");
        std::fflush(stdout);
        QEventLoop open;
        open.exec();
        return orv::TAnswer::Unanswered; // as a box that the loop's end closed
    }
    void Message(QWidget*, orv::TMessageKind, const QString& text) override {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    }
    void Announce(QWidget*, const QString&) override {}
    QString ChooseFile(QFileDialog&) override { return {}; }
    int Exec(QDialog&) override { return QDialog::Rejected; }
    bool Waits = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::string mode = argv[2];
    std::mt19937 random(static_cast<unsigned>(std::stoul(argv[3])));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
    orv::TApplication app(argc, argv);
    TNobody nobody;
    nobody.Waits = mode == "asking";
    const orv::TScopedDialogs scope(nobody);
    orv::TMainForm form(folder);
    orv::TNewGameForm newGame(form);
    form.SetNewGameForm(&newGame);
    const orv::TSessionEnd sessionEnd(form);
    form.Recovery()->Written = [](const orv::TSavedGame& game) {
        std::string hex;
        for (const unsigned char b : orv::EncodeSavedGame(game)) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        std::printf("W %s\n", hex.c_str());
        std::fflush(stdout);
    };
    // 300 ms between the computer's two clicks.
    orv::test::TMainFormProbe(form).Rychlost3()->trigger();
    form.CreateBoardView();
    form.CreateGame();
    form.LinkGameAndView();
    form.Game()->AddPlayer(1, orv::TControl::Person, 1);
    form.Game()->AddPlayer(4, orv::TControl::Medium, 4);
    form.StartPlay();
    form.show();

    int personMoves = 0;
    bool undone = false;
    QTimer play;
    QObject::connect(&play, &QTimer::timeout, &form, [&] {
        orv::TGame* game = form.Game();
        if (game == nullptr || !game->IsHumanTurn() || !form.View()->IsInputEnabled())
            return;
        // Closing asks only in a person's turn.
        if (mode == "asking" && personMoves == 2) {
            play.stop();
            QTimer::singleShot(0, &form, [&form] { form.HraKonecClick(); });
            return;
        }
        if (personMoves == 3 && !undone) {
            undone = true;
            form.MoznostiZpetClick();
            return;
        }
        game->SetHint(true);
        if (!game->HintMove())
            return;
        const orv::TMove hint = *game->HintMove();
        game->HandleClick(hint.To->X, hint.To->Y);
        ++personMoves;
        std::printf("T\n");
        std::fflush(stdout);
        if (mode == "throw" && personMoves == 2) {
            const int after = std::uniform_int_distribution<int>(0, 350)(random);
            std::thread([after] {
                std::this_thread::sleep_for(std::chrono::milliseconds(after));
                throw std::runtime_error("a fault in the middle of the computer's turn");
            }).detach();
        }
    });
    play.start(20);
    return QApplication::exec();
}
