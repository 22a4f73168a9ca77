/*
 * Drives the crowd audio: a start routine resets shared state and registers handlers in a linked
 * list, and a per-frame tick refreshes the view, asks the current gate and steps the handlers in
 * registration order. The two loops are built from small slot functions that replace themselves to
 * change state and meet in crowd_loop_request, where the lock settles competing requests. Sounds
 * played by index go through the id table that crowd_director_init fills, so it has to run before
 * them. Stopping empties the list and clears the started flag, without which a new start does
 * nothing.
 */
#include "sound/crowd_director.h"

#include <string>

#include "sound/crowd_chants.h"
#include "sound/crowd_mood.h"
#include "sound/crowd_reactions.h"
#include "sound/crowd_view.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"

CrowdDirectorState g_crowd_director;

namespace {

constexpr SoundId kStopHeldSounds = 0x82000117;
constexpr SoundId kChantChannelStop = 0x96008d2f;
constexpr int kChantStopFade = 60;
constexpr int kTopModeAttract = 13;
constexpr int kPlayModeEdited = 10;
constexpr int kReplayKindSilent = 7;

// The crowd sound names by index; an empty name holds id 0.
constexpr const char* kCrowdSoundNames[kCrowdSounds] = {
    "NORM_01",   "",          "",            "ENTER",       "START",       "BOO_01",      "BOO_02",
    "BOO_03",    "GOOD_01",   "GOOD_02",     "GOOD_03",     "OH_01",       "OH_02",       "OH_03",
    "OH_CLAP_01", "OH_CLAP_02", "OH_CLAP_04", "GOAL_PK_01", "BOO_FUE",     "FOUL_01_PA1", "FOUL_01_PA2",
    "FOUL_02_PA1", "FOUL_02_PA2", "OH_BOO_01", "OH_BOO_02",  "OH_BOO_03",   "CLAP_01",     "EXBOO_01",
    "OH_CLAP_03", "GOAL_01",   "GOAL_02",     "GOAL_03",     "ANA_01",      "CLAP_02",     "END_01",
    "END_02",    "MORI_01",   "MORI_02",     "MORI_03",     "MORI_04",     "MORI_05",     "CTL_MORI_PLUS",
    "CLAP_04",   "",          "MORI_UP",     "CTL_MORI_PLUS_A"};
// The crowd sound set of each level class.
constexpr const char* kCrowdSetOfClass[4] = {"CZ", "CS", "CM", "CL"};

// Loop A and B of each class.
constexpr SoundId kLoopAIds[4] = {0x8c1980d0, 0x8e15809e, 0x8e11806c, 0x8e09803a};
constexpr SoundId kLoopBIds[4] = {0x8c1a00d1, 0x8e16009f, 0x8e12006d, 0x8e0a003b};
constexpr std::int32_t kLoopALevels[kCrowdLoopLevels] = {0, 5, 30, 80, 100};
// Levels 0 and 1 are both 0 here, so a return to level 1 takes loop B down to 0 while loop A keeps
// 5.
constexpr std::int32_t kLoopBLevels[kCrowdLoopLevels] = {0, 0, 30, 50, 70};

// Frames of a fade from one level (row) to another (column).
constexpr int kFadeFrames[kCrowdLoopLevels][kCrowdLoopLevels] = {
    {0, 3, 30, 40, 60}, {60, 0, 120, 90, 60}, {60, 240, 0, 150, 120}, {60, 420, 360, 0, 120}, {60, 480, 360, 120, 0}};

constexpr int kGoalHoldFrames = 180;
constexpr float kAttackAdvance = 3840.0f;
constexpr float kPossessorAdvance = 6732.5f;
constexpr int kSituationGoal = 7;
constexpr int kSituationGoalOther = 23;

CrowdMatchView& view() { return crowd_view(); }

// ---- loops ----

void level_hook(const CrowdLoop& loop, std::int32_t value) {
  int i = loop.kind == 1 ? 0 : 1;
  g_crowd_director.hooked_id[i] = loop.id;
  g_crowd_director.hooked_value[i] = value;
}

// The ball's advance past the half-way line for the toucher's side.
bool toucher_advance(float* advance) {
  const CrowdMatchView& v = view();
  if (v.toucher == kCrowdNoPlayer || v.toucher == 0) return false;
  *advance = crowd_side_signed(crowd_side_of(v, v.toucher), v.ball_x);
  return true;
}

// Runs once per frame during a fade. Fractions gather in accumulator, and passing 1 moves the
// value by one unit and drops the remainder. A step of 0.5 therefore moves it every third frame
// (0.5, 1.0, 1.5), and a step above 1 still moves it by only one per frame.
void fade_stepper(CrowdLoop& loop) {
  std::int32_t target = loop.levels[loop.current];
  loop.accumulator += loop.step;
  // Looking one step ahead ends the fade on exactly the target. A step of 0, as from level 0 to 1
  // in loop B, ends through the second half.
  if ((loop.step > 0.0f && static_cast<float>(loop.value) + loop.step >= static_cast<float>(target)) ||
      (loop.step <= 0.0f && static_cast<float>(loop.value) + loop.step <= static_cast<float>(target))) {
    loop.value = target;
    loop.accumulator = 0.0f;
    loop.lock = kCrowdLockFree;
    loop.slots[loop.fade_slot] = nullptr;
    return;
  }
  if (loop.accumulator > 1.0f) {
    loop.value += 1;
    loop.accumulator = 0.0f;
  } else if (loop.accumulator < -1.0f) {
    loop.value -= 1;
    loop.accumulator = 0.0f;
  }
  if (loop.value != loop.reported) {
    level_hook(loop, loop.value);
    loop.reported = loop.value;
  }
}

void supporter_attack(CrowdLoop& loop);
void other_attack(CrowdLoop& loop);

// Retries each frame: the attack slot returns to its start function only when the request is
// accepted, and priority 2 is refused while a fade with lock 0 or 1 runs.
void attack_over(CrowdLoop& loop) {
  float advance = 0.0f;
  if (toucher_advance(&advance) && advance <= kAttackAdvance && crowd_loop_request(loop, 1, 2))
    loop.slots[loop.attack_slot] = loop.kind == 1 ? supporter_attack : other_attack;
}

// Second stage of the attack cycle, measured on the possessor's position instead of the ball's. It
// does not ask again whether that team has supporters.
void attack_watch(CrowdLoop& loop) {
  const CrowdMatchView& v = view();
  if (v.possessor == kCrowdNoPlayer || v.possessor == 0 || v.possessor >= kCrowdViewPlayers) return;
  const CrowdPlayerView& p = v.players[v.possessor];
  if (crowd_side_signed(p.side & 1, p.x) > kPossessorAdvance) {
    crowd_loop_request(loop, 3, 0);
    loop.slots[loop.attack_slot] = attack_over;
  }
}

// Loop A passes true and loop B false, so in this stage a touch moves A on for a supported team
// and B for an unsupported one.
void attack_start(CrowdLoop& loop, bool supporters) {
  const CrowdMatchView& v = view();
  float advance = 0.0f;
  if (!toucher_advance(&advance)) return;
  if (crowd_supporters(crowd_team_of(v, v.toucher)) != supporters) return;
  if (advance >= kAttackAdvance) loop.slots[loop.attack_slot] = attack_watch;
}
void supporter_attack(CrowdLoop& loop) { attack_start(loop, true); }
void other_attack(CrowdLoop& loop) { attack_start(loop, false); }

void goal_watch(CrowdLoop& loop);
// Entered with countdown at 180 and decremented before the test, so the return to level 1 is
// requested on the 180th call.
void goal_fade(CrowdLoop& loop) {
  if (--loop.countdown <= 0) {
    crowd_loop_request(loop, 1, 1);
    loop.slots[0] = goal_watch;
  }
}
void goal_held(CrowdLoop& loop) {
  if (!view().clock_running) return;
  loop.countdown = kGoalHoldFrames;
  crowd_loop_request(loop, 3, 1);
  loop.slots[0] = goal_fade;
}
void goal_over(CrowdLoop& loop) {
  if (!view().clock_running) return;
  crowd_loop_request(loop, 1, 1);
  loop.slots[0] = goal_watch;
}
// The steps of this cycle ignore the request's result: a refused request changes no level, yet the
// slot still moves on.
void goal_watch(CrowdLoop& loop) {
  int s1 = view().s1;
  if (s1 != kSituationGoal && s1 != kSituationGoalOther) return;
  crowd_loop_request(loop, 2, 1);
  loop.slots[0] = s1 == kSituationGoal ? goal_held : goal_over;
}

void clock_started(CrowdLoop& loop);
// Installed while the clock runs, waiting for it to stop. Alternating with clock_started gives one
// request per stop instead of one per frame.
void clock_stopped(CrowdLoop& loop) {
  if (view().clock_running) return;
  crowd_loop_request(loop, 1, 0);
  loop.slots[2] = clock_started;
}
void clock_started(CrowdLoop& loop) {
  if (view().clock_running) loop.slots[2] = clock_stopped;
}

void period_end(CrowdLoop& loop);
void period_restart(CrowdLoop& loop) {
  if (!view().pause_allowed) return;
  crowd_loop_request(loop, 1, 0);
  loop.slots[loop.period_end_slot] = period_end;
}
// Priority 0 passes any lock, so this fade replaces one begun by the goal or attack slots.
void period_end(CrowdLoop& loop) {
  if (view().match_end_kind == 0) return;
  crowd_loop_request(loop, 0, 0);
  loop.slots[loop.period_end_slot] = period_restart;
}

// Slot order matters within a frame: a request from a slot below the fade slot is stepped in the
// same frame, while period_end sits above it in both loops, so its fade begins on the next frame.
void loop_run_slots(SoundEventNode* node) {
  CrowdLoop& loop = *static_cast<CrowdLoop*>(node->data);
  for (int i = 0; i < loop.slot_count; ++i)
    if (loop.slots[i]) loop.slots[i](loop);
}

// First step of both loop nodes, told apart by tag. Clearing the record starts the loop at level
// 0, and it rises only when a slot function asks.
void loop_start(SoundEventNode* node) {
  CrowdLoop& loop = *static_cast<CrowdLoop*>(node->data);
  int level_class = sound_event_byte(kCrowdByteLevelClass) & 3;
  bool a = node->tag == kTagLoopA;
  loop = CrowdLoop{};
  loop.id = a ? kLoopAIds[level_class] : kLoopBIds[level_class];
  for (int i = 0; i < kCrowdLoopLevels; ++i) loop.levels[i] = a ? kLoopALevels[i] : kLoopBLevels[i];
  loop.kind = a ? 1 : 2;
  if (a) {
    loop.fade_slot = 4;
    loop.attack_slot = 1;
    loop.period_end_slot = 5;
    loop.slot_count = 6;
    loop.slots[0] = goal_watch;
    loop.slots[1] = supporter_attack;
    loop.slots[2] = clock_started;
    loop.slots[5] = period_end;
  } else {
    loop.fade_slot = 1;
    loop.attack_slot = 0;
    loop.period_end_slot = 2;
    loop.slot_count = 3;
    loop.slots[0] = other_attack;
    loop.slots[2] = period_end;
  }
  crowd_sound_port().call(loop.id);
  level_hook(loop, loop.value);
  node->step = loop_run_slots;
}

// ---- gate and small handlers ----

int loading_finished_gate() { return view().loading_finished ? 1 : 0; }

void idle_step(SoundEventNode*) {}

}  // namespace

