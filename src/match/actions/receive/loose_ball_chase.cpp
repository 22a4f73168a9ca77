/*
 * Runs a player after a loose ball, one simulation update at a time. The chase step picks a kind
 * of meeting search, gets an aim point and frame into the shared g_ball, steadies the aim, lets
 * the current motion apply its own rule, and then turns distance over frames into a run speed and
 * a locomotion mode. In approach mode it hands over to the approach routine, which decides between
 * sprint, curve and plain running. The mode, its hold time and the aim marker live on the player
 * between updates, so the steps depend on their order and on what the last update left behind.
 */
#include "match/actions/receive/loose_ball_chase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/receive/chase_services.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/receive/receive_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/contest/shoulder_challenges.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/carry/turn_moves.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_local.h"
#include "match/motion/movement_routines.h"
#include "match/motion/running_turns.h"
#include "match/setpieces/set_piece_points.h"

using namespace action_local;

namespace {

// Squared distances are compared throughout, which spares the square root; 262144 is 512 times
// 512.
constexpr std::uint32_t kNearSq = 262144;        // 512 units
constexpr std::uint32_t kRaceSq = 65536;         // 256 units
constexpr std::uint32_t kCloseSq = 102400;       // 320 units
constexpr std::uint32_t kFarOpponentSq = 147456; // 384 units
constexpr std::int32_t kStraightLineShift = 152;
// A new meeting point must move this far (squared) before the aim follows.
constexpr std::uint32_t kAimShiftSq = 4096;

using movement::a16;
using movement::level;
using movement::toward;
using movement::toward_scaled;
using match_shorthands::side_of;

// Height grows in the negative direction: a ball below -128 on this axis is higher up than one at
// -72. All height tests here read that way round.
float ball_height() { return g_ball.m.y; }
float ball_vspeed() { return g_ball.m.vertical_speed; }
bool nobody_on_ball() { return g_ball_play.ball_owner == 0; }
// Negates the limit first, so callers write heights as positive numbers and get back a value on
// the negative-up axis.
std::int32_t scaled(const MatchPlayer* p, std::int32_t v) { return scale_by_ability(p, -v); }
std::uint32_t dsq_to_pred(const MatchPlayer* p, int i) { return dist_sq_int(p->x, p->z, pred_x(i), pred_z(i)); }
std::int32_t dist_to(const MatchPlayer* p, float x, float z) {
  return static_cast<std::int32_t>(sqrt_f(static_cast<float>(dist_sq_int(p->x, p->z, x, z))));
}
// The locomotion mode of the chase: the low seven bits; "not chosen" (128)
// counts as the approach.
std::uint16_t chase_mode(const MatchPlayer* p) { return p->chase_word_a & 0x7f; }
using receive_fields::chase_marker;
using receive_fields::curve_counter;
using receive_fields::mode_hold;
// While the contact timer runs, the sprint branch of approach_ball_step halves its turning steps.
bool slow_turn(const MatchPlayer* p) { return p->contact_timer != 0; }
using receive_fields::ball_hold_flag;
// The action byte of the kick states and the reaction byte of state 9.
using receive_fields::action_byte;
using receive_fields::reaction_byte;

// Turns him by at most 4096, a sixteenth of a full turn, per call while he brakes. The move angle
// snaps to the facing only below speed 3584; above that he still slides along his old direction.
void stand_facing(MatchPlayer* p, std::uint16_t fa, bool keep_motion) {
  if (!keep_motion) start_motion(p, 0, 0);
  p->facing = toward(fa, p->facing, 4096);
  brake_player(p, 1024);
  if (p->speed < 3584) p->move_angle = p->facing;
}

// Reads the live action state, not the copy taken at the start of the chase step, so a contact
// that began during this update's movement is reported to the caller.
int contact_started(const MatchPlayer* p) { return p->action_state == kActContactReaction || p->action_state == kActContactFall ? 1 : 0; }

// The frames a computer player waits before he sprints for a ball the
// other side touched; a pad player reacts after entry 8.
std::int32_t reaction_frames(const MatchPlayer*) { return st(8); }

// The owner waits for the ball while the listed command bit is held.
bool waiting_owner(MatchPlayer* p) {
  if (!is_ball_owner(p)) return false;
  const std::uint32_t held = p->command_bits;
  const std::int32_t gauge = p->state_bytes[2];
  // Each kick state has its own command bit and its own idea of standing still: speed up to 1024,
  // up to 2048, or exactly 0. The first-time strike looks at no bit and waits until its reaction
  // byte reaches st(8).
  switch (p->action_state) {
    case kActGaugeKick: return (held & 0x8000u) && gauge < 64 && p->speed < 1025;
    case kActKickRun: return (held & 0x4000u) && p->speed < 2049;
    case kActKickRunOther: return (held & 0x1000u) && p->speed < 2049;
    case kActFirstTimePass: return (held & 0x2000u) && gauge < 120 && p->speed == 0;
    case kActFirstTimeStrike: return p->speed == 0 && reaction_byte(p) < st(8);
    default: return false;
  }
}

// The per-state rule of an urgent run (the ball must be played now).
bool state_now_rule(MatchPlayer* p) {
  switch (p->action_state) {
    case kActGaugeKick:
      // Needs both a reason to hurry, a high ball or a strongly negative vertical speed, and a
      // facing already within 48 of the attack angle.
      return (is_ball_owner(p) || p->ball_dist_sq < kCloseSq) && (ball_height() < -72.0f || ball_vspeed() < -3008.0f) &&
             gap(p->facing, p->attack_angle) <= 48;
    case kActKickRun:
    case kActKickRunOther: {
      const std::uint32_t bit = p->action_state == kActKickRun ? 0x4000u : 0x1000u;
      // The held button counts for the owner only, while action_param_f is at most a quarter of
      // the simulation rate, 15 at 60 frames per second. The test below it applies without
      // ownership.
      if (is_ball_owner(p) && (p->command_bits & bit) && p->action_param_f <= g_sim_rate.sim_fps / 4) return true;
      return action_byte(p) == 8 && p->state_bytes[2] < 128 && kick_gauge_value(p, 1) != 0;
    }
    case kActFirstTimePass: return ball_hold_flag(p) != 0;
    case kActFirstTimeStrike: return is_ball_owner(p) && reaction_byte(p) < st(8);
    default: return false;
  }
}

// The point to run to, with ac the angle from him to that point and fa the facing he wants. They
// differ when he runs to a meeting point while looking at the ball.
struct Aim {
  float x, z;
  std::uint16_t ac, fa;
};

}  // namespace

