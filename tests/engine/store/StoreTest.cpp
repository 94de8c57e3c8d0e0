/*
 * Exercises Store against real SQLite files and in memory: single writes, batches, checkpoints,
 * the commit callback, refused opens, the store an Engine hands out and the default path. The main
 * fixture opens a new file in its own folder for each test, and its Reopen closes and reopens that
 * file, so reads after it show what reached the disk. Where the store's own answer would prove too
 * little, tests look from outside, either by opening copies of the live files or through a second
 * SQLite connection, which also serves to hold the write lock.
 */
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/store/Store.h>
#include <tests/engine/store/StoreTestDir.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <climits>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace sl {
namespace {

namespace fs = std::filesystem;
using test::StoreTestDir;

class StoreTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use store_
    // without checking it for null.
    void SetUp() override {
        SetLogPrinting(false);
        auto opened = Store::Open(path_);
        ASSERT_TRUE(opened.ok()) << opened.error();
        store_ = std::move(opened).value();
    }
    void TearDown() override { SetLogPrinting(true); }

    // The old store must be gone before the file is opened again, otherwise the test would not
    // show what a closed save keeps. A failed ASSERT in here ends only this helper, not the test
    // that called it.
    void Reopen() {
        store_.reset();
        auto opened = Store::Open(path_);
        ASSERT_TRUE(opened.ok()) << opened.error();
        store_ = std::move(opened).value();
    }

    // The order of these members matters. path_ is built from dir_, and store_ comes last so that
    // it is destroyed first, closing the file while its folder still exists.
    StoreTestDir dir_;
    // Neither folder exists beforehand, so each test also relies on Open creating missing parents.
    fs::path path_ = dir_ / "nested/folders/save.db";
    std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, OpenCreatesTheFolderAndReportsItsPath) {
    EXPECT_TRUE(fs::is_regular_file(path_));
    EXPECT_EQ(store_->path(), path_);
    EXPECT_TRUE(store_->CheckIntegrity().ok());
}

TEST_F(StoreTest, AbsentKeysReadZeroAndWrittenOnesRoundTrip) {
    EXPECT_EQ(store_->GetInt("Coins"), 0);
    EXPECT_TRUE(store_->SetInt("Coins", 750));
    EXPECT_TRUE(store_->SetInt("Sound", 1));
    EXPECT_EQ(store_->GetInt("Coins"), 750);
    EXPECT_EQ(store_->GetInt("Sound"), 1);
    EXPECT_EQ(store_->GetInt("coins"), 0) << "keys are case-sensitive";
    EXPECT_TRUE(store_->SetInt("Coins", 250));
    EXPECT_EQ(store_->GetInt("Coins"), 250) << "a write overwrites";
    // Coins and coins were both read while absent. Their reads must not have created entries, so
    // only the two written keys appear.
    EXPECT_EQ(store_->All(), (std::map<std::string, int>{{"Coins", 250}, {"Sound", 1}}));
}

TEST_F(StoreTest, FullThirtyTwoBitRangeSurvivesReopen) {
    const std::map<std::string, int> values{
        {"min", INT_MIN}, {"max", INT_MAX}, {"minusOne", -1}, {"zero", 0}};
    for (const auto& [key, value] : values) EXPECT_TRUE(store_->SetInt(key, value));
    Reopen();
    for (const auto& [key, value] : values) EXPECT_EQ(store_->GetInt(key), value) << key;
    // GetInt returns 0 for a stored zero and for an absent key alike, so only the full listing can
    // show that "zero" was kept.
    EXPECT_EQ(store_->All(), values) << "a written zero is still an entry";
}

