// The demo manifest against the game's own tables: every FileId those tables
// name has a row, so the generated data set holds every file the game can
// request through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "filesys/resource_slots.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/player_textures.h"
#include "match/motion/motion_table.h"
#include "modes/boot_data.h"
#include "modes/squads.h"
#include "sound/crowd_chants.h"
#include "sound/match_sound.h"
#include "sound/sound.h"
#include "ui2d/fonts.h"
#include "ui2d/text_banks.h"
#include "writers/demo_characters.h"
#include "writers/demo_manifest.h"
#include "writers/scene_camera_writer.h"
#include "writers/scene_prop_writer.h"

namespace {

struct NamedId {
  FileId id;
  const char* table;
};

std::vector<NamedId> game_table_ids() {
  std::vector<NamedId> ids;
  for (const FontDef& f : kFontDefs)
    if (f.file != kNoFontFile) ids.push_back({f.file, "font table"});
  for (const BootFile& b : kBootFileTable) ids.push_back({b.id, "boot files"});
  for (const auto& row : kLanguageBankTable)
    for (FileId id : row) ids.push_back({id, "language text banks"});
  for (FileId id : kStartupModelFiles) ids.push_back({id, "start-up models"});
  ids.push_back({kStartupAnimFile, "start-up animation"});
  ids.push_back({kBodyShapeFile, "body shape"});
  ids.push_back({kEmblemPackFile, "emblem pack"});
  ids.push_back({kPlayerNameFile, "player names"});
  ids.push_back({kBootSoundBankFile, "boot sound bank"});
  ids.push_back({kNoteTriggerFile, "note triggers"});
  ids.push_back({kDefaultStreamFile, "default stream"});
  for (int n = 0; n < kStreamNumbers; ++n) ids.push_back({stream_file_id(n), "stream numbers"});
  for (int file : match_stream_files()) ids.push_back({make_file_id(0, file), "match streams"});
  for (std::uint32_t id : kMotionSetKeyTable) ids.push_back({id, "motion-set keys"});
  int count = 0;
  const std::int32_t* bases = chant_bases(&count);
  for (int b = 0; b < count; ++b)
    for (int i = 0; i < kChantsPerTeam; ++i) ids.push_back({make_file_id(0, bases[b] + i), "chant table"});
  return ids;
}

// Ids of the game's tables that the generator does not write yet. The list
// may only shrink: an id here that gains a manifest row fails the test, so
// it is taken off.
const std::set<FileId> kNotGeneratedYet = {
    // Two boot data files and the language text banks beyond the first three.
    0x10017, 0x30004, 0x30008, 0x3000c, 0x3000d, 0x3000e, 0x3000f,
    0x30010, 0x30076, 0x30094, 0x30097,
    0x300c4, 0x300c7, 0x300f3, 0x300f6, 0x300fb,
    0x30102, 0x30105, 0x30107, 0x30108,
    0x3010a, 0x3010b, 0x30116, 0x3012f, 0x30130, 0x30131,
};

TEST(DemoManifest, EveryFileIdOfTheGameTablesHasARow) {
  std::set<FileId> missing;
  for (const NamedId& n : game_table_ids()) {
    if (writers::find_demo_file(n.id)) continue;
    missing.insert(n.id);
    if (!kNotGeneratedYet.count(n.id))
      ADD_FAILURE() << "no manifest row for 0x" << std::hex << n.id << " of the " << n.table;
  }
  for (FileId id : kNotGeneratedYet)
    EXPECT_TRUE(missing.count(id)) << "0x" << std::hex << id << " has a row now: take it off kNotGeneratedYet";
}

TEST(DemoManifest, RowsAreUniqueAndComplete) {
  std::set<FileId> seen;
  for (const writers::DemoFileRow& row : writers::demo_manifest()) {
    EXPECT_TRUE(seen.insert(row.id).second) << "two rows for 0x" << std::hex << row.id;
    EXPECT_NE(row.write, nullptr) << row.what;
    EXPECT_NE(std::string(row.what), "") << "0x" << std::hex << row.id;
  }
}

// The scene files keep their own ids: under an id of the scene file table
// the generator writes only the scene files it means to (the camera banks
// and the scene props), never a file of another kind.
TEST(DemoManifest, NoOtherFileTakesASceneFileId) {
  const std::set<FileId> scene_ids(kSceneFileIdTable.begin(), kSceneFileIdTable.end());
  EXPECT_EQ(scene_ids.size(), kSceneFileIdTable.size()) << "two scene files share an id";
  std::set<FileId> written;
  for (const int n : writers::demo_scene_camera_files()) written.insert(kSceneFileIdTable[static_cast<std::size_t>(n)]);
  for (const int n : writers::demo_scene_prop_files()) written.insert(kSceneFileIdTable[static_cast<std::size_t>(n)]);
  for (const int n : writers::demo_scene_staff_files()) written.insert(kSceneFileIdTable[static_cast<std::size_t>(n)]);
  for (const writers::DemoFileRow& row : writers::demo_manifest())
    EXPECT_TRUE(!scene_ids.count(row.id) || written.count(row.id))
        << "0x" << std::hex << row.id << " (" << row.what << ") is a scene file id";
  for (const FileId id : written) EXPECT_NE(writers::find_demo_file(id), nullptr) << "0x" << std::hex << id;
}

}  // namespace
