// The saved-game file without a controller: exact bytes, the refused files, the one tolerated
// truncation, and the safe replacement of the target by the writer.

#include "diagnostics/Log.h"
#include "game/Game.h"
#include "game/SaveFormat.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StartLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <iostream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> Bytes(const std::vector<int32_t>& ints) {
    std::vector<unsigned char> out;
    for (int32_t v : ints) {
        const auto u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<unsigned char>(u >> shift));
    }
    return out;
}

// Seat 1 (human) and seat 4 (computer medium) have each moved their tenth piece once; seat 1 is
// to move and nothing is undone. The pieces stand in the start layout's slot order.
const std::vector<int32_t> ExampleInts = {
    1,                                                                                          //
    1,   0,  1,  0,  -8, 1,  -7, -1, -7, 2,  -6, 0, -6, -2, -6, 3,  -5, 1,  -5, -1, -5, -2, -4, //
    4,   1,  4,  0,  8,  -1, 7,  1,  7,  -2, 6,  0, 6,  2,  6,  -3, 5,  -1, 5,  1,  5,  2,  4,  //
    888, -3, -5, -2, -4, 3,  5,  2,  4,  999};

TSavedGame ExampleGame() {
    TSavedGame g = test::StartPosition({1, 4});
    g.Seats[1].ControlType = TControl::Medium;
    test::Play(g, {{{-3, -5}, {-2, -4}}, {{3, 5}, {2, 4}}});
    return g;
}

// The example with `count` integers from `pos` replaced by `with`.
std::vector<int32_t> Splice(std::size_t pos, std::size_t count, const std::vector<int32_t>& with,
                            std::vector<int32_t> ints = ExampleInts) {
    ints.erase(ints.begin() + static_cast<std::ptrdiff_t>(pos),
               ints.begin() + static_cast<std::ptrdiff_t>(pos + count));
    ints.insert(ints.begin() + static_cast<std::ptrdiff_t>(pos), with.begin(), with.end());
    return ints;
}

