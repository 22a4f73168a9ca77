/*
 * Picks a way for a player to go for the ball, or refuses and returns false or 0. The starters
 * test the match situation, who touched or owns the ball and where it is predicted to be, then
 * write the player's facing, speed or motion and, in most cases, enter a new action state. They
 * share the global ball, its prediction arrays and the target cursor g_ball.sim. Motion contact
 * points come back through g_bone_world_position, so that must be read before the next
 * contact-point call. The chase paths move the player's speed through run_step_toward, with limits
 * from pace_cap.
 */
#include "match/actions/receive/ball_chase.h"

#include <algorithm>
#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/drill_and_direction.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch_zones.h"
#include "match/keeper/keeper_contacts.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/core/team_data.h"

namespace {

constexpr std::uint16_t kChaseEndMotion = 774;
constexpr std::uint16_t kStopChaseMotion = 368;
constexpr std::uint16_t kReachProbeMotion = 274;
// Serves both as the distance that counts as far for the keeper path and as the largest distance
// that path hands to the run step.
constexpr std::int32_t kKeeperRunDistance = 4096;
constexpr std::int32_t kReachMargin = 224;
// The acceleration and braking of the stand-in run step, per 60 Hz frame.
constexpr std::int32_t kRunAccel = 256;
constexpr std::int32_t kRunBrake = 512;
constexpr std::uint32_t kRunTurn = 0x800;

using action_local::ball_free_frames;
using action_local::enter_state;
using action_local::motion_of;
using action_local::sim_rate_factor;
using action_local::st;

// The target cursor (the simulation copy's position).
float cursor_x() { return g_ball.sim.x; }
float cursor_z() { return g_ball.sim.z; }

}  // namespace

// A larger speed_cap byte makes the player slower: with n 6400 and a byte of 20 the limit is 6400
// - 240 = 6160.
std::int32_t pace_cap(const MatchPlayer* p, std::int32_t n) { return n - 12 * p->speed_cap; }

bool among_newest_touchers(std::uint8_t id) {
  return g_ball_play.touch_ids[0] == id || g_ball_play.touch_ids[1] == id;
}

void run_step_toward(MatchPlayer* p, std::uint16_t direction, std::uint16_t face, std::int32_t cap,
                     std::int32_t distance) {
  // Speed changes are given per 60 Hz frame, so at 30 simulation frames a second the scale is 2
  // and one call adds up to 512 or takes off up to 1024. The turn step is not scaled.
  const float scale = 60.0f / static_cast<float>(g_sim_rate.sim_fps);
  p->move_angle = direction;
  p->facing = static_cast<std::uint16_t>(turn_angle_toward(face, p->facing, kRunTurn));
  // The lower of the cap and top_speed applies; a top_speed of zero or less counts as no limit, so
  // the cap stands alone.
  std::int32_t limit = cap < p->top_speed || p->top_speed <= 0 ? cap : p->top_speed;
  // Slow down to arrive: no faster than covers the distance in 8 frames.
  const std::int32_t arrive = static_cast<std::int32_t>(static_cast<float>(distance) * sim_rate_factor() / 8.0f);
  if (arrive < limit) limit = arrive;
  // Both branches stop exactly at the limit, so the speed does not swing around it from frame to
  // frame.
  if (p->speed < limit) {
    p->speed += static_cast<std::int32_t>(static_cast<float>(kRunAccel) * scale);
    if (p->speed > limit) p->speed = limit;
  } else if (p->speed > limit) {
    p->speed -= static_cast<std::int32_t>(static_cast<float>(kRunBrake) * scale);
    if (p->speed < limit) p->speed = limit;
  }
  // The cap has no floor of its own, so a negative limit would otherwise leave a negative speed.
  if (p->speed < 0) p->speed = 0;
  p->move_speed = p->speed;
}

