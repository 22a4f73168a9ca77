#include "match/actions/contest/ball_claim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/contest/contact_judgement.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/shared/ball_gates.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_table.h"

namespace {

using action_local::pred_x;
using action_local::pred_y;
using action_local::pred_z;
using action_local::st;

constexpr std::uint32_t kMemoWinRan = 0x4;
constexpr std::uint32_t kMemoWinResult = 0x8;
constexpr std::uint8_t kLongClaim = 64;
// The claim delays by match level 0..6.
constexpr std::int32_t kClaimDelayByLevel[7] = {16, 12, 10, 8, 8, 8, 8};
constexpr std::uint32_t kOwnGoalNearSq = 0x1900000;  // 5120 squared
constexpr std::uint8_t kRestartClaimFrames = 96;
constexpr std::int32_t kBlockPress = 0x20000;
constexpr std::int32_t kShotPress = 0x8000;
constexpr std::uint32_t kNearRaceSq = 1024u * 1024u;
constexpr std::uint32_t kFarRaceSq = 1536u * 1536u;
constexpr std::uint32_t kHolderCloseSq = 82943;
constexpr std::uint32_t kOpponentFarSq = 640u * 640u;
constexpr std::int64_t kBlockLeadSq = 320 * 320;
constexpr float kBlockWingZ = 4392.0f;
constexpr std::int32_t kReachHeight = 384;
// No opponent to race: he never meets the ball, and is never near it.
constexpr std::int32_t kNoMeetingFrame = 0x7fffffff;
constexpr std::uint32_t kNoDistance = 0xffffffffu;

float t_free() { return g_loose_ball.frames_since_touch; }
bool t_at_least(int n) { return t_free() >= static_cast<float>(st(n)); }
bool t_at_most(int n) { return t_free() <= static_cast<float>(st(n)); }

std::uint8_t newest() { return g_ball_play.touch_ids[0]; }

std::uint32_t ability_field(const MatchPlayer* p, int byte, int bit) {
  return squad_ability(squad_player_of(*p), ability_word_at_byte(byte), bit);
}

float clamp(float v, float limit) { return v > limit ? limit : (v < -limit ? -limit : v); }

// The player's position entry 32 frames ahead, clamped inside the lines.
void project_target(MatchPlayer* p, float* x, float* z) {
  const float k = static_cast<float>(st(32));
  *x = clamp(p->x + p->vx * k, kTargetLimitX);
  *z = clamp(p->z + p->vz * k, kTargetLimitZ);
}

int grant(MatchPlayer* p, float x, float z) {
  p->target_x = x;
  p->target_z = z;
  return 1;
}

int win(std::uint32_t& memo) {
  memo |= kMemoWinResult;
  return 1;
}


// The race for the ball against the holder or the nearest opponent Q, once
// the delay gate has passed: g and l are the player's and Q's squared
// distances to the ball, u the radius within which the player must be of
// the meeting point when he is farther from the ball than that. The
// opponent S who would meet the ball at the player's meeting point (the
// other side's pressing player there) loses the ball to him when he is the
// holder and the player gets there first; a low ball the player meets
// before S does, or one on its way to him in front of him, is his.
// Whether the player, meeting the ball at frame b from g squared away, gets
// there before the opponent who meets it at frame k from o squared away.
// Both may meet it in the same frame: a still or slow ball lies within the
// meeting reach of both from the first frame searched. The nearer one is
// then first; without that tie-break neither would ever get a still ball
// from its holder and it would lie there for good.
bool meets_first(std::int32_t b, std::int32_t k, std::uint32_t g, std::uint32_t o) {
  return b < k || (b == k && g < o);
}

bool race_for_ball(MatchPlayer* p, std::uint32_t g, std::uint32_t l, std::uint32_t u) {
  const std::int32_t pressed = p->new_press_bits;
  // 10. His own meeting point as the opposing active player sees it.
  const MatchPlayer* watcher = opposing_active_player(p);
  if (!load_player_ball_view(p, watcher ? watcher : p)) {
    replan_ball_meeting_near(p);
    return false;
  }
  const std::int32_t b = g_ball.target_frame;
  // 11. A block press is refused on a ball running out over the touch line.
  if ((pressed & kBlockPress) && ball_path_leaves_touchline()) return false;
  // 12.
  if (std::fabs(g_ball.sim.x) > kGoalLineX || std::fabs(g_ball.sim.z) > kTouchLineZ) return false;
  const TargetCursor kept = save_target_cursor();
  // 13. The opponent who would meet the ball at that point, and when.
  set_pressing_pair_to_point(p->side ^ 1, kept.x, kept.z);
  MatchPlayer* s = player_if_any(g_team_positions.pressing_pair[(p->side ^ 1) & 1][0]);
  std::int32_t k = kNoMeetingFrame;
  std::uint32_t s_dist_sq = kNoDistance;
  if (s) {
    if (!load_player_ball_view(s, p)) replan_ball_meeting_by_goal(s);
    k = g_ball.target_frame;
    s_dist_sq = s->ball_dist_sq;
  }
  // 14. The holder who gets there later loses the ball.
  if (s && s->id == g_ball_play.ball_owner) {
    if ((s_dist_sq <= 0x40000 && g > kHolderCloseSq) || angle_gap(p->ball_angle, p->facing) > 16 ||
        !meets_first(b, k, g, s_dist_sq))
      return false;
    g_ball_play.ball_owner = 0;
    g_restart_wait.ball_claim_countdown = static_cast<std::uint8_t>(st(6));
    g_loose_ball.frames_since_touch = static_cast<float>(kRestartClaimFrames);
  }
  // 15. A low ball he meets first.
  const std::int32_t now = s ? k : static_cast<std::int32_t>(g_ball.target_frame);
  const bool low_there = kept.y > -static_cast<float>(scale_by_ability(p, kReachHeight));
  const bool low_soon = pred_y(frames_for_sim_rate(10)) > -static_cast<float>(scale_by_ability(p, 512));
  if (low_there && low_soon && (g < s_dist_sq || s_dist_sq > kOpponentFarSq) && meets_first(b, now, g, s_dist_sq)) {
    restore_target_cursor(kept);
    return true;
  }
  // 16. A block press only on the wings near the goal line, well ahead of Q.
  if ((pressed & kBlockPress) && b >= now) {
    if (std::fabs(kept.x) < kBoxLineX) return false;
    if (std::fabs(kept.z) < kBlockWingZ || static_cast<std::int64_t>(l) - g < kBlockLeadSq) return false;
  }
  // 17.
  restore_target_cursor(kept);
  if (u < g && squared_distance(p->x, p->z, kept.x, kept.z) >= u) return false;
  // 18. Outside the receiving state: the ball on its way to him in front of
  // him, or a low calm ball he is nearest to and meets first.
  if (p->action_state != kActReceivePass) {
    const bool shot = (pressed & kShotPress) != 0;
    if (g < l || shot) {
      const std::int32_t step = std::max(st(2), 1);
      const std::int32_t end = st(shot ? 20 : 32);
      const float reach = -static_cast<float>(scale_by_ability(p, shot ? 448 : kReachHeight));
      for (std::int32_t i = st(4); i < end; i += step) {
        const float fi = static_cast<float>(i);
        if (squared_distance(pred_x(i), pred_z(i), p->x + p->vx * fi, p->z + p->vz * fi) > 0x40000) continue;
        if (angle_gap(p->facing, angle_to_point(p->x, p->z, pred_x(i), pred_z(i))) <= 32 && pred_y(i) > reach)
          return true;
      }
    }
    if (!(pred_y(0) > -static_cast<float>(kReachHeight) && std::fabs(g_ball.m.vertical_speed) < 6016.0f && g < u &&
          g < l && meets_first(b, k, g, s_dist_sq)))
      return false;
  }
  return true;
}

}  // namespace

