// The start of the gauge kick (see gauge_kick_start.h).
//
// Terms used below: S the aim of the kick, V the run direction (the chase
// direction held within 0x1800 of the facing), E the angle to the ball, X the
// angular distance between S and V, Y the capped run speed, K the key
// distance (squared: to the keeper, or to the goal, or by the gauge), m the
// mirror (foot side) of the kick motion, n the motion's start frame and u the
// look-ahead frame at which its key frame meets the ball. Heights are
// negative upward: a ball "higher than h" has y < h.
#include "match/core/match_shorthands.h"
#include "match/actions/kick/gauge_kick_start.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/kick/gauge_kick_fields.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/kick/kick_frame_searches.h"
#include "match/actions/kick/kick_start_services.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/controller_rows.h"
#include "match/core/match_output.h"
#include "match/core/neighbour_calls.h"
#include "match/core/proximity.h"
#include "match/core/team_data.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/setpieces/situation_handlers.h"
#include "graphics/data/skeleton_post.h"

using namespace action_local;
using meeting_fields::mirror_of;
namespace gk = gauge_kick_fields;

namespace {

constexpr std::uint8_t kRunUpSubState = 2;
constexpr std::uint32_t kHeld = 0x8000;
constexpr std::uint32_t k512Sq = 512u * 512u;
constexpr std::uint32_t k2048Sq = 2048u * 2048u;
constexpr std::uint32_t k3072Sq = 0x900000;
// One less than 5120 squared (0x1900000), so a test of K > k5120Sq already holds at a distance of
// exactly 5120.
constexpr std::uint32_t k5120Sq = 0x18FFFFF;
// This is 10240 squared, above each limit that K is compared with below, so the instant kick is
// handled as one from far out whatever the real distances are.
constexpr std::uint32_t kInstantKeyDistance = 0x6400000;
constexpr int kSkillStrong = 4;

// The kick states that show the kick-power gauge for a pad-controlled
// player (state 5 only with its controller option).
constexpr std::initializer_list<std::uint16_t> kGaugeStates = {4,  6,  8,  9,  10, 15, 30, 31, 32, 33, 34,
                                                               39, 41, 42, 44, 45, 47, 48, 64, 65, 66, 68};

std::int32_t pct(const MatchPlayer* p, int word, int bit, int base) {
  return static_cast<std::int32_t>(
      rescale_percent(squad_ability(squad_player_of(*p), word, bit), static_cast<std::uint32_t>(base)));
}
std::uint32_t ability_word(const MatchPlayer* p, int w) { return squad_word(p, 84 + 4 * w); }

// Gives t itself when it lies within k of c, and otherwise c moved by k towards t. The first
// argument is thus the wanted direction and the second the one it may not stray from; swapping
// them changes the result. Both are cut to 16 bits, since angles wrap at 0x10000.
std::uint16_t turn(std::uint32_t t, std::uint32_t c, std::uint32_t k) {
  return static_cast<std::uint16_t>(turn_angle_toward(t & 0xffffu, c & 0xffffu, k));
}
using match_shorthands::side_of;
// The cast wraps the sum, so 0xFF00 plus 0x200 gives 0x0100, and a negative offset may pass below
// zero in the same way.
std::uint16_t plus(std::uint16_t a, std::int32_t by) { return static_cast<std::uint16_t>(a + by); }
// The offset added for mirror 0 and subtracted for mirror 1.
std::int32_t by_side(int side, std::int32_t v) { return side ? -v : v; }

int other_side(const MatchPlayer* p) { return (p->side & 1) ^ 1; }
MatchPlayer& opposing_keeper(const MatchPlayer* p) { return player_by_id(first_id_of_side(other_side(p))); }
std::uint32_t keeper_dist_sq(const MatchPlayer* p) {
  return p->dist_sq[player_slot(first_id_of_side(other_side(p)))];
}
std::uint16_t keeper_bearing(const MatchPlayer* p) {
  return p->bearings[player_slot(first_id_of_side(other_side(p)))];
}

bool pad_controlled(const MatchPlayer* p) { return p->control_kind == 0; }
// The gauge the kick is judged by: the pad's, or the computer's figure.
std::int32_t kick_gauge(MatchPlayer* p) {
  return pad_controlled(p) ? meeting_fields::power_gauge(p) : computer_kick_gauge(p);
}

// A height by the player's build: -((h + 148) x k / 183).
float reach(const MatchPlayer* p, std::int32_t k) { return static_cast<float>(scale_by_ability(p, -k)); }
// Higher means a smaller y, hence the less-than. For a build figure h of 35 the scale is 1, so k =
// 96 gives a limit of -96: a ball predicted at -100 is higher, one at -90 is not.
bool ball_higher(const MatchPlayer* p, int frame, std::int32_t k) { return pred_y(frame) < reach(p, k); }

// The controller row's option bytes of the kick gauge and of the lob
// button; the rows keep no such options, so both read as off.
bool gauge_option(const MatchPlayer*) {
  note_neighbour_call("gauge_option");
  return false;
}
bool lob_option(const MatchPlayer*) {
  note_neighbour_call("lob_option");
  return false;
}

// The strength draws of the shot motions.
std::int32_t strength_a(MatchPlayer* p) {
  return match_random_below(8) + (gk::run_speed_at_set_up(p) < pace_limit(p, 6912) ? 272 : 288);
}
// The ability sets the width of the draw, not its floor: a figure of 99 draws below 16, a figure
// of 30 below 16 - 69 / 10 = 10. A better player therefore reaches higher strengths but can still
// draw the lowest one.
std::int32_t strength_b(MatchPlayer* p) {
  const std::int32_t r = match_random_below(16 - (99 - pct(p, 4, 0, 30)) / 10);
  return r + (gk::run_speed_at_set_up(p) < pace_limit(p, 5888) ? 272 : 288);
}

// The values of one motion choice.
struct Choice {
  MatchPlayer* p;
  std::uint16_t E, S, V;
  std::int32_t X, Y;
  std::uint32_t K;
  float rate;
};

// Starts motion M (played as `shown`, usually M) at start frame n with mirror
// m, meeting the ball at u along t; the common start of every kick motion.
bool start_kick(MatchPlayer* p, std::uint16_t M, int m, int n, int u, std::uint16_t t, std::int32_t Y, float rate,
                int blend, std::uint16_t sub, std::uint16_t shown = 0) {
  if (!try_meet_ball_at_frame(p, M, m, n, u, t, Y, rate, 0)) return false;
  apply_turn_motion_facing(p);
  start_meeting_candidate(p, shown ? shown : M, m, n, u, t, blend, true);
  enter_state(p, kActGaugeKick, sub);
  return true;
}

bool enter_kick(MatchPlayer* p, std::uint16_t sub) {
  enter_state(p, kActGaugeKick, sub);
  return true;
}

bool delayed_or_low(MatchPlayer* p, int m, std::uint16_t V, std::uint16_t S, std::int32_t Y) {
  if (!pick_meet_motion_delayed(p, m, V, S, Y) && !pick_meet_motion_low(p, m, V, S, 0)) return false;
  return enter_kick(p, 36);
}

// The quick play of gauge kick kind 3: action state 64.
bool start_quick_play(MatchPlayer* p) {
  constexpr std::uint32_t kStraight = 14;
  gk::quick_play_variant(p) = 1;
  gk::offside_watch_pending(p) = 0;
  const std::uint16_t pd = pad_direction(p);
  if (gap(p->facing, pd) < kStraight) gk::side_gap(p) = static_cast<std::uint8_t>(preferred_foot(p));
  else gk::side_gap(p) = static_cast<std::uint8_t>(side_of(p->facing, pd));
  p->return_state = kNoActionState;
  enter_state(p, kActSkillMove, kSubEntry);
  return true;
}

// The key distance K of the motion choice.
std::uint32_t key_distance(MatchPlayer* p) {
  std::uint32_t K = keeper_dist_sq(p);
  if (p->goal_dist_sq < K || (pct(p, 4, 7, 30) < 70 && K > k2048Sq)) K = p->goal_dist_sq;
  if (pad_controlled(p) && (p->gauge_kick_kind == 1 || p->gauge_kick_kind == 2)) {
    // The division comes first, so the distance moves in steps of 816 for every 8 of gauge: 0 to 7
    // give 0, 56 to 63 give 7 x 816 = 5712. A full gauge of 128 gives 13056, whose square still
    // fits in 32 bits.
    const std::uint32_t g = static_cast<std::uint32_t>(meeting_fields::power_gauge(p) / 8) * 816u;
    K = g * g;
  }
  if (p->action_state == kActGaugeShot) K = kInstantKeyDistance;
  return K;
}

bool open_flags(const MatchPlayer* p) { return (p->kick_flags & (gk::kOpenAimFlag | gk::kSwitchedToPlainFlag)) != 0; }

// The wide-angle kicks of gauge kick kind 1.
bool kind_1_wide(const Choice& c, int m) {
  switch (search_kick_frames_c(c.p, c.V, c.S, static_cast<std::uint32_t>(c.X), m, c.Y, c.K)) {
    case 1: return enter_kick(c.p, 29);
    case 2: return enter_kick(c.p, 22);
    default: return false;
  }
}

// The last word of the close-range choice: a meeting kick when the run or
// the ball allows it.
bool meeting_kick_fallback(const Choice& c, int m, int aligned, int u) {
  MatchPlayer* p = c.p;
  const bool high = ball_higher(p, u, 48);
  // The two halves work as a choice by height: a low ball needs the player to be running at the
  // pace limit or more, a high one needs the ball itself to move faster than 12287. Either way K
  // may be at most 6144 squared.
  if ((p->speed >= pace_limit(p, 6400) || high) && (g_ball.m.speed > 12287 || !high) && c.K <= 0x2400000)
    return try_gauge_meeting_kick(p, m, c.S, c.V, c.X, aligned, c.Y, c.K, c.rate);
  return false;
}

// 4.6: the wide kicks for X above 0x1000.
bool wide_loop(Choice& c, int m, int& aligned, int& u_last) {
  MatchPlayer* p = c.p;
  const int foot = preferred_foot(p);
  const int m_turn = side_of(c.E, c.S);
  for (int n = 4; n >= 0; --n) {
    // Cleared on each pass, so that the flag after a successful start comes only from the
    // try_mark_curled_shot call below.
    p->kick_flags &= static_cast<std::uint8_t>(~gk::kCurlFlag);
    const int sVS = side_of(c.V, c.S), sVE = side_of(c.V, c.E);
    // Once dropped, aligned stays 0 for the remaining start frames and for the caller's fallback,
    // not just for this pass.
    if (sVS == sVE && gap(c.V, c.E) > 23) aligned = 0;
    std::uint16_t M = 0, t = c.V;
    int mirror = m;
    if (aligned && foot != sVS && c.X <= 0x1A00) {
      M = 245;
      mirror = foot;
      t = plus(c.V, by_side(foot, motion_turn_rate(245, 18)));
    } else if (!aligned && (sVS == sVE || m != sVS)) {
      M = 245;
      t = turn(c.S, p->facing, 4004);
    } else {
      mirror = sVS;
      if (p->gauge_kick_kind == 0 && kick_gauge(p) < 56) {
        M = 241;
        // The permitted turn grows with X: at 0x2000 (8192) it is the full turn figure of motion
        // 241, at 0x1800 three quarters of it. Motion 247 below takes its figure whole.
        t = turn(c.S, c.V, static_cast<std::uint32_t>(motion_turn_rate(241, 45) * c.X / 8192));
      } else {
        M = 247;
        t = turn(c.S, c.V, static_cast<std::uint32_t>(motion_turn_rate(247, 45)));
      }
    }
    const int u = frames_to_cover(static_cast<float>(16 - n), c.rate);
    u_last = u;
    std::uint16_t sub = 37;
    if (M == 202 || M == 247) sub = 35;
    else if (M == 238) sub = 17;
    else if (M == 241) sub = 34;
    if (start_kick(p, M, mirror, n, u, t, c.Y, c.rate, 4, sub)) {
      // Motion 245 is the one that leaves sub at 37, so its strength is 4 lower: 268 to 275 on a
      // slow run, 284 to 291 on a fast one.
      gk::strength_code(p) = strength_a(p) - (sub == 37 ? 4 : 0);
      try_mark_curled_shot(p);
      return true;
    }
    // The other kinds of kick are tried only when all five start frames have failed, so a normal
    // shot motion is preferred whenever one fits. Their order is their priority, as the first that
    // starts ends the search.
    if (n != 0) continue;
    if (try_gauge_turn_kick(p, m_turn, c.X, turn(p->facing, c.V, 0x1800), c.Y)) return true;
    if (try_gauge_close_kick(p, mirror, c.S, c.V, c.X, c.Y, aligned)) return true;
    if (delayed_or_low(p, sVS, c.V, c.S, c.Y)) return true;
    if (pick_meet_motion_by_ability(p, c.V, c.S, c.Y, c.K) == 1) return enter_kick(p, 22);
  }
  return false;
}

// 4.7: the straight shots for X up to 0x1000.
bool straight_loop(Choice& c, int m, int aligned, int& u_last) {
  MatchPlayer* p = c.p;
  const int foot = preferred_foot(p);
  std::uint16_t M = 0, t = 0;
  int mirror = m;
  if (!aligned || m == foot) {
    M = (p->gauge_kick_kind != 0 || kick_gauge(p) > 55) ? 238 : 240;
    t = turn(c.S, c.V, 0xC00);
  } else {
    M = 245;
    mirror = foot;
    t = plus(c.V, by_side(foot, motion_turn_rate(245, 18)));
  }
  for (int n = 4; n >= 0; n -= 2) {
    const int u = frames_to_cover(static_cast<float>(16 - n), c.rate);
    u_last = u;
    bool ok = start_kick(p, M, mirror, n, u, t, c.Y, c.rate, 4, 17);
    if (!ok && n == 0) {
      if (pick_meet_motion_by_ability(p, c.V, c.S, c.Y, c.K) == 1) return enter_kick(p, 22);
      if (try_gauge_close_kick(p, mirror, c.S, c.V, c.X, c.Y, aligned)) return true;
      if (delayed_or_low(p, mirror, c.V, c.S, c.Y)) return true;
    }
    // With an opponent inside 512 the motion gives way to 249. M itself is changed, so if 249
    // fails too, the next start frames try 249 straight away and do not return to the first
    // motion. The direction and mirror are kept.
    if (!ok && is(M, {238, 245, 247}) && dist_sq_to_opposing_active(p) < k512Sq) {
      M = 249;
      ok = start_kick(p, M, mirror, n, u, t, c.Y, c.rate, 4, 17);
    }
    if (!ok) continue;
    if (M != 249) try_mark_curled_shot(p);
    // Only motion 240 keeps this value; the other cases overwrite it. The call still draws a
    // random number, so taking it away for those cases would shift the draws that follow.
    gk::strength_code(p) = strength_a(p);
    switch (M) {
      case 240:
        p->sub_state = sub_code(GaugeKickStep::kStraightKick);
        break;
      case 245:
        p->sub_state = sub_code(GaugeKickStep::kStraightKickDrawnPower);
        gk::strength_code(p) = match_random_below(8) + 248;
        if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(foot);
        break;
      case 249:
        gk::strength_code(p) = match_random_below(8) + 224;
        break;
      default:
        gk::strength_code(p) = strength_a(p);
        break;
    }
    return true;
  }
  return false;
}

// Step 4: the aim within 0x3000 of the run.
bool close_to_run(Choice& c) {
  MatchPlayer* p = c.p;
  const int foot = preferred_foot(p);
  const std::uint16_t ball_dir = g_ball.m.direction;
  // 4.1 The mirror and the aligned mark.
  const std::uint32_t G = std::max<std::uint32_t>(gap(p->facing, c.E), gk::side_gap(p));
  int aligned = 0, m = 0;
  // Three conditions have to hold together. With G = 30, for example, the player must be no faster
  // than the ball because G is not below 24, while the last condition is met at once since G is
  // below 40. At G = 50 it also takes someone in possession or a ball moving more than 56 off the
  // facing.
  if (G < 72 && (G < 24 || p->speed <= g_ball.m.speed) &&
      (someone_in_possession() || G < 40 || gap(p->facing, ball_dir) > 56)) {
    aligned = 1;
    const std::uint16_t t0 = gap(c.S, ball_dir) < 48 ? p->facing : c.V;
    // For an aim nearly along the run the side says little, so the preferred foot is used.
    // Otherwise the aim's side is taken from the facing when the ball moves roughly along the aim,
    // and from the run when it does not.
    m = c.X <= 0xA00 ? foot : side_of(t0, c.S);
  } else {
    m = side_of(c.E, p->facing);
  }
  // 4.2 Kind 1.
  if (p->gauge_kick_kind == 1) {
    if (c.X >= 0x1400) return kind_1_wide(c, m);
    if (pick_meet_motion_delayed(p, m, turn(c.S, c.V, 0x1000), c.S, c.Y)) return enter_kick(p, 36);
    // For a pad kick K comes from the gauge, so a gauge of 55 gives 6 x 816 = 4896 and stays with
    // the near search, while 56 gives 5712, which is past 5120 and goes to the far one.
    if (c.K > k5120Sq || (pad_controlled(p) && meeting_fields::power_gauge(p) > 63))
      return search_kick_frames_b(p, c.V, c.S, m, c.Y) ? enter_kick(p, 30) : false;
    if (search_kick_frames_a(p, c.V, m, c.Y)) return enter_kick(p, 29);
    if (pick_meet_motion_by_ability(p, c.V, c.S, c.Y, c.K) == 1) return enter_kick(p, 22);
    return false;
  }
  // 4.3 The quick forms.
  const int m_turn = side_of(c.E, c.S);
  // Both outcomes return, so the full and long shots below are reached only with neither flag set.
  // start_gauge_kick_motion sets the open-aim flag for kinds 1 and 2, which means that a kick of
  // kind 2 close to the run ends here.
  if (c.K < k3072Sq || gk::side_gap(p) > 79 || open_flags(p) || opposing_keeper_busy(p)) {
    if (try_gauge_turn_kick(p, m_turn, c.X, turn(p->facing, c.V, 0x1800), c.Y)) return true;
    return try_gauge_meeting_kick(p, m, c.S, c.V, c.X, aligned, c.Y, c.K, c.rate);
  }
  // 4.4 The full shot.
  if (p->action_state != kActGaugeShot && m == foot && c.K > k5120Sq && gap(p->facing, p->move_angle) < 32 &&
      p->speed >= pace_limit(p, 4352) && c.X <= 0x1000 && gap(c.V, p->facing) <= 16) {
    // The result has three meanings: 1 says a motion was picked and only the strength and state
    // remain to be set, 255 ends the whole attempt, and anything else lets the search go on.
    const int r = pick_meet_motion_235(p, turn(c.S, c.V, 0xC00), m, c.Y);
    if (r == 1) {
      gk::strength_code(p) = match_random_below(8) + 240;
      return enter_kick(p, 17);
    }
    if (r == 255) return false;
    if (aligned) m = foot;
    const std::uint16_t t = turn(c.S, c.V, 0x800);
    const int u = frames_to_cover(24.0f, c.rate);
    if (try_meet_ball_at_frame(p, 239, m, 0, u, t, c.Y, c.rate, 0)) {
      // The meeting is computed with motion 239 in both cases; a gauge of 56 or less only changes
      // the motion that is played to 587.
      const std::uint16_t shown = kick_gauge(p) <= 56 ? 587 : 239;
      apply_turn_motion_facing(p);
      start_meeting_candidate(p, shown, m, 0, u, t, 8, true);
      gk::strength_code(p) = strength_b(p);
      return enter_kick(p, 16);
    }
    if (try_gauge_close_kick(p, m, c.S, c.V, c.X, c.Y, aligned)) return true;
    // Heights are negative upward, so this gives up on a ball that will be lower than the limit,
    // or on one moving nearly along its own bearing from the player. The rest go on to the long
    // shot.
    if (pred_y(u) > reach(p, 96) || gap(c.E, ball_dir) <= 32) return false;
  }
  // 4.5 The long shot.
  const int r = pick_meet_motion_235(p, turn(c.S, c.V, 0xC00), m, c.Y);
  if (r == 1) {
    gk::strength_code(p) = match_random_below(8) + 240;
    return enter_kick(p, 17);
  }
  if (r == 255) return false;
  // 4.6 / 4.7 The shot motions, then 4.8.
  int u_last = 0;
  // straight_loop gets aligned by value and cannot change it, whereas wide_loop may clear it.
  // After a failure u_last is the look-ahead of start frame 0, and the fallback judges the ball's
  // height at that frame.
  const bool started = c.X > 0x1000 ? wide_loop(c, m, aligned, u_last) : straight_loop(c, m, aligned, u_last);
  if (started) return true;
  return meeting_kick_fallback(c, m, aligned, u_last);
}

// The low-ball kick of step 5 (motions 691, 262, 248 and 208): the motion,
// mirror, direction and strength for start frame n, or motion 0 when this
// start frame is skipped.
struct Pick {
  std::uint16_t M = 0;
  int mirror = 0;
  std::uint16_t t = 0;
  std::int32_t strength = 0;
};

// The kick both low-ball tries fall back on when their first motion does
// not reach the ball: 262 on the same side.
Pick low_262(const Choice& c, int m) {
  Pick k;
  k.M = 262;
  k.mirror = m;
  // The offset is in proportion to X and reaches the full figure at 0x4000 (16384). At X = 0x3000,
  // the least that leads to step 5, it is three quarters of it.
  k.t = plus(c.V, by_side(m, angle_rate_over_frames(20, 16, 90) * c.X / 16384));
  k.strength = match_random_below(16) + 216;
  return k;
}

Pick low_248(const Choice& c, int m, int n, int u) {
  MatchPlayer* p = c.p;
  Pick k;
  const bool flagged = open_flags(p);
  k.M = flagged ? 208 : 248;
  k.mirror = m;
  const std::int32_t off = flagged ? 0 : motion_angle_rate(248, 16, 135) * c.X / 16384;
  k.t = plus(c.V, by_side(m, off));
  const int ten = fr(10);
  const std::uint16_t to_ball = angle_to_point(p->x, p->z, pred_x(ten), pred_z(ten));
  // An empty Pick makes the caller skip this start frame. It is returned when the ball ten frames
  // on will be seen in a clearly different direction while it now lies on the other side of the
  // run from the aim.
  if (gap(c.E, to_ball) >= 32 && side_of(c.V, c.E) != m) return Pick{};
  if (motion_reaches_ball_point(p, k.M, n, k.t, m, u, c.rate)) {
    k.strength = match_random_below(16) + 232;
    return k;
  }
  return low_262(c, m);
}

// Splits by the ball's height at u. A low ball goes to 691 or the 248 family, both of which can
// end in 262. A high one takes 223 or 252, may have that replaced by 585, and drops to 234 only if
// the chosen motion does not reach the ball.
Pick step_5_pick(const Choice& c, int m, int n, int u) {
  MatchPlayer* p = c.p;
  const int foot = preferred_foot(p);
  Pick k;
  k.mirror = m;
  if (!ball_higher(p, u, 96)) {
    const bool volley = m != foot && c.K < 0x1900000 && pct(p, 6, 0, 40) > 84 &&
                        (squad_word(p, 112) & 7u) < 3;  // the 3-bit field of squad byte 114
    if (!volley) return low_248(c, m, n, u);
    k.M = 691;
    // m is known not to be the preferred foot here, so flipping it plays the motion on the
    // preferred one. The direction offset below still uses m, because the aim stays on that side.
    k.mirror = m ^ 1;
    k.t = plus(c.V, by_side(m, c.X));
    if (motion_reaches_ball_point(p, k.M, n, k.t, k.mirror, u, c.rate)) {
      k.strength = match_random_below(16) + 232;
      return k;
    }
    return low_262(c, m);
  }
  const float h = pred_y(u);
  if (c.K < k3072Sq || (p->kick_flags & gk::kOpenAimFlag)) {
    k.M = 223;
    k.t = plus(c.V, by_side(m, 4186));
    k.strength = match_random_below(8) + 220;
  } else {
    k.M = 252;
    k.t = plus(c.V, by_side(m, motion_turn_rate(252, 90) * c.X / 16384));
    k.strength = match_random_below(16) + 248;
  }
  // Only the motion and direction change for 585; the strength keeps the draw made for 223 or 252
  // above.
  if (closer_contact_frame(p, h, k.M, 585) == 585) {
    k.M = 585;
    k.t = plus(c.V, by_side(m, motion_angle_rate(585, 16, 90) * c.X / 16384));
  }
  if (motion_reaches_ball_point(p, k.M, n, k.t, m, u, c.rate)) return k;
  // The lower contact: 234 from start frame 5 down, away from goal and
  // keeper. (585 asks for ability fields the squad rows do not hold, so
  // only 234 is tried here.)
  if (n > 5 || min_goal_or_keeper_dist_sq(p) < 0x240000) return Pick{};
  k.M = 234;
  k.t = plus(c.V, by_side(m, motion_angle_rate(234, 16, 90) * c.X / 16384));
  k.strength = match_random_below(8) + 168;
  return k;
}

bool start_step_5_pick(const Choice& c, Pick k, int n, int u) {
  MatchPlayer* p = c.p;
  const std::uint16_t sub = (k.M == 248 || k.M == 691) ? 17 : 20;
  if (!start_kick(p, k.M, k.mirror, n, u, k.t, c.Y, c.rate, 6, sub)) return false;
  p->facing = c.V;
  // Motions 248 and 691 get a new strength once they have started, 240 to 255 and 216 to 231, in
  // place of the one in the pick. The cap of 224 for an open aim must come after this, or it would
  // be lost. k is a copy, so the caller's pick is unchanged.
  if (k.M == 248) k.strength = match_random_below(16) + 240;
  else if (k.M == 691) k.strength = match_random_below(16) + 216;
  if (p->kick_flags & gk::kOpenAimFlag) k.strength = std::min(k.strength, 224);
  gk::strength_code(p) = k.strength;
  return true;
}

// Step 5: the aim 0x3000 or more off the run.
bool wide_of_run(Choice& c) {
  MatchPlayer* p = c.p;
  const int m = side_of(c.V, c.S);
  if (pick_meet_motion_delayed(p, m, c.V, c.S, c.Y)) return enter_kick(p, 36);
  if (p->gauge_kick_kind == 1) return kind_1_wide(c, m);
  if (c.X <= 0x3400 && pick_meet_motion_by_ability(p, c.V, c.S, c.Y, c.K) == 1) return enter_kick(p, 22);
  // If the player has the ball, or it moves nearly along his facing, only start frame 0 is tried.
  // Otherwise the search begins at 10, with the contact just 6 motion frames away, and works back
  // by twos.
  const bool own = g_ball_play.ball_owner == p->id || gap(p->facing, g_ball.m.direction) < 17;
  for (int n = own ? 0 : 10; n >= 0; n -= 2) {
    const int u = frames_to_cover(static_cast<float>(16 - n), c.rate);
    const Pick k = step_5_pick(c, m, n, u);
    if (k.M != 0 && start_step_5_pick(c, k, n, u)) return true;
    if (n != 0) continue;
    if (pick_meet_motion_delayed(p, k.M ? k.mirror : m, c.V, c.S, c.Y)) return enter_kick(p, 36);
    // When 691 could not reach the ball the pick became 262 without 248 being tested, so the low
    // choice is made once more before giving up.
    if (k.M == 262) {
      const Pick again = low_248(c, m, n, u);
      if (again.M != 0 && start_step_5_pick(c, again, n, u)) return true;
    }
  }
  return false;
}

// The close kicks of try_gauge_close_kick: motion, mirror and direction for
// one look-ahead.
struct CloseKick {
  std::uint16_t M;
  int mirror;
  std::uint16_t t;
};

// The tests run from special to general. For example X = 0x1400 on the aim's own side (a == s0)
// gives 250, unless the aligned case above has already claimed it; the same X on the other side
// moves on to 246 or 251, depending on the facing.
CloseKick close_kick_choice(const MatchPlayer* p, int a, std::uint16_t S, std::uint16_t V, std::int32_t X,
                            int aligned) {
  const int foot = preferred_foot(p);
  const int s0 = side_of(V, S);
  if (aligned && foot != s0 && X >= 0x800 && X <= 0x1800) return {246, foot, V};
  if (X <= 0x1000 || (X <= 0x1800 && a == s0)) return {250, a, V};
  const int s1 = side_of(p->facing, S);
  if (!aligned && a != s1) return {246, a, V};
  return {251, s1, turn(S, V, static_cast<std::uint32_t>(motion_angle_rate(251, 16, 45)))};
}

void close_kick_started(MatchPlayer* p, int u) {
  const std::int32_t r = match_random_below(16 - (99 - pct(p, 4, 0, 30)) / 10);
  gk::strength_code(p) = r + (gk::run_speed_at_set_up(p) < p->top_speed - 512 ? 264 : 272);
  // Stores the look-ahead frame of the contact in a byte; both motions that try_gauge_close_kick
  // can start record it through here.
  gk::strike_frame(p) = static_cast<std::uint8_t>(u);
}

}  // namespace

