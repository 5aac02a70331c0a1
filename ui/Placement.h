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

// Moves `window` so that its outer frame stands in the middle of the available desktop.
void CentreOnDesktop(QWidget& window);

// Centres `window` on the desktop at every showing, and once more when the window manager
// reports frame extents other than the ones it was centred with; after that the person may
// move it. The helper lives as long as the window.
void KeepCentredOnDesktop(QWidget& window);

} // namespace orv
