// The queue keeps 256 requests in three linked lists: free, queued and
// running (at most one). Urgent requests queue ahead of normal ones, each
// kind in its own order. Once a frame run_load_queue takes the first queued
// request when none runs and calls its read step:
//
//   phase 0  open the file by partition and index, size it, get the raw
//            buffer and start one read of the whole file; phase 1.
//   phase 1  poll the read; when it is complete (or the request cancelled)
//            close the file; phase 0 again, and the read is over.
//
// In the frame the read is over the post step unpacks the PackedBlock (or
// keeps the raw bytes) and the callback gets the completion record. A file
// that cannot be opened or read is tried again once a frame, a few times,
// and then completes with no data, so one bad file never blocks the queue.
//
// The tables of contents of the four start-up archives are loaded to
// completion by init_data_archives; a start-up archive that is missing or
// broken ends the game with the "Can't read file." message.
#include "filesys/load_queue_local.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "filesys/middleware/thread_manager.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "core/settings.h"
#include "core/fatal.h"
#include "core/system_values.h"
#include "sound/sound_output.h"

LoadQueueState g_load_queue;
PartitionLoad g_partition_load;
// Lifetime: set once by an unattended run; never reset.
static bool g_load_reads_settle = false;

const ArchiveTableRow kArchiveTable[kArchiveTableRows] = {
    {372, "0_sound.afs"},   {11470, "0_text.afs"}, {10922, "e_sound.afs"}, {307, "e_text.afs"},
    {10922, "f_sound.afs"}, {307, "f_text.afs"},   {10922, "g_sound.afs"}, {307, "g_text.afs"},
    {10922, "i_sound.afs"}, {307, "i_text.afs"},   {10922, "s_sound.afs"}, {307, "s_text.afs"},
    {27121, "j_sound.afs"}, {281, "j_text.afs"},   {0, nullptr},           {0, nullptr},
    {0, nullptr},           {0, nullptr},          {0, nullptr},           {0, nullptr},
    {36, "over.afs"},
};

