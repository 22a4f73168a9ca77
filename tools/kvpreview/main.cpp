// kvpreview: draws the generated footballers headless and writes PNG files,
// so anyone can look at what the data generator makes. The pictures go
// through the game's own character code (kit textures, names and numbers,
// drop shadows, light set-up) on the offscreen device:
//   teams.png       two generated teams' players, front and back, a
//                   goalkeeper and the referee, with the ball at a foot
//   run_NN.png      a run cycle of the motion catalogue, frame by frame
//   kick_NN.png     a kick, frame by frame
// Usage: kvpreview [output folder] (default: the current folder).
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "filesys/load_queue.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/characters/light_sets.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/player_appearance.h"
#include "graphics/characters/player_textures.h"
#include "graphics/data/image_buffer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/renderer/dynamic_rings.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/texture_registry.h"
#include "modes/match_kits.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "platform/win.h"
#include "writers/demo_league.h"
#include "writers/demo_manifest.h"
#include "writers/demo_motions.h"
#include "writers/humanoid_writer.h"
#include "writers/mesh_writer.h"
#include "writers/motion_catalogue.h"

namespace {

// The back buffer, the read-back buffer and the PNG rows all take their size from these two
// constants.
constexpr int kWidth = 640, kHeight = 480;
constexpr std::uint32_t kBackground = 0x2f7a32;  // pitch green

// --- PNG (8-bit RGB, one IDAT)
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // PNG stores its integers most significant byte first, so the top byte goes out first.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
// Appends one PNG chunk: body length, four-letter type, body, checksum. The length counts the body
// alone, while the CRC covers type and body, which is why start is taken after the length is
// written.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put_u32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}
// Expects kWidth * kHeight pixels as 0xRRGGBB, top row first. Returns false when compression,
// opening, writing or closing fails.
bool write_png(const std::string& path, const std::vector<std::uint32_t>& px) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < kHeight; ++y) {
    // Each PNG row begins with a filter byte, and 0 means unfiltered. A row is thus 1 + 640 * 3 =
    // 1921 bytes.
    raw.push_back(0);
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t p = px[static_cast<std::size_t>(y * kWidth + x)];
      raw.insert(raw.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)});
    }
  }
  // compressBound gives the worst case, so the buffer cannot be too small. compress then replaces
  // packed_size with the real length, to which the buffer is cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) return false;
  packed.resize(packed_size);
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  put_u32(header, kWidth);
  put_u32(header, kHeight);
  // Bit depth 8, colour type 2 (RGB), then the standard compression and filter methods and no
  // interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first in the test so the file is closed even after a short write. Its own result
  // counts too, because buffered bytes may only reach the disk here.
  return std::fclose(f) == 0 && ok;
}

// --- the device
plat::LResult window_proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::def_window_proc(w, m, wp, lp);
}

// Creates the window and the device and enters both the device and the picture size in g_graphics.
// Returns null when the window, the Direct3D object or the device cannot be made.
plat::Direct3DDevice8* make_device() {
  plat::register_window_class("KvPreview", window_proc);
  plat::WindowHandle window = plat::create_window("KvPreview", "kvpreview", 0, 0, kWidth, kHeight);
  plat::Direct3D8* d3d = plat::Direct3DCreate8(plat::D3D_SDK_VERSION);
  if (!window || !d3d) return nullptr;
  plat::D3DPRESENT_PARAMETERS pp;
  pp.BackBufferWidth = kWidth;
  pp.BackBufferHeight = kHeight;
  pp.BackBufferFormat = plat::D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = plat::D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = 1;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = plat::D3DFMT_D24S8;
  pp.Flags = plat::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  plat::Direct3DDevice8* device = nullptr;
  if (plat::FAILED(d3d->CreateDevice(0, plat::D3DDEVTYPE_HAL, window, plat::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device)))
    return nullptr;
  g_graphics.device = device;
  device->GetDeviceCaps(&g_graphics.caps);
  g_graphics.device_type = plat::D3DDEVTYPE_HAL;
  g_graphics.render_width = kWidth;
  g_graphics.render_height = kHeight;
  g_graphics.behavior_flags_set = true;
  g_graphics.behavior_flags = plat::D3DCREATE_HARDWARE_VERTEXPROCESSING;
  return device;
}

