// The corner: situation 4 and the taker's action state 47.
//
// situation_4_update (level 2; every frame the possession flags are put
// back from the copy the set-up took):
//   0       set-up: RestartKind 2, prepare_restart, the taker, the places,
//           the whistle
//   1       the pause after the whistle; the cut-scene (situation 26) when
//           the last player on the ball plays its lead motion
//   2       the fade to black
//   3, 4    the shortage hook and test
//   5..8    a player leaving, a player returning, substitutions (2: the
//           model reload, 11), a new injury
//   9       taker preparation
//   10      the walk fast-forwarded while black until the taker stands at
//           the flag, the spot is clear and 3 seconds have been simulated;
//           then, now and then, the pre-corner scene (situation 26)
//   11, 12  the model reload, then the places again
//   13      take set-up: the ball at the flag, the taker behind it
//   14      the live step until the kick
//
// corner_state (47): 1 waits at the flag while the aim is steered (a person
// by the stick, within 3328 of the prepared aim); a computer taker decides
// after 1.5 seconds: a ball into the box five times in six (always when
// no short-pass receiver is found), else a short pass. The kick itself is
// the set-piece kick state's (48). 0 stops a figure left in the state.
#pragma once

#include <cstdint>

struct MatchPlayer;

void situation_4_update();
void corner_state(MatchPlayer* player);
// 1 when a player other than the taker stands in the spot's quarter beyond
// a line, or within 1280 of the spot.
int corner_spot_crowded();
// The team sheet's taker kind of a corner on the side of spot_z: 1 when
// the flag is on the attacking side's right, else 0.
int corner_taker_kind(int side, float spot_z);
// The side's outfield player whose squad slot the sheet names for that
// corner, when he is on the pitch; kNoPlayer otherwise.
std::uint8_t designated_corner_taker(int side, float spot_z);
// Every enabled player's corner place as his place target.
void place_players_for_corner();
// The pre-corner scene, rolled once everyone stands ready: when chosen,
// everyone is lined up at his corner place and the scene (situation 26)
// starts; it hands back to the take set-up.
bool corner_scene_choice(MatchPlayer* taker);
// Everyone at his corner place, standing (the second focus player in the
// corner state), for the scene.
void line_up_for_corner_scene();
// The man at the near post (when the corner has one) stands at the post:
// his motion of kind 68 faces straight toward the corner spot's line, its
// contact point on the near-post point (13441, 939 signed by the spot), and
// he guards the post from there (state 26, walking in).
void place_near_post_player();
