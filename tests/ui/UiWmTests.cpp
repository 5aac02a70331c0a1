// The windows under a real window manager (openbox on a private X server, started by
// tests/ui/wm/run-under-openbox.sh): the outer frames of the main window, the dialogs and the
// replay window as the X server reports them, the keyboard after a dialog, and what a closed
// file dialog leaves on screen. Every wait is for a condition, with a generous time limit.

#include "tests/ui/UiFixture.h"

#include "ui/shared/Help.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmCourse.h"
#include "ui/windows/frmReplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <functional>

namespace orv::test {
namespace {

constexpr int Patience = 30000; // ms; a loaded two-core machine can be slow

// Runs an X tool to its end while this program goes on handling its events.
QString RunX(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(Patience))
        return {};
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && clock.elapsed() < Patience) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(10);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool WaitFor(const std::function<bool()>& condition, int ms = Patience) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

int Field(const QString& text, const QString& label) {
    const QRegularExpression re(QRegularExpression::escape(label) +
                                QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The outer frame of a window as the X server and the window manager report it; empty until
// the manager has framed the window.
QRect XFrame(const QWidget& w) {
    const QString id = QString::number(w.winId());
    const QString info = RunX(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const QString extents = RunX(QStringLiteral("xprop"),
                                 {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (!m.hasMatch() || info.isEmpty())
        return {};
    const int left = m.captured(1).toInt(), right = m.captured(2).toInt();
    const int top = m.captured(3).toInt(), bottom = m.captured(4).toInt();
    return {Field(info, QStringLiteral("Absolute upper-left X")) - left,
            Field(info, QStringLiteral("Absolute upper-left Y")) - top,
            Field(info, QStringLiteral("Width")) + left + right,
            Field(info, QStringLiteral("Height")) + top + bottom};
}

QRect XScreen() {
    const QString info = RunX(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    return {0, 0, Field(info, QStringLiteral("Width")), Field(info, QStringLiteral("Height"))};
}

// Centred within a pixel (odd leftovers are split downwards); a frame larger than the screen
// stands at its top-left, its title bar and menu within reach.
bool Centred(const QRect& frame, const QRect& screen) {
    if (frame.isEmpty())
        return false;
    if (frame.width() > screen.width() || frame.height() > screen.height())
        return frame.topLeft() == screen.topLeft();
    return std::abs(frame.left() + frame.width() / 2 - screen.width() / 2) <= 1 &&
           std::abs(frame.top() + frame.height() / 2 - screen.height() / 2) <= 1;
}

WId FocusedWindow() {
    return RunX(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})
        .trimmed()
        .toULongLong();
}

void XKey(const char* key) {
    RunX(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(key)});
}

void XDo(const QString& command, const QWidget& w, const QStringList& args = {}) {
    RunX(QStringLiteral("xdotool"), QStringList{command, QString::number(w.winId())} + args);
}

bool Mapped(const QWidget& w) {
    return RunX(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w.winId())})
        .contains(QStringLiteral("IsViewable"));
}

// Whether `w`'s frame stands elsewhere than `frame` once `ms` have passed (for a placement
// that must not come).
bool FrameLeaves(const QWidget& w, const QRect& frame, int ms = 1500) {
    WaitFor([] { return false; }, ms);
    return XFrame(w) != frame;
}

class TWmTest : public TUiTest {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        TUiTest::SetUp();
        Screen = XScreen();
        ASSERT_FALSE(Screen.isEmpty());
        ASSERT_TRUE(WaitFor([this] { return Centred(XFrame(*Form), Screen); }))
            << "main window frame " << Describe(XFrame(*Form));
    }

    static std::string Describe(const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    }

    // A modal showing through the real exec: `during` runs once the dialog is up.
    void ExecReally(const std::function<void(QDialog&)>& during) {
        Fake.OnExec = [during](QDialog& d) {
            QTimer::singleShot(0, &d, [&d, during] { during(d); });
            return d.exec();
        };
    }

    void ExpectDialogCentredThenClose(QDialog& d, std::vector<std::string>& seen) {
        const bool centred = WaitFor([&] { return d.isVisible() && Centred(XFrame(d), Screen); });
        if (!centred)
            seen.push_back(d.objectName().toStdString() + " at " + Describe(XFrame(d)));
        d.reject();
    }

    QRect Screen;
};

TEST_F(TWmTest, TheDialogsOpenCentredAndTheKeyboardComesBackToTheMainWindow) {
    std::vector<std::string> offCentre;
    ExecReally([&](QDialog& d) { ExpectDialogCentredThenClose(d, offCentre); });
    ASSERT_TRUE(WaitFor([this] { return FocusedWindow() == Form->winId(); }));

    Form->NapovedaOProgramuClick(); // About
    ASSERT_TRUE(WaitFor([this] { return FocusedWindow() == Form->winId(); }))
        << "the keyboard after About";
    // F2 typed on the keyboard reaches the main window: the new-game dialog opens.
    XKey("F2");
    ASSERT_TRUE(WaitFor([this] {
        return !Fake.Texts(QStringLiteral("exec")).empty() &&
               Fake.Texts(QStringLiteral("exec")).back() == QStringLiteral("NewGameForm");
    }));
    ASSERT_TRUE(WaitFor([this] { return FocusedWindow() == Form->winId(); }))
        << "the keyboard after the new-game dialog";
    // The open dialog, through the real exec.
    QTimer::singleShot(0, Window().OpenDialog1(),
                       [&] { ExpectDialogCentredThenClose(*Window().OpenDialog1(), offCentre); });
    Window().OpenDialog1()->exec();
    ASSERT_TRUE(WaitFor([this] { return FocusedWindow() == Form->winId(); }))
        << "the keyboard after the open dialog";
    EXPECT_TRUE(offCentre.empty()) << offCentre.front();
}

// Guards against the name's suggestion list staying over the board after loading by a typed
// name, and taking the next click there.
TEST_F(TWmTest, ATypedNameLeavesNothingOfTheOpenDialogOnScreen) {
    const std::string path = WriteSaved(NearlyWonGame(), "save/nearly.sav");
    QFileDialog& dialog = *Window().OpenDialog1();
    QTimer::singleShot(0, &dialog, [&] {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == dialog.winId() && name->hasFocus(); }));
        RunX(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                         QStringLiteral("60"), QStringLiteral("nearl")});
        // The suggestion list opens under the name.
        WaitFor(
            [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->windowType() == Qt::Popup)
                        return true;
                return false;
            },
            5000);
        RunX(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("y")});
        XKey("Return");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    ASSERT_EQ(dialog.selectedFiles().value(0).toStdString(), path);
    Load(path);
    ASSERT_NE(Form->View(), nullptr);
    ASSERT_TRUE(WaitFor([this] { return FocusedWindow() == Form->winId(); }));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w != Form.get()) << w->metaObject()->className();

    // A real click on seat 1's piece on (4, 4) reaches the board and selects it.
    const QPoint hole =
        Window().Image1()->mapTo(Form.get(), QPoint(Form->View()->CentreX() + HoleGrid.PitchX * 4,
                                                    Form->View()->CentreY() + HoleGrid.PitchY * 4));
    RunX(QStringLiteral("xdotool"),
         {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(Form->winId()),
          QString::number(hole.x()), QString::number(hole.y()), QStringLiteral("click"),
          QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([this] { return Form->Game()->SelectedHole().has_value(); }, 10000))
        << "the click did not reach the board";
}

