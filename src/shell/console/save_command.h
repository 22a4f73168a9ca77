// Save command engine: memory-card work written as tables of step functions
// that a small interpreter runs a little every frame, and the top-level
// request cycle that checks the requested cards.
#pragma once

#include <cstdint>
#include <vector>

// Step results.
inline constexpr int kStepWait = 0;
inline constexpr int kStepEnd = -128;
inline constexpr int kStepNextFrame = -127;
inline constexpr int kStepNextNow = -126;

struct CardRequest {
  std::int16_t port = 0;
  std::int16_t slot = 0;
  std::int16_t card_type = 0;
  std::int8_t state = 0;  // -1 error, 0 no change, 1 formatted, 2 unformatted
  std::int32_t free_space = 0;
  std::uint32_t flags = 0;  // bit 0 error seen, bit 1 card changed
};

// Where a check reports back.
struct SaveResultArea {
  std::uint32_t done = 0;
  std::int32_t count = 0;
  CardRequest* pointer = nullptr;
  std::uint32_t flags = 0;  // bit 0: pointer is a heap block to free
  std::int32_t repeat_mode = 0;
};

struct SaveCommandScript;
using SaveStep = int (*)(SaveCommandScript*);

struct SaveCommandScript {
  int (*function)(SaveCommandScript*) = nullptr;  // null when no script runs
  int step = 0;
  std::uint32_t frames_spent = 0;
  std::int16_t port = 0;
  std::int16_t slot = 0;
  int info_type = 0;
  int info_free = 0;
  int info_formatted = 0;
  const SaveStep* steps = nullptr;
  int step_count = 0;
  SaveStep running_step = nullptr;
  SaveResultArea* result_area = nullptr;
  std::int16_t port_filter = -1;
  std::int16_t slot_filter = -1;
  int request_count = 0;
  CardRequest* requests = nullptr;
  int request_index = 0;
  int retries = 0;
};

// The top-level record: the request list with its filters, the cycle's step
// index and the result area.
struct SaveCommandState {
  std::vector<CardRequest> requests;
  std::int16_t port_filter = -1;
  std::int16_t slot_filter = -1;
  int step = 0;
  SaveResultArea result;
  SaveCommandScript script;
};
// Lifetime: the whole run, from the first frame; reset_save_command (tests).
extern SaveCommandState g_save_command;
void reset_save_command();

// Runs the steps of a table from the script's step index with the result
// rules above; returns 0 for a wait, -128 for the end.
int run_script(const SaveStep* table, int count, SaveCommandScript* script);
int save_command_frame();
void run_save_command();
CardRequest* find_card_request(std::int32_t key);
void classify_card_result(int result, CardRequest* request);