int crowd_seconds(int n) { return n * (view().fps > 0 ? view().fps : 60); }

// A lower priority number is stronger: during a priority 1 fade, 0 and 1 are accepted and 2 is
// refused. Asking for the level already set succeeds but leaves the running fade and its lock
// alone. The lock lasts until fade_stepper reaches the target.
bool crowd_loop_request(CrowdLoop& loop, int level, int priority) {
  if (level < 0 || level >= kCrowdLoopLevels) return false;
  if (level == loop.current) return true;
  if (priority > loop.lock) return false;
  int frames = kFadeFrames[loop.current][level];
  if (frames != 0) {
    // The slope comes from the two nominal levels, not from the value reached so far. Loop A from
    // level 1 to 3 gets (80 - 5) / 90, about 0.83 per frame.
    loop.step = static_cast<float>(loop.levels[level] - loop.levels[loop.current]) / static_cast<float>(frames);
    loop.accumulator = 0.0f;
  }
  loop.current = static_cast<std::uint8_t>(level);
  loop.lock = static_cast<std::uint8_t>(priority);
  loop.slots[loop.fade_slot] = fade_stepper;
  return true;
}

// Appends at the tail, so registration order is run order. Returns null, with nothing registered,
// when the free list is empty.
SoundEventNode* register_sound_event_handler(void (*step)(SoundEventNode*), std::uint16_t tag, void* data) {
  SoundEventState& s = sound_state();
  if (!s.free_nodes) return nullptr;
  SoundEventNode* node = s.free_sentinel.next;
  if (!node || node == &s.free_sentinel) return nullptr;
  // The free list is linked through next alone, so the node must be unlinked before it is wiped
  // below.
  s.free_sentinel.next = node->next;
  SoundEventNode* tail = s.handler_sentinel.previous;
  *node = SoundEventNode{};
  node->step = step;
  node->tag = tag;
  node->data = data;
  node->previous = tail;
  node->next = &s.handler_sentinel;
  tail->next = node;
  s.handler_sentinel.previous = node;
  return node;
}

