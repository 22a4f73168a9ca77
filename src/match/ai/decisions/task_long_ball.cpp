// Task 14: long balls and lofted switches of play.
//
//   0      choose a long ball (or the switch of play, or carry on)
//   3      play the long ball to the target (turning first; a relay pass
//          when the turn takes too long)
//   4, 5   knock the ball on and wait for the challenge, then play it
//   16, 17 look for a switch of play to the other half of the width, and
//          play it
//
// long_ball_open, shared with the task choice and task 15, lives here.
#include "match/ai/decisions/long_ball.h"

#include "match/ai/decisions/task_choice.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/pass_request_answer.h"
#include "match/ai/decisions/pass_task.h"
#include "match/ai/decisions/skill_moves.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

#include <cmath>

using namespace decision_fields;
using namespace decision_geometry;
using namespace pass_task_local;

namespace {

// ai_task_long_ball runs one step per call, chosen by p->ai_subtask, and the steps hand their
// receiver on through p->ai_target. choose fills in the target and a timer; play_long then kicks,
// turns further, knocks the ball on or plays a relay, depending on the angle to that target. The
// switch of play finds its target through pass_after_hold_ok and kicks in play_switch. When
// nothing suits, the steps hand the player back to another task instead of holding him here.
constexpr std::uint16_t kNoAngle = 0xffff;
enum LongBallStep : std::uint32_t {
  kChoose = 0,
  kPlayLong = 3,
  kKnockOn = 4,
  kWaitChallenge = 5,
  kLookForSwitch = 16,
  kPlaySwitch = 17,
};
constexpr std::uint8_t kLoftKeepVariant = 255, kLoftNoReceiver = 254;
constexpr std::uint8_t kRelayOneTwo = 3;
constexpr std::uint8_t kSkillKnockOn = 7, kSkillShield = 12;
constexpr float kSwitchWidth = 5819.3335f;
// Squared distances with roots of about 6732.5 and 3366.25, the second half the first. They are
// the minimum lengths of the two scans in choose while play is in his own half.
constexpr float kFarOwnHalfSq = 45326556.0f, kNearOwnHalfSq = 11331639.0f;

// Reads p->ai_target at the moment of the kick, so the target must be set before this is called.
void the_long_ball(MatchPlayer* p) {
  ai_play_ball_to(p, static_cast<std::uint8_t>(p->ai_target), kLoftKeepVariant, kCmdLoft);
}

// Tries the switch of play, then the man found by long_ball_open, then a scan of the team-mates
// ahead, and at last a free direction. It returns true on all paths, also when it has handed the
// player to another task.
bool choose(MatchPlayer* p) {
  const std::uint16_t h = ai_player_heading(p);
  const std::uint8_t level = g_computer_players.skill_level;
  // 1.
  std::int32_t c = (99 - rated(p, kAbilityD, 30)) / 5 + 10;
  // c is the "one in c" chance of a switch of play. A rating of 99 gives 10 and one of 49 gives
  // 20; a tactic value of 60 halves it in 60 of 150 draws. The two lowest skill levels add 100
  // afterwards, which makes the switch rare.
  if (match_random_below(150) < side_tactic_percent(p, 4)) c /= 2;
  if (level <= 1) c += 100;
  if (angle_distance(h, p->wanted_angle) > 0x800 && match_random_below(static_cast<std::uint32_t>(c)) == 0 &&
      std::fabs(p->z) > kSwitchWidth) {
    ai_plan8_task(p);
    return true;
  }
  // 2.
  const std::uint8_t zone = player_zone_code(p->id);
  // k sets how far ahead a receiver must be, in units of 256: zone 2 gives 6, so 1536 further up
  // the pitch.
  const std::int32_t k = zone <= 1 ? 8 : zone == 2 ? 6 : zone == 3 ? 4 : 0;
  // 3.
  const int list = (p->side & 1) == 0 ? kListA : kListB;
  std::uint16_t d = kNoAngle;
  // The thresholds rise, so a sector with a low value is taken before a fuller one is allowed. The
  // result is used only in step 9.
  for (std::uint8_t t : {std::uint8_t{0}, std::uint8_t{30}, std::uint8_t{50}}) {
    d = pick_sector_entry(list, 3, t);
    if (d != kNoAngle) break;
  }
  // 4.
  if (g_ball_play.ball_owner != 0) {
    // 5.
    const std::uint8_t m = long_ball_open(p);
    if (m != 0) {
      ai_set_subtask(p, kPlayLong);
      // Sets the time he has to turn toward the target. When it has run out, play_long looks for a
      // relay instead.
      p->ai_timer = frames_for_sim_rate(100);
      p->ai_target = m;
      return true;
    }
    // 6.
    std::uint32_t w = 0x2800;
    // The angle within which he will still try a long ball opens from 0x2800 to 0x4000 when the
    // narrow lane to goal is blocked, and to 0x3000 when only the wider, shorter one is. Deep in
    // his own part of the pitch the lanes are tested over a longer distance.
    if (play_deep_own_3008(p)) {
      if (!lane_is_clear(p, p->goal_angle, 32, sq(2304)))
        w = 0x4000;
      else if (!lane_is_clear(p, p->goal_angle, 48, sq(1536)))
        w = 0x3000;
    } else if (!lane_is_clear(p, p->goal_angle, 32, sq(1792))) {
      w = 0x4000;
    } else if (!lane_is_clear(p, p->goal_angle, 48, sq(1024))) {
      w = 0x3000;
    }
    // 7, 8.
    if (angle_distance(h, p->wanted_angle) < w) {
      const float sg = side_sign(p);
      const bool own_half = play_midpoint_own_half(p);
      const std::uint8_t first = first_id_of_side(p->side & 1);
      // The first scan accepts only distant team-mates, and the second lowers the minimum
      // distance, for example from 3072 to 2048 outside his own half. The second scan runs only if
      // the first finds nobody.
      for (int scan = 0; scan < 2; ++scan) {
        const float bound = scan == 0 ? (own_half ? kFarOwnHalfSq : static_cast<float>(sq(3072)))
                                      : (own_half ? kNearOwnHalfSq : static_cast<float>(sq(2048)));
        std::uint8_t pick = 0;
        // Counts down and stops at 1, so the keeper is never a target.
        for (int n = kPlayersPerSide - 1; n >= 1; --n) {
          MatchPlayer& m2 = player_by_id(static_cast<std::uint8_t>(first + n));
          if (!player_is_active(&m2) || m2.id == p->id) continue;
          if (!(sg * m2.x >= sg * p->x + static_cast<float>(256 * k))) continue;
          if (!(static_cast<float>(dist_sq_between(p, &m2)) >= bound)) continue;
          std::uint32_t g = angle_distance(p->wanted_angle, bearing_between(p, &m2));
          // A man with the role can have his angle halved, which moves him into a better band:
          // 0x3000 becomes 0x1800, which falls in the second band and not the first, because the
          // limits are strict.
          if (match_random_below(60) < find_set_piece_role(&m2, 6)) g /= 2;
          if (g < 0x1800) {
            if (pick == 0) pick = m2.id;
          } else if (g < 0x2800) {
            // A man in the outer bands can replace an earlier pick, one time in three or one time
            // in five. A man in the inner band is taken only while there is no pick yet.
            if (pick == 0 || match_random_below(3) == 0) pick = m2.id;
          } else if (g < 0x3800) {
            if (pick == 0 || match_random_below(5) == 0) pick = m2.id;
          }
          // A team-mate with no opponent within 1792 wins at once, even when his angle lies
          // outside all three bands.
          if (!nearest_opponent_within(&m2, 1792.0f)) {
            pick = m2.id;
            break;
          }
        }
        if (pick != 0) {
          ai_set_subtask(p, kPlayLong);
          p->ai_timer = frames_for_sim_rate(100);
          p->ai_target = pick;
          // The turn toward the target starts on this frame; play_long takes over on the next
          // call.
          set_wanted_direction(p, adjust_dribble_direction(p, bearing_between(p, &player_by_id(pick))), 0);
          return true;
        }
      }
      ai_set_task(p, kTaskChoose);
      return true;
    }
  }
  // 9.
  if (d == kNoAngle)
    ai_set_task(p, kTaskChoose);
  else
    set_wanted_direction(p, adjust_dribble_direction(p, d), 0);
  return true;
}

// The order matters: an open way to goal is used for a knock-on before the kick is considered, and
// the relay comes only when the angle is still too large. The small-angle kick accepts anything
// under 0x3000, or under 0x4000 when the lane to the target is blocked.
bool play_long(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  MatchPlayer& t = target_record(p->ai_target);
  const std::uint16_t h = ai_player_heading(p);
  const std::uint16_t b = bearing_between(p, &t);
  const std::uint32_t a3 = angle_distance(h, b);
  // 1.
  if (g_ball_play.ball_owner == p->id && angle_distance(b, p->goal_angle) < 0x2000 &&
      lane_is_clear(p, p->goal_angle, 48, sq(3584)) && !nearest_opponent_within(p, 2048.0f) &&
      angle_distance(h, p->goal_angle) < 0x2000) {
    // The same timer spaces out the repeated knocks in the next step.
    p->ai_timer = scaled_frames(20);
    ai_run_skill_move(p, kSkillKnockOn);
    ai_set_subtask(p, kKnockOn);
    return true;
  }
  // 2, 3.
  if (a3 < 0x3000 || (!lane_is_clear(p, b, 32, sq(2560)) && a3 < 0x4000)) {
    the_long_ball(p);
    return true;
  }
  // 4.
  if (mate_far_ahead_in_middle(p, &t)) {
    // Played to no player at all, with the variant that stands for no receiver.
    ai_play_ball_to(p, kNoPlayer, kLoftNoReceiver, kCmdLoft);
    return true;
  }
  // 5.
  const std::uint16_t aim = adjust_dribble_direction(p, predicted_aim(p, &t));
  const float sg = side_sign(p);
  // Once level with or past the middle of his own side he accepts a fuller sector to carry the
  // ball through, 75 instead of 50.
  const std::uint8_t tt = sg * p->x >= sg * team_lines_of_side(p->side & 1).mid_x ? 75 : 50;
  const std::uint16_t e = pick_sector_near_heading(aim, 3, tt);
  // 6.
  if (answer_byte(p, kAnsweredLevel) < 2 && p->ai_timer == 0) {
    s.receiver_hint = t.id;
    const std::uint8_t q = choose_pass_receiver_ex(p, h, 50, 0x4000, 0, 2);
    // The relay man must be a valid player and must himself have a clear lane toward the target,
    // or the ball would get stuck with him.
    if (q != kNoPassReceiver && is_player_id(q) && q <= 22 &&
        lane_is_clear(&player_by_id(q), bearing_between(&player_by_id(q), &t), 32, sq(2560))) {
      ai_set_pass_task(p, q, 1, 0);
      // Records who receives the pass, which kind of relay it is, and the man he is to play it on
      // to.
      s.one_two[0][0] = q;
      s.one_two[0][1] = kRelayOneTwo;
      s.one_two[0][2] = t.id;
      return true;
    }
    // There is no return here, so step 7 still gives the player a direction for this frame.
    ai_set_task(p, kTaskChoose);
  }
  // 7.
  if (e == kNoAngle)
    ai_set_task(p, kTaskChoose);
  else
    set_wanted_direction(p, e, 0);
  return true;
}

bool play_switch(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  MatchPlayer& t = target_record(p->ai_target);
  const std::uint16_t h = ai_player_heading(p);
  const std::uint16_t b = bearing_between(p, &t);
  const std::uint32_t d2 = dist_sq_between(p, &t);
  // 1.
  if (!pass_should_wait(p, b, d2) && angle_distance(b, h) < 0x2800) {
    the_long_ball(p);
    // While this count is above zero, find_task_pass_receiver and try_turn_pass refuse to start a
    // pass.
    s.pass_lockout = static_cast<std::uint8_t>(scaled_frames(16));
    return true;
  }
  // 2.
  if (direction_sector_value(b) < 50) {
    // The way to the target is open enough, so he turns straight to him and skips the search for a
    // dribbling direction.
    set_wanted_direction(p, b, 0);
    return true;
  }
  // 3.
  bool crowded = false;
  std::uint16_t d = choose_dribble_sector_direction(p, b, &crowded);
  const std::uint8_t level = g_computer_players.skill_level;
  // 4.
  if (level >= 3 && (crowded || opponent_closing_in(p) != 0)) {
    const bool turned = s.active_turned_away != 0;
    const std::uint16_t dirs[3] = {h, h, p->wanted_angle};
    const std::uint32_t widths_turned[2] = {0x3000, 0x4000};
    const std::uint32_t widths[3] = {0x2000, 0x3000, 0x3000};
    // widths_turned has just two entries, so the loop must stop at two when active_turned_away is
    // set. In the other case the third search goes along the wanted angle.
    const int n = turned ? 2 : 3;
    for (int i = 0; i < n; ++i) {
      const std::uint8_t g = choose_pass_receiver(p, dirs[i], 80, turned ? widths_turned[i] : widths[i]);
      if (g == kNoPassReceiver) continue;
      // During the lockout a man from the two latest touch slots is passed over, which avoids
      // giving the ball straight back; the next window is then tried.
      if (s.pass_lockout != 0 && (g == g_ball_play.touch_ids[0] || g == g_ball_play.touch_ids[1])) continue;
      ai_set_task_sub(p, kTaskPass, 1);
      // The pass task starts in its to-feet mode and reads this target on its next run.
      p->ai_target = g;
      // The count is eight bits wide and goes from 255 back to 0.
      g_computer_players.pass_hand_overs = static_cast<std::uint8_t>(g_computer_players.pass_hand_overs + 1);
      return true;
    }
  }
  // 5, 6.
  if (level >= 4 && crowded) d = turn_toward(d, h, 0x2800);
  set_wanted_direction(p, d, 0);
  return true;
}

}  // namespace

