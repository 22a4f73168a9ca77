// Servers are plain function slots, eight types of six. Whoever owns a type
// runs it with svm_exec_servers: the timer-tick thread type 2, the
// file-server thread type 4, the idle thread type 6 and the main thread
// type 5 (through adxm_exec_main). The manager itself takes no lock while it
// runs servers; registration and the error callback change under the
// middleware lock, which the thread manager installs as a re-entrant lock
// with a depth count. Every error text of the middleware ends in svm_error,
// cut to 127 characters and handed to one callback.
#include "filesys/middleware/server_manager.h"

#include "filesys/middleware/archive_file.h"
#include "filesys/middleware/file_cache.h"
#include "filesys/middleware/file_device.h"
#include "filesys/middleware/memory_file.h"
#include "filesys/middleware/stream_handle.h"
#include "filesys/middleware/stream_joint.h"

#include <cstdio>
#include <cstring>
#include <mutex>

// Holds the server table, the lock callbacks and the error callback in one shared record that the
// rest of the middleware works through. SVM_Init and SVM_Finish are counted, and the first start
// clears the lock callbacks, so those must be installed after it. Servers are then registered into
// slots and called in slot order by svm_exec_servers on the caller's thread. MiddlewareLock goes
// through svm_lock and svm_unlock, which do nothing while no callbacks are set.
ServerManagerState g_server_manager;

namespace {

// Serialises the shared error buffer when two threads report at once.
std::recursive_mutex g_error_buffer_mutex;

// Leaves the server slots, the error callback and the start count as they are.
void clear_run_state() {
  ServerManagerState& s = g_server_manager;
  s.lock = nullptr;
  s.lock_argument = nullptr;
  s.unlock = nullptr;
  s.unlock_argument = nullptr;
  s.lock_depth = 0;
  s.lock_type_at_zero = 0;
  s.test_and_set = nullptr;
  for (int t = 0; t < kServerTypes; ++t) {
    s.running[t] = 0;
    s.run_count[t] = 0;
  }
}

}  // namespace

// Also drops the lock callbacks, so it must not run while a MiddlewareLock is held: the matching
// unlock would find no callback and the lock would stay taken.
void reset_server_manager() { g_server_manager = ServerManagerState{}; }

void SVM_Init() {
  if (g_server_manager.start_count++ == 0) clear_run_state();
}

// An extra finish is ignored, so the count cannot go below zero. The error callback is dropped
// here but not in SVM_Init, so one set before the first start survives it.
void SVM_Finish() {
  if (g_server_manager.start_count <= 0) return;
  if (--g_server_manager.start_count == 0) {
    clear_run_state();
    g_server_manager.error = nullptr;
    g_server_manager.error_argument = nullptr;
  }
}

// Takes the lowest free slot and returns its number, which SVM_DelCbSvr needs, or -1. The name
// pointer is kept, not copied, so the string must outlive the registration.
int SVM_SetCbSvr(int type, ServerFunction function, void* argument, const char* name) {
  if (type < 0 || type >= kServerTypes) {
    svm_error("1071205:SVM_SetCbSvrId:illegal svtype");
    return -1;
  }
  MiddlewareLock lock;
  for (int slot = 0; slot < kServerSlots; ++slot) {
    ServerSlot& entry = g_server_manager.slots[type][slot];
    if (entry.function) continue;
    entry.function = function;
    entry.argument = argument;
    entry.name = name ? name : "Unknown";
    return slot;
  }
  svm_error("1051001:SVM_SetCbSvr:too many server function");
  return -1;
}

// For callers that own a fixed slot. An occupied slot is reported, yet the new server still
// replaces the old one.
void SVM_SetCbSvrId(int type, int slot, ServerFunction function, void* argument, const char* name) {
  if (slot < 0 || slot >= kServerSlots) {
    svm_error("1071201:SVM_SetCbSvrId:illegal id");
    return;
  }
  if (type < 0 || type >= kServerTypes) {
    svm_error("1071202:SVM_SetCbSvrId:illegal svtype");
    return;
  }
  MiddlewareLock lock;
  ServerSlot& entry = g_server_manager.slots[type][slot];
  if (entry.function) svm_error("2100801:SVM_SetCbSvrId:over write callback function.");
  entry.function = function;
  entry.argument = argument;
  entry.name = name ? name : "Unknown";
}

// A null function is what marks a slot free; the old name stays until the next registration.
void SVM_DelCbSvr(int type, int slot) {
  if (slot < 0 || slot >= kServerSlots) {
    svm_error("1051002:SVM_DelCbSvr:illegal id");
    return;
  }
  if (type < 0 || type >= kServerTypes) {
    svm_error("1071206:SVM_SetCbSvrId:illegal svtype");
    return;
  }
  MiddlewareLock lock;
  ServerSlot& entry = g_server_manager.slots[type][slot];
  entry.function = nullptr;
  entry.argument = nullptr;
}

