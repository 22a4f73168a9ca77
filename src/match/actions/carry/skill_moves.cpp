// Action state 64: a skill move of the player on the ball. The move kind is
// chosen before the state starts (by the stick gestures through
// start_skill_move, or by the trap buttons of the first-time states, which
// ask for the trap and turn). The state then runs:
//   sub-state 0   run at the ball until the move's motion can meet it, and
//                 start it (leaving for the ease-off state 24 when the ball
//                 is not his to play);
//   sub-state 1   the repeated knock-on touches (kinds 0 and 2);
//   2, 3          the turn (kind 1, motions 98 and 99), kicked on at the key
//                 frame, with a stumble when he is tired or was knocked;
//   4             the lifted turn (kind 3, motion 89);
//   5             the pass off a lifted ball (kind 4, motion 712);
//   6             the stop and push (kind 5, motion 304);
//   7             the held push (motion 568);
//   8             the carried turn (kind 6, motion 461).
// A finished move hands the player back to running with the ball, to his
// queued state, or into a fall, a ball-meeting state or the dodge state 18.
//
// Not here yet: the presentation-only turn of the ball's model while it is
// carried, the ball's hold kind, the dribbling touch of motion 100 and the
// clearing of the pending request at a knock-on start have no home in the
// match yet. The stumble of the turns waits for a knock only:
// the stamina reserve is not kept yet.
#include "match/core/match_shorthands.h"
#include "match/actions/carry/skill_moves.h"

#include "match/actions/carry/carry_states.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/carry/carry_fields.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/kick/first_time_local.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/carry/running_touches.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/off_ball/walking.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/rule_event.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using namespace first_time_local;
using meeting_fields::ball_contact_mode;
using meeting_fields::cruise_speed;
using meeting_fields::move_kind;
using meeting_fields::move_side;
using meeting_fields::play_angle;
using meeting_fields::power_gauge;

namespace {

constexpr std::uint32_t kButton100 = 0x100;
constexpr std::uint32_t kButton200 = 0x200;
constexpr std::uint32_t kButton400 = 0x400;
using match_shorthands::kDashCommand;
// Holds two bits, 0x200 and 0x800. The test in approach_and_start masks with it and compares with
// the whole value, so one button alone does not cancel the move.
constexpr std::uint32_t kBothButtons = 0xa00;
// The value of return_state when no state is queued. Exits that resume running test it first,
// because a queued state takes precedence over a new run.
constexpr std::uint16_t kNoReturn = 255;
constexpr std::int32_t kStaminaCost = -400;
// Both ranges are squared, to be compared with squared distances without a root: 0x24000 is 384
// squared and 0x4000 is 128 squared.
constexpr std::uint32_t kChallengeRangeSq = 0x24000;
constexpr std::uint32_t kShotRangeSq = 0x4000;

using carry_fields::command_hold_timer;
using carry_fields::gesture_flags;
using carry_fields::move_frames;
using carry_fields::touch_count;
int foot(const MatchPlayer* p) { return action_local::preferred_foot(p); }
std::uint32_t skill_field(const MatchPlayer* p) { return (squad_word(p, 116) >> 21) & 3; }
std::int32_t run_cap(const MatchPlayer* p) { return pace_limit(p, 4352); }
// Without a motion player this and at_key answer false, so frame-bound steps such as contacts and
// kicks are skipped rather than run early.
bool passes(const MatchPlayer* p, int frame) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && motion_at_frame(mp, frame);
}
bool at_key(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && motion_at_key_frame(mp);
}
void set_mirror(MatchPlayer* p, int m) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(m);
}
void set_rate(MatchPlayer* p, int k) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->rate = frames_to_key_frame(p, k);
}
// turned by m: plus m unmirrored, minus m mirrored.
std::uint16_t turned_by(const MatchPlayer* p, std::uint16_t a, std::int32_t m) { return a16(a + mirror_sign(p) * m); }

// Does nothing unless he is the controller, so a call from a player without the ball cannot
// disturb another's hold. For the controller it clears the hold and puts the ball back in flight
// together; the two fields must agree.
void release_ball(MatchPlayer* p) {
  if (!is_ball_controller(p)) return;
  g_ball_play.ball_controller = 0;
  g_ball.m.flight_state = kBallInFlight;
}

