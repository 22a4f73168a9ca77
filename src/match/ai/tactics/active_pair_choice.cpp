/*
 * Picks a side's first and second man for the ball and stores them in g_active_player_pair.
 * choose_active_pair refreshes the shared pair flags, then hands over to one chooser according to
 * who holds the ball and how it is moving. The choosers mostly give each candidate a cost built
 * from his distance, with surcharges for men who should stay put and discounts for the present
 * pair, and the lowest cost wins. The previous pair is an input to the next choice, so it must
 * stay intact until the new one is written.
 */
#include "match/ai/tactics/active_pair_choice.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"

using namespace defending_fields;

namespace {

constexpr std::uint32_t kNearBallSq = 0x40000;  // 512 squared
constexpr std::uint8_t kJobPress = 37;
constexpr std::uint8_t kJobLineCover = 51;
// The key a man on a marking job gets in the loose-ball choice: he is left
// out of it unless nobody else can go.
constexpr std::uint64_t kMarkerKey = 76195440;
constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
constexpr auto kWideZ = kBoxHalfWidth;

// Multiplying x by this sign makes both sides read alike: a larger s * x is further from the
// side's own goal, which lies at -kGoalLineX * s.
float sign_of(int side) { return (side & 1) == 0 ? 1.0f : -1.0f; }
bool valid_id(std::uint8_t id) { return id >= 1 && id <= 22; }
bool open_way_of(int side) { return g_rule_event.open_lane[side & 1] != 0; }
bool alert() { return g_team_analysis.attack_alert != 0; }
std::uint8_t zone_of_play() { return player_zone_code(kNoPlayer); }
std::uint8_t skill() { return g_computer_players.skill_setting; }
std::uint32_t fr(int i) { return static_cast<std::uint32_t>(scaled_frames(i)); }
// Never below 1, because the result is used as a divisor in the frame-counter tests.
std::uint32_t period(int i) { return fr(i) < 1 ? 1u : fr(i); }
std::uint8_t opposing_active(const MatchPlayer* p) { return g_active_player_pair[(p->side & 1) ^ 1].active; }
bool is_active(const MatchPlayer* p) { return g_active_player_pair[p->side & 1].active == p->id; }
bool is_second(const MatchPlayer* p) { return g_active_player_pair[p->side & 1].second == p->id; }
std::uint8_t threat_of_target(const MatchPlayer* p) {
  const std::uint8_t t = marking_target_of(p);
  return valid_id(t) ? threat_class_of(&player_by_id(t)) : 0;
}
// A man for whom this holds has his distance divided by 256, or his squared distance by 65536, in
// the choosers below, so he nearly always beats the others.
bool locked(const MatchPlayer* p) { return p->control_kind != 1 && player_on_pad(p) == 1; }
bool pad_driven(const MatchPlayer* p) { return player_on_pad(p) != 0; }
// No team keeps switch blocks yet: no controller-driven player is held
// back from first place.
bool switch_blocked(const MatchPlayer*) { return false; }
// Fielded, and in the figure-less state only in the drills' play mode.
bool admitted(const MatchPlayer* p) { return player_is_fielded(p) && p->action_state != kNoActionState; }
bool in_state(const MatchPlayer* p, std::initializer_list<int> states) {
  for (int s : states)
    if (p->action_state == s) return true;
  return false;
}
bool near_first_group(const MatchPlayer* p) {
  return in_state(p, {kActBallHunt, kActCloseDown, kActRunToBall, kActJumpClear, kActVolleyClear, kActWaitFirstTime});
}

std::uint32_t d2_to(const MatchPlayer* p, float x, float z) { return squared_distance(p->x, p->z, x, z); }

// Works on the pair of the previous choice, since it runs before a new one is written. The id is
// the side's first outfield player, which is why the loop over his own side stops after
// kPlayersPerSide - 1 men.
void compute_working_flags(std::uint8_t id) {
  const int side = side_of_id(id);
  const float s = sign_of(side);
  const MatchPlayer& first = player_by_id(id);
  PairChoiceFlags& f = g_defending.pair_flags;
  f.own_half = (carrier_lane_clear() || alert() || open_way_of(side ^ 1)) && play_midpoint_own_half(&first) ? 1 : 0;
  const std::uint8_t act = g_active_player_pair[side].active;
  int dangerous = 0, goal_side = 0;
  const std::uint8_t opp = first_id_of_side(side ^ 1);
  for (std::uint8_t q = opp; q < opp + kPlayersPerSide; ++q)
    if (threat_class_of(&player_by_id(q)) >= 3) ++dangerous;
  for (std::uint8_t q = id; q < id + kPlayersPerSide - 1; ++q)
    if (q != act && s * player_by_id(q).x < s * g_ball.m.x) ++goal_side;
  // Set when the men goal-side of the ball, the active one left out, are more than the opponents
  // of threat class 3 or higher: 2 threats against 3 men give 1, and 3 against 3 give 0.
  f.outnumbered = dangerous < goal_side ? 1 : 0;
  const bool open = open_way_of(side ^ 1) || (carrier_lane_clear() && zone_of_play() >= 3);
  // The active man passes this test when he is upfield of the ball or less than 512 units
  // goal-side of it.
  f.level = open && valid_id(act) && s * player_by_id(act).x + 512.0f > s * g_ball.m.x ? 1 : 0;
}

void write_pair(int side, std::uint8_t first, std::uint8_t second) {
  g_active_player_pair[side].active = first;
  g_active_player_pair[side].second = second;
}

// The last fixes of the ball-state-1 and loose-ball choices.
void final_fixes(int side, std::uint8_t old_first, std::uint8_t old_second, std::uint8_t first, std::uint8_t second) {
  // A second man who has already joined the ball hunt keeps his place, unless the new choice has
  // him in it anyway.
  if (valid_id(old_second) && player_by_id(old_second).action_state == kActBallHuntJoined && old_second != first &&
      old_second != second)
    second = old_second;
  // One man may not fill both places. If he was the old first, the old second stays beside him;
  // otherwise the old first drops to second.
  if (first == second) second = first == old_first ? old_second : old_first;
  write_pair(side, first, second);
}

// Keeps the two lowest distances in one pass, with the ball owner at 0 so that he comes first.
// Distances 900, 400, 600 in id order go: 900 is first; 400 takes over and pushes 900 to second;
// 600 then replaces 900. With a single candidate second stays kNoPlayer, and with none the pair is
// left alone.
void choose_pair_on_ball(int side, std::uint8_t start, int count) {
  const std::uint8_t holder = g_ball_play.ball_owner;
  std::uint8_t first = kNoPlayer, second = kNoPlayer;
  std::uint64_t first_pen = kNoKey, first_key = kNoKey, second_key = kNoKey;
  for (int i = 0; i < count; ++i) {
    const auto pid = static_cast<std::uint8_t>(start + i);
    const MatchPlayer& p = player_by_id(pid);
    if (!admitted(&p)) continue;
    std::uint64_t key = pid == holder ? 0 : p.ball_dist;
    if (pid != holder && locked(&p)) key /= 256;
    const std::uint64_t pen = key + (p.control_kind != 0 && switch_blocked(&p) ? 0x1000 : 0);
    if (pen < first_pen) {
      const std::uint8_t displaced = first;
      const std::uint64_t displaced_key = first_key;
      first = pid, first_pen = pen, first_key = key;
      if (displaced != kNoPlayer && displaced_key < second_key) second = displaced, second_key = displaced_key;
    } else if (key < second_key) {
      second = pid, second_key = key;
    }
  }
  if (first == kNoPlayer) return;
  write_pair(side, first, second);
}

// Runs two contests in one pass, v for first place and u for second, both on squared distance to
// the ball, or to the pass aim point while the ball is held. Within the first scaled 2 frames
// after a touch it leaves the pair as it is.
void choose_pair_ball_state1(int side, std::uint8_t start) {
  const LooseBallState& lb = g_loose_ball;
  if (lb.frames_since_touch < static_cast<float>(fr(2))) return;
  const ActivePlayerPair old = g_active_player_pair[side];
  const bool held = g_ball.hold_frames > 1;
  float qx = g_ball.m.x, qz = g_ball.m.z;
  if (held) qx = static_cast<float>(g_pass_aim_point.aim_point_x), qz = static_cast<float>(g_pass_aim_point.aim_point_z);
  const bool fresh = lb.frames_since_touch <= static_cast<float>(frames_for_sim_rate(48));
  const bool early = g_ball.hold_frames < fr(16);
  std::uint8_t first = kNoPlayer, second = kNoPlayer, reserve = kNoPlayer;
  std::uint64_t best_v = kNoKey, best_u = kNoKey;
  for (int i = 0; i < kPlayersPerSide - 1; ++i) {
    const auto pid = static_cast<std::uint8_t>(start + i);
    const MatchPlayer& p = player_by_id(pid);
    if (!admitted(&p)) continue;
    std::uint64_t v = 0, u = 0;
    const std::uint64_t d2 = d2_to(&p, qx, qz);
    // A receiver's v of 0 wins first place. His u of 0, like that of a locked man, means he does
    // not stand for second, as the test on u below skips zero.
    if (p.action_state == kActReceivePass) {
      v = u = 0;
    } else if (locked(&p)) {
      v = d2 / 65536, u = 0;
    } else {
      // Once a scaled 48 frames have passed since the touch, only receivers and locked men are
      // still considered.
      if (!fresh) continue;
      const bool group = near_first_group(&p);
      v = group ? d2 / 4096 : (p.action_state == kActWall ? d2 + 0x1000000 : d2);
      u = v;
      // The surcharges are squares of distances: 0x400000 is 2048 squared and 0x900000 is 3072
      // squared. They make it harder to take first place from the man who has it.
      if (pid != old.active) v += held ? 0x900000 : 0x400000;
      if (g_ball_play.out_of_possession[p.team & 1] != 0 && !group) {
        // The same 8192, 3072 and 1536 units as in choose_defending_pair, squared here. Classes 17
        // and 18 pay the small charge for first place but the full 8192 for second.
        switch (press_class(&p)) {
          case 0:
          case 16: v += 0x4000000, u += 0x4000000; break;
          case 1: v += 0x900000, u += 0x900000; break;
          case 2: v += 0x240000, u += 0x240000; break;
          case 17: v += 0x900000, u += 0x4000000; break;
          case 18: v += 0x240000, u += 0x4000000; break;
          default: break;
        }
      }
      if (marking_target_of(&p) != 0) {
        const std::uint8_t mate = p.near_ids[p.side & 1][1];
        // A marker with no team-mate within 2048 units is charged more for leaving his man: 4096
        // squared instead of 2048 squared.
        const bool alone = !valid_id(mate) || p.dist_sq[player_slot(mate)] > 0x400000;
        u += alone ? 0x1000000 : 0x400000;
      }
      if (early) {
        if (pid == old.active) v /= 16, u /= 16;
        if (pid == old.second) u /= 16;
      }
    }
    if (pad_driven(&p) && switch_blocked(&p)) v += 0x1000000;
    if (v <= best_v) best_v = v, first = pid;
    if (u != 0 && u < best_u) {
      // Remembers the man just displaced, so that second place can still be filled if the winner
      // of u turns out to be the first man too. Without a reserve, final_fixes falls back on the
      // old pair.
      reserve = second;
      best_u = u, second = pid;
    }
  }
  if (first == kNoPlayer) return;
  if (first == second && reserve != kNoPlayer) second = reserve;
  final_fixes(side, old.active, old.second, first, second);
}

// Ranks the outfield men by squared distance to where the ball is predicted to be, not to where it
// is now. Men already going for the ball have theirs divided by 4096, so 640 units count as 100
// instead of 409600.
void choose_pair_loose(int side, std::uint8_t start) {
  const ActivePlayerPair old = g_active_player_pair[side];
  const int k = prediction_frame(g_scaled_frames.entry[10]);
  const float qx = g_ball.prediction.x[k], qz = g_ball.prediction.z[k];
  const std::uint8_t z = zone_of_play();
  const bool young = g_computer_players.in_play_ticks < in_play_watch_runs(8);
  std::uint8_t first = kNoPlayer, second = kNoPlayer;
  std::uint64_t first_v = kNoKey, second_v = kNoKey;
  for (int i = 0; i < kPlayersPerSide - 1; ++i) {
    const auto pid = static_cast<std::uint8_t>(start + i);
    const MatchPlayer& p = player_by_id(pid);
    if (!admitted(&p)) continue;
    const std::uint64_t d2 = d2_to(&p, qx, qz);
    std::uint64_t v = d2;
    if (locked(&p)) {
      v = d2 / 65536;
    } else if (near_first_group(&p)) {
      v = d2 / 4096;
    } else if (p.action_state == kActDown) {
      const auto& nb = g_team_positions.near_ball_pair[side];
      // A man on the ground stays a candidate only if update_near_ball_pair has listed him as
      // close to the ball.
      if (nb[0] != pid && nb[1] != pid) continue;
    } else if (p.action_state != kActContactReaction && !player_can_act(&p)) {
      continue;
    }
    if (young && p.role >= 29) v += 0x1000000;
    const std::uint8_t target = marking_target_of(&p);
    const bool marks_other = target != 0 && target != opposing_active(&p);
    // The key replaces the cost outright, so discounts earned above are lost as well.
    if (p.role >= 1 && p.role <= 9 && marks_other && (z <= 1 || (z <= 3 && !open_way_of(side ^ 1)))) v = kMarkerKey;
    if (threat_of_target(&p) == 3 && p.action_state == kActMoveToTarget) v = kMarkerKey;
    // Keeps the choice from flickering between two men. An active man 2500 units away costs
    // 6250000; a rival at 1500 costs 2250000 + 4194304 = 6444304 and loses, while one at 1400
    // costs 6154304 and takes over.
    if (pid != old.active) v += 0x400000;
    const bool blocked = pad_driven(&p) && switch_blocked(&p);
    if (!blocked && v <= first_v) {
      // The old first can move down without a comparison, because second_v is never below first_v.
      if (first != kNoPlayer) second = first, second_v = first_v;
      first = pid, first_v = v;
    } else if (v <= second_v) {
      second = pid, second_v = v;
    }
  }
  if (first == kNoPlayer) return;
  final_fixes(side, old.active, old.second, first, second);
}

}  // namespace