void show_kick_gauge(MatchPlayer* p, std::int32_t gauge) {
  constexpr std::int32_t kFullGauge = 128;
  if (!pad_controlled(p)) return;
  const std::uint16_t a = player_ball_approach_state(p);
  // The index is tested before gauge_option is called, so the option is only asked for a player
  // with a valid controller row.
  const bool shown = is(a, kGaugeStates) || (a == kActKickRun && p->controller_index < kControllerRows &&
                                              gauge_option(p));
  if (shown) match_output().hud_kick_gauge(p->team, std::min(gauge, kFullGauge));
}

// Besides returning the direction it leaves the sideways target in aim_offset, which
// try_mark_curled_shot reads later, and it may set the open-aim flag, which steers close_to_run
// and step 5. It therefore has to run before the motion is chosen. The instant kick returns before
// touching either.
std::uint16_t gauge_kick_aim(MatchPlayer* p) {
  constexpr float kMouthHalfWidth = 939.0f;
  const float s = side_sign_of(p);
  const int e4 = st(4);
  // 1. The instant kick: straight at the ball.
  if (p->action_state == kActGaugeShot) return angle_to_point(p->x, p->z, pred_x(e4), pred_z(e4));
  // 2. The goal line's x (a little behind it for a ball crossing the mouth).
  float D = std::trunc(13433.0f * s);
  if (std::abs(std::trunc(pred_z(e4))) < kMouthHalfWidth && s * pred_x(e4) > 13433.0f) D = std::trunc(13721.0f * s);
  const int e6 = st(6);
  const std::uint32_t G = gap(p->facing, angle_to_point(pred_x(e6), pred_z(e6), D, 0.0f));
  const std::uint16_t guide = body_direction(p);
  // 4. A computer player turned off the goal picks the nearer post.
  if (!pad_controlled(p) && match_random_below(4) == 0 && G > 15 && gap(p->facing, guide) <= 16) {
    const std::int32_t oj = shot_aim_offset(p);
    const std::uint16_t J = angle_to_point(g_ball.m.x, g_ball.m.z, D, static_cast<float>(-oj));
    const std::int32_t orr = shot_aim_offset(p);
    const std::uint16_t R = angle_to_point(g_ball.m.x, g_ball.m.z, D, static_cast<float>(orr));
    if (gap(p->facing, J) < gap(p->facing, R)) {
      gk::aim_offset(p) = -oj;
      return J;
    }
    gk::aim_offset(p) = orr;
    return R;
  }
  // 5. An open lane to goal.
  if (gap(guide, p->facing) <= 80 &&
      (g_match_settings.play_mode != kPlayModeDrills || player_enabled_for_drill(&opposing_keeper(p)))) {
    // Zero stands for no open lane. A lane found here ends the search with a centred offset and
    // skips the pad's aim as well as the computer's.
    if (const std::uint16_t r = open_shot_direction(p, D, 0); r != 0) {
      gk::aim_offset(p) = 0;
      if (p->action_state != kActGaugeShot) p->kick_flags |= gk::kOpenAimFlag;
      return r;
    }
  }
  // 6. The across offset.
  std::int32_t H = 0;
  if (pad_controlled(p)) {
    H = kick_aim_z_from_pad(p);
  } else {
    const int level = ai_skill_level();
    // Points across the pitch: a player at negative z gets a positive offset, so that away times
    // the offset aims at the far side of the goal and its negative at the near side.
    const std::int32_t away = p->z < 0.0f ? 1 : -1;
    // Two values out of level + 9 lead to the special choice, so it becomes rarer as the level
    // rises: 2 in 9 at level 0, 2 in 13 at level 4.
    const int i = match_random_below(level + 9);
    if (i == 4 || i == 7) {
      if (match_random_below(4) != 0 && gap(p->goal_angle, guide) <= 40 && keeper_dist_sq(p) > k512Sq)
        H = away * shot_aim_offset(p);
      else
        H = -away * shot_aim_offset(p);
      if (level >= kSkillStrong) {
        const std::int32_t o = shot_aim_offset(p);
        const std::uint16_t kb = keeper_bearing(p);
        const std::uint32_t gp = gap(angle_to_point(p->x, p->z, D, static_cast<float>(o)), kb);
        const std::uint32_t gm = gap(angle_to_point(p->x, p->z, D, static_cast<float>(-o)), kb);
        // Of the two offsets the one whose bearing lies further from the keeper's is kept. This
        // replaces the far or near choice just made, so for levels of 4 and up that choice has no
        // effect.
        H = gp < gm ? -o : o;
      }
    } else {
      H = away * shot_aim_offset(p);
    }
    const float gx = kGoalLineX * s;
    // If the cone towards the middle of the goal is empty, two times in three the offset chosen
    // above is dropped for a random spread around the centre. In the gauge kick state the spread
    // is two thirds of the aim offset, otherwise 896.
    if (match_random_below(3) != 0 &&
        count_players_in_cone(p, angle_to_point(p->x, p->z, gx, 0.0f), 16, dist_sq_int(p->x, p->z, gx, 0.0f), 1) ==
            0) {
      constexpr std::int32_t kNearCentre = 896;
      H = p->action_state == kActGaugeKick ? match_random_spread(shot_aim_offset(p) * 2 / 3)
                                                 : match_random_spread(kNearCentre);
    }
    if (p->gauge_kick_kind == 1 && match_random_below(3) != 0) H = 0;
  }
  // 7. From where the player will be a few frames on.
  const auto k = static_cast<float>(st(8));
  gk::aim_offset(p) = H;
  return angle_to_point(p->x + k * p->vx, p->z + k * p->vz, D, static_cast<float>(H));
}