// Returns the results of the servers joined with a bitwise or, so one server reporting 1 makes the
// pass return 1.
int svm_exec_servers(int type) {
  if (type < 0 || type >= kServerTypes) return 0;
  int result = 0;
  for (int slot = 0; slot < kServerSlots; ++slot) {
    ServerFunction function;
    void* argument;
    {
      // Function and argument are copied together so that they match, and the lock is released
      // before the call so a server can run long without blocking others. A server deleted after
      // this copy is still called once, so its argument must stay valid until the pass ends.
      MiddlewareLock lock;
      function = g_server_manager.slots[type][slot].function;
      argument = g_server_manager.slots[type][slot].argument;
    }
    if (!function) continue;
    g_server_manager.running[type] = 1;
    result |= function(argument);
    g_server_manager.running[type] = 0;
  }
  // Counts passes, including those that found no server.
  ++g_server_manager.run_count[type];
  return result;
}

int svm_exec_all() {
  for (int type = 0; type < kServerTypes; ++type) svm_exec_servers(type);
  return 0;
}

// The depth and type are touched only after the lock is obtained, so the thread holding it is the
// one changing them. The type is recorded for the outermost level only.
void svm_lock(int lock_type) {
  ServerManagerState& s = g_server_manager;
  if (!s.lock) return;
  s.lock(s.lock_argument);
  if (s.lock_depth == 0) s.lock_type_at_zero = lock_type;
  ++s.lock_depth;
}

void svm_unlock(int lock_type) {
  ServerManagerState& s = g_server_manager;
  if (!s.unlock) return;
  // Types are compared when the depth returns to 0. Locking 1, 2 and unlocking 2, 1 is accepted;
  // locking 1 and unlocking 2 is reported. The report is made before the lock is released.
  if (--s.lock_depth == 0 && lock_type != s.lock_type_at_zero) {
    char text[kErrorTextLimit + 1];
    std::snprintf(text, sizeof text, "2103102:SVM:svm_unlock:lock type miss match.(type org=%d, type now=%d)",
                  s.lock_type_at_zero, lock_type);
    svm_error(text);
  }
  s.unlock(s.unlock_argument);
}

// Takes no lock, since it replaces the lock itself. Install it together with SVM_SetCbUnlock while
// nobody holds the lock; with only one of the two set, locks and unlocks no longer pair up.
void SVM_SetCbLock(LockCallback function, void* argument) {
  g_server_manager.lock = function;
  g_server_manager.lock_argument = argument;
}

void SVM_SetCbUnlock(LockCallback function, void* argument) {
  g_server_manager.unlock = function;
  g_server_manager.unlock_argument = argument;
}

// Holding the buffer mutex makes the change wait for a report in progress on another thread, so a
// callback is not paired with the wrong argument.
void SVM_SetCbErr(ErrorCallback function, void* argument) {
  MiddlewareLock lock;
  std::lock_guard<std::recursive_mutex> guard(g_error_buffer_mutex);
  g_server_manager.error = function;
  g_server_manager.error_argument = argument;
}

void SVM_SetCbTestAndSet(TestAndSetFunction function) { g_server_manager.test_and_set = function; }

// Returns 1 when the caller took the word and 0 when it was already taken, without waiting. On a
// free word the exchange gives back 0, so the result is 1; a second call gets back 1 and returns
// 0.
int svm_test_and_set(GuardWord* word) {
  if (g_server_manager.test_and_set) return g_server_manager.test_and_set(word);
  MiddlewareLock lock;
  return word->exchange(1) != 1 ? 1 : 0;
}

// Does not check who took the word, so only the successful taker may call it.
void svm_release(GuardWord* word) { word->store(0); }

int svm_error(const char* text) {
  std::lock_guard<std::recursive_mutex> guard(g_error_buffer_mutex);
  ServerManagerState& s = g_server_manager;
  if (!s.error) return 0;
  std::size_t length = text ? std::strlen(text) : 0;
  // A 200-character text keeps its first 127, and the terminator goes into the last of the 128
  // bytes.
  if (length > static_cast<std::size_t>(kErrorTextLimit)) length = kErrorTextLimit;
  if (length) std::memcpy(s.error_text, text, length);
  s.error_text[length] = '\0';
  // The callback runs with the mutex held and gets the shared buffer, so it must copy a text it
  // wants to keep. The mutex is recursive, so the callback may report again, which overwrites that
  // buffer.
  s.error(s.error_argument, s.error_text);
  return 0;
}

// The manager goes last because its reset removes the lock and error callbacks that the earlier
// resets may still use.
void reset_file_middleware() {
  reset_file_cache();
  reset_file_devices();
  reset_memory_file_device();
  reset_stream_handles();
  reset_archive_files();
  reset_stream_joints();
  reset_server_manager();
}