void choose_active_pair(std::uint8_t id) {
  if (get_game_state(1) != kSituationOpenPlay || g_ball.state == kBallKickedOff) return;
  const int side = side_of_id(id);
  // 1.
  const std::uint8_t keeper = first_id_of_side(side);
  const std::uint8_t holder = g_ball_play.ball_owner;
  const bool with_keeper = holder == keeper || player_by_id(keeper).action_state == kActReceivePass ||
                           g_active_player_pair[side].active == keeper;
  // The keeper has the id just below the outfield men, so starting from him takes a count one
  // higher. He is included only when he holds the ball, is receiving a pass or is already the
  // active man.
  const std::uint8_t start = with_keeper ? keeper : id;
  // Has to come before any chooser, because the class functions they call read these flags.
  compute_working_flags(id);
  // 2.
  if (holder != 0) {
    const MatchPlayer& first = player_by_id(id);
    if (g_ball_play.keeper_ball_flag == 0 && g_ball_play.out_of_possession[first.team & 1] != 0) {
      choose_defending_pair(id);
      return;
    }
    choose_pair_on_ball(side, start, with_keeper ? kPlayersPerSide : kPlayersPerSide - 1);
    return;
  }
  // 3 .. 5.
  if (g_ball.state == kBallSetPieceKick) {
    choose_pair_ball_state1(side, start);
  } else if (g_ball_play.landing_point_x != kNoPoint) {
    choose_pair_by_landing_point(id);
  } else {
    choose_pair_loose(side, start);
  }
}