TEST_F(TWmTest, TheReplayWindowOpensFlushLeftThenKeepsThePersonsPlaceAndHeight) {
    Load(WriteSaved(NearlyWonGame()));
    ClickHole(4, 4);
    ClickHole(3, 5);
    ASSERT_NE(Winner(), 0);
    Form->HraPrehratClick();
    ASSERT_NE(Window().ReplayForm(), nullptr);
    TReplayForm& replay = *Window().ReplayForm();

    const auto flushLeft = [&](QRect& main, QRect& side) {
        main = XFrame(*Form);
        side = XFrame(replay);
        return !side.isEmpty() && side.right() + 1 == main.left() && side.top() == main.top() &&
               side.height() == main.height() && side.width() == TReplayForm::OuterWidth;
    };
    QRect main, side;
    EXPECT_TRUE(WaitFor([&] { return flushLeft(main, side); }))
        << "main " << Describe(main) << ", replay " << Describe(side);

    // Placed once: the height the person gives it and its place stay when the main window
    // moves (guards against its following every move and throwing that height away).
    XDo(QStringLiteral("windowsize"), replay, {QStringLiteral("200"), QStringLiteral("400")});
    ASSERT_TRUE(WaitFor([&] { return XFrame(replay).height() != side.height(); }));
    EXPECT_TRUE(WaitFor([&] { return replay.height() == 400; }, 5000)) << replay.height();
    side = XFrame(replay);
    XDo(QStringLiteral("windowmove"), *Form, {QStringLiteral("600"), QStringLiteral("150")});
    ASSERT_TRUE(WaitFor([&] { return XFrame(*Form).left() != main.left(); }));
    EXPECT_FALSE(FrameLeaves(replay, side)) << "now " << Describe(XFrame(replay));

    // Its outer width is held at 240 and its outer height has a floor of 360.
    RunX(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QString::number(replay.winId()),
                                     QStringLiteral("500"), QStringLiteral("100")});
    EXPECT_TRUE(WaitFor([&] {
        side = XFrame(replay);
        return side.width() == TReplayForm::OuterWidth &&
               side.height() == TReplayForm::MinimumOuterHeight;
    })) << "after shrinking: "
        << Describe(side);
}

