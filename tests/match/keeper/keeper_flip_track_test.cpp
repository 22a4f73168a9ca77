// The keeper watch's flip count: a keeper who goes straight back into the
// state he left, after a stay in the one between no longer than the flip
// window (six frames at 60 Hz, five at 50 Hz), flips; a longer stay, a
// third state or a return outside open play does not. Flips close together
// make one run.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "match/harness/keeper_watch.h"

namespace {

struct Stay {
  std::uint8_t state;
  int frames;
  bool play = true;
};

kvtest::KeeperFlips play_through(int rate, const std::vector<Stay>& stays) {
  kvtest::KeeperFlipTrack track(rate);
  kvtest::KeeperFlips flips;
  std::uint32_t frame = 0;
  for (const Stay& s : stays)
    for (int i = 0; i < s.frames; ++i) track.step(s.state, s.play, ++frame, flips);
  return flips;
}

TEST(KeeperFlipTrack, AReturnAfterAShortStayIsAFlipAtBothRates) {
  struct Case {
    const char* what;
    int rate;
    std::vector<Stay> stays;
    int flips;
  };
  const Case cases[] = {
      {"one frame in 7 and back", 60, {{130, 20}, {7, 1}, {130, 20}}, 1},
      {"six frames in 7 at 60 Hz", 60, {{130, 20}, {7, 6}, {130, 20}}, 1},
      {"seven frames in 7 at 60 Hz", 60, {{130, 20}, {7, 7}, {130, 20}}, 0},
      {"five frames in 7 at 50 Hz", 50, {{130, 20}, {7, 5}, {130, 20}}, 1},
      {"six frames in 7 at 50 Hz", 50, {{130, 20}, {7, 6}, {130, 20}}, 0},
      {"on to a third state", 60, {{130, 20}, {157, 2}, {137, 20}}, 0},
      {"back while play stands", 60, {{130, 20}, {7, 2, false}, {130, 20, false}}, 0},
      {"each return of an alternation", 60, {{130, 5}, {157, 2}, {130, 5}, {157, 2}, {130, 5}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(play_through(c.rate, c.stays).count, c.flips);
  }
}

TEST(KeeperFlipTrack, FlipsAreCountedByPairAndCloseOnesMakeOneRun) {
  // Three flips between 130 and 157 (back to 130, back to 157 after five
  // frames, back to 130 again), then one between 130 and 7 long after.
  const kvtest::KeeperFlips f = play_through(
      60, {{130, 30}, {157, 2}, {130, 5}, {157, 2}, {130, 100}, {7, 1}, {130, 10}});
  EXPECT_EQ(f.count, 4);
  const auto out = f.by_pair.find({130, 157});
  ASSERT_NE(out, f.by_pair.end());
  EXPECT_EQ(out->second, 3);
  const auto seven = f.by_pair.find({7, 130});
  ASSERT_NE(seven, f.by_pair.end());
  EXPECT_EQ(seven->second, 1);
  // The run: from the first flip (frame 33, back in 130) to the third
  // (frame 40, back in 130 again); the flip alone later is a run of 0.
  EXPECT_EQ(f.longest_run_frames, 7u);
}

}  // namespace