// Lets only locked men change the pair, ranked by distance to the landing point. With none of them
// the pair stands, unless one man fills both places, in which case a pressing pair is chosen for
// the point.
void choose_pair_by_landing_point(std::uint8_t id) {
  const int side = side_of_id(id);
  ActivePlayerPair& pair = g_active_player_pair[side];
  const auto lx = static_cast<float>(g_ball_play.landing_point_x), lz = static_cast<float>(g_ball_play.landing_point_z);
  NearestTwo lockeds;
  int n = 0;
  for (std::uint8_t q = id; q <= last_id_of_side(side); ++q) {
    const MatchPlayer& p = player_by_id(q);
    if (!player_is_active(&p) || !locked(&p)) continue;
    ++n;
    lockeds.offer(q, d2_to(&p, lx, lz) / 65536);
  }
  if (n == 0) {
    if (pair.active == pair.second && valid_id(pair.active)) {
      choose_pressing_pair_for_point(side, lx, lz, 0, 1);
      pair.second = pressing_partner(&player_by_id(pair.active));
    }
    return;
  }
  if (n == 1) {
    // The displaced active man becomes second. If the locked man was second before, the two simply
    // swap; if he was already active, nothing changes.
    if (pair.active != lockeds.id[0]) pair.second = pair.active, pair.active = lockeds.id[0];
    return;
  }
  pair.active = lockeds.id[0];
  pair.second = lockeds.id[1];
}

