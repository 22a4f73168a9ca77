#include "writers/celebration_scene_motions.h"

namespace writers {

namespace {

// Key positions of the celebration sets and the lengths of their
// composites 1434..1441 (0: the catalogue row's own length serves).
struct SceneSet {
  int position;
  std::uint16_t length[8];
};
constexpr SceneSet kSceneSets[] = {
    // The group stunts: the last jump target of the script plus the frames
    // the ending plays after it.
    {123, {560, 420, 260, 160, 150}},  // kind 7: leader to 520, follower 1 to 392
    {111, {440, 300, 220, 180, 150}},  // kind 8: endings 404, 260, 184
    {112, {550, 400, 360, 190, 150}},  // kind 9: endings 510, 370, 330
    {127, {630, 240, 420, 350, 230}},  // kind 10: endings 596, 388 (1436), 316 (1437)
    // The scorer's motion runs past the frame his partner joins at, and the
    // partner's motion past its contact frame.
    {109, {260, 0, 90}},               // kind 11: the switch at 198
    {110, {300, 0, 90}},               // kind 53: the switch at 240
    {134, {180, 0, 0, 100}},           // kind 101: the switch at 120
    {140, {170, 0, 90}},               // kind 105: the switch at 110
    {114, {220, 90}},                  // kind 61: the partner joins at 152
    {124, {0, 90}},                    // kind 62
    {119, {0, 0, 90}},                 // kind 77 (and 38)
    {128, {120, 120, 120, 120, 120, 120}},  // kind 67: contacts up to 56
    {106, {0, 0, 0, 0, 440}},          // kind 79: the touch-line motion to frame 400
    {115, {0, 0, 0, 300}},             // kind 69: the act holds its prop from 140 to 260
    // The routines: the scorer's motion past the last member's lead and
    // each member's past his contact frame.
    {135, {330, 180, 250, 300, 330}},                 // kind 106
    {136, {960, 180, 200, 180, 150, 110, 170}},       // kind 107: the last lead at 844
    {139, {300, 120, 120, 120, 120}},                 // kind 108
    {137, {320, 130, 130, 130, 130}},                 // kind 109
};

}  // namespace

std::uint16_t celebration_scene_motion_length(int position, int composite) {
  const int k = composite - 1434;
  if (k < 0 || k >= 8) return 0;
  for (const SceneSet& s : kSceneSets)
    if (s.position == position) return s.length[k];
  return 0;
}

}  // namespace writers
