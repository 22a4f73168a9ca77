#include "writers/celebration_scene_motions.h"

namespace writers {

namespace {

// Key positions of the four stunt sets and the lengths of composites
// 1434..1438 in each: the last jump target of the script plus the frames
// the ending plays after it.
struct StuntSet {
  int position;
  std::uint16_t length[5];
};
constexpr StuntSet kStuntSets[] = {
    {123, {560, 420, 260, 160, 150}},  // kind 7: leader to 520, follower 1 to 392
    {111, {440, 300, 220, 180, 150}},  // kind 8: endings 404, 260, 184
    {112, {550, 400, 360, 190, 150}},  // kind 9: endings 510, 370, 330
    {127, {630, 240, 420, 350, 230}},  // kind 10: endings 596, 388 (1436), 316 (1437)
};

}  // namespace

std::uint16_t celebration_scene_motion_length(int position, int composite) {
  const int k = composite - 1434;
  if (k < 0 || k >= 5) return 0;
  for (const StuntSet& s : kStuntSets)
    if (s.position == position) return s.length[k];
  return 0;
}

}  // namespace writers
