// The first-touch starters that the first-touch choice asks in turn for an
// arriving ball. Each runs its tests in a fixed order, asks
// motion_meets_ball whether the motion it settled on reaches the ball and on
// success starts it, setting the player's action state and sub-state; a
// failed test returns at once without starting anything.
//
//   start_turning_touch          turn the ball with the first touch toward a
//                                wanted direction (action state 2)
//   start_deflecting_touch       knock a fast oncoming ball aside (797/798)
//   start_turned_run_touch       a player running with his facing turned away
//                                from his run (851-862)
//   start_about_turn_touch       turn about and follow the ball (463/464)
//   start_run_on_first_touch     take the ball on along the run (823-834)
//   start_cushioned_first_touch  cushion a ball that comes against the
//                                facing (836-838, 842-844, 881, 876)
//   pick_first_touch_motion      only chooses: the motion, mirror and
//                                direction of the 877 family's touch
#pragma once

#include <cstdint>

struct MatchPlayer;

// Whether the carrying state 2, which the turning and about-turn touches
// hand the player over to, has its handler. Until it has, the first-touch
// choice does not offer those touches: a player put into a state without a
// handler would stand on the ball for good.
bool carried_first_touches_open();
// a: the wanted direction of play; b: gap(a, ball direction + 0x8000).
bool start_turning_touch(MatchPlayer* player, std::uint16_t a, std::uint32_t b);
// Once per player update (memo bit 0x80); 798 for a ball point 208 to 272
// away, 797 farther (or when the run to a late ball is too fast for 798).
bool start_deflecting_touch(MatchPlayer* player);
bool start_turned_run_touch(MatchPlayer* player, std::uint16_t family, std::uint16_t t, std::uint16_t t2, int fb,
                            int f, std::int32_t speed0, int k, int same);
// 0: not applicable, 1: started, 2: its meeting test failed.
int start_about_turn_touch(MatchPlayer* player, std::uint16_t w, int k, int f, float rate);
bool start_run_on_first_touch(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::uint16_t c, int f,
                              std::int32_t speed0, int k, int same);
// F: the family; f: the ball frame; t: the wanted direction; c: the
// reference direction; d: the direction to the ball point; w: the pad
// direction; e: the speed saved at the start of the choice.
bool start_cushioned_first_touch(MatchPlayer* player, std::uint16_t family, int f, std::uint16_t t, std::uint16_t c,
                                 std::uint16_t d, std::uint16_t w, std::int32_t e, int k, int mode);

struct FirstTouchPick {
  std::uint16_t motion = 0;  // 0: none
  int mirror = 0;
  std::uint16_t direction = 0;
};
// a: the proposed direction; t: the wanted direction; w: the pad direction;
// p: the direction to the ball point at f; b: the reference direction; q:
// the squared distance to the opposing active player. Also leaves the
// direction in meet_direction when it picks a motion.
FirstTouchPick pick_first_touch_motion(MatchPlayer* player, std::uint16_t a, std::uint16_t t, std::uint16_t w,
                                       std::uint16_t p, std::uint16_t b, int f, std::uint32_t q, bool turned_run);
