// The choice of the first-time play. The plan holds the ball's predicted
// point a short look-ahead ahead (16 motion frames at his rate); the plays
// are tried in a fixed order and the first whose geometry fits starts its
// motion timed so that its contact frame meets the ball there:
//
//   1. the plan (none while a keeper holds the ball, or when both the
//      look-ahead point and the ball now lie more than 80 off his facing
//      while somebody else has the ball);
//   2. the sliding challenge, then the poke, on the opposing active player;
//   3. a low ball running out over the touch line: the flick and nothing else;
//   4. the side volley, then the touch that takes the ball off the holder;
//   5. the plan point moved for the holder's run;
//   6. the ball-point volley on a ball his own side played or that was just
//      touched, else the reaching touch (which may become the turning touch
//      or the high reaching touch). Both always start.
#include <algorithm>
#include <cmath>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/kick/first_time_local.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/stopping.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/controlled_players.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using namespace first_time_local;

namespace {

constexpr std::int32_t kFlickFromStart = 0;
// The middle of a goal mouth: beyond this side-signed x inside this |z|.
constexpr float kFarMouthX = 10649.0f;
constexpr float kFarMouthHalfWidth = 960.0f;
// The side volley out over the near touch line at the half-way line.
constexpr float kOutWideZ = 9753.0f;
// Side-signed x is pitch x times side_sign_of(p), so his own goal line sits at -kGoalLineX
// whichever end he defends. Multiplying this constant by the sign again gives the pitch x.
constexpr float kOwnLineSignedX = -kGoalLineX;
constexpr float kDeepOwnHalfX = -4096.0f;

using action_local::mp_of;
// The ability cap A of the plays.
std::int32_t ability_cap(const MatchPlayer* p) { return p->speed + 512 + 2 * pct(p, 84, 23, 20); }
std::int32_t percent_of_top(const MatchPlayer* p, int n) { return p->top_speed * n / 100; }

// Starts motion m at frame f, with its key frame n frames ahead.
void start_timed(MatchPlayer* p, std::uint16_t m, int f, int n) {
  // Without a motion player nothing is started. The motion is set before the rate because
  // frames_to_key_frame is given the player and not m, so the new motion has to be in place by
  // then.
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  set_motion(mp, m, static_cast<std::uint8_t>(f));
  mp->rate = frames_to_key_frame(p, n);
}
void set_mirror(MatchPlayer* p, int b) {
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = static_cast<std::uint8_t>(b);
}
void move_point(float* x, float* z, std::uint32_t angle, std::int32_t len) {
  *x += static_cast<float>(dir_step_x(angle, len));
  *z += static_cast<float>(dir_step_z(angle, len));
}
// Drops the fraction toward zero: 12.9 gives 12 and -12.9 gives -12. The slide and the poke aim at
// such whole coordinates.
float trunc_f(float v) { return static_cast<float>(static_cast<std::int32_t>(v)); }
// One n serves all three coordinates, so the plan's point is a single moment of the ball's flight.
void set_plan_point(FirstTimePlan* plan, int n) {
  plan->plan_ball_x = pred_x(n);
  plan->plan_ball_y = pred_y(n);
  plan->plan_ball_z = pred_z(n);
}

}  // namespace

