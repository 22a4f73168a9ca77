// Stream handles: each reads a range of sectors of one device file into a
// stream joint, one device request at a time, as the joint has room.
#pragma once

#include <cstdint>

#include "filesys/middleware/file_device.h"
#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/stream_joint.h"

constexpr int kStreamHandles = 80;
constexpr int kStreamFirstPool = 64;
constexpr int kStreamSecondPoolSelector = 256;
constexpr std::int32_t kStreamSizeUnknown = 0x7ffff800;
constexpr std::int32_t kStreamNoLimit = 0xfffff;
constexpr int kStreamReadUnit = 512;
// Device errors tolerated before a stream ends in error.
constexpr int kStreamRetryLimit = 0;

enum StreamStatus : std::uint8_t { kStmStopped = 1, kStmReading = 2, kStmDone = 3, kStmError = 4 };

using StreamEndCallback = void (*)(void* argument);

struct AdxStmHandle {
  std::uint8_t used = 0;
  std::uint8_t status = 0;
  std::uint8_t in_flight = 0;
  std::uint8_t error_count = 0;
  StreamJoint* joint = nullptr;
  CvFsHandle* file = nullptr;
  std::int32_t start = 0;
  std::int32_t size = 0;
  std::int32_t length = 0;
  std::int32_t chunk_size = 0;
  std::int32_t threshold = 0;
  std::int32_t request_sectors = 0;
  SjChunk chunk;
  std::int32_t read_unit = kStreamReadUnit;
  std::int32_t end_position = 0;
  std::int32_t bytes_read = 0;
  StreamEndCallback end_callback = nullptr;
  void* end_argument = nullptr;
  std::int32_t capacity = 0;
  std::uint8_t paused = 0;
  std::uint8_t open_request = 0;
  std::uint8_t close_request = 0;
  std::uint8_t start_flag = 0;
  std::uint8_t stop_request = 0;
  std::uint8_t file_open = 0;
  std::uint8_t first_pool = 0;
  char name[kPathLimit + 1] = {};
  void* directory = nullptr;
  std::int32_t position = 0;
  std::int32_t limit = kStreamNoLimit;
};

// Lifetime: cleared at the first stream start and the last finish.
struct StreamHandleState {
  AdxStmHandle handles[kStreamHandles];
  GuardWord guard{0};
  int start_count = 0;
};
extern StreamHandleState g_streams;
void reset_stream_handles();

void adxstm_init();
void adxstm_finish();
AdxStmHandle* adxstm_create(StreamJoint* joint, int pool_selector);
void adxstm_destroy(AdxStmHandle* h);
void adxstm_set_file(AdxStmHandle* h, const char* name, void* directory, std::int32_t start, std::int32_t count);
void adxstm_open_now(AdxStmHandle* h);
void adxstm_bind_joint(AdxStmHandle* h, StreamJoint* joint);
void adxstm_set_chunk_threshold(AdxStmHandle* h, std::int32_t threshold, std::int32_t chunk_size);
void adxstm_set_read_unit(AdxStmHandle* h, std::int32_t sectors);
void adxstm_set_end_position(AdxStmHandle* h, std::int32_t sectors);
void adxstm_set_end_callback(AdxStmHandle* h, StreamEndCallback callback, void* argument);
void adxstm_set_position(AdxStmHandle* h, std::int32_t sectors);
std::int32_t adxstm_tell(AdxStmHandle* h);
void adxstm_pause(AdxStmHandle* h, int flag);
void adxstm_start(AdxStmHandle* h);
void adxstm_start_limited(AdxStmHandle* h, std::int32_t limit);
void adxstm_stop_request(AdxStmHandle* h);
void adxstm_stop_wait(AdxStmHandle* h);
void adxstm_close_request(AdxStmHandle* h);
void adxstm_close_wait(AdxStmHandle* h);
int adxstm_status(AdxStmHandle* h);
std::int32_t adxstm_size(AdxStmHandle* h);
std::int32_t adxstm_length(AdxStmHandle* h);
// The server pass over every used handle, and the step of one handle.
void adxstm_exec_server();
void adxstmf_stat_exec(AdxStmHandle* h);