// The order of the preparation matters: V is chosen with S in hand, and side_gap and X need V.
// False means that no kick motion was started. Kind 3 leaves before any of these values are worked
// out.
bool start_gauge_kick_motion(MatchPlayer* p) {
  if (p->gauge_kick_kind == 3) return start_quick_play(p);
  // 1. Preparation.
  Choice c{};
  c.p = p;
  c.K = key_distance(p);
  c.E = p->ball_angle;
  c.S = gauge_kick_aim(p);
  c.V = turn(choose_ball_chase_direction(p, 10, c.S), p->facing, 0x1800);
  // Kept for close_to_run, which reads it both for the aligned mark and for its quick forms. The
  // gap fits in a byte, unlike X, which is measured on the full 16-bit circle.
  gk::side_gap(p) = static_cast<std::uint8_t>(gap(c.V, c.E));
  c.X = static_cast<std::int32_t>(angle_distance(c.S, c.V));
  gk::aim_run_gap(p) = c.X;
  c.Y = capped_run_speed(p);
  gk::third_aim(p) = c.E;
  // Set after the aim is found but before the steps below, whose choices of motion and limits of
  // strength depend on it.
  if (p->gauge_kick_kind == 1 || p->gauge_kick_kind == 2) p->kick_flags |= gk::kOpenAimFlag;
  c.rate = player_motion_rate(p);
  // 2. The aim almost behind the run: only the reverse meetings.
  if (c.X >= 0x7000) {
    if (!open_flags(p)) return pick_meet_motion_turn(p, c.S, c.V, c.Y) ? enter_kick(p, 27) : false;
    const int m = side_of(c.V, c.S);
    return pick_meet_motion_foot(p, c.S, c.V, m, c.Y, c.K, 1) ? enter_kick(p, 24) : false;
  }
  // 3. Well off the run.
  if (c.X >= 0x4400) {
    const std::uint16_t d = gap(c.E, g_ball.m.direction) < 96 ? static_cast<std::uint16_t>(c.V - c.S)
                                                             : static_cast<std::uint16_t>(c.E - c.S);
    // The subtraction wraps, so d tells the side without special cases: V = 0x1000 and S = 0xF000
    // give 0x2000, hence mirror 1, and the reverse gives 0xE000, hence mirror 0.
    const int m = d <= 0x8000 ? 1 : 0;
    if (pick_meet_motion_ahead(p, c.S, c.V, m, c.Y, c.K, open_flags(p) ? 1 : 0)) return enter_kick(p, 24);
    const std::int32_t finish = pct(p, 4, 14, 30);
    // The better the figure, the likelier the kick is refused from this awkward angle. From 0x5C00
    // one roll is enough; below that a second, harder one must succeed too. A figure of 70 rolls
    // against 50 and then 30.
    if (match_random_chance(finish - 20) && (c.X >= 0x5C00 || match_random_chance(finish - 40))) return false;
    if (pred_y(st(18)) > reach(p, 64) && dist_sq_to_opposing_active(p) > k512Sq &&
        g_ball_play.ball_owner == p->id)
      return false;
    return wide_of_run(c);
  }
  // 4. Close to the run.
  if (c.X < 0x3000) return close_to_run(c);
  // 5. Between the two.
  return wide_of_run(c);
}

