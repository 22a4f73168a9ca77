// The pass watch's list of computer passes that went out for a throw-in
// (kvmatch --passes): one line each, sorted by how the ball left the pitch.
// It only reads: the match plays the same with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "match/core/pitch.h"
#include "match/harness/match_observer.h"
#include "match/harness/pass_watch.h"

namespace {

TEST(PassOutTrace, ListsEveryPassOutForAThrowInWithoutMovingPlay) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    // The first seed from 4 on whose watched match the observer puts a
    // throw-in down to a pass (at most sixteen tried), so the check does not
    // hang on one seed's draws; a struck pass that runs out is rare.
    unsigned seed = 4;
    kvtest::PassReport watched = kvtest::watch_passes(kvtest::kvmatch_options(seed, rate));
    while (watched.match.out_by_touch[0][kvtest::kOutByPass] == 0 && seed < 19)
      watched = kvtest::watch_passes(kvtest::kvmatch_options(++seed, rate));
    SCOPED_TRACE(seed);
    const kvtest::MatchReport plain = kvtest::observe_match(kvtest::kvmatch_options(seed, rate));
    EXPECT_EQ(plain.end_hash, watched.match.end_hash);

    // Every throw-in the observer puts down to a pass is one the watch saw
    // struck at the mate and cross the line, and each falls in exactly one
    // class; a man who shaped to pass and never struck the ball is no pass.
    ASSERT_GT(watched.out_throw_ins, 0);
    std::string listed;
    for (const std::string& line : watched.out_trace) listed += "\n" + line;
    EXPECT_EQ(watched.out_throw_ins, plain.out_by_touch[0][kvtest::kOutByPass]) << listed;
    EXPECT_EQ(watched.out_aimed_out + watched.out_past_him + watched.out_too_long +
                  watched.out_short,
              watched.out_throw_ins);
    ASSERT_EQ(static_cast<int>(watched.out_trace.size()), watched.out_throw_ins);

    // Each line names passer and receiver of one side, and a crossing point
    // beyond a touch line.
    for (const std::string& line : watched.out_trace) {
      SCOPED_TRACE(line);
      char how[16] = {};
      int frame = 0;
      unsigned passer = 0, receiver = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%15s f%d %u -> %u:", how, &frame, &passer, &receiver), 4);
      EXPECT_GE(passer, 1u);
      EXPECT_LE(passer, 22u);
      EXPECT_EQ((passer - 1) / 11, (receiver - 1) / 11);
      float x = 0.0f, z = 0.0f;
      ASSERT_TRUE(kvtest::read_out_point(line, x, z)) << line;
      EXPECT_GE(std::fabs(z), kTouchLineZ);  // printed to the unit
    }
  }
}

}  // namespace
