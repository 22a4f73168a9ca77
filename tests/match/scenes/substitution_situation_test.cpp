// The substitution stoppage: a substitution pending at a throw-in stops the
// restart, is applied (the incoming player takes the outgoing player's place
// on the pitch) and the throw-in is then taken, at both rates; the summary's
// decision whether a scene is worth showing; the choice of the substitutions
// shown; where play resumes.
#include <utility>

#include <gtest/gtest.h>

#include "core/fade.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/stoppage_scenario.h"
#include "match/scenes/shootout_scenes.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/scenes/substitution_situation.h"
#include "match/setpieces/restarts.h"

namespace {

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// The figure that stands at a sheet position of a team.
const MatchPlayer& figure_at(int team, int position) {
  return g_match_players.slots[((team + g_match_frame.period) & 1) * kLineupSize + position + 1];
}

class SubstitutionAtThrowIn : public ::testing::TestWithParam<kvtest::RateCase> {};

// Side 0 brings squad member 14 on for member 5 while the ball is out for
// its throw-in: the stoppage is entered, the substitution applied, and the
// throw-in taken afterwards.
TEST_P(SubstitutionAtThrowIn, TheSubstitutionIsMadeAndTheThrowInTaken) {
  kvtest::reset_stoppage_world(GetParam().fps_kind);
  while (!request_screen_fade(kFadeKindIn, 255)) draw_screen_fade();
  ASSERT_TRUE(queue_substitution_request(0, 14, 5));
  g_ball.prev_x = 3000.0f;
  g_ball.prev_z = 8736.0f;
  kvtest::place_ball(3000.0f, kBallRestHeight, 8800.0f);
  record_ball_touch(16);
  g_match_flow.out_toucher = 16;
  ASSERT_GT(handle_ball_out(), 0);
  ASSERT_EQ(get_game_state(1), kSituationThrowIn);
  const MatchPlayer referee_before = g_match_players.slots[0];
  bool stopped = false;
  int scene_frames = 0, board_in = 100, board_out = 100;
  // The ball's height before the scene, and once it has ended.
  float ball_y_before = 0.0f, ball_y_after = 0.0f;
  // Where the outgoing figure stands in the scene, first and last.
  float out_start_z = 0.0f, out_end_z = 0.0f;
  bool was_in_scene = false;
  const kvtest::OutputRecorder rec;
  // The frame of the scene the caption was shown on.
  int caption_frame = -1;
  for (int i = 0; i < 30 * g_sim_rate.sim_fps && !in_open_play(); ++i) {
    const std::size_t shows = rec.of(kvtest::Out::kHudSubstitutionNoticeShow).size();
    const float ball_y = g_ball.m.y;
    kvtest::run_scenario_frames(1);
    stopped = stopped || get_game_state(1) == kSituationSubstitution;
    const bool in_scene =
        get_game_state(1) == kSituationSubstitution && get_game_state(2) == 2 && g_substitution_situation.run_step;
    if (in_scene && !was_in_scene) ball_y_before = ball_y;
    if (was_in_scene && get_game_state(1) != kSituationSubstitution) {
      ball_y_after = g_ball.m.y;
      was_in_scene = false;
    }
    was_in_scene = was_in_scene || in_scene;
    if (in_scene) {
      scene_frames += 1;
      if (rec.of(kvtest::Out::kHudSubstitutionNoticeShow).size() > shows) caption_frame = scene_frames;
      const SubstitutionSituation& s = g_substitution_situation;
      EXPECT_LT(g_ball.m.y, -10000.0f) << "the ball is in view during the scene";
      if (s.board_shown[0] != 100) board_in = s.board_shown[0], board_out = s.board_shown[1];
      // The official holds the board on the near touchline, the incoming
      // player beside him; the first team-mate on the pitch (squad member
      // 1) lends his figure to the outgoing player, who walks off from the
      // pitch toward the touchline.
      EXPECT_LT(s.kinds[0], 7) << int(s.kinds[0]);
      EXPECT_EQ(g_match_players.slots[0].z, 8990.0f);
      EXPECT_NEAR(figure_at(0, 5).x, -350.0f, 0.01f);
      EXPECT_NEAR(figure_at(0, 5).z, 9010.0f, 0.01f);
      EXPECT_EQ(s.out_figure[0], figure_at(0, 1).id);
      EXPECT_EQ(figure_at(0, 1).squad_slot, 5);
      EXPECT_EQ(line_up_position(0, 5), 1);
      if (scene_frames == 1) out_start_z = figure_at(0, 1).z;
      out_end_z = figure_at(0, 1).z;
      EXPECT_EQ(figure_at(0, 1).action_state, kActSceneIdle);
      // The camera follows the incoming player from a fixed spot.
      if (scene_frames > 2) {
        EXPECT_EQ(scene_shot_subject(), figure_at(0, 5).id);
      }
    }
  }
  EXPECT_LT(out_start_z, 9010.0f - 1000.0f) << "the outgoing player did not start on the pitch";
  EXPECT_GT(out_end_z - out_start_z, 2000.0f) << "the outgoing player did not walk off";
  EXPECT_TRUE(stopped) << "the substitution stoppage was not entered";
  // The scene is staged and runs its full length (nobody skips it).
  EXPECT_GE(scene_frames, kSubstitutionSceneSeconds * g_sim_rate.sim_fps - 9);
  EXPECT_EQ(board_in, g_team_data.squads[0][14].number + 1);
  EXPECT_EQ(board_out, g_team_data.squads[0][5].number + 1);
  // The caption names both players from the scene's start (side 0, squad
  // member 5 off, 14 on), comes up three seconds in and goes with the scene.
  const std::vector<kvtest::RecordedOutput> notices = rec.of(kvtest::Out::kHudSubstitutionNotice);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], (kvtest::RecordedOutput{kvtest::Out::kHudSubstitutionNotice, 1, 5 * 100 + 14}));
  EXPECT_EQ(notices[1].a, 0) << "the caption stayed up after the scene";
  EXPECT_EQ(rec.of(kvtest::Out::kHudSubstitutionNoticeShow).size(), 1u);
  EXPECT_EQ(caption_frame, 3 * g_sim_rate.sim_fps + 1);
  EXPECT_EQ(g_match_players.slots[0].z, referee_before.z) << "the official was not put back";
  EXPECT_EQ(ball_y_after, ball_y_before) << "the ball was not brought back into view";
  ASSERT_TRUE(in_open_play()) << "the throw-in was not taken after the substitution";
  EXPECT_EQ(g_ball.state, kBallThrownIn);
  // Applied and marked shown; the incoming player stands in the outgoing
  // player's place on the pitch, the outgoing one on the bench.
  EXPECT_EQ(g_substitution_state.subs_pending[0], 0);
  EXPECT_EQ(g_substitution_state.subs_done[0], 1);
  EXPECT_EQ(g_substitution_state.subs_shown[0], 1);
  EXPECT_EQ(line_up_position(0, 14), 5);
  EXPECT_EQ(line_up_position(0, 5), 14);
  EXPECT_EQ(figure_at(0, 5).squad_slot, 14);
  EXPECT_NE(figure_at(0, 5).x, kOffPitchX);
  // The lender has his place and his figure back.
  EXPECT_EQ(line_up_position(0, 1), 1);
  EXPECT_EQ(figure_at(0, 1).squad_slot, 1);
  EXPECT_EQ(g_substitution_situation.summary_present, 0) << "the summary outlived the stoppage";
}

