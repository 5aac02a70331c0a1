#include "ui/Guard.h"

#include "ui/Dialogs.h"

#include <QString>

#include <cstdio>

namespace orv {

void ShowHandlerError(QWidget* owner, const std::exception* e) noexcept {
    const char* what = e != nullptr ? e->what() : "Neznámá chyba";
    try {
        Dialogs().Message(owner, TMessageKind::Error, QString::fromUtf8(what));
    } catch (...) {
        std::fprintf(stderr, "orvanta: %s\n", what);
    }
}

} // namespace orv
