// Stream joints: producer/consumer buffers reached through one table of
// operations. A producer takes free space in chunks, fills it and puts it
// back as data; a consumer takes data and gives it back as free space.
#pragma once

#include <cstdint>

// Chunk ids.
constexpr int kChunkFree = 0;
constexpr int kChunkData = 1;
// Passed to a joint's error function on an invalid id or an unget out of order.
constexpr int kJointOrderError = -3;
constexpr int kRingJointPool = 768;
constexpr int kMemoryJointPool = 96;

struct SjChunk {
  std::uint8_t* data = nullptr;
  std::int32_t length = 0;
};

struct StreamJoint;
using JointErrorFunction = void (*)(void* argument, int code);

// Operation table; slots 0..2 are empty.
struct StreamJointOps {
  void* reserved[3] = {};
  void (*destroy)(StreamJoint*);
  const std::uint8_t* (*identifier)(StreamJoint*);
  void (*reset)(StreamJoint*);
  SjChunk (*get_chunk)(StreamJoint*, int id, std::int32_t wanted);
  void (*unget_chunk)(StreamJoint*, int id, SjChunk chunk);
  void (*put_chunk)(StreamJoint*, int id, SjChunk chunk);
  std::int32_t (*amount)(StreamJoint*, int id);
  std::int32_t (*is_available)(StreamJoint*, int id, std::int32_t wanted, int* all);
  void (*set_error_function)(StreamJoint*, JointErrorFunction, void* argument);
};

// One joint of either kind; kind-specific fields are unused by the other.
struct StreamJoint {
  const StreamJointOps* ops = nullptr;
  std::uint8_t used = 0;
  const std::uint8_t* identifier = nullptr;
  // Ring-buffer joint (SJRBF).
  std::int32_t data_bytes = 0;
  std::int32_t free_bytes = 0;
  std::int32_t free_position = 0;
  std::int32_t data_position = 0;
  std::uint8_t* buffer = nullptr;
  std::int32_t ring_size = 0;
  std::int32_t extra_size = 0;
  std::uint32_t free_taken = 0, free_put = 0, data_taken = 0, data_put = 0;
  // Memory joint (SJMEM).
  std::int32_t remaining = 0;
  std::int32_t consumed = 0;
  std::int32_t size = 0;
  JointErrorFunction error = nullptr;
  void* error_argument = nullptr;
};

// Lifetime: the kind's pool is cleared at its first start and last finish.
struct StreamJointState {
  StreamJoint ring[kRingJointPool];
  StreamJoint memory[kMemoryJointPool];
  int ring_starts = 0;
  int memory_starts = 0;
};
extern StreamJointState g_stream_joints;
void reset_stream_joints();

void SJRBF_Init();
void SJRBF_Finish();
StreamJoint* SJRBF_Create(std::uint8_t* buffer, std::int32_t ring_size, std::int32_t extra_size);
std::uint8_t* SJRBF_GetBufPtr(StreamJoint* joint);
std::int32_t SJRBF_GetBufSize(StreamJoint* joint);
std::int32_t SJRBF_GetXtrSize(StreamJoint* joint);

void SJMEM_Init();
void SJMEM_Finish();
StreamJoint* SJMEM_Create(std::uint8_t* buffer, std::int32_t size);

// Calls through a joint's operation table.
inline void sj_destroy(StreamJoint* j) { j->ops->destroy(j); }
inline void sj_reset(StreamJoint* j) { j->ops->reset(j); }
inline SjChunk sj_get_chunk(StreamJoint* j, int id, std::int32_t n) { return j->ops->get_chunk(j, id, n); }
inline void sj_unget_chunk(StreamJoint* j, int id, SjChunk c) { j->ops->unget_chunk(j, id, c); }
inline void sj_put_chunk(StreamJoint* j, int id, SjChunk c) { j->ops->put_chunk(j, id, c); }
inline std::int32_t sj_amount(StreamJoint* j, int id) { return j->ops->amount(j, id); }

// Splits a chunk at n bytes into its head and the rest ({null, 0} when empty).
void SJ_SplitChunk(SjChunk chunk, std::int32_t n, SjChunk* head, SjChunk* rest);

extern const StreamJointOps kRingJointOps;
extern const StreamJointOps kMemoryJointOps;
