// The carry task's direction block: each sub-task's head proposes where the
// ball player carries the ball (from the side's direction lists, the
// dribble routine or his own situation) and may still shoot, pass, start a
// skill move or switch the sub-task; the common part then tries the last
// passes, keeps him off the lines, may make him stand and let the ball
// come, decides the dash and gives the direction as his stick.
#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/carry_task.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"

using namespace attack_task;
using namespace decision_fields;
using decision_geometry::bearing_between;
using decision_geometry::dist_sq_between;

namespace {

constexpr std::uint8_t kZoneWide = 4, kZoneGoal = 5;
constexpr std::uint8_t kStateMeetBall = 14, kStateRunAtSpeed = 3, kStateFirstTimePlay = 13;
constexpr std::uint8_t kSkillBurst = 5, kSkillWideTurn = 9, kSkillQuickTurn = 11, kSkillShotDummy = 13;
constexpr std::uint8_t kSideTeamMates = 2, kSideOpponents = 1;
constexpr float kFarX = 10777.0f, kDeepOwnX = 9241.0f, kMarkerWideZ = 4648.0f, kCentralZ = 5160.0f;
constexpr float kShotBandZ = 4392.0f, kShotBandX = 9241.0f, kNearZ = 2344.0f, kCloseShotZ = 3880.0f;
// edge_rule measures from this line to both sides, so with a band of 768 a |z| between 7961 and
// 9497 counts as being at the touch line.
constexpr float kTouchLineBandZ = 8729.0f, kEdgeBand = 768.0f;

// No direction is a marker held in the same 16 bits as real angles, so it has to be tested before
// any angle arithmetic; angle_distance alone would take it for a bearing.
bool none(std::uint16_t d) { return d == kNoAngle; }
// The pressure of a direction's sector; none reads as blocked.
std::uint8_t sv(std::uint16_t a) { return none(a) ? 100 : direction_sector_value(a); }
std::uint16_t pick(int list, int n, std::uint8_t t) { return pick_sector_entry(list, n, t); }
// The second limit is used only when the first finds nothing. The callers pass 30 and then 50, so
// a sector under more pressure is taken only for want of a better one.
std::uint16_t pick2(int list, int n, std::uint8_t t1, std::uint8_t t2) {
  const std::uint16_t d = pick(list, n, t1);
  return none(d) ? pick(list, n, t2) : d;
}
// The angle distance, with none as far from everything.
std::uint32_t gap(std::uint16_t a, std::uint16_t d) { return none(d) || none(a) ? 0x8000 : angle_distance(a, d); }
// The turn starts at the second argument and goes toward the first. A circle fills the 16 bits, so
// 0x2000 is 45 degrees and toward(gb, d, 0x2000) bends d by that much toward the goal bearing.
std::uint16_t toward(std::uint16_t target, std::uint16_t from, std::uint32_t step) {
  return a16(turn_angle_toward(target, from, step));
}
bool turned_away(const MatchPlayer* p) { return side_ai(p).active_turned_away != 0; }
bool open(const MatchPlayer* p) { return open_way(p) != 0; }
std::uint8_t zone(const MatchPlayer* p) { return player_zone_code(p->id); }
int near_list(const MatchPlayer* p) { return forward_list(p->side, p->z > 0.0f); }
int far_list(const MatchPlayer* p) { return forward_list(p->side ^ 1, p->z > 0.0f); }
int flank_list(const MatchPlayer* p) { return inward_list(p->z > 0.0f); }
std::uint16_t inward_direction(const MatchPlayer* p) { return p->z >= 0.0f ? 0x4000 : 0xc000; }
std::uint16_t outward_direction(const MatchPlayer* p) { return p->z >= 0.0f ? 0xc000 : 0x4000; }
// The timer is written after the sub-task is set, so the given value stands whatever
// ai_set_subtask does to it.
void sub(MatchPlayer* p, std::uint32_t s, std::int32_t timer) {
  ai_set_subtask(p, s);
  p->ai_timer = timer;
}
// Nothing is kicked here: the player is handed to the shot task, so a caller must end the frame
// and not steer him as well.
void shot(MatchPlayer* p) { ai_set_task_sub(p, kTaskShot, 0); }
void skill_move(MatchPlayer* p, std::uint8_t kind) { ai_run_skill_move(p, kind); }

// How a head leaves: the frame ended, or the common part goes on (from its
// first step, or from its second with a direction already found).
enum class Go { kEnd, kCommon, kCommonWithDirection };

// A later step may replace the direction an earlier one chose, so their order matters. With no
// direction left the head ends the frame itself, so the common part is entered from here only with
// one in hand.
Go head_moving_inside(MatchPlayer* p, std::uint16_t& d) {
  SideAiState& s = side_ai(p);
  const std::uint16_t w = p->wanted_angle, f = p->facing, gb = p->goal_angle, h = ai_player_heading(p);
  // 1.
  if (s.attack_plan == 13) s.take_on = 1;
  // 2 and 3.
  bool found = false;
  if (std::fabs(p->x) > kFarX) {
    d = pick(flank_list(p), 3, 30);
    // The rival candidate is the wanted angle swung 45 degrees toward his own goal. An empty
    // answer from the flank list scores 100 in sv, so t wins with anything below that; if t is
    // blocked too, the near list is asked next.
    const std::uint16_t t = toward(p->own_goal_angle, w, 0x2000);
    if (sv(t) < sv(d)) d = t;
    found = !none(d);
  }
  if (!found) {
    d = pick2(near_list(p), 5, 30, 50);
    // 4.
    if (angle_distance(w, f) < 0x1000 && gap(f, d) >= 0x5000 && !none(d)) {
      // A turn of 0x5000 or more is cut to a quarter circle from the facing toward d, unless that
      // sector's pressure is above 90. The none test above is needed because gap reads no
      // direction as 0x8000, which would pass.
      const std::uint16_t t = toward(d, f, 0x4000);
      if (sv(t) <= 90) d = t;
    }
  }
  // 5.
  if (skill() >= 4 && !none(d) && angle_distance(h, d) >= 0x3800) {
    const std::uint16_t k = pick(flank_list(p), 5, 30);
    if (!none(k)) d = k;
    // With the ball loose, d must also have room 45 degrees to each side. If one of the three
    // sectors is above 50, he takes the first of his heading and its two neighbours that is below
    // 50, and keeps d when none is.
    if (!ball_held() && (sv(d) > 50 || sv(a16(d - 0x2000u)) > 50 || sv(a16(d + 0x2000u)) > 50)) {
      for (std::uint16_t c : {h, a16(h - 0x2000u), a16(h + 0x2000u)}) {
        if (sv(c) < 50) {
          d = c;
          break;
        }
      }
    }
  }
  // 6.
  if (carrier_free_to_turn(p) && gap(d, gb) < 0x2000 && angle_distance(f, gb) > 0x4000) {
    skill_move(p, kSkillQuickTurn);
    return Go::kEnd;
  }
  // 7.
  if (skill() >= 4 && p->action_state == kStateMeetBall && angle_distance(w, f) <= 0x2000 &&
      lane_is_clear(p, w, 48, sq(1792)))
    d = f;
  // 8.
  if (!none(d) && angle_distance(d, f) > 0x4000) {
    bool crowded = false;
    d = choose_dribble_sector_direction(p, d, &crowded);
  }
  // 9 and 10.
  if (try_shot_or_turn_pass(p, d)) return Go::kEnd;
  // When he is about to carry it within 67.5 degrees of straight out, a pass along the goal
  // bearing swung 45 degrees back is tried first. No direction skips this, since gap gives 0x8000.
  if (gap(d, outward_direction(p)) < 0x3000 &&
      choose_pass_receiver_near(p, toward(p->own_goal_angle, gb, 0x2000), 50, 0x2000))
    return Go::kEnd;
  // 11.
  if (none(d)) {
    if (zone(p) == kZoneWide) ai_set_task(p, kTaskFlankAttack);
    else sub(p, 1, frames_for_sim_rate(48));
    return Go::kEnd;
  }
  return Go::kCommonWithDirection;
}

Go head_dribble_run(MatchPlayer* p, std::uint16_t& d) {
  SideAiState& s = side_ai(p);
  const std::uint16_t w = p->wanted_angle, f = p->facing, gb = p->goal_angle, h = ai_player_heading(p);
  // 1 and 2.
  s.take_on = 1;
  // Zero is the success answer of the dribble routine, and the direction is then read from the
  // side's preset_direction, not from the return value.
  if (choose_dribble_direction(p) == 0) {
    d = adjust_wide_run_direction(p, s.preset_direction);
  } else {
    // 3. No direction.
    d = kNoAngle;
    if (angle_distance(f, gb) <= 0x2000 && angle_distance(f, w) <= 0x3000) {
      if (zone(p) == kZoneWide && angle_distance(f, w) < 0x2000) {
        skill_move(p, kSkillWideTurn);
        return Go::kEnd;
      }
      // Unlike the other skill moves of this head, the burst does not end the frame by itself:
      // with the ball not held, the steps below go on with no direction.
      if (p->speed > 0x1000) skill_move(p, kSkillBurst);
    } else if (carrier_free_to_turn(p) && turned_away(p) && !opponent_within(p, 0x300) &&
               lane_is_clear(p, gb, 48, sq(1280))) {
      skill_move(p, kSkillQuickTurn);
      return Go::kEnd;
    }
    if (ball_held()) {
      if (carrier_free_to_turn(p) && turned_away(p)) skill_move(p, kSkillQuickTurn);
      else ai_set_subtask(p, 0);
      return Go::kEnd;
    }
  }
  // 4.
  if ((zone(p) == kZoneGoal || gap(w, d) >= 0x4000) && try_shot_or_turn_pass(p, d)) return Go::kEnd;
  // 5. Going past the marker.
  const MatchPlayer& k = decision_geometry::opposing_active(p);
  if (!opponent_within(p, 0x200) && skill() >= 2 && match_random_chance(rated(p, kAbilityB, 40))) {
    if (k.control_kind == 0 && zone(p) >= 3 && angle_distance(f, gb) >= 0x2000 && gap(d, w) >= 0x4000) {
      // Against a marker under a person's control he swings 45 degrees off the goal bearing toward
      // his own goal if that lane is clear for 512, and otherwise 67.5 degrees without testing the
      // lane.
      const std::uint16_t t = toward(p->own_goal_angle, gb, 0x2000);
      d = lane_is_clear(p, t, 32, sq(512)) ? t : toward(p->own_goal_angle, gb, 0x3000);
    }
    const std::uint32_t dk = dist_sq_between(p, &k);
    // This is the bearing straight across to the middle of the pitch. It is used when he runs away
    // from the middle and will be wide in 16 frames: z = 4200 with vz = 30 gives 4680, past 4648.
    // No direction fails the last test, because sv makes it 100.
    const std::uint16_t i = angle_to_point(p->x, p->z, p->x, 0.0f);
    if (std::fabs(p->z + 16.0f * p->vz) > kMarkerWideZ && angle_distance(k.facing, f) < 0x1000 && gap(d, gb) > 0x2800 &&
        dk >= sq(768) && dk <= sq(1152) && angle_distance(i, h) >= 0x6000 && sv(d) <= 75)
      d = i;
  }
  // 6.
  if (turn_back_needed(p, d)) {
    sub(p, 8, frames_for_sim_rate(96));
    return Go::kEnd;
  }
  // 7. A single defender in the way with the way open: run at him.
  if (!player_is_engaged(&k) && std::fabs(p->z) < kCentralZ && zone(p) >= 2 && open(p) &&
      angle_distance(w, f) < 0x2000) {
    // The cone in which opponents are counted widens with the turn he is about to make: 40 below
    // 45 degrees, 56 below 90, and 64 beyond that or with no direction.
    const std::uint32_t width = gap(d, w) < 0x2000 ? 40 : gap(d, w) < 0x4000 ? 56 : 64;
    const int n = count_players_in_cone(p, w, width, sq(2560), kSideOpponents);
    // The count is waived when d lies 90 degrees or more from the goal bearing. No direction reads
    // as 0x8000 and so passes this way too.
    if (n == 1 || gap(gb, d) >= 0x4000) {
      sub(p, 9, scaled_frames(24));
      return Go::kEnd;
    }
  }
  // 8 and 9.
  if (!open(p) && turned_away(p)) {
    sub(p, 1, frames_for_sim_rate(48));
    return Go::kEnd;
  }
  if (can_go_past_all_ahead(p)) {
    skill_move(p, kSkillQuickTurn);
    return Go::kEnd;
  }
  // 10 to 12.
  if (none(d)) return Go::kCommon;
  if (cut_direction_allowed(p, d)) s.chain_flag = 1;
  if (skill() >= 2 && ball_held() && sv(d) == 0 && angle_distance(f, d) <= 0x2000) {
    // The mark is carried in the side's state to the end of the common part, where it goes out
    // with the stick; the dash step there may still clear it.
    s.preset_press = 1;
    if (zone(p) == kZoneGoal) {
      const std::uint16_t t = toward(gb, d, 0x2000);
      if (sv(t) < 60) d = t;
    }
  }
  return Go::kCommonWithDirection;
}

// This head writes the stick or changes the task on its own, so the common part does not run after
// it.
void head_turn_out_of_trouble(MatchPlayer* p) {
  const std::uint16_t w = p->wanted_angle, gb = p->goal_angle, h = ai_player_heading(p);
  // 1 and 2.
  std::uint16_t d = turned_away(p) ? kNoAngle : pick(near_list(p), 4, 30);
  // A player who is turned away skips the near list and comes here at once. The shot and pass
  // tests run before the flank list, so a release is preferred to carrying on.
  if (none(d)) {
    if (try_shot_or_turn_pass(p, kNoAngle)) return;
    d = pick2(flank_list(p), 7, 30, 50);
    if (none(d)) return sub(p, 8, frames_for_sim_rate(96));
  }
  // 3 to 5.
  if (angle_distance(h, w) < 0x1000 && !lane_is_clear(p, gb, 24, sq(768))) return sub(p, 8, frames_for_sim_rate(96));
  if (angle_distance(h, gb) < 0x3000 && angle_distance(d, gb) > 0x3000 && should_cross(p, 1)) {
    ai_set_task(p, kTaskFlankAttack);
    return;
  }
  if (std::fabs(p->z) < kShotBandZ && ahead_x(p) > kShotBandX && try_early_shot(p, d)) return;
  // 6.
  set_wanted_direction(p, d, 0);
}

void head_cross_or_cut_back(MatchPlayer* p) {
  const std::uint16_t w = p->wanted_angle;
  const bool wide = zone(p) == kZoneWide;
  if (wide && p->action_state == kStateRunAtSpeed &&
      decision_geometry::opposing_active(p).action_state == kStateFirstTimePlay && lane_is_clear(p, w, 48, sq(1536)))
    return sub(p, 6, frames_for_sim_rate(48));
  // Outside the wide zone a sector with limit 0 is asked for first, then one with 30. If both fail
  // he reverses his wanted angle, with a16 wrapping the sum: 0xa000 becomes 0x2000. So a direction
  // is always found here.
  std::uint16_t d = wide ? kNoAngle : pick(far_list(p), 3, 0);
  if (none(d)) d = pick(far_list(p), 3, 30);
  if (none(d)) d = a16(w + 0x8000u);
  set_wanted_direction(p, d, 0);
}

Go head_single_defender(MatchPlayer* p, std::uint16_t& d) {
  d = p->speed > 0x1000 ? pick(near_list(p), 3, 50) : kNoAngle;
  if (none(d)) {
    if (choose_dribble_direction(p) != 0) {
      ai_set_subtask(p, 0);
      return Go::kEnd;
    }
    d = adjust_wide_run_direction(p, side_ai(p).preset_direction);
  }
  // The change to the dribble run takes effect at the next dispatch; this frame still goes through
  // the common part with the direction found above.
  if (gap(d, p->facing) < 0x1000) ai_set_subtask(p, 3);
  return Go::kCommonWithDirection;
}

Go head_sprint(MatchPlayer* p, std::uint16_t& d) {
  if (choose_dribble_direction(p) != 0) {
    ai_set_subtask(p, 0);
    return Go::kEnd;
  }
  d = side_ai(p).preset_direction;
  return Go::kCommonWithDirection;
}

Go head_plain(MatchPlayer* p, std::uint16_t& d) {
  d = kNoAngle;
  if (choose_dribble_direction(p) == 0) {
    d = adjust_wide_run_direction(p, side_ai(p).preset_direction);
    // Deep in his own half a blocked lane along the chosen direction gives the ball up at once,
    // before the shot and pass tests are reached.
    if (ahead_x(p) < -kDeepOwnX && !lane_is_clear(p, d, 32, sq(2048))) {
      ai_set_task(p, kTaskLayOff);
      return Go::kEnd;
    }
  }
  if (try_shot_or_turn_pass(p, d)) return Go::kEnd;
  return none(d) ? Go::kCommon : Go::kCommonWithDirection;
}

// The escape direction kept off the touch lines and away from his own goal
// line: false when the lay-off takes over.
bool edge_rule(MatchPlayer* p, std::uint16_t& d) {
  if (none(d)) return true;
  const int side = p->side & 1;
  const std::uint16_t attack = side == 0 ? 0 : 0x8000, back = a16(attack + 0x8000u);
  // Adding 0x8000 for side 1 makes the sectors count from the direction of attack for both sides:
  // d = 0x9000 gives e = 0x1000 and k = 1. Sectors 0 and 15, nearly straight ahead, are left as
  // they are.
  const std::uint16_t e = a16(d + (side == 0 ? 0u : 0x8000u));
  const int k = e / 0x1000;
  const float sg = decision_geometry::side_sign(p);
  const float g = -sg * kGoalLineX, z1 = -sg * kTouchLineBandZ, z2 = sg * kTouchLineBandZ;
  const float to_goal = std::fabs(p->x - g), to_z1 = std::fabs(p->z - z1), to_z2 = std::fabs(p->z - z2);
  auto lay_off = [&] {
    ai_set_task(p, kTaskLayOff);
    return false;
  };
  if (k >= 1 && k <= 4) {
    if (to_z1 < kEdgeBand) d = attack;
  } else if (k == 5 || k == 6) {
    // The goal line is tested before the touch line, because the cure for the touch line is to run
    // straight back, which would bring him nearer his own goal.
    if (to_goal < kEdgeBand) return lay_off();
    if (to_z1 < kEdgeBand) d = back;
  } else if (k == 7 || k == 8) {
    // Running nearly straight back, he gives the ball up within 512 of the goal line, and already
    // within 1024 if he would first have to turn more than 45 degrees.
    if (angle_distance(d, p->facing) > 0x2000 && to_goal < 1024.0f) return lay_off();
    if (to_goal < 512.0f) return lay_off();
  } else if (k == 9 || k == 10) {
    if (to_goal < kEdgeBand) return lay_off();
    if (to_z2 < kEdgeBand) d = back;
  } else if (k >= 11 && k <= 14) {
    if (to_z2 < kEdgeBand) d = attack;
  }
  return true;
}

// Everybody within 256 straight behind him runs his way faster than he
// could turn to the ball, and nobody stands in front.
bool let_the_ball_come(const MatchPlayer* p) {
  std::uint8_t ids[11];
  const int other = (p->side & 1) ^ 1;
  if (list_players_in_cone(p, other, p->facing, 0x7000, 256.0f, ids) != 0) return false;
  // With nobody behind him the loop does not run and the answer is true; one man who is slow or
  // runs another way makes it false.
  const int n = list_players_in_cone(p, other, a16(p->facing + 0x8000u), 0x1000, 256.0f, ids);
  for (int i = 0; i < n; ++i) {
    const MatchPlayer& q = player_by_id(ids[i]);
    if (angle_distance(q.move_angle, p->facing) >= 0x1000 || q.speed <= 0x1100) return false;
  }
  return true;
}

// The steps run from releasing the ball to steering, and the first that acts ends the frame. found
// tells that a head brought the direction; without it the least pressed sector is tried, and a
// fully blocked one becomes none.
void common_part(MatchPlayer* p, std::uint16_t d, bool found) {
  SideAiState& s = side_ai(p);
  const std::uint16_t w = p->wanted_angle, f = p->facing, gb = p->goal_angle, h = ai_player_heading(p);
  const std::uint16_t bgb = g_ball.ball_goal_angle;
  if (!found) {
    // 1.
    d = least_pressure_direction();
    if (sv(d) >= 100) d = kNoAngle;
  }
  if (found || !none(d)) {
    // 2 and 3.
    if (angle_distance(f, w) <= 0x2000 && gap(w, d) >= 0x4000 &&
        (try_pass(p, 1) || choose_pass_receiver_near(p, bgb, 80, 0x3800) || choose_pass_receiver_near(p, bgb, 50, 0x3000)))
      return;
    if (play_midpoint_own_half(p) && gap(d, f) > 0x4000 && try_pass_under_pressure(p)) return;
  }
  // 4.
  if (try_early_shot(p, d)) return;
  if (none(d)) {
    // 5.
    const std::uint8_t level = skill();
    // Skill sets the value passed to the receiver search: 2 for levels 0 and 1, then 1, then 0.
    // From level 4 it is 20 when the lane along his heading is clear for 512, and 255 otherwise.
    std::uint8_t k = level <= 1 ? 2 : level == 2 ? 1 : level == 3 ? 0 : lane_is_clear(p, h, 32, sq(512)) ? 20 : 255;
    if (choose_pass_receiver_near(p, bgb, k, 0x8000)) return;
    d = choose_escape_direction(p);
    // A false answer means the lay-off task is already set, so writing a stick direction after it
    // would act against the new task.
    if (!edge_rule(p, d)) return;
  } else if (ball_held()) {
    // 6.
    const bool back = skill() < 3 ? direction_turns_back(p, d) : should_clear_ball(p, d);
    if (back) {
      if (skill() >= 3 && choose_pass_receiver_near(p, p->own_goal_angle, 80, 0x4000)) return;
      ai_set_task(p, kTaskLayOff);
      return;
    }
  }
  // 7. Stop and let the ball come rather than turn.
  if (skill() >= 3 && zone(p) != kZoneWide && gap(h, w) >= 0x6000 && gap(d, w) >= 0x6000 &&
      g_ball_play.ball_owner != p->id && let_the_ball_come(p) &&
      angle_distance(g_ball.m.direction, p->ball_angle) > 0x7000 && g_ball.m.speed > 0x1100) {
    // The ball must be coming at him within 22.5 degrees of straight, which is what more than
    // 0x7000 from his bearing to it means, and its speed must be above 0x1100.
    set_wanted_direction(p, kReleasePad, s.preset_press);
    return;
  }
  if (none(d)) {
    set_wanted_direction(p, kReleasePad, s.preset_press);
    return;
  }
  // 8.
  if (dash_allowed(p, d)) {
    // The dash is given up for a better line: if d bent 45 degrees toward goal has pressure below
    // 50 he takes that line without the press. At 60 he keeps d and the press.
    s.preset_press = 1;
    const std::uint16_t t = toward(gb, d, 0x2000);
    if (sv(t) < 50) {
      d = t;
      s.preset_press = 0;
    }
  }
  // 9 and 10.
  if (should_clear_ball(p, d)) {
    // This test comes last because the dash step may have changed d; it has to judge the direction
    // he would really take.
    ai_set_task(p, kTaskLayOff);
    return;
  }
  set_wanted_direction(p, d, s.preset_press);
}

}  // namespace

