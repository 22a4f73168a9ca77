// The small rules of the conceding side and the pitch zones the
// celebration steps read: zone lines count only strictly beyond them, two
// segments that touch cross, and each reaction code plays in its sub-state.
#include <gtest/gtest.h>

#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/scenes/celebration.h"
#include "match/scenes/player_table.h"

namespace {

TEST(CelebrationZones, ZoneLinesCountOnlyStrictlyBeyond) {
  kvtest::reset_match_world(3);
  struct Case {
    float x, z;
    int code;
  };
  for (const Case& c : {Case{0.0f, 0.0f, 0x00}, Case{9241.0f, 963.0f, 0x00}, Case{9242.0f, 964.0f, 0x24},
                        Case{-10650.0f, -2345.0f, 0x36}, Case{12058.0f, 5161.0f, 0x3f},
                        Case{12058.0f, 6185.0f, 0x7f}}) {
    MatchPlayer& p = kvtest::place_player(5, c.x, c.z);
    EXPECT_EQ(pitch_zone_code(player_entry(&p)), c.code) << c.x << ", " << c.z;
  }
}

TEST(ConcedingSide, SegmentsThatTouchCross) {
  EXPECT_TRUE(segments_cross(0, 0, 10, 10, 0, 10, 10, 0));
  EXPECT_TRUE(segments_cross(0, 0, 10, 0, 10, 0, 10, 10)) << "touching at an end";
  EXPECT_FALSE(segments_cross(0, 0, 10, 0, 0, 1, 10, 1)) << "parallel";
  EXPECT_FALSE(segments_cross(0, 0, 1, 1, 5, 5, 6, 7)) << "boxes apart";
}

TEST(ConcedingSide, EachReactionCodePlaysInItsSubState) {
  kvtest::reset_match_world(3);
  MatchPlayer& p = kvtest::place_player(14, 0.0f, 0.0f);
  PlayerTableEntry e = player_entry(&p);
  struct Case {
    std::uint8_t code;
    std::uint16_t sub;
  };
  for (const Case& c : {Case{0, 120}, Case{34, 120}, Case{5, 117}, Case{54, 117}, Case{56, 124}, Case{62, 124},
                        Case{9, 77}, Case{31, 77}, Case{66, 77}, Case{48, 115}, Case{47, 115}, Case{2, 115}}) {
    p.sub_state = 77;
    e.control->reaction_code = c.code;
    celebration_reaction_substate(e);
    EXPECT_EQ(p.sub_state, c.sub) << int(c.code);
  }
}

}  // namespace
