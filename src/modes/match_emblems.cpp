/*
 * Gathers the emblem textures a match needs into one list, notes for each slot the team, kind and
 * texture number it shows, and works out what the scoreboard displays. All of it lives in
 * g_match_emblems, with small step counters that let a caller repeat a call until it answers 1.
 * The order is start_emblem_catalogs, poll_emblem_catalogs until 1, build_match_emblems until 1,
 * after which the catalogues may be freed, and release_match_emblems at the end. The counters stay
 * at their last step, so another match needs reset_emblem_build and reset_emblem_release first.
 */
#include "modes/match_emblems.h"

#include "filesys/load_queue.h"
#include "platform/byte_order.h"
#include "match/core/team_data.h"
#include "modes/emblems.h"
#include "modes/match_officials.h"
#include "modes/team_records.h"
#include "ui2d/image_catalog.h"

MatchEmblems g_match_emblems;

namespace {

constexpr int kListRoom = 24;
constexpr int kCatalogs[2] = {1, 2};
constexpr int kCatalogHeaps[2] = {11, 5};
constexpr std::uint32_t kLargeKind = 2, kSmallKind = 1;
constexpr int kFirstSpecialSlot = 4;
constexpr int kRefereeFlagSlot = 10;
constexpr int kFirstSpecialPseudoTeam = 442;
constexpr std::uint32_t kNoNationId = 0xffff;
// The special badge images of slots 4 and 5.
constexpr std::uint32_t kSpecialImages[2] = {0x713e, 0x713f};

bool special_slot(int slot) { return slot == kFirstSpecialSlot || slot == kFirstSpecialSlot + 1; }

void empty_slots() {
  for (MatchEmblemSlot& s : g_match_emblems.slots) s = MatchEmblemSlot{};
}

std::uint32_t handle_of(std::uint32_t kind, int id) {
  return get_emblem_texture_number(g_match_emblems.list, static_cast<int>(kind), id, nullptr);
}

// The slot's emblem id in the list: the team's emblem, the special
// pseudo team's, or the referee's nation flag.
int slot_emblem_id(int slot) {
  const MatchEmblemSlot& s = g_match_emblems.slots[slot];
  // The referee slot keeps the raw nation number in its team field, so it is clamped here just as
  // it was when the flag was added; otherwise the lookup could miss the list entry.
  if (slot == kRefereeFlagSlot) return clamp_emblem_id(static_cast<int>(s.team));
  // Slot 4 gives 446 and slot 5 gives 447, the same sum that set_special_emblem_slot adds to the
  // list.
  if (special_slot(slot)) return kFirstSpecialPseudoTeam + slot;
  return team_emblem_id(static_cast<TeamId>(s.team));
}

// Only a team with a special emblem fills its special slot with the pseudo
// team's emblem.
void set_special_emblem_slot(int slot, TeamId team) {
  if (!team_has_special_emblem(team)) return;
  MatchEmblems& m = g_match_emblems;
  const int pseudo = kFirstSpecialPseudoTeam + slot;
  // The emblem goes into the list before handle_of looks up its number there.
  emblem_list_add_id(m.list, static_cast<int>(kLargeKind), pseudo);
  m.slots[slot] = MatchEmblemSlot{team, kLargeKind, handle_of(kLargeKind, pseudo)};
}

void fill_side(int side, TeamId team) {
  MatchEmblems& m = g_match_emblems;
  // Side 1 clears slots 1, 3 and 5, so a side without a team keeps nothing of an earlier one.
  for (int slot : {side, side + 2, side + kFirstSpecialSlot}) m.slots[slot] = MatchEmblemSlot{};
  if (team == kNoMatchTeam) return;
  const std::uint32_t kinds[2] = {kLargeKind, kSmallKind};
  for (int v = 0; v < 2; ++v) {
    emblem_list_add_team(m.list, static_cast<int>(kinds[v]), team);
    m.slots[side + 2 * v] = MatchEmblemSlot{team, kinds[v], handle_of(kinds[v], team_emblem_id(team))};
  }
  set_special_emblem_slot(side + kFirstSpecialSlot, team);
}

void fill_match_emblems() {
  MatchEmblems& m = g_match_emblems;
  empty_slots();
  const TeamId* teams = match_team_ids();
  for (int side = 0; side < 2; ++side) fill_side(side, teams ? teams[side] : kNoMatchTeam);
  // The special badges show their own images, whatever the teams.
  for (int k = 0; k < 2; ++k) m.slots[kFirstSpecialSlot + k].handle = kSpecialImages[k];
  const std::uint8_t* referee = official_preset(g_match_settings.officials[0]);
  // Without a preset for the referee the nation counts as kNoNationId and slot 10 stays empty.
  const std::uint32_t nation = referee ? plat::load_u16_le(referee + kPresetNation) : kNoNationId;
  if (nation != kNoNationId) {
    const int id = clamp_emblem_id(static_cast<int>(nation));
    emblem_list_add_id(m.list, static_cast<int>(kSmallKind), id);
    m.slots[kRefereeFlagSlot] = MatchEmblemSlot{nation, kSmallKind, handle_of(kSmallKind, id)};
  }
}

// A side whose team has no emblem texture of its own shows its special
// badge on the scoreboard; a club (neither kind 0 nor 2) gives the
// scoreboard its large emblem as the club emblem.
void apply_scoreboard_emblems() {
  MatchEmblems& m = g_match_emblems;
  for (int side = 0; side < 2; ++side)
    if (m.slots[side].handle == 0) make_scoreboard_emblem(side);
  const int kind = team_kind(static_cast<TeamId>(m.slots[0].team));
  set_scoreboard_club_emblem(m.slots[0].team != kNoMatchTeam && kind != 0 && kind != 2 ? m.slots[0].handle : 0);
  m.applied = 1;
}

}  // namespace

