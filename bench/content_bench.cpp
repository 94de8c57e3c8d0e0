// Loading a scene file of 5,000 nodes: parse, prefab expansion, checks, building the objects.
// Goal: under 100 ms and under 50 MB for the whole load.
//   build/release/bench/content_bench
//   /usr/bin/time -v build/release/bench/content_bench --benchmark_filter=LoadNow   (peak memory)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "BenchMain.h"

#include <engine/content/Content.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace {

// Fields of the kinds a course piece or a panel sets.
struct Part : sl::Component {
    int index = 0;
    float speed = 0.0f;
    bool on = false;
    std::string label;
    glm::vec3 offset{0.0f};
    sl::Color tint;
    std::vector<float> weights;
    // An object reference and a component reference; the scene file gives both as the same node
    // path, so loading has to resolve it in two ways.
    sl::Handle<sl::Object> next;
    sl::Handle<Part> partner;
};

}  // namespace

// "BenchPart" is the name Node writes in its component tables, and the keys there match the fields
// listed here. A renamed field must be changed in both places.
SL_REGISTER_COMPONENT(Part, "BenchPart") {
    SL_FIELD(index);
    SL_FIELD(speed);
    SL_FIELD(on);
    SL_FIELD(label);
    SL_FIELD(offset);
    SL_FIELD(tint);
    SL_FIELD(weights);
    SL_FIELD(next);
    SL_FIELD(partner);
}

namespace {

// Together 4,550 + 500 = 5,050 nodes, the number BigScene adds up in `nodes`.
constexpr int kGroups = 50;
constexpr int kPlainPerGroup = 90;     // 50 x (1 + 90) = 4,550 plain nodes
constexpr int kInstancesPerGroup = 2;  // 100 instances of a 5-node prefab = 500 nodes

// Writes one [[node]] table with values derived from `i`. For i = 21 that is position [4, 1.5,
// 21], rotation [0, 21, 0], speed 5.25 and on = true. An empty `parent` or `next` leaves its lines
// out.
void Node(std::ostream& out, const std::string& name, const std::string& parent, int i,
          const std::string& next) {
    out << "[[node]]\nname = \"" << name << "\"\n";
    if (!parent.empty())
        out << "parent = \"" << parent << "\"\n";
    out << "position = [" << i % 17 << ", " << i % 5 << ".5, " << i << "]\nrotation = [0, "
        << i % 360 << ", 0]\n";
    out << "[node.components.BenchPart]\nindex = " << i << "\nspeed = " << i * 0.25
        << "\non = " << (i % 2 ? "true" : "false") << "\nlabel = \"part " << i
        << "\"\noffset = [1, 2, 3]\ntint = \"#ff8000\"\nweights = [0.1, 0.2, 0.3]\n";
    if (!next.empty())
        out << "next = \"" << next << "\"\npartner = \"" << next << "\"\n";
    out << "\n";
}

// Generates the test content in a temporary folder and owns that folder: the destructor deletes it
// with everything inside.
struct BigScene {
    std::filesystem::path root;
    int nodes = 0;

    BigScene() {
        // mkdtemp writes the folder's unique name over the X's, so this must be a writable array.
        char dir[] = "/tmp/content_bench.XXXXXX";
        if (!mkdtemp(dir))
            std::abort();
        root = dir;
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "prefabs");
        // A root with children A and B, C below A and D below C. Some references point to nodes
        // declared later, others back up the tree. Both streams are closed when the constructor
        // ends, so the files are complete before a benchmark reads them.
        std::ofstream piece(root / "prefabs/Piece.toml");
        Node(piece, "Piece", "", 0, "Piece/A");
        Node(piece, "A", "Piece", 1, "Piece/B");
        Node(piece, "B", "Piece", 2, "Piece/A/C");
        Node(piece, "C", "Piece/A", 3, "Piece");
        Node(piece, "D", "Piece/A/C", 4, "Piece/B");
        std::ofstream scene(root / "scenes/Big.toml");
        // Numbers the entries written to the scene; an instance takes one number although it
        // stands for five nodes.
        int i = 0;
        for (int g = 0; g < kGroups; ++g) {
            std::string group = "Group" + std::to_string(g);
            Node(scene, group, "", i++, "");
            ++nodes;
            for (int k = 0; k < kPlainPerGroup; ++k) {
                // Each refers to the one after it, declared further down.
                std::string next =
                    group + "/N" + std::to_string(k + 1 < kPlainPerGroup ? k + 1 : 0);
                // In Group3, N5 refers to Group3/N6, and the last node, N89, refers back to
                // Group3/N0.
                Node(scene, "N" + std::to_string(k), group, i++, next);
                ++nodes;
            }
            for (int k = 0; k < kInstancesPerGroup; ++k) {
                // Each instance sets the index on its own root and replaces the label of a node
                // two levels down, so the load has to apply overrides as well as copy the prefab.
                scene
                    << "[[node]]\nname = \"P" << k << "\"\nparent = \"" << group
                    << "\"\nprefab = \"prefabs/Piece.toml\"\n"
                    << "position = [" << k
                    << ", 0, 0]\n[node.components.BenchPart]\nindex = " << i++ << "\n"
                    << "[node.overrides.\"A/C\"]\ncomponents.BenchPart.label = \"overridden\"\n\n";
                nodes += 5;
            }
        }
    }
    ~BigScene() { std::filesystem::remove_all(root); }
};

