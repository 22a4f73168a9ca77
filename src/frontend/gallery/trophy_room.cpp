/*
 * Runs the trophy room as a step machine called once per frame, which loads its pictures, layout
 * and 3D files, lets the player move over the trophies and then takes everything down. The won
 * bits read at the start decide the icon states and whether the model and texture files are
 * requested at all. File callbacks fill the shared state between steps, so a step that needs their
 * result first waits for the loads to be idle. Showing a trophy updates the icon, labels, badge,
 * mesh and camera together. Mesh descriptions point into copies held by the state, so a mesh must
 * be detached before its copy goes.
 */
#include "frontend/gallery/trophy_room.h"

#include <cmath>
#include <cstring>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "filesys/load_queue.h"
#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/unlocks.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/image_buffer.h"
#include "graphics/data/view_params.h"
#include "modes/game_data.h"
#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "platform/math_constants.h"
#include "sound/sound.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"
#include "ui2d/state_nodes.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"

TrophyRoomState g_trophy_room;

// Each row holds the bits needed for a distinction, the league row that names it and the badge
// animation. Only trophies 6 to 12 have one; a zero mask means none. The masks use bits 19 to 25
// of the won word, above the 19 trophy bits, and do not follow trophy order: trophy 10 uses bit
// 20, trophy 7 bit 21.
const TrophyRow kTrophyTable[kTrophies] = {
    {0, -1, 0},         {0, -1, 0},        {0, -1, 0},        {0, -1, 0},         {0, -1, 0},
    {0, -1, 0},         {0x80000, 0, 11},  {0x200000, 1, 12}, {0x400000, 2, 13},  {0x800000, 3, 14},
    {0x100000, 4, 15},  {0x1000000, 5, 16}, {0x2000000, 6, 17}, {0, -1, 0},       {0, -1, 0},
    {0, -1, 0},         {0, -1, 0},        {0, -1, 0},        {0, -1, 0},
};

