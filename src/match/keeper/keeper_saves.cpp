#include "match/keeper/keeper_saves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/goal_net.h"
#include "match/core/loose_ball.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/rule_event.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/save_choices.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

using namespace action_local;

namespace {

constexpr std::uint16_t kBallStateShot = 4;
constexpr std::uint16_t kBallStateDeflected = 11;
constexpr std::int32_t kHardShotSpeed = 0x5800;
constexpr std::int32_t kHardShotFrames = 80;
constexpr std::uint8_t kFlightAfterContact = 4;
constexpr std::uint8_t kSaveKindCatch = 1;
constexpr std::uint8_t kSaveKindFumbled = 3;
constexpr std::int32_t kCatchLimitBase = 12288;
constexpr std::int32_t kCatchLimitPerPoint = 96;
// The fumble roll: a slow ball, a standing keeper, a sure-handed keeper, his
// own slow ball, the chest band and the pace below which a chest catch is
// surer.
constexpr std::int32_t kSlowCatch = 0x3000, kStandingSpeed = 0x400, kSureHands = 64, kOwnBallCatch = 0x4000;
constexpr std::int32_t kChestLow = 128, kChestHigh = 384, kChestCatchPace = 4864;
// Catches after which the ball is settled in the hands at once.
constexpr std::initializer_list<std::uint16_t> kQuickHoldMotions = {601, 633, 635, 637, 948, 950, 956, 969};

std::uint8_t speed_byte(std::int32_t speed) { return static_cast<std::uint8_t>(std::clamp(speed >> 8, 0, 255)); }

}  // namespace

void keeper_catch_ball(MatchPlayer* k) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  const bool already_held = b.m.flight_state == kBallHeld;
  if (play.ball_controller != k->id) {
    const float clock = g_loose_ball.frames_since_touch;
    const float hard_frames = static_cast<float>(fr(kHardShotFrames));
    if (b.state == kBallStateShot && (clock < hard_frames || b.m.speed > kHardShotSpeed)) {
      std::int32_t w = 2;
      if (b.m.speed > kHardShotSpeed) w += (b.m.speed - kHardShotSpeed) / 1536;
      if (clock < hard_frames) w += static_cast<std::int32_t>(hard_frames - clock) / 16;
      match_output().catch_replay_trigger(1, std::clamp(w, 0, 255));
    } else {
      match_output().catch_replay_trigger(0, 0);
    }
    g_loose_ball.frames_since_touch = static_cast<float>(st(0));
  }
  record_ball_touch(k->id);
  play.out_of_possession[k->team & 1] = 0;
  play.out_of_possession[(k->team & 1) ^ 1] = 1;
  g_goal_contact.kind = 0;
  b.hold_frames = static_cast<std::uint8_t>(is(motion_of(k), kQuickHoldMotions) ? st(0) : st(7));
  b.m.x = pred_x(0);
  b.m.y = pred_y(0);
  b.m.z = pred_z(0);
  if (!already_held) {
    post_save_event(k, kSaveKindCatch, speed_byte(b.m.speed));
    // A new catch starts the count of the frames he holds the ball.
    keeper_fields::hold_frames(k) = 0;
  }
  ball_caught(k);
  set_ball_contact_part(k);
  k->action_param_e = st(0);
  play.touch_run = 0;
}

void keeper_settle_deflection(MatchPlayer* k, std::uint8_t save_kind) {
  set_ball_state(kBallStateDeflected);
  g_loose_ball.frames_since_touch = static_cast<float>(st(0));
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
  post_save_event(k, save_kind, speed_byte(g_ball.m.speed));
}

bool keeper_spills_ball(const MatchPlayer* k) {
  const auto grade = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 20));
  return !keeper_may_handle_ball(k) || g_ball.m.speed > kCatchLimitBase + kCatchLimitPerPoint * grade;
}

