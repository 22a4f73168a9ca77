// The motion table as the match core reads it: a motion's record and the
// class words written when a bank is loaded. No table is loaded so far.
#pragma once

#include <cstdint>

struct MotionRecord {
  // Byte 0 bits 1..5: the body part that makes the contact.
  std::uint8_t bytes[24] = {};
};

// The record of a motion id, or null when the loaded table has none.
const MotionRecord* motion_record(std::uint16_t id);
void apply_motion_class_words(int table, int first, int last);

// The composite motion of an action kind in the extra motion pack (0xffff
// none).
std::uint16_t motion_for_kind(int kind);
// Loop-window start frame and span of a motion (60 Hz frames).
std::int32_t motion_window_start(std::uint16_t id);
std::int32_t motion_window_span(std::uint16_t id);
// The length of a motion in 60 Hz frames (0 when its clip is not loaded).
std::int32_t motion_length(std::uint16_t id);