TEST_F(TWmTest, TheCourseWindowOpensBesideTheMainWindowWithinTheScreen) {
    Load(WriteSaved(NearlyWonGame()));
    ClickHole(4, 4);
    ClickHole(5, 3); // a move, so that the command is offered; seat 4 then plays
    Form->HraPrubehClick();
    ASSERT_NE(Form->CourseForm(), nullptr);
    const TCourseForm& course = *Form->CourseForm();
    // Right of the main window by the outer frames where the screen has room, else left of
    // it, else at the screen's right edge; the top with the main window's, all of it on the
    // screen.
    const auto beside = [&](QRect& main, QRect& side) {
        main = XFrame(*Form);
        side = XFrame(course);
        if (side.isEmpty() || side.top() != main.top() || !Screen.contains(side))
            return false;
        if (main.right() + side.width() <= Screen.right())
            return side.left() == main.right() + 1;
        if (main.left() - side.width() >= Screen.left())
            return side.right() + 1 == main.left();
        return side.right() == Screen.right();
    };
    QRect main, side;
    EXPECT_TRUE(WaitFor([&] { return beside(main, side); }))
        << "main " << Describe(main) << ", course " << Describe(side) << ", screen "
        << Describe(Screen);
}

// The help beside the board, so that both can be read: to the right of the main window where
// there is room, over it (centred) where neither side has any.
TEST_F(TWmTest, TheHelpOpensBesideTheMainWindowWhereThereIsRoomElseOverIt) {
    ShowHelpContents(Form.get());
    ASSERT_NE(CurrentHelpViewer(), nullptr);
    THelpViewer& help = *CurrentHelpViewer();
    const QRect main = XFrame(*Form);
    const int room = std::max(main.left() - Screen.left(), Screen.right() - main.right());
    EXPECT_TRUE(WaitFor([&] {
        const QRect frame = XFrame(help);
        return room < THelpViewer::NarrowestBeside
                   ? Centred(frame, Screen)
                   : !frame.intersects(main) && frame.top() == main.top();
    })) << "main "
        << Describe(main) << ", help " << Describe(XFrame(help));
    CloseHelp();
    ASSERT_TRUE(WaitFor([&] { return !Mapped(help); }));

    // With the main window at the left edge there is room on its right.
    XDo(QStringLiteral("windowmove"), *Form, {QStringLiteral("0"), QStringLiteral("60")});
    ASSERT_TRUE(WaitFor([&] { return XFrame(*Form).left() < main.left() - 100; }));
    const QRect moved = XFrame(*Form);
    ShowHelpContents(Form.get());
    QRect frame;
    EXPECT_TRUE(WaitFor([&] {
        frame = XFrame(help);
        return frame.left() == moved.right() + 1 && frame.top() == moved.top();
    })) << "main "
        << Describe(moved) << ", help " << Describe(frame);
    EXPECT_FALSE(frame.intersects(moved));
    CloseHelp();
}

// Guards against the main window jumping back to the centre after minimise and restore: it is
// centred when it first appears (SetUp) and then stays where the person puts it.
TEST_F(TWmTest, TheMainWindowStaysWhereThePersonPutsItThroughMinimiseAndRestore) {
    const QRect centred = XFrame(*Form);
    XDo(QStringLiteral("windowmove"), *Form, {QStringLiteral("150"), QStringLiteral("120")});
    ASSERT_TRUE(WaitFor([&] { return XFrame(*Form) != centred; }));
    const QRect moved = XFrame(*Form);
    XDo(QStringLiteral("windowminimize"), *Form);
    ASSERT_TRUE(WaitFor([&] { return !Mapped(*Form); }));
    XDo(QStringLiteral("windowactivate"), *Form);
    ASSERT_TRUE(WaitFor([&] { return Mapped(*Form); }));
    EXPECT_FALSE(FrameLeaves(*Form, moved))
        << "moved to " << Describe(moved) << ", now " << Describe(XFrame(*Form));
}

