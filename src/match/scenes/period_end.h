// The end of a period: what it means (the next half, extra time, a
// shoot-out, a result), the result queries the rest of the match asks, and
// match situation 10, which blows the whistle, sends the players off one by
// one into their end-of-period behaviour (state 46, end_behaviour.h), runs
// the end scene for its length and hands over to the period change.
//
// Steps of situation 10 (level 2 of the game-state stack):
//   0 set-up     the end code, the whistle, every player scripted
//   1 the scene  end_substep below
//   2 hand-over  the match-over flag the in-match mode reads
// Sub-steps of the scene (end_substep):
//   0 evaluate the end (type, side, result)     3 the fade of a star scene
//   1 reactions, bank, length, walk-off delays  4 (the mode's second callback)
//   2 the players walk off, the scene runs      5 the closing fade, period change
#pragma once

#include <cstdint>

// End-of-period codes: 0..2 a result (0 and 1 the winning side, 2 side 1's
// win as the pad set-up shows it), 3 a draw, 4 a shoot-out follows, 5 the
// next half, 6 extra time.
inline constexpr std::uint8_t kEndDraw = 3;
inline constexpr std::uint8_t kEndShootout = 4;
inline constexpr std::uint8_t kEndNextHalf = 5;
inline constexpr std::uint8_t kEndExtraTime = 6;

// Bits of PeriodEndState::end_flags.
inline constexpr std::uint32_t kEndBankLoaded = 0x8;
inline constexpr std::uint32_t kEndGoldenGoal = 0x10;
inline constexpr std::uint32_t kEndStarPlayer = 0x20;
inline constexpr std::uint32_t kEndKeepRunning = 0x40;

// Reaction codes of a side (side_reaction).
inline constexpr std::uint8_t kReactPeriodChange = 2;
inline constexpr std::uint8_t kReactWin = 3;
inline constexpr std::uint8_t kReactLoss = 4;
inline constexpr std::uint8_t kReactDraw = 5;
inline constexpr std::uint8_t kReactAbandoned = 14;

inline constexpr std::uint8_t kNoSide = 2;
inline constexpr std::uint8_t kNoStarPlayer = 255;

// One pair or group scene of the end-of-period behaviour: its state (0
// approaching, 1 aligned, 2 acting, 255 aborted), its up to three
// participants (0 none), the contact point, the kind and the mirror flag.
inline constexpr int kEndSceneSlots = 4;
struct EndSceneSlot {
  std::uint8_t state = 0;
  std::uint8_t participants[3] = {};
  float contact_x = 0.0f, contact_z = 0.0f;
  std::uint8_t kind = 0;
  std::uint8_t mirror = 0;
  bool operator==(const EndSceneSlot&) const = default;
};

// The end-of-period record. Lifetime: per match; everything from end_flags
// on is cleared at each end evaluation.
struct PeriodEndState {
  std::uint8_t end_code = 0;
  std::uint8_t end_substep = 0;
  std::uint32_t end_flags = 0;
  // 0 the match goes on, 1 a plain result, 2 abandoned, 3..8 and 10 rule
  // outcomes of the competition, 9 a star player's scene.
  std::uint8_t end_type = 0;
  std::uint8_t end_side = kNoSide;
  // match_winner at the end: 0, 1 or 2.
  std::uint8_t result_state = 0;
  // Bit s: team s is driven by a pad.
  std::uint8_t human_teams = 0;
  std::uint8_t star_player = kNoStarPlayer;
  std::uint8_t other_type = 0;
  std::uint8_t side_reaction[2] = {};
  // How a side leaves: 4 to the tunnel, 5 to its formation places.
  std::uint8_t side_scene_kind[2] = {};
  std::uint8_t focus_side = 0;
  // The end bank's interaction motion-shift mask, interaction mask and
  // action mask.
  std::uint32_t scene_params[3] = {};
  // The file of the end bank asked for motion bank slot 5 (0 none): the bank
  // counts as loaded once the slot holds this file.
  std::uint32_t bank_file = 0;
  float side_centre_x[2] = {}, side_centre_z[2] = {};
  std::uint16_t end_frames = 0;
  std::uint16_t end_duration = 0;
  // Frames the closing fade has run (it is given up after two seconds).
  std::uint16_t fade_frames = 0;
  // Slots 1..4 of the pair and group scenes (a player's scene_slot).
  EndSceneSlot slots[kEndSceneSlots] = {};
  // The scene director: the interaction kinds it has started (bit k for
  // kind k, each at most once an end) and its frame counter.
  std::uint32_t director_kinds = 0;
  std::uint16_t director_frames = 0;
  // Set by the hand-over; the in-match mode reads and clears it.
  std::uint8_t match_over = 0;
  bool operator==(const PeriodEndState&) const = default;
};
extern PeriodEndState& g_period_end;  // in g_match_state

// 0 team 0 won, 1 team 1 won, 2 undecided (goals, then shoot-out goals; the
// aggregate of a two-legged tie under the handicap rules).
int match_winner();
// Whether the result stands once the current period ends.
bool match_decided();
// What this period end means (codes above).
std::uint8_t end_of_period_code();
// The code of a decided match by its winner and the controller-side byte.
std::uint8_t end_code_for_winner(int winner, std::uint8_t controller_side);
// The pad that drives the team, 255 for a computer team.
std::uint8_t team_controller(int team);

// For the scene camera: the letter and code under which a figure takes part
// in the end-of-period scene.
void scene_role_of_player(int figure_id, std::uint8_t& letter, std::uint16_t& code);

// The steps of the end scene.
void evaluate_period_end();
void choose_end_of_match_scene();
void load_end_of_match_bank();
void set_end_duration();
// The handler of situation 10, installed by install_stoppage_handlers.
void situation_10_update();
// Reads and clears the match-over flag.
bool take_match_over();
// After the hand-over: true when the match goes on (the next half, extra
// time or the shoot-out), false when it has ended.
bool match_goes_on();
// Once per play frame, from the in-match mode: after a hand-over, starts the
// next period when the match goes on. Returns kPeriodHandOverNone,
// kNextPeriodStarted or kMatchHasEnded.
inline constexpr int kPeriodHandOverNone = 0;
inline constexpr int kNextPeriodStarted = 1;
inline constexpr int kMatchHasEnded = 2;
int period_hand_over();
