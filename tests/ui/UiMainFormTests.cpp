// The main window: menu, command availability, new game, load and save, undo and redo, the
// winner message, speeds, help, closing.

#include "tests/ui/UiFixture.h"

#include "tests/support/GameTestHost.h"
#include "tests/support/LiteralDecisions.h"

#include "diagnostics/SystemError.h"
#include "ui/shared/FileDialog.h"
#include "ui/shared/Help.h"
#include "ui/shared/Placement.h"
#include "ui/windows/frmAbout.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace orv::test {
namespace {

// Guards against errors of handlers unwinding through Qt's event dispatch (which leaks its
// event objects, or worse): each stops at its handler, is shown, and the window goes on.
TEST_F(TUiTest, ErrorsOfHandlersStopAtTheirOwnBoundary) {
    struct TCase {
        const char* Handler;
        const char* Raises; // the kind of showing that raises
        std::function<void()> Run;
    };
    const std::vector<TCase> cases = {
        {"a menu command, by its shortcut", "exec",
         [this] {
             Form->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
             QTest::keyClick(Form.get(), Qt::Key_F2);
         }},
        {"a tick of the window's timer", "announce",
         [this] {
             Load(WriteSaved(NearlyWonGame()));
             ClickHole(4, 4);
             ClickHole(3, 5);
             // A tick announces the win, which raises; the error it shows is checked below.
             [[maybe_unused]] const bool told = QTest::qWaitFor(
                 [this] { return !Fake.Texts(QStringLiteral("error")).empty(); }, 30000);
         }},
        {"a report from a computer worker", "information",
         [this] {
             StartNewGame(2);
             std::thread([view = Form->View()] { view->ShowStalled(4); }).join();
             QCoreApplication::processEvents();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Handler);
        Fake.Shown.clear();
        Fake.RaiseOnce(QString::fromLatin1(c.Raises), "logs/game.log: No space left on device");
        c.Run();
        EXPECT_EQ(TApplication::NetCatches(), NetCatchesBefore);
        const std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], QStringLiteral("logs/game.log: No space left on device"));
        EXPECT_TRUE(Form->isVisible());
    }
    // The window goes on: a new game starts and takes clicks.
    StartNewGame(2);
    ClickHole(1, -5);
    ClickHole(2, -4);
    EXPECT_EQ(Form->Game()->CurrentSeat(), 4);
}

struct TMenuRow {
    const char* Name;
    const char* Caption;
    QKeySequence Shortcut;
    bool EnabledAtStart;
};

