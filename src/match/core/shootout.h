// Penalty shoot-out (match situation 8). The players gather away from the
// goal, the two teams kick alternately at the goal at the -x end, each kick
// is watched until it is a goal or a miss, and the shoot-out ends as soon as
// the result can no longer change. situation_8_update runs once per logic
// frame and steps on level 2 of the game-state stack:
//   0 set-up, 1 scene (opening and match-point scenes), 2 interlude,
//   3 next kicker, 4 after the cut-scene, 5 kick, 6 result, 7 end.
// Per kick the steps run 3 -> (4) -> 5 -> 6 and back to 3, or through 1 for
// a match-point scene.
#pragma once

#include <cstdint>

constexpr std::uint8_t kKickResultUnknown = 255;
constexpr std::uint8_t kKickMissed = 0;
constexpr std::uint8_t kKickScored = 1;

// The shoot-out block of the match state record (MatchStateRecord::shootout,
// reached as g_shootout). Lifetime: per shoot-out;
// reset at set-up (step 0) and by reset_shootout_state.
struct ShootoutState {
  std::uint8_t sub_step = 0;
  std::uint8_t scene_step = 0;
  std::uint8_t opening_flag = 0;
  std::uint8_t kicked_once = 0;
  std::uint8_t end_scene_done = 0;
  std::uint8_t kick_taken = 0;
  std::uint8_t keeper_flags[3] = {};
  std::uint8_t leader[2] = {};
  std::uint8_t skip_request = 0;
  std::uint8_t scene_counters[2] = {};
  std::uint8_t kicker_rotation[2] = {};
  // Wide enough that it never wraps, however long sudden death lasts.
  std::uint32_t kick_index = 0;
  std::uint8_t kicker_count = 0;
  std::uint8_t kick_result = kKickResultUnknown;
  std::uint8_t scene_before_kick = 0;
  std::uint8_t scene_done = 0;
  std::uint8_t kicker_id = 0;
  std::uint8_t keeper_id = 0;
  std::int16_t random_sign = 1;
  std::uint8_t scene_bytes[2] = {};
  // Frames the struck ball has been watched.
  std::uint32_t watch_counter = 0;
  // Frames spent waiting on the current load; a load that never reports
  // ready is given up after a bound and the scene goes on without it.
  std::uint16_t load_wait_frames = 0;
  bool operator==(const ShootoutState&) const = default;
};
extern ShootoutState& g_shootout;
void reset_shootout_state();

void situation_8_update();
// Over after the kick at the current kick index: a goals of the team
// kicking at even indices, b of the other.
bool shootout_decided(std::int32_t a, std::int32_t b);
bool shootout_decided_at(std::uint32_t kick_index, std::int32_t a, std::int32_t b);
void check_shootout_kick_result();
void request_shootout_skip(std::uint8_t value);
void reset_shootout_positions();
void line_up_shootout_players();

void shootout_step_setup();
void shootout_step_scene();
void shootout_step_interlude();
void shootout_step_next_kicker();
void shootout_step_after_scene();
void shootout_step_kick();
void shootout_step_result();
void shootout_step_end();