// Outfield players head for a predicted ball point, while the keeper path heads for the cursor and
// ends in its own state. Both take one run step at once, so the new state begins with a speed and
// direction already set.
bool start_ball_chase(MatchPlayer* p) {
  if (get_game_state(1) != kSituationOpenPlay || motion_of(p) == kChaseEndMotion) return false;
  const bool keeper_path = p->role == kKeeperRole || p->action_state >= kActSpecialCodes;
  if (!keeper_path) {
    // The running direction comes from the ball's predicted point, but the distance used for
    // slowing down is measured to the cursor.
    const int e8 = prediction_frame(st(8));
    const std::uint16_t e = angle_to_point(p->x, p->z, g_ball.prediction.x[e8], g_ball.prediction.z[e8]);
    // A running player who touched the ball last or second last must let it go first, or he would
    // chase his own touch at once. At high speed he also refuses a ball too far off his facing.
    if (p->speed > 1024 && g_ball.state != kBallControlled && among_newest_touchers(p->id)) {
      if (ball_free_frames() <= static_cast<float>(st(16))) return false;
      if (p->speed >= pace_cap(p, 5888) && angle_gap(p->ball_angle, p->facing) > 40) return false;
    }
    if (motion_of(p) == kStopChaseMotion) {
      enter_state(p, kActRunWithBall, kSubEntry);
      return true;
    }
    const std::int32_t d = static_cast<std::int32_t>(
        std::sqrt(static_cast<double>(squared_distance(p->x, p->z, cursor_x(), cursor_z()))));
    set_target_clamped(p, cursor_x(), cursor_z());
    run_step_toward(p, e, p->ball_angle, pace_cap(p, 6400), d);
    reblend(p, 8);
    // Read before the state changes below, so that work_byte_d can still tell a chase out of a
    // challenge (98) from any other (255).
    const bool from_tackle = p->action_state == kActChallenge;
    const std::uint8_t newest = g_ball_play.touch_ids[0];
    // is_player_id comes first so that a touch entry that is no player is not asked for its side.
    const bool other_side_last = is_player_id(newest) && side_of_id(newest) != p->side;
    if (g_ball_play.ball_owner != 0 && other_side_last) {
      enter_state(p, kActBallHunt, kSubEntry);
    } else {
      enter_state(p, kActRunToBall, kSubEntry);
      p->work_byte_d = from_tackle ? 98 : 255;  // entry_sub_state
    }
    return true;
  }
  if (p->chase_timer != 0) return false;
  const std::int32_t d = static_cast<std::int32_t>(
      std::sqrt(static_cast<double>(squared_distance(p->x, p->z, cursor_x(), cursor_z()))));
  const std::uint16_t c = angle_to_point(p->x, p->z, cursor_x(), cursor_z());
  // The run step gets the smaller of the real distance and 4096: at 10000 away it is told 4096, at
  // 1500 it is told 1500. Only the far case records run_base_angle.
  if (d >= kKeeperRunDistance) {
    p->run_base_angle = c;
    run_step_toward(p, c, p->ball_angle, pace_cap(p, 6400), kKeeperRunDistance);
  } else {
    run_step_toward(p, c, p->ball_angle, pace_cap(p, 6400), d);
  }
  reblend(p, 10);
  // Keeps the position he started from, cut to whole units; the run step changes speed and angles
  // but not x or z.
  p->action_param_a = static_cast<std::int32_t>(p->x);
  p->action_param_b = static_cast<std::int32_t>(p->z);
  enter_state(p, kActKeeperPosition, kSubEntry);
  return true;
}

// Changes only facing and motion; the action state stays as the caller had it.
bool scramble_for_low_ball(MatchPlayer* p) {
  using namespace action_local;
  constexpr std::uint16_t kScrambleMotion = 601;
  constexpr float kScrambleReach = 288.0f, kScrambleHeight = 96.0f;
  constexpr std::uint32_t kScrambleFacing = 80;
  MotionPlayer* mp = mp_of(p);
  if (!mp || !ball_in_play() || g_ball_play.ball_owner == p->id) return false;
  const int n = fr(12);
  const float x = pred_x(n), z = pred_z(n);
  // Height is negative upward here, so a predicted y of -120 is too high and -50 is low enough.
  if (pred_y(n) < -kScrambleHeight) return false;
  const float dx = x - p->x, dz = z - p->z;
  if (dx * dx + dz * dz > kScrambleReach * kScrambleReach) return false;
  const std::uint16_t to_point = angle_to_point(p->x, p->z, x, z);
  if (angle_gap(p->facing, to_point) > kScrambleFacing) return false;
  p->facing = to_point;
  set_motion(mp, kScrambleMotion, 0);
  reblend(p, 4);
  return true;
}

