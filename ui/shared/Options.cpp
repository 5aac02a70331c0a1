/*
 * Keeps boolean options in memory and mirrors them to an ini file through QSettings. Read fills
 * the map once at the start, Value answers from the map alone, and Set changes the map first and
 * then rewrites the file. Both Read and Set ask Refusal before a QSettings object is made, and a
 * failed Read bars writing for the object's later Set calls.
 */
#include "ui/shared/Options.h"

#include "diagnostics/PlainFile.h"
#include "diagnostics/SystemError.h"

#include <QFile>
#include <QSettings>
#include <QVariant>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

QString QtPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

TUserOptions::TUserOptions(std::string file) : File_(std::move(file)) {}

// A missing file passes, so a first run can create it; the first path that fails decides the text.
std::string TUserOptions::Refusal() const {
    // Qt reads the file, and takes a lock file beside it, with calls that wait on a FIFO.
    for (const std::string& path : {File_, File_ + ".lock"}) {
        int error = 0;
        switch (ProbeFile(path, &error)) {
        case TFileState::Missing:
        case TFileState::Plain:
            break;
        case TFileState::NotPlain:
            return NotPlainFileText(path);
        case TFileState::Unreadable:
            return FileErrorText(path, error);
        }
    }
    return {};
}

bool TUserOptions::Read(std::string& why) {
    why = Refusal();
    if (!why.empty()) {
        Unusable_ = true;
        return false;
    }
    const QSettings settings(QtPath(File_), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        // QSettings gives no errno, so EACCES stands in for whatever went wrong, a malformed file
        // included.
        why = FileErrorText(File_, EACCES);
        Unusable_ = true;
        return false;
    }
    for (const QString& key : settings.allKeys())
        Values_[key] = settings.value(key).toBool();
    return true;
}

// A key absent from the file yields the caller's fallback, which is not stored.
bool TUserOptions::Value(const QString& key, bool fallback) const {
    const auto it = Values_.find(key);
    return it == Values_.end() ? fallback : it->second;
}

// The map is changed before any check, so Value returns the new setting even when this returns
// false.
bool TUserOptions::Set(const QString& key, bool value, std::string& why) {
    Values_[key] = value;
    if (Unusable_) {
        why = Refusal();
        if (why.empty())
            why = FileErrorText(File_, EACCES);
        return false;
    }
    // Probed anew, since the file may have been replaced after Read.
    why = Refusal();
    if (!why.empty())
        return false;
    QSettings settings(QtPath(File_), QSettings::IniFormat);
    for (const auto& [k, v] : Values_)
        settings.setValue(k, v);
    // Writes now; otherwise the status below would be read before the write was tried.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // Qt says only that it could not; the folder says why.
    const std::string folder = FolderOf(File_);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        why = FileErrorText(folder, errno);
    else if (!S_ISDIR(st.st_mode))
        why = FileErrorText(folder, ENOTDIR);
    else if (::access(folder.c_str(), W_OK) != 0)
        why = FileErrorText(folder, errno);
    else
        why = FileErrorText(File_, EACCES);
    return false;
}

} // namespace orv
