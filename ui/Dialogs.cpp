/*
 * Shows message boxes and runs dialogs through one replaceable object. Callers reach it by
 * Dialogs(), which returns whatever Current points at: the Qt implementation at first, or the one
 * that a living TScopedDialogs has put in its place. The box builders only build, so waiting and
 * non-waiting showings share the same box.
 */
#include "ui/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace orv {

namespace {

class TQtDialogs final : public IDialogs {
public:
    bool Question(QWidget* owner, const QString& text) override {
        const std::unique_ptr<QMessageBox> box = MakeQuestionBox(owner, text);
        box->exec();
        // Anything but the Yes button counts as no, closing the box with Escape included.
        return box->clickedButton() == box->button(QMessageBox::Yes);
    }

    void Message(QWidget* owner, TMessageKind kind, const QString& text) override {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, kind, text);
        box->exec();
    }

    // open() returns at once, so the box must outlive this call: release() takes it from the
    // unique_ptr, which would otherwise destroy it here.
    void Announce(QWidget* owner, const QString& text) override {
        // The box frees itself when closed.
        QMessageBox* box = MakeMessageBox(owner, TMessageKind::Information, text).release();
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }

    // Empty when the dialog was cancelled or nothing was selected; of several files the first is
    // returned.
    QString ChooseFile(QFileDialog& dialog) override {
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    int Exec(QDialog& dialog) override { return dialog.exec(); }
};

TQtDialogs RealDialogs;
// Not owned: an object given to TScopedDialogs must outlive that scope.
IDialogs* Current = &RealDialogs;

} // namespace

IDialogs& Dialogs() {
    return *Current;
}

// Scopes may nest but must end in reverse order: with A, then B, ending B brings A back and ending
// A the Qt dialogs.
TScopedDialogs::TScopedDialogs(IDialogs& dialogs) : Previous_(Current) {
    Current = &dialogs;
}

TScopedDialogs::~TScopedDialogs() {
    Current = Previous_;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, TMessageKind kind,
                                            const QString& text) {
    auto box = std::make_unique<QMessageBox>(owner);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setWindowTitle(QStringLiteral("Orvanta"));
    box->setIcon(kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    return box;
}

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* owner, const QString& text) {
    auto box = std::make_unique<QMessageBox>(owner);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setWindowTitle(QStringLiteral("Orvanta"));
    box->setIcon(QMessageBox::Question);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Set by hand, so the answers are Czech even when Qt's translation file is not installed.
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Ano"));
    box->button(QMessageBox::No)->setText(QStringLiteral("Ne"));
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

} // namespace orv
