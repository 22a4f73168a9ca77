// The middleware's thread manager (a 60.00 Hz tick on a fixed grid waking the
// timer-tick, file-server and idle threads), the start and finish of the
// middleware as a whole, and the file-system server that moves every file
// read forward.
#pragma once

#include <cstdint>

constexpr int kTickRate = 6000;  // hundredths of a hertz
constexpr int kThreadPriorityWords = 6;
constexpr int kDestroyWaitRounds = 30;
constexpr int kDestroyWaitMs = 1000;

// Server types and their owners.
constexpr int kServerTypeTick = 2;
constexpr int kServerTypeFileSystem = 4;
constexpr int kServerTypeMain = 5;
constexpr int kServerTypeIdle = 6;

// Thread priorities (recorded only: priorities and pinning are no-ops here).
enum ThreadPriority : int {
  kPriorityLowest = -2,
  kPriorityNormal = 0,
  kPriorityAboveNormal = 1,
  kPriorityHighest = 2,
  kPriorityTimeCritical = 15
};

void adxm_init(const int* priorities);
void adxm_finish();
int adxm_exec_main();
// The main thread's mode: -1 picks 2 when the thread manager is started,
// else 1.
void adxm_set_exec_main_mode(int mode);
int adxm_started_count();
std::uint64_t adxm_tick_count();
// Runs of the idle thread's loop.
std::uint64_t adxm_idle_run_count();

// Advances the tick counter k past every grid point already reached at
// `now` (grid T = base + k * freq * 100 / 6000) and returns the delay in
// milliseconds to the next one. Counter units are freq per second.
std::int64_t adxm_next_grid_delay(std::uint64_t* k, std::uint64_t base, std::uint64_t freq, std::uint64_t now);

void middleware_start();
void middleware_finish();
const char* middleware_version();

// One pass of the file-system server; 0 when a pass was already under way on
// another thread (nothing done), 1 when this call ran it.
int adxt_exec_fssvr();
// Runs a pass of the file-system server, or, when another thread is in one,
// waits until that pass has ended. The waiting loops of the file layers call
// this instead of spinning.
void adxt_wait_fssvr();
// Waits (up to a short limit) for the file-server thread's next pass; returns
// at once when the thread manager is not started.
void adxt_wait_next_fssvr_pass();