// Lower ability values widen the random part added to the base. For the first draw a value of 99
// gives a bound of (0 / 10 + 4) * 128 = 512, and 40 gives (59 / 10 + 4) * 128 = 1152. The sum then
// goes through adjust_kick_power for the chosen direction.
std::int32_t ability_kick_power(MatchPlayer* p, std::int32_t base, std::uint16_t dir) {
  std::int32_t power = match_random_below(((99 - pct(p, 108, 0, 40)) / 10 + 4) * 128);
  power += match_random_below((99 - pct(p, 92, 14, 40)) * 18);
  power += match_random_below(p->speed_cap * 256);
  power += cruise_speed(p) + base;
  return adjust_kick_power(p, dir, power);
}

// Must follow the kick, as it does in both turns: it overwrites the ball's flight state, height
// and spin. Spin grows more negative with ability; a base of -2048 and a value of 60 give -2048 -
// 420 = -2468.
void lifted_ball_finish(MatchPlayer* p, std::int32_t spin_base) {
  set_ball_contact_part(p);
  g_ball.m.flight_state = kBallPlaced;
  g_ball.m.y = pred_y(0);
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(4));
  g_ball.m.spin = spin_base - 7 * pct(p, 92, 14, 40);
  g_loose_ball.frames_since_touch = 0.0f;
}

// Ownership is written after the kick, so the kicker ends up as owner whatever the kick did to
// that field. A touch that is meant to run loose must clear ball_owner after this call, or use
// kick_ball directly.
void kick_and_own(MatchPlayer* p, std::uint16_t dir, std::int32_t power, std::int32_t loft) {
  kick_ball(p, dir, power, loft);
  g_ball_play.ball_owner = p->id;
  post_carry_event(p);
}

// The stamina charge here comes on top of the one player_state_64_update makes each frame. The
// knock-on and pass steps do not call this and are charged once.
void frame_work(MatchPlayer* p) {
  charge_power_gauge(p);
  change_player_stamina(p, kStaminaCost);
  player_motion_update(p);
}

// A ball action gets the first chance on each frame, even on the motion's last one. Only when none
// starts and the motion is over does the player resume, with move_side cleared for the next move.
void common_end(MatchPlayer* p) {
  if (start_ball_action(p, 3) == 0 && motion_done(p)) {
    move_side(p) = 0;
    resume_after_move(p);
  }
}

void back_to_run(MatchPlayer* p, std::uint16_t sub) {
  if (p->return_state != kNoReturn) enter_return_state(p);
  else enter_state(p, kActRunWithBall, sub);
}

bool meet(MatchPlayer* p, std::uint16_t m, int mirror, int n, int k, std::uint16_t t, std::int32_t cap, float r) {
  return try_meet_ball_at_frame(p, m, mirror, n, k, t, cap, r, 0);
}

// Starts m at frame n toward t with the contact at k, and moves on to sub.
void start_move(MatchPlayer* p, std::uint16_t m, int mirror, int n, int k, std::uint16_t t, std::uint16_t sub) {
  set_mirror(p, mirror);
  start_motion(p, m, n);
  set_rate(p, k);
  aim_motion_at_ball_point(p, t, 0, k, 0);
  p->wanted_angle = t;
  p->sub_state = sub;
  // The turn is spread over the k frames up to the contact, so he should face t when he meets the
  // ball.
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, t, k));
}

