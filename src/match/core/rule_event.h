// Rule events: every meaningful contact with the ball is posted into the
// current-event slot by the player and ball code, evaluated at the end of
// each ball update and committed to a ten-entry history (entry 0 newest)
// that the referee, the computer players, the sound cues and the situation
// handlers read through the predicates below.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr int kRuleEventHistory = 10;
constexpr int kRuleEventPayload = 20;

enum RuleEventCode : std::uint32_t {
  kEventNone = 0,
  kEventPass = 1,
  kEventTouch = 2,
  kEventShot = 3,
  kEventCarry = 4,
  kEventReception = 5,
  kEventDeflection = 6,
  kEventSave = 7,
  kEventBlock = 9,
  kEventBallWon = 10,
  kEventFrameHit = 11,
  kEventKickOff = 12,
  kEventPassNoTarget = 13,
  kEventInterception = 15,
  kEventPlainTouch = 16,
};

enum RuleEventPostState : std::uint8_t {
  kPostNew = 0,
  kPostPending = 1,
  kPostKeepOpen = 2,
};

// Payload layouts: the byte position of every payload field, by the event
// codes that carry it (u8 unless told; wider fields little-endian).
// Pass and pass without a target (1, 13):
constexpr int kPassTargetAt = 0;           // receiver id, 255 none
constexpr int kPassKindAt = 1;             // pass kind
constexpr int kPassApproachAt = 3;         // frame of the receiver's closest approach, 255 none
constexpr int kPassDirectionAt = 6;        // u16 ball direction when evaluated
constexpr int kPassDistanceAt = 8;         // u32 squared distance to the target or the aim point
constexpr int kPassLaunchDirectionAt = 10; // u16 the same direction, kept for the launch
constexpr int kPassFlagsAt = 12;           // u32 pass flag bits
// Touch (2) and reception (5):
constexpr int kTouchKindAt = 0;            // 1 plain, 2 a square ball (touch); the value (reception)
constexpr int kReceptionOpenAt = 1;        // 2 with an open lane, else 1
constexpr int kTouchDistanceAt = 4;        // u32 squared distance to the landing or aim point
constexpr int kTouchAfterCarryAt = 8;      // 1 after a flagged carry
// Shot (3):
constexpr int kShotKindAt = 0;
constexpr int kShotGradeAt = 4;
constexpr int kShotFlagsAt = 5;
constexpr int kShotChanceAt = 6;
constexpr int kShotBouncesAt = 7;
constexpr int kShotDirectionAt = 10;       // u16
constexpr int kShotGoalDistanceAt = 12;    // u32 squared distance to goal
constexpr int kShotOpponentDistanceAt = 16;// u32 distance of the nearest opponent, all ones none
// Carry (4):
constexpr int kCarryKindAt = 0;
constexpr int kCarryOpponentAt = 1;        // the opponent being beaten
constexpr int kCarryFacingAt = 2;          // u16
constexpr int kCarryOpponentXAt = 4;       // s16
constexpr int kCarryOpponentZAt = 6;       // s16
constexpr int kCarryFlagsAt = 8;
constexpr int kCarryHolderStateAt = 9;
// Deflection (6):
constexpr int kDeflectionKindAt = 0;       // 2 by a defender in his own box, else 1
constexpr int kDeflectionValueAt = 4;
// Save (7) and block (9):
constexpr int kSaveKindAt = 0;             // 2 a full save
constexpr int kSaveMotionClassAt = 1;
constexpr int kSaveValueAt = 4;
constexpr int kSaveDirectionAt = 6;        // u16
constexpr int kSaveFacingAt = 10;          // 0x02 when the keeper faced away from his goal
// Ball won (10) and interception (15):
constexpr int kBallWonHowAt = 0;           // 1 plain, 2 and 3 from action states 12 and 13
constexpr int kBallWonPressureAt = 1;
constexpr int kBallWonBitsAt = 2;
constexpr int kInterceptionKindAt = 0;     // 2 with the flag, else 1
// Frame hit (11):
constexpr int kFrameHitPartAt = 0;
constexpr int kFrameHitKindAt = 1;         // 1 for parts of kinds 5..8

