#include "match/actions/all_players.h"

#include "frontend/controller_config.h"
#include "match/actions/player_geometry.h"
#include "match/ai/team_tactics.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::int32_t kFullRun = 6400;
constexpr std::int32_t kNoGoalDistance = 2048;
constexpr std::uint16_t kSlowingMotion = 50;

void count_down(std::uint8_t& t) {
  if (t) t = static_cast<std::uint8_t>(t - 1);
}

// Least per-player update of a figure a pad drives: his controller's words,
// his motion, a run toward the pad direction or a stop without one, his
// countdowns. No action state runs yet.
void update_pad_driven_player(MatchPlayer& p, std::uint8_t controller) {
  MotionPlayer* mp = motion_player_of(p);
  p.controller_index = controller;
  p.control_kind = 0;
  read_player_pad_input(&p);
  advance_motion(mp);
  if (g_match_pads.current_direction) {
    const std::uint16_t a = pad_direction(&p);
    update_locomotion(&p, a, a, kFullRun, kNoGoalDistance);
  } else if (p.speed > 0) {
    if (mp->motion_id != kSlowingMotion) change_motion_blended(mp, kSlowingMotion, 0.0f);
    approach_speed(&p, 0, p.fatigue + 16);
  } else if (mp->motion_id != 0) {
    set_motion(mp, 0, 0);
    reblend_motion(mp, 6);
    p.move_angle = p.step_word = p.facing;
  }
  for (std::uint8_t* t : {&p.busy_frames, &p.first_touch_timer, &p.second_touch_timer, &p.locomotion_timer,
                          &p.timer_e, &p.timer_f, &p.wait_timer})
    count_down(*t);
  move_player_by_speed(&p);
}

}  // namespace

// Least behaviour: the squad tactics tick, every figure's geometry and the
// figures the pads drive; no action state runs yet.
void update_all_players() {
  note_neighbour_call("update_all_players");
  squad_tactics_update();
  update_all_player_geometry();
  for (const ControllerSlot& row : g_controller_slots.rows) {
    if (row.disabled || row.controller_index >= kNoControllerIndex || !is_player_id(row.driven_player_id)) continue;
    MatchPlayer& p = player_by_id(row.driven_player_id);
    const MotionPlayer* mp = motion_player_of(p);
    if (mp && mp->active) update_pad_driven_player(p, row.controller_index);
  }
}

bool pad_skip_requested() {
  note_neighbour_call("pad_skip_requested");
  return false;
}

bool player_free_for_scene(const MatchPlayer*) { return true; }
bool keeper_waiting_for_ball(const MatchPlayer*) { return false; }