// Built at first use and shared by the benchmarks, so the files are written once and outside the
// timed loops. The folder is removed when the static object is destroyed at exit.
BigScene& Scene() {
    static BigScene scene;
    return scene;
}

void BM_PrepareScene5000(benchmark::State& state) {
    sl::SetLogPrinting(false);
    BigScene& big = Scene();
    sl::Engine engine{sl::bench::WithModules()};
    // Replaces the project's content folder set by WithModules, so that "prefabs/Piece.toml" is
    // found among the generated files.
    engine.assets().SetRoot(big.root);
    for (auto _ : state) {
        // A new plan in each iteration, so that reading the file is part of the measured time.
        auto plan = sl::SceneFilePlan::FromFile(engine, big.root / "scenes/Big.toml");
        if (!plan->PrepareAll())
            state.SkipWithError(plan->errors().front().ToString().c_str());
        benchmark::DoNotOptimize(plan->nodeCount());
    }
    state.counters["nodes"] = big.nodes;
}
BENCHMARK(BM_PrepareScene5000)->Unit(benchmark::kMillisecond);

// The whole load as the game does it: the old scene goes, the new one is read, checked and built.
void BM_LoadNowScene5000(benchmark::State& state) {
    sl::SetLogPrinting(false);
    BigScene& big = Scene();
    sl::Engine engine{sl::bench::WithModules()};
    engine.assets().SetRoot(big.root);
    engine.scenes().AddSource(sl::MakeFileSceneSource(big.root / "scenes"));
    for (auto _ : state) {
        sl::Status s = engine.scenes().LoadNow("Big");
        if (!s)
            state.SkipWithError(s.error().c_str());
        // The count check and the clean-up stay out of the measured time, and each iteration
        // starts without the previous one's objects.
        state.PauseTiming();
        if (engine.objectCount() != static_cast<size_t>(big.nodes))
            state.SkipWithError("wrong object count");
        engine.DestroySceneObjects();
        state.ResumeTiming();
    }
    state.counters["nodes"] = big.nodes;
}
BENCHMARK(BM_LoadNowScene5000)->Unit(benchmark::kMillisecond);

// An asynchronous load's preparation in 4 ms slices, as the scene manager runs it: the longest
// slice shows whether a frame would stall.
void BM_AsyncSlicesScene5000(benchmark::State& state) {
    sl::SetLogPrinting(false);
    BigScene& big = Scene();
    sl::Engine engine{sl::bench::WithModules()};
    engine.assets().SetRoot(big.root);
    // The maximum over all slices of all iterations, so a single slow slice shows. `slices` is
    // summed the same way and divided by the iterations at the end.
    double longest = 0.0;
    size_t slices = 0;
    for (auto _ : state) {
        auto plan = sl::SceneFilePlan::FromFile(engine, big.root / "scenes/Big.toml");
        for (;;) {
            auto start = std::chrono::steady_clock::now();
            // The budget is in seconds. A value of 1.0 or more means the preparation is done; an
            // error ends the loop as well.
            auto step = plan->Step(0.004);
            std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, spent.count());
            ++slices;
            if (!step)
                state.SkipWithError(step.error().c_str());
            if (!step || step.value() >= 1.0f)
                break;
        }
    }
    state.counters["longest_slice_ms"] = longest * 1000.0;
    state.counters["slices_per_load"] =
        static_cast<double>(slices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AsyncSlicesScene5000)->Unit(benchmark::kMillisecond);

}  // namespace

// `registry` is the parameter of the function this macro defines, so the name must stay as it is.
SL_BENCHMARK_MAIN(registry.Add<Part>())
