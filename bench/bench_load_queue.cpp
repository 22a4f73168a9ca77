// Read throughput of a 64 MB archive of 2,000 files through the load queue
// (raw loads, one file at a time), against one plain sequential read of the
// same archive file.
//
//   Paced:    the game's cadence: the file-server thread serves reads on its
//             60 Hz tick, one device request per stream per tick.
//   Unpaced:  the main thread runs the file-system server itself between
//             queue steps, which measures the cost of the read path alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "filesys/load_queue.h"
#include "filesys/middleware/file_cache.h"
#include "filesys/middleware/file_device.h"
#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/thread_manager.h"
#include "core/memory_area.h"
#include "writers/afs_writer.h"

namespace {

constexpr int kFiles = 2000;
constexpr std::size_t kArchiveBytes = 64u << 20;
constexpr std::size_t kFileBytes = kArchiveBytes / kFiles;

std::string g_folder;
int g_loaded = 0;

void on_loaded(LoadCompletionRecord* record) {
  if (record->words[kCompletionDataWord]) heap_free(arena_ptr(record->words[kCompletionDataWord], 1));
  ++g_loaded;
}

const std::string& archive_folder() {
  if (g_folder.empty()) {
    g_folder = (std::filesystem::temp_directory_path() / ("kv_bench_lq_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(g_folder);
    std::vector<std::vector<std::uint8_t>> files(kFiles);
    for (int i = 0; i < kFiles; ++i) files[i].assign(kFileBytes, static_cast<std::uint8_t>(i));
    writers::write_afs_file(g_folder + "/BENCH.AFS", files);
  }
  return g_folder;
}

std::size_t archive_size() { return std::filesystem::file_size(archive_folder() + "/BENCH.AFS"); }

void mount(bool threads) {
  init_memory_areas();
  switch_current_area(1);
  file_system_setup((archive_folder() + "/").c_str());
  wxfic_open(nullptr, 0, nullptr, 0);
  if (threads) adxm_init(nullptr);
  middleware_start();
  init_load_queue(kArchiveFileSource);
  static std::vector<std::uint8_t> table(kSectorBytes * 8);
  adxf_load_partition(2, "BENCH.AFS", nullptr, partition_info(2), table.data(), static_cast<int>(table.size()));
  while (adxf_GetPtStat(2) == kAdxfReading) adxt_wait_fssvr();
}

void unmount(bool threads) {
  middleware_finish();
  if (threads) adxm_finish();
  file_system_unmount();
}

void load_all(benchmark::State& state, bool paced) {
  mount(paced);
  for (auto _ : state) {
    g_loaded = 0;
    int next = 0;
    // The queue holds 256 requests: submit as places come free.
    while (next < kFiles || !loads_idle()) {
      while (next < kFiles && request_file_load_flags(make_file_id(2, next), on_loaded, nullptr, 0, kLoadRaw)) ++next;
      run_load_queue();
      adxm_exec_main();
      if (paced)
        adxt_wait_next_fssvr_pass();
      else
        adxt_wait_fssvr();
    }
    if (g_loaded != kFiles) state.SkipWithError("not every file loaded");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * kFileBytes);
  unmount(paced);
}

void BM_LoadQueuePaced(benchmark::State& state) { load_all(state, true); }
void BM_LoadQueueUnpaced(benchmark::State& state) { load_all(state, false); }

void BM_SequentialRead(benchmark::State& state) {
  std::string path = archive_folder() + "/BENCH.AFS";
  std::vector<std::uint8_t> buffer(1 << 20);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<std::size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * archive_size());
}

BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadQueueUnpaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadQueuePaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
