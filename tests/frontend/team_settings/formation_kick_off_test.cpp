// A formation picked on the team settings screen with one player moved on
// the position editor's diagram, kept in a memory slot and written to the
// slot file: the match that kvmatch plays from that file (the observer
// behind it) takes the edited places at the first kick-off, at both rates.
// With KV_TEST_SETUP_FILE set the slot file is also written there, for a
// person to play it with kvmatch --setup 0,FILE.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/position_editor.h"
#include "match/harness/match_observer.h"
#include "modes/memory_slot_file.h"
#include "modes/team_records.h"
#include "ts_fixture.h"

namespace {

using namespace formation;

constexpr int kMovedPosition = 2;

class FormationKickOff : public tstest::TeamSettingsWorld {
 public:
  PositionEditor e;
  TeamEditWork w;
  void TearDown() override {
    free_position_editor(e);
    reset_memory_slots();
    TeamSettingsWorld::TearDown();
  }
  int press(std::uint32_t word) {
    tstest::press(0, word);
    const int r = position_editor_input(e, 0);
    tstest::clear_pads();
    return r;
  }
};

// The first kick-off of a match played from the options.
kvtest::MatchReport play_to_kick_off(const kvtest::ObserverOptions& o) {
  kvtest::setup_observed_match(o);
  kvtest::MatchObserver m(o);
  for (int i = 0; i < 120 * o.rate && !m.report().kick_off_seen && m.step(); ++i) {
  }
  return m.report();
}

TEST_F(FormationKickOff, APickedFormationWithOneMovedPlayerFromTheSlotFileIsWhereTheSideKicksOff) {
  load_edit_work(0, w, 0, 2);
  w.edit.formation_set = 0;
  build_formation(&w, current_block(w), 2, 1, 0);  // 4-4-2, A-1
  std::uint8_t picked[kFormationBlockSize];
  std::memcpy(picked, current_block(w), sizeof picked);
  create_position_editor(e, 0, 0, 0, 0, 0, 7000);
  load_position_editor(e, w);
  select_edited_player(e, kMovedPosition);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(press(kDirRight), 3);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(press(kDirDown), 3);
  ASSERT_EQ(press(kButtonConfirm), 2);
  store_edited_position(e, w);
  const std::uint8_t* edited = current_block(w);
  ASSERT_EQ(edited[kDepths + kMovedPosition - 1], picked[kDepths + kMovedPosition - 1] + 3);
  ASSERT_EQ(edited[kWidths + kMovedPosition - 1], picked[kWidths + kMovedPosition - 1] + 12);

  // Kept in side 0's fifth slot and written out as the game writes the file.
  work_to_team_record(w, memory_slot(0, 4));
  const std::vector<std::uint8_t> file = encode_memory_slots();
  reset_memory_slots();
  if (const char* keep = std::getenv("KV_TEST_SETUP_FILE")) {
    std::FILE* f = std::fopen(keep, "wb");
    if (f) std::fwrite(file.data(), 1, file.size(), f), std::fclose(f);
  }

  kvtest::ObserverOptions o;
  o.minutes = 5;
  ASSERT_TRUE(kvtest::stored_setup_from_slot_file(file, 0, -1, o.setup_record[0]));
  EXPECT_FALSE(kvtest::stored_setup_from_slot_file(file, 1, -1, o.setup_record[1])) << "side 1 keeps no set-up";
  std::vector<std::uint8_t> refused;
  EXPECT_FALSE(kvtest::stored_setup_from_slot_file(std::vector<std::uint8_t>(file.begin(), file.end() - 1), 0, -1, refused));

  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    o.rate = rate;
    const kvtest::MatchReport r = play_to_kick_off(o);
    ASSERT_TRUE(r.kick_off_seen);
    for (int p = 1; p < 11; ++p) {
      SCOPED_TRACE(p);
      const kvtest::KickOffPlace& k = r.kick_off[0][p];
      EXPECT_EQ(k.depth, edited[kDepths + p - 1]);
      EXPECT_EQ(k.width, edited[kWidths + p - 1]);
    }
    // The kick-off stands each player a few units back and narrows the
    // side that does not kick off; the taker and the team-mate beside him
    // stand at the ball.
    const float width_factor = r.kick_off_taker <= 11 ? 1.0f : 2.0f / 3.0f;
    for (int p = 1; p < 11; ++p) {
      SCOPED_TRACE(p);
      if (p + 1 == r.kick_off_taker || p + 1 == r.kick_off_second) continue;
      const kvtest::KickOffPlace& k = r.kick_off[0][p];
      EXPECT_NEAR(k.z, k.formation_z * width_factor, 1.0f);
      EXPECT_NEAR(k.x, k.formation_x, 400.0f);
    }
    // The moved player stands at his new place, well away from the old one.
    const kvtest::KickOffPlace& moved = r.kick_off[0][kMovedPosition];
    ASSERT_NE(moved.width, 52);
    const float old_width = picked[kWidths + kMovedPosition - 1];
    const float old_z = moved.formation_z * (old_width - 52.0f) / (static_cast<float>(moved.width) - 52.0f);
    EXPECT_GT(std::fabs(moved.z - old_z * width_factor), 1000.0f);
  }
}

}  // namespace
