/*
 * Holds the process-wide motion table and answers questions about a motion id by going from id to
 * arena address to record bytes. motion_record tests the bounds and the byte readers test for
 * null, so the window, key and break frame functions need no checks of their own: a missing record
 * reads as zero bytes. Frames stored as halves are doubled on the way out. The key functions read
 * only the pointer given to set_motion_key_table, and answer 0 or kMotionKeyCount until it is set.
 */
#include "match/motion/motion_table.h"

#include "platform/byte_order.h"

MotionTable g_motion_table;

void reset_motion_table() { g_motion_table = MotionTable{}; }

namespace {

std::uint16_t u16_at(const MotionRecord* r, int offset) { return r ? plat::load_u16_le(r->bytes + offset) : 0; }
std::uint8_t u8_at(const MotionRecord* r, int offset) { return r ? r->bytes[offset] : 0; }

}  // namespace

namespace {
// Partition 1 file ids of the motion-set files, by key position: scene sets
// 0..83 (files 34..117) and 106..158 (1024..1076, clear of the competition
// tables' layouts at 561..576), motion packs 84..105 (519..540), and
// position 159 file 411.
constexpr std::array<std::uint32_t, kMotionKeyCount> make_key_table() {
  std::array<std::uint32_t, kMotionKeyCount> t{};
  for (int i = 0; i < kMotionKeyCount; ++i) {
    int number = 411;
    if (i < kFirstPackKey) number = 34 + i;
    else if (i <= kLastPackKey) number = 519 + (i - kFirstPackKey);
    else if (i < kMotionKeyCount - 1) number = 1024 + (i - kLastPackKey - 1);
    // Position 0 gives 0x10022 (file 34); positions 84 and 106 take files 519 and 1024.
    // find_motion_key compares the whole value, so a bare file number does not match.
    t[static_cast<std::size_t>(i)] = 0x10000u | static_cast<std::uint32_t>(number);
  }
  return t;
}
}  // namespace

const std::array<std::uint32_t, kMotionKeyCount> kMotionSetKeyTable = make_key_table();

std::uint8_t record_flags(const MotionRecord* r) { return u8_at(r, motion_field::kFlags); }
std::uint8_t record_window_start_half(const MotionRecord* r) { return u8_at(r, motion_field::kWindowStartHalf); }
std::uint8_t record_window_end_half(const MotionRecord* r) { return u8_at(r, motion_field::kWindowEndHalf); }
std::uint8_t record_break_frame_half(const MotionRecord* r) { return u8_at(r, motion_field::kBreakFrameHalf); }
std::uint16_t record_follow_position(const MotionRecord* r) { return u16_at(r, motion_field::kFollowPosition); }
std::uint16_t record_follow_motion(const MotionRecord* r) { return u16_at(r, motion_field::kFollowMotion); }
std::uint16_t record_key_frame_half(const MotionRecord* r) { return u16_at(r, motion_field::kKeyFrameHalf); }
std::uint16_t record_travel_speed(const MotionRecord* r) { return u16_at(r, motion_field::kTravelSpeed); }
// Flags of 0x8b give part 5: the shift drops the loop bit and the mask drops bit 7.
int record_contact_part(const MotionRecord* r) { return (record_flags(r) >> 1) & 0x1f; }

const MotionRecord* motion_record(MotionId id) {
  if (id >= kMotionIdCount || !g_motion_table.records[id]) return nullptr;
  return arena_ptr_as<const MotionRecord>(g_motion_table.records[id]);
}

const TravelStep* motion_header(MotionId id) {
  // The step table is shorter than the record table, so ids 1506 to 1553 can have a record but get
  // null here.
  if (id >= kTravelStepIdCount || !g_motion_table.travel_steps[id]) return nullptr;
  const std::int32_t length = motion_length(id);
  // One entry more than length / 2, because motion_travel_step lets the frame reach the length: a
  // length of 30 needs index 15, hence 16 entries.
  return arena_ptr_as<const TravelStep>(g_motion_table.travel_steps[id], static_cast<std::size_t>(length / 2 + 1));
}

TravelStep motion_travel_step(MotionId id, int frame) {
  const TravelStep* steps = motion_header(id);
  if (!steps) return {};
  const std::int32_t length = motion_length(id);
  if (frame < 0) frame = 0;
  if (frame > length) frame = length;
  return steps[frame / 2];
}

std::int32_t motion_length(MotionId id) { return id < kMotionIdCount ? g_motion_table.lengths[id] : 0; }

std::int32_t motion_window_start(MotionId id) { return 2 * record_window_start_half(motion_record(id)); }

std::int32_t motion_window_end(MotionId id) {
  const std::uint8_t end = record_window_end_half(motion_record(id));
  return end ? 2 * end : motion_length(id);
}

// Zero or negative when a record's start lies at or past its end, so a divisor taken from it has
// to go through safe_divisor.
std::int32_t motion_window_span(MotionId id) { return motion_window_end(id) - motion_window_start(id); }

std::int32_t motion_key_frame(MotionId id) { return 2 * record_key_frame_half(motion_record(id)); }
std::int32_t motion_break_frame(MotionId id) { return 2 * record_break_frame_half(motion_record(id)); }

// Only the pointer is kept: the array must hold kMotionKeyCount entries and outlive its use here.
void set_motion_key_table(const std::uint32_t* table) { g_motion_table.key_table = table; }

std::uint32_t motion_key(int position) {
  if (!g_motion_table.key_table || position < 0 || position >= kMotionKeyCount) return 0;
  return g_motion_table.key_table[position];
}

int find_motion_key(std::uint32_t file) {
  if (!g_motion_table.key_table) return kMotionKeyCount;
  for (int i = 0; i < kMotionKeyCount; ++i)
    if (g_motion_table.key_table[i] == file) return i;
  return kMotionKeyCount;
}

void apply_motion_class_words(int table, int first, int last) {
  if (first < 0) first = 0;
  // Stops short of the composite ids, whose records keep the speed they were loaded with.
  if (last >= kFirstCompositeMotion) last = kFirstCompositeMotion - 1;
  const ArenaAddr standing = g_motion_table.records[kStandingMotion];
  for (int id = first; id <= last; ++id) {
    const ArenaAddr at = g_motion_table.records[id];
    // A record that stands in for a refused one is the standing motion's:
    // only its own id writes its speed.
    if (!at || (at == standing && id != kStandingMotion)) continue;
    auto* r = arena_ptr_as<MotionRecord>(at);
    if (!r) continue;
    // Written into the loaded record itself, so record_travel_speed returns the new value from the
    // next read on.
    plat::store_u16_le(r->bytes + motion_field::kTravelSpeed,
                       table == 0 ? base_motion_speed(id) : special_motion_speed(id));
  }
}
