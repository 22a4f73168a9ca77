/*
 * Decides whether the computer's ball player shoots now and sets the task that carries it out.
 * try_shot is the entry: it refuses two situations, then asks the tests in turn, and the first
 * true answer picks the shot task's step. The tests set no task themselves; they weigh position,
 * lanes, ratings and random draws, so reordering tests or conditions changes which draws are made.
 * When none answers true, lay_off_for_shot may set a pass task and fill the one-two record, so a
 * true result means that a task was set, not always a shot.
 */
#include "match/ai/decisions/shot_decision.h"

#include "match/actions/kick/kick_figures.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/stat_queries.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint8_t kMeetBallState = 14, kDribbleState = 2, kKeeperSmother = 145;
constexpr std::uint16_t kVolleyBallState = 5;
constexpr std::uint32_t kLongShotStep = 5, kShotStep = 0;
constexpr std::uint8_t kShotRequest = 4;
constexpr std::uint8_t kRoleLongShot = 7;
constexpr std::int32_t kBoxHalf = static_cast<std::int32_t>(kBoxHalfWidth);
// The squared goal distance below which a pressing keeper draws a shot:
// two thirds of the goal line's x, compared as the squared distance is
// kept.
constexpr float kKeeperPressShot = 8976.67f;

bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }
std::int32_t abs_z(const MatchPlayer* p) { return trunc_abs(p->z); }
// Grows toward the goal he attacks whichever side he is on, so one set of x limits serves both
// ends.
float ahead_x(const MatchPlayer* p) { return side_sign(p) * p->x; }
// The side-signed offside line of the opponents.
float opponents_line(const MatchPlayer* p) {
  return side_sign(p) * team_lines_of_side((p->side & 1) ^ 1).offside_line_x;
}
std::uint32_t keeper_dist_sq(const MatchPlayer* p) { return dist_sq_between(p, &opposing_keeper(p)); }

// The long shot's chance from the weaker side: the direction toward the
// touch line on his weaker foot's side, or 0xffff.
std::uint32_t weak_side_direction(const MatchPlayer* p) {
  const int side = p->side & 1;
  if (flag(p, kFootBit) == 0) {
    if (side == 0 && p->z < 0) return 0x4000;
    if (side == 1 && p->z > 0) return 0xc000;
  } else {
    if (side == 1 && p->z < 0) return 0x4000;
    if (side == 0 && p->z > 0) return 0xc000;
  }
  return 0xffff;
}

}  // namespace

