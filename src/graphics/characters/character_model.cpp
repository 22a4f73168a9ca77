/*
 * Keeps the linked list of figures and takes a figure from empty, through appearance set, to a
 * built model instance that is culled, placed and lit each frame. The build takes its counts and
 * hooks from the kind table and its meshes from the character caches or from blocks stored on the
 * figure. The frame update culls first, then works out a depth that picks the level of detail and
 * the shadow fade. All of it shares g_charmodels, where records below index 23 are fixed and stay
 * linked after being destroyed, while higher ones are allocated, unlinked and deleted.
 */
#include "graphics/characters/character_model.h"

#include <algorithm>
#include <cmath>

#include "graphics/characters/character_caches.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/light_sets.h"
#include "graphics/characters/model_kind_setup.h"
#include "graphics/data/view_params.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/texture_registry.h"

using plat::D3DXMATRIX;
using plat::D3DX_PI;

CharacterModelState g_charmodels;

// Left-right partners by bone index, which must stay symmetrical: bone 2 gives 3 and bone 3 gives
// 2. 255 marks the bones without a partner (0, 1, 6, 11 and 16).
const std::uint8_t kBoneMirrorTable[kBones] = {255, 255, 3, 2, 5, 4, 255, 8, 7, 10, 9, 255, 13, 12, 15, 14, 255, 18, 17};

// Entry i is the depth beyond which level i is chosen, so the values must rise;
// charmodel_select_lod searches from the far end down to entry 1 and falls back to level 0.
const float kPlayerLodDistances[kPlayerLodLevels] = {0.056f, 0.6f, 2.0f, 2.4f, 4.0f};

