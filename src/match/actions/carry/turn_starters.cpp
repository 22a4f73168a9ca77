/*
 * Starts turning touches on the ball by testing candidate motions and entering action state 2 with
 * one that fits. A starter derives the frame k at which the motion should meet the ball, checks
 * height and rivals there, then measures the speed and approach angle needed to bring the motion's
 * contact point to the ball. If these suit the player's present run, it sets the motion, its
 * timing and the aim angles that the touch step later reads; otherwise it returns 0. The quick
 * turn passes high balls to the raised-ball turn, and it and the button turn leave some wide turns
 * to the on-ball decision. The meeting frame, contact point and prediction must belong together,
 * so a changed motion is normally measured again.
 */
#include "match/actions/carry/turn_starters.h"

#include <algorithm>
#include <cmath>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/carry/turn_moves.h"
#include "match/core/action_codes.h"
#include "match/core/pitch.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace turn_moves;

namespace {

float base() { return g_motion_table.base_rate; }
std::int32_t pred_vertical_speed(int k) { return g_ball.prediction.vertical_speed[prediction_frame(k)]; }
bool opponent_allows(const MatchPlayer* p, std::uint16_t wanted) {
  return gap(wanted, opponent_bearing_with_lead(p, wanted, 0x10000)) <= 79;
}

}  // namespace

int start_raised_ball_turn(MatchPlayer* p, std::uint16_t wanted, int turn_side) {
  const std::uint16_t now = motion_of(p);
  // These motions may not be restarted from within themselves.
  if (now == 61 || now == 62 || now == 65 || now == 66 || now == 69 || now == 70) return 0;
  // The ability only adds to the base rate: a rescaled value of 36 gives 324/288, or 1.125 times
  // the base, so the key frame comes sooner and k is smaller.
  const float rate = static_cast<float>(rescaled(p, 2, 21, 40) + 288) * base() / 288.0f;
  const int k = frames_to_cover(8.0f, rate);
  if (!wins_ball_point_against_presser(p, k) || !ball_within(p, 228, k)) return 0;
  // With nobody in possession, a ball that outruns the player or will be dropping fast at frame k
  // is left alone.
  if (!someone_in_possession() && (g_ball.m.speed > p->speed || pred_vertical_speed(k) <= -3009)) return 0;
  const int mirror = 1 - turn_side;
  const bool free_cap = ball_loose() || (is_ball_owner(p) && ((p->command_bits & 0x800) || now == 20));
  // Without the free cap the player may gain at most 1024 over his present speed, however high his
  // carrying limit is.
  const std::int32_t cap = free_cap ? 3 * rescaled(p, 2, 21, 40) - 937 + p->top_speed
                                    : std::min(3 * rescaled(p, 2, 14, 40) + 128 + p->carry_top_speed, p->speed + 1024);
  const std::uint16_t hb = angle_to_ball_at(p, k);
  // The ball must lie roughly ahead, and the wanted direction must differ enough from the ball's
  // bearing for a turn to be needed.
  if (gap(hb, p->facing) > 31 || gap(hb, wanted) <= 14) return 0;
  const std::uint16_t h = turned(hb, wanted, 0x71c);
  std::uint16_t m = 69;
  Measure mt = by_frames(p, m, hb, mirror, k);
  if (gap(mt.a, p->move_angle) > 32) return 0;
  // Motion 70 takes over when the meeting needs clearly less speed than the player has. Its
  // contact point can differ, so speed and angle are measured afresh.
  if (mt.v + 1024 < p->speed && mt.v <= pace_limit(p, 5376)) {
    m = 70;
    mt = by_frames(p, m, hb, mirror, k);
  }
  // At speed 6000 a needed speed up to 4976 passes whatever the cap, since he only slows down;
  // from 4977 to 8560 it must also stay within the cap. Having more than 2560 too much speed is
  // tolerated only when the ball runs off his facing.
  const bool accept = (p->speed <= mt.v + 2560 || gap(p->facing, g_ball.m.direction) > 16) &&
                      mt.v <= p->speed + 2560 && (mt.v <= p->speed - 1024 || mt.v <= cap) &&
                      gap(mt.a, p->move_angle) <= 24;
  if (!accept) return 0;
  start_move(p, {.motion = m, .sub = 8, .blend = 6, .mirror = mirror, .heading = h, .meet = mt});
  p->action_flags = 0;
  p->state_bytes[5] = 0;
  // The facing jumps to the ball's bearing only after start_move, which therefore works out the
  // turn step and any first motion step with the old facing.
  p->facing = hb;
  // Three stages fan out from the ball's bearing: at most 0x71c toward the wanted angle, then at
  // most 0x3400, then the wanted angle itself.
  set_aims(p, h, turned(hb, wanted, 0x3400), wanted);
  p->action_param_d = 0;
  return 1;
}