// Returns 1 when a meeting motion was started or a contact state has taken over, otherwise 0. Many
// branches return early after moving him themselves, so anything that must happen on every update
// belongs above step 13.
int chase_ball_step(MatchPlayer* p, int allow_sprint) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  const std::uint16_t t = p->ball_angle;
  const std::uint32_t o = p->ball_dist_sq;
  const std::uint16_t bd = ball_dir();
  // Small when the ball runs away from him along his line of sight, near 128 when it comes
  // straight at him. mg below is the same measure taken from his movement instead of his view of
  // the ball.
  const std::uint32_t g5 = gap(t, bd);
  const std::uint32_t mg = gap(p->move_angle, bd);
  const std::int32_t h = p->fatigue;
  const std::uint8_t st_now = p->action_state;
  PlayerBallView* view = player_ball_view(p);

  // 1. The kind of meeting search.
  int b = 0;
  bool kind_fixed = false;
  const bool possession_case =
      g_ball_play.out_of_possession[p->team & 1] == 0 && g_ball.state == kBallSetPieceKick && st_now == 4;
  int base = 0;
  if (!possession_case) {
    // Taking the absolute x covers the areas at both ends of the pitch.
    const bool in_area = std::fabs(p->x) > kBoxLineX && std::fabs(p->z) < kBoxHalfWidth;
    if (in_area && g5 > 32) {
      b = 4;
      kind_fixed = true;
    } else {
      base = in_area ? 0 : 1;
    }
  } else {
    const SetPiecePoints& aim = g_set_piece_points;
    const bool has_point = aim.has_aim();
    const std::uint16_t to_point =
        angle_to_point(p->x, p->z, static_cast<float>(aim.aim_x), static_cast<float>(aim.aim_z));
    // Kind 6 also applies without any set-piece point, whenever his wanted angle is not exactly
    // the ball's direction.
    if ((has_point && gap(p->move_angle, to_point) < 49) || p->wanted_angle != bd) {
      b = 6;
      kind_fixed = true;
    } else if (opponent_wins_loose_ball(p)) {
      chase_marker(p) = 0;
      // An unset mode is skipped by the choice in step 18 and masks to the approach, so he keeps
      // running through approach_ball_step unless a later line there forces steering or shielding.
      p->chase_word_a = kChaseModeUnset;
      base = 0;
    } else if (p->chase_word_a < kChaseModeUnset) {
      base = 1;
    } else {
      p->chase_word_a = kChaseModeUnset;
      base = 0;
    }
  }
  if (!kind_fixed) {
    b = base;
    // A fast ball coming against him switches to kind 1 once it is, or soon will be, within 512
    // units. Kinds 4 and 6 were fixed above and are not touched.
    if (g5 > 95 && ball_speed() > 12288) {
      if (o < kNearSq || dsq_to_pred(p, st(8)) < kNearSq) b = 1;
      else b = base | (dsq_to_pred(p, st(16)) < kNearSq ? 1 : 0);
    }
  }

  // 2. An opponent racing him for the ball.
  const std::uint32_t D = dist_sq_to_opposing_active(p);
  // Recorded in the view because the test just below reads it back; a 2 set earlier, for instance
  // by the standing rule in step 13, counts there as long as it stands.
  if (D < kRaceSq && view) view->state = 2;
  if (b != 0 && b != 6) {
    const bool first_racing = g_active_player_pair[p->side & 1].active == p->id && view && view->state == 2;
    if (opponent_wins_loose_ball(p) || first_racing) {
      // The pending marker carries the decision forward: step 4 holds the kind at 0, step 9 takes
      // the new point without the shift test and then moves the marker on to taken.
      chase_marker(p) = kChaseAimPending;
      b = 0;
    }
  }

  // 3. The height limit of the search.
  bool shift_armed = false;
  std::int32_t height_limit;
  if (st_now == 4 && D > kFarOpponentSq && p->goal_dist_sq > 16777216u && ball_speed() + p->speed > 5120 &&
      gap(bd, t) > 95) {
    // A larger number admits a higher ball. This case needs state 4, an opponent more than 384
    // units off, a goal more than 4096 away and a ball coming against him at speed; it also arms
    // the sideways shift after step 9.
    height_limit = scaled(p, 232);
    shift_armed = true;
  } else if (st_now == 10 || st_now == 65) {
    height_limit = scaled(p, 544);
  } else {
    height_limit = scaled(p, 248);
  }

  // 4. The view and the search speed.
  const bool fresh = load_player_ball_view(p, p);
  // The aim as it stands once the view is loaded. The search may overwrite g_ball.sim, and step 9
  // puts these values back when it refuses the new point.
  const float V = g_ball.sim.x, W = g_ball.sim.z;
  std::int32_t frames = g_ball.target_frame;
  // For a ball running away the search speed follows his angle to the ball, otherwise the angle
  // between his movement and the ball.
  std::int32_t len = speed_for_ball_gap(p, g5 < 40 ? g5 : mg);
  if (chase_marker(p) == kChaseAimPending || chase_marker(p) == kChaseAimTaken) b = 0;
  // Both marker values hold the kind at 0, so only an unmarked chase may
  // switch to the stride search for a ball coming from behind.
  if (chase_marker(p) < kChaseAimPending && D > kCloseSq && mg > 111 &&
      dsq_to_pred(p, st(4) + fr(10)) <= kRaceSq)
    b = 1;

  // 5. By state.
  if (st_now == 4 && g5 > 119 && gap(t, p->attack_angle) > 31) {
    // The ball comes at him from a side other than the one he attacks, so the search assumes his
    // full top speed.
    b = 0;
    len = p->top_speed;
  } else if (st_now == 4 || st_now == 10 || st_now == 65) {
    // This runs after the marker has held the kind at 0, so in these states a marked chase still
    // ends up with 7, or with 11 when he is already running fast behind a near ball.
    if (b == 0 || b == 6) b = 7;
    if (o < kNearSq && p->speed > level(p, 3840) && gap(p->facing, bd) <= 32) b = 11;
  } else if (st_now == 251) {
    b = 33;
  }

  // 6. The search, when the view is stale or the ball is at his feet.
  if (!fresh || p->ball_dist < 288) {
    // Within 288 units the search runs even on a fresh view, but step 9 writes to the view only
    // when it was stale, so such a result steers this update alone.
    find_ball_meeting_frame(p, len, b, 192, height_limit);
    frames = g_ball.target_frame;
  }

  // 7. A chase toward a contested ball may turn into the contest.
  if ((st_now == 10 || st_now == 65) && try_start_ball_contest(p, 0) != 0) frames = g_ball.target_frame;

  // 8. The set-piece delivery point as the aim.
  if (kick_target_override(p)) frames = std::min<std::int32_t>(g_ball.arrival_frames, 255);

  // 9. Aim stabilisation against his own view.
  if (chase_marker(p) == kChaseAimPending) {
    if (!fresh) {
      // frames is narrowed to a byte here, which is why step 8 caps it at 255: an uncapped 300
      // would be stored as 44.
      g_ball.target_frame = static_cast<std::uint8_t>(frames);
      refresh_player_ball_view(p);
    }
    chase_marker(p) = kChaseAimTaken;
  } else if (!accept_new_aim_point(p, t, kAimShiftSq, V, W, g_ball.sim.x, g_ball.sim.z)) {
    // The meeting point moved too little to follow, 64 units being the distance behind
    // kAimShiftSq, so the old aim returns and he does not twitch between neighbouring points. A
    // stale view still receives the new frame, by the stamp instead of the refresh.
    g_ball.sim.x = V;
    g_ball.sim.z = W;
    if (!fresh) {
      g_ball.target_frame = static_cast<std::uint8_t>(frames);
      stamp_player_ball_view(p);
    }
  } else if (!fresh) {
    refresh_player_ball_view(p);
  }
  if (shift_armed && gap(t, p->attack_angle) <= 32) {
    // Aim a little across toward the far post, on the stronger foot's side.
    const bool strong = turn_moves::foot_bit(p) != 0;
    // The sign turns over with the side and again with the foot bit: side 0 with the bit set
    // shifts z by +152, side 1 with the bit set by -152.
    const float s = (p->side & 1) ? (strong ? -1.0f : 1.0f) : (strong ? 1.0f : -1.0f);
    g_ball.sim.z += s * static_cast<float>(kStraightLineShift);
  }

  // 10. The target point and the aim angle.
  set_target_clamped(p, g_ball.sim.x, g_ball.sim.z);
  // Reads the aim back from the target fields, so the clamping also holds for the distance and
  // angles worked out from here on.
  Aim aim{p->target_x, p->target_z, 0, t};
  aim.ac = angle_to_point(p->x, p->z, aim.x, aim.z);
  // He already runs the way he faces and nearly along the ball's direction, so he keeps that line
  // instead of wheeling round to an aim far from his base angle.
  if (gap(p->run_base_angle, aim.ac) > 95 && gap(p->facing, p->move_angle) <= 32 && mg <= 16)
    aim.ac = p->move_angle;

  // 11. Line the run up with the ball's own line.
  bool late = false;
  // His sideways offset from the ball's line of travel: the ball distance projected by the angle
  // between his view of the ball and the reverse of its direction.
  const auto lateral = static_cast<std::int32_t>(std::abs(
      dir_step_z(angle_distance(t, a16(bd - 0x8000)), static_cast<std::int32_t>(p->ball_dist))));
  // Nothing needs lining up when the aim already lies on the ball within 7, and an aim more than
  // 32 off his facing is left alone because he still has to turn.
  if (gap(t, aim.ac) > 7 && gap(aim.ac, p->facing) <= 32) {
    const std::uint32_t gab = gap(aim.ac, bd);
    // Both branches swing the aim point round him at this same distance, so the speed worked out
    // in step 17 does not change with the new direction.
    const std::int32_t cursor_dist = dist_to(p, aim.x, aim.z);
    const bool opposite = side_of(aim.ac, p->move_angle) != side_of(bd, p->move_angle);
    if (gab >= 8 && gab <= 32 && gap(aim.ac, p->move_angle) <= 16 && lateral <= 96 &&
        gap(p->facing, p->move_angle) <= 32 && opposite) {
      aim.x = p->x + static_cast<float>(dir_step_x(p->move_angle, cursor_dist));
      aim.z = p->z + static_cast<float>(dir_step_z(p->move_angle, cursor_dist));
      aim.ac = aim.fa = p->move_angle;
      // gab is at most 32 inside this branch, so the flag is raised at exactly 32. Step 18 then
      // holds him to the ball's speed when he is within 256 units.
      late = gab > 31;
    } else if (lateral <= 48 && gap(p->facing, p->move_angle) <= 32 && gap(t, p->facing) <= 32 &&
               (gab < 17 || gap(t, bd) < 33)) {
      aim.x = p->x + static_cast<float>(dir_step_x(bd, cursor_dist));
      aim.z = p->z + static_cast<float>(dir_step_z(bd, cursor_dist));
      aim.ac = aim.fa = bd;
    }
  }

  // 12. Step back from a high ball near the goal he attacks.
  if (D >= kNearSq && ball_height() < -128.0f && p->goal_dist_sq <= 21233664u &&
      (st_now != 4 || (gap(p->move_angle, p->attack_angle) <= 32 && gap(bd, p->attack_angle) <= 96 &&
                       gap(bd, p->move_angle) > 31 && gap(bd, p->move_angle) <= 96))) {
    // The point moves 128 units back toward him. If it was only 100 away it ends up 28 behind him,
    // which is why the angle must be worked out again.
    aim.x -= static_cast<float>(dir_step_x(aim.ac, 128));
    aim.z -= static_cast<float>(dir_step_z(aim.ac, 128));
    aim.ac = angle_to_point(p->x, p->z, aim.x, aim.z);
  }
  const std::int32_t dist = dist_to(p, aim.x, aim.z);
  // The arrival distance. It shrinks to 16 when the ball is within 64 units, runs the way he faces
  // or is slow, since he can then come closer before he counts as there.
  const std::int32_t near = (o < 4096 || gap(p->facing, bd) < 33 || ball_speed() < 4096) ? 16 : 64;
  const bool high = pred_y(fr(10)) < static_cast<float>(scaled(p, 420));
  const std::uint16_t fa = aim.fa, ac = aim.ac;

  // 13. The current motion's own rule.
  const std::uint16_t m = mp->motion_id;
  // pending keeps the contact gate of step 15 open, and stop_test asks for the standing rules
  // after the switch. A case that breaks goes on to the remaining steps; one that returns has
  // moved him for this update.
  bool pending = true;
  bool stop_test = false;
  switch (m) {
    case 18: {
      // Excess speed bleeds off by 3 percent per update instead of dropping at once: 6000 becomes
      // 5820, then 5645.
      if (len < p->speed) p->speed = p->speed * 97 / 100;
      else approach_speed(p, std::min(len, level(p, 6400)), h + 32);
      const bool running = !motion_finished(mp);
      // In its first 8 frames, or while the wanted speed is modest, the motion plays on. It gives
      // way to the later steps only when the ball is within reach and is not a fast one running
      // along the aim.
      if (running && (mp->frame < 8.0f || len <= level(p, 6912))) {
        if ((ball_speed() > 5120 && gap(bd, ac) <= 16) || !ball_within_motion_reach(p, dist, 192)) return 0;
      } else {
        play_next_motion(mp);
        return 0;
      }
      break;
    }
    case 24:
    case 36:
      if (mp->frame <= 12.0f) {
        update_locomotion(p, p->move_angle, p->facing, len, dist);
        return 0;
      }
      break;
    case 47:
      if (motion_finished(mp)) {
        start_motion(p, 0, 0);
      } else {
        // Up to frame 10 he brakes only if he touched the ball last; in that time he may still
        // turn toward the wanted angle, with his collision class back at 0.
        if (mp->frame > 10.0f || turn_moves::is_last_toucher(p)) brake_player(p, 1024);
        p->collision_class = 4;
        if (mp->frame < 10.0f) {
          p->facing = toward(p->wanted_angle, p->facing, p->turn_step);
          p->collision_class = 0;
        }
      }
      if (is_ball_owner(p)) g_ball.hold_frames = 1;
      return 0;
    case 0:
    case 25:
    case 275:
      // An owner who is holding his kick stands still only beside a nearly dead ball; a faster one
      // sends him on through the standing rules.
      if (waiting_owner(p) && ball_speed() < 512) return 0;
      if (st_now == 9) pending = false;
      stop_test = true;
      break;
    case 447:
      stop_test = true;
      break;
    case 478:
    case 634: {
      p->facing = toward_scaled(ac, p->facing, 384);
      p->move_angle = toward_scaled(ac, p->move_angle, 768);
      approach_speed_capped(p, len, h - acceleration_rating(*p) / 10 + 28);
      // Past frame 4 an unfinished motion keeps the update to itself. Otherwise the next motion is
      // blended in and the chase carries on in the same update.
      if (mp->frame <= 4.0f || motion_finished(mp)) {
        play_next_motion(mp);
        reblend_motion(mp, 4);
      } else {
        return 0;
      }
      break;
    }
    case 554:
      if (mp->frame < static_cast<float>(2 * record_window_start_half(motion_record(554)))) {
        p->facing = toward(ac, p->facing, 512);
        p->move_angle = toward(ac, p->move_angle, 512);
        p->run_base_angle = toward(ac, p->run_base_angle, 512);
        player_motion_step(p);
        return 0;
      }
      break;
    case 706:
    case 707:
      // The owner breaks out after frame 6 once the ball is more than 80 away, so a touch that ran
      // too far is chased without waiting for the motion to end.
      if (is_ball_owner(p) && p->ball_dist > 80 && mp->frame > 6.0f) break;
      player_motion_update(p);
      if (!motion_finished(mp)) return 0;
      start_motion(p, 0, 0);
      break;
    case 897:
      start_motion(p, 0, 0);
      break;
    default:
      break;
  }
  if (stop_test) {
    if (nobody_on_ball() && gap(fa, p->facing) <= 16 && try_ball_meeting_motion(p, t)) return 1;
    // The ball is at his feet but predicted too high to play, so the owner waits for it instead of
    // stepping away.
    if (is_ball_owner(p) && p->speed == 0 && p->ball_dist <= 64 && pred_y(st(8)) < static_cast<float>(scaled(p, 420)))
      return 0;
    if (dist <= near) {
      // 82943 is one less than 288 squared, so an opponent at 288 units or more leaves him time to
      // brake or turn on the spot. A nearer one makes him move with the ball, marked as a race in
      // the view.
      if (D > 82943) {
        if (b == 6 || o <= kNearSq) brake_player(p, 1024);
        else turn_on_spot(p, fa, 0);
      } else {
        if (view) view->state = 2;
        dribble_locomotion(p, ac, fa, len, dist);
      }
      return contact_started(p);
    }
  }

  // 14. Closing in.
  if (gap(p->facing, bd) >= 80 && ball_speed() > 4096 && try_ball_meeting_motion(p, t)) return 1;
  // Reads the motion from the motion player again, since the switch may have replaced m. The
  // distance here is squared, so a near of 64 means within 8 units.
  if (((mp->motion_id == 25 && is_ball_owner(p)) || (high && p->speed <= 1536)) &&
      dsq_to_pred(p, st(4)) < static_cast<std::uint32_t>(near)) {
    stand_facing(p, fa, false);
    if (is_ball_owner(p)) g_ball.hold_frames = 1;
    return 0;
  }

  // 15. The contact gate: the ball is within his motion's reach.
  std::int32_t reach = (gap(fa, bd) > 48 || ball_speed() < 3072) ? 56 : 0;
  if (ball_height() >= -160.0f && std::fabs(ball_vspeed()) < 3760.0f && (st_now == 64 || ball_speed() < 1024))
    reach = 0;
  if (pending && reach > 0 && ball_within_motion_reach(p, dist, reach)) {
    if (stop_and_face_step(p, 0)) turn_on_spot(p, fa, 0);
    return contact_started(p);
  }

  // 16. The ball comes straight at him.
  if (dist <= near && ((!high && mg > 119 && gap(ac, p->move_angle) > 111) || (mg > 121 && p->speed == 0) ||
                       mg > 126)) {
    // The stop step runs only once his facing is within 16 of the wanted one. If it reports
    // nothing left to do, stand_facing keeps the motion that is playing instead of starting motion
    // 0 again.
    const bool settling = gap(fa, p->facing) <= 16 && !stop_and_face_step(p, 0);
    stand_facing(p, fa, settling);
    return contact_started(p);
  }

  // 17. The run speed.
  if (g_ball.target_frame < 1) g_ball.target_frame = 1;
  const std::int32_t f = g_ball.target_frame;
  // The speed that covers the distance in the frames left: 300 units in 30 frames is 10 per frame,
  // times the simulation rate factor.
  std::int32_t r = run_speed_for_distance(
      p, dist, static_cast<std::int32_t>(static_cast<float>(dist) * sim_rate_factor() / static_cast<float>(f)));
  const bool urgent = ball_free_frames() <= static_cast<float>(st(14)) || high || state_now_rule(p);
  if (urgent && gap(t, bd) < 65) {
    const std::int32_t diff = p->speed - ball_speed();
    // The closing distance grows with his excess speed: 600 faster than the ball gives 50 + 48, so
    // he begins matching its speed at 322 units; 600 slower gives 222. Beyond a difference of 1024
    // it stays at 224.
    const std::int32_t extra = std::abs(diff) <= 1024 ? diff / 12 + 48 : 0;
    if (extra + 224 >= dist_to(p, pred_x(st(4)), pred_z(st(4)))) {
      r = std::min(r, ball_speed());
      if (player_at_top_speed(p) && r < level(p, 6912)) change_motion_keep_phase(mp, 24, mp->mirror);
    }
  }

  // 18. The locomotion mode.
  const std::int32_t q = dist;
  // Measured on the full 16-bit circle, unlike the coarser gap values: above 0x3fff is a quarter
  // turn or more, above 0x6fff nearly a half turn.
  const std::uint32_t bl = angle_distance(fa, ac);
  // A new mode is chosen only once the hold has run out, which stops him flickering between two
  // ways of running. The unset value 128 passes neither test and stays.
  if (mode_hold(p) == 0 && (p->chase_word_a == 255 || p->chase_word_a < kChaseModeUnset)) {
    const std::uint16_t prev = chase_mode(p);
    mode_hold(p) = static_cast<std::uint8_t>(st(4));
    std::uint16_t mode;
    const bool just_touched = ball_free_frames() < static_cast<float>(st(16)) && !is_ball_owner(p);
    if (just_touched || (r < level(p, 3840) && q <= 1024 && p->speed <= level(p, 6400))) {
      if (ball_speed() < 6144 && ball_height() > -72.0f && std::fabs(ball_vspeed()) < 3008.0f) {
        mode_hold(p) = static_cast<std::uint8_t>(std::min(2 * static_cast<int>(mode_hold(p)), 255));
        // Leaving the steering mode takes more speed than entering it: at r = 3300 he keeps
        // steering if he already was, but starts running otherwise.
        mode = (q <= 512 && r < (prev == kChaseModeSteer ? 3584 : 3072)) ? kChaseModeSteer : kChaseModeRun;
      } else if (gap(t, bd) < 64 || q > 191) {
        // The farther he must turn, the more room the facing run needs: a gap of 64 asks for 4 *
        // 64 + 256 = 512 units.
        const bool facing_run = gap(t, bd) < 32 || ball_speed() < 10241 ||
                                ((q > 767 || r > level(p, 4352)) &&
                                 q >= 4 * static_cast<std::int32_t>(gap(p->facing, ac)) + 256);
        mode = facing_run ? kChaseModeRunFacing : kChaseModeSteer;
      } else {
        mode = (st_now == 4 && prev != kChaseModeSteer && gap(ac, p->attack_angle) <= 48) ? kChaseModeRunFacing
                                                                                        : kChaseModeSteer;
      }
    } else if ((bl > 0x3fff && q <= 192) || (bl > 0x6fff && q <= 448)) {
      mode = kChaseModeSteer;
    } else if (gap(t, bd) > 112 && ball_height() > static_cast<float>(scaled(p, 432)) &&
               dsq_to_pred(p, st(4)) < kFarOpponentSq) {
      mode = kChaseModeRunFacing;
    } else if (r <= level(p, 6656) || (q <= 512 && gap(fa, bd) > 32) || ((prev != 0 || q <= 384) && bl > 0x5fff)) {
      mode = (r < level(p, 4352) && q <= 383 && gap(fa, ac) >= 112) ? kChaseModeSteer : kChaseModeRun;
    } else {
      mode = kChaseModeApproach;
      // For an owner with a low, calm ball the approach is held longer, with the doubled value
      // capped to fit the byte.
      if (is_ball_owner(p) && ball_height() >= -160.0f && std::fabs(ball_vspeed()) < 3760.0f)
        mode_hold(p) = static_cast<std::uint8_t>(std::min(2 * st(8), 255));
    }
    p->chase_word_a = mode;
  }
  // Stands outside the hold test, so a ball going against his wanted facing forces steering at
  // once, even in the middle of a hold.
  if (gap(fa, bd) > 95 && gap(ac, p->run_base_angle) > 55) p->chase_word_a = kChaseModeSteer;
  p->chase_angle = ac;
  if (gap(ac, bd) > 95 && q <= 512) r = std::min(r, level(p, 5376));
  // The lined-up run may not outpace the ball, but the floor of 2048 keeps him moving toward a
  // ball that has almost stopped.
  if (late && o < kRaceSq) r = std::max(std::min(r, ball_speed()), 2048);
  if (ball_height() < static_cast<float>(scaled(p, 96)) && !urgent &&
      (ball_speed() < level(p, 6400) || gap(bd, p->facing) <= 8)) {
    r = speed_to_dropping_ball(p, r);
    // Replaces the dropping-ball speed when he is within 512 units and no opponent is closer than
    // 384, as he can then time his run to the ball coming down.
    if (o < kNearSq && D > kFarOpponentSq) r = speed_to_low_ball(p);
  }
  // Comes last so that shielding overrides the mode chosen above, and its own hold keeps it from
  // being chosen away on the next update.
  if (shield_turn_check(p, ac, fa, dist)) {
    p->chase_word_a = kChaseModeShield;
    mode_hold(p) = static_cast<std::uint8_t>(st(8));
  }

  // 19. Move.
  if (mp->motion_id == 0 && r < 2048 && urgent) {
    stand_facing(p, fa, true);
    return contact_started(p);
  }
  // The value 255 masks to 127, which matches no case, so until a mode is chosen he gets the
  // turning run of the default.
  switch (chase_mode(p)) {
    case kChaseModeApproach: approach_ball_step(p, r, allow_sprint, 0); break;
    case kChaseModeRun: update_locomotion(p, ac, fa, std::max(r, 2048), dist); break;
    case kChaseModeRunFacing: sprint_toward_angle(p, ac, fa, r, dist); break;
    case kChaseModeSteer: steer_player_motion(p, ac, fa, std::max(r * 12 / 10, 2048), dist); break;
    case kChaseModeShield: dribble_locomotion(p, ac, fa, r, dist); break;
    default: update_locomotion_turning(p, ac, fa, r, dist); break;
  }
  return contact_started(p);
}