void make_scoreboard_emblem(int side) {
  if (side == 0 || side == 1) g_match_emblems.scoreboard_images[side] = kSpecialImages[side];
}

void set_scoreboard_club_emblem(std::uint32_t handle) {
  g_match_emblems.scoreboard_club_emblem = static_cast<std::uint16_t>(handle);
}

void reset_match_emblems() {
  free_emblem_list(g_match_emblems.list);
  g_match_emblems = MatchEmblems{};
}

int start_emblem_catalogs() {
  MatchEmblems& m = g_match_emblems;
  // Only the call that starts the loading answers 0. With a list already made nothing is loaded,
  // yet the state still moves to 1 so that polling can finish.
  if (m.catalog_state != 0) return m.catalog_state;
  if (!m.list)
    for (int n : kCatalogs)
      if (!image_catalog_loaded(n)) load_image_catalog(n, kCatalogHeaps);
  m.catalog_state = 1;
  return 0;
}

int poll_emblem_catalogs() {
  MatchEmblems& m = g_match_emblems;
  if (m.catalog_state != 1) return 1;
  // A catalogue the load queue cannot deliver ends the wait too: the
  // emblems of its teams stay empty.
  const bool loaded = image_catalog_loaded(kCatalogs[0]) && image_catalog_loaded(kCatalogs[1]);
  if (!m.list && !loaded && !loads_idle()) return 0;
  m.catalog_state = 2;
  return 1;
}

// The emblems made from them keep their own images.
void free_emblem_catalogs() {
  // Nothing is freed while the state is still 1, so poll_emblem_catalogs must have ended the wait
  // first.
  if (g_match_emblems.catalog_state != 2) return;
  for (int n : kCatalogs) free_image_catalog(n);
  g_match_emblems.catalog_state = 0;
}

int build_match_emblems() {
  MatchEmblems& m = g_match_emblems;
  if (m.build_step >= 4) return 1;
  if (m.build_step == 0) {
    // An existing list keeps its slots: this call answers 0, and the next one skips the filling
    // and goes straight to the scoreboard.
    if (m.list) {
      m.build_step = 2;
      return 0;
    }
    m.list = create_emblem_list(kListRoom);
    fill_match_emblems();
  }
  if (!m.applied) apply_scoreboard_emblems();
  m.build_step = 4;
  return 1;
}

int release_match_emblems() {
  MatchEmblems& m = g_match_emblems;
  // Later calls free nothing until reset_emblem_release. The slots are emptied with the list
  // because their handles name its textures.
  if (m.release_step < 2) {
    empty_slots();
    free_emblem_list(m.list);
    m.list = nullptr;
    m.release_step = 2;
  }
  return 1;
}

void free_emblem_catalogs_keep_first() {
  if (g_match_emblems.catalog_state != 2) return;
  free_image_catalog(kCatalogs[1]);
  // State 0 lets start_emblem_catalogs run again; it skips a catalogue that is still loaded, so
  // the first is not fetched twice.
  g_match_emblems.catalog_state = 0;
}

void set_emblem_apply(int flag) {
  // The flag is the reverse of the field. After flag 1 a finished build still returns early, so
  // the scoreboard is redone only once reset_emblem_build has been called too.
  if (flag == 0) g_match_emblems.applied = 1;
  else if (flag == 1) g_match_emblems.applied = 0;
}

std::uint32_t emblem_slot_handle(int slot) {
  if (slot < 0 || slot >= kMatchEmblemSlots) return 0;
  // After a build, slots 4 and 5 answer their badge number even without a team, while
  // emblem_slot_image gives null for them.
  return g_match_emblems.slots[slot].handle;
}

RegisteredTexture* emblem_slot_image(int slot) {
  const MatchEmblems& m = g_match_emblems;
  if (slot < 0 || slot >= kMatchEmblemSlots || !m.list || m.slots[slot].team == kNoMatchTeam) return nullptr;
  return get_emblem_texture(m.list, static_cast<int>(m.slots[slot].kind), slot_emblem_id(slot));
}

void reset_emblem_build() { g_match_emblems.build_step = 0; }
void reset_emblem_release() { g_match_emblems.release_step = 0; }
int emblem_list_open() { return g_match_emblems.list ? 1 : 0; }

RegisteredTexture* side_emblem_image(int slot, std::int16_t corners[8], std::int16_t size[2]) {
  const MatchEmblems& m = g_match_emblems;
  if (slot < 0 || slot >= 4 || !m.list || m.slots[slot].team == kNoMatchTeam) return nullptr;
  std::int16_t rect[4] = {};
  RegisteredTexture* t = get_team_emblem(m.list, static_cast<int>(m.slots[slot].kind),
                                         static_cast<TeamId>(m.slots[slot].team), nullptr, rect);
  if (!t) return nullptr;
  if (corners) {
    // The rectangle is x, y, width, height, and the corners run top left, top right, bottom left,
    // bottom right: {8, 16, 64, 32} gives 8,16, 72,16, 8,48 and 72,48.
    const std::int16_t c[8] = {rect[0], rect[1], static_cast<std::int16_t>(rect[0] + rect[2]), rect[1], rect[0],
                               static_cast<std::int16_t>(rect[1] + rect[3]), static_cast<std::int16_t>(rect[0] + rect[2]),
                               static_cast<std::int16_t>(rect[1] + rect[3])};
    for (int i = 0; i < 8; ++i) corners[i] = c[i];
  }
  if (size) {
    size[0] = rect[2];
    size[1] = rect[3];
  }
  return t;
}
