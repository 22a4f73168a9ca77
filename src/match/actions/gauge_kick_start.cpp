// The start of the gauge kick (see gauge_kick_start.h).
#include "match/actions/gauge_kick_start.h"

#include "match/actions/gauge_kick_fields.h"
#include "match/core/match_player.h"

void show_kick_gauge(MatchPlayer*, std::int32_t) {}

// The aim is the facing at the moment of the call, so it follows him as he turns; player must not
// be null.
std::uint16_t gauge_kick_aim(MatchPlayer* player) { return player->facing; }

// Reports that no motion was started and leaves the player's fields as they were.
bool start_gauge_kick_motion(MatchPlayer*) { return false; }

bool try_gauge_close_kick(MatchPlayer*, int, std::uint16_t, std::uint16_t, std::int32_t, std::int32_t, int) {
  return false;
}

bool try_gauge_turn_kick(MatchPlayer*, int, std::int32_t, std::uint16_t, std::int32_t) { return false; }

bool try_gauge_meeting_kick(MatchPlayer*, int, std::uint16_t, std::uint16_t, std::int32_t, int, std::int32_t,
                            std::uint32_t, float) {
  return false;
}

void try_mark_curled_shot(MatchPlayer*) {}

// The three kind switches answer false whatever the second argument is, and kick_kind keeps its
// value.
bool switch_kick_to_kind_1(MatchPlayer*, int) { return false; }
bool switch_kick_to_kind_2(MatchPlayer*, int) { return false; }
bool switch_kick_to_kind_0(MatchPlayer*, int) { return false; }
bool cancel_kick(MatchPlayer*) { return false; }
bool drop_kick_kind_off_goal(MatchPlayer*) { return false; }
