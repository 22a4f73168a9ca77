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
    // The first seed from 4 on which a pass runs out for a throw-in (at most
    // eight tried), so the check does not hang on one seed's draws.
    unsigned seed = 4;
    kvtest::MatchReport plain = kvtest::observe_match(kvtest::kvmatch_options(seed, rate));
    while (plain.out_by_touch[0][kvtest::kOutByPass] == 0 && seed < 11)
      plain = kvtest::observe_match(kvtest::kvmatch_options(++seed, rate));
    SCOPED_TRACE(seed);
    const kvtest::PassReport watched = kvtest::watch_passes(kvtest::kvmatch_options(seed, rate));
    EXPECT_EQ(plain.end_hash, watched.match.end_hash);

    // Every throw-in the observer puts down to a pass is one the watch saw
    // cross the line, and each falls in exactly one class. The watch also
    // follows a first-time clearance that names a mate (its own class),
    // which the observer puts down to the clearance, not to a pass.
    ASSERT_GT(watched.out_throw_ins, 0);
    EXPECT_EQ(watched.out_throw_ins - watched.out_clearance, plain.out_by_touch[0][kvtest::kOutByPass]);
    EXPECT_EQ(watched.out_clearance + watched.out_aimed_out + watched.out_past_him + watched.out_too_long +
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
