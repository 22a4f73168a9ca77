// The players' behaviour after the whistle at the end of a period (action
// state 46): each slows down and walks off toward his team's exit, or to his
// formation place, or wanders among his team-mates when his team stays on
// the pitch, and is turned back when he would leave it elsewhere. On the way
// he plays short actions (gestures, turns, stops, jogging) drawn from
// weighted lists by his team's scene kind (end_actions.cpp), and now and
// then meets a team-mate or an opponent for a pair or group scene
// (end_scenes.cpp).
//
// Sub-states (by their high four bits):
//   0..4   start: 0 the first gait, 1 slowing down ahead, 2 the exit chosen,
//          3 lying injured, 4 up again
//   16..22 walking: 16 start the walk, 17 an action, 18 an action with a
//          turn after it, 20 turning toward the exit, 21 on the way,
//          22 walking off after lying injured
//   48..50 jogging: 48 start the jog, 50 on the way
//   80..85 a pair scene, 96..99 a group scene (end_scenes.cpp)
#pragma once

#include <bitset>
#include <cstdint>

#include "match/scenes/player_table.h"

struct MatchPlayer;

void player_state_46_update(MatchPlayer* player);
void reset_end_behaviour(PlayerTableEntry entry);
// Sets the player's target point toward where his team leaves to.
void walk_off_target(PlayerTableEntry entry);
void keep_on_pitch_check(PlayerTableEntry entry);

// --- The end actions (end_actions.cpp) ---

// One row of the fixed action table: the motion, the gate motion group and
// its sync point (1/10000 of the loop), what follows (a motion, or the next
// action with flag bit 0), the entry position of what follows (negative:
// the motion record's), and the flags (bit 0 chain, bits 1-3 the turn kind,
// bit 4 the turn variant picks the action itself).
struct EndAction {
  std::uint16_t motion;
  std::uint16_t gate;
  std::int16_t sync;
  std::int16_t next;
  std::int16_t entry;
  std::uint16_t flags;
};
inline constexpr int kEndActionCount = 85;
inline constexpr std::uint16_t kEndNone = 255;
const EndAction& end_action(int n);

// One weighted entry of a choice list: an action (lists 0-5) or an
// interaction kind (lists 6, 7), or 255 for none.
struct EndChoice {
  std::uint16_t value;
  std::uint8_t weight;
};
inline constexpr int kEndChoiceLists = 8;
inline constexpr int kEndSceneKinds = 15;
inline constexpr int kEndChoicesMax = 12;
struct EndChoiceList {
  std::uint8_t count;
  const EndChoice* entries;
};
// List 0..7 of a scene kind 0..14 (an empty list out of range).
EndChoiceList end_choice_list(int list, int kind);

// Values whose entries a draw leaves out (bit v for value v).
using EndExclusions = std::bitset<256>;
// Draws from the list of the player's team scene kind; 255 when nothing is
// drawn. One draw from the match random stream.
std::uint16_t choose_end_action(PlayerTableEntry entry, int list, const EndExclusions* excluded);
// 1 when the value is in the list of the opposing team's scene kind.
int end_list_has(PlayerTableEntry entry, std::uint16_t value, int list);
// The four choosers (lists 0-2, 3, 4, 5); each writes scene_motion.
void choose_action_after_walk(PlayerTableEntry entry);
void choose_action_turning(PlayerTableEntry entry);
void choose_action_walking(PlayerTableEntry entry);
void choose_action_jogging(PlayerTableEntry entry);
// Starts what scene_motion asks for (an action, or walk on 73, jog on 74,
// stop and choose again 75); true when an action or the stop started. A set
// at_once flag starts an action without waiting for its gate's sync point.
bool start_end_action(PlayerTableEntry entry, int at_once);
// One frame of the running action; true when it ended.
bool end_action_step(PlayerTableEntry entry);
// The action actually played for action n (its turn variant) and what
// follows it, with the mirror flag; turns the player toward his target when
// the action's turn kind asks for it.
struct EndActionTurn {
  int played;
  int next;
  std::uint8_t mirror;
};
EndActionTurn action_turn_variant(int action, PlayerTableEntry entry);

// --- The pair and group scenes (end_scenes.cpp) ---

// One interaction kind 0..18: mode (0 standing pair, 1 pair moving
// together, 2 and 3 group of three), per participant the gait while
// approaching, the motion, what follows it (908 walk on, 1033 jog on, 1098
// action 40) and its entry position (negative: the motion record's), per
// participant 1 and 2 the offset and facing in participant 0's frame, the
// lead (pair: participant 0's frame at which 1 starts; group: frames 1 and
// 2 walk in), the frames on the contact point (0: twice the motion's
// length value), the meeting modes (255: worked out from the offset and
// facing) and the near and far reach of participants 1 and 2.
struct EndInteraction {
  std::uint8_t mode;
  std::uint16_t gait[3];
  std::uint16_t motion[3];
  std::uint16_t follow[3];
  float entry[3];
  float offset[2][2];
  std::uint16_t facing[2];
  std::uint16_t lead[2];
  std::uint16_t time[2];
  std::uint8_t meeting[3];
  float reach[2][2];
};
inline constexpr int kEndInteractionKinds = 19;
const EndInteraction& end_interaction(int kind);
// How participant i of the kind approaches: 0 to his own walk-off target,
// 1 around the partner, 2 to the partner's offset point.
std::uint8_t meeting_mode(int kind, int participant);
// The motion of participant i in the scene of slot s (1..4), shifted by
// the end-of-match bank's motion-shift mask.
std::uint16_t interaction_motion(int slot, int participant);

// Player 1 runs it first in his step: now and then starts a pair or group.
void end_scene_director();
void director_pick_scene(PlayerTableEntry keeper);
// Type 1 team-mates, type 2 opponents; true when the scene started.
bool start_group_scene(PlayerTableEntry entry, int type, int kind);
// The walker-started pair (sub-states 21 and 50).
void maybe_start_pair(PlayerTableEntry entry);
void try_start_pair(PlayerTableEntry entry, int type, int kind);
// 1 when the candidate can meet the player at the point (x, z) as the
// slot's next participant; may set the slot's mirror flag.
int partner_can_meet(int kind, const MatchPlayer* player, const MatchPlayer* candidate, const float point[2],
                     int slot);
void first_partner_target(PlayerTableEntry entry, float out[2]);
void second_partner_target(PlayerTableEntry entry, float out[2]);
void pair_scene_step(PlayerTableEntry entry);   // sub-states 80-85
void group_scene_step(PlayerTableEntry entry);  // sub-states 96-99
// The first free slot 1..4, 0 when none.
int free_end_scene_slot();
bool neighbours_free_of_scenes(PlayerTableEntry entry);
void clear_space_around(PlayerTableEntry entry);