struct RuleEventEntry {
  std::uint32_t code = 0;
  std::uint8_t player = 0;
  std::uint8_t contact_part = 0;
  std::uint8_t vertical_flags = 0;
  std::uint8_t post_state = 0;
  std::uint8_t hold_countdown = 0;
  std::uint8_t committed_this_frame = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  std::uint32_t frame = 0;
  std::uint32_t run_count = 0;
  std::uint8_t payload[kRuleEventPayload] = {};
  bool operator==(const RuleEventEntry&) const = default;
};

// Lifetime: per match; cleared at every restart preparation.
struct RuleEvent {
  std::uint8_t open_lane[2] = {};
  std::uint8_t open_lane_hold[2] = {};
  RuleEventEntry history[kRuleEventHistory];
  RuleEventEntry current;
  std::uint8_t bounce_count = 0;
  // Cleared by every kick, catch and ball move; set once the referee code
  // has looked at the event.
  std::uint8_t processed = 0;
  // 0 while the restart of a set piece has not been taken.
  std::uint8_t restart_byte = 0;
  bool operator==(const RuleEvent&) const = default;
};
extern RuleEvent& g_rule_event;  // in g_match_state

void reset_rule_event_record();

void post_pass_event(MatchPlayer* passer, std::uint8_t target, std::uint8_t kind, int pending);
void post_carry_event(MatchPlayer* player);
void post_reception_event(MatchPlayer* player, std::uint8_t value);
void post_shot_event(MatchPlayer* player, std::uint8_t kind);
void post_save_event(MatchPlayer* keeper, std::uint8_t kind, std::uint8_t value);
void post_deflection_event(MatchPlayer* player, std::uint8_t value);
void post_frame_hit_event(std::uint8_t part);
void post_rule_event_2(MatchPlayer* player, std::uint8_t value);
void post_rule_event_6();
void post_rule_event_12();
void post_rule_event_16();
bool post_possession_change(MatchPlayer* player, int flag);
void clear_rule_event();
void count_ball_bounce();
void mark_rule_event_frame();
bool rule_event_this_frame();
void commit_rule_event();

bool touch_intercepts_event(const MatchPlayer* toucher);
// The lane from the passer to the target is open: no opponent near the line
// (wider the nearer the passer) and none at the target's shoulder.
bool pass_lane_open(const MatchPlayer& passer, const MatchPlayer& target);
// The lane is covered: an opponent stands close to the line short of the
// target, or two stand in the narrow cone toward him.
bool pass_lane_covered(const MatchPlayer& passer, const MatchPlayer& target);
bool defender_in_danger(const MatchPlayer* player);
bool pass_into_goal_mouth(std::uint8_t target, const MatchPlayer* player);
bool holder_unpressed(const MatchPlayer* player);
bool carry_after_keeper_ball(const MatchPlayer* player);
std::uint8_t carry_beat_opponent(const MatchPlayer* player, std::uint8_t opponent);
bool carry_advanced_5120(const MatchPlayer* player);
bool attack_open_on_side(int side);
bool carry_into_box(const MatchPlayer* player);
std::uint8_t box_entry_grade();
std::uint8_t won_ball_direction();
bool won_after_open_pass(const MatchPlayer* player);
bool keeper_pressing_in_state_33(const MatchPlayer* player);
bool shot_low_and_true(const MatchPlayer* player);
bool shot_from_attacking_run(const MatchPlayer* player);
std::uint8_t shot_grade(const MatchPlayer* shooter, std::uint8_t kind);
bool player_free_to_shoot(const MatchPlayer* player);
std::uint8_t defenders_near_holder();
bool won_ball_from_short_play(const MatchPlayer* player);
std::uint8_t recent_team_event(const MatchPlayer* player, std::uint8_t& out);
std::uint8_t players_down_grade();
std::uint8_t open_play_grade();
bool shot_on_target();
std::uint8_t pass_into_box_grade(int side, float x, float z);
bool player_dominates_log(const MatchPlayer* player);
bool recent_flagged_carry(const MatchPlayer* player);
bool keeper_closing_in(const MatchPlayer* player);
bool last_own_side_touch_was_player(const MatchPlayer* player);

// Payload access by byte position.
std::uint8_t payload_u8(const RuleEventEntry& e, int at);
std::uint16_t payload_u16(const RuleEventEntry& e, int at);
std::uint32_t payload_u32(const RuleEventEntry& e, int at);
void set_payload_u8(RuleEventEntry& e, int at, std::uint8_t v);
void set_payload_u16(RuleEventEntry& e, int at, std::uint16_t v);
void set_payload_u32(RuleEventEntry& e, int at, std::uint32_t v);
