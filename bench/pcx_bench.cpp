// Decoding the play picture, as every level's set-up does, and the menu's, as
// every visit of the menu does, from bytes already read.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/pcx.h"
#include "gfx/screen.h"

namespace {

void BM_DecodePcxPixels(benchmark::State& state, const char* name) {
  std::ifstream in(std::string(QUORVANE_BENCH_DATA) + "/" + name, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (file.size() < 128 + 768) {
    state.SkipWithError("the picture is not in the data set");
    return;
  }
  // What LoadPcx hands the decoder: everything from offset 128 on.
  const std::vector<uint8_t> encoded(file.begin() + 128, file.end());
  std::vector<uint8_t> page(gfx::kPageBytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(gfx::DecodePcxPixels(encoded.data(), encoded.size(), page.data()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_DecodePcxPixels, play, "zazid2.pcx");
BENCHMARK_CAPTURE(BM_DecodePcxPixels, menu, "menu.pcx");

}  // namespace