int start_step_turn(MatchPlayer* p, std::uint16_t wanted, int turn_side, float rate) {
  // A fast ball already running close to the wanted direction needs no step turn.
  if (g_ball.m.speed > 4096 && gap(wanted, g_ball.m.direction) <= 32) return 0;
  const int k = frames_to_cover(6.0f, rate);
  // Height at the meeting frame picks the motion: 507 from its first frame for a ball above the
  // scaled 64, else 744 entered at frame 4.
  const bool high = !ball_within(p, 64, k);
  const std::uint16_t m = high ? 507 : 744;
  const int start = high ? 0 : 4;
  const int mirror = 1 - turn_side;
  if (ball_above_contact(p, m, k) > 80) return 0;
  const Measure mt = by_frames(p, m, p->facing, mirror, k);
  // The owner may need a speed just under 4096, anyone else just under 3072, so a ball that is not
  // his must be nearer for the same k.
  if (mt.v >= 4096 || (!is_ball_owner(p) && mt.v >= 3072) || !opponent_allows(p, wanted)) return 0;
  // The measured speed only decides acceptance here: the player keeps his own speeds and takes
  // just the approach angle, and with a zero turn step the facing is not turned by steps.
  start_move(p, {.motion = m, .start_frame = start, .sub = 208, .blend = 6, .mirror = mirror, .heading = p->facing,
                 .meet = mt, .speeds = SpeedWrite::kNone, .turn_step_zero = true});
  p->action_param_d = 0;
  p->wanted_angle = wanted;
  aim_motion_at_ball_point(p, p->facing, 0, k, 0);
  return 1;
}

int start_high_ball_turn(MatchPlayer* p, std::uint16_t wanted, std::uint16_t heading, float rate, int turn_side) {
  const SquadPlayer& s = squad_player_of(*p);
  // One of the two abilities above 79 is enough.
  if (squad_ability(s, 16, 0) <= 79 && squad_ability(s, 12, 14) <= 79) return 0;
  if (g_ball.m.speed > 8192 || std::abs(g_ball.m.vertical_speed) > 7520.0f) return 0;
  if (ball_free_frames() <= static_cast<float>(st(12)) || p->speed > pace_limit(p, 4352)) return 0;
  // The sign mirrors x for odd sides, so one limit serves both teams.
  const float sign = (p->side & 1) == 0 ? 1.0f : -1.0f;
  if (p->x * sign < -4096.0f) return 0;
  int mirror = turn_side;
  // Each pair is the motion frames to wait and the frame to start from. They add up to 12, so the
  // meeting falls on the same motion frame whether the ball is met early or late.
  static constexpr int kTries[3][2] = {{4, 8}, {6, 6}, {8, 4}};
  for (const auto& t : kTries) {
    const int k = frames_to_cover(static_cast<float>(t[0]), rate);
    const std::int32_t above = ball_above_contact(p, 59, k);
    if (above > 40 || above < -32 || gap(heading, p->facing) > 47) continue;
    // The caller's heading serves only as an entry test; once it passes, the present facing is
    // used for measuring and starting.
    heading = p->facing;
    // The mirror flips on each try that reaches this point: the first one measured uses 1 -
    // turn_side, the next turn_side. Tries skipped for height leave it alone.
    mirror = 1 - mirror;
    const Measure mt = by_frames(p, 59, heading, mirror, k);
    if (mt.v >= 4096 || (!is_ball_owner(p) && mt.v >= 3072) || !opponent_allows(p, wanted)) continue;
    start_move(p, {.motion = 59, .start_frame = t[1], .sub = 81, .blend = 6, .mirror = mirror, .heading = heading,
                   .meet = mt, .speeds = SpeedWrite::kNone, .turn_step_zero = true});
    p->action_param_d = 0;
    set_aims(p, wanted, -1, wanted);
    aim_motion_at_ball_point(p, p->facing, 0, k, 0);
    return 1;
  }
  return 0;
}

