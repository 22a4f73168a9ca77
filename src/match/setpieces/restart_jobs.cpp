/*
 * Runs the positioning jobs that players hold at corners, free kicks, throw-ins, goal kicks,
 * shoot-outs and penalties, and while a keeper has the ball. A job moves on through job_phase, and
 * the corner and free-kick jobs also through the restart step and counter fields. Their formation
 * places arrive in the shared g_restart_target_point, which has to be read straight after the call
 * that fills it. The jobs then adjust such a place by the team lines and the attack level before
 * storing it as the player's target. Side picks the lines and mirrors x, while team picks
 * possession and attack level.
 */
#include "match/setpieces/restart_positions.h"

#include <cmath>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_positions.h"

using namespace defending_fields;

namespace {

// The end thirds: the restart jobs of corners and free kicks outlive their
// situation while the ball and the player are this far from halfway.
constexpr float kEndThirdX = 6732.5f;
// Serves twice: as the limit on |x| for attackers at a free kick, and as the goal-side edge of the
// strip that free_kick_spot_guard_test searches.
constexpr float kJobLimitX = 12057.0f;
constexpr float kSpotX = 10649.0f;
constexpr std::uint8_t kJobFreeForward = 15;
constexpr std::uint8_t kRestartRoleWide = 253;
// A target inside this ring around the ball is moved to kFreeKickJobRing (or
// to the wider ring when the wanted place lies outside it).
constexpr float kRingTest = 2984.0f;
// 384 units outside kRingTest, so a player sent here has left the tested ring and is not bent
// round the ball again on the next call.
constexpr float kWideRing = 3368.0f;
constexpr float kTakerRing = 1024.0f;
// The ability and flags of the free-kick runs (word, bit) of the packed
// ability words.
constexpr int kAbilityGWord = 6, kAbilityGBit = 7;
constexpr int kFlagQWord = 2, kFlagQBit = 31;

// Multiplying x by this makes the player's own goal negative and the goal he attacks positive,
// whichever side he is on.
float sign_of(const MatchPlayer* p) { return (p->side & 1) == 0 ? 1.0f : -1.0f; }
// Zero counts as positive, so a ball exactly on an axis still gives a usable side and never
// collapses a mirrored coordinate to 0.
float sgn(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
float trunc_abs(float v) { return std::fabs(std::trunc(v)); }
bool team_has_ball(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] == 0; }
bool valid_id(std::uint8_t id) { return id >= 1 && id <= 22; }

// Jobs 1 and 2 after their situation: kept while there is a point of play,
// no keeper holds the ball and both the ball and the player stay in the end
// thirds.
void common_end_test(MatchPlayer* p) {
  const bool keep = g_ball_play.focus_point_x != kNoPoint && g_ball_play.keeper_ball_flag == 0 &&
                    trunc_abs(g_ball.m.x) >= kEndThirdX && trunc_abs(p->x) >= kEndThirdX;
  if (!keep) end_positioning_job(p);
}

// Lets corner_phase1 send one man at a time to the post: a second candidate finds the first in
// phase 5 and takes phase 7 instead.
bool active_mate_in_phase5(const MatchPlayer* p) {
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (std::uint8_t id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = player_by_id(id);
    if (id != p->id && player_is_active(&q) && q.job == 1 && q.job_phase == 5) return true;
  }
  return false;
}

void corner_phase1(MatchPlayer* p) {
  if (p->id == g_match_flow.restart_second) {
    p->job_phase = 2;
    restart_counter(p) = 48;
    return;
  }
  restart_job_position(p);
  if (team_has_ball(p)) return;
  const int line = player_position_line_ex(p, 1);
  switch (team_attack_level(p->team & 1)) {
    case 0:
      if (p->role >= 24 && !active_mate_in_phase5(p)) p->job_phase = 5;
      else p->job_phase = 7;
      break;
    case 1:
      if (line == 0 || (line == 1 && p->role <= 28)) p->job_phase = 7;
      break;
    case 2:
      if (line == 0 || (line == 1 && p->role <= 23)) p->job_phase = 7;
      break;
    case 3:
      if (line == 0) p->job_phase = 7;
      break;
    default: break;
  }
}

// Walks the second player to and fro between two points on the ball's side of the pitch. The
// counter starts at 48 and heads for the inner point; within 256 units (65536 squared) it becomes
// 50, he stops, 51 takes him to the wider point, and 49 sends him back to the inner one.
void corner_short_walk(MatchPlayer* p) {
  const float s = sign_of(p);
  const float bz = sgn(g_ball.m.z);
  std::int32_t& step = restart_counter(p);
  float x = 0.0f, z = 0.0f;
  if (step == 50) {
    // His own position as target brings him to a halt; the next leg starts once his speed has
    // reached 0.
    x = p->x, z = p->z;
    if (p->speed == 0) step = 51;
  } else if (step == 51) {
    x = kSpotX * s, z = 6184.0f * bz;
    if (squared_distance(p->x, p->z, x, z) < 65536u) step = 49;
  } else {
    x = (kSpotX - 512.0f) * s, z = 4096.0f * bz;
    if (squared_distance(p->x, p->z, x, z) < 65536u) step = 50;
  }
  set_target_position_raw(p, x, z);
}

}  // namespace

