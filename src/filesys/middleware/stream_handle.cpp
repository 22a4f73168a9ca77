// A stream handle's server step runs inside the file-system server pass,
// which runs on one thread at a time. The step first serves the requests the
// main thread left (stop, close, open), then moves the read on: with a device
// request in flight it looks at the device status and, once complete, puts
// the filled bytes into the joint as data; without one it takes a free chunk
// of the joint, asks the device for as many whole sectors as fit (at most a
// read unit), and gives the chunk back when the device takes nothing.
//
// Fields shared with the main thread change under the middleware lock; the
// device file is opened and closed outside it. The main thread's waiting
// operations run the file-system server themselves until the step has served
// them.
#include "filesys/middleware/stream_handle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "filesys/middleware/thread_manager.h"

// Streams sectors of a device file into a joint, using a fixed pool of handles in g_streams. A
// caller creates a handle, binds a joint, sets the file and starts; most of these calls only
// change fields or leave request flags, which adxstmf_stat_exec serves. The guard word in
// g_streams keeps two threads from running steps at once, whether through adxstm_exec_server or
// adxstm_open_now. Positions and lengths are in sectors relative to the handle's start, while
// joint amounts are in bytes.
StreamHandleState g_streams;

namespace {

void clear_handle(AdxStmHandle* h) { *h = AdxStmHandle{}; }

// Gives up the lock before returning, so the wait loops do not hold it while the server needs it.
bool locked_flag(AdxStmHandle* h, std::uint8_t AdxStmHandle::*field) {
  MiddlewareLock lock;
  return (h->*field) != 0;
}

// A negative limit turns the rule off and reads are retried without end. With a limit of 3, three
// failures are counted and the fourth sets kStmError; a completed read resets the count.
void apply_error_rule(AdxStmHandle* h) {
  if (kStreamRetryLimit < 0) return;
  if (h->error_count >= kStreamRetryLimit)
    h->status = kStmError;
  else
    ++h->error_count;
}

void open_device_file(AdxStmHandle* h) {
  char name[sizeof h->name];
  void* directory;
  {
    MiddlewareLock lock;
    if (!h->open_request) return;
    // Set before the device open so that a close asked for meanwhile is recorded by
    // adxstm_close_request.
    h->file_open = 1;
    // A handle that still has a file keeps it, so close the stream before setting another name.
    if (h->file) {
      h->open_request = 0;
      return;
    }
    // Copied because the open below runs without the lock, when the main thread may rewrite the
    // handle's name.
    std::memcpy(name, h->name, sizeof name);
    directory = h->directory;
  }
  CvFsHandle* file = cvFsOpen(name, directory, 0);
  if (!file) {
    std::string text = std::string("E02110501 adxstmf_stat_exec: can't open ") + name;
    svm_error(text.c_str());
    MiddlewareLock lock;
    // The request is cleared on failure too, otherwise the loop in adxstm_set_file would not end.
    // The caller learns of the failure from the status.
    h->status = kStmError;
    h->file_open = 0;
    h->open_request = 0;
    return;
  }
  // Seeking to the end and asking the position gives the file length in sectors.
  cvFsSeek(file, 0, 2);
  std::int32_t file_length = cvFsTell(file);
  std::int64_t file_size =
      directory ? static_cast<std::int64_t>(file_length) * kSectorBytes : cvFsGetFileSize(name);
  cvFsSeek(file, 0, 0);
  MiddlewareLock lock;
  h->file = file;
  // An unknown size means the whole file. The real size is kept one below the marker so that it
  // cannot be taken for it.
  if (h->size == kStreamSizeUnknown) {
    h->size = static_cast<std::int32_t>(std::min<std::int64_t>(file_size, kStreamSizeUnknown - 1));
    h->length = file_length;
  }
  // Cuts the requested range to the file. In a 100-sector file, start 90 and count 20 leave 10
  // sectors and 20480 bytes; start 120 becomes 100 with length 0.
  h->start = std::min(h->start, file_length);
  h->length = std::max(0, std::min(h->length, file_length - h->start));
  h->size = std::min<std::int64_t>(h->size, static_cast<std::int64_t>(h->length) * kSectorBytes);
  h->position = 0;
  h->open_request = 0;
}

void complete_request(AdxStmHandle* h) {
  h->in_flight = 0;
  SjChunk head, rest;
  // Only the accepted sectors become data. If 4 sectors were read into a 10000-byte chunk, 8192
  // bytes go to the data side and 1808 return to the free side.
  SJ_SplitChunk(h->chunk, h->request_sectors * kSectorBytes, &head, &rest);
  sj_put_chunk(h->joint, kChunkData, head);
  sj_unget_chunk(h->joint, kChunkFree, rest);
  h->position += h->request_sectors;
  h->bytes_read += h->request_sectors * kSectorBytes;
  h->chunk = {};
  // Runs on the server's thread with the middleware lock held, so the callback must not wait for
  // the server. The end test below comes after it and sees any change it makes to the handle.
  if (h->position == h->end_position && h->end_callback) h->end_callback(h->end_argument);
  if (h->position >= h->length || (h->limit != kStreamNoLimit && h->bytes_read / kSectorBytes >= h->limit))
    h->status = kStmDone;
  h->error_count = 0;
}

// Called with the middleware lock held. At most one device request per handle is open at a time.
void read_step(AdxStmHandle* h) {
  if (h->in_flight) {
    int status = cvFsGetStat(h->file);
    if (status == kDevIdle) {
      complete_request(h);
    } else if (status == kDevError) {
      // The whole chunk goes back and the position stays, so a later step asks for the same
      // sectors again.
      h->in_flight = 0;
      sj_unget_chunk(h->joint, kChunkFree, h->chunk);
      h->chunk = {};
      apply_error_rule(h);
    }
    return;
  }
  h->chunk = {};
  // Checked after the in-flight branch, so a pause or stop holds back new requests but lets a
  // running one complete.
  if (h->paused || h->stop_request) return;
  if (h->length == 0) {
    h->request_sectors = 0;
    h->status = kStmDone;
    return;
  }
  if (!h->joint) return;
  // Capacity minus free is what is already filled or taken. With capacity 65536 and threshold
  // 32768, 20000 free bytes mean 45536 filled and no read, while 40000 free mean 25536 and a read.
  if (h->capacity - sj_amount(h->joint, kChunkFree) >= h->threshold) return;
  SjChunk chunk = sj_get_chunk(h->joint, kChunkFree, h->chunk_size);
  // Stopping at end_position makes the position land on it exactly, which the end callback test in
  // complete_request needs. If the end lies before the length, reading then waits there until the
  // end is moved.
  std::int32_t n = std::min({chunk.length / kSectorBytes, h->end_position - h->position,
                             h->length - h->position, h->read_unit});
  cvFsSeek(h->file, h->start + h->position, 0);
  if (h->limit != kStreamNoLimit) n = std::min(n, h->limit - h->bytes_read / kSectorBytes);
  // A negative n is sent as 0, because a device such as the memory-file one reports counts below
  // zero as errors.
  std::int32_t accepted = n > 0 ? cvFsReqRd(h->file, n, chunk.data) : cvFsReqRd(h->file, 0, chunk.data);
  if (accepted > 0) {
    h->in_flight = 1;
    // The device may accept fewer sectors than asked, and completion counts the accepted number.
    h->request_sectors = accepted;
    h->chunk = chunk;
    return;
  }
  sj_unget_chunk(h->joint, kChunkFree, chunk);
  // A refusal without an error status is not counted; the next step simply tries again.
  if (cvFsGetStat(h->file) == kDevError) apply_error_rule(h);
}

}  // namespace