// Builds a chance c, cuts it for the situation, then rolls it separately for shot A and shot B.
// Between 4096 and 6144 from goal a player who fails the first roll can still pass the second.
bool long_shot_test(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  const std::uint16_t h = ai_player_heading(p), w = p->wanted_angle, gb = p->goal_angle;
  const std::int32_t g = rated(p, kAbilityG, 40), f = rated(p, kAbilityF, 30);
  const std::uint32_t gd = p->goal_dist_sq;
  // 1.
  std::int32_t c = (g + f) / 2;
  if (match_random_below(60) < find_set_piece_role(p, kRoleLongShot)) c += 50;
  // His team's shots over the whole match so far.
  if (team_event_total(p->team & 1, 0, kWholeMatch) < 3 * (g_match_frame.period + 1)) c += 30;
  // 2.
  const std::int32_t trick = grade(p, kTrickChance);
  // The 0xffff answer must be ruled out before the angle test, since as an angle it would lie next
  // to 0. Angles are 16-bit with a full turn of 0x10000, so 0x3000 is 67.5 degrees. With c 70,
  // trick 3 and the other grade 4, c becomes 30 and then 17.
  const std::uint32_t d = weak_side_direction(p);
  if (trick != 7 && d != 0xffff && angle_distance(h, static_cast<std::uint16_t>(d)) < 0x3000)
    c = (trick * c / 7) * grade(p, kGradeT) / 7;
  // 3. An open way to goal: he runs on.
  if (open_way(p) && !nearest_opponent_within(p, 0x100) && lane_is_clear(p, gb, 32, sq(3072)) &&
      lane_is_clear(p, gb, 64, sq(1536)))
    return false;
  // 4.
  if (open_way(p) || s.take_on != 0) c /= 10;
  // Better ratings accept a narrower lane: f and g of 80 give 24 - 8 - 8 = 8. The clamp stops a
  // negative width from turning into a huge unsigned one.
  const std::int32_t width = 24 - f / 10 - g / 10;
  const auto hw = static_cast<std::uint32_t>(width < 0 ? 0 : width);
  const auto near_len = static_cast<std::uint32_t>(1700 - 12 * g);
  // The full chance survives only when the lane is clear at first but blocked further on. With g
  // at 80 it must be clear for 740 and not clear for 2080, as 104 * 104 * 400 is 2080 squared.
  if (!lane_is_clear(p, w, hw, near_len * near_len)) c /= 10;
  const auto far_len = static_cast<std::uint32_t>(184 - g);
  if (lane_is_clear(p, w, hw, far_len * far_len * 400)) c /= 10;
  if (angle_distance(gb, h) > 0x3000 && nearest_opponent_within(p, 0x400)) c /= 10;
  // Repeated integer division can reach 0, as in 80, 8, 0, so the floor leaves a slim chance.
  if (c < 1) c = 1;
  // 5. Shot A.
  if (gd > sq(4096) && gd < sq(6144) && angle_gap(gb, w) < 32 && match_random_chance(c)) {
    // With late_urge set, a close opponent and a clear short lane are enough, without the line and
    // heading conditions below.
    if (g_computer_players.side[p->team & 1].late_urge != 0 && lane_is_clear(p, gb, 32, sq(1024)) &&
        dist_sq_between(p, &opposing_active(p)) < sq(384))
      return true;
    if (ahead_x(p) < opponents_line(p) && angle_distance(h, w) < 0x4000) {
      if (s.pass_chain > 10) return true;
      // With g at 90 and a role below 9 this is one chance in 53 - 30 - 10 = 13. The draw comes
      // before the role test, so it is used up even for roles of 24 and above.
      if (match_random_below(53 - g / 3 - (p->role < 9 ? 10 : 0)) == 0 && p->role < 24) return true;
      if (match_random_below(25 - g / 4) == 0 && p->role < 24 &&
          s.frames_since_kick_task < static_cast<std::uint32_t>(frames_for_sim_rate(192)))
        return true;
    }
  }
  // 6. Shot B.
  if (gd > sq(4096) && gd < sq(8192) && angle_gap(gb, w) < 24 && match_random_chance(c)) {
    static constexpr std::uint32_t kWidth[4] = {0, 8, 16, 32};
    // The further he faces from goal, the wider and longer the two lanes must be. At 6000 off, k
    // is 1 and v is 8, which asks for width 18 over 1792 and width 26 over 1280. A half turn would
    // give k 5, hence the cap at 3.
    const std::uint32_t k = angle_distance(p->facing, gb) / 5632;
    const std::uint32_t v = kWidth[k > 3 ? 3 : k];
    if (lane_is_clear(p, gb, v + 10, (v + 48) * (v + 48) * 1024) &&
        lane_is_clear(p, gb, 2 * v + 10, (v + 32) * (v + 32) * 1024))
      return true;
  }
  return false;
}

