/*
 * Passes the caller's direction through untouched, without reading the player.
 */
#include "match/actions/kick/kick_direction.h"

std::uint16_t clear_aim_direction(MatchPlayer*, std::uint16_t direction) { return direction; }
