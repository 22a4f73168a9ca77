// Pad events: menus and screens register handlers instead of polling pads.
//
// An event is (controller, kind, event button): kinds 0 pressed, 1 repeat,
// 2 held, 3 released; event buttons 0..3 the directions up, down, right,
// left, 16..19 the diagonals, 5..14 the buttons. Each of the 640 events has
// its own handler list, newest first. Once a frame the pad-event object
// (stepped with the logic objects) turns the pad sets into at most one
// direction and one button event per controller and kind, applies the
// pending resumes, and walks each event's handlers: result 0 passes the
// event on, 2 removes the handler and passes it on, 3 removes it and stops,
// anything else stops. Suspension is immediate and counted; resumes are
// queued and applied on the next run, so the event that closes a screen
// does not reach the screen below in the same frame.
#pragma once

#include <cstdint>

#include "shell/console/game_objects.h"

constexpr int kPadEventCount = 640;
constexpr int kEventsPerController = 80;
constexpr int kEventButtonsPerKind = 20;

enum PadEventKind : int { kEventPressed = 0, kEventRepeat = 1, kEventHeld = 2, kEventReleased = 3 };

enum EventButton : int {
  kEventUp = 0, kEventDown = 1, kEventRight = 2, kEventLeft = 3,
  kEventFaceBottom = 5, kEventFaceTop = 6, kEventL1 = 7, kEventR1 = 8, kEventL2 = 9, kEventR2 = 10,
  kEventFaceLeft = 11, kEventFaceRight = 12, kEventSelect = 13, kEventStart = 14,
  kEventUpRight = 16, kEventUpLeft = 17, kEventDownRight = 18, kEventDownLeft = 19,
};

using PadEventDispatcher = int (*)(int event_index, std::uintptr_t user_value, int id);
using PadEventFn = int (*)(int controller, int event_button, int kind, int id);

struct PadEventHandler {
  std::int16_t id = 0;
  std::uint8_t suspend_count = 0;
  std::uint8_t resume_count = 0;
  int event_index = 0;
  std::uintptr_t user_value = 0;
  PadEventDispatcher dispatcher = nullptr;
  ListNode node;
  std::uint8_t resume_queued = 0;  // its id is on the pending-resume list
};

struct PadEventWork {
  std::uint8_t left_stick = 0;
  std::uint8_t single_event = 0;
  std::uint8_t right_stick = 0;
};

// Lifetime: set up once at start-up, kept for the whole run (reset by tests).
struct PadEventSystem {
  PadEventHandler handlers[kPadEventCount];
  ObjectList* free_list = nullptr;
  ObjectList* lists[kPadEventCount] = {};  // PadEventTable
  int pending[kPadEventCount] = {};
  int pending_count = 0;
  int resume_ids[kPadEventCount] = {};
  int resume_count = 0;
  GameObject* object = nullptr;
  PadEventWork* work = nullptr;
};

extern PadEventSystem g_pad_events;

void init_pad_event_handlers();
void mnPadEvInit();
int add_pad_event_handler(int controller, int event_button, int kind, PadEventFn fn);
int add_pad_event_dispatcher(int controller, int event_button, int kind, PadEventDispatcher dispatcher,
                             std::uintptr_t user_value);
void remove_pad_event_handler(int id);
void suspend_pad_events();
void resume_pad_events();
void remove_active_pad_event_handlers();
void enable_right_stick_events();
void disable_right_stick_events();
// The pad-event object's update (exposed for tests).
int pad_event_update(void* work);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_pad_event_system();