namespace {

constexpr std::size_t kRawAlignment = 64;
constexpr std::size_t kDataAlignment = 16;
constexpr std::size_t kTableAlignment = 64;
constexpr int kArchiveCodeCount = 11;
constexpr int kFirstLanguageCode = 1;
constexpr int kLastLanguageCode = 5;

// Target of the read of a file of no sectors, which completes at once.
std::uint8_t g_empty_read = 0;

void afs_read_start(LoadRequest* r);
void afs_read_poll(LoadRequest* r);

const FileSource kArchiveSource = {nullptr, afs_read_step, afs_file_size};
const FileSource* const kFileSourceTable[kFileSources] = {nullptr, nullptr, nullptr, nullptr,
                                                          nullptr, &kArchiveSource, nullptr, nullptr};

// Partition capacities: the largest archive each partition can hold.
constexpr std::uint32_t kPartitionCapacity[kLoadPartitions] = {372, 11470, 27121, 307, 36};
std::uint32_t g_start_0[kPartitionCapacity[0]], g_count_0[kPartitionCapacity[0]];
std::uint32_t g_start_1[kPartitionCapacity[1]], g_count_1[kPartitionCapacity[1]];
std::uint32_t g_start_2[kPartitionCapacity[2]], g_count_2[kPartitionCapacity[2]];
std::uint32_t g_start_3[kPartitionCapacity[3]], g_count_3[kPartitionCapacity[3]];
std::uint32_t g_start_4[kPartitionCapacity[4]], g_count_4[kPartitionCapacity[4]];
PartitionInfo g_partition_infos[kLoadPartitions];
std::uint32_t* const kStartArrays[kLoadPartitions] = {g_start_0, g_start_1, g_start_2, g_start_3, g_start_4};
std::uint32_t* const kCountArrays[kLoadPartitions] = {g_count_0, g_count_1, g_count_2, g_count_3, g_count_4};

// ---- lists ----

void unlink(LoadRequest* r) {
  LoadList3& list = g_load_queue.lists[r->list];
  if (r->previous)
    r->previous->next = r->next;
  else
    list.first = r->next;
  if (r->next)
    r->next->previous = r->previous;
  else
    list.last = r->previous;
  r->previous = r->next = nullptr;
}

void insert_after(LoadRequest* r, int list_id, LoadRequest* after) {
  LoadList3& list = g_load_queue.lists[list_id];
  r->list = static_cast<std::uint8_t>(list_id);
  r->previous = after;
  r->next = after ? after->next : list.first;
  if (r->next)
    r->next->previous = r;
  else
    list.last = r;
  if (after)
    after->next = r;
  else
    list.first = r;
}

void append(LoadRequest* r, int list_id) { insert_after(r, list_id, g_load_queue.lists[list_id].last); }

void move_to(LoadRequest* r, int list_id) {
  unlink(r);
  append(r, list_id);
}

void queue_request(LoadRequest* r, bool urgent) {
  unlink(r);
  r->urgent = urgent ? 1 : 0;
  LoadList3& queued = g_load_queue.lists[kListQueued];
  if (!urgent || !queued.first) {
    append(r, kListQueued);
    return;
  }
  if (!queued.first->urgent) {
    insert_after(r, kListQueued, nullptr);
    return;
  }
  LoadRequest* after = queued.first;
  while (after->next && after->next->urgent) after = after->next;
  insert_after(r, kListQueued, after);
}

// ---- buffers ----

void* alloc_request_buffer(LoadRequest* r, int k, std::uint32_t size) {
  r->sizes[k] = size;
  if (r->buffers[k]) return r->buffers[k];
  if (size == 0) return nullptr;
  r->buffers[k] = heap_memalign_in(static_cast<int>(r->areas[k]), k == 0 ? kRawAlignment : kDataAlignment, size);
  r->flags &= ~(k == 0 ? kLoadCallerRaw : kLoadCallerData);
  return r->buffers[k];
}

void free_request_buffer(LoadRequest* r, int k) {
  std::uint32_t caller = k == 0 ? kLoadCallerRaw : kLoadCallerData;
  if (r->buffers[k] && !(r->flags & caller)) heap_free(r->buffers[k]);
  r->buffers[k] = nullptr;
}

void fail_request(LoadRequest* r) {
  r->failed = 1;
  r->phase = 0;
  r->read_over = 1;
}

// Counts one failed try; true when the request has run out of tries.
bool out_of_retries(LoadRequest* r) { return ++r->retries >= kLoadRetryLimit; }

void afs_read_start(LoadRequest* r) {
  if (!r->handle) {
    r->handle = adxf_open_by_id(file_id_partition(r->file_id), file_id_index(r->file_id));
    if (!r->handle) {
      if (out_of_retries(r)) fail_request(r);
      return;
    }
    std::int32_t sectors = adxf_GetFsizeSct(r->handle);
    r->sectors = sectors > 0 ? static_cast<std::uint32_t>(sectors) : 0;
  }
  std::uint64_t bytes = static_cast<std::uint64_t>(r->sectors) * kSectorBytes;
  void* raw = alloc_request_buffer(r, 0, static_cast<std::uint32_t>(bytes));
  if (bytes && !raw) {
    // No room yet: keep the open file and try again in the next frame.
    if (out_of_retries(r)) {
      adxf_close(r->handle);
      r->handle = nullptr;
      fail_request(r);
    }
    return;
  }
  if (bytes)
    adxf_ReadNw32(r->handle, static_cast<std::int32_t>(r->sectors), static_cast<std::uint8_t*>(raw));
  else
    adxf_ReadNw32(r->handle, 0, &g_empty_read);  // completes at once
  r->phase = 1;
}

void afs_read_poll(LoadRequest* r) {
  int status = r->handle ? adxf_GetStat(r->handle) : kAdxfError;
  // Reads that settle within their frame: the poll drives the file server
  // until the read is over, so a file takes the same number of frames
  // however fast the disk is (bounded, for a read that never ends).
  constexpr int kSettlePasses = 100000;
  for (int pass = 0; g_load_reads_settle && status == kAdxfReading && !r->cancelled && pass < kSettlePasses; ++pass) {
    run_middleware_servers();
    adxt_wait_next_fssvr_pass();
    status = adxf_GetStat(r->handle);
  }
  if (status == kAdxfReading && !r->cancelled) return;
  if (!r->cancelled && status != kAdxfComplete) {
    // A read error: read the whole file again from the open on.
    if (r->handle) adxf_close(r->handle);
    r->handle = nullptr;
    if (out_of_retries(r)) {
      free_request_buffer(r, 0);
      fail_request(r);
      return;
    }
    r->handle = adxf_open_by_id(file_id_partition(r->file_id), file_id_index(r->file_id));
    if (r->handle && r->sectors)
      adxf_ReadNw32(r->handle, static_cast<std::int32_t>(r->sectors), static_cast<std::uint8_t*>(r->buffers[0]));
    return;
  }
  if (r->handle) adxf_close(r->handle);
  r->handle = nullptr;
  if (r->cancelled) free_request_buffer(r, 0);
  r->phase = 0;
  r->read_over = 1;
}

void run_callback(LoadRequest* r) {
  if (!r->callback) return;
  std::uint32_t* words = r->record.words;
  words[kCompletionFileIdWord] = r->file_id;
  words[kCompletionDataWord] = r->failed ? 0 : arena_addr(r->buffers[1]);
  words[kCompletionSizeWord] = r->failed ? 0 : r->sizes[1];
  r->callback(&r->record);
}

void free_request(LoadRequest* r) {
  r->urgent = 0;
  r->handle = nullptr;
  r->phase = 0;
  r->read_over = 0;
  r->failed = 0;
  r->retries = 0;
  r->cancelled = 0;
  r->buffers[0] = r->buffers[1] = nullptr;
  move_to(r, kListFree);
}

void cancel_request(LoadRequest* r) {
  if (r->list == kListQueued)
    free_request(r);
  else if (r->list == kListRunning)
    r->cancelled = 1;
}

}  // namespace

