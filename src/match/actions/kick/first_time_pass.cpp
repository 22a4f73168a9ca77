// The pass kick. update_pass_aim runs every frame while a player prepares a
// pass, a cross or a first-time ball:
//   1. the receiver: a person who swings his stick 32 or more off his
//      receiver drops him, and whoever has none is given one by direction;
//   2. the target point of the pass (compute_pass_target);
//   3. the direction d and length L: to the target with a receiver; without
//      one a computer passer (or a person deep in the attacking third facing
//      the goal line) crosses, a person elsewhere passes along his pass
//      direction;
//   4. L stretched for passes into space along his run, d corrected;
//   5. the chase direction c from which he meets the ball, the turn T
//      between c and d and the kick side;
//   6. the receiver sometimes sent on a run into space;
//   7. the kick: a cascade of motion choices ordered by T (large turns
//      first). The first choice that fits starts the motion and puts the
//      passer into state 5 with the sub-state of its family; an "end"
//      leaves him as he is for another try next frame.
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/first_time_pass.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/shared/all_players.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/kick/first_time_local.h"
#include "match/actions/kick/kick_frame_searches.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/kick/pass_kick_services.h"
#include "match/actions/kick/pass_target.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/stopping.h"
#include "match/core/team_relations.h"
#include "match/core/action_codes.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/movement_routines.h"

using namespace first_time_local;
using namespace pass_fields;

namespace {

constexpr std::uint8_t kCrossKind = 5;
constexpr std::uint8_t kRepeatKind = 8;
constexpr std::uint32_t kLoftedButton = 0x400;
// The receiver's run into space is not offered to a player in this state.
constexpr std::uint8_t kNoRunState = 70;
// Lengths of the aim.
constexpr std::int32_t kFreeLength = 4096;
// Longest cross struck from within kCentreBand of the middle. It caps L alone; the stored target
// point stays where it was.
constexpr std::int32_t kShortCross = 4608;
constexpr float kCentreBand = 2344.0f;
// Moves the cross target in z toward the far side: from z = 5000 the target lies at -1144.
constexpr float kCrossTurnInX = 6144.0f;
// Within 512 of the attacked goal line.
constexpr float kNearGoalLineX = kGoalLineX - 512.0f;
constexpr float kDeepCrossX = 10649.0f;
constexpr float kFrontMargin = 1536.0f;
constexpr float kPostSideZ = 2048.0f;

// State shared by the helpers of step 7. update_pass_aim fills it by position, so the field order
// must match that initialiser. T and L2 are worked out once from c, d and L, so a helper that
// changed one of those would have to redo them; small_turn changes side alone.
struct Aim {
  MatchPlayer* p;
  std::uint16_t d, c;
  std::uint32_t T;
  int side;
  std::int32_t L;
  // L squared. Both factors are made unsigned before the product, so lengths up to 65535 fit,
  // where a signed product would overflow from 46341.
  std::uint32_t L2;
  std::int32_t v;
  float r;
  int pref;
};

bool has_receiver(const MatchPlayer* p) { return is_player_id(p->receiver); }
// Prediction frame by which the motion, at rate r, has run j of its own frames. Callers pass the
// contact frame minus the start frame: kf(a, 16 - n) with n = 6 looks 10 motion frames ahead.
int kf(const Aim& a, int j) { return frames_to_cover(static_cast<float>(j), a.r); }
bool high(const Aim& a, int k) { return pred_above(a.p, k, 96); }
bool above64(const Aim& a, int k) { return pred_above(a.p, k, 64); }
// The ball at k is lower than motion m's frame-0 contact plus 32.
bool lower_than_contact(const Aim& a, std::uint16_t m, int k) {
  // The next line reads the height from g_bone_world_position, so this call must come directly
  // before it. y grows downward, so a larger pred_y is a lower ball.
  motion_contact_height(a.p, m, 0);
  return pred_y(k) > g_bone_world_position.y + 32.0f;
}
std::int32_t cap(const Aim& a, std::int32_t n) { return pace_limit(a.p, n); }
using action_local::ball_dir;
using kick_fields::chase_gap_word;
using kick_fields::command_hold_timer;
using kick_fields::first_gap_word;
// The argument order differs from reaches below: here mirror precedes n, there n and t precede
// mirror. The integer types convert silently, so a swapped pair still compiles.
bool meets(const Aim& a, std::uint16_t m, int mirror, int n, int k, std::uint16_t t, std::int32_t speed) {
  return try_meet_ball_at_frame(a.p, m, mirror, n, k, t, speed, a.r, 0);
}
bool reaches(const Aim& a, std::uint16_t m, int n, std::uint16_t t, int mirror, int k) {
  return motion_reaches_ball_point(a.p, m, n, t, mirror, k, a.r);
}
// Side 1 subtracts and the other side adds, wrapped to 16 bits: side 1, base 0x100 and rate 0x200
// give 0xFF00.
std::uint16_t signed_turn(int side, std::uint16_t base, std::int32_t rate) {
  return a16(side == 1 ? base - rate : base + rate);
}

// Used after a picker or search has reported success. It calls no start_motion, unlike the three
// starters below, and sets just the hold timer and the state.
void picker_start(MatchPlayer* p, std::uint16_t sub) {
  command_hold_timer(p) = static_cast<std::uint8_t>(st(16));
  enter_state(p, kActKickRun, sub);
}

// Starts motion m at frame n, sets its rate by the contact at prediction frame k and spreads the
// turn to t over the same k. The mirror argument counts for the turned strike alone; the turning
// kick takes a.side.
void strike_start(const Aim& a, std::uint16_t m, int n, int mirror, std::uint16_t t, int k, std::uint16_t sub) {
  MatchPlayer* p = a.p;
  start_motion(p, m, n);
  MotionPlayer* mp = motion_player_of(*p);
  if (mp) mp->rate = frames_to_key_frame(p, k);
  enter_state(p, kActKickRun, sub);
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, t, k));
  aim_motion_at_ball_point(p, t, 0, k, 0);
  reblend(p, 4);
  p->wanted_angle = t;
  if (sub == kPassSubTurnedStrike) {
    if (mp) mp->mirror = static_cast<std::uint8_t>(mirror);
    command_hold_timer(p) = static_cast<std::uint8_t>(st(16));
  } else if (sub == kPassSubTurningKick) {
    if (mp) mp->mirror = static_cast<std::uint8_t>(a.side);
  } else if (sub == kPassSubHighStrike) {
    command_hold_timer(p) = static_cast<std::uint8_t>(st(16));
    meeting_fields::ball_contact_mode(p) = 3;
  }
}

