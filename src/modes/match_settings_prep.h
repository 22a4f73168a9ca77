// Match settings preparation: the view and game options copied into the
// match settings, the settings left on "random" chosen by chance, and the
// rivalry level of the two teams.
#pragma once

#include <cstdint>

#include "modes/team_database.h"

// Bit n chooses setting n at random: 0 stadium, 1 time selector, 2 second
// environment selector, 3 weather, 4 officials, 5 and 6 the two environment
// values, 7 the match file pair. Lifetime: the session.
struct RandomSettings {
  std::uint8_t bits = 0;
};
extern RandomSettings g_random_settings;

void apply_view_options_to_match();
void randomise_match_settings();
void set_random_setting_bit(int bit, int value);
void set_rivalry_level(TeamId home, TeamId away);
// The rivalry table's level of two teams in either order (0 when none).
int rivalry_level(TeamId home, TeamId away);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_random_settings();
