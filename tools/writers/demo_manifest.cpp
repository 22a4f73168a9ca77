#include "writers/demo_manifest.h"

#include "writers/demo_league.h"
#include "writers/demo_ui2d.h"
#include "writers/movie_writer.h"

namespace writers {

namespace {

// One row per file. Partitions: 0 common sound, 1 common text, 2 language
// sound, 3 language text (written once per language with its code).
const DemoFileRow kDemoManifest[] = {
    // --- 2D layer: fonts, text banks, texture packs, catalogues, layouts
    {0x101d3, "font 1 \"ars\"", demo_font<1>},
    {0x101d4, "font 2 \"atl\"", demo_font<2>},
    {0x101d8, "font 3 \"brm\"", demo_font<3>},
    {0x101d7, "font 4 \"bri\"", demo_font<4>},
    {0x101da, "font 5 \"chm\"", demo_font<5>},
    {0x101d9, "font 6 \"chi\"", demo_font<6>},
    {0x101db, "font 7 \"edm\"", demo_font<7>},
    {0x101dd, "font 8 \"frm\"", demo_font<8>},
    {0x101dc, "font 9 \"fri\"", demo_font<9>},
    {0x101e0, "font 10 \"gcs\"", demo_font<10>},
    {0x101df, "font 11 \"gcm\"", demo_font<11>},
    {0x101de, "font 12 \"gcl\"", demo_font<12>},
    {0x101e6, "font 13 \"kkm\"", demo_font<13>},
    {0x101e5, "font 14 \"kki\"", demo_font<14>},
    {0x101e8, "font 15 \"mcs\"", demo_font<15>},
    {0x101e7, "font 16 \"mcm\"", demo_font<16>},
    {0x101ea, "font 17 \"nem\"", demo_font<17>},
    {0x101e9, "font 18 \"nei\"", demo_font<18>},
    {0x101ec, "font 19 \"sem\"", demo_font<19>},
    {0x101eb, "font 20 \"sei\"", demo_font<20>},
    {0x101ee, "font 21 \"sfs\"", demo_font<21>},
    {0x101ed, "font 22 \"sfm\"", demo_font<22>},
    {0x10015, "font 23 \"wkm\" (menus)", demo_font<23>},
    {0x101f1, "font 24 \"wkl\"", demo_font<24>},
    {0x10014, "font 25 \"wkb\" (with the button icons)", demo_font<25>},
    {0x101d6, "font 26 \"blm\"", demo_font<26>},
    {0x101e1, "font 27 \"gnl\"", demo_font<27>},
    {0x101e2, "font 28 \"gnm\"", demo_font<28>},
    {0x101e3, "font 29 \"ipl\"", demo_font<29>},
    {0x101e4, "font 30 \"ipm\"", demo_font<30>},
    {0x101d5, "font 31 \"bll\"", demo_font<31>},
    {0x101d0, "image catalogue flag_2020", demo_flags_small},
    {0x101d2, "image catalogue flag_4040", demo_flags_large},
    {0x30000, "texture pack: interface sheet (texture 20000)", demo_interface_pack},
    {0x30001, "text bank 0: title texts", demo_text_bank_0},
    {0x30002, "text bank 1: system texts", demo_text_bank_1},
    {0x30003, "text bank 2: front-end texts", demo_text_bank_2},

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
    {"opmov", "opening movie", write_opening_movie},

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
