/*
 * Keeps the match clock and decides when a period may end. start_period loads the real length of a
 * period and the factor that stretches it to match time, compute_added_time and cap_added_time
 * shape the stoppage time, and the reading functions turn frames left into minutes.
 * check_period_end asks time_up_decision whether to stop, and on a yes starts the period-end
 * situation. They share g_match_clock; its overrun counters are cleared by
 * clear_period_clock_flags and not by start_period, so left uncleared they would cut the next
 * period's overrun short.
 */
#include "match/core/match_clock.h"

#include <cmath>
#include <cstdlib>

#include "match/ai/tactics/match_officials.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/ball.h"
#include "match/core/goal_net.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/setpieces/situation_handlers.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/team_data.h"


namespace {
constexpr std::int32_t kMaxAddedMinutes = 9;
// One third into a half, and the attacking zone of the period-end rules.
constexpr float kThirdLine = 4488.3335f;
constexpr float kAttackZoneX = 7241.0f;
constexpr float kAttackZoneZ = 6160.0f;

std::int32_t clock_fps() { return g_sim_rate.clock_fps; }
std::int32_t length_factor() { return g_match_settings.match_length + 1; }

// Real frames in a period: at match_length 0 a half lasts 150 seconds and an extra-time period 50;
// at match_length 4 both are five times as long.
std::int32_t real_period_frames(std::uint8_t p) { return length_factor() * clock_fps() * (p < 2 ? 150 : 50); }
// Gives 0, 45, 90 and 105 for periods 0 to 3.
std::int32_t period_start_minute(std::uint8_t p) { return p < 2 ? p * 45 : (p + 4) * 15; }

int side_of_toucher(std::uint8_t id) { return player_by_id(id).side; }
int sign_of_side(int side) { return side == 0 ? 1 : -1; }

bool bounce_state(std::uint16_t s) { return s == 10 || s == 11 || s == 14 || s == 15; }

// Lets play run on for a better moment to stop, and gives up after 60 seconds of frames.
// keep_playing sets the count back to zero, so only an unbroken wait adds up.
bool wait_for_moment() {
  MatchClock& c = g_match_clock;
  c.wait_frames = static_cast<std::int16_t>(c.wait_frames + 1);
  return c.wait_frames > clock_fps() * 60;
}

bool keep_playing() {
  g_match_clock.wait_frames = 0;
  return false;
}
}  // namespace

void reset_match_clock() { g_match_clock = MatchClock{}; }

void start_period(std::uint8_t p) {
  MatchClock& c = g_match_clock;
  c.start_minute = period_start_minute(p);
  // 45 match minutes are 2700 seconds, 18 times the shortest half of 150; 15 minutes over 50
  // seconds give the same 18. At a length factor of 5 the clock runs 3.6 times real time.
  c.clock_factor = 18.0f / static_cast<float>(length_factor());
  c.period_frames = c.frames_left = real_period_frames(p);
  // Every period opens with two real seconds of added time.
  c.added_time = static_cast<std::int16_t>(clock_fps() * 2);
}

void clear_period_clock_flags() {
  MatchClock& c = g_match_clock;
  c.time_elapsed = 0;
  c.added_time_fixed = 0;
  c.added_time_running = 0;
  c.frames_over = c.buildup_frames = c.wait_frames = 0;
}

// Elapsed match time in frames, not seconds: clock_fps * 60 of them make one match minute.
std::uint32_t match_clock_elapsed() {
  const MatchClock& c = g_match_clock;
  return static_cast<std::uint32_t>(c.clock_factor * static_cast<float>(c.period_frames - c.frames_left));
}

std::int32_t match_minute() {
  const MatchClock& c = g_match_clock;
  // Once time is up, the minute stays at the nominal end of the period, so added time does not
  // push it past 45 or 90.
  if (!c.time_elapsed && c.frames_left != 0)
    return static_cast<std::int32_t>(match_clock_elapsed() / static_cast<std::uint32_t>(clock_fps() * 60)) +
           c.start_minute;
  switch (g_match_frame.period) {
    case 0: return 45;
    case 1: return 90;
    case 2: return 105;
    case 3: return 120;
    default: return g_match_settings.extra_time ? 120 : 90;
  }
}

std::uint8_t clock_reading(std::int32_t& minute, std::int32_t& second) {
  const std::uint32_t per_minute = static_cast<std::uint32_t>(clock_fps() * 60);
  const std::uint32_t c = match_clock_elapsed() + 1;
  minute = static_cast<std::int32_t>(c / per_minute);
  second = static_cast<std::int32_t>((c % per_minute) / static_cast<std::uint32_t>(clock_fps()));
  const std::uint8_t period = g_match_frame.period;
  // The minute here counts from the start of the period. At the end of a half the sum reaches
  // 45:00 and is shown as 44:59, while an extra-time period shows 15:00.
  if (g_match_clock.frames_left == 0) {
    if (period == 2 || period == 3) {
      second = 0;
    } else if (period < 2) {
      minute -= 1;
      second = 59;
    }
  }
  return period;
}

