// The keeper's save choices. Every speed cap is lowered by twelve per unit
// of his pace penalty (pace_limit); every reaction allowance G(k) shrinks
// with his goalkeeping grade. The contact points are those of the keeper
// standing on the ground at his place (keeper_contact_point); the run speeds
// are the distance to the ball point times the frame-rate factor over the
// frames left, as the keeper's run reads them.
#include "match/keeper/save_choices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/proximity.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_table.h"

namespace {

using namespace action_local;
namespace kf = keeper_fields;

// The motion measured to decide whether the ball calls for the wide table in choose_gather_motion.
// It belongs to the fast table itself, so the measurement does not presuppose a wide gather.
constexpr std::uint16_t kWideMeasure = 953;
// Every contact point here is taken at this frame, and try_keeper_side_dive counts twelve turn
// steps to match it. The dive pickers compare heights through contact_height instead.
constexpr int kContactFrame = 12;
// A ball point this near his feet is met facing back along the ball's line.
constexpr std::uint32_t kAimAtFeetSq = 128u * 128u;
// The hands meet the ball within this height of it (the reach of the
// meeting states' contact test).
constexpr float kMeetHeightGap = 160.0f;
constexpr std::uint8_t kLastFieldId = 22;

// The grade is taken off before fr converts the count to the simulation rate. With a grade of 4,
// an allowance of 20 becomes fr(16).
std::int32_t grace(const MatchPlayer* k, std::int32_t n) { return fr(n - ability_grade(k)); }
std::int32_t look_ahead() { return fr(12); }
bool owned() { return g_ball_play.ball_owner != 0; }

// The run speed that brings point (x, z) to the ball at frame f in f + 1
// frames.
std::int32_t run_speed_to(float x, float z, int f) {
  // The distance is cut to whole units first. Dividing by f + 1 keeps frame 0 valid: 130 units at
  // frame 12 give 130 / 13 = 10 units a frame, times the rate factor.
  const float d = std::trunc(std::hypot(pred_x(f) - x, pred_z(f) - z));
  return static_cast<std::int32_t>(d * sim_rate_factor() / static_cast<float>(f + 1));
}

// The frame-12 contact height of a motion at his aim, mirrored.
float height_at_contact(MatchPlayer* k, std::uint16_t m, std::uint8_t mirror) {
  return keeper_contact_point(k, m, kContactFrame, k->wanted_angle, mirror).y;
}

// The point `ahead` units along his aim from the predicted ball at n lies
// inside his penalty area's line (inside: true) or in front of it.
bool ahead_of_box_line(const MatchPlayer* k, std::int32_t ahead, bool inside) {
  // Multiplying by s_of puts his own goal on the negative x side whichever end he defends, so one
  // comparison serves both. A point exactly on the line fails both forms of the test.
  const float x = kf::s_of(k) * (pred_x(look_ahead()) + static_cast<float>(dir_step_x(k->wanted_angle, ahead)));
  return inside ? x < -kf::kPenaltyAreaDepthX : x > -kf::kPenaltyAreaDepthX;
}

// Keeps the entry with the smallest height gap; the strict comparison leaves a tie with the
// earlier entry, so list order matters. With weigh_below, a contact 40 units below the target
// counts as 28 and beats one 30 units above it.
std::uint16_t nearest_at_frame0(MatchPlayer* k, const std::uint16_t (&list)[5], std::int32_t height, bool weigh_below) {
  std::uint16_t best = list[0];
  float best_gap = 0.0f;
  for (int i = 0; i < 5; ++i) {
    float d = contact_height(k, list[i]) - static_cast<float>(height);
    // Below the target (a larger height value) weighs 7/10.
    if (weigh_below && d > 0.0f) d = d * 7.0f / 10.0f;
    const float g = std::fabs(d);
    if (i == 0 || g < best_gap) {
      best = list[i];
      best_gap = g;
    }
  }
  return best;
}

// Spreads the whole turn a over the motion's length at the current rate: 0x4000 over 32 frames
// gives 0x200 a frame. The lower bound of 1 prevents a division by zero for a very short motion.
void set_turn_step(MatchPlayer* k, std::uint16_t motion, std::int32_t a) {
  k->turn_step = u16(a / std::max(1, fr(motion_length(motion))));
}

}  // namespace

// Height falls as it goes up, so both subtractions raise the reach. A rescaled ability of 80 adds
// 80 / 8 + 32 = 42 units above the scaled body reach.
float keeper_jump_reach(const MatchPlayer* k) {
  const auto j = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 50));
  return static_cast<float>(kf::reach_height(k, 608) - j / 8 - 32);
}