namespace {

constexpr FileId kRoomLayout = 0x000102D8, kModelFile = 0x000102D6, kTextureFile = 0x000102D7;
constexpr int kRoomPictureKey = 232;
constexpr int kPackAreas[3] = {11, 11, -1};
constexpr std::uint32_t kModelAreas[2] = {9, 5}, kTextureAreas[2] = {9, 10};
constexpr std::size_t kWonWord = 24;
// With 19 trophies this is 0x7FFFF, which keeps the distinction bits higher in the same word from
// counting as a won trophy.
constexpr std::uint32_t kTrophyBits = (1u << kTrophies) - 1;
constexpr int kRoomItem = 0, kBadgeItem = 20;
// Icon states come in pairs, the second for the selected icon: 0 and 1 for a trophy not won, 2 and
// 3 for a won one.
constexpr int kIconWon = 2;
constexpr std::uint32_t kNoLeagueDistinction = 0x2D0046;
constexpr int kNoLeagueRow = -1;
constexpr std::uint32_t kCoverPicture = 20240;
constexpr int kWideFrame = 4;
constexpr float kStateDepthA = 750.0f, kStateDepthB = 749.0f;
constexpr float kTrophyProjection = 320.0f, kFrontEndProjection = 1430.0f;
constexpr float kTargetY = -336.0f;
// The front end's own camera.
constexpr float kFrontEndEye[3] = {80.0f, -540.0f, 2860.0f};
constexpr float kFrontEndTarget[3] = {22.0f, -588.0f, -30.0f};
constexpr int kModelDrawList = 1;

// Trophy names: a league row or a text of their own.
struct TrophyName {
  int league_row;       // -1: the text id below
  std::uint32_t text_id;
};
constexpr TrophyName kTrophyNames[kTrophies] = {
    {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 0}, {0, 0},  {1, 0},         {2, 0},  {3, 0},
    {4, 0},  {5, 0},  {6, 0},  {-1, 0x660098}, {24, 0}, {-1, 0x660097}, {25, 0}, {26, 0}, {27, 0},
};

// The camera per trophy: eye y and z, target y (x always 0).
constexpr float kTrophyCamera[kTrophies][3] = {
    {-1700, -1900, -400}, {-1750, -1850, -320}, {-1150, -1750, -180}, {-1700, -2000, -320}, {-1200, -1650, -200},
    {-1200, -1600, -200}, {-1750, -2100, -350}, {-1250, -1750, -250}, {-1250, -1750, -250}, {-1000, -1500, -200},
    {-750, -1450, -190},  {-1000, -1500, -200}, {-1700, -1750, -320}, {-1500, -1750, -250}, {-1250, -1750, -200},
    {-1500, -1750, -250}, {-1250, -1750, -200}, {-1500, -2500, -500}, {-1750, -2350, -400},
};

TrophyRoomState& tr() { return g_trophy_room; }

bool any_won() { return (tr().won & kTrophyBits) != 0; }
// The range test comes first so that the shift count stays within the trophy bits.
bool won(int t) { return t >= 0 && t < kTrophies && ((tr().won >> t) & 1) != 0; }

// League row 0 is a real row, so only a negative row selects the text id. A missing string becomes
// an empty one, so callers never get null.
const char* trophy_name(int t) {
  const TrophyName& n = kTrophyNames[t];
  const char* s = n.league_row >= 0 ? league_name(n.league_row) : get_text(n.text_id);
  return s ? s : "";
}

void set_front_end_camera() {
  reset_camera();
  set_camera_eye(kFrontEndEye[0], kFrontEndEye[1], kFrontEndEye[2]);
  set_camera_target(kFrontEndTarget[0], kFrontEndTarget[1], kFrontEndTarget[2]);
  set_projection_distance(kFrontEndProjection);
}

// The room's model shows the working copy of the shown trophy's model.
void attach_shown_model() {
  TrophyRoomState& r = tr();
  // Does nothing when the right mesh is already attached, so repeated calls for one trophy cost no
  // detach and attach.
  if (!r.model || r.shown < 0 || r.model_trophy == r.shown) return;
  model_detach_mesh(r.model, 0);
  // Set to -1 before the copy is looked at, so that an empty copy leaves the state saying that no
  // mesh is attached.
  r.model_trophy = -1;
  const TrophyModel& m = r.models[r.shown];
  if (m.copy.empty()) return;
  model_attach_mesh(r.model, 0, m.mesh);
  r.model_trophy = r.shown;
}

void place_model() {
  TrophyRoomState& r = tr();
  if (!r.model) return;
  // Angles of 180 and more turn the other way round.
  const float a = r.angle >= 180.0f ? r.angle - 360.0f : r.angle;
  // The model takes radians, while the state counts in degrees. An angle of 270 becomes -90 before
  // the conversion.
  r.model->angles[1] = a * kDegreesToRadians;
}

// The models are copied out of the loaded block, so it is freed here whether or not they were
// accepted. If they were refused, models_loaded stays 0 and the room runs without a 3D view.
void model_file_arrived(LoadCompletionRecord* record) {
  const std::uint32_t size = record->words[kCompletionSizeWord];
  void* block = arena_ptr(record->words[kCompletionDataWord], size);
  if (block) take_trophy_models(static_cast<const std::uint8_t*>(block), size);
  heap_free(block);
}

// Unlike the model file, an accepted texture block stays in memory: its offsets are turned into
// pointers in place and the texture list uses it until release_trophy_room. A block with the wrong
// count or a failed fixup is freed at once.
void texture_file_arrived(LoadCompletionRecord* record) {
  TrophyRoomState& r = tr();
  const std::uint32_t size = record->words[kCompletionSizeWord];
  void* block = arena_ptr(record->words[kCompletionDataWord], size);
  if (!block) return;
  BlockError error = BlockError::None;
  if (size >= 8 && plat::load_u32_le(static_cast<std::uint8_t*>(block)) == kTrophyTextureCount &&
      fixup_relative_pointers(block, size, &error)) {
    TexAddList(block);
    r.texture_block = block;
    return;
  }
  heap_free(block);
}

void request_room_file(FileId id, LoadCallback callback, const std::uint32_t areas[2]) {
  LoadOptions options;
  options.raw_area = areas[0];
  options.data_area = areas[1];
  request_file_load(id, callback, nullptr, 0, &options);
}

// Runs only when a trophy is won. Rendering stays off until show_trophy turns it on for a won
// trophy, so no model appears before its mesh and camera are set.
void setup_trophy_view() {
  TrophyRoomState& r = tr();
  set_front_end_camera();
  set_camera_target(0.0f, kTargetY, 0.0f);
  r.model = model_create(0, 0, 0, 1, 0);
  if (r.model) {
    r.model->enabled = 1;
    r.model->state = 1;
    model_link_draw_list(r.model, kModelDrawList);
  }
  set_model_rendering(0);
  r.angle = -180.0f;
}

// Undoes setup_trophy_view. The model leaves the draw list before it is destroyed, and the cleared
// pointer keeps free_trophy_models from touching it afterwards.
void take_down_view() {
  TrophyRoomState& r = tr();
  set_model_rendering(0);
  if (r.model) {
    model_unlink_draw_list(r.model);
    model_destroy(r.model);
  }
  r.model = nullptr;
  r.model_trophy = -1;
  set_front_end_camera();
}

// Items 0..20; the first that cannot be made ends the room.
bool build_trophy_room() {
  TrophyRoomState& r = tr();
  // Must run before the items are made, since each icon is created with its state as the starting
  // animation. Item 0 is the room itself, so trophy t has item t + 1.
  for (int t = 0; t < kTrophies; ++t) r.icon_state[t + 1] = won(t) ? kIconWon : 0;
  r.layout = load_layout(kRoomLayout);
  if (!r.layout) return false;
  for (int i = 0; i < kTrophyItems; ++i) {
    const int animation = i == kRoomItem ? 0 : static_cast<int>(r.icon_state[i]);
    r.items[i] = create_layout_item(r.layout, i, animation, 0, 0, 1);
    // Items made so far stay in the state; the caller goes to the last step, which releases them.
    if (!r.items[i]) return false;
  }
  for (int l = 0; l < 2; ++l) {
    r.labels[l] = create_part_label(r.items[kRoomItem], l);
    set_label_visible(r.labels[l], 0);
  }
  set_label_visible(r.labels[0], 1);
  r.state_pair = create_state_pair(kStateDepthA, kStateDepthB);
  update_screen_frame(kWideFrame);
  set_menu_header_text(0);
  return true;
}

void release_trophy_room() {
  TrophyRoomState& r = tr();
  // The list is taken out of the texture system before the memory it points into is freed.
  if (r.texture_block) {
    TexReleaseList(r.texture_block);
    heap_free(r.texture_block);
    r.texture_block = nullptr;
  }
  free_trophy_models();
  for (LayoutItem*& l : r.labels) l = free_part_label(l);
  for (LayoutInstance*& i : r.items) i = free_layout_item(i);
  r.layout = nullptr;
  free_state_pair(r.state_pair);
  r.state_pair = nullptr;
  update_screen_frame(kFrameSubList);
  set_menu_header_text(1);
  unload_layout_file(kRoomLayout);
  free_texture_pack(language_key_file(kRoomPictureKey));
}

}  // namespace