namespace {

// Drop-shadow records A, B and C.
DropShadowRecord g_drop_shadows[3];

// Level set-up of the player kinds: part, extra, morphs shown, mesh 0 and 1
// shown, mesh 2 bone and variant.
struct PlayerLevel {
  int extra;
  bool morphs;
  bool mesh0;
  bool mesh1;
  int head_bone;
  int head_variant;
};
// The row number is also the part number. Morphs show at level 0 and mesh 0 replaces them at level
// 1; levels 3 and 4 move mesh 2 to other bones and variants.
constexpr PlayerLevel kPlayerLevels[kPlayerLodLevels] = {
    {0, true, false, true, 16, 0}, {1, false, true, true, 16, 0}, {1, false, false, true, 16, 0},
    {1, false, false, false, 11, 1}, {1, false, false, false, 6, 2},
};

// Switches what the instance shows without attaching anything. A level or extra beyond the
// instance's counts leaves the earlier choice in place, so instances with fewer parts can share
// the table.
void player_level(CharacterModel* m, int level) {
  ModelInstance* inst = m->instance;
  if (!inst) return;
  const PlayerLevel& l = kPlayerLevels[level];
  if (level < static_cast<int>(inst->parts.size())) inst->current_part = level;
  if (l.extra < static_cast<int>(inst->extras.size())) {
    inst->current_extra = l.extra;
    InstanceExtra& e = inst->extras[static_cast<std::size_t>(l.extra)];
    // The extra borrows the copy of the part now shown, so this has to follow the choice of
    // current_part; the pointer goes stale once that copy is replaced, until a level set-up runs
    // again.
    if (inst->current_part >= 0 && inst->parts[static_cast<std::size_t>(inst->current_part)].copy)
      e.source = inst->parts[static_cast<std::size_t>(inst->current_part)].copy.get();
  }
  for (InstanceMorph& morph : inst->morphs) morph.visible = l.morphs ? 1 : 0;
  if (inst->meshes.size() > 0) inst->meshes[0].visible = l.mesh0 ? 1 : 0;
  // Mesh 1 also needs a copy of its own, so a figure that had none attached keeps it hidden at the
  // levels that ask for it.
  if (inst->meshes.size() > 1) inst->meshes[1].visible = l.mesh1 && inst->meshes[1].copy ? 1 : 0;
  if (inst->meshes.size() > 2) {
    inst->meshes[2].visible = 1;
    inst->meshes[2].bone = static_cast<std::uint8_t>(l.head_bone);
    inst->meshes[2].variant = static_cast<std::uint8_t>(l.head_variant);
  }
}
void player_level0(CharacterModel* m) { player_level(m, 0); }
void player_level1(CharacterModel* m) { player_level(m, 1); }
void player_level2(CharacterModel* m) { player_level(m, 2); }
void player_level3(CharacterModel* m) { player_level(m, 3); }
void player_level4(CharacterModel* m) { player_level(m, 4); }

// The kinds' set-up and refresh hooks live in model_kind_setup.cpp.
constexpr ModelKind kPlayerKind = {2, 5, 3, 3, 2, setup_player_model, refresh_player_model, kBoneMirrorTable};
// Row n describes kind n + 1, as kinds 0 and 1 share the first row. Either the mirror table or the
// set-up hook may be null; a kind with no node sets (kind 8) skips the posing step of the build.
constexpr ModelKind kKinds[kModelKinds - 1] = {
    kPlayerKind,
    {2, 3, 3, 2, 2, setup_official_model, refresh_official_model, kBoneMirrorTable},
    {1, 1, 0, 0, 2, setup_kind3_model, refresh_kind3_model, nullptr},
    {1, 1, 3, 1, 2, setup_kind4_model, refresh_kind4_model, kBoneMirrorTable},
    {1, 1, 3, 1, 2, setup_kind5_model, refresh_kind5_model, nullptr},
    {1, 1, 0, 2, 2, setup_kind6_model, refresh_kind6_model, nullptr},
    {2, 1, 0, 0, 0, nullptr, refresh_kind7_model, kBoneMirrorTable},
    {0, 1, 0, 0, 0, setup_kind8_model, refresh_kind8_model, nullptr},
    {1, 1, 3, 2, 2, setup_kind9_model, refresh_kind9_model, nullptr},
};

// Overwrites the whole record, including its list link and instance pointer, so the caller must
// have unlinked it and destroyed the instance first.
void init_model(CharacterModel* m, int index) {
  *m = CharacterModel{};
  m->index = static_cast<std::uint8_t>(index);
  m->visible = 1;
  // Points into the record itself, so a CharacterModel can't be copied or moved to another address
  // and keep a valid position.
  m->position = m->own_position;
  std::fill(std::begin(m->shape_indices), std::end(m->shape_indices), 7);
  for (auto& s : m->bone_scales) std::fill(s, s + 4, 1.0f);
  // An instance with no parts stands in until the build, so that position and texture calls have
  // an object to work on.
  m->instance = model_create(0, 0, 0, 0, 0);
  m->in_list = 1;
}

bool built(const CharacterModel* m) { return m && m->state == 2 && m->instance; }

}  // namespace

const LodSetup kPlayerLodSetups[kPlayerLodLevels] = {player_level0, player_level1, player_level2, player_level3,
                                                     player_level4};

const ModelKind* model_kind(int kind) {
  if (kind < 0 || kind >= kModelKinds) return nullptr;
  return &kKinds[kind == 0 ? 0 : kind - 1];
}

// The order matters: allocated models go while the list can still be walked, then the instances
// the fixed records still hold, and last the state is overwritten, which would otherwise lose
// those pointers.
void reset_character_models() {
  destroy_all_charmodels();
  for (CharacterModel& m : g_charmodels.players) {
    model_destroy(m.instance);
    m = CharacterModel{};
  }
  g_charmodels = CharacterModelState{};
}

// The new model goes to the front of the list. Indices are limited to 0..255 because the record
// stores them in one byte.
CharacterModel* charmodel_create(int index) {
  if (index < 0 || index > 255) return nullptr;
  CharacterModel* m;
  if (index < kPlayerModels) {
    m = &g_charmodels.players[index];
    // charmodel_destroy leaves fixed records linked, so the record is unlinked here; pushing it
    // again while linked would make the list loop.
    if (m->in_list) {
      charmodel_destroy(m);
      for (CharacterModel** p = &g_charmodels.list; *p; p = &(*p)->next)
        if (*p == m) {
          *p = m->next;
          break;
        }
    }
    model_destroy(m->instance);
    init_model(m, index);
    m->is_static = 1;
  } else {
    m = new CharacterModel;
    init_model(m, index);
  }
  m->next = g_charmodels.list;
  g_charmodels.list = m;
  return m;
}

