// The tick. A one-shot timer (a small thread standing in for the system's
// multimedia timer) calls adxm_vsync_timer, which advances the tick counter
// k to the next point of a grid started at the base count B with period
// 1/60 s, re-arms itself for that point and pulses the tick event. Points
// that have passed while the timer was late are skipped, so ticks never come
// in a burst. A pulse wakes only threads already waiting on the event: the
// event keeps a generation counter and a waiter waits for it to change.
//
// Each tick wakes the timer-tick thread (type 2 servers, under the lock, then
// it resumes the idle thread) and the file-server thread (type 4: the
// file-system server). The idle thread runs type 6 until it returns 0 and
// then suspends itself until the next resume. The main thread runs its share
// (type 5) through adxm_exec_main once a frame.
//
// The lock is one re-entrant mutex with a depth count, installed as the
// server manager's lock callbacks. Nothing here spins: every wait is on a
// condition variable.
#include "filesys/middleware/thread_manager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "filesys/middleware/archive_file.h"
#include "filesys/middleware/file_device.h"
#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/stream_handle.h"
#include "filesys/middleware/stream_joint.h"
#include "platform/system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kCounterFrequency = 1000000000ull;  // the counter runs in nanoseconds
constexpr int kDefaultPriorities[kThreadPriorityWords] = {kPriorityTimeCritical, kPriorityHighest,
                                                          kPriorityAboveNormal,  kPriorityAboveNormal,
                                                          kPriorityNormal,       kPriorityLowest};
constexpr int kThreadTick = 0;
constexpr int kThreadFileServer = 1;
constexpr int kThreadIdle = 2;
constexpr std::chrono::milliseconds kPassWaitLimit{100};

// A manual-reset event that is only ever pulsed.
struct PulseEvent {
  std::mutex mutex;
  std::condition_variable cv;
  std::uint64_t generation = 0;
  void pulse() {
    std::lock_guard<std::mutex> guard(mutex);
    ++generation;
    cv.notify_all();
  }
  // Waits for the next pulse or until stop() is true.
  template <typename Stop>
  void wait(Stop stop) {
    std::unique_lock<std::mutex> guard(mutex);
    std::uint64_t seen = generation;
    cv.wait(guard, [&] { return generation != seen || stop(); });
  }
};

struct ManagedThread {
  std::thread thread;
  std::atomic<bool> quit{false};
  std::atomic<bool> exited{false};
  std::mutex exit_mutex;
  std::condition_variable exit_cv;
  int priority = 0;
};

// Lifetime: from the first adxm_init to the last adxm_finish.
struct ThreadManagerState {
  int start_count = 0;
  std::recursive_mutex critical_section;
  int critical_depth = 0;
  std::uint64_t frequency = kCounterFrequency;
  std::uint64_t base = 0;
  std::uint64_t k = 0;
  PulseEvent tick;
  // The one-shot timer.
  std::thread timer_thread;
  std::mutex timer_mutex;
  std::condition_variable timer_cv;
  bool timer_armed = false;
  bool timer_shutdown = false;
  Clock::time_point timer_deadline;
  std::atomic<bool> timer_stop{false};
  ManagedThread threads[3];
  PulseEvent idle_resume;
  int priorities[kThreadPriorityWords] = {};
  std::atomic<std::uint64_t> tick_count{0};
  std::atomic<std::uint64_t> idle_runs{0};
  int exec_main_mode = -1;
};
ThreadManagerState g_threads;

// The file-system server's state word and the pass generation waiters watch.
std::atomic<int> g_fssvr_state{0};
std::mutex g_pass_mutex;
std::condition_variable g_pass_cv;
std::uint64_t g_pass_generation = 0;

// Lifetime: from the first middleware_start to the last middleware_finish.
struct MiddlewareState {
  int start_count = 0;
  const char* version = "";
  int slot_tick = -1;
  int slot_fs = -1;
  int slot_main = -1;
};
MiddlewareState g_middleware;

