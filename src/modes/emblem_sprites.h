// Emblem sprites: a table of 33 sprite slots in one sprite group (made on
// first use) that the team screens use to show team emblems, over one
// emblem list for every team with a request counter per emblem kind and
// team, so an emblem image is requested once however many slots show it.
#pragma once

#include <cstdint>

#include "modes/team_database.h"

struct EmblemList;
struct Sprite;
struct SpriteGroup;

inline constexpr int kEmblemSpriteSlots = 33;
inline constexpr int kEmblemListTeams = 406;
inline constexpr int kEmblemSpriteKinds = 3;
inline constexpr std::uint32_t kNoEmblemTexture = 20000;

// What add_emblem_slot_sprite places: the slot, the emblem kind, the team,
// the sprite's place and the group's depth.
struct EmblemSlotSpec {
  std::uint8_t slot = 0;
  std::uint8_t kind = 0;
  std::uint16_t team = 0xffff;
  std::int16_t x = 0, y = 0;
  std::int32_t depth = 0;
};

// Lifetime: from open_emblem_list to close_emblem_list (a screen's).
struct EmblemSprites {
  SpriteGroup* group = nullptr;
  Sprite* sprites[kEmblemSpriteSlots] = {};
  EmblemList* list = nullptr;
  std::int32_t request_count = 0;
  std::uint16_t requests[kEmblemSpriteKinds][kEmblemListTeams] = {};
};
extern EmblemSprites g_emblem_sprites;

void open_emblem_list();
void close_emblem_list();
// flag 1: `team` is a TeamId; 0: an index of the team list.
void request_emblem(int kind, int team, int flag);
void add_emblem_slot_sprite(const EmblemSlotSpec& spec);
void set_emblem_sprite_team(int slot, int kind, int team, int flag);
void set_emblem_sprite_size(int slot, float width, float height);
void show_emblem_sprite(int slot, int visible);
void dim_emblem_sprite(int slot, int on);
void remove_emblem_sprite(int slot);
void free_emblem_sprites();
Sprite* emblem_sprite(int slot);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_emblem_sprites();