int update_ball_claim(MatchPlayer* p) {
  const std::uint16_t bs = g_ball.state;
  if (newest() == p->id && (bs == 15 || bs == 5)) return 1;
  float px, pz;
  project_target(p, &px, &pz);
  const TargetCursor saved = save_target_cursor();
  auto restore = [&] { restore_target_cursor(saved); };
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (t_at_most(20) && g_ball.m.speed > 0x5800) {
    p->ball_claim = 0;
    return 0;
  }
  const bool other_or_none_last = !is_player_id(newest()) || side_of_id(newest()) != p->side;
  if ((owner != 0 && other_or_none_last && bs == 5 && t_free() < static_cast<float>(st(4))) ||
      (owner != p->id && t_at_most(2))) {
    p->ball_claim = 0;
    return 0;
  }
  if (p->ball_claim != 0) return 1;
  const std::uint8_t opp = g_active_player_pair[(p->side ^ 1) & 1].active;
  if (owner == 0 && t_at_least(6) && is_player_id(opp)) {
    MatchPlayer& q = player_by_id(opp);
    if (p->dist_sq[opp] < 0x40000 && load_player_ball_view(&q, &q) &&
        angle_gap(q.move_angle, angle_to_point(q.x, q.z, g_ball.sim.x, g_ball.sim.z)) <= 32) {
      restore();
      p->ball_claim = static_cast<std::uint8_t>(st(8));
      return 1;
    }
  }
  restore();
  if (owner == 0 && t_at_least(20) && squared_distance(p->target_x, p->target_z, p->x, p->z) < 4096) {
    p->ball_claim = kLongClaim;
    return 1;
  }
  if (g_ball_play.ball_controller == 0 && owner == 0 && t_free() < static_cast<float>(frames_for_sim_rate(80))) {
    if (newest() == p->id && bs != 11) {
      if (t_at_most(6) && bs != 15) return 0;
      return grant(p, px, pz);
    }
    if (g_ball.prediction.y[0] > -96.0f && p->ball_dist_sq <= 25600 &&
        (t_at_least(20) || g_ball.m.speed < 6144))
      return grant(p, px, pz);
    const std::uint32_t g = angle_gap(p->facing, p->ball_angle);
    if (g <= 40 && t_at_least(16) && is_player_id(opp) && p->dist_sq[opp] < 0x40000) {
      p->ball_claim = kLongClaim;
      return 1;
    }
    if (g <= 64 && t_free() > static_cast<float>(st(32)) && p->ball_dist_sq < 0x100000) {
      p->ball_claim = kLongClaim;
      return 1;
    }
    if (t_at_least(8) && angle_gap(p->ball_angle, g_ball.m.direction) >= 80 && g_ball.m.speed < 0x4000 &&
        p->speed <= pace_cap(p, 6656) && (g_ball.m.speed < 4096 || t_free() > static_cast<float>(st(8))) &&
        (g < 57 || p->ball_claim != 0)) {
      p->ball_claim = static_cast<std::uint8_t>(st(10));
      return grant(p, px, pz);
    }
    std::int32_t d = p->speed_cap / 2 -
                     static_cast<std::int32_t>(rescale_percent(ability_field(p, 92, 0), 50)) / 10;
    if (angle_gap(p->facing, p->ball_angle) <= 32 && angle_gap(p->move_angle, p->ball_angle) <= 32 &&
        (p->speed < 2048 || (p->ball_dist_sq < 0x900000 && p->speed < pace_cap(p, 4352))) && t_at_least(8))
      d -= 4;
    if (newest() == p->id) {
      if (t_free() > static_cast<float>(st(10)) || g <= 32) return 1;
    }
    if (t_free() < static_cast<float>(st(8))) return 0;
    const bool other_last = is_player_id(newest()) && side_of_id(newest()) != p->side;
    if (other_last && bs == 6 && g_ball.m.vertical_speed > 0.0f && d < 24)
      d = 24;
    d += p->control_kind == kControlComputerTeam ? kClaimDelayByLevel[action_local::match_level()] : 8;
    if (!(static_cast<float>(frames_for_sim_rate(d)) < t_free())) return 0;
  }
  p->ball_claim = 0;
  return grant(p, px, pz);
}

