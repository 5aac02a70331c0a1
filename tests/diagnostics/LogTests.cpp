// The time-stamped logs: the stamp's shape, the two copies of every line, the emptying at start,
// the switch, and the controller's lines.

#include "tests/support/FifoGuard.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GameTestHost.h"
#include "tests/support/LogFolder.h"

#include "diagnostics/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace orv;
using namespace orv::test;

namespace {

// Makes `format` the stamp format for the lifetime of the object.
class TInjectedFormat {
public:
    explicit TInjectedFormat(const TTimeFormat& format) { SetTimeFormatForTesting(&format); }
    ~TInjectedFormat() { SetTimeFormatForTesting(nullptr); }
};

TTimeFormat Format(bool twelve, bool zero, bool first, const std::string& sep = ":") {
    TTimeFormat f;
    f.TwelveHour = twelve;
    f.LeadingZeroHour = zero;
    f.DesignatorFirst = first;
    f.Separator = sep;
    return f;
}

void Fill(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace

TEST(Stamp, FollowsTheLocaleShape) {
    struct TCase {
        TTimeFormat Format;
        int H, M, S, Ms;
        const char* Expected;
    };
    const std::vector<TCase> cases = {
        {Format(false, false, false), 9, 5, 3, 45, "9:05:03,45"},
        {Format(false, false, false), 14, 0, 59, 7, "14:00:59,7"},
        {Format(false, false, false), 0, 0, 0, 0, "0:00:00,0"},
        {Format(false, true, false), 9, 5, 3, 999, "09:05:03,999"},
        {Format(false, false, false, "."), 9, 5, 3, 45, "9.05.03,45"},
        {Format(true, false, false), 14, 0, 59, 7, "2:00:59 PM,7"},
        {Format(true, false, true), 14, 0, 59, 7, "PM 2:00:59,7"},
        {Format(true, true, false), 9, 5, 3, 45, "09:05:03 AM,45"},
        {Format(true, false, false), 0, 30, 0, 1, "12:30:00 AM,1"},
        {Format(true, false, true), 12, 0, 0, 500, "PM 12:00:00,500"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatStamp(c.Format, c.H, c.M, c.S, c.Ms), c.Expected);
}

TEST(Stamp, TakesItsShapeFromTheLocaleSettings) {
    struct TCase {
        const char* Pattern;
        const char* Ampm;
        const char* Am;
        const char* Pm;
        int H, M, S, Ms;
        const char* Expected;
    };
    const std::vector<TCase> cases = {
        {"%H:%M:%S", "", "", "", 9, 5, 3, 45, "09:05:03,45"},
        {"%-H:%M:%S", "", "", "", 9, 5, 3, 45, "9:05:03,45"},
        {"%k.%M.%S", "", "", "", 14, 0, 59, 7, "14.00.59,7"},
        {"%T", "", "", "", 9, 5, 3, 45, "09:05:03,45"},
        {"%r", "%I:%M:%S %p", "AM", "PM", 14, 0, 59, 7, "02:00:59 PM,7"},
        {"%l:%M:%S %p", "", "dop.", "odp.", 9, 5, 3, 45, "9:05:03 dop.,45"},
        {"%p %I:%M:%S", "", "", "", 23, 59, 59, 999, "PM 11:59:59,999"},
        {"%OH:%OM:%OS", "", "", "", 0, 0, 0, 0, "00:00:00,0"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(
            FormatStamp(TimeFormatFromPattern(c.Pattern, c.Ampm, c.Am, c.Pm), c.H, c.M, c.S, c.Ms),
            c.Expected)
            << c.Pattern;
}

TEST(Log, EveryLineGoesToItsFileAndToAllLogWithTheSameStamp) {
    TLogFolder logs;
    const TInjectedFormat format(Format(false, false, false));
    ResetLogFiles();
    WriteLog("game.log", "first");
    WriteLog("thrd.log", "second");
    WriteLog("game.log", "third");

    const std::regex line(R"(\d{1,2}:\d\d:\d\d,\d{1,3} [a-z]+\r\n)");
    const std::string game = logs.Text("game.log");
    const std::string thrd = logs.Text("thrd.log");
    const std::string all = logs.Text("all.log");
    const std::size_t cut = game.find("\r\n") + 2;
    EXPECT_TRUE(std::regex_match(game.substr(0, cut), line)) << game;
    EXPECT_TRUE(std::regex_match(thrd, line)) << thrd;
    // all.log is the three lines in order, byte for byte as in their own files.
    EXPECT_EQ(all, game.substr(0, cut) + thrd + game.substr(cut));
    EXPECT_EQ(logs.Lines("all.log"), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(logs.Text("intf.log"), "");
}

TEST(Log, ResetEmptiesTheFourFilesInOrderAndStopsAtAFailure) {
    TLogFolder logs;
    for (const char* name : {"thrd.log", "game.log", "all.log", "intf.log"})
        Fill(logs.Dir / name, "old line\r\n");
    ResetLogFiles();
    for (const char* name : {"thrd.log", "game.log", "all.log", "intf.log"}) {
        EXPECT_TRUE(std::filesystem::exists(logs.Dir / name)) << name;
        EXPECT_EQ(std::filesystem::file_size(logs.Dir / name), 0u) << name;
    }

    // "game.log" cannot be created: "thrd.log" is emptied, the two after it are left alone.
    for (const char* name : {"thrd.log", "all.log", "intf.log"})
        Fill(logs.Dir / name, "old line\r\n");
    std::filesystem::remove(logs.Dir / "game.log");
    std::filesystem::create_directory(logs.Dir / "game.log");
    EXPECT_THROW(ResetLogFiles(), EInOutError);
    EXPECT_EQ(logs.Text("thrd.log"), "");
    EXPECT_EQ(logs.Text("all.log"), "old line\r\n");
    EXPECT_EQ(logs.Text("intf.log"), "old line\r\n");
}

// A FIFO named like a log stopped the program at its start (even with logging off): emptying
// the logs opened it for writing and waited for a reader.
TEST(Log, AFifoInPlaceOfALogIsRefusedWithoutWaiting) {
    const char* const names[] = {"thrd.log", "game.log", "all.log", "intf.log"};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        TLogFolder logs;
        for (const char* name : names)
            if (name != names[k])
                Fill(logs.Dir / name, "old line\r\n");
        const std::string fifo = (logs.Dir / names[k]).string();
        TFifoGuard guard(fifo);
        ASSERT_TRUE(guard.Made());
        try {
            ResetLogFiles();
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), fifo + ": není to obyčejný soubor");
        }
        EXPECT_TRUE(guard.Done()) << "waited on the FIFO";
        EXPECT_TRUE(guard.StillThere());
        // The files before it are emptied, those after it left alone.
        for (std::size_t j = 0; j < 4; ++j) {
            if (j != k) {
                EXPECT_EQ(logs.Text(names[j]), j < k ? "" : "old line\r\n") << names[j];
            }
        }
        // A line for it is refused the same way, and all.log is not written.
        if (k < 2) {
            EXPECT_THROW(WriteLog(names[k], "lost"), EInOutError);
            EXPECT_EQ(logs.Text("all.log"), "old line\r\n");
        }
        EXPECT_TRUE(guard.Done()) << "waited on the FIFO";
    }
}

TEST(Log, AFailedWriteIsRaisedAndLeavesAllLogUnwritten) {
    TLogFolder logs;
    ResetLogFiles();
    std::filesystem::remove(logs.Dir / "game.log");
    std::filesystem::create_directory(logs.Dir / "game.log");
    try {
        WriteLog("game.log", "lost");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("game.log"), std::string::npos) << e.what();
    }
    EXPECT_EQ(logs.Text("all.log"), "");

    SetLogDir((logs.Dir / "missing").string());
    EXPECT_THROW(ResetLogFiles(), EInOutError);
    EXPECT_THROW(WriteLog("thrd.log", "lost"), EInOutError);
}

TEST(Log, TheEnvironmentSwitchesItOnForNewControllers) {
    struct TCase {
        const char* Value; // nullptr: unset
        bool On;
    };
    for (const TCase& c :
         {TCase{nullptr, false}, TCase{"0", false}, TCase{"yes", false}, TCase{"1", true}}) {
        if (c.Value == nullptr)
            unsetenv("ORVANTA_LOG");
        else
            setenv("ORVANTA_LOG", c.Value, 1);
        EXPECT_EQ(LogEnabledByEnvironment(), c.On) << (c.Value ? c.Value : "unset");
        EXPECT_EQ(TGame().IsLogEnabled(), c.On) << (c.Value ? c.Value : "unset");
    }
    unsetenv("ORVANTA_LOG");
}

TEST(Log, TheControllerWritesItsSelectionAndMoveLines) {
    TLogFolder logs;
    ResetLogFiles();
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    // Before the start every click returns at once and writes nothing.
    t.Game->SetLogEnabled(true);
    EXPECT_EQ(t.Game->HandleClick(1, -5), ClickNothing);
    EXPECT_EQ(logs.Text("game.log"), "");

    t.Game->StartGame();
    EXPECT_EQ(t.Game->HandleClick(0, 0), ClickNothing);   // empty hole, nothing selected
    EXPECT_EQ(t.Game->HandleClick(1, -5), ClickSelected); // two steps
    EXPECT_EQ(t.Game->HandleClick(0, -2), ClickNothing);  // no destination
    EXPECT_EQ(t.Game->HandleClick(2, -4), 4);
    const std::vector<std::string> expected = {
        "(SelectPiece) Vyber figurky na (0,0) - hrac 1",
        "(SelectPiece) Konec vyberu figurky",
        "(SelectPiece) Vyber figurky na (1,-5) - hrac 1",
        "(SelectPiece) Figurka OK - odznacime starou",
        "(SelectPiece) Generujeme tahy...",
        "(SelectPiece) Tahy vygenerovany (2 moznost(i)), oznacime je",
        "(SelectPiece) Konec vyberu figurky",
        "(DoMove) Zacatek tahu",
        "(DoMove) Tah na (0,-2)",
        "(DoMove) Konec - vysledek: 7",
        "(DoMove) Zacatek tahu",
        "(DoMove) Tah na (2,-4)",
        "(DoMove) Vse OK - tah proveden - presouvame figurku v Intf",
        "(DoMove) Intf hotovo - tah na dalsiho hrace",
        "(DoMove) Konec - vysledek: 4",
    };
    EXPECT_EQ(logs.Lines("game.log"), expected);
    EXPECT_EQ(logs.Lines("all.log"), expected);
    EXPECT_EQ(logs.Text("thrd.log"), "");
}

// Regression: a log write that failed after the piece had moved left the board holding the move
// while History and the sprites did not; then every failing write raised, ending the move.
TEST(Log, AWriteFailingDuringAMoveIsToldOnceAndSwitchesLoggingOff) {
    TLogFolder logs;
    TLogFailures failures;
    // Stamps of 11 to 13 characters with the space: D1 and D2 take 69..73 bytes, D3 at least 71.
    const TInjectedFormat format(Format(false, true, false));
    ResetLogFiles();
    TTable t;
    t.Seat({{1, 0}, {4, 0}});
    t.Game->StartGame();
    t.Game->SetLogEnabled(true);
    ASSERT_EQ(t.Game->HandleClick(1, -5), ClickSelected);

    int32_t result = 0;
    {
        const TFileSizeLimit tight(
            static_cast<rlim_t>(std::filesystem::file_size(logs.Dir / "all.log") + 73));
        ASSERT_TRUE(tight.Active());
        result = t.Game->HandleClick(2, -4);
    }

    // The move is whole and the turn has passed.
    EXPECT_EQ(result, 4);
    EXPECT_NE(TGame::TLocked(*t.Game).Board().NodeAt(2, -4)->Occupant(), nullptr);
    EXPECT_EQ(Moves(t.Game->HistoryCopy()), (std::vector<TPlayed>{{1, -5, 2, -4, 1}}));
    EXPECT_TRUE(t.SpriteAt(1, 2, -4));
    EXPECT_FALSE(t.SpriteAt(1, 1, -5));
    EXPECT_EQ(t.MarkerCount(), 0);
    EXPECT_EQ(t.Game->CurrentSeat(), 4);
    EXPECT_EQ(t.View.Snapshot().CurrentSeat, 4);
    // Told once, naming the file; nothing more is written, though there is room again.
    const std::vector<std::string> told = failures.Messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("game.log"), std::string::npos) << told[0];
    EXPECT_TRUE(LoggingSwitchedOff());
    const std::vector<std::string> before = logs.Lines("all.log");
    EXPECT_EQ(before.back(), "(DoMove) Tah na (2,-4)");
    EXPECT_EQ(t.Game->HandleClick(-1, 5), ClickSelected);
    EXPECT_EQ(t.Game->HandleClick(-2, 4), 1);
    EXPECT_EQ(logs.Lines("all.log"), before);
    EXPECT_EQ(failures.Messages().size(), 1u);

    // The next run (the log folder set again) logs again.
    SetLogDir(logs.Dir.string());
    EXPECT_FALSE(LoggingSwitchedOff());
    EXPECT_EQ(t.Game->HandleClick(1, -7), ClickSelected);
    EXPECT_EQ(logs.Lines("game.log").back(), "(SelectPiece) Konec vyberu figurky");
}
