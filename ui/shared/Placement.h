#pragma once
// Placing windows by their outer frames. A window manager frames a window only after it has
// been shown and reports the frame's extents some events later, often without moving the
// window, so no move or resize event tells of it. On X the report (_NET_FRAME_EXTENTS) is
// watched here and passed to the window as a FrameExtentsChanged event; until it has come, the
// extents of another framed window stand in.
//
// Window thread only.

#include <QEvent>
#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace orv {

// Posted to a top-level window when the window manager has reported new frame extents.
QEvent::Type FrameExtentsChanged();

// The extents of `window`'s frame as the window manager reported them; before that those of
// another visible top-level window, which the same manager frames alike; none without either.
QMargins FrameMargins(const QWidget& window);

// The outer frame of `window` by FrameMargins.
QRect OuterFrame(const QWidget& window);

// Puts the top-left corner of `window`'s outer frame at `corner`, and its client area to
// `clientHeight` (unless negative), with the frame extents FrameMargins gives.
void PlaceFrame(QWidget& window, QPoint corner, int clientHeight = -1);

// The available desktop area of the screen `window` is on (the primary one before it is shown).
QRect AvailableArea(const QWidget& window);

// Where the outer frame `outer` goes to lie within `area`: where it is, moved in by the least
// where it sticks out, and at the area's top-left where it is wider or higher than the area,
// so that its title bar and menu stay within reach.
QPoint FitInto(const QRect& outer, const QRect& area);

// Moves `window` so that its outer frame stands in the middle of the available desktop area,
// or at the area's top-left where it does not fit.
void CentreOnDesktop(QWidget& window);

// Centres `window` on the desktop at every showing, and once more when the window manager
// reports frame extents other than the ones it was centred with; after that the person may
// move it. For dialogs. The helper lives as long as the window.
void KeepCentredOnDesktop(QWidget& window);

// Centres `window` when it first appears, and once more when the window manager first
// reports its frame with other extents; never again, so that it stays where the person puts
// it, also after minimising and restoring. For the main window.
void CentreOnDesktopOnce(QWidget& window);

} // namespace orv