TEST_F(TUiTest, MenuCaptionsShortcutsAndAvailabilityAtStart) {
    const TMenuRow rows[] = {
        {"HraNova", "&Nová hra...", QKeySequence(Qt::Key_F2), true},
        {"HraNahrat", "&Nahrát hru...", QKeySequence(Qt::CTRL | Qt::Key_L), true},
        {"HraUlozit", "&Uložit hru...", QKeySequence(Qt::CTRL | Qt::Key_S), false},
        {"HraPrehrat", "&Přehrát partii od začátku", {}, false},
        {"HraKonec", "&Konec", {}, true},
        {"MoznostiZpet", "&Zpět", QKeySequence(Qt::CTRL | Qt::Key_Z), false},
        {"MoznostiOpakovat", "&Opakovat", QKeySequence(Qt::CTRL | Qt::Key_Y), false},
        {"MoznostiNejlepsiTah", "Nápověda nejlepšího &tahu", {}, false},
        {"Rychlost1", "&Nízká", {}, true},
        {"Rychlost2", "&Střední", {}, true},
        {"Rychlost3", "&Vysoká", {}, true},
        {"Rychlost4", "N&ejvyšší", {}, true},
        {"NapovedaObsah", "&Obsah", QKeySequence(Qt::CTRL | Qt::Key_F1), true},
        {"NapovedaOProgramu", "O &programu", {}, true},
    };
    for (const TMenuRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto* a = Form->findChild<QAction*>(QLatin1String(row.Name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(row.Caption));
        EXPECT_EQ(a->shortcut(), row.Shortcut);
        EXPECT_EQ(a->isEnabled(), row.EnabledAtStart);
    }
    // Each menu reads in its order, separators and the speeds' submenu included.
    auto names = [](const QMenu* menu) {
        QStringList list;
        for (const QAction* a : menu->actions())
            list << (a->menu() != nullptr ? a->menu()->objectName() : a->objectName());
        return list.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names(Window().HraMenu()),
              QStringLiteral("HraNova N2 HraNahrat HraUlozit N5 HraPrehrat HraPrubeh N1 HraKonec"));
    EXPECT_EQ(names(Window().MoznostiMenu()),
              QStringLiteral("MoznostiZpet MoznostiOpakovat N3 MoznostiNejlepsiTah N6 "
                             "MoznostiRychlostAI N7 MoznostiPosledniTah MoznostiAnimovat"));
    EXPECT_EQ(names(Window().MoznostiRychlostAI()),
              QStringLiteral("Rychlost1 Rychlost2 Rychlost3 Rychlost4"));
    EXPECT_EQ(names(Window().NapovedaMenu()), QStringLiteral("NapovedaObsah N4 NapovedaOProgramu"));
    EXPECT_FALSE(Window().Nastaven1()->isVisible());
    // Nor is it in the menu's list, which is what a screen reader reads.
    EXPECT_FALSE(Window().MoznostiMenu()->actions().contains(Window().Nastaven1()));
    EXPECT_EQ(Window().HraMenu()->title(), QStringLiteral("&Hra"));
    EXPECT_EQ(Window().MoznostiMenu()->title(), QStringLiteral("&Možnosti"));
    EXPECT_EQ(Window().NapovedaMenu()->title(), QStringLiteral("&Nápověda"));
    EXPECT_EQ(Window().MoznostiRychlostAI()->title(),
              QStringLiteral("&Rychlost počítačových hráčů"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Orvanta v1.0"));
    EXPECT_EQ(Window().Timer1()->interval(), 50);
    EXPECT_FALSE(Window().Timer1()->isActive());
    EXPECT_EQ(Form->HelpContext(), 3);

    // One exclusive group; the tags are the pauses; "Střední" ticked.
    EXPECT_TRUE(Window().RychlostGroup()->isExclusive());
    const std::vector<int> tags{1300, 700, 300, 30};
    const QList<QAction*> speeds = Window().MoznostiRychlostAI()->actions();
    ASSERT_EQ(speeds.size(), 4);
    for (qsizetype i = 0; i < speeds.size(); ++i) {
        EXPECT_EQ(speeds[i]->property("Tag").toInt(), tags[static_cast<std::size_t>(i)]);
        EXPECT_EQ(speeds[i]->actionGroup(), Window().RychlostGroup());
    }
    EXPECT_TRUE(Window().Rychlost2()->isChecked());

    // A press on the client area with no game does nothing.
    Form->Image1MouseDown(285, 261);
    EXPECT_EQ(Form->Game(), nullptr);
    EXPECT_TRUE(Fake.Shown.empty());
}

TEST_F(TUiTest, TheWindowShowsTheProgramsIconAtEverySizeTheBuildDrew) {
    // The build tree: the icons lie in ../icons/hicolor from the folder of the pictures.
    Form.reset();
    MakeWindow(QStringLiteral(ORVANTA_TEST_BIN_DIR "/"));
    const QList<QSize> sizes = Form->windowIcon().availableSizes();
    for (const int size : {16, 32, 48, 256, 512})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    // The other windows carry it, and the About box shows its 64-pixel picture.
    const TAboutForm about;
    const TAboutFormProbe box(about);
    EXPECT_EQ(about.windowIcon().availableSizes(), sizes);
    EXPECT_EQ(box.ProgramIcon()->pixmap().toImage(), Form->windowIcon().pixmap(64, 64).toImage());
}

TEST_F(TUiTest, MessageBoxesAreCaptionedOrvantaWithCzechButtons) {
    const auto question = MakeQuestionBox(nullptr, QStringLiteral("?"));
    EXPECT_EQ(question->windowTitle(), QStringLiteral("Orvanta"));
    EXPECT_EQ(question->icon(), QMessageBox::Question);
    EXPECT_EQ(question->button(QMessageBox::Yes)->text(), QStringLiteral("&Ano"));
    EXPECT_EQ(question->button(QMessageBox::No)->text(), QStringLiteral("&Ne"));
    EXPECT_EQ(question->buttons().size(), 2);
    // The save question: the same two buttons, no third.
    const auto mustAnswer = MakeQuestionBox(nullptr, QStringLiteral("?"), true);
    EXPECT_EQ(mustAnswer->buttons().size(), 2);
    EXPECT_EQ(mustAnswer->button(QMessageBox::Yes)->text(), QStringLiteral("&Ano"));
    EXPECT_EQ(mustAnswer->button(QMessageBox::No)->text(), QStringLiteral("&Ne"));
    for (const TMessageKind kind : {TMessageKind::Information, TMessageKind::Error}) {
        const auto notice = MakeMessageBox(nullptr, kind, QStringLiteral("!"));
        EXPECT_EQ(notice->windowTitle(), QStringLiteral("Orvanta"));
        EXPECT_EQ(notice->icon(),
                  kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information);
        ASSERT_EQ(notice->buttons().size(), 1);
        EXPECT_EQ(notice->buttons().first()->text(), QStringLiteral("&OK"));
    }
}

// Guards against the error box that says memory ran out crashing for want of memory itself:
// the address space held back for it is given up before it and taken again after.
TEST_F(TUiTest, TheErrorBoxHasRoomHeldBackForWhenMemoryRunsOut) {
    auto addressSpaceKb = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                return std::stol(line.substr(7));
        return 0L;
    };
    KeepMemoryReserve();
    const long held = addressSpaceKb();
    FreeMemoryReserve();
    EXPECT_LE(addressSpaceKb(), held - 8 * 1024);
    KeepMemoryReserve();
    EXPECT_GE(addressSpaceKb(), held - 1024); // taken again (other threads may move it a little)
}

// Guards against Escape and the box's close button answering Ne to the save question, which
// went on to end the game: the question stays open until Ano or Ne. Every button answers to
// Alt and its letter; the other questions take Escape as Ne.
TEST_F(TUiTest, TheRealQuestionsAnswerToTheirAccessKeysAndTheSaveQuestionOnlyToThem) {
    struct TCase {
        const char* Press;
        std::function<void(QWidget&)> Do;
        bool Answers;  // the save question is answered, and closes
        TAnswer Ask;   // the save question's answer
        bool Question; // of a plain question
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](QWidget& box) { QTest::keyClick(&box, k, m); };
    };
    const TCase cases[] = {
        {"Alt+A", key(Qt::Key_A, Qt::AltModifier), true, TAnswer::Yes, true},
        {"Alt+N", key(Qt::Key_N, Qt::AltModifier), true, TAnswer::No, false},
        {"Enter", key(Qt::Key_Return), true, TAnswer::Yes, true},
        {"Escape", key(Qt::Key_Escape), false, TAnswer::No, false},
        {"the close button", [](QWidget& box) { box.close(); }, false, TAnswer::No, false},
    };
    // Answers the box that comes up next with `c`; one that should have closed and stayed open
    // fails and is closed. A save question that should stay is answered Ne after a while.
    auto answerNext = [](const TCase& c, bool saveQuestion) {
        QTimer::singleShot(0, [&c, saveQuestion] {
            QPointer<QWidget> box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            box->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(box));
            c.Do(*box);
            if (saveQuestion && !c.Answers) {
                QTimer::singleShot(300, [box] {
                    ASSERT_NE(box, nullptr);
                    EXPECT_TRUE(box->isVisible()) << "the save question closed unanswered";
                    QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
                });
            }
            QTimer::singleShot(2000, [box] {
                if (box != nullptr && box->isVisible()) {
                    ADD_FAILURE() << "the box is still open";
                    qobject_cast<QDialog*>(box.data())->done(-1);
                }
            });
        });
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Press);
        answerNext(c, true);
        EXPECT_EQ(QtDialogs().Ask(Form.get(), QStringLiteral("?")), c.Ask);
        answerNext(c, false);
        EXPECT_EQ(QtDialogs().Question(Form.get(), QStringLiteral("?")), c.Question);
    }
    // A notice closes with Alt+O.
    const TCase ok{"Alt+O", key(Qt::Key_O, Qt::AltModifier), true, TAnswer::Yes, true};
    answerNext(ok, false);
    QtDialogs().Message(Form.get(), TMessageKind::Information, QStringLiteral("!"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TUiTest, FileDialogsStartInTheSaveFolderWithTheSavFilter) {
    for (QFileDialog* d : {Window().OpenDialog1(), Window().SaveDialog1()}) {
        SCOPED_TRACE(d->objectName().toStdString());
        EXPECT_EQ(d->defaultSuffix(), QStringLiteral("sav"));
        EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("Uložené hry (*.sav)")});
        EXPECT_EQ(QDir(d->directory()).canonicalPath(),
                  QDir(Folder.File(QStringLiteral("save"))).canonicalPath());
    }
    EXPECT_EQ(Window().SaveDialog1()->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(Window().SaveDialog1()->testOption(QFileDialog::DontConfirmOverwrite));
}