void keeper_choose_aim(MatchPlayer* k, int f) {
  // Close to his feet a small shift of the ball point would swing the bearing widely, so the
  // ball's own direction turned by half a circle is used. Exactly 128 units still counts as close.
  if (dist_sq_int(k->x, k->z, pred_x(f), pred_z(f)) <= kAimAtFeetSq) k->wanted_angle = u16(ball_dir() + 0x8000);
  else k->wanted_angle = angle_to_point(k->x, k->z, pred_x(f), pred_z(f));
}

// Reads the wanted angle and keeper_motion, so both must be chosen before the call. A motion
// number beyond 16 bits or without a record fails before it is used for a contact point.
bool keeper_motion_meets_ball(MatchPlayer* k, int f, std::uint8_t mirror) {
  const auto motion = static_cast<std::uint32_t>(kf::keeper_motion(k));
  if (motion > 0xffffu || motion_record(static_cast<std::uint16_t>(motion)) == nullptr) return false;
  // The exclusive-or swaps 0 and 1, so the caller's mirror must be one of those two. The requested
  // mirror is tried first and wins when both would do.
  for (const std::uint8_t m : {mirror, static_cast<std::uint8_t>(mirror ^ 1)}) {
    const KeeperContactPoint c =
        keeper_contact_point(k, static_cast<std::uint16_t>(motion), kContactFrame, k->wanted_angle, m);
    if (std::fabs(c.y - pred_y(f)) > kMeetHeightGap) continue;
    if (run_speed_to(c.x, c.z, f) > kf::meeting_run_cap(k)) continue;
    // Written only on success, because prepare_meeting_run starts from the mirror stored here.
    // Without a motion player the result is still true, but the mirror is not kept.
    if (MotionPlayer* mp = mp_of(k)) mp->mirror = m;
    return true;
  }
  return false;
}

bool keeper_team_ball_test(const MatchPlayer* k) {
  const std::uint8_t on_ball = g_ball_play.ball_controller;
  // The id is checked for validity and range before its side is looked up.
  return is_player_id(on_ball) && on_ball <= kLastFieldId && side_of_id(on_ball) == (k->side & 1) && kf::claim_allowed_of(k) != 0;
}

bool keeper_running_at_aim(const MatchPlayer* k, std::uint32_t q) {
  if (gap(k->wanted_angle, k->move_angle) > 16 || gap(k->wanted_angle, k->facing) > 16) return false;
  if (!(is_ball_owner(k) || ball_free_frames() > static_cast<float>(st(24)))) return false;
  // A ball farther than 176 units (0x7900 is 176 squared) accepts the lower speed; nearer, he must
  // beat the higher one. A pace penalty of 10 lowers the two limits to 4744 and 5768.
  return (q > 0x7900u && k->speed > pace_limit(k, 4864)) || k->speed > pace_limit(k, 5888);
}

// Must run after the motion is chosen, since a fast ball's allowance depends on action_param_e. An
// owned ball needs no wait; a slow loose one uses 16 for whatever motion was picked.
bool keeper_reaction_time_ok(const MatchPlayer* k) {
  if (owned()) return true;
  const float since = ball_free_frames();
  if (ball_speed() < 0x5000) return since >= static_cast<float>(grace(k, 16));
  // These four motions ask for a longer look at the ball. With a grade of 4 they need fr(24) free
  // frames, the others fr(16).
  const auto m = static_cast<std::uint32_t>(k->action_param_e);
  const std::int32_t need = one_of(m, {353, 958, 959, 962}) ? 28 : 20;
  return since >= static_cast<float>(grace(k, need));
}

bool keeper_challenged(const MatchPlayer* k) {
  const ActivePlayerPair& own = g_active_player_pair[k->side & 1];
  const ActivePlayerPair& other = g_active_player_pair[(k->side & 1) ^ 1];
  // He may himself be one of the active players, so he is skipped along with empty slots. A rival
  // standing still on the ground does not count, however near, because only speed or a height
  // above the ground makes a challenge.
  for (const std::uint8_t id : {own.active, own.second, other.active, other.second}) {
    const MatchPlayer* p = player_if_any(id);
    if (!p || p == k) continue;
    if (dist_sq_int(p->x, p->z, k->x, k->z) <= 0x10000u && (p->speed > 0x400 || p->y < 0.0f)) return true;
  }
  return false;
}

bool dive_turns_toward_own_goal(const MatchPlayer* k, std::uint16_t d, bool side_flag) {
  // The sum is wrapped to 16 bits, so a turn may cross zero: 0xF000 with the flag set becomes
  // 0x1000.
  const std::uint16_t turned = u16(static_cast<std::int32_t>(d) + (side_flag ? 0x2000 : -0x2000));
  return gap(turned, k->own_goal_angle) <= 32;
}