// Up and down do the same thing: 0 to 5 pair with 9 to 14, so 3 goes to 12 and back to 3. Trophies
// 6 to 8 go to 0 and 15 to 18 go to 5, and those moves do not reverse: 7 goes to 0, then 0 to 9.
// Left and right step by one and wrap between 0 and 18. Another direction leaves the trophy
// unchanged.
int trophy_after_move(int t, std::int32_t dir) {
  if (dir == kMenuUp || dir == kMenuDown) {
    if (t <= 5) return t + 9;
    if (t <= 8) return 0;
    if (t <= 14) return t - 9;
    return 5;
  }
  if (dir == kMenuLeft) return t == 0 ? kTrophies - 1 : t - 1;
  if (dir == kMenuRight) return t == kTrophies - 1 ? 0 : t + 1;
  return t;
}

// Wraps by subtracting 360 rather than setting 0, so the part of a step beyond the full turn is
// kept and the speed stays even.
float turn_trophy(float angle) {
  angle += kTrophyTurnStep;
  if (angle >= 360.0f) angle -= 360.0f;
  return angle;
}

// Without force, an unchanged trophy returns early, so this can be called every frame. Force
// repeats the whole setup for the same trophy, which is needed once the models have arrived after
// the first call.
void show_trophy(int force) {
  TrophyRoomState& r = tr();
  const int t = r.trophy;
  if (!force && t == r.shown) return;
  if (force) set_item_play_mode(r.items[kRoomItem], 0);
  else if (r.shown >= 0) set_item_animation(r.items[r.shown + 1], static_cast<int>(r.icon_state[r.shown + 1]));
  set_item_animation(r.items[t + 1], static_cast<int>(r.icon_state[t + 1]) + 1);
  r.shown = t;
  set_label_string(r.labels[0], trophy_name(t));
  const TrophyRow& row = kTrophyTable[t];
  // All bits of the mask must be set. The test for zero is needed because an empty mask would
  // otherwise match any won word.
  if (row.distinction_mask != 0 && (r.won & row.distinction_mask) == row.distinction_mask) {
    set_item_animation(r.items[kRoomItem], 1);
    set_label_visible(r.labels[1], 1);
    if (row.league_row == kNoLeagueRow) {
      set_label_string(r.labels[1], get_text(kNoLeagueDistinction));
      set_item_visible(r.items[kBadgeItem], 0);
    } else {
      const char* league = league_name(row.league_row);
      set_label_string(r.labels[1], league ? league : "");
      set_item_visible(r.items[kBadgeItem], 1);
      set_item_animation(r.items[kBadgeItem], row.distinction_animation);
    }
  } else {
    set_item_animation(r.items[kRoomItem], 0);
    set_item_visible(r.items[kBadgeItem], 0);
    set_label_visible(r.labels[1], 0);
  }
  // Skipped until both the mesh copies and the model exist, so the camera is left alone in a room
  // without a 3D view. The mesh is attached even for a trophy not won, but rendering is off for
  // it.
  if (r.models_loaded && r.model) {
    set_model_rendering(won(t) ? 1 : 0);
    attach_shown_model();
    set_camera_eye(0.0f, kTrophyCamera[t][0], kTrophyCamera[t][1]);
    set_camera_target(0.0f, kTrophyCamera[t][2], 0.0f);
    set_projection_distance(kTrophyProjection);
  }
}