// A skip press in the scene ends it at once: the closing fade starts, and
// play resumes as after a full scene, the official back where he stood.
TEST_P(SubstitutionAtThrowIn, ASkipPressEndsTheSceneAndTheThrowInIsTaken) {
  kvtest::reset_stoppage_world(GetParam().fps_kind);
  while (!request_screen_fade(kFadeKindIn, 255)) draw_screen_fade();
  // The sheet after the skipped scene is the one before with this one change.
  auto expected = g_team_data.sheets[0].line_up;
  std::swap(expected[5], expected[14]);
  const auto other_sheet = g_team_data.sheets[1].line_up;
  ASSERT_TRUE(queue_substitution_request(0, 14, 5));
  g_ball.prev_x = 3000.0f;
  g_ball.prev_z = 8736.0f;
  kvtest::place_ball(3000.0f, kBallRestHeight, 8800.0f);
  record_ball_touch(16);
  g_match_flow.out_toucher = 16;
  ASSERT_GT(handle_ball_out(), 0);
  const float referee_z = g_match_players.slots[0].z;
  const int fps = g_sim_rate.sim_fps;
  int scene_frames = 0;
  bool skipped = false;
  const kvtest::OutputRecorder rec;
  for (int i = 0; i < 30 * fps && !in_open_play(); ++i) {
    const bool in_scene = get_game_state(1) == kSituationSubstitution && get_game_state(2) == 2 &&
                          g_substitution_situation.run_step == 1;
    if (in_scene && !skipped && g_substitution_situation.scene_frames == fps) {
      // The press, as the pad records hold it for the scene's step.
      g_match_pads.records[0].pressed = kSceneSkipButtons;
      situation_17_update();
      g_match_pads.records[0].pressed = 0;
      skipped = true;
    }
    kvtest::run_scenario_frames(1);
    if (in_scene) scene_frames += 1;
  }
  ASSERT_TRUE(skipped) << "the scene never ran";
  EXPECT_LT(scene_frames, fps * (kSubstitutionSceneSeconds / 2)) << "the skip did not end the scene";
  ASSERT_TRUE(in_open_play()) << "the throw-in was not taken after the skipped scene";
  EXPECT_EQ(g_ball.state, kBallThrownIn);
  EXPECT_EQ(line_up_position(0, 14), 5);
  EXPECT_EQ(g_team_data.sheets[0].line_up, expected) << "the sheet is not the one before plus the change";
  EXPECT_EQ(g_team_data.sheets[1].line_up, other_sheet);
  EXPECT_EQ(figure_at(0, 5).squad_slot, 14);
  for (int pos = 0; pos < kLineupSize; ++pos)
    EXPECT_EQ(figure_at(0, pos).squad_slot, g_team_data.sheets[0].line_up[pos]) << "position " << pos;
  EXPECT_EQ(g_match_players.slots[0].z, referee_z);
  // Skipped before it came up, the caption is never shown, and it goes.
  EXPECT_TRUE(rec.of(kvtest::Out::kHudSubstitutionNoticeShow).empty());
  const std::vector<kvtest::RecordedOutput> notices = rec.of(kvtest::Out::kHudSubstitutionNotice);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().a, 0);
  EXPECT_EQ(g_substitution_situation.ball_hidden, 0);
  EXPECT_GT(g_ball.m.y, -1000.0f) << "the ball stayed out of view after the skipped scene";
}