// Guards against describing a file by its contents (reading a /proc file froze the window
// thread) and against calling saved games another program's file type.
TEST_F(TUiTest, FileDialogsDescribeFilesByTheirNamesAlone) {
    for (QFileDialog* d : {Window().OpenDialog1(), Window().SaveDialog1()})
        EXPECT_NE(dynamic_cast<const TFileNameIconProvider*>(d->iconProvider()), nullptr)
            << d->objectName().toStdString();
    // A picture's first bytes under a name without an extension, and under a saved game's name.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (const char* name : {"save/picture", "save/picture.sav"}) {
        QFile f(Folder.File(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    const QAbstractFileIconProvider& provider = *Window().OpenDialog1()->iconProvider();
    struct Case {
        const char* Name;
        const char* Type;
    };
    for (const Case& c : {Case{"save/picture.sav", "Uložená hra"}, Case{"save/picture", "Soubor"},
                          Case{"save", "Složka"}}) {
        const QFileInfo info(Folder.File(QLatin1String(c.Name)));
        EXPECT_EQ(provider.type(info).toStdString(), c.Type) << c.Name;
        EXPECT_FALSE(provider.icon(info).isNull()) << c.Name;
    }
}

// Guards the Czech list: Qt's file model writes sizes and times in the system's locale, which
// in the tests (as on many machines) is C.
TEST_F(TUiTest, FileDialogsListSizesAndTimesInCzech) {
    struct Case {
        const char* Name;
        qint64 Bytes;
        const char* Size;
    };
    const Case cases[] = {{"save/small.sav", 196, "196 B"}, {"save/large.sav", 123456, "123,5 kB"}};
    // The dialog's file model watches the folder from the window's start and reads a file's size
    // once, when the file appears: each is written whole outside it and moved in.
    for (const Case& c : cases) {
        const QString part = Folder.File(QFileInfo(QLatin1String(c.Name)).fileName() + ".part");
        {
            QFile f(part);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(QByteArray(static_cast<int>(c.Bytes), '\0')), c.Bytes);
        }
        ASSERT_TRUE(QFile::rename(part, Folder.File(QLatin1String(c.Name))));
    }
    QFileDialog& d = *Window().OpenDialog1();
    d.setDirectory(Folder.File(QStringLiteral("save")));
    d.show();
    auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    const QAbstractItemModel& list = *tree->model();
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    struct Listed {
        std::string Size, Time, WantedTime;
    };
    const auto listed = [&](const Case& c) {
        const QFileInfo info(Folder.File(QLatin1String(c.Name)));
        Listed l{{}, {}, czech.toString(info.lastModified(), QLocale::ShortFormat).toStdString()};
        const QModelIndexList found =
            list.match(list.index(0, 0, tree->rootIndex()), Qt::DisplayRole, info.fileName(), 1,
                       Qt::MatchExactly);
        if (!found.empty()) {
            l.Size = found.front().siblingAtColumn(1).data().toString().toStdString();
            l.Time = found.front().siblingAtColumn(3).data().toString().toStdString();
        }
        return l;
    };
    // The model lists the folder in a thread of its own: wait for the rows themselves, which are
    // compared below whether or not they came.
    [[maybe_unused]] const bool shown = QTest::qWaitFor([&] {
        return std::all_of(std::begin(cases), std::end(cases), [&](const Case& c) {
            const Listed l = listed(c);
            return l.Size == c.Size && l.Time == l.WantedTime;
        });
    });
    for (const Case& c : cases) {
        const Listed l = listed(c);
        EXPECT_EQ(l.Size, c.Size) << c.Name;
        EXPECT_EQ(l.Time, l.WantedTime) << c.Name;
    }
    d.hide();
}

TEST_F(TUiTest, FileDialogsAreWideEnoughForTheirTexts) {
    WriteSaved(NearlyWonGame(), "save/a game with a rather long name.sav");
    QFileDialog& d = *Window().OpenDialog1();
    d.show();
    auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* sidebar = d.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(sidebar, nullptr);
    // Each column at least as wide as its widest entry and its heading: the names of those that
    // are not.
    const QAbstractItemView& view = *tree;
    const auto tooNarrow = [&] {
        std::vector<std::string> columns;
        for (int column = 0; column < tree->header()->count(); ++column)
            if (tree->columnWidth(column) <
                std::max(view.sizeHintForColumn(column), tree->header()->sectionSizeHint(column)))
                columns.push_back(
                    tree->model()->headerData(column, Qt::Horizontal).toString().toStdString());
        return columns;
    };
    // The model lists the file from a thread of its own, and the columns follow its texts: wait
    // for the row with its size and time, and for the columns.
    const auto cell = [&](int column) {
        return tree->model()->index(0, column, tree->rootIndex()).data().toString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cell(1).isEmpty() && !cell(3).isEmpty(); }));
    [[maybe_unused]] const bool fitted = QTest::qWaitFor([&] { return tooNarrow().empty(); });
    for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
        const QModelIndex place = sidebar->model()->index(row, 0);
        EXPECT_LE(sidebar->sizeHintForIndex(place).width(), sidebar->viewport()->width())
            << place.data().toString().toStdString();
    }
    EXPECT_EQ(tooNarrow(), std::vector<std::string>{});
    d.hide();
}

struct TCommandsRow {
    const char* Situation;
    bool Load, Save, Undo, Redo, Hint, Replay;
};

void ExpectCommands(const TMainForm& f, const TCommandsRow& r) {
    SCOPED_TRACE(r.Situation);
    const TMainFormProbe w(f);
    EXPECT_EQ(w.HraNahrat()->isEnabled(), r.Load);
    EXPECT_EQ(w.HraUlozit()->isEnabled(), r.Save);
    EXPECT_EQ(w.MoznostiZpet()->isEnabled(), r.Undo);
    EXPECT_EQ(w.MoznostiOpakovat()->isEnabled(), r.Redo);
    EXPECT_EQ(w.MoznostiNejlepsiTah()->isEnabled(), r.Hint);
    EXPECT_EQ(w.HraPrehrat()->isEnabled(), r.Replay);
    for (QAction* a :
         {w.HraNova(), w.HraKonec(), w.Rychlost1(), w.NapovedaObsah(), w.NapovedaOProgramu()})
        EXPECT_TRUE(a->isEnabled());
}

TEST_F(TUiTest, CommandsDuringAPersonsTurnFollowTheHistory) {
    StartNewGame(2);
    ASSERT_NE(Form->Game(), nullptr);
    EXPECT_EQ(Form->HelpContext(), 4);
    EXPECT_TRUE(Window().Timer1()->isActive());
    ExpectCommands(*Form, {"first turn", true, true, false, false, true, false});
    // Seat 1 steps from (1, -5) to (2, -4).
    ClickHole(1, -5);
    ClickHole(2, -4);
    ASSERT_EQ(Form->Game()->CurrentSeat(), 4);
    ExpectCommands(*Form, {"after a move", true, true, true, false, true, false});
    Form->MoznostiZpetClick();
    ExpectCommands(*Form, {"after undo", true, true, false, true, true, false});
    Form->MoznostiOpakovatClick();
    ExpectCommands(*Form, {"after redo", true, true, true, false, true, false});
}

// Counts the paintings of a widget.
class TPaintCounter final : public QObject {
public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

// Guards the idle processor time: the timer keeps ticking, but the board is painted only when
// something on it changed.
TEST_F(TUiTest, TicksPaintTheBoardOnlyAfterAChange) {
    StartNewGame(2);
    TPaintCounter paints(Window().Image1());
    const auto tick = [this](int times) {
        for (int i = 0; i < times; ++i) {
            Form->Timer1Timer();
            QCoreApplication::processEvents();
        }
    };
    tick(1); // the new game's first frame
    paints.Count = 0;
    tick(5);
    EXPECT_EQ(paints.Count, 0) << "a person to move and nothing changed";
    ClickHole(1, -5); // selects a piece and marks its holes
    tick(5);
    EXPECT_EQ(paints.Count, 1);
}

// Guards the idle wake-ups: with nothing to draw the timer sleeps, and whatever changes the
// picture wakes it again: a click, a view operation from another thread, an option; after a
// win it goes on for the fireworks.
TEST_F(TUiTest, TheTimerSleepsWhileNothingChangesAndWakesAtTheNextChange) {
    const auto settle = [this] {
        for (int i = 0; i < 3; ++i) {
            if (Window().Timer1()->isActive())
                Form->Timer1Timer();
            QCoreApplication::processEvents();
        }
    };
    const std::string path = WriteSaved(NearlyWonGame());
    Load(path);
    ASSERT_TRUE(Window().Timer1()->isActive());
    settle();
    EXPECT_FALSE(Window().Timer1()->isActive()) << "a person to move and nothing changed";

    ClickHole(4, 4); // lifts a piece
    EXPECT_TRUE(Window().Timer1()->isActive()) << "a click";
    settle();
    ASSERT_FALSE(Window().Timer1()->isActive());

    std::thread worker([view = Form->View()] { view->ClearTargetMarkers(); });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Window().Timer1()->isActive()) << "an operation from a worker's thread";
    settle();
    ASSERT_FALSE(Window().Timer1()->isActive());

    Window().MoznostiPosledniTah()->setChecked(!Window().MoznostiPosledniTah()->isChecked());
    Form->MoznostiPosledniTahClick();
    EXPECT_TRUE(Window().Timer1()->isActive()) << "an option";
    Window().MoznostiPosledniTah()->setChecked(!Window().MoznostiPosledniTah()->isChecked());
    Form->MoznostiPosledniTahClick();
    settle();
    ASSERT_FALSE(Window().Timer1()->isActive());

    ClickHole(3, 5); // the winning move
    ASSERT_EQ(Winner(), 1);
    for (int i = 0; i < 5; ++i)
        settle();
    EXPECT_TRUE(Window().Timer1()->isActive()) << "fireworks";
}

