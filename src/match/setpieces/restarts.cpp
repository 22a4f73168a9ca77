/*
 * Turns the current situation (level 1 of the match frame's stack) and the recorded restart point
 * into the taker's spot and the motion set he needs. restart_position hands the work to the spot
 * helpers, while restart_motion_key compares restart_taker_motion_set's answer with the key of the
 * extra motion bank. The later functions keep g_restart_wait: restart_wait_reset starts a stoppage
 * at 128 with no frames, restart_wait_count adds to them and restart_wait_over tests the sum.
 */
#include "match/core/match_output.h"
#include "match/setpieces/restarts.h"

#include <cstdlib>

#include "graphics/characters/match_models.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "core/fade.h"


namespace {
constexpr float kThrowInMaxX = 13337.0f;
constexpr float kThrowInZ = 9049.0f;
constexpr float kCornerX = 13433.0f;
constexpr float kCornerZ = 8665.0f;
constexpr float kGoalKickTakerX = 12217.0f;
constexpr float kGoalKickTakerZ = 2088.0f;
constexpr std::uint16_t kNoMotionSet = 0xffff;
constexpr std::uint8_t kPreparing = 128;
// With run kind 0 the highlights are not shown from situation 13.
constexpr std::uint8_t kSituationNoHighlights = 13;

// Zero counts as positive, so the result is never 0 and a spot built from it can't fall on the
// centre line.
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Recovery frames for injury classes 0, 1, 2 by match-length setting.
constexpr std::int32_t kReturnDelay[7][3] = {
    {2, 5, 7}, {5, 10, 15}, {7, 15, 22}, {10, 20, 30}, {22, 25, 32}, {15, 30, 45}, {5, 10, 15},
};
}  // namespace

bool situation_is_set_piece() {
  const std::uint8_t s = g_match_frame.stack.level[1];
  return s == kSituationFreeKick || s == kSituationThrowIn || s == kSituationCorner || s == kSituationGoalKick;
}

void situation_14_update() {
  if (g_match_settings.play_mode == kPlayModeDrills) return;
  const std::uint32_t run = match_run_kind();
  // Run kind 2 passes in every situation, run kind 0 in all but 13; other run kinds leave the game
  // state as it is.
  if (!((run == 0 && g_match_frame.stack.level[1] != kSituationNoHighlights) || run == 2)) return;
  // The highlights programme runs its own steps and hands the match on;
  // without one the match goes straight on to the period end's hand-over.
  if (match_output().highlight_step(g_match_frame.stack.level[2])) return;
  set_game_state(1, kSituationPeriodEnd);
  set_game_state(2, 2);
}
void ball_out_of_play_step() { note_neighbour_call("ball_out_of_play_step"); }

// x follows the restart point up to the limit, but z takes only its sign: (14000, -3000) gives
// (13337, -9049).
void throw_in_spot(float& x, float& z) {
  const float sx = g_match_flow.restart_x;
  x = sx > kThrowInMaxX ? kThrowInMaxX : (sx < -kThrowInMaxX ? -kThrowInMaxX : sx);
  z = sign_of(g_match_flow.restart_z) * kThrowInZ;
}

void goal_kick_taker_spot(float& x, float& z) {
  x = sign_of(g_match_flow.restart_x) * kGoalKickTakerX;
  z = sign_of(g_match_flow.restart_z) * kGoalKickTakerZ;
}

// The offset is added without mirroring, so the table itself carries its direction. For side 0 and
// foot 0, a corner at positive X and negative Z gives (13433, -8665 + 208) = (13433, -8457).
void corner_taker_spot(float& x, float& z, std::uint8_t id) {
  const float X = sign_of(g_match_flow.restart_x) * kCornerX;
  const float Z = sign_of(g_match_flow.restart_z) * kCornerZ;
  const MatchPlayer& p = player_by_id(id);
  const int foot = squad_player_of(p).foot & 1;
  const bool negative = Z < 0.0f;
  // By side and foot: the offsets for a corner at negative Z and at positive Z.
  static constexpr float kOffsets[2][2][2][2] = {
      {{{0.0f, 208.0f}, {-96.0f, -112.0f}}, {{-96.0f, 112.0f}, {0.0f, -208.0f}}},
      {{{96.0f, 112.0f}, {0.0f, -208.0f}}, {{0.0f, 208.0f}, {96.0f, -112.0f}}},
  };
  const float* d = kOffsets[p.side & 1][foot][negative ? 0 : 1];
  x = X + d[0];
  z = Z + d[1];
}