// Distance gates come first, then a clear line to the centre or either side of the goal, then two
// rules for positions so close that a full line is not needed.
bool close_shot_test(MatchPlayer* p) {
  const std::uint32_t gd = p->goal_dist_sq;
  const std::uint16_t gb = p->goal_angle;
  if (!play_deep_opp_3008(p)) return false;
  if (gd > sq(6144) && g_ball_play.ball_owner == 0) return false;
  // This limit lies beyond sq(6144), so from here out he needs both a ball owner and a keeper off
  // his line.
  if (gd > 44467776u && !opposing_keeper_off_line(p)) return false;
  std::int32_t c = (rated(p, kAbilityG, 40) + rated(p, kAbilityJ, 30)) / 2;
  if (flag(p, kFlagX) != 0) c += 30;
  if (g_computer_players.skill_level >= 4) c += 30;
  if (c > 99) c = 99;
  // The cap on c keeps w between 12 and 16 for ratings from 0 up, the better shooter accepting the
  // narrower lane.
  const auto w = static_cast<std::uint32_t>(16 - c / 20);
  if (lane_is_clear(p, gb, 24, sq(1024))) {
    if (lane_is_clear(p, gb, w, gd)) return true;
    const float aim_x = side_sign(p) * kGoalLineX;
    const auto o = static_cast<float>(shot_aim_offset(p));
    for (const float z : {o, -o})
      if (lane_is_clear(p, angle_to_point(p->x, p->z, aim_x, z), w, gd)) return true;
  }
  if (abs_z(p) < 1832 && ahead_x(p) > 8473.0f && !nearest_opponent_within(p, 0x200) &&
      lane_is_clear(p, gb, 16, sq(2048)) && lane_is_clear(p, gb, 32, sq(1024)))
    return true;
  // Within 1963 of goal he shoots whatever stands in the lane, provided he faces within 67.5
  // degrees of it.
  return gd < sq(1963) && angle_distance(p->facing, gb) < 0x3000;
}

bool keeper_shot_test(MatchPlayer* p) {
  const MatchPlayer& k = opposing_keeper(p);
  const std::uint16_t h = ai_player_heading(p), w = p->wanted_angle, gb = p->goal_angle;
  const std::uint32_t gd = p->goal_dist_sq;
  const std::int32_t g = rated(p, kAbilityG, 40);
  // 1, 2.
  if (k.action_state == kKeeperSmother) return true;
  // A larger x without its sign means he is already nearer the goal line than the keeper.
  if ((angle_distance(gb, w) <= 0x3000 || angle_distance(h, gb) <= 0x4000) && trunc_abs(p->x) > trunc_abs(k.x) &&
      play_deep_opp_6016(p) && abs_z(p) < kBoxHalf)
    return true;
  // 3, 4.
  const bool free = !nearest_opponent_within(p, 0x400) && lane_is_clear(p, gb, static_cast<std::uint32_t>(48 - g / 5), sq(2048));
  if (free) {
    // The rating moves the limit back: g at 80 allows the shot from 7705 - 512 = 7193.
    if (abs_z(p) < 2856 && ahead_x(p) > static_cast<float>(7705 - g * 64 / 10) && keeper_dist_sq(p) < sq(1792))
      return true;
  } else {
    const std::uint32_t a = angle_distance(w, gb);
    // Reach shrinks as he turns away: 4096 straight on, 3072 at 45 degrees, and 0 at a half turn,
    // where the distance test cannot pass.
    const std::uint32_t reach = 4096 - a / 8;
    if (match_random_below(50 - g / 4) == 0 && keeper_dist_sq(p) < sq(3072) && gd < reach * reach) return true;
  }
  // 5.
  if (abs_z(p) < 4392 && ahead_x(p) > 8217.0f) {
    // The radius that counts as pressure is 512 with decided at 0 and 1792 with it at 1.
    const float close = 512.0f + 1280.0f * static_cast<float>(side_ai(p).decided);
    if (nearest_opponent_within(p, close) && (angle_distance(w, h) < 0x2000 || g_ball_play.ball_owner == 0) &&
        keeper_dist_sq(p) < sq(1536) && match_random_below(10 - g / 10) == 0)
      return true;
    if (angle_distance(h, gb) < 0x1c00) {
      // Clear at the narrow width but not at the wider one means an opponent is at the edge of the
      // lane, so he shoots before it closes.
      if (lane_is_clear(p, gb, 24, sq(1536)) && !lane_is_clear(p, gb, 40, sq(1536))) return true;
      if (lane_is_clear(p, gb, 56, sq(1536)) && !lane_is_clear(p, gb, 72, sq(1536))) return true;
      if (angle_distance(gb, w) < 0x1800) return true;
      if (g_computer_players.skill_level >= 3 && nearest_opponent_within(p, 0x400)) return true;
    }
  }
  // 6.
  if (g_computer_players.keeper_pressing[(p->side & 1) ^ 1] != 0 &&
      lane_is_clear(p, g_ball.ball_goal_angle, 32, sq(1280)))
    return static_cast<float>(gd) < kKeeperPressShot;
  return false;
}