void charmodel_destroy(CharacterModel* m) {
  if (!m) return;
  if (m->state == 2 && m->instance) {
    model_destroy(m->instance);
    m->instance = model_create(0, 0, 0, 0, 0);
  }
  m->state = 0;
  // Fixed player records pass 0, which leaves cache entries loaded for reuse; allocated figures
  // pass 1 to release entries nobody else holds. The instance built from those entries is already
  // gone by now.
  charmodel_release_caches(m, m->is_static ? 0 : 1);
  if (m->is_static) return;
  for (CharacterModel** p = &g_charmodels.list; *p; p = &(*p)->next)
    if (*p == m) {
      *p = m->next;
      break;
    }
  model_destroy(m->instance);
  delete m;
}

void destroy_all_charmodels() {
  CharacterModel* m = g_charmodels.list;
  while (m) {
    // Read before the call, as charmodel_destroy may delete the record.
    CharacterModel* next = m->next;
    charmodel_destroy(m);
    m = next;
  }
}

CharacterModel* charmodel_of(int index) {
  for (CharacterModel* m = g_charmodels.list; m; m = m->next)
    if (m->index == index) return m;
  return nullptr;
}

void charmodel_set_visible(CharacterModel* m, int on) {
  if (m) m->visible = on ? 1 : 0;
}

// just_shown makes the next cull pass accept the figure whatever the camera sees; that pass then
// clears it, so the grace lasts one pass.
void charmodel_mark_in_view(CharacterModel* m) {
  if (!m) return;
  m->culled = 0;
  m->just_shown = 1;
}

void mark_all_charmodels_in_view() {
  for (CharacterModel* m = g_charmodels.list; m; m = m->next)
    if (m->state) charmodel_mark_in_view(m);
}

// Stores the blocks for the next build and doesn't touch a built instance: state 2 stays 2. Blocks
// past count are cleared so none survive from an earlier body.
void charmodel_set_body(CharacterModel* m, const MeshData* parts, int count, const MeshData& head) {
  if (!m) return;
  m->head = head;
  m->body_part_count = static_cast<std::uint8_t>(std::clamp(count, 0, kPlayerLodLevels));
  for (int i = 0; i < kPlayerLodLevels; ++i) m->body_parts[i] = i < m->body_part_count ? parts[i] : MeshData{};
  if (m->state == 0) m->state = 1;
}

// A model in state 2 keeps its instance and has its meshes detached and attached anew, so the
// kind's counts are read only when the state is not 2. If creation fails, the instance is null and
// the state unchanged.
void charmodel_build_instance(CharacterModel* m) {
  const ModelKind* kind = m ? model_kind(m->kind) : nullptr;
  if (!kind) return;
  ModelInstance* inst = m->instance;
  if (m->state == 2 && inst) {
    for (int i = 0; i < inst->part_count; ++i) model_detach_part(inst, i);
    for (int i = 0; i < inst->extra_count; ++i) model_detach_extra_mesh(inst, i);
    for (int i = 0; i < inst->morph_count; ++i) model_detach_morph(inst, i);
    for (int i = 0; i < inst->mesh_count; ++i) model_detach_mesh(inst, i);
  } else {
    model_destroy(inst);
    inst = model_create(kind->node_sets, kind->parts, kind->morphs, kind->meshes, kind->extras);
    m->instance = inst;
    if (!inst) return;
    model_link_draw_list(inst, 1);
    inst->enabled = 1;
    m->state = 2;
  }
  // The instance shares the model's array, so later changes to the scales reach it, and the model
  // must outlive the instance.
  inst->bone_scales = m->bone_scales;
  for (int i = 0; i < inst->part_count; ++i) {
    // The bound body model of the caches; a body given directly stands in
    // for figures that have none bound.
    MeshData part = body_model_part(m, i);
    // Missing levels repeat the last block: with two blocks, parts 0 to 4 take blocks 0, 1, 1, 1,
    // 1. With none, the empty block 0 is picked and the part stays unattached.
    if (!part.bytes) part = m->body_parts[std::min(i, std::max(0, m->body_part_count - 1))];
    if (part.bytes) model_attach_part(inst, i, part);
  }
  // Runs after the parts are attached, because the starting pose is copied from node set 0 into
  // each part's copy.
  if (inst->node_set_count) {
    model_build_node_sets(inst, kind->mirror_table);
    model_play_on_node_sets(inst, startup_anim_clip(0), 0.0f);
    for (int i = 0; i < inst->part_count; ++i)
      if (inst->parts[static_cast<std::size_t>(i)].copy)
        model_copy_pose(inst->node_sets[0], inst->parts[static_cast<std::size_t>(i)].copy.get(), inst->bone_scales);
  }
  charmodel_set_lod_table(m, nullptr, 0);
  m->lod_lock = 0;
  charmodel_mark_in_view(m);
  // Runs last so that a level table, lock or texture the hook sets is not undone by the resets
  // above.
  if (kind->setup_hook) kind->setup_hook(m);
}