// The first rule that fits decides, so their order matters: too little reaction time while running
// gives 1 before either punch rule is looked at, and the ball's speed is weighed last.
int keeper_meeting_kind(const MatchPlayer* k, std::uint32_t d2) {
  const std::int32_t n = look_ahead();
  if (!owned() && ball_free_frames() < static_cast<float>(grace(k, 20)) && k->speed > pace_limit(k, 4352) &&
      gap(k->facing, k->move_angle) <= 32)
    return 1;
  const std::uint32_t path_gap = opponent_gap_to_ball_path(k, n);
  if (keeper_running_at_aim(k, d2) && path_gap < 0x64000u && ahead_of_box_line(k, 512, false)) return 2;
  const MatchPlayer* o = player_if_any(g_active_player_pair[(k->side & 1) ^ 1].active);
  // Punch when the ball comes at him, the opponent faces largely against him, and that opponent is
  // within 512 units of the ball's path (0x40000 is 512 squared).
  if (o && gap(kf::keeper_look_angle(k), ball_dir()) > 95 && gap(k->facing, o->facing) > 79 && path_gap < 0x40000u) return 2;
  // His own last touch or a ball no faster than 0x57ff falls through to a normal gather. At 0x8000
  // a ball free for more than fr(40) frames is gathered, while a fresher one is blocked. Above
  // 0x8800 time no longer helps.
  if (newest_toucher() != k->id && ball_speed() > 0x57ff) {
    if (ball_speed() <= 0x8800 && ball_free_frames() > static_cast<float>(fr(40))) return 0;
    if (ball_speed() > 0x7800 || path_gap > 1536u * 1536u) return 1;
  }
  return 0;
}

// Besides returning the motion it writes the turn step for an eighth of a circle over its length.
// try_keeper_side_dive reads that step at once to work out his facing at contact.
std::uint16_t pick_near_dive_motion(MatchPlayer* k, std::int32_t height) {
  static constexpr std::uint16_t kDives[5] = {968, 967, 977, 973, 974};
  const std::uint16_t m = nearest_at_frame0(k, kDives, height, false);
  set_turn_step(k, m, 0x2000);
  return m;
}

// The far dives turn a quarter circle, twice the near ones, so the list and the angle belong
// together.
std::uint16_t pick_far_dive_motion(MatchPlayer* k, std::int32_t height) {
  static constexpr std::uint16_t kDives[5] = {964, 966, 976, 972, 970};
  const std::uint16_t m = nearest_at_frame0(k, kDives, height, false);
  set_turn_step(k, m, 0x4000);
  return m;
}

std::uint16_t pick_late_dive_motion(MatchPlayer* k, std::int32_t height) {
  static constexpr std::uint16_t kDives[5] = {621, 620, 627, 624, 625};
  const std::uint16_t m = nearest_at_frame0(k, kDives, height, true);
  // Motion 625 turns only half as far as the other late dives, so the angle can be set only after
  // the choice.
  set_turn_step(k, m, m == 625 ? 0x2000 : 0x4000);
  return m;
}

int choose_gather_motion(MatchPlayer* k, int f, bool wide_allowed) {
  const std::int32_t pspeed = g_ball.prediction.speed[prediction_frame(f)];
  const std::int32_t pvert = g_ball.prediction.vertical_speed[prediction_frame(f)];
  // A ball whose vertical speed exceeds its travelling speed rules out the wide table, whatever
  // the caller allowed.
  if (pvert > pspeed) wide_allowed = false;
  bool wide = false;
  if (wide_allowed) {
    const std::uint8_t mirror = closer_contact_variant(k, kWideMeasure, kContactFrame, k->wanted_angle, f);
    const KeeperContactPoint c = keeper_contact_point(k, kWideMeasure, kContactFrame, k->wanted_angle, mirror);
    const std::int32_t v = run_speed_to(c.x, c.z, f);
    const std::uint32_t g = gap(k->wanted_angle, angle_to_point(k->x, k->z, pred_x(f), pred_z(f)));
    // The aim must differ clearly from the bearing to the ball. After keeper_choose_aim for the
    // same frame that happens only when he aims back along the ball's line, so in the late gather
    // the wide table needs a ball point between about 96 and 128 units away.
    wide = (v > k->speed || v > 0x900) && g >= 28 && g <= 96 &&
           dist_sq_int(k->x, k->z, pred_x(f), pred_z(f)) > 96u * 96u;
  }
  static constexpr std::uint16_t kSlow[6] = {353, 948, 950, 956, 954, 952};
  static constexpr std::uint16_t kFast[6] = {353, 949, 951, 957, 955, 953};
  static constexpr std::uint16_t kWide[6] = {353, 958, 959, 962, 961, 960};
  // Both conditions must hold for the slow table: little total speed, and either a ball moving
  // roughly his way or a keeper who is not running fast.
  const bool slow_toward = ball_speed() + static_cast<std::int32_t>(std::fabs(g_ball.m.vertical_speed)) <= 0x3200 &&
                           (gap(ball_dir(), k->move_angle) <= 95 || k->speed <= pace_limit(k, 4352));
  const std::uint16_t(&table)[6] = wide ? kWide : slow_toward ? kSlow : kFast;
  std::uint16_t best = table[0];
  float best_gap = 0.0f;
  for (int i = 0; i < 6; ++i) {
    std::uint16_t m = table[i];
    // The fast table can be in use for a ball that is slow along the ground. Speed 0x3000 with
    // vertical speed 0x400 adds up to 0x3400, over the 0x3200 limit, yet 949 still gives way to
    // 948.
    if (m == 949 && ball_speed() < 0x3800) m = 948;
    const float g = std::fabs(height_at_contact(k, m, 0) - pred_y(f));
    if (i == 0 || g < best_gap) {
      best = m;
      best_gap = g;
    }
  }
  k->action_param_e = best;
  return 1;
}

