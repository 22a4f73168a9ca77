/*
 * Takes a free kick from the foul to the moment the taker can shoot. set_up corrects the spot,
 * picks the taker and hands out places; routine_choice settles the kick style and asks for the
 * motions; walk_in speeds through the walk until the area is clear. free_kick_start_kick then puts
 * everyone into his kick state and starts the live step. g_free_kick holds the routine's mode and
 * variant between steps. In g_match_flow, restart_taker and restart_second name the offender and
 * his victim on entry, and the taker and his partner afterwards. The taker choice also covers
 * corners and penalties.
 */
#include "match/setpieces/free_kick.h"

#include <cmath>

#include "core/fade.h"
#include "graphics/characters/match_models.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/match_shorthands.h"
#include "match/core/net_cloth.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/drill_parking.h"
#include "match/setpieces/free_kick_wall.h"
#include "match/setpieces/referee_walk.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_roles.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/set_piece_kick.h"
#include "match/setpieces/set_piece_points.h"

using match_shorthands::side_sign;
using match_shorthands::trunc_i;

namespace {

// Steps 5 to 7 are left to run_restart_check_steps. Step 3, like anything above 12, sends the
// machine back to the set-up.
enum : std::uint8_t {
  kStepSetUp = 0,
  kStepLive = 1,
  kStepShortageHook = 2,
  kStepRestartSetUp = 3,
  kStepLeaving = 4,
  kStepRoutineChoice = 8,
  kStepWalkIn = 9,
  kStepReload = 10,
  kStepRoutineToggle = kFreeKickRoutineToggleStep,
  kStepReloadPlaces = 12,
  kStepLast = 12,
  kNoStep = 255,
};

// The walk to the restart place has arrived and waits.
constexpr std::uint16_t kSubArrivedAtPlace = 25;
constexpr std::uint8_t kJobFreeKick = 2;
// The kick's area: nobody but the exempt within 9.5 m of the spot.
constexpr float kAreaRadius = 2432.0f;
// Spots inside a goal area move to its corner; every spot stays 64 inside
// the lines.
constexpr float kGoalAreaZ = 2344.0f, kGoalAreaX = 12057.0f;
constexpr float kGoalAreaCornerX = 12089.0f, kGoalAreaCornerZ = 2280.0f;
constexpr float kSpotLimitX = 13401.0f, kSpotLimitZ = 8601.0f;
// The own keeper's place at a free kick, and the distance within which the
// other keeper stands still.
constexpr float kOwnKeeperX = 12953.0f;
// This is 7680 squared, 30 m at 256 units a metre, so it can be compared with a squared distance
// without taking a root.
constexpr std::uint32_t kKeeperStillSq = 58982400u;
constexpr int kFadeSpeed = 16;

// Zero counts as positive, so a spot exactly on the axis still gets a definite side.
float sign_pos(float v) { return v < 0.0f ? -1.0f : 1.0f; }

std::uint8_t situation() { return get_game_state(1); }

// Cuts an n-bit field out of ability word w, starting at bit b. The default width of 7 gives 0 to
// 127.
std::uint32_t ability(const MatchPlayer& p, int w, int b, int n = 7) {
  return (squad_player_of(p).ability[w] >> b) & ((1u << n) - 1u);
}

// Each difference is cut to whole units before squaring, and the sum stops at 0xffffffff, so a
// very long distance cannot wrap round and pass for a short one.
std::uint32_t sq_dist_trunc(float x1, float z1, float x2, float z2) {
  const auto dx = static_cast<std::int64_t>(x1 - x2), dz = static_cast<std::int64_t>(z1 - z2);
  const std::uint64_t d = static_cast<std::uint64_t>(dx * dx + dz * dz);
  return d > 0xffffffffull ? 0xffffffffu : static_cast<std::uint32_t>(d);
}

// Falls back on the raw restart point as long as no valid taker is known.
void taker_spot(float& x, float& z) {
  x = g_match_flow.restart_x;
  z = g_match_flow.restart_z;
  if (is_player_id(g_match_flow.restart_taker)) restart_position(x, z, g_match_flow.restart_taker);
}

void set_up() {
  MatchFlowValues& f = g_match_flow;
  FreeKickRecord& r = g_free_kick;
  // 1. A foul in the penalty area the offender's own side defends.
  const std::uint8_t offender = is_player_id(f.restart_taker) ? f.restart_taker : 1;
  // The product is negative when the box lies at the end the offender's side defends: box side -1
  // with side sign +1 gives -1. Outside both boxes it is 0 and the free kick goes on. The return
  // comes before any preparation, so the penalty starts with the foul's own values.
  if (penalty_box_side_of_point(f.restart_x, f.restart_z) * static_cast<int>(side_sign(side_of_id(offender))) < 0) {
    set_game_state(1, kSituationPenalty);
    return;
  }
  // 2. A side short of players.
  if (stop_set_up_for_short_side(kStepShortageHook)) return;
  // 3.
  reset_remembered_takers();
  f.restart_kind = kRestartKindFreeKick;
  prepare_restart();
  request_net_reset();
  advance_match_clock(12);
  // 4. A sent-off offender leaves the pitch.
  if (is_player_id(f.restart_taker)) {
    // restart_taker still names the offender here. This has to stay ahead of step 7, which
    // overwrites it with the new taker.
    MatchPlayer& o = player_by_id(f.restart_taker);
    if (!squad_player_of(o).on_sheet)
      if (MotionPlayer* mp = motion_player_of(o)) {
        mp->active = 0;
        mp->model_visible = 0;
      }
  }
  // 5.
  r.toggle_latch = 0;
  r.toggle_count = 0;
  r.steer_latch = 0;
  r.routine_variant = 0;
  r.placement_flag = 0;
  r.run_up_flag = 1;
  // 6. The spot.
  f.restart_y = g_ball.m.y;
  // Corrected before the taker is picked, because that choice measures its distances from
  // restart_x and restart_z.
  correct_free_kick_spot(f.restart_x, f.restart_z);
  // 7. The taker, from the victim's team.
  const std::uint8_t victim = is_player_id(f.restart_second) ? f.restart_second : first_id_of_side(side_of_id(offender) ^ 1);
  // Until now restart_second was the victim, who tells which side takes the kick. If he is
  // unknown, the first id of the side opposite the offender stands in. The field is then emptied
  // for the partner.
  f.restart_taker = pick_set_piece_taker(victim);
  f.restart_second = kNoPlayer;
  MatchPlayer& t = player_by_id(f.restart_taker);
  save_possession_of_team(t.team);
  // 8.
  float bx = 0.0f, bz = 0.0f;
  taker_spot(bx, bz);
  place_ball_at_rest(bx, bz);
  place_players_for_free_kick();
  // 9. The routine for an indirect kick within 40 m in front of goal.
  const float o = side_sign(t.side);
  const std::uint16_t to_goal = angle_to_point(bx, bz, o * kGoalLineX, 0.0f);
  const bool routine = f.indirect_free_kick == 1 && angle_gap(0, to_goal) <= 40 &&
                       sq_dist_trunc(t.x, t.z, o * kGoalLineX, 0.0f) <= 104857600u && restart_spot_in_attacking_half();
  if (routine) {
    // Mode 2 makes free_kick_mode_active true, and that is what brings in the second man when the
    // kick starts.
    r.mode = 2;
  } else {
    r.mode = 0;
    r.run_up_flag = 1;
  }
  // 10.
  refresh_players_job(kJobFreeKick);
  match_output().hud_fade_end();
  wind_down_players();
  set_game_state(2, kStepLeaving);
}

void routine_choice() {
  wind_down_players();
  if (!g_set_piece_frame.restart_set) stop_restart_walks();
  MatchPlayer* tp = restart_taker_or_null();
  if (!tp) return;
  MatchPlayer& t = *tp;
  // Kept on the taker and also tested below, where just styles 0 and 1 may lead to the computer's
  // routine.
  t.action_param_a = set_piece_kick_style(&t);
  const std::int32_t s = t.action_param_a;
  float x = 0.0f, z = 0.0f;
  taker_spot(x, z);
  const float o = side_sign(t.side);
  const auto d = static_cast<std::int32_t>(std::hypot(o * kGoalLineX - x, z));
  const std::uint16_t to_goal = angle_to_point(x, z, o * kGoalLineX, 0.0f);
  // The computer's own two-man routine (40 %), 20 to 27 m out, in front of
  // goal, on the side of his foot.
  if ((s == 0 || s == 1) && !is_pad_controlled(&t) && !match_random_chance(60) &&
      g_match_flow.indirect_free_kick == 0 && !free_kick_mode_active() && d >= 5120 && d <= 6912 &&
      angle_gap(0, to_goal) < 24 &&
      (static_cast<std::uint16_t>(to_goal - 0) <= 0x8000) == ((squad_player_of(t).foot & 1) != 0)) {
    // The toggle turns mode 0 into 2 and comes back to this step. The mode test then fails, so the
    // routine is not rolled for a second time.
    set_game_state(2, kStepRoutineToggle);
    return;
  }
  const std::uint16_t key = restart_motion_key(t.id);
  if (key != 0) load_extra_motion_bank(key);
  set_match_overlays(0);
  set_game_state(2, kStepWalkIn);
}

void walk_in() {
  // Asked once, so all the simulated frames of this call work with the same answer.
  const bool ready = extra_motion_bank_ready();
  clear_pad_records();
  MatchPlayer* tp = restart_taker_or_null();
  if (!tp) return;
  // The waits for the taker's motion pack are bounded: past the bound the
  // kick goes on with the motions there are.
  if (tp->action_state == kActFreeKick || g_set_piece_frame.models_reloaded) {
    // There is no walk to wait for here, so the direct start puts everyone at his place at once.
    if (motion_bank_wait_over(ready)) free_kick_start_kick(1);
    return;
  }
  if (fast_forward_overdue() && motion_bank_wait_over(ready)) {
    // The walk has taken too long. The direct start moves the stragglers, though it still waits
    // for the motions within their bound.
    free_kick_start_kick(1);
    return;
  }
  for (int i = 0; i < fast_forward_limit() && !fast_forward_overdue(); ++i) {  // the bound holds inside a step
    // The first pass uses the frame already counted; each further pass is an extra simulated frame
    // and must advance the counter itself.
    if (i > 0) g_match_frame.frame_counter += 1;
    wind_down_players();
    if (tp->action_state == kActWalkToRestart && tp->sub_state == kSubArrivedAtPlace && !restart_area_occupied()) {
      // Drops the fast-forward to a single pass per call. If the motions are still missing, the
      // loop ends after this pass, and the remaining wait runs at normal speed.
      set_fast_forward_limit(1);
      if (motion_bank_wait_over(ready)) {
        // Passing 0 leaves the outfield players where their walk has brought them.
        free_kick_start_kick(0);
        return;
      }
    }
    count_fast_forward_frame();
  }
}

void routine_toggle() {
  // Nothing changes until the fade reports that it is finished, so the switch is made once.
  if (!request_screen_fade(kFadeKindOut, kFadeSpeed)) return;
  FreeKickRecord& r = g_free_kick;
  // Starting from variant 0, repeated toggles go round in three: no routine, routine variant 0,
  // routine variant 1, then no routine again.
  if (r.mode == 0) {
    r.mode = 2;
    r.run_up_flag = 1;
  } else if (r.routine_variant == 0) {
    r.routine_variant = 1;
  } else {
    r.mode = 0;
    r.run_up_flag = 1;
    r.routine_variant = 0;
  }
  set_game_state(2, kStepRoutineChoice);
}

// The keepers: his own to his line, the other behind his wall.
void place_keeper_for_kick(MatchPlayer& k, const MatchPlayer& t) {
  // The taker's own keeper goes to his own end: with side sign +1 his x is -12953, in the middle
  // of the goal.
  if (k.side == t.side) store_place_target(&k, -side_sign(k.side) * kOwnKeeperX, 0.0f);
  else place_free_kick_keeper();
  MotionPlayer* mp = motion_player_of(k);
  const bool still = k.side != t.side && t.ball_dist_sq <= kKeeperStillSq;
  if (mp) set_motion(mp, still ? 0 : kStandingMotion, 0);
  stand_at_target(k);
  k.facing = static_cast<std::uint16_t>(
      turn_angle_toward(angle_to_point(k.x, k.z, g_ball.m.x, g_ball.m.z), 0, 4096));
  // The keeper state gets his place in whole units through these two parameters, so they are
  // filled after the target is final.
  k.action_param_a = static_cast<std::int32_t>(k.target_x);
  k.action_param_b = static_cast<std::int32_t>(k.target_z);
  k.action_state = kActKeeperPosition;
  k.sub_state = kSubEntry;
  if (mp) end_motion_blend(mp);
}
}  // namespace

