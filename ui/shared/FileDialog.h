#pragma once
// The open and save dialogs of saved games: Qt's own dialog (translated into Czech), which
// describes files by their names alone, is sized so that its texts fit, and leaves nothing of
// itself on screen once closed.
//
// Window thread only.

#include <QFileIconProvider>
#include <QIdentityProxyModel>

class QFileDialog;

namespace orv {

// Icons and type texts from a file's name and kind only. The stock provider reads a file's
// first bytes to guess its type, which blocks on files such as /proc/kmsg.
class TFileNameIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// The sizes and modification times of the dialog's list in Czech: Qt's file model writes them
// in the system's locale, which may be anything (C included), while the rest is Czech.
class TCzechFileDetails final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
};

// Names the dialog, sets the ".sav" filter and suffix, the name-only descriptions, its size,
// and hides the name's suggestion list whenever the dialog closes.
void SetUpGameFileDialog(QFileDialog& dialog, const char* name);

// A fresh dialog in place of `old`, to be shown now: the same parent, name, title, modes, size,
// folder history and folder (`fallbackDir` when that folder is gone). `old` is deleted later.
// Qt's file model keeps what it once read of the folders: a listing of the working folder taken
// before the save folder was made below it drops the save folder from the model for good (the
// list then shows the top level, "/"), and a folder removed and made again stays listed as it
// was. A fresh model reads the folders as they are when the dialog opens.
QFileDialog* RenewGameFileDialog(QFileDialog& old, const QString& fallbackDir);

} // namespace orv