// Chooses by height first, then tests whether he can run that one motion onto the ball; it does
// not try the next best. keeper_motion is written only at the end, so a failure leaves the earlier
// choice in place.
bool choose_stoop_motion(MatchPlayer* k, float h, int f) {
  if (!ahead_of_box_line(k, 256, true)) return false;
  static constexpr std::uint16_t kStoops[6] = {346, 347, 350, 349, 348, 345};
  std::uint16_t best = kStoops[0];
  float best_gap = 0.0f;
  for (int i = 0; i < 6; ++i) {
    const float g = std::fabs(height_at_contact(k, kStoops[i], 0) - h);
    if (i == 0 || g < best_gap) {
      best = kStoops[i];
      best_gap = g;
    }
  }
  // The swap for a slow ball comes before the contact point is measured, so the run speed below
  // belongs to the motion that will be played.
  if (g_ball.prediction.speed[prediction_frame(f)] <= 0x2000) {
    if (best == 348) best = 501;
    if (best == 349) best = 500;
  }
  const KeeperContactPoint c = keeper_contact_point(k, best, kContactFrame, k->wanted_angle, 0);
  const std::int32_t v = run_speed_to(c.x, c.z, f);
  if (v < 1536 || v > kf::meeting_run_cap(k)) return false;
  // A run above 4096 must stay within 95 percent of his present speed. At speed 5000 the limit is
  // 4750, so 4500 passes and 4800 fails. The 64-bit products cannot overflow.
  if (!(v <= 4096 || static_cast<std::int64_t>(v) * 100 <= static_cast<std::int64_t>(k->speed) * 95)) return false;
  if (gap(k->facing, k->wanted_angle) > 47) return false;
  const std::uint16_t to_ball = angle_to_point(k->x, k->z, pred_x(f), pred_z(f));
  const std::uint32_t window = gap(to_ball, ball_dir()) >= 64 ? 48 : 40;
  // The run must nearly follow his present movement, measured from the contact point rather than
  // from his body. The window is wider when the ball crosses his bearing by 64 or more.
  if (gap(angle_to_point(c.x, c.z, pred_x(f), pred_z(f)), k->move_angle) > window) return false;
  k->action_param_e = best;
  return true;
}

