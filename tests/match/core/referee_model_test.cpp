/*
 * Follows the referee's character model through its life: set-up from the officials' data block
 * and the temperature, arrival of the kit pictures, finishing into state 2, and release back to
 * state 0. The fixture ties the player in slot 0 to the model created for his motion slot, and the
 * tests read the outcome from both, from his motion player and from the texture registry. All of
 * this is global state, so tear-down resets it for the next test. No load is ever served: requests
 * stay queued, and the round trip hands the pictures to the load callback itself.
 */
#include <gtest/gtest.h>

#include "filesys/load_queue.h"
#include "filesys/load_queue_local.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "match/ai/tactics/match_officials.h"
#include "match/core/environment.h"
#include "match/core/match_player.h"
#include "match/core/referee_model.h"
#include "match/harness/match_harness.h"
#include "match/motion/motion_player.h"
#include "core/memory_area.h"

namespace {

class RefereeModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    init_memory_areas();  // the kit pictures are heap blocks
    switch_current_area(1);
    init_load_queue(-1);  // requests wait in the queue: no file source
    referee_ = &g_match_players.slots[0];
    model_ = charmodel_create(referee_->motion_slot);
    ASSERT_NE(model_, nullptr);
    ASSERT_NE(motion_player_of(*referee_), nullptr);
  }
  void TearDown() override {
    reset_referee_model();
    reset_character_models();
    g_match_official_bodies = MatchOfficialBodies{};
    reset_match_environment();
    for (LoadList3& list : g_load_queue.lists) list = LoadList3{};
    TexTerm();  // the registry entries the loads made
  }
  MatchPlayer* referee_ = nullptr;
  CharacterModel* model_ = nullptr;
};

TEST_F(RefereeModelTest, SetUpTakesTheOfficialsBlockAndSleevesByTemperature) {
  std::uint8_t* body = g_match_official_bodies.body[0];
  body[0] = 3;         // body model
  // Heights are stored with 148 added, so 178 here must come out as 30 in the appearance.
  body[9] = 148 + 30;  // height
  // The word is stored low byte first: 0x34 then 0x12 reads as 0x1234.
  body[kOfficialAppearanceWord] = 0x34;
  body[kOfficialAppearanceWord + 1] = 0x12;
  struct Case {
    float temperature;
    std::uint8_t sleeves;
  };
  // 15 and 16 bracket the limit: cold_option is 1 at 15 and already 0 at 16.
  for (const Case c : {Case{15.0f, 1}, Case{16.0f, 0}, Case{4.0f, 1}, Case{25.0f, 0}}) {
    // Back to 0, so that the state 1 checked below comes from this pass and not the one before.
    model_->state = 0;
    g_match_environment.temperature = c.temperature;
    setup_referee_model(referee_);
    EXPECT_EQ(model_->kind, kRefereeModelKind);
    EXPECT_EQ(model_->state, 1);
    EXPECT_EQ(model_->look.body_id, 3);
    EXPECT_EQ(model_->appearance[kAppearanceHeight], 30);
    EXPECT_EQ(model_->appearance_word, 0x1234);
    EXPECT_EQ(model_->look.cold_option, c.sleeves) << c.temperature;
    EXPECT_EQ(motion_player_of(*referee_)->active, 1);
  }
}

TEST_F(RefereeModelTest, ReleaseWaitsForTheBuiltInstance) {
  setup_referee_model(referee_);
  // A marker: a release that goes through sets this to 0, so a 9 afterwards shows that the call
  // left the referee alone while the model was still in state 1.
  referee_->action_state = 9;
  release_referee_model(referee_);
  EXPECT_EQ(model_->state, 1);
  EXPECT_EQ(referee_->action_state, 9);
  EXPECT_EQ(model_->kind, kRefereeModelKind);
}

TEST_F(RefereeModelTest, ARoundTripLeavesNoTextureOrModelBehind) {
  // The generated set's one officials' kit: its two files for every entry.
  g_match_official_bodies.kit_index[0] = 2;
  EXPECT_EQ(referee_kit_file(2), 0x11610u);
  EXPECT_EQ(referee_kit_file(10), 0x11611u);
  EXPECT_EQ(referee_kit_file(16), 0u);
  load_referee_model(referee_);
  cancel_all_loads();
  // The two kit pictures arrive; a block that is no image is refused.
  std::uint8_t junk[80] = {};
  referee_kit_loaded(kRefereeKitTexture, junk, sizeof junk);
  EXPECT_EQ(TexGet(kRefereeKitTexture), nullptr);
  ImageBuffer* kit = image_create(nullptr, 0, kImageType8Bit, 8, 8);
  ImageBuffer* picture = image_create(nullptr, 0, kImageType8Bit, 8, 8);
  ASSERT_NE(kit, nullptr);
  ASSERT_NE(picture, nullptr);
  referee_kit_loaded(kRefereeKitTexture, kit, image_size(kImageType8Bit, 8, 8, 0, 1));
  referee_kit_loaded(kRefereeKitImageTexture, picture, image_size(kImageType8Bit, 8, 8, 0, 1));
  // The registry holds the very block passed in, not a copy.
  ASSERT_EQ(TexGet(kRefereeKitTexture), kit);
  // Finishing moves the model to state 2, which is what lets the release below go through.
  EXPECT_EQ(finish_referee_model(referee_), picture);
  EXPECT_EQ(model_->state, 2);
  referee_->action_state = 9;
  release_referee_model(referee_);
  EXPECT_EQ(model_->state, 0);
  EXPECT_TRUE(!model_->instance || model_->instance->meshes.empty());
  EXPECT_EQ(referee_->action_state, 0);
  EXPECT_EQ(motion_player_of(*referee_)->active, 0);
  EXPECT_EQ(TexGet(kRefereeKitTexture), nullptr);
  EXPECT_EQ(TexGet(kRefereeKitImageTexture), nullptr);
  // The entries must be gone too, not just the pictures they held.
  EXPECT_FALSE(texture_entry_exists(kRefereeKitTexture));
  EXPECT_FALSE(texture_entry_exists(kRefereeKitImageTexture));
  EXPECT_EQ(g_referee_model.kit, nullptr);
  EXPECT_EQ(g_referee_model.kit_image, nullptr);
}

}  // namespace
