// Kicks, launches and catches. Every way a player sends the ball off ends in
// launch_ball, which writes the KickRecord: the ball's new motion, the kicker
// and kick position in the rule event, the touch history, the possession
// flags and, for a ball sent into the air, the predicted landing point.
#include "match/core/ball.h"
#include "match/core/goal_net.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"

namespace {
// One unit of loft is 188 units of vertical speed. Heights are negative above the pitch, so a
// positive loft gives a negative, rising speed: loft 20 becomes -3760.
constexpr float kGravityStep = -188.0f;
constexpr std::uint8_t kRuleEventCatch = 16;

// The rule event's processed flag cleared, its player and position set.
void event_at(std::uint8_t id, float x, float y, float z) {
  RuleEventEntry& e = g_rule_event.current;
  g_rule_event.processed = 0;
  e.player = id;
  e.x = x;
  e.y = y;
  e.z = z;
}

void event_at_player(const MatchPlayer* p) { event_at(p->id, p->x, p->y, p->z); }
}  // namespace

// The sign of power chooses the spin alone: power -8000 launches at speed 8000 with spin -2000.
// launch_ball writes neither spin nor curl itself, so they are set here.
void kick_ball(MatchPlayer* player, std::uint16_t direction, std::int32_t power, std::int32_t loft) {
  g_ball.m.spin = power / 4;
  g_ball.m.curl = 0;
  launch_ball(player, direction, power < 0 ? -power : power, loft, 1);
}

void launch_ball(MatchPlayer* p, std::uint16_t direction, std::int32_t speed, std::int32_t loft, int touch_flag) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  const bool is_player = p->id != 0;
  if (is_player && touch_flag) set_ball_state(0);
  event_at_player(p);
  b.m.direction = direction;
  b.m.vertical_speed = static_cast<float>(loft) * kGravityStep;
  // Has to follow the new vertical speed, which it reads together with the ball's height.
  mark_kick_height_flags();
  if (!(situation_is_set_piece() && g_rule_event.restart_byte == 0)) {
    play.out_of_possession[p->team & 1] = 0;
    play.out_of_possession[(p->team & 1) ^ 1] = 1;
  }
  if (is_player && play.touch_ids[0] != p->id) {
    record_ball_touch(p->id);
    play.touch_run = 0;
  }
  play.ball_owner = 0;
  play.ball_controller = 0;
  play.focus_point_x = kNoPoint;
  b.m.speed = speed;
  g_goal_contact.player = 255;
  b.hold_frames = 0;
  b.contact_lock = 0;
  play.camera_ball_cue = 0;
  // A greater y is lower, so a ball with no speed and no loft rests only below this height. A flat
  // kick from above it goes to the flight case, because the ball still has to fall.
  if (speed == 0 && loft == 0 && b.m.y > kBallOnGroundHeight) {
    b.m.flight_state = kBallAtRest;
  } else if (b.m.vertical_speed == 0.0f && b.m.y >= kBallOnGroundHeight) {
    b.m.flight_state = kBallRolling;
    play.landing_point_x = kNoPoint;
  } else {
    b.m.flight_state = kBallInFlight;
    // The prediction has to run first: the landing point is read out of b.sim.
    predict_ball_path(0.0f, 1);
    play.landing_point_x = static_cast<std::int16_t>(static_cast<std::int32_t>(b.sim.x));
    play.landing_point_z = static_cast<std::int16_t>(static_cast<std::int32_t>(b.sim.z));
  }
}

void ball_caught(MatchPlayer* p) {
  event_at_player(p);
  mark_kick_height_flags();
  g_ball_play.ball_controller = p->id;
  g_ball_play.ball_owner = p->id;
  g_ball.m.flight_state = kBallHeld;
  // An event code that is already set is kept; the catch code fills only an empty one.
  if (g_rule_event.current.code == 0) g_rule_event.current.code = kRuleEventCatch;
}

// Call it after the launch, which clears the cue and the focus point. After a rolling launch
// landing_point_x is kNoPoint, and the focus takes that over.
void hold_ball_landing_point() {
  g_ball_play.camera_cue_frames = frames_for_sim_rate(14);
  g_ball_play.camera_ball_cue = 1;
  g_ball_play.focus_point_x = g_ball_play.landing_point_x;
  g_ball_play.focus_point_z = g_ball_play.landing_point_z;
}

// Bits are only added here, never cleared. In loft units the limits are 25, -20, 32 and 30: loft
// 31 gives -5828 and adds bit 4, loft 33 gives -6204 and adds bits 2 and 4.
void mark_kick_height_flags() {
  const float v = g_ball.m.vertical_speed;
  const float y = g_ball.m.y;
  std::uint8_t& flags = g_rule_event.current.vertical_flags;
  if (v > -4700.0f && v < 3760.0f && y > -224.0f) flags |= 1;
  if (v < -6016.0f) flags |= 2;
  if (v < -5640.0f) flags |= 4;
}

void set_event_at_ball() { event_at(kNoPlayer, g_ball.m.x, g_ball.m.y, g_ball.m.z); }
