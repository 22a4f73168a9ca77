// Handlers of the striking states 30-33, 41 and 66 (see volley_states.h).
//
// Every handler runs the same frame:
//   1. rising: the body height moves by the vertical speed while the first
//      sub-state runs, and the facing turns toward the wanted facing;
//   2. contact: at the state's contact frame, when ball_play_allowed lets
//      him, the direction, speed and loft are worked out, the ball's curl
//      and spin set and the ball launched (the striking part stored, flight
//      state 4, the kick's sound cue);
//   3. at that frame, played or not, the landing is prepared and the
//      sub-state advances;
//   4. falling: the height returns to 0, the speed decays;
//   5. after the motion, the next state (finish_motion_and_resume) or a
//      landing motion into state 17.
// The draws of each contact come in the order of its steps; the stream is
// shared, so the order is part of the result.

#include "match/core/match_shorthands.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/volley_states.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/off_ball/track_defender.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/neighbour_calls.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/offside.h"
#include "match/core/rule_event.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"
#include "match/keeper/keeper_contacts.h"
#include "match/core/match_output.h"

using namespace action_local;
using meeting_fields::ball_contact_mode;
using meeting_fields::mirror_of;
using meeting_fields::pct;
using meeting_fields::play_angle;

namespace {

constexpr std::uint8_t kShotFlight = 4;

float rf() { return sim_rate_factor(); }
float frame_of(const MatchPlayer* p) { return motion_frame_of(p); }
// Twice the motion's window byte: the frame by which he is back on the
// ground.
float landing_frame(const MatchPlayer* p) {
  const MotionRecord* r = motion_record(motion_of(p));
  return 2.0f * static_cast<float>(record_window_end_half(r));
}
bool weaker_foot(const MatchPlayer* p) { return mirror_of(p) != action_local::preferred_foot(p); }
// Angles wrap at 65536, so the 16-bit difference is read as a direction: 0 to 32768 gives 1, the
// rest 0. With a = 100 and b = 65500 the difference wraps to 136, which gives 1; equal angles also
// give 1.
int left_of(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint16_t>(a - b) < 32769 ? 1 : 0; }
// Target and start are masked to 16 bits first, so callers may pass sums and differences that have
// run past the circle. A full circle is 65536, so a step of 16384 is a quarter turn.
std::uint16_t toward(std::uint32_t target, std::uint32_t from, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward(target & 0xffffu, from & 0xffffu, step));
}
std::int32_t goal_distance(const MatchPlayer* p) {
  return static_cast<std::int32_t>(std::sqrt(static_cast<float>(p->goal_dist_sq)));
}
// The contact height c at the current frame (the point stays in the
// scratch for the caller) and the ball's height b at path frame 0.
float contact_height_now(MatchPlayer* p) {
  // The frame is cut to a whole number here, while header_gaps rounds it. The scratch point is
  // overwritten by each call, so a caller that needs x or z must read them before the next one.
  motion_contact_point(p, motion_of(p), static_cast<int>(frame_of(p)), p->facing,
                       static_cast<std::uint8_t>(mirror_of(p)));
  return g_bone_world_position.y;
}
float ball_height() { return pred_y(0); }

void rise(MatchPlayer* p) { p->y += p->vy / rf(); }
// The body comes down; it is on the ground at the landing frame.
void fall(MatchPlayer* p) {
  // Heights above the ground are negative, so a sum above 0 has gone through the ground and is set
  // to 0: y = -50 with vy = -60 gives +10, then 0. The handlers call set_landing_speed before the
  // first fall, as vy still holds the rising speed until then.
  p->y -= p->vy;
  if (p->y > 0.0f || frame_of(p) >= landing_frame(p)) p->y = 0.0f;
}
// Callers set curl, curl side and spin before this call. The flight state is written after
// launch_ball, so the value left on the ball is kShotFlight.
void launch(MatchPlayer* p, std::uint16_t direction, std::int32_t speed, std::int32_t loft) {
  launch_ball(p, direction, speed, loft, 0);
  set_ball_contact_part(p);
  g_ball.m.flight_state = kShotFlight;
  match_output().match_sound_cue(kMatchCueKick);
}
void lose_ball_if_owner(const MatchPlayer* p) {
  if (g_ball_play.ball_owner == p->id) g_ball_play.ball_owner = 0;
}
// The common tail of states 30, 31, 33 and 41.
void frame_tail(MatchPlayer* p, bool gauge) {
  // The dribble touch does nothing yet.
  if (gauge) show_kick_gauge(p, meeting_fields::power_gauge(p));
  keep_player_off_goal_frame(p);
}

