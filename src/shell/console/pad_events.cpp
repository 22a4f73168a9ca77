/*
 * Turns the pad state of eight controllers into numbered events and passes each to the handlers
 * registered for it. An update first collects the events of all controllers, then applies queued
 * resumes, then dispatches, so what a handler does cannot change which events that pass raises.
 * Handlers come from a fixed pool and move between a free list and one list per event. Both
 * init_pad_event_handlers and mnPadEvInit have to run before a registration can succeed.
 */
#include "shell/console/pad_events.h"

#include "shell/console/pad_library.h"
#include "ui2d/ui2d.h"

PadEventSystem g_pad_events;

namespace {

constexpr std::uint32_t kDirections = PAD_UP | PAD_RIGHT | PAD_DOWN | PAD_LEFT;

struct ButtonEvent {
  std::uint32_t bit;
  int event_button;
};
// Priority order of the single button event.
constexpr ButtonEvent kButtonEvents[] = {
    {PAD_FACE_TOP, kEventFaceTop}, {PAD_FACE_BOTTOM, kEventFaceBottom}, {PAD_L1, kEventL1},
    {PAD_R1, kEventR1},            {PAD_L2, kEventL2},                  {PAD_R2, kEventR2},
    {PAD_FACE_LEFT, kEventFaceLeft}, {PAD_FACE_RIGHT, kEventFaceRight}, {PAD_SELECT, kEventSelect},
    {PAD_START, kEventStart}};

// A handler is in use when it is linked into a list other than the free list; a node in no list
// counts as unused.
bool registered(const PadEventHandler& h) { return h.node.list != nullptr && h.node.list != g_pad_events.free_list; }

// Ids start at 1, so 0 and the -1 of a failed registration are refused.
PadEventHandler* handler_of(int id) {
  if (id < 1 || id > kPadEventCount) return nullptr;
  return &g_pad_events.handlers[id - 1];
}

// Dispatcher behind add_pad_event_handler: the user value is the callback itself. It undoes the
// index built in add_pad_event_dispatcher, and the button step needs kEventsPerController to be a
// multiple of kEventButtonsPerKind.
int call_user_fn(int event_index, std::uintptr_t user_value, int id) {
  auto fn = reinterpret_cast<PadEventFn>(user_value);
  int controller = event_index / kEventsPerController;
  int kind = (event_index % kEventsPerController) / kEventButtonsPerKind;
  int button = event_index % kEventButtonsPerKind;
  return fn(controller, button, kind, id);
}

// Closes the gap in the queue and keeps its order. If a freed handler kept its entry, its next
// owner could add a second one, and the queue could fill before each handler had its place.
void cancel_resume(PadEventHandler& h) {
  PadEventSystem& s = g_pad_events;
  int kept = 0;
  for (int i = 0; i < s.resume_count; ++i)
    if (s.resume_ids[i] != h.id) s.resume_ids[kept++] = s.resume_ids[i];
  s.resume_count = kept;
  h.resume_queued = 0;
}

void apply_resumes() {
  PadEventSystem& s = g_pad_events;
  for (int i = 0; i < s.resume_count; ++i) {
    PadEventHandler* h = handler_of(s.resume_ids[i]);
    if (!h) continue;
    h->resume_queued = 0;
    if (!registered(*h)) continue;
    // Stops at 0: two suspends and three resumes give 0, where a plain subtraction would wrap to
    // 255.
    h->suspend_count = static_cast<std::uint8_t>(h->suspend_count > h->resume_count ? h->suspend_count - h->resume_count : 0);
    h->resume_count = 0;
  }
  s.resume_count = 0;
}

// The direction event of a set of pad bits, -1 when none.
int direction_event(std::uint32_t bits) {
  bool up = bits & PAD_UP, down = bits & PAD_DOWN, left = bits & PAD_LEFT, right = bits & PAD_RIGHT;
  // Opposite directions cancel the whole event, so up, down and right together raise nothing.
  if ((up && down) || (left && right)) return -1;
  if (up) return right ? kEventUpRight : left ? kEventUpLeft : kEventUp;
  if (down) return right ? kEventDownRight : left ? kEventDownLeft : kEventDown;
  if (right) return kEventRight;
  if (left) return kEventLeft;
  return -1;
}

std::uint32_t kind_bits(int c, int k) {
  switch (k) {
    case kEventPressed: return pad_pressed(c);
    case kEventRepeat: {
      std::uint32_t bits = pad_repeat(c);
      // A new press of anything but a direction silences the pad's direction repeats for this
      // pass. Stick repeats are merged later, in pad_event_update, and are not affected.
      if (pad_pressed(c) & ~kDirections) bits &= ~kDirections;
      return bits;
    }
    case kEventHeld: return pad_held(c);
    default: return pad_released(c);
  }
}

int input_bit(int c, int k, int b) {
  switch (k) {
    case kEventPressed: return pad_input_pressed_bit(c, b);
    case kEventRepeat: return pad_input_repeat_bit(c, b);
    case kEventHeld: return pad_input_held_bit(c, b);
    default: return pad_input_released_bit(c, b);
  }
}

// Stick direction bits (left, right, up, down from `first`) as pad bits.
std::uint32_t stick_bits(int c, int k, int first) {
  std::uint32_t bits = 0;
  if (input_bit(c, k, first)) bits |= PAD_LEFT;
  if (input_bit(c, k, first + 1)) bits |= PAD_RIGHT;
  if (input_bit(c, k, first + 2)) bits |= PAD_UP;
  if (input_bit(c, k, first + 3)) bits |= PAD_DOWN;
  return bits;
}

void queue_event(int index) {
  PadEventSystem& s = g_pad_events;
  // An event that no longer fits is dropped without notice.
  if (s.pending_count < kPadEventCount) s.pending[s.pending_count++] = index;
}

// The handler goes to the front of the free list, so its id is the next one handed out; a caller
// must not use an id after removal.
void remove_handler(PadEventHandler& h) {
  cancel_resume(h);
  unlink_list_node(&h.node);
  list_prepend(g_pad_events.free_list, &h.node);
}

int dispatch_event(int index) {
  ObjectList* list = g_pad_events.lists[index];
  // A dispatcher result of 0 keeps the handler and 2 removes it, both giving the walk 0; 3 removes
  // it and gives 1; other values keep it and give 1. Removal relinks the node in the middle of the
  // walk, which the walk has to allow for.
  return walk_object_list_with(list, [index](ListNode* node) {
    auto* h = static_cast<PadEventHandler*>(node->owner);
    if (h->suspend_count > 0) return 0;
    int result = h->dispatcher(index, h->user_value, h->id);
    if (result == 0) return 0;
    if (result == 2 || result == 3) remove_handler(*h);
    return result == 2 ? 0 : 1;
  });
}

}  // namespace