void build_all_charmodel_instances() {
  for (CharacterModel* m = g_charmodels.list; m; m = m->next)
    if (m->state) charmodel_build_instance(m);
}

void charmodel_refresh(CharacterModel* m) {
  const ModelKind* kind = m ? model_kind(m->kind) : nullptr;
  if (kind && built(m) && kind->refresh_hook) kind->refresh_hook(m);
}

void refresh_all_charmodels() {
  for (CharacterModel* m = g_charmodels.list; m; m = m->next) charmodel_refresh(m);
}

void charmodel_build_and_refresh(CharacterModel* m) {
  charmodel_build_instance(m);
  charmodel_refresh(m);
}

// Forces a level even when locked, and runs its set-up even if the level is unchanged, unlike
// charmodel_select_lod. Without the lock, the next selection may replace it.
void charmodel_apply_lod(CharacterModel* m, int level) {
  if (!m || level < 0) return;
  m->lod = static_cast<std::uint8_t>(level);
  if (m->lod_setups && level < m->lod_count) m->lod_setups[level](m);
}

void charmodel_set_lod_lock(CharacterModel* m, int on) {
  if (m) m->lod_lock = on ? 1 : 0;
}

// Keeps the pointer and not a copy, so the table must outlive its use. A null table gives count 0,
// which means level 0 and no set-up calls.
void charmodel_set_lod_table(CharacterModel* m, const float* distances, int count) {
  if (!m) return;
  m->lod_distances = distances;
  m->lod_count = static_cast<std::uint8_t>(distances ? std::clamp(count, 0, 255) : 0);
}

void charmodel_set_lod_setups(CharacterModel* m, const LodSetup* table) {
  if (m) m->lod_setups = table;
}

// Returns 0 when the figure is nearer than the distance factor, which the frame update treats as
// culled, else 1. It relies on a depth already worked out for this frame.
int charmodel_select_lod(CharacterModel* m) {
  if (!m) return 0;
  if (get_lod_distance_factor() > m->depth) return 0;
  int level = m->lod;
  if (!m->lod_lock && m->instance) {
    int n = std::min<int>(m->instance->part_count, m->lod_count) - 1;
    const float* table = m->lod_distances;
    // The shift drops the first distance, so each level starts one entry later: with the player
    // table, level 1 begins at 2.0 instead of 0.6, and level 4 is out of reach.
    if (m->lod_shift && table) {
      ++table;
      --n;
    }
    level = 0;
    for (int i = n; i >= 1 && table; --i) {
      if (table[i] < m->depth) {
        // A margin of 0.033 stops flicker at a boundary. With the player table, a figure at level
        // 1 and depth 2.01 stays at 1 until 2.033, while one coming from level 3 takes level 2 at
        // once.
        level = (table[i] + 0.033f > m->depth && m->lod == i - 1) ? i - 1 : i;
        break;
      }
    }
  }
  if (level != m->lod) {
    m->lod = static_cast<std::uint8_t>(level);
    if (m->lod_setups && level < m->lod_count) m->lod_setups[level](m);
  }
  return 1;
}