// ---- State 30, the side volley ---------------------------------------------
void side_volley_contact(MatchPlayer* p) {
  const float c = contact_height_now(p);
  const float b = ball_height();
  const std::int32_t A108 = pct(p, 108, 0, 40), A100 = pct(p, 100, 0, 30), A100h = pct(p, 100, 14, 30);
  const std::int32_t gd = goal_distance(p);
  const std::int32_t power = shot_power(p);
  std::int32_t g, h;
  // A ball more than 20 below the contact point is always struck low. Otherwise the rolls come
  // before the last height test, so they are used up even when that test fails. With A108 = 59 the
  // second roll is below 5 and must come out 0.
  const bool low = b > c + 20.0f || (match_random_chance(50) && gd < 3584 &&
                                      match_random_below((99 - A108) / 10 + 1) == 0 && b > c + 4.0f);
  if (low) {
    g = match_random_below(1024) + power * 264 / 256 + 1024;
    h = match_random_below(8) - 30;
    // The low loft is -30 to -23; from beyond 4096 the division cuts it to between -7 and -5.
    if (gd > 4096) h /= 4;
  } else {
    std::int32_t w = match_random_below((99 - A100) / 10) + 2;
    // Distance adds loft: at gd = 6144 the extra is 2048 / 512 = 4.
    if (gd > 4096) w += (gd - 4096) / 512;
    const bool bonus = ((squad_word(p, 112) >> 23) & 1u) != 0;
    // Half the height gap becomes loft: a ball 20 above the contact point adds 10, one below it
    // takes loft away. The squad bit lowers the loft by 2 here and raises the speed by 8 percent
    // further down.
    h = static_cast<std::int32_t>((c - b) / 2.0f) + (bonus ? w - 2 : w);
    g = match_random_below(1024) + power * 264 / 256;
    if (bonus) g = g * 108 / 100;
    // Larger y is lower, so b > c means the ball is under the contact point. The loft is then held
    // at -4 or less, or -2 or less when the gap is within 8.
    if (b > c + 8.0f) h = std::min(h, -4);
    else if (b > c) h = std::min(h, -2);
    using match_shorthands::kDashCommand;
    // With the dash command held the ability roll is skipped and the extra loft of up to 27 is
    // certain. Swapping the two tests would use one more draw and shift the ones after it.
    if (b < c && ((p->command_bits & kDashCommand) != 0 || !match_random_chance(A100))) h += match_random_below(28);
  }
  if (weaker_foot(p)) {
    g -= ability_bonus_amount(p, 2048);
    h += ability_bonus_amount(p, 8);
  }
  // The kick is centred 12288 (67.5 degrees) to one side of the facing, the side depending on the
  // mirror flag. The aim may then pull it at most 10240 (56.25 degrees) from there: facing 0, not
  // mirrored, reaches from 2048 to 22528.
  const auto body = static_cast<std::uint16_t>(mirror_of(p) ? p->facing - 12288 : p->facing + 12288);
  const std::uint16_t L = toward(aim_with_ability_error(p, play_angle(p), 1), body, 10240);
  if (gap(L, g_ball.m.direction) <= 32) g -= 10 * A100h + 1058;
  const float high = static_cast<float>(scale_by_ability(p, -64));
  if (b < high && b > c + 8.0f) {
    // The speed change uses the old loft, so it must come before h is replaced. With c = -100, b =
    // -88 and a roll of 40, D is 40 * -4 * 0.005 + 4 = 3.2; an old loft of -4 and a second roll of
    // 40 change the speed by -541, and the loft becomes 3.
    const float D = static_cast<float>(match_random_below(28) + 30) * (c + 8.0f - b) * 0.005f + 4.0f;
    g += static_cast<std::int32_t>(static_cast<float>(match_random_below(30) + 30) * (static_cast<float>(h) - D) *
                                   188.0f / 100.0f);
    h = static_cast<std::int32_t>(D);
  } else if (b < high && b < c - 8.0f) {
    // The excess height beyond 8 above the contact point adds loft and costs speed. With c = -100,
    // b = -140 and high = -64 it is 32, halved to 16 because c is itself at or above high; the
    // loft gains at least 4 and the speed loses 4 * 188 = 752.
    std::int32_t I = static_cast<std::int32_t>(c - 8.0f - b);
    if (c <= high) I /= 2;
    h += I / 4 + I * match_random_below(99 - A100) / 400;
    g -= (I / 4) * 188;
  }
  const float vs = g_ball.m.vertical_speed;
  // The chance is rolled only once the loft is above 32. Passing all the tests turns the spin
  // positive and raises the loft by at least a quarter, so 40 becomes 50 or more; otherwise the
  // spin is negative.
  if (h > 32 && match_random_chance(A100h - 30) && (vs > 1880.0f || (vs < -4512.0f && b > c - 24.0f))) {
    g_ball.m.spin = match_random_below(1024) + 2048;
    h = h * (match_random_below((99 - A100) / 10) + 125) / 100;
  } else {
    g_ball.m.spin = -match_random_below(1024) - 2048;
  }
  const std::uint32_t deviation = angle_distance(L, play_angle(p));
  approach_lane(p) = static_cast<std::int16_t>(deviation);
  shot_curl_setup(p, L, deviation);
  // Scales the value shot_curl_setup left on the ball, so it has to follow that call. Between 51
  // and 100 percent is kept: 128 with a roll of 25 becomes 96.
  g_ball.m.curl = static_cast<std::uint16_t>(g_ball.m.curl * (100 - match_random_below(50)) / 100);
  g_ball.m.curl_side = static_cast<std::uint8_t>(left_of(L, play_angle(p)));
  launch(p, L, g, h);
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(4));
  start_shot_reactions(p, 2);
  post_shot_event(p, 2);
}