// which counts from 1 to 5 while the array counts from 0, so 4 reads tactic[3]. Any other number
// gives 0, which never halves the odds in choose.
std::int32_t side_tactic_percent(const MatchPlayer* p, int which) {
  if (which < 1 || which > 5) return 0;
  return g_team_data.setups[p->team & 1].tactic[which - 1];
}

// Answers with a player id, or 0 when no long ball is on. The checks on the passer's own
// surroundings come first, so the team is scanned only when he has room to strike the ball.
std::uint8_t long_ball_open(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1.
  if (count_players_in_cone(p, p->goal_angle, 32, sq(1536), 2) != 0) return 0;
  // 2.
  if (trunc_abs(p->x - team_lines_of_side(p->side & 1).most_advanced_x) < 3072) return 0;
  // 3.
  const std::uint32_t g = s.active_turned_away != 0 ? 3072 : 2048;
  // With active_turned_away set he needs more room: 3072 of clear lane and no opponent within
  // 1536, against 2048 and 1024 otherwise.
  if (!lane_is_clear(p, p->goal_angle, 32, g * g) || nearest_opponent_within(p, static_cast<float>(g / 2))) return 0;
  // 4.
  const float sg = side_sign(p);
  const std::uint8_t first = first_id_of_side(p->side & 1);
  std::uint8_t answer = 0;
  for (int n = 0; n < kPlayersPerSide; ++n) {
    MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + n));
    if (!player_is_active(&m) || m.id == p->id || m.role == 0) continue;
    if (sg * m.x < sg * p->x || dist_sq_between(p, &m) < sq(3072)) continue;
    // A later match overwrites an earlier one, so the qualifying man with the highest id is
    // returned, not the nearest or the freest.
    if (angle_distance(bearing_between(p, &m), p->goal_angle) < 0x2000) answer = m.id;
  }
  return answer;
}

