/*
 * Decides how a player takes a moving ball on the ground and starts the motion for it. The choice
 * first snapshots the ball, the player and the ball's predicted contact point, then runs an
 * ordered chain of steps that refuse, start another kind of touch, hand over to the first-touch
 * choice, or settle a ground control. Motion number, side and direction are refined from step to
 * step, so later tests depend on what earlier ones left. Only a candidate that passes the
 * feasibility test is started. A second entry point wraps this choice with rules for giving way to
 * a team-mate and with fallback touches.
 */
#include "match/actions/receive/meeting_choice.h"

#include <cmath>

#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_gates.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/first_touch_choice.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/meeting_start.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/carry/running_touches.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/receive/touch_services.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/pitch.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

constexpr std::uint32_t kSecondManRequest = 0x200;
// Compared with the absolute x of the contact point pushed 896 along the control direction, so it
// guards both ends. A point at 12900 heading straight along x gives 13796 and goes to the
// first-touch choice, while 12600 gives 13496 and stays.
constexpr float kGoalLineGuardX = 13593.0f;

using match_shorthands::side_of;
// The ball's predicted point at frame i is above the scaled height v.
bool ball_above(const MatchPlayer* p, int i, std::int32_t v) {
  // Height grows toward negative y, hence the negated limit and the less-than.
  return pred_y(i) < static_cast<float>(-scale_by_ability(p, v));
}

// The ground-control choice of one call.
struct Choice {
  MatchPlayer* p;
  // All but d0 and dM are read once at the start and stay fixed: ref is the caller's reference
  // direction, b the ball's direction, ba the bearing to the ball, wf the wanted angle and pt the
  // bearing to the ball's point at frame f. d0 is the direction asked for and dM the control
  // direction being worked out.
  std::uint16_t ref, b, ba, wf, pt, d0, dM;
  std::int32_t bs;
  int f;
  float rate;
  bool pad, dash;
};

// The speed the player would need for motion m to reach the ball at frame f when aimed straight at
// pt.
std::int32_t covering(const Choice& c, std::uint16_t m, int s) { return contact_reach(c.p, m, c.pt, s, c.f).speed; }

// Tells the watch, when there is one, which rule turned the player down.
int refuse(const MatchPlayer* p, int rule) {
  // The watch is optional, and the result is 0 either way, so a caller can return this call
  // directly.
  if (g_meeting_choice_watch) g_meeting_choice_watch(p, rule);
  return 0;
}

// The "hand over" of the choice: the first-touch choice decides (rule names
// the step that handed over, for the watch when it starts nothing).
int hand_over(const Choice& c, int rule) { return choose_first_touch_motion(c.p, c.ref) ? 1 : refuse(c.p, rule); }

// Step 21's adjustment of dM by the player's run; gm is the run gap before
// the point substitution.
std::uint16_t adjust_by_run(const Choice& c, std::uint16_t dM, std::uint32_t* gm_out) {
  MatchPlayer* p = c.p;
  if (p->speed > 2048 && gap(p->facing, p->move_angle) <= 16) dM = toward(dM, p->facing, 0xC00);
  const std::uint32_t gm = gap(p->move_angle, dM);
  // Written out before pt may replace dM. With a gap of 40 to dM and 20 to pt, dM becomes pt but
  // the caller still sees 40, which its test against 63 relies on.
  if (gm_out) *gm_out = gm;
  if (gm > 16 && gap(p->move_angle, c.pt) < gm) dM = c.pt;
  return dM;
}