// Keys are data, never SQL: each of these must come back as itself and nothing else.
TEST_F(StoreTest, OddKeysAreStoredVerbatim) {
    // The explicit length keeps all three characters. Built from the literal alone, the string
    // would stop at the NUL and become a duplicate of the key "a".
    const std::string withNul("a\0b", 3);
    const std::vector<std::string> keys{
        "'; DROP TABLE kv; --",       // quote that would end a spliced string
        "\"Coins\"",                  // double quotes
        "",                           // the empty key
        "Level1Complete' OR '1'='1",  // would match every row if spliced into a WHERE
        "clé ✓ 鍵",                   // UTF-8
        withNul,                      // embedded NUL: distinct from "a"
        "a",
        std::string(5000, 'k'),  // longer than a page
    };
    int value = 1;
    // Each key gets its own number, so a mix-up shows as a wrong value: the key with the NUL holds
    // 6 and "a" holds 7.
    for (const std::string& key : keys) EXPECT_TRUE(store_->SetInt(key, value++));
    Reopen();
    value = 1;
    for (const std::string& key : keys) EXPECT_EQ(store_->GetInt(key), value++) << key;
    // Eight entries for eight keys shows that none were merged, cut short or added.
    EXPECT_EQ(store_->All().size(), keys.size());
    EXPECT_TRUE(store_->CheckIntegrity().ok());
}

// Level1Complete and Level12Complete begin alike, and the unwritten neighbours Level2Complete and
// Car1Bought must still read 0, so keys have to be matched whole.
TEST_F(StoreTest, IndexedKeysDoNotCollide) {
    store_->SetInt("Level1Complete", 1);
    store_->SetInt("Level12Complete", 1);
    store_->SetInt("Car0Bought", 1);
    EXPECT_EQ(store_->GetInt("Level1Complete"), 1);
    EXPECT_EQ(store_->GetInt("Level12Complete"), 1);
    EXPECT_EQ(store_->GetInt("Level2Complete"), 0);
    EXPECT_EQ(store_->GetInt("Car0Bought"), 1);
    EXPECT_EQ(store_->GetInt("Car1Bought"), 0);
}

TEST_F(StoreTest, ReopenKeepsEveryEntry) {
    // Even levels store 0 and odd ones 1, so the comparison also covers written zeros: 15 levels
    // and Coins make 16 entries.
    for (int i = 0; i < 15; ++i) store_->SetInt("Level" + std::to_string(i) + "Complete", i % 2);
    store_->SetInt("Coins", 1234);
    const auto before = store_->All();
    Reopen();
    EXPECT_EQ(store_->All(), before);
}

TEST_F(StoreTest, BatchCommitsAllWritesInOrderAndReadsSeeEarlierOnes) {
    store_->SetInt("Coins", 1000);
    std::vector<int> seen;
    // The body reads its own uncommitted writes: 1000 - 600 gives 400, then 1 for the car, then 2
    // because the second write to Twice replaced the first. The values are collected and compared
    // after the commit.
    bool committed = store_->Batch([&](StoreBatch& b) {
        b.SetInt("Coins", b.GetInt("Coins") - 600);  // a purchase: pay ...
        seen.push_back(b.GetInt("Coins"));
        b.SetInt("Car2Bought", 1);  // ... and get the car
        seen.push_back(b.GetInt("Car2Bought"));
        b.SetInt("Twice", 1);
        b.SetInt("Twice", 2);  // the later write wins
        seen.push_back(b.GetInt("Twice"));
    });
    EXPECT_TRUE(committed);
    EXPECT_EQ(seen, (std::vector<int>{400, 1, 2}));
    Reopen();
    EXPECT_EQ(store_->All(),
              (std::map<std::string, int>{{"Car2Bought", 1}, {"Coins", 400}, {"Twice", 2}}));
}

