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

// Gives each test a temporary folder of its own and a made-up environment in Vars, so results do
// not depend on the real variables of whoever runs the tests.
class TFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // created.
        char pattern[] = "/tmp/orvanta-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = std::string(pattern) + "/";
    }
    void TearDown() override {
        // With an error_code these calls report a failure instead of throwing, so a failed cleanup
        // does not fail the test.
        std::error_code ignored;
        fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(Root, ignored);
    }
    // The returned function reads Vars when it is called and must not outlive the fixture. An
    // unset variable gives nullopt, which differs from one set to an empty string.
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
    Vars["HOME"] = Root + "home";
    // The folder is passed without a final slash here and with one in other tests; the expected
    // results end in a slash either way.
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
        // Replaces the whole map, so no variable of the previous case remains set.
        Vars = c.vars;
        const TProgramFolders f = FindProgramFolders(Root + "moved/usr/bin/", Env());
        EXPECT_EQ(f.Data, Root + "moved/usr/share/orvanta/");
        EXPECT_EQ(f.Save, c.save);
        EXPECT_EQ(f.Logs, c.logs);
        EXPECT_TRUE(f.InUserFolders);
    }
}

TEST_F(TFoldersTest, ABuildTreeThatCannotBeWrittenUsesTheUsersFolders) {
    // Permission bits do not stop root from writing, so the folder would still count as writable.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write every folder";
    Make("bin/graphics");
    // Replaces all the permissions. The execute bit stays because without it the graphics folder
    // inside could not be looked up.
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
    // Checks every level, since the parents created on the way must be private too, not just the
    // last folder.
    for (const char* made : {"a", "a/b", "a/b/c"}) {
        struct stat info {};
        ASSERT_EQ(stat((Root + made).c_str(), &info), 0) << made;
        // The mask removes the file type bits that st_mode also holds.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    // The temporary stream closes at the end of the statement, so a plain file now stands where a
    // folder is needed.
    std::ofstream(Root + "file") << "x";
    try {
        MakeUserFolder(Root + "file/logs/");
        // Reached only when nothing was thrown; an exception of another type would leave the test
        // and fail it as well.
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(Root + "file"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace orv
