// The motion table: every motion of every figure reached by its number.
//
// A motion is a skeletal clip with a few bytes of game data (its record).
// The motion banks (graphics/characters/motion_banks) load the records and
// register them here by id; the motion player and the movement code read
// the record's frame windows, follow-up motion, key frame and travel speed,
// and the per-motion travel steps. Ids and their banks:
//
//   0 - 540      first base bank          541 - 1006   second base bank
//   1007 - 1207  scripted-event motions   1208 - 1433  further scene motions
//   1434 - 1481  scene motion set         1482 - 1505  motion pack
//   1506 - 1553  further scene motions
//
// Ids from 1434 are composite ids of the loaded set or pack. Motion 447 is
// the default standing motion. Frames are counted in 60 Hz frames at every
// simulation rate; `base_rate` is the step of one logic frame.
#pragma once

#include <array>
#include <cstdint>

#include "core/memory_area.h"

using MotionId = std::uint16_t;

inline constexpr int kMotionIdCount = 1554;
inline constexpr int kTravelStepIdCount = 1506;
inline constexpr int kFirstCompositeMotion = 1434;
inline constexpr int kFirstPackMotion = 1482;
inline constexpr MotionId kStandingMotion = 447;
inline constexpr int kMotionKeyCount = 160;
inline constexpr int kMotionRecordSize = 24;

// A motion's record, as it lies in the loaded bank (little-endian fields).
struct MotionRecord {
  std::uint8_t bytes[kMotionRecordSize] = {};
};

namespace motion_field {
inline constexpr int kFlags = 0;             // bit 0 loops; bits 1-5 contact part; bit 7 follow-up over whole length
inline constexpr int kWindowStartHalf = 1;
inline constexpr int kWindowEndHalf = 2;     // 0: the end of the motion
inline constexpr int kBreakFrameHalf = 3;
inline constexpr int kFollowPosition = 4;    // u16, 1/10000
inline constexpr int kFollowMotion = 6;      // u16
inline constexpr int kKeyFrameHalf = 8;      // u16
inline constexpr int kTravelSpeed = 10;      // u16, PlayerSpeed units
inline constexpr int kFlagsB = 12;
inline constexpr int kActionClass = 13;
inline constexpr int kShapeA = 14;
inline constexpr int kShapeB = 15;
inline constexpr int kShapeBlock = 18;       // u16 offset from the record
inline constexpr int kClipOffset = 20;       // u16 offset from the record
}  // namespace motion_field

inline constexpr std::uint8_t kMotionLoops = 0x01;
inline constexpr std::uint8_t kFollowOverWholeLength = 0x80;

// Field readers of a record (null reads as 0).
std::uint8_t record_flags(const MotionRecord* r);
std::uint8_t record_window_start_half(const MotionRecord* r);
std::uint8_t record_window_end_half(const MotionRecord* r);
std::uint8_t record_break_frame_half(const MotionRecord* r);
std::uint16_t record_follow_position(const MotionRecord* r);
std::uint16_t record_follow_motion(const MotionRecord* r);
std::uint16_t record_key_frame_half(const MotionRecord* r);
std::uint16_t record_travel_speed(const MotionRecord* r);
// The body part whose scale applies to the motion's contact track.
int record_contact_part(const MotionRecord* r);

// One travel step per two frames: direction (1/256 turn, relative to the
// facing) and speed as a fraction 0..255 of the motion's travel speed.
struct TravelStep {
  std::uint8_t direction = 0;
  std::uint8_t speed_fraction = 0;
};

// The one motion table. Lifetime: the whole process; a bank's ids change
// when that bank is registered or freed, base_rate with the simulation
// rate, the key table once at game set-up. reset_motion_table (tests)
// empties it.
struct MotionTable {
  float base_rate = 1.0f;
  // Arena addresses (0: none) of each motion's travel steps and record.
  ArenaAddr travel_steps[kTravelStepIdCount] = {};
  ArenaAddr records[kMotionIdCount] = {};
  // Length in 60 Hz frames.
  std::int32_t lengths[kMotionIdCount] = {};
  const std::uint32_t* key_table = nullptr;
};
extern MotionTable g_motion_table;
void reset_motion_table();

// The compiled-in motion-set key table (160 file ids of partition 1):
// positions 84..105 are the 22 motion packs, the others scene motion sets.
extern const std::array<std::uint32_t, kMotionKeyCount> kMotionSetKeyTable;
inline constexpr int kFirstPackKey = 84;
inline constexpr int kLastPackKey = 105;

// The one guard for divisors taken from motion data or frame conversion
// (window spans, lengths, rates): a divisor below 1 counts as 1.
inline std::int32_t safe_divisor(std::int32_t d) { return d >= 1 ? d : 1; }
inline float safe_divisor(float d) { return d >= 1.0f ? d : 1.0f; }
// Loops that step through motion frames stop after this many steps.
inline constexpr int kMotionStepCap = 255;

const MotionRecord* motion_record(MotionId id);
// The id's travel steps (null when the bank carries none).
const TravelStep* motion_header(MotionId id);
// The travel step of a frame, the frame clamped to the motion; {0, 0} when
// the motion has no steps.
TravelStep motion_travel_step(MotionId id, int frame);
std::int32_t motion_length(MotionId id);
std::int32_t motion_window_start(MotionId id);
std::int32_t motion_window_end(MotionId id);
std::int32_t motion_window_span(MotionId id);
std::int32_t motion_key_frame(MotionId id);
std::int32_t motion_break_frame(MotionId id);

void set_motion_key_table(const std::uint32_t* table);
// Entry i of the key table (0 when none is set or i is out of range).
std::uint32_t motion_key(int position);
// The first position of a file id, 160 when absent.
int find_motion_key(std::uint32_t file);

// The compiled-in travel speeds of the base motions (0 when unlisted).
std::uint16_t base_motion_speed(int id);     // ids 0..1006
std::uint16_t special_motion_speed(int id);  // ids 1007..1433
// Writes the travel speed of each registered record first..last from table
// 0 (base_motion_speed) or 1 (special_motion_speed); run when a base bank
// group has been loaded.
void apply_motion_class_words(int table, int first, int last);