INSTANTIATE_TEST_SUITE_P(Rates, SubstitutionAtThrowIn, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// Whether the pending requests are worth a scene: one request is; three in
// all never are (the check applies them itself); a second request of the
// other side after one of its substitutions was shown is not, its interest
// being below 3.
TEST(SubstitutionSummary, TheShowBitByThePendingRequests) {
  struct Case {
    const char* name;
    int side0, side1;   // requests queued per side
    int shown1;          // side 1's substitutions already shown
    int show;
  };
  const Case cases[] = {
      {"one of side 0", 1, 0, 0, 1}, {"one of side 1", 0, 1, 0, 1},  {"two of side 0", 2, 0, 0, 1},
      {"one each", 1, 1, 0, 1},      {"three in all", 2, 1, 0, 0}, {"three of side 1", 0, 3, 0, 0},
      {"one of side 1 after one shown", 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_stoppage_world(0);
    if (c.shown1) {
      ASSERT_TRUE(queue_substitution_request(1, 20, 9));
      apply_pending_substitutions();
      g_substitution_state.subs_shown[1] = g_substitution_state.subs_done[1];
    }
    for (int k = 0; k < c.side0; ++k) ASSERT_TRUE(queue_substitution_request(0, std::uint8_t(12 + k), std::uint8_t(2 + k)));
    for (int k = 0; k < c.side1; ++k) ASSERT_TRUE(queue_substitution_request(1, std::uint8_t(15 + k), std::uint8_t(3 + k)));
    set_game_state(1, kSituationThrowIn);
    EXPECT_EQ(build_substitution_summary(), c.show);
    const SubstitutionSummary& s = g_substitution_situation.summary;
    EXPECT_EQ(s.pending[0], c.side0);
    EXPECT_EQ(s.pending[1], c.side1);
    EXPECT_EQ((s.flags & substitution_flag::kSide0Pending) != 0, c.side0 > 0);
    EXPECT_EQ((s.flags & substitution_flag::kSide1Pending) != 0, c.side1 > 0);
    EXPECT_EQ(g_substitution_situation.saved_situation, kSituationThrowIn);
    reset_substitution_scene();
    EXPECT_EQ(g_substitution_situation.summary_present, 0);
  }
}

// Three pending requests: the check applies them at once, without the
// stoppage, and asks for the model reload.
TEST(SubstitutionSummary, ThreeRequestsAreAppliedWithoutAScene) {
  kvtest::reset_stoppage_world(0);
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(queue_substitution_request(0, std::uint8_t(12 + k), std::uint8_t(2 + k)));
  set_game_state(1, kSituationThrowIn);
  while (!request_screen_fade(kFadeKindOut, 255)) draw_screen_fade();
  EXPECT_EQ(check_pending_substitution(), 2);
  EXPECT_EQ(get_game_state(1), kSituationThrowIn);
  EXPECT_EQ(g_substitution_state.subs_done[0], 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(line_up_position(0, std::uint8_t(12 + k)), 2 + k);
  // Each player coming on is shown beside the near touch line on his side's
  // half, walking to his place; the players going off have no figure left.
  for (int k = 0; k < 3; ++k) {
    const MatchPlayer& p = figure_at(0, 2 + k);
    EXPECT_EQ(p.squad_slot, 12 + k);
    EXPECT_EQ(p.z, kTouchLineZ + 128.0f) << "not at the touch line";
    EXPECT_LT(p.x * ((p.team & 1) ? -1.0f : 1.0f), 0.0f) << "not on his side's half";
    EXPECT_EQ(p.action_state, 253);
    const MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    EXPECT_EQ(mp->model_visible, 1);
    EXPECT_EQ(mp->active, 1);
  }
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if ((p.team & 1) != 0) continue;
    EXPECT_TRUE(p.squad_slot < 2 || p.squad_slot > 4) << "a player going off kept a figure";
  }
  screen_fade_clear();
}

// Two requests of one side at equal interest are both shown, the first in
// the side's own entry; the incoming figures are those now at the outgoing
// players' positions.
TEST(SubstitutionChoice, TwoRequestsOfOneSideAreBothShown) {
  kvtest::reset_stoppage_world(0);
  ASSERT_TRUE(queue_substitution_request(0, 12, 2));
  ASSERT_TRUE(queue_substitution_request(0, 13, 7));
  set_game_state(1, kSituationThrowIn);
  ASSERT_EQ(build_substitution_summary(), 1);
  EXPECT_EQ(prepare_substitutions(), 1);
  const SubstitutionSituation& s = g_substitution_situation;
  ASSERT_EQ(s.shown[0].side, 0);
  ASSERT_EQ(s.shown[1].side, 0);
  EXPECT_EQ(s.shown[0].request, 0);
  EXPECT_EQ(s.shown[1].request, 1);
  EXPECT_EQ(s.in_figure[0], figure_at(0, 2).id);
  EXPECT_EQ(s.in_figure[1], figure_at(0, 7).id);
  EXPECT_EQ(figure_at(0, 2).squad_slot, 12);
  EXPECT_EQ(s.in_values[0][0], 12);
  EXPECT_EQ(s.out_values[0][1], 7);
  // Squad members 1 and 3, the first on the pitch taking no part, lend
  // their figures to the two outgoing players, swapped with them on the
  // sheet for the scene.
  EXPECT_EQ(s.out_figure[0], figure_at(0, 1).id);
  EXPECT_EQ(s.out_figure[1], figure_at(0, 3).id);
  EXPECT_EQ(figure_at(0, 1).squad_slot, 2);
  EXPECT_EQ(figure_at(0, 3).squad_slot, 7);
  EXPECT_EQ(line_up_position(0, 2), 1);
  EXPECT_EQ(line_up_position(0, 1), 12);
  EXPECT_EQ(s.figure_mask, 1u | (1u << s.in_figure[0]) | (1u << s.in_figure[1]) | (1u << s.out_figure[0]) |
                               (1u << s.out_figure[1]));
  // However the scene ends, the lenders have their places back.
  reset_substitution_scene();
  EXPECT_EQ(line_up_position(0, 1), 1);
  EXPECT_EQ(line_up_position(0, 3), 3);
  EXPECT_EQ(line_up_position(0, 2), 12);
  EXPECT_EQ(line_up_position(0, 7), 13);
  EXPECT_EQ(figure_at(0, 1).squad_slot, 1);
  EXPECT_EQ(figure_at(0, 3).squad_slot, 3);
  reset_substitution_scene();
  EXPECT_EQ(line_up_position(0, 1), 1);
}

// The keeper never lends his figure, nor a player carried off; an outgoing
// player who is off the sheet gets no figure (the assistant plays his part).
TEST(SubstitutionChoice, LenderIsAnAvailableOutfieldTeamMate) {
  kvtest::reset_stoppage_world(0);
  g_team_data.squads[0][1].on_sheet = 0;
  ASSERT_TRUE(queue_substitution_request(0, 12, 2));
  set_game_state(1, kSituationThrowIn);
  ASSERT_EQ(build_substitution_summary(), 1);
  ASSERT_EQ(prepare_substitutions(), 1);
  const SubstitutionSituation& s = g_substitution_situation;
  const int entry = s.shown[0].interest >= 0 ? 0 : 1;
  EXPECT_EQ(s.out_figure[entry], figure_at(0, 3).id);
  EXPECT_EQ(figure_at(0, 3).squad_slot, 2);
  reset_substitution_scene();
  EXPECT_EQ(figure_at(0, 3).squad_slot, 3);

  kvtest::reset_stoppage_world(0);
  ASSERT_TRUE(queue_substitution_request(0, 12, 2));
  g_team_data.squads[0][2].on_sheet = 0;
  set_game_state(1, kSituationThrowIn);
  ASSERT_EQ(build_substitution_summary(), 1);
  ASSERT_EQ(prepare_substitutions(), 1);
  EXPECT_EQ(s.out_figure[0], kNoPlayer);
  EXPECT_EQ(s.out_figure[1], kNoPlayer);
  EXPECT_EQ(line_up_position(0, 1), 1);
  ASSERT_EQ(choose_scene_kinds(), 1);
  EXPECT_GE(s.kinds[s.shown[0].interest >= 0 ? 0 : 1], 7);
  reset_substitution_scene();
}

TEST(SubstitutionResume, ByTheRestartKindThenByTheSavedSituation) {
  struct Case {
    std::uint8_t kind, saved, situation, step;
  };
  const Case cases[] = {
      {0, 3, 2, 10},  {1, 0, 3, 10},   {2, 0, 4, 11},  {3, 0, 24, 10}, {5, 0, 9, 13}, {9, 0, 28, 7},
      {7, 0, 2, 10},  {7, 4, 4, 11},   {7, 5, 9, 13},  {7, 9, 28, 7},  {7, 24, 24, 10}, {7, 6, 3, 10},
      {255, 3, 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " / " << int(c.saved));
    const ResumePoint r = substitution_resume_point(c.kind, c.saved);
    EXPECT_EQ(r.situation, c.situation);
    EXPECT_EQ(r.step, c.step);
  }
}

}  // namespace

// The staging's tables: the bank variant that holds two scene kinds, the
// motion of each figure, the board's digit cells, the scene files.
TEST(SubstitutionStaging, BankVariantsMotionsAndBoardCells) {
  struct VariantCase {
    std::uint8_t a, b, variant;
  };
  for (const VariantCase c : {VariantCase{0, 4, 1}, {1, 5, 13}, {5, 6, 15}, {3, 6, 6}, {7, 6, 9}, {255, 255, 0},
                              {0, 255, 1}, {7, 8, 16}, {0, 8, 10}, {1, 2, 3}, {5, 0, 13}, {0, 2, 3}}) {
    EXPECT_EQ(scene_bank_variant(c.a, c.b), c.variant) << int(c.a) << "," << int(c.b);
  }
  EXPECT_EQ(scene_bank_variant(0, 7), 7);
  EXPECT_EQ(scene_bank_variant(3, 4), 5);
  struct MotionCase {
    int bit, variant, kind;
    std::uint16_t motion;
  };
  for (const MotionCase c : {MotionCase{0, 1, 0, 1435}, {1, 1, 0, 1436}, {1, 5, 2, 1438}, {0, 15, 4, 1439},
                             {0, 2, 1, 1435}, {1, 4, 3, 1438}, {0, 13, 5, 1439}, {1, 6, 6, 1440}, {0, 16, 8, 1435},
                             {1, 7, 7, 1440}, {0, 0, 0, 0}, {0, 17, 3, 0}, {0, 3, 9, 0xffff}, {0, 1, 10, 1442},
                             {1, 1, 11, 1441}}) {
    EXPECT_EQ(scene_motion_id(c.bit, c.variant, c.kind), c.motion) << c.bit << " " << c.variant << " " << c.kind;
  }
  BoardCell units{}, tens{};
  board_number_cells(7, units, tens);
  EXPECT_EQ(units, (BoardCell{1, 1}));
  EXPECT_EQ(tens, (BoardCell{0, 1}));
  board_number_cells(10, units, tens);
  EXPECT_EQ(units, (BoardCell{4, 1}));
  EXPECT_EQ(tens, (BoardCell{0, 0}));
  board_number_cells(36, units, tens);
  EXPECT_EQ(units, (BoardCell{5, 0}));
  EXPECT_EQ(tens, (BoardCell{2, 0}));
  board_number_cells(100, units, tens);
  EXPECT_EQ(units, (BoardCell{0, 1}));
  EXPECT_EQ(tens, (BoardCell{0, 1}));
  EXPECT_EQ(scene_file_of_kind(0), 143);
  EXPECT_EQ(scene_file_of_kind(6), 142);
  EXPECT_EQ(scene_file_of_kind(8), 150);
  EXPECT_EQ(scene_file_of_kind(255), 0);
}

// Two substitutions of one side whose outgoing players were carried off:
// kinds 7 and 8 (no outgoing figure), the second incoming player beyond the
// first; a side-1 entry is mirrored about the official.
TEST(SubstitutionStaging, IncomingPlayersStandBesideTheOfficial) {
  kvtest::reset_stoppage_world(0);
  ASSERT_TRUE(queue_substitution_request(0, 12, 2));
  ASSERT_TRUE(queue_substitution_request(0, 13, 7));
  set_game_state(1, kSituationThrowIn);
  ASSERT_EQ(build_substitution_summary(), 1);
  g_team_data.squads[0][2].on_sheet = 0;
  g_team_data.squads[0][7].on_sheet = 0;
  ASSERT_EQ(prepare_substitutions(), 1);
  ASSERT_EQ(choose_scene_kinds(), 1);
  const SubstitutionSituation& s = g_substitution_situation;
  EXPECT_EQ(std::min(s.kinds[0], s.kinds[1]), 7);
  EXPECT_EQ(std::max(s.kinds[0], s.kinds[1]), 8);
  EXPECT_EQ(s.bank_variant, 16);
  EXPECT_EQ(s.shot_code, 120 + s.shown[0].focus_hint);
  place_scene_figures();
  EXPECT_NEAR(g_match_players.slots[s.in_figure[0]].x, -550.0f, 0.01f);
  EXPECT_NEAR(g_match_players.slots[s.in_figure[1]].x, -1100.0f, 0.01f);
  EXPECT_NEAR(g_match_players.slots[s.in_figure[1]].z, 9010.0f, 0.01f);
  reset_substitution_scene();
  EXPECT_EQ(s.kinds[0], 255);
  EXPECT_EQ(s.bank_variant, 160);

  kvtest::reset_stoppage_world(0);
  ASSERT_TRUE(queue_substitution_request(1, 15, 3));
  set_game_state(1, kSituationThrowIn);
  ASSERT_EQ(build_substitution_summary(), 1);
  g_team_data.squads[1][3].on_sheet = 0;
  ASSERT_EQ(prepare_substitutions(), 1);
  ASSERT_EQ(choose_scene_kinds(), 1);
  place_scene_figures();
  const int entry = s.shown[0].interest >= 0 ? 0 : 1;
  EXPECT_EQ(s.shown[entry].side, 1);
  EXPECT_NEAR(g_match_players.slots[s.in_figure[entry]].x, 550.0f, 0.01f);
  EXPECT_NEAR(g_match_players.slots[s.in_figure[entry]].z, 9010.0f, 0.01f);
  reset_substitution_scene();
}

// The outgoing figure (the lender's) stands behind his entry's incoming
// player, out on the pitch (kind 0: 2143 units in from him), mirrored for
// side 1 and shifted by the side-1 offset; at the end of the scene the
// lender stands where he stood, in the state he was in.
TEST(SubstitutionStaging, OutgoingFigureStandsBehindItsIncomingPlayer) {
  struct Case {
    int side;
    float x, z;
  };
  for (const Case c : {Case{0, -298.6f, 6867.0f}, Case{1, 298.6f, 6857.0f}}) {
    SCOPED_TRACE(c.side);
    kvtest::reset_stoppage_world(0);
    ASSERT_TRUE(queue_substitution_request(c.side, 15, 4));
    set_game_state(1, kSituationThrowIn);
    ASSERT_EQ(build_substitution_summary(), 1);
    ASSERT_EQ(prepare_substitutions(), 1);
    SubstitutionSituation& s = g_substitution_situation;
    const int entry = s.shown[0].interest >= 0 ? 0 : 1;
    ASSERT_NE(s.out_figure[entry], kNoPlayer);
    s.kinds[entry] = 0;
    MatchPlayer& lender = g_match_players.slots[s.out_figure[entry]];
    lender.x = 1234.0f;
    lender.z = -567.0f;
    const std::uint8_t state_before = lender.action_state;
    place_scene_figures();
    EXPECT_NEAR(g_match_players.slots[s.in_figure[entry]].x, c.side == 0 ? -350.0f : 350.0f, 0.01f);
    EXPECT_NEAR(lender.x, c.x, 0.05f);
    EXPECT_NEAR(lender.z, c.z, 0.05f);
    EXPECT_EQ(lender.squad_slot, 4);
    set_game_state(2, 3);
    s.loader_step = 0;
    situation_17_update();  // the end step
    EXPECT_EQ(lender.x, 1234.0f);
    EXPECT_EQ(lender.z, -567.0f);
    EXPECT_EQ(lender.action_state, state_before);
    EXPECT_EQ(lender.squad_slot, g_team_data.sheets[c.side].line_up[line_up_position(c.side, lender.squad_slot)]);
    EXPECT_LT(line_up_position(c.side, lender.squad_slot), kLineupSize);
    EXPECT_GE(line_up_position(c.side, 4), kLineupSize);
  }
}

// The shot lists by the first shown kind and side: kept codes choose without
// a draw, a second substitution of the same side moves a few lists and
// rewrites a kept code; a fresh code draws and stays in its kind's lists.
TEST(SubstitutionCamera, ShotListsByKindSideAndPairing) {
  struct Case {
    std::uint8_t kind;
    int side;
    bool same_side;
    std::uint8_t code, list, code_after;
  };
  const Case cases[] = {
      {0, 0, false, 8, 3, 8},      {0, 1, false, 8, 6, 8},     {1, 0, false, 16, 10, 16},
      {2, 0, false, 0, 14, 0},     {2, 0, true, 3, 15, 11},    {2, 1, true, 3, 19, 11},
      {2, 1, false, 24, 21, 24},   {3, 1, true, 5, 23, 13},    {3, 0, false, 8, 23, 8},
      {4, 0, false, 16, 28, 16},   {5, 0, false, 9, 30, 9},    {5, 0, true, 9, 29, 1},
      {7, 0, true, 8, 31, 8},      {8, 1, false, 8, 34, 8},    {6, 0, false, 8, 1, 8},
      {9, 0, false, 8, 0, 8},
  };
  for (const Case& c : cases) {
    std::uint8_t code = c.code;
    EXPECT_EQ(choose_shot_list(c.kind, c.side, c.same_side, code), c.list) << "kind " << int(c.kind) << " code "
                                                                           << int(c.code);
    EXPECT_EQ(code, c.code_after) << "kind " << int(c.kind);
  }
  kvtest::reset_stoppage_world(0);
  for (int i = 0; i < 20; ++i) {
    std::uint8_t code = 124;
    const int list = choose_shot_list(2, 1, false, code);
    EXPECT_TRUE(list == 20 || list == 21) << list;
    code = 120;
    const int k4 = choose_shot_list(4, 0, false, code);
    EXPECT_TRUE(k4 == 27 || k4 == 28) << k4;
  }
}
