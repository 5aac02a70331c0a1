#pragma once
// The help viewer: a window with a text browser showing the help file, an HTML document in
// which every topic starts at the anchor "kontextN" (N its help context number) and the
// contents at the anchor "obsah".
//
// Window thread only. One viewer at a time; it is created on first use.

#include <QString>
#include <QWidget>

#include <functional>

class QTextBrowser;

namespace orv {

class THelpViewer : public QWidget {
public:
    explicit THelpViewer(QWidget* parent = nullptr);
    // Its width where there is room; beside the main window it may be narrower, down to an
    // outer width of NarrowestBeside.
    static constexpr int Width = 560;
    static constexpr int NarrowestBeside = 400;

    // Shows the topic of `context` from the help file's text `html`, or the contents for 0
    // or an unknown topic.
    void ShowTopic(const QString& html, int context);
    // Shows the topic that starts at `anchor` ("obsah" for the contents).
    void ShowAnchor(const QString& anchor);
    // The anchor on show: "obsah" or "kontextN".
    QString CurrentAnchor() const { return CurrentAnchor_; }
    QTextBrowser* Browser() const { return Browser_; }

private:
    QTextBrowser* Browser_;
    QString CurrentAnchor_;
    QString LoadedHtml_; // the whole file
};

// The help file of the program ("<folder of the executable>/help/orvhelp.hlp") and the window
// that owns the viewer (the main window; a modal dialog owns it while it is open).
void SetHelpFile(const QString& path, QWidget* home);
QString HelpFile();

// Opens the contents, or the topic of a help context, in the viewer. A missing or unreadable
// help file is reported in a message box and nothing else happens. `from` is the window that
// asked: a modal dialog keeps the viewer usable by owning it.
void ShowHelpContents(QWidget* from);
void ShowHelpContext(int context, QWidget* from);

// The viewer, once one has been opened (closing only hides it).
THelpViewer* CurrentHelpViewer();
void CloseHelp();

// Makes F1 in `window` open the topic whose context `context` returns at that moment.
void BindHelpKey(QWidget* window, std::function<int()> context);

} // namespace orv