std::vector<int32_t> Prefix(std::size_t count) {
    return {ExampleInts.begin(), ExampleInts.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Positions (0-based) within the example.
constexpr std::size_t Seat1 = 1, Seat4 = 24, Sentinel888 = 47, Sentinel999 = 56;

TEST(SaveFormat, TwoSeatGameIsExactLittleEndianBytesAndReadsBack) {
    const std::vector<unsigned char> bytes = EncodeSavedGame(ExampleGame());
    ASSERT_EQ(bytes.size(), 228u);
    EXPECT_EQ(bytes, Bytes(ExampleInts));
    const std::vector<unsigned char> one = {0x01, 0, 0, 0}, minus8 = {0xF8, 0xFF, 0xFF, 0xFF},
                                     s888 = {0x78, 0x03, 0, 0}, s999 = {0xE7, 0x03, 0, 0};
    EXPECT_TRUE(std::equal(one.begin(), one.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(minus8.begin(), minus8.end(), bytes.begin() + 4 * 5));
    EXPECT_TRUE(std::equal(s888.begin(), s888.end(), bytes.begin() + 4 * Sentinel888));
    EXPECT_TRUE(std::equal(s999.begin(), s999.end(), bytes.begin() + 4 * Sentinel999));
    EXPECT_EQ(ParseSavedGame(bytes), ExampleGame());
}

TEST(SaveFormat, SeatsAreWrittenInSeatOrderAndUndoneKeepsItsOrder) {
    TSavedGame g = ExampleGame();
    std::swap(g.Seats[0], g.Seats[1]);
    g.History.clear();
    g.Undone = {{{3, 5}, {2, 4}}, {{-3, -5}, {-2, -4}}};
    // Undone positions: seat 1 plays its move again first, then seat 4.
    for (auto& seat : g.Seats)
        for (auto& p : seat.Pieces)
            if (p == TSavedSquare{-2, -4})
                p = {-3, -5};
            else if (p == TSavedSquare{2, 4})
                p = {3, 5};
    const TSavedGame back = ParseSavedGame(EncodeSavedGame(g));
    ASSERT_EQ(back.Seats.size(), 2u);
    EXPECT_EQ(back.Seats[0].Number, 1);
    EXPECT_EQ(back.Seats[1].Number, 4);
    EXPECT_EQ(back.Undone, g.Undone);
    EXPECT_TRUE(back.History.empty());

    // A file with seat 4's block before seat 1's is accepted, and the reader keeps the file's
    // order; written again, the seats are in seat order.
    std::vector<int32_t> swapped = {ExampleInts[0]};
    swapped.insert(swapped.end(), ExampleInts.begin() + Seat4, ExampleInts.begin() + Sentinel888);
    swapped.insert(swapped.end(), ExampleInts.begin() + Seat1, ExampleInts.begin() + Seat4);
    swapped.insert(swapped.end(), ExampleInts.begin() + Sentinel888, ExampleInts.end());
    const TSavedGame read = ParseSavedGame(Bytes(swapped));
    ASSERT_EQ(read.Seats.size(), 2u);
    EXPECT_EQ(read.Seats[0].Number, 4);
    EXPECT_EQ(read.Seats[1].Number, 1);
    EXPECT_EQ(EncodeSavedGame(read), Bytes(ExampleInts));
}

TEST(SaveFormat, GameBeforeAnyMoveHoldsOnlySeatsAndSentinels) {
    TSavedGame g = ExampleGame();
    g.History.clear();
    g.Seats[0].Pieces[9] = {-3, -5};
    g.Seats[1].Pieces[9] = {3, 5};
    EXPECT_EQ(EncodeSavedGame(g).size(), 4u * (3 + 23 * 2));
    EXPECT_EQ(ParseSavedGame(EncodeSavedGame(g)), g);
}

TEST(SaveFormat, SingleIntegerInPlaceOf999IsDropped) {
    // After the last complete played move, one integer other than 999 ends the file.
    TSavedGame g = ParseSavedGame(Bytes(Splice(Sentinel999, 1, {123})));
    EXPECT_EQ(g.History, ExampleGame().History);
    EXPECT_TRUE(g.Undone.empty());

    // The same right after 888, with no played move; the stored position is then the start.
    std::vector<int32_t> start = Prefix(Sentinel888 + 1);
    start[Seat1 + 21] = -3, start[Seat1 + 22] = -5, start[Seat4 + 21] = 3, start[Seat4 + 22] = 5;
    start.push_back(-3);
    g = ParseSavedGame(Bytes(start));
    EXPECT_TRUE(g.History.empty());
    EXPECT_TRUE(g.Undone.empty());
}

struct TRefused {
    const char* Name;
    std::vector<unsigned char> Bytes;
    const char* Says; // a part of the message: what is wrong and where
};

std::vector<TRefused> RefusedFiles() {
    const std::size_t p1 = Seat1 + 3; // first piece of seat 1
    // The example's moves undone: seat 1 plays its move again, then seat 4.
    std::vector<int32_t> undone = Splice(Sentinel888 + 1, 9, {999, 3, 5, 2, 4, -3, -5, -2, -4});
    undone[Seat1 + 21] = -3, undone[Seat1 + 22] = -5, undone[Seat4 + 21] = 3,
                   undone[Seat4 + 22] = 5;
    std::vector<unsigned char> oddLength = Bytes(ExampleInts);
    oddLength.push_back(0);
    std::vector<unsigned char> cutInteger = Bytes(ExampleInts);
    cutInteger.resize(cutInteger.size() - 2);
    return {
        {"empty file", {}, "soubor je prázdný"},
        {"one byte more", oddLength, "229 B není násobkem 4"},
        {"last integer cut", cutInteger, "226 B není násobkem 4"},
        {"only the seat to move", Bytes(Prefix(1)), "po 1. čísle, chybí číslo hráče"},
        {"cut within a seat block", Bytes(Prefix(Seat1 + 8)),
         "po 9. čísle, chybí souřadnice figurky 3 hráče 1"},
        {"no 888 after the seats", Bytes(Prefix(Sentinel888)),
         "po 47. čísle, chybí číslo dalšího hráče nebo oddělovač 888"},
        {"nothing after 888", Bytes(Prefix(Sentinel888 + 1)),
         "po 48. čísle, chybí odehraný tah nebo oddělovač 999"},
        {"cut within a played move", Bytes(Prefix(Sentinel888 + 3)),
         "chybí zbytek odehraného tahu č. 1"},
        {"no 999 after a played move", Bytes(Prefix(Sentinel888 + 5)),
         "chybí další odehraný tah nebo oddělovač 999"},
        {"two integers in place of 999", Bytes(Splice(Sentinel999, 1, {1, 2})),
         "chybí zbytek odehraného tahu č. 3"},
        {"partial undone move", Bytes(Splice(Sentinel999 + 1, 0, {3, 5, 2})),
         "vrácený tah č. 1 má jen 3 ze 4 čísel"},
        {"undone move of two integers", Bytes(Splice(Sentinel999 + 1, 0, {3, 5})),
         "vrácený tah č. 1 má jen 2 ze 4 čísel"},
        {"second undone move of one integer", Bytes(Splice(Sentinel999 + 1, 0, {3, 5, 2, 4, 3})),
         "vrácený tah č. 2 má jen 1 ze 4 čísel"},
        {"seat 0", Bytes(Splice(Seat1, 1, {0})), "2. číslo souboru (0) není číslo hráče"},
        {"seat 7", Bytes(Splice(Seat4, 1, {7})), "25. číslo souboru (7) není číslo hráče"},
        {"seat given twice", Bytes(Splice(Seat4, 1, {1})), "hráč 1 je v souboru podruhé"},
        {"control type 3", Bytes(Splice(Seat4 + 1, 1, {3})), "typ ovládání hráče 4 je 3"},
        {"control type 256", Bytes(Splice(Seat1 + 1, 1, {256})), "typ ovládání hráče 1 je 256"},
        {"control type -1", Bytes(Splice(Seat1 + 1, 1, {-1})), "typ ovládání hráče 1 je -1"},
        {"skin 0", Bytes(Splice(Seat1 + 2, 1, {0})), "vzhled hráče 1 je 0"},
        {"skin 7", Bytes(Splice(Seat4 + 2, 1, {7})), "27. číslo souboru: vzhled hráče 4 je 7"},
        {"piece on an odd pair", Bytes(Splice(p1, 2, {1, -8})),
         "5. a 6. číslo souboru: figurka 1 hráče 1 stojí na (1,-8), a to není pole"},
        {"piece off the star", Bytes(Splice(p1, 2, {0, 10})), "stojí na (0,10), a to není pole"},
        {"piece far outside", Bytes(Splice(p1, 2, {INT_MIN, INT_MIN})), "a to není pole desky"},
        {"two pieces of one seat on a hole", Bytes(Splice(p1 + 2, 2, {0, -8})),
         "figurka 2 hráče 1 stojí na poli (0,-8), které už je obsazené"},
        {"pieces of two seats on a hole", Bytes(Splice(Seat4 + 3, 2, {0, -8})),
         "figurka 1 hráče 4 stojí na poli (0,-8), které už je obsazené"},
        {"seat to move absent", Bytes(Splice(0, 1, {2})), "hráč na tahu 2 ve hře není"},
        {"seat to move 0", Bytes(Splice(0, 1, {0})), "hráč na tahu 0 ve hře není"},
        {"no seat at all", Bytes({1, 888, 999}),
         "2. číslo souboru: oddělovač 888 přichází dřív než první hráč; hra potřebuje nejméně dva"},
        {"one seat", Bytes(Splice(Seat4, 23, {})),
         "25. číslo souboru: oddělovač 888 přichází už po prvním hráči; hra potřebuje nejméně dva"},
        {"played move off the board", Bytes(Splice(Sentinel888 + 5, 4, {3, 5, 2, 40})),
         "53. až 56. číslo souboru: odehraný tah č. 2 z (3,5) do (2,40) nevede mezi poli"},
        {"undone move off the board", Bytes(Splice(Sentinel999 + 1, 0, {0, 1, 0, 0})),
         "vrácený tah č. 1 z (0,1) do (0,0) nevede mezi poli"},
        {"played moves in the wrong seat order",
         Bytes(Splice(Sentinel888 + 1, 8, {3, 5, 2, 4, -3, -5, -2, -4})),
         "odehraný tah č. 2 z (-3,-5) do (-2,-4) nelze vrátit: na (-2,-4) nestojí figurka hráče 4"},
        {"played move from an occupied hole", Bytes(Splice(Sentinel888 + 5, 2, {-1, 7})),
         "odehraný tah č. 2 z (-1,7) do (2,4) nelze vrátit: pole (-1,7) není volné"},
        {"played move of a piece that is not there",
         Bytes(Splice(Sentinel888 + 1, 4, {0, 0, 0, 2})),
         "odehraný tah č. 1 z (0,0) do (0,2) nelze vrátit: na (0,2) nestojí figurka hráče 1"},
        {"undone move of the wrong seat",
         Bytes(Splice(Sentinel888 + 1, 9, {999, 3, 5, 2, 4, 2, 4, 3, 3})),
         "vrácený tah č. 2 z (2,4) do (3,3) nelze znovu zahrát: na (2,4) nestojí figurka hráče 1"},
        {"undone move onto a piece", Bytes(Splice(Sentinel888 + 1, 9, {999, -2, -4, 0, -6})),
         "vrácený tah č. 1 z (-2,-4) do (0,-6) nelze znovu zahrát: pole (0,-6) není volné"},
        {"undone moves both by seat 1", Bytes(Splice(Sentinel888 + 2, 4, {-2, -4, -3, -3}, undone)),
         "vrácený tah č. 1 z (-2,-4) do (-3,-3) nelze znovu zahrát: na (-2,-4) nestojí figurka "
         "hráče 4"},
    };
}

TEST(SaveFormat, RefusedFilesSayWhatIsWrongAndWhere) {
    for (const TRefused& c : RefusedFiles()) {
        SCOPED_TRACE(c.Name);
        try {
            ParseSavedGame(c.Bytes);
            ADD_FAILURE() << "accepted";
        } catch (const ESaveFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
    }
}

// Seat 1 (to move) has nine pieces in the bottom point, its target, and the tenth on (4, 4);
// seat 4 has nine in the top point, its target, and the tenth on (2, -4). Neither has won.
TSavedGame NineInTargetEach() {
    TSavedGame g = test::NearlyWonGame(TControl::Medium);
    g.Seats[1].Pieces = test::WithPieceMoved(g.Seats[1].Pieces, {3, -3}, {2, -4});
    return g;
}

// A file whose game is already won wrecks play: the win is never shown and is lost at the next
// move, or the game cannot be saved again. Neither the stored position nor any position that
// undo or redo reaches may hold a seat with all ten pieces in its target.
TEST(SaveFormat, WonPositionsAreRefused) {
    const TSavedGame base = NineInTargetEach();
    ASSERT_NO_THROW(ParseSavedGame(EncodeSavedGame(base)));
    struct TCase {
        const char* Name;
        TSavedGame Game;
        const char* Says;
    };
    std::vector<TCase> cases;
    {
        TSavedGame g = base; // the seat to move has won
        g.Seats[0].Pieces = test::WithPieceMoved(g.Seats[0].Pieces, {4, 4}, {3, 5});
        cases.push_back({"seat to move has won", g, "hráč 1 má už všech deset figurek v cílovém"});
    }
    {
        TSavedGame g = base; // a seat that is not to move has won
        g.Seats[1].Pieces = test::WithPieceMoved(g.Seats[1].Pieces, {2, -4}, {3, -5});
        cases.push_back({"other seat has won", g, "hráč 4 má už všech deset figurek v cílovém"});
    }
    {
        // Seat 4 stepped out of its completed target as the last played move.
        TSavedGame g = base;
        g.History = {{{4, 2}, {4, 4}}, {{3, -5}, {2, -4}}};
        cases.push_back({"a played move after a win", g,
                         "odehraný tah č. 2 z (3,-5) do (2,-4): před ním měl hráč 4 už všech "
                         "deset figurek v cílovém cípu"});
    }
    {
        // Playing the undone move again would win for seat 1.
        TSavedGame g = base;
        g.Undone = {{{4, 4}, {3, 5}}};
        cases.push_back({"a winning undone move", g,
                         "vrácený tah č. 1 z (4,4) do (3,5): jím by hráč 1 dohrál"});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ParseSavedGame(EncodeSavedGame(c.Game));
            ADD_FAILURE() << "accepted";
        } catch (const ESaveFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
    }
}

TEST(SaveFormat, UndoneMovesArePlayedAgainInSeatOrderFromTheStoredPosition) {
    // The counterpart of the last refused case: seat 1 then seat 4, the last entry first.
    std::vector<int32_t> undone = Splice(Sentinel888 + 1, 9, {999, 3, 5, 2, 4, -3, -5, -2, -4});
    undone[Seat1 + 21] = -3, undone[Seat1 + 22] = -5, undone[Seat4 + 21] = 3,
                   undone[Seat4 + 22] = 5;
    const TSavedGame g = ParseSavedGame(Bytes(undone));
    EXPECT_EQ(g.Undone.size(), 2u);
    EXPECT_EQ(g.Undone.back(), (TSavedMove{{-3, -5}, {-2, -4}}));
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() /
              ("orvanta-save-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::vector<unsigned char> Contents(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<fs::path> Entries() const {
        return {fs::directory_iterator(Dir), fs::directory_iterator()};
    }

    fs::path Dir;
};

TEST_F(SaveFileTest, WriteReplacesTheTargetAndLeavesNoTemporaryFile) {
    const fs::path target = Dir / "hra.sav";
    std::ofstream(target) << "an older, longer file that is to be replaced entirely";
    WriteSavedGame(target.string(), ExampleGame());
    EXPECT_EQ(Contents(target), Bytes(ExampleInts));
    EXPECT_EQ(Entries(), std::vector<fs::path>{target});
    EXPECT_EQ(ReadSavedGame(target.string()), ExampleGame());
}

TEST_F(SaveFileTest, FailedWriteKeepsTheEarlierFile) {
    // A file-size limit below the game's size stands for a full disk.
    const fs::path target = Dir / "hra.sav";
    std::ofstream(target) << "earlier";
    TSavedGame big = ExampleGame();
    for (int i = 0; i < 2000; ++i) {
        big.History.push_back({{-2, -4}, {-3, -5}});
        big.History.push_back({{2, 4}, {3, 5}});
        big.History.push_back({{-3, -5}, {-2, -4}});
        big.History.push_back({{3, 5}, {2, 4}});
    }
    {
        const test::TFileSizeLimit small(4096);
        ASSERT_TRUE(small.Active());
        EXPECT_THROW(WriteSavedGame(target.string(), big), EInOutError);
    }
    EXPECT_EQ(Contents(target), (std::vector<unsigned char>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(Entries(), std::vector<fs::path>{target});
}

TEST_F(SaveFileTest, FileErrorsRaiseEInOutError) {
    EXPECT_THROW(WriteSavedGame((Dir / "no-such-folder" / "hra.sav").string(), ExampleGame()),
                 EInOutError);
    fs::create_directory(Dir / "folder.sav");
    EXPECT_THROW(WriteSavedGame((Dir / "folder.sav").string(), ExampleGame()), EInOutError);
    EXPECT_TRUE(fs::is_directory(Dir / "folder.sav"));
    EXPECT_EQ(Entries().size(), 1u); // no temporary file left beside it
    EXPECT_THROW(ReadSavedGame((Dir / "missing.sav").string()), EInOutError);
    EXPECT_THROW(ReadSavedGame((Dir / "folder.sav").string()), EInOutError);
}

// A file far larger than any game was read whole (2 GiB took 7.5 s and 2.1 GB) before its
// second integer was refused; it is now refused by its size before any byte is read.
TEST_F(SaveFileTest, AFileBeyondTheLimitIsRefusedUnread) {
    for (const uint64_t size : {MaxSavedGameBytes + 4, uint64_t{2} << 30}) {
        const fs::path big = Dir / "big.sav";
        std::ofstream(big).close();
        fs::resize_file(big, size); // sparse: costs no disk
        try {
            ReadSavedGame(big.string());
            ADD_FAILURE() << size << " B read";
        } catch (const ESaveFormatError& e) {
            EXPECT_NE(std::string(e.what()).find("soubor má " + std::to_string(size) +
                                                 " B, uložená hra může mít nejvýš 67108864 B "
                                                 "(64 MiB)"),
                      std::string::npos)
                << e.what();
        }
    }
    // At the limit, the reader goes as far as the first fault: the zeros name no seat.
    fs::resize_file(Dir / "big.sav", MaxSavedGameBytes);
    EXPECT_THROW(
        {
            try {
                ReadSavedGame((Dir / "big.sav").string());
            } catch (const ESaveFormatError& e) {
                EXPECT_NE(std::string(e.what()).find("2. číslo souboru (0) není číslo hráče"),
                          std::string::npos)
                    << e.what();
                throw;
            }
        },
        ESaveFormatError);
}

// Guards against a load that hangs on a pipe or reads a device without end.
TEST_F(SaveFileTest, OnlyPlainFilesAreRead) {
    const fs::path pipe = Dir / "pipe.sav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& name : {pipe.string(), std::string("/dev/zero")}) {
        try {
            ReadSavedGame(name);
            ADD_FAILURE() << name << " was read";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), name + ": není to obyčejný soubor");
        }
    }
}

// ---- Saves that respect what the target is ----

// A symbolic link was replaced by a plain file, and the file it points to kept the old game.
TEST_F(SaveFileTest, ALinkedTargetReplacesTheFileItPointsTo) {
    fs::create_directory(Dir / "real");
    std::ofstream(Dir / "real" / "hra.sav") << "old";
    fs::create_symlink("real/hra.sav", Dir / "relative.sav");
    fs::create_symlink(Dir / "relative.sav", Dir / "chain.sav");
    fs::create_symlink("real/new.sav", Dir / "dangling.sav");
    for (const char* link : {"relative.sav", "chain.sav", "dangling.sav"}) {
        SCOPED_TRACE(link);
        WriteSavedGame((Dir / link).string(), ExampleGame());
        EXPECT_TRUE(fs::is_symlink(Dir / link));
        EXPECT_EQ(Contents(Dir / link), Bytes(ExampleInts));
    }
    EXPECT_EQ(Contents(Dir / "real" / "hra.sav"), Bytes(ExampleInts));
    EXPECT_EQ(Contents(Dir / "real" / "new.sav"), Bytes(ExampleInts));
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "real"), fs::directory_iterator()), 2);
}