int start_bouncing_ball_turn(MatchPlayer* p, std::uint16_t wanted, float rate) {
  const int k = frames_to_cover(14.0f, rate);
  // The ball must be in a height band at frame k: above the scaled 64 but not above the scaled
  // 192.
  if (!wins_ball_point_against_presser(p, k) || ball_within(p, 64, k) || !ball_within(p, 192, k)) return 0;
  const std::uint16_t dir = g_ball.m.direction;
  // A loose ball must be in front. If it is also faster than 4096, it must either run well away
  // from the wanted direction or run close to the player's facing.
  if (ball_loose() && (gap(p->ball_angle, p->facing) > 63 ||
                       !(g_ball.m.speed <= 4096 || gap(dir, wanted) > 71 || gap(dir, p->facing) <= 31)))
    return 0;
  const std::uint16_t hb = angle_to_ball_at(p, k);
  if (gap(hb, p->facing) > 31) return 0;
  const int ts = side_of(wanted, p->facing);
  const int mirror = 1 - ts;
  // The motion's turn is scaled by how far the wanted direction lies from the ball: a gap of 48
  // gives half of it, 96 the whole.
  const std::uint16_t h = toward_side(
      p->facing, motion_angle_rate(56, 14, 135) * static_cast<std::int32_t>(gap(hb, wanted)) / 96, ts);
  const Measure mt = by_travel(p, 56, h, mirror, k, 0.0f, 14, rate);
  // At speed 6000, needed speeds from 2048 to 3951 pass as braking. From there up to 8000 they
  // must also fit 1.08 times the carrying limit, so 7000 needs a limit of at least 6482.
  const bool accept = (p->speed <= 2048 || gap(mt.a, p->move_angle) <= 31) && p->speed <= mt.v + 4096 &&
                      mt.v >= 2048 &&
                      (mt.v + 2048 < p->speed ||
                       (mt.v <= p->speed + 2048 &&
                        static_cast<float>(mt.v) <= 1.08f * static_cast<float>(p->carry_top_speed)));
  if (!accept) return 0;
  start_move(p, {.motion = 56, .sub = 68, .blend = 8, .mirror = mirror, .heading = h, .meet = mt,
                 .speeds = SpeedWrite::kMoveOnly});
  p->wanted_angle = h;
  p->action_param_d = 0;
  // Here 1 - mirror is the turn side again. A wide turn therefore goes a fixed 0x6000 on the
  // chosen side, while a narrower one stops at the wanted angle if that comes first.
  p->aim_angle_b =
      gap(wanted, p->facing) <= 95 ? turned(p->facing, wanted, 0x6000) : toward_side(p->facing, 0x6000, 1 - mirror);
  return 1;
}

int opponent_blocks_turn(MatchPlayer* p, int k, std::uint32_t turn_gap) {
  if (g_match_pads.current_direction == 0 || !ball_within(p, 64, k) || ability_wb(p, 12, 14) < 60) return 0;
  const int later = k + st(4);
  // On a small turn, a ball about to cross a goal line or touch line counts as blocked without
  // looking at any opponent.
  if (turn_gap <= 36 && (std::fabs(pred_x(later)) > kGoalLineX || std::fabs(pred_z(later)) > kTouchLineZ)) return 1;
  const float bx = pred_x(k), bz = pred_z(k);
  const MatchPlayer* o = pressing_leader_for_point(p, bx, bz);
  // The opponent is carried on in a straight line for k frames. He blocks if that puts him within
  // 448 units of the ball point (448 squared is 200704) while he faces the player and is now
  // farther from the point than the player; he must also be moving against the player's facing or
  // already be within 224.
  const float ox = o->x + o->vx * static_cast<float>(k), oz = o->z + o->vz * static_cast<float>(k);
  const std::uint32_t his = dist_sq_int(o->x, o->z, bx, bz);
  return gap(o->facing, p->facing) > 80 && dist_sq_int(ox, oz, bx, bz) < 200705 &&
         dist_sq_int(p->x, p->z, bx, bz) < his && (gap(o->move_angle, p->facing) > 64 || his < 50177);
}

