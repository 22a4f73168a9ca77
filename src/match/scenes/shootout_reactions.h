// The reactions of the shoot-out's figures in action state 74: the reaction
// codes with their motion chains, what follows a finished reaction, the
// walk back, the two lines watching the kicks, the players' reaction when
// the shoot-out is decided and the hero's closing group.
//
// A reaction starts from a code (PlayerControl::reaction_code) through
// start_reaction_substate, which picks the first sub-state of its chain:
//   27 -> 28             one motion by code, played to its end
//   29 -> 30 -> 31       a motion, a follow-up by facing, its end
//   32 -> 33 -> 34 -> 35 a motion, a follow-up by facing, two more ends
//   36 -> 37             a turning motion with its turn step
// and after_reaction decides by the motion now playing what comes next (a
// walk back, another code, the hero's run, the closing group).
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

struct MatchPlayer;

// Sub-states of state 74.
namespace shootout_sub {
inline constexpr std::uint16_t kLineStart = 0, kLineCloseUp = 1, kLineIdle = 2, kTakerStanding = 3, kLineWalkBack = 4,
                               kTakerRunning = 5, kGettingUp = 6, kGettingUpThenSave = 7;
// The linked trio (pose, standing, running to the hero) and the ordinary
// places (pose, standing, running).
inline constexpr std::uint16_t kTrioFirstPose = 8, kTrioFirstRuns = 10, kTrioSecondPose = 11, kTrioSecondRuns = 13,
                               kTrioThirdPose = 14, kTrioThirdRuns = 16, kOrdinaryPose = 17, kOrdinaryStands = 18,
                               kOrdinaryRuns = 19, kAlternativePose = 20, kAlternativeRuns = 22;
inline constexpr std::uint16_t kKeeperDecidingSave = 23, kKeeperHero = 24, kHeroRun = 25, kClosingGroup = 26;
// The reaction chains.
inline constexpr std::uint16_t kReactOne = 27, kReactOnePlays = 28, kReactFollow = 29, kReactFollowPlays = 30,
                               kReactFollowEnd = 31, kReactLong = 32, kReactLongPlays = 33, kReactLongEnd = 34,
                               kReactLongLast = 35, kReactTurning = 36, kReactTurningPlays = 37;
}  // namespace shootout_sub

// The motion family of the shoot-out's scene bank: 144 the opening, 145,
// 146 and 147 the three endings.
inline constexpr int kShootoutFamilyOpening = 144;
int shootout_scene_family();

// First sub-state of a reaction code (codes of 50 and up leave it).
std::uint16_t reaction_first_substate(std::uint8_t code);
void start_reaction_substate(PlayerTableEntry entry);
// The motion a code starts in sub-state 27, 0 none.
std::uint16_t reaction_motion_of_code(std::uint8_t code);
// One frame of the reaction sub-states 27..37; false for any other.
bool shootout_reaction_step(PlayerTableEntry entry);
void after_reaction(PlayerTableEntry entry);

// Target point and target facing of the walk back.
void shootout_return_target(MatchPlayer* player);

// The lines watching the kicks: a place per player (line role in
// PlayerControl::scene_motion: 0..2 the linked trio, 3 and 4 ordinary).
void assign_line_place(PlayerTableEntry entry);
void take_line_place(PlayerTableEntry entry);
int count_line_role_4(PlayerTableEntry entry);
std::uint8_t nearest_line_team_mate(PlayerTableEntry entry);
// One frame of the line poses and the runs to the hero (sub-states 8..22);
// false for any other sub-state.
bool shootout_line_step(PlayerTableEntry entry);

// The shoot-out is decided: a player's reaction by his side's result.
void end_reaction(PlayerTableEntry entry);
// The hero's group: up to four team-mates join him.
void start_closing_group(PlayerTableEntry hero);
void closing_group_step(PlayerTableEntry entry);