void reset_stream_handles() {
  for (AdxStmHandle& h : g_streams.handles) clear_handle(&h);
  g_streams.guard.store(0);
  g_streams.start_count = 0;
}

void adxstm_init() {
  MiddlewareLock lock;
  if (g_streams.start_count++ == 0)
    for (AdxStmHandle& h : g_streams.handles) clear_handle(&h);
}

// The last finish clears the handles without closing their files, so streams must be closed before
// it.
void adxstm_finish() {
  MiddlewareLock lock;
  if (g_streams.start_count > 0 && --g_streams.start_count == 0)
    for (AdxStmHandle& h : g_streams.handles) clear_handle(&h);
}

// The selector picks one part of the pool, and a full part gives null even if the other has room.
// Binding the joint locks again inside this lock, which relies on the lock being re-entrant.
AdxStmHandle* adxstm_create(StreamJoint* joint, int pool_selector) {
  MiddlewareLock lock;
  int first = pool_selector < kStreamSecondPoolSelector ? 0 : kStreamFirstPool;
  int last = pool_selector < kStreamSecondPoolSelector ? kStreamFirstPool : kStreamHandles;
  for (int i = first; i < last; ++i) {
    AdxStmHandle* h = &g_streams.handles[i];
    if (h->used) continue;
    clear_handle(h);
    h->used = 1;
    h->status = kStmStopped;
    h->first_pool = first == 0 ? 1 : 0;
    if (joint) adxstm_bind_joint(h, joint);
    return h;
  }
  return nullptr;
}

