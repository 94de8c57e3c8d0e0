// Batches handed to the store's writer thread: off the caller's thread, in order with every other
// call, reported like a Batch, and on disk when the store goes even if nobody waited for them.
#include <engine/core/Log.h>
#include <engine/store/Store.h>
#include <engine/store/StoreFaults.h>
#include <tests/engine/store/StoreTestDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace sl {
namespace {

namespace fs = std::filesystem;
using test::StoreTestDir;
using namespace std::chrono_literals;

// Holds the writer inside a batch until released, as a slow disk would; never longer than a few
// seconds, so a fault shows as a failed check rather than a hung test.
struct HeldWriter {
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    std::shared_future<void> gate = release->get_future().share();
    std::shared_ptr<std::promise<std::thread::id>> ranOn =
        std::make_shared<std::promise<std::thread::id>>();

    StoreTicket HandOn(Store& store) {
        return store.BatchInBackground([gate = gate, ranOn = ranOn](StoreBatch& b) {
            ranOn->set_value(std::this_thread::get_id());
            gate.wait_for(5s);
            b.SetInt("Held", b.GetInt("Held") + 1);
        });
    }
    void Release() { release->set_value(); }
};

class StoreBackgroundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetLogPrinting(false);
        Open();
    }
    void TearDown() override {
        storefaults::Reset();
        SetLogPrinting(true);
    }
    void Open() {
        auto opened = Store::Open(path_);
        ASSERT_TRUE(opened.ok()) << opened.error();
        store_ = std::move(opened).value();
    }
    void Reopen() {
        store_.reset();
        Open();
    }

    StoreTestDir dir_;
    fs::path path_ = dir_ / "save.db";
    std::unique_ptr<Store> store_;
};

// The caller goes on while the writer is busy; then the batch is committed like any other.
TEST_F(StoreBackgroundTest, TheBatchRunsOnTheWriterWhileTheCallerGoesOn) {
    HeldWriter held;
    StoreTicket ticket = held.HandOn(*store_);
    auto ranOn = held.ranOn->get_future();
    ASSERT_EQ(ranOn.wait_for(5s), std::future_status::ready) << "the writer never started";
    EXPECT_NE(ranOn.get(), std::this_thread::get_id());
    EXPECT_FALSE(ticket.done()) << "handing on waited for the batch";
    held.Release();
    EXPECT_TRUE(store_->Wait(ticket));
    EXPECT_TRUE(ticket.done());
    EXPECT_EQ(store_->GetInt("Held"), 1);
    Reopen();
    EXPECT_EQ(store_->GetInt("Held"), 1) << "committed to the file";
}

// Each step reads what the one before it wrote, so any reordering changes the result.
TEST_F(StoreBackgroundTest, BatchesAndOtherCallsKeepTheirOrder) {
    auto add = [](int n) {
        return [n](StoreBatch& b) { b.SetInt("Coins", b.GetInt("Coins") + n); };
    };
    auto twice = [](StoreBatch& b) { b.SetInt("Coins", b.GetInt("Coins") * 2); };
    HeldWriter held;
    StoreTicket first = held.HandOn(*store_);
    StoreTicket second = store_->BatchInBackground(add(100));  // queued behind the held one
    StoreTicket third = store_->BatchInBackground(twice);
    held.Release();
    // A read waits for the batches handed on before it.
    EXPECT_EQ(store_->GetInt("Coins"), 200);
    // A write of the caller's own lands after them, and one handed on after it sees it.
    EXPECT_TRUE(store_->SetInt("Coins", store_->GetInt("Coins") + 1));
    StoreTicket fourth = store_->BatchInBackground(twice);
    EXPECT_TRUE(store_->Batch(add(5)));
    for (const StoreTicket* t : {&first, &second, &third, &fourth}) EXPECT_TRUE(store_->Wait(*t));
    EXPECT_EQ(store_->GetInt("Coins"), (200 + 1) * 2 + 5);
    EXPECT_EQ(store_->GetInt("Held"), 1);
}

// A quit right after handing a batch on, with the writer still busy: nothing is lost.
TEST_F(StoreBackgroundTest, ClosingTheStoreKeepsWhatWasHandedOn) {
    HeldWriter held;
    held.HandOn(*store_);
    store_->BatchInBackground([](StoreBatch& b) {
        b.SetInt("LevelsCompleted", 1);
        b.SetInt("Coins", 250);
    });
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        held.Release();
    });
    store_.reset();  // nobody waited for either batch
    releaser.join();
    Open();
    EXPECT_EQ(store_->All(),
              (std::map<std::string, int>{{"Coins", 250}, {"Held", 1}, {"LevelsCompleted", 1}}));
    EXPECT_TRUE(store_->CheckIntegrity().ok());
}

// A batch the disk refuses changes nothing and says why, once asked; what a body throws comes back
// from Wait once.
TEST_F(StoreBackgroundTest, FailuresAreReportedToTheCaller) {
    ASSERT_TRUE(store_->SetInt("Coins", 5));
    storefaults::SetDiskFull(true);
    StoreTicket full = store_->BatchInBackground([](StoreBatch& b) { b.SetInt("Coins", 6); });
    EXPECT_FALSE(store_->Wait(full));
    EXPECT_EQ(store_->lastFailure(), "disk full");
    EXPECT_EQ(store_->notice().text, "could not save: disk full");
    EXPECT_FALSE(store_->Wait(full)) << "the same answer again";
    storefaults::SetDiskFull(false);

    StoreTicket thrown = store_->BatchInBackground([](StoreBatch& b) {
        b.SetInt("Coins", 7);
        throw std::runtime_error("body failed");
    });
    EXPECT_THROW(store_->Wait(thrown), std::runtime_error);
    EXPECT_FALSE(store_->Wait(thrown));
    EXPECT_EQ(store_->GetInt("Coins"), 5);

    StoreTicket fine = store_->BatchInBackground([](StoreBatch& b) { b.SetInt("Coins", 8); });
    EXPECT_TRUE(store_->Wait(fine));
    EXPECT_EQ(store_->lastFailure(), "");
    EXPECT_FALSE(store_->Wait(StoreTicket{})) << "an empty ticket is no commit";
}

// Inside a Batch body a batch handed on joins the open one: it is undone with it.
TEST_F(StoreBackgroundTest, InsideABatchItJoinsThatBatch) {
    StoreTicket inner;
    EXPECT_THROW(store_->Batch([&](StoreBatch& b) {
        b.SetInt("A", 1);
        inner = store_->BatchInBackground([](StoreBatch& nested) { nested.SetInt("B", 2); });
        EXPECT_TRUE(inner.done());
        EXPECT_EQ(b.GetInt("B"), 2) << "the outer batch sees it at once";
        throw std::runtime_error("outer failed");
    }),
                 std::runtime_error);
    EXPECT_TRUE(store_->All().empty());
}

}  // namespace
}  // namespace sl
