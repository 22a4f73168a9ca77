/*
 * Picks and starts the motions with which a player takes an arriving ball. Each starter reads the
 * ball now and its predicted place at the contact frame, chooses a motion number, mirror side and
 * direction from angle gaps, speeds and heights, and asks motion_meets_ball whether that motion
 * reaches the ball. Player fields are written here only after such a test succeeds, so a refused
 * starter leaves the next one free to try. The tests and the starts communicate through
 * g_player_frame, whose meet_speed and meet_direction belong to the latest meeting computed.
 * Motions are timed to touch the ball at their frame 10. pick_first_touch_motion differs from the
 * rest: it returns a choice and starts nothing.
 */
#include "match/actions/receive/first_touch_starters.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "match/actions/carry/carry_states.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_gates.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/meeting_start.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/carry/running_touches.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

// Bit in g_player_frame.player_frame_memo that limits start_deflecting_touch to one attempt for as
// long as the bit stays set.
constexpr std::uint32_t kMemoDeflectingTouch = 0x80;
constexpr std::uint32_t kDeflectNearSq = 43264;  // 208 squared
constexpr std::uint32_t kDeflectFarSq = 73984;   // 272 squared

// Vertical values grow downward: a negative height lies above the ground and a negative vertical
// speed means a rising ball. The comparisons below depend on this sign.
float pred_vz(int n) { return static_cast<float>(g_ball.prediction.vertical_speed[prediction_frame(n)]); }
float pred_s(int n) { return static_cast<float>(g_ball.prediction.speed[prediction_frame(n)]); }
// Tells on which side of b the angle a lies, using 16-bit wrap-around. With a = 0x1000 and b =
// 0xF000 the difference is 0x2000, giving 1; swapped it is 0xE000, giving 0. Equal and exactly
// opposite angles both give 1.
int side_flag(std::uint16_t a, std::uint16_t b) { return static_cast<std::uint16_t>(a - b) <= 0x8000 ? 1 : 0; }
// The ball at frame n lies above the scaled height v.
bool above_scaled(const MatchPlayer* p, int n, std::int32_t v) {
  return pred_y(n) < static_cast<float>(-scale_by_ability(p, v));
}
// Same test as above_scaled, but a ball exactly at the scaled height also passes.
bool at_least_scaled(const MatchPlayer* p, int n, std::int32_t v) {
  return pred_y(n) <= static_cast<float>(-scale_by_ability(p, v));
}
// Accepts a ball that rises at no more than 3008 or falls at no more than 4512, both ends
// included.
bool vz_in_range(int f) { return pred_vz(f) >= -3008.0f && pred_vz(f) <= 4512.0f; }
// A length in frames, at least 1 (a divisor).
std::int32_t len(std::uint16_t m) { return std::max<std::int32_t>(motion_length(m), 1); }
// Spreads num over the motion's length with integer division, so the remainder is dropped: 163800
// over a length of 20 gives 8190. Longer motions therefore get smaller steps.
std::uint32_t step_by_len(std::int32_t num, std::uint16_t m) { return static_cast<std::uint32_t>(num / len(m)); }

// The common start of a state-14 first touch with motion m along r.
void start_state_14_touch(MatchPlayer* p, std::uint16_t m, std::uint16_t r, int mirror, int f, int k, std::int32_t e) {
  // Here k is the number of motion frames left before contact and f the time until it: k = 6
  // starts the motion at frame 4. The caller must have had motion_meets_ball accept the same
  // motion, direction and mirror.
  turn_toward_by_motion(p, r);
  start_meeting_motion_at(p, m, 10 - k, mirror, f);
  p->wanted_angle = r;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, r, f));
  aim_motion_at_ball_point(p, r, 0, f, 0);
  // Has to precede the action_state write below, so that the state being left is still in the
  // player when it is called. The other starters keep the same order.
  remember_return_state(p);
  reblend(p, 3);
  ball_contact_mode(p) = 3;
  p->action_state = kActMeetBall;
  // Keeps the absolute difference between the caller's speed e and his speed after the start calls
  // above.
  meet_speed_gap(p) = std::abs(e - p->speed);
}

}  // namespace

