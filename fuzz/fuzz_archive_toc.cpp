// Writes arbitrary bytes as an archive and loads its table of contents
// through the archive file system (no threads): a bad table is refused with
// an error, a good one gives entries inside the archive.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "filesys/middleware/archive_file.h"
#include "filesys/middleware/file_cache.h"
#include "filesys/middleware/file_device.h"
#include "filesys/middleware/memory_file.h"
#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/stream_handle.h"
#include "filesys/middleware/stream_joint.h"
#include "filesys/middleware/thread_manager.h"

namespace {

constexpr std::uint32_t kCapacity = 64;
constexpr int kSectorSize = 2048;

void reset_all() {
  reset_file_middleware();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once per process; the process id in the name keeps parallel runs from overwriting each
  // other's archive.
  static const std::string folder = [] {
    const std::string f = "/tmp/kv_fuzz_toc_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(f);
    return f;
  }();
  if (size > 64 * 1024) return 0;
  {
    // Mode "wb" truncates, so nothing of a longer earlier input remains; an empty input leaves an
    // empty file.
    std::FILE* f = std::fopen((folder + "FUZZ.AFS").c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  reset_all();
  file_system_setup(folder.c_str());
  wxfic_open(nullptr, 0, nullptr, 0);
  middleware_start();
  // Static, so old values survive between inputs; only entries below file_count are compared.
  static std::uint32_t starts[kCapacity], counts[kCapacity];
  PartitionInfo info;
  info.capacity = kCapacity;
  info.start_sectors = starts;
  info.sector_counts = counts;
  std::vector<std::uint8_t> table(kSectorSize, 0);
  if (adxf_load_partition(0, "FUZZ.AFS", nullptr, &info, table.data(), kSectorSize) == 0) {
    // The load is polled here, with a cap so that one that never leaves the reading state cannot
    // hang the run.
    for (int i = 0; i < 10000 && adxf_GetPtStat(0) == kAdxfReading; ++i) adxt_wait_fssvr();
    if (adxf_GetPtStat(0) == kAdxfComplete) {
      if (info.file_count > kCapacity) std::abort();
      // Rounds up, so a partly filled last sector counts: 2049 bytes give 2 sectors.
      const std::uint64_t sectors = (size + kSectorSize - 1) / kSectorSize;
      // The sum is taken in 64 bits because in 32 bits a start of 0xFFFFFFFF plus a count of 2
      // would wrap to 1 and pass.
      for (std::uint32_t i = 0; i < info.file_count; ++i)
        if (static_cast<std::uint64_t>(starts[i]) + counts[i] > sectors) std::abort();
    }
  }
  // Reached after a refused or unfinished load too, while info and table are still in scope.
  middleware_finish();
  file_system_unmount();
  reset_all();
  return 0;
}