// The rename made every target 0644, a private 0600 file included.
TEST_F(SaveFileTest, TheTargetKeepsItsPermissionBits) {
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        const fs::path target = Dir / "hra.sav";
        std::ofstream(target) << "old";
        fs::permissions(target, mode);
        WriteSavedGame(target.string(), ExampleGame());
        EXPECT_EQ(fs::status(target).permissions(), mode);
        EXPECT_EQ(Contents(target), Bytes(ExampleInts));
    }
    // Owner and group too, where the process may set them (root may).
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr)
        return;
    const fs::path theirs = Dir / "theirs.sav";
    std::ofstream(theirs) << "old";
    ASSERT_EQ(::chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    WriteSavedGame(theirs.string(), ExampleGame());
    struct stat st {};
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, nobody->pw_gid);
}

// The rename replaced what an in-place write never could: a read-only file, a pipe, a device
// or a folder.
TEST_F(SaveFileTest, TargetsThatAreNotWritablePlainFilesAreRefused) {
    const fs::path readOnly = Dir / "ro.sav", pipe = Dir / "pipe.sav", folder = Dir / "dir.sav";
    std::ofstream(readOnly) << "old";
    fs::permissions(readOnly, fs::perms(0444));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {readOnly.string(), readOnly.string() + ": soubor je jen pro čtení"},
        {pipe.string(), pipe.string() + ": není to obyčejný soubor, hru do něj nelze uložit"},
        {"/dev/null", "/dev/null: není to obyčejný soubor, hru do něj nelze uložit"},
        {folder.string(), folder.string() + ": Je to složka, ne soubor"},
    };
    for (const auto& [target, message] : cases) {
        SCOPED_TRACE(target);
        try {
            WriteSavedGame(target, ExampleGame());
            ADD_FAILURE() << "saved";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    EXPECT_EQ(Contents(readOnly), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(Entries().size(), 3u); // no temporary file left
}

// A hard link lost its share of the file: the rename gave the target a new file of its own.
TEST_F(SaveFileTest, AFileWithHardLinksIsWrittenInPlace) {
    const fs::path a = Dir / "a.sav", b = Dir / "b.sav";
    std::ofstream(a) << "an older file, longer than the game that replaces it: "
                     << std::string(300, 'x');
    fs::create_hard_link(a, b);
    WriteSavedGame(a.string(), ExampleGame());
    EXPECT_EQ(Contents(b), Bytes(ExampleInts));
    EXPECT_EQ(fs::hard_link_count(a), 2u);
    EXPECT_EQ(Entries().size(), 2u);

    // A full disk (a file-size limit) during an in-place write keeps the earlier content: the
    // room is claimed before anything is written.
    TSavedGame big = ExampleGame();
    for (int i = 0; i < 2000; ++i)
        big.Undone.push_back({{3, 5}, {2, 4}}); // refused by a reader; the writer does not care
    {
        const test::TFileSizeLimit small(4096);
        ASSERT_TRUE(small.Active());
        EXPECT_THROW(WriteSavedGame(a.string(), big), EInOutError);
    }
    EXPECT_EQ(Contents(b), Bytes(ExampleInts));
    EXPECT_EQ(Entries().size(), 2u); // the copy of the earlier content went with the failure
    EXPECT_EQ(ReadSavedGame(a.string()), ExampleGame());
}

// The temporary name was the target's name plus a suffix (a 255-byte name could not be saved)
// and was counted from 0 to 99 (100 leftover files made every save fail).
TEST_F(SaveFileTest, TheTemporaryNameIsShortAndNeverBlocked) {
    const std::string longName = std::string(251, 'n') + ".sav";
    for (int i = 0; i < 100; ++i)
        std::ofstream(Dir / (".hra.sav.tmp" + std::to_string(i))) << "leftover";
    const std::size_t before = Entries().size();
    for (const std::string& name : {longName, std::string("hra.sav")}) {
        WriteSavedGame((Dir / name).string(), ExampleGame());
        EXPECT_EQ(Contents(Dir / name), Bytes(ExampleInts));
    }
    EXPECT_EQ(Entries().size(), before + 2);
}

// Runs `body` as a user who cannot write `folder` (the test may run as root, who can); the
// files it needs to write are made theirs. True when `body` returned true.
bool AsUserWithoutFolderAccess(const fs::path& folder, const std::vector<fs::path>& theirs,
                               const std::function<bool()>& body) {
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms(0555));
        const bool ok = body();
        fs::permissions(folder, fs::perms(0755));
        return ok;
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return body();
    for (const fs::path& p : theirs)
        if (::chown(p.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            return false;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sets the state folder for its lifetime.
class TStateFolder {
public:
    explicit TStateFolder(const fs::path& folder) { SetSaveStateFolder(folder.string()); }
    ~TStateFolder() { SetSaveStateFolder(""); }
    TStateFolder(const TStateFolder&) = delete;
    TStateFolder& operator=(const TStateFolder&) = delete;
};

// No temporary file could be made in a folder that the user may not write, so a file that the
// user may write there could not be saved. It is written in place, its earlier content kept
// meanwhile in the state folder; without a state folder it is refused, unchanged.
TEST_F(SaveFileTest, AWritableFileInAClosedFolderIsWrittenInPlace) {
    const fs::path closed = Dir / "closed", target = closed / "hra.sav", state = Dir / "state";
    fs::create_directory(closed);
    fs::create_directory(state);
    fs::permissions(Dir, fs::perms(0755));
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms(0666));
    EXPECT_TRUE(AsUserWithoutFolderAccess(closed, {target, state}, [&] {
        try {
            WriteSavedGame(target.string(), ExampleGame());
            return false;
        } catch (const EInOutError& e) {
            if (std::string(e.what()) !=
                target.string() + ": hru nelze uložit, protože nelze uložit zálohu předchozího "
                                  "obsahu souboru (Přístup byl odepřen)")
                return false;
        }
        const TStateFolder set(state);
        try {
            WriteSavedGame(target.string(), ExampleGame());
        } catch (const EInOutError&) {
            return false;
        }
        // A new file cannot be made there: the Czech text of the system's refusal.
        try {
            WriteSavedGame((closed / "new.sav").string(), ExampleGame());
            return false;
        } catch (const EInOutError& e) {
            return std::string(e.what()) == (closed / "new.sav").string() + ": Přístup byl odepřen";
        }
    }));
    EXPECT_EQ(Contents(target), Bytes(ExampleInts));
    EXPECT_EQ(std::distance(fs::directory_iterator(closed), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(state)); // the copy and its note are gone
}

// A sticky folder refuses to let another user's file be replaced by a rename, even where the
// user may write that file: it is written in place, keeping its owner and inode.
TEST_F(SaveFileTest, AStickyFolderThatRefusesTheRenameIsWrittenInPlace) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "needs a second user";
    const fs::path sticky = Dir / "sticky", target = sticky / "hra.sav";
    fs::create_directory(sticky);
    fs::permissions(Dir, fs::perms(0755));
    fs::permissions(sticky, fs::perms(01777));
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms(0666));
    const auto inode = [&] {
        struct stat st {};
        ::stat(target.c_str(), &st);
        return st.st_ino;
    };
    const ino_t before = inode();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(2);
        try {
            WriteSavedGame(target.string(), ExampleGame());
        } catch (const EInOutError&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(Contents(target), Bytes(ExampleInts));
    EXPECT_EQ(std::distance(fs::directory_iterator(sticky), fs::directory_iterator()), 1);
}

// ---- A crash during a save ----

// The example with `pairs` more back-and-forth moves of both seats: 64 B per pair.
TSavedGame LongGame(int pairs) {
    TSavedGame g = ExampleGame();
    for (int i = 0; i < pairs; ++i) {
        g.History.push_back({{-2, -4}, {-3, -5}});
        g.History.push_back({{2, 4}, {3, 5}});
        g.History.push_back({{-3, -5}, {-2, -4}});
        g.History.push_back({{3, 5}, {2, 4}});
    }
    return g;
}

// Runs `body` in a child process and waits for it; its exit status.
int InChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TSaveStep KillAt = TSaveStep::CopyKept;
void KillAtStep(TSaveStep step, const std::string&) {
    if (step == KillAt)
        ::raise(SIGKILL);
}

std::vector<fs::path> CopiesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".zaloha") != std::string::npos)
            out.push_back(e.path());
    return out;
}

