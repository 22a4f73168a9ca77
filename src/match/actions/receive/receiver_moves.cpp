// The pass receiver's movement choices (see receiver_moves.h). Notation:
// F(k) is ScaledFrameTable entry k, "cap N" the speed limit N - 12c, "within
// n of" a gap of at most n in angle_gap units (64 a quarter turn); the ball's
// flight counter holds the frames until it reaches the aim point.
#include "match/core/match_shorthands.h"
#include "match/actions/receive/receiver_moves.h"

#include "graphics/data/skeleton_post.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/shared/turn_motions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/controlled_players.h"
#include "match/core/match_state.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_step.h"

using namespace receiver_local;

// An alias of the field inside g_match_state, not a second copy: a write through either name is
// seen through the other.
PassAimPoint& g_pass_aim_point = g_match_state.pass_aim_point;

// Assigns through the reference, so the aim point held in the match state itself goes back to (0,
// 0).
void reset_pass_aim_point() { g_pass_aim_point = PassAimPoint{}; }

namespace {

constexpr std::uint16_t kControlTurnMotion = 270;
constexpr std::uint16_t kEarlyTouchProbeMotion = 799;
constexpr std::uint16_t kEarlyTurnTouchMotion = 895;
constexpr std::uint16_t kEarlyStepTouchMotion = 896;
using match_shorthands::kDashCommand;
using match_shorthands::side_of;
constexpr std::uint32_t kFeintModifier = 0x400;
constexpr std::uint32_t kStayBit = 0x200;
// Where a simulated pass stops: beyond these it has left the pitch.
constexpr float kSimExitX = 13337.0f;
constexpr float kSimExitZ = 8473.0f;

// True when b lies on the left of a (the 16-bit side flag).

bool passing_mode(const MatchPlayer* p) {
  const std::int32_t m = receive_mode(p);
  return m == 2 || m == 3 || m == 4;
}

}  // namespace

// The copy keeps the ball's side spin: every kick puts some on, and over a
// long pass the curl carries the ball several hundred units off a straight
// line, so an aim point found without it lies beside the path the ball takes.
void simulate_ball_to_point(std::uint16_t direction, std::uint16_t, std::int32_t speed, float x, float z,
                            float vertical_speed, std::uint8_t, int) {
  // The stepping works on a copy, so the real ball keeps its place and speed; what changes in the
  // end is the shared target cursor and the flight counter.
  BallMotion b = g_ball.m;
  b.direction = direction;
  b.speed = speed;
  b.vertical_speed = vertical_speed;
  b.flight_state = kBallPlaced;  // the first step picks flight or roll
  const float sx = b.x, sz = b.z;
  // The stop is by distance from the start, not by nearness to the point. A point 3000 by 4000
  // away gives 25000000, so the loop ends once the ball is 5000 from its start, even if the curl
  // has carried it aside.
  const float reach_sq = (x - sx) * (x - sx) + (z - sz) * (z - sz);
  const int horizon = fr(kPredictionFrames);
  int frames = 0;
  while (frames < horizon) {
    ball_physics_step(b, 1, g_sim_rate.motion_rate);
    ++frames;
    const float dx = b.x - sx, dz = b.z - sz;
    if (dx * dx + dz * dz >= reach_sq && b.y >= -128.0f) break;
    if (b.x > kSimExitX || b.x < -kSimExitX || b.z >= kSimExitZ || b.z <= -kSimExitZ) break;
    if (b.speed < 2048) break;
  }
  set_cursor(b.x, b.z, b.y, frames);
  // set_cursor holds its frame count to 255 to fit a byte, while this counter takes the full count
  // of steps.
  g_ball.arrival_frames = static_cast<std::uint16_t>(frames);
}