// Takes a wanted speed and moves him toward the aim in g_ball.sim, falling through ever more
// general cases: the current motion's rule, a turn in progress, the sprint branch, then the plain
// run. allow_sprint only permits a sprint; the speed, ball and opponent tests can still withdraw
// it.
void approach_ball_step(MatchPlayer* p, std::int32_t speed, int allow_sprint, int mode) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const std::int32_t h = p->fatigue;
  const std::int32_t base = p->fatigue_fine;
  const std::int32_t accel = acceleration_rating(*p);
  const std::uint16_t bd = ball_dir();

  // 1. Aim and face.
  std::uint16_t a = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  std::uint16_t f = ball_in_play() ? p->ball_angle : a;
  // Bends the run back toward the base angle by at most 4096, a sixteenth of a turn.
  if (mode == 3) a = toward(p->run_base_angle, a, 4096);
  if (mode == 4 && ball_speed() > p->speed) f = toward(a, f, 6144);

  // 2. The speed cap and the sprint permission.
  const bool owner = is_ball_owner(p);
  std::int32_t G = p->top_speed;
  // An owner's cap depends on his ability: a rescaled value of 100 gives his top speed minus 125,
  // and from 142 upward the cap passes his top speed.
  if (owner)
    G = static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), 4, 21), 40)) * 3 +
        p->top_speed - 425;
  bool S = allow_sprint != 0;
  const bool at_top = player_at_top_speed(p);
  const std::uint16_t m0 = mp->motion_id;
  // At top speed the sprint survives down to level 6400, but starting one takes 6656, so a wanted
  // speed between the two does not switch it on and off.
  if ((!at_top && (speed < level(p, 6656) || m0 == 106 || m0 == 109)) || (at_top && speed < level(p, 6400)))
    S = false;
  const std::int32_t Q = std::min(speed, G);
  p->chase_angle = a;
  std::int32_t d = dist_to(p, g_ball.sim.x, g_ball.sim.z);

  // 3. No sprint into a ball the opponent reaches anyway, or onto a bouncing one.
  if (!(p->role == kKeeperRole && p->action_state >= kActSpecialCodes)) {
    bool skip = false;
    // Applies to a ball that is low enough, unowned and coming at the face he turns to it. The
    // distance grows with the ball's speed: at 6400 it is 100 + 384 = 484 units.
    if (nobody_on_ball() && ball_height() >= static_cast<float>(scaled(p, 432)) && gap(f, bd) >= 112 &&
        gap(f, p->facing) <= 32 && d < ball_speed() / 64 + 384) {
      skip = true;
      const std::uint8_t oid = g_active_player_pair[(p->side & 1) ^ 1].active;
      if (oid >= 1 && oid < kMatchPlayerSlots) {
        const MatchPlayer& o = player_by_id(oid);
        // Squared in 64 bits so that the sum with 256 squared cannot wrap at long distances.
        const std::uint64_t mine = static_cast<std::uint64_t>(p->ball_dist) * p->ball_dist + 65536u;
        if (dist_sq_int(o.x, o.z, pred_x(1), pred_z(1)) > mine) S = false;
      }
    }
    if (!skip && d < 512 && g_ball.prediction.speed[prediction_frame(st(20))] < 4096 &&
        std::fabs(ball_vspeed()) > 3008.0f && gap(f, bd) > 15)
      S = false;
  }

  // 4. A shoulder challenge on the way.
  if (shoulder_challenge_step(p, a, Q)) return;

  // 5. The current motion's own rule.
  const std::uint16_t m = mp->motion_id;
  switch (m) {
    case 18:
      p->facing = toward(a, p->facing, 256);
      if (Q < p->speed) p->speed = p->speed * 97 / 100;
      else approach_speed(p, std::min(Q, level(p, 6400)), h + 32);
      if (motion_finished(mp)) {
        play_next_motion(mp);
      } else if (mp->frame > 14.0f && gap(p->facing, a) > 15) {
        // After frame 14 an aim more than 15 off his facing abandons this motion for 692, entered
        // partway through and blended in.
        set_motion_at_ratio(mp, 692, 5000);
        reblend_motion(mp, 4);
      }
      return;
    case 19:
      if (mp->frame < 10.0f) {
        update_locomotion(p, a, f, Q, d);
        return;
      }
      break;
    case 49:
    case 477:
      p->facing = toward(a, p->facing, 256);
      p->move_angle = toward(a, p->move_angle, 256);
      approach_speed(p, Q, base - accel / 10 + 48);
      if (motion_finished(mp)) {
        if (m == 477) {
          play_next_motion(mp);
          reblend_motion(mp, 6);
        } else {
          const std::uint16_t next = Q > p->top_speed - 768 ? 17 : 20;
          // The mirror is saved and put back by hand so that the new motion continues on the same
          // side as the one it replaces.
          const std::uint8_t mirror = mp->mirror;
          if (owner && mirror == turn_moves::foot_bit(p)) set_motion(mp, next, 0);
          else set_motion_at_ratio(mp, next, 5000);
          mp->mirror = mirror;
        }
      }
      return;
    default: {
      // These kinds of motion move him by their own data, so no steering is applied on top. Kinds
      // 30 and 31 chain into a next motion when finished; 33 and 34 do not do so here.
      const std::uint16_t kind = kind_for_motion(m);
      if (kind == 30 || kind == 31) {
        player_motion_update(p);
        if (motion_finished(mp)) play_next_motion(mp);
        return;
      }
      if (kind == 33 || kind == 34) {
        player_motion_update(p);
        return;
      }
      break;
    }
  }

  // 6. A running turn in progress.
  if (continue_turn_motion(p, a, d)) return;

  // 7. Running on.
  const std::uint32_t g = gap(p->facing, a);
  if (g < 36 && S) {
    // While he is still gaining speed, is more than 8 off the line or has a curve running, he
    // bends his run in small steps, under a cap of 95 percent of top speed: 8000 becomes 7600.
    if (p->speed < level(p, 6400) || g > 8 || curve_counter(p) != 0) {
      if (curve_run_step(p, a, g, d)) return;
      const std::uint32_t step = m == 22 ? (slow_turn(p) ? 192 : 384) : (slow_turn(p) ? 128 : 256);
      p->facing = toward(a, p->facing, step);
      p->move_angle = toward(a, p->move_angle, step);
      p->run_base_angle = toward(a, p->run_base_angle, step);
      G = std::min(G, p->top_speed * 95 / 100);
      approach_speed(p, G, base - accel / 10 + 40);
      return;
    }
    const std::int32_t owner_step = owner ? 48 : 40;
    switch (m) {
      case 17:
      case 190: {
        // Motion 17 is kept until the wanted speed falls 1280 below top speed, while motion 20
        // below changes to 17 only within 512 of it. At a top speed of 8400 these margins lie at
        // 7120 and 7888, so small changes do not swap the motion.
        const std::int32_t top_margin = m == 17 ? 1280 : 768;
        const std::uint16_t next = (Q > p->top_speed - top_margin && Q > level(p, 7424)) ? 17 : 20;
        if (next != m) change_motion_keep_phase(mp, next, mp->mirror);
        apply_player_motion_rate(p, 0.0f);
        p->facing = toward(a, p->facing, 256);
        p->move_angle = toward(a, p->move_angle, 256);
        approach_speed(p, Q, base + owner_step - accel / 10);
        return;
      }
      case 20: {
        p->facing = toward(a, p->facing, 768);
        p->move_angle = toward(a, p->move_angle, 768);
        // He must first reach this lower speed and face the aim exactly before motion 20 may give
        // way to 17.
        const std::int32_t c = std::min(p->top_speed - 1024, Q);
        approach_speed(p, c, base + owner_step - accel / 10);
        if (p->facing == a && p->speed >= c && Q > p->top_speed - 512 && Q > level(p, 7680))
          change_motion_keep_phase(mp, 17, mp->mirror);
        return;
      }
      case 24:
        p->facing = toward(a, p->facing, 256);
        p->move_angle = toward(a, p->move_angle, 256);
        if (motion_finished(mp)) set_motion(mp, 692, 2);
        else curve_counter(p) = 1;
        G = p->carry_top_speed;
        if (d <= 320) G = std::min(G, ball_speed());
        approach_speed(p, G, base - accel / 10 + 40);
        return;
      default:
        break;
    }
    if (!turn_moves::is_last_toucher(p) && g_ball_play.out_of_possession[p->team & 1] != 0 && nobody_on_ball() &&
        ball_free_frames() < static_cast<float>(reaction_frames(p)))
      S = false;
    if (is(m, {103, 106, 107, 109}) || ball_free_frames() <= static_cast<float>(st(20))) S = false;
    // Overrides the real distance, both for the test below that wants more than 256 and for the
    // locomotion calls, so a player at top speed does not slow down just because the ball is near.
    if ((at_top && d <= 512) || (gap(p->move_angle, bd) <= 16 && ball_speed() > level(p, 6400))) d = 512;
    if (S && m != 106 && p->speed >= level(p, 5888) && d > 256 && gap(p->facing, a) <= 16 &&
        gap(p->move_angle, a) <= 16) {
      const int progress = motion_progress(mp);
      const std::uint8_t mirror = mp->mirror;
      // Enters the new motion a tenth further on than the present one, wrapping at the end: 4200
      // becomes 5200, while 9500 is capped at 10000 and becomes 0.
      set_motion_at_ratio(mp, 20, std::min(progress + 1000, 10000) % 10000);
      mp->mirror = mirror;
      // Ability speeds up the first strides: a rescaled value of 40 plays the motion 4 percent
      // faster.
      mp->rate = mp->rate *
                 static_cast<float>(1000 + rescale_percent(squad_ability(squad_player_of(*p), 1, 14), 40)) / 1000.0f;
      p->first_touch_timer = static_cast<std::uint8_t>(st(8));
      reblend_motion(mp, 4);
      return;
    }
    if (allow_sprint == 0) update_locomotion_turning(p, a, f, std::min(G, level(p, 6400)), d);
    else update_locomotion(p, a, f, std::min(G, level(p, 6400)), d);
    return;
  }

  // 8. Otherwise the plain or the turning run.
  if (mode == 0 && allow_sprint == 0) update_locomotion_turning(p, a, f, Q, d);
  else update_locomotion(p, a, f, Q, d);
}