// Chooses the first man by cost, derives the deep flag from him, then chooses the second by a
// different cost that favours men between the ball and the own goal. That order matters, since
// cover_class and zone5_weight read the flag.
void choose_defending_pair(std::uint8_t id) {
  const int side = side_of_id(id);
  const float s = sign_of(side);
  ActivePlayerPair& pair = g_active_player_pair[side];
  PairChoiceFlags& f = g_defending.pair_flags;
  const std::uint32_t frame = g_match_frame.frame_counter;
  const std::uint8_t holder = g_ball_play.ball_owner;
  // 1.
  if (frame % period(20) <= 1 && valid_id(pair.active) && player_by_id(pair.active).job == kJobPress &&
      player_by_id(id).control_kind == 1)
    active_job37_refresh(&player_by_id(pair.active));
  // 2.
  bool chase_on = false;
  if (valid_id(pair.second) && valid_id(pair.active)) {
    const MatchPlayer& sec = player_by_id(pair.second);
    if (sec.action_state == kActBallHuntJoined) {
      const std::uint32_t to_active = sec.dist_sq[player_slot(pair.active)];
      // The second man is being left behind: either he is within 512 units of the active man yet
      // more than 512 from the ball, or he is more than 1024 from the ball. Step 5 then ranks by
      // plain distance, without cover weights or his own discount.
      chase_on = (to_active < 0x40000 && sec.ball_dist_sq > 0x40000) || sec.ball_dist_sq > 0x100000;
    }
  }
  // 3.
  std::uint8_t first = kNoPlayer;
  std::uint32_t best = 0xffffffffu;
  for (std::uint8_t q = id; q < id + kPlayersPerSide - 1; ++q) {
    const MatchPlayer& p = player_by_id(q);
    if (!admitted(&p)) continue;
    std::uint32_t l = p.ball_dist;
    if (locked(&p)) {
      l /= 256;
    } else {
      if (!player_can_act(&p) || p.action_state == kActContactReaction || p.action_state == kActEaseOff ||
          (q == pair.active && f.hold_second != 0))
        continue;
      // Half the sideways gap is added, so of two men equally far from the ball the one more in
      // line with it lengthways is preferred.
      l += static_cast<std::uint32_t>(std::fabs(g_ball.m.z - p.z) / 2.0f);
      switch (press_class(&p)) {
        case 0:
        case 16: l += 8192; break;
        case 1:
        case 17: l += 3072; break;
        case 2:
        case 18: l += 1536; break;
        default: break;
      }
      if (q == pair.active) {
        // The present man is hard to dislodge. At distance 1000 with a sideways gap of 400 he
        // costs 1200, a third of that is 400, and if he is nearer the ball than its owner a
        // quarter of that is 100.
        if (!keep_back_check(&p)) l /= 3;
        if (valid_id(holder) && p.ball_dist < player_by_id(holder).ball_dist) l /= 4;
      } else if (skill() > 1 && !open_way_of(side ^ 1)) {
        const bool hold = f.hold_second != 0;
        switch (ball_chase_class(&p)) {
          case 0: l += hold ? 4096 : 8192; break;
          case 1: l += hold ? 512 : 3072; break;
          case 2: l += hold ? 256 : 1536; break;
          default: break;
        }
      }
    }
    if (l < best) best = l, first = q;
  }
  if (first == kNoPlayer) return;
  // 4.
  const float own_goal_x = -kGoalLineX * s;
  const std::uint16_t a = angle_to_point(g_ball.m.x, g_ball.m.z, own_goal_x, 0.0f);
  const std::uint8_t z = zone_of_play();
  // Set again only when the ball is nearer the own goal than both the new first man and the old
  // second, and play is wide or the lane is open deep in the own half.
  f.deep = 0;
  if (z == 2 || z == 3 || z == 5) {
    const MatchPlayer& nf = player_by_id(first);
    const bool behind_first = s * g_ball.m.x < s * nf.x;
    const bool behind_second = !valid_id(pair.second) || s * g_ball.m.x < s * player_by_id(pair.second).x;
    const bool wide = std::fabs(g_ball.m.z) > kWideZ || (open_way_of(side ^ 1) && play_deep_own_3008(&nf));
    if (behind_first && behind_second && wide) f.deep = 1;
  }
  // 5.
  std::uint8_t second = kNoPlayer;
  std::uint32_t best_e = 0xffffffffu;
  // For the first scaled 2 frames of every period the old second man loses his halved cost, which
  // gives the others a regular chance to replace him.
  const bool late = frame % period(20) >= fr(2);
  for (std::uint8_t q = id; q < id + kPlayersPerSide - 1; ++q) {
    if (q == first) continue;
    const MatchPlayer& p = player_by_id(q);
    if (!admitted(&p)) continue;
    std::uint32_t c = p.ball_dist;
    if (in_state(&p, {kActFirstTimePlay, kActContactReaction, kActEaseOff, kActFirstTimePlayLate, kActFirstTimeRunningPlay}) ||
        !player_can_act(&p))
      c += 8192;
    // Subtracting 0x8000 turns his angle to the ball by half a circle, so that it compares with
    // the angle from the ball to the goal. A small gap means he stands near that line.
    const std::uint32_t g = angle_gap(a, static_cast<std::uint16_t>(p.ball_angle - 0x8000));
    std::uint32_t e = c;
    switch (cover_class(&p)) {
      case 0: e = c + 8192; break;
      case 1: e = c + 3072; break;
      case 2: e = c + 1536; break;
      case 3: e = z == 5 ? zone5_weight(g, c, &p) : c; break;
      default: break;
    }
    if (q == pair.second || p.job == kJobLineCover) {
      if (late) e /= 2;
      // Standing on the line halves the cost, and the gain fades as the gap grows. A cost of 1000
      // in a late frame becomes 500, and a gap of 16 makes it 250 + 250 * 16 / 32 = 375.
      if (g <= 31) e = e / 2 + (e / 2) * g / 32;
    } else if (e < 768 && g <= 31) {
      e = e / 2 + g * (e / 2) / 32;
    }
    if (chase_on) e = c;
    if (e <= best_e) best_e = e, second = q;
  }
  // 6.
  if (g_match_settings.play_mode != kPlayModeDrills || second != kNoPlayer) {
    f.hold_second = 0;
    pair.second = second;
  }
  pair.active = first;
}

