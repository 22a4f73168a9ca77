#include "writers/foul_scene_motions.h"

namespace writers {

namespace {

struct SceneLength {
  std::uint16_t base;
  std::uint16_t length;  // past the last frame the scene reads
};

// The frames in the comments are the last the foul scene acts on.
constexpr SceneLength kLengths[] = {
    {47, 90},   {48, 90},   {50, 170},  {52, 90},   // confrontations: cue at 140 (50), 60 (52)
    {55, 90},   {56, 90},   {57, 90},   {58, 90},   // victim down pairs: cue at 56
    {59, 150},  {60, 110},  {61, 130},  {62, 90},   // victim down: 120 (59), 80 (60), 100 (61)
    {71, 170},                                       // ball put down at 144
    {105, 90},  {106, 90},                           // the talk's lead-in
    {107, 70},                                       // card up at 38
    {108, 290},                                      // card 146, away 262
    {109, 260},                                      // card pair 52, away 230
    {110, 140},                                      // notebook 2, yellow off 66, red up 110
    {111, 90},                                       // notebook 22, card 56
    {112, 90},                                       // card 58
    {113, 500},                                      // card 204, raised 360, off 468
    {114, 80},  {115, 90},                           // card away 56 (115)
    {117, 90},  {118, 140}, {119, 90},               // card away 64, 112, 60
    {121, 70},  {126, 70},                           // card away 36, 42
    {122, 170},                                      // penalty given: protests cued at 44, 72, 156
    {123, 190},                                      // notebook 22, card 52, off 144, pencil 162
    {124, 70},  {125, 70},  {127, 90},  {128, 90},  {129, 90},
    {130, 80},                                       // card away 48
    {131, 110}, {133, 110},                          // card away 60 / 52, pencil 80
    {132, 70},  {134, 70},                           // pencil 40 / 34
    {135, 140},                                      // pencil off 114
    {154, 90},  {157, 340}, {159, 90},  {162, 340},  // the injured victim's scenes: 304 (157, 162)
    {192, 90},  {193, 90},  {195, 180},  {196, 90}, {201, 90},  // ball handed over at 156; 196 from 56
    {220, 70},  {221, 90},  {414, 70},
    {300, 170},                                      // the carded penalty's keeper cued at 148
    {116, 330}, {155, 330}, {156, 330},              // player down: the second attendant cued at 152
};

}  // namespace

std::uint16_t foul_scene_motion_length(int base) {
  for (const SceneLength& l : kLengths)
    if (l.base == base) return l.length;
  return 0;
}

}  // namespace writers