// Sub-state 0 step 8, by move kind. The limit L is the speed cap.
void start_by_kind(MatchPlayer* p, std::int32_t L) {
  // Each kind tries its possible starts in order and takes the first that the meeting test
  // accepts. If none fits, sub_state stays at entry and approach_and_start tries again on the next
  // frame with fresh positions.
  const float rate = player_motion_rate(p);
  switch (move_kind(p)) {
    case kMoveTurn: {
      // A turn is entered with move_frames at 0; raising it to 4 makes the inclusive loop below
      // try start frames 0 to 4.
      if (move_frames(p) < 4) move_frames(p) = 4;
      for (int i = 0; i <= move_frames(p); ++i) {
        const std::uint16_t a = bearing_to_pred(p, st(10));
        int v = move_side(p);
        std::uint16_t m = 99;
        std::uint16_t t = p->facing;
        // Motion 98 needs both the asked side and the ball's side to match the preferred foot, and
        // aims at a turned angle. Otherwise motion 99 is played with the side flipped and the aim
        // straight ahead. Neither the bearing nor the side depends on i, so every pass makes the
        // same choice.
        if (v == foot(p) && side(a, p->facing) == v) {
          m = 98;
          const std::int32_t turn = motion_turn_rate(98, 45);
          t = a16(p->facing + (v == 1 ? -turn : turn));
        } else {
          v = 1 - v;
        }
        const int f = motion_frames_to_cover(m, static_cast<float>(i), rate);
        if (meet(p, m, v, i, f, t, L, rate)) {
          start_move(p, m, v, i, f, t, m == 98 ? 2 : 3);
          return;
        }
      }
      return;
    }
    case kMoveLiftedTurn: {
      // This move may reach the ball at up to 2048 above the usual limit, but not above his top
      // speed: a limit of 5000 with a top speed of 6500 gives 6500, not 7048.
      const std::int32_t B = L + 2048 < p->top_speed ? L + 2048 : p->top_speed;
      const int o = static_cast<int>(g_stick_gestures.gesture_turn_side & 1);
      // n is the frames left until contact and s the motion's start frame. They always add up to
      // 10 (6 + 4 down to 10 + 0), the frame at which lifted_turn looks for the contact. Change
      // one only with the other.
      for (int n = 6, s = 4; n <= 10; ++n, --s) {
        const int f = fr(n);
        const std::uint16_t t = a16(o == 1 ? p->facing - 11284 : p->facing + 11284);
        if (meet(p, 89, o, s, f, t, B, g_motion_table.base_rate)) {
          start_move(p, 89, o, s, f, t, 4);
          // The ball's exit lies on the other side of facing from the body's aim. With a full turn
          // of 65536, side 1 aims 11284 (about 62 degrees) below facing and plays 5120 (about 28
          // degrees) above it.
          play_angle(p) = a16(o == 0 ? p->facing - 5120 : p->facing + 5120);
          return;
        }
      }
      return;
    }
    case kMovePass:
      // try_start_pass_move sets up the motion but leaves the sub-state to its caller, so it has
      // to be set here on success.
      if (try_start_pass_move(p)) p->sub_state = sub_code(SkillMoveStep::kPassOffLift);
      return;
    case kMoveStopPush: {
      const int f = frames_to_motion_key_frame(304, rate);
      for (int i = 0; i <= 4; ++i) {
        if (meet(p, 304, foot(p), i, f, p->facing, L, rate)) {
          start_move(p, 304, foot(p), i, f, p->facing, 6);
          return;
        }
      }
      return;
    }
    case kMoveCarriedTurn:
      for (int i = 0; i <= 4; ++i) {
        const std::uint16_t t = turned_by(p, p->facing, motion_angle_rate(461, 8, 45));
        const int f = motion_frames_to_cover(461, static_cast<float>(i), rate);
        if (meet(p, 461, foot(p), i, f, t, L, rate)) {
          // The exit angle, 45 degrees off his facing, is fixed before the move starts.
          // carried_turn turns him to it and plays the ball along it at frame 16.
          play_angle(p) = a16(foot(p) == 0 ? p->facing + 0x2000 : p->facing - 0x2000);
          start_move(p, 461, foot(p), i, f, t, 8);
          return;
        }
      }
      return;
    default: {
      if (choose_on_ball_action(p)) return;
      const bool kind0 = move_kind(p) == kMoveKnockOn;
      std::uint16_t m = kind0 ? 101 : 100;
      int f = frames_to_motion_key_frame(m, rate);
      const Point cp = contact_point(p, m, 0, p->move_angle, foot(p));
      const std::int32_t d = tdist(cp.x, cp.z, pred_x(f), pred_z(f));
      // Estimates the speed needed to bring the foot to the ball by the key frame. Below the
      // running cap the other motion of the pair is used (567 for 101, 102 for 100) and f is read
      // again, since the key frame belongs to the motion. The + 1 keeps the divisor above zero
      // when f is 0.
      if (static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor()) / (f + 1) < run_cap(p)) {
        m = kind0 ? 567 : 102;
        f = frames_to_motion_key_frame(m, rate);
      }
      // The order of the clamps matters, as the last one wins. With speed 5000, a limit and top
      // speed of 5400 and a running cap of 4352, S starts at 5256 and is cut to 95 percent of top
      // speed, 5130.
      std::int32_t S = L < p->speed + 256 ? L : p->speed + 256;
      if (S < run_cap(p)) S = run_cap(p);
      if (S > p->top_speed * 95 / 100) S = p->top_speed * 95 / 100;
      if (meet(p, m, foot(p), 0, f, p->facing, S, rate)) {
        set_mirror(p, foot(p));
        start_motion(p, m, 0);
        set_rate(p, f);
        reblend(p, 4);
        p->wanted_angle = p->facing;
        aim_motion_at_ball_point(p, p->facing, 0, f, 0);
        p->speed += 256;
        touch_count(p) = 0;
        ball_contact_mode(p) = 0;
        // knock_on_touches accepts the dash shot only once this timer is zero, which keeps a shot
        // from cutting off the first touch.
        p->wait_timer = static_cast<std::uint8_t>(st(24));
        p->sub_state = sub_code(SkillMoveStep::kKnockOnTouches);
      }
      // Applies whether or not the meeting above succeeded: a ball faster than 2048 gets the short
      // lock even if the motion has not started.
      if (g_ball.m.speed > 2048) g_ball.retouch_lock = 1;
      return;
    }
  }
}