// Fills the plan that the later plays read and alter. On the early 0 for a keeper's ball nothing
// has been written to it, so a caller may use the plan only after a 1.
int plan_first_time_play(MatchPlayer* p, MatchPlayer* o, FirstTimePlan* plan) {
  if (keeper_possession()) return 0;
  if (is_pad_controlled_live(p)) load_player_pad_input(p);
  plan->plan_player = p->id;
  plan->plan_opponent = o ? o->id : kNoPlayer;
  // With no opponent the bearing is a plain 0. The plays that read it check the opponent first, so
  // this 0 is not taken for a direction.
  plan->plan_opponent_bearing = o ? p->bearings[player_slot(o->id)] : 0;
  plan->plan_rate = player_motion_rate(p);
  plan->plan_frames = static_cast<std::uint16_t>(frames_to_cover(16.0f, plan->plan_rate));
  set_plan_point(plan, plan->plan_frames);
  plan->plan_direction = bearing(p, plan->plan_ball_x, plan->plan_ball_z);
  plan->plan_gap = static_cast<std::uint16_t>(gap(p->facing, plan->plan_direction));
  plan->plan_touch_bearing = 0;
  plan->plan_switched = 0;
  const std::uint8_t owner = g_ball_play.ball_owner;
  // A free ball (owner 0) or his own ball passes at any angle; the limit of 80 binds only when
  // somebody else owns it.
  if (owner == 0 || owner == p->id || plan->plan_gap <= 80) return 1;
  // The second try replaces direction and gap with those of the ball at st(0). The plan's ball
  // point keeps the look-ahead position, so from here the direction need not lead to the point.
  plan->plan_switched = 1;
  plan->plan_direction = bearing_to_pred(p, st(0));
  plan->plan_gap = static_cast<std::uint16_t>(gap(p->facing, plan->plan_direction));
  return plan->plan_gap <= 80 ? 1 : 0;
}

int choose_first_time_play(MatchPlayer* p) {
  MatchPlayer* o = opposing_active_first(p);
  FirstTimePlan plan;
  if (!plan_first_time_play(p, o, &plan)) return 0;
  if (o && (try_slide_challenge(p, o) || try_poke_challenge(p, o))) return 1;
  // The flick's answer is final. When its geometry does not fit, 0 goes back with no other play
  // tried, and try_running_volley_entry then sends him on the run for the ball.
  if (low_ball_running_out(p)) return try_first_touch_flick(p, &plan);
  if (try_side_volley(p, &plan) || try_touch_interception(p, &plan)) return 1;
  // This moves the point only while somebody is in possession, so it bears on the reaching touch
  // and not on the ball-point volley, which needs a free ball. It stays behind the side volley,
  // which works from the unmoved point.
  adjust_plan_for_holder(p, &plan);
  if (!someone_in_possession() &&
      (!last_touch_not_own_side(p) || ball_free_frames() <= static_cast<float>(st(10))))
    return try_ball_point_volley(p, &plan);
  return try_reaching_touch(&plan, p);
}

int try_slide_challenge(MatchPlayer* p, MatchPlayer* o) {
  if (!someone_in_possession() || p->action_state == kActFirstTimeRunningPlay) return 0;
  // The opponent must be moving at 1664 or more and be no faster than the player; equal speeds
  // pass.
  if (p->speed < pace_limit(p, 4864) || o->speed < 1664 || o->speed > p->speed) return 0;
  const std::uint16_t of = player_play_facing(o);
  const std::uint16_t o_to_p = o->bearings[player_slot(p->id)];
  const std::uint32_t g = gap(of, o_to_p);
  // Both run nearly the same way, and g is the angle at the opponent between his facing and the
  // line to the player. Below 33 the player is in front of him, above 103 behind him, so the slide
  // comes in from the flank.
  if (gap(p->facing, of) >= 33 || gap(p->facing, p->move_angle) >= 49 || g < 33 || g > 103) return 0;
  const int k = fr(key_frame_of(726));
  float px = trunc_f(pred_x(k)), pz = trunc_f(pred_z(k));
  // When the opponent can reach the ball by about the contact frame, the aim moves 160 further
  // along the ball's course, ahead of the spot where he would meet it.
  if (player_intercept_frame(o) <= st(4) + k) move_point(&px, &pz, g_ball.m.direction, 160);
  const std::uint16_t b = bearing(p, px, pz);
  if (gap(p->facing, b) >= 41) return 0;
  const int mirror = side(o_to_p, of);
  const Point c = contact_point(p, 726, k, b, mirror);
  const std::int32_t t = motion_travel_to_key_frame(726, 0.0f, static_cast<float>(k), g_sim_rate.motion_rate);
  // Course and pace are measured from the motion's contact point and not from the player's
  // position, since it is that point which must meet the ball at frame k.
  const std::uint16_t cb = angle_to_point(c.x, c.z, px, pz);
  const std::int32_t u = speed_over_travel(tdist(c.x, c.z, px, pz), t);
  // The pace the slide needs must be near his present one: at speed 6000 it may be 2672 to 7024.
  // The refusals all come before the first write to the player, so the poke can still be tried on
  // him unchanged.
  if (u < p->speed - 3328 || u > p->speed + 1024) return 0;
  start_motion(p, 726, 0);
  reblend(p, 8);
  p->collision_class = 0;
  p->move_angle = toward(cb, p->facing, 8192);
  set_mirror(p, mirror);
  p->wanted_angle = b;
  p->move_speed = p->speed = u;
  // Spreads the turn over the frames to contact: 4096 over 16 frames is 256 a frame. The floor of
  // 1 keeps a zero k from dividing by zero.
  p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, b) / static_cast<std::uint32_t>(k < 1 ? 1 : k));
  wait_count(p) = static_cast<std::uint8_t>(st(2));
  p->receiver = o->id;
  p->sub_state = sub_code(FirstTimePlayStep::kSlide);
  return 1;
}

