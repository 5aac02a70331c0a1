#include "ui/shared/Placement.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace orv {

namespace {

xcb_connection_t* XConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t FrameExtentsAtom(xcb_connection_t* c) {
    static const xcb_atom_t atom = [c] {
        const char name[] = "_NET_FRAME_EXTENTS";
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, sizeof name - 1, name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }();
    return atom;
}

// The extents the manager has put on the window, read from the server: Qt's own copy is
// refreshed only by a later configure event.
std::optional<QMargins> ReportedExtents(const QWidget& window) {
    xcb_connection_t* c = XConnection();
    const WId id = window.internalWinId();
    if (c == nullptr || id == 0)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        c, 0, static_cast<xcb_window_t>(id), FrameExtentsAtom(c), XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::optional<QMargins> result;
    if (reply != nullptr && reply->format == 32 && reply->value_len == 4) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // left, right, top, bottom, in the server's pixels: those of the window's coordinates
        // are larger by its pixel ratio (QT_SCALE_FACTOR=2, say).
        const qreal ratio = std::max<qreal>(window.devicePixelRatioF(), 1.0);
        const auto logical = [ratio](uint32_t value) {
            return static_cast<int>(std::lround(value / ratio));
        };
        result = QMargins(logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3]));
    }
    std::free(reply);
    return result;
}

// Passes the manager's reports of frame extents to the windows as FrameExtentsChanged.
class TExtentsWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        xcb_connection_t* c = XConnection();
        if (c == nullptr || notify->atom != FrameExtentsAtom(c))
            return false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->internalWinId() == notify->window)
                QCoreApplication::postEvent(w, new QEvent(FrameExtentsChanged()));
        return false;
    }
};

void WatchExtents() {
    static std::unique_ptr<TExtentsWatch> watch;
    if (watch != nullptr || XConnection() == nullptr)
        return;
    watch = std::make_unique<TExtentsWatch>();
    QCoreApplication::instance()->installNativeEventFilter(watch.get());
}

QMargins QtMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

std::optional<QMargins> OwnMargins(const QWidget& window) {
    if (XConnection() != nullptr)
        return ReportedExtents(window);
    const QMargins m = QtMargins(window);
    return m.isNull() ? std::nullopt : std::optional<QMargins>(m);
}

class TDesktopCentring final : public QObject {
public:
    // `everyShowing`: the dialogs, centred whenever they come up. Otherwise the main window:
    // centred when it first appears and once more when its real frame is first reported;
    // after that it stays where the person puts it, also through minimising and restoring.
    TDesktopCentring(QWidget& window, bool everyShowing)
        : QObject(&window), Window_(window), EveryShowing_(everyShowing) {
        WatchExtents();
        window.installEventFilter(this);
        Centre();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &Window_ || Done_)
            return false;
        if (event->type() == QEvent::Show) {
            // A first showing without any estimate keeps the place given before the window
            // existed, which every manager takes as the frame's.
            if ((Shown_ && EveryShowing_) || (!Shown_ && !FrameMargins(Window_).isNull()))
                Centre();
            Shown_ = true;
        } else if (event->type() == FrameExtentsChanged() && Window_.isVisible()) {
            if (FrameMargins(Window_) != CentredWith_)
                Centre();
            // Later reports (a restored window's, say) leave the main window where it is.
            Done_ = !EveryShowing_;
        }
        return false;
    }

private:
    void Centre() {
        CentredWith_ = FrameMargins(Window_);
        CentreOnDesktop(Window_);
    }

    QWidget& Window_;
    const bool EveryShowing_;
    QMargins CentredWith_;
    bool Shown_ = false;
    bool Done_ = false;
};

} // namespace

QEvent::Type FrameExtentsChanged() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QMargins FrameMargins(const QWidget& window) {
    if (const std::optional<QMargins> own = OwnMargins(window))
        return *own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() ||
            (other->windowType() != Qt::Window && other->windowType() != Qt::Dialog))
            continue;
        if (const std::optional<QMargins> m = OwnMargins(*other))
            return *m;
    }
    return {};
}

QRect OuterFrame(const QWidget& window) {
    return window.geometry().marginsAdded(FrameMargins(window));
}

void PlaceFrame(QWidget& window, QPoint corner, int clientHeight) {
    WatchExtents();
    const int height = clientHeight >= 0 ? clientHeight : window.height();
    if (window.internalWinId() == 0) {
        // Not yet created: the position is taken as the frame's by every manager.
        window.resize(window.width(), height);
        window.move(corner);
        return;
    }
    // Once created, Qt asks the manager for the client's place; say where that is.
    const QMargins m = FrameMargins(window);
    window.setGeometry(corner.x() + m.left(), corner.y() + m.top(), window.width(), height);
}

QRect AvailableArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QPoint FitInto(const QRect& outer, const QRect& area) {
    if (area.isEmpty())
        return outer.topLeft();
    if (outer.width() > area.width() || outer.height() > area.height())
        return area.topLeft();
    return {std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()),
            std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height())};
}

void CentreOnDesktop(QWidget& window) {
    const QRect desk = AvailableArea(window);
    if (desk.isEmpty())
        return;
    const QSize outer = window.size().grownBy(FrameMargins(window));
    const QRect centred(desk.left() + (desk.width() - outer.width()) / 2,
                        desk.top() + (desk.height() - outer.height()) / 2, outer.width(),
                        outer.height());
    PlaceFrame(window, FitInto(centred, desk));
}

void KeepCentredOnDesktop(QWidget& window) {
    new TDesktopCentring(window, true); // owned by the window
}

void CentreOnDesktopOnce(QWidget& window) {
    new TDesktopCentring(window, false); // owned by the window
}

} // namespace orv