// Sends the receiver into kTurnAndRunAlong when a fast ball is about to cross his running line.
// Each test is a reason to leave him alone; the sub-state is written only at the end, when the
// stick also points within 24 of the ball's direction.
void ball_passing_check(MatchPlayer* p) {
  if (ball_speed() < 12288) return;
  // The faster the ball against his cap 6400, the earlier he may turn. With a ball at 14464 and a
  // limit of 6400, 8064 / 512 gives 15, so he may turn when F(23) frames or fewer of flight are
  // left.
  const std::int32_t n = fr((ball_speed() - pace_limit(p, 6400)) / 512 + 8);
  if (passing_mode(p) || p->speed <= pace_limit(p, 4352) || gap(p->move_angle, ball_dir()) <= 39 ||
      gap(p->ball_angle, ball_dir()) > 104 || p->ball_dist_sq >= 409600)
    return;
  const std::uint16_t af = angle_to_point(p->x, p->z, pred_x(st(12)), pred_z(st(12)));
  // Compares the side of his movement line on which the ball lies now with the side it will be on
  // st(12) frames ahead. The same side both times means that it does not cross him, so he runs on.
  if (side_of(p->ball_angle, p->move_angle) == side_of(af, p->move_angle)) return;
  if (gap(p->ball_angle, p->move_angle) > 96) return;
  if (gap(p->ball_angle, ball_dir()) > 96 && gap(p->ball_angle, p->facing) <= 23) return;
  if (flight_frames() > n) return;
  if (gap(pad_direction(p), ball_dir()) <= 24) p->sub_state = sub_code(ReceivePassStep::kTurnAndRunAlong);
}

// Looks for the first frame after the flight counter runs out at which the ball is lower than 256
// and no faster than 9216, and returns the speed that brings him there in that time. If no frame
// fits, the last one of the horizon serves.
std::int32_t speed_to_ball_drop(const MatchPlayer* p) {
  const int horizon = fr(kPredictionFrames);
  int i = 1;
  int found = horizon - 1;
  for (; i < horizon; ++i) {
    if (i > flight_frames() && pred_y(i) > -256.0f && pred_speed(i) <= 9216) {
      found = i;
      break;
    }
  }
  // Keeps the divisor at 1 or more: a horizon of 1 would leave found at 0.
  if (found < 1) found = 1;
  const float d = static_cast<float>(trunc_dist(p->x, p->z, pred_x(found), pred_z(found)));
  return static_cast<std::int32_t>(std::lround(d * sim_rate_factor() / static_cast<float>(found)));
}

int choose_locomotion_mode_receiving(MatchPlayer* p, std::int32_t da, std::int32_t v, std::uint16_t ba,
                                     std::uint16_t aa) {
  const std::uint32_t g = gap(ba, aa);
  const std::int32_t mode = locomotion_mode(p);
  const std::int32_t rm = receive_mode(p);
  // Near the point a lone high speed is not enough for the fast branch: within 512 he must already
  // be in mode 0 and need more than cap 6912, which keeps him from changing into an approach run
  // for the last few steps.
  if ((da > 512 || (v > pace_limit(p, 6912) && mode == 0)) && v >= pace_limit(p, 6656)) {
    if (rm != 1 && gap(p->facing, ba) >= 112 && dist_sq_int(p->x, p->z, pred_x(st(8)), pred_z(st(8))) <= 65536)
      return 3;
    if (rm != 1 && da < 512 && p->speed > pace_limit(p, 6400) && g >= 32 && g <= 95) return 4;
    if (rm != 1 && gap(p->ball_angle, ball_dir()) > 119) return 3;
    return 0;
  }
  if (gap(p->run_base_angle, p->move_angle) > 47) return 4;
  if (rm == 1) {
    if (!(ball_free_frames() > static_cast<float>(st(16)) || gap(p->run_base_angle, p->chase_angle) <= 39)) return 4;
    if (da < 384 && mode != 4) {
      if (g > 21 && (stride_timer(p) != 0 || v < pace_limit(p, 4864)) && p->speed > pace_limit(p, 5376)) return 4;
    } else if ((v < pace_limit(p, 3584) || mode != 2) && da < 256) {
      // Within 256 this branch is reached only in mode 4, since other modes below 384 took the
      // branch above. It therefore settles whether a man who is already steering goes on steering
      // or falls through to mode 2.
      if (gap(p->chase_angle, ba) > 43 && v < pace_limit(p, 3840)) return 4;
      if (v < pace_limit(p, 4352) && gap(ba, ball_dir()) > 119) return 4;
    }
    return 2;
  }
  if (da >= 512 || g <= 31 || v >= pace_limit(p, 6400) || (g <= 39 && v >= 4096))
    return choose_locomotion_mode(p, da, v, ba, aa, flight_frames());
  return 4;
}

