/*
 * Checks the match records kept beside the figures: injury stamps and the model marks derived from
 * them, model rebuilds with their kit references, the statistics reset, the line-up and capture
 * bytes, cleared allocation and the substitution previews. Stamps are frame numbers in the squad
 * data; applying them turns those below a limit into mark bits, which are also copied into the
 * figure's model. Nearly all of this is global state, so the fixture sets up the world, then the
 * players, then their records, and drops models and kit textures after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "graphics/characters/character_model.h"
#include "graphics/characters/kit_textures.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/player_models.h"
#include "match/core/record_reset.h"
#include "match/core/team_sheet.h"
#include "match/harness/match_harness.h"
#include "match/core/team_data.h"
#include "core/memory_area.h"

namespace {

class PlayerModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    setup_match_players();
    init_player_match_records();
    // Only figures 4 and 7 get models here; the tests use other figures for the squad and mark
    // data alone.
    for (int id : {4, 7}) charmodel_create(id);
  }
  void TearDown() override {
    reset_character_models();
    reset_kit_textures();
  }
  static MatchPlayer* figure(int id) { return &g_match_players.slots[id]; }
  // Finds the squad entry behind a figure through its team and squad slot. The mask and the modulo
  // keep both indices in range, and the reference lets a test write straight into the global team
  // data.
  static SquadPlayer& squad(int id) {
    const MatchPlayer& p = g_match_players.slots[id];
    return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
  }
};

TEST_F(PlayerModelsTest, InjuryStampsKeepTheFirstFrameOfEachKind) {
  reset_injury_marks();
  squad(4).injury_class = 2;
  start_period(0);
  // Puts the clock 600 frames into the period, so the stamp can be told from the -1 that means no
  // stamp.
  g_match_clock.frames_left = g_match_clock.period_frames - 600;
  stamp_injury_mark(figure(4), 1);
  const std::int32_t first = squad(4).injury_marks[0];
  EXPECT_EQ(first, period_end_frame(0, g_match_clock.frames_left));
  EXPECT_NE(first, -1);
  g_match_clock.frames_left -= 300;
  stamp_injury_mark(figure(4), 1);
  // Kind k is stored at index k - 1. The repeated kind 1 keeps its old frame, while kind 3,
  // stamped with 300 fewer frames left, gets first + 300 at index 2.
  stamp_injury_mark(figure(4), 3);
  EXPECT_EQ(squad(4).injury_marks[0], first);
  EXPECT_EQ(squad(4).injury_marks[2], first + 300);
  EXPECT_EQ(squad(4).injury_marks[1], -1);
  stamp_injury_mark(figure(4), 4);  // no such kind
  stamp_injury_mark(figure(5), 2);  // not injured
  EXPECT_EQ(squad(5).injury_marks[1], -1);
}

TEST_F(PlayerModelsTest, MarksBelowTheLimitOnInjuredFiguresOnly) {
  reset_injury_marks();
  squad(4).injury_class = 1;
  squad(4).injury_marks[0] = 100;
  squad(4).injury_marks[1] = 200;
  squad(4).injury_marks[2] = 300;
  squad(6).injury_marks[0] = 100;  // stamped, but not injured
  charmodel_of(4)->look.option_h = 0x84;
  // With the limit at 250 the stamps 100 and 200 count and 300 does not, so the bits are 1 | 2 = 3
  // and the third mark stays 0. At 150 only the first stamp is left.
  apply_squad_model_flags(figure(4), 250);
  EXPECT_EQ(g_figure_model_marks.mark_bits[4], 3);
  EXPECT_EQ(g_figure_model_marks.third_mark[4], 0);
  EXPECT_EQ(charmodel_of(4)->look.option_h, 0x87);  // the model's two mark bits, the rest kept
  apply_squad_model_flags(figure(4), 150);
  EXPECT_EQ(g_figure_model_marks.mark_bits[4], 1);
  // This call takes no limit, so the stamp at 300 now sets the third mark as well.
  apply_all_model_marks();
  EXPECT_EQ(g_figure_model_marks.mark_bits[4], 3);
  EXPECT_EQ(g_figure_model_marks.third_mark[4], 1);
  EXPECT_EQ(g_figure_model_marks.mark_bits[6], 0);
  // A stamp of -1 is none, whatever the limit.
  squad(4).injury_marks[1] = -1;
  apply_all_model_marks();
  EXPECT_EQ(g_figure_model_marks.mark_bits[4], 1);
  reset_injury_marks();
  EXPECT_EQ(squad(4).injury_marks[0], -1);
  EXPECT_EQ(g_figure_model_marks.mark_bits[4], 0);
  EXPECT_EQ(g_figure_model_marks.third_mark[4], 0);
  // The reset also reaches the model: the two low bits are cleared and the other bits of 0x84
  // survive.
  EXPECT_EQ(charmodel_of(4)->look.option_h, 0x84);
}

TEST_F(PlayerModelsTest, RebuildIsPendingUntilFinished) {
  EXPECT_EQ(finish_player_model_rebuild(), 0);
  g_figure_model_marks.mark_bits[7] = 2;
  rebuild_player_models();
  EXPECT_EQ(g_figure_model_marks.rebuild_pending, 1);
  EXPECT_EQ(charmodel_of(7)->look.option_h & 3, 2);
  // Finishing returns 0 here just as it did with nothing pending, so the cleared rebuild_pending
  // is what shows that it ran.
  EXPECT_EQ(finish_player_model_rebuild(), 0);  // no load waiting
  EXPECT_EQ(g_figure_model_marks.rebuild_pending, 0);
}

TEST_F(PlayerModelsTest, RebuildBindsEachPlayersKitOnce) {
  reset_kit_textures();
  std::uint8_t row[kKitRowBytes] = {};
  row[kit_row::kTeamId] = 3;
  KitTextureRecord& ready = g_kit_textures.records[2];
  // The record must hold the same row bytes as the models, since a rebuild finds a loaded kit by
  // its row.
  std::copy(std::begin(row), std::end(row), ready.row);
  ready.state = 2;  // loaded: binding the same row queues nothing
  for (int id : {4, 7}) {
    charmodel_of(id)->kit_row = row;
    charmodel_of(id)->state = 1;
  }
  rebuild_player_models();
  rebuild_player_models();  // a second rebuild drops the old references first
  EXPECT_EQ(kit_record_of(4), 2);
  EXPECT_EQ(kit_record_of(7), 2);
  // One reference for each of the two figures; without the release at the start of a rebuild the
  // second pass would make it 4.
  EXPECT_EQ(ready.refs, 2);
  EXPECT_EQ(g_kit_textures.loads_queued, 0);
  EXPECT_EQ(finish_player_model_rebuild(), 0);
}

TEST_F(PlayerModelsTest, RecordResetSwapsLinksAndClearsBeforePlay) {
  MatchStatistics& st = g_match_statistics;
  const std::uint8_t link1 = figure(1)->match_record_slot, link12 = figure(12)->match_record_slot;
  st.players[0][3].distance[0] = 50.0f;
  st.sides[1].goals = 2;
  st.sides[1].period_goals[1] = 2;
  st.players[1][2].goals[3] = 1;
  st.stats.log_length = 4;
  st.capture.ring_head = 17;
  // In play: the links swap with the teams, the records stay.
  st.capture.rotation = 500;
  st.capture.period_start = 1;
  reset_player_match_records();
  EXPECT_EQ(figure(1)->match_record_slot, link12);
  EXPECT_EQ(figure(12)->match_record_slot, link1);
  EXPECT_EQ(st.capture.period_start, 0);
  EXPECT_EQ(st.players[0][3].distance[0], 50.0f);
  reset_player_match_records();  // no flag: no second swap
  EXPECT_EQ(figure(1)->match_record_slot, link12);
  // Before the first in-play frame everything starts again.
  st.capture.rotation = 0;
  reset_player_match_records();
  EXPECT_EQ(st.players[0][3].distance[0], 0.0f);
  EXPECT_EQ(st.players[1][2].goals[3], 0);
  EXPECT_EQ(st.sides[1].goals, 0);
  EXPECT_EQ(st.sides[1].period_goals[1], 0);
  EXPECT_EQ(st.stats.log_length, 0);
  EXPECT_EQ(st.capture.ring_head, 0);
  // The full reset sets the links up afresh: they return to their starting values although
  // period_start is 0.
  EXPECT_EQ(figure(1)->match_record_slot, link1);
  EXPECT_EQ(st.players[0][0].slot, g_team_data.sheets[figure(1)->team & 1].line_up[0]);
}

TEST_F(PlayerModelsTest, LineupTablesFormOneBlock) {
  // Index 31 is the last of team 1's 32 bytes, which checks the row length as well as the order of
  // the tables.
  set_lineup_index(1, 31, 17);
  set_lineup_player_id(0, 0, 12);
  set_lineup_player_id(1, 5, 20);
  const std::uint8_t* t = lineup_tables();
  EXPECT_EQ(t[32 + 31], 17);                      // index table, team 1
  EXPECT_EQ(t[kLineupTableBytes], 12);            // id table, team 0 slot 0
  EXPECT_EQ(t[kLineupTableBytes + 32 + 5], 20);  // id table, team 1 slot 5
}

TEST_F(PlayerModelsTest, CaptureBytesOfTheNewestEvent) {
  // Three different values, so that a setter writing to another one's byte would show.
  set_capture_last_code(39);
  set_capture_last_category(14);
  set_capture_last_team(1);
  EXPECT_EQ(capture_last_code(), 39);
  EXPECT_EQ(capture_last_category(), 14);
  EXPECT_EQ(capture_last_team(), 1);
  // The capture set-up starts them again.
  init_capture_state();
  EXPECT_EQ(capture_last_code(), 0);
  EXPECT_EQ(capture_last_category(), 0);
  EXPECT_EQ(capture_last_team(), 0);
}

TEST_F(PlayerModelsTest, ZeroedAllocGivesClearedBlocksOrNone) {
  init_memory_areas();
  switch_current_area(1);
  EXPECT_EQ(zeroed_alloc(0, 16), nullptr);
  EXPECT_EQ(zeroed_alloc(16, 0), nullptr);
  // SIZE_MAX / 2 * 4 wraps round to SIZE_MAX - 3, so the product alone can't reveal the overflow.
  EXPECT_EQ(zeroed_alloc(SIZE_MAX / 2, 4), nullptr);  // the size overflows
  auto* p = static_cast<std::uint8_t*>(zeroed_alloc(10, 12));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(in_arena(p, 120));
  for (int i = 0; i < 120; ++i) ASSERT_EQ(p[i], 0) << i;
  // Dirties the block before it is freed, so memory handed out again without clearing would show
  // up as 0xab.
  std::fill(p, p + 120, 0xab);
  EXPECT_TRUE(heap_free(p));
  auto* q = static_cast<std::uint8_t*>(zeroed_alloc(120, 1));  // a reused block is cleared again
  ASSERT_NE(q, nullptr);
  for (int i = 0; i < 120; ++i) ASSERT_EQ(q[i], 0) << i;
  heap_free(q);
}

TEST_F(PlayerModelsTest, PreviewModelsReleasedWithTheBoard) {
  g_substitution_board.preview[0][0] = 1;
  g_substitution_board.preview[1][6] = 2;
  g_substitution_board.count[1] = 1;
  release_preview_models();
  EXPECT_EQ(g_substitution_board.preview[0][0], 0);
  EXPECT_EQ(g_substitution_board.preview[1][6], 0);
  EXPECT_EQ(g_substitution_board.count[1], 1);  // the shown pairs stay
  // Sets a preview again so that clearing the board has both a model and the remaining count to
  // remove.
  g_substitution_board.preview[1][2] = 1;
  clear_substitution_board();
  EXPECT_EQ(g_substitution_board, SubstitutionBoard{});
}

}  // namespace
