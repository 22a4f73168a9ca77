// Two kinds of joint share one operation table layout.
//
// The ring-buffer joint keeps a ring of B bytes followed by X extra bytes that
// mirror the ring's start, so a chunk that crosses the ring's end can still be
// handed out as one contiguous piece: get chunk never runs past the extra
// area, and put chunk (data) copies what was written into the extra area back
// to the ring's start and what was written at the ring's start into the extra
// area. Free and data sides each keep a byte count and a position.
//
// The memory joint is a fixed block consumed once from its start.
//
// Every operation checks its joint (null, or not in use), reports through the
// error reporter and then does nothing; every operation holds the middleware
// lock.
#include "filesys/middleware/stream_joint.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "filesys/middleware/server_manager.h"

// Keeps fixed pools of joints and implements the two operation tables that callers reach through
// the sj_ helpers. A create call claims the first unused slot, fills it in and points ops at the
// table of its kind. In a ring joint, bytes go round from free to data and back: get moves a
// position and lowers a count, while put only raises the count of the side it names. A memory
// joint hands out data until it runs out, and gives it again only after an unget or a reset. Init
// must come before create, since the first start clears the pool.
StreamJointState g_stream_joints;

namespace {

const std::uint8_t kRingIdentifier[16] = {'S', 'J', 'R', 'B', 'F', '-', 'K', 'V', '5', 0, 0, 0, 0, 0, 0, 1};
const std::uint8_t kMemoryIdentifier[16] = {'S', 'J', 'M', 'E', 'M', '-', 'K', 'V', '5', 0, 0, 0, 0, 0, 0, 2};

// The two message codes of one operation, so a report tells which call was given a null or unused
// joint.
struct Codes {
  const char* null_code;
  const char* invalid_code;
};

// Reports go to svm_error and not to the joint's own error function, which can't be read from a
// null joint.
bool check(const StreamJoint* j, const Codes& codes) {
  if (!j) {
    svm_error((std::string(codes.null_code) + " : NULL pointer is specified.").c_str());
    return false;
  }
  if (!j->used) {
    svm_error((std::string(codes.invalid_code) + " : Specified handle is invalid.").c_str());
    return false;
  }
  return true;
}

// Runs with the caller's lock still held. With a null error function the bad id or order goes
// unreported.
void raise_order_error(StreamJoint* j) {
  if (j->error) j->error(j->error_argument, kJointOrderError);
}

void report_ring_error(void*, int) { svm_error("SJRBF Error"); }
void report_memory_error(void*, int) { svm_error("SJMEM Error"); }

// ---- ring-buffer joint ----

void rbf_reset_fields(StreamJoint* j) {
  j->data_bytes = 0;
  j->free_bytes = j->ring_size;
  j->free_position = 0;
  j->data_position = 0;
  j->free_taken = j->free_put = j->data_taken = j->data_put = 0;
}

// Clearing the slot drops used, which lets SJRBF_Create claim it again, and also ops, so the sj_
// helpers can't be called with this pointer afterwards. The buffer belongs to the caller and isn't
// freed.
void rbf_destroy(StreamJoint* j) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090201", "E2004090202"})) return;
  *j = StreamJoint{};
}

const std::uint8_t* rbf_identifier(StreamJoint* j) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090203", "E2004090204"})) return nullptr;
  return j->identifier;
}

void rbf_set_error_function(StreamJoint* j, JointErrorFunction f, void* argument) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090205", "E2004090206"})) return;
  j->error = f;
  j->error_argument = argument;
}

// Chunks taken before a reset must not be put back after it: the full ring is already counted as
// free, so their bytes would be counted twice.
void rbf_reset(StreamJoint* j) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090207", "E2004090208"})) return;
  rbf_reset_fields(j);
}

// Gives the side's total, which can be more than one get returns, since a single chunk stops at
// the end of the extra area.
std::int32_t rbf_amount(StreamJoint* j, int id) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090209", "E2004090210"})) return 0;
  if (id == kChunkFree) return j->free_bytes;
  if (id == kChunkData) return j->data_bytes;
  raise_order_error(j);
  return 0;
}

