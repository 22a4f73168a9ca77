// The goal celebration: action state 51 while the goal situation runs.
//
// Every frame of a player in state 51 runs, in this order:
//   1. the follow geometry: his pitch-zone code, distance to the focus
//      player (the scorer) and the angle between his bearing to the focus
//      player and the focus player's own way to his target;
//   2. the focus player's scene timer;
//   3. the pre-step of his sub-state (table kPreStep: 0 enter, 1 look
//      ahead, 2 chase, 11 home near the focus player, 12 home);
//   4. the frames he needs to his target at celebration pace;
//   5. the step handler of his sub-state (1..211; table in celebration.cpp);
//   6. the tail: his locomotion heading follows his move angle, and unless
//      his reaction is 22 or 23 he is kept off the goal frame.
//
// The paths through the sub-states:
//   scorer         88..100  run to the spot, the solo act, then home (131)
//   team-mates     7..10 chase (gait 4, 3, 2, 1), 12 greeting choice, 13
//                  the greeting, joining the group in order of distance;
//                  11 a team-mate running into the box; 104, 105 slow
//                  team-mates; 129, 130 after leaving the group
//   conceding side the reaction code chosen on entry, played by 108..128
//   everybody      131 choose the gait home, 132 walk home; arriving ends
//                  state 51 (action state 0)
// A sub-state with no handler only runs its pre-step and the tail until
// the situation moves on.
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

struct MatchPlayer;

// The state-51 entry of the scene behaviour handlers.
void player_state_51_update(MatchPlayer* player);
// Resets the player's celebration fields and chooses his first sub-state.
void enter_celebration(PlayerTableEntry entry);
void choose_first_celebration_substate(PlayerTableEntry entry);
// The focus player's scene timer (the scene bank word, once the bank is
// in), down by one a frame and never below 0; and its start from a motion.
void tick_scene_timer();
void start_scene_timer(std::uint16_t motion);

// The goal counts against the focus player's own side.
bool own_goal_scored();
// The figure the celebration centres on; nullptr while none is set.
MatchPlayer* celebration_focus();
// Pitch-zone code: bits 0x01 |x| > 12057, 0x02 > 10649, 0x04 > 9241,
// 0x08 |z| > 5160, 0x10 > 2344, 0x20 > 963, 0x40 > 6184.
int pitch_zone_code(PlayerTableEntry entry);

// --- The conceding side ---
void start_conceding_reaction(PlayerTableEntry entry);
// 0 running, 1 standing, 2 jogging.
int gait_class(PlayerTableEntry entry);
bool concede_hurry_roll(PlayerTableEntry entry);
bool in_goal_mouth(PlayerTableEntry entry);
void reaction_target(PlayerTableEntry entry, float& x, float& z);
bool keep_clear_of_scorer(PlayerTableEntry entry, float& x, float& z);
bool target_is_free(PlayerTableEntry entry);
bool segments_cross(float x1, float z1, float x2, float z2, float x3, float z3, float x4, float z4);
// The conceding side's pair acts 31-33: a standing team-mate between about
// 7 and 12 metres away is linked with the player and sent walking over
// (sub-state 112); false when there is none.
bool start_consolation_pair(PlayerTableEntry entry);
// The sub-state that plays the player's reaction code.
void celebration_reaction_substate(PlayerTableEntry entry);
// A keeper handed to the idle acts by the goal: his turning act, started.
void choose_keeper_turn_act(PlayerTableEntry entry);
// A keeper handed to the idle acts when he enters the scene: his first act,
// started.
void choose_first_act(PlayerTableEntry entry);
// An idle act has ended: the next one by the motion now playing (a throw
// of the ball, a walk, or standing), started; nothing for other motions.
void choose_next_act(PlayerTableEntry entry);
// A keeper's aim point beside his post for the aim acts 21, 22 and 23, by
// his side of the goal and his motion's mirror; false when it does not
// stand (behind him, from too deep, or too near).
bool act_aim_point(PlayerTableEntry entry, std::uint8_t act, float& x, float& z);
// A keeper whose save or getting-up motion is five frames from its end (on
// the ground) joins the scene; a fast one is slowed to 1280 then.
bool keeper_motion_nearly_done(MatchPlayer* player);

// The scorer's duo slots that lie on the side he is turning to, off his
// facing a at the end of his motion (at x, z, mirror m), are marked taken:
// along the touch line (side class 1) against the way he wants to go,
// turned back by half a turn where x and z share a sign; deep at the goal
// line (8) a quarter turn back as well.
void block_turned_slots(PlayerTableEntry entry, float x, float z, std::uint16_t a, std::uint8_t m);

// --- Following the scorer ---
std::uint16_t choose_chase_substate(PlayerTableEntry entry);
void chase_target(PlayerTableEntry entry);
bool keep_chasing(PlayerTableEntry entry);
void chase_focus_step(PlayerTableEntry entry);
bool may_join_group(PlayerTableEntry entry);
// Kinds 0 to 2 keep out a team-mate whose squad field lies more than 15
// from the scorer's.
bool far_from_focus_in_kind(PlayerTableEntry entry);
// The join test of the group acts in line (scene mode 6): the first
// team-mate without a place to come round out of the scorer's line joins.
bool may_join_group_in_line(PlayerTableEntry entry);
void side_step_around_focus(PlayerTableEntry focus, PlayerTableEntry entry);
void target_home_point(PlayerTableEntry entry);
void target_home_near_focus(PlayerTableEntry entry);
// Removes a member from the joined list (later members move up and take
// the sub-state of the one ahead); he goes to sub-state 129.
void leave_group(PlayerTableEntry entry);
// The collision rule of the duo and run-off motions: from the motion's hold
// frame on the player takes part in the collisions (class 0); before it he
// does when a team-mate not locked in an act stands within 160, and is left
// out (255) when he was taking part and nobody is near. Any other class, and
// any other motion, is left as it is.
void hold_collisions_in_pose(PlayerTableEntry entry);

// Reaction codes (PlayerControl::reaction_code).
inline constexpr std::uint8_t kReactionNone = 255;
inline constexpr std::uint8_t kReactionOffsideRun = 47;
inline constexpr std::uint8_t kReactionOffsideStanding = 63;
inline constexpr std::uint8_t kReactionFallback = 48;
inline constexpr std::uint8_t kReactionFacingAway = 64;

// Sub-states named outside the celebration.
inline constexpr std::uint16_t kCelebrationEnter = 0;
inline constexpr std::uint16_t kCelebrationKeeperFetch = 109;
inline constexpr std::uint16_t kCelebrationGoHome = 131;
inline constexpr std::uint16_t kCelebrationWalkHome = 132;
inline constexpr std::uint16_t kNoQueuedSubstate = 212;