// --- generated files, handed over as the load queue would
std::vector<std::uint8_t> generated(FileId id) {
  // An id without a row in the demo manifest gives an empty vector.
  const writers::DemoFileRow* row = writers::find_demo_file(id);
  return row ? row->write(writers::DemoContext{}) : std::vector<std::uint8_t>{};
}
void* unpacked(const std::vector<std::uint8_t>& file, std::uint32_t* size) {
  *size = packed_block_output_size(file.data(), file.size());
  // The result is a newly allocated block that does not depend on the input vector, so a temporary
  // can be passed in.
  return unpack_block_alloc(file.data(), file.size());
}
// For files handed over just as generated. The copy outlives the vector, and null means that the
// heap had no room.
void* heap_copy(const std::vector<std::uint8_t>& bytes) {
  void* p = heap_malloc_in(1, bytes.size());
  if (p) std::memcpy(p, bytes.data(), bytes.size());
  return p;
}
void startup_file(FileId id) {
  std::uint32_t size = 0;
  if (void* data = unpacked(generated(id), &size)) startup_table_loaded(id, data, size);
}
// Plays the load queue's part for one kit slot: makes the file at the head of the pending list and
// reports its arrival. The loop rereads entry 0 each time, so it counts on kit_file_arrived to
// move the list on. The guard ends it after 32 files if pending never clears.
void deliver_kit(int slot) {
  KitTextureRecord& r = g_kit_textures.records[slot];
  for (int guard = 0; r.pending && guard < 32; ++guard) {
    const FileId id = r.pending_files[0];
    const int what = r.pending_what[0];
    const std::vector<std::uint8_t> file = generated(id);
    std::uint32_t size = static_cast<std::uint32_t>(file.size());
    // Kinds 0 and 1 are handed over unpacked, and size then becomes the unpacked size. Other kinds
    // go over as raw bytes with the file's own size.
    void* data = what <= 1 ? unpacked(file, &size) : heap_copy(file);
    // The record's ticket goes back with the data. A failed allocation is still reported, as null
    // with size 0.
    kit_file_arrived(slot, what, r.ticket, data, data ? size : 0);
  }
}

// --- figures
struct Bodies {
  std::vector<std::vector<std::uint8_t>> bytes;
  MeshData parts[kPlayerLodLevels];
  std::vector<std::uint8_t> head_bytes;
  MeshData head;
  Bodies(bool official, std::uint32_t key) {
    int n = 0;
    // One body per detail level, from most nodes to fewest. The first three are built from equal
    // options. The list must hold at least kPlayerLodLevels entries, since the loop below indexes
    // that many.
    for (int nodes : {19, 19, 19, 12, 7}) {
      writers::HumanoidOptions o;
      o.nodes = nodes;
      o.kit_textured = !official;
      o.key = key + static_cast<std::uint32_t>(nodes);
      bytes.push_back(writers::write_mesh_data(official ? writers::make_official_body(o) : writers::make_humanoid_body(o)));
      ++n;
    }
    for (int i = 0; i < kPlayerLodLevels; ++i)
      parts[i] = MeshData{bytes[static_cast<std::size_t>(i)].data(), static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(i)].size())};
    writers::HumanoidOptions o;
    o.kit_textured = true;
    o.key = key ^ 0x48454144;
    head_bytes = writers::write_mesh_data(writers::make_humanoid_head(o));
    head = MeshData{head_bytes.data(), static_cast<std::uint32_t>(head_bytes.size())};
  }
};

// Makes one character ready to draw and places it. The look, the meshes and the kit row are set
// first, then the kit files are delivered on the spot, so the textures have arrived before the
// instance is built. With a null kit the texture step is left out, as for the referee.
CharacterModel* figure(int index, const Bodies& bodies, int kind, int side, const std::uint8_t* kit, int number,
                       const char* name, float x, float z, int facing) {
  CharacterModel* m = charmodel_create(index);
  m->kind = kind;
  m->side = static_cast<std::uint32_t>(side);
  m->kit_row = kit;
  m->look.shirt_number = static_cast<std::uint8_t>(number);
  // snprintf cuts a name that is too long for the field and still ends it with a zero.
  std::snprintf(m->look.name, sizeof m->look.name, "%s", name);
  charmodel_set_body(m, bodies.parts, kPlayerLodLevels, bodies.head);
  if (kit) {
    charmodel_bind_kit_textures(m);
    deliver_kit(kit_record_of(m->index));
  }
  charmodel_build_instance(m);
  charmodel_refresh(m);
  m->facing = static_cast<std::int16_t>(facing);
  // x and z come in the units of the ball's position below, while the character model holds them
  // divided by 0.2: x = 60 is stored as 300, and the ground level 49 as 245.
  m->position[0] = x / 0.2f;
  m->position[1] = 49.0f / 0.2f;
  m->position[2] = z / 0.2f;
  return m;
}

// Draws one frame of everything that currently exists and returns it as 0xRRGGBB pixels. Poses are
// worked out before the passes that draw, and the pixels are read only after EndScene.
std::vector<std::uint32_t> draw(plat::Direct3DDevice8* device) {
  device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u | kBackground, 1.0f, 0);
  device->BeginScene();
  TexFlush();
  charmodel_frame_update();
  model_pose_pass();
  model_opaque_pass();
  model_main_pass();
  device->EndScene();
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kWidth * kHeight));
  device->read_pixels(nullptr, 0, 0, kWidth, kHeight, px.data());
  // Drops the top byte, so only the colour is left.
  for (auto& p : px) p &= 0xffffff;
  return px;
}