bool start_ball_chase_when_free(MatchPlayer* p) {
  if (get_game_state(1) != kSituationOpenPlay) return false;
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  const std::uint8_t interrupt = record_break_frame_half(motion_record(mp->motion_id));
  // The record holds half the break frame: a value of 10 lets the chase start only after frame 20.
  // Zero means this motion gives no break point, so the chase is refused.
  if (interrupt == 0 || mp->frame <= 2.0f * static_cast<float>(interrupt)) return false;
  return start_ball_chase(p);
}

// More than a query: it can put the player into the ease-off state, or knock the ball ahead when
// he already controls it. Both return false, so a caller must not assume the player is unchanged
// after false.
bool ball_reachable_within(MatchPlayer* p, int n) {
  const std::uint8_t s = get_game_state(1);
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (s == 3 || s == 7 || (owner != 0 && owner != p->id) ||
      (g_ball_play.touch_ids[0] != p->id && ball_free_frames() <= static_cast<float>(st(2)))) {
    p->collision_class = 0;  // ball contact mode
    enter_state(p, kActEaseOff, kSubEntry);
    return false;
  }
  if (g_ball.contact_lock != 0) return false;
  if (g_ball_play.ball_controller == p->id) {
    kick_ball_ahead(p);
    return false;
  }
  const std::int32_t m = frames_for_sim_rate(n);
  // The reach is measured from this motion's contact point at frame 0, not from the player's own
  // position.
  motion_contact_point(p, kReachProbeMotion, 0, p->facing, 0);
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  // Takes at least the 6400 pace limit even for a slower or standing player, so the test is
  // generous about how fast he gets going.
  const std::int32_t speed = p->speed > pace_cap(p, 6400) ? p->speed : pace_cap(p, 6400);
  const std::int32_t q = static_cast<std::int32_t>(static_cast<float>(speed) * static_cast<float>(m + 1) /
                                                   sim_rate_factor()) + kReachMargin;
  const std::uint32_t q2 = static_cast<std::uint32_t>(q) * static_cast<std::uint32_t>(q);
  // A step of zero would keep the loop below from ending.
  const int step = st(2) > 0 ? st(2) : 1;
  for (int i = 0; i < m; i += step) {
    const int f = prediction_frame(i);
    // Each predicted point is held against the radius for the whole span of m + 1 frames, not for
    // the frames passed by then. A ball near the edge of that radius at i = 0 therefore already
    // counts as reachable.
    if (squared_distance(cx, cz, g_ball.prediction.x[f], g_ball.prediction.z[f]) <= q2) return true;
  }
  return false;
}

// Refused while he is in the touch state, so one touch does not set off another.
bool kick_ball_ahead(MatchPlayer* p) {
  if (p->action_state == kActTouch) return false;
  std::int32_t power = 0;
  // With player and ball both at rest the power stays 0. Otherwise, with a speed_cap of 0, speed
  // 5000 gives 5500 + 1024 = 6524, while speed 3000 gives 4324 and is raised to the floor of 4864.
  if (p->speed != 0 || g_ball.m.speed != 0) {
    power = p->speed < pace_cap(p, 5376) ? p->speed * 110 / 100 + 1024 : p->speed + 1024;
    if (power < pace_cap(p, 4864)) power = pace_cap(p, 4864);
  }
  const std::uint16_t m = motion_of(p);
  std::uint16_t dir;
  // In the last case the first argument is the goal, as in run_step_toward: the ball's own
  // direction is turned toward his facing by up to 3072, so a ball already going nearly his way
  // keeps part of its line.
  if (m == 46 || m == 96 || m == 97) dir = p->wanted_angle;
  else if (angle_gap(g_ball.m.direction, p->facing) > 24) dir = p->facing;
  else dir = static_cast<std::uint16_t>(turn_angle_toward(p->facing, g_ball.m.direction, 3072));
  // A ball on the ground gets 2; one at y = -100 gets -5 + 2 = -3.
  const std::int32_t loft = static_cast<std::int32_t>(0.05f * g_ball.prediction.y[0] + 2.0f);
  kick_ball(p, dir, power, loft);
  g_ball_play.ball_owner = p->id;
  post_carry_event(p);
  const std::uint32_t w92 = squad_player_of(*p).ability[2];
  // Each rescaled ability point adds 7 to the size of the negative spin; a rescaled value of 40
  // gives -1536 - 280 = -1816.
  g_ball.m.spin = -1536 - 7 * static_cast<std::int32_t>(rescale_percent((w92 >> 14) & 0x7f, 40));
  // Runs after the kick and the spin are set, so the simulated frames start from the new ball
  // motion.
  simulate_ball_frames(st(24));
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(4));
  clear_player_ball_view(p);
  return true;
}