// ---------------------------------------------------------------------------
// The turning first touch. For the start frames 4, 2 and 0 it tries the small
// turns (785 family, the 744/745 play-back, the 848/849 and 485 side touches)
// while the turn b is at most 96, then the large turns (782 family, 780/781,
// 783, 784, the 463/374/375 turn-abouts and 394) while b is above 80. The
// first motion that meets the ball is started in the carrying state 2.
namespace {

constexpr std::uint32_t kAlternativeCommand = 0x200;
constexpr std::uint32_t kFarFromOwnGoalSq = 37748736;  // 6144 squared
constexpr std::uint32_t kPressingClearSq = 262144;     // 512 squared

// rate(x, d) of the turning touches: the motion's turn over ten frames.
std::int32_t rate10(std::uint16_t m, std::uint16_t degrees) { return motion_angle_rate(m, 10, degrees); }
// Turns a mirror flag into the sign of an angle offset: 1 gives -1, anything else gives 1.
std::int32_t dir_sign(int mirror) { return mirror == 1 ? -1 : 1; }
std::uint16_t alt(bool on, std::uint16_t a, std::uint16_t b) { return on ? a : b; }

// One motion to be tested, with the direction and mirror that go with it. The three are replaced
// together, because the meeting test and the start must see the same set.
struct TurnCandidate {
  std::uint16_t motion = 0;
  std::uint16_t direction = 0;
  int mirror = 0;
};

// Start of a small turn (state 2, sub-state 210, or 208/213 for the
// play-back pair).
void start_small_turn(MatchPlayer* p, const TurnCandidate& c, std::uint16_t a, int n, int K, std::uint16_t R) {
  start_meeting_motion_at(p, c.motion, n, c.mirror, K);
  p->sub_state = sub_code(TouchStep::kSmallTurnControl);
  remember_return_state(p);
  // The angle asked for is stored here, while wanted_angle below takes the direction the motion
  // itself reaches.
  action_factor(p) = a;
  move_side(p) = 0;
  p->action_state = kActTouch;
  // meet_speed comes from the meeting test that accepted this candidate, so no other meeting may
  // be computed between that test and this start.
  p->move_speed = g_player_frame.meet_speed;
  p->wanted_angle = c.direction;
  p->speed = g_player_frame.meet_speed;
  // The play-back pair swaps the usual roles: he faces c.direction, which is R, the way the ball
  // comes from, and the angle asked for becomes the wanted angle. This overrides the values
  // written just above.
  if (c.motion == 744 || c.motion == 745) {
    p->wanted_angle = a;
    p->facing = c.direction;
    p->sub_state = c.motion == 744 ? 208 : 213;
  } else if (is(c.motion, {475, 786, 787})) {
    p->facing = R;
  }
}

// Start of a large turn (state 2, sub-state 211 for 780/781, else 212).
void start_large_turn(MatchPlayer* p, TurnCandidate c, std::uint16_t a, int n, int K, std::uint16_t R,
                      std::int32_t m, std::int32_t speed0, float rate) {
  const std::uint16_t D = g_ball.m.direction;
  // A 780 that would leave him faster than 2048 and moving largely against the ball's course
  // becomes 781. Direction and meeting speed are worked out again for 781, since the old ones
  // belong to 780. c is a copy, so the caller does not see the change.
  if (c.motion == 780 && g_player_frame.meet_speed > 2048 && gap(D, g_player_frame.meet_direction) >= 96) {
    c.motion = 781;
    c.direction = turned(R, dir_sign(c.mirror) * (m * rate10(781, 135) / 256));
    meet_speed_for_motion(p, 781, c.direction, c.mirror, n, K, rate);
  }
  start_meeting_motion_at(p, c.motion, n, c.mirror, K);
  remember_return_state(p);
  move_side(p) = 0;
  p->action_state = kActTouch;
  p->sub_state = (c.motion == 780 || c.motion == 781) ? 211 : 212;
  action_factor(p) = a;
  p->move_speed = g_player_frame.meet_speed;
  // These motions may not slow him by more than 1536 below his speed before the touch: from 5000
  // with a meet_speed of 3000, move_speed becomes 3464.
  if (is(c.motion, {374, 375, 463})) p->move_speed = std::max(p->move_speed, speed0 - 1536);
  // A moving motion gets its step at once; for one that stands, the speed is set directly to the
  // meeting speed.
  if (motion_is_moving(c.motion)) player_motion_step(p);
  else p->speed = g_player_frame.meet_speed;
  // Motion 394 is aimed from his own facing rather than from R, so it keeps the facing he has.
  if (c.motion != 394) p->facing = R;
  p->wanted_angle = c.direction;
}

// The common end of both starts.
bool end_turning_touch(MatchPlayer* p, std::uint16_t F, int K, std::int32_t m) {
  // Records when the ball is touched and how far the turn goes. meet_direction must still be that
  // of the accepted meeting. The result is a constant true, so callers can return it directly.
  touch_ball_frame(p) = K;
  ball_contact_mode(p) = 0;
  p->move_angle = g_player_frame.meet_direction;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, F, K));
  play_angle(p) = static_cast<std::uint16_t>(m);
  reblend(p, 3);
  return true;
}

}  // namespace

// start_cushioned_first_touch asks this before it tries the about-turn touch, since that one
// leaves him in kActTouch.
bool carried_first_touches_open() { return action_state_built(kActTouch); }