// Starts a kick that leads into the contact while he runs on. The sub-state comes from the motion
// through run_up_sub_state, so a new motion that needs its own sub-state must be added there.
void run_up_start(const Aim& a, std::uint16_t m, int n, int mirror, std::uint16_t t, int k) {
  MatchPlayer* p = a.p;
  start_motion(p, m, n);
  MotionPlayer* mp = motion_player_of(*p);
  if (mp) mp->mirror = static_cast<std::uint8_t>(mirror);
  command_hold_timer(p) = static_cast<std::uint8_t>(st(16));
  enter_state(p, kActKickRun, run_up_sub_state(m));
  if (mp) mp->rate = frames_to_key_frame(p, k);
  resume_meeting_run(p);
  if (mp) mp->blend_frames = 0;
  reblend(p, 4);
  // For motion 225 pick_pass_kick_motion hands over a direction offset from c that serves the
  // meeting test; the player himself turns to c.
  const std::uint16_t tt = m == 225 ? a.c : t;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, tt, k));
  p->wanted_angle = tt;
}

// Unlike the other starters it sets the facing to the chase direction at once, and the turn step
// then leads to t over the k frames up to the contact.
void turn_start(const Aim& a, std::uint16_t m, int n, std::uint16_t t, int k, std::uint16_t sub) {
  MatchPlayer* p = a.p;
  start_motion(p, m, n);
  command_hold_timer(p) = static_cast<std::uint8_t>(st(16));
  enter_state(p, kActKickRun, sub);
  p->facing = a.c;
  MotionPlayer* mp = motion_player_of(*p);
  if (mp) mp->mirror = static_cast<std::uint8_t>(a.side);
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, t, k));
  if (mp) mp->rate = frames_to_key_frame(p, k);
  resume_meeting_run(p);
  reblend(p, 6);
  p->wanted_angle = t;
}