// Commits the choice. The old action state is still tested further down, so the new one is
// assigned last.
void start_ground_control(const Choice& c, std::uint16_t M, int s, std::uint16_t dM, std::uint16_t pa2) {
  MatchPlayer* p = c.p;
  MotionPlayer* mp = motion_player_of(*p);
  start_meeting_motion_at(p, M, 0, s, c.f);
  p->facing = dM;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, dM, c.f));
  p->wanted_angle = dM;
  aim_motion_at_ball_point(p, dM, 0, c.f, 0);
  // A cap, not a boost: with a top speed of 6000 a faster run drops to 5700, and a slower one is
  // kept.
  p->speed = std::min(p->speed, p->top_speed * 95 / 100);
  if (mp) {
    mp->blend_frames = 0;
    reblend_motion(mp, 4);
  }
  ball_contact_mode(p) = 0;
  play_angle(p) = pa2;
  remember_return_state(p);
  p->sub_state = sub_code(MeetBallStep::kGroundControl);
  const std::uint16_t bstate = g_ball.state;
  if (!ball_from_opponents(p) && (bstate == 0 || bstate == 1 || bstate == 3) && p->action_state == kActReceivePass &&
      gap(dM, p->move_angle) <= 16 && !c.pad && c.dash && mp) {
    // Swaps to 894 at the frame already reached, so the motion carries on instead of restarting,
    // and the rate is then reset from the frames left to contact.
    set_motion_at_frame(mp, 894, mp->frame);
    mp->rate = frames_to_key_frame(p, c.f);
    p->sub_state = sub_code(MeetBallStep::kDashRunOn);
    p->wanted_angle = dM;
    // Uses the wanted angle saved at the start of the choice, because the player's own field has
    // been overwritten with dM by now.
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, c.wf, c.f));
  }
  p->action_state = kActMeetBall;
}

}  // namespace

MeetingChoiceWatch g_meeting_choice_watch = nullptr;