// a is the angle he wants to play to and b the size of that turn; turns below 32 are refused. For
// each start frame a failed small turn may still fall through to the large ones, which overlap for
// b from 81 to 96.
bool start_turning_touch(MatchPlayer* p, std::uint16_t a, std::uint32_t b) {
  if (!touch_delay_passed(p) || b < 32) return false;
  const std::uint16_t D = g_ball.m.direction;
  const std::uint16_t R = static_cast<std::uint16_t>(D + 0x8000);
  const std::uint16_t J = p->ball_angle;
  const std::int32_t bs = g_ball.m.speed;
  const float avz = std::fabs(g_ball.m.vertical_speed);
  const bool alt_cmd = (p->command_bits & kAlternativeCommand) != 0;
  const bool dash_cmd = (p->command_bits & kDashCommand) != 0;
  // 2. The mode of the meeting tests.
  const int mode = p->action_state == kActMeetBall ? 0 : 1;
  // J points from him to the ball and D is the ball's course, so a small gap means the ball is
  // moving away from him. The next line adds that a slow ball must also lie roughly ahead.
  if (gap(J, D) <= 64) return false;
  if (bs < 10240 && gap(J, p->facing) >= 48) return false;
  // 3. The ball comes from behind his facing.
  int r = 0;
  // The rest of this step depends on the motion he is in. Motions 19, 188 and 189 either refuse
  // outright or leave r at 0. Otherwise r becomes 1 when his facing fits the incoming ball badly,
  // which rules out everything except the turn-abouts. In kActMeetBall the limit is 24 instead of
  // 40.
  const std::uint16_t cur = motion_of(p);
  if (cur == 19) {
    const std::uint16_t side = turned(p->facing, mirror_of(p) ? -0x3000 : 0x3000);
    if (gap(J, side) >= 32) return false;
  } else if (cur == 188 || cur == 189) {
    if (motion_frame_of(p) < 8.0f && gap(J, p->facing) > 64) return false;
  } else if (p->action_state == kActMeetBall && gap(p->facing, R) > 24) {
    r = 1;
  } else if (gap(p->facing, R) > 40) {
    r = 1;
  } else if (gap(J, p->facing) > 32) {
    r = gap(J, R) > 32 ? 1 : 0;
  }
  const int f = side_flag(a, p->facing);
  const float rate = player_motion_rate(p);
  const std::int32_t speed0 = p->speed;
  // The later start frame goes first, because it needs the least time before contact: from 4 there
  // are six motion frames to cover, from 0 there are ten.
  for (int n : {4, 2, 0}) {
    const int K = frames_to_cover(static_cast<float>(10 - n), rate);
    const float hb = pred_y(K);
    const std::uint16_t P = angle_to_point(p->x, p->z, pred_x(K), pred_z(K));
    // If the ball point lies almost behind him, his facing is used in its place; the turn-abouts
    // choose their mirror from this angle.
    const std::uint16_t V = gap(p->facing, P) >= 96 ? p->facing : P;
    const auto meets = [&](const TurnCandidate& c, std::int32_t ref, int md) {
      return motion_meets_ball(p, c.motion, c.direction, ref, c.mirror, n, K, 10, rate, md);
    };
    bool next_n = false;
    // 5.-9. The small turns.
    if (b <= 96 && gap(p->facing, a) <= 96) {
      // Leaves out this start frame altogether, large turns included, when the ball is too high at
      // contact or r is set. An earlier start frame has another contact height and may still pass.
      if (static_cast<float>(scale_by_ability(p, -96)) > hb || r == 1) continue;
      // Puts the turn on a scale where 256 means the full rate: b = 64 gives 256, b = 32 gives 128
      // and the limit b = 96 gives 384.
      const auto m = static_cast<std::int32_t>(b * 4);
      // X is the mirror side that closer_contact_variant prefers for 785. Where it differs from f,
      // the side towards a, the code considers the play-back or, after a failed test, the side
      // touches.
      const int X = closer_contact_variant(p, 785, 0, toward(a, p->facing, static_cast<std::uint32_t>(m * 6188 / 256)), K);
      TurnCandidate c;
      if (f != X && g_player_frame.meet_contact_gap > 48 && !alt_cmd &&
          static_cast<float>(scale_by_ability(p, -64)) <= hb && gap(p->facing, D) > 80) {
        // Play it back the way it came, off the preferred foot.
        const int foot = action_local::preferred_foot(p);
        // Both entries head for R. 745 is used when f is already the preferred foot; 744 is used
        // otherwise, with the mirror flipped so that the preferred foot still takes the ball.
        c = f == foot ? TurnCandidate{745, R, f} : TurnCandidate{744, R, f ^ 1};
      } else {
        c.motion = alt(alt_cmd, 475, 785);
        c.direction = toward(a, p->facing, static_cast<std::uint32_t>(rate10(c.motion, 90) * m / 256));
        // The first case is a run along the ball's course while he faces largely against it. The
        // second is a ball with much vertical speed, or a run above 3072 against its course. Both
        // replace the standing choice made just above.
        if (p->speed > 2048 && avz < 3008.0f && gap(p->facing, D) >= 80 && gap(D, p->move_angle) <= 32) {
          c.motion = alt(alt_cmd, 482, 786);
          c.direction = toward(a, R, static_cast<std::uint32_t>(163800 / len(786) * m / 256));
        } else if (avz >= 3008.0f || (p->speed > 3072 && gap(D, p->move_angle) >= 80)) {
          c.motion = alt(alt_cmd, 486, 787);
          c.direction = toward(a, R, static_cast<std::uint32_t>(163800 / len(787) * m / 256));
        }
        c.mirror = f;
      }
      bool met = meets(c, p->speed * 9 / 10, mode);
      if (!met && f != X) {
        // The side touches are kept for a real change of direction: the new angle must be at least
        // 60 from his run or from the meeting direction, with enough speed in that direction.
        const bool wide = (gap(a, p->move_angle) >= 60 && p->speed > 1024) ||
                          (gap(a, g_player_frame.meet_direction) >= 60 &&
                           g_player_frame.meet_speed > pace_limit(p, 4352));
        if (wide && gap(a, D) >= 32 && (p->speed < 1024 || gap(p->move_angle, a) >= 48)) {
          // The side touches.
          if (alt_cmd) {
            c = {485, toward(a, p->facing, static_cast<std::uint32_t>(rate10(485, 90) * m / 256)), f ^ 1};
            met = meets(c, p->speed * 9 / 10, mode);
          } else {
            const std::uint16_t F = toward(a, p->facing, static_cast<std::uint32_t>(m * 3640 / 256));
            // 849 is tried only if 848 misses. When both miss, met stays false and c is dropped,
            // because the large turns build a new candidate.
            for (std::uint16_t side_motion : {848, 849}) {
              c = {side_motion, F, f ^ 1};
              met = meets(c, p->speed * 9 / 10, mode);
              if (met) break;
            }
          }
        }
      }
      if (met) {
        start_small_turn(p, c, a, n, K, R);
        return end_turning_touch(p, c.direction, K, m);
      }
    }
    // 10.
    if (pred_s(K) <= 5120.0f) return false;
    if (b <= 80) continue;
    // 11. The large turns.
    TurnCandidate c;
    c.motion = alt(alt_cmd, 476, 782);
    c.mirror = b < 120 ? side_flag(a, J) : closer_contact_variant(p, c.motion, 0, J, K);
    // Measured from R instead of from his facing: a quarter turn of 0x4000 gives 128 and a half
    // turn of 0x8000 gives 256, the upper limit.
    std::int32_t m = std::min<std::int32_t>(static_cast<std::int32_t>(angle_distance(R, a)) / 128, 256);
    // 12. A strong ground ball, and who would press the ball point.
    const bool g = ((pred_y(0) >= -256.0f && avz < 1504.0f) || bs <= 12288 || dash_cmd) && !alt_cmd;
    const int opp = (p->side & 1) ^ 1;
    // Changes the other side's pressing pair in g_team_positions, and the next line reads its
    // first entry. The search therefore leaves a trace even if no touch is started.
    set_pressing_pair_to_point_near(opp, pred_x(K), pred_z(K), 1);
    const std::uint8_t qid = g_team_positions.pressing_pair[opp][0];
    // Q is a reference and must refer to some player, so slot 1 is used when the pair is empty.
    const MatchPlayer& Q = qid == kNoPlayer ? g_match_players.slots[1] : player_by_id(qid);
    const int k2 = K * st(2), k3 = K * st(3);
    // 13. The turn-abouts.
    if (b > 104 && g && static_cast<float>(scale_by_ability(p, -288)) <= pred_y(0) &&
        squared_distance(Q.x, Q.z, pred_x(k2), pred_z(k2)) >= kPressingClearSq &&
        squared_distance(p->x, p->z, pred_x(k3), pred_z(k3)) >= kPressingClearSq &&
        ((dash_cmd && p->own_goal_dist_sq >= kFarFromOwnGoalSq) || pred_s(K) < 8704.0f)) {
      if (gap(p->facing, p->move_angle) > 32 || gap(p->facing, R) <= 32) {
        // Setting next_n drops the candidate before the meeting test, and the loop moves to the
        // next start frame.
        if (gap(p->facing, R) > 32) next_n = true;
        // 374 needs a fast run along his facing and 375 a fast run backwards; the slower and the
        // sideways cases both take 463.
        if (p->speed <= pace_limit(p, 5376)) c.motion = 463;
        else if (gap(p->facing, p->move_angle) <= 32) c.motion = 374;
        else if (gap(p->facing, p->move_angle) >= 96) c.motion = 375;
        else c.motion = 463;
        c.mirror = side_flag(V, R);
        c.direction = turned(R, -rate10(c.motion, 180) * dir_sign(c.mirror));
      } else {
        if (static_cast<float>(scale_by_ability(p, -64)) > hb || pred_s(K) >= 7168.0f) next_n = true;
        c = {394, 0, f};
        c.direction = turned(p->facing, -rate10(394, 90) * dir_sign(c.mirror));
      }
    } else {
      // 14.
      if (static_cast<float>(scale_by_ability(p, -96)) > hb || r == 1) continue;
      // Holds the sign of the present mirror. The 783 case below may change the mirror and so asks
      // dir_sign again; the other cases keep the mirror and can use w.
      const std::int32_t w = dir_sign(c.mirror);
      c.direction = turned(R, -(m * (327600 / len(782)) / 256) * w);
      const int i = side_flag(a, R);
      // 476 goes straight to the running variants. 782 does so only for a ball no higher than the
      // scaled 64 whose mirror suits the turn; otherwise the choice is between 780 and 781.
      if (c.motion == 476 ||
          (static_cast<float>(scale_by_ability(p, -64)) <= hb && (c.mirror == i || (p->speed >= 2048 && i != f)))) {
        if (p->speed > 1536 && gap(p->facing, D) >= 64 && gap(D, p->move_angle) <= 48) {
          if (g_player_frame.meet_contact_gap > 48) c.mirror = closer_contact_variant(p, c.motion, 0, R, K);
          c.motion = c.motion == 476 ? 483 : 783;
          c.direction = turned(R, -(m * (327600 / len(783)) / 256) * dir_sign(c.mirror));
        } else if ((p->speed > 3072 && gap(D, p->move_angle) >= 64) ||
                   (p->speed > pace_limit(p, 4352) && gap(p->facing, p->move_angle) <= 32)) {
          c.motion = c.motion == 476 ? 490 : 784;
          c.direction = turned(R, -m * 37 * w);
        }
      } else if (p->speed > pace_limit(p, 4352) && gap(p->facing, p->move_angle) <= 32) {
        c.motion = 781;
        c.direction = turned(R, w * (m * rate10(781, 135) / 256));
      } else {
        c.motion = 780;
        // 780 measures the turn from b instead of from R: b = 96 gives 256 and b = 120 gives 320.
        // This m is also what play_angle receives, and what the switch to 781 in start_large_turn
        // uses.
        m = static_cast<std::int32_t>(b * 8 / 3);
        c.direction = turned(R, w * (m * (245700 / len(780)) / 256));
      }
    }
    if (next_n) continue;
    // 15.
    const std::int32_t ref = is(c.motion, {374, 375, 394, 463}) ? p->speed : p->speed * 9 / 10;
    if (meets(c, ref, 1)) {
      start_large_turn(p, c, a, n, K, R, m, speed0, rate);
      // Uses wanted_angle rather than c.direction, because start_large_turn may have exchanged 780
      // for 781 in its own copy.
      return end_turning_touch(p, p->wanted_angle, K, m);
    }
  }
  return false;
}

