/*
 * Turns errno values and caught exceptions into the text shown to a person. SystemErrorText is the
 * single table of texts; FileErrorText puts a path before its result, and ExceptionText finds the
 * errno inside an exception and goes through the same two. ExceptionText tests types from the most
 * specific to the most general, so the order of its tests is part of its result.
 */
#include "diagnostics/SystemError.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <variant>

namespace orv {

std::string SystemErrorText(int errnum) {
    switch (errnum) {
    case ENOENT:
        return "Soubor nebo složka neexistuje";
    case EACCES:
        return "Přístup byl odepřen";
    case EPERM:
        return "Operace není povolena";
    case EROFS:
        return "Souborový systém je jen pro čtení";
    case ENOSPC:
        return "Na disku není volné místo";
    case EDQUOT:
        return "Byla překročena disková kvóta";
    case EFBIG:
        return "Soubor je příliš velký";
    case EISDIR:
        return "Je to složka, ne soubor";
    case ENOTDIR:
        return "Část cesty není složka";
    case ENAMETOOLONG:
        return "Název souboru je příliš dlouhý";
    case ELOOP:
        return "Příliš mnoho úrovní symbolických odkazů";
    case EIO:
        return "Chyba vstupu nebo výstupu";
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so it gets this text too and could not
    // have a case label of its own.
    case EAGAIN:
        return "Prostředek je dočasně nedostupný";
    case EEXIST:
        return "Soubor už existuje";
    case EMFILE:
        return "Program má otevřeno příliš mnoho souborů";
    case ENFILE:
        return "V systému je otevřeno příliš mnoho souborů";
    case ETXTBSY:
        return "Soubor je právě používán";
    case EBUSY:
        return "Zařízení nebo prostředek je zaneprázdněn";
    case ENXIO:
    case ENODEV:
        return "Zařízení neexistuje nebo není připojeno";
    case EXDEV:
        return "Soubor nelze přesunout na jiný souborový systém";
    case EMLINK:
        return "Soubor má příliš mnoho odkazů";
    case EINTR:
        return "Systémové volání bylo přerušeno";
    case EINVAL:
        return "Neplatný argument";
    case ENOMEM:
        // Shared with std::bad_alloc, so running out of memory reads the same whether a system
        // call or an allocation reports it.
        return OutOfMemoryText();
    default:
        // libstdc++ formats this thread-safely, "Unknown error N" included.
        return std::system_category().message(errnum);
    }
}

std::string OutOfMemoryText() {
    return "Nedostatek paměti";
}

// The path is put in as it is: "logs/all.log" with ENOSPC gives "logs/all.log: Na disku není volné
// místo". An empty path would leave a text that begins with the colon, which is why ExceptionText
// checks for one first.
std::string FileErrorText(const std::string& path, int errnum) {
    return path + ": " + SystemErrorText(errnum);
}

std::string ExceptionText(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
        return OutOfMemoryText();
    // Must come before the std::system_error test: filesystem_error derives from it, and the path
    // would be lost there. An error without a first path falls through to that test and gets the
    // text alone.
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&e);
        fs != nullptr && !fs->path1().empty())
        return FileErrorText(fs->path1().string(), fs->code().value());
    // Only these two categories carry errno numbers. A stream failure has a category of its own,
    // and its code 1 would otherwise read as EPERM, "Operace není povolena"; it goes on to the
    // next test instead and becomes an internal error.
    if (const auto* sys = dynamic_cast<const std::system_error*>(&e);
        sys != nullptr && (sys->code().category() == std::generic_category() ||
                           sys->code().category() == std::system_category()))
        return SystemErrorText(sys->code().value());
    // The library's own errors say in English what went wrong inside the program; the person
    // can do nothing with that text.
    if (dynamic_cast<const std::logic_error*>(&e) != nullptr ||
        dynamic_cast<const std::range_error*>(&e) != nullptr ||
        dynamic_cast<const std::overflow_error*>(&e) != nullptr ||
        dynamic_cast<const std::underflow_error*>(&e) != nullptr ||
        dynamic_cast<const std::system_error*>(&e) != nullptr ||
        dynamic_cast<const std::bad_cast*>(&e) != nullptr ||
        dynamic_cast<const std::bad_typeid*>(&e) != nullptr ||
        dynamic_cast<const std::bad_function_call*>(&e) != nullptr ||
        dynamic_cast<const std::bad_optional_access*>(&e) != nullptr ||
        dynamic_cast<const std::bad_variant_access*>(&e) != nullptr ||
        dynamic_cast<const std::bad_exception*>(&e) != nullptr ||
        dynamic_cast<const std::runtime_error*>(&e) == nullptr)
        return InternalErrorText();
    // Reached only by a runtime_error that is none of the library types listed above, since the
    // last condition has turned away whatever does not derive from runtime_error. A new exception
    // class whose message should be shown must therefore derive from runtime_error, and not from
    // one of the listed types.
    return e.what();
}

std::string InternalErrorText() {
    return "Vnitřní chyba programu";
}

} // namespace orv
