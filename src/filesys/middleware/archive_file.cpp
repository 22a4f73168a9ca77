// An archive (AFS) starts with "AFS", a file count and one {offset, size}
// entry per file; its files lie on 2048-byte sectors. Loading a partition
// reads that table through an archive-file handle opened by name, in chunks
// of the caller's temporary buffer, and keeps for every file its own first
// sector and its sector count. Each entry is checked before it is kept: its
// offset must fall on a sector and the file must lie inside the archive.
//
// A read wraps the caller's buffer in a ring-buffer joint and starts the
// handle's stream with a request limit of the sectors asked for; the
// file-server thread moves the data, and adxf_exec_server copies the
// stream's status and position into the handle under the middleware lock.
// Operations that must wait for the stream (open, stop, close, size) run the
// file-system server themselves until it has done the work.
#include "filesys/middleware/archive_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "filesys/middleware/device_handle.h"
#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/thread_manager.h"
#include "platform/byte_order.h"
#include "platform/byte_reader.h"

// Keeps a pool of read handles, the partition tables and the one table load in progress, all in
// g_adxf. adxf_load_partition opens an archive and starts reading its table; repeated
// adxf_GetPtStat calls parse each finished chunk and start the next until the load completes or
// fails. adxf_open_by_id then turns a partition and file number into a sector range with a handle
// on it, and adxf_ReadNw32 starts a read without waiting for the data. A running read's status
// follows the stream only through adxf_exec_server, so polling adxf_GetStat or adxf_GetPtStat gets
// nowhere unless that runs too.
AdxfState g_adxf;

