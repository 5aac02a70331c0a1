#pragma once
// Every message box, file dialog and modal showing of the program goes through IDialogs, so that
// tests can answer them without a person. The default implementation shows the real thing.
//
// Window thread only.

#include <QString>

#include <memory>

class QDialog;
class QFileDialog;
class QMessageBox;
class QWidget;

namespace orv {

enum class TMessageKind { Information, Error };

// The answer to a question that only its two buttons answer. Unanswered only when the box was
// ended from outside (the program ends while it asks).
enum class TAnswer { Yes, No, Unanswered };

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // A question captioned "Orvanta" with the buttons "Ano" and "Ne"; true for "Ano".
    virtual bool Question(QWidget* owner, const QString& text) = 0;
    // A question with the buttons "Ano" and "Ne" that Escape and the box's own close button leave
    // open: a reflex key must not answer it (Ne would drop the game).
    virtual TAnswer Ask(QWidget* owner, const QString& text) = 0;
    // A notice captioned "Orvanta" with an "OK" button; returns when it has been closed.
    virtual void Message(QWidget* owner, TMessageKind kind, const QString& text) = 0;
    // A notice that does not wait: the caller's window goes on working while it is open.
    virtual void Announce(QWidget* owner, const QString& text) = 0;
    // Shows a file dialog; the chosen file, or an empty string when cancelled.
    virtual QString ChooseFile(QFileDialog& dialog) = 0;
    // Shows a dialog modally; its result code.
    virtual int Exec(QDialog& dialog) = 0;
};

// The current implementation (the real dialogs unless a test has replaced them).
IDialogs& Dialogs();
// The real dialogs, whatever is current.
IDialogs& QtDialogs();

// Makes `dialogs` the current implementation for its lifetime.
class TScopedDialogs {
public:
    explicit TScopedDialogs(IDialogs& dialogs);
    ~TScopedDialogs();
    TScopedDialogs(const TScopedDialogs&) = delete;
    TScopedDialogs& operator=(const TScopedDialogs&) = delete;

private:
    IDialogs* Previous_;
};

// While `dialog` is shown as the topmost modal window it holds the keyboard: it asks for the focus
// when it appears, and again whenever the focus goes to another window of the program, which it
// blocks and which would drop every key (a window manager may put the focus there, or leave it
// on the window that was active). Windows that the dialog owns (its popups, the help viewer
// opened from it) keep the focus they get. Installed once per dialog; every box, file dialog
// and dialog that the real implementation shows has it.
void HoldKeyboardWhileShown(QWidget& dialog);

// Address space held back from the start for the error box that says memory ran out: a box,
// its window and its icon need a few megabytes, which are not there at that moment otherwise
// (Qt then draws the box from images it could not make, and crashes). Whoever shows such a box
// frees the reserve just before and keeps it again afterwards; so does every error box, as the
// failure it tells may have had memory run out under another name. No memory of its own: only
// addresses. Window thread only.
void FreeMemoryReserve() noexcept;
void KeepMemoryReserve() noexcept;

// The boxes that the real implementation shows, built but not shown: caption "Orvanta", the
// kind's icon, Czech button texts with their access keys (tests check them). Escape and the close
// button answer a question Ne, unless `mustAnswer`: then they leave it open.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, TMessageKind kind, const QString& text);
std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* owner, const QString& text,
                                             bool mustAnswer = false);

} // namespace orv