void prepare_meeting_run(MatchPlayer* k, int f) {
  // f is the frame the caller meets the ball at (the look-ahead frame for
  // the near-ball test, earlier ones for a late gather).
  const std::int32_t n = f;
  // Needs keeper_motion, the wanted angle and the mirror already settled. It searches from the
  // earliest permitted frame toward f for a comfortable run, then writes the speed and direction
  // for it.
  const auto motion = static_cast<std::uint16_t>(k->action_param_e);
  MotionPlayer* mp = mp_of(k);
  std::uint8_t mirror = mp ? mp->mirror : 0;
  // The target is a little under his present speed, and the listed motion ranges also hold it
  // under a pace limit. It guides the choice of frame; the final speed is not clamped to it.
  std::int32_t cap = k->speed * 9 / 10;
  if ((motion >= 614 && motion <= 616) || (motion >= 944 && motion <= 962)) cap = std::min(cap, pace_limit(k, 5888));
  const std::int32_t first = st(6);
  const int i0 = std::max(0, n - first);
  KeeperContactPoint c = keeper_contact_point(k, motion, kContactFrame, k->wanted_angle, mirror);
  std::int32_t v_prev = run_speed_to(c.x, c.z, i0);
  const float reach = keeper_jump_reach(k);
  const bool slow_side_ball = gap(kf::keeper_look_angle(k), ball_dir()) >= 96 && ball_speed() > 0x3000 && k->speed < 0xc00;
  int stop_k = 0;
  for (int kk = first; kk >= 1; --kk) {
    const int i = n - kk;
    mirror = closer_contact_variant(k, motion, kContactFrame, k->wanted_angle, i);
    c = keeper_contact_point(k, motion, kContactFrame, k->wanted_angle, mirror);
    // Frames where the ball is above his jump reach, or over 64 units from the contact height, are
    // passed over and leave v_prev as it was.
    if (pred_y(i) < reach || std::fabs(c.y - pred_y(i)) > 64.0f) continue;
    const std::int32_t v = run_speed_to(c.x, c.z, i + 1);
    if (slow_side_ball && v < v_prev) continue;
    const bool along = gap(k->move_angle, angle_to_point(c.x, c.z, pred_x(i), pred_z(i))) <= 32;
    // Compares meeting at the earlier frame (v_prev) with one frame later (v). Running along his
    // movement, he stops when the earlier speed is closer to the target: target 4500, v_prev 4700
    // and v 4000 give gaps of 200 and 500, so he stops. Otherwise he stops once waiting would cost
    // more speed.
    if (along ? std::abs(cap - v_prev) < std::abs(cap - v) : v_prev < v) {
      stop_k = kk;
      break;
    }
    v_prev = v;
  }
  // If the search never stopped, stop_k is 0 and he meets the ball at f itself. The contact point
  // is then measured again with the last mirror tried, so that speed and angle agree with the
  // stored mirror.
  const int m = n - stop_k;
  if (mp) mp->mirror = mirror;
  c = keeper_contact_point(k, motion, kContactFrame, k->wanted_angle, mirror);
  const float d = std::trunc(std::hypot(pred_x(m) - c.x, pred_z(m) - c.z));
  k->speed = static_cast<std::int32_t>(d * sim_rate_factor() / static_cast<float>(m + 1));
  k->move_speed = k->speed;
  k->move_angle = angle_to_point(c.x, c.z, pred_x(m), pred_z(m));
  // Starting the motion part-way in makes up for the earlier meeting. With f at 12 and a stop of
  // 3, he meets the ball at frame 9, and a motion begun at frame 3 reaches contact frame 12 after
  // nine frames.
  kf::start_frame(k) = static_cast<std::uint8_t>(stop_k);
  k->collision_class = 0;
  k->turn_step = u16(angle_distance(k->wanted_angle, k->facing) / static_cast<std::uint32_t>(std::max(1, m)));
}

namespace {

bool ball_owned_by_none() { return !owned(); }
float free_frames() { return ball_free_frames(); }
// Scales his own reach, negative upward, so a larger c means a higher point. For a reach base of
// 183, 576 over 183 gives -576.
float height_of(const MatchPlayer* k, std::int32_t c, std::int32_t base) {
  return static_cast<float>(-kf::reach_base(k) * c / base);
}

// The entry gate of both dive starters: never in the stumble, and only
// against a fast ball or with the attacker near.
bool dive_entry_allowed(const MatchPlayer* k) {
  constexpr std::uint16_t kStumble = 295;
  if (motion_of(k) == kStumble) return false;
  const MatchPlayer* o = player_if_any(g_active_player_pair[(k->side & 1) ^ 1].active);
  // Without an opponent this is false, so only the ball's speed can open the gate.
  const bool near = o && dist_sq_int(o->x, o->z, k->x, k->z) <= 768u * 768u;
  return near || ball_speed() > 0xfff;
}


}  // namespace

// The dive set-up: side, aim across the ball's line, dive point, reaction
// delay.
void dive_set_up(MatchPlayer* k, const SaveStarterValues& v) {
  // The wrapped difference tells which side of his look the point lies on. Look 0xF000 and bearing
  // 0x1000 differ by 0x2000, so the side is 1 and the aim becomes 0xD000, a quarter turn from the
  // bearing.
  const std::uint8_t side = u16(static_cast<std::int32_t>(v.a_c) - kf::keeper_look_angle(k)) <= 0x8000u ? 1 : 0;
  kf::dive_side(k) = side;
  k->wanted_angle = u16(static_cast<std::int32_t>(v.a_c) + (side == 1 ? -0x4000 : 0x4000));
  kf::dive_x(k) = std::trunc(v.x);
  kf::dive_z(k) = std::trunc(v.z);
  kf::dive_height(k) = std::trunc(v.y);
  // The timer is a byte, so the delay is clamped before the cast; a negative or large one would
  // otherwise wrap.
  k->wait_timer = static_cast<std::uint8_t>(std::clamp(keeper_reaction_delay(k), 0, 255));
  kf::hurried(k) = 0;
  kf::start_frame(k) = 0;
  k->collision_class = 0;
}