// Steps 1 to 3: the receiver, the target and the first direction and
// length. False when the frame ends here.
bool choose_direction(MatchPlayer* p, std::uint16_t& d, std::int32_t& L) {
  const float s = side_sign_of(p);
  // Kinds from 4 upward skip this block and keep whatever receiver they came with.
  if (move_kind(p) < 4) {
    if (p->control_kind == 0 && ball_in_play() && meeting_fields::pad_held()) {
      const std::uint16_t pad = pad_direction(p);
      // Either stored direction being 32 off the stick is enough to drop the receiver. The next
      // test then looks for a new one in the same frame, so he is without a receiver only if that
      // search finds none.
      if (gap(pad, receiver_bearing(p)) >= 32 || gap(pad, pass_direction(p)) >= 32) p->receiver = kNoReceiver;
    }
    if (!has_receiver(p)) p->receiver = choose_receiver_by_direction(p);
    if (has_receiver(p) && p->control_kind != 0) {
      receiver_bearing(p) = p->bearings[p->receiver];
      pass_direction(p) = receiver_bearing(p);
    }
  }
  compute_pass_target(p);
  if (has_receiver(p)) {
    const float tx = static_cast<float>(target_x(p)), tz = static_cast<float>(target_z(p));
    // The ball owner aims from where the ball will be at st(4), anyone else from his own position.
    // L below is measured from the ball's place at prediction frame 0 in both cases.
    const float ox = is_ball_owner(p) ? pred_x(st(4)) : p->x;
    const float oz = is_ball_owner(p) ? pred_z(st(4)) : p->z;
    d = angle_to_point(ox, oz, tx, tz);
    L = tdist(pred_x(0), pred_z(0), tx, tz);
    // A person of kind 5 or 6 who now has a receiver goes back to an ordinary kind: 0 while he is
    // already in the kick run, otherwise 3 with the lofted button held and 1 without it.
    if (p->control_kind == 0 && (move_kind(p) == 5 || move_kind(p) == 6)) {
      if (p->action_state == kActKickRun) move_kind(p) = 0;
      else move_kind(p) = (p->command_bits & kLoftedButton) ? 3 : 1;
    }
    return true;
  }
  // A repeat reads back the direction and length stored earlier. update_pass_aim neither stretches
  // nor corrects this kind, so the values do not grow or drift from frame to frame.
  if (move_kind(p) == kRepeatKind) {
    d = pass_direction(p);
    L = pass_length(p);
    return true;
  }
  const bool crosses = p->control_kind != 0 ||
                       (s * p->x > kBoxLineX && gap(receiver_bearing(p), body_direction(p)) <= 64);
  if (crosses) {
    move_kind(p) = kCrossKind;
    float tz = 0.0f;
    float tx = p->x - s * static_cast<float>(128 + match_random_below(256));
    if (s * p->x > kNearGoalLineX) {
      // Close to the goal line the ball is pulled back, 512 to 958 behind him in all, and tz stays
      // 0, the middle of the pitch.
      tx -= s * static_cast<float>(384 + match_random_below(192));
    } else {
      tz = p->z > 0.0f ? p->z - kCrossTurnInX : p->z + kCrossTurnInX;
    }
    const float least = kDeepCrossX + static_cast<float>(match_random_below(512));
    if (s * tx < least) tx = s * least;
    // The three limits run in order and a later one wins. With s = 1, a front teammate at 8000 and
    // both random parts 0, tx is first raised to 10649 and then lowered to 9536; the box line is
    // the last word.
    const float most = s * front_teammate_x(p) + kFrontMargin + static_cast<float>(match_random_below(512));
    if (s * tx > most) tx = s * most;
    if (s * tx < kBoxLineX) tx = s * kBoxLineX;
    // The cross leaves at most 0x5000 away from the body direction, even when the target lies
    // further round. L is still the full distance to the target.
    d = toward(angle_to_point(p->x, p->z, tx, tz), body_direction(p), 0x5000);
    L = tdist(p->x, p->z, tx, tz);
    if (std::fabs(p->z) <= kCentreBand && L > kShortCross) L = kShortCross;
    target_x(p) = static_cast<std::int32_t>(tx);
    target_z(p) = static_cast<std::int32_t>(tz);
    return true;
  }
  // Reached by a person with no receiver who neither repeats nor crosses. His wait is cut to st(8)
  // at most, and the false result ends update_pass_aim before it stores a direction or starts a
  // kick.
  if (g_ball.state == kBallPokedAway) {
    if (p->wait_timer > st(8)) p->wait_timer = static_cast<std::uint8_t>(st(8));
    return false;
  }
  d = pass_direction(p);
  if (s * p->x < -kBoxLineX && std::fabs(p->z) < kBoxHalfWidth && gap(d, p->own_goal_angle) <= 32) {
    d = angle_to_point(p->x, p->z, -s * kGoalLineX, p->z < 0.0f ? -kPostSideZ : kPostSideZ);
  }
  L = kFreeLength;
  return true;
}

// Step 6: the receiver is sent on a run into space.
void send_receiver_on_run(MatchPlayer* p) {
  MatchPlayer* rc = figure_named(p->receiver);
  if (!rc || g_ball.m.speed >= p->speed || ball_free_frames() < static_cast<float>(st(16))) return;
  if (!one_of(move_kind(p), {1, 3, 4, 7}) || !is_ball_owner(p) || player_is_engaged(rc)) return;
  // The chance grows with the relation between the two: a value of 80 gives an argument of 21, and
  // 59 gives 0.
  if (!match_random_chance(static_cast<std::int32_t>(team_relation_byte(p, rc)) + 1 - 60)) return;
  if (gap(rc->bearings[p->id], rc->facing) > 64 || rc->action_state == kNoRunState) return;
  g_pass_aim_point.aim_point_x = target_x(p);
  g_pass_aim_point.aim_point_z = target_z(p);
  // The runner's receiver field points back to the passer, and the aim point has been stored
  // before he enters the run.
  rc->receiver = p->id;
  enter_state(rc, kActKickRun, kPassSubReceiverRun);
  rc->wait_timer = static_cast<std::uint8_t>(fr(80));
}

