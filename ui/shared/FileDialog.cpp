#include "ui/shared/FileDialog.h"

#include "game/Texts.h"
#include "ui/shared/Placement.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace orv {

namespace {

// Gives the side panel the width of its widest entry and lets the size, type and date columns
// take the width of their contents.
void FitTexts(QFileDialog& dialog) {
    if (auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
        int widest = 0;
        for (int row = 0; row < sidebar->model()->rowCount(); ++row)
            widest = std::max(widest,
                              sidebar->sizeHintForIndex(sidebar->model()->index(row, 0)).width());
        const int wanted = widest + 2 * sidebar->frameWidth() + 8;
        if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"))) {
            const QList<int> sizes = splitter->sizes();
            if (sizes.size() == 2 && sizes[0] < wanted) {
                const int total = sizes[0] + sizes[1];
                splitter->setSizes({wanted, std::max(0, total - wanted)});
            }
        }
    }
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->setStretchLastSection(false);
    }
}

// Fits the texts at every showing, once the panel and the list have their sizes.
class TFitOnShow final : public QObject {
public:
    explicit TFitOnShow(QFileDialog& dialog) : QObject(&dialog), Dialog_(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &Dialog_ && event->type() == QEvent::Show)
            FitTexts(Dialog_);
        return false;
    }

private:
    QFileDialog& Dialog_;
};

} // namespace

QIcon TFileNameIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString TFileNameIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot())
        return QStringLiteral("Disk");
    if (info.isDir())
        return QString::fromUtf8(Texts::FolderKind);
    if (info.suffix().compare(QStringLiteral("sav"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(Texts::SavedGameKind);
    // By the name's extension only; never by the contents.
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    if (mime.isValid() && !mime.isDefault())
        return mime.comment();
    return QStringLiteral("Soubor");
}

QVariant TCzechFileDetails::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    switch (index.column()) {
    case 1: // folders have no size shown
        if (files->isDir(source))
            break;
        // Qt's Czech "bytes" takes no plural ("196 bajty"): bytes as "B", larger sizes in SI
        // units, as Czech file managers write them.
        if (files->size(source) < 1000)
            return czech.toString(files->size(source)) + QStringLiteral(" B");
        return czech.formattedDataSize(files->size(source), 1, QLocale::DataSizeSIFormat);
    case 3:
        return czech.toString(files->lastModified(source), QLocale::ShortFormat);
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}

void SetUpGameFileDialog(QFileDialog& dialog, const char* name) {
    static TFileNameIconProvider provider; // outlives every dialog and its model's worker
    dialog.setObjectName(QLatin1String(name));
    dialog.setOption(QFileDialog::DontUseNativeDialog); // ours is translated into Czech
    dialog.setIconProvider(&provider);
    dialog.setProxyModel(new TCzechFileDetails(&dialog)); // the dialog owns it
    dialog.setDefaultSuffix(QStringLiteral("sav"));
    dialog.setNameFilter(QString::fromUtf8(Texts::SavedGamesFilter));
    dialog.setSizeGripEnabled(true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(760, 460);
    KeepCentredOnDesktop(dialog);
    // The list of suggestions for the typed name is a window of its own: it must not outlive
    // the dialog's closing, where it would stay over the board and take the next click.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog] {
        for (QCompleter* completer : dialog.findChildren<QCompleter*>())
            if (completer->popup() != nullptr)
                completer->popup()->hide();
    });
    new TFitOnShow(dialog); // owned by the dialog
}

QFileDialog* RenewGameFileDialog(QFileDialog& old, const QString& fallbackDir) {
    const QString folder = old.directory().exists() ? old.directory().absolutePath() : fallbackDir;
    // Made in its folder, so that its model never reads the working folder.
    auto* fresh = new QFileDialog(old.parentWidget(), old.windowTitle(), folder); // parent owns
    SetUpGameFileDialog(*fresh, old.objectName().toLatin1().constData());
    fresh->setAcceptMode(old.acceptMode());
    fresh->setFileMode(old.fileMode());
    fresh->setOptions(old.options());
    fresh->setHistory(old.history());
    fresh->resize(old.size());
    // The name goes with the task: only the dialog in use carries it.
    old.setObjectName(QString());
    old.deleteLater();
    return fresh;
}

} // namespace orv