void lock_callback(void*) {
  g_threads.critical_section.lock();
  ++g_threads.critical_depth;
}

void unlock_callback(void*) {
  --g_threads.critical_depth;
  g_threads.critical_section.unlock();
}

int interlocked_test_and_set(GuardWord* word) { return word->exchange(1) == 0 ? 1 : 0; }

void arm_timer(std::int64_t delay_ms) {
  std::lock_guard<std::mutex> guard(g_threads.timer_mutex);
  g_threads.timer_deadline = Clock::now() + std::chrono::milliseconds(delay_ms);
  g_threads.timer_armed = true;
  g_threads.timer_cv.notify_all();
}

void adxm_vsync_timer() {
  std::uint64_t now = plat::now_ns();
  std::int64_t delay = adxm_next_grid_delay(&g_threads.k, g_threads.base, g_threads.frequency, now);
  if (g_threads.timer_stop.exchange(false)) return;
  arm_timer(delay);
  g_threads.tick.pulse();
}

void timer_thread_main() {
  std::unique_lock<std::mutex> guard(g_threads.timer_mutex);
  for (;;) {
    g_threads.timer_cv.wait(guard, [] { return g_threads.timer_shutdown || g_threads.timer_armed; });
    if (g_threads.timer_shutdown) return;
    if (g_threads.timer_cv.wait_until(guard, g_threads.timer_deadline,
                                      [] { return g_threads.timer_shutdown; }))
      return;
    g_threads.timer_armed = false;
    guard.unlock();
    adxm_vsync_timer();
    guard.lock();
  }
}

void mark_exited(ManagedThread& t) {
  std::lock_guard<std::mutex> guard(t.exit_mutex);
  t.exited = true;
  t.exit_cv.notify_all();
}

void adxm_vsync_thrd() {
  ManagedThread& self = g_threads.threads[kThreadTick];
  while (!self.quit) {
    g_threads.tick.wait([&] { return self.quit.load(); });
    if (self.quit) break;
    ++g_threads.tick_count;
    {
      MiddlewareLock lock;
      svm_exec_servers(kServerTypeTick);
    }
    g_threads.idle_resume.pulse();
  }
  mark_exited(self);
}

void adxm_fs_thrd() {
  ManagedThread& self = g_threads.threads[kThreadFileServer];
  while (!self.quit) {
    g_threads.tick.wait([&] { return self.quit.load(); });
    if (self.quit) break;
    svm_exec_servers(kServerTypeFileSystem);
  }
  mark_exited(self);
}

void adxm_mwidle_thrd() {
  ManagedThread& self = g_threads.threads[kThreadIdle];
  while (!self.quit) {
    ++g_threads.idle_runs;
    if (svm_exec_servers(kServerTypeIdle) != 0) continue;
    g_threads.idle_resume.wait([&] { return self.quit.load(); });
  }
  mark_exited(self);
}

int adxm_create_thrd() {
  static const char* const kFailures[3] = {
      "E02100911 : The error occurred within the CreateThread function.",
      "E02100912 : The error occurred within the CreateThread function.",
      "E02100913 : The error occurred within the CreateThread function.",
  };
  void (*const bodies[3])() = {adxm_vsync_thrd, adxm_fs_thrd, adxm_mwidle_thrd};
  int failures = 0;
  for (int i = 0; i < 3; ++i) {
    ManagedThread& t = g_threads.threads[i];
    t.quit = false;
    t.exited = false;
    try {
      t.thread = std::thread(bodies[i]);
    } catch (const std::system_error&) {
      svm_error(kFailures[i]);
      --failures;
    }
  }
  return failures;
}

int adxm_set_thrd_prio() {
  g_threads.threads[kThreadTick].priority = g_threads.priorities[2];
  g_threads.threads[kThreadFileServer].priority = g_threads.priorities[3];
  g_threads.threads[kThreadIdle].priority = g_threads.priorities[5];
  return 0;
}