// Grades how badly a man other than the active one is needed elsewhere, from 0, the largest
// surcharge in step 3, to 3, none. In zone 2, role 12 marking a man of threat class 3 gets 0 and
// pays 8192, or 4096 while hold_second is set.
int ball_chase_class(const MatchPlayer* p) {
  const std::uint8_t z = zone_of_play();
  const std::uint8_t role = p->role;
  const std::uint8_t target = marking_target_of(p);
  if (z > 3) return 3;
  if (z == 2) {
    if (role >= 1 && role <= 9) return 1;
    if (role >= 10 && role <= 16) {
      if (target == 0) return 3;
      return threat_of_target(p) != 3 && !holds_run_slot(p) ? 1 : 0;
    }
    if (role >= 24 && role <= 28) return 1;
    if (role >= 29) return 0;
    return 3;
  }
  if (z == 3) {
    if ((role < 8 || (role <= 16 && g_defending.pair_flags.own_half == 0)) && target != 0)
      return target == opposing_active(p) ? 1 : 0;
    return 3;
  }
  if (role <= 9) return target != 0 && target != opposing_active(p) ? 0 : 1;
  if (role <= 23) return 3;
  const float ax = std::fabs(p->x);
  return ax > 1536.0f && ax < 2048.0f ? 0 : 3;
}

