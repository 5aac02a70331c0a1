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

} // namespace orv
