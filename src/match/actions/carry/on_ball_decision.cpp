/*
 * Chooses the turn or touch motion by which a player near the ball takes it toward a wanted
 * direction. choose_on_ball_action passes one Decision through steps in a fixed order: a negative
 * answer goes on to the next, zero ends without a move, and a started move ends it too. Later
 * steps rely on what earlier ones left there, such as the gap, the turn side and the speed cap. A
 * candidate motion is measured against the predicted ball, and its speed and direction must suit
 * the player's own before it starts. Starting writes the motion, sub-state, aims and
 * action_param_d into the player record.
 */
#include "match/actions/carry/on_ball_decision.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "graphics/data/skeleton_post.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/carry/turn_moves.h"
#include "match/actions/carry/turn_starters.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace turn_moves;

namespace {

// The pressure set: motions after which a touch is rushed.
bool pressure_motion(std::uint16_t m) { return is(m, {38, 50, 51, 52, 64, 68}); }

std::int32_t pred_speed(int k) { return g_ball.prediction.speed[prediction_frame(k)]; }
float abs_vertical_speed() { return std::abs(g_ball.m.vertical_speed); }

const MatchPlayer& opponent_of(const MatchPlayer* p) { return player_slot_record(player_slot(opposing_active_id(p))); }

// The quantities the steps share.
struct Decision {
  MatchPlayer* p;
  bool dir = false;  // a wanted direction is set
  // D is a 16-bit angle that wraps at a full turn. It comes from the pad when dir is set,
  // otherwise from the goal bearing, and reshape_behind may move it.
  std::uint16_t D = 0;
  // The gap from D to the facing, on a scale where 96 stands for 135 degrees and 128 for a half
  // turn. early_gates may replace it with a gap measured from another angle, or lower it, so it
  // can differ from what measure_gap would give.
  std::uint32_t G = 0;
  int ts = 0;  // the turn side
  int foot = 0;
  // T is the motion table's base rate and R the player's own. rate is the one k() uses: R through
  // the sharp and medium turns, then the mean of R and T from the half turns on, so the same n can
  // give a different k later.
  float T = 1.0f, R = 1.0f, rate = 1.0f;
  // Motion frames cut from the start of a move under pressure or by skill. Steps start the motion
  // that much later and shorten the wait to contact by the same amount, so the ball is met on the
  // same motion frame: with c 4, the cut inside starts at 4 and meets the ball 10 later, still on
  // frame 14.
  int c = 0;
  // The highest speed a measured move may ask for in several steps. prepare sets it 8 per cent
  // above carry_top_speed, and half_turns lowers it to carry_top_speed itself, which turn_in_place
  // then inherits.
  std::int32_t cap = 0;
  // BG is the gap between his facing and the ball's direction, kept at 0 for a ball slower than
  // 4096 so that a slow ball counts as running with him. OB is the gap between D and the
  // opponent's bearing with lead.
  std::uint32_t BG = 0, OB = 0;
  bool close_opp = false;
  // Opens half_turns. The sharp turns set it, drag_back may clear it, and medium_group can set it
  // again for a player no faster than carry_top_speed.
  bool turn = false;