void approach_and_start(MatchPlayer* p) {
  ball_contact_mode(p) = 4;
  if (chase_ball_step(p, 1)) return;
  // A slow player may need a turning touch before the move. Queuing this state as the return
  // brings him back to the skill move afterwards, with move_kind still holding the choice.
  if (p->speed < 2048 && try_start_turn_touch(p)) {
    p->return_state = kActSkillMove;
    return;
  }
  // A six-bit value, 0 to 63, that shifts the height limit used below. The integer division gives
  // -38 for 0 and -55 for 63.
  const std::int32_t A = static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3f);
  if (g_ball.m.speed > pace_limit(p, 6400) && gap(p->ball_angle, g_ball.m.direction) <= 16 &&
      static_cast<float>(-48 * (A + 148) / 183) < pred_y(0))
    ball_contact_mode(p) = 0;
  if ((p->command_bits & kBothButtons) == kBothButtons) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  // The ball counts as another's only while his touch is fresh, at most st(2) free frames old.
  // After that a loose ball may be played, unless somebody has possession.
  const bool not_his = newest_toucher() != p->id && ball_free_frames() <= static_cast<float>(st(2));
  if (!ball_in_play() || keeper_possession() || not_his ||
      (someone_in_possession() && !is_ball_owner(p))) {
    ball_contact_mode(p) = 0;
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  // The meeting speed allows 1024 of acceleration up to top speed, but never less than the running
  // cap. At speed 3000 with a cap of 4352 the sum is 4024, so 4352 is used.
  std::int32_t L = p->speed + 1024 < p->top_speed ? p->speed + 1024 : p->top_speed;
  if (L < run_cap(p)) L = run_cap(p);
  if ((move_kind(p) == kMoveKnockOn || move_kind(p) == kMoveKnockBack) && skill_field(p) == 2 &&
      (static_cast<std::uint32_t>(p->new_press_bits) & (kButton200 | kButton400)))
    move_kind(p) = kMoveCarriedTurn;
  start_by_kind(p, L);
  // Play was live when tested above, so a failure here comes from the start attempt itself, for
  // instance an action chosen on the ball.
  if (!ball_in_play()) enter_state(p, kActEaseOff, kSubEntry);
}