void reset_free_kick_record() { g_free_kick = FreeKickRecord{}; }

bool free_kick_mode_active() { return g_free_kick.mode == 1 || g_free_kick.mode == 2; }

void set_free_kick_mode(int mode) {
  g_free_kick.mode = static_cast<std::uint8_t>(mode);
  // Leaving the routine also restores the run-up, because set_piece_kick_style gives 0 for an
  // active routine with this flag clear.
  if (mode == 0) g_free_kick.run_up_flag = 1;
}

bool restart_spot_in_attacking_half() {
  if (mode5_variant1()) return false;
  const MatchPlayer* t = restart_taker_or_null();
  if (!t) return false;
  float x = 0.0f, z = 0.0f;
  taker_spot(x, z);
  // Multiplying by the side sign makes the attacked half positive for both sides: x = -3000 with
  // sign -1 gives 3000. A spot on the halfway line does not count.
  return x * side_sign(t->side) > 0.0f;
}

void correct_free_kick_spot(float& x, float& z) {
  // A spot at (12500, -100) moves to (12089, -2280). That corner still meets this test and maps to
  // itself, so correcting a spot twice does no harm. It also lies inside the limits below, which
  // leave it alone.
  if (std::fabs(z) < kGoalAreaZ && std::fabs(x) >= kGoalAreaX) {
    x = sign_pos(x) * kGoalAreaCornerX;
    z = sign_pos(z) * kGoalAreaCornerZ;
  }
  if (std::fabs(x) > kSpotLimitX) x = sign_pos(x) * kSpotLimitX;
  if (std::fabs(z) > kSpotLimitZ) z = sign_pos(z) * kSpotLimitZ;
}

