/*
 * Carries injury marks from the stamps on squad players through g_figure_model_marks to the
 * character models, and rebuilds those models in two phases. rebuild_player_models binds the parts
 * and sets rebuild_pending; finish_player_model_rebuild, called again until it returns 0, builds
 * the instances once loading is idle. player_model_rebuild_settled wraps that polling with a time
 * limit.
 */
#include "match/core/player_models.h"

#include <algorithm>

#include "filesys/load_queue.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/player_appearance.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/core/team_sheet.h"
#include "match/core/team_data.h"
#include "match/core/figure_bodies.h"

namespace {
constexpr int kFigures = 22;
constexpr std::int32_t kNoStamp = -1;

SquadPlayer& squad_of(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize]; }

// The mark bits live on the figure's character model as bits 0 and 1 of its
// match option byte.
void copy_marks_to_model(int id) {
  // Bits 2 to 7 of the option byte must survive: 0xF5 with mark bits 2 becomes 0xF6. A figure
  // without a model is skipped, and third_mark is not copied.
  if (CharacterModel* m = charmodel_of(id))
    m->look.option_h = static_cast<std::uint8_t>((m->look.option_h & ~3u) | (g_figure_model_marks.mark_bits[id] & 3u));
}
}  // namespace

void stamp_injury_mark(MatchPlayer* player, int kind) {
  if (!player || kind < 1 || kind > 3) return;
  SquadPlayer& sq = squad_of(*player);
  if (injury_class_initial(sq) == 0) return;
  std::int32_t& stamp = sq.injury_marks[kind - 1];
  if (stamp == kNoStamp) stamp = period_end_frame(g_match_frame.period, g_match_clock.frames_left);
}

void apply_squad_model_flags(MatchPlayer* player, std::uint32_t limit) {
  if (!player || player->id > kFigures) return;
  const int id = player->id;
  std::uint8_t bits = 0, third = 0;
  const SquadPlayer& sq = squad_of(*player);
  // The limit is exclusive. Stamps 500, -1 and 900 with limit 800 show kind 1 alone, giving bits =
  // 1 and third = 0; the limit 0xffffffff used by apply_all_model_marks admits whatever has been
  // stamped.
  auto shown = [&](int kind) {
    const std::int32_t stamp = sq.injury_marks[kind - 1];
    return stamp != kNoStamp && static_cast<std::uint32_t>(stamp) < limit;
  };
  if (sq.injury_class != 0) {
    if (shown(1)) bits |= 1;
    if (shown(2)) bits |= 2;
    if (shown(3)) third = 1;
  }
  g_figure_model_marks.mark_bits[id] = bits;
  g_figure_model_marks.third_mark[id] = third;
  copy_marks_to_model(id);
}

void apply_all_model_marks() {
  for (int id = 1; id <= kFigures; ++id) apply_squad_model_flags(&g_match_players.slots[id], 0xffffffffu);
}

void reset_injury_marks() {
  for (auto& team : g_team_data.squads)
    for (SquadPlayer& p : team) std::fill(std::begin(p.injury_marks), std::end(p.injury_marks), kNoStamp);
  for (int id = 1; id <= kFigures; ++id) {
    g_figure_model_marks.mark_bits[id] = 0;
    g_figure_model_marks.third_mark[id] = 0;
    copy_marks_to_model(id);
  }
}

void rebuild_player_models() {
  set_model_rendering(0);
  apply_all_body_shapes();
  bind_all_body_models();
  bind_all_head_models();
  bind_all_face_textures();
  bind_all_kit_textures();
  for (int id = 1; id <= kFigures; ++id) copy_marks_to_model(id);
  // Calling this again before the first rebuild has finished restarts the wait from zero.
  g_figure_model_marks.rebuild_pending = 1;
  g_figure_model_marks.rebuild_wait_frames = 0;
}

bool player_model_rebuild_settled() {
  FigureModelMarks& m = g_figure_model_marks;
  if (finish_player_model_rebuild() == 0) {
    m.rebuild_wait_frames = 0;
    return true;
  }
  // At sim_fps 60 the limit is 120, so the 120th waiting call returns true. The count stops there,
  // which keeps later calls true and the 16-bit counter from wrapping, while each call still tries
  // to finish the rebuild.
  const int limit = kModelRebuildWaitSeconds * static_cast<int>(g_sim_rate.sim_fps);
  if (m.rebuild_wait_frames < limit) ++m.rebuild_wait_frames;
  return m.rebuild_wait_frames >= limit;
}

int finish_player_model_rebuild() {
  if (!g_figure_model_marks.rebuild_pending) return 0;
  // Instances must not be built while loads are running; the pending flag stays set, so the next
  // call tries again.
  if (!loads_idle()) return 1;
  build_all_charmodel_instances();
  refresh_all_charmodels();
  take_all_figure_bodies();
  for (int id = 1; id <= kFigures; ++id) {
    const std::uint32_t frames = contact_frames_ref(static_cast<std::uint8_t>(id));
    // The count is unsigned, so it is capped at the largest int to keep the grade from turning
    // negative.
    charmodel_set_texture_grade(charmodel_of(id), static_cast<int>(std::min<std::uint32_t>(frames, 0x7fffffff)));
  }
  g_figure_model_marks.rebuild_pending = 0;
  return 0;
}

void release_preview_models() {
  for (auto& team : g_substitution_board.preview)
    for (std::uint8_t& model : team) model = 0;
}