namespace {

constexpr std::uint16_t kReceiveWalk = 47;
constexpr std::uint16_t kReceiveRun = 48;
constexpr std::uint16_t kReceiveFromTurn = 372;
constexpr std::uint16_t kReceiveSubState = 112;
constexpr std::uint32_t kCommandsHeldBoth = 0x800 | 0x200;
constexpr std::uint32_t kMarkerNearSq = 0x10000;
constexpr std::uint32_t kOpponentAtContactSq = 0x40000;
constexpr std::int32_t kFastOpponentPass = 0x6000;
constexpr std::int32_t kReceiveHeight = 48;
constexpr std::int32_t kReceiveVerticalSpeed = 1504;

// Needed speed for motion d to bring its contact point (at frame 0, facing
// a, mirror u) onto the ball's point at frame e; the contact point is left
// in the bone position.
std::int32_t receive_speed_needed(MatchPlayer* p, std::uint16_t d, std::uint16_t a, int u, int e, float r) {
  motion_contact_point(p, d, 0, a, static_cast<std::uint8_t>(u));
  const float dx = action_local::pred_x(e) - g_bone_world_position.x;
  const float dz = action_local::pred_z(e) - g_bone_world_position.z;
  const auto dist = static_cast<float>(static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz)));
  std::int32_t travel = motion_travel_to_key_frame(d, 0.0f, static_cast<float>(action_local::key_frame_of(d)), r);
  // Keeps the division below valid for a motion that covers no ground before its key frame.
  if (travel < 1) travel = 1;
  return static_cast<std::int32_t>(dist * sim_rate_factor() * 256.0f / static_cast<float>(travel));
}

}  // namespace