// Sub-state 1: the repeated knock-on touches.
void knock_on_touches(MatchPlayer* p) {
  charge_power_gauge(p);
  if ((move_kind(p) == kMoveKnockOn || move_kind(p) == kMoveKnockBack) && skill_field(p) >= 1 &&
      (static_cast<std::uint32_t>(p->new_press_bits) & (kButton200 | kButton400))) {
    // Going back to the entry step makes the carried turn find its own meeting with the ball
    // instead of cutting into the running knock-on. Here a skill value of 1 is enough, while
    // approach_and_start asks for exactly 2.
    move_kind(p) = kMoveCarriedTurn;
    p->sub_state = kSubEntry;
    p->held_command_bits = p->command_bits & ~kButton200;
    command_hold_timer(p) = static_cast<std::uint8_t>(st(4));
    return;
  }
  const std::uint16_t side_dir = a16(mirror_of(p) == 0 ? p->facing + 0x4000 : p->facing - 0x4000);
  const std::uint32_t g = gap(pad_direction(p), side_dir);
  if (p->ball_dist <= 32) kick_ball_ahead(p);
  bool go_on = true;
  // The decision to go on falls once per play of the motion, at frame 20. A stick held within 48
  // of the sideways direction, with no state queued, lets the motion run on; on other frames go_on
  // stays true.
  if (passes(p, 20)) {
    ++touch_count(p);
    go_on = g <= 48 && p->return_state == kNoReturn;
  }
  if (!go_on) {
    // The last condition matters only for g from 49 to 79, since smaller values went on above.
    // With g at 60 the second touch still leads to another, while the third ends the run.
    const bool stop = p->return_state != kNoReturn || g_ball.m.speed < 4096 ||
                      (p->stick_magnitude >= 6 && gap(pad_direction(p), p->facing) >= 112) ||
                      (g < 80 && touch_count(p) >= 3);
    if (stop) {
      start_motion(p, 554, 12);
      reblend(p, 6);
      back_to_run(p, 18);
    } else if (move_kind(p) != kMoveKnockBack) {
      meeting_fields::flip_mirror(p);
      start_motion(p, motion_of(p), 0);
      reblend(p, 4);
      g_loose_ball.frames_since_touch = static_cast<float>(st(2));
      aim_motion_at_ball_point(p, p->facing, 0, fr(22), 0);
      p->speed = p->speed + 256 > run_cap(p) ? p->speed + 256 : run_cap(p);
    }
    return;
  }
  // 7. Running on.
  if (motion_frame_of(p) >= 22.0f) {
    p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(g_ball.m.direction, p->facing, 0x200));
    p->move_angle = p->facing;
  }
  if (meeting_fields::pad_held() && gap(p->facing, pad_direction(p)) <= 40 && choose_on_ball_action(p)) {
    move_side(p) = 6;
    return;
  }
  start_ball_action(p, 22);
  if (try_start_turn_touch(p)) return;
  // 8. A shot out of the run.
  if (p->return_state == kNoReturn && p->wait_timer == 0 && (p->command_bits & kDashCommand)) {
    // Only the kick depends on owning the ball within 128 units. Motion 807 and the change of
    // state below happen either way, so he can swing without a touch.
    if (is_ball_owner(p) && dist_sq_to_pred(p, 0) <= kShotRangeSq) {
      const std::int32_t loft = match_random_below(4) + 8;
      // With both ability values at 60, top speed 6000 and speed 5000, the first part is 10755 / 2
      // = 5377, scaled by 336 / 256 to 7057, plus 3328 makes 10385. The second value lowers the
      // power as it rises.
      const std::int32_t power =
          (pct(p, 92, 21, 40) * 3 + p->top_speed + p->speed - 425) / 2 * (366 - pct(p, 92, 14, 40) / 2) / 256 + 3328;
      kick_and_own(p, p->facing, power, loft);
      g_loose_ball.frames_since_touch = static_cast<float>(-st(4));
      g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
      g_ball.m.spin = -2048 - match_random_below(1024);
    }
    if (const MotionPlayer* mp = motion_player_of(*p); mp && motion_progress(mp) <= 5000)
      meeting_fields::flip_mirror(p);
    start_motion(p, 807, 6);
    reblend(p, 6);
    enter_state(p, kActMeetBall, sub_code(MeetBallStep::kGroundControl));
    return;
  }
  // 9.
  if (motion_frame_of(p) > 22.0f)
    approach_speed(p, cruise_speed(p), p->speed_cap - pct(p, 88, 21, 50) / 10 + 28);
  // Losing ownership ends the run at once, without waiting for the motion. A queued state is
  // entered directly; only a return to running needs the next motion blended in.
  if (!is_ball_owner(p) || motion_done(p)) {
    if (p->return_state != kNoReturn) {
      enter_return_state(p);
    } else {
      if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion_blended(mp);
      enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
    }
  }
}