SoundId crowd_sound_id(int index) {
  return index >= 0 && index < kCrowdSounds ? g_crowd_director.sounds[index] : 0;
}

// Does nothing during a replay of kind 7, with sound disabled, or for an index without an id.
// crowd_sound_stop lacks the enabled test, so stops still go out when sound is disabled.
void crowd_sound_play(int index) {
  const CrowdMatchView& v = view();
  if (v.replay_playing && v.replay_kind == kReplayKindSilent) return;
  if (!sound_state().enabled) return;
  SoundId id = crowd_sound_id(index);
  if (id) crowd_sound_port().call(id);
}

void crowd_sound_stop(int index) {
  const CrowdMatchView& v = view();
  if (v.replay_playing && v.replay_kind == kReplayKindSilent) return;
  SoundId id = crowd_sound_id(index);
  if (id) crowd_sound_port().stop(id);
}

bool crowd_sound_held_elsewhere(const SoundEventNode* self, int index) {
  const SoundEventState& s = sound_state();
  for (const SoundEventNode* n = s.handler_sentinel.next; n && n != &s.handler_sentinel; n = n->next)
    if (n != self && reaction_holds_sound(n, index)) return true;
  return false;
}

bool crowd_supporters(int team) { return sound_event_byte(team & 1) != 0; }

