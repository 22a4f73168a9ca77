// The load queue: whole data files requested by archive partition and number,
// read one at a time on the archive file system, unpacked on the main thread
// and handed to a completion callback; and the start-up loading of the
// archives' tables of contents.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/middleware/archive_file.h"

// Bits 0-15 file index, bits 16-18 partition.
using FileId = std::uint32_t;
constexpr FileId make_file_id(int partition, int index) {
  return (static_cast<FileId>(partition & 7) << 16) | static_cast<FileId>(index & 0xffff);
}
constexpr int file_id_partition(FileId id) { return static_cast<int>((id >> 16) & 7); }
constexpr int file_id_index(FileId id) { return static_cast<int>(id & 0xffff); }

constexpr int kLoadRequests = 256;
constexpr int kCompletionWords = 19;
constexpr std::size_t kCompletionRecordBytes = kCompletionWords * 4;
constexpr int kArchiveFileSource = 5;
constexpr int kFileSources = 8;
// Frames a failing open or read is tried again before the request completes
// with an error.
constexpr int kLoadRetryLimit = 4;

// LoadOptions flags.
constexpr std::uint32_t kLoadRaw = 1u << 0;
constexpr std::uint32_t kLoadUrgent = 1u << 1;
constexpr std::uint32_t kLoadCallerRaw = 1u << 24;
constexpr std::uint32_t kLoadCallerData = 1u << 25;

// Caller buffers must lie in the emulated memory (the completion record
// carries their arena address).
struct LoadOptions {
  std::uint32_t flags = 0;
  void* raw_buffer = nullptr;
  void* data_buffer = nullptr;
  std::uint32_t raw_area = 0;
  std::uint32_t data_area = 0;
};

// Words 0-15 the caller's own, 16 the FileId, 17 the arena address of the
// data, 18 its byte size. A load that failed (file missing, read error,
// broken block) completes with address 0 and size 0.
struct LoadCompletionRecord {
  std::uint32_t words[kCompletionWords] = {};
};
constexpr int kCompletionFileIdWord = 16;
constexpr int kCompletionDataWord = 17;
constexpr int kCompletionSizeWord = 18;

using LoadCallback = void (*)(LoadCompletionRecord*);

struct ArchiveTableRow {
  std::uint32_t files;
  const char* name;
};
constexpr int kArchiveTableRows = 21;
extern const ArchiveTableRow kArchiveTable[kArchiveTableRows];
constexpr int kLoadPartitions = 5;
// The PartitionInfo of each partition the queue loads.
PartitionInfo* partition_info(int partition);

void init_load_queue(int source);
int request_file_load(FileId id, LoadCallback callback, const void* record, std::size_t size,
                      const LoadOptions* options);
int request_file_load_simple(FileId id, LoadCallback callback, const void* record, std::size_t size);
int request_file_load_flags(FileId id, LoadCallback callback, const void* record, std::size_t size,
                            std::uint32_t flags);
int submit_load_request(FileId id, LoadCallback callback, const void* record, std::size_t size,
                        const LoadOptions& options);
void run_load_queue();
int loads_idle();
// Unattended runs: every read is driven to its end in the frame that polls
// it, so loads take a fixed number of frames (same seed and keys, same
// match). Off in play.
void set_load_reads_settle(bool settle);
int load_finished(FileId id);
int cancel_load(FileId id);
void cancel_all_loads();
std::uint32_t data_file_size(FileId id);

void init_data_archives();
int load_archive_partition(int prefix, int code, int kind);
// 0 while the table of contents is read, 1 once loaded (or when none is
// being read), -1 when it could not be read.
int poll_partition_load();
void finish_partition_load();
// Upper-cases an archive name in place.
void upcase_archive_name(char* name);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_load_queue_records();