TEST_F(StoreTest, ExceptionInBatchRollsBackEveryWrite) {
    store_->SetInt("Coins", 1000);
    EXPECT_THROW(store_->Batch([&](StoreBatch& b) {
        b.SetInt("Coins", 400);
        b.SetInt("Car2Bought", 1);
        store_->SetInt("Direct", 7);  // a plain write made inside the body joins the batch
        EXPECT_EQ(b.GetInt("Direct"), 7);
        throw std::runtime_error("purchase interrupted");
    }),
                 std::runtime_error);
    // The values are checked twice, first through the connection that rolled back and then, after
    // Reopen, from the file.
    EXPECT_EQ(store_->GetInt("Coins"), 1000);
    EXPECT_EQ(store_->GetInt("Car2Bought"), 0);
    EXPECT_EQ(store_->GetInt("Direct"), 0);
    Reopen();
    EXPECT_EQ(store_->All(), (std::map<std::string, int>{{"Coins", 1000}}));

    // The store is fully usable after a rolled-back batch.
    EXPECT_TRUE(store_->Batch([](StoreBatch& b) { b.SetInt("Coins", 1); }));
    // Had the failed batch left its transaction open, these later writes would never be committed
    // and would be missing after Reopen.
    EXPECT_TRUE(store_->SetInt("After", 2));
    Reopen();
    EXPECT_EQ(store_->All(), (std::map<std::string, int>{{"After", 2}, {"Coins", 1}}));
}

TEST_F(StoreTest, NestedBatchThatThrowsUndoesOnlyItsOwnWrites) {
    bool committed = store_->Batch([&](StoreBatch& outer) {
        outer.SetInt("Outer", 1);
        try {
            store_->Batch([](StoreBatch& inner) {
                inner.SetInt("Inner", 1);
                inner.SetInt("Outer", 99);
                throw std::runtime_error("inner fails");
            });
        } catch (const std::runtime_error&) {
        }
        // The inner batch had set Outer to 99. Reading 1 shows that the rollback went back to the
        // start of the inner batch, keeping the outer batch's write instead of dropping to 0.
        EXPECT_EQ(outer.GetInt("Outer"), 1);
        EXPECT_EQ(outer.GetInt("Inner"), 0);
        EXPECT_TRUE(store_->Batch([](StoreBatch& inner) { inner.SetInt("Kept", 3); }));
    });
    EXPECT_TRUE(committed);
    Reopen();
    EXPECT_EQ(store_->All(), (std::map<std::string, int>{{"Kept", 3}, {"Outer", 1}}));
}

// A write is on disk when it returns: no close, no checkpoint needed. Copying the files of a live
// store gives what a crash right now would leave.
TEST_F(StoreTest, WritesAreInTheFilesBeforeAnyCloseOrCheckpoint) {
    store_->SetInt("Coins", 42);
    store_->Batch([](StoreBatch& b) {
        b.SetInt("LevelsCompleted", 3);
        b.SetInt("CurrentLevelNum", 3);
    });
    // store_ remains open, so no close has folded the log in. Opening the copy in a folder of its
    // own means the entries can come only from the copied files.
    StoreTestDir copy;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::copy_file(test::WithSuffix(path_, suffix), test::WithSuffix(copy / "save.db", suffix));
    }
    auto crashed = Store::Open(copy / "save.db");
    ASSERT_TRUE(crashed.ok()) << crashed.error();
    EXPECT_EQ((*crashed)->All(),
              (std::map<std::string, int>{
                  {"Coins", 42}, {"CurrentLevelNum", 3}, {"LevelsCompleted", 3}}));
}

TEST_F(StoreTest, LogIsOnlyFoldedInByCheckpoint) {
    const fs::path wal = test::WithSuffix(path_, "-wal");
    // Well past SQLite's default automatic checkpoint of 1000 pages: none may happen during play.
    for (int i = 0; i < 1100; ++i) store_->SetInt("Counter", i);
    const auto grown = fs::file_size(wal);
    // Each write is a commit of its own and appends at least one page to the log. 1100 pages of
    // 4096 bytes are 4,505,600 bytes, above the 4,096,000 required here.
    EXPECT_GT(grown, 1000u * 4096u);
    store_->Checkpoint();
    // The log is cut to zero bytes but still exists while the store is open; file_size would throw
    // if it had been deleted.
    EXPECT_EQ(fs::file_size(wal), 0u);
    EXPECT_EQ(store_->GetInt("Counter"), 1099);
    // The data now lives in the database file alone.
    StoreTestDir copy;
    fs::copy_file(path_, copy / "save.db");
    auto fromFile = Store::Open(copy / "save.db");
    ASSERT_TRUE(fromFile.ok()) << fromFile.error();
    EXPECT_EQ((*fromFile)->GetInt("Counter"), 1099);
}

