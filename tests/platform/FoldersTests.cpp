// Where the program reads its data and writes saved games and logs: the build tree, an installed
// tree (wherever it was moved) and the user's XDG folders.

#include "platform/Folders.h"

#include "diagnostics/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

namespace fs = std::filesystem;

// Each test gets its own new directory under /tmp and hands the code under test a made-up
// environment, so results depend neither on the real HOME or XDG variables nor on what another
// test left behind.
class TFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/orvanta-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The closing slash lets tests append relative names directly; expected paths are compared
        // as text, so a doubled or missing slash fails.
        Root = std::string(pattern) + "/";
    }
    void TearDown() override {
        // With an error code argument these calls report failure through it and do not throw out
        // of the teardown.
        std::error_code ignored;
        fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(Root, ignored);
    }
    // The lookup reads Vars when it is called, so later changes to the map are seen, and it must
    // not outlive the fixture. An unset name gives nullopt, a name set to "" gives an empty
    // string; the cases below rely on that difference.
    TEnvironment Env() const {
        return [this](const std::string& name) -> std::optional<std::string> {
            const auto it = Vars.find(name);
            if (it == Vars.end())
                return std::nullopt;
            return it->second;
        };
    }
    void Make(const std::string& relative) { fs::create_directories(Root + relative); }

    std::string Root;
    std::map<std::string, std::string> Vars;
};

TEST_F(TFoldersTest, TheBuildTreeKeepsEverythingBesideTheExecutable) {
    Make("bin/graphics");
    Make("share/orvanta/graphics"); // the executable's own folder wins
    // HOME is usable here, so staying beside the executable is a choice and not the result of
    // having no home.
    Vars["HOME"] = Root + "home";
    const TProgramFolders f = FindProgramFolders(Root + "bin", Env());
    EXPECT_EQ(f.Data, Root + "bin/");
    EXPECT_EQ(f.Save, Root + "bin/save/");
    EXPECT_EQ(f.Logs, Root + "bin/logs/");
    EXPECT_FALSE(f.InUserFolders);
}