int adxm_destroy_thrd() {
  static const char* const kTimeouts[3] = {
      "02100901: Timeout Error: adxm_destroy_thrd (vsync)",
      "02100902: Timeout Error: ADXWIN_DisableFsThrd",
      "02100903: Timeout Error: adxm_destroy_thrd (mwidle)",
  };
  int result = 0;
  for (int i = 0; i < 3; ++i) {
    ManagedThread& t = g_threads.threads[i];
    if (!t.thread.joinable()) continue;
    bool ended = false;
    for (int round = 0; round < kDestroyWaitRounds && !ended; ++round) {
      t.quit = true;
      t.priority = kPriorityHighest;
      g_threads.tick.pulse();
      g_threads.idle_resume.pulse();
      std::unique_lock<std::mutex> guard(t.exit_mutex);
      ended = t.exit_cv.wait_for(guard, std::chrono::milliseconds(kDestroyWaitMs), [&] { return t.exited.load(); });
    }
    if (ended) {
      t.thread.join();
    } else {
      svm_error(kTimeouts[i]);
      t.thread.detach();
      --result;
    }
    t.quit = false;
    t.exited = false;
  }
  return result;
}

void stop_timer_thread() {
  {
    std::lock_guard<std::mutex> guard(g_threads.timer_mutex);
    g_threads.timer_shutdown = true;
    g_threads.timer_cv.notify_all();
  }
  if (g_threads.timer_thread.joinable()) g_threads.timer_thread.join();
  g_threads.timer_shutdown = false;
  g_threads.timer_armed = false;
}

// The audio part's servers; its playback is not part of this build yet.
int adxt_exec_tsvr(void*) { return 0; }
int adxt_exec_main_thrd(void*) { return 0; }
int fssvr_entry(void*) {
  adxt_exec_fssvr();
  return 0;
}

}  // namespace

std::int64_t adxm_next_grid_delay(std::uint64_t* k, std::uint64_t base, std::uint64_t freq, std::uint64_t now) {
  for (;;) {
    ++*k;
    unsigned __int128 offset = static_cast<unsigned __int128>(*k) * freq * 100 / kTickRate;
    std::int64_t target = static_cast<std::int64_t>(base + static_cast<std::uint64_t>(offset));
    std::int64_t delay = (target - static_cast<std::int64_t>(now)) * 1000 / static_cast<std::int64_t>(freq);
    if (delay > 0) return delay;
  }
}

void adxm_init(const int* priorities) {
  if (g_threads.start_count > 0) {
    ++g_threads.start_count;
    return;
  }
  for (ManagedThread& t : g_threads.threads) {
    t.quit = false;
    t.exited = false;
  }
  g_threads.tick_count = 0;
  g_threads.critical_depth = 0;
  g_threads.frequency = kCounterFrequency;
  g_threads.base = plat::now_ns();
  g_threads.k = 0;
  g_threads.timer_stop = false;
  g_threads.timer_shutdown = false;
  g_threads.timer_thread = std::thread(timer_thread_main);
  arm_timer(1);
  SVM_Init();
  SVM_SetCbLock(lock_callback, nullptr);
  SVM_SetCbUnlock(unlock_callback, nullptr);
  SVM_SetCbTestAndSet(interlocked_test_and_set);
  for (int i = 0; i < kThreadPriorityWords; ++i)
    g_threads.priorities[i] = priorities ? priorities[i] : kDefaultPriorities[i];
  if (adxm_create_thrd() < 0 || adxm_set_thrd_prio() < 0) {
    adxm_destroy_thrd();
    g_threads.timer_stop = true;
    stop_timer_thread();
    SVM_Finish();
    return;
  }
  g_threads.start_count = 1;
}

void adxm_finish() {
  if (g_threads.start_count <= 0) return;
  if (--g_threads.start_count > 0) return;
  adxm_destroy_thrd();
  g_threads.timer_stop = true;
  stop_timer_thread();
  g_threads.tick.pulse();
  SVM_Finish();
}

