// The emblem cache and emblem lists on the generated flag catalogues.
#include "modes/emblems.h"

#include <gtest/gtest.h>

#include "modes/match_fixture.h"
#include "ui2d/textures_2d.h"

namespace {

class Emblems : public kvtest::MatchStartGame {
 protected:
  void SetUp() override {
    MatchStartGame::SetUp();
    ASSERT_GT(boot(), 0);
    load_kit_number_fonts();  // loads the two flag catalogues
    for (int i = 0; i < 200 && !loads_idle(); ++i) frame();
    ASSERT_TRUE(image_catalog_loaded(1));
    ASSERT_TRUE(image_catalog_loaded(2));
  }
};

TEST_F(Emblems, ReferenceCountsAcrossTwoMatches) {
  // Match 1 shows teams 64 and 70, match 2 (its screens opened before the
  // first were closed) team 64 again.
  EmblemList* first = create_emblem_list(4);
  EmblemList* second = create_emblem_list(4);
  ASSERT_EQ(emblem_list_add_team(first, 0, 64), 1);
  ASSERT_EQ(emblem_list_add_team(first, 0, 70), 1);
  ASSERT_EQ(emblem_list_add_team(second, 0, 64), 1);
  const int id64 = team_emblem_id(64), id70 = team_emblem_id(70);
  EXPECT_EQ(emblem_references(id64, 0), 2);
  EXPECT_EQ(emblem_references(id70, 0), 1);
  EXPECT_EQ(emblem_cache_count(), 2);
  const std::uint32_t number = emblem_texture_number(id64, 0);
  ASSERT_NE(find_texture(number), nullptr);
  EXPECT_EQ(get_team_emblem(first, 0, 64, nullptr, nullptr), get_team_emblem(second, 0, 64, nullptr, nullptr));
  free_emblem_list(first);
  EXPECT_EQ(emblem_references(id64, 0), 1);
  EXPECT_EQ(emblem_references(id70, 0), 0);
  EXPECT_NE(find_texture(number), nullptr);
  EXPECT_EQ(find_texture(emblem_texture_number(id70, 0)), nullptr);
  free_emblem_list(second);
  EXPECT_EQ(emblem_cache_count(), 0);
  EXPECT_EQ(find_texture(number), nullptr);
}

TEST_F(Emblems, SizesSlotsDescriptorsAndRemoval) {
  EmblemList* list = create_emblem_list(2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(create_emblem_list(0), nullptr);
  // Kind 2 is the large size: catalogue set 2, its own entry.
  ASSERT_EQ(emblem_list_add_id(list, 2, 3), 1);
  ASSERT_EQ(emblem_list_add_id(list, 0, 3), 1);
  EXPECT_EQ(emblem_cache_count(), 2);
  EXPECT_NE(emblem_texture_number(3, 0), emblem_texture_number(3, 1));
  EXPECT_EQ(emblem_list_add_id(list, 0, 4), 0);  // no free slot
  const std::uint8_t* descriptor = nullptr;
  std::int16_t rect[4] = {};
  EXPECT_NE(get_team_emblem(list, 2, 3, &descriptor, rect), nullptr);  // team 3's emblem is id 3
  EXPECT_NE(descriptor, nullptr);
  EXPECT_EQ(rect[2], 64);
  EXPECT_EQ(get_team_emblem(list, 0, 64, nullptr, nullptr), nullptr);
  const std::uint8_t* size = nullptr;
  EXPECT_EQ(get_emblem_texture_number(list, 0, 3, &size), emblem_texture_number(3, 0));
  EXPECT_NE(size, nullptr);
  EXPECT_EQ(emblem_list_remove_number(list, emblem_texture_number(3, 1)), 1);
  EXPECT_EQ(emblem_list_remove_id(list, 0, 3), 1);
  EXPECT_EQ(emblem_list_remove_id(list, 0, 3), 0);
  EXPECT_EQ(emblem_cache_count(), 0);
  // Missing lists and ids outside 0..447.
  EXPECT_EQ(emblem_list_add_id(nullptr, 0, 3), 0);
  EXPECT_EQ(emblem_list_add_id(list, 0, 448), 0);
  EXPECT_EQ(emblem_list_add_id(list, 0, -1), 0);
  // A user emblem position without an image gives no entry.
  EXPECT_EQ(emblem_list_add_id(list, 0, 300), 0);
  EXPECT_EQ(emblem_cache_count(), 0);
  free_emblem_list(list);
}

TEST_F(Emblems, ComposedEmblemAndCopies) {
  const std::uint32_t words[2] = {0xff0000ffu, 0xffffffffu};
  EXPECT_EQ(set_emblem_composition(5, 12, words), 0);  // variant 12 is refused
  EXPECT_EQ(set_emblem_composition(448, 0, words), 0);
  ASSERT_EQ(set_emblem_composition(5, 3, words), 1);
  EmblemList* list = create_emblem_list(3);
  ASSERT_EQ(emblem_list_add_id(list, 0, kComposedEmblemA), 1);
  EXPECT_EQ(get_emblem_texture_number(list, 0, kComposedEmblemA, nullptr), 29305u);
  // The base emblem's entry was released after the composition.
  EXPECT_EQ(emblem_references(5, 0), 0);
  EXPECT_EQ(emblem_cache_count(), 1);
  // A copy under a new number lives in its own slot.
  EXPECT_EQ(emblem_list_copy(list, 29305, 29320), 29320u);
  EXPECT_NE(find_texture(29320), nullptr);
  EXPECT_EQ(emblem_list_copy(list, 12345, 29321), 0u);
  free_emblem_list(list);
  EXPECT_EQ(find_texture(29320), nullptr);
  EXPECT_EQ(find_texture(29305), nullptr);
  EXPECT_EQ(emblem_cache_count(), 0);
  // A national team composes with variant 0 and white words.
  set_composition_from_team(7);
  EXPECT_EQ(g_emblems.composition.base_id, team_emblem_id(7));
  EXPECT_EQ(g_emblems.composition.variant, 0);
  EXPECT_EQ(g_emblems.composition.words[0], 0xffffffffu);
}

}  // namespace
