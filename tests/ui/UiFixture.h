#pragma once
// Test doubles and a fixture for the window tests: scripted dialogs, a folder laid out like the
// one beside the executable, and a main window with its new-game dialog.

#include "ai/Random.h"
#include "game/Game.h"
#include "game/SaveFormat.h"
#include "rules/HoleGrid.h"
#include "tests/support/StartLayout.h"
#include "tests/ui/WindowProbe.h"
#include "ui/program/Startup.h"
#include "ui/shared/Dialogs.h"
#include "ui/windows/Main.h"
#include "ui/windows/frmNewGame.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::test {

// Records every message and dialog; answers questions, file dialogs and modal showings from
// scripts (no answer: "Ne", cancel, reject). The save question (Ask) takes its answer from Asks,
// else from Answers.
class TFakeDialogs final : public IDialogs {
public:
    struct TShown {
        QString Kind; // "question", "information", "error", "announce", "file", "exec"
        QString Text; // the message, or the dialog's objectName
        QWidget* Owner = nullptr;
    };

    bool Question(QWidget* owner, const QString& text) override {
        Record({QStringLiteral("question"), text, owner});
        if (Answers.empty())
            return false;
        const bool a = Answers.front();
        Answers.pop_front();
        return a;
    }
    TAnswer Ask(QWidget* owner, const QString& text) override {
        Record({QStringLiteral("question"), text, owner});
        if (!Asks.empty()) {
            const TAnswer a = Asks.front();
            Asks.pop_front();
            return a;
        }
        if (Answers.empty())
            return TAnswer::No;
        const bool a = Answers.front();
        Answers.pop_front();
        return a ? TAnswer::Yes : TAnswer::No;
    }
    void Message(QWidget* owner, TMessageKind kind, const QString& text) override {
        Record(
            {kind == TMessageKind::Error ? QStringLiteral("error") : QStringLiteral("information"),
             text, owner});
    }
    void Announce(QWidget* owner, const QString& text) override {
        Record({QStringLiteral("announce"), text, owner});
    }
    QString ChooseFile(QFileDialog& dialog) override {
        Record({QStringLiteral("file"), dialog.objectName(), nullptr});
        if (OnFile)
            return OnFile(dialog);
        if (Files.empty())
            return {};
        const QString f = Files.front();
        Files.pop_front();
        return f;
    }
    int Exec(QDialog& dialog) override {
        Record({QStringLiteral("exec"), dialog.objectName(), nullptr});
        return OnExec ? OnExec(dialog) : QDialog::Rejected;
    }

    // The next showing of `kind` raises `message` instead of being shown (once).
    void RaiseOnce(const QString& kind, const std::string& message) {
        RaiseKind = kind;
        RaiseMessage = message;
    }

    std::vector<QString> Texts(const QString& kind) const {
        std::vector<QString> out;
        for (const TShown& s : Shown)
            if (s.Kind == kind)
                out.push_back(s.Text);
        return out;
    }

    std::vector<TShown> Shown;
    std::deque<bool> Answers;
    std::deque<TAnswer> Asks;
    std::deque<QString> Files;
    std::function<QString(QFileDialog&)> OnFile; // when set, answers every file dialog
    std::function<int(QDialog&)> OnExec;

private:
    void Record(TShown shown) {
        if (!RaiseKind.isEmpty() && shown.Kind == RaiseKind) {
            RaiseKind.clear();
            throw std::runtime_error(RaiseMessage);
        }
        Shown.push_back(std::move(shown));
    }
    QString RaiseKind;
    std::string RaiseMessage;
};

