#pragma once
// Placing windows by their outer frames. A window manager frames a window only after it has
// been shown, and reports the frame's extents some events later; until then a window's frame
// geometry is its client geometry. These helpers place by the best estimate at once and again
// once the real frame is known.
//
// Window thread only.

#include <QMargins>
#include <QRect>

class QWidget;

namespace orv {

// The extents of `window`'s frame once the window manager has reported them; before that those
// of another visible top-level window, which the same manager frames alike; none without either.
QMargins FrameMargins(const QWidget& window);

// Whether the window manager has reported `window`'s frame (a window without a manager never
// gets one).
bool HasFrame(const QWidget& window);

// Moves `window` so that its outer frame stands in the middle of the available desktop.
void CentreOnDesktop(QWidget& window);

// Centres `window` on the desktop at every showing, and once more when the window manager has
// reported frame extents other than the ones it was centred with; after that the person may
// move it. The helper lives as long as the window.
void KeepCentredOnDesktop(QWidget& window);

} // namespace orv
