#include "match/motion/motion_table.h"

#include "match/core/neighbour_calls.h"

const MotionRecord* motion_record(std::uint16_t) { return nullptr; }
void apply_motion_class_words(int, int, int) { note_neighbour_call("apply_motion_class_words"); }

std::uint16_t motion_for_kind(int) { return 0xffff; }

std::int32_t motion_window_start(std::uint16_t id) {
  const MotionRecord* r = motion_record(id);
  return r ? 2 * r->bytes[1] : 0;
}

std::int32_t motion_window_span(std::uint16_t id) {
  const MotionRecord* r = motion_record(id);
  if (!r || r->bytes[2] == 0) return 0;
  return 2 * r->bytes[2] - 2 * r->bytes[1];
}

std::int32_t motion_length(std::uint16_t) { return 0; }