// A folder like the one beside the executable: graphics/ (the built pictures), logs/, save/ and
// help/ with the help file.
class TProgramFolder {
public:
    TProgramFolder() {
        const QString root = Dir.path() + QLatin1Char('/');
        for (const char* sub : {"logs", "save", "help"})
            QDir(root).mkpath(QLatin1String(sub));
        QFile::link(QStringLiteral(ORVANTA_TEST_BIN_DIR "/graphics"), root + "graphics");
        QFile::copy(QStringLiteral(ORVANTA_TEST_SOURCE_DIR "/help/orvhelp.hlp"),
                    root + "help/orvhelp.hlp");
    }
    QString Path() const { return Dir.path() + QLatin1Char('/'); }
    QString File(const QString& name) const { return Path() + name; }

    QTemporaryDir Dir;
};

// The controls of seats 1..6 in the new-game dialog (combo index: 0 person, 1 medium, 2 high).
using TSeatControls = std::array<int, 7>;

class TUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetCatchesBefore = TApplication::NetCatches();
        Scope = std::make_unique<TScopedDialogs>(Fake);
        MakeWindow(Folder.Path());
    }
    void TearDown() override {
        Form.reset();
        NewGame.reset();
        Scope.reset();
        // Every handler catches at its own boundary: nothing unwinds through Qt's frames.
        EXPECT_EQ(TApplication::NetCatches(), NetCatchesBefore)
            << "an exception crossed Qt's event dispatch";
    }

    void MakeWindow(const QString& base) {
        Form = std::make_unique<TMainForm>(base);
        NewGame = std::make_unique<TNewGameForm>(*Form);
        Form->SetNewGameForm(NewGame.get());
        Form->show();
    }

    // The window's components, by their object names.
    TMainFormProbe Window() const { return TMainFormProbe(*Form); }
    TNewGameFormProbe NewGameWindow() const { return TNewGameFormProbe(*NewGame); }

    QRadioButton* CountButton(int players) const {
        switch (players) {
        case 3:
            return NewGameWindow().Players3RB();
        case 4:
            return NewGameWindow().Players4RB();
        case 6:
            return NewGameWindow().Players6RB();
        default:
            return NewGameWindow().Players2RB();
        }
    }

    // New game through the menu and the dialog: the count, the seats' controls, OK.
    void StartNewGame(int players, const TSeatControls& controls = {}) {
        Fake.OnExec = [this, players, controls](QDialog& d) {
            EXPECT_EQ(&d, NewGame.get());
            CountButton(players)->click();
            for (std::size_t i = 1; i <= 6; ++i)
                NewGameWindow().ComboBox(i)->setCurrentIndex(controls[i]);
            NewGameWindow().OKBitBtn()->click();
            return NewGame->result();
        };
        Form->HraNovaClick();
        Fake.OnExec = nullptr;
    }

    // A press on the hole (x, y) of the board picture.
    void ClickHole(int x, int y) const {
        Form->Image1MouseDown(Form->View()->CentreX() + HoleGrid.PitchX * x,
                              Form->View()->CentreY() + HoleGrid.PitchY * y);
    }

    int Winner() const { return Form->View()->Winner(); }

    // Plays the game to its end between the hints of the seats to move (people's seats only).
    void PlayToEndWithHints(int maxMoves = 3000) {
        for (int i = 0; i < maxMoves && Winner() == 0; ++i) {
            Form->Game()->SetHint(true);
            ASSERT_TRUE(Form->Game()->HintMove().has_value());
            const TMove hint = *Form->Game()->HintMove();
            ClickHole(hint.To->X, hint.To->Y);
        }
        ASSERT_NE(Winner(), 0);
    }

    std::string WriteSaved(const TSavedGame& game, const char* name = "game.sav") const {
        const std::string path = Folder.File(QString::fromLatin1(name)).toStdString();
        const std::vector<unsigned char> bytes = EncodeSavedGame(game);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Loads `path` through the menu and the open dialog.
    void Load(const std::string& path) {
        Fake.Files.push_back(QString::fromStdString(path));
        Form->HraNahratClick();
    }

    int NetCatchesBefore = 0;
    TFakeDialogs Fake;
    std::unique_ptr<TScopedDialogs> Scope;
    TProgramFolder Folder;
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<TNewGameForm> NewGame;
};

} // namespace orv::test
