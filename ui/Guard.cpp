#include "ui/Guard.h"

#include "diagnostics/SystemError.h"
#include "ui/Dialogs.h"

#include <QString>

#include <cstdio>
#include <string>

namespace orv {

void ShowHandlerError(QWidget* owner, const std::exception* e) noexcept {
    // Memory ran out: the box is made from the reserve held back for it.
    const bool shortage = e != nullptr && IsMemoryShortage(*e);
    if (shortage)
        FreeMemoryReserve();
    try {
        const std::string text = e != nullptr ? ExceptionText(*e) : std::string("Neznámá chyba");
        Dialogs().Message(owner, TMessageKind::Error, QString::fromStdString(text));
    } catch (...) {
        std::fprintf(stderr, "orvanta: %s\n", e != nullptr ? e->what() : "unknown error");
    }
    if (shortage)
        KeepMemoryReserve();
}

} // namespace orv
