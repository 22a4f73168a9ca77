// The handlers of the match situations owned by the situation code, and
// their per-frame event byte. No handler is installed so far.
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

constexpr int kMatchPhaseHandlerSlots = 19;
using MatchPhaseHandler = void (*)();

// Slot order: situations 18, 6, 19, 16, 20, 10, 21, 7, 17, 22, 23, 15, 25,
// 26, 27, 29, 30, 31, 32. Lifetime: never reset.
struct MatchPhaseHandlers {
  MatchPhaseHandler slot[kMatchPhaseHandlerSlots] = {};
};
extern MatchPhaseHandlers g_match_phase_handlers;

// Cleared by every logic step. Lifetime: per frame.
extern std::uint8_t g_situation_event_byte;

// Whether the result of the match is settled for the current period.
bool match_decided();

// Set by the goal handling in periods 2 and 3 under the golden-goal rule.
// Lifetime: per match.
struct GoldenGoalFlag {
  std::uint8_t flag = 0;
  bool operator==(const GoldenGoalFlag&) const = default;
};
extern GoldenGoalFlag& g_golden_goal;  // in g_match_state
void reset_golden_goal_flag();

struct MatchPlayer;
// In situations 7 and 8: the player's reaction motion reached its trigger
// frame.
bool reaction_motion_at_frame(const MatchPlayer* player);

// Scripted entrance and exit of the players of the substitutions just applied.
void apply_substitution_entrances();
// Builds the summary of the pending substitution requests (kept by the
// substitution stoppage, substitution_situation.h) and keeps the situation to
// resume by; 1 when a scene is worth showing.
int build_substitution_summary();
// 0 team 0 won, 1 team 1 won, 2 undecided.
int match_winner();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_situation_event_byte();

// --- The record of the called foul's stoppage (foul_situation.h) ---

// SceneKind: 0 none (plain free kick), 1 first yellow, 2 sending-off,
// 3 penalty awarded, 4 victim injured, 5 first yellow with the victim
// injured, 6 card level 2, 7 victim down, 8 confrontation, 9 rare reaction.
enum SceneKind : std::uint8_t {
  kSceneNone = 0,
  kSceneFirstYellow = 1,
  kSceneSendingOff = 2,
  kScenePenalty = 3,
  kSceneVictimInjured = 4,
  kSceneYellowInjured = 5,
  kSceneCardLevel2 = 6,
  kSceneVictimDown = 7,
  kSceneConfrontation = 8,
  kSceneRareReaction = 9,
};

// Bits of StoppageScene::flags.
namespace stoppage_flag {
inline constexpr std::uint8_t kSkippable = 1u << 0;
inline constexpr std::uint8_t kCameraCutIn = 1u << 1;
inline constexpr std::uint8_t kOffenderHoldsBall = 1u << 2;
inline constexpr std::uint8_t kCaptionPosted = 1u << 3;
inline constexpr std::uint8_t kConfrontation = 1u << 4;
inline constexpr std::uint8_t kRareReaction = 1u << 5;
inline constexpr std::uint8_t kWalkAway = 1u << 6;
inline constexpr std::uint8_t kRefereeDone = 1u << 7;
}  // namespace stoppage_flag
// Bits of StoppageScene::flags2.
namespace stoppage_flag2 {
inline constexpr std::uint16_t kCardRaised = 1u << 0;
inline constexpr std::uint16_t kRefereeSceneMotion = 1u << 1;
inline constexpr std::uint16_t kBallPart = 1u << 2;
inline constexpr std::uint16_t kDownA = 1u << 3, kDownB = 1u << 4, kDownC = 1u << 5, kDownD = 1u << 6;
inline constexpr std::uint16_t kRedConfrontation = 1u << 7;
inline constexpr std::uint16_t kSecondYellowConfrontation = 1u << 8;
inline constexpr std::uint16_t kExtraKind1 = 1u << 9;
inline constexpr std::uint16_t kExtrasKind2 = 1u << 10;
inline constexpr std::uint16_t kLevel2A = 1u << 11, kLevel2B = 1u << 12, kLevel2C = 1u << 13, kLevel2D = 1u << 14;
inline constexpr std::uint16_t kYellowInjuredShort = 1u << 15;
}  // namespace stoppage_flag2

// The current foul stoppage. Lifetime: per match (cleared at step 0 of
// every foul); reset with the match state.
struct StoppageScene {
  std::uint16_t step_frames = 0;
  std::uint16_t caption_frames = 0;
  std::uint16_t load_step = 0;
  std::uint8_t flags = 0;
  std::uint16_t flags2 = 0;
  std::uint8_t scene_kind = kSceneNone;
  std::uint8_t red_card = 0;
  std::uint16_t loaded = 0;
  std::uint16_t victim_quadrant = 0;
  std::uint16_t card_level = 0;
  std::uint8_t offender_side = 0;
  std::uint8_t injury_level = 0;
  // Frames the scene frame counter has run in steps 3..5, and the frames a
  // load or fade of this stoppage has waited.
  std::uint16_t scene_frames = 0;
  std::uint16_t wait_frames = 0;
  // The motion-set key loaded for the scene (160 none).
  std::uint8_t bank_key = 160;
  // Model parts each figure holds (bit n: part n), read by the drawing.
  std::uint32_t model_parts[kPlayerControls] = {};
  bool operator==(const StoppageScene&) const = default;
};