namespace {

// Claims a free handle slot and gives it a stream of its own. Returns null, with the slot given
// back, when no slot or no stream is to be had.
AdxfHandle* adxf_CreateAdxFs() {
  AdxfHandle* h = nullptr;
  {
    MiddlewareLock lock;
    for (AdxfHandle& candidate : g_adxf.handles)
      if (!candidate.used) {
        h = &candidate;
        *h = AdxfHandle{};
        // Marked while the lock is still held, so the slot stays reserved during the stream
        // creation below, which runs outside the lock.
        h->used = 1;
        break;
      }
  }
  if (!h) {
    svm_error("E04041201:not enough ADXF handle (adxf_CreateAdxFs)");
    return nullptr;
  }
  AdxStmHandle* stream = adxstm_create(nullptr, kStreamSecondPoolSelector);
  MiddlewareLock lock;
  if (!stream) {
    *h = AdxfHandle{};
    svm_error("E02111001:can't create stm handle (adxf_CreateAdxFs)");
    return nullptr;
  }
  h->stream = stream;
  h->status = kAdxfStopped;
  h->read_unit = kStreamReadUnit;
  return h;
}

// Destroys the stream before the joint, since the stream may still be bound to it, then clears the
// slot for reuse. Stopping a running read first is the caller's job, as adxf_close does.
void release_handle(AdxfHandle* h) {
  if (h->stream) adxstm_destroy(h->stream);
  MiddlewareLock lock;
  if (h->joint) sj_destroy(h->joint);
  *h = AdxfHandle{};
}

int adxf_ChkPrmPt(int ptid, const PartitionInfo* info) {
  if (ptid < 0 || ptid >= kPartitions) {
    svm_error("E9040801:partition ID is range outside.(adxf_ChkPrmPt)");
    return -3;
  }
  if (!info) {
    svm_error("E9040802:'ptinfo' is NULL.(adxf_ChkPrmPt)");
    return -3;
  }
  return 0;
}

// Needs a registered partition and a file number below its usable count; returns 0 or -3.
int adxf_check_ptid_flid(int ptid, int flid) {
  if (ptid < 0 || ptid >= kPartitions || !g_adxf.partitions[ptid]) {
    svm_error("E9040828:'ptid' is range outside.");
    return -3;
  }
  const PartitionInfo* info = g_adxf.partitions[ptid];
  // A partition still loading holds only the entries parsed so far.
  std::uint32_t usable = info->file_count;
  // A load that ended in an error is limited in the same way: if it broke off after 40 entries,
  // files 0 to 39 pass and 40 is refused.
  if (g_adxf.load.ptid == ptid && g_adxf.load.status != kAdxfComplete) usable = g_adxf.load.files_counted;
  if (flid < 0 || static_cast<std::uint32_t>(flid) >= usable) {
    svm_error("E9040828:'flid' is range outside.");
    return -3;
  }
  return 0;
}

// Starts reading at the handle's current position and returns the sectors it will read, or 0 when
// none are left. The joint must already be in the handle.
std::int32_t start_read(AdxfHandle* h, std::int32_t nsct) {
  std::int32_t status;
  {
    MiddlewareLock lock;
    status = adxstm_status(h->stream);
  }
  // The stream must be at rest before it gets a new joint and position. The wait happens with the
  // lock released.
  if (status != kStmStopped) adxstm_stop_wait(h->stream);
  MiddlewareLock lock;
  h->read_start = h->position + h->base;
  // Cuts the request at the end of the file: with 10 sectors, position 8 and 4 asked for, n is 2.
  std::int32_t n = std::min(nsct, h->size_sectors - h->position);
  h->transferred = 0;
  if (n <= 0) {
    // Nothing left to read counts as a finished read, so a caller that polls the status still sees
    // an end.
    h->status = kAdxfComplete;
    return 0;
  }
  h->read_sectors = n;
  adxstm_set_end_position(h->stream, -1);
  adxstm_bind_joint(h->stream, h->joint);
  adxstm_set_read_unit(h->stream, h->read_unit);
  adxstm_set_position(h->stream, h->position);
  adxstm_start_limited(h->stream, n);
  h->stop_pending = 0;
  // Set under the same lock as the start, so adxf_exec_server sees the started stream and the
  // reading status together.
  h->status = kAdxfReading;
  return n;
}

// Called with the middleware lock held. Handles that are not reading are passed over, so a stopped
// or finished status is not overwritten from the stream.
void adxf_exec_handle(AdxfHandle* h) {
  if (h->status != kAdxfReading || !h->stream) return;
  int status = adxstm_status(h->stream);
  std::int32_t stream_position = adxstm_tell(h->stream);
  h->status = static_cast<std::uint8_t>(status);
  // Counted from where the read began, so it must come before position moves. With position 10 and
  // the stream at 14, transferred becomes 4 and, once the read ends, position becomes 14.
  h->transferred = stream_position - h->position;
  if (status == kAdxfComplete || status == kAdxfError) {
    h->position = stream_position;
    // The read is over, so its joint goes; adxf_ReadNw32 refuses a handle that still has one.
    if (h->joint) sj_destroy(h->joint);
    h->joint = nullptr;
  }
}

// Ends the load for good: with the handle gone, adxf_GetPtStat keeps returning the error status
// until another load starts.
void fail_partition_load() {
  PartitionLoadRecord& load = g_adxf.load;
  if (load.handle) adxf_close(load.handle);
  load.handle = nullptr;
  load.status = kAdxfError;
}

// Takes the entries of the chunk just read. Returns the new status.
int parse_chunk() {
  PartitionLoadRecord& load = g_adxf.load;
  PartitionInfo* info = g_adxf.partitions[load.ptid];
  std::uint64_t chunk_bytes = static_cast<std::uint64_t>(load.buffer_sectors) * kSectorBytes;
  plat::ByteReader chunk(load.buffer, static_cast<std::size_t>(chunk_bytes));
  // Byte offset of this chunk within the archive; entry offsets are worked out from the archive's
  // start and made relative to it below.
  std::uint64_t chunk_begin = load.chunks_read * chunk_bytes;
  if (load.chunks_read == 0) {
    const std::uint8_t* magic = chunk.bytes(0, kAfsHeaderBytes);
    if (!magic || std::memcmp(magic, "AFS", 3) != 0) {
      svm_error("E0040701:Illigal format(not AFS).(adxf_GetPtStat)");
      fail_partition_load();
      return kAdxfError;
    }
    std::uint32_t count = chunk.u32(4);
    std::uint64_t table_end = kAfsHeaderBytes + static_cast<std::uint64_t>(count) * kAfsEntryBytes;
    // Checked before the count is stored, because the loop below writes one element per file into
    // arrays of the given capacity. The table must also fit in the archive, so no entry is taken
    // from buffer bytes past the archive's end. The sum is 64-bit, so a huge count cannot wrap
    // round and pass.
    if (count > kAfsMaxFiles || count > info->capacity || table_end > static_cast<std::uint64_t>(load.archive_bytes)) {
      svm_error("E0040702:Illigal number of file.(adxf_GetPtStat)");
      fail_partition_load();
      return kAdxfError;
    }
    info->file_count = count;
    info->file_count16 = static_cast<std::uint16_t>(count);
    info->record_size = 288 + 4 * count;
    info->first_data_sector = count ? chunk.u32(8) / kSectorBytes : 0;
    // An archive without files is complete at once; there are no entries to parse and no further
    // chunk to read.
    if (count == 0) {
      load.status = kAdxfComplete;
      adxf_close(load.handle);
      load.handle = nullptr;
      return kAdxfComplete;
    }
  }
  std::uint64_t chunk_end = chunk_begin + chunk_bytes;
  while (load.files_counted < info->file_count) {
    std::uint64_t at = kAfsHeaderBytes + static_cast<std::uint64_t>(load.files_counted) * kAfsEntryBytes;
    // The entry belongs to the next chunk. With a 2048-byte chunk, entry 254 lies at 8 + 254 * 8 =
    // 2040 and still fits; entry 255 starts at 2048 and becomes offset 0 of the second chunk.
    // files_counted carries the place over.
    if (at + kAfsEntryBytes > chunk_end) break;
    const std::uint64_t entry = at - chunk_begin;
    std::uint32_t offset = chunk.u32(entry);
    std::uint32_t size = chunk.u32(entry + 4);
    std::uint64_t first = offset / kSectorBytes;
    std::uint64_t count = sectors_of(size, kSectorBytes);
    // Added in 64 bits, so an offset and size whose sum exceeds 32 bits are refused and not
    // wrapped to a small value.
    if (offset % kSectorBytes != 0 || static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(load.archive_bytes)) {
      svm_error("E0040703:Illigal file entry.(adxf_GetPtStat)");
      fail_partition_load();
      return kAdxfError;
    }
    info->start_sectors[load.files_counted] = static_cast<std::uint32_t>(first);
    info->sector_counts[load.files_counted] = static_cast<std::uint32_t>(count);
    ++load.files_counted;
  }
  if (load.files_counted >= info->file_count) {
    load.status = kAdxfComplete;
    adxf_close(load.handle);
    load.handle = nullptr;
    return kAdxfComplete;
  }
  // Advanced before the next read, so the following call works out chunk_begin for the new data.
  // The read overwrites the same buffer, which is why every entry in it has to be taken first.
  ++load.chunks_read;
  if (adxf_ReadNw32(load.handle, load.buffer_sectors, load.buffer) <= 0) {
    fail_partition_load();
    return kAdxfError;
  }
  return adxf_GetStat(load.handle);
}

}  // namespace