int start_quick_turn(MatchPlayer* p) {
  const std::uint16_t wanted = pad_direction(p);
  const std::uint32_t g = gap(wanted, p->facing);
  if (p->speed < pace_limit(p, 6400) || g_match_pads.current_direction == 0 || g < 8) return 0;
  if (g > 79) return choose_on_ball_action(p);
  const float rq = static_cast<float>(rescaled(p, 2, 21, 40) + rescaled(p, 2, 14, 40) + 576) * base() / 576.0f;
  // Frames cut under pressure come off the wait and are added to the start frame, so the meeting
  // still falls on motion frame 12.
  const int c = pressure_frame_cut(p);
  int k = frames_to_cover(static_cast<float>(12 - c), rq);
  const int ts = side_of(wanted, p->facing);
  const bool own_foot = ts == foot_bit(p);
  std::uint16_t m = own_foot ? 30 : 29;
  const int mirror = own_foot ? ts : 1 - ts;
  std::uint16_t h = toward_side(p->facing, motion_angle_rate(m, 12, own_foot ? 15 : 25), ts);
  if (!ball_within(p, 96, k)) return start_raised_ball_turn(p, wanted, ts);
  const std::int32_t cap = 6 * rescaled(p, 2, 21, 40) - 809 + p->top_speed;
  // The facing is rounded to the nearest sixteenth of a circle, then moved at most one sixteenth
  // toward the wanted angle: facing 0x2900 with wanted 0x6000 gives 0x3000, then 0x4000.
  const std::uint16_t d2 = turned((p->facing + 0x800) & 0xf000, wanted, 0x1000);
  Measure mt = by_frames(p, m, h, mirror, k);
  int start = c;
  // When the normal touch would need too much speed and the way is blocked, a skilled player
  // switches to 63 or 67. These run from frame 0 without the pressure cut, so k, heading and
  // measure are all redone.
  if (ability_wb(p, 12, 14) > 80 && mt.v > cap && opponent_blocks_turn(p, frames_to_cover(12.0f, rq), g)) {
    m = own_foot ? 67 : 63;
    start = 0;
    h = turned(p->facing, d2, static_cast<std::uint32_t>(motion_angle_rate(m, 12, 45)));
    k = frames_to_cover(12.0f, rq);
    mt = by_frames(p, m, h, mirror, k);
  }
  // At speed 6000 the needed speed must lie between 4464 and 6512, and above 5000 it must also
  // respect the cap.
  if (p->speed > mt.v + 1536 || mt.v > p->speed + 512 || (mt.v > p->speed - 1024 && mt.v > cap) ||
      gap(mt.a, p->move_angle) > 24)
    return 0;
  const std::uint16_t sub = m == 30 ? 25 : m == 29 ? 24 : m == 63 ? 136 : 152;
  start_move(p, {.motion = m, .start_frame = start, .sub = sub, .blend = 5, .mirror = mirror, .heading = h,
                 .meet = mt});
  set_aims(p, h, (m == 63 || m == 67) ? wanted : -1, d2);
  p->action_param_d = 0;
  return 1;
}