void init_pad_event_handlers() {
  PadEventSystem& s = g_pad_events;
  if (!s.free_list) s.free_list = alloc_list_head();
  for (int i = 0; i < kPadEventCount; ++i) {
    PadEventHandler& h = s.handlers[i];
    // Unlinking comes before the overwrite, or an event list that still held this node would point
    // at cleared links. Appending in order then makes id 1 the first one given out.
    unlink_list_node(&h.node);
    h = PadEventHandler{};
    h.id = static_cast<std::int16_t>(i + 1);
    init_list_node(&h.node, &h);
    list_append(s.free_list, &h.node);
  }
  s.resume_count = 0;
}

void mnPadEvInit() {
  PadEventSystem& s = g_pad_events;
  // Lists from an earlier call are kept, along with the handlers in them.
  for (ObjectList*& list : s.lists)
    if (!list) list = alloc_list_head();
  s.pending_count = 0;
  s.object = create_object(nullptr, pad_event_update, nullptr, sizeof(PadEventWork), 0, "mnPadEvInit");
  if (!s.object) return;
  add_logic_object(s.object);
  s.work = static_cast<PadEventWork*>(s.object->work);
  s.work->left_stick = 1;
  s.work->single_event = 1;
}

int add_pad_event_dispatcher(int controller, int event_button, int kind, PadEventDispatcher dispatcher,
                             std::uintptr_t user_value) {
  PadEventSystem& s = g_pad_events;
  if (!dispatcher || controller < 0 || controller > 7 || kind < 0 || kind > 3 || event_button < 0 ||
      event_button >= kEventButtonsPerKind)
    return -1;
  // Ordered by controller, then kind, then button; pad_event_update and call_user_fn rely on the
  // same order.
  int index = controller * kEventsPerController + kind * kEventButtonsPerKind + event_button;
  // Also refuses when all handlers are in use.
  if (!s.free_list || !s.free_list->first || !s.lists[index]) return -1;
  auto* h = static_cast<PadEventHandler*>(s.free_list->first->owner);
  h->suspend_count = 0;
  h->resume_count = 0;
  h->resume_queued = 0;
  h->event_index = index;
  h->user_value = user_value;
  h->dispatcher = dispatcher;
  list_prepend(s.lists[index], &h->node);
  return h->id;
}