PartitionInfo* partition_info(int partition) {
  if (partition < 0 || partition >= kLoadPartitions) return nullptr;
  PartitionInfo& info = g_partition_infos[partition];
  info.capacity = kPartitionCapacity[partition];
  info.start_sectors = kStartArrays[partition];
  info.sector_counts = kCountArrays[partition];
  return &info;
}

void init_load_queue(int source) {
  g_load_queue.source = source >= 0 && source < kFileSources ? kFileSourceTable[source] : nullptr;
  for (LoadList3& list : g_load_queue.lists) list = LoadList3{};
  for (LoadRequest& r : g_load_queue.requests) {
    r = LoadRequest{};
    append(&r, kListFree);
  }
  if (g_load_queue.source && g_load_queue.source->start_hook) g_load_queue.source->start_hook();
  g_partition_load = PartitionLoad{};
}

int submit_load_request(FileId id, LoadCallback callback, const void* record, std::size_t size,
                        const LoadOptions& options) {
  LoadRequest* r = g_load_queue.lists[kListFree].first;
  if (!r) return 0;
  std::uint32_t flags = options.flags;
  if (options.raw_buffer) flags |= kLoadCallerRaw;
  if (options.data_buffer) flags |= kLoadCallerData;
  r->file_id = id;
  r->read_step = g_load_queue.source ? g_load_queue.source->read_step : nullptr;
  r->post_step = (flags & kLoadRaw) ? keep_loaded_block : unpack_loaded_block;
  r->callback = callback;
  if (flags & kLoadRaw) {
    r->buffers[0] = options.data_buffer;
    r->buffers[1] = nullptr;
    if (flags & kLoadCallerData) flags = (flags & ~kLoadCallerData) | kLoadCallerRaw;
    else flags &= ~kLoadCallerRaw;
    r->areas[0] = options.data_area;
    r->areas[1] = 0;
  } else {
    r->buffers[0] = options.raw_buffer;
    r->buffers[1] = options.data_buffer;
    r->areas[0] = options.raw_area;
    r->areas[1] = options.data_area;
  }
  r->flags = flags;
  for (std::uint32_t& area : r->areas)
    if (area == 0) area = static_cast<std::uint32_t>(heap_current_area());
  r->sizes[0] = r->sizes[1] = 0;
  std::size_t copy = std::min(size, kCompletionRecordBytes);
  if (!record || copy == 0)
    r->record = LoadCompletionRecord{};
  else
    std::memcpy(r->record.words, record, copy);
  queue_request(r, (flags & kLoadUrgent) != 0);
  return 1;
}

