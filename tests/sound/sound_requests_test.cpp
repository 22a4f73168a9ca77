// Requests and the command layer, stepped tick by tick.
#include <gtest/gtest.h>

#include <set>

#include "sound/sound.h"
#include "sound/sound_commands.h"
#include "sound/sound_driver.h"
#include "sound/stream_channels.h"
#include "sound_fixture.h"

namespace {

using soundtest::count_code;
using soundtest::recorded;
using soundtest::SoundTest;

constexpr SoundId kCursor = 0x8400F802;
constexpr SoundId kPage = 0x8400F803;
// The code that SD_stop queues; the id to be stopped travels in the command's field a.
constexpr std::uint32_t kStopCode = 0x82000008;

// SD_call only queues, so the list stays empty until the first tick. Each tick then delivers one
// command, and a fourth tick adds nothing.
TEST_F(SoundTest, QueuedCommandsReachTheDriverOnePerTickInOrder) {
  const SoundId ids[3] = {kCursor, kPage, 0x8405001E};
  for (SoundId id : ids) SD_call(id);
  EXPECT_TRUE(recorded().empty());
  for (int i = 0; i < 3; ++i) {
    tick();
    ASSERT_EQ(recorded().size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(recorded()[i].code, ids[i]);
  }
  tick();
  EXPECT_EQ(recorded().size(), 3u);
}

// A push returns 1 when the command is kept and 0 when it is dropped. The high-water mark follows
// the length up to the full queue, and a drop replaces it with -1.
TEST_F(SoundTest, TheSixtyFifthPushIsDroppedAndMarksTheHighWater) {
  for (int i = 0; i < kSoundQueueEntries; ++i) EXPECT_EQ(push_sound_command(kCursor, 0, 0, 0), 1);
  EXPECT_EQ(g_sound_queues.queue[2].high_water, kSoundQueueEntries);
  EXPECT_EQ(push_sound_command(kCursor, 0, 0, 0), 0);
  EXPECT_EQ(g_sound_queues.queue[2].high_water, -1);
  EXPECT_EQ(g_sound_queues.queue[2].length, kSoundQueueEntries);
  // Draining runs the 64 kept commands, one a tick.
  tick(kSoundQueueEntries + 1);
  EXPECT_EQ(count_code(kCursor), kSoundQueueEntries);
}

// sound_query returns its answer without a tick, unlike the queued commands.
TEST_F(SoundTest, ImmediateCodesAnswerAtOnceAndTheHookCanSwallowThem) {
  EXPECT_EQ(sound_query(0x22000112, 0, 0, 0), kDriverVersion);
  EXPECT_EQ(sound_query(0x22000035, 0, 0, 0), 0u);
  g_sound_config.hook = [](std::uint32_t code, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t* handled) {
    *handled = code == 0x22000112 ? 1 : 0;
  };
  // With the hook claiming the code, the driver's version is never looked up and the caller gets
  // 0.
  EXPECT_EQ(sound_query(0x22000112, 0, 0, 0), 0u);
}

TEST_F(SoundTest, EverySecondFamiliesSoundOnEverySecondRequest) {
  // Ten requests of one id sound five times; mixing the family members keeps
  // one shared counter.
  int sounded = 0;
  for (int i = 0; i < 10; ++i) sounded += remap_sound_id(0x8C08005C) != 0;
  EXPECT_EQ(sounded, 5);
  // Odd requests are silent and even ones sound. This is the eleventh, so it gives 0; the next is
  // the twelfth and sounds although it names another member, which shows that the counter is
  // shared.
  EXPECT_EQ(remap_sound_id(0x8C08005C), 0u);
  EXPECT_EQ(remap_sound_id(0x8C10008E), 0x8C10008Eu);
  EXPECT_EQ(remap_sound_id(0x8C1400C3), 0u);  // the second family has its own counter
  EXPECT_EQ(remap_sound_id(0x8C08005F), 0x8C08005Fu);
}

TEST_F(SoundTest, PassSoundsFollowTheSixteenStepPattern) {
  const int pattern[16] = {0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1};
  const SoundId first[2] = {0x8C070014, 0x8C070015};
  const SoundId second[2] = {0x8C070016, 0x8C07001D};
  // The first request uses pattern position 1; after 15 comes 0 again.
  for (int call = 0; call < 32; ++call) {
    // Call 0 uses position 1, where the pattern holds 1, and gives 0x8C070015; call 1 uses
    // position 2 and gives 0x8C070014. Call 15 wraps to position 0, and 32 calls make two full
    // rounds.
    int position = (call + 1) % 16;
    EXPECT_EQ(remap_sound_id(0x8C0700F8), first[pattern[position]]) << call;
  }
  EXPECT_EQ(remap_sound_id(0x8C0700F9), second[pattern[1]]);
}

TEST_F(SoundTest, MenuMusicPlaysItselfFirstAndThenNeverTheSameVariantTwice) {
  EXPECT_EQ(remap_sound_id(0x9A080400), 0x9A080400u);
  // Zero matches no variant, so the first pass of the loop has nothing to collide with.
  SoundId last = 0;
  std::set<SoundId> seen;
  for (int i = 0; i < 200; ++i) {
    SoundId v = remap_sound_id(0x9A080400);
    EXPECT_GE(v, 0x9A080401u);
    EXPECT_LE(v, 0x9A080403u);
    EXPECT_NE(v, last);
    seen.insert(v);
    last = v;
  }
  // All three variants have to turn up, which rules out a mere alternation between two of them.
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SoundTest, StopIsRepeatedOnTheFourthTickExceptForTheCrowdLoops) {
  constexpr SoundId kKick = 0x8C070014;
  SD_stop(kKick);
  tick(3);
  EXPECT_EQ(count_code(kStopCode), 1);  // the first stop
  // An empty queue here proves that the repeat has not been sent yet, rather than sent and still
  // waiting.
  EXPECT_EQ(g_sound_queues.queue[2].length, 0);
  tick();  // the fourth tick sends the stop again; it is drained on the fifth
  ASSERT_EQ(g_sound_queues.queue[2].length, 1);
  EXPECT_EQ(g_sound_queues.queue[2].entries[0].code, kStopCode);
  EXPECT_EQ(g_sound_queues.queue[2].entries[0].a, kKick);
  tick(10);
  // Ten more ticks bring the total to 2 and no further: the stop is repeated once, not
  // periodically.
  EXPECT_EQ(count_code(kStopCode), 2);

  recorded().clear();
  SD_stop(0x84087833);
  tick(10);
  EXPECT_EQ(count_code(kStopCode), 1);
}

// The level starts at 127 and stands at 1 after 63 ticks, which is 2 a tick; the 64th ends at 0
// instead of going below it.
TEST_F(SoundTest, GroupFadeTakesSixtyFourTicksAndSetsFourGroupsEachTick) {
  start_group_fade(1);
  tick(63);
  EXPECT_EQ(g_game_sound.group_level, 1);
  tick();
  EXPECT_EQ(g_game_sound.group_level, 0);
  EXPECT_EQ(g_game_sound.group_direction, 0);
  // These 256 commands could not have passed through the queue, which hands over one a tick; codes
  // of this kind reach the driver directly.
  EXPECT_EQ(count_code(0x22000009), 64 * 4);
  tick(5);
  // Once the level has arrived, the fade stops sending, so idle ticks leave the count unchanged.
  EXPECT_EQ(count_code(0x22000009), 64 * 4);
  EXPECT_EQ(g_sound_driver.groups[0].level, 0);
  EXPECT_EQ(g_sound_driver.groups[1].level, 127);  // group 1 does not fade
  start_group_fade(0);
  tick(64);
  EXPECT_EQ(g_game_sound.group_level, 127);
}

TEST_F(SoundTest, VolumeOptionsScaleAndHeldSoundsAreRemembered) {
  apply_bus_volume_option_a(15);
  tick(2);
  EXPECT_EQ(g_sound_config.volume_a, 12);
  // Option 15 becomes volume 12, and the driver's master level is 8 times that, 96.
  EXPECT_EQ(g_sound_driver.master_a, 12 * 8);
  SD_call(0x86047828);  // a held effect
  // The held id is recorded during SD_call itself and cleared the same way, so neither check needs
  // a tick first.
  EXPECT_EQ(held_sound_id(0), 0x86047828u);
  SD_call(0x82000117);  // stop every held sound
  EXPECT_EQ(held_sound_id(0), 0u);
}

TEST_F(SoundTest, SilencedCrowdIdsSendNothing) {
  SD_call(0x8E09803A);
  // One tick would already deliver a queued command, so three silent ticks show that none was
  // queued.
  tick(3);
  EXPECT_TRUE(recorded().empty());
}

TEST_F(SoundTest, StreamNumbersMapToTheirFiles) {
  // The cases sit at the ends of each run: 0 to 21 add 10, 22 to 28 subtract 19, and 29 to 32 add
  // 3. Numbers 33 to 36 are checked singly, and 36 shares file 10 with number 0. Anything outside
  // the range, negative numbers included, falls back to the default file.
  const struct {
    int number;
    FileId file;
  } cases[] = {{0, 10}, {21, 31}, {22, 3}, {28, 9}, {29, 32}, {32, 35}, {33, 1},
               {34, 2}, {35, 0}, {36, 10}, {37, kDefaultStreamFile}, {38, kDefaultStreamFile}, {-1, kDefaultStreamFile}};
  for (const auto& c : cases) EXPECT_EQ(stream_file_id(c.number), c.file) << c.number;
}

}  // namespace