TEST_F(StoreTest, CheckpointInsideBatchWaitsForTheBatch) {
    store_->Batch([&](StoreBatch& b) {
        b.SetInt("A", 1);
        // SQLite refuses a checkpoint on a connection that is in the middle of a write
        // transaction. The call must therefore neither end the batch early nor spoil the write
        // that follows it.
        store_->Checkpoint();
        b.SetInt("B", 2);
    });
    EXPECT_EQ(store_->All(), (std::map<std::string, int>{{"A", 1}, {"B", 2}}));
    EXPECT_TRUE(store_->CheckIntegrity().ok());
}

// Another process holding the write lock must make writes fail visibly, not pretend to save.
TEST_F(StoreTest, WriteThatCannotBeSavedReportsFailure) {
    store_->SetInt("Coins", 5);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // In WAL mode this takes the only write lock but does not shut out readers, so the store can
    // still read while its writes fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        EXPECT_FALSE(store_->SetInt("Coins", 6));
        EXPECT_FALSE(store_->Batch([](StoreBatch& b) { b.SetInt("Coins", 7); }));
        EXPECT_TRUE(log.Contains("STORE: could not save \"Coins\" = 6"));
        EXPECT_TRUE(log.Contains("STORE: could not start a batch"));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The old value shows that neither 6 nor 7 was kept. The write after it succeeds because the
    // ROLLBACK released the lock.
    EXPECT_EQ(store_->GetInt("Coins"), 5);
    EXPECT_TRUE(store_->SetInt("Coins", 8));
    EXPECT_EQ(store_->GetInt("Coins"), 8);
}

// The callback is where a platform that keeps files in memory hands the save on: it must come
// once per commit, after the data is in the file, and never for writes that were not kept.
TEST_F(StoreTest, CommitCallbackFollowsEachCommittedWriteBatchAndCheckpoint) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // A separate connection sees only committed data, so finding the new value during the callback
    // proves that the commit came first. The result is -1 when there is no row or the read fails,
    // which none of the expected values equal.
    auto coinsInFile = [&] {
        sqlite3_stmt* stmt = nullptr;
        int value = -1;
        if (sqlite3_prepare_v2(other, "SELECT value FROM kv WHERE key = 'Coins'", -1, &stmt,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            value = sqlite3_column_int(stmt, 0);
        }
        // Finalising ends the read transaction of this connection. A reader left open could hold
        // back the checkpoint at the end of the test.
        sqlite3_finalize(stmt);
        return value;
    };
    std::vector<int> seen;  // what another reader finds in the file at each callback
    store_->SetOnCommitted([&] { seen.push_back(coinsInFile()); });

    EXPECT_TRUE(store_->SetInt("Coins", 5));
    EXPECT_EQ(seen, (std::vector<int>{5}));

    EXPECT_TRUE(store_->Batch([&](StoreBatch& b) {
        b.SetInt("Coins", 7);
        store_->SetInt("Car1Bought", 1);  // joins the batch: no callback of its own
        // Still one callback at this point: neither the batch's own write nor the plain write that
        // joined it has been committed.
        EXPECT_EQ(seen.size(), 1u);
    }));
    EXPECT_EQ(seen, (std::vector<int>{5, 7}));

    EXPECT_THROW(store_->Batch([](StoreBatch& b) {
        b.SetInt("Coins", 9);
        throw std::runtime_error("interrupted");
    }),
                 std::runtime_error);
    EXPECT_EQ(seen, (std::vector<int>{5, 7}));

    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;  // the failed write's error line
        EXPECT_FALSE(store_->SetInt("Coins", 11));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_EQ(seen, (std::vector<int>{5, 7}));

    store_->Checkpoint();
    // A checkpoint changes no value but does change the database file, so it is reported as well
    // and the reader finds 7 a second time.
    EXPECT_EQ(seen, (std::vector<int>{5, 7, 7}));
    sqlite3_close(other);
}

