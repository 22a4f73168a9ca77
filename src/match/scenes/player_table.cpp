#include "match/scenes/player_table.h"

#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/setpieces/restart_places.h"

PlayerControlTable& g_player_controls = g_match_state.player_controls;

namespace {

constexpr float kKeeperLineUpX = 12185.0f;
constexpr std::uint16_t kFallAndGetUp[] = {595, 596, 645, 670, 673, 674, 675, 677, 901};
constexpr std::uint16_t kGetUpFromFall = 901;
constexpr std::uint16_t kGetUpInstead = 673;

bool is_fall_or_get_up(std::uint16_t motion) {
  for (std::uint16_t m : kFallAndGetUp)
    if (m == motion) return true;
  return false;
}

}  // namespace

PlayerTableEntry get_player(int i) {
  if (i < 0 || i >= kPlayerControls) i = 1;
  return {&g_match_players.slots[i], &g_player_controls.controls[i]};
}

PlayerTableEntry player_entry(MatchPlayer* player) {
  return get_player(static_cast<int>(player - g_match_players.slots));
}

float scene_table_limit() {
  const SceneFrameLimits& l = g_player_controls.limits;
  return l.table[l.pick % 8];
}

int request_motion(PlayerTableEntry e, std::uint8_t gait) {
  PlayerRequest& r = e.control->request;
  if (gait == r.gait) {
    r.pending_gait = kNoGait;
    return 0;
  }
  if (r.request_phase == 1 || r.request_phase == 2) {
    r.pending_gait = gait;
    return 0;
  }
  r.gait = gait;
  r.gait_counter = 0;
  r.pending_gait = kNoGait;
  r.held_motion = 0;
  e.player->chase_word_b = 0;
  // The gait's motion comes from the scene code's gait table.
  note_neighbour_call("request_motion");
  return 1;
}

void keep_target_off_goal_frame(const float in[2], PlayerTableEntry, float out[2]) {
  out[0] = in[0];
  out[1] = in[1];
  note_neighbour_call("keep_target_off_goal_frame");
}

int finish_special_motion(PlayerTableEntry e) {
  MotionPlayer* mp = motion_player_of(*e.player);
  if (!mp) return 1;
  if (mp->motion_id == 0) e.player->speed = 0;
  if (!is_fall_or_get_up(mp->motion_id)) return 1;
  if (mp->motion_id == kGetUpFromFall) set_motion(mp, kGetUpInstead, 0);
  if (mp->motion_id == 674 || mp->motion_id == 675) e.player->speed = 0;
  return motion_finished(mp) ? 1 : 0;
}

// The phases of a walk belong to the scene code; until it is built a walk
// starts at once, does not move the figure and has arrived.
int start_walk_phase(PlayerTableEntry, float, float) { return 1; }
void walk_phase(PlayerTableEntry, float, float) { note_neighbour_call("walk_phase"); }
int arrive_check(PlayerTableEntry, float, float) { return 1; }
int arrive_phase(PlayerTableEntry, float, float) { return 0; }
int scene_start_condition(PlayerTableEntry, float, float) { return 1; }

void line_up_place(PlayerTableEntry e, float& x, float& z) {
  const MatchPlayer* p = e.player;
  if (p->role == kKeeperRole) {
    x = p->side == 0 ? -kKeeperLineUpX : kKeeperLineUpX;
    z = 0.0f;
    return;
  }
  formation_place(p, x, z);
}

std::int32_t composite_motion_speed(std::uint16_t motion) {
  const std::uint16_t base = scene_base_motion(motion);
  return base == kNoMotionVariant ? 0 : base_motion_speed(base);
}
