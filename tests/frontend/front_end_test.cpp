/*
 * Exercises the front end's helpers one at a time, without starting the game: menu pad words, the
 * resource queue, the unlock and points record, menu stepping and text filling. These helpers
 * share global state, so the fixtures put it into a known condition before each test. The pad
 * tests write button bits into the pad library, run the event update and read the menu words that
 * result. The unlock tests go through the setters and then look at the raw record bytes, which
 * pins the stored layout as well as the answers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/text_format.h"
#include "frontend/unlocks.h"
#include "modes/game_data.h"
#include "platform/byte_order.h"
#include "shell/console/pad_events.h"
#include "shell/console/pad_library.h"
#include "shell/game_main.h"
#include "core/memory_area.h"
#include "ui2d/ui2d.h"

namespace {

// ------------------------------------------------------------ pad bindings

class PadBindingTest : public ::testing::Test {
 protected:
  // The order matters: memory areas first, then empty globals, and only then the handlers and
  // bindings built on them. Emptying g_pad_bindings after the build would lose the ids and the
  // object it had just stored.
  void SetUp() override {
    init_memory_areas();
    switch_current_area(2);
    g_list_head_pool = ListHeadPool{};
    g_pad_events = PadEventSystem{};
    g_pad_library = PadLibrary{};
    g_pad_bindings = PadBindingState{};
    reset_object_lists();
    init_pad_event_handlers();
    mnPadEvInit();
    build_pad_bindings();
    run_display_objects();  // the clearing object's first step starts it
  }
  // A test may have cleared the bindings already; a further clear on an empty state returns 0 and
  // does no more.
  void TearDown() override { clear_pad_bindings(); }
  // One logic step of controller c's pad sets; the words as the screens
  // read them, then the drawing phase's clear.
  MenuPadWords frame(int c, std::uint32_t pressed, std::uint32_t held, std::uint32_t repeat) {
    // Clearing the states of the other controllers too keeps a button from an earlier call from
    // leaking into this frame, so a test describes one controller and the rest are idle.
    for (PadState& s : g_pad_library.states) s = PadState{};
    g_pad_library.states[c].pressed = pressed;
    g_pad_library.states[c].held = held;
    g_pad_library.states[c].repeat = repeat;
    pad_event_update(g_pad_events.work);
    // The copy has to be taken before the display step, which empties g_menu_words; reading the
    // global afterwards gives zeros.
    const MenuPadWords words = g_menu_words;
    run_display_objects();
    return words;
  }
};

TEST_F(PadBindingTest, HeldButtonsReadTheirFirstAndRepeatedWords) {
  // Button 11 held: 4 on the press, then the held code on every frame.
  EXPECT_EQ(frame(3, PAD_FACE_LEFT, PAD_FACE_LEFT, 0).button[3], kMenuExtra);
  // Here pressed and repeat are both 0, so the held bit alone must produce 0x200000, three frames
  // running.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(3, 0, PAD_FACE_LEFT, 0).button[3], 0x200000);
  // Down held: the direction word on the press and on repeats only; the
  // press word on the first frame only.
  MenuPadWords w = frame(0, PAD_DOWN, PAD_DOWN, PAD_DOWN);
  EXPECT_EQ(w.dir[0], kMenuDown);
  EXPECT_EQ(w.dir_press[0], kMenuPressDown);
  w = frame(0, 0, PAD_DOWN, 0);
  EXPECT_EQ(w.dir[0], 0);
  EXPECT_EQ(w.dir_press[0], 0);
  w = frame(0, 0, PAD_DOWN, PAD_DOWN);
  EXPECT_EQ(w.dir[0], kMenuDown);
  EXPECT_EQ(w.dir_press[0], 0);
  // A first press of a shoulder button reads as the press, not the repeat.
  EXPECT_EQ(frame(1, PAD_L1, PAD_L1, PAD_L1).button[1], 0x100);
  EXPECT_EQ(frame(1, 0, PAD_L1, PAD_L1).button[1], 0x400);
  // Other controllers' words are untouched; the clear empties everything.
  w = frame(1, PAD_FACE_BOTTOM, PAD_FACE_BOTTOM, 0);
  EXPECT_EQ(w.button[1], kMenuDecide);
  EXPECT_EQ(w.button[0], 0);
  // This reads the global after frame() has returned, so it sees the cleared words, while w still
  // holds the decide word copied in that same frame.
  EXPECT_EQ(g_menu_words.button[1], 0);
}

TEST_F(PadBindingTest, BuildingTwiceChangesNothingAndAClearStopsEveryWord) {
  // One entry of the id table serves as the sample: if a second build registered the handlers
  // again, its ids would not stay equal.
  const auto ids = g_pad_bindings.ids[7][21];
  build_pad_bindings();
  EXPECT_EQ(g_pad_bindings.ids[7][21], ids);
  EXPECT_EQ(clear_pad_bindings(), 0);
  EXPECT_EQ(g_pad_bindings.built, 0);
  EXPECT_EQ(g_pad_bindings.object, nullptr);
  // The press carries a button and a direction together, so a handler left over from either group
  // would show up as a non-zero word.
  const MenuPadWords w = frame(0, PAD_FACE_BOTTOM | PAD_DOWN, PAD_DOWN, PAD_DOWN);
  EXPECT_EQ(w.button[0], 0);
  EXPECT_EQ(w.dir[0], 0);
  EXPECT_EQ(clear_pad_bindings(), 0);
}

// ----------------------------------------------------------- resource queue

class ResourceQueueTest : public ::testing::Test {
 protected:
  // The front-end mode is part of the setup because resource_ready answers 1 for an unknown key in
  // the title mode, which would hide the never-queued result.
  void SetUp() override {
    reset_resource_queue();
    set_system_mode(0, kModeFrontEnd);
  }
  void TearDown() override { reset_resource_queue(); }
  // Collects the waiting keys from front to back and checks on the way that each entry's previous
  // pointer names the entry just visited, null for the first. A move that mends only the next
  // pointers therefore fails in whichever test calls this.
  static std::vector<std::int32_t> pending() {
    std::vector<std::int32_t> keys;
    const QueuedResource* last = nullptr;
    for (const QueuedResource* e = g_resource_queue.pending; e; e = e->next) {
      EXPECT_EQ(e->previous, last) << "links agree both ways";
      keys.push_back(e->key);
      last = e;
    }
    return keys;
  }
};

// Kind 6 in mode 1 starts no load, so these entries only travel the lists.
constexpr std::int32_t kA = 0x30101, kB = 0x30102, kC = 0x30103;

TEST_F(ResourceQueueTest, PrioritisingMovesAnEntryToTheFrontAndOneStartsPerIdleFrame) {
  for (std::int32_t k : {kA, kB, kC}) queue_resource(kQueuedTextBank, k, 1, nullptr);
  EXPECT_EQ(pending(), (std::vector<std::int32_t>{kA, kB, kC}));
  // From A, B, C, moving C gives C, A, B, and moving A then gives A, C, B: the chosen entry goes
  // to the front and the others keep their relative order.
  prioritise_resource(kC);
  EXPECT_EQ(pending(), (std::vector<std::int32_t>{kC, kA, kB}));
  prioritise_resource(kA);
  EXPECT_EQ(pending(), (std::vector<std::int32_t>{kA, kC, kB}));
  prioritise_resource(kA);
  // This key was never queued. A miss leaves the order alone, just as prioritising the entry
  // already in front does.
  prioritise_resource(0x3ffff);
  EXPECT_EQ(pending(), (std::vector<std::int32_t>{kA, kC, kB}));
  EXPECT_EQ(resource_ready(kC), 0) << "still pending";

  // While paused, a run takes nothing off the list, so the count stays at 3; after the pause each
  // run removes one entry from the front.
  set_queue_paused(1);
  run_resource_queue();
  EXPECT_EQ(pending_resource_count(), 3);
  set_queue_paused(0);
  run_resource_queue();
  EXPECT_EQ(pending(), (std::vector<std::int32_t>{kC, kB}));
  run_resource_queue();
  EXPECT_EQ(pending(), (std::vector<std::int32_t>{kB}));
  // Two runs have taken A and C, but B still waits, so the queue is not idle until the third run.
  EXPECT_EQ(queue_idle(), 0);
  run_resource_queue();
  EXPECT_EQ(queue_idle(), 1);
  EXPECT_EQ(loaded_resource_count(), 3);
  EXPECT_EQ(resource_ready(kC), 1);
}

TEST_F(ResourceQueueTest, ReadinessOfKeysNeverQueuedIsReportedAtOnce) {
  EXPECT_EQ(resource_ready(0x30150), kResourceNeverQueued);
  set_system_mode(0, kModeTitle);
  EXPECT_EQ(resource_ready(0x30150), 1) << "outside the front end every key is ready";
  // The queue is empty at this point, so the call only has to return; there is no order to
  // compare.
  prioritise_resource(kA);
}

TEST_F(ResourceQueueTest, FreeingWalksEntriesWhoseLoadsNeverStarted) {
  for (std::int32_t k : {kA, kB, kC}) queue_resource(kQueuedTextBank, k, 1, nullptr);
  run_resource_queue();
  free_resource(0x3ffff);
  // Only A has left the pending list, yet the count is 3. Entries are counted here before their
  // load starts, so this number does not tell whether a resource is ready.
  EXPECT_EQ(loaded_resource_count(), 3);
  free_resource(kB);
  EXPECT_EQ(loaded_resource_count(), 2);
  // B was freed before its load started: its pending entry goes too, so
  // the queue never loads what no list would free any more.
  EXPECT_EQ(pending(), (std::vector<std::int32_t>{kC}));
  // Dropping the pending entries leaves A and C counted as loaded. Emptying that list takes
  // free_all_resources, and the kept textures are a separate list with its own release.
  clear_pending_resources();
  EXPECT_EQ(pending_resource_count(), 0);
  EXPECT_EQ(loaded_resource_count(), 2);
  free_all_resources();
  EXPECT_EQ(g_resource_queue.loaded, nullptr);
  release_kept_textures();
  EXPECT_EQ(g_resource_queue.kept, nullptr);
}

// -------------------------------------------------------------- unlocks

class UnlockTest : public ::testing::Test {
 protected:
  // The zeroed block is handed over as the system record and record_ keeps pointing at the same
  // bytes, which lets a test see exactly what a setter wrote and plant values behind its back.
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    g_game_data = GameDataTable{};
    record_ = static_cast<std::uint8_t*>(heap_calloc(1, kSystemDataRecordSize));
    game_data_block(record_, kDataSystemRecord);
    reset_shop_progress();
  }
  // The argument is a byte offset, not a word index: word(4) is the second 32-bit word.
  std::uint32_t word(std::size_t at) const { return plat::load_u32_le(record_ + at); }
  std::uint8_t* record_ = nullptr;
};

TEST_F(UnlockTest, FeatureFlagsLandOnTheirBitsAndOnlyBitZeroOfAValueCounts) {
  // The index is the flag number and the value its bit in the first word: flag 2 sits on bit 10,
  // so the word must read 0x400. Each flag is cleared before the next is set, so comparing the
  // whole word also proves that no other bit moved.
  static constexpr int kBits[kFeatureFlags] = {16, 17, 10, 11, 5, 0, 1, 3, 2, 9, 8, 6, 7, 4, 12, 13, 14, 15};
  for (int f = 0; f < kFeatureFlags; ++f) {
    set_feature_flag(f, 1);
    EXPECT_EQ(word(0), 1u << kBits[f]) << "flag " << f;
    EXPECT_EQ(feature_unlocked(f), 1);
    set_feature_flag(f, 0);
  }
  set_feature_flag(5, 1);
  // The value 2 has bit 0 clear, so this call switches flag 5 off again.
  set_feature_flag(5, 2);
  EXPECT_EQ(feature_unlocked(5), 0);
  // Valid flags run from 0 to 17; 18 and -1 are ignored by the setter or read as locked.
  set_feature_flag(18, 1);
  EXPECT_EQ(word(0), 0u);
  EXPECT_EQ(feature_unlocked(18), 0);
  EXPECT_EQ(feature_unlocked(-1), 0);
}

TEST_F(UnlockTest, ItemsAndHiddenTeamsStayInsideTheirWords) {
  // Items take 32 bits per word from offset 4. Item 33 is word 33 / 32 = 1, bit 1, so offset 8
  // reads 2; item 127 is the top bit at offset 16. Item 128 would be the first bit at offset 20,
  // where the hidden teams begin.
  unlock_item(0);
  unlock_item(33);
  unlock_item(127);
  unlock_item(128);
  unlock_item(-1);
  EXPECT_EQ(word(4), 1u);
  EXPECT_EQ(word(8), 2u);
  EXPECT_EQ(word(16), 0x80000000u);
  EXPECT_EQ(word(20), 0u) << "item 128 does not reach the hidden teams";
  EXPECT_EQ(item_unlocked(33), 1);
  EXPECT_EQ(item_unlocked(34), 0);
  // Team ids count from 57: 57 sets bit 0 and 63 sets bit 6, together 0x41, while 56 and 64 lie
  // just outside.
  for (int id : {56, 57, 63, 64}) unlock_hidden_team(id);
  EXPECT_EQ(word(20), 0x41u);
  // With the whole word set, ids 56 and 64 can read as locked only because the query checks the
  // range itself.
  std::memset(record_ + 20, 0xff, 4);
  EXPECT_EQ(hidden_team_unlocked(56), 0);
  EXPECT_EQ(hidden_team_unlocked(64), 0);
  EXPECT_EQ(hidden_team_unlocked(60), 1);
}

TEST_F(UnlockTest, AwardsAddSilentlyUpToTheCapAndNoAwardChangesNothing) {
  plat::store_u32_le(record_ + sysrec::kShopPositionB, 0);  // no award window
  const float rect[4] = {200, 0, 100, 20};
  EXPECT_EQ(award_points_window(0, rect), 1);
  EXPECT_EQ(points(), 5000);
  EXPECT_EQ(award_points_window(kNoAward, rect), 1);
  EXPECT_EQ(points(), 5000);
  plat::store_u32_le(record_ + sysrec::kPoints, 99000);
  EXPECT_EQ(award_points_window(5, rect), 1);
  EXPECT_EQ(points(), kPointsCap);
  EXPECT_EQ(award_points_window(18, rect), 1);
  EXPECT_EQ(points(), kPointsCap);
  // A count from outside beyond the cap is bounded before use.
  plat::store_u32_le(record_ + sysrec::kPoints, 0xfffffff0u);
  EXPECT_EQ(award_points_window(19, rect), 1);
  // The planted count is -16 as a signed number. Ending at 10 after an award of 10 means it was
  // taken as 0, neither wrapped nor treated as a full account.
  EXPECT_EQ(points(), 10);
  EXPECT_EQ(kAwardPoints[19], 10);
  EXPECT_EQ(kAwardPoints[58], 400);
  EXPECT_EQ(kAwardPoints[74], 4000);
  EXPECT_EQ(g_award_window.stage, 0);
}

// ------------------------------------------------------- dressing helpers

TEST(ScreenDressing, SteppingWrapsAtBothEnds) {
  // In the range 0 to 3, down and right add one and up and left subtract one, so 3 goes to 0 and 0
  // to 3. A zero word or a press word leaves the value alone.
  struct Case {
    std::int32_t dir;
    int value, expected;
  } cases[] = {{kMenuDown, 3, 0}, {kMenuUp, 0, 3}, {kMenuRight, 3, 0}, {kMenuLeft, 0, 3},
               {kMenuDown, 1, 2}, {kMenuLeft, 2, 1}, {0, 2, 2}, {kMenuPressDown, 2, 2}};
  for (const Case& c : cases) EXPECT_EQ(step_wrapped(c.dir, c.value, 0, 3), c.expected) << c.dir << " " << c.value;
  std::int32_t word = 4;
  add_flag(&word, 4);
  EXPECT_EQ(word, 4);
  add_flag(&word, 8);
  EXPECT_EQ(word, 12);
}

// The result tells the caller what the frame did: 4 for a cursor move, 6 for a left or right step
// on a value, 2 for decide and 1 for back.
TEST(ScreenDressing, OptionRowsStepPastLockedRowsAndStopOrWrapAtTheirLimits) {
  g_menu_words = MenuPadWords{};
  OptionRow rows[4];
  for (OptionRow& r : rows) r.initial_min = 0, r.initial_max = 2, r.value = 1;
  rows[1].locked = 1;
  rows[3].wraps = 1;
  std::int8_t cursor = 0;
  g_menu_words.dir[0] = kMenuDown;
  EXPECT_EQ(option_rows_input(&cursor, 0, 3, rows, 4), 4);
  EXPECT_EQ(cursor, 2) << "the locked row is passed over";
  EXPECT_EQ(option_rows_input(&cursor, 0, 3, rows, 4), 4);
  EXPECT_EQ(option_rows_input(&cursor, 0, 3, rows, 4), 4);
  EXPECT_EQ(cursor, 0) << "past the last row to the first";
  g_menu_words.dir[0] = kMenuRight;
  EXPECT_EQ(option_rows_input(&cursor, 0, 3, rows, 4), 6);
  // The value is already at its maximum of 2, yet the answer is still 6, so a caller cannot take 6
  // as proof that the value changed.
  EXPECT_EQ(option_rows_input(&cursor, 0, 3, rows, 4), 6);
  EXPECT_EQ(rows[0].value, 2) << "no wrap: it stops";
  cursor = 3;
  rows[3].value = 2;
  EXPECT_EQ(option_rows_input(&cursor, 0, 3, rows, 4), 6);
  EXPECT_EQ(rows[3].value, 0) << "wraps to the minimum";
  g_menu_words.dir[0] = 0;
  g_menu_words.button[0] = kMenuDecide;
  EXPECT_EQ(option_rows_input(&cursor, 0, 3, rows, 4), 2);
  // Rows 0 and 3 now hold 2 and 0 and the others 1, so decide must have stored each row's own
  // value as its new initial one.
  for (const OptionRow& r : rows) EXPECT_EQ(r.initial, r.value);
  g_menu_words.button[0] = kMenuBack;
  EXPECT_EQ(option_rows_input(&cursor, 0, 3, rows, 4), 1);
  g_menu_words = MenuPadWords{};
}

TEST(TextFormat, OnlyTheExpectedPlaceholdersAreFilled) {
  char out[64];
  format_bank_text(out, sizeof out, "%d %s", {format_int(1250), format_str("points")});
  EXPECT_STREQ(out, "1250 points");
  // The first argument is a number, so "%s" stays as text without using it up, and the later "%d"
  // takes the 7. "%n" and "%x" are copied as they stand, and "%%" becomes one percent sign.
  format_bank_text(out, sizeof out, "%s%n%x %d%%", {format_int(7), format_str("x")});
  EXPECT_STREQ(out, "%s%n%x 7%") << "a placeholder of the wrong kind is text";
  format_bank_text(out, sizeof out, "%d %d %d", {format_int(1)});
  EXPECT_STREQ(out, "1 %d %d") << "no argument is read that was not given";
  char small[6];
  // Six bytes leave five for text. The string is 2 + 2 + 2 bytes, so the fifth byte would split
  // the second accented letter; the cut falls back to 4, and the returned length leaves out the
  // terminator.
  EXPECT_EQ(format_bank_text(small, sizeof small, "%s", {format_str("ab\xC3\xA9\xC3\xA9")}), 4u);
  EXPECT_STREQ(small, "ab\xC3\xA9") << "cut at a whole character";
  EXPECT_EQ(format_bank_text(out, sizeof out, nullptr, {}), 0u);
}

}  // namespace