// The in-place write (here for a file with a second hard link) killed right after its copy is
// kept, and while the new content is half written. The torn file is never loaded: the load and
// the next start name the copy, which holds the earlier game.
TEST_F(SaveFileTest, AnInPlaceSaveKilledMidwayLeavesACopyThatLoadAndStartName) {
    const fs::path target = Dir / "hra.sav", link = Dir / "odkaz.sav", state = Dir / "state";
    fs::create_directory(state);
    const TStateFolder set(state);
    const TSavedGame before = LongGame(5000), after = LongGame(40000); // 0.3 and 2.6 MB
    WriteSavedGame(target.string(), before);
    fs::create_hard_link(target, link);

    // Killed before the first byte of the new content: the file is whole, and the first load
    // clears what the save left.
    KillAt = TSaveStep::CopyKept;
    const int killedEarly = InChild([&] {
        SetSaveStepHookForTesting(KillAtStep);
        WriteSavedGame(target.string(), after);
    });
    ASSERT_TRUE(WIFSIGNALED(killedEarly));
    EXPECT_EQ(CopiesIn(Dir).size(), 1u);
    EXPECT_EQ(ReadSavedGame(link.string()), before);
    EXPECT_TRUE(CopiesIn(Dir).empty());
    EXPECT_TRUE(fs::is_empty(state));

    // Killed with a part of the new game written over the old one.
    KillAt = TSaveStep::PartWritten;
    const int killed = InChild([&] {
        SetSaveStepHookForTesting(KillAtStep);
        WriteSavedGame(target.string(), after);
    });
    ASSERT_TRUE(WIFSIGNALED(killed));
    const std::vector<fs::path> copies = CopiesIn(Dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], Dir / "hra.sav.zaloha");
    EXPECT_EQ(ReadSavedGame(copies[0].string()), before);
    for (const fs::path& name : {target, link}) {
        try {
            ReadSavedGame(name.string());
            ADD_FAILURE() << "a torn file was loaded";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()),
                      name.string() +
                          ": ukládání do souboru bylo přerušeno, soubor nemusí být "
                          "celý; předchozí obsah souboru je uložen v " +
                          copies[0].string());
        }
    }
    // The next start tells it once.
    const std::vector<TInterruptedSave> told = FindInterruptedSaves();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].File, target.string());
    EXPECT_EQ(told[0].Copy, copies[0].string());
    EXPECT_TRUE(FindInterruptedSaves().empty());
    EXPECT_THROW(ReadSavedGame(target.string()), EInOutError);

    // A save that completes makes the file whole again; the copy is the player's to keep.
    WriteSavedGame(link.string(), before);
    EXPECT_EQ(ReadSavedGame(target.string()), before);
    EXPECT_EQ(CopiesIn(Dir), copies);
    EXPECT_TRUE(fs::is_empty(state));
}