bool ai_task_long_ball(MatchPlayer* p) {
  switch (p->ai_subtask) {
    case kChoose: return choose(p);
    case kPlayLong: return play_long(p);
    case kKnockOn:
      if (p->speed == 0) {
        if (nearest_opponent_within(p, 2048.0f)) ai_run_skill_move(p, kSkillShield);
        ai_set_subtask(p, kWaitChallenge);
        p->ai_timer = frames_for_sim_rate(80);
        // If an opponent already beats him to the ball when he stops, the long ball goes at once
        // instead of a frame later.
        if (opponent_nearer_ball(p)) the_long_ball(p);
        return true;
      }
      // While he is still moving, the knock-on is repeated each time the 20-frame timer runs out.
      if (p->ai_timer == 0) {
        ai_run_skill_move(p, kSkillKnockOn);
        p->ai_timer = scaled_frames(20);
      }
      return true;
    case kWaitChallenge:
      if (opponent_nearer_ball(p)) the_long_ball(p);
      return true;
    case kLookForSwitch: {
      const std::uint8_t r = pass_after_hold_ok(p);
      if (r != 0) {
        p->ai_target = r;
        ai_set_subtask(p, kPlaySwitch);
        // Runs the switch in the same call, so the kick can go on the frame the target is found.
        return play_switch(p);
      }
      // With nobody open on the other side he tries a short pass along his heading, then a looser
      // one toward goal, and otherwise goes over to carrying the ball.
      if (choose_pass_receiver_near(p, ai_player_heading(p), 80, 0x2000)) return true;
      if (choose_pass_receiver_near(p, g_ball.ball_goal_angle, 50, 0x4000)) return true;
      ai_set_task(p, kTaskCarry);
      return true;
    }
    case kPlaySwitch: return play_switch(p);
    default: return false;
  }
}