// Besides returning the style, this sets last_kick_kind, so it is not a plain query. The style
// starts as a 4-bit ability field, 0 to 15, and the rules below mostly reduce it to 0.
std::int32_t set_piece_kick_style(MatchPlayer* player) {
  const MatchPlayer& p = *player;
  std::int32_t s = static_cast<std::int32_t>((squad_player_of(p).ability[0] >> 1) & 0xfu);
  g_ball_play.last_kick_kind = 8;
  float x = 0.0f, z = 0.0f;
  restart_position(x, z, p.id);
  const std::uint8_t sit = situation();
  if (sit == kSituationGoalKick) {
    s = 0;
  } else if (s != 4) {
    // Styles other than 4 survive at a free kick with restart_kind 0, at least 2048 units into the
    // attacked half. At z = 6000, style 2 falls to 0 because it is too wide, while style 3 stays.
    const bool keep = sit == kSituationFreeKick && g_match_flow.restart_kind == 0 && side_sign(p.side) * x >= 2048.0f &&
                      (std::fabs(z) < 5672.0f || s == 3);
    if (!keep) s = 0;
  }
  if (mode5_variant1()) s = 0;
  if (free_kick_mode_active() && g_free_kick.run_up_flag == 0) return 0;
  return s;
}

bool restart_area_occupied() {
  float x = 0.0f, z = 0.0f;
  taker_spot(x, z);
  const std::uint8_t taker = g_match_flow.restart_taker;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    // Men who are inactive, off the sheet or parked cannot block the kick, wherever they are.
    if (!player_is_active(&p) || !squad_player_of(p).on_sheet || p.action_state == kActParked) continue;
    if (id == taker || (free_kick_mode_active() && id == g_match_flow.restart_second) || is_in_set_piece_list(&p))
      continue;
    // A keeper is judged by his state, not his distance: he holds up the kick as long as he is
    // still walking to his place.
    if (is_keeper_id(p.id)) {
      if (p.action_state == kActWalkToRestart) return true;
      continue;
    }
    // Both sides are squared, and a man exactly 2432 units away still counts as inside.
    if (sq_dist_trunc(p.x, p.z, x, z) <= static_cast<std::uint32_t>(kAreaRadius * kAreaRadius)) return true;
  }
  return false;
}