// Steps 1 to 6 write no field of the player here, so a return of 0 from them leaves his motion and
// state alone; the shared bone position may have changed.
int start_receive_motion(MatchPlayer* p, std::uint16_t a) {
  using namespace action_local;
  if ((p->command_bits & kCommandsHeldBoth) == kCommandsHeldBoth) return 0;
  // 1. The motion by his run, and its frames to the key frame.
  const float r = player_motion_rate(p);
  const std::uint16_t current = ::motion_of(p);
  std::uint16_t d = current == 46 ? kReceiveFromTurn : (p->speed > pace_cap(p, 4352) ? kReceiveRun : kReceiveWalk);
  // e is the time of the meeting: the ball's predicted place, height and direction are all read at
  // this frame.
  int e = frames_to_motion_key_frame(d, r);
  if (current == 24 && marker_dist_sq(p, pred_x(e), pred_z(e)) < kMarkerNearSq) return 0;
  // 2. Whose ball it is.
  if (g_ball.state == kBallKickedOff) return 0;
  const bool theirs = other_side_touched_last(p);
  // When the other side touched the ball last, only his side's active player may receive it.
  if (theirs && active_player_of_side(p->side & 1) != p->id) return 0;
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner != 0 && owner != p->id) return 0;
  if (p->control_kind != 0 && p->action_state == kActRunToBall) return 0;
  if (theirs && g_ball.m.speed > kFastOpponentPass && gap(a, g_ball.m.direction) >= 32) return 0;
  if (current != 802 && ::ball_free_frames() <= static_cast<float>(::st(16))) return 0;
  // 3. Facing and timing.
  const std::uint32_t turn = gap(p->facing, a);
  // A turn of 30 passes at moderate speed but is refused once he reaches the 6400 pace limit,
  // where no more than 15 is allowed.
  if (turn > 47 || (turn > 15 && p->speed >= pace_cap(p, 6400))) return 0;
  if (owner == 0 && ::ball_free_frames() <= static_cast<float>(::st(28)) && (theirs || g_ball.state != kBallSetPieceKick)) return 0;
  const MatchPlayer* o = nullptr;
  // Without a valid opposing id, o stays null and the opponent tests here and in step 6 are
  // skipped.
  if (const std::uint8_t oid = opposing_active_id(p); oid >= 1 && oid < kMatchPlayerSlots) {
    o = &player_by_id(oid);
    if (o->ball_dist_sq < p->ball_dist_sq) return 0;
  }
  // 4. A ball low and calm enough at the key frame.
  if (pred_y(e) < static_cast<float>(-scale_by_ability(p, kReceiveHeight)) ||
      g_ball.prediction.vertical_speed[prediction_frame(e)] > kReceiveVerticalSpeed)
    return 0;
  // 5. The foot.
  int u;
  // The turning motion keeps the mirror already in use. Otherwise a ball nearly in line with a
  // takes his preferred foot, and a ball to one side picks by the wrapped difference: ball_angle
  // 0x3000 and a 0x1000 give 0x2000, so 1; swapped they give 0xE000, so 0.
  if (d == kReceiveFromTurn) u = motion_player_of(*p) ? motion_player_of(*p)->mirror : 0;
  else if (owner == p->id || gap(p->ball_angle, a) <= 32) u = action_local::preferred_foot(p);
  else u = static_cast<std::uint16_t>(p->ball_angle - a) <= 0x8000 ? 1 : 0;
  // 6. Nobody waiting at the contact point, and the speed it needs.
  std::int32_t need = receive_speed_needed(p, d, a, u, e, r);
  // Uses the contact point left by the receive_speed_needed call just above, so no other
  // contact-point call may come between.
  if (owner == 0 && p->action_state != kActReceivePass && o &&
      dist_sq_int(o->x, o->z, g_bone_world_position.x, g_bone_world_position.z) < kOpponentAtContactSq &&
      gap(o->facing, a) > 47)
    return 0;
  // Switching to the run changes the key frame, so both the meeting time and the needed speed must
  // be worked out again before the tests that follow.
  if (d == kReceiveWalk && need > p->speed + 1024) {
    d = kReceiveRun;
    e = frames_to_motion_key_frame(d, r);
    need = receive_speed_needed(p, d, a, u, e, r);
  }
  const std::uint16_t ball_dir = g_ball.prediction.direction[prediction_frame(e)];
  if (need > pace_cap(p, 6400)) return 0;
  if (speed_after_turn(p, ball_dir, p->move_angle, p->speed + (p->speed < 1024 ? 3072 : 2048), 64) < need) return 0;
  // The present speed must already be close to the needed one: at speed 5000 this line accepts
  // needs from 905 to 6024.
  if (need > p->speed + 1024 || p->speed >= need + 4096) return 0;
  if (!motion_meets_ball(p, d, a, p->speed * 9 / 10, u, 0, e, 10, r, 0) || p->top_speed < need) return 0;
  // 7. Start it.
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  set_motion(mp, d, 0);
  p->state_bytes[kPowerGaugeByte] = 0;
  mp->rate = frames_to_key_frame(p, e);
  reblend(p, 6);
  mp->mirror = static_cast<std::uint8_t>(u);
  aim_motion_at_ball_point(p, a, 0, e, 0);
  p->wanted_angle = a;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, a, e));
  // Called before enter_state, while the player still holds the state he is to come back to.
  remember_return_state(p);
  ::enter_state(p, kActMeetBall, kReceiveSubState);
  return 1;
}

namespace {

constexpr std::uint32_t kNearCursorSq = 147456;    // 384 squared
constexpr std::uint32_t kOwnedBallShiftSq = 0x100000;
constexpr std::uint32_t kOpponentAlongsideSq = 102400;  // 320 squared
constexpr std::uint8_t kRunToBallState = 27;
constexpr std::uint8_t kNoEntrySubState = 255;

// The hunt's budget byte of states 15 and 67; it saturates.
void add_hunt_frames(MatchPlayer* p, int n) {
  std::uint8_t& b = p->state_bytes[4];
  // Adding 2 to 254 gives 255, where plain byte arithmetic would wrap to 0.
  b = static_cast<std::uint8_t>(std::min(255, b + n));
}

}  // namespace

