// SPDX-License-Identifier: MIT
// ReadImageSection on a 64 MiB image with the section at its very end, next to
// glibc's memmem finding the start marker in the same bytes, and two memmem
// passes (one per marker) for comparison.
//
// Two images: random bytes, and this program's own file repeated (the byte
// mix of a real executable).

#include "exestore/store/ExeStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string.h>

namespace {

constexpr size_t kImageSize = 64u << 20;

const std::string& image(int kind)
{
    static std::string images[2];
    std::string& img = images[kind];
    if (!img.empty())
        return img;
    if (kind == 0) {
        img.resize(kImageSize);
        uint64_t x = 88172645463325252ull;
        for (size_t i = 0; i < img.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(img.data() + i, &x, 8);
        }
    } else {
        const std::string self = exestore::ReadWholeFile("/proc/self/exe");
        while (img.size() < kImageSize)
            img += self;
        img.resize(kImageSize);
    }
    std::string banner(48 * 1024, '\xA5');
    exestore::AppendImageSection("JPG2", banner, img);
    return img;
}

void ReadImageSection(benchmark::State& state)
{
    exestore::OwnImage() = image(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto section = exestore::ReadImageSection("JPG2");
        benchmark::DoNotOptimize(section);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kImageSize));
    exestore::OwnImage().clear();
}

void Memmem(benchmark::State& state)
{
    const std::string& img = image(static_cast<int>(state.range(0)));
    const std::string marker = exestore::SectionStartMarker("JPG2");
    for (auto _ : state) {
        const void* hit = ::memmem(img.data(), img.size(), marker.data(), marker.size());
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kImageSize));
}

// What two separate searches from the first byte cost, one per marker.
void TwoMemmemPasses(benchmark::State& state)
{
    const std::string& img = image(static_cast<int>(state.range(0)));
    const std::string start = exestore::SectionStartMarker("JPG2");
    const std::string end = exestore::SectionEndMarker("JPG2");
    for (auto _ : state) {
        const void* s = ::memmem(img.data(), img.size(), start.data(), start.size());
        const void* e = ::memmem(img.data(), img.size(), end.data(), end.size());
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(e);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kImageSize));
}

} // namespace

BENCHMARK(ReadImageSection)->ArgName("own_binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Memmem)->ArgName("own_binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoMemmemPasses)->ArgName("own_binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
