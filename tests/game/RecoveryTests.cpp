// The recovery copy: the controller hands it every change and drops it once won; the keeper
// writes the newest copy to this instance's file; the copies of ended instances are found, the
// newest first, and those of running ones never.

#include "game/Recovery.h"

#include "diagnostics/InOutError.h"
#include "game/Game.h"
#include "game/SaveFormat.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/StartLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace orv;

namespace {

namespace fs = std::filesystem;

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = (fs::temp_directory_path() /
               ("orvanta-recovery-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string() +
              "/";
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Dir;
};

// Two seats of people at the start; `moves` moves played by the hints of the seats to move.
std::unique_ptr<TGame> PlayedGame(IRecoveryKeeper* keeper, int moves) {
    auto game = std::make_unique<TGame>();
    game->SetWorkersEnabled(false);
    game->SetRecovery(keeper);
    game->AddPlayer(1, TControl::Person, 1);
    game->AddPlayer(4, TControl::Person, 4);
    game->StartGame();
    for (int i = 0; i < moves; ++i) {
        game->SetHint(true);
        const TMove hint = *game->HintMove();
        game->HandleClick(hint.To->X, hint.To->Y);
    }
    return game;
}

// Records what the controller hands over.
class TRecordingKeeper final : public IRecoveryKeeper {
public:
    void Keep(TSavedGame game) override { Kept.push_back(std::move(game)); }
    void Discard() override { ++Discards; }
    std::vector<TSavedGame> Kept;
    int Discards = 0;
};

TEST_F(RecoveryTest, TheControllerHandsOverEveryMoveUndoRedoAndLoadAndDropsAWonGame) {
    TRecordingKeeper keeper;
    const std::unique_ptr<TGame> game = PlayedGame(&keeper, 4);
    ASSERT_EQ(keeper.Kept.size(), 4u);
    EXPECT_EQ(keeper.Kept.back(), game->SavedCopy());
    game->Undo();
    ASSERT_EQ(keeper.Kept.size(), 5u);
    EXPECT_EQ(keeper.Kept.back().Undone.size(), 1u);
    EXPECT_EQ(keeper.Kept.back(), game->SavedCopy());
    game->Redo();
    ASSERT_EQ(keeper.Kept.size(), 6u);
    EXPECT_EQ(keeper.Kept.back(), game->SavedCopy());
    // A selection alone changes nothing that is kept.
    game->SetHint(true);
    game->HandleClick(game->HintMove()->From->X, game->HintMove()->From->Y);
    EXPECT_EQ(keeper.Kept.size(), 6u);

    TGame loaded;
    loaded.SetWorkersEnabled(false);
    loaded.SetRecovery(&keeper);
    loaded.LoadSavedGame(game->SavedCopy());
    ASSERT_EQ(keeper.Kept.size(), 7u);
    EXPECT_EQ(keeper.Kept.back(), game->SavedCopy());

    // Seat 1 wins with its next move: the copy is dropped, none is kept.
    const TSavedGame nearly = orv::test::NearlyWonGame();
    TGame winning;
    winning.SetWorkersEnabled(false);
    winning.SetRecovery(&keeper);
    winning.LoadSavedGame(nearly);
    const std::size_t kept = keeper.Kept.size();
    winning.HandleClick(4, 4);
    EXPECT_EQ(winning.HandleClick(3, 5), ClickWon);
    EXPECT_EQ(keeper.Kept.size(), kept);
    EXPECT_EQ(keeper.Discards, 1);
}

TEST_F(RecoveryTest, TheNewestCopyIsWrittenToTheInstancesOwnFileAndDiscardRemovesIt) {
    std::vector<TSavedGame> written;
    std::mutex lock;
    {
        TRecovery recovery(Dir);
        recovery.Written = [&](const TSavedGame& g) {
            const std::lock_guard<std::mutex> guard(lock);
            written.push_back(g);
        };
        const std::unique_ptr<TGame> game = PlayedGame(&recovery, 6);
        recovery.Flush();
        EXPECT_EQ(ReadSavedGame(recovery.FileName()), game->SavedCopy());
        EXPECT_TRUE(recovery.LastError().empty());
        {
            const std::lock_guard<std::mutex> guard(lock);
            ASSERT_FALSE(written.empty());
            EXPECT_EQ(written.back(), game->SavedCopy()); // the last one is never skipped
        }
        // Its own copy is no leftover while it runs.
        EXPECT_FALSE(FindLeftover(Dir).has_value());
        recovery.Discard();
        EXPECT_FALSE(fs::exists(recovery.FileName()));
        // The next game's first move writes it again; at the end it stays, without its lock.
        const std::unique_ptr<TGame> next = PlayedGame(&recovery, 1);
    }
    const std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("recovery-", 0), 0u);
    EXPECT_EQ(fs::path(files[0]).extension(), ".sav");
    const std::optional<TLeftover> left = FindLeftover(Dir);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(ReadSavedGame(left->File).History.size(), 1u);
    RemoveLeftover(*left);
    EXPECT_TRUE(Files().empty());
}

// Guards against a second instance writing over the first one's copy, and against offering the
// copy of an instance that still runs.
TEST_F(RecoveryTest, TwoInstancesKeepTwoCopiesAndTheNewestOfEndedOnesIsOffered) {
    auto first = std::make_unique<TRecovery>(Dir);
    auto second = std::make_unique<TRecovery>(Dir);
    ASSERT_NE(first->FileName(), second->FileName());
    const std::unique_ptr<TGame> a = PlayedGame(first.get(), 2);
    first->Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a later modification time
    const std::unique_ptr<TGame> b = PlayedGame(second.get(), 3);
    second->Flush();
    EXPECT_EQ(ReadSavedGame(first->FileName()), a->SavedCopy());
    EXPECT_EQ(ReadSavedGame(second->FileName()), b->SavedCopy());
    EXPECT_FALSE(FindLeftover(Dir).has_value()) << "both still run";
    const std::string firstFile = first->FileName();
    first.reset();
    std::optional<TLeftover> left = FindLeftover(Dir);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->File, firstFile) << "the second still runs";
    second.reset();
    left = FindLeftover(Dir);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(ReadSavedGame(left->File), b->SavedCopy()) << "the newest";
    // Claimed by this start, it is offered to no second one at the same time.
    {
        const std::optional<TLeftover> other = FindLeftover(Dir);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(other->File, firstFile);
    }
    RemoveLeftover(*left);
    left = FindLeftover(Dir);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(ReadSavedGame(left->File), a->SavedCopy());
    EXPECT_FALSE(FindLeftover(Dir).has_value()) << "the only one left is claimed";
}