void job_corner(MatchPlayer* p) {
  if (p->job_phase == 0) {
    restart_step(p) = 0;
    restart_step_b(p) = 0;
    p->job_phase = 1;
  }
  const float s = sign_of(p);
  switch (p->job_phase) {
    case 1: corner_phase1(p); break;
    case 2: corner_short_walk(p); break;
    case 5:
      marking_target(p) = 0;
      // The far post, written directly.
      p->target_x = (kGoalLineX - 96.0f) * sgn(g_ball.m.x);
      p->target_z = -803.0f * sgn(g_ball.m.z);
      // The post is held only while the attack level stays 0; a change returns him to phase 1,
      // which deals the phases again.
      if (team_attack_level(p->team & 1) != 0) p->job_phase = 1;
      break;
    case 7: {
      restart_target_for_player(p);
      const int side = p->side & 1;
      // Six tenths of the way from the corner place to his own offside line, and two thirds of the
      // width. He falls back to phase 1 as soon as he stands still.
      const float x = blend_tenths(g_restart_target_point.x, g_team_positions.lines.offside_x[side], 6);
      const float z = g_restart_target_point.z * 0.6666667f;
      if (p->speed == 0) p->job_phase = 1;
      set_target_position_raw(p, x, z);
      break;
    }
    default: break;
  }
  (void)s;
  // While the corner is still on, the job cannot end. Afterwards the player recorded in holder_15
  // becomes the free forward, and the rest stay until common_end_test lets them go.
  if (get_game_state(1) == kSituationCorner) return;
  if (g_defending.holders.holder_15[p->side & 1] == p->id) {
    set_player_job(p, kJobFreeForward);
    return;
  }
  common_end_test(p);
}

bool free_kick_spot_guard_test(const MatchPlayer* p) {
  const float s = sign_of(p);
  if (!(g_ball.m.x * s <= -kEndThirdX) || p->role > 28 || player_position_line_ex(p, 1) == 2) return false;
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (std::uint8_t id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = player_by_id(id);
    if (id == p->id || !player_is_active(&q) || q.job != 2 || q.job_bytes[1] != 0 || q.action_state == kActWall) continue;
    const float d = q.x * s;
    if (d > -kJobLimitX && d < -kBoxLineX && trunc_abs(q.z) < 939.0f) return false;
  }
  return true;
}