// ---- State 31, the scissor volley ------------------------------------------
void scissor_contact(MatchPlayer* p, float c) {
  const float b = ball_height();
  const std::int32_t A108 = pct(p, 108, 0, 40), A104 = pct(p, 104, 7, 50);
  const std::int32_t power = shot_power(p);
  // The centre lies a quarter turn to the side of the facing, and the aim may move the kick at
  // most 9216 (about 51 degrees) from it.
  const auto body = static_cast<std::uint16_t>(mirror_of(p) ? p->facing - 16384 : p->facing + 16384);
  const std::uint16_t L = toward(aim_with_ability_error(p, play_angle(p), 1), body, 9216);
  std::int32_t o, t;
  // The height test comes first here, unlike in the side volley, so the rolls are drawn only for a
  // ball between 8 and 32 below the contact point.
  const bool low = b > c + 32.0f || (b > c + 8.0f && match_random_below(4) == 0 &&
                                      match_random_below((99 - A108) / 10 + 3) == 0);
  if (low) {
    o = match_random_below(512) + power * 8 / 10 + 512;
    t = match_random_below(4) - 15;
  } else {
    o = match_random_below(1024) + power * 8 / 10;
    // A ball met within 8 of the contact height gains 0 to 9 percent speed.
    if (std::fabs(b - c) <= 8.0f) o = o * (100 + match_random_below(10)) / 100;
    const std::int32_t D = match_random_below((99 - A104) / 3 + 16);
    const std::int32_t J = static_cast<std::int32_t>((c - b) / 4.0f) + D + computer_kick_gauge(p) / 8 - 6;
    // A ball more than 4 above the contact point has its height counted a second time. With c =
    // -100, b = -140, D = 10 and no gauge, J is 10 + 10 - 6 = 14 and t is 20 + 14 + 12 = 46, cut
    // to 40. The launch doubles t, so the ball leaves with a loft of 80.
    t = b < c - 4.0f ? static_cast<std::int32_t>((c - b) / 2.0f) + J + 12 : J;
    t = std::min(t, 40);
  }
  g_ball.m.curl_side = static_cast<std::uint8_t>(match_random_below(2));
  g_ball.m.curl = static_cast<std::uint16_t>(128 - match_random_below(48));
  if (b > c && g_ball.m.vertical_speed > 3008.0f) g_ball.m.spin = match_random_below(2048) + 3072;
  else g_ball.m.spin = -match_random_below(2048) - 4096;
  launch(p, L, weaker_foot(p) ? o * 9 / 10 : o, 2 * t);
  start_shot_reactions(p, 11);
  post_shot_event(p, 2);
}

