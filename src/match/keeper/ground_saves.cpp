#include "match/keeper/ground_saves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/contest/ball_claim.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_body_contact.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/keeper/near_ball_save.h"
#include "match/keeper/shot_stopping.h"
#include "match/keeper/spring_smother.h"
#include "match/motion/bone_query.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

namespace {

using namespace action_local;
namespace kf = keeper_fields;
using GroundStep = KeeperGroundStep;
using MeetStep = KeeperMeetStep;

constexpr std::uint16_t kBallStateShot = 4;
constexpr std::uint16_t kRise = 678, kTurnToBall = 679, kKickAway = 680, kKickAwayB = 681, kCrouch = 926;
constexpr std::uint16_t kRestartWalk = 447;
constexpr std::uint16_t kPunchA = 614, kPunchB = 615, kPunchC = 616;
constexpr std::uint16_t kBlockA = 944, kBlockB = 945, kBlockC = 946, kBlockD = 947;
constexpr std::uint16_t kPickUp = 353, kLowPickUp = 941, kSlideBlock = 979, kSlideBlockSide = 980;
// The gather that eases his pace by hand instead of by its motion's rule,
// up to this frame, then by 0x200 a frame.
constexpr std::uint16_t kGatherSlowing = 950;
constexpr int kGatherSlowingFrames = 26;
// The motions of state 135 whose lift brings the hands to the ball's height.
constexpr std::initializer_list<std::uint16_t> kLiftedMeets = {346, 347, 349, 350, 614, 615, 616,
                                                                944, 946, 947, 955, 958, 962};
constexpr std::uint8_t kSaveKindHeld = 1;
// The frame of the pick-up's contact point the run is aimed at.
constexpr int kPickUpFrame = 12;
// The longest the recovery of state 135 waits for its motion to end.
constexpr std::int32_t kMeetRecoveryFrames = 120;

bool holds_ball(const MatchPlayer* k) { return g_ball_play.ball_controller == k->id; }
float fsince() { return ball_free_frames(); }
std::int32_t sm(std::uint8_t mirror) { return mirror ? -1 : 1; }
std::uint8_t mirror_of(MatchPlayer* k) { return mp_of(k) ? mp_of(k)->mirror : 0; }
bool is_punch(std::uint16_t m) { return m == kPunchA || m == kPunchB || m == kPunchC; }
float meeting_frame(std::uint16_t m) {
  const std::int32_t key = key_frame_of(m);
  return static_cast<float>(key > 0 ? key : kPickUpFrame);
}
// The ball's point n frames ahead, and his bearing to it.
std::uint16_t bearing_to_ball_at(const MatchPlayer* k, std::int32_t n) {
  return angle_to_point(k->x, k->z, pred_x(n), pred_z(n));
}

// ---- State 158 ----

// The motion for a ball on the ground: the kick away where he may not use
// his hands, the crouch while a shot is on its way, the turn to a ball to
// his side, else the rise into it.
void ground_choice(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  const bool entry = k->sub_state == static_cast<std::uint16_t>(GroundStep::kChoose);
  if (!keeper_may_handle_ball(k)) {
    if (match_random_below(3) == 0) {
      set_motion(mp, kKickAway, 0);
      k->sub_state = static_cast<std::uint16_t>(GroundStep::kKickAwayB);
    } else {
      set_motion(mp, kKickAwayB, 0);
      k->sub_state = static_cast<std::uint16_t>(GroundStep::kKickAway);
    }
    return;
  }
  const std::uint16_t u = bearing_to_ball_at(k, fr(38));
  const std::uint32_t d = angle_distance(k->facing, u);
  if (entry) k->wanted_angle = u;
  if (entry && g_ball.state == kBallStateShot) {
    set_motion(mp, kCrouch, 0);
    const std::int32_t fps = g_sim_rate.sim_fps;
    k->wait_timer = static_cast<std::uint8_t>(std::clamp(2 * fps + match_random_below(fps), 0, 255));
    k->sub_state = static_cast<std::uint16_t>(GroundStep::kCrouch);
    return;
  }
  if (d >= 0x2000) {
    mp->mirror = u16(u - k->facing) > 0x8000u ? 1 : 0;
    set_motion(mp, kTurnToBall, 0);
    k->turn_step = u16(d / static_cast<std::uint32_t>(std::max(1, motion_length(kTurnToBall) - 2)));
    k->sub_state = static_cast<std::uint16_t>(GroundStep::kTurn);
    return;
  }
  if (mp->motion_id != kRise) {
    set_motion(mp, kRise, 0);
    reblend(k, 4);
  }
  k->sub_state = static_cast<std::uint16_t>(GroundStep::kRise);
}

// ---- States 135 and 159 ----

// The punch of state 135: the ball struck on along his facing turned away
// from the mirror side.
void punch_clear(MatchPlayer* k, std::uint16_t motion) {
  const std::int32_t s = sm(mirror_of(k));
  const std::uint16_t dir = u16(k->facing - s * 0x1400 + match_random_spread(0x800));
  const std::int32_t power = ball_speed() / 8 + (motion == kPunchC ? 0x2400 : 0x3000);
  const std::int32_t loft = 48 + match_random_below(8);
  kick_ball(k, dir, power, loft);
  keeper_settle_deflection(k);
  g_ball.m.spin = static_cast<float>(256 - match_random_below(1024));
}

// The body block of state 135: the ball knocked down in front of him, out
// to the mirror side for 946 and 947, kept off his goal.
void body_block(MatchPlayer* k, std::uint16_t motion) {
  const std::int32_t s = sm(mirror_of(k));
  std::uint16_t dir = k->facing;
  std::int32_t power = 0;
  if (motion == kBlockC || motion == kBlockD) {
    dir = u16(k->facing + s * 0x2000);
    power = std::min(0xc00 + match_random_below(std::max(1, ball_speed() / 8)), 0x1000);
  } else {
    power = 0xc00 + match_random_below(0x200);
  }
  dir = u16(turn_angle_toward(guard_angle(k), u16(dir + match_random_spread(0x800)), 0x3800));
  const std::int32_t loft = match_random_below(6) - 26;
  kick_ball(k, dir, power, loft);
  keeper_settle_deflection(k, kSaveKindHeld);
  k->speed = k->speed * 8 / 10;
  g_ball.m.spin = static_cast<float>(-0x1000 - match_random_below(0x800));
}

void meet_start(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  const std::int32_t n = fr(12);
  const auto motion = static_cast<std::uint16_t>(kf::keeper_motion(k));
  k->facing = k->wanted_angle;
  make_way_for_keeper(k, active_player_of_side(k->side & 1), 0);
  set_motion(mp, motion, kf::start_frame(k));
  reblend(k, 8);
  k->y = 0.0f;
  k->vy = 0.0f;
  if (is(motion, kLiftedMeets)) {
    const KeeperContactPoint cp = keeper_contact_point(k, motion, kPickUpFrame, k->facing, mp->mirror);
    const float by = pred_y(n), h = cp.y;
    float v = 0.0f;
    if (by <= h) v = (by - h) / static_cast<float>(n);
    else if (by > h + 32.0f) v = (by - 32.0f - h) / static_cast<float>(n);
    // Up to two units a frame upward; down one (two for 350, 615, 616).
    const float down = motion == 350 || motion == kPunchB || motion == kPunchC ? 2.0f : 1.0f;
    k->vy = std::clamp(v, -2.0f * 16.0f, down * 16.0f);
  }
  kf::keeper_step_counter(k) = 0;
  k->sub_state = static_cast<std::uint16_t>(MeetStep::kReach);
}

void meet_reach(MatchPlayer* k) {
  const std::uint16_t motion = motion_of(k);
  make_way_for_keeper(k, active_player_of_side(k->side & 1), 0);
  turn_facing_to_wanted(k, k->turn_step);
  k->y = std::min(0.0f, k->y + k->vy);
  // Touched again before his hands got there: he goes after it.
  if (!is_punch(motion) && !someone_in_possession() && fsince() <= static_cast<float>(st(4))) {
    start_ball_chase(k);
    return;
  }
  if (motion_frame_of(k) < meeting_frame(motion)) return;
  if (!holds_ball(k) && keeper_ball_contact_test(k, motion == kPunchA ? 96 : 160)) {
    if (is_punch(motion)) punch_clear(k, motion);
    else if (motion >= kBlockA && motion <= kBlockD) body_block(k, motion);
    else keeper_catch_or_fumble(k, -16, 24);
  }
  if (!holds_ball(k)) k->collision_class = 3;
  set_landing_speed(k);
  k->sub_state = static_cast<std::uint16_t>(MeetStep::kMeet);
}

void meet_after(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  const std::uint16_t motion = motion_of(k);
  k->y = std::min(0.0f, k->y - k->vy);
  // Past the body block's release frame he looks at the ball again.
  if ((motion == kBlockA || motion == kBlockB) && !holds_ball(k) &&
      motion_frame_of(k) > static_cast<float>(2 * record_break_frame_half(motion_record(motion))) &&
      keeper_near_ball_save_test(k))
    return;
  if (!holds_ball(k) && motion != kBlockB && !is_punch(motion) && start_ball_chase_when_free(k)) return;
  // The motion runs on and sets his pace: a gather slows him to a stop
  // where he took the ball rather than carrying him on at his run's speed.
  if (motion == kGatherSlowing) {
    if (motion_frame_of(k) < static_cast<float>(kGatherSlowingFrames)) k->speed = k->speed * 92 / 100;
    else reduce_player_speed(k, 0x200);
  } else {
    player_motion_step(k);
  }
  // A motion that stops short of its end (a held frame) ends the save after
  // a bound all the same.
  std::uint8_t& frames = kf::keeper_step_counter(k);
  if (frames < 255) ++frames;
  if (!motion_done(k) && frames < std::min(255, fr(kMeetRecoveryFrames))) return;
  k->y = 0.0f;
  if (holds_ball(k)) {
    if (mp) play_next_motion(mp);
    enter_state(k, kActKeeperHolding, kSubEntry);
    return;
  }
  start_walk_to_point(k);
}

void pick_up_start(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  const std::int32_t n = fr(12);
  const auto motion = static_cast<std::uint16_t>(kf::keeper_motion(k));
  const std::uint16_t to_ball = bearing_to_ball_at(k, n);
  std::uint8_t mirror = 0;
  if (motion == kSlideBlock || motion == kSlideBlockSide) {
    if (gap(to_ball, ball_dir()) >= 64) {
      keeper_recover_step(k);
      return;
    }
    mirror = closer_contact_variant(k, motion, kPickUpFrame, k->facing, n);
  } else {
    mirror = u16(k->wanted_angle - kf::keeper_look_angle(k)) <= 0x8000u ? 1 : 0;
  }
  const KeeperContactPoint cp = keeper_contact_point(k, motion, kPickUpFrame, k->facing, mirror);
  const float e = std::hypot(pred_x(n) - cp.x, pred_z(n) - cp.z);
  if (motion == kLowPickUp && gap(k->wanted_angle, to_ball) >= 96 && e > 4096.0f) {
    enter_state(k, kActKeeperPosition, kSubEntry);
    return;
  }
  mp->mirror = mirror;
  set_motion(mp, motion, 0);
  mp->mirror = mirror;
  // The key frame falls on the frame the ball arrives.
  set_motion_at_frame(mp, motion, std::max(0.0f, static_cast<float>(kPickUpFrame) - static_cast<float>(n) * mp->rate));
  reblend(k, 4);
  k->vy = std::clamp((pred_y(n) - cp.y) / static_cast<float>(fr(7)), -1088.0f / 16.0f, 0.0f);
  k->speed = static_cast<std::int32_t>(e * sim_rate_factor() / static_cast<float>(n));
  k->move_speed = k->speed;
  k->move_angle = angle_to_point(cp.x, cp.z, pred_x(n), pred_z(n));
  k->y = 0.0f;
  k->collision_class = 0;
  k->turn_step = static_cast<std::uint16_t>(std::max(0, turn_steps_to_angle(k, k->wanted_angle, n)));
  k->sub_state = static_cast<std::uint16_t>(MeetStep::kReach);
}

// The sliding block sends the ball back the way it came from his goal
// mouth, else on past him wide; the side block out to his side.
void slide_block(MatchPlayer* k, std::uint16_t motion) {
  std::uint16_t dir = 0;
  std::int32_t power = 0;
  if (g_ball.m.y > -624.0f && std::fabs(k->x) > 13177.0f) {
    dir = u16(ball_dir() + 0x8000 + match_random_spread(0x3400));
    power = match_random_below(0x800) - 0x200;
  } else {
    dir = u16(ball_dir() + match_random_spread(0x2800));
    power = 0x300 + match_random_below(0x1000);
    if (ball_speed() > 0x5800) power += (2 * ball_speed() - 0xb000) / 3;
  }
  const std::int32_t loft = match_random_below(16);
  if (motion == kSlideBlockSide) dir = u16(k->facing + (mirror_of(k) ? 0x4000 : -0x4000) + match_random_spread(0x1800));
  parry_ball(k, dir, loft + 44, std::max(0, power), 18);
  keeper_settle_deflection(k);
}

void pick_up_step(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  const std::uint16_t motion = motion_of(k);
  switch (static_cast<MeetStep>(k->sub_state)) {
    case MeetStep::kStart:
      pick_up_start(k);
      return;
    case MeetStep::kReach:
      turn_facing_to_wanted(k, k->turn_step);
      if (motion_frame_of(k) >= 5.0f) k->sub_state = static_cast<std::uint16_t>(MeetStep::kMeet);
      break;
    case MeetStep::kMeet:
      turn_facing_to_wanted(k, k->turn_step);
      k->y = std::min(0.0f, k->y + k->vy);
      if (motion_frame_of(k) >= meeting_frame(motion)) {
        if (!holds_ball(k) && keeper_ball_contact_test(k, 96)) {
          if (motion == kSlideBlock || motion == kSlideBlockSide) slide_block(k, motion);
          else keeper_catch_or_fumble(k, 16, 32);
        }
        k->collision_class = 3;
        set_landing_speed(k);
        k->sub_state = static_cast<std::uint16_t>(MeetStep::kDown);
      }
      break;
    case MeetStep::kDown: {
      if (!is(motion, {kLowPickUp, kPickUp, 354, kSlideBlockSide})) k->speed = k->speed * 98 / 100;
      k->y = std::min(0.0f, k->y - k->vy);
      const MotionRecord* rec = motion_record(motion);
      if (motion_frame_of(k) >= static_cast<float>(2 * record_window_start_half(rec)) || motion_done(k)) {
        k->y = 0.0f;
        k->sub_state = static_cast<std::uint16_t>(MeetStep::kUp);
      }
      break;
    }
    case MeetStep::kUp:
    default:
      k->y = 0.0f;
      if (motion_done(k)) {
        if (holds_ball(k)) {
          if (mp) play_next_motion_blended(mp);
          enter_state(k, kActKeeperHolding, kSubEntry);
        } else {
          start_walk_to_point(k);
        }
        return;
      }
      break;
  }
  if (holds_ball(k)) return;
  // The body meets the ball: back the way it came, off his run.
  const std::uint16_t dir = u16(ball_dir() + 0x8000 + match_random_spread(0x1000));
  const std::int32_t g = static_cast<std::int32_t>(gap(dir, k->move_angle));
  const std::int32_t power = (128 - g / 4) * k->speed / 192;
  if (ball_contact_check(k, kContactNoHands, dir, std::max(0, power), keeper_parry_lift(), kContactPlay, 0))
    keeper_settle_deflection(k);
}

}  // namespace