TEST_F(TFoldersTest, AnInstalledTreeReadsItsShareFolderAndWritesOnlyTheUsersFolders) {
    // Unpacked into a folder of one's own, so the tree could be written; it must not be.
    Make("moved/usr/bin");
    Make("moved/usr/share/orvanta/graphics");
    struct Case {
        std::map<std::string, std::string> vars;
        std::string save, logs;
    };
    const std::string home = Root + "home";
    // The second row mixes values with and without a final slash: both "data" and "st/" must be
    // followed by exactly one slash before "orvanta".
    const Case cases[] = {
        {{{"HOME", home}},
         home + "/.local/share/orvanta/save/",
         home + "/.local/state/orvanta/logs/"},
        {{{"HOME", home + "/"}, {"XDG_DATA_HOME", Root + "data"}, {"XDG_STATE_HOME", Root + "st/"}},
         Root + "data/orvanta/save/",
         Root + "st/orvanta/logs/"},
        // Relative and empty values are ignored, as the XDG rules ask.
        {{{"HOME", home}, {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", ""}},
         home + "/.local/share/orvanta/save/",
         home + "/.local/state/orvanta/logs/"},
    };
    for (const Case& c : cases) {
        // Replacing the whole map keeps variables of the previous case from leaking into this one.
        Vars = c.vars;
        const TProgramFolders f = FindProgramFolders(Root + "moved/usr/bin/", Env());
        // The result is the plain path, without a "bin/../share" detour.
        EXPECT_EQ(f.Data, Root + "moved/usr/share/orvanta/");
        EXPECT_EQ(f.Save, c.save);
        EXPECT_EQ(f.Logs, c.logs);
        EXPECT_TRUE(f.InUserFolders);
    }
}

TEST_F(TFoldersTest, ABuildTreeThatCannotBeWrittenUsesTheUsersFolders) {
    // Permission bits do not hold root back, so the folder below would still be writable.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write every folder";
    Make("bin/graphics");
    // This replaces the mode with 0500: the graphics folder can still be found inside, but nothing
    // can be created. Hence Data stays in bin while Save moves to the home.
    fs::permissions(Root + "bin", fs::perms::owner_read | fs::perms::owner_exec);
    Vars["HOME"] = Root + "home";
    const TProgramFolders f = FindProgramFolders(Root + "bin/", Env());
    EXPECT_EQ(f.Data, Root + "bin/");
    EXPECT_EQ(f.Save, Root + "home/.local/share/orvanta/save/");
    EXPECT_TRUE(f.InUserFolders);
}

TEST_F(TFoldersTest, UserFoldersAreMadeForTheUserAloneAndAFileInTheWayIsNamed) {
    MakeUserFolder(Root + "a/b/c/");
    MakeUserFolder(Root + "a/b/c/"); // already there
    for (const char* made : {"a", "a/b", "a/b/c"}) {
        struct stat info {};
        ASSERT_EQ(stat((Root + made).c_str(), &info), 0) << made;
        // The mask drops the file type bits. Parents created on the way must be as private as the
        // last folder.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    // Refusals name the folder with the Czech text of the system's error, not strerror's.
    std::ofstream(Root + "file") << "x";
    // Common Linux file systems allow 255 bytes in one name, so 300 is refused by the system
    // itself.
    const std::string longName(300, 'n');
    // Messages give the folder without its final slash. In the last row the error names the
    // overlong parent, where creation stops, and not the "logs" below it.
    const std::pair<std::string, std::string> refused[] = {
        {Root + "file/logs/", Root + "file/logs: Část cesty není složka"},
        {Root + "file", Root + "file: Část cesty není složka"},
        {Root + longName + "/logs/", Root + longName + ": Název souboru je příliš dlouhý"},
    };
    for (const auto& [path, message] : refused) {
        try {
            MakeUserFolder(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// A relative XDG_CONFIG_HOME put the options file below the working folder.
TEST_F(TFoldersTest, TheOptionsFileFollowsAnAbsoluteConfigFolderOnly) {
    const std::string home = Root + "home";
    // None of these folders is created, so the expected path follows from the variables alone.
    const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
        {{{"HOME", home}}, home + "/.config/orvanta/orvanta.conf"},
        {{{"HOME", home}, {"XDG_CONFIG_HOME", Root + "cfg"}}, Root + "cfg/orvanta/orvanta.conf"},
        {{{"HOME", home}, {"XDG_CONFIG_HOME", "cfg"}}, home + "/.config/orvanta/orvanta.conf"},
        {{{"HOME", home}, {"XDG_CONFIG_HOME", ""}}, home + "/.config/orvanta/orvanta.conf"},
    };
    for (const auto& [vars, file] : cases) {
        Vars = vars;
        EXPECT_EQ(OptionsFile(Env()), file);
    }
}

// Folder names that are no valid UTF-8 are the system's bytes: kept and made as they are.
TEST_F(TFoldersTest, FolderNamesThatAreNoUtf8AreKeptByteForByte) {
    Make("moved/usr/bin");
    Make("moved/usr/share/orvanta/graphics");
    Vars = {{"HOME", Root + "home"},
            {"XDG_DATA_HOME", Root + "data\xff"},
            {"XDG_STATE_HOME", Root + "st\xfe"}};
    const TProgramFolders f = FindProgramFolders(Root + "moved/usr/bin/", Env());
    // The slash ends the hex escape; a following hex digit would be read as part of it.
    EXPECT_EQ(f.Save, Root + "data\xff/orvanta/save/");
    EXPECT_EQ(f.Logs, Root + "st\xfe/orvanta/logs/");
    MakeUserFolder(f.Save);
    struct stat info {};
    // Looking the folder up by the raw bytes shows that no text conversion replaced 0xff on the
    // way to the disk.
    EXPECT_EQ(stat((Root + "data\xff/orvanta/save").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

} // namespace
} // namespace orv