// ---- State 32, the overhead kick -------------------------------------------
void overhead_contact(MatchPlayer* p) {
  const float c = contact_height_now(p);
  const float b = ball_height();
  const std::int32_t A108 = pct(p, 108, 0, 40), A104 = pct(p, 104, 7, 50);
  // Both the wanted angle and the facing are turned by half a circle, so the ball goes out behind
  // him, at most 9216 to either side of straight back.
  const std::uint16_t L = toward(aim_with_ability_error(p, static_cast<std::uint16_t>(p->wanted_angle - 32768), 1),
                                 static_cast<std::uint16_t>(p->facing - 32768), 9216);
  std::int32_t speed, loft;
  // Motion 690 never takes this low strike, however far the ball is under the contact point; it
  // keeps its own slower speed and a loft of at least 20 below. The launch doubles the loft, so
  // -13 to -10 here becomes -26 to -20.
  if (b > c + 16.0f && motion_of(p) != 690) {
    speed = match_random_below(1024) + 19456;
    loft = match_random_below(4) - 13;
  } else {
    // The roll is drawn before the gauge (which may draw too).
    loft = match_random_below((99 - A104) / 3 + 18);
    loft += computer_kick_gauge(p) / 8 - 2;
    if (motion_of(p) == 690) {
      speed = match_random_below(1024) + 10368 - 188 * match_random_below(8);
      loft = std::max(loft, 20);
    } else {
      speed = match_random_below(1024) + 18432;
    }
    // When all three tests pass, a high ball pays for its loft in speed: loft 40 with a roll of 10
    // costs 40 * 50 * 188 / 100 = 3760. The later tests draw nothing once an earlier one has
    // failed.
    if (match_random_below(3) == 0 && loft > 32 && match_random_chance(A108 - 10))
      speed -= loft * (match_random_below(20) + 40) * 188 / 100;
  }
  match_output().match_sound_cue(kMatchCueKick);
  g_ball.m.curl_side = static_cast<std::uint8_t>(left_of(L, p->facing));
  g_ball.m.curl = static_cast<std::uint16_t>(128 - match_random_below(64));
  g_ball.m.spin = -match_random_below(1024) - 1024;
  // The steps of launch() are written out here because the cue has already been played above;
  // calling launch() instead would play it twice.
  launch_ball(p, L, speed, 2 * loft, 0);
  set_ball_contact_part(p);
  g_ball.m.flight_state = kShotFlight;
  start_shot_reactions(p, 3);
  post_shot_event(p, 5);
}

// ---- State 33, the diving header -------------------------------------------
struct HeaderGaps {
  std::int32_t g1 = 0, g2 = 0;
};

// Measures in three dimensions, with the body moved on by its own velocity. The results are cut to
// whole units, so 30.9 now and 30.1 next both become 30 and count as no closer. The contact point
// stays in g_bone_world_position for header_contact.
HeaderGaps header_gaps(MatchPlayer* p) {
  HeaderGaps r;
  motion_contact_point(p, motion_of(p), static_cast<int>(std::lround(frame_of(p))), p->facing,
                       static_cast<std::uint8_t>(mirror_of(p)));
  const float cx = g_bone_world_position.x, ch = g_bone_world_position.y, cz = g_bone_world_position.z;
  const auto d3 = [](float x, float y, float z) { return static_cast<std::int32_t>(std::sqrt(x * x + y * y + z * z)); };
  r.g1 = d3(cx + p->vx - g_ball.m.x, ch - g_ball.m.y, cz + p->vz - g_ball.m.z);
  const float k = static_cast<float>(st(2));
  r.g2 = d3(cx + k * p->vx - pred_x(1), ch + p->vy / rf() - pred_y(1), cz + k * p->vz - pred_z(1));
  return r;
}