// Forgets all state without closing handles or stopping streams, unlike adxf_finish. Zeroing
// start_count makes the next adxf_init set up afresh.
void reset_archive_files() {
  for (AdxfHandle& h : g_adxf.handles) h = AdxfHandle{};
  for (PartitionInfo*& p : g_adxf.partitions) p = nullptr;
  g_adxf.load = PartitionLoadRecord{};
  g_adxf.start_count = 0;
}

void adxf_init() {
  // Calls nest: only the first one sets up, and each needs its own adxf_finish.
  if (g_adxf.start_count++ > 0) return;
  MiddlewareLock lock;
  for (AdxfHandle& h : g_adxf.handles) h = AdxfHandle{};
  for (PartitionInfo*& p : g_adxf.partitions) p = nullptr;
  g_adxf.load = PartitionLoadRecord{};
  g_adxf.version = "\nADXF/PC Ver.7.28 Build:Jan 18 2005 13:49:18\n";
}

void adxf_finish() {
  if (g_adxf.start_count <= 0 || --g_adxf.start_count > 0) return;
  // Closed before the lock is taken, since closing a reading handle waits for its stream.
  for (AdxfHandle& h : g_adxf.handles)
    if (h.used) adxf_close(&h);
  MiddlewareLock lock;
  for (PartitionInfo*& p : g_adxf.partitions) p = nullptr;
  g_adxf.load = PartitionLoadRecord{};
}