// The draw is last, so it is spent only when the position fits. A g of 40 succeeds on 10 draws of
// 18, and from 72 up on all of them.
bool volley_shot_test(MatchPlayer* p) {
  return g_ball.state == kVolleyBallState && abs_z(p) < 4392 && ahead_x(p) > kBoxLineX &&
         p->ball_dist_sq > sq(384) && angle_distance(ai_player_heading(p), g_ball.ball_goal_angle) < 0x2000 &&
         match_random_below(18) < rated(p, kAbilityG, 40) / 4;
}

bool box_shot_test(MatchPlayer* p) {
  if (flag(p, kFlagJ) != 0 && box_angle_for_strong_foot(p)) return true;
  if (open_way(p)) return false;
  if (!(ahead_x(p) < opponents_line(p) && angle_distance(ai_player_heading(p), p->wanted_angle) < 0x4000))
    return false;
  const std::int32_t g = rated(p, kAbilityG, 40);
  // A set late_urge short-circuits the draw. Otherwise the draw is made before the position test
  // below, even if that then fails.
  const std::int32_t b = (g_computer_players.side[p->team & 1].late_urge != 0 ||
                          match_random_below(60) < find_set_piece_role(p, kRoleLongShot))
                             ? 10
                             : 0;
  if (!(abs_z(p) < 1832 && ahead_x(p) > 8473.0f && p->action_state != kDribbleState)) return false;
  const std::int32_t x = flag(p, kFlagX) != 0 ? 1 : 0;
  // With g at 60 and neither bonus this is one chance in 30; the flag and b each take 10 off that
  // range.
  if (match_random_below((5 - x) * 10 - g / 3 - b) == 0) return true;
  return angle_distance(p->facing, side_ai(p).preset_direction) > 0x4000 &&
         match_random_below(35 - g / 4 - b) == 0;
}

bool lay_off_for_shot(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint16_t gb = p->goal_angle;
  // A filled first slot means a one-two is already under way, so no second lay-off starts until it
  // is emptied.
  if (s.active_turned_away == 0 || s.one_two[0][0] != kNoPassReceiver || direction_sector_value(gb) < 75)
    return false;
  const std::uint8_t q = choose_pass_receiver_ex(p, gb, 50, 0x5000, 1, 1);
  if (!is_player_id(q) || q > 22) return false;
  const MatchPlayer& m = player_by_id(q);
  // The receiver must be under 6400 from goal and facing within 45 degrees of it. Everything is
  // checked before the writes below, so a false answer leaves the task and the record as they
  // were.
  if (m.goal_dist_sq >= sq(6400) || angle_distance(m.facing, m.goal_angle) >= 0x2000) return false;
  ai_set_pass_task(p, q, 1, 0);
  s.one_two[0][0] = q;
  s.one_two[0][1] = kShotRequest;
  return true;
}

bool try_shot(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  if (p->action_state == kMeetBallState && angle_distance(g_ball.ball_goal_angle, ai_player_heading(p)) > 0x3000)
    return false;
  if (s.active_turned_away != 0 && open_way(p)) return false;
  if (long_shot_test(p)) {
    ai_set_task_sub(p, kTaskShot, kLongShotStep);
    return true;
  }
  // Evaluation stops at the first true test, so the later ones make no draws.
  if (close_shot_test(p) || keeper_shot_test(p) || volley_shot_test(p) || box_shot_test(p)) {
    ai_set_task_sub(p, kTaskShot, kShotStep);
    return true;
  }
  return lay_off_for_shot(p);
}