std::int32_t frames_per_minute(std::uint8_t p) {
  if (p > 3) return 15;
  // Multiplies before dividing to keep the fraction: at 60 frames a second and length factor 1
  // this is 9000 / 45 = 200 in a half and 3000 / 15 = 200 in extra time.
  return clock_fps() * length_factor() * (p < 2 ? 150 : 50) / (p < 2 ? 45 : 15);
}

std::int32_t period_end_frame(std::uint8_t p, std::int32_t f) {
  const std::int32_t start = static_cast<std::uint8_t>(period_start_minute(p));
  // Counts from the start of the match: with 200 frames a minute, period 1 gives 45 * 200 + 9000 -
  // f = 18000 - f.
  return start * frames_per_minute(p) + real_period_frames(p) - f;
}

// Rewrites added_time from its own value, first for home advantage and then for the referee's
// spread, so a second call in the same period would stack both changes.
void compute_added_time() {
  MatchClock& c = g_match_clock;
  const std::uint8_t* traits = match_official_traits(0);
  const std::uint8_t home_bias_spread = traits[kTraitHomeBiasSpread];
  const std::uint8_t added_time_spread = traits[kTraitAddedTimeSpread];
  const std::int32_t bias = g_match_settings.referee_bias;
  if (g_match_settings.home_advantage) {
    const std::int32_t r = match_random_below(100 - home_bias_spread);
    const int f = bias <= 0 ? 1 : 0;
    const std::int32_t d = goal_lead(f);
    // With bias 25, r = 50 and 600 frames, this is about 0.258 * 0.5 * 600 = 77. Team f gets 677
    // frames when it is level or behind and 523 when it leads.
    const std::int32_t amount = static_cast<std::int32_t>(((bias + 50) * 0.01010101 - 0.5) * r * 0.01 * c.added_time);
    std::int32_t t = c.added_time;
    t = d <= 0 ? t + amount : t - amount;
    if (t <= 0) t = 1;
    c.added_time = static_cast<std::int16_t>(t);
  }
  const std::int32_t r2 = match_random_below(added_time_spread);
  const std::int32_t s = match_random_below(2);
  // Stretches or shrinks the time with equal weight on either: a draw of 33 makes 600 frames about
  // 800 or about 400.
  const double scale = s == 0 ? 1.0 + r2 / 99.0 : 1.0 - r2 / 99.0;
  c.added_time = static_cast<std::int16_t>(static_cast<std::int32_t>(scale * c.added_time));
}

void cap_added_time() {
  MatchClock& c = g_match_clock;
  // Nine match minutes in real frames: 1800 when a match minute is 200 frames.
  const std::int32_t limit = kMaxAddedMinutes * frames_per_minute(g_match_frame.period);
  if (c.added_time > limit) c.added_time = static_cast<std::int16_t>(limit);
}