TEST_F(TUiTest, TheEmptyStartSaysHowToBeginUntilAGameIsShown) {
    const QString text = TMainForm::EmptyBoardText();
    EXPECT_TRUE(text.contains(QStringLiteral("F2")) && text.contains(QStringLiteral("Ctrl+L")));
    EXPECT_LT(QFontMetrics(Window().Image1()->font()).horizontalAdvance(text),
              Window().Image1()->width() - 40)
        << "one line with room to spare";
    const QImage empty = Window().Image1()->grab().toImage();
    const int middle = empty.height() / 2;
    int inked = 0;
    for (int y = middle - 10; y <= middle + 10; ++y)
        for (int x = 0; x < empty.width(); ++x)
            inked += (empty.pixel(x, y) & 0xffffffu) != 0xffffffu;
    EXPECT_GT(inked, 100) << "the line is drawn in the middle";
    EXPECT_EQ(empty.pixel(5, 5) & 0xffffffu, 0xffffffu);
    StartNewGame(2);
    const QImage board = Window().Image1()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(board, Form->View()->Frame().Image().convertToFormat(QImage::Format_RGB32))
        << "the board alone, no trace of the line";
}

TEST_F(TUiTest, CommandsDuringAComputerTurnAreOff) {
    Form->Rychlost1Click(Window().Rychlost1()); // the worker pauses 1.3 s between its clicks
    StartNewGame(2, {0, 1, 0, 0, 0, 0, 0});
    ExpectCommands(*Form, {"computer to move", true, false, false, false, false, false});
    // Closing now asks nothing and does not hang on the worker.
    Form->close();
    EXPECT_TRUE(Fake.Texts(QStringLiteral("question")).empty());
    EXPECT_FALSE(Form->isVisible());
}

// Seat 1, a person, walled in at home by seats 3 and 4: it has no move, and the game stops.
std::string WriteStalledGame(const std::string& path) {
    TTestGame g;
    g.SetWorkersEnabled(false);
    for (int32_t seat : {1, 3, 4})
        g.AddPlayer(seat, TControl::Person, seat);
    const std::vector<std::pair<int, int>> wall = {{-4, -4}, {-2, -4}, {0, -4},  {2, -4},
                                                   {4, -4},  {-5, -3}, {-3, -3}, {-1, -3},
                                                   {1, -3},  {3, -3},  {5, -3}};
    for (std::size_t i = 0; i < wall.size(); ++i) {
        const TPiece* p =
            i < 10 ? g.Seat(4)->PieceAt(static_cast<int>(i) + 1) : g.Seat(3)->PieceAt(1);
        g.RelocatePiece(p->Node->X, p->Node->Y, wall[i].first, wall[i].second);
    }
    g.StartGame();
    EXPECT_TRUE(g.Stalled());
    g.SaveGame(path);
    return path;
}

// Guards against New game and Load replacing an unfinished game unasked while a computer was
// to move (they followed whether Save was available). Closing asks only in a person's turn.
TEST_F(TUiTest, NewGameAndLoadOfferToSaveWhoeverIsToMove) {
    const std::string stalled =
        WriteStalledGame(Folder.File(QStringLiteral("stalled.sav")).toStdString());
    Form->Rychlost1Click(Window().Rychlost1()); // the worker pauses 1.3 s between its clicks
    for (const bool computerTurn : {true, false}) {
        SCOPED_TRACE(computerTurn ? "computer to move" : "stalled person");
        if (computerTurn) {
            StartNewGame(2, {0, 1, 0, 0, 0, 0, 0});
            ASSERT_FALSE(Window().HraUlozit()->isEnabled());
        } else {
            Load(stalled);
            QCoreApplication::processEvents(); // the stall's notice
            ASSERT_TRUE(Form->Game()->Stalled());
        }
        const std::vector<QString> asked = {QStringLiteral("Chcete uložit rozehranou partii?")};
        Fake.Shown.clear();
        Form->HraNovaClick(); // Ne; the dialog is cancelled
        EXPECT_EQ(Fake.Texts(QStringLiteral("question")), asked) << "New game";
        Fake.Shown.clear();
        Form->HraNahratClick(); // Ne; the open dialog is cancelled
        EXPECT_EQ(Fake.Texts(QStringLiteral("question")), asked) << "Load";
        Fake.Shown.clear();
        Form->close();
        EXPECT_EQ(Fake.Texts(QStringLiteral("question")),
                  computerTurn ? std::vector<QString>{} : asked)
            << "closing";
        EXPECT_FALSE(Form->isVisible());
        Form.reset();
        MakeWindow(Folder.Path());
        Form->Rychlost1Click(Window().Rychlost1());
    }
}

// Ano during a computer's turn saves the game as Save does, with the computer's seat to move,
// whose turn starts when the file is loaded.
TEST_F(TUiTest, AnoDuringAComputersTurnSavesItWithTheComputerToMove) {
    Form->Rychlost1Click(Window().Rychlost1());
    StartNewGame(2, {0, 0, 0, 0, 1, 0, 0});
    ClickHole(1, -5);
    ClickHole(2, -4); // seat 4, the computer, is to move
    const QString path = Folder.File(QStringLiteral("save/computer.sav"));
    Fake.Shown.clear();
    Fake.Answers = {true};
    Fake.Files = {path};
    Form->HraNovaClick(); // the new-game dialog is then cancelled
    EXPECT_EQ(Fake.Texts(QStringLiteral("exec")),
              std::vector<QString>{QStringLiteral("NewGameForm")});
    const TSavedGame saved = ReadSavedGame(path.toStdString());
    EXPECT_EQ(saved.CurrentSeat, 4);
    EXPECT_EQ(saved.History.size(), 1u);
    Load(path.toStdString());
    EXPECT_EQ(Form->Game()->CurrentSeat(), 4);
    EXPECT_FALSE(Form->View()->IsInputEnabled()); // the computer's turn is under way
}

// Closing in a person's turn: the window closes whatever the answer, but for a save that failed,
// which keeps it and the game as they were.
TEST_F(TUiTest, ClosingAsksToSaveAndClosesUnlessTheSaveFails) {
    struct TCase {
        const char* Situation;
        TAnswer Answer;
        const char* File; // in the program folder; empty: the save dialog is cancelled
        bool Closes;
    };
    const TCase cases[] = {
        {"the save fails", TAnswer::Yes, "missing/closing.sav", false},
        {"Ne", TAnswer::No, "", true},
        {"Ano, then the save dialog is cancelled", TAnswer::Yes, "", true},
        {"Ano, and the save succeeds", TAnswer::Yes, "save/closing.sav", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Situation);
        MakeWindow(Folder.Path());
        StartNewGame(2);
        ClickHole(1, -5);
        ClickHole(2, -4);
        const TGame* game = Form->Game();
        Fake.Shown.clear();
        Fake.Asks = {c.Answer};
        Fake.Files.clear();
        if (*c.File != '\0')
            Fake.Files = {Folder.File(QString::fromLatin1(c.File))};
        Form->HraKonecClick();
        EXPECT_EQ(Fake.Texts(QStringLiteral("question")),
                  std::vector<QString>{QStringLiteral("Chcete uložit rozehranou partii?")});
        EXPECT_EQ(Form->isVisible(), !c.Closes);
        EXPECT_EQ(Fake.Texts(QStringLiteral("file")).size(), c.Answer == TAnswer::Yes ? 1u : 0u);
        if (*c.File != '\0') {
            EXPECT_EQ(QFile::exists(Folder.File(QString::fromLatin1(c.File))), c.Closes);
        }
        if (c.Closes)
            continue;
        // A failed save is shown as such; the game stays as it was.
        const std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Hru nelze uložit:\n")))
            << errors[0].toStdString();
        EXPECT_EQ(Form->Game(), game);
        EXPECT_EQ(Form->Game()->HistoryCount(), 1);
        EXPECT_EQ(Form->Game()->CurrentSeat(), 4);
        EXPECT_TRUE(Form->View()->IsInputEnabled());
        // Saved elsewhere, it closes.
        Fake.Answers = {true};
        Fake.Files = {Folder.File(QStringLiteral("save/elsewhere.sav"))};
        Form->HraKonecClick();
        EXPECT_FALSE(Form->isVisible());
        EXPECT_TRUE(QFile::exists(Folder.File(QStringLiteral("save/elsewhere.sav"))));
    }
}

