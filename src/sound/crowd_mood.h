// The crowd mood: one number 1..95 saying how the stands behave now (quiet,
// cheering one side, groaning at the other). Handlers of the crowd director
// set it from the match situation, the last play events and the ball; the
// stands animation turns it into the poses of the supporter groups, and
// replays record it per frame so that a replay shows the crowd as it was.
#pragma once

#include <cstdint>

#include "sound/sound_commands.h"

// Lifetime: the mood starts at 0 with the run and is set to 4 at every
// kick-off; the other fields live with the match.
struct CrowdMoodState {
  std::int32_t mood = 0;
  std::uint8_t last_replay_state = 0;
  std::int32_t mood_before_replay = 0;
  std::int32_t restart_flag = 0;
  std::uint8_t end_wait = 0;
  // Screen fade idle / fade-in done of the previous tick: [0] the match mood,
  // [1] the shoot-out mood.
  std::uint8_t fade_idle_before[2] = {};
  std::uint8_t fade_in_done_before[2] = {};
  // The 2D fade "idle and not faded out" of the previous replay tick.
  std::uint8_t replay_fade_before = 0;
};
extern CrowdMoodState g_crowd_mood;

void set_crowd_state(std::int32_t n);
std::int32_t crowd_state();
std::int32_t set_crowd_restart_flag(std::int32_t n);

// Handler steps registered by the crowd director.
void replay_watch_step(SoundEventNode* node);
void sequence_mood_first_step(SoundEventNode* node);
void match_mood_first_step(SoundEventNode* node);
// The recording step of every in-play tick (also run by the replay wait).
void replay_recording_step();
// The in-play rules for this tick as a value (0: unchanged); ends the
// handler through `node` where the rules say so.
std::int32_t in_play_mood_value(SoundEventNode* node);
void reset_crowd_mood();
