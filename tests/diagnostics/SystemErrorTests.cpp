// The Czech texts of system errors: every error a player can meet has one, whatever the
// process's locale, and the rest fall back to the system's own text.

#include "diagnostics/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>

using namespace orv;

namespace {

// Each number may stand here once: a repeat, or an alias with the same value, would fail the
// distinctness check.
const int MappedErrors[] = {ENOENT,       EACCES, EPERM, EROFS,  ENOSPC, EDQUOT, EISDIR, ENOTDIR,
                            ENAMETOOLONG, ELOOP,  EIO,   EAGAIN, EEXIST, EMFILE, ETXTBSY};

// Holds the process in the C locale while it lives, then puts the old one back. The locale is
// shared by all threads.
class TCLocale {
public:
    // A null argument only asks for the current name. It is copied because the next setlocale call
    // may overwrite the returned text.
    TCLocale() : Saved_(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "C"); }
    ~TCLocale() { std::setlocale(LC_ALL, Saved_.c_str()); }

private:
    std::string Saved_;
};

} // namespace

TEST(SystemErrorText, EveryErrorOfLoadingAndSavingIsCzechAndDistinct) {
    const TCLocale c;
    std::set<std::string> seen;
    for (const int e : MappedErrors) {
        const std::string text = SystemErrorText(e);
        SCOPED_TRACE(std::strerror(e));
        EXPECT_NE(text, std::strerror(e));
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text.back(), '.'); // messages append it after a path
        EXPECT_TRUE(seen.insert(text).second) << text << " stands for two errors";
    }
    // Running out of memory must not read like one of the file errors.
    EXPECT_FALSE(seen.count(OutOfMemoryText()));
}

TEST(SystemErrorText, OtherErrorsKeepTheSystemsText) {
    for (const int e : {EDOM, ERANGE, 999999})
        EXPECT_EQ(SystemErrorText(e), std::system_category().message(e));
}

TEST(SystemErrorText, ExceptionsBecomeCzechTexts) {
    EXPECT_EQ(ExceptionText(std::bad_alloc()), OutOfMemoryText());
    // This type derives from std::bad_alloc, so it shares that text.
    EXPECT_EQ(ExceptionText(std::bad_array_new_length()), OutOfMemoryText());
    // The text comes from the error code; the "open" prefix is dropped.
    EXPECT_EQ(ExceptionText(std::system_error(EACCES, std::generic_category(), "open")),
              SystemErrorText(EACCES));
    // The path is kept and put in front, while the operation name "rename" is left out.
    EXPECT_EQ(ExceptionText(std::filesystem::filesystem_error(
                  "rename", "/x/a.sav", std::make_error_code(std::errc::read_only_file_system))),
              "/x/a.sav: " + SystemErrorText(EROFS));
    EXPECT_EQ(ExceptionText(std::runtime_error("Vadný soubor")), "Vadný soubor");
    // The library's English texts never reach a person.
    EXPECT_EQ(ExceptionText(std::length_error("vector::reserve")), InternalErrorText());
    EXPECT_EQ(ExceptionText(std::out_of_range("map::at")), InternalErrorText());
    // std::overflow_error derives from std::runtime_error, whose own message is kept above, so the
    // two must be told apart.
    EXPECT_EQ(ExceptionText(std::overflow_error("bitset")), InternalErrorText());
    EXPECT_EQ(ExceptionText(std::bad_function_call()), InternalErrorText());
    // The category decides here: 1 is a stream error, though the same number in the generic
    // category would be EPERM.
    EXPECT_EQ(ExceptionText(std::system_error(1, std::iostream_category(), "stream")),
              InternalErrorText());
    EXPECT_EQ(ExceptionText(std::exception()), InternalErrorText());
    EXPECT_EQ(FileErrorText("a.sav", ENOENT), "a.sav: " + SystemErrorText(ENOENT));
}