// Waits for a message box on top to get the X focus, presses `key` on the X keyboard and waits
// for the box to close. What went wrong, or empty; a box that stays is closed here.
std::string PressOnTheBox(const char* key) {
    QPointer<QMessageBox> box;
    const bool focused = WaitFor(
        [&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible() && FocusedWindow() == box->winId();
        },
        5000);
    if (focused) {
        XKey(key);
        if (WaitFor([&] { return box == nullptr || !box->isVisible(); }, 5000))
            return {};
    }
    if (box != nullptr)
        box->done(QMessageBox::Cancel);
    return focused ? std::string("the box ignored ") + key : "the box never had the keyboard";
}

// Under any window manager (tests/ui/CMakeLists.txt runs these also under one that gives new
// windows no focus by itself).
class TWmKeyboardTest : public TWmTest {};

// Guards against message boxes that a person could close only with the mouse: with the help
// viewer open the winner message ignored Return in 2 tries of 7; over the open dialog about 100
// presses closed nothing. Each box here must answer the keyboard whatever window had it.
TEST_F(TWmKeyboardTest, EveryMessageBoxTakesTheKeyboardWhateverOtherWindowIsOpen) {
    Load(WriteSaved(NearlyWonGame()));
    ASSERT_NE(Form->Game(), nullptr);
    const TScopedDialogs real(QtDialogs());

    // The help viewer, then the winner message, which does not wait for its box.
    ShowHelpContents(Form.get());
    ASSERT_NE(CurrentHelpViewer(), nullptr);
    ASSERT_TRUE(WaitFor([] { return FocusedWindow() == CurrentHelpViewer()->winId(); }));
    ClickHole(4, 4);
    ClickHole(3, 5);
    ASSERT_EQ(Winner(), 1);
    WaitFor([this] { return !Form->WinnerAnnouncePending(); }, 2000); // the timer announces it
    EXPECT_EQ(PressOnTheBox("Return"), "") << "over the help viewer";
    CloseHelp();

    // The replay window, then a question, answered with Escape (No).
    Form->HraPrehratClick();
    ASSERT_NE(Window().ReplayForm(), nullptr);
    QWidget& replay = *Window().ReplayForm();
    replay.activateWindow(); // as a click on it would
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == replay.winId(); }));
    std::string outcome = "not shown";
    QTimer::singleShot(0, &replay, [&] { outcome = PressOnTheBox("Escape"); });
    EXPECT_FALSE(
        Dialogs().Question(Form.get(), QStringLiteral("Chcete ukončit přehrávání partie?")));
    EXPECT_EQ(outcome, "") << "over the replay window";
    Window().ReplayForm()->close();

    // A box over the open dialog and over the new-game dialog (a computer's report, say):
    // Return closes the box and leaves the dialog open.
    const std::vector<std::pair<QDialog*, std::function<void()>>> dialogs = {
        {Window().OpenDialog1(), [this] { Dialogs().ChooseFile(*Window().OpenDialog1()); }},
        {NewGame.get(), [this] { Dialogs().Exec(*NewGame); }},
    };
    for (const auto& [dialog, show] : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        outcome = "not shown";
        bool dialogStayed = false;
        QTimer::singleShot(0, dialog, [&, dialog = dialog] {
            if (!WaitFor([&] { return FocusedWindow() == dialog->winId(); }, 5000))
                ADD_FAILURE() << "the dialog never had the keyboard";
            QTimer::singleShot(0, dialog, [&] { outcome = PressOnTheBox("Return"); });
            Dialogs().Message(Form.get(), TMessageKind::Information, QStringLiteral("Zpráva"));
            dialogStayed = dialog->isVisible();
            dialog->reject();
        });
        show();
        EXPECT_EQ(outcome, "");
        EXPECT_TRUE(dialogStayed);
    }
}

// Guards against Escape at the save question ending the program and the game with it: under
// the window manager, Escape leaves the question open, and Alt+N answers it and lets the window
// close.
TEST_F(TWmKeyboardTest, TheSaveQuestionAtClosingAnswersOnlyItsButtons) {
    StartNewGame(2);
    const TScopedDialogs real(QtDialogs());
    bool stayedOpen = false;
    std::string answer = "not shown";
    QTimer::singleShot(0, Form.get(), [&] {
        QPointer<QMessageBox> box;
        if (!WaitFor(
                [&] {
                    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    return box != nullptr && box->isVisible() && FocusedWindow() == box->winId();
                },
                5000)) {
            answer = "the box never had the keyboard";
            if (box != nullptr)
                box->button(QMessageBox::No)->click();
            return;
        }
        XKey("Escape");
        stayedOpen = !WaitFor([&] { return box == nullptr || !box->isVisible(); }, 1000);
        answer = PressOnTheBox("alt+n");
    });
    Form->close();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(answer, "");
    EXPECT_FALSE(Form->isVisible());
}

} // namespace
} // namespace orv::test