// Starts loading a partition's table and returns 0 once the first read is under way, or a negative
// value. The info record and the buffer stay in use after the return: the buffer until the load
// ends, the record for as long as the partition is registered.
int adxf_load_partition(int ptid, const char* name, void* directory, PartitionInfo* info, void* buffer,
                        std::int32_t buffer_size) {
  PartitionLoadRecord& load = g_adxf.load;
  // Refused before the record is touched, so the load already running carries on undisturbed.
  if (load.status == kAdxfReading) {
    svm_error("E20040917 : It is impossible to load AFS files in parallel.");
    return -1;
  }
  if (load.handle) adxf_close(load.handle);
  load = PartitionLoadRecord{};
  if (!buffer) {
    svm_error("E1110701:'tmpbuf' is null.(load partition)");
    load.status = kAdxfError;
    return -3;
  }
  // Anything below one sector would make buffer_sectors 0 and leave nothing to read into.
  if (buffer_size < kSectorBytes) {
    svm_error("E1110702:'tbsize' <= 0.(load partition)");
    load.status = kAdxfError;
    return -3;
  }
  if (adxf_ChkPrmPt(ptid, info) != 0) {
    load.status = kAdxfError;
    return -3;
  }
  load.status = kAdxfReading;
  load.ptid = ptid;
  info->reserved = 0;
  info->record_size = 0;
  info->file_count = 0;
  info->file_count16 = 0;
  info->reserved_byte = 0;
  info->name[0] = '\0';
  {
    MiddlewareLock lock;
    // Registered before the open. If that fails the partition stays registered with a file count
    // of 0, so every file number is refused.
    g_adxf.partitions[ptid] = info;
  }
  AdxfHandle* h = adxf_open_by_name(name, directory);
  if (!h) {
    svm_error("E9040804:can't open file.(load partition)");
    load.status = kAdxfError;
    return -1;
  }
  load.handle = h;
  load.archive_bytes = h->size_bytes;
  std::snprintf(info->name, sizeof info->name, "%s", name);
  info->entry_mode = 1;
  info->directory = directory;
  info->base_sector = 0;
  load.buffer = static_cast<std::uint8_t*>(buffer);
  // Only whole sectors are used: a 5000-byte buffer gives 2 sectors, or 4096 bytes per chunk.
  load.buffer_sectors = buffer_size / kSectorBytes;
  std::int32_t result = adxf_ReadNw32(h, load.buffer_sectors, load.buffer);
  if (result <= 0) {
    // An archive too short to hold even its header.
    adxf_close(h);
    load.handle = nullptr;
    load.status = kAdxfError;
    // A read of 0 sectors becomes -1, because 0 tells the caller that the load has started.
    return result < 0 ? result : -1;
  }
  info->file_count = 0;
  return 0;
}

// Polls the load and also drives it: each call parses at most one finished chunk and starts the
// next read, so it must be called repeatedly until it reports complete or error.
int adxf_GetPtStat(int ptid) {
  PartitionLoadRecord& load = g_adxf.load;
  if (ptid != load.ptid) {
    svm_error("E0041303:illigal parameter 'ptid'.(adxf_GetPtStat)");
    return -3;
  }
  // The handle is closed when a load ends, so from then on the recorded result is returned.
  if (!load.handle) return load.status;
  int status = adxf_GetStat(load.handle);
  if (status != kAdxfComplete) {
    if (status == kAdxfError) fail_partition_load();
    return status;
  }
  // The bytes read must hold the whole header before it is parsed.
  if (load.chunks_read == 0 && load.archive_bytes < kAfsHeaderBytes) {
    svm_error("E0040701:Illigal format(not AFS).(adxf_GetPtStat)");
    fail_partition_load();
    return kAdxfError;
  }
  return parse_chunk();
}