// Needs the contact point that header_gaps left in g_bone_world_position; another contact-point
// call in between would change both the height and the bearing used here.
void header_contact(MatchPlayer* p, const HeaderGaps& gaps) {
  const float c = g_bone_world_position.y;
  const float b = ball_height();
  const std::int32_t A104 = pct(p, 104, 7, 50);
  // The sign of x against his side decides the whole outcome: positive makes the header a shot,
  // while zero or negative makes it a clearance, slower and with more loft.
  const bool attacking = p->x * side_sign_of(p) > 0.0f;
  std::uint16_t e = aim_with_ability_error(p, play_angle(p), 0);
  if (gaps.g1 > 20) {
    const std::uint16_t to_ball = angle_to_point(g_bone_world_position.x + p->vx, g_bone_world_position.z + p->vz,
                                                 g_ball.m.x, g_ball.m.z);
    // When the ball is more than 20 away, the aim is drawn toward the line from the heading point
    // to the ball, by a limit of 3072 to 6143 (about 17 to 34 degrees).
    e = toward(to_ball, e, static_cast<std::uint32_t>(match_random_below(3072) + 3072));
  }
  const std::int32_t turn_gap = static_cast<std::int32_t>(gap(p->facing, e));
  // Turning away from the facing costs speed: a gap of 576 halves it. The clamp below then limits
  // the loss, and the lowest base of 18432 already meets the floor of 17408 at a gap of 34.
  std::int32_t h = std::max(match_random_below(2048) + p->speed * 12 / 10 + 8192, 18432) * 576 / (turn_gap + 576);
  if (p->speed > 1024 && gap(e, p->move_angle) <= 32) h += p->speed;
  h = std::clamp(h, 17408, 27648);
  std::int32_t l;
  if (gap(e, g_ball.m.direction) > 32) {
    l = match_random_below((99 - A104) / 5 + 8) + 8;
  } else {
    l = match_random_below(119 - A104);
    l += computer_kick_gauge(p) / 8 + 4;
    // A ball sent on along its own line takes its speed from the runner or from the ball,
    // whichever gives more. This replaces the clamped value, so the result may lie outside 17408
    // to 27648.
    h = std::max(p->speed + 7168, g_ball.m.speed + 2560);
  }
  // The faster he runs, the less he can turn the ball: A104 = 70 and speed 4000 allow 1400 - 1000
  // + 16384 = 16784. The limit is kept from going below 0 before it becomes unsigned.
  const std::uint16_t u = toward(e, p->facing, static_cast<std::uint32_t>(std::max(20 * A104 - p->speed / 4 + 16384, 0)));
  if (h < 14336 && l < 4) l = 4 + match_random_below(10);
  if (c > b) {
    l += static_cast<std::int32_t>((c - b) / 2.0f);
    l = std::max(l, 8);
    // A ball more than 28 above the contact point gets a loft of at least 16 and no upper limit; a
    // closer one is held between 8 and 28. The clearance's 32 is added after that limit, so it can
    // reach 60.
    if (b < c - 28.0f && l < 16) l = 16;
    else l = std::min(l, 28);
    if (!attacking) {
      h -= match_random_below(2048) + 2048;
      l += 32;
    }
  } else {
    // Here d is 0 or negative, so the divisor 2 * (128 - d) is at least 256 and cannot be zero.
    // With d = 0 the speed is unchanged; with d = -16 it is scaled by 256 / 288, so 18432 becomes
    // 16384.
    const std::int32_t d = static_cast<std::int32_t>(c - b);
    l += d / 2;
    if (b <= c + 8.0f && !attacking) {
      l = l < 0 ? 24 : l + 24;
      h = h * 256 / (2 * (128 - d)) - match_random_below(2048) - 2048;
    } else {
      h = h * 256 / (2 * (128 - d));
      l = std::min(l, -4);
    }
  }
  // Motion 114 allows a narrower turn: whatever direction was found is held within 6144 (33.75
  // degrees) of the facing.
  const std::uint16_t direction = motion_of(p) == 114 ? toward(u, p->facing, 6144) : u;
  g_ball.m.curl_side = static_cast<std::uint8_t>(left_of(direction, p->facing));
  g_ball.m.curl =
      static_cast<std::uint16_t>(144 - static_cast<std::int32_t>(gap(direction, p->facing)) - match_random_below(32));
  g_ball.m.spin = -match_random_below(128) - 32;
  launch(p, direction, h, l);
  if (attacking) {
    start_shot_reactions(p, 1);
    post_shot_event(p, 3);
    return;
  }
  // The landing point has to be worked out after the launch and before track_defender_step, which
  // is given its coordinates. This part runs for clearances alone, since the shot has returned
  // above.
  hold_ball_landing_point();
  track_defender_step(p, 1, 1, static_cast<float>(g_ball_play.landing_point_x), static_cast<float>(g_ball_play.landing_point_z));
  g_loose_ball.frames_since_touch = 0.0f;
  set_ball_state(kBallCleared);
  offside_watch_pass(p);
  post_rule_event_2(p, 1);
}

// ---- State 41, the running volley ------------------------------------------
void running_volley_contact(MatchPlayer* p, float c) {
  const float b = ball_height();
  const std::int32_t A108 = pct(p, 108, 0, 40);
  // The ball is moved onto the contact point before the launch, so it leaves from the foot. Its
  // height changes only when it is less than 56 off the ground: -50 becomes -40, while -70 stays.
  g_ball.m.x = g_bone_world_position.x;
  g_ball.m.z = g_bone_world_position.z;
  if (g_ball.m.y > -56.0f) g_ball.m.y = -40.0f;
  (void)b;
  (void)c;
  const std::uint16_t aim = aim_with_ability_error(p, play_angle(p), 1);
  const std::uint16_t d = toward(aim, p->facing, 11264);
  const std::int32_t turn_gap = static_cast<std::int32_t>(gap(d, p->facing));
  std::int32_t f = match_random_below(1024) + 20480 - 16 * turn_gap;
  if (gap(d, p->move_angle) <= 32) f += p->speed / 32;
  std::int32_t h;
  const float vs = g_ball.m.vertical_speed;
  if (motion_of(p) == 458) {
    h = 64 + match_random_below(16);
  } else if (vs < -3007.0f) {
    // A vertical speed below -3007 is turned into loft: -3760 with a multiplier of 16 gives 4 + 32
    // = 36. The ability roll of the next branch is then not drawn.
    h = 4 - static_cast<std::int32_t>(static_cast<float>(match_random_below(3) + 15) * vs / 1880.0f);
  } else if (match_random_chance(A108 - 40)) {
    h = 8 + match_random_below(12);
  } else {
    h = match_random_below(2 * (111 - pct(p, 100, 0, 30)));
    h += computer_kick_gauge(p) / 8 + 4;
  }
  h = std::min(h, 80);
  // Loft is paid for in speed at 94 per unit, after the cap of 80: a loft of 36 costs 3384, and
  // the most it can cost is 7520.
  f -= h * 188 / 2;
  if (motion_of(p) == 905 && gap(d, p->move_angle) <= 32) f += p->speed * 3 / 2;
  g_ball.m.curl_side = static_cast<std::uint8_t>(left_of(d, p->facing));
  g_ball.m.curl = static_cast<std::uint16_t>(128 - turn_gap / 4 - match_random_below(32));
  g_ball.m.spin = -match_random_below(512) - 512;
  launch(p, d, f, h);
  start_shot_reactions(p, 11);
  post_shot_event(p, 2);
}