// Lower classes cost more. Only a man more than 256 units upfield of a fast ball, or of any ball
// during an alert, gets below 3, so those the ball has already passed are the ones held back.
int press_class(const MatchPlayer* p) {
  const float s = sign_of(p->side);
  const bool fast = g_ball.m.speed > 4096 || alert();
  if (!(fast && s * p->x > s * g_ball.m.x + 256.0f)) return 3;
  const std::uint8_t z = zone_of_play();
  int c = 3;
  switch (z) {
    case 2: c = 1; break;
    case 3: c = open_way_of(p->side ^ 1) ? 1 : 2; break;
    case 4:
    case 5: c = 2; break;
    case 0:
    case 1:
      if (p->role < 24) c = 0;
      else if (p->role <= 28) c = 1;
      else c = s * g_ball.m.x < 0.0f ? 0 : 1;
      break;
    default: c = 3; break;
  }
  if (skill() < 2 && pad_driven(p) && c != 0) --c;
  // Adding 16 keeps the class readable in the low bits. Step 3 of the defending choice treats 16
  // to 18 like 0 to 2, while the set-piece kick choice tells 17 and 18 apart; 19 carries no charge
  // in either.
  if (play_midpoint_own_half(p) && p->role > 28 && player_position_line_ex(p, 1) != 0) c += 16;
  return c;
}

