#include "modes/emblem_sprites.h"

#include "modes/emblems.h"
#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"

EmblemSprites g_emblem_sprites;

namespace {

constexpr std::uint8_t kDimmed[4] = {128, 128, 128, 255};
constexpr std::uint8_t kBright[4] = {255, 255, 255, 255};
constexpr std::uint32_t kDrawTexturedMode = 1;

// Teams that show no emblem: the empty slot and the two placeholder teams.
bool emblemless(int team) { return team == 0xffff || team == 229 || team == 231; }

bool valid_slot(int slot) { return slot >= 0 && slot < kEmblemSpriteSlots; }

// Returns null for a kind outside 0..2 or a team outside 0..405, so the marker 0xffff has no
// counter.
std::uint16_t* counter(int kind, int team) {
  if (kind < 0 || kind >= kEmblemSpriteKinds || team < 0 || team >= kEmblemListTeams) return nullptr;
  return &g_emblem_sprites.requests[kind][team];
}

// The emblem texture of a team (flag 1) or of a team-list index (flag 0),
// with its texel rectangle; null while it is not loaded.
RegisteredTexture* emblem_of(int kind, int team, int flag, std::int16_t rect[4]) {
  EmblemList* list = g_emblem_sprites.list;
  if (!list) return nullptr;
  if (flag) return get_team_emblem(list, kind, static_cast<TeamId>(team), nullptr, rect);
  // Leaves rect as the caller set it, so a zeroed rect tells dress_sprite to keep the sprite's
  // texel area. The id is clamped as in emblem_list_add_clamped, so that the lookup uses the key
  // the request stored.
  return get_emblem_texture(list, kind, clamp_emblem_id(team));
}

void dress_sprite(Sprite* s, RegisteredTexture* t, const std::int16_t rect[4]) {
  if (!t) t = find_texture(kNoEmblemTexture);
  set_sprite_texture(s, t);
  if (rect[2] > 0 && rect[3] > 0) set_sprite_uv_rect(s, rect[0], rect[1], rect[2], rect[3]);
}

}  // namespace

// The list's 406 slots are shared by all emblem kinds, as each successful first request takes one.
void open_emblem_list() {
  EmblemSprites& e = g_emblem_sprites;
  if (!e.list) e.list = create_emblem_list(kEmblemListTeams);
}

void close_emblem_list() {
  EmblemSprites& e = g_emblem_sprites;
  // Sprites go before the list, because freeing the list can release the textures they show.
  free_emblem_sprites();
  free_emblem_list(e.list);
  e.list = nullptr;
  e.request_count = 0;
  // A counter left above 0 would make request_emblem skip adding that emblem to the next list.
  for (auto& kind : e.requests)
    for (std::uint16_t& c : kind) c = 0;
}

void request_emblem(int kind, int team, int flag) {
  EmblemSprites& e = g_emblem_sprites;
  if (team == 0xffff) return;
  std::uint16_t* c = counter(kind, team);
  if (!c || !e.list) return;
  if (*c != 0) {
    ++*c;
    return;
  }
  const int requested = flag ? emblem_list_add_team(e.list, kind, static_cast<TeamId>(team))
                             : emblem_list_add_clamped(e.list, kind, team);
  // The counter stays 0 after a failed add, so the next request tries again. request_count
  // therefore counts distinct kind and team pairs, not calls.
  if (!requested) return;
  *c = 1;
  ++e.request_count;
}

void add_emblem_slot_sprite(const EmblemSlotSpec& spec) {
  EmblemSprites& e = g_emblem_sprites;
  if (!valid_slot(spec.slot)) return;
  // Only the spec that creates the group sets its depth; the depth of later specs is not read
  // while the group exists.
  if (!e.group) {
    e.group = create_sprite_group();
    set_group_depth(e.group, static_cast<float>(spec.depth));
    set_group_draw_mode(e.group, kDrawTexturedMode);
    set_group_visible(e.group, 1);
  }
  if (e.sprites[spec.slot]) remove_emblem_sprite(spec.slot);
  Sprite* s = add_sprite(e.group);
  e.sprites[spec.slot] = s;
  if (!s) return;
  const float at[4] = {static_cast<float>(spec.x), static_cast<float>(spec.y), 0, 0};
  set_sprite_position(s, at);
  set_sprite_colour(s, kBright);
  const bool none = emblemless(spec.team);
  std::int16_t rect[4] = {};
  // A team without an emblem is looked up as team 0 and its sprite hidden below. If the emblem is
  // not in the list, rect stays zero and the sprite gets size 0 by 0 until set_emblem_sprite_size
  // is called.
  RegisteredTexture* t = emblem_of(spec.kind, none ? 0 : spec.team, 1, rect);
  dress_sprite(s, t, rect);
  set_sprite_rect(s, 0, 0, rect[2], rect[3]);
  set_sprite_visible(s, none ? 0 : 1);
}

void set_emblem_sprite_team(int slot, int kind, int team, int flag) {
  if (!valid_slot(slot)) return;
  Sprite* s = g_emblem_sprites.sprites[slot];
  if (!s) return;
  // The check applies to team ids only: with flag 0 the number is a list index, where 229 is an
  // ordinary entry.
  if (flag && emblemless(team)) {
    set_sprite_visible(s, 0);
    return;
  }
  set_sprite_visible(s, 1);
  const std::uint16_t* c = counter(kind, team);
  // Requests only when nothing has been counted yet, so switching a sprite back and forth does not
  // raise the counter.
  if (c && *c == 0) request_emblem(kind, team, flag);
  std::int16_t rect[4] = {};
  dress_sprite(s, emblem_of(kind, team, flag, rect), rect);
}

void set_emblem_sprite_size(int slot, float width, float height) {
  if (valid_slot(slot)) set_sprite_rect(g_emblem_sprites.sprites[slot], 0, 0, width, height);
}

void show_emblem_sprite(int slot, int visible) {
  if (valid_slot(slot)) set_sprite_visible(g_emblem_sprites.sprites[slot], visible ? 1 : 0);
}

void dim_emblem_sprite(int slot, int on) {
  // Only exactly 1 dims; any other value, 2 included, gives full brightness.
  if (valid_slot(slot)) set_sprite_colour(g_emblem_sprites.sprites[slot], on == 1 ? kDimmed : kBright);
}

// Does nothing for an empty slot. The emblem stays in the list with its request counter unchanged,
// so a new sprite can use it at once.
void remove_emblem_sprite(int slot) {
  EmblemSprites& e = g_emblem_sprites;
  if (!valid_slot(slot) || !e.sprites[slot]) return;
  remove_sprite(e.group, e.sprites[slot]);
  e.sprites[slot] = nullptr;
}

void free_emblem_sprites() {
  EmblemSprites& e = g_emblem_sprites;
  for (int slot = 0; slot < kEmblemSpriteSlots; ++slot) remove_emblem_sprite(slot);
  free_sprite_group(e.group);
  // With the group cleared, the next add_emblem_slot_sprite makes a new one and takes its depth
  // from that spec.
  e.group = nullptr;
}

Sprite* emblem_sprite(int slot) { return valid_slot(slot) ? g_emblem_sprites.sprites[slot] : nullptr; }

void reset_emblem_sprites() { g_emblem_sprites = EmblemSprites{}; }
