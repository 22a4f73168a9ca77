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
