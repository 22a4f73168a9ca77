/*
 * Checks the requested memory cards a little each frame, through two step tables run by one
 * interpreter. save_command_frame first runs the top-level cycle, which arms the card check when
 * requests are queued, and then the armed script. The script asks about a card, reads the answer
 * on a later frame, loops to the next card and reports into the result area. It holds raw pointers
 * into the request vector of g_save_command, so that vector must not be resized while a check
 * runs.
 */
#include "shell/console/save_command.h"

#include <cstdio>

#include "shell/console/memory_card.h"

SaveCommandState g_save_command;

void reset_save_command() { g_save_command = SaveCommandState{}; }

namespace {

// A table whose steps keep jumping without a wait stops after this many steps
// in one frame and carries on next frame.
constexpr int kStepsPerFrame = 256;

// One interpreter for the scripts and the top-level cycle: the step index
// lives with the caller.
int run_steps(const SaveStep* table, int count, int* index, SaveCommandScript* script,
              std::uint32_t* frames) {
  int i = *index;
  for (int n = 0; n < kStepsPerFrame; ++n) {
    if (i < 0 || i >= count) {
      std::fprintf(stderr, "save command: step %d outside its table of %d\n", i, count);
      *index = 0;
      return kStepEnd;
    }
    script->running_step = table[i];
    int r = table[i](script);
    if (r == kStepWait || r == kStepEnd || r == kStepNextFrame) {
      *index = r == kStepNextFrame ? i + 1 : i;
      if (frames) ++*frames;
      return r == kStepEnd ? kStepEnd : kStepWait;
    }
    // Other results are signed jumps from the current step: check_ask at 1 returns 2 to reach
    // check_report at 3, and check_answer at 2 returns -1 to reach 1.
    i += r == kStepNextNow ? 1 : r;
  }
  *index = i;
  return kStepWait;
}

bool passes_filter(const SaveCommandScript* s, const CardRequest& r) {
  // A port filter of -1 accepts every card, and the slot filter is then ignored.
  return s->port_filter == -1 || (r.port == s->port_filter && r.slot == s->slot_filter);
}

void issue_info(SaveCommandScript* s) {
  // Zeroed before each query so that the previous card's values cannot be copied into this card's
  // request.
  s->info_type = 0;
  s->info_free = 0;
  s->info_formatted = 0;
  card_get_info(s->port, s->slot, &s->info_type, &s->info_free, &s->info_formatted);
}

int check_begin(SaveCommandScript* s) {
  s->request_index = 0;
  return kStepNextNow;
}

int check_ask(SaveCommandScript* s) {
  while (s->request_index < s->request_count &&
         !passes_filter(s, s->requests[s->request_index]))
    ++s->request_index;
  if (s->request_index >= s->request_count) return 2;
  const CardRequest& r = s->requests[s->request_index];
  s->port = r.port;
  s->slot = r.slot;
  s->retries = 0;
  issue_info(s);
  return kStepNextFrame;
}

int check_answer(SaveCommandScript* s) {
  int command = 0, result = 0;
  card_sync(0, &command, &result);
  // The answer to another command sends the script back to check_ask, which asks about the same
  // card because request_index has not moved.
  if (command != kCardCmdInfo) return -1;
  // Results of -10 or lower are asked again up to three times; the fourth in a row is classified
  // as an error.
  if (result <= -10 && s->retries < 3) {
    ++s->retries;
    issue_info(s);
    return kStepWait;
  }
  CardRequest& r = s->requests[s->request_index];
  r.card_type = static_cast<std::int16_t>(s->info_type);
  r.free_space = s->info_free;
  // card_type must be stored before this call, which reads it.
  classify_card_result(result, &r);
  ++s->request_index;
  return -1;
}

int check_report(SaveCommandScript* s) {
  SaveResultArea* area = s->result_area;
  if (s->port_filter == -1) {
    area->count = s->request_count;
    area->pointer = s->requests;
  } else {
    // count is 1 even when nothing matches; the null pointer tells the reader so.
    area->count = 1;
    area->pointer = nullptr;
    for (int i = 0; i < s->request_count; ++i)
      if (passes_filter(s, s->requests[i])) {
        area->pointer = &s->requests[i];
        break;
      }
  }
  area->done = 1;
  return kStepEnd;
}

constexpr SaveStep kCardCheckSteps[] = {check_begin, check_ask, check_answer, check_report};
constexpr int kCardCheckCount = 4;

int card_check_script(SaveCommandScript* s) { return run_script(kCardCheckSteps, kCardCheckCount, s); }

int top_start(SaveCommandScript* s) {
  SaveCommandState& st = g_save_command;
  if (st.requests.empty() || s->function) return kStepWait;
  st.result.done = 0;
  st.result.pointer = nullptr;
  st.result.flags = 0;
  s->result_area = &st.result;
  s->port_filter = st.port_filter;
  s->slot_filter = st.slot_filter;
  s->requests = st.requests.data();
  s->request_count = static_cast<int>(st.requests.size());
  s->steps = kCardCheckSteps;
  s->step_count = kCardCheckCount;
  s->step = 0;
  s->function = card_check_script;
  return kStepNextFrame;
}

int top_wait(SaveCommandScript*) {
  SaveResultArea& a = g_save_command.result;
  if (!a.done) return kStepWait;
  // The request list is the only block a check reports; it is owned by the
  // top-level record, so there is nothing else to free here.
  a.flags &= ~1u;
  return kStepNextNow;
}

// Repeat mode 1 jumps from step 2 back to step 0 in the same frame. Other nonzero modes do so from
// step 3, and mode 0 waits there.
int top_repeat_once(SaveCommandScript*) {
  return g_save_command.result.repeat_mode == 1 ? -2 : kStepNextNow;
}

int top_repeat(SaveCommandScript*) { return g_save_command.result.repeat_mode ? -3 : kStepWait; }

constexpr SaveStep kTopSteps[] = {top_start, top_wait, top_repeat_once, top_repeat};

}  // namespace