int adxm_exec_main() {
  int mode = g_threads.exec_main_mode;
  if (mode == -1) mode = g_threads.start_count > 0 ? 2 : 1;
  if (mode == 1) {
    svm_exec_all();
  } else if (mode == 2) {
    svm_exec_servers(kServerTypeMain);
  } else if (mode == 3) {
    svm_exec_servers(kServerTypeIdle);
    svm_exec_servers(7);
  }
  return 0;
}

void adxm_set_exec_main_mode(int mode) { g_threads.exec_main_mode = mode; }
int adxm_started_count() { return g_threads.start_count; }
std::uint64_t adxm_tick_count() { return g_threads.tick_count; }
std::uint64_t adxm_idle_run_count() { return g_threads.idle_runs; }

void middleware_start() {
  if (g_middleware.start_count++ > 0) return;
  g_middleware.version = "\nADXT/PC Ver.9.40 Build:Jan 18 2005 13:49:20\n";
  MiddlewareLock lock;
  SJRBF_Init();
  SJMEM_Init();
  cvFsEntryErrFunc(nullptr, nullptr);
  adxstm_init();
  adxf_init();
  SVM_Init();
  g_middleware.slot_tick = 1;
  SVM_SetCbSvrId(kServerTypeTick, g_middleware.slot_tick, adxt_exec_tsvr, nullptr, "adxt_exec_tsvr");
  g_middleware.slot_fs = SVM_SetCbSvr(kServerTypeFileSystem, fssvr_entry, nullptr, "adxt_exec_fssvr");
  g_middleware.slot_main = SVM_SetCbSvr(kServerTypeMain, adxt_exec_main_thrd, nullptr, "adxt_exec_main_thrd");
}

void middleware_finish() {
  if (g_middleware.start_count <= 0) return;
  if (--g_middleware.start_count > 0) return;
  adxf_finish();
  adxstm_finish();
  MiddlewareLock lock;
  SVM_DelCbSvr(kServerTypeTick, g_middleware.slot_tick);
  if (g_middleware.slot_fs >= 0) SVM_DelCbSvr(kServerTypeFileSystem, g_middleware.slot_fs);
  if (g_middleware.slot_main >= 0) SVM_DelCbSvr(kServerTypeMain, g_middleware.slot_main);
  SVM_Finish();
  SJRBF_Finish();
  SJMEM_Finish();
  cvFsEntryErrFunc(nullptr, nullptr);
}

const char* middleware_version() { return g_middleware.version; }

int adxt_exec_fssvr() {
  int expected = 0;
  if (!g_fssvr_state.compare_exchange_strong(expected, 1)) return 0;
  g_fssvr_state = 3;
  cvfs_exec_servers();
  g_fssvr_state = 4;
  adxstm_exec_server();
  g_fssvr_state = 5;
  adxf_exec_server();
  g_fssvr_state = 6;
  adxstm_exec_server();
  g_fssvr_state = 7;
  cvfs_exec_servers();
  g_fssvr_state = 0;
  {
    std::lock_guard<std::mutex> guard(g_pass_mutex);
    ++g_pass_generation;
  }
  g_pass_cv.notify_all();
  return 1;
}

void adxt_wait_fssvr() {
  std::uint64_t seen;
  {
    std::lock_guard<std::mutex> guard(g_pass_mutex);
    seen = g_pass_generation;
  }
  if (adxt_exec_fssvr()) return;
  std::unique_lock<std::mutex> guard(g_pass_mutex);
  g_pass_cv.wait_for(guard, kPassWaitLimit, [&] { return g_pass_generation != seen; });
}

void adxt_wait_next_fssvr_pass() {
  if (adxm_started_count() == 0) return;
  std::unique_lock<std::mutex> guard(g_pass_mutex);
  std::uint64_t seen = g_pass_generation;
  g_pass_cv.wait_for(guard, kPassWaitLimit, [&] { return g_pass_generation != seen; });
}