// Holds the keeper's writer once a copy's temporary file is written and before it is put in
// place, until the test lets it go.
struct TWriterHold {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Reached = false;
    bool Released = false;
};
TWriterHold Hold;

void HoldTheWriter(TSaveStep step, const std::string&) {
    if (step != TSaveStep::TemporaryWritten)
        return;
    std::unique_lock<std::mutex> lock(Hold.Lock);
    Hold.Reached = true;
    Hold.Changed.notify_all();
    Hold.Changed.wait(lock, [] { return Hold.Released; });
}

// Regression: a won game's copy came back when the game ended while the writer was putting a
// copy in place.
TEST_F(RecoveryTest, ACopyBeingWrittenWhenTheGameEndsIsNotLeftBehind) {
    TRecordingKeeper none;
    const std::unique_ptr<TGame> game = PlayedGame(&none, 1);
    TRecovery recovery(Dir);
    Hold.Reached = Hold.Released = false;
    SetSaveStepHookForTesting(HoldTheWriter);
    recovery.Keep(game->SavedCopy());
    bool reached = false;
    {
        std::unique_lock<std::mutex> lock(Hold.Lock);
        reached =
            Hold.Changed.wait_for(lock, std::chrono::seconds(30), [] { return Hold.Reached; });
    }
    SetSaveStepHookForTesting(nullptr); // the writer is held already
    ASSERT_TRUE(reached);
    std::future<void> discarded = std::async(std::launch::async, [&] { recovery.Discard(); });
    // Time for a Discard that does not wait for the writer to be done before the copy lands.
    discarded.wait_for(std::chrono::milliseconds(300));
    {
        const std::lock_guard<std::mutex> guard(Hold.Lock);
        Hold.Released = true;
    }
    Hold.Changed.notify_all();
    discarded.get();
    recovery.Flush();
    EXPECT_FALSE(fs::exists(recovery.FileName()));
}