std::uint8_t choose_second_taker(const MatchPlayer* taker) {
  FreeKickRecord& r = g_free_kick;
  g_match_flow.restart_second = kNoPlayer;
  const int first = first_id_of_side(taker->side & 1);
  std::uint8_t best = kNoPlayer;
  std::uint32_t best_a = 0;
  int eligible = 0;
  for (int i = 0; i < kPlayersPerSide; ++i) {
    const MatchPlayer& p = g_match_players.slots[first + i];
    if (p.id == taker->id || !squad_player_of(p).on_sheet || p.action_state == kActParked || !player_is_active(&p))
      continue;
    // The partner chosen before is used again as long as he can play. The stored value is an index
    // within the side, so 255 matches nobody.
    if (i == r.remembered_takers[1]) return p.id;
    ++eligible;
  }
  if (eligible == 0) return kNoPlayer;
  for (int i = 0; i < kPlayersPerSide; ++i) {
    const MatchPlayer& p = g_match_players.slots[first + i];
    if (p.id == taker->id || !squad_player_of(p).on_sheet || p.action_state == kActParked || !player_is_active(&p))
      continue;
    // The keeper is passed over when someone else is eligible, and taken when he is the last man
    // left.
    if (eligible >= 2 && is_keeper_id(p.id)) continue;
    const std::uint32_t a = rescale_percent(ability(p, 4, 21), 50);
    // The comparison lets a later man win a tie: of two men with equal values, the one with the
    // higher id is chosen.
    if (best == kNoPlayer || a >= best_a) {
      best = p.id;
      best_a = a;
    }
  }
  // Saved so that the next call returns the same man from the first loop, without comparing
  // abilities again.
  if (best != kNoPlayer) r.remembered_takers[1] = static_cast<std::uint8_t>(best - first);
  return best;
}