  std::int32_t sp() const { return p->speed; }
  std::int32_t lim(std::int32_t n) const { return pace_limit(p, n); }
  // Converts a number of motion frames into game frames at the current rate; the result indexes
  // the ball prediction at the moment of contact.
  int k(int n) const { return frames_to_cover(static_cast<float>(n), rate); }
  void measure_gap() {
    G = gap(D, p->facing);
    ts = side_of(D, p->facing);
  }
  // D turned from the facing by at most 0x6e00, then the reversed ball
  // direction turned toward that by at most 0x6e00.
  void reshape_behind() {
    // As a half turn is 0x8000, the second turn stops at most 0x1200 short of d1. With facing 0, D
    // 0x6000 and ball direction 0x5000, d1 is 0x6000, the reversed ball direction is 0xd000, and D
    // becomes 0x6200. G and ts must be measured again because D moved.
    const std::uint16_t d1 = turned(p->facing, D, 0x6e00);
    D = turned(static_cast<std::uint16_t>(ball_dir() + 0x8000), d1, 0x6e00);
    measure_gap();
  }
};

// The mark lives on the shared ball and outlasts this decision: slow_sharp_turn refuses its turns
// while it is set and touch_run is below 2.
void set_runaway() { g_ball.runaway_mark = 1; }

// Steps 1 and 2: guards and the wanted direction. -1 goes on, else the
// answer.
int guards_and_direction(Decision& d) {
  MatchPlayer* p = d.p;
  // The flag is raised before the other guards, so a refusal also uses up the decision, and a
  // second call finds the flag and answers 0 until it is cleared.
  if (g_player_frame.update_once_flags & kOnBallDecisionRan) return 0;
  g_player_frame.update_once_flags |= kOnBallDecisionRan;
  const std::uint16_t m = motion_of(p);
  if (m == 111) return 0;
  if (is(p->action_state, {4, 5, 6, 8, 9, 10, 65, 251})) return 0;
  if (p->return_state != kNoReturnState) return 0;
  // One player per side decides, the active one; a player already in the meet-ball state is let
  // through as well.
  if (p->action_state != kActMeetBall && g_active_player_pair[p->side & 1].active != p->id) return 0;
  if (p->ball_dist > 2048) return 0;
  // Just after a touch the ball is left alone for st(4) frames, unless he moves at no more than a
  // quarter of his pace limit.
  if (g_ball.state == kBallTouched && p->speed > d.lim(6400) / 4 && ball_free_frames() <= static_cast<float>(st(4))) return 0;
  if (ball_out_of_reach(p)) return 0;
  // The pad has priority over the goal direction below. Setting dir here matters later, since
  // several steps use other motions and limits, or refuse, when the direction is not the player's
  // own choice.
  if (g_match_pads.current_direction != 0) {
    d.dir = true;
    d.D = pad_direction(p);
    d.measure_gap();
    return -1;
  }
  if ((p->command_bits & 0x200) == 0 || p->action_state == kActSkillMove) return 0;
  // Adding half a step before masking rounds the goal bearing to the nearest sixteenth of a turn:
  // 0x1900 becomes 0x2100 and then 0x2000, while 0x1700 becomes 0x1f00 and then 0x1000.
  d.D = static_cast<std::uint16_t>((p->goal_angle + 0x800) & 0xf000);
  d.measure_gap();
  // Already facing the goal closely enough, he needs no turn and just receives the ball along his
  // facing, unless he is in motion 47 or 48 or both he and the ball are slow.
  if (d.G < 24) {
    if (m == 47 || m == 48) return 0;
    if (ball_speed() < 1024 && p->speed < 1024) return 0;
    return start_receive_motion(p, p->facing);
  }
  return -1;
}

// Steps 3 to 5.
int early_gates(Decision& d) {
  MatchPlayer* p = d.p;
  if (ball_loose()) {
    // For a loose ball coming straight at him from the front, the gap is taken from the bearing to
    // the ball instead of the facing. The range test below then works on that value.
    if (gap(ball_dir(), p->ball_angle) > 111 && gap(p->ball_angle, p->facing) <= 8) d.G = gap(d.D, p->ball_angle);
    if (d.G >= 80 && d.G <= 112 && ball_speed() > 4096 && gap(p->facing, p->move_angle) <= 32 &&
        gap(d.D, ball_dir()) <= 48)
      d.reshape_behind();
  }
  const std::uint16_t m = motion_of(p);
  if (d.G < 14) {
    if (m != 57) return 0;
    // In motion 57 a small gap to the facing does not mean the turn is done, because far_side_turn
    // starts it with a heading opposite to D. The gap is therefore judged again from wanted_angle.
    d.G = gap(d.D, p->wanted_angle);
    if (d.G < 14) return 0;
  }
  const float since = ball_free_frames();
  const bool owner_exists = someone_in_possession();
  // This and the next tests are waiting times after the last touch, so that a ball just played is
  // not turned on again at once: st(12) for the running last toucher or a free ball, st(18) for a
  // player who does not own a ball that someone has.
  if (is_last_toucher(p) && !is_ball_controller(p) && p->speed > d.lim(4864) && g_ball_play.touch_run == 0 &&
      since <= static_cast<float>(st(12)))
    return 0;
  if (!owner_exists && g_ball.state != kBallTouched && since <= static_cast<float>(st(12))) return 0;
  if (is_ball_controller(p) && p->speed >= 2048 && g_ball.m.flight_state != 0) return 0;
  if (owner_exists && !is_ball_owner(p) && since <= static_cast<float>(st(18))) return 0;
  if (is(m, {61, 62, 65}) && motion_frame_of(p) <= 10.0f) {
    if (d.G < 49) return 0;
    // In the first 10 frames of these touches just a clear change of direction, 49 or more, breaks
    // in. Capping the gap at 72 keeps it below the 80 where the reversing and sharp turns begin.
    d.G = std::min<std::uint32_t>(d.G, 72);
  }
  if (m == 69 || m == 70) return 0;
  if (!is_last_toucher(p) && since >= static_cast<float>(st(16)) && !try_win_ball_from_holder(p)) return 0;
  return -1;
}

// Step 6: a ball running away from the player.
int ball_running_away(Decision& d) {
  MatchPlayer* p = d.p;
  // ball_angle points from him to the ball, so a gap above 95 means the ball travels back toward
  // him. The rest of the step is for that ball, moving faster than 6144, with a turn of 32 or more
  // wanted.
  if (d.G <= 31 || pred_speed(0) <= 6144 || gap(ball_dir(), p->ball_angle) <= 95) return -1;
  if (dist_sq_to_opposing_active(p) <= 0x90000 && gap(opponent_bearing_with_lead(p, d.D, 0x24000), d.D) > 31)
    return -1;
  if (p->speed > d.lim(7424) || !ball_loose()) return -1;
  // Measures D against the line back along the ball's path: 0 means he wants to go where the ball
  // comes from. The starter gets the first try; if it declines, a ball about to arrive in front of
  // him is left alone unless D lies within 39 of that line.
  const std::uint32_t back_gap = gap(static_cast<std::uint16_t>(ball_dir() + 0x8000), d.D);
  if (try_turn_against_ball_run(p, d.D, back_gap)) return 1;
  if (back_gap > 39 && gap(p->facing, ball_dir()) > 111 && gap(p->facing, p->ball_angle) <= 32 &&
      ball_within(p, 144, fr(10) + 1) && pred_speed(0) > 6144)
    return 0;
  if (d.G > 111 && gap(d.D, ball_dir()) <= 32 && ball_speed() > 2048) d.reshape_behind();
  return -1;
}

// Step 7.
int prepare(Decision& d) {
  MatchPlayer* p = d.p;
  if (ball_loose() && ball_speed() > 0x4800 && g_ball_play.landing_point_x != kNoPoint && !is_last_toucher(p))
    return 0;
  // A controlled ball is stopped and its prediction simulated afresh, so the steps that follow aim
  // at a ball lying still. This changes the shared ball even when no move is started, and it must
  // come before BG is taken from the ball's speed.
  if (is_ball_controller(p)) {
    g_ball.m.speed = 0;
    simulate_ball_frames(st(24));
  }
  d.BG = ball_speed() < 4096 ? 0 : gap(p->facing, ball_dir());
  d.OB = gap(d.D, opponent_bearing_with_lead(p, d.D, 0x40000));
  d.cap = static_cast<std::int32_t>(static_cast<float>(p->carry_top_speed) * 1.08f);
  // An opponent less than 256 units away while he runs fast. It raises the gap needed for the full
  // turn back to 104, rules out the cut inside and makes the drag back use motion 54.
  d.close_opp = d.G <= 112 && p->speed > d.lim(5888) && dist_sq_to_opposing_active(p) <= 65535;
  return -1;
}

// Step 8: the full turn back (motions 552 and 28).
int full_turn_back(Decision& d) {
  MatchPlayer* p = d.p;
  // The full turn is for a player at least 10 per cent above his carrying top speed, with the ball
  // running roughly the way he faces and the opponent's bearing within 64 of D.
  if (is_ball_controller(p) || d.G < (d.close_opp ? 104u : 80u) || d.OB >= 65 || d.BG >= 33 ||
      static_cast<float>(p->speed) < 1.1f * static_cast<float>(p->carry_top_speed))
    return -1;
  const int k = d.k(24);
  const std::uint16_t h = angle_to_ball_at(p, k);
  if (!wins_ball_point_against_presser(p, k)) return 0;
  if (pred_speed(k) > 0x2000 && gap(d.D, ball_dir()) <= 16) return 0;
  if (!ball_within(p, 96, k) || gap(h, p->facing) > 16) return 0;
  const std::uint16_t m = d.G < 112 ? 552 : 28;
  // Near an exact half turn the side of D is decided by a tiny difference, so from 126 on the foot
  // picks the mirror instead.
  const int mirror = d.G < 126 ? 1 - d.ts : d.foot;
  const Measure mt = by_travel(p, m, h, mirror, k, 0.0f, 24, d.R);
  if (gap(mt.a, p->move_angle) > 15) return 0;
  // The second limit grants 128 above top speed for each step speed_cap lies below 4: with
  // speed_cap 2 the move may ask for top_speed + 256.
  if (mt.v <= p->speed + 1024 && mt.v <= (4 - p->speed_cap) * 128 + p->top_speed) {
    start_move(p, {.motion = m, .sub = 96, .blend = 4, .mirror = mirror, .heading = h, .meet = mt,
                   .speeds = SpeedWrite::kMoveOnly});
    set_aims(p, h, d.D, -1);
    p->action_param_d = is_ball_owner(p) ? 0 : 512;
    return 1;
  }
  if (ball_within_now(p, 64) && is_ball_owner(p)) set_runaway();
  if (p->speed > d.lim(6400)) return 0;
  return -1;
}

// Step 11: the medium group at low speed (step turn, motion 745).
int medium_group(Decision& d) {
  MatchPlayer* p = d.p;
  const int k = d.k(6);
  if (d.dir && d.G >= 50 && p->speed < d.lim(3328)) {
    // The step turn is used when the ball bounces too much, will not be within 64 units, or lies
    // on the wrong foot without already running fast along D. If it cannot start, control passes
    // on to the tests below; otherwise motion 745 plays the ball.
    const bool step = abs_vertical_speed() >= 2256.0f || !ball_within(p, 64, k) ||
                      (d.foot != d.ts && (gap(d.D, ball_dir()) > 32 || ball_speed() <= 4096));
    if (step) {
      if (start_step_turn(p, d.D, d.ts, d.R)) return 1;
    } else {
      if (ball_speed() > 4096 && gap(d.D, ball_dir()) <= 16) return 0;
      const Measure mt = by_frames(p, 745, p->facing, d.ts, k);
      if (mt.v < 3072 && mt.v < p->speed + 1024) {
        if (gap(opponent_bearing_with_lead(p, d.D, 0x10000), d.D) > 79) return 0;
        start_move(p, {.motion = 745, .start_frame = 4, .sub = 213, .blend = 4, .mirror = d.ts,
                       .heading = p->facing, .meet = mt, .speeds = SpeedWrite::kNone, .turn_step_zero = true});
        set_aims(p, d.D, -1, -1);
        p->action_param_d = 0;
        aim_motion_at_ball_point(p, p->facing, 0, k, 0);
        return 1;
      }
    }
    if (is_ball_owner(p) && p->speed < 2048) return 0;
  }
  d.turn = d.turn || (d.dir && d.G >= 50 && p->speed <= p->carry_top_speed);
  return -1;
}

// Step 9.1: the reverse group (motions 88, 746, 741, 566, 58).
int reverse_group(Decision& d, int k0) {
  MatchPlayer* p = d.p;
  const std::uint16_t now = motion_of(p);
  // A player already in one of these motions, or turning to the goal without the pad, skips the
  // entry tests. Others need enough ability or low speed, a gap above 103 (above 99 for a loose
  // ball) and a ball that is not bouncing hard.
  const bool tried = is(now, {73, 79, 46, 93}) || !d.dir ||
                     ((ability_wb(p, 12, 14) > 59 || p->speed < d.lim(5376)) &&
                      (p->speed < d.lim(5376) || d.BG < 49) && (d.G > 103 || (d.G > 99 && ball_loose())) &&
                      abs_vertical_speed() < 3008.0f);
  if (!tried) return -1;
  if (!wins_ball_point_against_presser(p, k0)) return 0;
  if (pred_speed(k0) > 0x2000 && gap(d.D, ball_dir()) <= 16) return 0;
  int mirror = d.foot;
  if (d.dir && (p->command_bits & 0x200) && (p->speed < 2048 || gap(d.D, p->move_angle) <= 32))
    return start_button_turn(p);
  const bool trait = squad_trait_b18(p);
  const int half_c = d.c / 2;
  const auto back = static_cast<std::uint16_t>(d.D + 0x8000);
  std::uint16_t m = 0, h = 0;
  std::int32_t cap = 0;
  int k = k0, n = 10;
  if (!d.dir) {
    m = 58;
    h = p->facing;
    cap = std::min(p->speed + 1024, d.lim(7424));
    if (!ball_within_now(p, 48)) return 0;
  } else if (p->speed > (trait ? d.lim(4352) : 2048) && gap(p->facing, p->move_angle) <= 32) {
    m = 88;
    h = back;
    k = d.k(14 - half_c);
    cap = std::min(p->top_speed, p->speed + 1024);
    n = 14;
  } else {
    if (!trait) {
      m = 746;
      cap = 3072;
      // Coming out of one of these motions, his travel has already parted from his facing, so the
      // side is taken from the move angle and the cap follows his present speed instead of the
      // fixed 3072.
      if (is(now, {73, 79, 46})) {
        mirror = side_of(p->move_angle, p->facing);
        cap = p->speed + 1024;
      }
      h = toward_side(back, motion_angle_rate(746, 10 - half_c, 180), 1 - mirror);
    } else {
      m = 741;
      h = toward_side(p->facing, 0x1b04, 1 - mirror);
      cap = p->carry_top_speed - 1024;
    }
    if (ball_loose() && !motion_meets_ball(p, m, h, p->speed, mirror, half_c, k, 10, d.R, 1)) return 0;
  }
  Measure mt = by_travel(p, m, h, mirror, k, static_cast<float>(half_c), n, d.R);
  if (p->speed > 1536 && gap(mt.a, p->move_angle) > 40) return 0;
  // Motion 88 is dropped if it would brake him too hard or send him off his line. The replacement
  // is measured with the same k and n, so it is still aimed at the ball position of the longer
  // motion.
  if (m == 88 && (mt.v + 2560 < p->speed || (mt.v < d.lim(4352) && mt.v < p->speed) ||
                  gap(mt.a, p->move_angle) > 63)) {
    if (is(now, {554, 555, 562, 692})) start_motion(p, 50, 0);
    if (!trait) {
      m = 566;
      h = back;
    } else {
      m = 741;
      h = toward_side(p->facing, 0x1998, 1 - mirror);
      cap = p->carry_top_speed - 1024;
    }
    mt = by_travel(p, m, h, mirror, k, static_cast<float>(half_c), n, d.R);
  }
  if (!ball_within(p, 48, k) || mt.v + 2560 < p->speed) return 0;
  if (mt.v <= cap && mt.v <= p->speed + 3072) {
    const std::uint16_t sub = !d.dir ? 82 : m == 88 ? 88 : m == 741 ? 216 : 89;
    start_move(p, {.motion = m, .start_frame = half_c, .sub = sub, .blend = 4, .mirror = mirror, .heading = h,
                   .meet = mt});
    set_aims(p, h, d.D, d.D);
    p->action_param_d = 0;
    // Sub-state 89 serves motions 746 and 566. The facing is set exactly opposite to D after the
    // start, replacing the heading used for the measurement.
    if (sub == 89) p->facing = static_cast<std::uint16_t>(d.D - 0x8000);
    return 1;
  }
  if (d.BG < 17 && ball_within_now(p, 48)) {
    p->collision_class = 0;
    return 0;
  }
  // Going on to the far-side turn takes a pad direction, a speed of at least 1024 and none of
  // these three motions; the rest end here without a move.
  if (!d.dir || p->speed < 1024 || is(now, {46, 73, 79})) return 0;
  return -1;
}

// Step 9.2: raised balls and the turn on the ball's far side (motion 57).
int far_side_turn(Decision& d, std::uint16_t hb) {
  MatchPlayer* p = d.p;
  if (d.G <= 111) return -1;
  const int k = d.k(16);
  // A ball that will not be within 96 units at contact is tried as a high ball and then as a
  // bouncing one. slow_sharp_turn asks the same two starters in the opposite order.
  if (!ball_within(p, 96, k)) {
    if (start_high_ball_turn(p, d.D, hb, d.R, d.ts) || start_bouncing_ball_turn(p, d.D, d.R)) return 1;
    return -1;
  }
  if ((is_ball_controller(p) && p->speed >= 3072) || !wins_ball_point_against_presser(p, k)) return 0;
  if (ball_loose() && pred_speed(k) < 6144 && gap(d.D, ball_dir()) <= 32) return 0;
  const int mirror = (is_ball_owner(p) && d.G > 123) ? d.foot : side_of(hb, d.D);
  const auto h = static_cast<std::uint16_t>(d.D + 0x8000);
  const Measure mt = by_travel(p, 57, h, mirror, k, 0.0f, 16, d.R);
  if (mt.v < 3072 || gap(mt.a, p->move_angle) >= 8) return 0;
  // Between 3072 and 4095 no upper limit applies. Above that the skill shifts the limit: a
  // rescaled value of 80 gives 3 * 80 - 425 = -185, so the move may ask for at most 185 below top
  // speed, or d.cap if that is lower.
  if (mt.v > 4095 &&
      (mt.v > p->speed + 3072 || mt.v > std::min(d.cap, 3 * rescaled(p, 2, 21, 40) - 425 + p->top_speed))) {
    if (ball_within_now(p, 64) && is_ball_owner(p) && (d.BG <= 16 || p->ball_dist >= 256)) set_runaway();
    return 0;
  }
  start_move(p, {.motion = 57, .sub = 80, .blend = 4, .mirror = mirror, .heading = h, .meet = mt});
  set_aims(p, h, d.D, -1);
  p->state_bytes[5] = static_cast<std::uint8_t>(16 - k);
  p->action_param_d = is_ball_owner(p) ? 0 : 512;
  return 1;
}

// Step 10.1: the sharp turns at low speed (motions 738, 740, 737).
int slow_sharp_turn(Decision& d) {
  MatchPlayer* p = d.p;
  if (is_ball_controller(p) && p->speed >= 3072) return 0;
  const bool trait = squad_trait_b18(p);
  // The trait raises the speed up to which these turns are allowed and also selects motion 737
  // instead of the 738 and 740 pair.
  if (p->speed < (trait ? d.lim(5376) : d.lim(3328))) {
    int k = d.k(6);
    if (g_ball_play.touch_run < 2 && g_ball.runaway_mark) return 0;
    if (!ball_within(p, 96, k))
      return (start_bouncing_ball_turn(p, d.D, d.R) || start_high_ball_turn(p, d.D, p->facing, d.R, d.ts)) ? 1 : 0;
    if (!trait) {
      k = d.k(8 - d.c);
      if (gap(p->ball_angle, p->facing) > 47 || !ball_within(p, 96, k) || is_ball_controller(p)) return 0;
      // Motion 738 takes the turn away from the foot side or a ball beyond 64 units, mirrored the
      // other way and met on frame 8. Motion 740 needs the ball close and meets it on frame 6,
      // hence the new k below.
      const bool far = (1 - d.ts) == d.foot || !ball_within(p, 64, k);
      const std::uint16_t m = far ? 738 : 740;
      const int mirror = far ? 1 - d.ts : d.ts;
      if (!far) k = d.k(6 - d.c);
      // The motion's angle is scaled to the wanted gap, with 96 as full size: a gap of 84 turns
      // seven eighths of it. The division is in whole numbers.
      const std::int32_t turn = motion_angle_rate(m, 8, far ? 150 : 135) * static_cast<std::int32_t>(d.G) / 96;
      const std::uint16_t h = toward_side(p->facing, turn, d.ts);
      const Measure mt = by_frames(p, m, h, mirror, k);
      if (p->speed > 2048 && gap(mt.a, p->move_angle) > 31) return 0;
      if (mt.v < 4608 && mt.v < p->speed + 2048) {
        if (gap(opponent_bearing_with_lead(p, d.D, 0x10000), d.D) > 79) return 0;
        start_move(p, {.motion = m, .start_frame = d.c, .sub = static_cast<std::uint16_t>(far ? 57 : 176), .blend = 6,
                       .mirror = mirror, .heading = h, .meet = mt, .speeds = SpeedWrite::kNone});
        p->action_param_d = 0;
        if (far) set_aims(p, turned(p->facing, d.D, 0x6000), -1, d.D);
        else set_aims(p, h, turned(p->facing, d.D, 0x6000), d.D);
        aim_motion_at_ball_point(p, h, 0, k, 0);
        return 1;
      }
    } else {
      k = d.k(10);
      if (!wins_ball_point_against_presser(p, k)) return 0;
      if (ball_loose() && pred_speed(k) > 6144 && gap(d.D, ball_dir()) <= 16) return 0;
      const std::uint16_t h = toward_side(p->facing, 0x1c70, 1 - d.ts);
      const Measure mt = by_frames(p, 737, h, d.ts, k);
      if (p->speed > 1536 && gap(mt.a, p->move_angle) > 40) return 0;
      if (d.BG <= 32 && mt.v + 2560 < p->speed) return 0;
      if (mt.v > 4096 && mt.v > p->speed + 2560) return 0;
      std::int32_t cap = p->carry_top_speed - 1024;
      // An owner whose measured speed is under 2048 while he moves faster than that minimum of
      // 1536 gets his own speed as the cap, so the trait turn does not speed him up.
      if (is_ball_owner(p) && mt.v < 2048 && p->speed > 1536 && p->speed < cap) cap = p->speed;
      if (mt.v < p->speed + 2560 && (mt.v <= 3072 || mt.v <= p->speed - 1536 || mt.v <= cap)) {
        start_move(p, {.motion = 737, .sub = 216, .blend = 4, .mirror = d.ts, .heading = h, .meet = mt});
        set_aims(p, h, turned(p->facing, d.D, 0x6800), d.D);
        p->action_param_d = 0;
        // Cancels the blend of 4 frames that start_move was just given, so it has to come after
        // the start.
        if (MotionPlayer* mp = motion_player_of(*p)) mp->blend_frames = 0;
        return 1;
      }
    }
  }
  // An almost standing player stops here, because the cut and the drag that follow are moves out
  // of a run.
  if (p->speed < 1024) return 0;
  return -1;
}

// Step 10.2: the cut inside (motion 53).
int cut_inside(Decision& d) {
  MatchPlayer* p = d.p;
  // Needs a loose ball crossing his facing at a gap of 32 to 72, or a skilled owner, and in both
  // cases a quick ball within 48 units and no close opponent.
  const bool tried = ((ball_loose() && d.BG >= 32 && d.BG <= 72) || (rescaled(p, 2, 14, 40) > 49 && is_ball_owner(p))) &&
                     !d.close_opp && ball_within_now(p, 48) && ball_speed() > d.lim(4352);
  if (!tried) return -1;
  int k = d.k(14 - d.c);
  if (!wins_ball_point_against_presser(p, k) || !ball_within(p, 48, k)) return 0;
  const std::uint16_t h =
      toward_side(p->facing, motion_angle_rate(53, 14, 135) * static_cast<std::int32_t>(d.G) / 96, d.ts);
  int start = d.c;
  Measure mt = by_frames(p, 53, h, d.ts, k);
  // If the measured speed is over 4096 below his own, the cut is retried with a later start. Each
  // pair adds up to 14, so the ball is still met on frame 14 but sooner in time: 12 frames from
  // start 2, then 10 from start 4. The retries must come within 2560 of his speed.
  if (mt.v + 4096 < p->speed) {
    bool reached = false;
    for (const auto& t : {std::pair{12, 2}, std::pair{10, 4}}) {
      k = d.k(t.first);
      start = t.second;
      mt = by_frames(p, 53, h, d.ts, k);
      if (mt.v + 2560 >= p->speed) {
        reached = true;
        break;
      }
    }
    if (!reached) return 0;
  }
  if (p->speed > 2560 && mt.v > 2048 && (gap(mt.a, p->facing) > 16 || gap(mt.a, p->move_angle) > 16)) return 0;
  if (mt.v > 3583 && (mt.v > p->speed + 1024 || mt.v > d.cap - 256)) {
    if (ball_within_now(p, 96)) set_runaway();
    return 0;
  }
  start_move(p, {.motion = 53, .start_frame = start, .sub = 69, .blend = 4, .mirror = d.ts, .heading = h, .meet = mt});
  set_aims(p, h, d.D, d.D);
  p->action_param_d = 0;
  return 1;
}

// Step 10.3: the drag back (motions 54 and 55). -1 goes on; *turn* is
// cleared when the drag would brake too hard.
int drag_back(Decision& d, bool dribble_allowed) {
  MatchPlayer* p = d.p;
  const int k = d.k(14 - 2 * d.c);
  std::int32_t v = 0;
  bool tried = wins_ball_point_against_presser(p, k) && ball_within(p, 192, k) &&
               (!ball_loose() || gap(p->ball_angle, p->facing) <= 63);
  bool running = false;
  // A loose ball running across him must pass within 48 units at contact; this case also favours
  // motion 55 over 54 unless an opponent is close.
  if (tried && ball_loose() && ball_speed() > 4096 && gap(ball_dir(), d.D) <= 72 && gap(ball_dir(), p->facing) > 31) {
    tried = ball_within(p, 48, k);
    running = true;
  }
  if (tried && gap(angle_to_ball_at(p, k), p->facing) > 31) tried = false;
  if (tried && !ball_within(p, 96, k)) {
    if (start_bouncing_ball_turn(p, d.D, d.R)) return 1;
    tried = false;
  }
  if (tried) {
    const std::uint16_t wanted = turned(p->facing, d.D, 0x6000);
    const bool fifty_four = d.close_opp || (!running && (d.ts != d.foot || !ball_within(p, 48, k)));
    const std::uint16_t m = fifty_four ? 54 : 55;
    const int mirror = fifty_four ? 1 - d.ts : d.ts;
    const Measure mt = by_travel(p, m, p->facing, mirror, k, static_cast<float>(2 * d.c), 14, d.rate);
    if (p->speed > 1536 && gap(mt.a, p->move_angle) > 40) return 0;
    v = mt.v;
    // Losing more than 4096 would be too abrupt. Clearing turn keeps half_turns from trying as
    // well, unless medium_group sets it again.
    if (mt.v + 4096 < p->speed) {
      d.turn = false;
      return -1;
    }
    const std::int32_t cap = fifty_four ? 3 * rescaled(p, 2, 21, 40) - 425 + p->top_speed : d.cap;
    // Two ranges are accepted: a clear braking of more than 2048, whatever the cap, or a speed up
    // to 4096 above his own that stays within the cap.
    if (mt.v >= 3072 && (mt.v + 2048 < p->speed || (mt.v <= p->speed + 4096 && mt.v <= cap))) {
      start_move(p, {.motion = m, .start_frame = 2 * d.c, .sub = 64, .blend = 8, .mirror = mirror,
                     .heading = p->facing, .meet = mt, .speeds = SpeedWrite::kMoveOnly});
      set_aims(p, p->facing, wanted, -1);
      p->action_param_d = 0;
      return 1;
    }
  }
  if (dribble_allowed) return -1;
  if (!ball_within_now(p, 96) || v <= p->speed) return 0;
  if (is_ball_owner(p)) {
    set_runaway();
    return 0;
  }
  if (gap(p->facing, ball_dir()) > 32) return 0;
  p->collision_class = 0;
  return 0;
}

// Steps 9 and 10.
int big_and_sharp_turns(Decision& d) {
  MatchPlayer* p = d.p;
  if (d.G >= (d.dir ? 80u : 88u)) {
    const int k = d.k(10 - d.c / 2);
    const std::uint16_t hb = angle_to_ball_at(p, k);
    if (const int r = reverse_group(d, k); r >= 0) return r;
    if (const int r = far_side_turn(d, hb); r >= 0) return r;
  }
  const bool dribble_allowed = !d.dir || d.G <= 80 || (p->speed > d.lim(5888) && d.G <= 88);
  // In possession a sharp turn starts at 84, otherwise at 80 unless the ball already races along
  // D. An owner at low speed with a gap of 82 is thus neither sharp nor allowed to dribble on, and
  // the line below ends with 0.
  const bool sharp = someone_in_possession()
                         ? d.G >= 84
                         : d.G >= 80 && !(d.BG >= 80 && gap(d.D, ball_dir()) <= 32 && ball_speed() > 10240);
  if (!d.dir || !sharp) return dribble_allowed ? -1 : 0;
  d.turn = true;
  if (const int r = slow_sharp_turn(d); r >= 0) return r;
  if (const int r = cut_inside(d); r >= 0) return r;
  return drag_back(d, dribble_allowed);
}

void half_turn_slowdown(Decision& d) {
  MatchPlayer* p = d.p;
  // Half the excess over the cap, held between 512 and 1024: 600 too fast gives 300 and is raised
  // to 512, while 1600 too fast gives 800.
  if (p->speed > d.cap) p->action_param_d = std::clamp((p->speed - d.cap) / 2, 512, 1024);
  else p->action_param_d = is_ball_owner(p) ? 0 : 512;
}

// Step 12: the half turns (motions 73 and 79).
int half_turns(Decision& d) {
  MatchPlayer* p = d.p;
  int k = d.k(10 - d.c / 2);
  if (!d.turn || !ball_within(p, 96, k)) return -1;
  if (ball_loose() && pred_speed(k) >= 8192 && gap(d.D, ball_dir()) <= 16) return 0;
  const int mirror = 1 - d.ts;
  d.cap = p->carry_top_speed;
  const float s = static_cast<float>(d.c / 2);
  std::int32_t v = 0;
  // On the foot side motion 73 keeps the present facing. On the other side motion 79 may take a
  // new heading toward the ball, which must stay within 47 of the facing.
  if (mirror == d.foot) {
    const Measure mt = by_travel(p, 73, p->facing, mirror, k, s, 10, d.rate);
    v = mt.v;
    if (!ball_within(p, 64, k) || mt.v + 2560 < p->speed) return 0;
    if (mt.v <= p->speed + 1024 && mt.v < d.cap) {
      if (gap(mt.a, p->move_angle) > (p->speed <= 2048 ? 48u : 32u)) return 0;
      start_move(p, {.motion = 73, .start_frame = d.c / 2, .sub = 112, .blend = 4, .mirror = mirror,
                     .heading = p->facing, .meet = mt, .turn_step_zero = true});
      set_aims(p, turned(p->facing, d.D, 0x4000), turned(p->facing, d.D, 0x3c00), d.D);
      p->state_bytes[5] = 1;
      half_turn_slowdown(d);
      return 1;
    }
  } else {
    k = motion_frames_to_cover(79, s, d.rate);
    std::uint16_t h = choose_ball_chase_direction(p, k, d.D);
    if (gap(h, p->facing) > 47) return 0;
    const int mir = side_of(h, d.D);
    Measure mt = by_travel(p, 79, h, mir, k, s, 10, d.rate);
    if (gap(mt.a, p->move_angle) >= 12) {
      const std::uint16_t later = angle_to_point(g_bone_world_position.x + p->vx, g_bone_world_position.z + p->vz,
                                                 pred_x(k + 1), pred_z(k + 1));
      // If the direction to the ball one frame later would fit his movement better, he waits and
      // lets a later decision start the turn.
      if (gap(later, p->move_angle) < gap(mt.a, p->move_angle)) return 0;
    }
    const std::uint32_t limit = p->speed <= 2048 ? 48 : (is_ball_owner(p) ? 24 : 32);
    if (gap(mt.a, p->move_angle) > limit) {
      // The heading is bent once, by at most 0x1000, toward the side the measured direction is
      // off, and the move is measured again. If it still misses the limit there is no turn.
      h = nudge_heading_toward_angle(p, mt.a, h, 0x1000);
      mt = by_travel(p, 79, h, mir, k, s, 10, d.rate);
      if (gap(mt.a, p->move_angle) > limit) return 0;
    }
    v = mt.v;
    if (mt.v + 2560 < p->speed) return 0;
    if (mt.v <= p->speed + 1024 && mt.v < d.cap) {
      start_move(p, {.motion = 79, .start_frame = d.c / 2, .sub = 116, .blend = 4, .mirror = mir, .heading = h,
                     .meet = mt, .speeds = SpeedWrite::kMoveOnly, .turn_step_zero = true});
      if (MotionPlayer* mp = motion_player_of(*p)) mp->played = 0;
      p->facing = h;
      set_aims(p, turned(h, d.D, 0x4000), turned(h, d.D, 0x3c00), d.D);
      p->state_bytes[5] = 1;
      half_turn_slowdown(d);
      return 1;
    }
  }
  if (is_ball_owner(p) || p->speed > d.lim(5376)) set_runaway();
  // Going on to the smaller turns is left to a very fast player whose measured speed lies more
  // than 1024 above carry_top_speed; the others stop here.
  if (p->speed < d.lim(7424) || v <= p->carry_top_speed + 1024) return 0;
  return -1;
}

// Step 13: turn in place or step aside.
int turn_in_place(Decision& d) {
  MatchPlayer* p = d.p;
  const int k12 = d.k(12);
  const std::uint16_t first = d.dir ? 71 : 564;
  int k = motion_frames_to_cover(first, static_cast<float>(d.c / 2), d.rate);
  if (!wins_ball_point_against_presser(p, k)) return 0;
  const std::uint16_t now = motion_of(p);
  // tight picks the motions mirrored against the turn side (71, 84 or those without the pad). They
  // serve a bouncing ball, the wrong foot, a gap above 69 or a ball out of close reach, but not a
  // player in motion 65 or a quick loose ball crossing him.
  const bool tight =
      now != 65 && !(ball_loose() && d.BG > 63 && pred_speed(k) > 0x1c00) &&
      (abs_vertical_speed() > 3008.0f || d.foot != d.ts || d.G > 69 || !ball_within(p, 96, k) ||
       is(now, {61, 62, 69, 70}) ||
       (!d.dir && squad_ability_bits(squad_player_of(*p), 7, 16, 3) >= 3));
  const bool ball_other_side = side_of(p->ball_angle, p->facing) != side_of(d.D, p->facing);
  const auto start_like_13 = [&](std::uint16_t m, int start, std::uint16_t sub, int mirror, std::uint16_t h,
                                 const Measure& mt) {
    start_move(p, {.motion = m, .start_frame = start, .sub = sub, .blend = 6, .mirror = mirror, .heading = h, .meet = mt,
                   .reblend_first = true});
    // A quarter of his speed above carry_top_speed, and 0 when he is at or below it: 7000 against
    // 6000 gives 250.
    p->action_param_d = std::max(0, (p->speed - p->carry_top_speed) / 4);
  };
  if (tight && (ball_other_side || gap(p->ball_angle, p->facing) <= 47)) {
    if (!ball_within(p, 192, k)) return 0;
    std::uint16_t m = 0;
    int start = 0;
    if (ball_within(p, 96, k)) {
      if (!d.dir) m = p->speed > d.lim(6592) ? 31 : (rescaled(p, 2, 14, 40) <= 80 ? 564 : 75);
      else {
        m = 71;
        start = std::min(d.c / 2, 2);
      }
      k = motion_frames_to_cover(m, static_cast<float>(start), d.rate);
      if (!ball_within(p, 96, k)) return 0;
    } else {
      if (!d.dir) return 0;
      // Motion 84 reaches for a ball between 96 and 192 units away. It needs a pad direction and a
      // ball less than 128 above the contact point.
      m = 84;
      k = d.k(10);
      if (ball_above_contact(p, 84, k) >= 128) return 0;
    }
    const int mirror = 1 - d.ts;
    // Starts at the bearing of the ball and turns toward the motion's own heading by at most
    // 0x5000, so a ball lying far to one side pulls the heading with it.
    std::uint16_t h = turned(p->ball_angle, toward_side(p->facing, motion_turn_rate(m, 90), d.ts), 0x5000);
    Measure mt = by_travel(p, m, h, mirror, k, static_cast<float>(start), 10, d.rate);
    if (mt.v < 2048) return 0;
    // With an opponent in the way of a move that is too fast, motion 63 takes over, measured with
    // contact on frame 12. The lower half of this step does the same with motion 67.
    if (opponent_blocks_turn(p, k12, d.G) && mt.v > d.cap) {
      m = 63;
      start = 0;
      h = turned(p->facing, d.D, static_cast<std::uint32_t>(motion_angle_rate(63, 12, 45)));
      mt = by_frames(p, m, h, mirror, k12);
    }
    if (d.dir && mt.v + 2560 < p->speed) return 0;
    const float share = m == 84 ? 0.9f : 30.0f / 26.0f;
    // The lowest of three limits, but no less than 3584, so a slow player can still start: at
    // speed 1000 the third gives 3048 and is raised to 3584. The limit is tested just below only
    // for moves that do not slow him by more than 5 per cent.
    const std::int32_t l = std::max(
        std::min({d.cap, static_cast<std::int32_t>(share * static_cast<float>(p->carry_top_speed)), p->speed + 2048}),
        3584);
    if (static_cast<float>(mt.v) >= 0.95f * static_cast<float>(p->speed) && mt.v > l) {
      if (ball_within_now(p, 48) && d.BG <= 16) p->collision_class = 0;
      return 0;
    }
    if ((p->speed > 2048 && gap(mt.a, p->move_angle) > 32) || gap(mt.a, p->facing) > 31) return 0;
    const std::uint16_t sub = is(m, {75, 31, 564}) ? 50 : (m == 63 ? 136 : 48);
    start_like_13(m, start, sub, mirror, h, mt);
    set_aims(p, h, m == 63 ? d.D : h, d.D);
    return 1;
  }
  if (!ball_within(p, 96, k)) return start_raised_ball_turn(p, d.D, d.ts);
  std::uint16_t m = d.dir ? 77 : 82;
  int start = d.dir ? std::min(d.c / 2, 2) : 0;
  k = motion_frames_to_cover(m, static_cast<float>(start), d.rate);
  std::uint16_t h = toward_side(p->facing, motion_turn_rate(m, 90), d.ts);
  Measure mt = by_travel(p, m, h, d.ts, k, static_cast<float>(start), 10, d.rate);
  if (opponent_blocks_turn(p, k12, d.G) && mt.v > d.cap) {
    m = 67;
    start = 0;
    h = turned(p->facing, d.D, static_cast<std::uint32_t>(motion_angle_rate(67, 12, 45)));
    k = k12;
    mt = by_frames(p, m, h, d.ts, k);
  }
  const std::uint16_t to_ball = angle_to_ball_at(p, k);
  // At speed with the ball running his way, the move must follow his line closely, within 16;
  // otherwise up to 48 is allowed.
  const std::uint32_t a_limit = (d.BG <= 63 && p->speed > 2048) ? 16 : 48;
  if (mt.v + 2048 < p->speed || gap(to_ball, p->facing) > 31 || gap(to_ball, h) > 95 ||
      gap(mt.a, p->move_angle) >= a_limit || gap(mt.a, p->facing) > 31)
    return 0;
  if (mt.v <= p->speed + 2048 && static_cast<float>(mt.v) <= 30.0f / 26.0f * static_cast<float>(p->carry_top_speed)) {
    const std::uint16_t sub = m == 77 ? 40 : (m == 67 ? 152 : 50);
    start_like_13(m, start, sub, d.ts, h, mt);
    set_aims(p, h, d.D, d.D);
    return 1;
  }
  if (d.BG <= 16 && ball_within_now(p, 48)) p->collision_class = 0;
  return 0;
}

// The start shared by the outside and inside touches.
void start_touch(Decision& d, std::uint16_t m, int start, std::uint16_t h, std::uint16_t h2, int mirror,
                 const Measure& mt, std::int32_t cap, bool inside) {
  MatchPlayer* p = d.p;
  // The motion starts on h2, and the facing is then set back to h, the heading it was measured
  // with. Sub-state 0 is provisional; the last lines set the real one according to the motion and
  // the side of the touch.
  start_move(p, {.motion = m, .start_frame = start, .sub = 0, .blend = 4, .mirror = mirror, .heading = h2,
                 .meet = mt});
  p->facing = h;
  p->action_flags = 0;
  p->state_bytes[5] = 0;
  if (MotionPlayer* mp = motion_player_of(*p)) mp->blend_frames = 0;
  if (inside) set_aims(p, h, d.D, -1);
  else set_aims(p, h2, d.D, d.D);
  // A quarter of the speed above the cap is added to the base value: 800 over gives 200 for the
  // owner and 584 for another player. Motion 62, chosen when the first measurement was slow, gets
  // -1024 instead.
  const std::int32_t excess = std::max(0, (mt.v - cap) / 4);
  if (m == 62) p->action_param_d = -1024;
  else p->action_param_d = (is_ball_owner(p) ? 0 : 384) + excess;
  if (m == 63) p->sub_state = sub_code(TouchStep::kTurnTouch);
  else if (m == 67) p->sub_state = sub_code(TouchStep::kTurnTouchOther);
  else p->sub_state = inside ? 16 : 8;
}

// Step 14: the small corrections.
int small_corrections(Decision& d) {
  MatchPlayer* p = d.p;
  const bool open = !(gap(d.D, ball_dir()) <= 32 && ball_speed() > 4096);
  int k = d.k(6 - d.c / 2);
  // Slow players try a short touch first, met on frame 6: 743 on the foot side or for a ball well
  // to one side, 742 otherwise. Failing it, an almost standing player gives up unless a loose ball
  // is quick; the rest go on to the running touches.
  if (open && p->speed < 5120 && ball_within(p, 96, k)) {
    const bool outer = d.ts == d.foot || gap(p->ball_angle, p->facing) > 31;
    const std::uint16_t m = outer ? 743 : 742;
    const int mirror = outer ? d.ts : 1 - d.ts;
    const std::uint16_t h = outer ? toward_side(p->facing, motion_angle_rate(743, 6, 45), d.ts)
                                  : toward_side(p->facing, motion_angle_rate(742, 6, 60), d.ts);
    bool ok = !outer || !ball_loose() ||
              motion_meets_ball(p, 743, h, p->speed, d.ts, d.c / 2, k, 6, d.rate, 1);
    const Measure mt = by_frames(p, m, h, mirror, k);
    if (mt.v + 2560 < p->speed || mt.v >= 4096) ok = false;
    if (ok && (p->speed <= 2048 || gap(mt.a, p->move_angle) <= 64)) {
      start_move(p, {.motion = m, .start_frame = d.c / 2, .sub = static_cast<std::uint16_t>(outer ? 0 : 4),
                     .blend = 4, .mirror = mirror, .heading = h, .meet = mt});
      p->action_param_d = 0;
      set_aims(p, d.D, outer ? -1 : h, d.D);
      return 1;
    }
    if (p->speed < 1024 && (someone_in_possession() || ball_speed() <= 4096)) return 0;
  }
  const std::uint16_t now = motion_of(p);
  if (now == 188 || now == 189) return 0;
  if (ball_loose() && ball_speed() > d.lim(5888) && gap(d.D, ball_dir()) <= 16) return 0;
  // Pressure.
  const MatchPlayer& opp = opponent_of(p);
  const int s8 = st(8), s16 = st(16);
  const float ox = opp.x + opp.vx * static_cast<float>(s16), oz = opp.z + opp.vz * static_cast<float>(s16);
  // Pressure is a marker within 320 units of the ball's place in st(8) frames, or the opponent,
  // carried on at his present velocity, within 384 of it in st(16). It cuts 4 of the 8 frames to
  // contact.
  int pr = (marker_dist_sq(p, pred_x(s8), pred_z(s8)) < 102401 ||
            dist_sq_int(ox, oz, pred_x(s16), pred_z(s16)) < 147457)
               ? 4
               : 0;
  int n = 8 - pr;
  k = d.k(n);
  if (!wins_ball_point_against_presser(p, k)) return 0;
  // The heading.
  const auto acceptable = [&](std::uint16_t h) {
    // A heading must leave more than 13 of turn, on the same side as seen from the facing, or the
    // touch would overshoot D or turn him the wrong way.
    return gap(h, d.D) > 13 && side_of(h, d.D) == side_of(p->facing, d.D);
  };
  std::uint16_t h = angle_to_ball_at(p, k);
  // The bearing of the ball serves as heading just when it lies closer to D than the facing does.
  // For a loose ball an unsuitable heading is tried again at half the time, and then the facing is
  // used.
  if (gap(p->facing, d.D) <= gap(h, d.D)) h = p->facing;
  if (ball_loose() && !acceptable(h)) {
    h = angle_to_ball_at(p, k / 2);
    if (gap(p->facing, d.D) <= gap(h, d.D) || !acceptable(h)) h = p->facing;
    if (gap(p->facing, d.D) < 14) return 0;
  }
  d.ts = side_of(d.D, h);
  // The permitted gap between facing and movement shrinks with speed: 32 at speed 4096 and 24 at
  // 6144. A player drifting sideways at pace gets no touch on a loose ball.
  if (ball_loose() && (gap(p->facing, h) > 39 ||
                       (p->speed > 2048 &&
                        static_cast<std::int32_t>(gap(p->facing, p->move_angle)) >= 48 - p->speed / 256)))
    return 0;
  // The cap.
  std::int32_t cap = p->carry_top_speed + 4 * rescaled(p, 2, 14, 40);
  if ((p->command_bits & 0x800) || now == 17 || now == 20) cap = 3 * rescaled(p, 2, 21, 40) - 937 + p->top_speed;
  if (is(opp.action_state, {12, 13, 55, 68})) {
    cap += 512;
    // With the opponent in one of these states the cut is taken from pressure_frame_cut instead. n
    // and k must follow it, as pr is also the start frame of the touch.
    pr = pressure_frame_cut(p);
    n = 8 - pr;
    k = d.k(n);
  }
  const int k12 = d.k(12);
  const bool fast_open = p->speed >= d.lim(4352) && d.BG < 64 && !pressure_motion(now);
  const bool outside = (d.G > 47 || d.ts != d.foot || d.BG > 48 || !is_ball_owner(p)) &&
                       (someone_in_possession() || ball_speed() <= 3072 ||
                        gap(ball_dir(), toward_side(h, 0x3000, d.ts)) > 32);
  if (outside) {
    const int mirror = 1 - d.ts;
    std::uint16_t m = 61;
    if ((p->command_bits & 0x800) && p->speed >= d.lim(7680)) {
      m = 553;
      if (gap(h, p->facing) > 4) return 0;
      // Motion 553 meets the ball on frame 20 instead of 8, at a rate moved once more toward the
      // base rate.
      k = frames_to_cover(static_cast<float>(20 - pr), (d.rate + d.T) / 2.0f);
    }
    if (!ball_within(p, 96, k)) return start_raised_ball_turn(p, d.D, d.ts);
    std::uint16_t h2 = toward_side(h, motion_turn_rate(m, 45), d.ts);
    if (ball_loose() && ball_speed() > 3072 && gap(ball_dir(), toward_side(h2, 0x3000, d.ts)) <= 32) return 0;
    int start = pr;
    Measure mt = by_frames(p, m, h, mirror, k);
    if (mt.v < d.lim(5632) && (mt.v < d.lim(4352) || mt.v < p->speed)) {
      // k may still belong to motion 553, so it is set back to the short contact before the slower
      // touch 62 is measured, and the ball's reach is checked again.
      k = d.k(n);
      if (!ball_within(p, 96, k)) return start_raised_ball_turn(p, d.D, d.ts);
      m = 62;
      mt = by_travel(p, m, h, mirror, k, static_cast<float>(start), n, d.rate);
      cap += 512;
    } else if (opponent_blocks_turn(p, k12, d.G) && mt.v > cap) {
      m = 63;
      start = 0;
      h2 = turned(h, d.D, static_cast<std::uint32_t>(motion_angle_rate(63, 12, 45)));
      mt = by_frames(p, m, h, mirror, k12);
    }
    if (mt.v + 2560 < p->speed || mt.v > p->speed + 2048 || (mt.v > p->speed && mt.v > cap)) return 0;
    const std::uint32_t limit = m == 553 ? 8 : (fast_open ? 16 : 32);
    if (gap(h, p->facing) > limit || gap(mt.a, p->move_angle) > limit || gap(mt.a, h) > 31) return 0;
    start_touch(d, m, start, h, h2, mirror, mt, cap, false);
    return 1;
  }
  if (!ball_within(p, 96, k)) return start_raised_ball_turn(p, d.D, d.ts);
  std::uint16_t m = 65;
  int start = pr;
  Measure mt = by_frames(p, m, h, d.ts, k);
  // The blocking opponent is tested before the slow touch here, the reverse of the outside branch.
  // The two cannot swap freely, since motion 66 raises the cap by 512 and each case replaces m,
  // start and mt.
  if (opponent_blocks_turn(p, k12, d.G) && mt.v > cap) {
    m = 67;
    start = 0;
    h = turned(h, d.D, static_cast<std::uint32_t>(motion_angle_rate(67, 12, 45)));
    k = k12;
    mt = by_frames(p, m, h, d.ts, k);
  } else if (mt.v < d.lim(5632) && (mt.v < d.lim(4352) || mt.v < p->speed)) {
    m = 66;
    mt = by_travel(p, m, h, d.ts, k, static_cast<float>(start), n, d.rate);
    cap += 512;
  }
  if (mt.v + 2560 < p->speed) return 0;
  if (ball_loose() && !motion_meets_ball(p, m, h, p->speed, d.ts, start, k, 8, d.rate, 1)) return 0;
  const std::uint32_t limit = fast_open ? 16 : 48;
  if (mt.v <= p->speed + 2048 && (mt.v <= p->speed || mt.v <= cap) && gap(mt.a, p->move_angle) <= limit &&
      gap(mt.a, h) <= 31) {
    start_touch(d, m, start, h, h, d.ts, mt, cap, true);
    return 1;
  }
  // A ball running across or against his facing ends the search; one running with him goes back to
  // the caller's last test.
  if (d.BG > 16) return 0;
  return -1;
}

}  // namespace