// ---- State 66, the stooping volley -----------------------------------------
void stooping_contact(MatchPlayer* p) {
  const float c = contact_height_now(p);
  const float b = ball_height();
  const std::int32_t A108 = pct(p, 108, 0, 40);
  const std::uint16_t e = toward(aim_with_ability_error(p, play_angle(p), 1), p->facing, 12800);
  const std::int32_t turn_gap = static_cast<std::int32_t>(gap(p->facing, e));
  std::int32_t h = match_random_below(1024) + 21504 - 8 * turn_gap;
  if (gap(e, g_ball.m.direction) <= 32) h = h * 7 / 10;
  else if (gap(e, p->facing) <= 24 && p->speed > 2048) h += (p->speed - 2048) / 2 + 1024;
  std::int32_t o;
  if (match_random_chance(50) && match_random_below((99 - A108) / 10 + 2) == 0) {
    o = 8 + match_random_below(8);
  } else {
    o = match_random_below(2 * (111 - pct(p, 100, 0, 30)));
    o += computer_kick_gauge(p) / 8 + 2;
  }
  // A quarter of the height gap is added for a ball at or above the contact point, but acts as an
  // upper limit for one below it. With c = -30, b = -70 adds 10, while b = -10 holds the loft at
  // -5 or less.
  const std::int32_t v = static_cast<std::int32_t>((c - b) / 4.0f);
  if (b <= c) o += v;
  else o = std::min(o, v);
  o = std::min(o, 28);
  g_ball.m.curl_side = static_cast<std::uint8_t>(left_of(e, p->facing));
  g_ball.m.curl = static_cast<std::uint16_t>(144 - turn_gap / 4 - match_random_below(32));
  g_ball.m.spin = -match_random_below(512) - 512;
  launch(p, e, h, o);
  start_shot_reactions(p, 10);
  post_shot_event(p, 2);
}

using kick_fields::phase;
using kick_fields::window_start;

}  // namespace

void player_state_30_update(MatchPlayer* p) {
  if (p->sub_state == kSubEntry) {
    turn_facing_to_wanted(p, p->turn_step);
    rise(p);
    player_motion_update(p);
    // The sub-state changes in this same call, so the strike is tried just once. If it is refused,
    // he also gives up ownership of the ball.
    if (frame_of(p) >= 16.0f) {
      p->sub_state = sub_code(SideVolleyStep::kPlayOut);
      p->wait_timer = static_cast<std::uint8_t>(st(8));
      ball_contact_mode(p) = 3;
      if (ball_play_allowed(p, 1, 1)) side_volley_contact(p);
      else lose_ball_if_owner(p);
      set_landing_speed(p);
    }
  } else {
    fall(p);
    if (p->wait_timer == 0) set_head_look_mode(p, 1);
    if (motion_of(p) == 262) {
      player_motion_update(p);
    } else {
      p->turn_step = turn_step_for_motion(p, 145);
      // Apart from motion 262, the body goes on turning through the follow-through, toward the
      // side given by the mirror flag.
      p->facing = static_cast<std::uint16_t>(mirror_of(p) ? p->facing - p->turn_step : p->facing + p->turn_step);
      player_motion_step(p);
    }
    if (!try_body_challenge(p)) finish_motion_and_resume(p);
  }
  // The calls above may have moved him into another state, so the state is checked again before
  // the keeper test.
  if (p->action_state == kActSideVolley) player_check_opponent_keeper(p);
  frame_tail(p, true);
}