// Regression: with logging on, a log that could not be written stopped the game after the
// computer's move, and every click of a person showed an error.
TEST_F(TUiTest, ALogThatCannotBeWrittenIsToldOnceAndPlayGoesOn) {
    Window().Rychlost4()->trigger();
    StartNewGame(2, {0, 0, 0, 0, 1, 0, 0});
    Form->Game()->SetLogEnabled(true); // copied into the computer's worker at its turn
    ASSERT_TRUE(QDir(Folder.File(QStringLiteral("logs"))).removeRecursively());
    auto personToMove = [this] {
        return QTest::qWaitFor(
            [this] { return Form->View()->IsInputEnabled() && Form->Game()->IsHumanTurn(); },
            30000);
    };
    const std::vector<std::pair<QPoint, QPoint>> moves = {
        {{1, -5}, {2, -4}}, {{-1, -5}, {-2, -4}}, {{0, -6}, {1, -5}}};
    for (const auto& [from, to] : moves) {
        const int before = Form->Game()->HistoryCount();
        ClickHole(from.x(), from.y());
        ClickHole(to.x(), to.y());
        ASSERT_TRUE(personToMove()); // the computer has moved
        EXPECT_EQ(Form->Game()->HistoryCount(), before + 2);
    }
    QCoreApplication::processEvents();
    const std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Zápis do protokolu se nezdařil:\n")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(Folder.File(QStringLiteral("logs/game.log"))))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QString::fromStdString(SystemErrorText(ENOENT))))
        << errors[0].toStdString();
    EXPECT_EQ(Fake.Shown.back().Owner, Form.get());
}

// Guards the rule that window controls change only in the window thread.
TEST_F(TUiTest, ReportsFromAWorkerThreadReachTheWindowInItsOwnThread) {
    StartNewGame(2);
    ASSERT_TRUE(Window().HraUlozit()->isEnabled());
    Window().StatusPanel1()->setText(QStringLiteral("x"));
    std::thread worker([view = Form->View()] {
        view->SetInputEnabled(false);
        view->SetCurrentSeat(4);
        view->ShowStalled(4);
    });
    worker.join();
    EXPECT_TRUE(Window().HraUlozit()->isEnabled());
    EXPECT_EQ(Window().StatusPanel1()->text(), QStringLiteral("x"));
    EXPECT_TRUE(Fake.Texts(QStringLiteral("information")).empty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(Window().HraUlozit()->isEnabled());
    EXPECT_TRUE(Window().StatusPanel1()->text().isEmpty());
    EXPECT_EQ(Fake.Texts(QStringLiteral("information")).size(), 1u);
}

TEST_F(TUiTest, UndoAndRedoRefusalsAreShownAndChangeNothing) {
    StartNewGame(2);
    Form->MoznostiZpetClick();
    Form->MoznostiOpakovatClick();
    EXPECT_EQ(Fake.Texts(QStringLiteral("information")),
              (std::vector<QString>{QStringLiteral("Nelze vrátit tah."),
                                    QStringLiteral("Nelze opakovat tah")}));
    EXPECT_EQ(Form->Game()->HistoryCount(), 0);
    EXPECT_EQ(Form->Game()->CurrentSeat(), 1);
}

struct TSeatsRow {
    int Players;
    std::vector<int> Seats;
    int First;
};

struct TControlRow {
    const char* Name;
    const char* Text; // a caption, or the items of a combo box joined by "|"
    int Tag;          // 0: none
};

// The control that has the keyboard carries a solid frame in the highlight colour, which the
// others do not; before any key too.
TEST_F(TUiTest, NewGameDialogShowsWhichControlHasTheKeyboard) {
    NewGame->show();
    NewGame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(NewGame.get()));
    const QColor highlight = NewGame->palette().color(QPalette::Active, QPalette::Highlight);
    // The middle of a control's left edge, as the dialog draws it.
    const auto edge = [&](const QWidget* w) {
        const QImage picture = NewGame->grab().toImage();
        const QPoint p = w->mapTo(NewGame.get(), QPoint(1, w->height() / 2));
        return QColor(picture.pixel(p * picture.devicePixelRatio()));
    };
    QWidget* const controls[] = {NewGameWindow().Players2RB(), NewGameWindow().ComboBox(1),
                                 NewGameWindow().ComboBox(4), NewGameWindow().OKBitBtn(),
                                 NewGameWindow().StornoBitBtn()};
    for (QWidget* focused : controls) {
        SCOPED_TRACE(focused->objectName().toStdString());
        focused->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(focused->hasFocus());
        // A radio button frames its caption, the others their whole box.
        const auto* radio = qobject_cast<const QRadioButton*>(focused);
        if (radio == nullptr) {
            EXPECT_EQ(edge(focused), highlight);
        } else {
            const QImage picture = NewGame->grab().toImage();
            const QRect box(radio->mapTo(NewGame.get(), QPoint(0, 0)), radio->size());
            int framed = 0;
            for (int x = box.left(); x <= box.right(); ++x)
                for (int y = box.top(); y <= box.bottom(); ++y)
                    framed += QColor(picture.pixel(QPoint(x, y) * picture.devicePixelRatio())) ==
                              highlight;
            EXPECT_GE(framed, 20) << "the caption's frame";
        }
        for (const QWidget* other : controls) {
            if (other != focused && qobject_cast<const QRadioButton*>(other) == nullptr) {
                EXPECT_NE(edge(other), highlight) << other->objectName().toStdString();
            }
        }
    }
    NewGame->hide();
}

// The texts a person reads in the dialog, and the tags that carry the counts and seats.
TEST_F(TUiTest, NewGameDialogTextsAndTags) {
    const char* items = "Hráč|Počítač (střední obtížnost)|Počítač (vysoká obtížnost)";
    const TControlRow rows[] = {
        {"PocetGroup", " Počet hráčů ", 0},
        {"Players2RB", "2", 2},
        {"Players3RB", "3", 3},
        {"Players4RB", "4", 4},
        {"Players6RB", "6", 6},
        {"NastaveniGroup", " Nastavení hráčů ", 0},
        {"Label7", "Ovládání:", 0},
        {"ComboBox1", items, 1},
        {"ComboBox2", items, 2},
        {"ComboBox3", items, 3},
        {"ComboBox4", items, 4},
        {"ComboBox5", items, 5},
        {"ComboBox6", items, 6},
        {"OKBitBtn", "OK", 0},
        {"StornoBitBtn", "Storno", 0},
    };
    EXPECT_EQ(NewGame->windowTitle(), QStringLiteral("Nová hra"));
    EXPECT_EQ(NewGame->size(), QSize(261, 307));
    for (const TControlRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto* w = NewGame->findChild<QWidget*>(QLatin1String(row.Name));
        ASSERT_NE(w, nullptr);
        QString text;
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            text = g->title();
            // A screen reader gets the caption without its padding.
            EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<QGroupBox*>(g))
                          ->text(QAccessible::Name),
                      text.trimmed());
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            text = b->text();
        else if (const auto* l = qobject_cast<const QLabel*>(w))
            text = l->text();
        else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            QStringList all;
            for (int i = 0; i < c->count(); ++i)
                all << c->itemText(i);
            text = all.join(QLatin1Char('|'));
        }
        EXPECT_EQ(text, QString::fromUtf8(row.Text));
        if (row.Tag != 0) {
            EXPECT_EQ(w->property("Tag").toInt(), row.Tag);
        }
    }
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(NewGame->findChild<QLabel*>(QStringLiteral("SeatLabel%1").arg(i))->text(),
                  QStringLiteral("%1:").arg(i));
    EXPECT_TRUE(NewGameWindow().OKBitBtn()->isDefault());
}

