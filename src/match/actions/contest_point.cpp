/*
 * Builds the power of a run-on touch by adding ball and luck terms to the larger of the player's
 * speed and his pace cap.
 */
#include "match/actions/contest_point.h"

#include <cmath>

#include "match/actions/action_local.h"
#include "match/core/abilities.h"

using namespace action_local;

std::int32_t run_on_touch_power(const MatchPlayer* p) {
  std::int32_t v = p->speed > pace_limit(p, 4352) ? p->speed : pace_limit(p, 4352);
  const std::int32_t bs = g_ball.m.speed;
  const std::int32_t free_frames = static_cast<std::int32_t>(ball_free_frames());
  // The bonus fades with the time since the last touch: 12 scaled frames give (48 - 12) * 128 =
  // 4608.
  if (g_ball_play.ball_controller == 0 && free_frames <= fr(48)) v += (48 - scale_by_sim_rate(free_frames)) * 128;
  v += bs / 64 - 512;
  const auto touch = static_cast<std::int32_t>(rescale_percent(ability(p, 108, 0), 40));
  const auto g = static_cast<std::int32_t>(gap(g_ball.m.direction, p->facing));
  if (bs > p->speed && g <= 40) {
    if (g <= 16) {
      // A passed roll gives the softer touch: gap 8 and ball speed 8192 add 512, a failed roll
      // 1024.
      v += match_random_chance(touch - 50) ? (24 - g) * bs / 256 : (40 - g) * bs / 256;
    } else if (!match_random_chance(touch - 50)) {
      v += (40 - g) * bs / 256;
    }
  }
  if (newest_toucher() != p->id && !match_random_chance(touch)) {
    const auto e = static_cast<std::int32_t>(std::fabs(g_ball.m.vertical_speed));
    v += e / 16 + match_random_below(e / 8);
  }
  return v;
}