AdxfHandle* adxf_open_by_name(const char* name, void* directory) {
  if (!name) {
    svm_error("E9081901:illigal parameter fname=null.(adxf_SetFileInfoEx)");
    return nullptr;
  }
  AdxfHandle* h = adxf_CreateAdxFs();
  if (!h) return nullptr;
  {
    MiddlewareLock lock;
    h->base = 0;
    h->directory = directory;
    std::snprintf(h->name, sizeof h->name, "%s", name);
    h->stream_start = 0;
    h->stream_length = kStreamNoLimit;
    h->position = 0;
  }
  adxstm_set_file(h->stream, name, directory, 0, kStreamNoLimit);
  if (adxstm_status(h->stream) == kStmError) {
    release_handle(h);
    return nullptr;
  }
  MiddlewareLock lock;
  h->size_bytes = adxstm_size(h->stream);
  h->size_sectors = sectors_of(h->size_bytes, kSectorBytes);
  return h;
}

// Opens one file of a partition as a sector range of its archive. The entry must have been parsed
// already; a failed lookup gives the claimed handle back.
AdxfHandle* adxf_open_by_id(int ptid, int flid) {
  AdxfHandle* h = adxf_CreateAdxFs();
  if (!h) return nullptr;
  char name[kPartitionNameLength];
  void* directory = nullptr;
  std::int32_t start = 0, count = 0;
  if (adxf_get_file_location(ptid, flid, name, &directory, &start, &count) != 0) {
    release_handle(h);
    return nullptr;
  }
  {
    MiddlewareLock lock;
    h->base = start;
    h->directory = directory;
    std::snprintf(h->name, sizeof h->name, "%s", name);
    h->stream_start = start;
    h->stream_length = count;
    h->position = 0;
  }
  adxstm_set_file(h->stream, name, directory, start, count);
  if (adxstm_status(h->stream) == kStmError) {
    release_handle(h);
    return nullptr;
  }
  MiddlewareLock lock;
  h->size_sectors = count;
  // Whole sectors, not the file's exact length: 3 sectors give 6144 bytes even if the last is only
  // partly used.
  h->size_bytes = count * kSectorBytes;
  return h;
}

// Ignores null and already released handles. A running read is stopped first, so the stream no
// longer uses the caller's buffer when the handle goes.
void adxf_close(AdxfHandle* h) {
  if (!h || !h->used) return;
  if (adxf_GetStat(h) == kAdxfReading) adxf_Stop(h);
  release_handle(h);
}

// Starts a read of up to nsct sectors from the current position and returns the number started.
// The buffer must hold nsct sectors and stay valid until the read ends or is stopped. A negative
// result is an error.
std::int32_t adxf_ReadNw32(AdxfHandle* h, std::int32_t nsct, std::uint8_t* buffer) {
  if (!h) {
    svm_error("E9040816:'adxf' is NULL.(adxf_ReadNw32)");
    return -3;
  }
  if (nsct < 0) {
    svm_error("E9040817:'nsct' is negative.(adxf_ReadNw32)");
    return -3;
  }
  if (!buffer) {
    svm_error("E9040818:'buf' is NULL.(adxf_ReadNw32)");
    return -3;
  }
  {
    MiddlewareLock lock;
    // 0 means that no new read was started: either one is still running, as here, or the file is
    // at its end.
    if (h->status == kAdxfReading) return 0;
    if (h->joint) {
      svm_error("E9040821:'sj' must be NULL.(adxf_ReadNw32)");
      return -1;
    }
  }
  StreamJoint* joint = SJRBF_Create(buffer, nsct * kSectorBytes, 0);
  if (!joint) return -2;
  {
    MiddlewareLock lock;
    h->buffer = buffer;
    h->buffer_size = nsct * kSectorBytes;
    h->joint = joint;
  }
  std::int32_t n = start_read(h, nsct);
  // No read began, so adxf_exec_handle will not clean up after it; the joint has to be destroyed
  // here.
  if (n <= 0) {
    MiddlewareLock lock;
    sj_destroy(joint);
    h->joint = nullptr;
  }
  return n;
}

