// The middleware's server manager: servers registered by type and run by
// whoever owns the type, the one middleware lock with its depth count, the
// test-and-set guard words and the error reporter every middleware text ends in.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kServerTypes = 8;
constexpr int kServerSlots = 6;
constexpr int kErrorTextLimit = 127;
// All middleware code locks with this type.
constexpr int kMiddlewareLockType = 1;

using ServerFunction = int (*)(void* argument);
using LockCallback = void (*)(void* argument);
using ErrorCallback = void (*)(void* argument, const char* text);
// A guard word: 0 free, 1 taken.
using GuardWord = std::atomic<std::int32_t>;
using TestAndSetFunction = int (*)(GuardWord* word);

struct ServerSlot {
  ServerFunction function = nullptr;
  void* argument = nullptr;
  const char* name = nullptr;
};

// Lifetime: from the first SVM start to the last finish; cleared at both.
struct ServerManagerState {
  ServerSlot slots[kServerTypes][kServerSlots];
  std::uint8_t running[kServerTypes] = {};
  std::uint32_t run_count[kServerTypes] = {};
  LockCallback lock = nullptr;
  void* lock_argument = nullptr;
  LockCallback unlock = nullptr;
  void* unlock_argument = nullptr;
  int lock_depth = 0;
  int lock_type_at_zero = 0;
  ErrorCallback error = nullptr;
  void* error_argument = nullptr;
  char error_text[kErrorTextLimit + 1] = {};
  TestAndSetFunction test_and_set = nullptr;
  int start_count = 0;
};

extern ServerManagerState g_server_manager;
void reset_server_manager();
// Puts every record of the file middleware (cache, devices, memory files,
// stream handles and joints, archives, the server) back to its start.
void reset_file_middleware();

void SVM_Init();
void SVM_Finish();
int SVM_SetCbSvr(int type, ServerFunction function, void* argument, const char* name);
void SVM_SetCbSvrId(int type, int slot, ServerFunction function, void* argument, const char* name);
void SVM_DelCbSvr(int type, int slot);
int svm_exec_servers(int type);
int svm_exec_all();
void svm_lock(int lock_type);
void svm_unlock(int lock_type);
void SVM_SetCbLock(LockCallback function, void* argument);
void SVM_SetCbUnlock(LockCallback function, void* argument);
void SVM_SetCbErr(ErrorCallback function, void* argument);
void SVM_SetCbTestAndSet(TestAndSetFunction function);
int svm_test_and_set(GuardWord* word);
int svm_error(const char* text);
// Releases a guard word taken with svm_test_and_set.
void svm_release(GuardWord* word);

// Holds the middleware lock for a scope.
class MiddlewareLock {
 public:
  MiddlewareLock() { svm_lock(kMiddlewareLockType); }
  ~MiddlewareLock() { svm_unlock(kMiddlewareLockType); }
  MiddlewareLock(const MiddlewareLock&) = delete;
  MiddlewareLock& operator=(const MiddlewareLock&) = delete;
};