// Takes the formation place for the free kick, shapes it by phase (1 with the ball, 2 without),
// then pushes it clear of the ball and of the taker. The order matters, since each later push
// overrides the place reached before it.
void job_free_kick(MatchPlayer* p) {
  const float s = sign_of(p);
  const std::uint8_t taker_id = g_match_flow.restart_taker;
  const int taker_side = valid_id(taker_id) ? side_of_id(taker_id) : (p->side & 1);
  const int side = p->side & 1;
  if (p->job_phase == 0) {
    spacing_mate(p) = 0;
    p->job_phase = team_has_ball(p) ? 1 : 2;
  }
  restart_position_for_player(p, taker_side);
  float x = g_restart_target_point.x, z = g_restart_target_point.z;
  const float their_line = g_team_positions.lines.offside_x[side ^ 1];
  if (p->job_phase == 1) {
    std::int32_t& step = restart_step(p);
    switch (step) {
      case 0: {
        const SquadPlayer& sp = squad_player_of(*p);
        // The flag is a single bit, so the fixed part is 10 or 15, and the rescaled ability adds a
        // tenth of its value. An ability of 20 with the flag set gives 2 + 15 = 17.
        const auto c = static_cast<std::int32_t>(rescale_percent(squad_ability(sp, kAbilityGWord, kAbilityGBit), 40) / 10 +
                                                 5 * (2 + squad_ability_bits(sp, kFlagQWord, kFlagQBit, 1)));
        if (match_random_chance(c)) {
          if (restart_counter(p) == 0) step = 18;
          else if (restart_counter(p) == kRestartRoleWide && trunc_abs(p->x - their_line) < 1024.0f) step = 16;
        }
        break;
      }
      // Steps 16 and 17 make a run: he drops back until more than 2048 from the opponents' line,
      // then heads for 1024 beyond it. Step 0 returns once he has crossed the line or come to a
      // stop.
      case 16:
        x = p->x - 1024.0f * s;
        if (trunc_abs(p->x - their_line) > 2048.0f) step = 17;
        break;
      case 17:
        x = their_line + 1024.0f * s;
        if (p->x * s > their_line * s || p->speed == 0) step = 0;
        break;
      case 18:
      case 19:
      case 20:
      case 21:
      case 22: {
        std::uint8_t o = p->marked_index;
        if (!valid_id(o)) o = p->near_ids[side ^ 1][0];
        // Step 18 keeps the plain place, and excluding it also keeps turn[step - 19] in range.
        // Steps 19 to 22 shift the place by 1280 units ahead of, behind or to either side of the
        // way the nearby opponent faces.
        if (valid_id(o) && step != 18) {
          const MatchPlayer& q = player_by_id(o);
          if (squared_distance(p->x, p->z, q.x, q.z) < 1280u * 1280u) {
            const std::uint16_t turn[] = {0, 0x8000, 0x4000, 0xC000};
            const std::uint32_t a = (q.facing + turn[step - 19]) & 0xffffu;
            x += static_cast<float>(dir_step_x(a, 1280));
            z += static_cast<float>(dir_step_z(a, 1280));
          }
        }
        break;
      }
      default: step = 0; break;
    }
    if (p->role >= 8 && p->role <= 28)
      x = blend_percent(x, g_team_positions.lines.front_x[side], 5.0f * team_attack_level(p->team & 1));
    if (std::fabs(std::trunc(x)) > kJobLimitX) x = std::copysign(kJobLimitX, x);
    keep_z_spacing(p, 1280.0f, spacing_mate(p), z);
  } else {
    if (p->role >= 10)
      x = blend_percent(x, g_team_positions.lines.offside_x[side], 5.0f * (4 - team_attack_level(p->team & 1)));
    // No defender's place lies nearer his own goal than halfway between line_depth_x and the
    // offside line. The spot guard comes after this limit, because the limit would otherwise pull
    // him back out of the box.
    const float m = (static_cast<float>(g_team_positions.line_depth_x[side]) + g_team_positions.lines.offside_x[side]) / 2.0f;
    if (x * s < m * s) x = m;
    if (free_kick_spot_guard_test(p)) x = -kSpotX * s, z = 0.0f;
    keep_z_spacing(p, 768.0f, spacing_mate(p), z);
  }
  // Off the ball and the taker.
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const float d = std::trunc(std::sqrt(static_cast<float>(squared_distance(p->x, p->z, bx, bz))));
  if (d < kRingTest) {
    const std::uint16_t from = angle_to_point(bx, bz, p->x, p->z);
    const std::uint16_t want = angle_to_point(bx, bz, x, z);
    // A full turn is 0x10000, so 0x2000 is an eighth of one. Limiting the turn leads a player
    // round the ball in stages rather than straight across it.
    const std::uint32_t a2 = turn_angle_toward(want, from, 0x2000);
    const bool outside = squared_distance(bx, bz, x, z) > static_cast<std::uint32_t>(kRingTest * kRingTest);
    const float r = outside && angle_distance(want, from) < 0x3000 ? kWideRing : kFreeKickJobRing;
    x = bx + static_cast<float>(dir_step_x(a2, static_cast<std::int32_t>(r)));
    z = bz + static_cast<float>(dir_step_z(a2, static_cast<std::int32_t>(r)));
  }
  if (valid_id(taker_id)) {
    const MatchPlayer& t = player_by_id(taker_id);
    // Within 1024 units of the taker, the place becomes a point 1024 from the taker, in the
    // direction in which the player lies from the ball.
    if (squared_distance(p->x, p->z, t.x, t.z) < 1048576u) {
      const std::uint16_t a = angle_to_point(bx, bz, p->x, p->z);
      x = t.x + static_cast<float>(dir_step_x(a, static_cast<std::int32_t>(kTakerRing)));
      z = t.z + static_cast<float>(dir_step_z(a, static_cast<std::int32_t>(kTakerRing)));
    }
  }
  const std::uint8_t situation = get_game_state(1);
  const bool free_kick = situation == kSituationFreeKick || situation == kSituationOffside;
  // An offside restart is played as a free kick. After either, the target is left as it was and
  // only the end test runs; the taker's target is never written here.
  if (!free_kick) {
    common_end_test(p);
    return;
  }
  if (p->id != taker_id) set_target_position_raw(p, x, z);
}

