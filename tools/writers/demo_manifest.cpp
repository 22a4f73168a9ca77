#include "writers/demo_manifest.h"

#include "writers/demo_league.h"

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