// Returns 1 once some motion has been started and 0 otherwise, and each 0 goes through refuse.
// Rule numbers are the step number times ten plus a counter, so 233 is the third refusal of step
// 23. Several steps start a motion themselves, so a true result from a helper must end the call at
// once.
int choose_ball_meeting_motion(MatchPlayer* p, std::uint16_t ref, int allow_aerial) {
  Choice c{};
  c.p = p;
  c.ref = ref;
  c.b = g_ball.m.direction;
  c.ba = p->ball_angle;
  c.wf = p->wanted_angle;
  c.bs = g_ball.m.speed;
  c.rate = player_motion_rate(p);
  // The feasibility test in step 29 is given this same f, the same 6 and the same rate. Change
  // them together, or the contact point aimed at and the one tested drift apart.
  c.f = frames_to_cover(6.0f, c.rate);
  c.pt = angle_to_point(p->x, p->z, pred_x(c.f), pred_z(c.f));
  c.pad = pad_held();
  c.dash = (p->command_bits & kDashCommand) != 0;
  const std::uint16_t b = c.b, ba = c.ba, wf = c.wf, pt = c.pt;
  const std::int32_t bs = c.bs;
  const int f = c.f;
  // A low byte of 255 marks that no return state is stored.
  const bool has_return = (p->return_state & 0xff) != 255;
  const bool from_opp = ball_from_opponents(p);
  // 1. Refusals.
  if (is(p->action_state, {4, 8, 9, 10, 25, 36, 38, 65})) return refuse(p, 11);
  if (!touch_delay_passed(p)) return refuse(p, 12);
  if (ball_path_bearing(p, 0)) return refuse(p, 13);
  if (is(motion_of(p), {48, 803, 804, 807, 808, 809, 810})) return refuse(p, 14);
  if (p->action_state == kActReceivePass && p->speed > pace_limit(p, 5888) && gap(wf, ref) < 49 && has_return) return refuse(p, 15);
  if (from_opp && ball_free_frames() <= static_cast<float>(st(22))) return refuse(p, 16);
  // 2. A raised ball.
  if (allow_aerial && ball_above(p, f, 144)) {
    if (try_start_state_14(p)) return 1;
    // The first family that starts wins, so the order is a priority. If none starts, the call goes
    // on to the ground steps.
    for (std::uint16_t family : {871, 933, 936})
      if (start_running_touch(p, family)) return 1;
  }
  // 3.
  bool closer = false;
  // Looks only at a ball coming from the opponents. A tie leaves closer false. Its one use is in
  // step 23, where it lifts refusal 233.
  if (from_opp) {
    const int k = st(4);
    if (const MatchPlayer* o = opposing_active_player(p))
      closer = squared_distance(o->x, o->z, pred_x(k), pred_z(k)) < squared_distance(p->x, p->z, pred_x(k), pred_z(k));
  }
  // 4. Pad steering.
  c.d0 = p->facing;
  // Remembers that the on-ball choice has already been tried, so step 18 does not ask again.
  bool turned = false;
  if (c.pad || (p->command_bits & kSecondManRequest)) {
    c.d0 = pad_direction(p);
    const std::uint32_t g1 = gap(p->facing, c.d0);
    const std::uint32_t gb = gap(p->facing, b);
    // The second-man request opens this block by itself. Otherwise the player needs no stored
    // return state, a pad turned more than 13 from his facing, and a facing near his wanted angle.
    if ((!has_return && g1 > 13 && gap(p->facing, wf) <= 32) || (p->command_bits & kSecondManRequest)) {
      turned = true;
      if (choose_on_ball_action(p)) return 1;
      // Refusals 41 and 42 are skipped for a fast ball that the held pad roughly follows, and for
      // a ball above 48 at either of the two sampled frames.
      if ((bs <= pace_limit(p, 5888) || g1 > 48 || !c.pad || gap(b, c.d0) > 16) && !ball_above(p, st(6), 48) &&
          !ball_above(p, st(8), 48)) {
        // ba points from the player to the ball, so a gap above 95 to the ball's direction means
        // the ball is coming at him, and a small gap means it is running away.
        if (g1 > 35 && gap(ba, b) > 95) return refuse(p, 41);
        // The absolute value covers both touchlines. The ball's later point is pushed a further
        // 768 along its path before the comparison.
        if (gap(pt, c.d0) > 31 && std::fabs(pred_z(st(10)) + static_cast<float>(dir_step_z(b, 768))) >= kTouchLineZ)
          return refuse(p, 42);
      }
      if (g1 > 20 && gap(ba, b) <= 32 && (g_ball_play.ball_owner == p->id || gap(p->move_angle, b) <= 16)) return refuse(p, 43);
      if (g1 > 48 && gap(ba, b) <= 32 && gb <= 16 && p->speed >= pace_limit(p, 4352)) return refuse(p, 44);
      const std::uint32_t g2 = gap(c.d0, b);
      if (g1 > 48 && p->speed > pace_limit(p, 4352) && g2 > 31 && g2 <= 64 && gb > 31 &&
          (gap(ba, b) > 95 || bs < pace_limit(p, 6400) || !from_opp)) {
        // Only an approaching ball with some pace is handed over. With a gap of 100, a ball speed
        // of 5000 goes to the first touch, while 4000 is refused.
        if (gap(ba, b) <= 96 || bs <= 4096) return refuse(p, 45);
        return hand_over(c, 46);
      }
      if ((gap(ba, b) > 95 || !from_opp) && gap(wf, c.d0) <= 64 && bs < 4096 && g1 > 48 &&
          p->speed >= pace_limit(p, 5888))
        return refuse(p, 47);
      if (g1 > 48 && p->speed < pace_limit(p, 4352) && gap(ref, b) > 111) {
        // One sampled frame with the ball above 64 is enough to hand over instead of refusing.
        if (!ball_above(p, st(4), 64) && !ball_above(p, st(8), 64) && !ball_above(p, st(12), 64)) return refuse(p, 48);
        return hand_over(c, 49);
      }
    }
  }
  // 5, 6. The turn touch, the run-on and side touches.
  if (try_start_turn_touch(p)) return 1;
  const int side = side_of(ba, wf) ? 1 : 0;
  if (gap(p->facing, b) <= 16 && start_run_on_touch(p, wf, ba)) return 1;
  if (start_side_touch(p, 805, wf, ref, side, f)) return 1;
  if (start_side_touch(p, 811, wf, ref, side, f)) return 1;
  // 7.
  if (is(motion_of(p), {276, 287, 421}) && (c.pad || !c.dash) && choose_first_touch_motion(p, ref)) return 1;
  // 8. The ground control by the speed it needs.
  const MotionPlayer* mp = motion_player_of(*p);
  int s;
  // When the ball's bearing barely changes up to contact, its side says little, so the side
  // follows the current motion: flipped up to progress 5000, kept after it. Mirror 0 gives side 1
  // at 3000 and side 0 at 7000.
  if (gap(ba, pt) <= 8) {
    const int mirror = mp ? mp->mirror : 0;
    s = (mp && motion_progress(mp) <= 5000) ? mirror ^ 1 : mirror;
  } else {
    s = side_of(pt, ba) ? 1 : 0;
  }
  std::uint16_t M = 809;
  std::int32_t v = covering(c, M, s);
  // Both limits must be broken. At speed 3000 with a pace limit of 4352, a need of 5000 still
  // passes because it is under 5048, while 5100 is too fast.
  const auto too_fast = [&](std::int32_t need) { return need > p->speed + 2048 && need > pace_limit(p, 4352); };
  // Steps from 809 to 807 to 803 while the needed speed is too high. 262144 is 512 squared: with
  // the pad held, the ball coming at the player and no opposing active player within 512, 809
  // stands unchecked. v always belongs to the M in force, and step 19 relies on that.
  if ((dist_sq_to_opposing_active(p) <= 262144 || !c.pad || gap(ba, b) <= 80) && too_fast(v)) {
    M = 807;
    v = covering(c, M, s);
    if (too_fast(v)) {
      if (gap(pt, b) <= 2 || (c.pad && gap(ba, b) > 80)) return refuse(p, 81);
      M = 803;
      v = covering(c, M, s);
    }
  }
  const std::uint16_t pa = contact_reach(p, M, pt, s, f).direction;
  c.dM = toward(c.d0, pa, 0x1000);
  // Hands over when he is moving quickly against his facing, or when he is nearly still and the
  // ball comes at his front.
  if ((gap(p->facing, p->move_angle) >= 96 && p->speed >= 1024) || (p->speed < 1024 && gap(p->facing, b) >= 96))
    return hand_over(c, 84);
  // 9. Without a pad direction.
  if (!c.pad) {
    if (!c.dash && bs > 6144 && gap(ref, p->facing) <= 48 && gap(ref, b) > 95) {
      if (choose_first_touch_motion(p, ref)) return 1;
      if (p->speed < pace_limit(p, 4352)) return refuse(p, 91);
    }
    if (!(p->command_bits & (kDashCommand | kSecondManRequest)) && gap(p->facing, b) <= 32 &&
        start_receive_motion(p, p->facing))
      return 1;
  }
  // 10, 11.
  if (std::fabs(pred_x(f) + static_cast<float>(dir_step_x(c.dM, 896))) > kGoalLineGuardX) return hand_over(c, 100);
  if (gap(ref, b) > 111 && gap(p->facing, b) > 111 && allow_aerial && !c.pad && !c.dash &&
      (p->speed < 2048 || gap(ref, p->facing) <= 32)) {
    return choose_first_touch_motion(p, ref) ? 1 : refuse(p, 110);
  }
  // 12.
  if (!is(p->action_state, {4, 5, 6, 8, 9, 10, 65}) && !c.pad && gap(wf, b) <= 80 &&
      p->speed < pace_limit(p, 5120) && !c.dash) {
    const std::uint16_t w = toward(c.dM, wf, 0x800);
    if (p->action_state == kActReceivePass && p->speed >= pace_limit(p, 5376)) return refuse(p, 121);
    if (gap(b, w) > 95 || from_opp || g_ball.state == kBallPokedAway || g_ball.state == kBallShotOnRun) return refuse(p, 122);
  }
  // 13-15.
  if (g_ball_play.ball_owner != p->id && ball_above(p, f, 96) && choose_first_touch_motion(p, ref)) return 1;
  if (is(p->action_state, {4, 5, 6, 8, 9, 10, 42, 65})) {
    if (gap(c.dM, b) <= 16) return refuse(p, 141);
    if (gap(c.dM, b) > 95) return hand_over(c, 142);
  }
  if (ball_above(p, f, 176)) return hand_over(c, 150);
  // 16-18.
  if (gap(b, c.dM) <= 16 && g_ball.prediction.speed[prediction_frame(f)] > p->top_speed + 4096) {
    // A ball running away much faster than his top speed is followed along its bearing. d0 is
    // overwritten too, so later steps treat this as the direction asked for.
    c.dM = toward(ba, c.dM, 0xC00);
    c.d0 = c.dM;
  }
  if (p->action_state != kActKickRun && p->action_state != kActKickRunOther && !turned && choose_on_ball_action(p)) return 1;
  const std::uint16_t u1 = toward(c.d0, wf, 0x1800);
  // The play angle is fixed here from the present dM. Later changes to dM do not reach it.
  const std::uint16_t pa2 = toward(u1, c.dM, 0x2000);
  // 19. Re-choice by the speed needed.
  if (M == 803) {
    // v is still the need worked out in step 8 and is not recomputed when M changes here.
    if (p->speed > v + 2048) M = 807;
  } else if (M == 807) {
    if (v > pace_limit(p, 4352) && (v > p->top_speed + 256 || v > p->speed + 1024)) M = 803;
    else if (p->speed > v + 2048) M = 809;
  } else if (gap(c.dM, b) < 80) {
    // With a top speed of 6000, a need of 5580 or more moves 809 up to 807.
    if ((v > 4096 && v > p->speed + 2048) || v >= p->top_speed * 93 / 100) M = 807;
  }
  // 20. A ball turned back the way it came.
  if (gap(c.dM, b) > 103 && bs > 8192 && gap(c.d0, c.dM) < 25 && gap(c.d0, b) > 103 && !c.dash) {
    if (p->speed > pace_limit(p, 4352) && gap(ba, b) < 97 && start_receive_motion(p, c.d0)) return 1;
    return hand_over(c, 200);
  }
  // 21. Plain or turned control.
  {
    const std::uint32_t g = gap(c.dM, b);
    const std::uint32_t gba = gap(c.dM, ba);
    // Turned control is left for a ball faster than 5120, with the control direction at least 48
    // off its bearing and no more than 96 off its path. Speed 6000 with gba 60 and g 40 is turned.
    // Both gaps are taken before dM is limited around d0.
    const bool plain = bs <= 5120 || gba < 48 || g > 96 || (gba < 32 && g < 32 && (g < 6 || bs <= p->speed));
    c.dM = toward(c.d0, c.dM, 0x1000);
    if (plain) {
      if (c.pad && gap(p->facing, c.dM) >= 8) {
        s = side_of(p->facing, c.dM) ? 1 : 0;
        c.dM = adjust_by_run(c, c.dM, nullptr);
        if (M == 803) M = 804;
        else if (M == 807) M = 808;
        else M = 810;
      }
    } else {
      std::uint32_t gm = 0;
      c.dM = adjust_by_run(c, c.dM, &gm);
      const int s2 = side_of(c.dM, ba) ? 1 : 0;
      // T picks between the two turned families: 803, 807 and 809 become 812, 813 and 814 when it
      // holds, and 815, 452 and 453 when it does not. 815 alone keeps the unflipped side.
      const bool T = !is(p->action_state, {5, 6, 8, 10, 65}) && !(p->command_bits & kSecondManRequest) && gm <= 63 &&
                     c.pad && gap(c.dM, c.d0) <= 32;
      if (M == 803) {
        M = T ? 812 : 815;
        s = T ? s2 ^ 1 : s2;
      } else {
        M = M == 807 ? (T ? 813 : 452) : (T ? 814 : 453);
        s = s2 ^ 1;
      }
    }
  }
  // 22. The ball along the player.
  if (gap(c.dM, ba) <= 48 && (gap(c.dM, b) <= 24 || bs < 6144) &&
      (ball_above(p, 0, 96) || g_ball.m.vertical_speed > 3008.0f)) {
    M = 792;
    s = closer_contact_variant(p, 792, 0, pt, f);
    c.dM = pt;
    const std::int32_t v792 = covering(c, 792, s);
    // Only the motion number changes here. The side was found for 792 and is kept.
    if (v792 > pace_limit(p, 5888) && v792 > p->speed + 1024) M = 791;
  }
  // 23.
  if (is(M, {803, 804, 812, 815})) {
    const std::uint32_t gb2 = gap(b, c.dM);
    if (gb2 > 71 || (bs < p->top_speed + 1024 && gb2 < 5)) {
      if ((p->command_bits & kSecondManRequest) && gb2 > 71 && start_receive_motion(p, c.d0)) return 1;
      return refuse(p, 231);
    }
    if ((bs < p->speed && gb2 < 9) || gb2 > 95) return refuse(p, 232);
    // A ball at 7000 and 20 off the control direction is refused here, unless the opposing active
    // player is closer to it.
    if (!closer && (bs < 4096 || (bs < 8192 && gb2 <= 32) || (gb2 <= 16 && bs < p->speed))) return refuse(p, 233);
    if (is(p->action_state, {4, 5, 6})) return refuse(p, 234);
  }
  // 24. The contact point.
  c.dM = steer_off_touchline(c.dM, 0x1000);
  ContactReach cr = contact_reach(p, M, c.dM, s, f);
  // With y falling as height grows, this refuses a ball more than 128 above the motion's contact
  // height.
  if (pred_y(f) < cr.height - 128.0f) return refuse(p, 241);
  std::uint16_t pa3 = cr.direction;
  const std::int32_t vc = cr.speed;
  // Drops the worked-out direction for the straight line to pt when it needs too much speed or
  // bends too far from the run or from the contact direction. The reach is then measured again, so
  // pa3 matches the new aim.
  if ((gap(pt, p->move_angle) < gap(c.dM, p->move_angle) && vc > p->speed + 2560 && vc > 4096) ||
      gap(p->move_angle, pa3) > 32 || gap(c.dM, pa3) > 32 ||
      ((vc > pace_limit(p, 4864) || p->speed > pace_limit(p, 4864)) && bs > p->speed + 2048 &&
       gap(p->move_angle, pa3) > 19)) {
    pa3 = contact_reach(p, M, pt, s, f).direction;
    c.dM = pt;
  }
  const std::uint32_t ad = angle_distance(c.dM, pa3);
  // Splits a large disagreement in half: 6000 apart leaves dM 3000 from pa3. Below 2048, dM
  // stands.
  if (ad >= 2048) c.dM = toward(pa3, c.dM, ad / 2);
  // 25. The pad variants.
  const std::uint16_t pd = pad_direction(p);
  if (c.pad && gap(pd, c.dM) >= 8 && is(M, {803, 807, 809})) {
    // Each pad variant is numbered one above its plain form. The list in the test keeps a variant
    // already chosen in step 21 from being raised again.
    M = static_cast<std::uint16_t>(M + 1);
    s = side_of(p->facing, pd) ? 1 : 0;
  }
  // 26. Facing guard.
  if (p->speed <= 2048 || gap(p->facing, p->move_angle) > 32) {
    if (gap(p->facing, c.dM) >= 48) return hand_over(c, 261);
  } else if (gap(p->facing, c.dM) >= 32) {
    const std::uint16_t next = angle_to_point(p->x, p->z, pred_x(f + 1), pred_z(f + 1));
    // If the ball's next point is no farther from his facing than this one, he waits for it. If it
    // is drifting away, the first touch takes over.
    if (gap(p->facing, next) <= gap(p->facing, pt)) return refuse(p, 262);
    return hand_over(c, 263);
  }
  // 27, 28.
  if (g_ball_play.ball_owner == 0 && (gap(ref, pd) <= 32 || p->speed < bs + 2048) && p->ball_dist_sq > 65536 &&
      bs > pace_limit(p, 6400) && c.pad && gap(pd, b) <= 4)
    return refuse(p, 271);
  if (is(M, {812, 813, 814}) && (p->ball_dist_sq > 65536 || gap(c.dM, ba) <= 16) && gap(b, c.dM) <= 16) return refuse(p, 281);
  if (is(M, {807, 809, 812, 813, 814})) c.dM = shift_by_turn_from_move(p, pa3, c.dM, 0x800);
  // 29. Feasibility, with one retry for the weaker forms.
  bool meets = motion_meets_ball(p, M, c.dM, p->speed, s, 0, f, 6, c.rate, 1);
  if (!meets) {
    // Read before the retry, so it describes the first attempt. One retry is made at most: 812
    // with a need of 3000 becomes 813 and never goes on to 814.
    const std::int32_t need = g_player_frame.meet_speed;
    std::uint16_t retry = 0;
    if (M == 453 && p->speed < need) retry = 452;
    else if (M == 812 && need < 3072) retry = 813;
    else if (M == 813 && need < 3328) retry = 814;
    if (retry != 0) {
      M = retry;
      meets = motion_meets_ball(p, M, c.dM, p->speed, s, 0, f, 6, c.rate, 1);
    }
  }
  if (!meets) {
    // The ball's flight counter is read as the frames since it was played.
    if (bs + p->speed >= 8192 && (from_opp || ball_free_frames() <= static_cast<float>(st(10))))
      return start_running_touch(p, 936) ? 1 : refuse(p, 291);
    return refuse(p, 292);
  }
  // 30.
  start_ground_control(c, M, s, c.dM, pa2);
  return 1;
}