int try_win_ball_from_holder(MatchPlayer* p) {
  std::uint32_t& memo = g_player_frame.player_frame_memo;
  if (memo & kMemoWinRan) return (memo & kMemoWinResult) ? 1 : 0;
  memo |= kMemoWinRan;
  if (ball_path_bearing(p, 0)) return 0;
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner == p->id) return win(memo);
  if (p->control_kind == kControlPad && control_switch_allowed(p)) return 0;
  const bool own_side_last = is_player_id(newest()) && side_of_id(newest()) == p->side;
  std::uint8_t qid;
  if (owner != 0 && !own_side_last) {
    qid = owner;
  } else {
    set_pressing_pair_to_point(p->side ^ 1, g_ball.m.x, g_ball.m.z);
    qid = g_team_positions.pressing_pair[(p->side ^ 1) & 1][0];
  }
  MatchPlayer* q = player_if_any(qid);
  if (!q) return 0;
  const std::uint32_t g = p->ball_dist_sq, l = q->ball_dist_sq;
  // The steal from behind.
  if (qid == owner && is_player_id(newest()) && side_of_id(newest()) == q->side && g + 0x4000 < l &&
      angle_gap(p->facing, g_ball.m.direction) <= 32 && g < 102400 && angle_gap(p->facing, p->ball_angle) <= 16 &&
      angle_gap(p->facing, p->bearings[qid]) > 111) {
    g_restart_wait.ball_claim_countdown = static_cast<std::uint8_t>(st(6));
    g_loose_ball.frames_since_touch = static_cast<float>(kRestartClaimFrames);
    if ((q->action_state == kActRunWithBall || q->action_state == kActTouch || q->action_state == kActRunAtSpeed) && q->speed <= pace_cap(p, 5888)) {
      const float own_goal_x = q->side == 0 ? -kGoalLineX : kGoalLineX;
      if (squared_distance(q->x, q->z, own_goal_x, 0.0f) < kOwnGoalNearSq) {
        g_ball_play.ball_owner = 0;
        return win(memo);
      }
      std::uint32_t e = rescale_percent(ability_field(q, 108, 14), 60);
      if (g_team_data.sheets[q->team & 1].takers[4] == q->squad_slot) e += 10;
      if (e > 99) e = 99;
      if (match_random_chance(static_cast<std::int32_t>(e))) {
        g_ball_play.ball_owner = 0;
        return win(memo);
      }
      q->action_state = kActEaseOff;
      q->sub_state = kSubEntry;
    }
    g_ball_play.ball_owner = 0;
    return win(memo);
  }
  if (owner != 0 && l < g) return 0;
  const std::uint16_t bs = g_ball.state;
  if (bs == 15 && newest() == p->id && t_at_most(32)) return 0;
  // The delay gate.
  const bool other_last = is_player_id(newest()) && !own_side_last;
  std::int32_t k = -1;
  if (other_last && g_ball.m.speed > 8191) k = bs == 1 ? 32 : (bs == 11 ? 12 : 18);
  else if (newest() != p->id) k = 12;
  if (k >= 0) {
    const std::int32_t skill = static_cast<std::int32_t>(rescale_percent(ability_field(p, 92, 0), 50));
    if (static_cast<float>(frames_for_sim_rate((99 - skill) / 20 + k)) >= t_free()) return 0;
  }
  const std::uint32_t u = other_last && l < g ? kNearRaceSq : kFarRaceSq;
  return race_for_ball(p, g, l, u) ? win(memo) : 0;
}