// The turning kick of lofted passes: 1 started or ended, 0 when the chooser
// answered 551 (the short search follows).
int turning_kick(const Aim& a) {
  const std::uint16_t m = pick_turning_kick_motion(a.p, a.d, a.c, a.side, a.L2);
  if (m == kShortTurnKickMotion) return 0;
  // The direction comes from g_player_frame, next to the motion the chooser returned, so it is
  // copied before the meeting tests run.
  const std::uint16_t t = g_player_frame.meet_direction;
  const int first = gap(a.p->move_angle, ball_dir()) > 32 ? 6 : 4;
  // Later start frames are tried first. Contact is at motion frame 16, so n = 6 leaves 10 motion
  // frames to the ball and n = 0 leaves all 16.
  for (int n = first; n >= 0; --n) {
    const int k = kf(a, 16 - n);
    if (meets(a, m, a.side, n, k, t, a.v)) {
      strike_start(a, m, n, a.side, t, k, kPassSubTurningKick);
      return 1;
    }
  }
  // No start frame fitted. The answer is still 1, so the callers skip the short search and he
  // tries again next frame.
  return 1;
}

void short_search(const Aim& a) {
  const int r = search_kick_frames_c(a.p, a.c, a.d, a.T, a.side, a.v, a.L2);
  if (r == 1) picker_start(a.p, kPassSubTurningKick);
  else if (r == 2) picker_start(a.p, kPassSubByAbility);
}

// Step 7.1: turns of more than 0x6BFF (0x57FF for a loose ball).
void very_large_turn(Aim& a) {
  const int q = a.L < 7168 ? 1 : 0;
  bool long_ball = false;
  for (int n = 0; n <= 6; n += 2) {
    const int k = kf(a, 10 - n);
    if (n == 0 && (high(a, 0) || above64(a, k) || std::fabs(g_ball.m.vertical_speed) > 4512.0f) &&
        pick_meet_motion_ahead(a.p, a.d, a.c, a.side, a.v, a.L2, q)) {
      picker_start(a.p, kPassSubAhead);
      return;
    }
    if (high(a, 0)) return;
    // Lengths above 3584 leave the loop on its first pass and go to the pickers below, so the
    // motions chosen here serve short balls.
    if (a.L > 3584) {
      long_ball = true;
      break;
    }
    // True when d - c lies from 0x7800 to 0x87FF, nearly straight behind. Left and right are then
    // almost equal and the preferred foot decides; otherwise the mirror is the opposite of a.side.
    // For example, 0x7900 + 0x800 = 0x8100 is inside, while 0x7000 gives 0x7800 and is outside.
    int m = static_cast<std::uint16_t>(a.d - a.c + 0x800) >= 0x8000 &&
                    static_cast<std::uint16_t>(a.d - a.c + 0x800) <= 0x8fff
                ? a.pref
                : 1 - a.side;
    std::uint16_t t = a16(a.d + 0x8000);
    std::uint16_t motion;
    if (reaches(a, 179, n, t, m, k)) {
      if (a.T <= 0x7000) {
        m ^= 1;
        motion = 181;
        t = a.c;
      } else {
        motion = a.L >= 2048 ? 180 : 179;
      }
    } else if (a.T <= 0x7000) {
      m ^= 1;
      motion = 577;
      t = a16(m == 1 ? a.d + 0x6800 : a.d - 0x6800);
    } else if (!moving_sideways(a.p)) {
      motion = 578;
    } else {
      motion = 397;
      m = static_cast<std::uint16_t>(a.p->move_angle - a.d) <= 0x8000 ? 1 : 0;
      t = a16(m == 1 ? a.c - motion_turn_rate(397, 90) : a.c + motion_turn_rate(397, 90));
    }
    if (meets(a, motion, m, n, k, t, a.v + 512)) {
      strike_start(a, motion, n, m, t, k, kPassSubTurnedStrike);
      return;
    }
    if (!above64(a, 0) && gap(a.p->facing, ball_dir()) <= 32) meeting_fields::ball_contact_mode(a.p) = 0;
  }
  if (!long_ball) return;
  const bool started = a.T > 0x6fff ? pick_meet_motion_foot(a.p, a.d, a.c, a.side, a.v, a.L2, q)
                                    : pick_meet_motion_ahead(a.p, a.d, a.c, a.side, a.v, a.L2, q);
  if (started) picker_start(a.p, kPassSubAhead);
}

