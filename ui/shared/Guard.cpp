#include "ui/shared/Guard.h"

#include "diagnostics/SystemError.h"
#include "game/Texts.h"
#include "ui/shared/Dialogs.h"

#include <QString>

#include <cstdio>
#include <string>

namespace orv {

void ShowHandlerError(QWidget* owner, const std::exception* e) noexcept {
    // Memory may have run out: the box is made from the reserve held back for it.
    FreeMemoryReserve();
    try {
        const std::string text =
            e != nullptr ? ExceptionText(*e) : std::string(Texts::UnknownError);
        Dialogs().Message(owner, TMessageKind::Error, QString::fromStdString(text));
    } catch (...) {
        std::fprintf(stderr, "orvanta: %s\n", e != nullptr ? e->what() : "unknown error");
    }
    KeepMemoryReserve();
}

} // namespace orv