// Guards against copies that silently stop being written (a full disk): the change is told
// once when it stops and once when it works again, and every copy handed over is tried.
TEST_F(RecoveryTest, AWriteThatFailsIsToldOnceAndTheNextOneThatWorksToo) {
    TRecovery recovery(Dir);
    std::mutex lock;
    std::vector<std::string> told;
    recovery.HealthChanged = [&](const std::string& error) {
        const std::lock_guard<std::mutex> guard(lock);
        told.push_back(error);
    };
    // The report follows the write that Flush waited for: up to `n` of them, waited for as
    // long as a loaded machine may need where one is due, briefly where none should come.
    auto toldSoFar = [&](std::size_t n,
                         std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        for (const auto end = std::chrono::steady_clock::now() + patience;
             std::chrono::steady_clock::now() < end;) {
            {
                const std::lock_guard<std::mutex> guard(lock);
                if (told.size() >= n)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::lock_guard<std::mutex> guard(lock);
        return told;
    };
    const std::unique_ptr<TGame> game = PlayedGame(&recovery, 1);
    recovery.Flush();
    EXPECT_TRUE(toldSoFar(1, std::chrono::milliseconds(400)).empty())
        << "nothing to tell while it works";
    // The copy's name taken by a folder: no plain file can be written there.
    fs::remove(recovery.FileName());
    fs::create_directory(recovery.FileName());
    for (int i = 0; i < 2; ++i) {
        recovery.Keep(game->SavedCopy());
        recovery.Flush();
    }
    EXPECT_FALSE(recovery.LastError().empty());
    const std::vector<std::string> failed = toldSoFar(2, std::chrono::milliseconds(400));
    ASSERT_EQ(failed.size(), 1u) << "told once";
    EXPECT_EQ(failed[0], recovery.LastError());
    EXPECT_EQ(failed[0].rfind(recovery.FileName(), 0), 0u) << failed[0];
    fs::remove(recovery.FileName());
    recovery.Keep(game->SavedCopy());
    recovery.Flush();
    EXPECT_TRUE(recovery.LastError().empty());
    const std::vector<std::string> again = toldSoFar(2);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(again[1].empty());
    EXPECT_EQ(ReadSavedGame(recovery.FileName()), game->SavedCopy());
}

// Guards against a read-only state folder hiding the game that an ended run left there: its
// copy is offered, the failure to remove it afterwards is told, and no keeper starts there.
TEST_F(RecoveryTest, AReadOnlyFolderOffersTheCopyLeftThereAndTellsWhatCannotBeDone) {
    std::string file;
    TSavedGame left;
    {
        TRecovery ended(Dir);
        const std::unique_ptr<TGame> game = PlayedGame(&ended, 3);
        ended.Flush();
        file = ended.FileName();
        left = game->SavedCopy();
    } // its lock file goes, the copy stays
    const test::TReadOnlyFolder readOnly(Dir);
    if (!readOnly.Active())
        GTEST_SKIP() << "the file system cannot make the folder read-only";
    EXPECT_THROW(TRecovery{Dir}, EInOutError);
    std::optional<TLeftover> found = FindLeftover(Dir);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->File, file);
    EXPECT_EQ(ReadSavedGame(found->File), left);
    // A second start meanwhile does not get it as well.
    EXPECT_FALSE(FindLeftover(Dir).has_value());
    const std::string error = RemoveLeftover(*found);
    EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
    EXPECT_TRUE(fs::exists(file));
}

} // namespace