// Sub-states 2 and 3: the turn.
void turn_move(MatchPlayer* p) {
  frame_work(p);
  const bool turn98 = p->sub_state == sub_code(SkillMoveStep::kTurn);
  if (at_key(p) && ball_contact_this_frame(p, 1)) {
    // The two turns send the ball to opposite sides. Unmirrored, motion 98 adds 6144 (about 34
    // degrees) and motion 99 takes off 8192 (45 degrees); mirroring swaps both signs.
    const std::uint16_t t = turned_by(p, p->wanted_angle, turn98 ? 6144 : -8192);
    const std::int32_t loft = turn98 ? match_random_below(2) + 4 : match_random_below(3) + 8;
    kick_and_own(p, t, ability_kick_power(p, turn98 ? 3072 : 512, t), loft);
    lifted_ball_finish(p, -2048);
    p->wanted_angle = t;
    set_turn_rate_for_motion(p, t);
  }
  // The ability roll is made only when a contact was marked. If it fails he gives up ownership
  // before the fall, so the ball is not left assigned to a player who cannot play it.
  if (passes(p, 17) && p->contact_mark != 0 &&
      !match_random_chance(meeting_fields::ability_pct_a(p))) {
    if (is_ball_owner(p)) g_ball_play.ball_owner = 0;
    start_motion(p, 923, 2);
    reblend(p, turn98 ? 4 : 8);
    p->move_speed = p->speed;
    enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kShoveBack));
    return;
  }
  if (!turn98 && motion_frame_of(p) > 22.0f &&
      carrier_speed_under_pressure(p, p->facing, pace_limit(p, 6400))) {
    back_to_run(p, 19);
    return;
  }
  common_end(p);
}

// Sub-state 4: the lifted turn.
void lifted_turn(MatchPlayer* p) {
  frame_work(p);
  if (passes(p, 10)) {
    p->wanted_angle = a16(mirror_of(p) == 0 ? p->facing + 0x5000 : p->facing - 0x5000);
    p->turn_step = static_cast<std::uint16_t>(static_cast<std::int32_t>(g_motion_table.base_rate * 1092.0f));
    // Without this contact the body still turns, but unless he controls the ball at frame 18
    // nothing is kicked there.
    if (ball_contact_this_frame(p, 1)) ball_caught(p);
  }
  if (passes(p, 18)) {
    if (is_ball_controller(p)) {
      const std::uint16_t pa = play_angle(p);
      if (carrying_skill_check(p)) {
        kick_and_own(p, pa, ability_kick_power(p, 1024, pa), match_random_below(3));
      } else {
        // The failed touch goes through kick_ball, so this code does not make him the owner. Half
        // the time the ball comes back roughly opposite the intended angle at 3072 to 4095;
        // otherwise it runs off roughly along it, far too hard, at 14336 to 16383.
        std::uint16_t dir;
        std::int32_t power;
        if (match_random_below(2) == 1) {
          dir = a16(pa - 0x8000 + match_random_spread(0x3000));
          power = 3072 + match_random_below(1024);
        } else {
          dir = a16(pa + match_random_spread(0x3000));
          power = 0x3800 + match_random_below(2048);
        }
        kick_ball(p, dir, power, match_random_below(3) + 2);
        post_rule_event_6();
      }
      lifted_ball_finish(p, -1536);
    }
    p->wanted_angle = play_angle(p);
    // The cast to a signed value is needed because turns the other way are stored wrapped. A step
    // of -1092 becomes -1146; taken as 64444 it would scale to 67666 and wrap to 2130, a turn to
    // the wrong side.
    p->turn_step = static_cast<std::uint16_t>(static_cast<std::int16_t>(p->turn_step) * 105 / 100);
  }
  common_end(p);
}

// The contact of the pass move holds in two frames running.
bool contact_twice(MatchPlayer* p) { return ball_contact_this_frame(p, 1) && ball_contact_this_frame(p, 1); }

// Sub-state 5: the pass off a lifted ball.
void pass_move(MatchPlayer* p) {
  player_motion_update(p);
  // Two contacts make up the move: the one at frame 16 takes the ball under control, and the one
  // at frame 19 plays the pass. Missing the second leaves the pass unplayed.
  if (passes(p, 16) && contact_twice(p)) {
    set_ball_contact_part(p);
    g_ball_play.ball_controller = p->id;
    ball_caught(p);
  }
  if (passes(p, 19) && contact_twice(p)) {
    move_kind(p) = kMovePassPlayed;
    execute_pass_to_receiver(p);
    g_loose_ball.frames_since_touch = static_cast<float>(-st(3));
  }
  set_head_look_mode(p, 1);
  const float f = motion_frame_of(p);
  if (f >= 20.0f && f <= 28.0f) {
    bool wanted = !(p->command_bits & kButton100) && (static_cast<std::uint32_t>(p->new_press_bits) & kButton200);
    // Without the button the wish to dodge is drawn afresh on each frame of the window, one chance
    // in five for a value of 50 or more and one in ten below. challenge_imminent comes last
    // because it also picks the pressing pair anew.
    if (!wanted) wanted = match_random_below(pct(p, 92, 14, 40) >= 50 ? 5 : 10) == 1;
    if (wanted && challenge_imminent(p)) {
      leave_move_for_state_18(p);
      return;
    }
  }
  if (motion_done(p)) {
    if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion(mp);
    reblend(p, 4);
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kLandingSetUp));
  }
}