bool start_deflecting_touch(MatchPlayer* p) {
  std::uint32_t& memo = g_player_frame.player_frame_memo;
  if (memo & kMemoDeflectingTouch) return false;
  // Set before the tests, so an attempt that is refused counts as well.
  memo |= kMemoDeflectingTouch;
  const std::uint16_t D = g_ball.m.direction;
  const std::uint16_t R = static_cast<std::uint16_t>(D + 0x8000);
  const std::int32_t bs = g_ball.m.speed;
  const float rate = player_motion_rate(p);
  // The side away from where the ball will be: the touch plays it off there.
  const int s = side_flag(angle_to_point(p->x, p->z, pred_x(st(10)), pred_z(st(10))), p->facing);
  // Points away from the ball's side. With facing 0 and s = 1 the angle a becomes 0xC000, a
  // quarter turn from his facing.
  const std::int32_t e = s == 1 ? -1 : 1;
  const auto a = static_cast<std::uint16_t>(p->facing + e * 0x4000);
  const std::uint32_t c = gap(a, R);
  if (p->speed > pace_limit(p, 4352) && !moving_sideways(p)) return false;
  if (!(ball_free_frames() > static_cast<float>(st(4)))) return false;
  if (gap(p->facing, R) >= 80 || bs < 5120 || is(p->action_state, {8, 9, 10, 65})) return false;
  // Covers the six motion frames from start frame 4 to contact at 10, matching the test further
  // down.
  int K = frames_to_cover(6.0f, rate);
  if (above_scaled(p, K, 144)) return false;
  const std::uint16_t P = angle_to_point(p->x, p->z, pred_x(K), pred_z(K));
  if (bs < 8192 && gap(P, p->move_angle) <= 48) return false;
  if (gap(D, P) >= 66 || c >= 100) return false;
  const std::uint32_t u = squared_distance(p->x, p->z, pred_x(K), pred_z(K));
  if (u <= kDeflectNearSq) return false;
  // 798 serves contact points from just over 208 to 272 away, 797 those beyond. A far, slow ball
  // with plenty of free time is left alone.
  std::uint16_t v = 798;
  if (u > kDeflectFarSq) {
    if (ball_free_frames() >= static_cast<float>(st(32)) && bs < 10240) return false;
    v = 797;
  }
  const std::uint16_t w =
      ball_free_frames() > static_cast<float>(st(20)) ? static_cast<std::uint16_t>(P + e * 0x3000) : p->facing;
  // With time to spare, 797 replaces 798 if reaching the ball with 798 would need a pace above his
  // limit and more than 1024 above his present speed.
  if (ball_free_frames() >= static_cast<float>(st(32)) && v == 798) {
    const ContactReach cr = contact_reach(p, 798, w, s, K);
    if (cr.speed > pace_limit(p, 4352) && cr.speed > p->speed + 1024) v = 797;
  }
  if (gap(p->facing, w) >= 48) return false;
  if (!motion_meets_ball(p, v, w, p->speed * 9 / 10, s, 4, K, 10, rate, 1)) return false;
  const std::int32_t C = g_player_frame.meet_speed;
  // The speed he may reach: at speed 5000 and top speed 6000 it is the smaller of 6024 and 5700.
  // The limit is raised below if the meeting takes him almost along E, a quarter turn from w on
  // the ball's side.
  std::int32_t L = std::min(p->speed + 1024, p->top_speed * 95 / 100);
  const auto E = static_cast<std::uint16_t>(w - e * 0x4000);
  if (gap(g_player_frame.meet_direction, E) <= 16) L = std::max(L, pace_limit(p, 4352));
  const std::int32_t T = speed_after_turn(p, E, g_player_frame.meet_direction, L, 64);
  const std::int32_t H = fr(bs / 1024 + 32);
  // C is the speed the meeting needs and T what he can have after turning. An excess of up to 2560
  // is tolerated, but only 1536 when the ball stays free for at least H, which is fr(42) at a ball
  // speed of 10240.
  if (C > T + 2560 || (static_cast<float>(H) <= ball_free_frames() && C > T + 1536)) return false;
  p->speed = std::min(C, T);
  p->facing = w;
  int start = 4;
  // When little time is left, a random draw based on ability 92 decides whether he keeps the start
  // at frame 4. If it fails, the motion begins at frame 0 with contact after fr(10).
  if (ball_free_frames() <= static_cast<float>(st(16)) &&
      !match_random_chance(static_cast<std::int32_t>(ability(p, 92, 7)) - 40)) {
    K = fr(10);
    start = 0;
  }
  start_meeting_motion_at(p, v, start, s, K);
  remember_return_state(p);
  action_factor(p) = a;
  p->move_speed = p->speed;
  p->action_state = kActMeetBall;
  p->sub_state = sub_code(MeetBallStep::kDeflectingTouch);
  // Mode 0 means the needed speed was granted in full; mode 3 marks a start in which T capped it.
  ball_contact_mode(p) = C == p->speed ? 0 : 3;
  p->move_angle = g_player_frame.meet_direction;
  p->wanted_angle = w;
  touch_ball_frame(p) = K;
  // c is below 100 here, so the stored value stays under 400; c = 64 gives 256.
  play_angle(p) = static_cast<std::uint16_t>(c * 4);
  reblend(p, 3);
  return true;
}
// Chooses by family F, by whether the pad is held and by how far b and c lie from his facing. d is
// the mirror, f the time of contact and k the motion frames before it. Only one motion is tested,
// with no second choice if it misses.
bool start_turned_run_touch(MatchPlayer* p, std::uint16_t F, std::uint16_t b, std::uint16_t c, int d, int f,
                            std::int32_t e, int k, int mode) {
  const std::int32_t m = d == 1 ? -1 : 1;
  const float hb = pred_y(f);
  const bool pad = pad_held();
  std::uint16_t M = 0;
  std::uint16_t r = p->facing;
  const std::uint16_t to_pad = toward(pad_direction(p), p->facing, 0x800);
  if (F == 835) {
    if (!pad) {
      M = 858;
    } else if (gap(p->facing + m * 0x3000, c) <= 40) {
      // Heights are negative upward, so values below -240 mean a high ball, which takes 862.
      if (scale_by_ability(p, static_cast<std::int32_t>(hb)) < -240) {
        M = 862;
        r = turned(p->facing, m * 0x800);
      } else {
        M = 857;
        r = turned(to_pad, m * (81900 / len(857)));
      }
    } else if (gap(b, p->facing) <= 24) {
      M = 851;
    } else {
      M = 852;
      r = turned(to_pad, -m * (81900 / len(852)));
    }
  } else if (!pad) {
    M = closer_contact_frame(p, hb, 860, 859);
  } else if (gap(b, p->facing) > 24) {
    M = closer_contact_frame(p, hb, 856, 854);
    r = turned(p->facing, -m * 0x2800);
  } else {
    M = unscale_by_ability(p, static_cast<std::int32_t>(hb)) <= -112 ? 855 : 853;
  }
  const float rate = player_motion_rate(p);
  if (!motion_meets_ball(p, M, r, p->speed * 9 / 10, d, 10 - k, f, 10, rate, mode)) return false;
  start_state_14_touch(p, M, r, d, f, k, e);
  // Motions 851 to 857 and 862 run in sub-state 8, the others chosen above in 17.
  p->sub_state = (M >= 851 && M <= 857) || M == 862 ? 8 : 17;
  return true;
}
// Returns 0 when the situation does not suit, 2 when it suits but the motion misses the ball, and
// 1 when the touch has started. Code that tests for non-zero would take a miss for a start.
int start_about_turn_touch(MatchPlayer* p, std::uint16_t a, int k, int f, float rate) {
  const std::uint16_t D = g_ball.m.direction;
  const std::uint16_t R = static_cast<std::uint16_t>(D + 0x8000);
  const std::uint16_t J = p->ball_angle;
  const std::int32_t bs = g_ball.m.speed;
  // 1.
  if (bs <= 1536) return 0;
  if (above_scaled(p, f, 544) || pred_s(f) < 8192.0f) return 0;
  // 2.-3. A free-running player lets only a ball he can follow run on.
  const bool own_choice = p->return_state == kNoReturnState && (p->command_bits & kDashCommand) == 0;
  if (own_choice) {
    // The search leaves its frame in the shared target cursor; the starter
    // only wants the frame.
    const TargetCursor kept = save_target_cursor();
    const int g = predict_ball_path(0.0f, 0);
    restore_target_cursor(kept);
    // The frame found by the path search sets the limit: from 20 on, the ball may not exceed his
    // scaled pace; below 20 the fixed limit 12288 applies. A ball at 12000 with frame 15 goes on
    // to the next tests.
    if (g >= 20 ? bs > pace_limit(p, 6400) : bs > 12288) return 0;
  }
  // 4. The ball comes at him and a lies along its path.
  if (gap(J, p->facing) >= 48 || gap(J, D) <= 80 || gap(J, a) <= 96 || gap(a, D) >= 48) return 0;
  // 5. Nobody of the other side is near where the ball runs to.
  if (own_choice) {
    const int opp = (p->side & 1) ^ 1;
    set_pressing_pair_to_point_near(opp, pred_x(f), pred_z(f), 1);
    const std::uint8_t qid = g_team_positions.pressing_pair[opp][0];
    const MatchPlayer& Q = qid == kNoPlayer ? g_match_players.slots[1] : player_by_id(qid);
    const int f6 = f * st(6);
    if (squared_distance(Q.x, Q.z, pred_x(f6), pred_z(f6)) <= kPressingClearSq) return 0;
  }
  // 6.
  const std::uint16_t Y = above_scaled(p, f, 144) ? 464 : 463;
  const int o = side_flag(angle_to_point(p->x, p->z, pred_x(st(10)), pred_z(st(10))), R);
  const std::uint16_t F = turned(R, -motion_angle_rate(Y, 10, 180) * dir_sign(o));
  // 7.
  if (!motion_meets_ball(p, Y, F, p->speed * 9 / 10, o, 10 - k, f, 10, rate, 1)) return 2;
  // 8.
  start_meeting_motion_at(p, Y, 10 - k, o, f);
  remember_return_state(p);
  action_factor(p) = a;
  meet_speed_gap(p) = 0;
  p->move_speed = g_player_frame.meet_speed;
  p->speed = g_player_frame.meet_speed;
  p->facing = R;
  p->move_angle = g_player_frame.meet_direction;
  p->wanted_angle = F;
  ball_contact_mode(p) = 0;
  touch_ball_frame(p) = f;
  play_angle(p) = 256;
  reblend(p, 3);
  move_side(p) = 0;
  p->action_state = kActTouch;
  p->sub_state = sub_code(TouchStep::kAboutTurnControl);
  return 1;
}

