/*
 * Turns the playing motion into a figure's facing, move angle and ground speed for one logic
 * frame. player_motion_update picks the update by motion id: composite motions go to
 * composite_motion_step, the rest to a key rule or, failing that, to a table of update functions.
 * These turn the facing and mostly end in player_motion_step, which builds a StepRule and lets the
 * motion's rule adjust move_speed and choose direction mode, blend and offset. Unless the rule
 * dropped the root step, apply_motion_root_step then scales the motion's travel table by
 * move_speed and brings the speed toward the result. Turning mostly comes before stepping, because
 * the usual mode derives the move angle from the facing. The last functions sum the same travel
 * table ahead of time and share the largest step through one file-wide variable.
 */
#include "match/motion/motion_step.h"

#include <algorithm>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/contest/motion_kind_speed.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_id_lists.h"
#include "match/motion/motion_packs.h"
#include "match/motion/movement_local.h"
#include "match/motion/movement_routines.h"
#include "match/core/team_data.h"

using namespace movement;

namespace {

constexpr std::uint8_t kRainWeather = 1;
// The shared word motion_travel_to_key_frame leaves the largest step in.
std::int32_t g_largest_travel_step = 0;

// Keeps the low 24 bits and extends their sign: 0x7fffff stays 8388607 while 0x800000 becomes
// -8388608. Higher bits are dropped.
std::int32_t sign24(std::int32_t v) {
  v &= 0xffffff;
  return v & 0x800000 ? v - 0x1000000 : v;
}

// The per-frame step of one motion's rule: the move-speed setting, the
// direction mode, the blend and whether the root step is taken.
struct StepRule {
  MatchPlayer* p;
  MotionPlayer* mp;
  std::uint16_t id;
  // F is the frame cut to a whole number. The key frame K and the loop window W0 to W1 are stored
  // halved in the record, so they are doubled to compare with F.
  int F, K, W0, W1;
  // u is the record's travel speed, k the fatigue, r the acceleration rating and b a rescaled
  // squad ability; the rules mix these into target speeds.
  std::int32_t u, k, r, b;
  std::int32_t cts, ts;  // carry and top speed as the rule starts
  // 1 sets the move angle from the facing plus the motion's travel direction, 128 turns the
  // present move angle, 255 turns the facing instead, and 0 leaves both alone while the speed
  // still follows the motion.
  int mode = 1;
  // Tenths of the target speed mixed with the present speed: 5 is half and half, 0 means no
  // mixing.
  int blend = 0;
  // Read in mode 128 only: the direction, in 1/65536 turns, that is taken out of the motion's
  // travel direction.
  std::uint16_t offset = 0;
  // False skips apply_motion_root_step for this call, so speed and move angle stay as the rule
  // left them.
  bool root = true;

