// The players' reactions while a restart is prepared (action state 71):
// at a throw-in (situation 3), a corner (4), a goal kick (9) and the
// offside's free kick (12) a stopped player chooses a reaction (a gesture, a
// short walk, a turn toward his restart place) by the situation, his role,
// his distance and heading to the ball, the score and the clock, and how
// many others already show it. The chosen reaction code selects a chain of
// sub-states (a lead motion, a follow-up, an end motion); when the chain
// ends, or when the restart is about to be taken, he walks to his restart
// place (state 253).
//
// Sub-states: 0 choose; 1 stop (a keeper's code 61); 2 walk with a
// countdown; 3 walk to the target point; 4 turn; 5 wait until up; 6 back
// onto the pitch; 7 walk on; 8 stop and walk to his place; 9..11 the
// restart cut-scene's actors; 12 the assistant of the short flag scene;
// 13..23 the lead, second and third motions and the turning motions.
//
// Each frame: the collision class, a ball on him let go, the head turn,
// the sub-state, the pitch-edge check, the goal-frame check and the end
// checks (the restart's own steps send everyone still reacting to his place
// in the same frame).
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

struct MatchPlayer;

// The sub-states of state 71.
enum ReactionStep : std::uint16_t {
  kReactChoose = 0,
  kReactStop = 1,
  kReactWalkCountdown = 2,
  kReactWalkToTarget = 3,
  kReactTurn = 4,
  kReactWaitUntilUp = 5,
  kReactBackOntoPitch = 6,
  kReactWalkOn = 7,
  kReactStopThenPlace = 8,
  kReactScenePlacing = 9,   // the corner taker of the restart cut-scene
  kReactScenePair = 10,     // the corner's last player and his mates
  kReactSceneGoalKick = 11, // the goal kick's last player and his mate
  kReactAssistant = 12,     // the assistant of the short flag scene
  kReactLead = 13,
  kReactLeadPlays = 14,
  kReactSecondLead = 15,
  kReactSecondFollow = 16,
  kReactEndMotion = 17,
  kReactThirdLead = 18,
  kReactThirdFollow = 19,
  kReactThirdEnd = 20,
  kReactLastMotion = 21,
  kReactTurningLead = 22,
  kReactTurningPlays = 23,
};

void player_state_71_update(MatchPlayer* player);

// The reaction choosers by situation; 1 chosen (code, countdown, target
// facing set), 0 none.
int choose_throw_in_reaction(PlayerTableEntry entry);
int choose_corner_reaction(PlayerTableEntry entry);
int choose_goal_kick_reaction(PlayerTableEntry entry);
int choose_offside_reaction(PlayerTableEntry entry);
int choose_keeper_holding_reaction(PlayerTableEntry entry);

// The lead motion of a reaction code (0 none) and the countdown it sets
// (-1 left alone).
struct LeadMotion {
  std::uint16_t motion = 0;
  std::uint8_t start_frame = 0;
  int countdown = -1;
};
LeadMotion reaction_lead_motion(std::uint8_t code);
