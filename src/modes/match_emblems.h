// The match's emblem set: one emblem list made for the match holding both
// teams' emblems in the two list kinds the interface draws (kind 2 large,
// kind 1 small), built while the in-match interface is set up and released
// when the match is taken down; with the two image catalogues the emblems
// come from.
//
// Slots: 0 and 1 the home and away team in the large kind, 2 and 3 in the
// small kind, 4 and 5 their special emblems (the slots' handles always name
// the special badge images 0x713e and 0x713f), 10 the referee's nation flag
// in the small kind; the others stay empty. A slot's handle is the texture
// number of its emblem in the list (0 when the emblem has no texture).
#pragma once

#include <cstdint>

struct EmblemList;
struct RegisteredTexture;

constexpr int kMatchEmblemSlots = 12;
constexpr std::uint32_t kNoMatchTeam = 0xffff;

struct MatchEmblemSlot {
  std::uint32_t team = kNoMatchTeam;
  std::uint32_t kind = 0;
  std::uint32_t handle = 0;
};

// Lifetime: per match (built at the interface set-up, released by the
// match tear-down); reset_match_emblems (tests) frees what is held.
struct MatchEmblems {
  EmblemList* list = nullptr;
  MatchEmblemSlot slots[kMatchEmblemSlots];
  std::uint8_t catalog_state = 0;  // 0 idle, 1 loading, 2 loaded
  std::uint8_t build_step = 0;
  std::uint8_t release_step = 0;
  // 0 while the scoreboard's emblems are still to be applied.
  std::uint8_t applied = 0;
  // The scoreboard's emblems: the special badge image a side's emblem
  // texture was made from (0 while it shows the team's own), and the club
  // emblem word (a club's large emblem handle, 0 for a national team).
  std::uint32_t scoreboard_images[2] = {};
  std::uint16_t scoreboard_club_emblem = 0;
};
extern MatchEmblems g_match_emblems;
void reset_match_emblems();

int start_emblem_catalogs();
int poll_emblem_catalogs();
void free_emblem_catalogs();
// Frees the second catalogue only (the match sequence keeps the first).
void free_emblem_catalogs_keep_first();
// 0 marks the scoreboard's emblems applied, 1 asks for them again.
void set_emblem_apply(int flag);
std::uint32_t emblem_slot_handle(int slot);
// The texture of any used slot's emblem (null for an empty slot).
RegisteredTexture* emblem_slot_image(int slot);
// Step 0 makes the list and fills the slots (a list that exists already
// only moves the build to step 2 and answers 0); step 3 applies the
// scoreboard's emblems unless they are applied; then 1 on every call.
int build_match_emblems();
// The side's scoreboard emblem made from its special badge image.
void make_scoreboard_emblem(int side);
void set_scoreboard_club_emblem(std::uint32_t handle);
int release_match_emblems();
void reset_emblem_build();
void reset_emblem_release();
int emblem_list_open();

// The texture of emblem slot 0..3 (side + 2 x variant), with its texel
// corners {u, v} x 4 and its size; null for an empty slot.
RegisteredTexture* side_emblem_image(int slot, std::int16_t corners[8], std::int16_t size[2]);