std::uint16_t fallback_motion(const Aim& a) { return a.L < 3584 ? 586 : 231; }

// Test 5 of the frame search: true when a run-up started.
bool try_run_up(const Aim& a, std::uint16_t m, int mirror, std::uint16_t t, int n, int k) {
  if (meets(a, m, mirror, n, k, t, a.v)) {
    run_up_start(a, m, n, mirror, t, k);
    return true;
  }
  // Second attempt with motion 209 for turns below 0x1400 by a player who is not settled. The
  // direction is c turned toward d by at most 0x1000, and the preferred foot is tried before the
  // other.
  if (a.T < 0x1400 && !player_is_settled(a.p)) {
    const std::uint16_t t2 = toward(a.d, a.c, 0x1000);
    for (int foot : {a.pref, 1 - a.pref}) {
      if (meets(a, 209, foot, n, k, t2, a.v)) {
        run_up_start(a, 209, n, foot, t2, k);
        return true;
      }
    }
  }
  return false;
}

// small_turn comes here for a ball above 96 at k once high_kicks was ruled out or started nothing.
// The motion follows from T and reach, and try_run_up makes the final test.
bool ground_choice(const Aim& a, int n, int k) {
  std::uint16_t m;
  int mirror = a.side;
  if (a.T < 0x1000) {
    m = reaches(a, 220, n, a.c, a.side, k) ? 220 : fallback_motion(a);
  } else {
    m = 222;
    if (a.side != a.pref && a.T <= 0x11ff) {
      mirror = a.pref;
      m = 215;
    }
    if (!reaches(a, m, n, a.c, a.side, k)) m = (mirror == a.side || a.T < 4) ? fallback_motion(a) : 215;
  }
  return try_run_up(a, m, mirror, a.c, n, k);
}

enum class High { kStarted, kGround };

// Step 7.5.4: a high ball played first time.
High high_kicks(const Aim& a, int n, int k, int j) {
  std::uint16_t m = 870;
  std::uint16_t t = toward(a.d, a.c, 0x1800);
  // Up to 0x1000 the strike direction starts from c and bends toward d. Beyond that it starts from
  // the reverse of the ball's flight and may bend by up to 0x3000.
  if (a.T > 0x1000) {
    m = 878;
    t = toward(a.d, a16(ball_dir() + 0x8000), 0x3000);
  }
  if (lower_than_contact(a, m, k)) m = 457;
  if (meets(a, m, a.side, n, k, t, a.v)) {
    strike_start(a, m, n, a.side, t, k, kPassSubHighStrike);
    return High::kStarted;
  }
  if (gap(t, a.p->facing) > 40) return High::kGround;
  if (!reaches(a, 586, n, t, a.side, k) && meets(a, 586, a.side, n, k, t, a.v)) {
    run_up_start(a, 586, n, a.side, t, k);
    return High::kStarted;
  }
  // Motion 254 meets the ball at motion frame 16 instead of 10, so it needs its own prediction
  // frame: with n = 6, k covers 4 motion frames and k2 covers 10.
  const int k2 = kf(a, j);
  if (reaches(a, 254, n, a.c, a.side, k2) && meets(a, 254, a.side, n, k2, a.c, a.v)) {
    run_up_start(a, 254, n, a.side, a.c, k2);
    return High::kStarted;
  }
  return High::kGround;
}