// Accepts all models or none: a wrong count, a table outside the file, a zero offset or a mesh
// that fails its check leaves the state without models.
bool take_trophy_models(const std::uint8_t* file, std::size_t size) {
  TrophyRoomState& r = tr();
  free_trophy_models();
  plat::ByteReader in(file, size);
  if (in.u32(0) != kTrophyModelCount) return false;
  const std::uint32_t table = in.u32(4);
  if (!in.fits(table, 4ull * kTrophyModelCount)) return false;
  std::uint32_t at[kTrophyModelCount];
  for (std::uint32_t m = 0; m < kTrophyModelCount; ++m) at[m] = in.u32(table + 4ull * m);
  for (std::uint32_t m = 0; m < kTrophyModelCount; ++m) {
    // A model runs to the next model that starts after it, or to the file's end.
    std::uint64_t end = size;
    // The offsets need not be sorted, so the nearest larger one is searched for. With offsets 100,
    // 300, 200 in a file of 500 bytes, the models end at 200, 500 and 300.
    for (std::uint32_t k : at)
      if (k > at[m] && k < end) end = k;
    const std::uint8_t* bytes = at[m] != 0 ? in.bytes(at[m], end - at[m]) : nullptr;
    MeshData check{bytes, static_cast<std::uint32_t>(end - at[m])};
    if (!bytes || !mesh_data_check(check, nullptr)) {
      free_trophy_models();
      return false;
    }
    TrophyModel& t = r.models[m];
    t.copy.assign(bytes, bytes + (end - at[m]));
    // Points into the copy, not the file block, which the caller frees. The copy must not be
    // resized while this description is in use.
    t.mesh = MeshData{t.copy.data(), static_cast<std::uint32_t>(t.copy.size())};
  }
  r.models_loaded = 1;
  return true;
}

