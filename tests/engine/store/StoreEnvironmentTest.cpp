// A disk that is full, fails a sync, or a save file the run may not write: none of these is damage.
// The file stays where it is with everything it holds, failed writes say so and change nothing,
// and a sync error that passes costs no progress.
#include <engine/core/Log.h>
#include <engine/store/Store.h>
#include <engine/store/StoreFaults.h>
#include <tests/engine/store/StoreTestDir.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace sl {
namespace {

namespace fs = std::filesystem;
using test::AsOrdinaryUser;
using test::ReadBytes;
using test::StoreTestDir;

using Entries = std::map<std::string, int>;
// What the file holds before each fault. Keys left out here, such as CurrentLevelNum and
// Car2Bought, read as 0.
const Entries kProgress{{"Coins", 5000}, {"LevelsCompleted", 4}, {"Car1Bought", 1}};

// ASSERT macros need a function returning void, so a failed open is recorded with ADD_FAILURE and
// gives null. Callers must check the pointer before using it.
std::unique_ptr<Store> OpenOrFail(const fs::path& path) {
    auto opened = Store::Open(path);
    if (!opened.ok()) {
        ADD_FAILURE() << opened.error();
        return nullptr;
    }
    return std::move(opened).value();
}

// A closed save holding kProgress.
void MakeSave(const fs::path& path) {
    // The store is local, so the file is closed again on return, before a test changes its
    // permissions or compares its bytes.
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    for (const auto& [key, value] : kProgress) ASSERT_TRUE(store->SetInt(key, value));
}

// Directory order is unspecified and the names are not sorted, so compare the result directly only
// when a single name is expected.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class StoreEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        SetLogPrinting(false);
        // The ordinary user of some cases must reach the folder.
        fs::permissions(dir_.root(), fs::perms::all);
    }
    void TearDown() override {
        // The faults are global, not per store. Resetting them here, which gtest does even after a
        // failed ASSERT, keeps them out of the next test.
        storefaults::Reset();
        SetLogPrinting(true);
    }
    // Must stay declared before save_, whose initialiser uses it.
    StoreTestDir dir_;
    fs::path save_ = dir_ / "save.db";
};

// One obstacle to saving. make runs on a closed save before it is opened, and clear runs while the
// store is still open.
struct EnvironmentCase {
    const char* name;
    std::function<void(const fs::path& save)> make;   // what keeps the file from being used
    std::function<void(const fs::path& save)> clear;  // and what takes that away again
    // Also decides the ending: only a store that could read its file takes up saving again once
    // the obstacle is gone.
    bool readable;                                    // its entries can still be read
    // Set for the cases resting on file permissions, which do not hold back root. The full disk is
    // an injected fault and works for any user.
    bool asOrdinaryUser;
};

std::vector<EnvironmentCase> EnvironmentCases() {
    // Captured by value below, because the returned functions outlive this call.
    const auto owner = fs::perms::owner_read | fs::perms::owner_write;
    return {
        {"a full disk", [](const fs::path&) { storefaults::SetDiskFull(true); },
         [](const fs::path&) { storefaults::SetDiskFull(false); }, true, false},
        {"a read-only file",
         [](const fs::path& s) {
             fs::permissions(s, fs::perms::owner_read | fs::perms::others_read);
         },
         [owner](const fs::path& s) {
             fs::permissions(s, owner | fs::perms::others_read | fs::perms::others_write);
         },
         true, true},
        {"a folder the game may not write in",
         [](const fs::path& s) {
             // The file itself stays writable. Only the folder loses write for others, so no file
             // can be created, renamed or removed in it, while others_exec still lets a path
             // through to the save.
             fs::permissions(s, fs::perms::all);
             fs::permissions(s.parent_path(), fs::perms::owner_all | fs::perms::others_read |
                                                  fs::perms::others_exec);
         },
         [](const fs::path& s) { fs::permissions(s.parent_path(), fs::perms::all); }, true, true},
        {"a file the game may not read",
         [](const fs::path& s) { fs::permissions(s, fs::perms::owner_read); },
         [](const fs::path& s) { fs::permissions(s, fs::perms::all); }, false, true},
    };
}