// Step 7.5: small turns, below 0x2C00.
void small_turn(Aim& a) {
  MatchPlayer* p = a.p;
  // 1. The side again.
  const int old_side = a.side;
  int f = 0;
  const std::uint32_t g = gap(p->facing, p->ball_angle);
  // Chooses the side afresh before any motion is tried. f goes to pick_pass_kick_motion, where 0
  // makes it treat the side as the preferred foot; T up to 0xA00 takes the preferred foot
  // outright.
  if (g < 72 && (someone_in_possession() || g < 48 || gap(p->facing, ball_dir()) > 56)) {
    f = 1;
    if (a.T <= 0xa00) a.side = a.pref;
    else if (gap(a.d, ball_dir()) <= 48) a.side = side(p->facing, a.d);
  } else {
    a.side = side(p->ball_angle, p->facing);
  }
  const bool changed = a.side != old_side;
  // 2. The delayed meeting.
  if (pick_meet_motion_delayed(p, a.side, a.c, a.d, a.v)) {
    picker_start(p, kPassSubDelayed);
    return;
  }
  const std::uint8_t kind = move_kind(p);
  if (kind == 3 || kind == 7) {
    // 5. Lofted passes.
    if (a.T < 0x1300 || changed) {
      // Short lofted balls end here whether or not the search succeeds. A changed side with T
      // above 0x800 goes on to the other choices: L = 5000 and T = 0x900 does so only if the side
      // changed.
      if (a.L < 5120 && (a.T <= 0x800 || !changed)) {
        if (search_kick_frames_a(p, a.c, a.side, a.v)) picker_start(p, kPassSubShortLofted);
        return;
      }
      if (pick_meet_motion_by_ability(p, a.c, a.d, a.v, a.L2) == 1) {
        picker_start(p, kPassSubByAbility);
        return;
      }
      if (search_kick_frames_b(p, a.c, a.d, a.side, a.v)) picker_start(p, kPassSubLongGround);
      return;
    }
    if (turning_kick(a) == 0) short_search(a);
    return;
  }
  // 3.1 A long ground pass.
  if (a.L > 6656 && !high(a, kf(a, 16))) {
    if (search_kick_frames_b(p, a.c, a.d, a.side, a.v)) {
      picker_start(p, kPassSubLongGround);
      return;
    }
    // The ball owner waits for the long search to succeed on a later frame; a player who does not
    // own the ball goes on to the shorter kicks.
    if (is_ball_owner(p)) return;
  }
  // 3.2 The weak-foot meeting.
  const int by_ability = pick_meet_motion_by_ability(p, a.c, a.d, a.v, a.L2);
  if (by_ability == 1) {
    picker_start(p, kPassSubByAbility);
    return;
  }
  if (by_ability == 2 && gap(p->ball_angle, ball_dir()) <= 16) return;
  // 3.3 The frame search.
  for (int n = gap(p->ball_angle, ball_dir()) <= 95 ? 6 : 8; n >= 0; n -= 2) {
    const int j = 16 - n;
    const int k = kf(a, j - 6);
    if (!high(a, k)) {
      const PassKickChoice pk =
          pick_pass_kick_motion(p, a.d, a.c, a.T, a.side, k, a.v, a.r, a.L, n, f);
      if (pk.motion == 0) continue;
      // The meeting test has already passed for this motion, so the run-up starts without going
      // through try_run_up.
      if (pk.direct_hit) {
        run_up_start(a, pk.motion, n, pk.mirror, pk.direction, k);
        return;
      }
      if (try_run_up(a, pk.motion, pk.mirror, pk.direction, n, k)) return;
      continue;
    }
    if (!someone_in_possession() && a.T <= 0x3000 && a.L <= 3584 && p->speed <= cap(a, 4352) &&
        high_kicks(a, n, k, j) == High::kStarted)
      return;
    if (ground_choice(a, n, k)) return;
  }
}

// Step 7.6: large turns, 0x2C00 or more.
void large_turn(Aim& a) {
  MatchPlayer* p = a.p;
  // Same sign rule as signed_turn: side 1 turns by subtraction.
  const std::int32_t sgn = a.side == 1 ? -1 : 1;
  // 1. A high ball nearly in line.
  if (gap(a.d, a.c) <= 40 && high(a, st(10))) {
    for (int n = gap(p->ball_angle, ball_dir()) <= 95 ? 6 : 8; n >= 0; n -= 2) {
      const int k = kf(a, 10 - n);
      if (someone_in_possession() || p->speed > cap(a, 6400)) continue;
      std::uint16_t m = 870;
      const std::uint16_t t = toward(a.d, a.c, 0x2000);
      if (lower_than_contact(a, m, k)) m = 457;
      if (meets(a, m, a.side, n, k, t, a.v)) {
        strike_start(a, m, n, a.side, t, k, kPassSubHighStrike);
        return;
      }
    }
  }
  const std::uint8_t kind = move_kind(p);
  if (kind == 3 || kind == 7) {
    if (turning_kick(a) == 0) short_search(a);
    return;
  }
  // 2. Turning kicks.
  if (gap(ball_dir(), a.d) <= 32 && g_ball.m.speed > 10240) return;
  for (int n = gap(p->move_angle, ball_dir()) > 32 ? 12 : 10; n >= 0; n -= 2) {
    int k = kf(a, 16 - n);
    std::uint16_t m;
    std::int32_t turn;
    const std::int32_t T = static_cast<std::int32_t>(a.T);
    if (!high(a, k)) {
      if (a.L < 3584) {
        m = 212;
        turn = motion_angle_rate(212, 16, 86);
      } else if (a.L < 5632) {
        m = 208;
        turn = 0;
      } else {
        m = 248;
        // The turn grows with T, and a quarter turn (16384) takes the full rate: T = 0x3000 takes
        // three quarters of it.
        turn = motion_angle_rate(248, 16, 135) * T / 16384;
      }
    } else if (ability(p, 128, 14) < 90 || ability(p, 144, 14) < 90) {
      m = 223;
      turn = motion_angle_rate(223, 16, 15) * T / 16384;
    } else {
      m = closer_contact_frame(p, pred_y(k), 223, 585);
      turn = motion_angle_rate(m, 16, 90) * T / 16384;
    }
    std::uint16_t t = a16(a.c + sgn * turn);
    motion_contact_point(p, m, 0, t, static_cast<std::uint8_t>(a.side));
    if (!player_is_settled(p) && reaches(a, m, n, t, a.side, k) && meets(a, m, a.side, n, k, t, a.v)) {
      // If this test fails the loop goes to the next start frame; the second group of motions
      // below is not tried for the same n.
      if (gap(a.c, p->ball_angle) <= 95 || gap(a.c, ball_dir()) > 32) {
        turn_start(a, m, n, t, k, kPassSubTurnSettled);
        return;
      }
      continue;
    }
    if (gap(p->facing, p->move_angle) <= 32 && p->speed >= cap(a, 4352)) continue;
    if (high(a, k)) {
      m = 230;
    } else if (!moving_sideways(p)) {
      m = a.L >= 3584 ? 226 : 229;
    } else {
      if (n > 8) continue;
      m = 395;
      // Motion 395 has its own count of frames, so k is worked out again and replaces the one used
      // for the height test.
      k = motion_frames_to_cover(395, static_cast<float>(n), a.r);
    }
    t = a16(a.c + sgn * motion_turn_rate(m, 90));
    if (meets(a, m, a.side, n, k, t, a.v)) {
      turn_start(a, m, n, t, k, kPassSubTurnLow);
      return;
    }
  }
}

}  // namespace

