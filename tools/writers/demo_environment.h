// The demo's match environment files (the stadium sets of every stadium
// kind, the crowd class, calm-wind and crowd sound files, the flag-colour
// file), the team texture packs of teams 0..201, and the emblem catalogues
// drawn in the teams' own colours.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "writers/catalog_writer.h"
#include "writers/demo_manifest.h"

namespace writers {

// Manifest rows of the environment files and the team texture packs.
std::span<const DemoFileRow> demo_environment_rows();
// One environment file by id (empty for an id of no environment file).
std::vector<std::uint8_t> write_environment_file(FileId id, const DemoContext& context);
// A team's texture pack: its crowd flag pictures and its kit picture.
std::vector<std::uint8_t> write_team_texture_pack(int team, const DemoContext& context);
// The emblem catalogue of side x side pictures in tiles of `tile`: nations
// (row 0) as flags and clubs (row 1) as shields, in each team's kit
// colours; row 2 plain badges.
CatalogSpec demo_emblem_catalog(int side, int tile, const DemoContext& context);

}  // namespace writers