void place_second_taker(std::uint8_t taker_id) {
  FreeKickRecord& r = g_free_kick;
  const MatchPlayer& t = player_by_id(taker_id);
  const std::uint8_t second = choose_second_taker(&t);
  g_match_flow.restart_second = second;
  if (!is_player_id(second)) {
    // With no partner available the kick goes on as a plain one.
    set_free_kick_mode(0);
    return;
  }
  MatchPlayer& s = player_by_id(second);
  float x = 0.0f, z = 0.0f;
  taker_spot(x, z);
  // The low bit of the taker's foot field decides on which side the partner stands and whether his
  // motion is mirrored. Variant 1 swaps both.
  int m = squad_player_of(t).foot & 1;
  if (r.routine_variant == 1) m ^= 1;
  MotionPlayer* mp = motion_player_of(s);
  if (mp) mp->mirror = static_cast<std::uint8_t>(m);
  std::uint16_t a = angle_to_point(x, z, side_sign(s.side) * kGoalLineX, 0.0f);
  a = static_cast<std::uint16_t>(m == 0 ? a + 0x4000 : a - 0x4000);
  // The two turns add up to 0x4000 - 0x1400 = 0x2C00, about 62 degrees off the line to goal, to
  // one side or the other depending on m.
  a = static_cast<std::uint16_t>(m == 0 ? a - 0x1400 : a + 0x1400);
  // Beside the ball, 640 units off, standing.
  constexpr std::int32_t kSecondDistance = 640;
  s.x = x + static_cast<float>(dir_step_x(a, kSecondDistance));
  s.z = z + static_cast<float>(dir_step_z(a, kSecondDistance));
  s.y = 0.0f;
  s.facing = s.move_angle = angle_to_point(s.x, s.z, x, z);
  s.speed = 0;
  s.action_param_a = 0;
  if (mp) {
    set_motion(mp, kStandingMotion, 0);
    end_motion_blend(mp);
  }
  s.action_state = kActFreeKick;
  s.sub_state = kSetPieceSubSecondWaits;
}