int try_poke_challenge(MatchPlayer* p, MatchPlayer* o) {
  if (p->speed < pace_limit(p, 4864) || gap(p->facing, p->move_angle) >= 33) return 0;
  const int k = fr(record_key_frame_half(motion_record(725)));
  const float px = trunc_f(pred_x(k)), pz = trunc_f(pred_z(k));
  const std::uint16_t d = bearing(p, px, pz);
  const std::uint16_t e = p->bearings[player_slot(o->id)];
  // A challenge from behind: seen from him the ball and the opponent lie within 40 of each other,
  // and the opponent faces away along that same line.
  if (gap(e, d) >= 40 || gap(o->facing, e) >= 40) return 0;
  const std::int32_t t = motion_travel_to_key_frame(725, 0.0f, static_cast<float>(k), g_sim_rate.motion_rate);
  std::int32_t u = speed_over_travel(tdist(p->x, p->z, px, pz), t);
  // The caps come first and the floor last, so the floor wins where they clash. At speed 7000 and
  // top speed 7200 a needed 4000 becomes 4952 and a needed 9000 becomes 6840.
  u = std::min(u, percent_of_top(p, 95));
  u = std::min(u, p->speed + 1024);
  u = std::max(u, p->speed - 2048);
  start_motion(p, 725, 0);
  reblend(p, 8);
  const std::uint16_t x = toward(d, p->facing, 4608);
  set_mirror(p, side(d, p->ball_angle));
  p->move_speed = u;
  p->move_angle = p->wanted_angle = x;
  p->collision_class = 0;
  wait_count(p) = static_cast<std::uint8_t>(st(2));
  p->receiver = o->id;
  p->sub_state = sub_code(FirstTimePlayStep::kPoke);
  return 1;
}