// Skill speeds up the turn motions in bands with a jump between them: a sum of 120 gives the base
// rate, 121 about 1.15 times it, 160 gives 1.2, 161 about 1.32 and 200 gives 1.4.
float on_ball_turn_rate(const MatchPlayer* p) {
  const float t = g_motion_table.base_rate;
  const std::int32_t s = rescaled(p, 2, 14, 40) + ability_wb(p, 2, 7);
  if (s <= 120) return t;
  if (s <= 160) return static_cast<float>(s + 800) * t * 0.00125f;
  return static_cast<float>(s + 500) * t * 0.002f;
}

bool motion_in_pressure_set(const MatchPlayer* p) { return pressure_motion(motion_of(p)); }

// Under pressure 4 frames are cut: a marker within 256 units of the ball's place in st(8) frames,
// the opponent within 288 units of him, or a motion of the pressure set. Otherwise skill decides
// in steps of 7 above 70, so 76 gives 0 and 85 gives 2.
int pressure_frame_cut(const MatchPlayer* p) {
  const int s8 = st(8);
  if (marker_dist_sq(p, pred_x(s8), pred_z(s8)) < 65537 || dist_sq_to_opposing_active(p) < 82945 ||
      motion_in_pressure_set(p))
    return 4;
  const std::int32_t r = rescaled(p, 2, 14, 40);
  return r > 70 ? (r - 70) / 7 : 0;
}