// Each case opens a save it cannot write, plays on in memory, then removes the obstacle and lets
// the same store try again. Unlike a store whose disk fails during play, one that starts this way
// accepts writes and returns true for them, though saving() is false.
TEST_F(StoreEnvironment, StartsThatCannotWriteKeepTheFileAndItsProgress) {
    for (const EnvironmentCase& c : EnvironmentCases()) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the permissions and files of one do not reach the next.
        StoreTestDir dir;
        fs::permissions(dir.root(), fs::perms::all);
        const fs::path save = dir / "save.db";
        MakeSave(save);
        // Taken before the obstacle is set up, as the reference for every later comparison of the
        // file.
        const std::string bytes = ReadBytes(save);
        c.make(save);

        // Captures from before the open, so the single line expected below includes whatever
        // opening logs.
        LogCapture log;
        // Declared outside the user scopes because the same store must live through the clearing,
        // which runs with the test's own rights.
        std::unique_ptr<Store> store;
        {
            AsOrdinaryUser user(c.asOrdinaryUser);
            store = OpenOrFail(save);
            ASSERT_TRUE(store);
            EXPECT_FALSE(store->saving());
            EXPECT_EQ(store->All(), c.readable ? kProgress : Entries{})
                << "the run goes on from what the file holds";
            EXPECT_EQ(FolderNames(dir.root()), std::vector<std::string>{"save.db"})
                << "nothing moved aside, nothing left beside it";
            EXPECT_EQ(log.Lines().size(), 1u) << "said once";
            EXPECT_NE(log.Messages().front().find(save.string()), std::string::npos)
                << log.Messages().front();
            EXPECT_NE(store->notice().serial, 0u) << "the player is told";
            EXPECT_FALSE(store->notice().text.empty());

            // Play goes on in memory.
            EXPECT_TRUE(store->SetInt("Coins", 5250));
            // The batch reads the value held in memory: 4 becomes 5 where the file was readable, 0
            // becomes 1 where it was not.
            EXPECT_TRUE(store->Batch([](StoreBatch& b) {
                b.SetInt("LevelsCompleted", b.GetInt("LevelsCompleted") + 1);
            }));
            EXPECT_EQ(store->GetInt("Coins"), 5250);
            store->Checkpoint();  // a scene load: still cannot write
            EXPECT_FALSE(store->saving());
        }
        EXPECT_EQ(ReadBytes(save), bytes) << "the file is as it was";

        c.clear(save);
        {
            AsOrdinaryUser user(c.asOrdinaryUser);
            // The entries changed in memory reach the file now. With an unreadable file memory
            // holds only the two keys set above, and writing them would wipe out the real
            // progress, so saving stays off even though access is back.
            store->Checkpoint();  // the next scene load writes again
            EXPECT_EQ(store->saving(), c.readable)
                << "a file that could not be read is never written over";
            // Closed before the file is opened again, so the check below sees what is on disk and
            // not this store's memory.
            store.reset();
            if (c.readable) {
                auto reopened = OpenOrFail(save);
                ASSERT_TRUE(reopened);
                EXPECT_EQ(reopened->All(),
                          (Entries{{"Coins", 5250}, {"LevelsCompleted", 5}, {"Car1Bought", 1}}));
                EXPECT_TRUE(reopened->saving());
            }
        }
        if (!c.readable) {
            // Compared after the store has closed, so a write made on closing would show too.
            EXPECT_EQ(ReadBytes(save), bytes);
        }
    }
}

