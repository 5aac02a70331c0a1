#pragma once
// Checkable menu items that a screen reader reads with their state. Qt 6.4 does not tell that a
// menu item can be checked, so Orca says "checked" for an option that is on and nothing for one
// that is off. An item marked here has its state in its accessible name: "Animovat tahy,
// vypnuto" / "..., zapnuto" (the menu shows the caption alone), and not as checked as well.
//
// Window thread only.

#include <QString>

class QAction;

namespace orv {

// `item`, a checkable action shown in a menu, is read with its state from now on.
void ReadWithState(QAction& item);
// What a reader is told when `item` has just been turned on or off: "Animovat tahy: zapnuto."
QString StateChangedText(const QAction& item);

} // namespace orv
