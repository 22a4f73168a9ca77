#include "match/motion/motion_table.h"

#include "match/core/neighbour_calls.h"

const MotionRecord* motion_record(std::uint16_t) { return nullptr; }
void apply_motion_class_words(int, int, int) { note_neighbour_call("apply_motion_class_words"); }
