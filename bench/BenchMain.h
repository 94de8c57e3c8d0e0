#pragma once
// main() of a benchmark that uses registered types, and the modules its engines run with:
//   SL_BENCHMARK_MAIN(sl::RegisterRender(registry));
//   sl::Engine engine{sl::bench::WithModules()};
// A registration error (a name taken twice) stops the run before any benchmark.
#include <cstdio>

#include <benchmark/benchmark.h>

#include <engine/core/Engine.h>
#include <engine/core/Registry.h>

namespace sl::bench {
// Defined by SL_BENCHMARK_MAIN.
void RegisterModules(Registry& registry);

// Engine settings with the benchmark's modules, reading the project's content folder.
inline EngineSettings WithModules(EngineSettings settings = {}) {
    settings.modules = &RegisterModules;
    settings.contentRoot = STUNTLINE_SOURCE_DIR "/content";
    return settings;
}
}  // namespace sl::bench

#define SL_BENCHMARK_MAIN(...)                                                   \
    void sl::bench::RegisterModules([[maybe_unused]] ::sl::Registry& registry) { \
        __VA_ARGS__;                                                             \
    }                                                                            \
    int main(int argc, char** argv) {                                            \
        {                                                                        \
            ::sl::Engine engine{::sl::bench::WithModules()};                     \
            if (const ::sl::Status& s = engine.registration(); !s) {             \
                std::fprintf(stderr, "%s\n", s.error().c_str());                 \
                return 1;                                                        \
            }                                                                    \
        }                                                                        \
        ::benchmark::Initialize(&argc, argv);                                    \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv))                \
            return 1;                                                            \
        ::benchmark::RunSpecifiedBenchmarks();                                   \
        ::benchmark::Shutdown();                                                 \
        return 0;                                                                \
    }
