// The cast of a restart: who of the taking side goes into the box and on
// which slot, who stays back and who covers, who gives the short option at a
// corner, which defenders guard the posts, and which defender marks which
// attacker. The place rules (restart_places.cpp) read what these write.
//
// assign_set_piece_roles hands the taking side's outfield players their
// set-piece assignment (set_piece_fields.h):
//   1. the slot order, a permutation of 0..6 (shuffled at corners);
//   2. nothing at a free kick or throw-in less than a tenth of the half into
//      the opponents' half;
//   3. up to three picked men (A the role-5 man, B the best back, C the best
//      midfielder, kept by the side's attack level) take box slots in slot
//      order, then players of role above 9 from the last id down, until the
//      forward count (2 at attack level 0, else 3) or seven slots;
//   4. the others stay back (3 places at level 0 or 1, else 2; backs
//      first) and the rest cover (free kick: as many as stay back; corner:
//      all at level 2 and up). A throw-in only counts.
//
// assign_restart_markers gives each of up to five dangerous attackers of the
// side in possession the defender with the lowest cost as his marker (the
// defender's marking target); place_restart_markers runs the marking
// analysis first and puts every marker at his marking place.
//
// restart_marking_setups is the periodic part the stoppage and the live step
// of the set pieces run: the markers once a second, the roles every four
// seconds at free kicks and throw-ins and every eight (shuffled) at corners.
#pragma once

#include <cstdint>

struct MatchPlayer;

enum SetPieceRoleKind : int { kRolesFreeKick = 0, kRolesCorner = 1, kRolesThrowIn = 2 };

void assign_set_piece_roles(int shuffle, int kind);
// The short-corner player as the restart's second focus player (kNoPlayer
// when no listed role is on the pitch, and in a drill with the extra flag).
void choose_short_corner_player();
void place_corner_post_defenders();
// The corner's two post defenders as place_corner_post_defenders picks them:
// the wide man on the corner's flank and the man at the near post (0 when
// none).
void corner_post_defenders(std::uint8_t& wide, std::uint8_t& post);
void assign_restart_markers(int flag);
void place_restart_markers();
void restart_marking_setups();