  // Copies the inputs before a rule writes to the player, so a rule that changes the player does
  // not shift its own terms.
  StepRule(MatchPlayer* player, MotionPlayer* motion) : p(player), mp(motion), id(motion->motion_id) {
    const MotionRecord* rec = motion_record(id);
    F = static_cast<int>(mp->frame);
    K = 2 * record_key_frame_half(rec);
    W0 = 2 * record_window_start_half(rec);
    W1 = 2 * record_window_end_half(rec);
    u = record_travel_speed(rec);
    k = p->fatigue;
    const SquadPlayer& sp = squad_player_of(*p);
    r = acceleration_rating(*p);
    b = static_cast<std::int32_t>(rescale_percent(squad_ability(sp, 2, 21), 40));
    cts = p->carry_top_speed;
    ts = p->top_speed;
  }
  // Lowers a speed limit by 12 per point of fatigue: L(4352) with k = 20 gives 4112.
  std::int32_t L(std::int32_t n) const { return n - 12 * k; }
  // The key frame itself still counts, so the branches after it start at frame K + 1.
  bool upK() const { return F <= K; }
  // In the run-up of a kick whose run-up lasts to this frame or later.
  bool in_run_up() const { return p->action_state == kActPostGuard && p->sub_state == sub_code(PostGuardStep::kBlock) && p->run_up_frame >= F; }
  // Sets the move speed at once, where A works toward it through approach_move_speed.
  void M(std::int32_t x) { p->move_speed = x; }
  void A(std::int32_t x, std::int32_t n) { approach_move_speed(p, x, n); }
  // The approach argument grows with fatigue and shrinks by a tenth of the acceleration rating: k
  // = 10, r = 80 and c = 30 give 32.
  void Ar(std::int32_t x, std::int32_t c) { A(x, k - r / 10 + c); }
  // clamp_value takes the upper limit before the lower one, hence the swapped order.
  void clamp(std::int32_t lo, std::int32_t hi) { p->move_speed = clamp_value(p->move_speed, hi, lo); }
  void at_most(std::int32_t hi) { p->move_speed = std::min(p->move_speed, hi); }
  void at_least(std::int32_t lo) { p->move_speed = std::max(p->move_speed, lo); }
  // Caps the move speed in inverse proportion to the ability scale and the playback rate. At the
  // base rate a scale of 256 gives a cap of L(6400), and 320 gives four fifths of that. An unset
  // base rate counts as 1 to avoid dividing by zero.
  void cap_by_ability() {
    const float base = g_motion_table.base_rate;
    const auto d = static_cast<std::int32_t>(static_cast<float>(scale_by_ability(p, 256)) * mp->rate / (base > 0.0f ? base : 1.0f));
    at_most(L(6400) * 256 / safe_divisor(d));
  }
  // Cuts the present speed to pct percent on each call, 1000 to 970 at 97, and drops the root
  // step, which would otherwise work the speed back toward the travel table's value.
  void slow(int pct) {
    p->speed = p->speed * pct / 100;
    root = false;
  }
  // Pulls move_speed down as well, so a later rule that builds on it starts from the faded speed
  // and not from the old target.
  void slow_both(int pct) {
    slow(pct);
    p->move_speed = p->speed;
  }
  // Drops the root step so that the travel table does not act on the speed after the reduction.
  void reduce(std::int32_t n) {
    reduce_player_speed(p, n);
    root = false;
  }
  void none() { root = false; }
  // In rain the present speed weighs 8 tenths instead of 6, so speed changes come through more
  // slowly.
  int weather_blend() const { return match_weather_kind() == kRainWeather ? 2 : 4; }
  // The facing moves by the turn step against (-t) or with (+t) the mirror.
  void facing_minus() { facing_by_turn_step(p, false); }
  void facing_plus() { facing_by_turn_step(p, true); }
  // The player on the ball turns his move angle toward the ball's predicted
  // point 16 frames ahead.
  bool owner_turns_to_ball(std::uint32_t step, std::uint16_t offset_by_mirror) {
    // False means he does not own the ball and nothing was changed. Where the result is true,
    // callers use mode 0, since mode 1 would overwrite the new move angle from the facing.
    if (g_ball_play.ball_owner != p->id) return false;
    const int i = E(16);
    std::uint16_t t = angle_to_point(p->x, p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
    // The lead swaps sides with the mirror. 1024 is 1/64 of a turn, about 5.6 degrees.
    if (offset_by_mirror) t = a16(mp->mirror ? t - offset_by_mirror : t + offset_by_mirror);
    p->move_angle = toward_scaled(t, p->move_angle, step);
    return true;
  }
};

// Chooses the rule by the motion's kind instead of its id. t is the kind's speed scaled by the
// playback rate: 4000 at 1.5 times the base rate gives 6000. A kind without a case takes t as its
// move speed, and one above 76 gets no root step.
void composite_rule(StepRule& s) {
  const std::uint16_t kind = kind_for_motion(s.id);
  const float base = g_motion_table.base_rate;
  const auto t = static_cast<std::int32_t>(static_cast<float>(motion_kind_speed(s.id)) * s.mp->rate / (base > 0 ? base : 1.0f));
  switch (kind) {
    case 0: s.A(t, 6); break;
    case 60: s.A(t, 8); break;
    case 29:
      // Through the key frame the move speed and angle carry over; the approach starts after it.
      if (s.upK()) s.mode = 0;
      else s.A(t, 8);
      break;
    case 12:
      // Inside the loop window the carried move speed and angle hold; outside it both follow the
      // motion.
      if (s.F < s.W0 || s.F > s.W1) s.M(t);
      else s.mode = 0;
      break;
    case 32:
    case 64:
      // As kind 12, but the held stretch ends at the key frame instead of the window end.
      if (s.F < s.W0 || s.F > s.K) s.M(t);
      else s.mode = 0;
      break;
    case 20: case 23: case 25: case 28:
      // The same held stretch as kinds 32 and 64, tested the other way round.
      if (s.F >= s.W0 && s.F <= s.K) s.mode = 0;
      else s.M(t);
      break;
    // Travels at t while the move angle stays where it was.
    case 33: case 34: s.M(t); s.mode = 0; break;
    // Keeps the defaults: the move speed is untouched and the move angle comes from the facing.
    case 48: case 50: break;
    case 59:
      s.facing_minus();
      // The facing has already turned with the old value, so the reduction counts from the next
      // call. The turn dies away by a tenth each time: 1000, 900, 810.
      if (s.F >= 36) s.p->turn_step = static_cast<std::uint16_t>(static_cast<float>(s.p->turn_step) * 0.9f);
      // From frame 41 through 71 the move speed drops by a tenth per call and the direction holds.
      if (s.F >= 41 && s.F <= 71) {
        s.p->move_speed = s.p->move_speed * 90 / 100;
        s.mode = 0;
      }
      // The approach ends before the fade begins, so frame 40 leaves the move speed as it is.
      if (s.F < 40) s.A(t, 16);
      break;
    case 35: case 36: case 37: case 38: case 39: case 40: case 42: case 43: case 44: case 45: case 46: case 47:
    case 51: case 52: case 53: case 71: case 72:
      s.none();
      break;
    default:
      if (kind > 76) s.none();
      else s.M(t);
      break;
  }
}

// The step rules of motions 1..1198, one function per rule, and the table of
// the motions that take each (motions no row names keep the defaults).

// No root step at all: locomotion and the run loops move these.
void no_root_step(StepRule& s) { s.none(); }
// A(u, 16).
void approach_16(StepRule& s) { s.A(s.u, 16); }
// M(u).
void set_move_speed(StepRule& s) { s.M(s.u); }
// Up to K mode 0 with the move speed kept; after K A(u, 16).
void hold_to_key_then_approach_16(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.A(s.u, 16);
}
// A(u, 8).
void approach_8(StepRule& s) { s.A(s.u, 8); }
// The gate of hold_to_key_then_approach_16 with a different approach argument.
void rule_240(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.A(s.u, 8);
}
// In the air before W1 the run fades; otherwise A(u, 16).
void airborne_fade_else_approach_16(StepRule& s) {
  // Height counts as negative y here, so this asks whether the figure is off the ground.
  if (s.p->y < 0.0f && s.F < s.W1) {
    s.reduce(512);
  } else {
    s.A(s.u, 16);
    // Motion 465 mixes 4 tenths of the target into its speed; the other ids on this rule aim for
    // the full target.
    if (s.id == 465) s.blend = 4;
  }
}
// The defaults only.
void keep_defaults(StepRule&) {}
// The approach argument rises with fatigue: 32 at k = 0, 52 at k = 20.
void rule_157(StepRule& s) { s.A(s.u, s.k + 32); }
void rule_451(StepRule& s) { s.reduce(512); }
// Brakes through frame 13, then jumps to the record's move speed. The blend of 2 tenths softens
// that jump in the actual speed.
void rule_227(StepRule& s) {
  if (s.F <= 13) {
    s.reduce(512);
  } else {
    s.M(s.u);
    s.blend = 2;
  }
}
// Holds the direction and the move speed; only the blend works on the speed.
void rule_39(StepRule& s) {
  s.blend = 5;
  s.mode = 0;
}
void rule_36(StepRule& s) { s.blend = 5; }
// Fades by 2 percent a call until the window end, then brakes through reduce_player_speed. The
// travel table plays no part in either phase.
void rule_948(StepRule& s) {
  if (s.F < s.W1) s.slow(98);
  else s.reduce(1024);
}
// Only bounds the move speed. Without fatigue the band is 3328 to 4864, and each point of fatigue
// lowers both ends by 12.
void rule_1(StepRule& s) { s.clamp(s.L(3328), s.L(4864)); }
void rule_2(StepRule& s) {
  s.clamp(s.L(4352), s.L(5376));
  s.mode = 0;
}
void rule_3(StepRule& s) { s.A(s.L(4864), s.k + 12); }
// move_speed follows the fading speed through frame 22, so the approach that starts at frame 23
// sets out from the slowed value.
void rule_4(StepRule& s) {
  if (s.F > 22) {
    s.A(s.u, 24);
    s.blend = 3;
  } else {
    s.slow_both(97);
  }
}
// During the run-up the move speed and direction hold; at other times the record's speed is
// approached.
void rule_7(StepRule& s) {
  if (s.in_run_up()) s.mode = 0;
  else s.A(s.u, 16);
}
// 29/32 of top speed is about 91 percent: 6400 gives 5800.
void rule_26(StepRule& s) {
  s.A(s.ts * 29 / 32, s.k + 16);
  s.blend = 2;
}
void rule_27(StepRule& s) {
  s.A(s.ts * 27 / 32, s.k + 16);
  s.blend = 4;
}
// 3b + top speed - 425 is a base speed that several rules share; this one takes 95 percent of it.
// With b = 80 and ts = 6000 the base is 5815 and the target 5524.
void rule_29(StepRule& s) {
  s.Ar((3 * s.b + s.ts - 425) * 95 / 100, 30);
  s.blend = 5;
}
void rule_30(StepRule& s) {
  s.Ar(3 * s.b + s.ts - 425, 30);
  s.blend = 5;
}
// After the key frame the move angle is tied to the facing, and mode 0 keeps the root step from
// adding the motion's travel direction to it.
void rule_47(StepRule& s) {
  if (s.upK()) {
    s.none();
  } else {
    s.p->move_angle = s.p->facing;
    s.A(s.u, 8);
    s.mode = 0;
  }
}
// Scales the record's speed by carry speed over 6310: a player at 6310 gets u itself, one at 5048
// gets 80 percent of it.
void rule_53(StepRule& s) { s.Ar(s.u * s.cts / 6310, 30); }
void rule_77(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.Ar(s.u * s.cts / 6310, 30);
}
void rule_58(StepRule& s) { s.Ar(s.u, 30); }
void rule_31(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.Ar(s.u, 30);
}
void rule_59(StepRule& s) { s.A(s.cts * 23 / 25, 16); }
// aim_angle_b picks the target: from 32 up it is the carry speed, below that the top-speed formula
// of rule_60.
void rule_63(StepRule& s) {
  if (s.p->aim_angle_b > 31) s.Ar(s.cts, 30);
  else s.Ar(3 * s.b + s.ts - 425, 30);
}
void rule_60(StepRule& s) { s.Ar(3 * s.b + s.ts - 425, 30); }
void rule_57(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.Ar(3 * s.b + s.ts - 425, 30);
}
void rule_62(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.Ar(s.cts * 21 / 25, 30);
}
// The factor lifts the target 16 percent above the carry speed: 5000 becomes 5800.
void rule_69(StepRule& s) { s.Ar(s.cts * 29 / 25, 30); }
void rule_70(StepRule& s) {
  s.Ar(s.cts * 22 / 25, 30);
  s.blend = 5;
}
// After the key frame a ball owner steers toward the predicted ball with a lead of 1024, and mode
// 0 protects that angle. A player without the ball stays in mode 1 and follows his facing. Both
// approach the carry speed.
void rule_73(StepRule& s) {
  if (s.upK()) {
    s.mode = 0;
    return;
  }
  if (s.owner_turns_to_ball(2048, 1024)) s.mode = 0;
  s.Ar(s.cts, 30);
}
// The result can be dropped, because mode 0 holds the move angle whether or not he owns the ball.
void rule_96(StepRule& s) {
  s.mode = 0;
  s.owner_turns_to_ball(2048, 0);
}
void rule_103(StepRule& s) {
  s.clamp(s.L(4352), s.L(6400));
  s.mode = 0;
}
void rule_106(StepRule& s) {
  s.clamp(s.L(4352), s.L(6400));
  s.blend = 5;
}
// An upper limit only, so a slower figure is not sped up.
void rule_104(StepRule& s) {
  s.at_most(s.L(4352));
  s.mode = 0;
}
// The lower limit is fixed while the upper one falls by 12 per point of fatigue; the two meet at k
// = 128.
void rule_107(StepRule& s) {
  s.clamp(3584, s.L(5120));
  s.mode = 0;
}
// Loses 1 percent a call through the window end with move_speed following, so the approach
// afterwards starts from the slowed speed.
void rule_132(StepRule& s) {
  if (s.F > s.W1) s.A(s.u, 16);
  else s.slow_both(99);
}
// Unlike rule_132 this leaves move_speed alone during the fade, so the approach resumes from the
// earlier value.
void rule_433(StepRule& s) {
  if (s.F > s.W1) s.A(s.u, 16);
  else s.slow(99);
}
// The floor is 5600 without fatigue and falls 10.5 per point: k = 20 gives 5390.
void rule_137(StepRule& s) {
  s.facing_plus();
  s.at_least((89600 - 168 * s.k) / 16);
}
void rule_185(StepRule& s) { s.clamp(5120, 6912); }
void rule_187(StepRule& s) {
  s.clamp(2560, 5632);
  s.mode = 0;
}
void rule_192(StepRule& s) { s.clamp(3072, s.L(6400)); }
void rule_193(StepRule& s) {
  s.clamp(2048, s.L(6912));
  s.blend = 3;
  s.mode = 0;
}
void rule_276(StepRule& s) {
  s.clamp(2048, s.L(6400));
  s.blend = 5;
  s.mode = 0;
}
// Above L(6400) the move speed is drawn toward u. Below that only the floor of L(4352) acts, so a
// speed between the two passes unchanged.
void rule_189(StepRule& s) {
  if (s.p->move_speed > s.L(6400)) s.A(s.u, 16);
  else s.at_least(s.L(4352));
}
void rule_275(StepRule& s) { s.mode = 0; }
// The offset is three quarters of a turn. A table direction of 0xc0 becomes 0xc000 and cancels it,
// which leaves the move angle as it was; other directions turn it by the difference.
void rule_281(StepRule& s) {
  s.M(s.u);
  s.mode = 128;
  s.offset = 0xc000;
}
// 40960 is 0xa000 or 225 degrees, so a table direction of 0xa0 keeps the move angle.
void rule_298(StepRule& s) {
  s.at_most(s.L(4352));
  s.mode = 128;
  s.offset = 40960;
}
void rule_300(StepRule& s) {
  s.mode = 128;
  s.offset = 0xe000;
}
// The move angle follows the facing through frame 5 and is held from frame 6.
void rule_282(StepRule& s) {
  s.at_most(s.L(4352));
  s.mode = s.F < 6 ? 1 : 0;
}
// The clamp must come before the ability cap. In the other order its lower limit would lift a
// capped speed back up to 3072.
void rule_283(StepRule& s) {
  s.clamp(3072, s.L(4864));
  s.cap_by_ability();
  s.mode = 0;
}
void rule_284(StepRule& s) {
  s.clamp(3072, s.L(4864));
  s.cap_by_ability();
  s.blend = 4;
  s.mode = 0;
}
// The upper limit is the record's own speed, which fatigue does not lower.
void rule_285(StepRule& s) {
  s.clamp(3584, s.u);
  s.cap_by_ability();
  s.mode = 0;
}
void rule_287(StepRule& s) {
  s.clamp(3072, s.L(4608));
  s.cap_by_ability();
  s.blend = 4;
  s.mode = 0;
}
void rule_296(StepRule& s) {
  s.clamp(3584, s.L(6912));
  s.cap_by_ability();
  s.mode = 0;
}
void rule_299(StepRule& s) {
  s.cap_by_ability();
  s.mode = 0;
}
// Mode 255 lets the body follow the travel: the move angle stays and the facing is turned to fit
// it.
void rule_286(StepRule& s) {
  s.mode = 255;
  s.clamp(3584, s.u);
}
void rule_297(StepRule& s) {
  s.mode = 255;
  s.at_most(s.L(4352));
}
// Three phases: no root step through the key frame, a fade of 3 percent a call through the window
// end, then the approach.
void rule_305(StepRule& s) {
  if (s.upK()) s.none();
  else if (s.F > s.W1) s.A(s.u, 16);
  else s.slow(97);
}
// Keeps the move speed in a narrow band. Motion 420 also gets half the usual acceleration limit in
// apply_motion_root_step.
void rule_420(StepRule& s) {
  s.clamp(2048, 2304);
  s.blend = 4;
  s.mode = 128;
  s.offset = 0xc000;
}
void rule_421(StepRule& s) {
  s.at_most(5888);
  s.blend = 3;
  s.mode = 128;
  s.offset = 0xc000;
}
// Approaches its own present move speed cut to 2048 to 4096: 3000 has itself as the target, 5000
// has 4096.
void rule_422(StepRule& s) {
  s.A(clamp_value(s.p->move_speed, 4096, 2048), s.k + 12);
  s.mode = 0;
}
void rule_955(StepRule& s) { s.reduce(1024); }
// Ties the travel to the playback rate: at half the base rate a record speed of 4000 gives 2000. A
// base rate that is not above zero counts as 1.
void rule_1032(StepRule& s) {
  const float base = g_motion_table.base_rate;
  s.M(static_cast<std::int32_t>(static_cast<float>(s.u) * s.mp->rate / (base > 0 ? base : 1.0f)));
  s.mode = 0;
}
void rule_19(StepRule& s) {
  s.A(s.u, 16);
  s.mode = 0;
}
void rule_28(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.Ar(s.cts, 30);
}
// Sets the carry speed outright after the key frame, where rule_28 approaches it.
void rule_54(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.M(s.cts);
}
void rule_79(StepRule& s) {
  if (s.upK()) {
    s.mode = 0;
    return;
  }
  s.Ar(s.cts * 22 / 25, 30);
  // Steering waits until five frames past the key frame. The frame test stands first so that the
  // call, which turns the move angle, is not made earlier.
  if (s.F >= s.K + 5 && s.owner_turns_to_ball(3072, 0)) s.mode = 0;
}
void rule_91(StepRule& s) { s.Ar(s.cts, 30); }
void rule_94(StepRule& s) { s.Ar(s.cts * 27 / 25, 30); }
// The hold ends at a fixed frame and not at the record's key frame.
void rule_99(StepRule& s) {
  if (s.F < 17) s.mode = 0;
  else s.Ar(s.u, 30);
}
// A move speed below u jumps up to it; from u upwards it goes through the approach with the
// fatigue term.
void rule_167(StepRule& s) {
  if (s.p->move_speed < s.u) s.M(s.u);
  else s.A(s.u, s.k + 32);
}
void rule_191(StepRule& s) {
  s.M(s.u);
  s.mode = 0;
}
void rule_200(StepRule& s) {
  s.blend = 3;
  s.mode = 0;
}
void rule_209(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.A(s.u, 16);
}
void rule_237(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else if (s.F > s.W1) s.A(s.u, 16);
  else {
    // Mode 0 still takes the root step, so this cut only lowers the speed from which the step
    // works toward its target. slow would have dropped the step.
    s.p->speed = s.p->speed * 97 / 100;
    s.mode = 0;
  }
}
void rule_248(StepRule& s) {
  if (s.upK()) {
    s.mode = 0;
  } else {
    s.M(s.u);
    s.blend = 5;
  }
}
void rule_258(StepRule& s) {
  s.A(s.u, 16);
  s.blend = 5;
}
void rule_277(StepRule& s) { s.M(s.u); }
// The target is 4096 whatever the record says. From frame 14 the direction holds.
void rule_288(StepRule& s) {
  s.A(4096, 24);
  s.blend = 5;
  if (s.F > 13) s.mode = 0;
}
// Turning starts at frame 30, while the record's speed applies from the beginning.
void rule_351(StepRule& s) {
  if (s.F >= 30) s.facing_minus();
  s.M(s.u);
}
void rule_353(StepRule& s) {
  if (s.F < s.W1) {
    s.p->speed = s.p->speed * 98 / 100;
    s.mode = 0;
  } else {
    s.A(s.u, 16);
  }
}
void rule_359(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.M(s.u);
}
// Before the key frame the move speed carries over, but the move angle still follows the facing
// because the mode stays 1.
void rule_362(StepRule& s) { if (s.F >= s.K) s.M(s.u); }
// After the window end the defaults return, and the root step then works with the slowed
// move_speed.
void rule_371(StepRule& s) { if (s.F <= s.W1) s.slow_both(99); }
// Limits the figure to 70 percent of the ball's speed: with u = 5000 and the ball at 6000 the move
// speed is 4200.
void rule_374(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.M(std::min(s.u, g_ball.m.speed * 70 / 100));
}
void rule_377(StepRule& s) { s.A(s.u, 10); }
void rule_380(StepRule& s) { s.A(s.u, 4); }
void rule_382(StepRule& s) { s.A(s.u, 8); }
void rule_398(StepRule& s) {
  if (s.F <= s.W1) s.none();
  else s.A(s.u, 16);
}
// Differs from rule_398 up to the window end: the root step still runs there, with move speed and
// direction held.
void rule_399(StepRule& s) {
  if (s.F <= s.W1) s.mode = 0;
  else s.A(s.u, 16);
}
// In sub-state 146 of this action the move speed is left as it stands; otherwise u is approached.
// Both mix the speed half and half.
void rule_419(StepRule& s) {
  if (s.p->action_state == kActKeeperComeOut && s.p->sub_state == 146) {
    s.blend = 5;
  } else {
    s.A(s.u, 32);
    s.blend = 5;
  }
}
void rule_425(StepRule& s) {
  if (s.F < 34) s.slow(97);
  else s.M(s.u);
}
void rule_426(StepRule& s) {
  s.A(s.u, 16);
  s.blend = 1;
}
// Motion 649 turns 180 degrees, 657 turns 45, and 427 and 661 turn 90. The turn step must be set
// before facing_minus applies it.
void rule_427(StepRule& s) {
  const int degrees = s.id == 649 ? 180 : s.id == 657 ? 45 : 90;
  s.p->turn_step = turn_step_for_motion(s.p, degrees);
  s.facing_minus();
  // Motion 661 brakes through frame 28 before it approaches its speed, 657 takes its speed at
  // once, and the other two approach it.
  if (s.id == 661) {
    if (s.F > 28) s.A(s.u, 8);
    else s.slow(90);
  } else if (s.id == 657) {
    s.M(s.u);
  } else {
    s.A(s.u, 16);
  }
}
void rule_428(StepRule& s) {
  s.facing_minus();
  s.M(s.u);
}
// Angles are in 1/65536 turns, so 585 is about 3.2 degrees. The turn ends after frame 28 while the
// approach goes on.
void rule_429(StepRule& s) {
  if (s.F <= 28) {
    s.p->turn_step = 585;
    s.facing_minus();
  }
  s.A(s.u, 16);
}
void rule_430(StepRule& s) {
  s.A(s.u, 16);
  s.mode = s.F >= 36 ? 1 : 0;
}
// The record's speed is set at once and the weather blend softens the change. The direction is
// held through frame 10.
void rule_431(StepRule& s) {
  s.M(s.u);
  s.blend = s.weather_blend();
  s.mode = s.F > 10 ? 1 : 0;
}
void rule_436(StepRule& s) {
  if (s.upK()) {
    s.mode = 0;
  } else {
    s.A(s.u, 4);
    s.blend = s.weather_blend();
  }
}
void rule_438(StepRule& s) {
  s.A(s.u, 16);
  s.mode = s.F >= s.W1 ? 1 : 0;
}
void rule_452(StepRule& s) { s.Ar(s.u, 30); }
void rule_455(StepRule& s) {
  s.A(s.cts, 16);
  s.mode = s.F >= s.W1 ? 1 : 0;
}
// Releases the direction only past the window end, where rule_438 already does so on the end frame
// itself.
void rule_456(StepRule& s) {
  s.A(s.u, 16);
  s.mode = s.F > s.W1 ? 1 : 0;
}
// Three phases: no root step through the key frame, then the approach with the direction held
// through the window end, then the direction follows the facing.
void rule_458(StepRule& s) {
  if (s.upK()) {
    s.none();
    return;
  }
  s.A(s.u, 32);
  if (s.F <= s.W1) s.mode = 0;
}
void rule_459(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.M(s.u);
}
// Through the key frame the defaults apply, so the step goes on with the move speed the player
// already had.
void rule_460(StepRule& s) { if (!s.upK()) s.A(s.u, 4); }
void rule_466(StepRule& s) {
  s.facing_plus();
  s.A(s.u, 16);
}
// Scales u by top speed over a divisor that fatigue shrinks, so for the same top speed a higher k
// raises the target. With k = 0, u = 5000 and ts = 7000 the target is 4298.
void rule_469(StepRule& s) { s.Ar(s.u * s.ts / safe_divisor(8142 - 16 * s.k), 30); }
void rule_473(StepRule& s) { s.M(s.u * s.ts / safe_divisor(8142 - 16 * s.k)); }
void rule_479(StepRule& s) { s.A(s.u, 16); }
void rule_483(StepRule& s) {
  if (s.F > 10) s.A(s.u, 16);
  else s.mode = 0;
}
void rule_492(StepRule& s) {
  s.A(s.u, 8);
  s.blend = 5;
}
void rule_493(StepRule& s) { s.A(s.u * s.cts / 6310, 16); }
// Holds while either the run-up or the key frame still lies ahead, so the later of the two decides
// when the approach starts.
void rule_543(StepRule& s) {
  if (s.in_run_up() || s.upK()) s.mode = 0;
  else s.A(s.u, 8);
}
void rule_554(StepRule& s) {
  s.M(s.cts);
  s.mode = 0;
}
void rule_557(StepRule& s) {
  s.A(s.u, 16);
  s.blend = 2;
}
// From the window end the move angle is the facing alone; mode 0 keeps the root step from adding
// the travel direction.
void rule_588(StepRule& s) {
  if (s.F >= s.W1) {
    s.p->move_angle = s.p->facing;
    s.mode = 0;
  }
}
void rule_589(StepRule& s) {
  s.facing_minus();
  s.A(s.u, 16);
}
void rule_591(StepRule& s) {
  if (s.F >= 16) {
    s.M(s.u);
    s.p->move_angle = s.p->facing;
    s.mode = 0;
  }
}
void rule_592(StepRule& s) { s.mode = s.F < 20 ? 1 : 0; }
// Before frame 60 there is only a floor 1536 below the record's speed, so a faster figure keeps
// its pace. From frame 60 the record's speed is set.
void rule_595(StepRule& s) {
  s.at_least(s.u - 1536);
  if (s.F >= 60) s.M(s.u);
}
void rule_603(StepRule& s) {
  s.M(s.u);
  s.mode = s.F >= s.W1 ? 1 : 0;
}
void rule_605(StepRule& s) {
  s.A(s.u, 32);
  s.blend = 3;
}
// While run_hold reports true the speed loses a tenth per call and the root step is dropped.
void rule_607(StepRule& s) {
  if (run_hold(s.p)) s.slow(90);
  else s.M(s.u);
}
// The turn ends after frame 52 whatever the record says, while the direction is released at the
// record's window end.
void rule_609(StepRule& s) {
  if (s.F <= 52) s.facing_minus();
  s.M(s.u);
  s.mode = s.F >= s.W1 ? 1 : 0;
}
void rule_614(StepRule& s) {
  if (s.F >= s.W1) s.A(s.u, 16);
  else s.slow(98);
}
// Takes no root step in either phase; the fade sharpens from 2 to 10 percent a call at the window
// end.
void rule_615(StepRule& s) { s.slow(s.F < s.W1 ? 98 : 90); }
// The fade leaves move_speed alone, so the root step that returns after the window end aims for
// the old move speed.
void rule_618(StepRule& s) {
  if (s.F > s.W1) s.mode = 0;
  else s.slow(99);
}
void rule_647(StepRule& s) {
  s.facing_minus();
  s.A(s.u, 8);
}
void rule_648(StepRule& s) {
  s.facing_minus();
  s.A(s.u, 16);
  s.blend = 3;
}
void rule_854(StepRule& s) {
  s.facing_minus();
  s.A(s.u, 16);
}
// Motion 660 brakes through frame 18 and 662 through frame 11.
void rule_660(StepRule& s) {
  if (s.F > (s.id == 660 ? 18 : 11)) s.A(s.u, 8);
  else s.slow(90);
}
// Turn and braking end at different frames: from 21 to 24 the figure still turns while the
// approach already runs. 682 is about 3.7 degrees.
void rule_663(StepRule& s) {
  if (s.F <= 24) {
    s.p->turn_step = 682;
    s.facing_minus();
  }
  if (s.F > 20) s.A(s.u, 8);
  else s.slow_both(92);
}
void rule_665(StepRule& s) {
  if (s.F > s.W1) s.A(s.u, 8);
  else s.slow_both(92);
}
// The facing is turned toward stored_direction first, so that the root step takes the move angle
// from the new facing.
void rule_693(StepRule& s) {
  step_facing_to_target(s.p, s.p->stored_direction, true);
  s.A(s.u, 16);
  s.blend = 5;
}
void rule_694(StepRule& s) {
  s.A(s.u, 32);
  s.blend = 5;
}
void rule_697(StepRule& s) {
  s.p->facing = toward(s.p->stored_direction, s.p->facing, s.p->turn_step);
  s.A(s.u, 32);
}
void rule_699(StepRule& s) { s.clamp(4864, 6400); }
void rule_709(StepRule& s) {
  s.A(s.u, 16);
  s.blend = 1;
}
void rule_714(StepRule& s) {
  s.A(s.u, 32);
  s.mode = 0;
}
void rule_725(StepRule& s) {
  if (s.upK()) s.mode = 0;
  else s.A(s.u, 6);
}
// Tests run_up_frame alone, without the action and sub-state that in_run_up asks for.
void rule_728(StepRule& s) {
  if (s.p->run_up_frame >= s.F) s.mode = 0;
  else s.A(s.u, 6);
}
void rule_729(StepRule& s) {
  if (s.upK()) {
    s.mode = 0;
  } else {
    s.A(s.u, 16);
    s.blend = 1;
    s.mode = 0;
  }
}
void rule_731(StepRule& s) {
  if (s.F < s.K) s.mode = 0;
  else s.M(s.u);
}
void rule_735(StepRule& s) {
  if (s.F < record_window_end_half(motion_record(735))) s.mode = 0;
  else s.A(s.u, 6);
}
void rule_751(StepRule& s) {
  s.M(s.u);
  s.blend = 4;
}
void rule_753(StepRule& s) {
  if (s.F < s.p->run_up_frame) s.none();
  else s.A(s.u, 8);
}
void rule_758(StepRule& s) { s.A(s.L(4352), 16); }
void rule_760(StepRule& s) { s.blend = 3; }
// In the guard's block the run-up frame replaces the key frame as the gate, and the direction is
// held there instead of the root step being dropped.
void rule_768(StepRule& s) {
  if (s.p->action_state == kActPostGuard && s.p->sub_state == sub_code(PostGuardStep::kBlock)) {
    if (s.p->run_up_frame >= s.F) s.mode = 0;
    else s.A(s.u, 4);
  } else if (s.upK()) {
    s.none();
  } else {
    s.A(s.u, 4);
  }
}
// The key frame is tested first, so through it there is no root step even in a run-up; the hold
// covers only run-up frames past it. rule_768 lets the run-up decide alone.
void rule_769(StepRule& s) {
  if (s.upK()) s.none();
  else if (s.in_run_up()) s.mode = 0;
  else s.A(s.u, 4);
}
// The ids on this rule share the speed and the weather blend; motion 775 also holds its direction
// through frame 40.
void rule_773(StepRule& s) {
  s.A(s.u, 16);
  s.blend = s.weather_blend();
  if (s.id == 775) s.mode = s.F > 40 ? 1 : 0;
}
void rule_781(StepRule& s) { s.A(5376, 16); }
void rule_782(StepRule& s) { s.M(s.cts / 2); }
void rule_783(StepRule& s) {
  if (s.F >= 11) s.M(s.cts * 15 / 16);
  else s.mode = 0;
}
void rule_784(StepRule& s) {
  if (s.F > 10) s.M(s.cts * 12 / 16);
  else s.mode = 0;
}
void rule_786(StepRule& s) { s.M(s.cts * 12 / 16); }
void rule_797(StepRule& s) {
  if (s.F > s.W1) {
    s.A(s.u, 16);
  } else {
    s.p->speed = s.p->speed * 99 / 100;
    s.mode = 0;
  }
}
// Follows the ball's speed but stays at or below the carry speed and at or above L(4352), with the
// floor winning if the two cross. A ball at 3000 with cts = 6000 and no fatigue gives 4352.
void rule_802(StepRule& s) { s.Ar(std::max(std::min(g_ball.m.speed, s.cts), s.L(4352)), 30); }
// 19/16 is about 119 percent of the carry speed: 5120 gives 6080.
void rule_803(StepRule& s) {
  s.Ar(s.cts * 19 / 16, 30);
  s.blend = 5;
}
void rule_809(StepRule& s) {
  s.Ar(s.cts * 12 / 16, 30);
  s.blend = 5;
}
void rule_804(StepRule& s) {
  s.Ar(s.cts, 30);
  s.blend = 5;
}
void rule_816(StepRule& s) { s.slow(80); }
void rule_817(StepRule& s) {
  s.A(s.u, 8);
  s.mode = 0;
}
void rule_837(StepRule& s) {
  s.A(s.u, 8);
  s.mode = s.F > 11 ? 1 : 0;
}
void rule_865(StepRule& s) {
  s.A(s.u, 16);
  s.mode = s.F > 13 ? 1 : 0;
}
void rule_866(StepRule& s) { s.Ar(s.cts * 12 / 16, 30); }
void rule_889(StepRule& s) { s.A(s.cts * 13 / 16, 16); }
void rule_879(StepRule& s) {
  if (s.F >= s.W1) {
    s.M(s.u);
  } else {
    s.p->speed = s.p->speed * 99 / 100;
    s.mode = 0;
  }
}
void rule_892(StepRule& s) {
  if (s.F > 9) s.M(s.u);
  else s.slow(97);
}
void rule_915(StepRule& s) {
  s.A(s.u, 16);
  s.p->move_angle = s.p->facing;
}
void rule_924(StepRule& s) { s.at_least(s.L(4352)); }
void rule_925(StepRule& s) {
  s.A(s.u, 96);
  s.blend = 2;
}
// Only a motion that motion_is_moving accepts waits for the key frame; otherwise the record's
// speed applies from the first frame.
void rule_934(StepRule& s) {
  if (!motion_is_moving(s.id) || !s.upK()) {
    s.M(s.u);
    s.blend = 5;
  } else {
    s.mode = 0;
  }
}
void rule_982(StepRule& s) {
  s.facing_plus();
  s.A(s.u, 8);
}
// Brakes by a tenth per call until facing and move angle agree to under 32, about 0.2 degrees.
// After that the root step runs with the direction held.
void rule_1000(StepRule& s) {
  if (gap(s.p->facing, s.p->move_angle) < 32) {
    s.blend = 5;
    s.mode = 0;
  } else {
    s.slow(90);
  }
}
using StepRuleFn = void (*)(StepRule&);

// One past the highest id in the rows, since the table is indexed by the id itself.
constexpr int kBaseRuleMotions = 1199;

// Each row pairs a rule with the ids that take it, single or as ranges. The number in a function's
// name is one of the ids in its row, so rule_157 also serves 158 to 162. To move a motion to
// another rule, take its id out of the old row as well.
constexpr motion_ids::Row<StepRuleFn> kBaseRuleRows[] = {
    {no_root_step, "16-17 20-25 33-35 38 43 45-46 49-52 78 100-102 105 111 118 129 131 146 148 153 190 194-199 263 274 302 308-329 "
     "331-333 339-342 344 356-357 361 363-364 369 373 381 384-385 387 400-418 423-424 434-435 447 468 477-478 481 "
     "484 487-489 491 499 503-505 513-514 518-540 558 567 579 597-600 604 620-621 624-625 627 634 643 650-651 "
     "655-656 664 666 668 692 701-703 705 710-711 718-719 722-724 736 749 757 761 764 766-767 770 772 795 805 811 "
     "822 827 863 870 874 890 893-894 901 918 921 926 929-932 935-938 964-974 976-977 985-997 1001-1031 1033-1043 "
     "1045-1157 1160-1196"},
    {approach_16, "6 18 44 93 116-117 119-123 130 133-135 140-141 143-144 151-152 179-182 184 186 205 213 215 218 220-222 233 259 "
     "269 271-273 289-291 294 330 335-338 343 345-350 376 437 450 470 498 500-501 541-542 559 560 571 577-578 601 "
     "608 610-613 667 698 721 738-739 800 823-825 828-834 836 842 846-847 849 851-853 855 857-862 869 881 883-885 "
     "887 891 916-917 920 923 940 942 944-947 979"},
    {set_move_speed, "64 68 108 110 112-115 126-128 136 138-139 145 147 234-235 254 257 261-262 264-265 304 306-307 334 352 355 358 "
     "432 475-476 482 485-486 507-509 512 568 596 606 629-632 638-639 641 645-646 652-654 659 670-681 737 740-748 "
     "771 780 785 787 789 819 826 838 897-900 902-904 906-907 909-914 958-962 981 984 999"},
    {hold_to_key_then_approach_16, "10-15 37 201-204 206-208 211-212 214 216-217 219 223-226 228-232 236 242 245 250 252 360 372 396 442-446 448 "
     "516 548-551 556 580 586 683-685 687 712-713 750 752 794 839 843 845 876 933"},
    {approach_8, "124-125 142 149-150 188 244 249 260 266-268 270 462 506 570 700 844 848 850 864 877 886"},
    {rule_240, "240 241 247"},
    {airborne_fade_else_approach_16, "72 169-178 465 561 572-576"},
    {keep_defaults, "9 295 303 386 569 682 706-708 754-755 759 922 927-928"},
    {rule_157, "157-162 164-166 168 243"},
    {rule_451, "451 454 457 480 686 688 799 801 840 880"},
    {rule_227, "227"},
    {rule_39, "39-42 183 365-366 378-379"},
    {rule_36, "36"},
    {rule_948, "948-954 956-957"},
    // The telling rows.
    {rule_1, "1"},
    {rule_2, "2"},
    {rule_3, "3"},
    {rule_4, "4 5"},
    {rule_7, "7 8"},
    {rule_26, "26"},
    {rule_27, "27"},
    {rule_29, "29"},
    {rule_30, "30"},
    {rule_47, "47 48"},
    {rule_53, "53 61 65 85-87 89 98 461 565"},
    {rule_77, "77 80"},
    {rule_58, "58 83 796"},
    {rule_31, "31 32 75 76 81 82 564"},
    {rule_59, "59"},
    {rule_63, "63 67"},
    {rule_60, "60 553"},
    {rule_57, "57"},
    {rule_62, "62 66 74"},
    {rule_69, "69"},
    {rule_70, "70"},
    {rule_73, "73"},
    {rule_96, "96"},
    {rule_103, "103"},
    {rule_106, "106 109"},
    {rule_104, "104 367"},
    {rule_107, "107"},
    {rule_132, "132 154-156 163"},
    {rule_433, "433"},
    {rule_137, "137"},
    {rule_185, "185"},
    {rule_187, "187"},
    {rule_192, "192"},
    {rule_193, "193"},
    {rule_276, "276"},
    {rule_189, "189"},
    {rule_275, "275 704"},
    {rule_281, "281"},
    {rule_298, "298"},
    {rule_300, "300"},
    {rule_282, "282"},
    {rule_283, "283"},
    {rule_284, "284"},
    {rule_285, "285"},
    {rule_287, "287"},
    {rule_296, "296"},
    {rule_299, "299 301"},
    {rule_286, "286"},
    {rule_297, "297"},
    {rule_305, "305 517"},
    {rule_420, "420"},
    {rule_421, "421"},
    {rule_422, "422"},
    {rule_955, "955"},
    {rule_1032, "1032 1044 1158 1159 1197 1198"},
    // The remaining rules.
    {rule_19, "19 292 293 835"},
    {rule_28, "28 55 71 84 88 552 566"},
    {rule_54, "54 56"},
    {rule_79, "79"},
    {rule_91, "91 92 95 97 791 792"},
    {rule_94, "94"},
    {rule_99, "99"},
    {rule_167, "167"},
    {rule_191, "191 908"},
    {rule_200, "200"},
    {rule_209, "209 210 238 239 246 251 587"},
    {rule_237, "237 253 255 256"},
    {rule_248, "248 581-583 691"},
    {rule_258, "258 370 395 397"},
    {rule_277, "277-280 696 978"},
    {rule_288, "288"},
    {rule_351, "351"},
    {rule_353, "353 354 602 941 980"},
    {rule_359, "359 368 762"},
    {rule_362, "362"},
    {rule_371, "371 882"},
    {rule_374, "374 375 394 463 464"},
    {rule_377, "377 392 919"},
    {rule_380, "380 388-391 393 790"},
    {rule_382, "382 383 441 628 658"},
    {rule_398, "398 689 690"},
    {rule_399, "399 449 515 563 584 585 774 776 778"},
    {rule_419, "419"},
    {rule_425, "425"},
    {rule_426, "426"},
    {rule_427, "427 649 657 661"},
    {rule_428, "428"},
    {rule_429, "429"},
    {rule_430, "430"},
    {rule_431, "431"},
    {rule_436, "436 439 440 633 635-637"},
    {rule_438, "438 617"},
    {rule_452, "452 453 502 510 511 815"},
    {rule_455, "455 867"},
    {rule_456, "456"},
    {rule_458, "458 644 905"},
    {rule_459, "459"},
    {rule_460, "460"},
    {rule_466, "466 467 590 593 983"},
    {rule_469, "469 471 472"},
    {rule_473, "473 474"},
    {rule_479, "479 793 820 821 871-873 875"},
    {rule_483, "483 490 788"},
    {rule_492, "492 888"},
    {rule_493, "493-497"},
    {rule_543, "543-547"},
    {rule_554, "554 555 562"},
    {rule_557, "557"},
    {rule_588, "588"},
    {rule_589, "589 594"},
    {rule_591, "591"},
    {rule_592, "592"},
    {rule_595, "595"},
    {rule_603, "603 939 943"},
    {rule_605, "605"},
    {rule_607, "607 640 642 998"},
    {rule_609, "609"},
    {rule_614, "614 841 868"},
    {rule_615, "615 616"},
    {rule_618, "618 619 622 623 626 963 975"},
    {rule_647, "647"},
    {rule_648, "648"},
    {rule_854, "854 856"},
    {rule_660, "660 662"},
    {rule_663, "663"},
    {rule_665, "665 669"},
    {rule_693, "693"},
    {rule_694, "694 695"},
    {rule_697, "697"},
    {rule_699, "699"},
    {rule_709, "709"},
    {rule_714, "714-717 720"},
    {rule_725, "725-727 733 734"},
    {rule_728, "728"},
    {rule_729, "729 730"},
    {rule_731, "731 732 895 896"},
    {rule_735, "735"},
    {rule_751, "751 756 763 765"},
    {rule_753, "753"},
    {rule_758, "758"},
    {rule_760, "760"},
    {rule_768, "768"},
    {rule_769, "769"},
    {rule_773, "773 775 777 779"},
    {rule_781, "781"},
    {rule_782, "782"},
    {rule_783, "783"},
    {rule_784, "784"},
    {rule_786, "786"},
    {rule_797, "797 798 878"},
    {rule_802, "802 812-814"},
    {rule_803, "803"},
    {rule_809, "809"},
    {rule_804, "804 806-808 810"},
    {rule_816, "816 818"},
    {rule_817, "817"},
    {rule_837, "837"},
    {rule_865, "865"},
    {rule_866, "866"},
    {rule_889, "889"},
    {rule_879, "879"},
    {rule_892, "892"},
    {rule_915, "915"},
    {rule_924, "924"},
    {rule_925, "925"},
    {rule_934, "934"},
    {rule_982, "982"},
    {rule_1000, "1000"},
};

// Spreads the rows into an array at compile time, so finding a rule is a single index.
constexpr auto kBaseRuleOfMotion = motion_ids::lookup<kBaseRuleMotions>(kBaseRuleRows, StepRuleFn{keep_defaults});

// The rules of motions 1..1198; ids past the table take no root step.
void base_rule(StepRule& s) {
  if (s.id >= kBaseRuleMotions) s.none();
  else kBaseRuleOfMotion[s.id](s);
}

}  // namespace

// Sets move angle and speed from the motion's travel table at the present frame. The direction
// mode and the blend come from the step rule, and the speed approaches its target under an
// acceleration limit unless the motion is one that takes it at once. The unnamed third argument
// has no effect.
void apply_motion_root_step(MatchPlayer* p, int mode, int, std::uint16_t offset, int blend) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t id = mp->motion_id;
  const int f = static_cast<int>(mp->frame);
  const std::int32_t length = motion_length(id);
  const TravelStep step = motion_travel_step(id, f);
  // The fraction is in 256ths less one: 255 is the full move speed, and 127 is half, so 4000 gives
  // 2000. A fraction of 0 is a special case and means standstill.
  auto target_of = [&](const TravelStep& t) -> std::int32_t {
    return t.speed_fraction ? sign24(p->move_speed * (t.speed_fraction + 1) / 256) : 0;
  };
  // The table stores the direction in 256 steps per turn; the shift brings it to 1/65536 turns, so
  // 0x40 becomes 0x4000, a quarter turn.
  std::uint16_t l = static_cast<std::uint16_t>(step.direction << 8);
  std::int32_t e = target_of(step);
  // An odd frame takes the value half way between the table's answers for f and f + 2: directions
  // 0x1000 and 0x2000 give 0x1800, speeds 1000 and 2000 give 1500. The second test keeps f + 2
  // inside the motion.
  if ((f & 1) && f < length - 2) {
    const TravelStep next = motion_travel_step(id, f + 2);
    const std::uint16_t nl = static_cast<std::uint16_t>(next.direction << 8);
    l = toward(nl, l, dist(l, nl) / 2);
    e = (e + target_of(next)) / 2;
  }
  // Direction.
  const bool mirrored = mp->mirror != 0;
  switch (mode) {
    case 1:
      // A mirrored motion travels to the other side, so the table direction is subtracted instead
      // of added.
      p->move_angle = a16(mirrored ? p->facing - l : p->facing + l);
      break;
    case 128:
      // Adds the difference between table direction and offset to the present move angle, so the
      // turn builds up from call to call for as long as they differ.
      p->move_angle = a16(mirrored ? p->move_angle + offset - l : p->move_angle + l - offset);
      break;
    case 255: {
      // Solves mode 1 for the facing: the target is the facing from which the table direction
      // would lead to the present move angle. The facing turns toward it instead of jumping.
      const std::uint16_t target = a16(mirrored ? p->move_angle + l : p->move_angle - l);
      p->facing = toward_scaled(target, p->facing, 3072);
      break;
    }
    default:
      break;
  }
  // In mode 0 the run's base angle stays too, even when the rule has turned move_angle itself.
  if (mode != 0) p->run_base_angle = p->move_angle;
  // Speed.
  if (blend != 0) e = (blend * e + p->speed * (10 - blend)) / 10;
  if (id >= kFirstCompositeMotion) {
    switch (kind_for_motion(id)) {
      // These kinds take the target speed at once; the other composite kinds go on to the
      // acceleration limit.
      case 6: case 7: case 8: case 17: case 20: case 22: case 23: case 24:
        p->speed = e;
        return;
      default:
        break;
    }
  }
  const float scale = g_motion_table.base_rate;
  // The most the speed may change in one call at a base rate of 1; motions 193 and 420 get half of
  // it.
  std::int32_t a = 1024;
  if (id == 193 || id == 420) {
    // Motions 706 and 915 skip the direct test below, so the acceleration limit holds for them
    // before the key frame too.
    a = 512;
  } else if (id != 706 && id != 915) {
    const bool direct = is(id, {10, 12, 28, 71, 74, 77, 80, 201, 210, 212}) || motion_is_moving(id);
    // Through the key frame these motions follow the travel table exactly; after it the limit
    // applies to them as well.
    if (direct && motion_key_frame(id) >= f) {
      p->speed = e;
      return;
    }
  }
  // A lower logic rate has a higher base rate and so a larger change per call: at 30 frames per
  // second the base rate is 2 and 1024 becomes 2048. The change per second stays the same.
  a = static_cast<std::int32_t>(static_cast<float>(a) * scale);
  // min and max stop at the target, so the speed does not overshoot: 3000 toward 3500 with a limit
  // of 1024 lands on 3500.
  if (p->speed < e) p->speed = std::min(p->speed + a, e);
  else p->speed = std::max(p->speed - a, e);
}

