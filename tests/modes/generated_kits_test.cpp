// The generated clubs' kits as the match dresses the sides: a club against
// itself, one side in its second kit, is told apart with a clear margin by
// the game's clash score of two colours (0..100): the second shirt stands
// out from both the shirt and the shorts of the first kit. And the players
// in them: the heads a squad's starters wear differ in skin and hair.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "boot_fixture.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/player_appearance.h"
#include "modes/match_rosters.h"
#include "writers/demo_manifest.h"
#include "modes/kit_clash.h"
#include "modes/team_database.h"
#include "modes/team_kit_textures.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"

namespace {

using GeneratedKits = kvtest::BootedGame;

constexpr float kClearMargin = 50.0f;
// The outfield kits of a team's kit records (records 1 and 3, the
// goalkeepers' 0 and 2), as the match rosters dress the sides, and the
// colour slots of the shirt and the shorts.
constexpr int kFirstOutfieldKit = 1, kSecondOutfieldKit = 3;
constexpr int kShirtSlot = 0, kShortsSlot = 5;

std::uint32_t kit_colour_of(TeamId team, int kit, int slot) {
  const std::uint8_t* e = team_kit_entry(team, kit);
  return e ? colour15_to_rgba(plat::load_u16_le(e + 2 * slot)) : 0;
}

TEST_F(GeneratedKits, EveryClubsSecondKitStandsOutFromItsFirst) {
  ASSERT_GT(boot(), 0);
  float worst = 100.0f;
  for (TeamId club = kFirstClub; club <= kLastClub; ++club) {
    const std::uint32_t second = kit_colour_of(club, kSecondOutfieldKit, kShirtSlot);
    const float d = std::min(colour_difference(second, kit_colour_of(club, kFirstOutfieldKit, kShirtSlot), 0),
                             colour_difference(second, kit_colour_of(club, kFirstOutfieldKit, kShortsSlot), 0));
    EXPECT_GE(d, kClearMargin) << "club " << club;
    worst = std::min(worst, d);
  }
  RecordProperty("worst_second_kit_score", static_cast<int>(worst));
}

// The whole rule as the match applies it: a club against itself, the away
// side in its second kit, scores a clear margin over the score above which
// both sides would keep their first kits (35), for every generated club and
// national team.
TEST_F(GeneratedKits, EveryTeamsSecondKitPassesTheClashRuleAgainstItsFirst) {
  ASSERT_GT(boot(), 0);
  constexpr int kBothFirstKits = 35, kMargin = 15;
  int worst = 100;
  for (TeamId team = 0; team <= kLastClub; ++team) {
    g_match_teams.ids[0] = g_match_teams.ids[1] = team;
    const int score = kit_clash_score(1, 0);
    EXPECT_GE(score, kBothFirstKits + kMargin) << "team " << team;
    worst = std::min(worst, score);
  }
  RecordProperty("worst_own_second_kit_clash_score", worst);
}

// Every generated club's starters, dressed as the match dresses its figures
// (the squad record packed for the appearance), wear at least four different
// heads, each a head the data set holds, and stand at heights of their own
// of a grown player: with one look for all, a whole match showed the same
// fair hair on every player, all of them 148 cm tall.
TEST_F(GeneratedKits, EveryClubsStartersWearHeadsOfDifferentSkinAndHairAndDifferentHeights) {
  ASSERT_GT(boot(), 0);
  int fewest = 11;
  for (TeamId club = kFirstClub; club <= kLastClub; ++club) {
    g_match_teams.ids[0] = g_match_teams.ids[1] = club;
    prepare_match_rosters();
    std::set<std::pair<FileId, int>> heads;
    std::set<int> heights;
    for (int slot = 0; slot < 11; ++slot) {
      std::uint8_t record[kSquadPlayerImageSize];
      pack_squad_player(g_team_data.squads[0][slot], record);
      CharacterModel model;
      setup_player_appearance(&model, record, nullptr, AppearanceContext{});
      std::uint8_t variant = 0;
      const FileId head = head_file_of(&model, &variant);
      ASSERT_NE(writers::find_demo_file(head), nullptr) << "club " << club << " slot " << slot << " head 0x" << std::hex << head;
      ASSERT_NE(writers::find_demo_file(face_file_of(&model)), nullptr) << "club " << club << " slot " << slot;
      heads.insert({head, variant});
      EXPECT_GE(model.look.height, 160) << "club " << club << " slot " << slot;
      EXPECT_LE(model.look.height, 200) << "club " << club << " slot " << slot;
      heights.insert(model.look.height);
    }
    EXPECT_GE(heads.size(), 4u) << "club " << club;
    EXPECT_GE(heights.size(), 4u) << "club " << club;
    fewest = std::min(fewest, static_cast<int>(heads.size()));
  }
  RecordProperty("fewest_heads_in_a_club", fewest);
}

}  // namespace