std::int32_t adxf_Stop(AdxfHandle* h) {
  if (!h) {
    svm_error("E9040822:'adxf' is NULL.(adxf_Stop)");
    return -3;
  }
  {
    MiddlewareLock lock;
    if (h->status == kAdxfStopped) return h->position;
    // A completed read has already moved position and given up its joint, so only the status
    // changes.
    if (h->status == kAdxfComplete) {
      h->status = kAdxfStopped;
      return h->position;
    }
    if (!h->stream) {
      svm_error("E9040823:'adxf->stm' is NULL.(adxf_Stop)");
      return -1;
    }
  }
  adxstm_stop_wait(h->stream);
  MiddlewareLock lock;
  // Position is not advanced: stopped at stream sector 14 after starting from 10, transferred is 4
  // but 10 is returned, and the next read begins at 10 again.
  h->transferred = adxstm_tell(h->stream) - h->position;
  if (h->joint) sj_destroy(h->joint);
  h->joint = nullptr;
  h->status = kAdxfStopped;
  return h->position;
}

std::int32_t adxf_Seek(AdxfHandle* h, std::int32_t offset, int origin) {
  if (!h) {
    svm_error("E9040825:'adxf' is NULL.(adxf_Seek)");
    return -3;
  }
  // A running read is ended before the position changes, because adxf_exec_handle measures its
  // progress from that position.
  if (adxf_GetStat(h) == kAdxfReading) adxf_Stop(h);
  if (origin < 0 || origin > 2) {
    svm_error("E9040826:'type' is illigal.(adxf_Seek)");
    return -3;
  }
  return seek_sectors(h, offset, origin);
}

std::int32_t adxf_GetFsizeSct(AdxfHandle* h) {
  if (!h) {
    svm_error("E9040828:'adxf' is NULL.(adxf_GetFsizeSct)");
    return -3;
  }
  // The size may still be unknown after the open; the stream is then opened on the spot, which can
  // wait, and -5 is returned if that fails.
  if (h->size_bytes >= kAdxfSizeUnknown) {
    adxstm_open_now(h->stream);
    if (adxstm_status(h->stream) == kStmError) return -5;
    MiddlewareLock lock;
    h->size_bytes = adxstm_size(h->stream);
  }
  MiddlewareLock lock;
  h->size_sectors = sectors_of(h->size_bytes, kSectorBytes);
  return h->size_sectors;
}

int adxf_GetStat(AdxfHandle* h) {
  if (!h) {
    svm_error("E9040832:'adxf' is NULL.(adxf_GetStat)");
    return -3;
  }
  MiddlewareLock lock;
  return h->status;
}

// Has to run regularly while reads are in progress; it is what turns a finished stream into a
// completed handle.
void adxf_exec_server() {
  MiddlewareLock lock;
  for (AdxfHandle& h : g_adxf.handles)
    if (h.used) adxf_exec_handle(&h);
}

// Gives a file's place in sectors from the start of the archive. Null output pointers are skipped;
// name, if given, must have room for kPartitionNameLength characters. On -3 no output is written.
int adxf_get_file_location(int ptid, int flid, char* name, void** directory, std::int32_t* start_sector,
                           std::int32_t* sector_count) {
  MiddlewareLock lock;
  if (adxf_check_ptid_flid(ptid, flid) != 0) return -3;
  const PartitionInfo* info = g_adxf.partitions[ptid];
  if (name) std::snprintf(name, kPartitionNameLength, "%s", info->name);
  if (directory) *directory = info->directory;
  if (start_sector) *start_sector = static_cast<std::int32_t>(info->base_sector + info->start_sectors[flid]);
  if (sector_count) *sector_count = static_cast<std::int32_t>(info->sector_counts[flid]);
  return 0;
}