// The rule must run first, since it settles move_speed, which the root step multiplies with the
// travel table, and decides whether there is a step at all. Motion 0 gets none.
void player_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  StepRule s(p, mp);
  if (s.id >= kFirstCompositeMotion) composite_rule(s);
  else if (s.id >= 1) base_rule(s);
  else s.none();
  if (s.root) apply_motion_root_step(p, s.mode, 1, s.offset, s.blend);
}

void player_motion_update_stub(MatchPlayer* p) { player_motion_update(p); }

namespace {

// Elements of the per-motion update rules.
struct UpdateRule {
  MatchPlayer* p;
  MotionPlayer* mp;
  std::uint16_t id;
  // Taken once at the start, in whole frames doubled from the record as in StepRule. They keep
  // describing the old motion if an update starts another one.
  int F, K, W1;
  UpdateRule(MatchPlayer* player, MotionPlayer* motion) : p(player), mp(motion), id(motion->motion_id) {
    const MotionRecord* rec = motion_record(mp->motion_id);
    F = static_cast<int>(mp->frame);
    K = 2 * record_key_frame_half(rec);
    W1 = 2 * record_window_end_half(rec);
  }
  bool upK() const { return F <= K; }
  // Builds a new StepRule, so it sees the facing, turn step and speeds the update has set before
  // this call.
  void S() { player_motion_step(p); }
  void W() { turn_facing_to_wanted(p, p->turn_step); }
  void Wf() { turn_facing_to_wanted_fast(p); }
  // Stores the step for a turn of this many degrees spread over the motion and applies it once.
  // The player's earlier turn_step is lost, so a later W works with the new one.
  void T(int degrees, bool with_mirror) {
    p->turn_step = turn_step_for_motion(p, degrees);
    facing_by_turn_step(p, with_mirror);
  }
  void TK(int degrees, bool with_mirror) {
    p->turn_step = turn_step_after_key_frame(p, degrees);
    facing_by_turn_step(p, with_mirror);
  }
  void t(bool with_mirror) { facing_by_turn_step(p, with_mirror); }
  // F0: the frame ends when the motion finished and the state resumed.
  bool F0() { return finish_motion_and_resume(p) != 0; }
  // Only asks whether the motion has ended; unlike F0 it does not resume the state.
  bool Mf() const { return motion_finished(mp); }
};

// The common shape of most rules: the resume first (ending the frame when
// it reports the motion ended, or looked past), the wanted turn up to the
// key frame (by the turn step or fast) with or without the step, and after
// the key frame a turn spread over the motion or over its frames after the
// key frame, then the step.
enum class Resume : std::uint8_t { kNone, kEnds, kIgnored };
enum class StepToKey : std::uint8_t { kNone, kAlways, kIfMoving };
enum class AfterKey : std::uint8_t { kStepOnly, kTurnOverMotion, kTurnAfterKey };
struct KeyRule {
  Resume resume;
  // Turns with turn_facing_to_wanted_fast up to the key frame, which takes no turn step, instead
  // of by the player's turn_step.
  bool fast;
  StepToKey step;
  AfterKey after = AfterKey::kStepOnly;
  // Read only when `after` asks for a turn, as is with_mirror.
  int degrees = 0;
  bool with_mirror = true;
};

// Fills r and returns true for a motion of the common shape. On false r is untouched and the
// caller goes to the update table, so an id listed here does not reach a row there.
bool key_rule(std::uint16_t id, KeyRule& r) {
  using R = Resume;
  using S = StepToKey;
  using A = AfterKey;
  switch (id) {
    // Reads as: stop if the motion ended, turn to the wanted angle and step through the key frame,
    // then spread 180 degrees over the motion with the mirror and keep stepping.
    case 11: case 549: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 180}; return true;
    case 13: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 60}; return true;
    // With the last fields left out the defaults hold: after the key frame there is only the step
    // and no turn.
    case 15: case 201: case 713: r = {R::kEnds, true, S::kAlways}; return true;
    case 37: case 221: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 180}; return true;
    case 203: case 236: case 242: case 548: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 135}; return true;
    case 212: case 252: case 551: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 90}; return true;
    case 580: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 45, false}; return true;
    case 582: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 45}; return true;
    case 255: case 256: r = {R::kIgnored, false, S::kAlways, A::kTurnOverMotion, 90}; return true;
    case 207: r = {R::kNone, true, S::kNone, A::kTurnOverMotion, 30, false}; return true;
    case 213: r = {R::kEnds, true, S::kNone, A::kTurnOverMotion, 75}; return true;
    case 214: r = {R::kEnds, true, S::kNone, A::kTurnOverMotion, 15}; return true;
    case 223: r = {R::kEnds, false, S::kNone, A::kTurnOverMotion, 90}; return true;
    case 257: r = {R::kEnds, false, S::kNone, A::kTurnAfterKey, 135}; return true;
    case 259: r = {R::kEnds, false, S::kNone, A::kTurnOverMotion, 180}; return true;
    case 225: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 10}; return true;
    case 226: case 229: case 230: case 397: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 90}; return true;
    case 750: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 30}; return true;
    case 556: case 752: case 756: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 45}; return true;
    case 584: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 5}; return true;
    case 775: case 779: r = {R::kIgnored, false, S::kNone, A::kTurnOverMotion, 90}; return true;
    case 585: r = {R::kIgnored, false, S::kNone, A::kTurnOverMotion, 15}; return true;
    case 245: r = {R::kNone, false, S::kAlways, A::kTurnOverMotion, 18}; return true;
    case 241: case 247: r = {R::kNone, false, S::kIfMoving, A::kTurnOverMotion, 45}; return true;
    case 360: r = {R::kEnds, false, S::kIfMoving, A::kTurnOverMotion, 22}; return true;
    case 396: r = {R::kEnds, false, S::kIfMoving, A::kTurnOverMotion, 90}; return true;
    case 516: r = {R::kEnds, false, S::kIfMoving, A::kTurnOverMotion, 18, false}; return true;
    case 394: case 492: case 493: case 494: r = {R::kNone, false, S::kNone, A::kTurnAfterKey, 90, false}; return true;
    case 495: r = {R::kNone, false, S::kNone, A::kTurnAfterKey, 90}; return true;
    case 398: r = {R::kNone, true, S::kNone, A::kTurnOverMotion, 180, false}; return true;
    case 689: r = {R::kNone, true, S::kNone, A::kTurnOverMotion, 330, false}; return true;
    case 690: r = {R::kNone, true, S::kNone, A::kTurnAfterKey, 180, false}; return true;
    case 208: case 237: case 253: case 776: case 778: r = {R::kEnds, false, S::kAlways}; return true;
    case 209: case 210: case 399: case 515: case 773: r = {R::kEnds, false, S::kNone}; return true;
    case 218: case 220: case 222: case 235: case 581: r = {R::kEnds, true, S::kNone}; return true;
    case 224: case 712: r = {R::kNone, true, S::kNone}; return true;
    // Case ranges with three dots are an extension of GCC and Clang, not standard C++.
    case 304: case 371: case 448: case 451: case 454: case 480: case 765: case 768: case 769: case 794: case 797 ... 801:
    case 826: case 840: case 850: case 859: case 869: case 882: case 887:
      r = {R::kNone, false, S::kNone};
      return true;
    case 204: case 206: case 211: case 215 ... 217: case 219: case 227: case 228: case 254:
      r = {R::kNone, false, S::kIfMoving};
      return true;
    case 442 ... 446: case 517: case 683 ... 688: r = {R::kEnds, false, S::kIfMoving}; return true;
    default: return false;
  }
}