void charmodel_set_texture(CharacterModel* m, int id, std::uint32_t texture) {
  if (m) model_set_texture(m->instance, id, texture);
}

void charmodel_set_palette_texture(CharacterModel* m, int id, std::uint32_t texture) {
  if (m) model_set_palette_texture(m->instance, id, texture);
}

void charmodel_set_texture_grade(CharacterModel* m, int value) {
  if (!m) return;
  // Two steps of value share a texture: 0 and 1 give 1051, 5 gives 1053, and 8 or more stop at
  // 1055.
  model_set_palette_texture(m->instance, 1050, static_cast<std::uint32_t>(std::min(1051 + value / 2, 1055)));
}

void charmodel_attach_drop_shadows(CharacterModel* m) {
  if (!m || !m->instance) return;
  ModelInstance* inst = m->instance;
  // The light type is read at this moment, so figures need this call again after the type changes.
  // With no current set-up, type 0 applies: extras 0 and 1 take start-up models 2 and 3.
  std::uint32_t type = g_lights.has_current ? g_lights.current.type : 0;
  for (int i = 0; i < inst->extra_count; ++i) {
    int entry = type == 0 ? i + 2 : type == 3 ? 4 : 2;
    int record = type == 0 ? 0 : type == 3 ? 2 : 1;
    float size = type == 0 ? 70.0f : type == 3 ? 60.0f : 40.0f;
    MeshData block = startup_model(entry);
    if (block.bytes) model_attach_extra_mesh(inst, i, block);
    model_set_extra_draw(inst, i, &g_drop_shadows[record], size);
  }
}

void set_side_texture_offset(float u, float v, int side) {
  if (side < 0 || side > 1) return;
  g_charmodels.side_offsets[side][0] = u;
  g_charmodels.side_offsets[side][1] = v;
}

void set_home_side(int side) { g_charmodels.home_side = static_cast<std::uint8_t>(side); }
// The instance is borrowed and read by each cull pass, so set null before destroying it; null also
// turns the focus test off.
void set_cull_focus(ModelInstance* instance) { g_charmodels.focus = instance; }

// Needs a non-null instance. Pitch units shrink to a fifth and x changes sign: x 100 becomes -20.
void charmodel_place(CharacterModel* m) {
  ModelInstance* inst = m->instance;
  // A full turn is 65536 steps, and 16384 adds a quarter turn: facing 0 gives minus half pi.
  inst->angles[1] = -(static_cast<float>(m->facing) + 16384.0f) * 2.0f * D3DX_PI / 65536.0f;
  inst->position[0] = m->position[0] * -0.2f;
  inst->position[1] = m->position[1] * 0.2f;
  inst->position[2] = m->position[2] * 0.2f;
  D3DXMatrixRotationY(&inst->world, inst->angles[1]);
  // The translation goes in after the rotation call, which writes the whole matrix.
  for (int c = 0; c < 3; ++c) inst->world.m[3][c] = inst->position[c];
}

void cull_charmodels() {
  for (CharacterModel* m = g_charmodels.list; m; m = m->next) {
    if (!m->visible || !built(m)) {
      m->culled = 1;
      continue;
    }
    // Placed before the tests, since they read the instance's position.
    charmodel_place(m);
    bool in_view = m->always_drawn || m->just_shown;
    if (!in_view) {
      // In front of the camera, inside a generous cone.
      D3DXMATRIX vp = view_device_projection();
      plat::D3DXVECTOR3 p{m->instance->position[0], m->instance->position[1], m->instance->position[2]};
      plat::D3DXVECTOR4 q;
      D3DXVec3Transform(&q, &p, &vp);
      in_view = q.w > 0.0f && std::fabs(q.x) <= q.w * 1.2f && std::fabs(q.y) <= q.w * 1.2f;
    }
    if (!in_view && g_charmodels.focus) {
      const float* f = g_charmodels.focus->position;
      // Keeps figures near the focus drawn even off screen: 100 units here are 500 pitch units, on
      // x and z separately.
      in_view = std::fabs(f[0] - m->instance->position[0]) < 100.0f && std::fabs(f[2] - m->instance->position[2]) < 100.0f;
    }
    if (in_view) {
      // A figure coming back from culled gets one more accepted pass, which delays the next camera
      // test by a frame.
      m->just_shown = m->culled == 1;
      m->culled = 0;
    } else {
      m->culled = 1;
    }
  }
}

