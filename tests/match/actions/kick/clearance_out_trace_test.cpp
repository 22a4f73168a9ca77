// The clearance watch (kvmatch --clear): every clearance followed from its
// strike to where it ended, and one line for each that went out for a
// throw-in. It only reads: the match plays the same with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "match/core/pitch.h"
#include "match/harness/clearance_watch.h"
#include "match/harness/match_observer.h"
#include "match/harness/seed_scan.h"

namespace {

TEST(ClearanceOutTrace, FollowsEveryClearanceToItsEndWithoutMovingPlay) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    kvtest::ClearanceReport watched;
    // The first seed from 2 on whose short match a clearance goes out for a
    // throw-in (at most eight tried). Only the watch tells a struck
    // clearance from a ball that ran into a man in a clearance state: the
    // observer puts a throw-in down to the state of the last touch, so it
    // counts both.
    const kvtest::SeedScan scan =
        kvtest::find_seed(2, 8, rate, "a clearance out for a throw-in", [&](std::uint32_t seed) {
          watched = kvtest::watch_clearances(kvtest::kvmatch_options(seed, rate), true);
          return watched.throw_ins[0] + watched.throw_ins[1] > 0;
        });
    ASSERT_TRUE(scan.found) << scan.failure();
    const kvtest::MatchReport plain = kvtest::observe_match(kvtest::kvmatch_options(scan.seed, rate));
    EXPECT_EQ(plain.end_hash, watched.match.end_hash);

    // Each clearance is followed to one end; only one still in the air at
    // full time may have none.
    int struck = 0, ended = 0, out = 0;
    for (int how = 0; how < 2; ++how) {
      struck += watched.struck[how];
      ended += watched.to_mate[how] + watched.to_opponent[how] + watched.throw_ins[how] + watched.corners[how] +
               watched.goal_kicks[how] + watched.other_end[how];
      out += watched.throw_ins[how];
      EXPECT_LE(watched.throw_ins_near_line[how], watched.throw_ins[how]);
      EXPECT_LE(watched.throw_ins_unpressed[how], watched.throw_ins[how]);
    }
    EXPECT_GE(struck, ended);
    EXPECT_LE(struck - ended, 1);
    // The observer counts the same clearances: the jumping and volleyed
    // ones with the rest, no ball that ran into a man.
    EXPECT_EQ(watched.match.clearances, struck);
    EXPECT_EQ(static_cast<int>(watched.all_list.size()), ended);
    ASSERT_GT(out, 0);
    ASSERT_EQ(static_cast<int>(watched.out_list.size()), out);
    // Each of them is a throw-in the observer puts down to a clearance.
    EXPECT_LE(out, plain.out_by_touch[0][kvtest::kOutByClearance]);

    // Each line names a kicker and how he came to it, and a crossing point
    // beyond a touch line.
    for (const std::string& line : watched.out_list) {
      SCOPED_TRACE(line);
      unsigned frame = 0, counter = 0, kicker = 0;
      char how[16] = {};
      ASSERT_EQ(std::sscanf(line.c_str(), "f%u fc%u %u %15s", &frame, &counter, &kicker, how), 4);
      EXPECT_GE(kicker, 1u);
      EXPECT_LE(kicker, 22u);
      EXPECT_TRUE(std::string(how) == "chosen" || std::string(how) == "first-time") << how;
      float x = 0.0f, z = 0.0f;
      ASSERT_TRUE(kvtest::read_out_point(line, x, z)) << line;
      EXPECT_GE(std::fabs(z), kTouchLineZ);  // printed to the unit
    }
  }
}

}  // namespace