// Meant to run once a frame, since it advances its own counters. The rules are tried in order and
// the first that applies answers: true ends the period, false plays on.
bool time_up_decision() {
  MatchClock& c = g_match_clock;
  const MatchBall& ball = g_ball;
  const BallPlayState& play = g_ball_play;
  const int k = check_out_of_play();
  const MatchStateRecord& rec = g_match_players.state;
  // A pending advantage or offside call holds the period open even when both the clock and the
  // added time have run out.
  const bool expired = c.frames_left == 0 && rec.foul.called.advantage_timer == kNoRefereeTimer &&
                       rec.offside.whistle_timer == kNoRefereeTimer && c.added_time == 0;
  if ((k >= 5 && k <= 8) || !expired) return keep_playing();

  const std::int32_t bias = g_match_settings.referee_bias;
  const bool home = g_match_settings.home_advantage != 0;
  const int f = bias <= 0 ? 1 : 0;
  const std::int32_t l = std::abs(bias);
  const std::int32_t d = goal_lead(f);
  const std::uint8_t period = g_match_frame.period;
  // f is a team number, while positions go by side, so the parity turns it into the side the team
  // has this period. G * x is then positive in the half that team attacks.
  const int f_side = f ^ g_match_frame.period_parity;
  const int G = sign_of_side(f_side);
  // The flags say who is out of possession, so a 0 marks the team that has the ball; two equal
  // flags mean that neither has it.
  const bool one_in_possession = play.out_of_possession[0] != play.out_of_possession[1];
  const bool f_in_possession = one_in_possession && play.out_of_possession[f] == 0;
  const bool late = period >= 1 && period <= 3;
  const bool leading_attack = late && l >= 26 && f_in_possession && d >= 1;
  const bool trailing_attack = late && l >= 26 && f_in_possession && d <= 0;
  const bool trailing = late && l > 25 && d < 1;
  const float x = ball.m.x, z = ball.m.z;
  const std::uint8_t last = play.touch_ids[0];
  const int last_side = side_of_toucher(last);

  // 1. The latest end.
  c.frames_over = static_cast<std::int16_t>(c.frames_over + 1);
  if (c.frames_over > clock_fps() * 120) return true;
  // 2. A build-up that never reaches the attacking third.
  const float s = static_cast<float>(sign_of_side(last_side));
  // Counts frames in which the ball has not reached the far third for the side that touched it
  // last. Passing the line only pauses the count; it returns to zero when the last two touchers
  // are from different sides.
  if (s * kThirdLine > s * x) c.buildup_frames = static_cast<std::int16_t>(c.buildup_frames + 1);
  if (last_side != side_of_toucher(play.touch_ids[1])) c.buildup_frames = 0;
  if (c.buildup_frames > clock_fps() * 30) return true;
  // 3. The side out of possession is in danger.
  if (k == 0 && one_in_possession && (!home || (l > 20 && f_in_possession))) {
    // The flags are kept per side but indexed here by the team number, so
    // in periods 1 and 3 this reads the other side's flag. Kept as it is.
    const int out_team = play.out_of_possession[0] ? 0 : 1;
    if (goal_danger_flag(out_team)) return wait_for_moment();
  }
  // 4. A loose ball in a penalty area.
  if (k == 0 && play.ball_controller == 0 && play.ball_owner == 0 && std::fabs(x) >= kBoxLineX && std::fabs(z) <= kBoxHalfWidth)
    return wait_for_moment();
  // 5. Goal kicks end the period; a leading favoured team ends it in its half.
  if (!home || !leading_attack || !one_in_possession || k != 0) {
    if (k == 3 || k == 4) return true;
  } else if (G * static_cast<std::int32_t>(x) < 0) {
    return true;
  }
  // 6. A trailing favoured team attacking gets its chance.
  if (home && trailing_attack) {
    if (k == 0) {
      // Inside the attacking zone the wait starts afresh each frame, so only the 120-second limit
      // above can stop the attack there.
      if (std::fabs(x) >= kAttackZoneX && std::fabs(z) <= kAttackZoneZ && G * x > 0.0f) return keep_playing();
      return wait_for_moment();
    }
  } else if (k == 0) {
    // 7. Open play.
    const float J = last_side == 1 ? -1.0f : 1.0f;
    const float px = ball.prev_x;
    // Compares with the previous frame, so it fires just as the ball crosses out of or back into
    // the last toucher's own third.
    if ((J * px < -4488.0f && J * x >= -4488.0f) || (J * px >= -4487.0f && J * x < -4487.0f)) return true;
    const std::uint8_t controller = play.ball_controller;
    const bool has_controller = controller >= 1 && controller <= 22;
    const std::uint16_t previous_state = ball.state_history[0];
    const std::int32_t since_touch = play.touch_frames[0];
    // The ball has changed sides in midfield. That ends the period if it came out of one of the
    // bounce states or the last touch is more than 30 frames old.
    if (std::fabs(x) <= 4487.0f && last_side != side_of_toucher(play.touch_ids[1])) {
      if (has_controller) {
        if (bounce_state(previous_state) || since_touch > 30) return true;
      } else if (!bounce_state(ball.state)) {
        if (bounce_state(previous_state) || since_touch > 30) return true;
      }
    }
    if (!has_controller && ball.m.speed < 1024 && g_goal_contact.kind != 0) return true;
    if (ball.state == 12) return true;
    if (play.keeper_ball_flag) return keep_playing();
    if (has_controller) {
      const MatchPlayer& p = player_by_id(controller);
      const bool moved = ball.m.x != ball.prev_x || ball.m.z != ball.prev_z;
      // A controller on the move in his attacking half may carry on, but only for six seconds
      // after the last touch; after that the ordinary wait applies.
      if (p.speed > 0 && sign_of_side(p.side) * x >= 0.0f && moved && since_touch <= clock_fps() * 6 &&
          play.touch_ids[0] != play.touch_ids[2])
        return keep_playing();
    } else {
      const bool flying = ball.state >= 1 && ball.state <= 3;
      if ((flying && play.touch_ids[0] != play.touch_ids[2]) || (!flying && ball.m.y < -512.0f))
        return keep_playing();
    }
    return wait_for_moment();
  }
  // 8. Throw-ins.
  if (k == 1 || k == 2) {
    const int taking_side = side_of_toucher(g_match_flow.out_toucher) ^ 1;
    // Distance of the throw along the throwing side's attack, negative in its own half. Short of
    // 7241 the period ends, unless home advantage is on and the favoured team trails.
    const float ahead = static_cast<float>(sign_of_side(taking_side)) * g_match_flow.restart_x;
    if (ahead < kAttackZoneX) {
      if (!(home && trailing)) return true;
    } else {
      const MatchPlayer& toucher = player_by_id(g_match_flow.out_toucher);
      if (home && !trailing && toucher.team == f) return true;
    }
  }
  return keep_playing();
}

int check_period_end() {
  // Drills have their own time check, so the overrun counters of time_up_decision do not run in
  // that mode.
  if (g_match_settings.play_mode == kPlayModeDrills) {
    if (!drill_time_check()) return 0;
  } else if (!time_up_decision()) {
    return 0;
  }
  match_output().close_highlight_scenes();
  spare_excess_injuries(match_decided() ? 1 : 0, 1);
  set_game_state(1, kSituationPeriodEnd);
  return 1;
}

void refresh_match_minute_display() { note_neighbour_call("refresh_match_minute_display"); }
void second_half_hook() { note_neighbour_call("second_half_hook"); }