// Reads the ball at motion 728's own frame count n instead of the plan's look-ahead. The plan gets
// the new x and z once the single course test has passed.
int try_first_touch_flick(MatchPlayer* p, FirstTimePlan* plan) {
  const float rate = g_sim_rate.motion_rate;
  const int n = motion_frames_to_cover(728, 0.0f, rate);
  const float px = pred_x(n), pz = pred_z(n);
  const std::uint16_t w = bearing(p, px, pz);
  // When he faces the way the ball runs, to within 16, his preferred foot plays it. Otherwise the
  // foot follows from the side on which the attack angle lies.
  const int b = gap(p->facing, g_ball.m.direction) <= 16 ? action_local::preferred_foot(p) : side(p->facing, p->attack_angle);
  const Point c = contact_point(p, 728, n, w, b);
  const std::uint16_t u = angle_to_point(c.x, c.z, px, pz);
  if (gap(u, p->move_angle) > 47) return 0;
  plan->plan_ball_x = px;
  plan->plan_ball_z = pz;
  p->frame_guard_x = px;
  p->frame_guard_z = pz;
  start_motion(p, 728, kFlickFromStart);
  reblend(p, 6);
  p->run_up_frame = static_cast<std::uint8_t>(n);
  set_mirror(p, b);
  p->wanted_angle = w;
  p->turn_step = static_cast<std::uint16_t>(angle_distance(w, p->facing) / static_cast<std::uint32_t>(n < 1 ? 1 : n));
  const std::int32_t a = ability_cap(p);
  std::int32_t s = speed_over_frames(tdist(c.x, c.z, px, pz), n);
  // The floor is applied after the cap, so one start takes at most 2560 off his speed: from 7000 a
  // needed 3000 becomes 4440.
  s = std::min(s, a <= p->top_speed ? a : p->top_speed);
  s = std::max(s, p->speed - 2560);
  p->collision_class = 0;
  p->speed = s;
  p->move_angle = u;
  wait_count(p) = static_cast<std::uint8_t>(st(2));
  p->receiver = 0;
  p->sub_state = sub_code(FirstTimePlayStep::kFlick);
  return 1;
}

int try_side_volley(MatchPlayer* p, FirstTimePlan* plan) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (plan->plan_gap > 48 || (owner != 0 && owner != p->id)) return 0;
  if (team_out_of_possession(p) && ball_free_frames() <= static_cast<float>(st(16))) return 0;
  const float s = side_sign_of(p);
  // A ball from a set-piece kick is met this way only within 4096 of his own goal. Both sides of
  // the test are squared distances.
  if (g_ball.state == kBallSetPieceKick && dist_sq_int(p->x, p->z, kOwnLineSignedX * s, 0.0f) > 4096u * 4096u) return 0;
  if (ball_point_contested(p, plan->plan_frames, 0x9000)) return 0;
  // T is the direction the ball is to go. It also decides the mirror below, so the changes to it
  // have to be finished before b is taken.
  std::uint16_t T = plan->plan_ball_x * s > kFarMouthX && std::fabs(plan->plan_ball_z) <= kFarMouthHalfWidth
                        ? p->attack_angle
                        : p->goal_angle;
  // The ball's distance from his own goal line at st(8), with 1024 added when it is wide of 939.
  // At 200 from the line a z of 1000 gives 1224 and passes the test for 320; a z of 500 gives 200
  // and T stays as it was.
  float a = std::fabs(pred_x(st(8)) - kOwnLineSignedX * s);
  if (std::fabs(pred_z(st(8))) > 939.0f) a += 1024.0f;
  // Deep in his own half, with the ball point lying back toward his own goal, T turns to the touch
  // line at half-way on the side where he stands. A z of exactly 0 counts as the positive side.
  if (a > 320.0f && plan->plan_ball_x * s < kDeepOwnHalfX && gap(plan->plan_direction, p->attack_angle) >= 80)
    T = bearing(p, 0.0f, p->z >= 0.0f ? kOutWideZ : -kOutWideZ);
  if (gap(T, plan->plan_direction) < 32) return 0;
  const int b = side(plan->plan_direction, T);
  const Point c = contact_point(p, 731, 16, plan->plan_direction, b);
  const std::uint16_t u = angle_to_point(c.x, c.z, plan->plan_ball_x, plan->plan_ball_z);
  std::int32_t sp = speed_over_frames(tdist(c.x, c.z, plan->plan_ball_x, plan->plan_ball_z), plan->plan_frames);
  // His run must be within 32 of the needed course, must not lean to the mirrored side, and may be
  // less than 4096 too fast: with sp 3000 a player at 7096 is refused.
  if (!(gap(p->move_angle, u) < 32 && side(u, p->move_angle) != b && p->speed < sp + 4096)) return 0;
  start_timed(p, 731, 0, plan->plan_frames);
  set_mirror(p, b);
  std::int32_t l = p->top_speed + 512;
  // A change of course of 16 or more lowers the pace he can have; his ability and 95 percent of
  // top speed then cap what is left.
  if (gap(p->move_angle, u) >= 16) l = speed_after_turn(p, u, p->move_angle, p->top_speed + 512, 128);
  l = std::min(l, ability_cap(p));
  l = std::min(l, percent_of_top(p, 95));
  // If he cannot be there in time he runs at the limit and bends his course by at most 6144 toward
  // the ball. Otherwise he takes the exact course.
  if (sp > l) {
    p->move_angle = toward(u, p->move_angle, 6144);
    sp = l;
  } else {
    p->move_angle = u;
  }
  p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, plan->plan_direction) /
                                            std::max<std::uint32_t>(plan->plan_frames, 1));
  sp = std::max(sp, p->speed - 2560);
  p->speed = sp;
  p->wanted_angle = plan->plan_direction;
  p->sub_state = sub_code(FirstTimePlayStep::kSideVolley);
  // Height runs negative, so this is a high ball: 732 replaces the 731 just started, with the same
  // frames to contact. Course and pace stay those worked out for 731.
  if (plan->plan_ball_y < static_cast<float>(-scale_by_ability(p, 96))) start_timed(p, 732, 0, plan->plan_frames);
  return 1;
}