void charmodel_frame_update() {
  if (!get_model_pose_enabled()) return;
  cull_charmodels();
  const D3DXMATRIX& vp = view_device_projection();
  // The camera fade: the shadows fade while the camera looks steeply down
  // from high up.
  const std::int16_t pitch = static_cast<std::int16_t>(static_cast<std::int32_t>(get_render_pitch() * 10430.378f));
  const std::int16_t eye = static_cast<std::int16_t>(static_cast<std::int32_t>(get_render_eye_y()));
  // With both values at -1849 or above, the lower one sets the fade: -1849 gives 0.998, -1600
  // gives 0.5, and above -1350 it turns negative, which is clamped where it is used.
  g_charmodels.camera_fade =
      pitch >= -1849 && eye >= -1849 ? (-static_cast<float>(std::min(pitch, eye)) - 1350.0f) * 0.002f : 1.0f;
  const float projection_distance = get_render_projection_distance();
  for (CharacterModel* m = g_charmodels.list; m; m = m->next) {
    if (!built(m)) continue;
    ModelInstance* inst = m->instance;
    inst->enabled = m->culled ? 0 : 1;
    float height = 148.0f + m->appearance[kAppearanceHeight];
    // Up is negative y here, so the head point lies above the feet: an appearance byte of 32 means
    // 180 cm, or 92.16 units.
    plat::D3DXVECTOR3 head{inst->position[0], inst->position[1] - height * 0.512f, inst->position[2]};
    plat::D3DXVECTOR4 q;
    D3DXVec3Transform(&q, &head, &vp);
    // At w 0 the division is skipped and the last screen position stays.
    if (q.w != 0.0f) {
      m->screen_x = std::trunc(q.x / q.w * 16.0f) / 16.0f;
      m->screen_y = std::trunc(q.y / q.w * 16.0f) / 16.0f;
    }
    // Worked out for culled figures too. Steps of a sixteenth steady the value: w 100.03 at
    // projection distance 50 gives 2.0.
    m->depth = projection_distance > 0.0f ? std::trunc(q.w * 16.0f) / 16.0f / projection_distance : 0.0f;
    if (m->culled) continue;
    if (!charmodel_select_lod(m)) {
      m->culled = 1;
      inst->enabled = 0;
      continue;
    }
    float sample = m->light_sampler ? m->light_sampler(m->position[0], m->position[2]) : 1.0f;
    update_model_light_factors(inst, sample, m->position[1]);
    // Falls below 1 beyond depth 1.5 and reaches 0 at depth 2, so the camera fade affects only the
    // more distant figures.
    float l = (2.0f - m->depth) * 2.0f;
    if (l < 1.0f && g_charmodels.camera_fade < 1.0f)
      inst->shadow = std::max(0.0f, std::max(g_charmodels.camera_fade, l));
    const float* f = g_lights.current.depth_fade;
    if (!g_lights.has_current) f = default_light_setup().depth_fade;
    // Blends from f[0] at depth f[1] to f[3] at depth f[2]. Testing both ends first also keeps the
    // division from being reached when the two depths are equal.
    if (m->depth <= f[1]) inst->shadow_fade = f[0];
    else if (m->depth >= f[2]) inst->shadow_fade = f[3];
    else inst->shadow_fade = f[0] + (m->depth - f[1]) / (f[2] - f[1]) * (f[3] - f[0]);
    charmodel_place(m);
  }
}

// Overwrites the records in place, so the addresses handed out by charmodel_attach_drop_shadows
// still point at valid, emptied records.
void reset_drop_shadows() {
  for (auto& e : g_drop_shadows) e = DropShadowRecord{};
}