int run_script(const SaveStep* table, int count, SaveCommandScript* script) {
  return run_steps(table, count, &script->step, script, &script->frames_spent);
}

void run_save_command() {
  SaveCommandState& st = g_save_command;
  int r = run_steps(kTopSteps, 4, &st.step, &st.script, nullptr);
  if (r == kStepEnd) {
    int command = 0, result = 0;
    card_sync(0, &command, &result);
    st.requests.clear();
  }
}

int save_command_frame() {
  run_save_command();
  SaveCommandScript& s = g_save_command.script;
  if (!s.function) return 0;
  int r = s.function(&s);
  if (r == kStepEnd) s.function = nullptr;
  return r;
}

CardRequest* find_card_request(std::int32_t key) {
  if (key == -1 || g_save_command.requests.empty()) return nullptr;
  // The low half is the port and the high half the slot: key 0x00010002 means port 2, slot 1.
  auto port = static_cast<std::int16_t>(key & 0xffff);
  auto slot = static_cast<std::int16_t>((static_cast<std::uint32_t>(key) >> 16) & 0xffff);
  for (CardRequest& r : g_save_command.requests)
    if (r.port == port && r.slot == slot) return &r;
  return nullptr;
}

void classify_card_result(int result, CardRequest* request) {
  std::int8_t state = result == -2 ? 2 : result == -1 ? 1 : result == 0 ? 0 : -1;
  if (state == 0 && request->card_type == 0) return;
  // A good answer after an error counts as a change: state -1 with result 0 and a nonzero card
  // type becomes 1 and sets bit 1. The next such answer gives state 0 and leaves the flags alone.
  if (state == 0 && request->state == -1) state = 1;
  else if (state == 2 && request->state == 2) return;
  else if (state == 0) {
    request->state = 0;
    return;
  }
  request->state = state;
  request->flags |= state == -1 ? 1u : 2u;
}