// Lower classes again cost more, here for second place; 3 and 4 both leave the plain distance,
// except that 3 in zone 5 goes through zone5_weight. The tests run in order and the first that
// applies decides.
int cover_class(const MatchPlayer* p) {
  const float s = sign_of(p->side);
  const std::uint8_t z = zone_of_play();
  const std::uint8_t target = marking_target_of(p);
  const std::uint8_t threat = threat_of_target(p);
  const PairChoiceFlags& f = g_defending.pair_flags;
  const bool pair_member = is_active(p) || is_second(p);
  // 1.
  if (target != 0 && threat == 3 && z != 5 && !is_second(p)) {
    const std::uint8_t opp = opposing_active(p);
    float ref_x = player_by_id(target).x;
    if (z == 4 && valid_id(opp)) {
      const MatchPlayer& o = player_by_id(opp);
      if (angle_distance(o.facing, g_ball.ball_goal_angle) > 0x1800 && std::fabs(g_ball.m.x) < kBoxLineX) return 0;
      ref_x = o.x;
    }
    // The ball is further from the own goal than the man he must watch, so leaving that man would
    // free him behind the defence.
    if (s * g_ball.m.x > s * ref_x) return 0;
  }
  const bool calm = !open_way_of(p->side ^ 1) && !carrier_lane_clear();
  // Returns -1 when marking gives no reason to stay, so that the caller goes on to its next test.
  auto marking_class = [&]() -> int {
    if (target == 0) return -1;
    if (threat == 3) return 1;
    if (holds_run_slot(&player_by_id(target))) return 2;
    return -1;
  };
  // 2.
  if (z <= 2 && calm) {
    const int c = marking_class();
    if (c >= 0) return c;
  }
  // 3.
  if (z <= 3) {
    if ((f.level == 0 && f.outnumbered == 0) || p->slot_duty == 3) {
      const int c = marking_class();
      if (c >= 0) return c;
    }
    if (f.own_half != 0 || f.deep != 0) return 3;
    if (pair_member) return 4;
  }
  // 4.
  if (z == 4) {
    if (target != 0) {
      const float own_goal_x = -kGoalLineX * s;
      const std::uint32_t ball_goal = squared_distance(g_ball.m.x, g_ball.m.z, own_goal_x, 0.0f);
      const float upfield = s * (p->x - g_ball.m.x);
      // How far upfield of the ball he may be before it counts against staying in place. With the
      // ball 3200 wide and him 1600 to the side of it, this is 512 + 200 - 100 = 612.
      const float reach = 512.0f + std::fabs(g_ball.m.z) / 16.0f - std::fabs(p->z - g_ball.m.z) / 16.0f;
      const bool one = threat == 3 || (ball_goal < p->own_goal_dist_sq && p->ball_dist_sq > ball_goal) || upfield > reach;
      const bool steady = !open_way_of(p->side ^ 1) || angle_distance(g_ball.m.direction, g_ball.prev_direction) < 0x2000;
      return one && steady ? 1 : 0;
    }
    if (p->role <= 7 && std::fabs(g_ball.m.z) > kWideZ) return 1;
  }
  // 5.
  if (z == 5) {
    const int k = prediction_frame(g_scaled_frames.entry[8]);
    if (std::fabs(g_ball.prediction.x[k]) > 8217.0f) return 3;
  }
  // 6.
  if (pair_member) return 3;
  return p->role >= 24 ? 2 : 3;
}