std::uint16_t run_up_sub_state(std::uint16_t m) {
  if (m == 254) return 56;
  if (is(m, {206, 209, 210, 216, 219})) return 17;
  if (is(m, {207, 211})) return 33;
  if (is(m, {213, 214})) return 19;
  if (m == 586) return 89;
  return kPassSubRunUp;
}

// Returns a candidate for small_turn. Motion 0 means nothing fits at this n; a candidate without
// direct_hit has still to pass the meeting test in try_run_up. meet_contact_gap is reset on entry
// and becomes 1 on a direct hit alone.
PassKickChoice pick_pass_kick_motion(MatchPlayer* p, std::uint16_t d, std::uint16_t c, std::uint32_t T, int side,
                                     int k, std::int32_t v, float r, std::int32_t L, int n, int f) {
  g_player_frame.meet_contact_gap = 0;
  const std::uint32_t gf = gap(p->facing, p->move_angle);
  const int pref = action_local::preferred_foot(p);
  PassKickChoice out;
  auto reach = [&](std::uint16_t m, std::uint16_t t) { return motion_reaches_ball_point(p, m, n, t, side, k, r); };
  if (T > 0x1000) {
    out.mirror = static_cast<std::uint16_t>(c - d) <= 0x8000 ? 1 : 0;
    if (pred_above(p, k, 96)) {
      out.motion = 222;
      out.direction = c;
      return out;
    }
    const std::uint16_t m0 = L <= 4096 ? 211 : 207;
    out.motion = m0;
    out.direction = m0 == 211 ? c : signed_turn(1 - side, c, motion_turn_rate(207, 30));
    // A first choice out of reach is replaced when he is slow or not running the way he faces. A
    // fast, straight runner keeps it, and the meeting test decides.
    if (!reach(out.motion, out.direction) && (p->speed < pace_limit(p, 4096) || gf > 32)) {
      if (p->speed > pace_limit(p, 3840) && gap(d, p->move_angle) <= 40 && gf >= 33 && gf <= 95) {
        out.motion = 395;
        out.direction = signed_turn(side, p->facing, motion_turn_rate(395, 98));
      } else if (L < 4608) {
        out.motion = 225;
        out.direction = signed_turn(side, c, motion_turn_rate(m0, 10));
      } else {
        out.motion = 228;
        out.direction = c;
      }
    }
    return out;
  }
  const bool own_foot = pref == side || f == 0;
  std::uint16_t m = own_foot ? (L >= 4608 ? 228 : 224) : 227;
  int mirror = own_foot ? side : pref;
  if (try_meet_ball_at_frame(p, m, mirror, n, k, c, v, r, 0)) {
    g_player_frame.meet_contact_gap = 1;
    return {m, mirror, c, true};
  }
  // Together with the next line this lets through only a motion that reaches the ball, for a slow
  // player or for a fast one whose facing and running direction differ by less than 32.
  if ((p->speed < pace_limit(p, 4096) || gf < 32) && !reach(m, c)) return out;
  if (p->speed >= pace_limit(p, 4096) && gf >= 32) return out;
  m = L <= 5120 ? 210 : 206;
  std::uint16_t dir = c;
  // Replaces motion and direction together, since the offset from c belongs to the motion: 214
  // below a length of 4096, 213 from there on.
  auto short_or_long = [&](std::uint16_t short_rate_motion) {
    if (L < 4096) {
      m = 214;
      dir = signed_turn(side, c, motion_turn_rate(short_rate_motion, 15));
    } else {
      m = 213;
      dir = signed_turn(side, c, motion_turn_rate(213, 75));
    }
  };
  if (own_foot) {
    mirror = side;
    if (T > 0x800 && side != first_time_local::side(p->facing, d) && n <= 4) {
      mirror = first_time_local::side(d, c);
      short_or_long(214);
    }
  } else {
    mirror = pref;
    if (n <= 4) short_or_long(210);
  }
  return {m, mirror, dir, false};
}