// Sub-state 6: the stop and push.
void stop_push(MatchPlayer* p) {
  frame_work(p);
  if (at_key(p) && ball_contact_this_frame(p, 1)) {
    kick_and_own(p, turned_by(p, p->facing, -4608), 3328 + match_random_below(512), match_random_below(2) + 4);
    // Sets height, lock and spin directly instead of through lifted_ball_finish, which would also
    // mark the ball as placed; here the flight state stays as the kick left it.
    g_ball.m.y = pred_y(0);
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(4));
    g_ball.m.spin = -2048 - 7 * pct(p, 92, 14, 40);
    g_loose_ball.frames_since_touch = 0.0f;
  }
  common_end(p);
}

// Sub-state 7: the held push.
void held_push(MatchPlayer* p) {
  frame_work(p);
  // Runs on each frame in which he is the controller, not at a key frame, so the push is a series
  // of very light touches along the ball's bearing.
  if (is_ball_controller(p)) kick_and_own(p, p->ball_angle, 16, 0);
  common_end(p);
}

// Sub-state 8: the carried turn.
void carried_turn(MatchPlayer* p) {
  frame_work(p);
  if (at_key(p) && ball_contact_this_frame(p, 1)) ball_caught(p);
  if (passes(p, 16) && is_ball_controller(p)) {
    p->wanted_angle = play_angle(p);
    std::int32_t loft = match_random_below(4) + 12;
    std::int32_t power = (pct(p, 92, 21, 40) - pct(p, 92, 14, 40)) * 5 + cruise_speed(p) * 6 / 10 + 2432;
    std::int32_t chance = pct(p, 108, 0, 40);
    // The floor applies before the 25 is taken off, so the real minimum is 10: a value of 60 gives
    // 35 and a value of 20 gives 10. Skill value 2 replaces all this with 85.
    if (chance < 35) chance = 35;
    chance = skill_field(p) == 2 ? 85 : chance - 25;
    std::uint16_t dir = play_angle(p);
    const bool ok = match_random_chance(chance);
    if (!ok) {
      dir = a16((mirror_of(p) == 0 ? dir - 0x5000 : dir + 0x5000) - match_random_spread(4096));
      power += match_random_below(6144) - 2048;
      loft += match_random_below(8);
    }
    kick_and_own(p, dir, power, loft);
    g_loose_ball.frames_since_touch = static_cast<float>(-st(8));
    // kick_and_own has just made him the owner, so a failed turn must clear that afterwards for
    // the ball to run loose.
    if (!ok) g_ball_play.ball_owner = 0;
  }
  common_end(p);
}

}  // namespace

void resume_after_move(MatchPlayer* p) {
  if (p->return_state != kNoReturn) {
    enter_return_state(p);
    return;
  }
  if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion_blended(mp);
  enter_state(p, kActRunWithBall, kSubEntry);
}

void leave_move_for_state_18(MatchPlayer* p) {
  release_ball(p);
  p->wanted_angle = p->facing;
  enter_state(p, kActKnockOnRun, kSubEntry);
}

bool challenge_imminent(MatchPlayer* p) {
  const int other = (p->side & 1) ^ 1;
  // Refreshes the opponents' pressing pair around this player, so the call changes shared team
  // data and is not a pure test.
  set_pressing_pair_near_player(other, p, 1);
  std::uint8_t id = g_team_positions.pressing_pair[other][0];
  if (id == kNoPlayer) id = 1;
  const MatchPlayer* o = player_if_any(id);
  if (!o || dist_sq_int(p->x, p->z, o->x, o->z) > kChallengeRangeSq) return false;
  if (!is(o->action_state, {13, 55, 68})) return false;
  // The challenge counts only while it is still more than two frames short of its key frame: with
  // the key at 12, the opponent's motion must be before frame 10. Later there is no time left to
  // dodge it.
  return motion_frame_of(o) < static_cast<float>(key_frame_of(motion_of(o)) - 2);
}

