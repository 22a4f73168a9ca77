#include "writers/demo_manifest.h"

#include "writers/demo_league.h"
#include "writers/humanoid_writer.h"

namespace writers {

namespace {

// One row per file. Partitions: 0 common sound, 1 common text, 2 language
// sound, 3 language text (written once per language with its code).
const DemoFileRow kDemoManifest[] = {
    // --- 2D layer: fonts, text banks, texture packs, catalogues, layouts

    // --- game data: boot files, team database, names, title pictures
    {0x10016, "players, squads and shirt numbers", write_boot_players_file},
    {0x10013, "team records and fixed kits", write_boot_team_records_file},
    {0x10012, "boot word table", write_boot_words_file},
    {0x10011, "per-team tables", write_boot_team_tables_file},
    {0x10019, "player names", write_player_name_file},

    // --- models, animation and characters
    {0x10308, "default pose list", write_startup_anim_list},
    {0x10010, "generated humanoid body and head", write_startup_models_a},
    {0x1111a, "drop-shadow meshes", write_startup_shadow_models},
    {0x1111b, "head-accessory meshes", write_startup_accessory_models},
    {0x1111c, "paired morph meshes", write_startup_morph_models},
    {0x10921, "base face blocks", write_startup_face_blocks},
    {0x1111d, "body-shape tables and light set-up lists", write_body_shape_file},
    {0x11197, "persistent texture list", write_texture_list},
    {0x11198, "persistent texture list", write_texture_list},
    {0x11199, "persistent texture list", write_texture_list},
    {0x1119a, "persistent texture list", write_texture_list},
    {0x1119b, "persistent texture list", write_texture_list},
    {0x1119c, "persistent texture list", write_texture_list},
    {0x1119d, "persistent texture list", write_texture_list},
    {0x1119e, "persistent texture list", write_texture_list},
    {0x1119f, "persistent texture list", write_texture_list},
    {0x111a0, "persistent texture list", write_texture_list},
    {0x111a1, "persistent texture list", write_texture_list},
    {0x111a2, "persistent texture list", write_texture_list},
    {0x10373, "face-animation table", write_face_anim_table},
    {0x10374, "face-animation table", write_face_anim_table},
    {0x10375, "face-animation table", write_face_anim_table},
    {0x10376, "face-animation table", write_face_anim_table},

    // --- motion banks

    // --- sound banks and streams

    {0, nullptr, nullptr},
};

const DemoLooseFileRow kDemoLooseFiles[] = {
    // --- movies

    {nullptr, nullptr, nullptr},
};

}  // namespace

std::span<const DemoFileRow> demo_manifest() {
  return {kDemoManifest, std::size(kDemoManifest) - 1};
}

std::span<const DemoLooseFileRow> demo_loose_files() {
  return {kDemoLooseFiles, std::size(kDemoLooseFiles) - 1};
}

const DemoFileRow* find_demo_file(FileId id) {
  for (const DemoFileRow& row : demo_manifest())
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace writers