// Both teams count as supported except in mode 1, which clears team 1, and mode 3, which uses the
// table: index 2 gives 0 and 1. Values above 3 are read as 0.
void recompute_supporter_flags() {
  const CrowdMatchView& v = view();
  int m = v.supporter_mode > 3 ? 0 : v.supporter_mode;
  int k = v.supporter_index > 3 ? 0 : v.supporter_index;
  std::uint8_t s0 = 1, s1 = 1;
  if (m == 1) {
    s1 = 0;
  } else if (m == 3) {
    static constexpr std::uint8_t kByIndex[4][2] = {{1, 1}, {1, 0}, {0, 1}, {1, 1}};
    s0 = kByIndex[k][0];
    s1 = kByIndex[k][1];
  }
  sound_state().bytes[kCrowdByteSupporters0] = s0;
  sound_state().bytes[kCrowdByteSupporters1] = s1;
}

// The level class must be 0 to 3, as it indexes the set names. Index 5 in class 1 looks up
// SD_CS_BOO_01; the first matching row wins, and a name without a row keeps id 0.
void crowd_director_init() {
  SoundEventState& s = sound_state();
  int level_class = crowd_level_class();
  s.bytes[kCrowdByteLevelClass] = static_cast<std::uint8_t>(level_class);
  s.enabled = view().play_mode != kPlayModeEdited ? 1 : 0;
  const std::string prefix = std::string("SD_") + kCrowdSetOfClass[level_class] + "_";
  for (int i = 0; i < kCrowdSounds; ++i) {
    g_crowd_director.sounds[i] = 0;
    if (!kCrowdSoundNames[i][0]) continue;
    const std::string name = prefix + kCrowdSoundNames[i];
    for (const SoundIdRow& row : sound_id_table())
      if (row.name == name) {
        g_crowd_director.sounds[i] = row.id;
        break;
      }
  }
  recompute_supporter_flags();
}