int choose_locomotion_mode_standing(MatchPlayer* p, std::uint32_t g1, std::uint32_t g2, std::int32_t v,
                                    std::int32_t da) {
  const std::int32_t mode = locomotion_mode(p);
  const bool run_onto = receive_mode(p) == 1;
  if (v < pace_limit(p, 7424) || da <= 512) {
    if (da > 768) return 2;
    if (run_onto && mode == 2) return 2;
    // The distance that frees him from steering grows with g2: at 64 he needs more than 2 * 64 +
    // 320 = 448, at 0 more than 320.
    if ((mode != 4 || v >= pace_limit(p, 6400)) && (run_onto || da > 191) &&
        (da > static_cast<std::int32_t>(2 * g2 + 320) || ((run_onto || mode != 4) && g1 < 41)))
      return v > pace_limit(p, 4864) ? 1 : 4;
    return 4;
  }
  return (da > 1535 || g1 < 80 || g2 < 81) ? 0 : 4;
}

// Returns 1 when a touch has been started and 0 when he should go on as before. A ball that is due
// within st(2) frames, or that he owns already, brings him to it at once; after that only receive
// modes 0, 2 and 5 may take it early.
int try_early_touch(MatchPlayer* p, std::uint16_t ba) {
  if ((flight_frames() <= st(2) && gap(ba, ball_dir()) <= 112) || g_ball_play.ball_owner == p->id) {
    p->wait_timer = static_cast<std::uint8_t>(st(4));
    p->sub_state = sub_code(ReceivePassStep::kComeToBall);
    choose_ball_meeting_motion(p, ba, 1);
    return 1;
  }
  const std::int32_t rm = receive_mode(p);
  if (rm != 0 && rm != 2 && rm != 5) return 0;
  const std::uint16_t pad = pad_direction(p);
  const std::uint16_t d = turn_to(pad, opponent_bearing_with_lead(p, pad, 147456), 0x4000);
  if (!pad_direction_held(p) && (p->command_bits & kDashCommand) && !(p->command_bits & kFeintModifier)) {
    // Tries the meeting at F(4) up to F(10) and takes the first frame that fits: the probe's
    // contact point must be within 128 of the ball, and the ball must be nearer to it there than
    // one frame later, so that it is no longer closing in.
    for (int k = 4; k <= 10; ++k) {
      const int i = fr(k);
      std::uint16_t a = angle_to_point(p->x, p->z, pred_x(i), pred_z(i));
      if (gap(a, p->facing) > 79) a = static_cast<std::uint16_t>(ball_dir() + 0x8000);
      const std::uint16_t t = turn_to(a, ba, 0x3800);
      motion_contact_point(p, kEarlyTouchProbeMotion, 0, t, side_of(p->facing, d));
      // Copied at once, because the second contact probe below puts its own result into
      // g_bone_world_position.
      const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
      if (dist_sq_int(cx, cz, pred_x(i), pred_z(i)) >= 16384 ||
          dist_sq_int(cx, cz, pred_x(i), pred_z(i)) >= dist_sq_int(cx, cz, pred_x(i + 1), pred_z(i + 1)))
        continue;
      const std::uint16_t f = static_cast<std::uint16_t>(ball_dir() + 0x8000);
      const std::uint16_t to_i = angle_to_point(p->x, p->z, pred_x(i), pred_z(i));
      const std::uint8_t m = static_cast<std::uint8_t>(side_of(to_i, p->facing));
      motion_contact_point(p, kEarlyStepTouchMotion, i, f, m);
      const float key = static_cast<float>(motion_key_frame(kEarlyStepTouchMotion));
      // Stretches or squeezes the motion so that its key frame falls on the meeting: a key frame
      // of 10 gives a rate of 5 for a meeting at frame 8 and 2 for one at frame 20.
      const float rate = 4.0f * key / static_cast<float>(i);
      const std::int32_t travel = motion_travel_to_key_frame(kEarlyStepTouchMotion, 0.0f, static_cast<float>(i), rate);
      const float step_x = pred_x(i) - g_bone_world_position.x;
      if (step_x > -288.0f && step_x < 288.0f && gap(p->facing, f) <= 24 && p->speed <= 1024) {
        start_motion(p, kEarlyStepTouchMotion, 0);
        if (MotionPlayer* mp = motion_player_of(*p)) {
          mp->mirror = m;
          mp->rate = rate;
        }
        p->facing = f;
        p->wanted_angle = f;
        p->turn_step = turn_step_for_motion(p, 45);
        // Sets the wanted angle back by two turn steps for each key frame: a key frame of 10 and a
        // turn step of 100 give 2000 angle units.
        p->wanted_angle = static_cast<std::uint16_t>(p->wanted_angle - 2 * static_cast<std::int32_t>(key) * p->turn_step);
        p->move_angle = static_cast<std::uint16_t>(p->facing + (m ? 0x4000 : -0x4000));
        p->move_speed = static_cast<std::int32_t>(static_cast<float>(travel) * sim_rate_factor() /
                                                  (static_cast<float>(i) > 1.0f ? static_cast<float>(i) : 1.0f));
        p->sub_state = sub_code(MeetBallStep::kTurningFinish);
      } else {
        start_motion(p, kEarlyTurnTouchMotion, 0);
        if (MotionPlayer* mp = motion_player_of(*p))
          mp->mirror = ((ball_dir() - p->facing + 0x8000) & 0xffff) <= 0x8000 ? 1 : 0;
        p->sub_state = sub_code(MeetBallStep::kLetBallRun);
      }
      // The sub-states set above are MeetBallStep values, so they have a meaning only together
      // with this change of state.
      p->action_state = kActMeetBall;
      reblend(p, 4);
      p->collision_class = 0;
      return 1;
    }
    return 0;
  }
  return choose_ball_meeting_motion(p, ba, 1) ? 1 : 0;
}