TEST_F(TUiTest, NewGameSeatsFollowThePlayerCount) {
    const TSeatsRow rows[] = {
        {2, {1, 4}, 1}, {3, {1, 3, 5}, 1}, {4, {2, 3, 5, 6}, 2}, {6, {1, 2, 3, 4, 5, 6}, 1}};
    for (const TSeatsRow& row : rows) {
        SCOPED_TRACE(row.Players);
        StartNewGame(row.Players);
        std::vector<int> present;
        for (int s = 1; s <= 6; ++s)
            if (Form->Game()->Seat(s) != nullptr)
                present.push_back(s);
        EXPECT_EQ(present, row.Seats);
        EXPECT_EQ(Form->Game()->CurrentSeat(), row.First);
        for (int s = 1; s <= 6; ++s)
            EXPECT_EQ(NewGameWindow().ComboBox(static_cast<std::size_t>(s))->isEnabled(),
                      std::count(row.Seats.begin(), row.Seats.end(), s) == 1);
    }
    // The games after the first asked to save the unfinished one.
    EXPECT_EQ(Fake.Texts(QStringLiteral("question")).size(), 3u);
}

TEST_F(TUiTest, HighStrengthFallsBackToMediumOutsideTwoPlayers) {
    const QString fallback =
        QStringLiteral("Vysoká obtížnost je dostupná jen při hře 2 hráčů.\n"
                       "Pro počítačové hráče bude použita normální obtížnost.");
    Form->Rychlost1Click(Window().Rychlost1());
    // Three players, seat 3 high: one message, then medium, and the dialog shows it.
    StartNewGame(3, {0, 0, 0, 2, 0, 0, 0});
    EXPECT_EQ(Fake.Texts(QStringLiteral("information")), std::vector<QString>{fallback});
    EXPECT_EQ(Fake.Shown.back().Owner, NewGame.get());
    EXPECT_EQ(Form->Game()->Seat(3)->ControlType, TControl::Medium);
    EXPECT_EQ(NewGameWindow().ComboBox(3)->currentIndex(), 1);

    // Two players, both high: no message.
    Fake.Shown.clear();
    StartNewGame(2, {0, 2, 0, 0, 2, 0, 0});
    EXPECT_TRUE(Fake.Texts(QStringLiteral("information")).empty());
    EXPECT_EQ(Form->Game()->Seat(1)->ControlType, TControl::High);
    EXPECT_EQ(Form->Game()->Seat(4)->ControlType, TControl::High);

    // Six players, all high: six messages, six medium seats.
    Fake.Shown.clear();
    StartNewGame(6, {0, 2, 2, 2, 2, 2, 2});
    EXPECT_EQ(Fake.Texts(QStringLiteral("information")).size(), 6u);
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(Form->Game()->Seat(s)->ControlType, TControl::Medium);
}

TEST_F(TUiTest, ADisabledSeatKeepsItsChoiceButDoesNotPlay) {
    Fake.OnExec = [this](QDialog&) {
        NewGameWindow().Players6RB()->click();
        NewGameWindow().ComboBox(2)->setCurrentIndex(1);
        NewGameWindow().Players2RB()->click();
        NewGameWindow().OKBitBtn()->click();
        return NewGame->result();
    };
    Form->HraNovaClick();
    EXPECT_FALSE(NewGameWindow().ComboBox(2)->isEnabled());
    EXPECT_EQ(NewGameWindow().ComboBox(2)->currentIndex(), 1);
    EXPECT_EQ(Form->Game()->Seat(2), nullptr);
    EXPECT_NE(Form->Game()->Seat(1), nullptr);
    EXPECT_NE(Form->Game()->Seat(4), nullptr);
}

TEST_F(TUiTest, CancelInTheNewGameDialogKeepsTheRunningGame) {
    StartNewGame(2);
    const TGame* game = Form->Game();
    Fake.OnExec = [this](QDialog&) {
        NewGameWindow().Players6RB()->click();
        NewGameWindow().StornoBitBtn()->click();
        return NewGame->result();
    };
    Form->HraNovaClick();
    EXPECT_EQ(Form->Game(), game);
    EXPECT_EQ(Form->Game()->Seat(2), nullptr);
}

// Guards against a failed save after Ano going on to replace the game; a cancelled save dialog
// goes on with the command.
TEST_F(TUiTest, TheSaveQuestionOfNewGameAndLoadStopsTheCommandOnlyForAFailedSave) {
    struct TCase {
        const char* Situation;
        TAnswer Answer;
        const char* File; // in the program folder; empty: the save dialog is cancelled
        bool GoesOn;
    };
    const TCase cases[] = {
        {"Ano, then the save dialog is cancelled", TAnswer::Yes, "", true},
        {"Ano, and the save fails", TAnswer::Yes, "missing/x.sav", false},
        {"Ne", TAnswer::No, "", true},
        {"Ano, and the save succeeds", TAnswer::Yes, "save/x.sav", true},
        {"the program ends while it asks", TAnswer::Unanswered, "", false},
    };
    for (const bool load : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(load ? "Load: " : "New game: ") + c.Situation);
            StartNewGame(2);
            const TGame* game = Form->Game();
            Fake.Shown.clear();
            Fake.Asks = {c.Answer};
            if (*c.File != '\0')
                Fake.Files = {Folder.File(QString::fromLatin1(c.File))};
            if (load)
                Form->HraNahratClick(); // the open dialog is then cancelled
            else
                Form->HraNovaClick(); // the new-game dialog is then cancelled
            const std::vector<QString> next =
                Fake.Texts(load ? QStringLiteral("file") : QStringLiteral("exec"));
            const QString nextName =
                load ? QStringLiteral("OpenDialog1") : QStringLiteral("NewGameForm");
            EXPECT_EQ(std::count(next.begin(), next.end(), nextName), c.GoesOn ? 1 : 0);
            EXPECT_EQ(Form->Game(), game);
            Fake.Files.clear();
        }
    }
}

TEST_F(TUiTest, SaveShowsItsStatusTextUntilTheSeatChanges) {
    StartNewGame(2);
    const QString path = Folder.File(QStringLiteral("save/a.sav"));
    Fake.Files = {path};
    Form->HraUlozitClick();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(Window().StatusPanel1()->text(), QStringLiteral("Hra byla uložena."));
    ClickHole(1, -5);
    ClickHole(2, -4);
    EXPECT_TRUE(Window().StatusPanel1()->text().isEmpty());
}

TEST_F(TUiTest, LoadReplacesTheGameAndAWinIsAnnouncedOnce) {
    const std::string path = WriteSaved(NearlyWonGame());
    Load(path);
    ASSERT_NE(Form->Game(), nullptr);
    EXPECT_EQ(Window().StatusPanel1()->text(), QStringLiteral("Hra byla nahrána."));
    EXPECT_EQ(Form->HelpContext(), 4);
    EXPECT_TRUE(Window().Timer1()->isActive());
    ExpectCommands(*Form, {"loaded", true, true, false, false, true, false});
    ClickHole(4, 4);
    ClickHole(3, 5);
    ASSERT_EQ(Winner(), 1);
    ExpectCommands(*Form, {"won", true, false, false, false, false, true});
    for (int i = 0; i < 5; ++i)
        Form->Timer1Timer();
    EXPECT_EQ(Fake.Texts(QStringLiteral("announce")),
              std::vector<QString>{QStringLiteral("Hráč č. 1  zvítězil!")});
    // After a win neither closing nor a new game asks to save.
    Form->close();
    EXPECT_TRUE(Fake.Texts(QStringLiteral("question")).empty());
}

