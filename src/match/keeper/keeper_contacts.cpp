#include "match/keeper/keeper_contacts.h"

#include <cmath>

#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/mode5_queries.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/motion_player.h"

namespace {
// The handling band: the ball's frame-0 x within this of the centre line.
constexpr float kHandlingBandX = 13529.0f;
// The injury motions, during which nobody handles the ball.
constexpr std::uint16_t kFirstInjuryMotion = 588;
constexpr std::uint16_t kLastInjuryMotion = 594;
}  // namespace

void reset_keeper_contact_state() { g_keeper_contact = KeeperContactState{}; }

int ball_contact_check(MatchPlayer* player, int, std::uint16_t direction, std::int32_t, std::int32_t, int, int) {
  note_neighbour_call("ball_contact_check");
  g_keeper_contact.contact_direction = direction;
  (void)player;
  return 0;
}

void parry_ball(MatchPlayer* player, std::uint16_t direction, std::int32_t loft, std::int32_t speed, std::uint8_t) {
  note_neighbour_call("parry_ball");
  launch_ball(player, direction, speed < 0 ? -speed : speed, loft, 1);
}

bool player_id_valid_in_mode(std::uint8_t id) { return !mode5_active() || (id >= 1 && id <= 22); }

bool opposing_active_valid(const MatchPlayer* player) {
  if (!mode5_active()) return true;
  const std::uint8_t a = active_player_of_side(side_of_id(player->id) ^ 1);
  return a >= 1 && a <= 22;
}

void place_taker(MatchPlayer* player, std::uint16_t facing) {
  note_neighbour_call("place_taker");
  player->x = g_ball.m.x + 64.0f;
  player->z = g_ball.m.z;
  player->facing = facing;
  player->move_angle = facing;
  player->speed = 0;
}

int ability_grade(const MatchPlayer*) {
  note_neighbour_call("ability_grade");
  return 0;
}

bool keeper_may_handle_ball(const MatchPlayer* player) {
  if (foul_under_watch()) return false;
  const std::uint8_t situation = get_game_state(1);
  if (situation == kSituationOpenPlay) {
    if (std::fabs(g_ball.prediction.x[0]) > kHandlingBandX) return false;
    const MotionPlayer* mp = motion_player_of(*player);
    const std::uint16_t m = mp ? mp->motion_id : 0;
    return m < kFirstInjuryMotion || m > kLastInjuryMotion;
  }
  if (situation == kSituationGoal) return player->id == g_match_flow.restart_taker;
  return false;
}