// All gates come before dive_set_up, so a refusal leaves him untouched and the caller can try
// another save.
bool try_keeper_dive_at_crossing(MatchPlayer* k, const SaveStarterValues& v) {
  const std::int32_t n = look_ahead();
  const float s = kf::s_of(k);
  const bool watch = kf::keeper_shot_alert(k) != 0;
  if (!dive_entry_allowed(k)) return false;
  const std::int64_t body = kf::reach_sq(k, 384, 183);
  if (ball_owned_by_none() && free_frames() < static_cast<float>(grace(k, 20)) && v.d2 < body) return false;
  if (v.y < height_of(k, 576, 183) + 56.0f && v.d2 < body) return false;
  // Smaller values are higher. With a reach base of 183, this refuses points above -608 and the
  // next line those above -600 unless he is alert to a shot, so -604 is tried only when alert.
  if (v.y < height_of(k, 600, 183) - 8.0f) return false;
  if (!watch && v.y < height_of(k, 600, 183)) return false;
  const float yn = pred_y(n);
  if (yn < -752.0f || (yn < -640.0f && g_ball.prediction.vertical_speed[prediction_frame(n)] < 0)) return false;
  if (yn < -624.0f && std::fabs(pred_x(n)) > kGoalLineX) return false;
  if (v.g_n > 43 && v.next_abs_x < 13401.0f && v.y < height_of(k, 600, 183) - 32.0f) return false;
  if (v.d2 > kf::reach_sq(k, 640, 183)) return false;
  if (!(v.d2 <= kf::reach_sq(k, 480, 180) || v.d2 < v.r2 || v.g_18 < 48)) return false;
  if (ball_owned_by_none() && (free_frames() < static_cast<float>(grace(k, 12)) ||
                               (free_frames() < static_cast<float>(grace(k, 15)) && v.d2 < body)))
    return false;
  if (gap(k->facing, kf::keeper_look_angle(k)) > 63) return false;
  if (!(v.g_c >= 40 || (!is_ball_owner(k) && v.d2 <= 0x9000))) return false;
  if (!(k->speed < 0x801 || gap(k->move_angle, v.a_c) <= 79)) return false;
  // While he runs fast, a ball that will soon lie closer to his direction of movement than the
  // crossing point does is left for the run to reach.
  if (k->speed > pace_limit(k, 4352) && gap(k->move_angle, v.a_c) > 4 && v.g_n > 44 &&
      gap(k->move_angle, v.a_n) < gap(k->move_angle, v.a_c))
    return false;
  // A crossing point more than 64 off the ball's line is accepted only deep by his own goal, and
  // one beyond 96 not at all.
  if (!(v.g_c <= 96 && (v.g_c <= 64 || s * v.x <= -13337.0f))) return false;
  const MatchPlayer* o = player_if_any(g_active_player_pair[(k->side & 1) ^ 1].active);
  const bool attacker_far = !o || dist_sq_int(o->x, o->z, k->x, k->z) > 768u * 768u;
  if (ball_owned_by_none() && ball_speed() < 0x3000 && attacker_far &&
      (yn < height_of(k, 576, 183) - 56.0f || v.d2 > 0x24000))
    return false;
  if (s * pred_x(n + 1) > -kGoalLineX && v.g_n > 54 &&
      (free_frames() < static_cast<float>(grace(k, 15)) || v.y < height_of(k, 608, 180)))
    return false;
  if (!(gap(kf::keeper_look_angle(k), ball_dir()) > 48 || v.y >= -624.0f)) return false;
  dive_set_up(k, v);
  std::uint8_t state = kActKeeperCrossDive;
  // Only a far point and a fast ball leave the ordinary dive. The high dive also needs the longer
  // allowance of 28; a fresher ball gets the jump.
  if (v.d2 >= kf::reach_sq(k, 480, 183) && ball_speed() >= 0x5000)
    state = free_frames() >= static_cast<float>(grace(k, 28)) ? kActKeeperDiveHigh : kActKeeperJump;
  enter_state(k, state, kSubEntry);
  return true;
}