// 190 kills at random moments of in-place saves left two torn files, one of which loaded as a
// game nobody saved. Killed at random moments, the file is the old game or the new one, or is
// refused naming a copy that holds one of them; with the rename, always one of them.
TEST_F(SaveFileTest, SavesKilledAtRandomMomentsNeverLoadATornGame) {
    const TSavedGame a = LongGame(50000), b = LongGame(60000); // 3.2 and 3.8 MB
    const fs::path state = Dir / "state";
    fs::create_directory(state);
    const TStateFolder set(state);
    std::mt19937 random(12345);
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "through a temporary file");
        const fs::path target = Dir / "hra.sav", link = Dir / "odkaz.sav";
        WriteSavedGame(target.string(), a);
        if (inPlace)
            fs::create_hard_link(target, link);
        int torn = 0;
        for (int kill = 0; kill < 30; ++kill) {
            const pid_t child = ::fork();
            if (child == 0) {
                for (int i = 0;; ++i)
                    WriteSavedGame(target.string(), i % 2 == 0 ? b : a);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            try {
                const TSavedGame loaded = ReadSavedGame(target.string());
                EXPECT_TRUE(loaded == a || loaded == b) << "kill " << kill;
            } catch (const EInOutError& e) {
                ++torn;
                EXPECT_TRUE(inPlace) << e.what();
                const std::vector<fs::path> copies = CopiesIn(Dir);
                ASSERT_EQ(copies.size(), 1u);
                EXPECT_NE(std::string(e.what()).find(copies[0].string()), std::string::npos);
                const TSavedGame old = ReadSavedGame(copies[0].string());
                EXPECT_TRUE(old == a || old == b);
                // Put back as the player would, and go on.
                WriteSavedGame(target.string(), a);
                fs::remove(copies[0]);
            }
            EXPECT_TRUE(CopiesIn(Dir).empty());
        }
        std::cout << (inPlace ? "in place: " : "rename: ") << torn << " of 30 kills tore\n";
        // What the kills left: temporary files, removed by a save once they are an hour old.
        for (const auto& e : fs::directory_iterator(Dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(".orv", 0) != 0 || name.size() != 16)
                continue;
            const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 7200, 0}};
            ::utimensat(AT_FDCWD, e.path().c_str(), times, 0);
        }
        WriteSavedGame(target.string(), a);
        for (const auto& e : fs::directory_iterator(Dir))
            EXPECT_EQ(e.path().filename().string().rfind(".orv", 0), std::string::npos) << e.path();
        fs::remove(target);
        fs::remove(link);
    }
    EXPECT_TRUE(fs::is_empty(state));
}

