// The referee's whistles and the match cues raised where play stops: a foul
// called and an offside found blow the call whistle, the offside free kick
// its own whistle, and a period end stops the highlight music.
#include <gtest/gtest.h>

#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/offside.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/scenes/period_end.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

using kvtest::Out;
using kvtest::RecordedOutput;

// The first two numbers are matched against Out::kRefereeCue records and the last against
// Out::kMatchSoundCue, so they are not one shared numbering.
constexpr int kCallWhistleCue = 3, kOffsideFreeKickWhistle = 4, kHighlightMusicStop = 18;

TEST(RefereeWhistles, AFoulCalledBlowsTheCallWhistle) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  kvtest::place_player(5, 0.0f, 0.0f);
  kvtest::place_player(16, 100.0f, 0.0f);
  // The foul record is filled in by hand, so call_foul() is exercised without a contact having to
  // be played out first.
  g_foul_watch.called.offender = 16;
  g_foul_watch.called.victim = 5;
  kvtest::OutputRecorder rec;
  call_foul(0);
  // Comparing the whole list also fails on a second whistle, not just on a missing or different
  // one.
  EXPECT_EQ(rec.of(Out::kRefereeCue), (std::vector<RecordedOutput>{{Out::kRefereeCue, kCallWhistleCue}}));
  EXPECT_EQ(get_game_state(1), kSituationFoul);
}

TEST(RefereeWhistles, AnOffsideFoundBlowsTheCallThenTheFreeKickItsOwnWhistle) {
  kvtest::reset_match_world();
  // Needed here because frames are run after the whistle, unlike in the foul test, which stops at
  // call_foul().
  install_stoppage_handlers();
  kvtest::start_open_play();
  kvtest::place_player(9, 6000.0f, 0.0f);
  kvtest::place_ball(5000.0f, -28.0f, 0.0f);
  OffsideWatch& w = g_offside_watch;
  w.offender = 9;
  // Set to 1 so that the single offside_check() call below is expected to report the offside.
  w.whistle_timer = 1;
  w.restart_line_x = 6000.0f;
  kvtest::OutputRecorder rec;
  ASSERT_EQ(offside_check(), 1);
  EXPECT_EQ(rec.of(Out::kRefereeCue), (std::vector<RecordedOutput>{{Out::kRefereeCue, kCallWhistleCue}}));
  ASSERT_EQ(get_game_state(1), kSituationOffside);
  // Drops the call whistle, so front() below is the first referee cue of the frames that follow.
  rec.clear();
  kvtest::run_match_frames(3);
  const std::vector<RecordedOutput> whistles = rec.of(Out::kRefereeCue);
  ASSERT_FALSE(whistles.empty());
  EXPECT_EQ(whistles.front(), (RecordedOutput{Out::kRefereeCue, kOffsideFreeKickWhistle}));
}

TEST(RefereeWhistles, APeriodEndStopsTheHighlightMusic) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  set_game_state(1, kSituationPeriodEnd);
  kvtest::OutputRecorder rec;
  // The situation's update is called directly, so no frames are run.
  situation_10_update();
  EXPECT_GE(rec.find({Out::kMatchSoundCue, kHighlightMusicStop}), 0);
}

}  // namespace
