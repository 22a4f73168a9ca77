/*
 * Checks how one heap image is divided into numbered data blocks and how the accessors then find
 * options, names and records inside them. The fixture supplies a zeroed image;
 * layout_game_data_image installs its blocks in global state, and accessors such as system_data
 * and pad_config return null until that has happened. Tests therefore lay out the image first,
 * then write raw bytes at fixed offsets and read them back through the accessors, or the other way
 * round.
 */
#include "modes/game_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modes/team_database.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"

namespace {

class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    reset_game_data();
    reset_team_database();
    image_ = static_cast<std::uint8_t*>(heap_calloc_in(2, 1, kGameDataImageSize));
    ASSERT_NE(image_, nullptr);
  }
  // The reset follows the free so that no installed block pointer into the released image reaches
  // the next test.
  void TearDown() override {
    heap_free(image_);
    reset_game_data();
  }
  std::uint8_t* image_ = nullptr;
};

TEST_F(GameDataTest, TheImageLayoutPlacesEveryBlockAtItsStart) {
  struct Place {
    int kind;
    std::uint32_t start;
  };
  // Listed in image order, which is not the order of the kinds. Kind 0, for example, starts at 12
  // and is 1028 bytes long, so kind 19 follows at 1040.
  const Place places[] = {{0, 12},       {19, 1040},    {2, 1244},     {3, 4376},     {4, 6546},
                          {6, 8912},     {5, 31740},    {22, 651740},  {7, 652580},   {8, 654282},
                          {9, 658922},   {10, 662326},  {18, 671606},  {14, 798476},  {11, 817808},
                          {12, 840336},  {13, 915408},  {17, 964060}};
  EXPECT_EQ(system_data(), nullptr);
  ASSERT_EQ(layout_game_data_image(image_), image_);
  for (const Place& p : places) {
    SCOPED_TRACE(p.kind);
    EXPECT_EQ(game_data(p.kind), image_ + p.start);
  }
  // The last block ends exactly at the image's end; blocks outside the image
  // stay uninstalled.
  EXPECT_EQ(964060 + game_data_size(17), kGameDataImageSize);
  for (int kind : {1, 15, 16, 20, 21}) EXPECT_EQ(game_data(kind), nullptr) << kind;
  EXPECT_EQ(layout_game_data_image(nullptr), image_);
}

TEST_F(GameDataTest, SizesAndOutOfRangeKinds) {
  EXPECT_EQ(game_data_size(0), 1028u);
  EXPECT_EQ(game_data_size(17), 259364u);
  EXPECT_EQ(game_data_size(24), kGameDataImageSize);
  // An out-of-range kind yields the size of the whole image, not zero, so the size cannot be used
  // to detect a bad kind.
  EXPECT_EQ(game_data_size(-1), kGameDataImageSize);
  EXPECT_EQ(game_data_block(nullptr, 24), nullptr);
  EXPECT_EQ(game_data_block(image_, 24), nullptr);
  // A block outside the emulated memory is not installed.
  std::uint8_t outside[1028];
  // The array has kind 0's full 1028 bytes, so only its address can be the reason for the refusal.
  EXPECT_EQ(game_data_block(outside, 0), nullptr);
  EXPECT_EQ(system_data(), nullptr);
}

TEST_F(GameDataTest, RecordAccessorsAndTheirRanges) {
  EXPECT_EQ(pad_config(0), nullptr);
  layout_game_data_image(image_);
  std::uint8_t* record = system_data();
  EXPECT_EQ(pad_config(0), record + 96);
  EXPECT_EQ(pad_config(7), record + 96 + 7 * 54);
  EXPECT_EQ(pad_config(8), pad_config(0));
  // Out-of-range pads fall back to slot 0 rather than wrapping: 9 modulo 8 would give slot 1,
  // which lies 24 bytes further on.
  EXPECT_EQ(pad_slot_24(9), pad_slot_24(0));
  EXPECT_EQ(pad_slot_24(1), record + 528 + 24);
  EXPECT_EQ(game_options(), record + 720);
  EXPECT_EQ(sound_options(), record + 777);
  EXPECT_EQ(view_options(), record + 792);
  EXPECT_EQ(system_clock(), record + 980);
  EXPECT_EQ(stadium_name_row(34), game_data(kDataStadiumNames) + 34 * 61);
  EXPECT_EQ(stadium_name_row(35), nullptr);
  EXPECT_EQ(league_name(28), nullptr);
}

TEST_F(GameDataTest, LeagueNamesPreferTheEditedName) {
  layout_game_data_image(image_);
  std::uint8_t* row = game_data(kDataLeagueNames) + 84 * 2;
  // The built-in name is a language text; with no bank carrying it, none.
  plat::store_u32_le(row, kLeagueNameText + 2);
  EXPECT_EQ(league_name(2), nullptr);
  // The 13 bytes are copied without a terminator; the zeroed image provides it.
  std::memcpy(row + 21, "My Own League", 13);
  row[83] = 1;
  EXPECT_STREQ(league_name(2), "My Own League");
}

TEST_F(GameDataTest, UserNamesRoundTripThroughTwoByteCharacters) {
  layout_game_data_image(image_);
  char out[46];
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"----", "----"},
      {"\xEF\xBB\xBFKai", "Kai"},                                  // byte-order mark skipped
      {"未登録", "未登録"},
      {"A-very-long-user-name-of-many-letters", "A-very-long-user"},  // 16 characters kept
      {"\xF0\x9F\x98\x80x", "?x"},                                 // beyond the first plane
  };
  for (const auto& c : cases) {
    set_user_name(c.in);
    get_user_name(out);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  // A name of sixteen three-byte characters is cut at a whole character to
  // at most 44 bytes of text, ended by a zero u16.
  set_user_name("未未未未未未未未未未未未未未未未");
  // The non-zero fill proves that the zero found at byte 43 was written by the call. Fourteen
  // characters take 42 bytes, a fifteenth would need 45, and the two-byte terminator fills 42 and
  // 43.
  std::memset(out, 0x55, sizeof out);
  get_user_name(out);
  EXPECT_EQ(std::string(out), "未未未未未未未未未未未未未未");
  EXPECT_EQ(out[43], '\0');
  std::uint8_t record[12 + 32] = {};
  // Each low byte stays zero, so a conversion that stopped at the first zero byte would return an
  // empty name.
  for (int i = 0; i < 16; ++i) record[12 + 2 * i + 1] = 0x67;  // U+6700, three bytes each
  std::memset(out, 0x55, sizeof out);
  name_to_utf8(record, out);
  EXPECT_EQ(std::string(out).size(), 42u);
  EXPECT_EQ(out[43], '\0');
}

TEST_F(GameDataTest, ShopResetKeepsEverythingBehindTheShopBytes) {
  layout_game_data_image(image_);
  std::uint8_t* record = system_data();
  // The fill runs four bytes past the 96 shop bytes, into the first pad configuration, so a reset
  // that clears too much shows up at byte 96.
  std::memset(record, 0xab, 100);
  reset_shop_progress();
  for (int i = 0; i < 96; ++i) {
    if (i != 48 && i != 52) {
      EXPECT_EQ(record[i], 0) << i;
    }
  }
  EXPECT_EQ(record[48], 1);
  EXPECT_EQ(record[52], 1);
  EXPECT_EQ(record[96], 0xab);
}

}  // namespace
