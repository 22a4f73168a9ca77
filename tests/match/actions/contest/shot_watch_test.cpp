// The shot watch of the match observer (kvmatch --shots): it follows every
// shot from the foot to its end and, for one touched by the keeper or an
// opponent, on to where the ball went. It only reads: the match plays the
// same with it.
#include <gtest/gtest.h>

#include "match/core/action_codes.h"
#include "match/core/match_frame.h"
#include "match/core/pitch.h"
#include "match/harness/match_observer.h"
#include "match/harness/shot_watch.h"

namespace {

int gauge_shots_of(const kvtest::ShotReport& r) {
  int n = 0;
  for (const kvtest::ShotRecord& s : r.shots) n += s.state == kActGaugeKick;
  return n;
}

TEST(ShotWatch, FollowsEveryShotsHeightAndWhereATouchedOneWentWithoutMovingPlay) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    // The first seed from 1 whose five minutes, as kvmatch plays them, have
    // a gauge shot (at most eight tried), so the check does not hang on one
    // seed's draws.
    unsigned seed = 1;
    kvtest::ShotReport watched = kvtest::watch_shots(kvtest::kvmatch_options(seed, rate));
    while (gauge_shots_of(watched) == 0 && seed < 8) watched = kvtest::watch_shots(kvtest::kvmatch_options(++seed, rate));
    SCOPED_TRACE(seed);
    const kvtest::MatchReport plain = kvtest::observe_match(kvtest::kvmatch_options(seed, rate));
    EXPECT_EQ(plain.end_hash, watched.match.end_hash);
    ASSERT_FALSE(watched.shots.empty());
    int gauge_shots = 0;
    for (const kvtest::ShotRecord& s : watched.shots) {
      SCOPED_TRACE(testing::Message() << "shot on frame " << s.frame);
      // A shot leaves the foot on the ground or below the bar, and its
      // highest point near the foot is no higher than its highest point.
      EXPECT_LE(s.peak_1500, s.peak);
      if (s.height_1500 >= 0.0f) {
        EXPECT_LE(s.height_1500, s.peak);
      }
      gauge_shots += s.state == kActGaugeKick;
      const bool touched = s.end == kvtest::ShotEnd::kKeeper || s.end == kvtest::ShotEnd::kOpponent;
      if (!touched) {
        EXPECT_EQ(s.toucher_state, 0);
        EXPECT_EQ(s.out_after, 0);
      } else {
        EXPECT_NE(s.toucher_state, 0);
      }
      if (s.out_after != 0) {
        EXPECT_NE(s.out_after, kSituationOpenPlay);
      }
      // A shot over the bar crossed the line higher than the bar.
      if (s.end == kvtest::ShotEnd::kOverBar) {
        EXPECT_GT(s.peak, -kCrossbarHeight);
      }
    }
    EXPECT_GT(gauge_shots, 0);
  }
}

}  // namespace