int try_touch_interception(MatchPlayer* p, FirstTimePlan* plan) {
  MatchPlayer* h = ball_owner_figure();
  // The holder must be the plan's opponent, because the side b below comes from the bearing stored
  // for that opponent.
  if (!h || h->id != plan->plan_opponent || !team_out_of_possession(p)) return 0;
  if (ball_free_frames() <= 10.0f || h->speed <= 1024 || gap(p->facing, p->move_angle) > 15) return 0;
  // The 16-bit difference wraps, so one comparison gives the side: bearing 0x1000 with facing
  // 0x2000 gives 0xF000, which is over 0x8000, and b is 1.
  const int b = static_cast<std::uint16_t>(plan->plan_opponent_bearing - p->facing) > 0x8000 ? 1 : 0;
  std::uint16_t m = 728;
  std::uint16_t sub = 2;
  // Motion 731 needs both a failed ability draw and a position more than 5928 from the middle, so
  // the abler player keeps to 728 more often.
  if (!match_random_chance(pct(p, 84, 23, 20)) && std::fabs(p->z) > 5928.0f) {
    m = 731;
    sub = 3;
  }
  // He turns 2048, a 32nd of a full turn, toward the side the holder is on.
  const std::uint16_t w = a16(p->facing + (b ? -2048 : 2048));
  const int n = motion_frames_to_cover(m, 0.0f, g_sim_rate.motion_rate);
  const float px = pred_x(n), pz = pred_z(n);
  const std::uint32_t gh = gap(p->facing, h->facing);
  if (gap(p->move_angle, bearing(p, px, pz)) > 24 || gh < 24 || gh > 104) return 0;
  const Point c = contact_point(p, m, n, w, b);
  const std::uint16_t u = angle_to_point(c.x, c.z, px, pz);
  const std::int32_t s = speed_over_frames(tdist(c.x, c.z, px, pz), n);
  // Nothing is clamped here; a pace out of range refuses the play. At speed 6000 the range is 4464
  // to 7024.
  if (gap(p->move_angle, u) > 16 || s < p->speed - 1536 || s > p->speed + 1024) return 0;
  start_motion(p, m, 0);
  reblend(p, 6);
  set_mirror(p, b);
  p->speed = s;
  p->move_angle = u;
  p->wanted_angle = w;
  p->sub_state = sub;
  p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, w) / static_cast<std::uint32_t>(n < 1 ? 1 : n));
  return 1;
}