// The further he is off the line from ball to goal, the more his distance counts. In whole
// numbers, 1000 at gap 40 becomes 1200, then 2160. At gap 90, 600 grows to 1624 and then 2923, or
// with an open lane and a wide ball to 6744 and then 12139.
std::uint32_t zone5_weight(std::uint32_t g, std::uint32_t c, const MatchPlayer* p) {
  if (g < 80) {
    if (g >= 64) return c * 7 / 5 * 9 / 5;
    if (g >= 32) return c * 6 / 5 * 9 / 5;
    return (g_defending.pair_flags.deep != 0 ? c / 2 : c) * 9 / 5;
  }
  if (c > 512) {
    if (open_way_of(p->side ^ 1) || g_team_analysis.attack_alert == 5) {
      c += std::fabs(g_ball.m.z) > kWideZ ? 3072 : 2560;
      if (c > 1024) c += 1536;
      if (c > 1536) c += 1536;
    } else {
      c += 1024;
    }
  }
  return c * 9 / 5;
}

bool keep_back_check(const MatchPlayer* p) {
  // Passes on two successive frames of each cycle only, so on the others the active man always
  // keeps his discount.
  if ((g_match_frame.frame_counter / 2) % period(30) != 0) return false;
  const float s = sign_of(p->side);
  const std::uint32_t b = squared_distance(g_ball.m.x, g_ball.m.z, -kGoalLineX * s, 0.0f);
  const std::uint32_t own = p->own_goal_dist_sq;
  const std::uint8_t sec = g_active_player_pair[p->side & 1].second;
  // With no valid second man the largest value makes both tests below fail, so the active man is
  // not released without cover behind him.
  const std::uint32_t second_own = valid_id(sec) ? player_by_id(sec).own_goal_dist_sq : 0xffffffffu;
  const std::uint8_t z = zone_of_play();
  if (b < own && second_own < b && ((z == 3 && alert()) || z == 4 || z == 5)) return true;
  return skill() < 2 && z == 5 && p->ball_dist > 256 && second_own < own && b < own;
}

// Lists up to two men near the ball who are outside the current pair; the loop starts at 1 to
// leave out the keeper. Call it with the pair already settled, since it filters against whatever
// is stored at that moment.
void update_near_ball_pair(std::uint8_t id) {
  const int side = side_of_id(id);
  const ActivePlayerPair& pair = g_active_player_pair[side];
  NearestTwo near;
  // Starting both distances at 512 squared makes that the range a man has to beat to be listed.
  near.dist[0] = near.dist[1] = kNearBallSq;
  const std::uint8_t first = first_id_of_side(side);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    const std::uint8_t pid = static_cast<std::uint8_t>(first + i);
    const MatchPlayer& p = player_by_id(pid);
    if (!player_is_active(&p) || pid == pair.active || pid == pair.second) continue;
    near.offer(pid, p.ball_dist_sq);
  }
  g_team_positions.near_ball_pair[side][0] = near.id[0];
  g_team_positions.near_ball_pair[side][1] = near.id[1];
}
