// The carry trace of the match observer (kvmatch --carry): for every throw-in
// the ball player carried over the touch line himself it lists his last
// frames beside the ball's. It only reads: the match plays the same with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "match/harness/match_observer.h"

namespace {

// A seed as kvmatch plays it (squads with their line-up positions).
kvtest::MatchReport play(std::uint32_t seed, int rate, int trace) {
  kvtest::ObserverOptions o = kvtest::kvmatch_options(seed, rate);
  o.carry_trace = trace;
  return kvtest::observe_match(o);
}

TEST(CarriedOutTrace, ListsEveryCarriedOutThrowInWithoutMovingPlay) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    // The first seed from 1 on which the ball is carried out at least once
    // (at most 8 tried).
    std::uint32_t seed = 0;
    kvtest::MatchReport traced;
    while (seed < 8 && traced.throw_ins_carried == 0) traced = play(++seed, rate, 1);
    ASSERT_GT(traced.throw_ins_carried, 0) << "no seed of 1-8 carries the ball out";
    SCOPED_TRACE(seed);
    const kvtest::MatchReport plain = play(seed, rate, 0);
    EXPECT_EQ(plain.end_hash, traced.end_hash);
    EXPECT_TRUE(plain.carry_trace.empty());
    EXPECT_LE(traced.throw_ins_carried_untouched, traced.throw_ins_carried);
    EXPECT_EQ(traced.throw_ins_carried_untouched, plain.throw_ins_carried_untouched);

    // One header per carried-out throw-in, each followed by frames of the
    // named carrier only, none later than the header's frame nor more than
    // 90 frames before it; a touch named in the header is no later either.
    std::istringstream in(traced.carry_trace);
    std::string line;
    int headers = 0, frames_under_header = 0, untouched = 0, on_task = 0, touch_lines = 0, own_touch_lines = 0;
    int after_throw_in = 0, from_stand = 0;
    bool stand_seen = false;
    unsigned frame = 0, player = 0, stand_frame = 0;
    while (std::getline(in, line)) {
      unsigned touched = 0, earlier = 0, thrower = 0;
      if (std::sscanf(line.c_str(),
                      "carried out: frame %u player %u, last touched the ball on frame %u; the throw-in before taken "
                      "%u frames earlier by %u",
                      &frame, &player, &touched, &earlier, &thrower) == 5) {
        if (headers > 0) {
          EXPECT_GT(frames_under_header, 0) << "header " << headers;
        }
        ++headers;
        frames_under_header = 0;
        stand_seen = false;
        EXPECT_LE(touched, frame);
        if (frame - touched > static_cast<unsigned>(rate)) ++untouched;
        // The throw-in before it (thrower 0: none yet) was taken earlier,
        // however the match's frame counter was set back in between.
        if (thrower != 0) {
          EXPECT_GT(earlier, 0u) << line;
          EXPECT_LE(thrower, 22u) << line;
          if (earlier <= 10u * static_cast<unsigned>(rate)) ++after_throw_in;
        } else {
          EXPECT_EQ(earlier, 0u) << line;
        }
        continue;
      }
      // Under each header, the latest ball sent off before it went out: the
      // toucher's states before and after that frame and the ball after it.
      unsigned touch_frame = 0, by = 0;
      if (std::sscanf(line.c_str(), "  touch f %u by %u", &touch_frame, &by) == 2) {
        ASSERT_GT(headers, 0) << line;
        ++touch_lines;
        if (by == player) ++own_touch_lines;
        EXPECT_LE(touch_frame, frame) << line;
        EXPECT_GE(by, 1u) << line;
        EXPECT_LE(by, 22u) << line;
        EXPECT_NE(line.find("| ball "), std::string::npos) << line;
        continue;
      }
      unsigned f = 0, id = 0;
      char own[4] = {};
      ASSERT_EQ(std::sscanf(line.c_str(), "  f %u %3s %u", &f, own, &id), 3) << line;
      ASSERT_GT(headers, 0) << line;
      EXPECT_EQ(id, player) << line;
      EXPECT_LE(f, frame) << line;
      EXPECT_LE(frame - f, 90u) << line;
      // Each frame also names the computer's task, sub-task, the side's
      // dribble-run byte and its stored run direction.
      const std::size_t bar = line.find("| task ");
      ASSERT_NE(bar, std::string::npos) << line;
      int task = -1;
      unsigned sub = 0, run = 0, wanted = 0;
      ASSERT_EQ(std::sscanf(line.c_str() + bar, "| task %d/%u run %u lw %x", &task, &sub, &run, &wanted), 4) << line;
      if (task > 0) ++on_task;
      ++frames_under_header;
      // He set off from a stand on the ball: a frame in state 0 and the next
      // one in the long push of the run (state 1, sub-state 55 or 56).
      unsigned state = 0, step = 0;
      ASSERT_EQ(std::sscanf(line.c_str() + line.find(" st "), " st %u/%u", &state, &step), 2) << line;
      if (stand_seen && f == stand_frame + 1 && state == 1 && (step == 55 || step == 56)) {
        ++from_stand;
        stand_seen = false;
      } else {
        stand_seen = state == 0;
        stand_frame = f;
      }
    }
    EXPECT_GT(frames_under_header, 0);
    // The carriers are computer players: some of their frames are on a task.
    EXPECT_GT(on_task, 0);
    EXPECT_EQ(headers, traced.throw_ins_carried);
    EXPECT_EQ(touch_lines, headers);
    // A ball carried out was, as a rule, last sent off by the carrier
    // himself (a claim of a pass that runs on is the exception).
    EXPECT_GT(2 * own_touch_lines, touch_lines);
    EXPECT_EQ(untouched, traced.throw_ins_carried_untouched);
    EXPECT_EQ(after_throw_in, traced.throw_ins_carried_after_throw_in);
    EXPECT_EQ(traced.throw_ins_carried_after_throw_in, plain.throw_ins_carried_after_throw_in);
    EXPECT_EQ(from_stand, traced.throw_ins_carried_from_stand);
    EXPECT_LE(traced.throw_ins_carried_from_stand, traced.throw_ins_carried);
    EXPECT_EQ(traced.throw_ins_carried_from_stand, plain.throw_ins_carried_from_stand);
  }
}

}  // namespace