void adjust_plan_for_holder(MatchPlayer* p, FirstTimePlan* plan) {
  if (plan->plan_player != p->id) return;
  const MatchPlayer* o = player_if_any(plan->plan_opponent);
  if (!o || !someone_in_possession() || p->action_param_b == 0 || !team_out_of_possession(p)) return;
  const std::uint16_t d = plan->plan_direction;
  // The holder is in the line to the ball point and faces the same way, so the point moves 32
  // sideways, a quarter turn (16384) off that line.
  if (gap(d, plan->plan_opponent_bearing) <= 6 && gap(d, o->facing) <= 24) {
    const std::uint16_t across = side(d, plan->plan_opponent_bearing) ? a16(d + 16384) : a16(d - 16384);
    move_point(&plan->plan_ball_x, &plan->plan_ball_z, across, 32);
  } else if (!in_own_box(p) &&
             dist_sq_int(o->x, o->z, plan->plan_ball_x, plan->plan_ball_z) <= 0x24000u) {
    // With the holder close to the point, a ball crossing the line at 32 to 96 is led a little
    // along its course, further for a player above the pace limit.
    const std::uint32_t g = gap(d, g_ball.m.direction);
    if (g >= 32 && g <= 96)
      move_point(&plan->plan_ball_x, &plan->plan_ball_z, g_ball.m.direction,
                 p->speed <= pace_limit(p, 4864) ? 35 : 49);
  }
  plan->plan_direction = bearing(p, plan->plan_ball_x, plan->plan_ball_z);
}

int try_ball_point_volley(MatchPlayer* p, FirstTimePlan* plan) {
  int start = 0;
  int n = plan->plan_frames;
  if (p->action_state == kActFirstTimePlayLate) {
    const int other = (p->side & 1) ^ 1;
    set_pressing_pair_to_point(other, pred_x(st(4)), pred_z(st(4)));
    // In the late state the aim is 256 in front of the opposing active player, chosen after the
    // pressing pair has been set to the ball at st(4). With no such player the plan stands as
    // made.
    if (MatchPlayer* h = player_if_any(g_active_player_pair[other].active)) {
      plan->plan_opponent = h->id;
      plan->plan_ball_x = h->x + static_cast<float>(dir_step_x(h->facing, 256));
      plan->plan_ball_z = h->z + static_cast<float>(dir_step_z(h->facing, 256));
      plan->plan_direction = bearing(p, plan->plan_ball_x, plan->plan_ball_z);
    }
  } else {
    n = frames_to_cover(16.0f, plan->plan_rate);
    plan->plan_direction = bearing_to_pred(p, n);
    const Point c = contact_point(p, 774, 16, plan->plan_direction, mirror_of(p));
    if (gap(p->move_angle, plan->plan_direction) < 48) {
      int stop = 5;
      // Tries earlier meetings, with j motion frames left, while each brings the bearing nearer
      // his course. Ending at 15, 14, 13 or 12 gives start 0, 1, 2 or 3; with no end found it is
      // 5. Ending at 13 thus leaves 14 of the 16 frames.
      for (int j = 15; j >= 12; --j) {
        const int g = frames_to_cover(static_cast<float>(j), plan->plan_rate);
        const std::uint16_t h = bearing_to_pred(p, g);
        // For a ball coming against him, a meeting that would need him to brake by more than 2048
        // is passed over: it is neither taken nor does it end the search.
        if (gap(g_ball.m.direction, plan->plan_direction) < 80 ||
            speed_over_frames(tdist(c.x, c.z, pred_x(g), pred_z(g)), g) + 2048 >= p->speed) {
          if (gap(p->move_angle, h) >= gap(p->move_angle, plan->plan_direction)) {
            stop = 15 - j;
            break;
          }
          plan->plan_direction = h;
        }
      }
      start = stop;
      // The skipped frames shorten the time to contact, so the frame count and the point must both
      // follow start, or the contact frame would miss the ball.
      n = frames_to_cover(static_cast<float>(16 - start), plan->plan_rate);
      plan->plan_frames = static_cast<std::uint16_t>(n);
      set_plan_point(plan, n);
    } else {
      plan->plan_frames = static_cast<std::uint16_t>(n);
      set_plan_point(plan, st(4));
      plan->plan_direction = bearing(p, plan->plan_ball_x, plan->plan_ball_z);
    }
  }
  p->collision_class = 0;
  // Motion and sub-state go in before start_reaching_touch, which reads the running motion for its
  // contact point and may replace both for a turning touch or a high ball.
  start_timed(p, 774, start, n);
  p->sub_state = sub_code(FirstTimePlayStep::kBallPointVolley);
  start_reaching_touch(plan, p);
  return 1;
}

