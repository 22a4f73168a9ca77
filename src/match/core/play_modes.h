// The play modes of MatchSettings::play_mode: the one home of their numbers.
#pragma once

#include <cstdint>

// A single match chosen from the menus, outside any competition.
inline constexpr std::uint32_t kPlayModeSingleMatch = 0;
// A cup match and a league match.
inline constexpr std::uint32_t kPlayModeCup = 1;
inline constexpr std::uint32_t kPlayModeLeague = 2;
// A league or cup match of the career.
inline constexpr std::uint32_t kPlayModeCareer = 4;
// The training drills; MatchSettings' drill block says which.
inline constexpr std::uint32_t kPlayModeDrills = 5;
// A penalty shoot-out on its own, without the match before it.
inline constexpr std::uint32_t kPlayModeShootout = 7;
// A special match mode whose fouls all count one point, as in the drills.
inline constexpr std::uint32_t kPlayModeSpecial = 8;
// The run that plays a recorded match back.
inline constexpr std::uint32_t kPlayModeReplayRun = 10;
// The mode whose teams are edited teams: their base teams stand for them
// where a team's own data is looked up.
inline constexpr std::uint32_t kPlayModeTeamEdit = 14;
