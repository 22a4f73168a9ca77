/*
 * Fits a kick motion to the ball's predicted path and starts it. Each search walks a short list of
 * timings, turns the motion frames still to play into prediction frames through the player's
 * motion rate, picks a motion and an aim, and lets try_meet_ball_at_frame decide. The search
 * itself changes the player only after a yes, so a timing that is refused simply leads to the next
 * one. Searches b and c share start_turned_kick for the start, while a sets the motion up itself.
 * The first timing accepted wins, so the order of the tries matters.
 */
#include "match/actions/kick/kick_frame_searches.h"

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/abilities.h"
#include "match/core/match_random.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {

// The timings of searches a and b: start frames 12, 10, ..., 0 with the
// key frame 4, 6, ..., 16 motion frames ahead.
constexpr int kTimings = 7;
// The start frame and the frames ahead add up to 16 in each try, so the ball is always met on
// motion frame 16: i = 0 gives 12 and 4, i = 6 gives 0 and 16. Later tries play more of the motion
// and meet the ball later.
int start_frame_of(int i) { return 12 - 2 * i; }
int key_ahead_of(int i) { return 4 + 2 * i; }

std::uint16_t plus(std::uint16_t a, std::int32_t v) { return static_cast<std::uint16_t>(a + v); }
// +v for mirror clear, -v for mirror set.
std::int32_t by_mirror(int mirror, std::int32_t v) { return mirror ? -v : v; }

std::uint32_t stronger_foot_bit(const MatchPlayer* p) { return squad_ability_bits(squad_player_of(*p), 0, 0, 1); }
std::uint32_t weak_foot_grade(const MatchPlayer* p) { return squad_ability_bits(squad_player_of(*p), 7, 16, 3); }

// The start of searches b and c: the facing takes the angle, the turn to
// the aim is spread over the frames up to the key frame.
void start_turned_kick(MatchPlayer* p, std::uint16_t m, int mirror, int start, int frames, std::uint16_t angle,
                       std::uint16_t aim) {
  p->facing = angle;
  start_meeting_candidate(p, m, mirror, start, frames, aim, 4, true);
}

}  // namespace

int search_kick_frames_a(MatchPlayer* p, std::uint16_t angle, int mirror, std::int32_t reach) {
  const float rate = player_motion_rate(p);
  for (int i = 0; i < kTimings; ++i) {
    const int start = start_frame_of(i);
    const int frames = frames_to_cover(static_cast<float>(key_ahead_of(i)), rate);
    std::uint16_t m = 15;
    if (!try_meet_ball_at_frame(p, 15, mirror, start, frames, angle, reach, rate, 0)) {
      // 713 is tried only below this pace and with a speed cap 1024 lower than that of 15;
      // otherwise the loop goes on to the next timing.
      if (p->speed >= pace_limit(p, 5376) ||
          !try_meet_ball_at_frame(p, 713, mirror, start, frames, angle, reach - 1024, rate, 0))
        continue;
      m = 713;
    }
    MotionPlayer* mp = motion_player_of(*p);
    if (!mp) return 0;
    // Tested before set_motion, because it asks about the motion the player is leaving, not the
    // kick he starts.
    if (is(mp->motion_id, {46, 73, 96})) p->facing = angle;
    set_motion(mp, m, static_cast<std::uint8_t>(start));
    mp->mirror = static_cast<std::uint8_t>(mirror);
    mp->rate = frames_to_key_frame(p, frames);
    aim_motion_at_ball_point(p, angle, 0, frames, 0);
    reblend(p, 6);
    p->wanted_angle = angle;
    return 1;
  }
  return 0;
}

