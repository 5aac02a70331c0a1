// The saved games as an installed game keeps them: the file dialogs list the save folder of the
// user's data folder whatever its path, and the game started as a desktop launcher starts it.

#include "tests/ui/UiFixture.h"

#include "platform/Folders.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTest>
#include <QTreeView>

#include <optional>
#include <string>

namespace orv::test {
namespace {

// As a desktop launcher starts the game: HOME is a fresh folder and the working folder, no XDG
// variable is set (but those a case gives). Everything is put back at the end.
class TLauncherHome {
public:
    TLauncherHome() : SavedCwd_(QDir::currentPath()) {
        for (const char* name : Names)
            Saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                          ? std::optional<QByteArray>(qgetenv(name))
                                          : std::nullopt);
        qputenv("HOME", QFile::encodeName(Home.path()));
        for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
            qunsetenv(name);
        QDir::setCurrent(Home.path());
    }
    ~TLauncherHome() {
        QDir::setCurrent(SavedCwd_);
        for (const auto& [name, value] : Saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    TLauncherHome(const TLauncherHome&) = delete;
    TLauncherHome& operator=(const TLauncherHome&) = delete;

    QString Path(const QString& relative) const {
        return Home.path() + QLatin1Char('/') + relative;
    }

    QTemporaryDir Home;

private:
    static constexpr const char* Names[] = {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                            "XDG_CONFIG_HOME"};
    QString SavedCwd_;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> Saved_;
};

// An installed tree as the package lays it out: the executable's folder games/, and beside it
// share/orvanta with the pictures and the help.
class TInstalledTree {
public:
    TInstalledTree() {
        QDir(Root.path()).mkpath(QStringLiteral("games"));
        QDir(Root.path()).mkpath(QStringLiteral("share/orvanta/help"));
        QFile::link(QStringLiteral(ORVANTA_TEST_BIN_DIR "/graphics"),
                    Root.path() + QStringLiteral("/share/orvanta/graphics"));
        QFile::copy(QStringLiteral(ORVANTA_TEST_SOURCE_DIR "/help/orvhelp.hlp"),
                    Root.path() + QStringLiteral("/share/orvanta/help/orvhelp.hlp"));
    }
    std::string ExeDir() const { return (Root.path() + QStringLiteral("/games/")).toStdString(); }

    QTemporaryDir Root;
};

struct TListedFile {
    QString Name, Size, Type, Time;
    bool operator==(const TListedFile&) const = default;
};

void PrintTo(const TListedFile& f, std::ostream* os) {
    *os << '[' << f.Name.toStdString() << " | " << f.Size.toStdString() << " | "
        << f.Type.toStdString() << " | " << f.Time.toStdString() << ']';
}

// The rows of the dialog's list, once it has listed `expected` rows (or after five seconds).
std::vector<TListedFile> ListedRows(QFileDialog& dialog, int expected) {
    dialog.show();
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    EXPECT_NE(tree, nullptr);
    std::vector<TListedFile> rows;
    if (tree == nullptr)
        return rows;
    const QAbstractItemModel& list = *tree->model();
    auto cell = [&](int row, int column) {
        return list.index(row, column, tree->rootIndex()).data().toString();
    };
    // The rows are compared below whether or not they came.
    [[maybe_unused]] const bool listed = QTest::qWaitFor(
        [&] { return list.rowCount(tree->rootIndex()) == expected && !cell(0, 1).isEmpty(); },
        5000);
    for (int row = 0; row < list.rowCount(tree->rootIndex()); ++row)
        rows.push_back({cell(row, 0), cell(row, 1), cell(row, 2), cell(row, 3)});
    dialog.hide();
    return rows;
}

// Guards against the dialogs of an installed game listing only a "/" row of kind "Disk" in a save
// folder that the game had made in this run: the dialogs' file model had read the working folder
// (the home folder) before the folder existed, and dropped the folder's path when that reading
// arrived. A model also kept a folder removed and made again as it had first read it.
TEST_F(TUiTest, TheInstalledGamesDialogsListTheSavedGamesWhateverTheFolder) {
    struct TCase {
        const char* Situation;
        const char* DataHome; // XDG_DATA_HOME below the home folder; empty: not set
        const char* LinkedTo; // DataHome is a symbolic link to this folder below home
        bool MadeEarlier;     // the save folder held the game when the program started
        bool Remade = false;  // removed after the dialogs had listed it, and made again
    };
    const TCase cases[] = {
        {"made in this run below the hidden .local", "", "", false},
        {"made earlier, holding the game", "", "", true},
        {"spaces and non-ASCII letters", "Moje data/Uložené hry ěščřž", "", false},
        {"through a symbolic link", "odkaz", ".skutečná data", false},
        {"removed after it was listed, and made again", "", "", false, true},
    };
    const TInstalledTree installed;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Situation);
        Form.reset();
        NewGame.reset();
        const TLauncherHome home;
        if (*c.LinkedTo != '\0') {
            QDir().mkpath(home.Path(QString::fromUtf8(c.LinkedTo)));
            ASSERT_TRUE(QFile::link(home.Path(QString::fromUtf8(c.LinkedTo)),
                                    home.Path(QString::fromUtf8(c.DataHome))));
        }
        if (*c.DataHome != '\0')
            qputenv("XDG_DATA_HOME", home.Path(QString::fromUtf8(c.DataHome)).toUtf8());
        const TProgramFolders folders =
            FindProgramFolders(installed.ExeDir(), ProcessEnvironment());
        ASSERT_TRUE(folders.InUserFolders);
        const QString saveDir = QString::fromStdString(folders.Save);
        const QString file = saveDir + QStringLiteral("prvni.sav");
        EXPECT_TRUE(saveDir.startsWith(home.Path(QString())));
        if (c.MadeEarlier) {
            QDir().mkpath(saveDir);
            TGame game;
            game.SetWorkersEnabled(false);
            game.AddPlayer(1, TControl::Person, 1);
            game.AddPlayer(4, TControl::Person, 4);
            game.StartGame();
            game.SaveGame(file.toStdString());
        }
        Form = std::make_unique<TMainForm>(folders);
        NewGame = std::make_unique<TNewGameForm>(*Form);
        Form->SetNewGameForm(NewGame.get());
        Form->show();
        if (!c.MadeEarlier) {
            // A game saved by a typed name, Ctrl+S.
            StartNewGame(2);
            Fake.Files = {file};
            Form->HraUlozitClick();
            ASSERT_TRUE(QFile::exists(file));
        }
        if (c.Remade) {
            for (QFileDialog* dialog : {Window().SaveDialog1(), Window().OpenDialog1()})
                EXPECT_EQ(ListedRows(*dialog, 1).size(), 1u);
            // The models that listed it are not told (they keep their rows however long one
            // waits): the next showing must list the folder anew.
            ASSERT_TRUE(QDir(saveDir).removeRecursively());
            Fake.Files = {file}; // the game makes the folder again and saves there
            Form->HraUlozitClick();
            ASSERT_TRUE(QFile::exists(file));
        }
        const QFileInfo info(file);
        const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
        const std::vector<TListedFile> expected = {
            {QStringLiteral("prvni.sav"), QStringLiteral("%1 B").arg(info.size()),
             QStringLiteral("Uložená hra"),
             czech.toString(info.lastModified(), QLocale::ShortFormat)}};
        // Both dialogs, opened again in the same run; the open dialog loads the game.
        std::vector<std::string> shown;
        Fake.OnFile = [&](QFileDialog& dialog) {
            shown.push_back(dialog.objectName().toStdString());
            EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(saveDir).canonicalPath());
            EXPECT_EQ(ListedRows(dialog, 1), expected) << shown.back();
            return &dialog == Window().OpenDialog1() ? file : QString();
        };
        if (!c.MadeEarlier)
            Form->HraUlozitClick();
        Form->HraNahratClick(); // Ne to the save question, if a game runs
        Form->HraUlozitClick();
        Fake.OnFile = nullptr;
        const std::vector<std::string> dialogs =
            c.MadeEarlier ? std::vector<std::string>{"OpenDialog1", "SaveDialog1"}
                          : std::vector<std::string>{"SaveDialog1", "OpenDialog1", "SaveDialog1"};
        EXPECT_EQ(shown, dialogs);
        Form.reset();
        NewGame.reset();
    }
}

} // namespace
} // namespace orv::test