void free_trophy_models() {
  TrophyRoomState& r = tr();
  // Detaching comes first because the attached mesh points into the copies cleared below.
  if (r.model) model_detach_mesh(r.model, 0);
  r.model_trophy = -1;
  for (TrophyModel& m : r.models) {
    m.copy.clear();
    m.copy.shrink_to_fit();
    m.mesh = MeshData{};
  }
  r.models_loaded = 0;
}

// Returns 0 while the room runs and 1 on the frame it has been released. The state is then fresh,
// so the next call starts again at step 0.
std::int32_t trophy_room_screen() {
  TrophyRoomState& r = tr();
  switch (r.step) {
    case 0:
      if (!loads_idle()) return 0;
      if (const std::uint8_t* rec = system_data()) r.won = plat::load_u32_le(rec + kWonWord);
      load_texture_pack(language_key_file(kRoomPictureKey), kPackAreas);
      r.step = 1;
      return 0;
    case 1:
      if (!loads_idle()) return 0;
      load_layout_file_here(kRoomLayout);
      r.step = 2;
      return 0;
    case 2:
      if (!loads_idle()) return 0;
      if (!build_trophy_room()) {
        // Goes straight to the release, since no view has been set up and no fade is awaited.
        r.step = 8;
        return 0;
      }
      show_trophy(1);
      if (any_won()) {
        request_room_file(kModelFile, model_file_arrived, kModelAreas);
        r.step = 3;
      } else {
        r.step = 5;
      }
      return 0;
    case 3:
      if (!loads_idle()) return 0;
      request_room_file(kTextureFile, texture_file_arrived, kTextureAreas);
      r.step = 4;
      return 0;
    case 4:
      if (!loads_idle()) return 0;
      setup_trophy_view();
      r.step = 5;
      return 0;
    case 5:
      if (!update_screen_fade()) return 0;
      // The call in step 2 came before the models, so this forced one attaches the mesh and sets
      // the trophy camera.
      show_trophy(1);
      r.step = 6;
      return 0;
    case 6: {
      const std::int32_t dir = g_menu_words.dir[0];
      if (dir == kMenuUp || dir == kMenuDown || dir == kMenuLeft || dir == kMenuRight) {
        r.trophy = trophy_after_move(r.trophy, dir);
        SD_call(kSoundMenuCursor);
      }
      show_trophy(0);
      r.angle = turn_trophy(r.angle);
      place_model();
      if (g_menu_words.button[0] == kMenuBack) {
        SD_call(kSoundMenuBack);
        r.step = 7;
      }
      return 0;
    }
    case 7:
      if (!start_screen_fade(kCoverPicture)) return 0;
      // The view exists only if the steps for won trophies ran, so the same test guards its
      // removal. It waits until the fade call reports success.
      if (any_won()) take_down_view();
      r.step = 8;
      return 0;
    default:
      release_trophy_room();
      r = TrophyRoomState{};
      return 1;
  }
}

// Drops the pointers to items, labels, model and textures without releasing them, unlike the last
// step of trophy_room_screen.
void reset_trophy_room() {
  TrophyRoomState& r = g_trophy_room;
  for (TrophyModel& m : r.models) m.copy.clear();
  r = TrophyRoomState{};
}