TEST(StoreOpen, FailsCleanlyWhenNoFileCanBeMade) {
    SetLogPrinting(false);
    StoreTestDir dir;
    test::WriteBytes(dir / "blocker", "a file where a folder should be");
    // The parent of the save is a regular file, so the folder cannot be created. The error must
    // name the path in the way, and that file must keep its content.
    auto underFile = Store::Open(dir / "blocker" / "save.db");
    ASSERT_FALSE(underFile.ok());
    EXPECT_NE(underFile.error().find((dir / "blocker").string()), std::string::npos)
        << underFile.error();
    EXPECT_EQ(test::ReadBytes(dir / "blocker"), "a file where a folder should be");

    // A pipe is someone's set-up, not a damaged save: refused and left where it is.
    ASSERT_EQ(::mkfifo((dir / "pipe.db").c_str(), 0600), 0);
    // Nothing holds the other end of the pipe, so reading it like a file could block. The call has
    // to come back with an error instead.
    auto pipe = Store::Open(dir / "pipe.db");
    ASSERT_FALSE(pipe.ok());
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.db"));
    SetLogPrinting(true);
}

TEST(StoreOfEngine, TheLentStoreElseOneInMemoryPerEngine) {
    SetLogPrinting(false);
    // Declared outside the block so that it outlives the engine, which is only lent a plain
    // pointer to it.
    auto store = Store::OpenInMemory();
    {
        Engine engine;
        engine.Provide<Store>(store.get());
        EXPECT_EQ(&Store::Of(engine), store.get());
        Store::Of(engine).SetInt("Coins", 3);
        EXPECT_EQ(store->GetInt("Coins"), 3);

        engine.Provide<Store>(nullptr);  // withdrawn: the engine makes one of its own
        // Withdrawing the lent store changes what Of returns from here on. The identity checks
        // show that the replacement is a different object and that later calls return the same
        // one.
        Store& fallback = Store::Of(engine);
        EXPECT_NE(&fallback, store.get());
        EXPECT_TRUE(fallback.path().empty()) << "the fallback is in memory";
        fallback.SetInt("FallbackKey", 9);
        EXPECT_EQ(Store::Of(engine).GetInt("FallbackKey"), 9);
        EXPECT_EQ(&Store::Of(engine), &fallback) << "made once, then kept";
        EXPECT_EQ(store->GetInt("FallbackKey"), 0);
    }
    // The next engine starts clean: nothing of the last one's fallback store is left.
    Engine next;
    EXPECT_EQ(Store::Of(next).GetInt("FallbackKey"), 0);
    EXPECT_EQ(store->GetInt("Coins"), 3) << "the lent store outlives the engine";
    SetLogPrinting(true);
}

TEST(StoreMemory, BehavesLikeAFileStore) {
    auto store = Store::OpenInMemory();
    EXPECT_EQ(store->GetInt("x"), 0);
    store->SetInt("x", 5);
    EXPECT_THROW(store->Batch([](StoreBatch& b) {
        b.SetInt("x", 6);
        throw std::logic_error("no");
    }),
                 std::logic_error);
    // An in-memory store has no log file to fold in, yet the call must be harmless and leave the
    // value 5 that survived the rolled-back batch.
    store->Checkpoint();
    EXPECT_EQ(store->All(), (std::map<std::string, int>{{"x", 5}}));
}

// Puts the two environment variables back after each test, because changes to them would otherwise
// last for the rest of the process.
class StoreDefaultPath : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is stored as nullopt, apart from one set to an empty string, so
            // TearDown knows whether to set it again or remove it.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StoreDefaultPath, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/user", "/home/p", "/data/user/stuntline/save.db"},
        {nullptr, "/home/p", "/home/p/.local/share/stuntline/save.db"},
        {"", "/home/p", "/home/p/.local/share/stuntline/save.db"},  // empty counts as unset
        {"relative/dir", "/home/p",
         "/home/p/.local/share/stuntline/save.db"},  // relative is ignored
    };
    for (const Case& c : cases) {
        // setenv needs a real string, so a null entry is expressed by removing the variable. This
        // also clears the value left by the case before.
        if (c.xdg)
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(DefaultStorePath(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace sl