// Order matters here: the direction is corrected before the chase direction is chosen from it, and
// T and the side come from the two. The receiver may be sent off even when no kick starts this
// frame.
void update_pass_aim(MatchPlayer* p) {
  std::uint16_t d = 0;
  std::int32_t L = 0;
  if (!choose_direction(p, d, L)) return;
  const std::uint16_t first_d = d;
  const std::uint8_t kind = move_kind(p);
  // 4. Kind and length.
  if ((kind == 3 || kind == 7) && gap(d, p->facing) > 95) move_kind(p) = 1;
  pass_length(p) = L;
  // Stretches by 1.4 in whole numbers: 3000 becomes 4200. Kind 8 must stay off this list, because
  // choose_direction reads its length back from pass_length and it would grow each frame.
  if (one_of(move_kind(p), {1, 3, 4, 7}) && gap(d, body_direction(p)) <= 48) {
    L = L * 14 / 10;
    pass_length(p) = L;
  }
  if (move_kind(p) != kCrossKind && move_kind(p) != kRepeatKind) {
    const MatchPlayer* rc = figure_named(p->receiver);
    const std::int32_t rd = rc ? static_cast<std::int32_t>(rc->ball_dist) : 0;
    const std::uint16_t d2 = adjust_pass_direction(p, d, L > rd ? L : rd, 0);
    // Limit on the correction, smaller for longer passes: 0x1000 up to L = 2048, 2796 at L = 3000
    // and 0x800 from 4096 on. Zero length takes the largest limit and avoids the division.
    std::int32_t step = L > 0 ? 8388608 / L : 0x1000;
    if (step < 0x800) step = 0x800;
    if (step > 0x1000) step = 0x1000;
    d = toward(d2, d, static_cast<std::uint32_t>(step));
  }
  // 5. The chase direction, the turn and the side.
  // The kick release plays the ball along the aim angle: the pass chosen
  // here is the aim of the kick it starts.
  pass_direction(p) = d;
  p->kick_aim_angle = d;
  first_gap_word(p) = static_cast<std::int32_t>(gap(d, first_d));
  const std::uint16_t c = choose_ball_chase_direction(p, 10, d);
  chase_gap_word(p) = static_cast<std::int32_t>(gap(c, d));
  // 6. The receiver's run.
  if (has_receiver(p)) send_receiver_on_run(p);
  // 7. The kick.
  Aim a{p, d, c, angle_distance(c, d), side(c, d), L, static_cast<std::uint32_t>(L) * static_cast<std::uint32_t>(L),
        capped_run_speed(p), player_motion_rate(p), action_local::preferred_foot(p)};
  // With T = 0x6000 a loose ball goes to very_large_turn, while a ball in someone's possession
  // gets the single picker of the next test.
  if (a.T > 0x6bff || (a.T > 0x57ff && !someone_in_possession())) {
    very_large_turn(a);
    return;
  }
  if (a.T > 0x4fff) {
    if (pick_meet_motion_ahead(p, d, c, a.side, a.v, a.L2, a.L < 7168 ? 1 : 0)) picker_start(p, kPassSubAhead);
    return;
  }
  // A picker that finds nothing here falls through to the next test, unlike the two branches
  // above, which end the frame.
  if (a.T > 0x2bff && pick_meet_motion_delayed(p, a.side, c, d, a.v)) {
    picker_start(p, kPassSubDelayed);
    return;
  }
  if (a.T > 0x1fff && (above64(a, st(10)) || a.T <= 0x3200) &&
      pick_meet_motion_by_ability(p, c, d, a.v, a.L2) == 1) {
    picker_start(p, kPassSubByAbility);
    return;
  }
  if (a.T < 0x2c00) small_turn(a);
  else large_turn(a);
}