void player_state_31_update(MatchPlayer* p) {
  // Read once at the top, so a strike made in this call does not change it.
  const bool newest = newest_toucher() == p->id;
  if (!(g_ball.state == kBallShot && newest)) ball_contact_mode(p) = 3;
  switch (p->sub_state) {
    case 0:
      turn_facing_to_wanted_fast(p);
      p->sub_state = sub_code(ScissorVolleyStep::kAfterStrike);
      break;
    case 1: {
      turn_facing_to_wanted_fast(p);
      rise(p);
      player_motion_update(p);
      const float c = contact_height_now(p);
      if (frame_of(p) >= 16.0f) {
        // A ball more than 47 above the contact point is out of reach: with c = -100, anything
        // beyond -147 is left alone. The landing is prepared either way.
        if (ball_play_allowed(p, 1, 1) && !(ball_height() < c - 47.0f)) scissor_contact(p, c);
        set_landing_speed(p);
        p->sub_state = sub_code(ScissorVolleyStep::kLanding);
      }
      break;
    }
    default: {
      p->turn_step = turn_step_for_motion(p, motion_of(p) == 271 ? 225 : 180);
      p->facing = static_cast<std::uint16_t>(mirror_of(p) ? p->facing - p->turn_step : p->facing + p->turn_step);
      fall(p);
      if (frame_of(p) > landing_frame(p)) {
        player_motion_step(p);
        p->vy = 0.0f;
        p->y = 0.0f;
      } else {
        // The run loses 2 percent per call until the landing frame is passed; after that the speed
        // is left as it is.
        p->speed = p->speed * 98 / 100;
        player_motion_step(p);
      }
      if (motion_done(p)) {
        // The same test picks both the landing motion and the value passed to enter_state, so 678
        // goes with 64 and 681 with 65.
        const bool keeper_hands = keeper_may_handle_ball(p);
        start_motion(p, keeper_hands ? 678 : 681, 0);
        enter_state(p, kActDown, keeper_hands ? 64 : 65);
      }
      if (!newest) update_active_pair(p);
      break;
    }
  }
  frame_tail(p, true);
}

void player_state_32_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case 0:
      p->sub_state = sub_code(OverheadKickStep::kInAir);
      [[fallthrough]];
    case 1: {
      turn_facing_to_wanted(p, p->turn_step);
      rise(p);
      player_motion_update(p);
      const MotionPlayer* mp = motion_player_of(*p);
      // Without a motion player no contact is tried and he stays in this sub-state; otherwise the
      // first frame at or past the touch frame tries the strike once.
      if (mp && mp->played >= meeting_fields::touch_frame(p)) {
        if (ball_play_allowed(p, 1, 1)) overhead_contact(p);
        ball_contact_mode(p) = 3;
        set_landing_speed(p);
        lose_ball_if_owner(p);
        p->sub_state = sub_code(OverheadKickStep::kFalling);
      }
      break;
    }
    case 2:
      player_motion_update(p);
      fall(p);
      player_check_opponent_keeper(p);
      // The keeper check may have put him in another state; returning here keeps the slowing and
      // the landing step from touching that new state.
      if (p->action_state != kActOverheadKick) return;
      p->speed = p->speed * 99 / 100;
      if (frame_of(p) >= landing_frame(p)) p->sub_state = sub_code(OverheadKickStep::kLanded);
      break;
    default:
      player_motion_update(p);
      finish_motion_and_resume(p);
      break;
  }
  if (p->action_state == kActOverheadKick) keep_player_off_goal_frame(p);
}

void player_state_33_update(MatchPlayer* p) {
  const float f = frame_of(p);
  switch (p->sub_state) {
    case 0:
      turn_facing_to_wanted_fast(p);
      // He stays on the ground for the first four frames, judged by the frame before this call's
      // motion update.
      if (f >= 4.0f) rise(p);
      player_motion_update(p);
      if (frame_of(p) > static_cast<float>(key_frame_of(motion_of(p)))) {
        set_landing_speed(p);
        p->sub_state = sub_code(DivingHeaderStep::kFlight);
      }
      break;
    case 1:
      fall(p);
      p->speed = p->speed * 99 / 100;
      player_motion_update(p);
      if (frame_of(p) >= landing_frame(p)) {
        p->y = 0.0f;
        p->vy = -1880.0f;
        // With the slowing at the top of this case, the landing call cuts the speed three times:
        // 10000 becomes 9900, then 9801, then 9310.
        p->speed = p->speed * 99 / 100 * 95 / 100;
        p->sub_state = sub_code(DivingHeaderStep::kOnGround);
      }
      break;
    default:
      p->speed = p->speed * 95 / 100;
      player_motion_update(p);
      if (motion_done(p)) {
        start_motion(p, 670, 0);
        reblend(p, 4);
        enter_state(p, kActDown, kSubEntry);
        frame_tail(p, true);
        // He is already in the next state, so the header and rebound tests below must not run for
        // him.
        return;
      }
      break;
  }
  HeaderGaps gaps;
  const float now = frame_of(p);
  const bool in_window = now >= static_cast<float>(window_start(p)) && now <= 20.0f &&
                         ball_free_frames() > static_cast<float>(st(16));
  if (in_window) {
    gaps = header_gaps(p);
    // The header waits while the ball is still coming closer and is played on the first frame
    // where the next distance is no smaller. With 40 now and 25 next he waits; with 25 now and 30
    // next he plays it.
    if (gaps.g2 >= gaps.g1 && ball_play_allowed(p, 1, 2)) header_contact(p, gaps);
  }
  // Asked after the header has had its chance, so a touch recorded there is taken into account by
  // the tests below.
  const bool newest = newest_toucher() == p->id;
  // Outside the header window both gaps are 0, so the first test holds and the ball may still
  // bounce off his body. Inside it, a ball that is within 56 and still closing is left for the
  // header.
  if ((gaps.g1 >= gaps.g2 || gaps.g1 > 56) && now > 3.0f && !newest) {
    if (ball_contact_check(p, 24, rebound_direction(p), p->speed, -match_random_below(4) - 4, 0, 0))
      check_handball(p);
  }
  contact_height_now(p);
  check_body_contacts(p);
  if (p->x * side_sign_of(p) < 0.0f && now > 7.0f && !newest &&
      g_active_player_pair[p->side & 1].active == p->id)
    update_active_pair(p);
  frame_tail(p, true);
}

