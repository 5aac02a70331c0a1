#include "ui/shared/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <sys/mman.h>

namespace orv {

namespace {

class TKeyboardKeeper final : public QObject {
public:
    explicit TKeyboardKeeper(QWidget& dialog) : QObject(&dialog), Dialog_(dialog) {
        setObjectName(QStringLiteral("KeyboardKeeper"));
        dialog.installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this,
                [this](QWindow* window) { FocusMoved(window); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &Dialog_ && event->type() == QEvent::Show)
            Claim();
        return false;
    }

private:
    void FocusMoved(QWindow* window) {
        // Null: another program has the focus, which is the person's choice.
        if (window == nullptr || !Dialog_.isVisible() ||
            QApplication::activeModalWidget() != &Dialog_ || Owns(window))
            return;
        Claim();
    }

    bool Owns(const QWindow* window) const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != window)
                continue;
            for (const QWidget* w = top; w != nullptr; w = w->parentWidget())
                if (w == &Dialog_)
                    return true;
            return false;
        }
        return true; // no window of ours
    }

    // Later, once the window system has mapped the dialog.
    void Claim() {
        QTimer::singleShot(0, &Dialog_, [dialog = &Dialog_] {
            if (!dialog->isVisible())
                return;
            dialog->raise();
            dialog->activateWindow();
        });
    }

    QWidget& Dialog_;
};

class TQtDialogs final : public IDialogs {
public:
    bool Question(QWidget* owner, const QString& text) override {
        const std::unique_ptr<QMessageBox> box = MakeQuestionBox(owner, text);
        box->exec();
        return box->clickedButton() == box->button(QMessageBox::Yes);
    }

    TAnswer Ask(QWidget* owner, const QString& text) override {
        const std::unique_ptr<QMessageBox> box = MakeQuestionBox(owner, text, true);
        box->exec();
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            return TAnswer::Yes;
        if (box->clickedButton() == box->button(QMessageBox::No))
            return TAnswer::No;
        return TAnswer::Unanswered;
    }

    void Message(QWidget* owner, TMessageKind kind, const QString& text) override {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, kind, text);
        box->exec();
    }

    void Announce(QWidget* owner, const QString& text) override {
        // The box frees itself when closed. Modal like every box, so that the keys go to it,
        // but the caller's timer and drawing go on.
        QMessageBox* box = MakeMessageBox(owner, TMessageKind::Information, text).release();
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    }

    QString ChooseFile(QFileDialog& dialog) override {
        HoldKeyboardWhileShown(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    int Exec(QDialog& dialog) override {
        HoldKeyboardWhileShown(dialog);
        return dialog.exec();
    }
};

// A word wider than a row of the box, a path above all, may break after each slash and
// within long runs between them: a zero-width space marks where.
QString Breakable(const QString& word) {
    QString out;
    int run = 0;
    for (const QChar c : word) {
        out += c;
        ++run;
        if (c == QLatin1Char('/') || run >= 16) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

// A box wraps its text at about half the screen's width (at most 500 pixels, as Qt's box
// does); a line longer than six such rows, a long path above all, is shortened in the middle,
// so that the box and its buttons stay on the screen and the line keeps its start and its end.
QString FitToScreen(const QString& text, const QWidget& box) {
    const QScreen* screen =
        box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    const int row = screen != nullptr ? qMin(screen->availableGeometry().width() / 2, 500) : 500;
    const QFontMetrics metrics(box.font());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (metrics.horizontalAdvance(line) <= row)
            continue;
        if (metrics.horizontalAdvance(line) > 6 * row)
            line = metrics.elidedText(line, Qt::ElideMiddle, 6 * row);
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words)
            if (metrics.horizontalAdvance(word) > row)
                word = Breakable(word);
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

// A question that only its buttons answer: Escape and a close request (the title bar's button,
// the window manager's Alt+F4) leave it open. Qt would otherwise pick Ne as the escape button.
class TMustAnswerBox final : public QMessageBox {
public:
    explicit TMustAnswerBox(QWidget* owner) : QMessageBox(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (clickedButton() == nullptr) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

TQtDialogs RealDialogs;
IDialogs* Current = &RealDialogs;

} // namespace

namespace {

constexpr std::size_t ReserveBytes = std::size_t{8} << 20;
void* Reserve = nullptr;

} // namespace

void KeepMemoryReserve() noexcept {
    if (Reserve != nullptr)
        return;
    void* p =
        mmap(nullptr, ReserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    Reserve = p == MAP_FAILED ? nullptr : p;
}

void FreeMemoryReserve() noexcept {
    if (Reserve == nullptr)
        return;
    munmap(Reserve, ReserveBytes);
    Reserve = nullptr;
}

IDialogs& Dialogs() {
    return *Current;
}

IDialogs& QtDialogs() {
    return RealDialogs;
}

TScopedDialogs::TScopedDialogs(IDialogs& dialogs) : Previous_(Current) {
    Current = &dialogs;
}

TScopedDialogs::~TScopedDialogs() {
    Current = Previous_;
}

void HoldKeyboardWhileShown(QWidget& dialog) {
    // By name: the keeper has no meta-object of its own for findChild to tell it by.
    if (dialog.findChild<QObject*>(QStringLiteral("KeyboardKeeper"), Qt::FindDirectChildrenOnly) ==
        nullptr)
        new TKeyboardKeeper(dialog); // owned by the dialog
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, TMessageKind kind,
                                            const QString& text) {
    auto box = std::make_unique<QMessageBox>(owner);
    HoldKeyboardWhileShown(*box);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setWindowTitle(QStringLiteral("Orvanta"));
    box->setIcon(kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information);
    box->setText(FitToScreen(text, *box));
    box->setStandardButtons(QMessageBox::Ok);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("&OK"));
    return box;
}

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* owner, const QString& text, bool mustAnswer) {
    std::unique_ptr<QMessageBox> box =
        mustAnswer ? std::make_unique<TMustAnswerBox>(owner) : std::make_unique<QMessageBox>(owner);
    HoldKeyboardWhileShown(*box);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setWindowTitle(QStringLiteral("Orvanta"));
    box->setIcon(QMessageBox::Question);
    box->setText(FitToScreen(text, *box));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("&Ano"));
    box->button(QMessageBox::No)->setText(QStringLiteral("&Ne"));
    box->setEscapeButton(QMessageBox::No); // the box that must be answered ignores it
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

} // namespace orv
