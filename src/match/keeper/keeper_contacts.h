// Goalkeeping and set-piece services the ball-contact code of the match
// core calls: the contact-motion test, the rebound launch, the drill id
// tests and the taker placement. Least behaviour so far: no contact motion
// is known, so ball_contact_check never finds one; parry_ball launches the
// ball as asked.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The contact direction word the latest ball_contact_check left. Lifetime:
// per match; reset by reset_keeper_contact_state.
struct KeeperContactState {
  std::uint16_t contact_direction = 0;
  bool operator==(const KeeperContactState&) const = default;
};
extern KeeperContactState& g_keeper_contact;  // in g_match_state
void reset_keeper_contact_state();

// Nonzero when the player can reach the ball with a contact motion of that
// kind within 640; then the motion is played and the ball launched.
int ball_contact_check(MatchPlayer* player, int kind, std::uint16_t direction, std::int32_t speed,
                       std::int32_t loft, int a, int b);
// The rebound launch of the ball off a player by contact part.
void parry_ball(MatchPlayer* player, std::uint16_t direction, std::int32_t loft, std::int32_t speed,
                std::uint8_t part);
bool player_id_valid_in_mode(std::uint8_t id);
// The grade -1..5 of a keeper's 7-bit ability. Least behaviour: 0.
int ability_grade(const MatchPlayer* player);
bool opposing_active_valid(const MatchPlayer* player);
// Whether the ball is live for handling: never while an advantage runs; in
// play while the ball stands within the goal lines' handling band and the
// player is not in his injury motions; at a goal for the restart focus
// player only.
bool keeper_may_handle_ball(const MatchPlayer* player);
