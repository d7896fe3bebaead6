// The settings file's reads as the start-up makes them, for a file of many profiles: the profile
// list read twice ([Main] "Pr_0" ... until the first missing one), then the active profile's keys.
// Each key read used to read and split the whole file again; the file is now read once and kept
// with an index of its sections and keys, so the reads take time in step with the file.
//
// Also the mend of a list with a gap (MendAGap).
//
//   profile_bench [--benchmark_filter=...]      (arguments: number of profiles)
#include "core/settings.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path settings_with(int profiles, int first = 0)
{
    const auto path = std::filesystem::temp_directory_path() /
                      ("roamkit_profile_bench_" + std::to_string(::getpid()) + "_" + std::to_string(profiles) + ".ini");
    std::string text = "[Main]\r\nLang3= 0\r\nPr_act=P0\r\n";
    for (int i = 0; i < profiles; ++i) text += "Pr_" + std::to_string(first + i) + "=P" + std::to_string(i) + "\r\n";
    for (int i = 0; i < profiles; ++i)
        text += "[P" + std::to_string(i) +
                "]\r\nFlags= 1\r\nUnits= 0\r\nGarmin=512 9 20 30 1024\r\nTime=+1 L3 L10\r\nPort= 1\r\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

void StartUpReads(benchmark::State& state)
{
    const int profiles = int(state.range(0));
    const auto path = settings_with(profiles);
    for (auto _ : state) {
        int n = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (n = 0; !platform::profile_get(path, "Main", "Pr_" + std::to_string(n)).empty(); ++n) {}
        for (const char* key : {"Flags", "st_options", "Units", "Garmin", "Time", "Port"})
            benchmark::DoNotOptimize(platform::profile_get(path, "P0", key));
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(profiles);
    std::filesystem::remove(path);
}
BENCHMARK(StartUpReads)->Arg(1)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// One write among the reads: the kept file is written and read on from what was written.
void WriteThenRead(benchmark::State& state)
{
    const auto path = settings_with(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        platform::profile_write(path, "P0", "Flags", " " + std::to_string(++i % 7));
        benchmark::DoNotOptimize(platform::profile_get(path, "P0", "Flags"));
    }
    std::filesystem::remove(path);
}
BENCHMARK(WriteThenRead)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

// The start-up's mend of a list edited by hand whose first index is missing ("Pr_1" to "Pr_n"):
// every name moves up one index. The keys are renamed in one write of the file; each move used
// to write the file twice (4,000 profiles took about a minute).
void MendAGap(benchmark::State& state)
{
    const int profiles = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const auto path = settings_with(profiles, 1);
        platform::set_settings_file(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(core::profile_list_mend());
        state.PauseTiming();
        platform::set_settings_file({});
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(MendAGap)->Arg(100)->Arg(4000)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
