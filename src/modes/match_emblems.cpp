#include "modes/match_emblems.h"

#include "filesys/load_queue.h"
#include "modes/emblems.h"
#include "modes/team_records.h"
#include "ui2d/image_catalog.h"

MatchEmblems g_match_emblems;

namespace {

constexpr int kListRoom = 24;
constexpr int kCatalogs[2] = {1, 2};
constexpr int kCatalogHeaps[2] = {11, 5};
constexpr std::uint32_t kLargeKind = 2, kSmallKind = 1;

void empty_slots() {
  for (MatchEmblemSlot& s : g_match_emblems.slots) s = MatchEmblemSlot{};
}

void fill_side(int side, TeamId team) {
  if (team == kNoMatchTeam) return;
  MatchEmblems& m = g_match_emblems;
  const std::uint32_t kinds[2] = {kLargeKind, kSmallKind};
  for (int v = 0; v < 2; ++v) {
    emblem_list_add_team(m.list, static_cast<int>(kinds[v]), team);
    m.slots[side + 2 * v] = MatchEmblemSlot{team, kinds[v], static_cast<std::uint32_t>(team)};
  }
}

}  // namespace

void reset_match_emblems() {
  free_emblem_list(g_match_emblems.list);
  g_match_emblems = MatchEmblems{};
}

int start_emblem_catalogs() {
  MatchEmblems& m = g_match_emblems;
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
  if (g_match_emblems.catalog_state != 2) return;
  for (int n : kCatalogs) free_image_catalog(n);
  g_match_emblems.catalog_state = 0;
}

int build_match_emblems() {
  MatchEmblems& m = g_match_emblems;
  if (m.build_step >= 4) return 1;
  if (m.build_step == 0) {
    if (m.list) {
      m.build_step = 2;
      return 0;
    }
    m.list = create_emblem_list(kListRoom);
    empty_slots();
    const TeamId* teams = match_team_ids();
    for (int side = 0; side < 2; ++side) fill_side(side, teams ? teams[side] : kNoMatchTeam);
  }
  m.build_step = 4;
  return 1;
}

int release_match_emblems() {
  MatchEmblems& m = g_match_emblems;
  if (m.release_step < 2) {
    empty_slots();
    free_emblem_list(m.list);
    m.list = nullptr;
    m.release_step = 2;
  }
  return 1;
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
