#pragma once
// main() of a benchmark that uses registered types: registers the modules first.
//   SL_BENCHMARK_MAIN(sl::RegisterRender(registry));
#include <cstdio>

#include <benchmark/benchmark.h>

#include <engine/core/Registry.h>

#define SL_BENCHMARK_MAIN(...)                                    \
    int main(int argc, char** argv) {                             \
        ::sl::Registry registry;                                  \
        __VA_ARGS__;                                              \
        if (::sl::Status s = registry.status(); !s) {             \
            std::fprintf(stderr, "%s\n", s.error().c_str());      \
            return 1;                                             \
        }                                                         \
        ::benchmark::Initialize(&argc, argv);                     \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) \
            return 1;                                             \
        ::benchmark::RunSpecifiedBenchmarks();                    \
        ::benchmark::Shutdown();                                  \
        return 0;                                                 \
    }