void keeper_state_135_update(MatchPlayer* k) {
  if (!ball_in_play()) kf::hurried(k) = 1;
  switch (static_cast<MeetStep>(k->sub_state)) {
    case MeetStep::kStart:
      meet_start(k);
      break;
    case MeetStep::kReach:
      meet_reach(k);
      break;
    default:
      meet_after(k);
      break;
  }
  // A punch carries the keeper into whoever stands at his fist.
  if (k->action_state == kActKeeperMeet && is_punch(motion_of(k))) {
    g_bone_world_position = figure_bone_position(*k, 18);
    check_body_contacts(k);
  }
  if (k->action_state != kActKeeperMeet) return;
  const bool recent = ball_in_play() && fsince() <= static_cast<float>(st(20));
  if (recent || (k->sub_state > static_cast<std::uint16_t>(MeetStep::kReach) && !holds_ball(k))) k->collision_class = 3;
  else k->collision_class = 0;
}

void keeper_state_158_update(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) {
    start_walk_to_point(k);
    return;
  }
  switch (static_cast<GroundStep>(k->sub_state)) {
    case GroundStep::kChoose:
      ground_choice(k);
      break;
    case GroundStep::kRise:
      if (motion_done(k)) {
        start_walk_to_point(k);
        return;
      }
      if (keeper_spring_at_ball(k, k->facing, 4, 4)) return;
      if (ball_in_play() && motion_frame_of(k) >= 18.0f && start_ball_chase(k)) return;
      break;
    case GroundStep::kCrouch:
      k->speed = k->speed * 90 / 100;
      if (ball_in_play() && g_ball.state == kBallStateShot && k->wait_timer != 0) break;
      ground_choice(k);
      break;
    case GroundStep::kTurn:
      turn_facing_to_wanted(k, k->turn_step);
      if (motion_done(k)) {
        start_walk_to_point(k);
        return;
      }
      if (motion_frame_of(k) >= 14.0f && start_ball_chase(k)) return;
      if (keeper_spring_at_ball(k, k->facing, 8, 4)) return;
      break;
    case GroundStep::kKickAway:
      if (motion_done(k)) {
        set_motion(mp, kRestartWalk, 0);
        start_walk_to_point(k);
        return;
      }
      break;
    case GroundStep::kKickAwayB:
    default:
      if (motion_done(k)) {
        start_walk_to_point(k);
        return;
      }
      break;
  }
  if ((newest_toucher() != k->id || ball_speed() > 0x300) &&
      ball_contact_check(k, kContactWholeBody, rebound_direction(k), 0, 0, kContactPlay, 0))
    keeper_body_contact(k);
}

void keeper_state_159_update(MatchPlayer* k) { pick_up_step(k); }