bool try_gauge_close_kick(MatchPlayer* p, int a, std::uint16_t S, std::uint16_t V, std::int32_t X, std::int32_t Y,
                          int aligned) {
  constexpr std::uint32_t kCloseToGoalSq = 0x1440000;
  const float rate = player_motion_rate(p);
  if (ball_point_contested(p, frames_to_cover(12.0f, rate), 0xC400)) return false;
  // Each pair is the motion frames to the contact and the start frame, which add up to 16. The
  // quickest contact is tried first. The pairs of try_gauge_turn_kick work the same way with a sum
  // of 10.
  constexpr int kCounts[3][2] = {{12, 4}, {14, 2}, {16, 0}};
  for (const auto& cf : kCounts) {
    const int u = frames_to_cover(static_cast<float>(cf[0]), rate);
    const int n = cf[1];
    // Makes sure X is no smaller than the real angle between V and S, whatever the caller passed,
    // as both the motion choice and the 258 try depend on it.
    X = std::max(X, static_cast<std::int32_t>(angle_distance(V, S)));
    const CloseKick k = close_kick_choice(p, a, S, V, X, aligned);
    // Near the goal, under pressure at the meeting point, or for a loose ball crossing the facing,
    // the height is not checked. Otherwise the motion's contact height is worked out and the ball
    // may be at most 4 below it. The call must stay right before the read of
    // g_bone_world_position, which is shared.
    bool fits = p->goal_dist_sq <= kCloseToGoalSq || marker_dist_sq(p, pred_x(u), pred_z(u)) < k512Sq ||
                (gap(g_ball.m.direction, p->facing) > 16 && g_ball_play.ball_owner != p->id);
    if (!fits) {
      motion_contact_height(p, k.M, 0);
      fits = pred_y(u) <= g_bone_world_position.y + 4.0f;
    }
    if (fits && start_kick(p, k.M, k.mirror, n, u, k.t, Y, rate, 8, 33)) {
      close_kick_started(p, u);
      return true;
    }
    // Motion 258 is tried for a small X even when the height test above failed, and it turns from
    // the facing instead of from V.
    if (X <= 0x1000) {
      const int mirror = side_of(p->ball_angle, p->facing);
      if (start_kick(p, 258, mirror, n, u, turn(S, p->facing, 0x800), Y, rate, 8, 33)) {
        close_kick_started(p, u);
        return true;
      }
    }
  }
  return false;
}