bool start_run_on_first_touch(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::uint16_t c, int f,
                              std::int32_t e, int k, int mode) {
  const std::uint16_t D = g_ball.m.direction;
  const std::uint16_t J = p->ball_angle;
  const std::int32_t bs = g_ball.m.speed;
  std::uint16_t M = height_pick_823(p, f);
  // Refuses 824 when the ball will be more than 32 above that motion's contact height.
  if (M == 824 && contact_height(p, 824) - 32.0f > pred_y(f)) return false;
  if (bs > 4096 && gap(D, b) >= 48 && gap(D, J) <= 64) return false;
  if (gap(p->facing, a) >= 56) return false;
  // A fast ball, or one rising fast at contact, exchanges the picked motion for 832 or 834. These
  // two take their mirror from his run instead of from b, and are refused when a lies almost along
  // the ball's course.
  if ((bs > 7424 && gap(D, b) <= 12) || (bs > 10240 && bs > p->speed) || pred_s(f) > static_cast<float>(p->top_speed) ||
      (bs > p->top_speed && pred_vz(f) < -3008.0f))
    M = is(M, {823, 824, 825}) ? 832 : 834;
  int mirror = 0;
  if (M == 832 || M == 834) {
    if (gap(a, D) <= 16) return false;
    mirror = side_flag(c, p->move_angle);
  } else {
    mirror = side_flag(c, b);
  }
  if (!motion_meets_ball(p, M, a, p->speed * 9 / 10, mirror, 10 - k, f, 10, player_motion_rate(p), mode)) return false;
  start_state_14_touch(p, M, a, mirror, f, k, e);
  p->sub_state = sub_code(MeetBallStep::kTurningControl);
  return true;
}