// The wait comes first because clearing a handle would lose its open file and any chunk the device
// is still filling.
void adxstm_destroy(AdxStmHandle* h) {
  if (!h) return;
  adxstm_close_wait(h);
  MiddlewareLock lock;
  clear_handle(h);
}

void adxstm_set_file(AdxStmHandle* h, const char* name, void* directory, std::int32_t start, std::int32_t count) {
  {
    MiddlewareLock lock;
    h->start = start;
    h->length = count;
    // Multiplied in 64 bits and capped at the unknown-size marker, so a count that reaches the cap
    // makes the open take the length from the file.
    h->size = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count) * kSectorBytes,
                                                               kStreamSizeUnknown));
    std::snprintf(h->name, sizeof h->name, "%s", name ? name : "");
    h->directory = directory;
    h->open_request = 1;
  }
  while (locked_flag(h, &AdxStmHandle::open_request)) adxt_wait_fssvr();
}

// Runs the step on the calling thread if the guard is free, instead of waiting for a server pass.
// It does nothing when no name is set or a file is already open.
void adxstm_open_now(AdxStmHandle* h) {
  {
    MiddlewareLock lock;
    if (!h->name[0] || h->file) return;
    h->open_request = 1;
  }
  while (locked_flag(h, &AdxStmHandle::open_request)) {
    if (svm_test_and_set(&g_streams.guard)) {
      adxstmf_stat_exec(h);
      svm_release(&g_streams.guard);
    } else {
      adxt_wait_fssvr();
    }
  }
}

// Resets chunk size and threshold to the full capacity, so adxstm_set_chunk_threshold has to come
// after it. With that default, any free space allows a read.
void adxstm_bind_joint(AdxStmHandle* h, StreamJoint* joint) {
  MiddlewareLock lock;
  h->joint = joint;
  h->capacity = joint ? sj_amount(joint, kChunkData) + sj_amount(joint, kChunkFree) : 0;
  h->chunk_size = h->capacity;
  h->threshold = h->capacity;
}

void adxstm_set_chunk_threshold(AdxStmHandle* h, std::int32_t threshold, std::int32_t chunk_size) {
  MiddlewareLock lock;
  h->threshold = threshold;
  h->chunk_size = chunk_size;
}

void adxstm_set_read_unit(AdxStmHandle* h, std::int32_t sectors) {
  MiddlewareLock lock;
  h->read_unit = sectors;
}

// A negative value means the current length, which the open may have shortened, so call this after
// adxstm_set_file.
void adxstm_set_end_position(AdxStmHandle* h, std::int32_t sectors) {
  MiddlewareLock lock;
  h->end_position = sectors < 0 ? h->length : sectors;
}

void adxstm_set_end_callback(AdxStmHandle* h, StreamEndCallback callback, void* argument) {
  MiddlewareLock lock;
  h->end_callback = callback;
  h->end_argument = argument;
}

// Limited to the length at the upper end only; the caller must not pass a negative position.
void adxstm_set_position(AdxStmHandle* h, std::int32_t sectors) {
  MiddlewareLock lock;
  h->position = std::min(sectors, h->length);
}

