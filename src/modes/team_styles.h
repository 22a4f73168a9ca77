// The team style words: how a side lines up in the scenes before a match.
// One word per national team (TeamId 0..56); clubs share one word.
//   bits 12..15  style 0..7: the motions and spacing of the team line
//   bits 8..11   sub-style: which weights of the style's motions
//   bits 4..7    row kind: which motion file stages the team rows
//   bits 2..3    the side-1 team's rows are shown (else its ring)
//   bits 0..1    line flag: 1 turns the line and takes the special shot
#pragma once

#include <cstdint>

#include "modes/team_database.h"

using TeamStyleWord = std::uint16_t;

inline constexpr int kStyledTeams = 57;
// The word of every team that has none of its own: style 7, sub-style 6.
inline constexpr TeamStyleWord kClubStyleWord = 0x7600;
// The national team whose word the edited national teams take.
inline constexpr TeamId kEditedStyleTeam = 16;

// The word of a team: a national team's own, the edited national teams
// that of team 16, the club word for any other team.
TeamStyleWord team_style_word(TeamId id);
inline int team_style(TeamStyleWord w) { return w >> 12; }
inline int team_sub_style(TeamStyleWord w) { return (w >> 8) & 15; }
inline int team_row_kind(TeamStyleWord w) { return (w >> 4) & 15; }
inline int team_line_flag(TeamStyleWord w) { return w & 3; }
inline bool team_rows_shown(TeamStyleWord w) { return (w & 0xC) != 0; }
inline bool is_club_style(TeamStyleWord w) { return w == kClubStyleWord; }