bool try_keeper_side_dive(MatchPlayer* k, const SaveStarterValues& v) {
  const std::int32_t n = look_ahead();
  const float s = kf::s_of(k);
  if (!dive_entry_allowed(k)) return false;
  const std::int64_t body = kf::reach_sq(k, 384, 183);
  if (ball_owned_by_none() && free_frames() < static_cast<float>(grace(k, 15)) && v.d2 < body) return false;
  if (!(v.d2 <= kf::reach_sq(k, 480, 180) || v.d2 <= v.r2 || v.g_18 < 48)) return false;
  if (v.d2 < kf::reach_sq(k, 224, 180)) return false;
  if (ball_owned_by_none() && (free_frames() < static_cast<float>(grace(k, 11)) ||
                               (free_frames() < static_cast<float>(grace(k, 15)) && v.d2 < body)))
    return false;
  if (gap(k->facing, kf::keeper_look_angle(k)) > 63 || v.g_c > 96) return false;
  if (!(k->speed <= 0x800 || gap(k->move_angle, v.a_c) <= 79)) return false;
  // The dive and the run that brings its hands to the point.
  const std::uint8_t side = u16(static_cast<std::int32_t>(v.a_c) - kf::keeper_look_angle(k)) <= 0x8000u ? 1 : 0;
  const auto height = static_cast<std::int32_t>(v.y);
  // The near list serves points within 320 units (0x19000 is 320 squared). The pick must come
  // before the facing is computed, because it writes the turn step, which stays changed even if a
  // later gate refuses.
  const std::uint16_t motion = dist_sq_int(k->x, k->z, v.x, v.z) <= 0x19000u ? pick_near_dive_motion(k, height)
                                                                            : pick_far_dive_motion(k, height);
  const std::int32_t quarter = side == 1 ? -0x4000 : 0x4000;
  // His facing at contact is the sideways aim turned back by twelve steps. For side 1, bearing
  // 0x8000 and a step of 0x100, that is 0x4000 + 0xC00 = 0x4C00.
  const std::uint16_t facing =
      u16(static_cast<std::int32_t>(v.a_c) + quarter - (side == 1 ? -1 : 1) * 12 * static_cast<std::int32_t>(k->turn_step));
  const KeeperContactPoint c = keeper_contact_point(k, motion, kContactFrame, facing, side);
  const float d = std::trunc(std::hypot(v.x - c.x, v.z - c.z));
  const auto e = static_cast<std::int32_t>(d * sim_rate_factor() / static_cast<float>(n + 1));
  std::uint8_t state = kActKeeperCrossDive;
  // When the run needed is below both his speed and his pace limit, the ordinary dive starts at
  // once and the gates inside are skipped.
  if (!(e < k->speed && e < pace_limit(k, 6400))) {
    if (!(e <= k->speed + 0x400 || g_ball.prediction.speed[prediction_frame(n)] > 0x1800)) return false;
    if (!(pred_y(n) <= -624.0f || k->speed <= pace_limit(k, 4352) || gap(k->move_angle, v.a_c) <= 4 || v.g_n < 45 ||
          !(gap(k->move_angle, v.a_n) < gap(k->move_angle, v.a_c))))
      return false;
    // True is returned here without entering a dive, so the caller cannot take it as proof that a
    // new state was set.
    if (!(v.g_c < 65 || s * v.x <= -13337.0f))
      return k->action_state == kActKeeperPosition || k->action_state == kActKeeperComeOut;
    if (v.g_c < 40 && (is_ball_owner(k) || v.d2 > 0x9000)) return false;
    if (v.d2 > v.r2 && g_ball.state == kBallOutOfPlay && kf::keeper_shot_alert(k) == 0) return false;
    if (v.d2 <= v.r2 && ball_owned_by_none() && free_frames() < static_cast<float>(grace(k, 12))) return false;
    if (v.d2 >= kf::reach_sq(k, 480, 183) && ball_speed() >= 0x5000) state = kActKeeperDiveMiddle;
  }
  dive_set_up(k, v);
  enter_state(k, state, kSubEntry);
  return true;
}