// With direct set, places are worked out afresh and outfield players are put on them. Without it
// they stay where they walked to, while the wall, the keepers and the taker are still placed
// exactly.
void free_kick_start_kick(int direct) {
  MatchFlowValues& f = g_match_flow;
  FreeKickRecord& r = g_free_kick;
  MatchPlayer* tp = restart_taker_or_null();
  if (!tp) return;
  MatchPlayer& t = *tp;
  // 1.
  set_match_overlays(1);
  clear_rule_event();
  g_ball_play.ball_owner = 0;
  if (direct) place_players_for_free_kick();
  // 2.
  float bx = 0.0f, bz = 0.0f;
  taker_spot(bx, bz);
  place_ball_at_rest(bx, bz);
  referee_restart_setup(1);
  // 3. Everyone onto his kick-time state.
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!player_squad_ok(&p)) continue;
    MotionPlayer* mp = motion_player_of(p);
    if (mp) end_motion_blend(mp);
    // The taker's old blend has been ended, but his own place and state are set further down.
    if (id == t.id) continue;
    // Tested before the parked and keeper cases, so being in the wall list decides a man's state
    // whatever else applies to him.
    if (is_in_set_piece_list(&p)) {
      choose_wall_stance(&p, 1);
      stand_at_wall_place(&p);
      p.facing = angle_to_point(p.x, p.z, bx, bz);
      if (mp) end_motion_blend(mp);
      p.action_state = kActWall;
      p.sub_state = kSubEntry;
    } else if (p.action_state == kActParked && !player_enabled_for_drill(&p)) {
      continue;
    } else if (is_keeper_id(p.id)) {
      place_keeper_for_kick(p, t);
    } else if (direct) {
      if (mp) set_motion(mp, kStandingMotion, 0);
      stand_at_target(p);
      p.action_state = kActFreeKick;
      p.sub_state = kSubEntry;
      if (mp) end_motion_blend(mp);
    }
  }
  // 5. The taker.
  r.kick_prepared = 1;
  r.kick_pending = 1;
  r.command_locks[0] = r.command_locks[1] = 1;
  t.gauge_kick_kind = 0;
  t.action_param_a = set_piece_kick_style(&t);
  r.curl_mark = 0;
  r.keeper_side_flag = 0;
  t.action_state = kActFreeKick;
  t.sub_state = kSetPieceSubChoice;
  t.action_flags = 0;
  // The line from the ball to the middle of the attacked goal is the starting aim. The taker's
  // direction fields and the ball all get this same angle, so they agree before any steering.
  const std::uint16_t a = angle_to_point(bx, bz, side_sign(t.side) * kGoalLineX, 0.0f);
  t.action_param_d = a;
  t.kick_direction = a;
  t.kick_aim_angle = a;
  g_ball.m.direction = a;
  // 6.
  place_ball_at_rest(bx, bz);
  place_taker_at_ball(&t, a);
  // 7.
  if (free_kick_mode_active()) place_second_taker(t.id);
  // 8.
  g_active_player_pair[t.side & 1].active = t.id;
  // The pair has to be worked out for this spot first, since the next line makes its first man the
  // other side's active player.
  set_pressing_pair_to_point((t.side & 1) ^ 1, bx, bz);
  g_active_player_pair[(t.side & 1) ^ 1].active = g_team_positions.pressing_pair[(t.side & 1) ^ 1][0];
  // 10.
  take_restart_controller_rows(&t);
  // 11.
  restart_camera();
  g_set_piece_points.aim_x = kNoPoint;
  g_restart_wait.situation_frames = 0;
  match_output().referee_cue(kRefereeCueSetUp);
  match_output().hud_show_refresh();
  // 12.
  if (side_sign(t.side) * g_ball.m.x > 0.0f) post_free_kick_distance(&t);
  // 13.
  sort_wall_players();
  set_game_state(2, kStepLive);
  release_pad_players_at_restart();
  // 14.
  r.aim_help = aim_help_allowed(&t) ? 1 : 0;
  match_output().hud_aim_help(r.aim_help, t.side & 1);
  // 15.
  if (!mode5_active() || (mode5_kind0() && !mode5_variant1()) || mode5_kind4()) {
    // Shown outside the drills, and within them in kind 0 without variant 1 and in kind 4.
    match_output().hud_event_banner(g_match_flow.indirect_free_kick ? kBannerIndirectFreeKick : kBannerDirectFreeKick);
    r.panel_shown = 1;
    match_output().hud_event_banner_post();
  }
  // 16. The touch rules until the next touch: no goal straight from an
  // indirect kick, none into the taker's own goal from a direct one.
  const bool indirect = f.indirect_free_kick != 0;
  // Exactly one of the two flags is set, which also clears what an earlier restart may have left.
  f.no_direct_goal = indirect ? 1 : 0;
  f.no_own_goal = indirect ? 0 : 1;
  save_ball_position_marks();
}