bool start_loose_ball_run(MatchPlayer* p) {
  using namespace action_local;
  if (mode5_kind1() && read_drill_state(&g_drill_flags.drill_state_word) != 4) return false;
  if (!opposing_active_valid(p) || p->chase_timer != 0) return false;
  // c and d keep our own meeting point, because the search for the opponent further down
  // overwrites the cursor. Every exit after that search must restore it; the exits before it need
  // not.
  const TargetCursor saved = save_target_cursor();
  const float c = saved.x, d = saved.z;
  auto restore = [&] { restore_target_cursor(saved); };
  const std::uint32_t a = dist_sq_int(p->x, p->z, c, d);
  const bool frozen = g_ball_play.frozen_landing_x != kNoPoint;
  if (frozen && a > kNearCursorSq) return false;
  const bool slow = p->speed < pace_cap(p, 4352);
  const bool owner = someone_in_possession();
  // If he touched the ball last, a slow player is held back from a slow ball close by or one just
  // touched. For anyone else an unowned ball must first have been free long enough.
  if (newest_toucher() == p->id) {
    if (slow && p->ball_dist_sq < kNearCursorSq && g_ball.m.speed < 3584) return false;
    if (slow && g_ball.state == kBallTouched) return false;
    if (p->control_kind == 1 && match_level() == 1) return false;
  } else if (!owner && ::ball_free_frames() <= static_cast<float>(::st(20))) {
    return false;
  }
  if (own_side_touched_last(p)) {
    if (owner || frozen) return false;
    const std::uint16_t s = g_ball.state;
    // Applies to states 1 to 6, 8, 9 and 15 with the cursor more than 384 away: the ball must then
    // be travelling within 16 of his bearing to the cursor.
    if (s >= 1 && s <= 15 && s != 7 && !(s >= 10 && s <= 14) && a > kNearCursorSq) {
      if (play_midpoint_own_half(p)) return false;
      if (gap(angle_to_point(p->x, p->z, c, d), g_ball.m.direction) > 16) return false;
    }
  }
  // The opposing active player's meeting point against ours.
  // No opposing active player (id 255) means none here, not slot 1.
  if (!is_player_id(g_active_player_pair[(p->side & 1) ^ 1].active)) return false;
  MatchPlayer* q = opposing_active_player(p);
  if (!q) return false;
  search_player_ball_view(q, p);
  std::uint32_t f = dist_sq_int(g_ball.m.x, g_ball.m.z, c, d);
  if (owner) f += kOwnedBallShiftSq;
  const std::uint16_t g = angle_to_point(p->x, p->z, c, d);
  const std::uint16_t to_q = p->bearings[player_slot(q->id)];
  // The opponent stands roughly in the way to the meeting point, so the run is given up.
  if (gap(g, to_q) <= 32) {
    restore();
    return false;
  }
  // g_ball.sim now holds the opponent's meeting point. With ours 300 from the ball and his 400,
  // 90000 beats 160000 and we are first; with an owned ball f becomes 1138576 and we are not.
  const bool first = f < dist_sq_int(g_ball.m.x, g_ball.m.z, g_ball.sim.x, g_ball.sim.z);
  // The second way in: both are running fast side by side in much the same direction, and he is
  // less than 64 farther from the ball than the opponent.
  const bool alongside = p->speed > pace_cap(p, 5888) && p->dist_sq[player_slot(q->id)] < kOpponentAlongsideSq &&
                         q->speed > pace_cap(p, 6400) / 2 && p->ball_dist < q->ball_dist + 64 &&
                         gap(p->move_angle, q->move_angle) <= 48 && gap(g, to_q) <= 80;
  restore();
  if (!first && !alongside) return false;
  // Going, unless the side's active player gets there first.
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  // Only the side's second player gives way, and only when the active player is nearer to the
  // meeting point than f, which still includes the owned-ball shift.
  if (pair.second == p->id && pair.active != p->id) {
    if (const MatchPlayer* lead = player_if_any(pair.active); lead && dist_sq_int(lead->x, lead->z, c, d) < f)
      return false;
  }
  // A hunt already under way gets 2 more frames of budget and is not entered afresh. A new one
  // starts when the ball is owned or the opponent is at least as near; otherwise he runs for the
  // saved point.
  if (p->action_state == kActBallHunt) {
    add_hunt_frames(p, 2);
  } else if (owner || p->ball_dist_sq >= q->ball_dist_sq) {
    ::enter_state(p, kActBallHunt, kSubEntry);
  } else {
    ::enter_state(p, kRunToBallState, kSubEntry);
    set_target_clamped(p, c, d);
    p->work_byte_d = kNoEntrySubState;  // entry_sub_state
  }
  return true;
}