int try_start_pass_move(MatchPlayer* p) {
  // The reach speed is the lower of his capped speed less 1024 and nine tenths of the motion's own
  // travel speed. If the record is absent, the first limit stands alone.
  std::int32_t s = capped_run_speed(p) - 1024;
  if (const MotionRecord* rec = motion_record(712)) {
    const std::int32_t record_speed = static_cast<std::int32_t>(record_travel_speed(rec)) * 9 / 10;
    if (record_speed < s) s = record_speed;
  }
  // Each pair adds up to 16, the motion frame at which pass_move takes the ball. The quickest
  // contact is tried first and starts the motion furthest in.
  constexpr int kFrames[] = {10, 12, 14, 16};
  constexpr int kStarts[] = {6, 4, 2, 0};
  for (int i = 0; i < 4; ++i) {
    const int f = fr(kFrames[i]);
    if (try_meet_ball_at_frame(p, 712, foot(p), 0, f, p->facing, s, g_motion_table.base_rate, 0)) {
      set_mirror(p, foot(p));
      start_motion(p, 712, kStarts[i]);
      aim_motion_at_ball_point(p, p->facing, 0, f, 0);
      reblend(p, 6);
      p->wanted_angle = p->facing;
      return 1;
    }
  }
  return 0;
}

int start_skill_move(MatchPlayer* p) {
  // Several flags may be set at once; the first match in this order wins and the rest are ignored.
  // The flick and the side turn keep the ball under control, while the other moves release it
  // first.
  const std::int32_t flags = gesture_flags(p);
  auto enter_move = [&](std::uint8_t kind) {
    move_kind(p) = kind;
    p->sub_state = kSubEntry;
    power_gauge(p) = 0;
    p->action_state = kActSkillMove;
    return 1;
  };
  if (flags & kGestureFlick) return enter_move(kMovePass);
  if (flags & kGestureRotation) {
    release_ball(p);
    return enter_move(kMoveLiftedTurn);
  }
  if (flags & kGestureForward) {
    release_ball(p);
    return enter_move(kMoveKnockOn);
  }
  if (flags & kGestureArmedPush) {
    release_ball(p);
    start_motion(p, 568, 0);
    // The unsigned 16-bit difference handles the wrap at a full turn: facing 60000 and wanted 1000
    // give 6536, so the motion is mirrored.
    set_mirror(p, static_cast<std::uint16_t>(p->wanted_angle - p->facing) <= 0x8000 ? 1 : 0);
    reblend(p, 4);
    power_gauge(p) = 0;
    enter_state(p, kActSkillMove, sub_code(SkillMoveStep::kHeldPush));
    return 1;
  }
  if (flags & kGestureStopPush) {
    release_ball(p);
    return enter_move(kMoveStopPush);
  }
  if (flags & kGestureBackward) {
    release_ball(p);
    return enter_move(kMoveKnockBack);
  }
  if (flags & kGestureDodge) {
    leave_move_for_state_18(p);
    return 1;
  }
  if (flags & (kGestureSideLeft | kGestureSideRight)) {
    move_frames(p) = 0;
    power_gauge(p) = 0;
    move_side(p) = (flags & kGestureSideLeft) ? 0 : 1;
    return enter_move(kMoveTurn);
  }
  return 0;
}

int start_gesture_skill_move(MatchPlayer* p) {
  // The gestures must be updated before start_skill_move reads their flags, or it would act on the
  // previous ones.
  update_stick_gestures(p);
  return start_skill_move(p);
}

void player_state_64_update(MatchPlayer* p) {
  change_player_stamina(p, kStaminaCost);
  switch (p->sub_state) {
    case 1: knock_on_touches(p); break;
    case 2:
    case 3: turn_move(p); break;
    case 4: lifted_turn(p); break;
    case 5: pass_move(p); break;
    case 6: stop_push(p); break;
    case 7: held_push(p); break;
    case 8: carried_turn(p); break;
    default: approach_and_start(p); break;
  }
  // The gesture option holds the kick latch for as long as the move runs.
  if (pad_gesture_option(p->controller_index)) p->kick_latch_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2);
  // Runs after the step, even if the step has just moved him to another state, so the gauge
  // display and the goal frame check also cover the frame in which the move ends.
  receiver_local::show_kick_gauge(p, power_gauge(p));
  keep_player_off_goal_frame(p);
}
