// The fuzz targets' seed inputs: every target gets inputs made by the data
// writers, and a target whose inputs outgrow the fuzzer's default length is
// run with a longer one.
#include "writers/fuzz_seeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "sound/sound.h"

namespace {

const writers::FuzzSeedSet* find_set(const std::vector<writers::FuzzSeedSet>& sets, const std::string& target) {
  for (const writers::FuzzSeedSet& s : sets)
    if (s.target == target) return &s;
  return nullptr;
}

TEST(FuzzSeeds, EveryTargetHasInputsThatFitItsLength) {
  const std::vector<writers::FuzzSeedSet> sets = writers::fuzz_seed_sets();
  std::set<std::string> names;
  for (const writers::FuzzSeedSet& s : sets) {
    SCOPED_TRACE(s.target);
    EXPECT_TRUE(names.insert(s.target).second) << "one set per target";
    ASSERT_FALSE(s.inputs.empty());
    std::size_t longest = 0;
    for (const auto& input : s.inputs) longest = std::max(longest, input.size());
    if (longest > 4096) EXPECT_GE(s.max_len, longest);
    else EXPECT_EQ(s.max_len, 0u);
  }
  EXPECT_EQ(sets.size(), 47u);
  // The note-trigger file is longer than the default length.
  const writers::FuzzSeedSet* notes = find_set(sets, "fuzz_sound_note_trigger");
  ASSERT_NE(notes, nullptr);
  EXPECT_GE(notes->inputs[0].size(), kNoteTriggerBytes);
  EXPECT_GE(notes->max_len, kNoteTriggerBytes);
  // The head picture with its palette past the block stays in the face and
  // head target's seeds.
  const writers::FuzzSeedSet* faces = find_set(sets, "fuzz_face_parts");
  ASSERT_NE(faces, nullptr);
  std::vector<std::uint8_t> reproducer = {1};
  const std::vector<std::uint8_t> block = writers::write_stray_palette_head_block();
  reproducer.insert(reproducer.end(), block.begin(), block.end());
  EXPECT_NE(std::find(faces->inputs.begin(), faces->inputs.end(), reproducer), faces->inputs.end());
}

}  // namespace