// The view is refreshed before the callbacks are handed over because crowd_director_init reads it,
// and the event state is reset before registration starts taking nodes from its free list.
void start_crowd_director() {
  if (g_crowd_director.started) return;
  g_crowd_director = CrowdDirectorState{};
  g_crowd_director.started = 1;
  refresh_crowd_view();
  reset_sound_event_state();
  SoundEventCallbacks callbacks;
  callbacks.start = crowd_director_init;
  callbacks.frame = crowd_director_tick;
  callbacks.stop = crowd_director_stop;
  start_sound_event_state(callbacks);

  register_sound_event_handler(loop_start, kTagLoopA, &g_crowd_director.loops[0]);
  register_sound_event_handler(loop_start, kTagLoopB, &g_crowd_director.loops[1]);
  if (view().top_mode == kTopModeAttract) {
    register_sound_event_handler(idle_step, kTagIdleEnd, nullptr);
  } else {
    register_crowd_reactions();
  }
  if (sound_event_byte(kCrowdByteLevelClass) != 0) register_chant_handler();
  register_sound_event_handler(replay_watch_step, kTagReplayWatch, nullptr);
  register_sound_event_handler(sequence_mood_first_step, kTagSequenceMood, nullptr);
  register_sound_event_handler(idle_step, kTagIdle, nullptr);
  register_sound_event_handler(match_mood_first_step, kTagMatchMood, nullptr);
  set_sound_event_tick(loading_finished_gate);
}

// The view is refreshed even while a gate holds. A gate that answers non-zero is dropped and the
// handlers run in that same tick; one installed by a handler is first asked on the next tick.
void crowd_director_tick() {
  SoundEventState& s = sound_state();
  refresh_crowd_view();
  if (s.tick_handler_set) {
    if (s.tick_handler && s.tick_handler() == 0) return;
    s.tick_handler_set = 0;
  }
  SoundEventNode* sentinel = &s.handler_sentinel;
  for (SoundEventNode* n = sentinel->next; n && n != sentinel; n = n->next) {
    // A delay of 3 skips three ticks and the step runs on the fourth. A wait that comes true only
    // clears the flag, so its step follows one tick later.
    if (n->delay > 0) {
      n->delay -= 1;
    } else if (!n->waiting) {
      if (n->step) n->step(n);
    } else if (n->wait && n->wait(n)) {
      n->waiting = 0;
      n->wait = nullptr;
    }
  }
  // Removal has its own pass so that a step can mark its node without cutting the walk above. next
  // is saved because the link is reused for the free list.
  for (SoundEventNode* n = sentinel->next; n && n != sentinel;) {
    SoundEventNode* next = n->next;
    if (n->remove) {
      n->previous->next = n->next;
      n->next->previous = n->previous;
      n->remove = 0;
      n->previous = nullptr;
      n->next = s.free_sentinel.next;
      s.free_sentinel.next = n;
    }
    n = next;
  }
}

// Reads the loop ids from g_crowd_director, so it must run before that state is cleared. Nodes go
// back with old contents, which registration wipes.
void crowd_director_stop() {
  CrowdSoundPort& port = crowd_sound_port();
  port.call(kStopHeldSounds);
  port.stop(g_crowd_director.loops[0].id);
  port.stop(g_crowd_director.loops[1].id);
  set_crowd_restart_flag(0);
  set_crowd_state(1);
  if (port.slot_busy(kChantChannel)) port.stop_in_slot(kChantChannelStop, kChantStopFade);
  SoundEventState& s = sound_state();
  SoundEventNode* sentinel = &s.handler_sentinel;
  for (SoundEventNode* n = sentinel->next; n && n != sentinel;) {
    SoundEventNode* next = n->next;
    n->previous = nullptr;
    n->next = s.free_sentinel.next;
    s.free_sentinel.next = n;
    n = next;
  }
  sentinel->next = sentinel->previous = sentinel;
  g_crowd_director.started = 0;
}

void reset_crowd_director_state() {
  g_crowd_director = CrowdDirectorState{};
}