int try_reaching_touch(FirstTimePlan* plan, MatchPlayer* p) {
  int a = 0;
  if (gap(plan->plan_direction, g_ball.m.direction) > 64) {
    int taken = 0;
    for (int j = 15; j >= 11; --j) {
      const std::uint16_t h = bearing_to_pred(p, st(j));
      const std::uint32_t c = gap(p->facing, h);
      if (c >= plan->plan_gap) break;
      plan->plan_direction = h;
      plan->plan_gap = static_cast<std::uint16_t>(c);
      ++taken;
      if (c < 3) break;
    }
    // The frames skipped at the start: three bearings taken leave 13 of the 16 frames, all five
    // leave 10.
    a = taken == 5 ? 6 : taken;
  }
  // Too far round, or 1024 or more away (0xFFFFF is 1024 squared less 1): he plays straight ahead
  // with the full motion. The cleared action_param_b makes start_reaching_touch hold his run near
  // his facing.
  if (plan->plan_gap >= 48 || dist_sq_to_pred(p, fr(16 - a)) > 0xFFFFFu) {
    plan->plan_switched = 1;
    plan->plan_direction = p->facing;
    p->action_param_b = 0;
    a = 0;
  }
  plan->plan_frames = static_cast<std::uint16_t>(frames_to_cover(static_cast<float>(16 - a), plan->plan_rate));
  start_timed(p, gap(plan->plan_direction, p->facing) <= 26 ? 733 : 734, a, plan->plan_frames);
  // The point is read afresh for the final frame count, so of the holder's adjustment at most the
  // direction carries on.
  set_plan_point(plan, plan->plan_frames);
  MatchPlayer* o = player_if_any(plan->plan_opponent);
  if (someone_in_possession() && o) {
    if (player_intercept_frame(o) <= st(6) && o->speed >= pace_limit(p, 6400) &&
        gap(o->ball_angle, o->move_angle) <= 16) {
      move_point(&plan->plan_ball_x, &plan->plan_ball_z, g_ball.m.direction, 256);
    } else if (o->action_state == kActGaugeKick && (motion_class_of(o) == 3 || motion_class_of(o) == 4) &&
               motion_frame_of(o) <= static_cast<float>(key_frame_of(motion_of(o)))) {
      // The opponent has not passed his kick's key frame, so the point moves 256 toward the goal
      // he attacks, into the path of the shot.
      const float gx = kGoalLineX * side_sign_of(o);
      move_point(&plan->plan_ball_x, &plan->plan_ball_z,
                 angle_to_point(plan->plan_ball_x, plan->plan_ball_z, gx, 0.0f), 256);
    }
  }
  p->sub_state = sub_code(FirstTimePlayStep::kReachingTouch);
  start_reaching_touch(plan, p);
  return 1;
}