// Finds a motion in up to three stages: the contact-variant touch, the family's own touch, then a
// fallback for some of those motions. Several conditions on the way return false at once, and then
// the about-turn touch is not tried either.
bool start_cushioned_first_touch(MatchPlayer* p, std::uint16_t F, int f, std::uint16_t t, std::uint16_t c,
                                 std::uint16_t d, std::uint16_t w, std::int32_t e, int k, int mode) {
  const std::uint16_t D = g_ball.m.direction;
  const std::uint16_t R = static_cast<std::uint16_t>(D + 0x8000);
  const std::uint16_t J = p->ball_angle;
  const float rate = player_motion_rate(p);
  const int s = side_flag(t, p->facing);
  const std::uint32_t gt = gap(t, R);
  const std::uint16_t G = toward(t, R, 0x1400);
  // With the ball ahead and coming at him he will face straight against its course; otherwise he
  // takes the caller's d.
  const std::uint16_t Dn = (gap(p->facing, J) <= 32 && gap(J, D) >= 96) ? R : d;
  const int I = closer_contact_variant(p, F, 0, R, f);
  const float hb = pred_y(f);
  const auto meets = [&](std::uint16_t m, std::uint16_t r, int mirror) {
    return motion_meets_ball(p, m, r, p->speed * 9 / 10, mirror, 10 - k, f, 10, rate, mode);
  };
  std::uint16_t M = 0, r = 0;
  int mirror = s;
  bool fallback = false;
  bool chosen = false;
  // The contact-variant touch.
  if (s != I && g_player_frame.meet_contact_gap > 52) {
    if (vz_in_range(f) && at_least_scaled(p, f, 224) && pred_vz(f) <= pred_s(f)) {
      M = 881;
      r = toward(toward(G, p->facing, 0x2000), R, 0x3000);
      mirror = s;
    } else {
      // Positive is downward, so the condition means a ball more than 32 below the contact height
      // of 838; that one takes 844.
      M = contact_height(p, 838) + 32.0f < hb ? 844 : 838;
      // The step grows with the turn: gt = 64 gives the whole rate, gt = 32 half of it.
      const auto step = static_cast<std::uint32_t>(gt * static_cast<std::uint16_t>(163800 / len(M)) / 64);
      r = toward(t, Dn, step);
      mirror = s ^ 1;
      if (gap(r, c) >= 48 || gap(D, r) <= 32) return false;
    }
    chosen = meets(M, r, mirror);
  }
  if (!chosen) {
    // The family's own touch.
    std::uint16_t u = 0;
    if (F == 835 || F == 864) {
      std::uint32_t step = 0;
      if (gap(p->facing, p->move_angle) <= 32 && p->speed > 3072) {
        M = 837;
        step = step_by_len(127400, 837);
      } else {
        M = contact_height(p, 836) + 32.0f < hb ? 842 : 836;
        step = step_by_len(163800, M);
      }
      u = toward(t, R, step);
      // A slow ball running close to t needs no turn away from it, so 876 is played directly along
      // t. If it misses there is no fallback.
      if (gap(t, c) <= 48 && gap(D, t) <= 48 && g_ball.m.speed < 8192) {
        M = 876;
        u = t;
      }
    } else {
      // 881 is for a ball that falls faster than it travels and is still high at st(10); any other
      // takes 842.
      M = (static_cast<float>(g_ball.m.speed) < g_ball.m.vertical_speed && above_scaled(p, st(10), 272)) ? 881 : 842;
      u = toward(G, d, step_by_len(163800, M));
    }
    mirror = s;
    r = u;
    if (!meets(M, u, s)) {
      // The fallback.
      fallback = true;
      if (M == 836 || M == 837) {
        if (pred_vz(f) > pred_s(f) || g_player_frame.meet_contact_gap < 40) return false;
        if (vz_in_range(f) && at_least_scaled(p, f, 272)) {
          M = 881;
          r = toward(t, R, 0x3000);
          mirror = s;
        } else {
          r = toward(G, p->facing, 0x3800);
          // This fallback flips the mirror, which is allowed only if the contact variant also
          // prefers the other side.
          if (gap(r, c) >= 80 || s == I) return false;
          M = 838;
          mirror = s ^ 1;
        }
      } else if (M == 842) {
        if (pred_vz(f) > pred_s(f)) return false;
        if (at_least_scaled(p, f, 272) && vz_in_range(f)) {
          M = 881;
          r = toward(t, R, 0x3000);
          mirror = s;
          // Gives up if the ball is more than 64 below the contact height of 881.
          if (contact_height(p, 881) + 64.0f < hb) return false;
        } else {
          if (g_player_frame.meet_contact_gap < 52) return false;
          M = 844;
          const auto step = static_cast<std::uint32_t>(
              gt * static_cast<std::uint16_t>(motion_angle_rate(844, 10, 90)) / 64);
          r = toward(t, Dn, step);
          if (gap(r, c) >= 48 || gap(D, r) <= 32) return false;
          mirror = s ^ 1;
        }
      } else {
        return false;
      }
    }
  }
  // The about-turn touch has the first word.
  if (carried_first_touches_open() && start_about_turn_touch(p, w, k, f, rate) == 1) return true;
  // The fallback was only chosen above, so this is its first meeting test; the other choices have
  // already passed theirs.
  if (fallback && !meets(M, r, mirror)) return false;
  turn_toward_by_motion(p, r);
  start_meeting_motion_at(p, M, 10 - k, mirror, f);
  p->facing = Dn;
  aim_motion_at_ball_point(p, r, 0, f, 0);
  // Reads wanted_angle before it is overwritten below. A fast run close to both d and that angle
  // replaces 842 with 843, and since the motion changes, both the start and the aiming are
  // repeated.
  if (M == 842 && p->speed > pace_limit(p, 4352) && gap(p->move_angle, d) <= 32 &&
      gap(p->wanted_angle, p->move_angle) <= 32) {
    M = 843;
    r = toward(t, Dn, step_by_len(163800, 843));
    start_meeting_motion_at(p, M, 10 - k, mirror, f);
    aim_motion_at_ball_point(p, r, 0, f, 0);
  }
  p->wanted_angle = r;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, r, f));
  remember_return_state(p);
  reblend(p, 3);
  ball_contact_mode(p) = 3;
  p->action_state = kActMeetBall;
  meet_speed_gap(p) = std::abs(e - p->speed);
  // 876 is the one motion chosen above that reaches the last branch.
  if (is(M, {836, 837, 838, 842, 843, 844})) p->sub_state = sub_code(MeetBallStep::kCushionedTouch);
  else if (M == 881) p->sub_state = sub_code(MeetBallStep::kFixedLiftTouch);
  else p->sub_state = sub_code(MeetBallStep::kPadTurnedTouch);
  return true;
}

