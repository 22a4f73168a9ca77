// The observed match's bodies against the game's own. The game builds each
// player's model at the walk-out from his squad record (appearance, the
// build's body shape, the generated body model) and the match takes the
// figure's body from it; the watcher gives a figure the generated
// footballer's skeleton with the same build's bone scales. Both must put a
// player's head and knees where the game does, and a tall man's head above
// a short man's.
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/characters/character_fixtures.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/player_appearance.h"
#include "match/core/figure_bodies.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_player.h"
#include "modes/match_rosters.h"

namespace {

constexpr std::uint8_t kFigure = 4;
constexpr int kHead = 16, kKnee = 4, kFoot = 12;

class FigureBuilds : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_character_models();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::load_body_shape_tables();
  }
  void TearDown() override {
    reset_character_models();
    reset_graphics_startup();
    kvtest::reset_motion_world();
  }

  // The figure standing in motion `motion` at frame `frame`, his squad
  // player `centimetres` tall and `kilograms` heavy.
  static MatchPlayer& player(int fps_kind, int centimetres, int kilograms, std::uint16_t motion, float frame) {
    kvtest::reset_scenario(777, fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kFigure, .x = 500.0f, .z = -300.0f, .facing = 0x2000, .motion = motion});
    kvtest::set_body_height(p, centimetres);
    kvtest::set_squad_ability(p.team & 1, p.squad_slot % kSquadSize, 9, 7, static_cast<std::uint32_t>(kilograms));
    motion_player_of(p)->frame = frame;
    return p;
  }

  // The body the game takes from the player's model built as the walk-out
  // builds it.
  void take_game_body(const MatchPlayer& p) {
    CharacterModel* m = charmodel_create(p.motion_slot);
    ASSERT_NE(m, nullptr);
    std::uint8_t record[kSquadPlayerImageSize];
    pack_squad_player(squad_player_of(p), record);
    setup_player_appearance(m, record, nullptr, AppearanceContext{});
    charmodel_apply_body_shape(m);
    charmodel_set_body(m, blocks_.parts, kPlayerLodLevels, blocks_.head_block);
    charmodel_build_instance(m);
    take_figure_body(p.motion_slot);
    ASSERT_GT(g_figure_bodies.figures[p.motion_slot].nodes, 0u) << "the built model gave no body";
  }

  HumanoidBlocks blocks_;
};

struct Heights {
  float head, knee, foot;
};
Heights heights(const MatchPlayer& p) {
  return {p.y - figure_bone_position(p, kHead).y, p.y - figure_bone_position(p, kKnee).y,
          p.y - figure_bone_position(p, kFoot).y};
}

// A short light, a middle and a tall heavy player, standing and in the
// middle of a header: the watcher's head, knee and foot heights are the
// game's model's, at both rates.
TEST_F(FigureBuilds, TheWatchersBodyIsTheGamesModelsBody) {
  struct Case {
    int centimetres, kilograms;
    std::uint16_t motion;
    float frame;
  } cases[] = {{168, 62, 0, 0.0f}, {183, 78, 0, 0.0f}, {195, 92, 0, 0.0f}, {168, 62, 118, 16.0f}, {195, 92, 118, 16.0f}};
  for (const int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (fps_kind == 0 ? "60 Hz " : "50 Hz ") << c.centimetres << " cm, motion "
                                      << c.motion);
      MatchPlayer& p = player(fps_kind, c.centimetres, c.kilograms, c.motion, c.frame);
      take_game_body(p);
      const Heights game = heights(p);
      reset_character_models();
      kvtest::give_built_body(p);
      const Heights watcher = heights(p);
      EXPECT_NEAR(watcher.head, game.head, 0.5f);
      EXPECT_NEAR(watcher.knee, game.knee, 0.5f);
      EXPECT_NEAR(watcher.foot, game.foot, 0.5f);
      EXPECT_GT(game.head, 300.0f) << "the game's figure stands on his feet";
    }
  }
}

// A 195 cm man's head stands higher than a 168 cm man's, about in the ratio
// of their heights, as the game's models stand; the made size (scale 1)
// stands both at one height.
TEST_F(FigureBuilds, ATallPlayerStandsTallerThanAShortOne) {
  for (const int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind == 0 ? "60 Hz" : "50 Hz");
    float built[2] = {}, made[2] = {};
    const int tall[2] = {168, 195};
    for (int i = 0; i < 2; ++i) {
      MatchPlayer& p = player(fps_kind, tall[i], 70, 0, 0.0f);
      kvtest::give_built_body(p);
      built[i] = heights(p).head;
      kvtest::give_humanoid_body(p);
      made[i] = heights(p).head;
    }
    EXPECT_NEAR(built[1] / built[0], 195.0f / 168.0f, 0.02f);
    EXPECT_FLOAT_EQ(made[0], made[1]);
  }
}

}  // namespace
