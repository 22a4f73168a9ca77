// The file cache of a folder: every file of the folder opened once when it
// is mounted, handles and sizes kept in one packed work area, so the
// Windows-file device opens and sizes those files without a system call.
#pragma once

#include <cstdint>

constexpr int kFileCacheGroups = 16;

struct FileCacheGroup {
  std::uint32_t used = 0;
  std::uint32_t state = 0;  // 1 being built, 2 ready, 6 built with errors
  std::uint32_t error = 0;
  std::uint32_t own_work = 0;
  std::uint8_t* work = nullptr;
  std::int32_t work_size = 0;
  std::int32_t work_used = 0;
  std::int32_t folder_offset = 0;  // offsets inside the work area
  std::int32_t folder_length = 0;
  std::int32_t depth = 0;
  std::int32_t count = 0;
  std::int32_t first_entry = 0;
  std::int32_t cursor = 0;
};

// Lifetime: from the first cache start (the mount) to the last finish.
struct FileCacheState {
  FileCacheGroup groups[kFileCacheGroups];
  int start_count = 0;
};
extern FileCacheState g_file_cache;
void reset_file_cache();

constexpr std::uint32_t kCacheBuilding = 1;
constexpr std::uint32_t kCacheReady = 2;
constexpr std::uint32_t kCacheBuiltWithErrors = 6;
// Entry layout: handle, size (low 32 bits), reserved, next, name offset, then
// the name text padded to 4 bytes.
constexpr int kCacheEntryHeader = 20;

void wxfic_start();
void wxfic_finish();
int wxfic_started_count();
// Caches the files of a folder (a name relative to the device root; null or
// empty for the root itself). depth: levels of subfolders to include.
FileCacheGroup* wxfic_open(const char* folder, int depth, void* work, int work_size);
int wxfic_cache_file(FileCacheGroup* group, const char* path, std::int64_t size);
// The pre-scan size of a folder's work area, or -1 when it cannot be listed.
int wxfic_work_size(const char* folder, int depth);
// Finds a path (relative to the device root, or already joined to it).
bool wxfic_lookup(const char* path, int* fd, std::int64_t* size);