int start_button_turn(MatchPlayer* p) {
  const bool pad = g_match_pads.current_direction != 0;
  const bool kept = p->return_state != kNoReturnState;
  // An owner giving no direction starts nothing unless a return state is still kept from an
  // earlier move.
  if (!kept && is_ball_owner(p) && !pad) return 0;
  std::uint16_t wanted = pad_direction(p);
  float rate = on_ball_turn_rate(p);
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  const std::uint16_t now = mp->motion_id;
  std::uint16_t ref = p->facing;
  if (now == 46) {
    // During motion 46 the turn is judged from a quarter circle off the running direction, on the
    // side given by the mirror, not from the facing.
    ref = toward_side(p->move_angle, 0x4000, mp->mirror);
    if (kept) wanted = p->move_angle;
  } else if (now == 73 || now == 79) {
    // From motions 73 and 79 the owner needs a direction, and without a kept return state it must
    // differ from the angle already being turned to, so holding the same direction does not
    // restart the move.
    if (is_ball_owner(p) && (!pad || (!kept && gap(wanted, p->wanted_angle) <= 14))) return 0;
  }
  std::uint32_t g = gap(wanted, (now == 93 || now == 96) ? p->facing : ref);
  std::uint32_t gm = gap(wanted, p->move_angle);
  const bool held = (p->command_bits & 0x200) != 0;
  std::uint16_t m = 0, h = p->facing;
  int start = 0, mirror = 0, k = 0;
  bool spin = false;
  if (p->speed > 2048 && g >= 112 && !held) {
    // A running player who asks for a near reversal without the held command follows the ball's
    // direction instead. The forced gaps lead into the motion 96 branch below, which only motions
    // 46, 73 and 79 may enter.
    wanted = g_ball.m.direction;
    g = 64;
    gm = 0;
    spin = true;
  } else if (g >= 112) {
    if (!held) return choose_on_ball_action(p);
    m = 93;
    start = 4;
    mirror = (gm <= 32 || p->speed < 2048) ? foot_bit(p) : side_of(p->move_angle, wanted);
    k = frames_to_cover(static_cast<float>(motion_key_frame(93) - 4), rate);
    // Motion 93 is aimed half a circle away from the requested direction, for both the heading and
    // the stored wanted angle.
    wanted = static_cast<std::uint16_t>(wanted + 0x8000);
    h = wanted;
    p->state_bytes[3] = 0;
  } else if (g >= 80) {
    k = frames_to_cover(14.0f, rate);
    const int s = side_of(p->facing, wanted);
    m = gm < 64 ? 91 : 92;
    mirror = gm < 64 ? s : 1 - s;
    h = toward_side(p->facing, motion_turn_rate(m, 135), 1 - s);
  } else if (g >= 48) {
    spin = true;
  } else {
    start = 2;
    k = frames_to_cover(6.0f, rate);
    mirror = side_of(p->facing, p->move_angle);
    if (g <= 23) {
      m = 90;
      h = wanted;
    } else {
      m = gm < 64 ? 94 : 95;
      h = toward_side(p->facing, 0x888, gm < 64 ? 1 - mirror : mirror);
    }
  }
  if (spin) {
    h = p->facing;
    mirror = side_of(p->facing, wanted);
    if (!is_ball_owner(p) || gm < 64) {
      if (now != 46 && now != 73 && now != 79) return 0;
      m = 96;
      start = 22;
      k = frames_to_cover(8.0f, rate);
    } else {
      m = 848;
      k = frames_to_cover(10.0f, rate);
    }
  }
  // Motion 96 skips the tests on winning and reaching the ball.
  if (m != 96 && (g_ball.runaway_mark || !wins_ball_point_against_presser(p, k) || !ball_within(p, 96, k))) return 0;
  // The floor of 3584 lets a slow player reach the ball: at speed 2000 the limit of 3024 is raised
  // to 3584.
  const std::int32_t cap = std::max(std::min(p->carry_top_speed, p->speed + 1024), 3584);
  Measure mt = by_frames(p, m, h, mirror, k);
  if (m == 848 && mt.v > p->speed && mt.v > pace_limit(p, 4352)) {
    m = 849;
    mt = by_frames(p, m, h, mirror, k);
  }
  if (m != 96 && mt.v + 2560 < p->speed) {
    rate *= 1.5f;
    k = frames_to_cover(8.0f, rate);
  }
  const bool accept = (m == 96 || p->speed <= 1024 || gap(mt.a, p->move_angle) <= 47) &&
                      (mt.v <= p->speed || mt.v <= cap || m == 96);
  if (!accept) return 0;
  set_motion(mp, m, static_cast<std::uint8_t>(start));
  p->collision_class = 0;
  remember_return_state(p);
  std::int32_t v = mt.v;
  if (m == 96) {
    p->action_param_f = 0;
    v = std::min(v, static_cast<std::int32_t>(0.95f * static_cast<float>(p->carry_top_speed)));
  } else {
    p->action_param_f = k;
  }
  p->speed = p->move_speed = v;
  mp->mirror = static_cast<std::uint8_t>(mirror);
  // This field holds a coarse class of the turn here, not an angle: a gap of 100 is stored as 3.
  p->aim_angle_b = static_cast<std::uint16_t>(g / 32);
  p->wanted_angle = p->aim_angle_c = wanted;
  if (m == 96) {
    // Motion 96 turns the facing at once by up to 0x2000 and spreads the rest over the frames
    // left. With 0x3000 to turn, 0x1000 remains, which over 16 frames is a step of 0x100. The move
    // angle is left as it was.
    p->facing = turned(p->facing, wanted, 0x2000);
    const int frames = safe_divisor(
        frames_to_cover(static_cast<float>(motion_length(96) - start), mp->rate));
    p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, wanted) / static_cast<std::uint32_t>(frames));
    mp->rate = rate;
  } else {
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, h, k));
    p->move_angle = mt.a;
    // The rate is set from the final k, so that the key frame falls on the stored contact frame.
    mp->rate = frames_to_key_frame(p, k);
  }
  p->action_param_d = 0;
  p->state_bytes[4] = 0;
  enter_state(p, kActTouch, m == 93 ? 241 : (m == 848 || m == 849) ? 210 : 240);
  reblend_motion(mp, 6);
  return 1;
}