SjChunk rbf_get_chunk(StreamJoint* j, int id, std::int32_t wanted) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090211", "E2004090212"})) return {};
  // A zero ring size would make the modulo below divide by zero.
  if (j->ring_size == 0) {
    svm_error("E2004090219 : Illegal buffer size.");
    return {};
  }
  std::int32_t* bytes;
  std::int32_t* position;
  if (id == kChunkFree) {
    bytes = &j->free_bytes;
    position = &j->free_position;
    ++j->free_taken;
  } else if (id == kChunkData) {
    bytes = &j->data_bytes;
    position = &j->data_position;
    ++j->data_taken;
  } else {
    raise_order_error(j);
    return {};
  }
  // Takes the least of what the side holds, what lies before the end of the extra area, and what
  // was asked. With ring 100, extra 20, position 90, 50 bytes held and 40 wanted, the chunk is 30
  // bytes at offset 90; the position becomes 120 % 100 = 20 and 20 bytes remain.
  std::int32_t length = std::min({*bytes, j->ring_size + j->extra_size - *position, std::max(wanted, 0)});
  SjChunk chunk{j->buffer + *position, length};
  *position = (*position + length) % j->ring_size;
  *bytes -= length;
  if (length == 0) chunk.data = nullptr;
  return chunk;
}

void rbf_unget_chunk(StreamJoint* j, int id, SjChunk chunk) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090215", "E2004090216"})) return;
  if (j->ring_size == 0) {
    svm_error("E2004090220 : Illegal buffer size.");
    return;
  }
  if (chunk.length <= 0) return;
  std::int32_t* bytes;
  std::int32_t* position;
  if (id == kChunkFree) {
    bytes = &j->free_bytes;
    position = &j->free_position;
  } else if (id == kChunkData) {
    bytes = &j->data_bytes;
    position = &j->data_position;
  } else {
    raise_order_error(j);
    return;
  }
  // Adding ring_size before the second modulo keeps the result in range, as C++ gives a negative
  // remainder for a negative operand. With ring 100, position 20 and a 30-byte chunk, -10 becomes
  // 90.
  std::int32_t back = ((*position - chunk.length) % j->ring_size + j->ring_size) % j->ring_size;
  // The modulo lets the tail of a split chunk be returned. If 30 bytes at offset 90 are split
  // after 15, the rest starts at 105, which is ring offset 5 and matches position 20 less 15.
  std::int32_t offset = static_cast<std::int32_t>(chunk.data - j->buffer) % j->ring_size;
  // Only the chunk taken last on this side fits. On a mismatch the count and position stay
  // unchanged.
  if (back == offset) {
    *position = back;
    *bytes += chunk.length;
  } else {
    raise_order_error(j);
  }
}

void rbf_put_chunk(StreamJoint* j, int id, SjChunk chunk) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090213", "E2004090214"})) return;
  if (chunk.length <= 0 || !chunk.data) return;
  // No position moves here, as get has already advanced it. Since only the count grows, chunks
  // have to be put back in the order they were taken, or the other side would be given bytes still
  // in use.
  if (id == kChunkFree) {
    j->free_bytes += chunk.length;
    ++j->free_put;
    return;
  }
  if (id != kChunkData) {
    raise_order_error(j);
    return;
  }
  // The offset is meaningful only for a chunk that points into this joint's buffer.
  std::int32_t begin = static_cast<std::int32_t>(chunk.data - j->buffer);
  std::int32_t end = begin + chunk.length;
  // The part inside the ring's first X bytes goes to the extra area too.
  std::int32_t mirror_end = std::min(end, j->extra_size);
  // With ring 100 and extra 20, data at offsets 0 to 49 has its first 20 bytes copied to offset
  // 100, ready for a later read that runs past the ring's end.
  if (begin < mirror_end) std::memmove(j->buffer + j->ring_size + begin, j->buffer + begin, mirror_end - begin);
  // The part written into the extra area goes back to the ring's start.
  std::int32_t over_begin = std::max(begin, j->ring_size);
  // With ring 100, a 30-byte chunk at offset 90 ends at 120, so the 20 bytes from offset 100 are
  // copied to offset 0, where the next reader continues.
  if (end > over_begin)
    std::memmove(j->buffer + (over_begin - j->ring_size), j->buffer + over_begin, end - over_begin);
  j->data_bytes += chunk.length;
  ++j->data_put;
}

