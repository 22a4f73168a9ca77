// The crowd director: the stadium crowd follows the match through a list of
// small handlers on the sound event record, run once per match frame.
//
// How it works. start_crowd_director clears the SoundEventState, chains its
// 46 nodes into the free list and registers, in a fixed order, the two
// continuous crowd beds (loops A and B), the crowd reactions, the chant
// handler and the mood handlers. Every tick first asks the gate (the tick
// handler: at start "loading finished", later the pause or replay waits of
// the mood code); a gate that answers 0 holds every handler back. Then each
// node runs: a delay counts down, a waiting node polls its wait condition,
// any other runs its step, and a step moves the handler on by storing its
// next step in the node, or ends it with the remove flag. Removed nodes go
// back to the free list at the end of the tick.
//
// The two beds are level machines: a level request (level, priority) is
// taken when the priority number is not above the lock of the running fade;
// the fade table gives the frames from one level to the next, and the fade
// stepper moves the bed's value towards the level's value one unit at a
// time, reporting each change to the level hook.
//
// Crowd sounds are named by their index 0..45 in the crowd sound table,
// filled at start from the sound-id table's set of the crowd level class.
#pragma once

#include <cstdint>

#include "sound/sound_commands.h"
#include "sound/sound_ids.h"

constexpr int kCrowdSounds = 46;
constexpr int kCrowdLoopLevels = 5;
constexpr int kCrowdLoopSlots = 6;
constexpr int kCrowdLockFree = 7;
// Crowd bytes of the sound event record.
constexpr int kCrowdByteSupporters0 = 0;
constexpr int kCrowdByteSupporters1 = 1;
constexpr int kCrowdByteLevelClass = 2;

// Handler tags given at registration (labels, never used for dispatch).
enum CrowdTag : std::uint16_t {
  kTagChants = 1,
  kTagLoopA = 2,
  kTagLoopB = 3,
  kTagReplayWatch = 32,
  kTagIdleEnd = 38,
  kTagSequenceMood = 43,
  kTagIdle = 44,
  kTagMatchMood = 45,
};

struct CrowdLoop;
using CrowdLoopSlot = void (*)(CrowdLoop& loop);

struct CrowdLoop {
  SoundId id = 0;
  std::int32_t levels[kCrowdLoopLevels] = {};
  std::int16_t countdown = 0;
  std::uint8_t current = 0;
  std::uint8_t lock = kCrowdLockFree;
  std::int32_t kind = 0;  // A 1, B 2
  float step = 0.0f;
  float accumulator = 0.0f;
  std::int32_t fade_slot = 0;
  std::int32_t attack_slot = 0;
  std::int32_t period_end_slot = 0;
  std::int32_t value = 0;
  std::int32_t reported = 0;
  std::int32_t slot_count = 0;
  CrowdLoopSlot slots[kCrowdLoopSlots] = {};
};

// Lifetime: cleared by start_crowd_director; the table and loops live until
// the next start.
struct CrowdDirectorState {
  std::uint8_t started = 0;
  SoundId sounds[kCrowdSounds] = {};
  CrowdLoop loops[2];
  // The last value the level hook received, per loop (the hook changes no
  // volume; it is kept for those who look).
  SoundId hooked_id[2] = {};
  std::int32_t hooked_value[2] = {};
};
extern CrowdDirectorState g_crowd_director;

void start_crowd_director();
// The director's tick, stop and init (the frame, stop and start callbacks of
// the sound event record).
void crowd_director_tick();
void crowd_director_stop();
void crowd_director_init();

SoundEventNode* register_sound_event_handler(void (*step)(SoundEventNode*), std::uint16_t tag, void* data);

void crowd_sound_play(int index);
void crowd_sound_stop(int index);
SoundId crowd_sound_id(int index);
// Another handler than `self` holds crowd sound `index` (the shared test).
bool crowd_sound_held_elsewhere(const SoundEventNode* self, int index);

// Supporters of team t present (crowd bytes 0 and 1).
bool crowd_supporters(int team);
void recompute_supporter_flags();

// Loop level requests: true when accepted.
bool crowd_loop_request(CrowdLoop& loop, int level, int priority);

// Frames of one second at the simulation rate of the view.
int crowd_seconds(int n);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_crowd_director_state();