void start_reaching_touch(FirstTimePlan* plan, MatchPlayer* p) {
  const MatchPlayer* o = player_if_any(plan->plan_opponent);
  std::uint16_t P = plan->plan_direction;
  int mirror;
  // A ball coming nearly straight at him is taken with the preferred foot; otherwise the side
  // decides. Beside an opponent who faces the same way, that side is taken from the opponent's
  // bearing.
  if (gap(P, p->facing) > 12 || gap(P, g_ball.m.direction) < 72) {
    std::uint16_t x = P;
    if (o && gap(P, p->facing) <= 16 && gap(o->facing, p->facing) <= 32) x = plan->plan_opponent_bearing;
    mirror = side(x, p->facing);
  } else {
    mirror = action_local::preferred_foot(p);
  }
  set_mirror(p, mirror);
  P = toward(P, p->facing, 8192);
  plan->plan_direction = P;
  const Point c = contact_point(p, motion_of(p), plan->plan_frames, P, mirror);
  std::uint16_t B = angle_to_point(c.x, c.z, plan->plan_ball_x, plan->plan_ball_z);
  // At a run the course can change only so far. Beyond 80 he keeps his own course; within it the
  // turn is limited, for example to 600 + 4096 = 4696 for a pct of 60 above the pace limit.
  if (p->speed > 2048) {
    if (gap(p->move_angle, B) > 80) {
      B = p->move_angle;
    } else {
      const std::uint32_t extra = p->speed <= pace_limit(p, 5376) ? 8192 : 4096;
      B = toward(B, p->move_angle, static_cast<std::uint32_t>(10 * pct(p, 84, 23, 20)) + extra);
    }
  }
  plan->plan_touch_bearing = B;
  std::int32_t e = speed_over_frames(tdist(c.x, c.z, plan->plan_ball_x, plan->plan_ball_z), plan->plan_frames);
  e = std::max(e, p->speed - 1536);
  // The cap is at least 4096 before the turn is counted; a turn of more than 15 is applied
  // afterwards and works on that value.
  std::int32_t cp = std::max(std::min(ability_cap(p), percent_of_top(p, 95)), 4096);
  if (gap(p->move_angle, B) > 15) cp = speed_after_turn(p, B, p->move_angle, cp, 96);
  // He cannot arrive in time as things stand. The answer is not needed: the turning touch works
  // through the plan's touch bearing, which is read again below, while P, e and cp keep the values
  // already worked out.
  if (cp < e) try_turning_touch(p, plan);
  if (plan->plan_ball_y < static_cast<float>(-(scale_by_ability(p, 96) - 1))) {
    // For a high ball the angle between the attack and the play picks the motion: 56 to 88,
    // roughly square on, takes 727, anything else 735. This also replaces a turning touch just
    // started.
    const std::uint32_t ga = gap(p->attack_angle, P);
    if (ga < 56 || ga > 88) {
      start_timed(p, 735, 0, plan->plan_frames);
      p->sub_state = sub_code(FirstTimePlayStep::kReachingTouch);
    } else {
      start_timed(p, 727, 0, plan->plan_frames);
      p->sub_state = sub_code(FirstTimePlayStep::kHighReachingTouch);
    }
  }
  p->wanted_angle = P;
  p->move_angle = p->action_param_b != 0 ? plan->plan_touch_bearing : toward(plan->plan_touch_bearing, p->facing, 6144);
  // The cap has the last word, even over the floor in e: from speed 7000 the floor is 5464, but a
  // cap of 4800 gives 4800.
  p->speed = p->move_speed = std::min(e, cp);
  reblend(p, 6);
}

int try_turning_touch(MatchPlayer* p, FirstTimePlan* plan) {
  if (p->action_state == kActFirstTimeRunningPlay || p->speed < pace_limit(p, 6144)) return 0;
  std::uint16_t m = 729;
  if (gap(p->facing, plan->plan_direction) > 16) {
    m = 730;
    plan->plan_direction = a16(plan->plan_direction + (mirror_of(p) ? -4096 : 4096));
  }
  // The new motion goes on from the frame the old one had reached, so frames already skipped are
  // not played again.
  start_timed(p, m, static_cast<int>(motion_frame_of(p)), plan->plan_frames);
  const Point c = contact_point(p, m, plan->plan_frames, plan->plan_direction, mirror_of(p));
  const std::uint16_t d = angle_to_point(c.x, c.z, plan->plan_ball_x, plan->plan_ball_z);
  // The new contact point's course is taken if it is within 16 of his run or nearer to it than the
  // earlier one, so the change of motion does not cost him a sharper turn.
  if (gap(d, p->move_angle) <= 16 || gap(d, p->move_angle) < gap(plan->plan_touch_bearing, p->move_angle))
    plan->plan_touch_bearing = d;
  p->sub_state = sub_code(FirstTimePlayStep::kTurningTouch);
  return 1;
}
