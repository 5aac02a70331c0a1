#include "platform/Folders.h"

#include "diagnostics/InOutError.h"
#include "diagnostics/SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

namespace fs = std::filesystem;

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// A variable that names a folder counts only when it is set to an absolute path; the XDG rules
// say to ignore a relative one.
std::optional<std::string> AbsoluteVariable(const TEnvironment& env, const std::string& name) {
    std::optional<std::string> value = env(name);
    if (!value || value->empty() || value->front() != '/')
        return std::nullopt;
    return value;
}

std::string HomeFolder(const TEnvironment& env) {
    if (std::optional<std::string> home = AbsoluteVariable(env, "HOME"))
        return WithSlash(*home);
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return WithSlash(entry->pw_dir);
    return "/";
}

std::string BaseFolder(const TEnvironment& env, const std::string& variable,
                       const std::string& fallback) {
    if (std::optional<std::string> value = AbsoluteVariable(env, variable))
        return WithSlash(*value);
    return HomeFolder(env) + fallback;
}

} // namespace

TEnvironment ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
    };
}

TProgramFolders FindProgramFolders(const std::string& exeDir, const TEnvironment& env) {
    const std::string exe = WithSlash(exeDir);
    const std::string shared =
        WithSlash(fs::path(exe + "../share/orvanta/").lexically_normal().string());
    TProgramFolders folders;
    // An installed tree never writes into itself, even where it could (a root user, or a
    // package unpacked into a folder of one's own).
    const bool installed = !IsFolder(exe + "graphics") && IsFolder(shared + "graphics");
    folders.Data = installed ? shared : exe;
    if (!installed && access(exe.c_str(), W_OK) == 0) {
        folders.Save = exe + "save/";
        folders.Logs = exe + "logs/";
        return folders;
    }
    folders.Save = BaseFolder(env, "XDG_DATA_HOME", ".local/share/") + "orvanta/save/";
    folders.Logs = BaseFolder(env, "XDG_STATE_HOME", ".local/state/") + "orvanta/logs/";
    folders.InUserFolders = true;
    return folders;
}

void MakeUserFolder(const std::string& path) {
    // One level at a time, so that every folder made here gets the user's mode alone.
    std::string partial;
    for (const fs::path& part : fs::path(path)) {
        partial = partial.empty() || partial.back() == '/' ? partial + part.string()
                                                           : partial + "/" + part.string();
        if (partial.empty() || part.empty() || IsFolder(partial))
            continue;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw EInOutError(FileErrorText(partial, errno));
    }
    if (!IsFolder(path))
        throw EInOutError(FileErrorText(path, ENOTDIR));
}

std::string OptionsFile(const TEnvironment& env) {
    return BaseFolder(env, "XDG_CONFIG_HOME", ".config/") + "orvanta/orvanta.conf";
}

} // namespace orv