// Returns 1 when a motion was started and 0 when the player should carry on. The low running
// meeting is tried before the team-mate and touch-delay checks, so those cannot block it.
int ball_meeting_choice(MatchPlayer* p) {
  const BallPlayState& play = g_ball_play;
  // 1-3.
  if (play.ball_controller == p->id) return 0;
  if (ball_out_of_reach(p)) return 0;
  const int other = (p->side & 1) ^ 1;
  // Must run before the pair is read below, since it sets the entry for this side.
  set_pressing_pair_near_player(other, p, 1);
  const MatchPlayer* pr = player_if_any(g_team_positions.pressing_pair[other][0]);
  // 4.
  if (pick_meet_motion_low_run(p, 0, p->facing, 0)) return 1;
  // 5-7. Giving way to a better-placed presser.
  if (pr) {
    // pr can be null, and then no giving way is considered.
    if (play.ball_owner != 0 && pr->ball_dist_sq < p->ball_dist_sq) return 0;
    std::uint32_t D = p->ball_dist_sq;
    if (play.ball_owner == pr->id) {
      // Handicaps this player when the presser owns the ball. At 300 away his 90000 becomes
      // 155536, so a presser at 350, with 122500, counts as nearer in the test below.
      D += 65536;
      if (gap(p->facing, pr->facing) >= 96 && p->ball_dist <= 384) return 0;
    }
    if (ball_from_opponents(p) && pr->ball_dist_sq < D && gap(pr->facing, pr->bearings[player_slot(p->id)]) <= 64 &&
        gap(p->facing, pr->facing) <= 48)
      return 0;
  }
  // 8. Until he may touch it, only a deflection (not built: nothing).
  if (!touch_delay_passed(p)) return 0;
  // 9, 10.
  const std::uint8_t situation = get_game_state(1);
  // In these situations only the ground control is skipped. The running touches and the first
  // touch are still tried.
  if (situation != 2 && situation != 4 && situation != 9 && g_ball.state != kBallKickedOff &&
      choose_ball_meeting_motion(p, p->ball_angle, 0))
    return 1;
  // Comes after the ground control, so another owner within 576 of the ball stops only the
  // fallback touches.
  if (play.ball_owner != 0 && play.ball_owner != p->id && player_by_id(play.ball_owner).ball_dist < 576) return 0;
  // 11. Running touches.
  if (pad_held() && gap(p->move_angle, pad_direction(p)) <= 64) {
    if (try_running_touch_families(p, 1)) return 1;
  } else if (p->speed > pace_limit(p, 4352) && gap(p->facing, p->move_angle) <= 32) {
    // Also reached with the pad held but pointing more than 64 off the run.
    if (try_running_touch_families(p, 0)) return 1;
  }
  // 12.
  return choose_first_touch_motion(p, p->ball_angle) ? 1 : 0;
}