// No direction is enough when he is turned away. In the goal zone with the ball held it also
// passes both gap tests, as gap makes it 0x8000.
bool turn_back_needed(const MatchPlayer* p, std::uint16_t d) {
  if (turned_away(p) && none(d)) return true;
  return ball_held() && zone(p) == kZoneGoal && std::fabs(p->z) >= kNearZ && gap(p->goal_angle, d) >= 0x3000 &&
         angle_distance(p->facing, p->wanted_angle) < 0x2000 && gap(d, p->wanted_angle) >= 0x4000;
}

// The tests stand in order of preference and the first that fits sets a task, a pass or a skill
// move. After a true answer the caller must stop for the frame; after a false one it goes on
// steering with d.
bool try_shot_or_turn_pass(MatchPlayer* p, std::uint16_t d) {
  const SideAiState& s = side_ai(p);
  const std::uint16_t w = p->wanted_angle, f = p->facing, gb = p->goal_angle, h = ai_player_heading(p);
  const std::uint32_t ag = angle_distance(h, gb), b = gap(gb, d), hd = gap(h, d);
  const float az = std::fabs(p->z), ax = ahead_x(p);
  // The first lane test below divides g by 10 before multiplying, so its width moves in steps of
  // 12: g = 27 gives 24 and g = 30 gives 36.
  const std::int32_t g = rated(p, kAbilityG, 40);
  // 1 and 2.
  if (open(p) && az < kShotBandZ && ax > kShotBandX &&
      ((ag < 0x1800 && !lane_is_clear(p, gb, static_cast<std::uint32_t>(12 * (g / 10)), sq(768))) ||
       (ag < 0x2800 && b >= 0x6000))) {
    shot(p);
    return true;
  }
  // Better abilities lower the limit, so he may shoot from farther out: values of 20 and 10 give
  // 8217 - 6 * 30 = 8037.
  if (az < kNearZ && ax > static_cast<float>(8217 - 6 * (g + rated(p, kAbilityF, 30))) && ag < 0x2000 && b >= 0x6000) {
    shot(p);
    return true;
  }
  // 3. A dummy when the way to goal is about to shut.
  if (angle_distance(f, gb) < 0x1000 && gap(f, d) > 0x1c00 &&
      count_players_in_cone(p, gb, 16, p->goal_dist_sq, kSideOpponents) <= 1 &&
      count_players_near_point_ahead(p, gb, 16, p->goal_dist_sq, 16, kSideOpponents) >= 2) {
    skill_move(p, kSkillShotDummy);
    return true;
  }
  // 4.
  if (az < kCloseShotZ && ax > static_cast<float>(10265 - 256 * skill())) {
    // The limit above moves 256 farther from goal with each skill level: level 4 gives 10265 -
    // 1024 = 9241. No direction passes the hd test, since gap reads it as 0x8000.
    if ((ag < 0x2000 && hd > 0x1800) ||
        (none(d) && !ball_held() && p->goal_dist_sq < sq(2560) && angle_distance(w, gb) < 0x2000)) {
      shot(p);
      return true;
    }
  }
  // 5 and 6. The passes of a turning player.
  const bool own_half = play_midpoint_own_half(p);
  if (!turned_away(p) && (none(d) || angle_distance(d, gb) >= 0x6000)) {
    if (try_turn_pass(p, 0)) return true;
    if (own_half && try_turn_pass(p, 1)) return true;
  }
  if (own_half) {
    if (hd > 0x4000 && !lane_is_clear(p, gb, 32, sq(1536))) {
      if (try_turn_pass(p, 0)) return true;
    } else if ((s.attack_plan == 2 || s.attack_plan == 10 || s.attack_plan == 11) && angle_distance(h, gb) < 0x1000 &&
               (none(d) || angle_distance(d, gb) > 0x1000)) {
      if (try_turn_pass(p, 0)) return true;
    }
  }
  // 7 and 8. The way back.
  bool back_lane = none(d) || std::fabs(p->x - g_team_positions.lines.offside_x[p->side & 1]) < 2048.0f;
  // The keeper is left out because there is no lane from him to himself. Only team-mates are
  // counted on the way back; opponents do not close this lane.
  if (!back_lane && !is_keeper_id(p->id)) {
    const MatchPlayer& keeper = player_by_id(first_id_of_side(p->side & 1));
    back_lane = count_players_in_cone(p, bearing_between(p, &keeper), 32, dist_sq_between(p, &keeper), kSideTeamMates) == 0;
  }
  if (back_lane || (hd >= 0x2000 && own_half && opponent_within(p, 0x600))) {
    if (try_turn_pass(p, 0)) return true;
    if (choose_pass_receiver_near(p, toward(gb, h, 0x2000), play_deep_own_3008(p) ? 80 : 50, 0x3000)) return true;
    if (angle_distance(h, w) < 0x2800 && (none(d) || angle_distance(d, w) > 0x2800) &&
        choose_pass_receiver_near(p, h, 20, 0x3000))
      return true;
  }
  // 9 and 10.
  if (hd >= 0x4000 && try_pass(p, 1)) return true;
  if (carrier_free_to_turn(p) && turned_away(p) && !opponent_within(p, 0x400) && lane_is_clear(p, gb, 32, sq(1536))) {
    skill_move(p, kSkillQuickTurn);
    return true;
  }
  // 11. Back to the keeper.
  if (s.frames_since_kick_task > static_cast<std::uint32_t>(2 * fps()) && !none(d) && keeper_back_pass_open(p) &&
      angle_distance(w, d) > 0x4000) {
    // More than two seconds' worth of frames must have passed on the side's counter, and the
    // direction must turn him over 90 degrees from his wanted angle, before the ball goes back.
    ai_set_pass_task(p, first_id_of_side(p->side & 1), 1, 1);
    return true;
  }
  // 12.
  if (zone(p) == kZoneWide && angle_distance(f, inward_direction(p)) < 0x4800 &&
      (none(d) || angle_distance(d, inward_direction(p)) >= 0x6000)) {
    ai_set_task(p, kTaskFlankAttack);
    return true;
  }
  return false;
}

void carry_direction_block(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // Cleared every frame before a head runs, so that a press set for an earlier direction does not
  // go out with this one.
  s.preset_press = 0;
  std::uint16_t d = kNoAngle;
  Go go = Go::kCommon;
  switch (p->ai_subtask) {
    case 2: go = head_moving_inside(p, d); break;
    case 3: go = head_dribble_run(p, d); break;
    // Sub-tasks 6 and 8 return here because their heads finish the frame themselves; the others
    // report through go whether the common part still has work.
    case 6: head_turn_out_of_trouble(p); return;
    case 8: head_cross_or_cut_back(p); return;
    case 9: go = head_single_defender(p, d); break;
    case 10:
    case 11: go = head_sprint(p, d); break;
    default: go = head_plain(p, d); break;
  }
  if (go == Go::kEnd) return;
  common_part(p, d, go == Go::kCommonWithDirection);
}