// The disk fills up during play: writes fail visibly, keep nothing half done, and say why.
TEST_F(StoreEnvironment, WritesOnAFullDiskFailAndChangeNothing) {
    MakeSave(save_);
    auto store = OpenOrFail(save_);
    ASSERT_TRUE(store);
    storefaults::SetDiskFull(true);
    // The serial tells a new notice from an older one, which the text alone could not do.
    const uint64_t before = store->notice().serial;

    // Two keys in one batch: neither the 1000 coins taken nor the car bought may remain without
    // the other, so all entries must equal kProgress afterwards.
    EXPECT_FALSE(store->Batch([](StoreBatch& b) {
        b.SetInt("Coins", b.GetInt("Coins") - 1000);
        b.SetInt("Car2Bought", 1);
    }));
    EXPECT_EQ(store->lastFailure(), "disk full");
    EXPECT_EQ(store->notice().text, "could not save: disk full");
    EXPECT_GT(store->notice().serial, before);
    EXPECT_FALSE(store->SetInt("Coins", 1));
    EXPECT_EQ(store->All(), kProgress);

    storefaults::SetDiskFull(false);
    EXPECT_TRUE(store->SetInt("Coins", 4000));
    EXPECT_TRUE(store->lastFailure().empty());
    store.reset();
    auto reopened = OpenOrFail(save_);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetInt("Coins"), 4000);
    EXPECT_EQ(reopened->GetInt("Car2Bought"), 0);
}

// One failing sync (an EIO from fdatasync) is retried: the level completion is kept, once.
TEST_F(StoreEnvironment, ACommitWhoseSyncFailsOnceIsRetriedWhole) {
    MakeSave(save_);
    auto store = OpenOrFail(save_);
    ASSERT_TRUE(store);
    // The order matters: CurrentLevelNum goes from 0 to 1 before the coins line reads it, giving
    // 5000 + 250 * 1 = 5250. A body applied twice would end at 5750 coins, level number 2 and 6
    // levels completed, so the final comparison exposes a double run.
    auto complete = [](StoreBatch& b) {
        b.SetInt("Level4Complete", 1);
        b.SetInt("LevelsCompleted", b.GetInt("LevelsCompleted") + 1);
        b.SetInt("CurrentLevelNum", b.GetInt("CurrentLevelNum") + 1);
        b.SetInt("Coins", b.GetInt("Coins") + 250 * b.GetInt("CurrentLevelNum"));
    };
    const int syncsBefore = storefaults::SyncCount();
    storefaults::FailSyncs(1);
    EXPECT_TRUE(store->Batch(complete));
    // More than one sync beyond the earlier count means at least two took place, the failed one
    // and a later one.
    EXPECT_GT(storefaults::SyncCount(), syncsBefore + 1)
        << "the failed sync was followed by another";
    EXPECT_TRUE(store->lastFailure().empty());

    // A single write is retried as well.
    storefaults::FailSyncs(1);
    EXPECT_TRUE(store->SetInt("SelectedPlayer", 1));

    store.reset();
    auto reopened = OpenOrFail(save_);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->All(), (Entries{{"Coins", 5250},
                                        {"LevelsCompleted", 5},
                                        {"Car1Bought", 1},
                                        {"Level4Complete", 1},
                                        {"CurrentLevelNum", 1},
                                        {"SelectedPlayer", 1}}))
        << "applied once, not once per attempt";
}

TEST_F(StoreEnvironment, ASyncThatKeepsFailingLosesTheWholeBatchAndSaysSo) {
    MakeSave(save_);
    auto store = OpenOrFail(save_);
    ASSERT_TRUE(store);
    // Far more failures than the commit has attempts, so every retry fails as well. The rest stay
    // pending until the Reset below.
    storefaults::FailSyncs(1000);
    EXPECT_FALSE(store->Batch([](StoreBatch& b) {
        b.SetInt("Coins", 0);
        b.SetInt("Car3Bought", 1);
    }));
    EXPECT_EQ(store->lastFailure(), "disk error");
    EXPECT_EQ(store->notice().text, "could not save: disk error");
    EXPECT_EQ(store->All(), kProgress);
    storefaults::Reset();
    EXPECT_TRUE(store->SetInt("Car3Bought", 1));
    // Still 5000, so the next successful write did not carry the lost batch's zero along with it.
    EXPECT_EQ(store->GetInt("Coins"), 5000);
}

}  // namespace
}  // namespace sl
