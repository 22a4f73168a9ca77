// The match's figures in the running game: two generated clubs played to the
// kick-off through the shell; every player's model is built from the body
// and head models of the generated data, in his side's kit row with his own
// number and name; the referee wears the officials' body; the ball has its
// model and texture; the model binder binds the players' models; and the
// match end takes them all down again.
#include <gtest/gtest.h>

#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/ball_models.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "modes/match_kits.h"
#include "modes/match_modes.h"
#include "modes/match_start.h"
#include "modes/team_records.h"
#include "shell/game_main.h"
#include "support/shell_run.h"

namespace {

TEST(MatchFigures, PlayersRefereeAndBallHaveTheirModelsFromTheGeneratedData) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65));
  for (int i = 0; i < 1800 && !(get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationKickOff); ++i)
    shell.frames(1);
  ASSERT_EQ(get_game_state(1), kSituationKickOff);
  shell.frames(2);

  for (int id = 0; id < kMatchPlayerSlots; ++id) {
    SCOPED_TRACE(id);
    const CharacterModel* m = charmodel_of(id);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->state, 2) << "instance built";
    ASSERT_NE(m->instance, nullptr);
    // Part 0 is the bound body model's, not a body given by hand.
    const MeshData body = body_model_part(m, 0);
    ASSERT_NE(body.bytes, nullptr);
    ASSERT_FALSE(m->instance->parts.empty());
    EXPECT_EQ(m->instance->parts[0].block.bytes, body.bytes);
    EXPECT_EQ(m->body_part_count, 0) << "no hand-given body";
    if (id == 0) {
      EXPECT_EQ(m->kind, 2);
      EXPECT_EQ(m->look.body_id, 4) << "the officials' body";
      continue;
    }
    const MatchPlayer& p = g_match_players.slots[id];
    const int kind = id == 1 || id == 12 ? 1 : 0;
    EXPECT_EQ(m->kind, kind);
    EXPECT_EQ(m->kit_row, match_kit_row(kind, p.team & 1));
    EXPECT_EQ(m->look.shirt_number, squad_player_of(p).number + 1);
    EXPECT_NE(m->look.name[0], 0);
    EXPECT_NE(head_model_block(m).bytes, nullptr);
  }
  EXPECT_NE(g_ball_models.ball, nullptr);
  EXPECT_NE(g_ball_models.mesh, nullptr);
  EXPECT_NE(ball_texture(), nullptr);
  EXPECT_NE(TexGet(129), nullptr) << "the drop-shadow texture";

  // The model binder binds each player's head and body models again: the
  // bindings are let go and one binder run puts them back.
  for (int id = 1; id <= 22; ++id) {
    const CharacterModel* m = charmodel_of(id);
    std::int8_t& body = g_char_caches.body_of[m->index];
    std::int8_t& head = g_char_caches.head_of[m->index];
    ASSERT_GE(body, 0);
    ASSERT_GE(head, 0);
    --g_char_caches.bodies[body].refs;
    --g_char_caches.heads[head].refs;
    body = head = -1;
  }
  g_match_setup.binding_player = 1;
  g_match_setup.binding_kind = 0;
  g_match_setup.bindings = 0;
  for (int i = 0; i < 600 && !bind_player_models(); ++i) shell.frames(1);
  for (int id = 1; id <= 22; ++id) {
    SCOPED_TRACE(id);
    const CharacterModel* m = charmodel_of(id);
    EXPECT_GE(g_char_caches.body_of[m->index], 0) << "body model bound";
    EXPECT_GE(g_char_caches.head_of[m->index], 0) << "head model bound";
  }

  g_in_match.end_request = 1;
  for (int i = 0; i < 600 && get_system_mode(0) == kModeInMatch; ++i) shell.frames(1);
  ASSERT_NE(get_system_mode(0), kModeInMatch);
  EXPECT_EQ(g_ball_models.ball, nullptr);
  EXPECT_EQ(ball_texture(), nullptr);
  for (int id = 0; id < kMatchPlayerSlots; ++id) EXPECT_EQ(charmodel_of(id)->state, 0) << id;
}

}  // namespace