// Runs from quick refusals to finer tests, and the first that applies decides. The target cursor
// is used for his own view and later for the opponent's and is not put back, so a caller that
// needs it must save it.
bool should_come_to_ball(MatchPlayer* p) {
  if (p->speed >= 3072 && gap(ball_dir(), p->facing) <= 48 && gap(ball_dir(), p->move_angle) <= 48) return false;
  const MatchPlayer* a = opposing_active_player(p);
  if (computer_controlled(p) && a && gap(p->ball_angle, angle_to_point(p->x, p->z, a->x, a->z)) >= 112) return false;
  const bool keen = computer_controlled(p) || is(p->action_state, {4, 5, 6, 8, 9, 10, 65});
  load_player_ball_view(p, p);
  const std::int32_t f0 = g_ball.target_frame;
  const std::int32_t d = trunc_dist(p->x, p->z, pred_x(0), pred_z(0));
  if (d > 512 && ball_free_frames() >= static_cast<float>(st(16)) &&
      dist_sq_int(p->x, p->z, pred_x(st(16)), pred_z(st(16))) > 256 && pred_speed(f0) < 5120)
    return true;
  // A better reader comes sooner: a rescaled value of 69 gives 30 / 10 + 12 = 15, so the ball must
  // stay free for more than F(15) frames, and 99 brings that down to F(12).
  const std::int32_t reading = static_cast<std::int32_t>(99 - rescale_percent(ability(p, 92, 0), 50)) / 10 + 12;
  if (!(ball_free_frames() > static_cast<float>(fr(reading)) && d >= 256)) return false;
  const int other = (p->side & 1) ^ 1;
  MatchPlayer* o = &player_by_id(g_team_positions.pressing_pair[other][0]);
  if (gap(o->facing, p->facing) <= 56 && dist_sq_int(o->x, o->z, p->x, p->z) <= 102400 &&
      o->speed >= pace_limit(o, 6400) / 2 && keen)
    return true;
  if (ball_free_frames() < static_cast<float>(st(20))) return false;
  if (gap(p->wanted_angle, p->attack_angle) >= 48 && flight_frames() >= fr(80) && ball_speed() < 5120) return true;
  if (keen) {
    if (computer_controlled(p) &&
        (match_level() < 2 || (match_level() == 2 && ball_free_frames() < static_cast<float>(st(32)))))
      return false;
    if (gap(p->ball_angle, ball_dir()) >= 120 && p->speed > pace_limit(p, 5376) &&
        gap(p->ball_angle, p->move_angle) <= 16)
      return true;
    if (!load_player_ball_view(o, p)) find_ball_meeting_frame(o, o->top_speed, 0, 96, -256);
    if (gap(angle_to_point(o->x, o->z, g_ball.sim.x, g_ball.sim.z), o->move_angle) <= 64) {
      // A faster opponent counts as a threat from farther off: being 1600 quicker adds 50 to the
      // basic 512.
      if ((o->speed - p->speed) / 32 + 512 >= trunc_dist(o->x, o->z, p->x, p->z)) return true;
      const std::int32_t later = f0 > flight_frames() ? f0 : flight_frames();
      if (gap(p->ball_angle, angle_to_point(o->x, o->z, p->x, p->z)) > 32 && g_ball.target_frame < later + st(4))
        return true;
    }
    return false;
  }
  if (!pad_direction_held(p) || (p->command_bits & kStayBit) || gap(p->ball_angle, ball_dir()) <= 111) return false;
  return gap(pad_direction(p), static_cast<std::uint16_t>(ball_dir() + 0x8000)) <= 40;
}