// Guards against the winner message opening over a modal dialog, where it had to share the
// keyboard with it and sometimes got no key at all.
TEST_F(TUiTest, AWinnerWhoComesDuringAModalDialogIsAnnouncedOnceItHasClosed) {
    const std::unique_ptr<QMessageBox> question =
        MakeQuestionBox(Form.get(), QStringLiteral("Chcete uložit rozehranou partii?"));
    const std::vector<std::pair<const char*, QDialog*>> dialogs = {
        {"the new-game dialog", NewGame.get()},
        {"the open dialog", Window().OpenDialog1()},
        {"a question", question.get()},
    };
    for (const auto& [name, dialog] : dialogs) {
        SCOPED_TRACE(name);
        Load(WriteSaved(NearlyWonGame()));
        Fake.Shown.clear();
        ClickHole(4, 4);
        dialog->open(); // modal, without a loop of its own
        ASSERT_EQ(QApplication::activeModalWidget(), dialog);
        ClickHole(3, 5); // the win, as a computer's second click would come
        ASSERT_EQ(Winner(), 1);
        for (int i = 0; i < 3; ++i)
            Form->Timer1Timer();
        EXPECT_TRUE(Fake.Texts(QStringLiteral("announce")).empty());
        dialog->reject();
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        for (int i = 0; i < 3; ++i)
            Form->Timer1Timer();
        EXPECT_EQ(Fake.Texts(QStringLiteral("announce")),
                  std::vector<QString>{QStringLiteral("Hráč č. 1  zvítězil!")});
    }
}

TEST_F(TUiTest, ALoadedComputerSeatToMoveStartsItsTurn) {
    TSavedGame g = NearlyWonGame(TControl::Medium);
    g.CurrentSeat = 4;
    Load(WriteSaved(g));
    ExpectCommands(*Form, {"computer to move", true, false, false, false, false, false});
}

// Guards against a loaded game of three playing its stored high seats at medium: they keep
// high strength, nothing is told, and the window's computer plays the decisions of the plain
// reference's look-ahead.
TEST_F(TUiTest, HighSeatsOfALoadedGameOfThreePlayTheLookAhead) {
    Window().Rychlost4()->trigger();
    TSavedGame g = StartPosition({1, 3, 5});
    g.Seats[1].ControlType = TControl::High;
    g.Seats[2].ControlType = TControl::High;
    g.CurrentSeat = 3; // both computers move before the person
    Randomize(77);
    const std::vector<testing::TDecision> expected = testing::LiteralDecisions(g, 2);
    ASSERT_EQ(expected.size(), 2u);
    const std::string path = WriteSaved(g, "three.sav");
    Randomize(77);
    Load(path);
    ASSERT_NE(Form->Game(), nullptr);
    for (int i = 0; i < 1000 && !(Form->Game()->HistoryCount() == 2 && Form->Game()->IsHumanTurn());
         ++i)
        QTest::qWait(10);
    EXPECT_TRUE(Fake.Texts(QStringLiteral("information")).empty());
    EXPECT_EQ(Form->Game()->Seat(3)->ControlType, TControl::High);
    EXPECT_EQ(Form->Game()->Seat(5)->ControlType, TControl::High);
    const TMoves played = Form->Game()->HistoryCopy();
    ASSERT_EQ(played.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TMove& m = played.Items(i);
        const testing::TDecision& want = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ((testing::TDecision{m.From->X, m.From->Y, m.To->X, m.To->Y, want[4]}), want)
            << "decision " << i;
    }
}

// A six-seat file could give high strength, whose look-ahead would think for hours: its seats
// play at medium, told once for the game however many there are.
TEST_F(TUiTest, HighStrengthInALoadedSixSeatGameIsToldOnceAndPlaysMedium) {
    TSavedGame g = StartPosition({1, 2, 3, 4, 5, 6});
    for (const std::size_t i : {1u, 2u, 4u})
        g.Seats[i].ControlType = TControl::High;
    Load(WriteSaved(g, "six.sav"));
    ASSERT_NE(Form->Game(), nullptr);
    EXPECT_EQ(Fake.Texts(QStringLiteral("information")),
              std::vector<QString>{TMainForm::HighStrengthTooSlowNotice(6)});
    EXPECT_TRUE(TMainForm::HighStrengthTooSlowNotice(6).startsWith(
        QStringLiteral("Ve hře 6 hráčů by počítač s vysokou obtížností přemýšlel")));
    for (const int32_t seat : {2, 3, 5})
        EXPECT_EQ(Form->Game()->Seat(seat)->ControlType, TControl::Medium) << seat;
}

TEST_F(TUiTest, AFailedLoadKeepsTheRunningGame) {
    StartNewGame(2);
    ClickHole(1, -5);
    ClickHole(2, -4);
    const TGame* game = Form->Game();
    const TBoardIntf* view = Form->View();
    const std::string path = Folder.File(QStringLiteral("bad.sav")).toStdString();
    std::ofstream(path, std::ios::binary) << "not a game";
    Fake.Shown.clear();
    Load(path);
    EXPECT_EQ(Form->Game(), game);
    EXPECT_EQ(Form->View(), view);
    const std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Hru nelze nahrát:\n")))
        << errors[0].toStdString();
    EXPECT_GT(errors[0].size(), QStringLiteral("Hru nelze nahrát:\n").size());
    // The game goes on: seat 4 moves.
    ClickHole(-1, 5);
    ClickHole(-2, 4);
    EXPECT_EQ(Form->Game()->CurrentSeat(), 1);

    // Cancelling the open dialog keeps it as well.
    Form->HraNahratClick();
    EXPECT_EQ(Form->Game(), game);
}

// A program folder whose graphics lack high4.bmp.
void WithoutHigh4(TProgramFolder& folder) {
    const QString graphics = folder.File(QStringLiteral("graphics"));
    QFile::remove(graphics);
    QDir().mkpath(graphics);
    for (const QString& name :
         QDir(QStringLiteral(ORVANTA_TEST_BIN_DIR "/graphics")).entryList(QDir::Files))
        if (name != QStringLiteral("high4.bmp"))
            QFile::copy(QStringLiteral(ORVANTA_TEST_BIN_DIR "/graphics/") + name,
                        graphics + QLatin1Char('/') + name);
}

// The built pictures again in place of WithoutHigh4's copy.
void WithAllPictures(TProgramFolder& folder) {
    const QString graphics = folder.File(QStringLiteral("graphics"));
    QDir(graphics).removeRecursively();
    QFile::link(QStringLiteral(ORVANTA_TEST_BIN_DIR "/graphics"), graphics);
}

// The system's error texts follow the process's locale (English under C); the window shows
// Czech ones.
TEST_F(TUiTest, FileErrorsOfLoadAndSaveAreShownInCzech) {
    const QString missing = Folder.File(QStringLiteral("save/missing.sav"));
    Load(missing.toStdString());
    StartNewGame(2);
    const QString noFolder = Folder.File(QStringLiteral("save/no/such/folder.sav"));
    Fake.Files = {noFolder};
    Form->HraUlozitClick();
    EXPECT_EQ(
        Fake.Texts(QStringLiteral("error")),
        (std::vector<QString>{
            QStringLiteral("Hru nelze nahrát:\n%1: Soubor nebo složka neexistuje").arg(missing),
            QStringLiteral("Hru nelze uložit:\n%1: Soubor nebo složka neexistuje").arg(noFolder)}));
}

TEST_F(TUiTest, AMissingPictureNamesTheFileAndKeepsTheGame) {
    TProgramFolder broken;
    WithoutHigh4(broken);
    Form.reset();
    MakeWindow(broken.Path());

    // With no game the window holds no view afterwards.
    StartNewGame(2);
    EXPECT_EQ(Form->View(), nullptr);
    EXPECT_EQ(Form->Game(), nullptr);
    std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("high4.bmp"))) << errors[0].toStdString();
    Form->Timer1Timer();
    Form->Image1MouseDown(285, 261);
    // New game can be tried again once the pictures are back.
    WithAllPictures(broken);
    StartNewGame(2);
    EXPECT_NE(Form->View(), nullptr);

    // A running game (loaded before the picture went missing) keeps playing.
    Form.reset();
    MakeWindow(Folder.Path());
    StartNewGame(2);
    const TGame* game = Form->Game();
    WithoutHigh4(Folder);
    Fake.Shown.clear();
    StartNewGame(3);
    EXPECT_EQ(Form->Game(), game);
    ASSERT_EQ(Fake.Texts(QStringLiteral("error")).size(), 1u);
    ClickHole(1, -5);
    ClickHole(2, -4);
    EXPECT_EQ(Form->Game()->CurrentSeat(), 4);
}