void post_free_kick_distance(const MatchPlayer* taker) {
  const float dx = side_sign(taker->side) * kGoalLineX - g_ball.m.x;
  const float dz = g_ball.m.z;
  // Both numbers are cut to whole ones before an integer division, so the distance is rounded
  // down: at 256 units a metre, 5375 units show as 20.
  match_output().hud_kick_distance_value(trunc_i(std::sqrt(dx * dx + dz * dz)) / trunc_i(kPitchUnitsPerMetre));
}

void reset_remembered_takers() {
  // Limited to these drill variants; otherwise the remembered partner carries over to the next
  // free kick.
  if (mode5_kind0() && (mode5_variant1() || mode5_variant2() || mode5_variant3() || mode5_variant4()))
    for (std::uint8_t& b : g_free_kick.remembered_takers) b = 255;
}

void place_players_for_free_kick() {
  assign_set_piece_roles(0, kRolesFreeKick);
  const std::uint8_t taker = g_match_flow.restart_taker;
  // Without a valid taker, side 0 is treated as the taking side.
  const int taking = is_player_id(taker) ? side_of_id(taker) : 0;
  for (int side : {taking ^ 1, taking}) {
    const int first = first_id_of_side(side);
    for (int id = first; id < first + kPlayersPerSide; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (!player_squad_ok(&p)) continue;
      set_player_job(&p, kJobFreeKick);
      // An active man's target is first set to where he stands. If the drill leaves him out, the
      // next line skips him and he has nowhere to walk.
      if (player_is_active(&p)) store_place_target(&p, p.x, p.z);
      if (!player_enabled_for_drill(&p)) continue;
      restart_position_for_player(&p, taking);
      // restart_position_for_player leaves its result in the shared g_restart_target_point, so it
      // must be read before the next player's call.
      store_place_target(&p, g_restart_target_point.x, g_restart_target_point.z);
    }
  }
  // These adjustments follow the loop because it stores a target for each enabled man and would
  // overwrite places set earlier.
  place_restart_markers();
  keep_clear_of_restart_spot();
  place_free_kick_wall();
  place_free_kick_keeper();
}

