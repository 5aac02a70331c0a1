/*
 * Centres windows by their outer frame within the screen's available area. CentreOnDesktop does it
 * once; KeepCentredOnDesktop attaches an event filter that repeats it at later showings, and once
 * more if the real frame differs from the margins assumed. Until a window has a frame of its own,
 * FrameMargins borrows those of another visible window.
 */
#include "ui/Placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace orv {

namespace {

// A client area at 104,130 in a frame at 100,100 gives left 4 and top 30. Without a frame the two
// rectangles coincide and all four margins are 0.
QMargins OwnMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

class TDesktopCentring final : public QObject {
public:
    explicit TDesktopCentring(QWidget& window) : QObject(&window), Window_(window) {
        window.installEventFilter(this);
        Centre();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &Window_)
            return false;
        if (event->type() == QEvent::Show || event->type() == QEvent::Move ||
            event->type() == QEvent::Resize)
            fprintf(stderr, "DBG ev %d geo %d,%d %dx%d frame %d,%d %dx%d\n", event->type(),
                    Window_.x(), Window_.y(), Window_.width(), Window_.height(),
                    Window_.frameGeometry().x(), Window_.frameGeometry().y(),
                    Window_.frameGeometry().width(), Window_.frameGeometry().height());
        switch (event->type()) {
        case QEvent::Show:
            // The first showing keeps the position given before the native window existed:
            // only that one is taken as the frame's by every manager.
            if (Shown_)
                Centre();
            Shown_ = true;
            // A frame already known at showing leaves nothing to wait for; otherwise the first
            // move or resize that finds one settles it.
            Settled_ = HasFrame(Window_);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The manager's report arrives as a move of the client inside the new frame.
            if (!Settled_ && HasFrame(Window_)) {
                // Set before Centre(), whose own move can bring another Move event to this filter.
                Settled_ = true;
                if (OwnMargins(Window_) != CentredWith_)
                    Centre();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Centre() {
        // Kept to compare with the real frame later: if the borrowed margins were right, the
        // window is not moved again.
        CentredWith_ = FrameMargins(Window_);
        CentreOnDesktop(Window_);
    }

    QWidget& Window_;
    QMargins CentredWith_;
    bool Settled_ = false;
    bool Shown_ = false;
};

} // namespace

bool HasFrame(const QWidget& window) {
    return !OwnMargins(window).isNull();
}

QMargins FrameMargins(const QWidget& window) {
    if (HasFrame(window))
        return OwnMargins(window);
    // Popups, tool tips and frameless windows are passed over, as their margins say nothing of an
    // ordinary frame. With no match the margins are 0 and the client area alone is centred.
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && HasFrame(*other) &&
            !(other->windowFlags() & Qt::FramelessWindowHint) &&
            (other->windowType() == Qt::Window || other->windowType() == Qt::Dialog))
            return OwnMargins(*other);
    return {};
}

void CentreOnDesktop(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect desk = screen->availableGeometry();
    const QMargins m = FrameMargins(window);
    // An 800x600 client with margins 4, 30, 4, 4 becomes 808x634; on a 1920x1040 desktop at 0,0
    // its corner goes to 556,203.
    const QSize outer = window.size().grownBy(m);
    // move() places the outer frame's top-left corner.
    fprintf(stderr, "DBG move to %d,%d\n", desk.left() + (desk.width() - outer.width()) / 2,
            desk.top() + (desk.height() - outer.height()) / 2);
    window.move(desk.left() + (desk.width() - outer.width()) / 2,
                desk.top() + (desk.height() - outer.height()) / 2);
}

// Each call attaches another helper, so call it once per window.
void KeepCentredOnDesktop(QWidget& window) {
    new TDesktopCentring(window); // owned by the window
}

} // namespace orv