// Here c is the direction to run and turn to, not a set of choice values. The kick is refused
// while standing or turning, and for a wide aim when the ball is ahead and moving away along its
// own bearing.
bool try_gauge_turn_kick(MatchPlayer* p, int a, std::int32_t X, std::uint16_t c, std::int32_t Y) {
  constexpr std::uint16_t kTurnKick = 204;
  if (standing_or_turning(p)) return false;
  const std::uint16_t E = p->ball_angle;
  if (X > 3071 && gap(p->facing, E) <= 32 && gap(E, g_ball.m.direction) <= 32) return false;
  const float rate = player_motion_rate(p);
  constexpr int kCounts[3][2] = {{6, 4}, {8, 2}, {10, 0}};
  for (const auto& cf : kCounts) {
    const int u = frames_to_cover(static_cast<float>(cf[0]), rate);
    const int n = cf[1];
    const std::uint16_t to_ball = angle_to_point(p->x, p->z, pred_x(u), pred_z(u));
    if (gap(to_ball, p->facing) <= 6 && gap(E, p->facing) <= 16) continue;
    if (!try_meet_ball_at_frame(p, kTurnKick, a, n, u, c, Y, rate, 0)) continue;
    MotionPlayer* mp = motion_player_of(*p);
    start_motion(p, kTurnKick, n);
    if (mp) {
      mp->rate = frames_to_key_frame(p, u);
      mp->mirror = static_cast<std::uint8_t>(a);
    }
    gk::strength_code(p) = match_random_below(8) + 240;
    // The run direction and speed are taken from the shared frame data after the successful try,
    // so another meeting try must not be put between the two. They are set before the motion step,
    // which moves the player on.
    p->move_angle = g_player_frame.meet_direction;
    p->move_speed = g_player_frame.meet_speed;
    player_motion_step(p);
    reblend(p, 6);
    gk::action_kind(p) = 0;
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, c, u));
    p->wanted_angle = c;
    enter_state(p, kActGaugeKick, sub_code(GaugeKickStep::kTurnKick));
    return true;
  }
  return false;
}