void job_throw_in(MatchPlayer* p) {
  if (get_game_state(1) != kSituationThrowIn) {
    end_positioning_job(p);
    return;
  }
  throw_in_support_step(p);
}

void job_goal_kick(MatchPlayer* p) {
  if (get_game_state(1) == kSituationGoalKick) {
    restart_job_position(p);
    return;
  }
  // Once the goal kick is over, the phase serves as a short countdown: from 0, the job ends on the
  // fourth call.
  p->job_phase = static_cast<std::uint8_t>(p->job_phase + 1);
  if (p->job_phase > 3) end_positioning_job(p);
}

void job_shootout_kick(MatchPlayer* p) {
  if (get_game_state(1) != kSituationShootout) {
    end_positioning_job(p);
    return;
  }
  // Each player renews his place once per period, on a frame picked by his id, which spreads the
  // work over the frames. The minimum of 1 prevents a division by zero in the remainder.
  const std::int32_t period = 20 * scaled_frames(22);
  const auto turn = static_cast<std::uint32_t>(period < 1 ? 1 : period);
  if (p->id % turn == g_match_frame.frame_counter % turn) restart_job_position(p);
}

void job_penalty_kick(MatchPlayer* p) {
  if (get_game_state(1) != kSituationPenalty) {
    end_positioning_job(p);
    return;
  }
  restart_job_position(p);
}

// Phases 2 and 3 are the defending side moving and settled, 4 and 5 the same for the side in
// possession, and 6 is the exit. Getting the ball or receiving a pass leads to 6 at once.
void job_keeper_has_ball(MatchPlayer* p) {
  const float s = sign_of(p);
  const int side = p->side & 1;
  if (p->job_phase == 0) p->job_phase = team_has_ball(p) ? 4 : 2;
  if (g_ball_play.ball_owner == p->id || p->action_state == kActReceivePass) p->job_phase = 6;
  if (p->job_phase == 6) {
    end_positioning_job(p);
    set_target_position(p, p->target_x, p->target_z);
    return;
  }
  float x = 0.0f, z = 0.0f;
  const bool near_ball = p->ball_dist_sq < 4194304u;
  if (p->job_phase <= 3) {
    compute_defence_target(p, 0, x, z);
    if (p->role < 10) x -= 4096.0f * s;
    else x = blend_tenths(x, g_team_positions.lines.offside_x[side], 1) - 2048.0f * s;
    z *= 0.8f;
    const int line = player_position_line_ex(p, 1);
    // The tolerance grows with the position line. A factor of 0 can never pass the strict
    // comparison, so roles up to 7 stay in phase 2.
    const float k = p->role <= 7 ? 0.0f : static_cast<float>(line);
    const bool settled = trunc_abs(p->x - x) < 2048.0f * k;
    p->job_phase = settled && !near_ball && line != 0 && trunc_abs(p->z - z) <= 4364.5f ? 3 : 2;
  } else {
    compute_attack_target(p, 0, x, z);
    if (p->role > 9) x += 2048.0f * s;
    if (p->role <= 28 && (z < 0.0f) != (g_ball.m.z < 0.0f)) z /= 2.0f;
    const float their_line = g_team_positions.lines.offside_x[side ^ 1];
    // Keeps him 512 units short of the opponents' line. With side factor -1 and a line at -5000,
    // the furthest place is -4488.
    if (x * s > their_line * s - 512.0f) x = their_line - 512.0f * s;
    const int line = player_position_line_ex(p, 1);
    float k = line == 0 ? 4.0f : (line == 2 ? 1.0f : 2.0f);
    if (p->role >= 29) k = 0.0f;
    const bool settled = trunc_abs(p->x - x) < 2048.0f * k;
    p->job_phase = settled && !near_ball && line != 2 && trunc_abs(p->z - z) <= 4364.5f ? 5 : 4;
  }
  // Set after the phase choice so that it wins. This call still stores its target, and the next
  // one ends the job.
  if (g_ball_play.keeper_ball_flag == 0) p->job_phase = 6;
  set_target_position(p, x, z);
}