bool TemporaryWasLocked = false;
void TryTheTemporarysLock(TSaveStep step, const std::string& path) {
    if (step != TSaveStep::TemporaryWritten)
        return;
    const int fd = ::open(path.c_str(), O_RDONLY);
    TemporaryWasLocked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
}

// Every kill during a save left a hidden temporary file (23 files, 134 MB after 360 kills),
// and nothing removed them. A save removes ours that are over an hour old and not in use.
TEST_F(SaveFileTest, ASaveRemovesOnlyOurOwnOldUnusedTemporaries) {
    auto make = [&](const std::string& name, bool old) {
        std::ofstream(Dir / name) << "leftover";
        if (old) {
            const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3700, 0}};
            ::utimensat(AT_FDCWD, (Dir / name).c_str(), times, 0);
        }
    };
    make(".orvabcd1234.tmp", true);  // ours, old: removed
    make(".orv0000zzzz.tmp", true);  // ours, old: removed
    make(".orvabcd1235.tmp", false); // ours, new: may be a save under way elsewhere
    make(".orvabcd1236.tmp", true);  // ours, old, but held by a running save
    make(".orvABCD1234.tmp", true);  // not our pattern
    make(".orvabcd123.tmp", true);
    make("hra.sav.tmp", true);
    make("hra.sav.zaloha", true); // a copy of an earlier game is the player's
    fs::create_directory(Dir / ".orvfolder00.tmp");
    fs::create_symlink(Dir / "hra.sav.tmp", Dir / ".orvlink0000.tmp");
    const int held = ::open((Dir / ".orvabcd1236.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    SetSaveStepHookForTesting(TryTheTemporarysLock);
    WriteSavedGame((Dir / "hra.sav").string(), ExampleGame());
    SetSaveStepHookForTesting(nullptr);
    ::close(held);
    EXPECT_TRUE(TemporaryWasLocked) << "the save's own temporary file was not locked";
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Dir))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{".orvABCD1234.tmp", ".orvabcd123.tmp", ".orvabcd1235.tmp",
                                        ".orvabcd1236.tmp", ".orvfolder00.tmp", ".orvlink0000.tmp",
                                        "hra.sav", "hra.sav.tmp", "hra.sav.zaloha"}));
}

} // namespace
} // namespace orv