// Finds the first predicted frame at which the ball has come down to a playable height and returns
// the speed that brings him there in time. If it never comes down, the last predicted frame
// serves.
std::int32_t speed_to_low_ball(MatchPlayer* p) {
  // With the opponent more than 512 units off he can let the ball fall to the lower limit; under
  // pressure he takes it higher up.
  const std::int32_t h0 = dist_sq_to_opposing_active(p) > kNearSq ? scaled(p, 64) : scale_by_ability(p, -384);
  // At least 2, so i is never below 1 and the divisions further down are sound.
  const int last = std::max(fr(128), 2);
  int i = last - 1;
  for (int k = 1; k < last; ++k) {
    if (pred_y(k) >= static_cast<float>(h0)) {
      i = k;
      break;
    }
  }
  // Stops 96 units short of the spot, and gives 0 when he already stands closer than that.
  std::int32_t b = std::max(dist_to(p, pred_x(i), pred_z(i)) - 96, 0);
  const float rate = sim_rate_factor();
  if (p->ball_dist_sq > kCloseSq && dsq_to_pred(p, st(8)) > kCloseSq)
    return static_cast<std::int32_t>(static_cast<float>(b) * rate / static_cast<float>(i));
  const std::int32_t dd = p->ball_dist <= 320 ? static_cast<std::int32_t>(p->ball_dist)
                                               : dist_to(p, pred_x(st(8)), pred_z(st(8)));
  // Within 320 units the run is eased in proportion: 400 units to cover with the ball 160 away
  // counts as 200, which halves the speed.
  b = b * dd / 320;
  return static_cast<std::int32_t>(static_cast<float>(b) * rate / static_cast<float>(i));
}