std::int32_t adxstm_tell(AdxStmHandle* h) {
  MiddlewareLock lock;
  return h->file ? h->position : 0;
}

void adxstm_pause(AdxStmHandle* h, int flag) {
  MiddlewareLock lock;
  h->paused = flag ? 1 : 0;
}

// The position is kept, so reading goes on from where it stands, and the limit counts sectors from
// this start. A length of 0 is done at once.
void adxstm_start_limited(AdxStmHandle* h, std::int32_t limit) {
  MiddlewareLock lock;
  h->bytes_read = 0;
  h->error_count = 0;
  h->status = h->length == 0 ? kStmDone : kStmReading;
  h->in_flight = 0;
  // Tells the next step that this start came after any pending stop, so serving that stop does not
  // set the status to stopped.
  h->start_flag = 1;
  h->limit = limit;
}

void adxstm_start(AdxStmHandle* h) { adxstm_start_limited(h, kStreamNoLimit); }

void adxstm_stop_request(AdxStmHandle* h) {
  MiddlewareLock lock;
  // The device may still be writing into the chunk, so the stop is left for the step to serve
  // after completion: one pass finishes the request, the next sets the stopped status.
  if (h->in_flight) {
    h->stop_request = 1;
    h->start_flag = 0;
  } else {
    h->status = kStmStopped;
  }
}

void adxstm_stop_wait(AdxStmHandle* h) {
  adxstm_stop_request(h);
  for (;;) {
    {
      MiddlewareLock lock;
      if (h->status == kStmStopped && !h->in_flight) return;
    }
    adxt_wait_fssvr();
  }
}

// A pending open is dropped, and a close is recorded only if a file is open or being opened.
void adxstm_close_request(AdxStmHandle* h) {
  adxstm_stop_request(h);
  MiddlewareLock lock;
  if (h->file_open) h->close_request = 1;
  h->open_request = 0;
}

// Stopping first matters because the step closes the file only when no request is in flight.
void adxstm_close_wait(AdxStmHandle* h) {
  adxstm_stop_wait(h);
  adxstm_close_request(h);
  while (locked_flag(h, &AdxStmHandle::file_open)) adxt_wait_fssvr();
}

int adxstm_status(AdxStmHandle* h) {
  MiddlewareLock lock;
  return h->status;
}

std::int32_t adxstm_size(AdxStmHandle* h) {
  MiddlewareLock lock;
  return h->size;
}

std::int32_t adxstm_length(AdxStmHandle* h) {
  MiddlewareLock lock;
  return h->length;
}

// The caller must hold the guard in g_streams. Stop, close and open are skipped while a request is
// in flight, so the file cannot be changed under a running read.
void adxstmf_stat_exec(AdxStmHandle* h) {
  CvFsHandle* to_close = nullptr;
  {
    MiddlewareLock lock;
    if (!h->used) return;
    if (!h->in_flight) {
      if (h->stop_request) {
        h->stop_request = 0;
        if (!h->start_flag) h->status = kStmStopped;
      }
      if (h->close_request) {
        // The file is taken out of the handle under the lock, so later code cannot use it once the
        // device close begins.
        to_close = h->file;
        h->file = nullptr;
        h->close_request = 0;
        h->file_open = 0;
      }
    }
  }
  if (to_close) cvFsClose(to_close);
  bool in_flight;
  {
    MiddlewareLock lock;
    in_flight = h->in_flight;
  }
  if (!in_flight) {
    open_device_file(h);
    MiddlewareLock lock;
    // Cleared on each step without a request in flight, so an old start cannot override a later
    // stop.
    h->start_flag = 0;
  }
  MiddlewareLock lock;
  if (h->status == kStmReading && h->file) read_step(h);
}

void adxstm_exec_server() {
  // If another thread is running a step, this pass is skipped rather than delayed.
  if (!svm_test_and_set(&g_streams.guard)) return;
  for (AdxStmHandle& h : g_streams.handles) adxstmf_stat_exec(&h);
  svm_release(&g_streams.guard);
}