// A situation without a case leaves x and z untouched, so the caller must set them beforehand. The
// id matters only for corners and penalties.
void restart_position(float& x, float& z, std::uint8_t id) {
  switch (g_match_frame.stack.level[1]) {
    case 2:
    case kSituationRestartKind9:
      x = g_match_flow.restart_x;
      z = g_match_flow.restart_z;
      return;
    case kSituationThrowIn: throw_in_spot(x, z); return;
    case 4:
    case kSituationCornerScene: corner_taker_spot(x, z, id); return;
    // Both sides shoot at the same end here, whereas a penalty's end depends on the taker's side.
    case kSituationShootout:
      x = -kPenaltySpotX;
      z = 0.0f;
      return;
    case kSituationGoalKick: goal_kick_taker_spot(x, z); return;
    case kSituationPenalty:
      x = player_by_id(id).side == 0 ? kPenaltySpotX : -kPenaltySpotX;
      z = 0.0f;
      return;
    default: return;
  }
}

std::uint16_t restart_taker_motion_set(std::uint8_t id) {
  const MatchPlayer& p = player_by_id(id);
  const std::int32_t kind = p.action_param_a;
  switch (g_match_frame.stack.level[1]) {
    case 2:
      switch (kind) {
        case 1: return 95;
        case 2: return 90;
        case 3: return 91;
        case 4: return 88;
        case 5: return 89;
        case 6: return 92;
        case 7: return 93;
        case 8: return 96;
        default: return 87;
      }
    case kSituationThrowIn: return 105;
    case 4: return kind == 4 ? 85 : 84;
    case kSituationShootout:
    // Kinds 1 to 4 give 101 to 104; any other kind falls back to 100.
    case kSituationPenalty: return kind >= 1 && kind <= 4 ? static_cast<std::uint16_t>(100 + kind) : 100;
    case kSituationGoalKick: return p.action_param_b == 1 ? 98 : 97;
    case kSituationRestartKind9: return 86;
    default: return kNoMotionSet;
  }
}

std::uint16_t kickoff_motion_set() { return 99; }

std::uint16_t restart_motion_key(std::uint8_t id) {
  // This test must come first, because the motion set lookup reads the player's record.
  if (!is_player_id(id)) return 0;
  const std::uint16_t set = restart_taker_motion_set(id);
  if (set == kNoMotionSet || set == extra_motion_key()) return 0;
  return set;
}

bool goal_kick_motions_loaded() {
  const int key = extra_motion_key();
  // Either key counts, even if this taker's own choice is the other one.
  return g_match_frame.stack.level[1] == kSituationGoalKick && (key == 97 || key == 98);
}

std::int32_t injury_return_delay(int injury_class) {
  if (injury_class < 0 || injury_class > 2) return 0;
  const std::uint8_t setting = g_match_settings.match_length;
  // Settings 0 to 5 have their own rows and higher ones share row 6: setting 3 with class 2 gives
  // 30, setting 9 with class 1 gives 10.
  const int row = setting <= 5 ? setting : 6;
  return kReturnDelay[row][injury_class];
}

int restart_hook() {
  note_neighbour_call("restart_hook");
  return 1;
}


void reset_restart_wait_state() { g_restart_wait = RestartWaitState{}; }

std::uint8_t restart_wait_begin() {
  // A zero state becomes 1, so callers never get 0; restart_wait_set maps 0 the same way.
  if (g_restart_wait.state == 0) g_restart_wait.state = 1;
  return g_restart_wait.state;
}

void restart_wait_set(std::uint8_t value) { g_restart_wait.state = value == 0 ? 1 : value; }
void restart_wait_count() { g_restart_wait.frames += 1; }
std::int32_t restart_wait_frames() { return g_restart_wait.frames; }
// The limit itself is not yet over: at 60 simulated frames per second, 1800 gives false and 1801
// true.
bool restart_wait_over() { return g_restart_wait.frames > 30 * g_sim_rate.sim_fps; }

void request_fixed_spot_shot(const FixedSpotShot& shot) {
  g_restart_wait.scene_shot_flags = shot.flags;
  g_restart_wait.scene_shot_subject = shot.subject;
  match_output().fixed_spot_shot(shot);
}

// Clears only the match's record of the shot; nothing is sent to the camera here.
void end_scene_shot() {
  g_restart_wait.scene_shot_flags = 0;
  g_restart_wait.scene_shot_subject = 0;
}

std::uint8_t scene_shot_flags() { return g_restart_wait.scene_shot_flags; }
std::uint8_t scene_shot_subject() { return g_restart_wait.scene_shot_subject; }

// Unlike reset_restart_wait_state, this keeps the hold counter, the situation frames, the
// ball-claim countdown and the scene shot.
void restart_wait_reset() {
  RestartWaitState& w = g_restart_wait;
  w.state = w.second_state = kPreparing;
  w.placing_done = w.further_flag = 0;
  w.frames = 0;
  // Player slots run from 1 to 22, so slot 0 is left alone.
  for (int i = 1; i <= 22; ++i) g_match_players.slots[i].restart_ready = 0;
}