std::uint16_t nudge_heading_toward_angle(const MatchPlayer* p, std::uint16_t angle, std::uint16_t heading,
                                         std::uint32_t limit) {
  const std::uint32_t dist = angle_distance(angle, p->move_angle);
  // A difference of 6144 or more is too large to mend by bending, so the heading is returned
  // unchanged. Below that it turns by the difference up to the limit: 5000 with limit 4096 turns
  // 4096, and 2048 turns 2048.
  if (dist > 6143) return heading;
  return toward_side(heading, static_cast<std::int32_t>(std::min(dist, limit)), side_of(angle, p->move_angle));
}

int choose_on_ball_action(MatchPlayer* p) {
  Decision d{p};
  d.T = g_motion_table.base_rate;
  d.R = d.rate = on_ball_turn_rate(p);
  d.foot = foot_bit(p);
  for (int (*step)(Decision&) : {guards_and_direction, early_gates, ball_running_away, prepare}) {
    const int r = step(d);
    if (r >= 0) return r;
  }
  // Has to follow prepare, which may simulate the ball again; the cut reads the predicted ball
  // position to judge the pressure.
  d.c = pressure_frame_cut(p);
  if (const int r = full_turn_back(d); r >= 0) return r;
  if (const int r = big_and_sharp_turns(d); r >= 0) return r;
  if (const int r = medium_group(d); r >= 0) return r;
  // From here on motions are timed at the mean of his own and the base rate, so a skilled player
  // gains less on the smaller turns than on the sharp ones.
  d.rate = (d.R + d.T) / 2.0f;
  if (const int r = half_turns(d); r >= 0) return r;
  // Gaps above 49 and turns without the pad end in this step, whatever it answers;
  // small_corrections sees just the pad turns of 49 or less.
  if (d.G > 49 || !d.dir) return turn_in_place(d);
  if (const int r = small_corrections(d); r >= 0) return r;
  if (ball_within_now(p, 48)) p->collision_class = 0;
  return 0;
}