int search_kick_frames_b(MatchPlayer* p, std::uint16_t angle, std::uint16_t from, int mirror, std::int32_t reach) {
  const float rate = player_motion_rate(p);
  const auto g = static_cast<std::int32_t>(gap(from, angle));
  const int left = static_cast<std::uint16_t>(angle - from) < 32769 ? 1 : 0;
  // Small turns are kicked with the stronger foot.
  const bool straight = !(g > 8 && mirror != left) && g <= 17;
  // The loop below tests this new mirror, not the caller's. With g from 9 to 12 a stronger foot on
  // the far side of the turn therefore still leads to 580 or 581.
  if (straight && g <= 12) mirror = static_cast<int>(stronger_foot_bit(p));
  for (int i = 0; i < kTimings; ++i) {
    const int start = start_frame_of(i);
    const int frames = frames_to_cover(static_cast<float>(key_ahead_of(i)), rate);
    std::uint16_t m = 0;
    std::uint16_t aim = angle;
    if (g > 8 && mirror != left) {
      // Against the mirror side: turned back by the motion's own turn.
      aim = plus(angle, -by_mirror(mirror, g * motion_turn_rate(580, 45) / 32));
      m = 580;
      // Only the first motion is probed for reach. The fallback gets its own aim offset, here a
      // fixed 2048 instead of one that grows with g, and is judged by try_meet_ball_at_frame
      // alone.
      if (!motion_reaches_ball_point(p, 580, start, aim, mirror, frames, rate)) {
        m = 581;
        aim = plus(angle, -by_mirror(mirror, 2048));
      }
    } else if (g > 17) {
      aim = plus(angle, by_mirror(mirror, g * motion_turn_rate(202, 90) / 32));
      m = 202;
      if (!motion_reaches_ball_point(p, 202, start, aim, mirror, frames, rate)) {
        m = 582;
        aim = plus(angle, by_mirror(mirror, g * motion_turn_rate(582, 45) / 32));
      }
    } else {
      m = motion_reaches_ball_point(p, 201, start, angle, mirror, frames, rate) ? 201 : 581;
    }
    if (!try_meet_ball_at_frame(p, m, mirror, start, frames, aim, reach, rate, 0)) continue;
    start_turned_kick(p, m, mirror, start, frames, angle, aim);
    return 1;
  }
  return 0;
}

int search_kick_frames_c(MatchPlayer* p, std::uint16_t angle, std::uint16_t first_pick, std::uint32_t turn,
                         int mirror, std::int32_t reach, std::uint32_t second_pick) {
  const float rate = player_motion_rate(p);
  const std::uint32_t grade = weak_foot_grade(p);
  const bool guarded = turn <= 0x3000 && (p->action_state != 9 ||
                                          (rescale_percent(ability(p, 108, 0), 40) > 84 && grade <= 2));
  const bool weak_side = guarded && mirror != static_cast<int>(stronger_foot_bit(p)) && grade < 5;
  const bool running_cross = p->action_state == 4 && p->gauge_kick_kind == 1 &&
                             squad_ability_bits(squad_player_of(*p), 8, 19, 1) != 0 &&
                             motion_player_of(*p) && motion_player_of(*p)->mirror == mirror &&
                             gap(angle, p->attack_angle) > 47 && gap(angle, p->attack_angle) <= 80;
  for (int n = 6; n >= 0; --n) {
    const int frames = frames_to_cover(static_cast<float>(16 - n), rate);
    if (weak_side) {
      // The hand-over is offered once, on the first pass. If it fails, a ball owner with grade 2
      // or less skips every timing and the search returns 0, while the others go on to the turning
      // kicks.
      if (n == 6 && pick_meet_motion_by_ability(p, angle, first_pick, reach, second_pick) == 1) return 2;
      if (g_ball_play.ball_owner == p->id && grade <= 2) continue;
    }
    std::uint16_t m = 0;
    std::uint16_t aim = angle;
    if (running_cross) {
      m = 218;
      aim = static_cast<std::uint16_t>(turn_angle_toward(p->move_angle, angle, 6144));
    } else {
      m = turn < 10240 ? 13 : 551;
      aim = plus(angle, by_mirror(mirror, motion_angle_rate(m, 16, m == 13 ? 60 : 90)));
      if (!motion_reaches_ball_point(p, m, n, aim, mirror, frames, rate)) {
        m = 14;
        // The fallback 14 aims past the angle by about 0.53 of the turn: a turn of 8192 gives 8192
        // * 8736 >> 14 = 4368, added with the mirror clear and subtracted with it set.
        aim = plus(angle, by_mirror(mirror, static_cast<std::int32_t>((turn * 8736u) >> 14)));
      }
    }
    if (!try_meet_ball_at_frame(p, m, mirror, n, frames, aim, reach, rate, 0)) continue;
    start_turned_kick(p, m, mirror, n, frames, angle, aim);
    return 1;
  }
  return 0;
}