bool try_gauge_meeting_kick(MatchPlayer* p, int a, std::uint16_t S, std::uint16_t V, std::int32_t X, int aligned,
                            std::int32_t Y, std::uint32_t K, float rate) {
  const int foot = preferred_foot(p);
  const std::uint16_t E = p->ball_angle;
  const int sVS = side_of(V, S);
  const bool same = a == sVS;
  for (int n = 6; n >= 0; --n) {
    const int u = frames_to_cover(static_cast<float>(10 - n), rate);
    // 1. The quick meetings first at the last start frame.
    if (n == 0) {
      // At the last start frame the quick meetings go before the motion choice, so they win over a
      // kick that needs the whole lead-in of 10 motion frames.
      if (delayed_or_low(p, a, V, S, Y)) return true;
      const int r = pick_meet_motion_by_ability(p, V, S, Y, K);
      if (r == 1) return enter_kick(p, 22);
      if (r == 2 && gap(E, g_ball.m.direction) < 17) return false;
    }
    // 2. The motion.
    std::uint16_t M = 0, t = V;
    int mirror = a;
    std::int32_t y = Y;
    const std::int32_t slow = pace_limit(p, 5376);
    const bool cross = aligned && a != foot;
    if (ball_higher(p, u, 96)) {
      // Motions 220, 207 and 219 serve as probes for their height and angle: the reach test on one
      // of them decides which group is used, even when another motion of that group is then
      // played.
      if (!motion_reaches_ball_point(p, 220, n, V, a, u, rate)) {
        M = 231;
        t = turn(S, V, 2048);
      } else if (X < 3072 || same) {
        M = X < 4608 ? 220 : 222;
      } else {
        M = 215;
        t = turn(S, V, 2048);
      }
    } else if (X > 4608 && same) {
      if (motion_reaches_ball_point(p, 207, n, V, a, u, rate)) {
        if (cross && X < 6144) {
          M = 213;
          mirror = foot;
          t = plus(V, by_side(foot, motion_turn_rate(213, 75)));
        } else if (p->kick_flags & gk::kOpenAimFlag) {
          M = 207;
          t = plus(V, -by_side(a, motion_turn_rate(207, 30)));
        } else {
          M = 217;
        }
      } else {
        if (cross && X < 6144) {
          M = 227;
          mirror = foot;
        } else {
          M = 225;
          t = plus(V, by_side(a, motion_turn_rate(225, 10)));
        }
        // The motions used when the probe does not reach the ball are tried at no more than the
        // slower pace; y is a copy, so the next start frame begins from the full Y again.
        y = std::min(y, slow);
      }
    } else if (motion_reaches_ball_point(p, 219, n, V, a, u, rate)) {
      if (cross) {
        M = 213;
        mirror = foot;
        t = plus(V, by_side(foot, motion_turn_rate(213, 75)));
      } else if (X < 2049 || a == side_of(p->facing, S)) {
        M = (p->kick_flags & gk::kOpenAimFlag) ? 206 : 216;
      } else {
        M = 213;
        t = plus(V, by_side(a, motion_turn_rate(213, 75)));
      }
    } else {
      if (cross) {
        M = 227;
        mirror = foot;
      } else {
        M = 228;
      }
      y = std::min(y, slow);
    }
    // 3. The try (216 falls back on 219).
    std::uint16_t sub = is(M, {220, 222}) ? 25 : (is(M, {206, 207, 213, 216, 217, 219}) ? 19 : 18);
    bool ok = start_kick(p, M, mirror, n, u, t, y, rate, 4, sub);
    const bool pair = M == 216;
    if (!ok && pair) ok = start_kick(p, 219, mirror, n, u, t, y, rate, 4, sub);
    if (ok) {
      if (sub != 25) try_mark_curled_shot(p);
      return true;
    }
    // 4. After a failed try.
    if (pair || K <= 0x640000) continue;
    if (n == 0 && ball_higher(p, fr(16), 64)) return try_gauge_close_kick(p, a, S, V, X, Y, aligned);
  }
  return false;
}