// Tells how much one get would return, without taking it. The flag is cleared first so that every
// failed call leaves it at 0.
std::int32_t rbf_is_available(StreamJoint* j, int id, std::int32_t wanted, int* all) {
  MiddlewareLock lock;
  if (all) *all = 0;
  if (!check(j, {"E2004090217", "E2004090218"})) return 0;
  std::int32_t amount, position;
  if (id == kChunkFree) {
    amount = j->free_bytes;
    position = j->free_position;
  } else if (id == kChunkData) {
    amount = j->data_bytes;
    position = j->data_position;
  } else {
    raise_order_error(j);
    return 0;
  }
  std::int32_t r = std::min({amount, j->ring_size + j->extra_size - position, wanted});
  if (all) *all = r == wanted ? 1 : 0;
  return r;
}

// ---- memory joint ----

void mem_destroy(StreamJoint* j) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090231", "E2004090232"})) return;
  *j = StreamJoint{};
}

const std::uint8_t* mem_identifier(StreamJoint* j) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090233", "E2004090234"})) return nullptr;
  return j->identifier;
}

void mem_set_error_function(StreamJoint* j, JointErrorFunction f, void* argument) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090235", "E2004090236"})) return;
  j->error = f;
  j->error_argument = argument;
}

// Makes the whole block readable again from its start.
void mem_reset(StreamJoint* j) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090237", "E2004090238"})) return;
  j->consumed = 0;
  j->remaining = j->size;
}

// The free side is a valid id but holds nothing, so it gives 0 without an error.
std::int32_t mem_amount(StreamJoint* j, int id) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090239", "E2004090240"})) return 0;
  if (id == kChunkData) return j->remaining;
  if (id != kChunkFree) raise_order_error(j);
  return 0;
}

SjChunk mem_get_chunk(StreamJoint* j, int id, std::int32_t wanted) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090241", "E2004090242"})) return {};
  if (id != kChunkData) {
    if (id != kChunkFree) raise_order_error(j);
    return {};
  }
  // A 100-byte block asked for 60 bytes twice gives 60 at offset 0, then 40 at offset 60, then
  // empty chunks.
  std::int32_t length = std::min(j->remaining, std::max(wanted, 0));
  if (length == 0) return {};
  SjChunk chunk{j->buffer + j->consumed, length};
  j->consumed += length;
  j->remaining -= length;
  return chunk;
}

void mem_unget_chunk(StreamJoint* j, int id, SjChunk chunk) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090245", "E2004090246"})) return;
  if (id != kChunkData) {
    if (id != kChunkFree) raise_order_error(j);
    return;
  }
  // The counts step back first, held within the block, and the address is compared with the new
  // position afterwards. A mismatch is therefore reported with the counts already moved.
  j->consumed = std::max(j->consumed - chunk.length, 0);
  j->remaining = std::min(j->size, j->remaining + chunk.length);
  if (chunk.data != j->buffer + j->consumed) raise_order_error(j);
}

// Consumed data never turns into free space here, so there is nothing to record and only the id is
// checked.
void mem_put_chunk(StreamJoint* j, int id, SjChunk) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090243", "E2004090244"})) return;
  if (id != kChunkFree && id != kChunkData) raise_order_error(j);
}

std::int32_t mem_is_available(StreamJoint* j, int id, std::int32_t wanted, int* all) {
  MiddlewareLock lock;
  if (all) *all = 0;
  if (!check(j, {"E2004090247", "E2004090248"})) return 0;
  std::int32_t r = 0;
  if (id == kChunkData)
    r = std::min(j->remaining, wanted);
  else if (id != kChunkFree)
    raise_order_error(j);
  if (all) *all = r == wanted ? 1 : 0;
  return r;
}

}  // namespace

// Entries are matched by position, the leading braces filling the reserved slots. Unget and put
// share a signature, as do destroy and reset, so swapping them would still compile.
const StreamJointOps kRingJointOps = {{},          rbf_destroy,   rbf_identifier, rbf_reset,        rbf_get_chunk,
                                      rbf_unget_chunk, rbf_put_chunk, rbf_amount,     rbf_is_available, rbf_set_error_function};
const StreamJointOps kMemoryJointOps = {{},          mem_destroy,   mem_identifier, mem_reset,        mem_get_chunk,
                                        mem_unget_chunk, mem_put_chunk, mem_amount,     mem_is_available, mem_set_error_function};