namespace {

using action_local::dist_sq_int;
using action_local::gap;
using action_local::motion_frame_of;
using action_local::motion_of;
using action_local::pace_limit;

constexpr std::int32_t kBumpSpeed = 1024;
constexpr std::uint32_t kBumpGap = 64;
constexpr std::int32_t kBumpReach = 128;
constexpr std::int32_t kFallSpeed = 4352;
// A plain collision: no foul judgement, the reaction by angle only.
constexpr int kCollision = 2;

// The side's nearest figure to the player (its first pressing player)
// when it stands in front of him within reach of his contact point.
MatchPlayer* bump_partner(const MatchPlayer* p, int side) {
  set_pressing_pair_near_player(side, p, 1);
  const std::uint8_t id = g_team_positions.pressing_pair[side][0];
  if (!is_player_id(id) || id == p->id) return nullptr;
  MatchPlayer& q = player_by_id(id);
  if (gap(p->facing, angle_to_point(p->x, p->z, q.x, q.z)) > kBumpGap || player_is_busy(&q)) return nullptr;
  const BoneWorldPosition& c = g_bone_world_position;
  const auto d = static_cast<std::int32_t>(std::sqrt(static_cast<double>(dist_sq_int(q.x, q.z, c.x, c.z))));
  return d < kBumpReach ? &q : nullptr;
}

// The keeper's punches and, before their interrupt frame, his dives at the
// feet: the opponent he meets does not bring him down.
bool keeper_body_motion(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (m == 614 || m == 615 || m == 616) return true;
  if (m != 633 && m != 635 && m != 636) return false;
  const std::uint32_t interrupt = record_break_frame_half(motion_record(m));
  return interrupt == 0 || motion_frame_of(p) < 2.0f * static_cast<float>(interrupt);
}

}  // namespace

void check_body_contacts(MatchPlayer* p) {
  if (p->speed < kBumpSpeed) return;
  const int own = p->side & 1;
  if (MatchPlayer* mate = bump_partner(p, own)) put_opponent_in_contact_state(p, mate, kCollision);
  MatchPlayer* q = bump_partner(p, own ^ 1);
  if (!q) return;
  put_opponent_in_contact_state(p, q, kCollision);
  if (q->speed > pace_limit(p, kFallSpeed) && !keeper_body_motion(p)) contact_fall_check(q, p, kCollision);
}