int request_file_load(FileId id, LoadCallback callback, const void* record, std::size_t size,
                      const LoadOptions* options) {
  return submit_load_request(id, callback, record, size, options ? *options : LoadOptions{});
}

int request_file_load_simple(FileId id, LoadCallback callback, const void* record, std::size_t size) {
  return request_file_load(id, callback, record, size, nullptr);
}

int request_file_load_flags(FileId id, LoadCallback callback, const void* record, std::size_t size,
                            std::uint32_t flags) {
  LoadOptions options;
  options.flags = flags;
  return request_file_load(id, callback, record, size, &options);
}

void run_load_queue() {
  LoadRequest* r = g_load_queue.lists[kListRunning].first;
  if (!r) {
    r = g_load_queue.lists[kListQueued].first;
    if (!r) return;
    r->urgent = 0;
    move_to(r, kListRunning);
  }
  if (r->read_step) r->read_step(r);
  if (!r->read_over) {
    // A cancelled request whose open keeps failing is dropped.
    if (!(r->cancelled && r->phase == 0 && !r->handle)) return;
    free_request_buffer(r, 0);
  } else if (!r->cancelled) {
    if (!r->failed && r->post_step) r->post_step(r);
    run_callback(r);
  }
  free_request(r);
}

void set_load_reads_settle(bool settle) { g_load_reads_settle = settle; }

int loads_idle() {
  return !g_load_queue.lists[kListQueued].first && !g_load_queue.lists[kListRunning].first ? 1 : 0;
}

int load_finished(FileId id) {
  for (int list : {kListQueued, kListRunning})
    for (LoadRequest* r = g_load_queue.lists[list].first; r; r = r->next)
      if (r->file_id == id) return 0;
  return 1;
}

int cancel_load(FileId id) {
  int found = 0;
  for (int list : {kListRunning, kListQueued})
    for (LoadRequest* r = g_load_queue.lists[list].first; r; r = r->next)
      if (r->file_id == id && !(list == kListRunning && r->cancelled)) {
        cancel_request(r);
        found = 1;
        break;
      }
  return found;
}

void cancel_all_loads() {
  if (LoadRequest* r = g_load_queue.lists[kListRunning].first) cancel_request(r);
  while (LoadRequest* r = g_load_queue.lists[kListQueued].first) cancel_request(r);
}

std::uint32_t data_file_size(FileId id) {
  if (!g_load_queue.source || !g_load_queue.source->size) return 0;
  return g_load_queue.source->size(id);
}

void afs_read_step(LoadRequest* r) {
  if (r->phase == 0)
    afs_read_start(r);
  else
    afs_read_poll(r);
}

std::uint32_t afs_file_size(FileId id) {
  AdxfHandle* h = adxf_open_by_id(file_id_partition(id), file_id_index(id));
  if (!h) return 0;
  std::int32_t sectors = adxf_Seek(h, 0, 2);
  adxf_close(h);
  return sectors > 0 ? static_cast<std::uint32_t>(sectors) * kSectorBytes : 0;
}

void unpack_loaded_block(LoadRequest* r) {
  const void* raw = r->buffers[0];
  std::size_t raw_size = r->sizes[0];
  PackedBlockInfo info{};
  if (!raw || read_packed_header(raw, raw_size, &info) != BlockError::None) {
    free_request_buffer(r, 0);
    r->failed = 1;
    return;
  }
  std::uint32_t size = packed_output_size(info);
  void* data = alloc_request_buffer(r, 1, size);
  BlockError error = BlockError::None;
  if (size && (!data || !unpack_block_into(raw, raw_size, data, size, &error))) {
    free_request_buffer(r, 1);
    r->failed = 1;
  }
  free_request_buffer(r, 0);
}

void keep_loaded_block(LoadRequest* r) {
  r->buffers[1] = r->buffers[0];
  r->sizes[1] = r->sizes[0];
}

// ---- tables of contents ----