int add_pad_event_handler(int controller, int event_button, int kind, PadEventFn fn) {
  if (!fn) return -1;
  return add_pad_event_dispatcher(controller, event_button, kind, call_user_fn, reinterpret_cast<std::uintptr_t>(fn));
}

void remove_pad_event_handler(int id) {
  PadEventHandler* h = handler_of(id);
  if (!h || !registered(*h)) return;
  remove_handler(*h);
}

// Suspends nest by counting. A handler registered afterwards starts at 0 and is not held back.
void suspend_pad_events() {
  for (PadEventHandler& h : g_pad_events.handlers)
    if (registered(h) && h.suspend_count < 0xFF) ++h.suspend_count;
}

// Only counts the resume; apply_resumes puts it into effect during an update, so a resume made
// inside a handler waits for the next one.
void resume_pad_events() {
  PadEventSystem& s = g_pad_events;
  for (PadEventHandler& h : s.handlers) {
    if (!registered(h)) continue;
    if (h.resume_count < 0xFF) ++h.resume_count;
    // One entry per handler carries all its resumes, so the list never
    // overflows and no resume is lost.
    if (!h.resume_queued && s.resume_count < kPadEventCount) {
      s.resume_ids[s.resume_count++] = h.id;
      h.resume_queued = 1;
    }
  }
}

// Removes handlers whose suspends are all matched by waiting resumes: counts of 0 and 0 qualify,
// while two suspends with one resume stay.
void remove_active_pad_event_handlers() {
  for (PadEventHandler& h : g_pad_events.handlers)
    if (registered(h) && h.resume_count >= h.suspend_count) remove_handler(h);
}

void enable_right_stick_events() {
  if (g_pad_events.work) g_pad_events.work->right_stick = 1;
}

void disable_right_stick_events() {
  if (g_pad_events.work) g_pad_events.work->right_stick = 0;
}

int pad_event_update(void* work_area) {
  PadEventSystem& s = g_pad_events;
  const auto* work = static_cast<const PadEventWork*>(work_area);
  for (int c = 0; c < 8; ++c) {
    for (int k = 0; k < 4; ++k) {
      std::uint32_t bits = kind_bits(c, k);
      // Stick and pad directions merge before the direction is chosen, so pad left with stick
      // right cancels out.
      if (work && work->left_stick) bits |= stick_bits(c, k, kLeftStickLeft);
      if (work && work->right_stick) bits |= stick_bits(c, k, kRightStickLeft);
      int base = c * kEventsPerController + k * kEventButtonsPerKind;
      int direction = direction_event(bits);
      // Ascending event-button order: plain directions, buttons, diagonals.
      if (direction >= 0 && direction < kEventFaceBottom) queue_event(base + direction);
      // One button event (the single-event flag never clears).
      for (const ButtonEvent& b : kButtonEvents)
        if (bits & b.bit) {
          // The first match in table order wins: with L1 and START both set, just the L1 event is
          // raised.
          queue_event(base + b.event_button);
          break;
        }
      if (direction >= kEventUpRight) queue_event(base + direction);
    }
  }
  // Runs before dispatch so that handlers resumed since the last update already receive this
  // pass's events.
  apply_resumes();
  for (int i = 0; i < s.pending_count; ++i) dispatch_event(s.pending[i]);
  s.pending_count = 0;
  return 0;
}

// Clears the list and object pointers too, so both init functions have to run again before
// handlers can be added.
void reset_pad_event_system() {
  g_pad_events = PadEventSystem{};
}
