// Private half of the load queue: the request records and their lists, the
// file sources, the table-of-contents load and the read and post steps.
// Included by load_queue.cpp and its tests only.
#pragma once

#include "filesys/load_queue.h"

struct LoadRequest;
using LoadStep = void (*)(LoadRequest*);

enum LoadList : std::uint8_t { kListFree = 0, kListQueued = 1, kListRunning = 2 };

struct LoadRequest {
  LoadRequest* previous = nullptr;
  LoadRequest* next = nullptr;
  LoadCompletionRecord record;
  FileId file_id = 0;
  std::uint32_t flags = 0;
  std::uint32_t urgent = 0;
  void* buffers[2] = {};
  std::uint32_t sizes[2] = {};
  std::uint32_t areas[2] = {};
  LoadStep read_step = nullptr;
  LoadStep post_step = nullptr;
  LoadCallback callback = nullptr;
  std::uint8_t list = kListFree;
  std::uint8_t cancelled = 0;
  AdxfHandle* handle = nullptr;
  std::uint32_t sectors = 0;
  std::uint8_t phase = 0;
  // Failed opens and reads so far, and whether the load has failed.
  std::uint8_t retries = 0;
  std::uint8_t failed = 0;
  // Whether the read step has finished the read (phase back to 0 after a poll).
  std::uint8_t read_over = 0;
};

struct LoadList3 {
  LoadRequest* first = nullptr;
  LoadRequest* last = nullptr;
};

struct FileSource {
  void (*start_hook)() = nullptr;
  LoadStep read_step = nullptr;
  std::uint32_t (*size)(FileId) = nullptr;
};

// Lifetime: set up once at start-up by init_load_queue, never torn down.
struct LoadQueueState {
  LoadRequest requests[kLoadRequests];
  LoadList3 lists[3];
  const FileSource* source = nullptr;
};
extern LoadQueueState g_load_queue;

struct PartitionLoad {
  int partition = -1;
  std::uint32_t expected_files = 0;
  PartitionInfo* info = nullptr;
  char* name = nullptr;
  void* buffer = nullptr;
  int state = 0;  // 0 idle, 1 recorded, 3 reading
};
// Lifetime: one table-of-contents load at a time; cleared by init_load_queue.
extern PartitionLoad g_partition_load;

void afs_read_step(LoadRequest* r);
std::uint32_t afs_file_size(FileId id);
void unpack_loaded_block(LoadRequest* r);
void keep_loaded_block(LoadRequest* r);