// The given player mainly tells which side and team take the kick; he need not be the one
// returned.
std::uint8_t choose_set_piece_taker(std::uint8_t given) {
  const MatchPlayer& g = player_by_id(given);
  const int team = g.team & 1, side = g.side & 1;
  const int first = first_id_of_side(side);
  FreeKickRecord& r = g_free_kick;
  // taker_offset is an index within the side, and 255 means that no taker has been fixed.
  if (r.taker_offset != 255 && r.taker_offset < kPlayersPerSide) {
    const MatchPlayer& p = g_match_players.slots[first + r.taker_offset];
    if (player_squad_ok(&p) && g.action_state != kActPlayerDown) return p.id;
  }
  float sx = g_match_flow.restart_x, sz = g_match_flow.restart_z;
  const float o = side_sign(side);
  const std::uint32_t d = sq_dist_trunc(sx, sz, o * kGoalLineX, 0.0f);
  int kind = -1;
  // The kind picks the entry in the team sheet: 0 or 1 for the two corner sides, 4 for a penalty,
  // 3 for a spot less than 8192 units from goal (32 m), 2 for less than 10240 (40 m). Farther out
  // it stays -1 and no named taker is looked up.
  if (situation() == kSituationCorner) kind = o * sz > 0.0f ? 1 : 0;
  else if (g_match_flow.restart_kind == 3 || situation() == kSituationPenalty) kind = 4;
  else if (d <= 67108863u) kind = 3;
  else if (d <= 104857599u) kind = 2;
  if (kind >= 0) {
    // The team's taker of the kind; the keeper only for what he is named for
    // and never from the empty (zero) row.
    const std::uint8_t slot = g_team_data.sheets[team].takers[kind];
    for (int id = first; id < first + kPlayersPerSide; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (p.squad_slot != slot || !player_is_active(&p) || !player_squad_ok(&p)) continue;
      // Breaking off, instead of trying the next man, leads on to the search by distance.
      if (is_keeper_id(p.id) && slot == 0) break;
      return p.id;
    }
  }
  // In the box his own side defends, the side's first id takes the kick, before any distances are
  // compared.
  if (std::fabs(sx) > kBoxLineX && std::fabs(sz) < kBoxHalfWidth && o * sx < 0.0f) return first_id_of_side(side);
  // The nearest outfield player: no attackers, and in his own half only
  // defenders; relaxed when nobody qualifies.
  const bool own_half = o * sx < 0.0f;
  for (int pass = 0; pass < 3; ++pass) {
    std::uint8_t best = kNoPlayer;
    float best_d = 0.0f;
    for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (!player_is_active(&p) || !player_squad_ok(&p) || p.action_state == kActPlayerDown) continue;
      const int line = role_line(p.role);
      if (pass == 0 && (line == 3 || (own_half && line != 1))) continue;
      if (pass == 1 && line == 3) continue;
      const float dd = (p.x - sx) * (p.x - sx) + (p.z - sz) * (p.z - sz);
      // The strict comparison leaves a tie with the lower id.
      if (best == kNoPlayer || dd < best_d) {
        best = p.id;
        best_d = dd;
      }
    }
    if (best != kNoPlayer) return best;
  }
  return kNoPlayer;
}

// Wraps the choice so that the result is a valid id, which set_up relies on when it looks the
// player up without a check. A bad input becomes id 1, and an empty result becomes the side's
// first id.
std::uint8_t pick_set_piece_taker(std::uint8_t given) {
  if (!is_player_id(given)) given = 1;
  std::uint8_t t = choose_set_piece_taker(given);
  if (!is_player_id(t)) t = first_id_of_side(side_of_id(given));
  return t;
}

void situation_2_update() {
  std::uint8_t step = get_game_state(2);
  keep_taker_team_in_possession(step);
  if (step == kStepRestartSetUp || step > kStepLast) {
    set_game_state(2, kStepSetUp);
    // The local copy changes with the stored step, so the set-up runs in this same frame.
    step = kStepSetUp;
  }
  if (run_restart_check_steps(step, {kNoStep, kStepShortageHook, kStepLeaving, kStepReload})) return;
  switch (step) {
    case kStepSetUp: set_up(); return;
    case kStepLive: set_piece_live_step(); return;
    case kStepRoutineChoice: routine_choice(); return;
    case kStepWalkIn: walk_in(); return;
    case kStepReload:
    case kStepReloadPlaces:
      if (!restart_reload_step()) return;
      place_players_for_free_kick();
      // Going back to the routine choice requests the taker's motions again and repeats the
      // walk-in step.
      set_game_state(2, kStepRoutineChoice);
      return;
    case kStepRoutineToggle: routine_toggle(); return;
    default: return;
  }
}