bool keeper_fumbles(const MatchPlayer* k) {
  const std::int32_t ball = g_ball.m.speed;
  if (k->speed + ball < kSlowCatch || k->speed < kStandingSpeed) return false;
  const auto handling = static_cast<std::int32_t>(goalkeeping_ability(k));
  const bool own_ball = newest_toucher() == k->id;
  const bool at_chest = k->speed < pace_limit(k, kChestCatchPace) &&
                        g_ball.m.y <= -static_cast<float>(scale_by_ability(k, kChestLow)) &&
                        g_ball.m.y >= -static_cast<float>(scale_by_ability(k, kChestHigh));
  std::int32_t u = 0;
  if (!keeper_challenged(k)) {
    if (handling > kSureHands || ball < kSlowCatch || (own_ball && ball < kOwnBallCatch)) return false;
    u = handling + (at_chest ? 30 : 10);
  } else {
    if (own_ball && match_random_chance(handling + 10)) return false;
    u = handling - match_random_below(20) + (at_chest ? 30 : 10);
  }
  return !match_random_chance(u);
}

void keeper_catch_or_fumble(MatchPlayer* k, std::int32_t loft_base, std::int32_t loft_spread) {
  if (keeper_may_handle_ball(k) && !keeper_fumbles(k)) {
    keeper_catch_ball(k);
    return;
  }
  const auto direction = static_cast<std::uint16_t>(k->facing + match_random_spread(0x2000));
  const std::int32_t power = 0x800 + match_random_below(0x800);
  const std::int32_t loft = loft_base + match_random_below(loft_spread);
  kick_ball(k, direction, power, loft);
  keeper_settle_deflection(k, kSaveKindFumbled);
}

void keeper_tip_ball(MatchPlayer* k) {
  MatchBall& b = g_ball;
  const ContactScratch& c = g_contact_scratch;
  float y = (c.parry_y + c.bone_y) / 2.0f;
  if ((b.m.vertical_speed > 0.0f && y < b.m.y) || (b.m.vertical_speed < 0.0f && y > b.m.y)) y = (c.parry_y + b.m.y) / 2.0f;
  b.m.y = y;
  if (gap(angle_to_point(b.m.x, b.m.z, c.bone_x, c.bone_z), k->move_angle) <= 64) {
    b.m.x = (c.parry_x + c.bone_x) / 2.0f;
    b.m.z = (c.parry_z + c.bone_z) / 2.0f;
  } else {
    b.m.x = c.parry_x;
    b.m.z = c.parry_z;
  }
  b.m.spin = match_random_spread(128);
  b.m.flight_state = kFlightAfterContact;
  set_ball_contact_part(k);
  b.m.curl_side = static_cast<std::uint16_t>(b.prev_direction - b.m.direction) <= 0x8000 ? 1 : 0;
  b.m.curl = static_cast<std::uint16_t>(40 + match_random_below(32));
  predict_ball_path(0.0f, 1);
  g_ball_play.landing_point_x = static_cast<std::int16_t>(static_cast<std::int32_t>(b.sim.x));
  g_ball_play.landing_point_z = static_cast<std::int16_t>(static_cast<std::int32_t>(b.sim.z));
  g_loose_ball.frames_since_touch = -static_cast<float>(st(2));
  set_ball_state(kBallStateDeflected);
  g_ball_play.out_of_possession[k->team & 1] = 1;
  g_ball_play.out_of_possession[(k->team & 1) ^ 1] = 0;
}

std::int32_t keeper_parry_lift() {
  const MatchBall& b = g_ball;
  const std::int32_t v = static_cast<std::int32_t>(b.m.vertical_speed / 188.0f);
  const std::int32_t speed = b.m.speed;
  if (b.m.vertical_speed < -3008.0f && b.m.y < -368.0f) {
    if (speed <= 20480) return match_random_spread(v / 4) - v;
    return -v * (80 + match_random_below(120)) / 100;
  }
  std::int32_t c = match_random_below(v / 2) - v;
  if (std::abs(c) < 24 && b.m.y < -368.0f && b.m.vertical_speed > -3008.0f) {
    c += match_random_spread(speed / 384);
  } else {
    const std::int32_t r = match_random_below(speed / 768);
    c = c <= 0 ? c - r : c + r;
  }
  return std::clamp(c, -64, 64);
}

bool early_in_fall_motion(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  const float f = motion_frame_of(p);
  return (m == 645 && f < 34.0f) || (m == 678 && f < 16.0f);
}

std::int32_t motion_loop_end_frame(const MatchPlayer* p) {
  const MotionRecord* rec = motion_record(motion_of(p));
  return 2 * static_cast<std::int32_t>(record_window_end_half(rec));
}