// Counts the predicted frames during which the aim point still lies ahead of the ball, within a
// quarter turn of its direction. The first frame at which the ball has drawn level ends the count,
// which may come out longer than before by up to st(16).
void trim_flight_to_aim_line(MatchPlayer*) {
  if (flight_frames() <= 1) return;
  const std::int32_t limit = flight_frames() + st(16);
  const int horizon = fr(kPredictionFrames);
  const float ax = static_cast<float>(g_pass_aim_point.aim_point_x);
  const float az = static_cast<float>(g_pass_aim_point.aim_point_z);
  int i = 0;
  while (i < horizon && i < limit && gap(angle_to_point(pred_x(i), pred_z(i), ax, az), ball_dir()) <= 64) ++i;
  g_ball.arrival_frames = static_cast<std::uint16_t>(i);
}

// Uses his own position as the length of the simulated pass, so the new aim point is where the
// ball will be when it has come as far as he stands from it. The flight counter is renewed along
// with it.
void reaim_along_ball_path(MatchPlayer* p) {
  simulate_ball_to_point(ball_dir(), static_cast<std::uint16_t>(ball_dir() + 0x8000), ball_speed(), p->x, p->z,
                         ball_vspeed(), p->id, 0);
  g_pass_aim_point.aim_point_x = static_cast<std::int32_t>(g_ball.sim.x);
  g_pass_aim_point.aim_point_z = static_cast<std::int32_t>(g_ball.sim.z);
}

void set_receiver_wait(MatchPlayer* p, std::uint16_t ba) {
  std::int32_t w = 8;
  // Free frames count below zero here: -5 makes the wait 5, while anything outside 0 to 8 leaves
  // the basic 8.
  const std::int32_t free_for = -static_cast<std::int32_t>(ball_free_frames());
  if (free_for >= 0 && free_for <= 8) w = free_for;
  if (p->speed > 2048) {
    const std::int32_t g = static_cast<std::int32_t>(gap(p->facing, ba));
    w += match_random_below(g / 32);
    if (g >= 104) w += 2;
  }
  const std::int32_t calm = static_cast<std::int32_t>(ability(p, 112, 0));
  // The higher this ability, the likelier and larger the cut: at 80 the chance argument is 60 and
  // the draw is below 8. The clamp further down keeps the sum from wrapping when it goes into the
  // timer byte.
  if (match_random_chance(calm - 20)) w -= match_random_below(calm / 10);
  w += static_cast<std::int32_t>(99 - rescale_percent(ability(p, 92, 0), 50)) / 10;
  if (w < 0) w = 0;
  p->wait_timer = static_cast<std::uint8_t>(fr(w));
}

int try_control_turn(MatchPlayer* p, std::uint16_t ba, std::int32_t db) {
  if (flight_frames() < st(8) || p->action_state != kActReceivePass) return 0;
  if (!(pred_y(st(16)) > static_cast<float>(scale_by_ability(p, -64)))) return 0;
  // The motion fits only a man running the ball's way with his body in line while the ball comes
  // from behind: its bearing is more than 95 off its direction, and his movement is within 15 of
  // both his facing and the ball's direction.
  if (gap(ba, ball_dir()) <= 95 || db >= 192 || gap(p->move_angle, p->facing) > 15 ||
      gap(p->attack_angle, p->facing) > 47 || gap(p->wanted_angle, p->facing) > 15 ||
      gap(p->move_angle, ball_dir()) > 15)
    return 0;
  start_motion(p, kControlTurnMotion, 0);
  reblend(p, 4);
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(side_of(p->ball_angle, p->facing));
  p->collision_class = 0;
  move_frames(p) = 1;
  p->wanted_angle = angle_to_point(p->x, p->z, pred_x(fr(40)), pred_z(fr(40)));
  enter_state(p, kActReceivePass, sub_code(ReceivePassStep::kAfterTurnControl));
  return 1;
}