void try_mark_curled_shot(MatchPlayer* p) {
  const int foot = preferred_foot(p);
  if (mirror_of(p) != foot) return;
  // The side bit flips the foot, so the same foot asks for opposite halves of the pitch on the two
  // sides. A z of exactly 0 passes for both.
  const int q = (p->side & 1) == 0 ? foot : foot ^ 1;
  if (q ? p->z > 0.0f : p->z < 0.0f) return;
  // Figures of 80 and 70 give 75 - 10 = 65. Without the ability bit that is 35, and after contact
  // the half of it, 17. The flag also needs the aim offset and the ball's z to have opposite
  // signs, or one of them to be zero.
  std::int32_t l = (pct(p, 4, 0, 30) + pct(p, 4, 14, 30)) / 2 - 10;
  if ((ability_word(p, 5) & (1u << 30)) == 0) l -= 30;
  if (p->contact_flag != 0) l /= 2;
  if (match_random_chance(l) && static_cast<float>(gk::aim_offset(p)) * pred_z(0) <= 0.0f)
    p->kick_flags |= gk::kCurlFlag;
}

namespace {

bool on_gauge_kick(const MatchPlayer* p) { return player_ball_approach_state(p) == kActGaugeKick; }
// A restart back to the run-up counts only with the run along the ball.
bool restart_counts(const MatchPlayer* p, int restart) {
  const std::uint16_t b = g_ball.m.direction;
  return restart != 0 && (gap(p->move_angle, b) <= 8 || gap(p->ball_angle, b) <= 8);
}
void back_to_run_up(MatchPlayer* p, int blend) {
  reblend(p, blend);
  gk::run_up_count(p) = 0;
  p->sub_state = kRunUpSubState;
}

bool computer_lobs(MatchPlayer* p) {
  // This test also acts: with the keeper off the goal's bearing it sets a kind 1 or 2 back to 0
  // before the lob is refused.
  if (drop_kick_kind_off_goal(p) || gk::quick_play_variant(p) != 0) return false;
  const MatchPlayer& k = opposing_keeper(p);
  // f is the one-in-f chance used in the draws below: 6 normally, 2 with the ability bit, 3 for a
  // loose ball last touched by the keeper and by this player before him.
  int f = 6;
  if (ability_word(p, 5) & (1u << 31)) f = 2;
  else if (!someone_in_possession() && g_ball_play.touch_ids[0] == k.id && g_ball_play.touch_ids[1] == p->id) f = 3;
  // Refused only when both figures are below 59; one good figure is enough to go on.
  if (99 - pct(p, 6, 0, 40) > 40 && 99 - pct(p, 4, 0, 30) > 40) return false;
  if (keeper_dist_sq(p) < 0x190000 && match_random_below(f) == 0 && is(k.action_state, {16, 145, 157})) return true;
  // Read the other way round, the lob is played when the keeper is more than 3072 from his own
  // goal and the one-in-f draw comes up. This draw is separate from the one for a near keeper
  // above.
  return !(k.own_goal_dist_sq <= k3072Sq || match_random_below(f) != 0);
}

}  // namespace

