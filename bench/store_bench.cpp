// The save store's costs. A durable SetInt waits for fsync, so its figure is the disk's: the goal
// is under 1 ms per write. SL_STORE_BENCH_DIR picks the folder (default: the temp folder), so that
// the disk a player's data folder lives on can be measured.
#include <engine/core/Log.h>
#include <engine/store/Store.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class BenchFolder {
  public:
    BenchFolder() {
        const char* chosen = std::getenv("SL_STORE_BENCH_DIR");
        fs::path base = chosen && *chosen ? fs::path(chosen) : fs::temp_directory_path();
        std::string pattern = (base / "sl_store_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            root_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path Save() const { return root_ / "save.db"; }
    bool ok() const { return !root_.empty(); }

  private:
    fs::path root_;
};

std::unique_ptr<sl::Store> OpenOrSkip(benchmark::State& state, const fs::path& path) {
    auto opened = sl::Store::Open(path);
    if (!opened.ok()) {
        state.SkipWithError(opened.error().c_str());
        return nullptr;
    }
    return std::move(opened).value();
}

// A typical save: the game's fixed keys plus 15 levels and 10 cars.
void FillLikeAGame(sl::Store& store) {
    store.Batch([](sl::StoreBatch& b) {
        for (const char* key : {"Coins", "CurrentLevelNum", "LevelsCompleted", "SelectedPlayer",
                                "Sound", "UserAgreed"}) {
            b.SetInt(key, 1);
        }
        for (int i = 0; i < 15; ++i) b.SetInt("Level" + std::to_string(i) + "Complete", 1);
        for (int i = 0; i < 10; ++i) b.SetInt("Car" + std::to_string(i) + "Bought", 1);
    });
    store.Checkpoint();
}

void BM_SetIntDurable(benchmark::State& state) {
    BenchFolder folder;
    auto store = OpenOrSkip(state, folder.Save());
    if (!store)
        return;
    FillLikeAGame(*store);
    int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->SetInt("Coins", ++value));
        // Scene loads checkpoint in the game; keep the log from growing without bound here too.
        if ((value & 1023) == 0) {
            state.PauseTiming();
            store->Checkpoint();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SetIntDurable)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A level completion: four keys in one transaction, one fsync.
void BM_BatchOfFour(benchmark::State& state) {
    BenchFolder folder;
    auto store = OpenOrSkip(state, folder.Save());
    if (!store)
        return;
    FillLikeAGame(*store);
    int n = 0;
    for (auto _ : state) {
        ++n;
        store->Batch([&](sl::StoreBatch& b) {
            b.SetInt("Level" + std::to_string(n % 15) + "Complete", 1);
            b.SetInt("LevelsCompleted", b.GetInt("LevelsCompleted") + 1);
            b.SetInt("CurrentLevelNum", b.GetInt("CurrentLevelNum") + 1);
            b.SetInt("Coins", b.GetInt("Coins") + 250);
        });
        if ((n & 1023) == 0) {
            state.PauseTiming();
            store->Checkpoint();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BatchOfFour)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetInt(benchmark::State& state) {
    BenchFolder folder;
    auto store = OpenOrSkip(state, folder.Save());
    if (!store)
        return;
    FillLikeAGame(*store);
    const bool present = state.range(0) != 0;
    const std::string key = present ? "Coins" : "NeverWritten";
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(key));
    state.SetLabel(present ? "present key" : "absent key");
}
BENCHMARK(BM_GetInt)->Arg(1)->Arg(0);

// A scene load's checkpoint after a scene's worth of writes.
void BM_CheckpointAfterTwentyWrites(benchmark::State& state) {
    BenchFolder folder;
    auto store = OpenOrSkip(state, folder.Save());
    if (!store)
        return;
    FillLikeAGame(*store);
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 20; ++i) store->SetInt("Coins", ++value);
        state.ResumeTiming();
        store->Checkpoint();
    }
}
BENCHMARK(BM_CheckpointAfterTwentyWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Application start: open, integrity check, statements.
void BM_OpenExistingSave(benchmark::State& state) {
    BenchFolder folder;
    {
        auto store = OpenOrSkip(state, folder.Save());
        if (!store)
            return;
        FillLikeAGame(*store);
    }
    for (auto _ : state) {
        auto store = OpenOrSkip(state, folder.Save());
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(BM_OpenExistingSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