void player_state_41_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  turn_facing_to_wanted_fast(p);
  switch (phase(p)) {
    case 0: {
      p->y += p->vy;
      // Remembers that frame 10 had not been reached before the motion step. Together with the
      // test after it, this catches the one call that crosses the frame, such as 9.5 to 10.5, even
      // if 10 itself is never hit.
      const bool at_contact = frame_of(p) < 10.0f;
      player_motion_step(p);
      if (at_contact && frame_of(p) >= 10.0f && p->action_state == kActRunningVolley && ball_play_allowed(p, 0, 0)) {
        const float c = contact_height_now(p);
        const float b = ball_height();
        // The reach is 47 above the contact point and 159 below it. With c = -60 that is -107 to
        // 99, so a ball on the ground at 0 is included.
        if (b >= c - 47.0f && b <= c + 159.0f) running_volley_contact(p, c);
      }
      if (frame_of(p) >= static_cast<float>(key_frame_of(motion_of(p)))) {
        set_landing_speed(p);
        phase(p) = 1;
      }
      finish_motion_and_resume(p);
      break;
    }
    case 1:
      ball_contact_mode(p) = 3;
      player_motion_step(p);
      fall(p);
      if (frame_of(p) >= landing_frame(p)) {
        p->y = 0.0f;
        phase(p) = 2;
      }
      break;
    default:
      phase(p) = 2;
      player_motion_step(p);
      // In motion 905, a nonzero roll of four at frame 22 sends him into a stumble. The break
      // skips finish_motion_and_resume, which would otherwise act on the state just entered.
      if (motion_of(p) == 905 && static_cast<int>(frame_of(p)) == 22 && match_random_below(4) != 0) {
        start_motion(p, 923, 8);
        reblend(p, 4);
        enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kStumbleOn));
        break;
      }
      finish_motion_and_resume(p);
      break;
  }
  frame_tail(p, true);
}

void player_state_66_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  switch (p->sub_state) {
    case 0: {
      turn_facing_to_wanted_fast(p);
      p->y += p->vy / rf();
      player_motion_update(p);
      const float f = frame_of(p);
      if (f >= 10.0f) ball_contact_mode(p) = 3;
      // The strike may be tried on each call from frame 10 up to, but not including, frame 14, so
      // a ball that arrives slightly late can still be met.
      if (f >= 10.0f && f < 14.0f && ball_play_allowed(p, 1, 1)) stooping_contact(p);
      if (f >= static_cast<float>(key_frame_of(motion_of(p)))) {
        set_landing_speed(p);
        p->sub_state = sub_code(StoopingVolleyStep::kAfterStrike);
      }
      break;
    }
    case 1:
      fall(p);
      p->speed = p->speed * 98 / 100;
      player_motion_update(p);
      if (frame_of(p) >= landing_frame(p)) {
        p->y = 0.0f;
        p->sub_state = sub_code(StoopingVolleyStep::kPlayOut);
      }
      break;
    default:
      // From frame 54 he turns back toward the ball, by at most 512 (about 2.8 degrees) a call.
      if (frame_of(p) >= 54.0f) p->facing = toward(p->ball_angle, p->facing, 512);
      player_motion_step(p);
      finish_motion_and_resume(p);
      break;
  }
  if (p->action_state == kActStoopingVolley) keep_player_off_goal_frame(p);
}