void upcase_archive_name(char* name) {
  for (; *name; ++name) *name = static_cast<char>(std::toupper(static_cast<unsigned char>(*name)));
}

namespace {

void begin_partition_load(int partition, std::uint32_t files, const char* name) {
  g_partition_load.partition = partition;
  g_partition_load.expected_files = files;
  g_partition_load.info = partition_info(partition);
  std::size_t length = std::strlen(name) + 1;
  g_partition_load.name = static_cast<char*>(heap_malloc(length));
  if (g_partition_load.name) std::memcpy(g_partition_load.name, name, length);
  g_partition_load.state = 1;
}

void start_partition_load() {
  PartitionLoad& load = g_partition_load;
  std::size_t bytes = ((static_cast<std::size_t>(load.expected_files) * 8 + 2055) / kSectorBytes) * kSectorBytes;
  load.buffer = heap_memalign(kTableAlignment, bytes);
  if (load.buffer && load.name)
    adxf_load_partition(load.partition, load.name, nullptr, load.info, load.buffer, static_cast<std::int32_t>(bytes));
  load.state = 3;
}

void release_partition_load() {
  heap_free(g_partition_load.buffer);
  heap_free(g_partition_load.name);
  g_partition_load.buffer = nullptr;
  g_partition_load.name = nullptr;
  g_partition_load.state = 0;
}

// Polls until the load ends; the read goes on on the file-server thread.
// Returns the final status (3 loaded, anything else failed).
int wait_partition_loaded() {
  for (;;) {
    int status = adxf_GetPtStat(g_partition_load.partition);
    if (status != kAdxfReading) return status;
    run_middleware_servers();
    adxt_wait_next_fssvr_pass();
  }
}

}  // namespace

int load_archive_partition(int prefix, int code, int kind) {
  if (code >= kFirstLanguageCode && code <= kLastLanguageCode && !language_installed(code - 1)) {
    // With no language installed at all the game falls back to English.
    const int language = choose_language();
    code = language == kNoLanguage ? kFirstLanguageCode : language + 1;
  }
  if (code < 0 || code >= kArchiveCodeCount || kind < 0 || kind > 1) return 0;
  int row = code * 2 + kind;
  if (row >= kArchiveTableRows) return 0;
  const ArchiveTableRow& entry = kArchiveTable[row];
  if (entry.files == 0 || !entry.name) return 0;
  char name[kPartitionNameLength];
  std::snprintf(name, sizeof name, "%s", entry.name);
  if (prefix == 0) upcase_archive_name(name);
  begin_partition_load(code == 0 ? kind : kind + 2, entry.files, name);
  start_partition_load();
  return 1;
}

int poll_partition_load() {
  if (g_partition_load.state != 3) return 1;
  const int status = adxf_GetPtStat(g_partition_load.partition);
  if (status == kAdxfReading) return 0;
  // A table of contents that cannot be read ends the wait as well.
  const bool failed = status != kAdxfComplete;
  if (failed)
    std::fprintf(stderr, "%s: the table of contents could not be read\n",
                 g_partition_load.name ? g_partition_load.name : "archive");
  release_partition_load();
  return failed ? -1 : 1;
}

void finish_partition_load() {
  if (g_partition_load.state != 3) return;
  int status = wait_partition_loaded();
  if (status != kAdxfComplete) {
    char detail[kPartitionNameLength];
    std::snprintf(detail, sizeof detail, "%s", g_partition_load.name ? g_partition_load.name : "");
    release_partition_load();
    fatal_error(3, detail);
  }
  release_partition_load();
}

void init_data_archives() {
  init_load_queue(kArchiveFileSource);
  int language = static_cast<int>(get_system_value(kSystemTextLanguage));
  for (int kind = 0; kind < 2; ++kind) {
    if (load_archive_partition(0, 0, kind)) finish_partition_load();
    if (load_archive_partition(0, language + 1, kind)) finish_partition_load();
  }
}

void reset_load_queue_records() {
  g_load_queue = LoadQueueState{};
  g_partition_load = PartitionLoad{};
  g_empty_read = 0;
  for (auto& e : g_partition_infos) e = PartitionInfo{};
}