FirstTouchPick pick_first_touch_motion(MatchPlayer* p, std::uint16_t a, std::uint16_t t, std::uint16_t w,
                                       std::uint16_t pt, std::uint16_t b, int f, std::uint32_t q, bool turned_run) {
  const std::uint16_t D = g_ball.m.direction;
  const std::uint16_t R = static_cast<std::uint16_t>(D + 0x8000);
  const std::uint16_t J = p->ball_angle;
  const float vz = g_ball.m.vertical_speed;
  const float hb = pred_y(f);
  FirstTouchPick none;
  FirstTouchPick r;
  // Every accepted pick goes through here, so that meet_direction matches the returned direction.
  // A refusal returns none and leaves the shared value as it was.
  const auto done = [&](FirstTouchPick x) {
    g_player_frame.meet_direction = x.direction;
    return x;
  };
  // 1. The turned run.
  if (turned_run && gap(w, b) <= 64 && turned_run_meet_test(p, b)) {
    // Once the turned run applies, this block decides alone: it ends in a pick or in none and does
    // not go on to the later cases.
    if (gap(b, p->facing) <= 24)
      return done({861, side_flag(p->move_angle, b), toward(b, p->facing, 0x1000)});
    if (gap(b, t) > 32 || q < 65536) return none;
    if (vz < -6016.0f) return none;
    if (p->speed < 2048 && gap(p->move_angle, p->facing) >= 56) return none;
    if (gap(D, p->move_angle) <= 32 && gap(p->move_angle, J) >= 64) return none;
    return done({873, side_flag(b, p->move_angle), p->move_angle});
  }
  // 2.
  std::uint16_t h = t;
  // In a fast run along the ball's course, t is replaced by his facing if b and t lie on different
  // sides of it.
  if (p->speed >= pace_limit(p, 5888) && gap(p->facing, p->move_angle) <= 32 && gap(D, p->move_angle) <= 48 &&
      side_flag(b, p->facing) != side_flag(t, p->facing))
    h = p->facing;
  // 3. The run-on touch.
  if (gap(p->facing, p->move_angle) <= 16 && run_on_touch_allowed(p, h, b)) {
    if (g_ball.m.speed > p->top_speed && (gap(D, h) <= 32 || vz < -3008.0f)) return none;
    if (vz < -6016.0f) return none;
    // Together with the next line, a ball moving along his facing gets 867 only if its angle from
    // him is more than 48 and less than 64 off that facing.
    if (gap(p->facing, D) <= 32 && gap(p->facing, J) <= 48) return none;
    if (gap(D, p->facing) <= 32 && gap(p->facing, J) >= 64) return none;
    return done({867, side_flag(J, p->facing), p->facing});
  }
  // 4. The ball along the run.
  if (gap(p->facing, p->move_angle) <= 32 && gap(p->facing, D) <= 32) {
    r.direction = toward(pt, p->facing, 0x1000);
    // A ball to one side takes 867 with the mirror on that side; one nearly straight ahead takes
    // 871 at speed or 876 below it.
    if (gap(r.direction, J) >= 24) {
      r.motion = 867;
      r.mirror = side_flag(J, h);
    } else {
      r.motion = p->speed >= pace_limit(p, 4352) ? 871 : 876;
      r.mirror = closer_contact_variant(p, r.motion, 0, r.direction, f);
    }
    if (pred_vz(f) < -3008.0f) return none;
    // Refuses a ball off to the side that runs his way and is not at least 1024 slower than he is:
    // at speed 5000, a ball at 4000 is refused.
    if (gap(r.direction, D) <= 32 && g_ball.m.speed + 1024 > p->speed && gap(r.direction, J) >= 16) return none;
    return done(r);
  }
  // 5.
  std::uint16_t o = R;
  if (p->speed < 4864) o = toward(p->facing, R, 0x2000);
  if (gap(a, o) >= 32 && gap(p->facing, o) <= 40) {
    // The ball comes at him.
    r.mirror = side_flag(h, p->facing);
    r.direction = toward(h, o, 0x2000);
    // The first direction serves only to ask which side suits 878. If that side differs from the
    // mirror, 879 is used with it; if not, direction and mirror are worked out again for 878, or
    // for 881 when the ball is more than 16 below the contact height of 878.
    const int v = closer_contact_variant(p, 878, 0, r.direction, f);
    if (v != r.mirror) {
      r.motion = 879;
      r.mirror = v;
    } else {
      r.direction = toward(h, o, 0x3000);
      r.motion = contact_height(p, 878) + 16.0f < hb ? 881 : 878;
      r.mirror = side_flag(h, r.direction);
    }
    return done(r);
  }
  if (gap(p->facing, p->move_angle) <= 32 && p->speed > pace_limit(p, 5376)) {
    // The straight run.
    r.direction = p->facing;
    if (gap(p->facing, J) <= 24) {
      r.motion = closer_contact_frame(p, hb, 866, 876);
      r.mirror = closer_contact_variant(p, r.motion, 0, p->facing, f);
    } else {
      r.motion = 874;
      r.mirror = side_flag(J, p->facing);
    }
    return done(r);
  }
  // A high or rising ball.
  if (!above_scaled(p, f, 336) && static_cast<std::int32_t>(vz / 188.0f) < -4) {
    // Reached when the ball is not above the scaled 336 and rises by at least 940: the division by
    // 188 is truncated, so -939 gives -4 and fails, while -940 gives -5 and passes.
    r.motion = 880;
    r.direction = a;
    r.mirror = closer_contact_variant(p, 880, 0, a, f);
  } else {
    // A fall of up to 1.2 times the ball's speed takes 877. At a predicted speed of 5000 that
    // reaches to 6000; a steeper fall takes 886 there, or 885 from 8192 on.
    if (pred_vz(f) <= pred_s(f) * 12.0f / 10.0f) r.motion = 877;
    else r.motion = pred_s(f) < 8192.0f ? 886 : 885;
    r.direction = toward(a, R, 0x2800);
    r.mirror = closer_contact_variant(p, r.motion, 0, r.direction, f);
  }
  return done(r);
}