namespace {

// The gather (or the stoop while he runs at his aim) for the meeting frame
// f and its mirror; the narrow table once more when the first does not
// meet the ball. False when no motion meets it.
bool late_gather_motion(MatchPlayer* k, const SaveStarterValues& v, int f) {
  constexpr std::uint16_t kWideSide = 960;
  std::uint8_t mirror = 0;
  // The squared distance is 64-bit but the test takes 32 bits; capping it keeps a huge distance
  // from wrapping to a small one.
  if (!keeper_running_at_aim(k, static_cast<std::uint32_t>(std::min<std::int64_t>(v.d2, 0xffffffff)))) {
    kf::keeper_motion(k) = 255;
    choose_gather_motion(k, f, true);
    // Checked only after the gather is chosen, because the allowance depends on that motion.
    if (!keeper_reaction_time_ok(k)) return false;
  } else if (!choose_stoop_motion(k, pred_y(f), f)) {
    return false;
  }
  auto motion = static_cast<std::uint16_t>(kf::keeper_motion(k));
  // Motion 960 takes its mirror from the side the crossing point lies on; the others take
  // whichever mirror brings the contact closer.
  if (motion == kWideSide)
    mirror = u16(static_cast<std::int32_t>(v.a_c) - kf::keeper_look_angle(k)) <= 0x8000u ? 1 : 0;
  else
    mirror = closer_contact_variant(k, motion, kContactFrame, k->wanted_angle, f);
  if (!keeper_motion_meets_ball(k, f, mirror)) {
    choose_gather_motion(k, f, false);
    // The same motion again would fail the same test, so he gives up on this frame. A different
    // one gets its own mirror and one more try.
    if (static_cast<std::uint16_t>(kf::keeper_motion(k)) == motion) return false;
    motion = static_cast<std::uint16_t>(kf::keeper_motion(k));
    mirror = closer_contact_variant(k, motion, kContactFrame, k->wanted_angle, f);
    if (!keeper_motion_meets_ball(k, f, mirror)) return false;
  }
  // The wide gathers wait until the ball has been free a while.
  return !(motion >= 960 && motion <= 962 && ball_free_frames() <= static_cast<float>(st(24)));
}

}  // namespace

bool try_keeper_gather_late(MatchPlayer* k, const SaveStarterValues& v) {
  const MatchPlayer* o = player_if_any(g_active_player_pair[(k->side & 1) ^ 1].active);
  // With no opponent the distance becomes enormous, so the comparisons with it treat the attacker
  // as far away.
  const std::int64_t d_o = o ? static_cast<std::int64_t>(dist_sq_int(o->x, o->z, v.x, v.z)) : INT64_MAX / 2;
  const auto near_ball = [&](std::uint32_t r) {
    return o && dist_sq_int(o->x, o->z, g_ball.m.x, g_ball.m.z) <= r * r;
  };
  // 2. His reaction, or an attacker on a ball the other side plays.
  if (!owned()) {
    if (ball_free_frames() < static_cast<float>(grace(k, 20))) return false;
  } else if (other_side_touched_last(k) && near_ball(288)) {
    return false;
  }
  // 3. A ground ball he should rather play with his feet: one running out
  // of his area's width, or past his line while his team is on it.
  if (k->ball_dist_sq > 288u * 288u) {
    // He keeps the ball for his hands only when the crossing point is clearly nearer to him than
    // to the opponent. With 512 units for him (0x40000), the opponent must be about 572 or more
    // away (0x50000).
    const bool skip = (g_ball_play.out_of_possession[k->team & 1] != 1 || !owned()) &&
                      !(ball_speed() < 0x3000 && near_ball(512)) && v.d2 + 0x10000 <= d_o;
    const std::int32_t k8 = st(8);
    if (!skip && pred_y(k8) > static_cast<float>(kf::reach_height(k, 48))) {
      // Carries the crossing point on by his own velocity over the same k8 frames, and it is this
      // shifted point that is tested against the area's width and the goal line.
      const float kz = v.z + static_cast<float>(k8) * k->vz, kx = v.x + static_cast<float>(k8) * k->vx;
      const bool attacker_far = !o || dist_sq_int(o->x, o->z, k->x, k->z) > 1024u * 1024u;
      if (std::fabs(kz) > kBoxHalfWidth || (attacker_far && keeper_team_ball_test(k) && std::fabs(kx) > kGoalLineX)) {
        // The state has changed although the result is false, so a caller must not read false as
        // meaning that nothing happened.
        enter_state(k, kActFirstTimeTakeOver, kSubEntry);
        return false;
      }
    }
  }
  // 4. A team-mate on his way, ahead of him, with the attacker near.
  constexpr int kTeamMates = 2;
  if (o && d_o < 0x64000 && gap(o->move_angle, ball_dir()) > 16 &&
      count_players_near_point_ahead(k, k->move_angle, 48, 1152u * 1152u, fr(18), kTeamMates) > 0)
    return false;
  // 5. The meeting frame, from the look-ahead down to half of it.
  for (int step = 12; step >= 6; --step) {
    const int f = fr(step);
    keeper_choose_aim(k, f);
    if (!late_gather_motion(k, v, f)) continue;
    prepare_meeting_run(k, f);
    // Read after prepare_meeting_run, which may have replaced the mirror found by the gather test.
    kf::dive_side(k) = mp_of(k) ? mp_of(k)->mirror : 0;
    enter_state(k, kActKeeperMeet, kSubEntry);
    return true;
  }
  return false;
}