TEST_F(TUiTest, AReplayThatCannotMakeItsViewKeepsTheWonGame) {
    Load(WriteSaved(NearlyWonGame()));
    ClickHole(4, 4);
    ClickHole(3, 5);
    ASSERT_EQ(Winner(), 1);
    const TGame* won = Form->Game();
    WithoutHigh4(Folder);
    Form->HraPrehratClick();
    EXPECT_EQ(Window().ReplayForm(), nullptr);
    EXPECT_FALSE(Form->ReplayRunning());
    EXPECT_EQ(Form->Game(), won);
    EXPECT_NE(Form->View(), nullptr);
    EXPECT_EQ(Form->HelpContext(), 4);
    EXPECT_TRUE(Window().HraPrehrat()->isEnabled());
    EXPECT_EQ(Fake.Texts(QStringLiteral("error")).size(), 1u);
    Form->Timer1Timer(); // the fireworks go on
}

TEST_F(TUiTest, TheFastestSpeedReachesTheRunningAndLaterGames) {
    StartNewGame(2);
    EXPECT_EQ(Form->Game()->ComputerDelay(), 700);
    Window().Rychlost4()->trigger();
    EXPECT_TRUE(Window().Rychlost4()->isChecked());
    EXPECT_FALSE(Window().Rychlost2()->isChecked());
    EXPECT_EQ(Form->Game()->ComputerDelay(), 30);
    StartNewGame(2);
    EXPECT_EQ(Form->Game()->ComputerDelay(), 30);
}

TEST_F(TUiTest, F1OpensTheTopicOfTheWindowsHelpContext) {
    auto pressF1 = [](QWidget* w) {
        auto* key = w->findChild<QShortcut*>(QStringLiteral("HelpKey"));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->key(), QKeySequence(Qt::Key_F1));
        emit key->activated();
    };
    pressF1(Form.get());
    ASSERT_NE(CurrentHelpViewer(), nullptr);
    EXPECT_EQ(CurrentHelpViewer()->CurrentAnchor(), QStringLiteral("kontext3"));
    pressF1(NewGame.get());
    EXPECT_EQ(CurrentHelpViewer()->CurrentAnchor(), QStringLiteral("kontext3"));
    StartNewGame(2);
    pressF1(Form.get());
    THelpViewer* viewer = CurrentHelpViewer();
    EXPECT_EQ(viewer->CurrentAnchor(), QStringLiteral("kontext4"));
    // One topic at a time, with a way to the contents and on to other topics.
    const QString page = viewer->Browser()->toPlainText();
    EXPECT_TRUE(page.contains(QStringLiteral("Jak se táhne")));
    EXPECT_FALSE(page.contains(QStringLiteral("Počítač hraje ve dvou obtížnostech")));
    emit viewer->Browser()->anchorClicked(QUrl(QStringLiteral("#kontext8")));
    EXPECT_EQ(viewer->CurrentAnchor(), QStringLiteral("kontext8"));
    Form->NapovedaObsahClick();
    EXPECT_EQ(viewer->CurrentAnchor(), QStringLiteral("obsah"));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains(QStringLiteral("Pravidla hry")));
    EXPECT_TRUE(Fake.Texts(QStringLiteral("error")).empty());
}

TEST_F(TUiTest, AMissingHelpFileGivesOneMessageAndNoViewer) {
    CloseHelp();
    QFile::remove(Folder.File(QStringLiteral("help/orvhelp.hlp")));
    const bool viewerShownBefore =
        CurrentHelpViewer() != nullptr && CurrentHelpViewer()->isVisible();
    Form->NapovedaObsahClick();
    const std::vector<QString> errors = Fake.Texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("orvhelp.hlp")));
    EXPECT_FALSE(viewerShownBefore);
    EXPECT_TRUE(CurrentHelpViewer() == nullptr || !CurrentHelpViewer()->isVisible());
}

TEST_F(TUiTest, AboutIsAFreshBoxEveryTimeAndEnterClosesIt) {
    std::vector<const QDialog*> boxes;
    Fake.OnExec = [&](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("AboutForm"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("O programu"));
        const TAboutFormProbe box(static_cast<const TAboutForm&>(d));
        EXPECT_EQ(box.ProductName()->text(), QStringLiteral("Orvanta"));
        EXPECT_EQ(box.Version()->text(), QStringLiteral("Verze 1.0"));
        EXPECT_EQ(box.OKButton()->text(), QStringLiteral("OK"));
        boxes.push_back(&d);
        d.show();
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    };
    Form->NapovedaOProgramuClick();
    Form->NapovedaOProgramuClick();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Form->findChild<QDialog*>(QStringLiteral("AboutForm")), nullptr);
}

// Guards against a window placed with its title bar and menu off the screen (a scale factor
// of 2 on a 1280 x 1024 screen put the main window at y = -30).
TEST(Placement, AFrameIsMovedIntoTheAreaAndOneThatDoesNotFitGoesToItsTopLeft) {
    const QRect area(0, 20, 1280, 1004);
    struct Case {
        const char* what;
        QRect frame;
        QPoint corner;
    };
    const Case cases[] = {
        {"inside", {100, 200, 573, 582}, {100, 200}},
        {"out on the left", {-90, 200, 240, 582}, {0, 200}},
        {"out below and right", {900, 700, 573, 582}, {707, 442}},
        {"too high", {68, -30, 1144, 1143}, {0, 20}},
        {"too wide", {-10, 100, 1300, 400}, {0, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitInto(c.frame, area), c.corner) << c.what;
}

// Guards against a notice that keeps an old year: it carries the year of the release that the
// metainfo announces.
TEST_F(TUiTest, TheAboutNoticeCarriesTheReleaseYear) {
    QFile metainfo(QStringLiteral(ORVANTA_TEST_SOURCE_DIR "/packaging/orvanta.metainfo.xml.in"));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch release =
        QRegularExpression(QStringLiteral("<release [^>]*date=\"(\\d{4})-"))
            .match(QString::fromUtf8(metainfo.readAll()));
    ASSERT_TRUE(release.hasMatch());
    const TAboutForm about;
    const TAboutFormProbe box(about);
    EXPECT_TRUE(box.Copyright()->text().startsWith(QStringLiteral("© ") + release.captured(1) +
                                                   QLatin1Char(' ')))
        << box.Copyright()->text().toStdString();
}

TEST_F(TUiTest, TheAboutNoteIsTwoFittingLinesInADoubleBevel) {
    TAboutForm about;
    const TAboutFormProbe box(about);
    const QStringList lines = box.Comments()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    const QFontMetrics metrics(box.Comments()->font());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), box.Comments()->width()) << line.toStdString();
    EXPECT_LE(2 * metrics.lineSpacing(), box.Comments()->height() + metrics.leading());

    // Outer bevel lowered (dark top-left, light bottom-right), inner raised (the reverse).
    const QImage shot = about.grab().toImage();
    const QRect panel = box.Panel1()->geometry();
    const auto grey = [&](int x, int y) { return qGray(shot.pixel(x, y)); };
    const int mx = panel.center().x();
    const int my = panel.center().y();
    EXPECT_LT(grey(mx, panel.top()), grey(mx, panel.top() + 1)) << "top";
    EXPECT_LT(grey(panel.left(), my), grey(panel.left() + 1, my)) << "left";
    EXPECT_GT(grey(mx, panel.bottom()), grey(mx, panel.bottom() - 1)) << "bottom";
    EXPECT_GT(grey(panel.right(), my), grey(panel.right() - 1, my)) << "right";
}

} // namespace
} // namespace orv::test
