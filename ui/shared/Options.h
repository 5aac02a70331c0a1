#pragma once
// The options remembered between runs, in the options file (OptionsFile in platform/Folders.h).
// The file itself is Qt's (QSettings, ini format), but only a plain file, or none, ever reaches
// Qt: a FIFO or a device in its place (or in the place of Qt's lock file beside it) would make
// the window wait for good at the start or at a change. Such a file, or one that cannot be read,
// gives the defaults for the run, and nothing is written to it.
//
// Window thread only.

#include <QString>

#include <map>
#include <string>

namespace orv {

class TUserOptions {
public:
    // `file`: the options file's path as the system has it.
    explicit TUserOptions(std::string file);

    // Reads the file. False when the file is there but cannot be read or is no plain file;
    // `why` then says so in Czech, and the run goes on with the defaults and keeps nothing.
    bool Read(std::string& why);
    bool Value(const QString& key, bool fallback) const;
    // Sets the option for the run and keeps it in the file. False with `why` (Czech) when the
    // file cannot be kept; the option still holds until the program ends.
    bool Set(const QString& key, bool value, std::string& why);

    const std::string& File() const { return File_; }

private:
    // Empty when Qt may open the file; else the Czech text of why not.
    std::string Refusal() const;

    std::string File_;
    std::map<QString, bool> Values_;
    bool Unusable_ = false; // not read at the start: nothing is written over it
};

} // namespace orv