bool switch_kick_to_kind_1(MatchPlayer* p, int restart) {
  constexpr std::uint32_t kChipButton = 0x400;
  if (!on_gauge_kick(p) || p->gauge_kick_kind == 1 || p->gauge_kick_kind == 2) return false;
  if ((p->command_bits & kChipButton) == 0) return false;
  // Worked out before the kind changes; when the restart does not count, the kind still changes
  // and the motion under way goes on.
  const bool back = restart_counts(p, restart);
  p->gauge_kick_kind = 1;
  if (back) back_to_run_up(p, 8);
  return true;
}

bool switch_kick_to_kind_2(MatchPlayer* p, int restart) {
  using match_shorthands::kDashCommand;
  if (!on_gauge_kick(p) || p->action_state == kActGaugeShot) return false;
  const bool back = restart_counts(p, restart);
  bool lob = false;
  if (!pad_controlled(p)) {
    lob = computer_lobs(p);
  } else if (p->new_press_bits & kDashCommand) {
    lob = true;
  } else {
    lob = g_ball_play.ball_owner == p->id && p->controller_index < kControllerRows && lob_option(p) &&
          (p->new_press_bits & kHeld) != 0;
  }
  if (!lob) return false;
  p->gauge_kick_kind = 2;
  if (back) back_to_run_up(p, 8);
  return true;
}

bool switch_kick_to_kind_0(MatchPlayer* p, int restart) {
  constexpr std::uint32_t kPlainPress = 0x200;
  if (!on_gauge_kick(p) || (p->new_press_bits & kPlainPress) == 0) return false;
  // open_flags reads this mark, so a kick started afterwards close to the run takes the quick
  // forms instead of the full shot.
  p->kick_flags |= gk::kSwitchedToPlainFlag;
  p->gauge_kick_kind = 0;
  // Unlike the other two switches, any restart value other than 0 is enough here, with no check of
  // the run against the ball, and the blend is shorter: 2 instead of 8.
  if (restart != 0) {
    if (MotionPlayer* mp = motion_player_of(*p)) mp->blend_frames = 0;
    back_to_run_up(p, 2);
  }
  return true;
}

bool cancel_kick(MatchPlayer* p) {
  constexpr std::uint32_t kCancelButtons = 0x800 | 0x200;
  if (!on_gauge_kick(p) || p->action_state != kActGaugeKick) return false;
  // Comparing with the whole mask demands both buttons together; a test for non-zero would cancel
  // the kick on either one.
  if ((p->command_bits & kCancelButtons) != kCancelButtons) return false;
  enter_state(p, kActRunWithBall, kSubEntry);
  return true;
}

// Returns true only when it has changed the kind, that is for kind 1 or 2 with the keeper's
// bearing more than 23 off the goal's. computer_lobs relies on this to stop at once.
bool drop_kick_kind_off_goal(MatchPlayer* p) {
  if (!on_gauge_kick(p) || (p->gauge_kick_kind != 1 && p->gauge_kick_kind != 2)) return false;
  if (gap(keeper_bearing(p), p->goal_angle) <= 23) return false;
  p->gauge_kick_kind = 0;
  return true;
}