// The first catalogue row of a family, for the run and kick pictures.
const writers::MotionCatalogueRow* find_row(writers::MotionFamily family) {
  for (const writers::MotionCatalogueRow& row : writers::motion_catalogue())
    if (row.family == family) return &row;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a value already set in the environment, so another driver can be
  // chosen from outside. Both settings must be made before the window is created.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The folder has to exist already, as fopen does not create it. An empty string leaves the file
  // names relative to the current folder.
  const std::string out = argc > 1 ? std::string(argv[1]) + "/" : std::string();
  plat::Direct3DDevice8* device = make_device();
  if (!device) {
    std::fprintf(stderr, "kvpreview: no device\n");
    return 1;
  }
  init_memory_areas();
  TexInit();
  detect_renderer_caps();
  renderer_init();
  reset_renderer_values();
  // The drop shadows draw through the primitive drawer's rings.
  rings_create();
  clear_lights();
  switch_current_area(1);
  init_load_queue(kArchiveFileSource);
  // Without these buffers no character can be textured, so the program stops here with exit code
  // 1.
  if (!setup_texture_pool() || !setup_character_buffers()) {
    std::fprintf(stderr, "kvpreview: no room for the character textures\n");
    return 1;
  }
  for (FileId id : {0x111a2u, 0x11197u, 0x1111au, 0x10308u}) startup_file(id);
  setup_model_frame();
  apply_default_light_setup();
  set_model_rendering(1);

  // Two teams of the generated league, home and away kits.
  const writers::LeagueData league = writers::make_league(writers::DemoContext{}.seed);
  const std::uint8_t* home = &league.national_records[0];
  // The records are plain bytes, so this points 352 + 2 * 62 = 476 bytes into them.
  const std::uint8_t* away = &league.national_records[352] + 2 * 62;
  make_kit_row(match_kit_row(0, 0), home, 0);
  make_kit_row(match_kit_row(0, 1), away, 1);
  // Declared at this level so that the mesh bytes last through all the pictures below.
  const Bodies players(false, 0x4b495430), official(true, 0x4f464630);
  // Facings 16384 and -16384 are half the 16-bit range apart, which shows one player of each team
  // from the front and one from the back.
  figure(2, players, 0, 0, match_kit_row(0, 0), 7, "ARDENT", 60, 300, 16384);
  figure(3, players, 0, 0, match_kit_row(0, 0), 10, "BRAMLEY", 20, 300, -16384);
  figure(13, players, 0, 1, match_kit_row(0, 1), 9, "VARGA", -20, 300, 16384);
  figure(14, players, 0, 1, match_kit_row(0, 1), 4, "OKONDO", -60, 300, -16384);
  figure(0, official, 2, 0, nullptr, 0, "", -100, 300, 16384 + 4000);

  // The ball at number 7's right foot.
  const std::vector<std::uint8_t> ball_mesh = writers::write_mesh_data(writers::make_ball_mesh(writers::kBallRadius, 0x42414c4c));
  std::uint32_t size = 0;
  if (void* texture = unpacked(generated(0x11601), &size)) {
    TexAdd(static_cast<ImageBuffer*>(texture));
  }
  ModelInstance* ball = model_create(0, 0, 0, 1, 0);
  model_attach_mesh(ball, 0, MeshData{ball_mesh.data(), static_cast<std::uint32_t>(ball_mesh.size())});
  model_link_draw_list(ball, 1);
  ball->meshes[0].visible = 1;
  ball->enabled = 1;
  ball->position[0] = -52.0f;
  // The centre sits one radius from the level 49 on which the figures stand, so the ball touches
  // the ground.
  ball->position[1] = 49.0f - writers::kBallRadius;
  ball->position[2] = 290.0f;
  write_png(out + "teams.png", draw(device));
  model_destroy(ball);

  // A run and a kick of the motion catalogue, on one player seen from the
  // side, every fourth frame.
  destroy_all_charmodels();
  reset_character_models();
  const struct {
    const char* name;
    writers::MotionFamily family;
  } motions[] = {{"run", writers::MotionFamily::Run}, {"kick", writers::MotionFamily::Shot}};
  for (const auto& [motion, family] : motions) {
    const writers::MotionCatalogueRow* row = find_row(family);
    if (!row) continue;
    // The clip's bytes must live until the last frame is drawn, as AnimData refers to them.
    const std::vector<std::uint8_t> clip = writers::write_motion_clip(*row);
    CharacterModel* m = figure(5, players, 0, 0, match_kit_row(0, 0), 8, "CALLOW", 0, 220, 0);
    const int frames = row->length > 0 ? row->length : 40;
    // A row without a length counts as 40 frames, which gives f = 0, 4, ... 36 and pictures 00 to
    // 09.
    for (int f = 0, n = 0; f < frames; f += 4, ++n) {
      // Catalogue frames run at 60 per second and the clip time is in seconds: frame 12 plays at
      // 0.2.
      model_play_on_node_sets(m->instance, AnimData{clip.data(), static_cast<std::uint32_t>(clip.size())},
                              static_cast<float>(f) / 60.0f);
      char name[64];
      std::snprintf(name, sizeof name, "%s_%02d.png", motion, n);
      write_png(out + name, draw(device));
    }
    // Frees character 5 before the next motion creates it again.
    charmodel_destroy(m);
  }
  std::printf("kvpreview: pictures written to %s\n", out.empty() ? "." : out.c_str());
  return 0;
}
