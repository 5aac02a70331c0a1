#include "ui/shared/Help.h"

#include "diagnostics/PlainFile.h"
#include "game/Texts.h"
#include "ui/shared/Dialogs.h"
#include "ui/shared/Guard.h"
#include "ui/shared/Placement.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace orv {

namespace {

QString HelpPath;
QPointer<QWidget> Home;
QPointer<THelpViewer> Viewer;

// The file's text, or an empty string after telling the person why there is none. Only a
// plain file is opened: a FIFO in its place would make the window wait for good.
QString ReadHelpFile(QWidget* from) {
    QFile file(HelpPath);
    if (HelpPath.isEmpty() ||
        ProbeFile(QFile::encodeName(HelpPath).toStdString()) != TFileState::Plain ||
        !file.open(QIODevice::ReadOnly)) {
        Dialogs().Message(from, TMessageKind::Error,
                          QString::fromUtf8(Texts::HelpUnreadable).arg(HelpPath));
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Beside the main window, so that help and board can be read together: to its right, else to
// its left (where the replay window stands), with its top, narrowed to the room there down to
// a width that still reads well; over it, centred on the desktop, only where neither side has
// that much room.

void PlaceBeside(THelpViewer& viewer, const QWidget* main) {
    if (main == nullptr || !main->isVisible()) {
        CentreOnDesktop(viewer);
        return;
    }
    const QRect area = AvailableArea(*main);
    const QRect frame = OuterFrame(*main);
    const QMargins margins = FrameMargins(viewer);
    const int width = viewer.width() + margins.left() + margins.right();
    const int rightRoom = area.right() - frame.right();
    const int leftRoom = frame.left() - area.left();
    const bool right = rightRoom >= width || (leftRoom < width && rightRoom >= leftRoom);
    const int room = std::min(right ? rightRoom : leftRoom, width);
    if (room < THelpViewer::NarrowestBeside) {
        CentreOnDesktop(viewer);
        return;
    }
    viewer.resize(room - margins.left() - margins.right(), viewer.height());
    const QRect beside(QPoint(right ? frame.right() + 1 : frame.left() - room, frame.top()),
                       QSize(room, viewer.height() + margins.top() + margins.bottom()));
    PlaceFrame(viewer, FitInto(beside, area));
}

void Show(int context, QWidget* from) {
    const QString html = ReadHelpFile(from);
    if (html.isEmpty())
        return;
    // A modal dialog blocks every window but its own children, so while one is open it owns
    // the viewer; otherwise the main window does. Either way the viewer is a window of its own.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr)
        owner = Home ? Home.data() : (from != nullptr ? from->window() : nullptr);
    if (!Viewer)
        Viewer = new THelpViewer(owner);
    else if (Viewer->parentWidget() != owner)
        Viewer->setParent(owner, Qt::Window);
    // Placed at every opening (by its frame, as the program's other windows); while open it
    // stays where the person puts it.
    if (!Viewer->isVisible()) {
        Viewer->resize(THelpViewer::Width, Viewer->height());
        PlaceBeside(*Viewer, Home ? Home.data() : nullptr);
    }
    Viewer->ShowTopic(html, context);
    Viewer->show();
    Viewer->raise();
    Viewer->activateWindow();
}

} // namespace

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QString::fromUtf8(Texts::HelpTitle));
    resize(Width, 620);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Browser_ = new QTextBrowser(this);
    Browser_->setObjectName(QStringLiteral("HelpBrowser"));
    Browser_->document()->setDocumentMargin(12);
    // Links lead to other topics of the same file.
    Browser_->setOpenLinks(false);
    connect(Browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (!url.fragment().isEmpty())
            ShowAnchor(url.fragment());
    });
    layout->addWidget(Browser_);
    // Escape closes the viewer like any small tool window.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void THelpViewer::ShowTopic(const QString& html, int context) {
    LoadedHtml_ = html;
    const QString topic = QStringLiteral("kontext%1").arg(context);
    const bool known = context > 0 && html.contains(QStringLiteral("<a name=\"%1\"").arg(topic));
    ShowAnchor(known ? topic : QStringLiteral("obsah"));
}

void THelpViewer::ShowAnchor(const QString& anchor) {
    // One topic at a time: from its anchor to the rule that ends it.
    const QString& html = LoadedHtml_;
    qsizetype start = html.indexOf(QStringLiteral("<a name=\"%1\"").arg(anchor));
    if (start < 0)
        start = html.indexOf(QStringLiteral("<body>")) + 6;
    qsizetype end = html.indexOf(QStringLiteral("<hr>"), start);
    if (end < 0)
        end = html.indexOf(QStringLiteral("</body>"), start);
    if (end < 0)
        end = html.size();
    const qsizetype headEnd = html.indexOf(QStringLiteral("<body>"));
    const QString head = headEnd >= 0 ? html.left(headEnd) : QString();
    QString page = head + QStringLiteral("<body>");
    if (anchor != QStringLiteral("obsah"))
        page += QStringLiteral("<p><a href=\"#obsah\">Obsah</a></p>");
    page += html.mid(start, end - start) + QStringLiteral("</body></html>");
    Browser_->setHtml(page);
    CurrentAnchor_ = anchor;
}

void SetHelpFile(const QString& path, QWidget* home) {
    HelpPath = path;
    Home = home;
}

QString HelpFile() {
    return HelpPath;
}

void ShowHelpContents(QWidget* from) {
    Show(0, from);
}

void ShowHelpContext(int context, QWidget* from) {
    Show(context, from);
}

THelpViewer* CurrentHelpViewer() {
    return Viewer.data();
}

void CloseHelp() {
    if (Viewer)
        Viewer->close();
}

void BindHelpKey(QWidget* window, std::function<int()> context) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setObjectName(QStringLiteral("HelpKey"));
    QObject::connect(key, &QShortcut::activated, window,
                     GuardedSlot(window, [window, context = std::move(context)] {
                         ShowHelpContext(context(), window);
                     }));
}

} // namespace orv