namespace {

constexpr std::uint32_t kTackleGap = 95, kTackleJudgedGap = 48, kShortReachGap = 32;
constexpr std::uint32_t kNearBallSq = 0x40000, kManFirstSq = 0x4000;
constexpr std::int32_t kShortReach = 192, kMidReach = 128, kLongReach = 256;
// The reaching block 727 reaches only up to this frame.
constexpr float kReachBlockLastFrame = 40.0f;
constexpr int kFallJudged = 1;

// The reach of a tackle motion at its frame, 0 for none; the short-reach
// block motions reach only one frame in three, and not an opponent facing
// the tackler's way.
std::int32_t tackle_reach(const MatchPlayer* p, const MatchPlayer& q) {
  const std::uint16_t m = motion_of(p);
  switch (m) {
    case 4: case 5: case 7: case 8: case 132: case 154: case 155: case 156:
      if (gap(q.facing, p->facing) <= kShortReachGap || match_random_below(3) != 0) return 0;
      return kShortReach;
    case 726: case 728: case 731: return kMidReach;
    case 727: return motion_frame_of(p) <= kReachBlockLastFrame ? kLongReach : 0;
    case 163: case 729: case 730: case 733: case 734: case 735: return kLongReach;
    default: return 0;
  }
}

// Whether a block motion at frame f is past the frame after which it meets
// the man before the ball (728's window closes at frame 33); false for the
// other motions.
bool man_first_window(std::uint16_t m, float f) {
  switch (m) {
    case 727: return f > 9.0f;
    case 728: return f > 10.0f && f < 33.0f;
    case 729: case 730: return f > 3.0f;
    case 731: return f > 10.0f;
    case 733: case 734: case 735: return f > 2.0f;
    default: return false;
  }
}

void tackle_motion_contact_point(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  motion_contact_point_at(p, motion_of(p), motion_frame_of(p), p->facing, mp ? mp->mirror : 0);
}

}  // namespace

void tackle_contact_step(MatchPlayer* p) {
  if (p->speed < kBumpSpeed) return;
  // 1. The other side's first pressing player at his position.
  const int other = (p->side & 1) ^ 1;
  set_pressing_pair_to_point(other, p->x, p->z);
  const std::uint8_t id = g_team_positions.pressing_pair[other][0];
  if (!is_player_id(id)) return;
  MatchPlayer& q = player_by_id(id);
  if (player_is_busy(&q)) return;
  // The tackled man's evasion belongs to a slide of the first-time plays;
  // every caller here is a block or turn of the challenge state.
  // 3. In front of him.
  const std::uint32_t d = gap(p->facing, angle_to_point(p->x, p->z, q.x, q.z));
  if (d > kTackleGap) return;
  // 4. The motion's reach.
  const std::int32_t e = tackle_reach(p, q);
  if (e == 0) return;
  // 5. Did the motion get the man first?
  bool man_first = false;
  if (man_first_window(motion_of(p), motion_frame_of(p))) {
    tackle_motion_contact_point(p);
    const BoneWorldPosition& c = g_bone_world_position;
    man_first = !(p->ball_dist_sq < kNearBallSq && dist_sq_int(q.x, q.z, c.x, c.z) > kManFirstSq);
  }
  // 6. The contact.
  const std::uint8_t cls = motion_class_byte(motion_of(p));
  const bool met = (cls == 32 || cls == 33)
                       ? ball_contact_body_part(p, &q, 0)
                       : d <= 64 && static_cast<std::int32_t>(std::sqrt(static_cast<double>(p->dist_sq[q.id]))) <
                                        e - static_cast<std::int32_t>(d);
  if (!met || g_ball_play.touch_ids[0] == p->id) return;
  // 7. The body contact.
  put_opponent_in_contact_state(p, &q, kCollision);
  tackle_motion_contact_point(p);
  // 8. The judgement of a head-on contact away from the ball.
  if (get_game_state(1) != kSituationOpenPlay || foul_under_watch() || d > kTackleJudgedGap) return;
  const BoneWorldPosition& c = g_bone_world_position;
  if (dist_sq_int(c.x, c.z, pred_x(0), pred_z(0)) <= kManFirstSq) return;
  const std::uint32_t r = body_contact_with_foul_check(p, &q, kFallJudged);
  std::int32_t foul_kind = static_cast<std::int32_t>(r & 0xffffu);
  std::int32_t points = static_cast<std::int32_t>(r >> 16);
  if (points == 0 && man_first) {
    foul_kind = 0;
    points = 1;
  }
  if ((mode5_active() && !mode5_rule_a()) || points == 0) return;
  resolve_contest(p, &q, foul_kind, man_first ? points : 1);
}