// Zeroes the start counts as well, so the next init counts as a first start.
void reset_stream_joints() {
  for (StreamJoint& j : g_stream_joints.ring) j = StreamJoint{};
  for (StreamJoint& j : g_stream_joints.memory) j = StreamJoint{};
  g_stream_joints.ring_starts = 0;
  g_stream_joints.memory_starts = 0;
}

// Starts nest, and only the first clears the pool. The lock has to be re-entrant, because
// middleware_start calls this while holding it.
void SJRBF_Init() {
  MiddlewareLock lock;
  if (g_stream_joints.ring_starts++ == 0)
    for (StreamJoint& j : g_stream_joints.ring) j = StreamJoint{};
}

// The last finish drops every ring joint, even those still in use. Calls beyond the number of
// starts leave the count at 0.
void SJRBF_Finish() {
  MiddlewareLock lock;
  if (g_stream_joints.ring_starts > 0 && --g_stream_joints.ring_starts == 0)
    for (StreamJoint& j : g_stream_joints.ring) j = StreamJoint{};
}

// The caller's buffer must hold ring_size + extra_size bytes and outlive the joint, which keeps
// only the pointer. Returns null when every slot is taken.
StreamJoint* SJRBF_Create(std::uint8_t* buffer, std::int32_t ring_size, std::int32_t extra_size) {
  MiddlewareLock lock;
  for (StreamJoint& j : g_stream_joints.ring) {
    if (j.used) continue;
    j = StreamJoint{};
    j.ops = &kRingJointOps;
    j.used = 1;
    j.identifier = kRingIdentifier;
    j.buffer = buffer;
    j.ring_size = std::max(ring_size, 0);
    j.extra_size = std::max(extra_size, 0);
    j.error = report_ring_error;
    // Has to follow the ring_size assignment, which it copies into free_bytes.
    rbf_reset_fields(&j);
    return &j;
  }
  return nullptr;
}

std::uint8_t* SJRBF_GetBufPtr(StreamJoint* j) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090221", "E2004090222"})) return nullptr;
  return j->buffer;
}

std::int32_t SJRBF_GetBufSize(StreamJoint* j) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090223", "E2004090224"})) return 0;
  return j->ring_size;
}

std::int32_t SJRBF_GetXtrSize(StreamJoint* j) {
  MiddlewareLock lock;
  if (!check(j, {"E2004090225", "E2004090226"})) return 0;
  return j->extra_size;
}

void SJMEM_Init() {
  MiddlewareLock lock;
  if (g_stream_joints.memory_starts++ == 0)
    for (StreamJoint& j : g_stream_joints.memory) j = StreamJoint{};
}

void SJMEM_Finish() {
  MiddlewareLock lock;
  if (g_stream_joints.memory_starts > 0 && --g_stream_joints.memory_starts == 0)
    for (StreamJoint& j : g_stream_joints.memory) j = StreamJoint{};
}

// The whole block counts as data at once, so the caller's buffer should be filled before anyone
// reads through the joint.
StreamJoint* SJMEM_Create(std::uint8_t* buffer, std::int32_t size) {
  MiddlewareLock lock;
  for (StreamJoint& j : g_stream_joints.memory) {
    if (j.used) continue;
    j = StreamJoint{};
    j.ops = &kMemoryJointOps;
    j.used = 1;
    j.identifier = kMemoryIdentifier;
    j.buffer = buffer;
    j.size = std::max(size, 0);
    j.error = report_memory_error;
    j.consumed = 0;
    j.remaining = j.size;
    return &j;
  }
  return nullptr;
}

// Works on the chunk values alone and touches no joint. Splitting 100 bytes at 30 gives 30 and 70,
// while a negative n gives an empty head. The chunk is passed by value, so head or rest may point
// to the caller's own copy.
void SJ_SplitChunk(SjChunk chunk, std::int32_t n, SjChunk* head, SjChunk* rest) {
  std::int32_t length = std::min(std::max(n, 0), chunk.length);
  SjChunk first{chunk.data, length};
  SjChunk second{chunk.data ? chunk.data + length : nullptr, chunk.length - length};
  if (second.length <= 0) second = {};
  if (head) *head = first;
  if (rest) *rest = second;
}