void apply_key_rule(UpdateRule& u, const KeyRule& r) {
  // Once the state has resumed, the frames held in u may belong to a motion that is over, so
  // nothing more is done this frame.
  if (r.resume == Resume::kEnds && u.F0()) return;
  // Here the answer is ignored: turn and step still run, with the frame numbers u took before the
  // resume.
  if (r.resume == Resume::kIgnored) u.F0();
  if (u.upK()) {
    if (r.fast) u.Wf();
    else u.W();
    // Asks about the motion the player has now, not the id noted in u when the update began.
    if (r.step == StepToKey::kAlways || (r.step == StepToKey::kIfMoving && motion_is_moving(u.mp->motion_id))) u.S();
    return;
  }
  // The turn comes before the step, so that the move angle of mode 1 already includes it.
  if (r.after == AfterKey::kTurnOverMotion) u.T(r.degrees, r.with_mirror);
  else if (r.after == AfterKey::kTurnAfterKey) u.TK(r.degrees, r.with_mirror);
  u.S();
}

// The per-motion updates of the motions without a key rule, one function per
// update, and the table of the motions that take each (motions no row names
// get no turn and no root step).
void update_4(UpdateRule& u) { u.S(); }
// Through the key frame the turn step set earlier is used. After it the step is worked out anew,
// for 25 degrees in motion 7 and 20 in motion 8, still toward the wanted angle.
void update_7(UpdateRule& u) {
  if (!u.upK()) u.p->turn_step = turn_step_for_motion(u.p, u.id == 7 ? 25 : 20);
  u.W();
  u.S();
}
void update_238(UpdateRule& u) {
  u.W();
  u.S();
}
void update_9(UpdateRule& u) {
  // 600 is about 3.3 degrees a call, through frame 30, to the other side when mirrored.
  if (u.F <= 30) u.p->facing = a16(u.mp->mirror ? u.p->facing - 600 : u.p->facing + 600);
  u.p->collision_class = 3;
  u.S();
  // Tested after the step, so the last frame still travels. The player then goes over to motion
  // 645 and the matching step of the down state.
  if (u.Mf()) {
    set_motion(u.mp, 645, 0);
    u.p->action_state = kActDown;
    u.p->sub_state = sub_code(DownStep::kAfterSlide);
  }
}
// Turns to the wanted angle through frame 16, then by a fixed 2.5 degrees a call through frame 35,
// then no more. The root step runs throughout, until the motion has finished.
void update_10(UpdateRule& u) {
  if (u.Mf()) return;
  if (u.F <= 16) {
    u.W();
  } else if (u.F <= 35) {
    u.p->turn_step = 455;
    u.t(true);
  }
  u.S();
}
void update_12(UpdateRule& u) {
  if (u.F < 16) u.W();
  else u.T(90, true);
  u.S();
}
// Through the key frame it turns without stepping. After it the step runs, with a fixed turn of
// 546, about 3 degrees, until frame 30.
void update_14(UpdateRule& u) {
  if (u.upK()) {
    u.W();
    return;
  }
  if (u.F <= 30) {
    u.p->turn_step = 546;
    u.t(true);
  }
  u.S();
}
void update_119(UpdateRule& u) { if (u.F > u.W1) u.S(); }
// Through the window end the player only loses 2 percent of speed a call; the step rules take part
// after that.
void update_157(UpdateRule& u) {
  if (u.F > u.W1) u.S();
  else u.p->speed = u.p->speed * 98 / 100;
}
void update_172(UpdateRule& u) {
  // Motion 925 stops turning and stepping once finished; the others on this update go on.
  if (u.id == 925 && u.Mf()) return;
  u.T(90, false);
  u.S();
}
void update_175(UpdateRule& u) {
  u.T(50, false);
  u.S();
}
void update_179(UpdateRule& u) {
  u.W();
  if (!u.upK()) u.S();
}
void update_98(UpdateRule& u) {
  if (u.Mf()) return;
  u.W();
  if (!u.upK()) u.S();
}
void update_99(UpdateRule& u) {
  u.W();
  if (u.F > 16) u.S();
}
void update_249(UpdateRule& u) {
  if (u.Mf()) return;
  u.W();
  if (u.F > 16) u.S();
}
// Makes no root step: the speed fades by 5 percent a call before frame 20 and by 10 percent from
// then on. At the end the follow-up motion blends in and the action state changes with it.
void update_205(UpdateRule& u) {
  if (u.Mf()) {
    play_next_motion_blended(u.mp);
    u.p->action_state = kActDown;
    u.p->sub_state = sub_code(DownStep::kAfterSlide);
    return;
  }
  u.p->turn_step = turn_step_for_motion(u.p, 90);
  u.t(true);
  u.p->speed = u.p->speed * (u.F >= 20 ? 90 : 95) / 100;
}
void update_267(UpdateRule& u) {
  u.T(35, true);
  u.S();
}
void update_268(UpdateRule& u) {
  u.T(30, true);
  u.S();
}
void update_358(UpdateRule& u) {
  u.t(true);
  u.S();
}
void update_654(UpdateRule& u) {
  u.t(false);
  u.S();
}
void update_380(UpdateRule& u) {
  u.T(90, true);
  u.S();
}
void update_377(UpdateRule& u) {
  u.T(20, false);
  u.S();
}
void update_391(UpdateRule& u) {
  u.T(45, true);
  u.S();
}
void update_388(UpdateRule& u) {
  if (u.Mf()) return;
  u.S();
}
void update_479(UpdateRule& u) {
  u.T(135, false);
  u.S();
}
void update_506(UpdateRule& u) {
  u.T(45, false);
  u.S();
}
void update_667(UpdateRule& u) {
  u.T(180, false);
  u.S();
}
void update_982(UpdateRule& u) {
  u.T(10, true);
  u.S();
}
void update_839(UpdateRule& u) {
  if (u.upK()) u.W();
  if (u.Mf()) return;
  u.S();
}
// The turn comes before the finish test, so a finished motion still turns toward the wanted angle
// and only the step is left out.
void update_843(UpdateRule& u) {
  u.W();
  if (u.Mf()) return;
  u.S();
}
void update_457(UpdateRule& u) {
  u.W();
  if (u.Mf()) return;
  if (!u.upK()) u.S();
}
// The new turn step shares 135 degrees for motion 674, or 90 for 675, over the motion's length
// less 2: 90 degrees over a length of 50 gives 341 a call.
void update_674(UpdateRule& u) {
  if (u.F >= record_window_end_half(motion_record(u.id)))
    u.p->turn_step = static_cast<std::uint16_t>((u.id == 674 ? 0x6000 : 0x4000) / safe_divisor(motion_length(u.id) - 2));
  u.t(true);
  u.S();
}
// When less than one turn step is left the facing snaps to the wanted angle, so it does not swing
// past: 300 left with a step of 455 snaps.
void update_89(UpdateRule& u) {
  if (angle_distance(u.p->facing, u.p->wanted_angle) < u.p->turn_step) u.p->facing = u.p->wanted_angle;
  else u.t(true);
  if (u.F > 10) u.S();
}
// Motions 121 and 122 turn 45 degrees over the frames after the key frame. Over the whole motion
// 120 turns 135, 574 turns 45, 570 and 612 turn 180, and the rest 90. The turn runs from the first
// frame, the root step only after the window end.
void update_120(UpdateRule& u) {
  if (u.id == 121 || u.id == 122) u.TK(45, false);
  else u.T(u.id == 120 ? 135 : u.id == 574 ? 45 : (u.id == 570 || u.id == 612) ? 180 : 90, false);
  if (u.F > u.W1) u.S();
}
void update_166(UpdateRule& u) {
  u.TK(90, false);
  if (u.F > u.W1) u.S();
  else u.p->speed = u.p->speed * 98 / 100;
}
// Motion 168 turns at the rate for 50 degrees, 465 at the rate for 130.
void update_168(UpdateRule& u) {
  u.p->turn_step = degrees_per_motion_frame(u.id, u.id == 168 ? 50 : 130);
  u.t(false);
  u.S();
}
void update_202(UpdateRule& u) {
  if (u.F0()) return;
  if (u.F <= 16) {
    u.W();
    return;
  }
  u.T(90, true);
  u.S();
}
void update_231(UpdateRule& u) {
  rise_to_ball_at_key_frame(u.p);
  if (u.upK()) {
    u.W();
    if (motion_is_moving(u.id)) u.S();
  } else {
    u.S();
  }
}
// Shares a quarter turn over the frames from the key frame to 58: with the key frame at 16 that is
// 390 a call. Outside this stretch it neither turns nor steps, but the rise to the ball is checked
// on each call.
void update_232(UpdateRule& u) {
  if (!u.upK() && u.F <= 58) {
    u.p->turn_step = static_cast<std::uint16_t>(16384 / safe_divisor(58 - u.K));
    u.t(true);
    u.S();
  }
  rise_to_ball_at_key_frame(u.p);
}
void update_233(UpdateRule& u) {
  if (u.F0()) return;
  if (u.F <= 18) {
    u.W();
    return;
  }
  u.T(135, true);
  u.S();
}
void update_243(UpdateRule& u) {
  if (u.Mf()) return;
  u.W();
  if (u.F <= 16) {
    u.W();
    return;
  }
  // The step comes before the mirrored turn here, so this call's move angle does not include that
  // turn yet.
  u.S();
  u.t(true);
}
void update_244(UpdateRule& u) {
  if (u.F <= 28) u.W();
  // Moves the goal 30 degrees from the present facing, once. The turn above has already run, so
  // the new goal counts from the next call through frame 28.
  if (motion_at_frame(u.mp, 17)) u.p->wanted_angle = a16(u.mp->mirror ? u.p->facing + 5460 : u.p->facing - 5460);
  if (u.F > 16) u.S();
}
void update_248(UpdateRule& u) {
  if (u.Mf()) return;
  if (u.upK()) u.W();
  else u.T(135, true);
  u.S();
}
void update_250(UpdateRule& u) {
  if (u.upK()) u.W();
  // Between frames 42 and 58 the facing turns by about 2.8 degrees a call, on top of the root
  // step.
  if (u.F >= 42 && u.F <= 58) u.p->facing = a16(u.mp->mirror ? u.p->facing - 511 : u.p->facing + 511);
  u.S();
}
void update_251(UpdateRule& u) {
  if (u.F <= 16) u.W();
  else u.T(45, true);
  u.S();
}
void update_258(UpdateRule& u) {
  // Sets a goal 45 degrees away, and a turn step to match, once after frame 16. The turn below
  // then starts on it in the same call.
  if (motion_at_frame(u.mp, 17)) {
    u.p->wanted_angle = a16(u.mp->mirror ? u.p->facing - 8192 : u.p->facing + 8192);
    u.p->turn_step = turn_step_after_key_frame(u.p, 45);
  }
  u.W();
  if (u.F > 16) u.S();
}
void update_260(UpdateRule& u) {
  finish_motion_and_resume(u.p);
  if (u.upK()) {
    u.W();
    return;
  }
  // Motion 260 turns by 614, about 3.4 degrees, through frame 40, and 262 by 819, 4.5 degrees,
  // through frame 20. After that only the step goes on.
  if (u.F <= (u.id == 260 ? 40 : 20)) {
    u.p->turn_step = u.id == 260 ? 614 : 819;
    u.t(true);
  }
  u.S();
}
void update_261(UpdateRule& u) {
  if (u.F0()) return;
  // Strictly before the key frame, unlike upK, so the key frame itself already takes the 215
  // degree turn. Motion 934 also steps during the first part.
  if (u.F < u.K) {
    u.W();
    if (u.id == 934) u.S();
    return;
  }
  u.T(215, true);
  u.S();
}
void update_305(UpdateRule& u) {
  if (u.F0()) return;
  if (u.upK()) {
    u.W();
    if (motion_is_moving(u.id)) u.S();
  } else {
    u.T(42, false);
    u.S();
  }
  rise_to_ball_at_key_frame(u.p);
}
void update_376(UpdateRule& u) {
  u.T(45, false);
  if (u.F >= u.W1) u.S();
}
void update_386(UpdateRule& u) {
  u.T(25, false);
  if (u.Mf()) return;
  u.S();
}
void update_395(UpdateRule& u) {
  if (u.upK()) {
    u.Wf();
    return;
  }
  // A motion slowed earlier returns to normal speed three frames past the key frame; a faster one
  // keeps its rate.
  if (u.F >= u.K + 3 && u.mp->rate < g_motion_table.base_rate) u.mp->rate = g_motion_table.base_rate;
  u.T(98, true);
  u.S();
}
void update_430(UpdateRule& u) {
  if (u.F > 52) u.p->turn_step = 0;
  u.t(false);
  u.S();
}
// Shares about 215 degrees over the frames through the window end: with W1 = 40 that is 978 a
// call. The root step waits until the turn is done.
void update_437(UpdateRule& u) {
  if (u.F <= u.W1) {
    u.p->turn_step = static_cast<std::uint16_t>(39130 / safe_divisor(u.W1));
    u.t(false);
    return;
  }
  u.S();
}
// The resume comes last, so the call that finds the motion finished still turns and steps.
void update_449(UpdateRule& u) {
  if (u.upK()) u.W();
  else u.T(45, false);
  u.S();
  finish_motion_and_resume(u.p);
}
void update_452(UpdateRule& u) {
  if (u.Mf()) return;
  u.W();
  u.p->collision_class = 0;
  if (!u.upK()) u.S();
}
void update_496(UpdateRule& u) {
  u.W();
  // W has already run, so the ball owner's new goal, the ball's predicted point, is used from the
  // next call. A player without the ball turns one step at once and keeps his old goal.
  if (motion_at_frame(u.mp, 16)) {
    u.p->turn_step = turn_step_after_key_frame(u.p, 90);
    if (g_ball_play.ball_owner == u.p->id) {
      const int i = E(16);
      u.p->wanted_angle = angle_to_point(u.p->x, u.p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
    } else {
      u.t(true);
    }
  }
  // Holds only when the step below is not taken, or runs in mode 0; in other modes the step writes
  // the move angle here.
  u.p->run_base_angle = u.p->facing;
  if (!u.upK()) u.S();
}
void update_563(UpdateRule& u) {
  if (u.upK()) u.p->facing = toward(u.p->wanted_angle, u.p->facing, 1536);
  u.S();
  finish_motion_and_resume(u.p);
}
// After the key frame a quarter turn is shared over the motion's length less 2: a length of 42
// gives 409 a call. Up to then the turn step set earlier is used.
void update_583(UpdateRule& u) {
  if (u.F0()) return;
  if (!u.upK()) u.p->turn_step = static_cast<std::uint16_t>(16384 / safe_divisor(motion_length(u.id) - 2));
  u.t(true);
  u.S();
}
void update_754(UpdateRule& u) {
  if (u.upK()) {
    u.p->facing = toward(u.p->wanted_angle, u.p->facing, u.p->turn_step);
    // Keeps move_speed at the actual speed, so the approach after the key frame starts from how
    // fast the player really moves.
    u.p->move_speed = u.p->speed;
    return;
  }
  // The step rule of these motions keeps the defaults, so the move speed has to be worked toward
  // the record's value here, before the step uses it.
  approach_move_speed(u.p, record_travel_speed(motion_record(u.id)), 6);
  u.S();
}
void update_755(UpdateRule& u) {
  if (u.upK()) {
    u.W();
    u.p->move_speed = u.p->speed;
    return;
  }
  u.TK(45, false);
  approach_move_speed(u.p, record_travel_speed(motion_record(u.id)), 6);
  u.S();
}
void update_762(UpdateRule& u) {
  if (u.upK()) u.p->facing = toward(u.p->wanted_angle, u.p->facing, u.p->turn_step);
  else u.TK(60, true);
  u.S();
}
void update_793(UpdateRule& u) {
  if (u.upK()) u.W();
  else u.S();
  // Written after either branch, so the base angle follows the move angle even through the key
  // frame, when no step runs.
  u.p->run_base_angle = u.p->move_angle;
}
// Through frame 10 it only turns to the wanted angle, then it steps, and from frame 25 it also
// turns toward the ball's predicted point.
void update_835(UpdateRule& u) {
  if (u.F <= 10) {
    u.W();
    return;
  }
  if (u.F >= 25) {
    const int i = E(4);
    u.p->facing = toward(angle_to_point(u.p->x, u.p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]), u.p->facing,
                       u.p->turn_step);
  }
  u.S();
}
void update_870(UpdateRule& u) {
  u.W();
  if (u.F > 10) u.p->speed = u.p->speed * 90 / 100;
}
void update_872(UpdateRule& u) {
  // Through the key frame nothing happens. After it the goal is taken anew from the ball's
  // prediction on each call, so the turn tracks a ball that changes course.
  if (u.upK()) return;
  {
    const int i = E(4);
    u.p->wanted_angle = angle_to_point(u.p->x, u.p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
  }
  u.p->turn_step = turn_step_after_key_frame(u.p, 45);
  u.W();
  u.S();
}
void update_888(UpdateRule& u) {
  if (u.upK()) {
    u.W();
    return;
  }
  if (motion_at_frame(u.mp, 20)) {
    // The owner gets the predicted ball as his goal and about 3.5 degrees a call. Without the ball
    // a turn step of 0 lets the facing rest from here on.
    if (g_ball_play.ball_owner == u.p->id) {
      const int i = E(16);
      u.p->wanted_angle = angle_to_point(u.p->x, u.p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
      u.p->turn_step = 640;
    } else {
      u.p->turn_step = 0;
    }
  }
  if (u.F > 25) u.p->facing = toward(u.p->wanted_angle, u.p->facing, u.p->turn_step);
  u.S();
  // Comes after the step because the step puts the move angle into run_base_angle, and this update
  // wants the facing there.
  u.p->run_base_angle = u.p->facing;
}
void update_889(UpdateRule& u) {
  u.W();
  if (!u.upK()) u.S();
  // Stands after turn and step, so the new goal and turn step take effect on the next call. A
  // player without the ball gets the turn step too but keeps his old goal.
  if (motion_at_frame(u.mp, 16)) {
    if (g_ball_play.ball_owner == u.p->id) {
      const int i = E(16);
      u.p->wanted_angle = angle_to_point(u.p->x, u.p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
    }
    u.p->turn_step = 640;
  }
  u.p->run_base_angle = u.p->move_angle;
}
void update_892(UpdateRule& u) {
  u.W();
  if (!u.upK()) u.S();
  u.p->run_base_angle = u.p->facing;
}
// Loses a tenth of the speed per call without a root step, but not below 3072 through frame 10 or
// 1792 through frame 23: at frame 5, 3300 falls to 2970 and is lifted to 3072. Later there is no
// floor.
void update_706(UpdateRule& u) {
  u.p->speed = u.p->speed * 9 / 10;
  if (u.F <= 10) u.p->speed = std::max(u.p->speed, 3072);
  else if (u.F <= 23) u.p->speed = std::max(u.p->speed, 1792);
}

using UpdateRuleFn = void (*)(UpdateRule&);
void no_update(UpdateRule&) {}
// One past the highest id in the rows. Larger base ids do nothing here unless key_rule knows them.
constexpr int kUpdateRuleMotions = 984;
constexpr motion_ids::Row<UpdateRuleFn> kUpdateRuleRows[] = {
    {update_4, "4 5 36 44 72 126-128 264 265 359 368 389 390 392 425-429 543-547 557 559-561 568 605 707 709 790 "
     "871 920 923"},
    {update_7, "7 8"},
    {update_238, "238 239 240 246 587"},
    {update_9, "9"},
    {update_10, "10"},
    {update_12, "12 550"},
    {update_14, "14"},
    {update_119, "119 123 124 125 133-135 136 138 139 141 142 144 149 151 152 573"},
    {update_157, "157 160 161 167 170 171 176"},
    {update_172, "172 178 572 919 925"},
    {update_175, "175"},
    {update_179, "179-181 461 577 578 842 844 868"},
    {update_98, "98 836-838"},
    {update_99, "99"},
    {update_249, "249 691"},
    {update_205, "205"},
    {update_267, "267"},
    {update_268, "268 983"},
    {update_358, "358 653 671 672"},
    {update_654, "654"},
    {update_380, "380 393"},
    {update_377, "377"},
    {update_391, "391"},
    {update_388, "388 460 466 467 588-594"},
    {update_479, "479"},
    {update_506, "506"},
    {update_667, "667"},
    {update_982, "982"},
    {update_839, "839 845"},
    {update_843, "843"},
    {update_457, "457 816-818 861 865 866 877-881 883-886"},
    {update_674, "674 675"},
    {update_89, "89"},
    {update_120, "120 121 122 130 150 570 574 575 612"},
    {update_166, "166"},
    {update_168, "168 465"},
    {update_202, "202 234"},
    {update_231, "231 586"},
    {update_232, "232"},
    {update_233, "233"},
    {update_243, "243"},
    {update_244, "244"},
    {update_248, "248"},
    {update_250, "250"},
    {update_251, "251"},
    {update_258, "258"},
    {update_260, "260 262"},
    {update_261, "261 934"},
    {update_305, "305"},
    {update_376, "376"},
    {update_386, "386"},
    {update_395, "395"},
    {update_430, "430"},
    {update_437, "437"},
    {update_449, "449 777"},
    {update_452, "452 453 469 471 472 502 511 791 792 803 804 807-810 812-815"},
    {update_496, "496 497"},
    {update_563, "563 774"},
    {update_583, "583"},
    {update_754, "754 927 928"},
    {update_755, "755"},
    {update_762, "762"},
    {update_793, "793 891"},
    {update_835, "835 841 858 860 864"},
    {update_870, "870"},
    {update_872, "872"},
    {update_888, "888"},
    {update_889, "889"},
    {update_892, "892"},
    {update_706, "706"},
};
constexpr auto kUpdateRuleOfMotion = motion_ids::lookup<kUpdateRuleMotions>(kUpdateRuleRows, UpdateRuleFn{no_update});

}  // namespace

// Entry point for one player and one call. The order matters: composite motions leave first, a key
// rule wins over the table, and the table index is checked against its size.
void player_motion_update(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t id = mp->motion_id;
  if (id >= kFirstCompositeMotion) {
    composite_motion_step(p);
    return;
  }
  UpdateRule u(p, mp);
  KeyRule rule;
  if (key_rule(id, rule)) {
    apply_key_rule(u, rule);
    return;
  }
  if (id < kUpdateRuleMotions) kUpdateRuleOfMotion[id](u);
}

// Turns and steps a composite motion by its kind. A kind without a case does nothing here, so the
// figure keeps its facing and speed.
void composite_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  UpdateRule u(p, mp);
  const int W0 = motion_window_start(mp->motion_id);
  const std::uint16_t kind = kind_for_motion(mp->motion_id);
  auto turn_over_motion = [&](int degrees) {
    p->turn_step = turn_step_for_motion(p, degrees);
    facing_by_turn_step(p, true);
    player_motion_step(p);
  };
  // From the window start through the key frame, both included. composite_rule holds the direction
  // over the same stretch for kinds 20, 23, 25 and 28.
  const bool in_window = u.F >= W0 && u.F <= u.K;
  switch (kind) {
    case 1: turn_over_motion(27); return;
    case 2: turn_over_motion(90); return;
    case 18: turn_over_motion(23); return;
    case 22: turn_over_motion(60); return;
    case 0: case 6: case 7: case 8: case 17: case 24: turn_over_motion(45); return;
    case 20: case 23:
      // Inside the stretch the present turn step is applied as it stands; outside it is worked out
      // anew for 45 degrees.
      if (in_window) {
        facing_by_turn_step(p, true);
        player_motion_step(p);
      } else {
        turn_over_motion(45);
      }
      return;
    case 19: p->turn_step = 0; return;
    case 21: p->facing = toward_scaled(p->wanted_angle, p->facing, 512); return;
    case 25: case 28:
      // Only the size of the turn step depends on the stretch; turn and root step run on each
      // call.
      if (!in_window) p->turn_step = turn_step_for_motion(p, kind == 25 ? 45 : 42);
      facing_by_turn_step(p, true);
      player_motion_step(p);
      return;
    case 29:
      // Through frame 16 the facing goes toward the wanted angle with a step of 4096, 22.5
      // degrees. There is no root step for this kind.
      if (u.F <= 16) p->facing = toward(p->wanted_angle, p->facing, 4096);
      return;
    case 3: case 5: case 64: player_motion_step(p); return;
    case 32:
      facing_by_turn_step(p, true);
      // At the window start the motion is aimed at the ball point and the call ends without a root
      // step; stepping goes on from the next call.
      if (motion_at_frame(mp, W0)) {
        aim_motion_at_ball_point(p, p->wanted_angle, 0, u.K, 0);
        return;
      }
      player_motion_step(p);
      return;
    default:
      return;
  }
}

// Adds up the travel fractions from frame x to the end frame in steps of c, in 256ths of the move
// speed: four frames at full speed give 1024. Also records the largest single step.
std::int32_t motion_travel_to_key_frame(std::uint16_t motion, float x, float b, float c) {
  // Base motions outside this list replace the caller's b with their key frame, or with the length
  // less 2 for motion 460. The listed ids and composite motions keep b.
  if (motion < kFirstCompositeMotion && !is(motion, {8, 173, 706, 728, 753, 915})) {
    b = motion == 460 ? static_cast<float>(motion_length(460) - 2) : static_cast<float>(motion_key_frame(motion));
  }
  // A motion that does not move by itself counts as full speed on each step: ten steps to cover
  // give 11 * 256 = 2816.
  if (!motion_is_moving(motion)) {
    g_largest_travel_step = 256;
    return (frames_to_cover(b - x, c) + 1) * 256;
  }
  std::int32_t sum = 0;
  std::int32_t largest = 0;
  // A step of 0 or less would never end: the loop stops after the cap.
  float f = x;
  // Half a step of slack keeps rounding in the float sum from losing the last frame. With x = 0, b
  // = 10 and c = 2 it visits 0 to 10, six steps.
  for (int i = 0; i < kMotionStepCap && f <= b + c / 2.0f; ++i, f += c) {
    // A fraction of 0 adds 1 here, whereas apply_motion_root_step takes it as standstill.
    const std::int32_t v = motion_travel_step(motion, static_cast<int>(f)).speed_fraction + 1;
    sum += v;
    largest = std::max(largest, v);
  }
  // Overwritten by each call, so largest_travel_step must be read before the next sum is made.
  g_largest_travel_step = largest;
  return sum;
}

std::int32_t largest_travel_step() { return g_largest_travel_step; }

void reset_largest_travel_step() {
  g_largest_travel_step = 0;
}
