#include "writers/fuzz_seeds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/characters/kit_textures.h"
#include "graphics/data/image_buffer.h"
#include "match/core/team_sheet.h"
#include "modes/boot_data.h"
#include "modes/game_data.h"
#include "modes/replay_reel.h"
#include "modes/memory_slot_file.h"
#include "modes/system_data_file.h"
#include "modes/team_records.h"
#include "modes/team_database.h"
#include "modes/team_tactics.h"
#include "platform/byte_order.h"
#include "presentation/replay_playback.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "core/settings.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "writers/afs_writer.h"
#include "writers/clip_writer.h"
#include "writers/programme_camera_writer.h"
#include "writers/demo_characters.h"
#include "writers/demo_effects.h"
#include "writers/demo_gallery.h"
#include "writers/demo_manifest.h"
#include "writers/demo_motions.h"
#include "writers/demo_sound.h"
#include "writers/humanoid_writer.h"
#include "writers/image_writer.h"
#include "writers/demo_stadium.h"
#include "writers/mesh_writer.h"
#include "writers/motion_catalogue.h"
#include "writers/movie_writer.h"
#include "writers/packed_block_writer.h"
#include "writers/scene_script_writer.h"
#include "writers/scene_shot_writer.h"
#include "writers/scene_camera_writer.h"
#include "writers/scene_prop_writer.h"
#include "filesys/resource_slots.h"
#include "presentation/scenes/scene_shot_file.h"
#include "writers/sound_bank_writer.h"

namespace writers {

namespace {

using Bytes = std::vector<std::uint8_t>;

// libFuzzer's own longest input when none is given.
constexpr std::size_t kDefaultMaxLen = 4096;

Bytes demo_file(FileId id) {
  const DemoFileRow* row = find_demo_file(id);
  return row ? row->write(DemoContext{}) : Bytes{};
}

// The bytes of a packed block as the load queue hands them over; empty when
// the bytes are not a packed block.
Bytes unpacked(const Bytes& file) {
  const std::uint32_t size = file.empty() ? 0 : packed_block_output_size(file.data(), file.size());
  if (size == 0) return {};
  Bytes out(size);
  if (!unpack_block_into(file.data(), file.size(), out.data(), out.size())) return {};
  return out;
}

// A demo file as stored and, when it is packed, as unpacked.
std::vector<Bytes> stored_and_unpacked(FileId id) {
  std::vector<Bytes> v{demo_file(id)};
  if (Bytes u = unpacked(v[0]); !u.empty()) v.push_back(std::move(u));
  return v;
}

Bytes with_prefix(std::initializer_list<std::uint8_t> prefix, const Bytes& body) {
  Bytes v(prefix);
  v.insert(v.end(), body.begin(), body.end());
  return v;
}

Bytes without_bank_header(const Bytes& file) {
  return file.size() > kBankHeaderBytes ? Bytes(file.begin() + kBankHeaderBytes, file.end()) : Bytes{};
}

Bytes pattern(std::size_t n, std::uint32_t seed) {
  Bytes v(n);
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    v[i] = static_cast<std::uint8_t>(seed >> 16);
  }
  return v;
}

Bytes qdt1_seed() {
  QdtTrack melody, bass;
  melody.channel(0).program(1).loop_start();
  for (int n : {60, 64, 67, 72}) melody.note(n, 100).delta(48).note(n, 0).delta(12);
  melody.loop_end().end();
  bass.channel(1).program(2).controller(7, 90).note(36, 110).delta(96).note_off_last().end();
  return write_qdt1({melody, bass});
}

Bytes settings_seed() {
  // The file the game saves with its default settings, written into a
  // scratch documents folder.
  const char* saved = std::getenv("XDG_DOCUMENTS_DIR");
  const std::string keep = saved ? saved : "";
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kv_seed_settings_" + std::to_string(std::rand()));
  std::filesystem::create_directories(folder);
  ::setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
  default_settings();
  save_settings();
  Bytes out;
  {
    std::ifstream in(settings_path(), std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (saved) ::setenv("XDG_DOCUMENTS_DIR", keep.c_str(), 1);
  else ::unsetenv("XDG_DOCUMENTS_DIR");
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return out;
}

Bytes image_seed(int type, int size, int mips, int ext) {
  ImageSpec spec;
  spec.type = type;
  spec.width = spec.height = size;
  spec.mips = mips;
  spec.ext_format = ext;
  spec.number = 0x5eed;
  return write_image(spec);
}

// One key of a camera key path: eye and target (s16 each), projection
// distance and time (f32).
void put_camera_key(Bytes& out, const std::int16_t eye[3], const std::int16_t target[3], float projection,
                    float time) {
  std::uint8_t key[20];
  for (int k = 0; k < 3; ++k) {
    plat::store_u16_le(key + 2 * k, static_cast<std::uint16_t>(eye[k]));
    plat::store_u16_le(key + 6 + 2 * k, static_cast<std::uint16_t>(target[k]));
  }
  std::uint32_t bits;
  std::memcpy(&bits, &projection, 4);
  plat::store_u32_le(key + 12, bits);
  std::memcpy(&bits, &time, 4);
  plat::store_u32_le(key + 16, bits);
  out.insert(out.end(), key, key + sizeof key);
}

// A camera path input: the kind (key count - 1, or 4 for an animation), the
// option byte of the target, then the path data.
Bytes camera_key_path_seed(int keys, std::uint8_t options) {
  Bytes v = {static_cast<std::uint8_t>(keys - 1), options};
  for (int i = 0; i < keys; ++i) {
    const std::int16_t eye[3] = {static_cast<std::int16_t>(-6000 + 3000 * i), -3500, 12000};
    const std::int16_t target[3] = {static_cast<std::int16_t>(-4000 + 2500 * i), -100, 0};
    put_camera_key(v, eye, target, 1430.0f + 200.0f * static_cast<float>(i), 20.0f * static_cast<float>(i));
  }
  return v;
}

Bytes display_list_seed() {
  // Index count, indices and display list of a generated shadow mesh.
  const MeshDataSpec spec = make_drop_shadow_mesh(10.0f, 0x53454544);
  Bytes v = {static_cast<std::uint8_t>(spec.indices.size()), static_cast<std::uint8_t>(spec.indices.size() >> 8)};
  for (std::uint16_t i : spec.indices) v.insert(v.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
  v.insert(v.end(), spec.display_list.begin(), spec.display_list.end());
  return v;
}

Bytes note_trigger_seed() {
  NoteTriggerRecordDesc crowd;
  crowd.key = 1;
  NoteTriggerDesc cheer;
  cheer.probability = 80;
  cheer.program = 3;
  cheer.pitch_range = 4;
  cheer.volume_variation = 10;
  cheer.ids = {0x84047C03, 0x84047C04};
  crowd.triggers = {cheer, NoteTriggerDesc{}};
  NoteTriggerRecordDesc whistle;
  whistle.key = 2;
  whistle.triggers = {NoteTriggerDesc{}};
  return write_note_trigger_file({crowd, whistle});
}

// A replay clip's bytes for the replay target: the first three bytes (big
// end first) give the clip's length, the input repeats to fill it. Frames
// from `first_empty` on are marked empty, so the first and last recorded
// frames lie inside the ring.
Bytes replay_clip_seed(std::uint32_t length, int frames, int first_empty) {
  Bytes v = pattern(kReplayFrameBytes * static_cast<std::size_t>(frames), 7);
  for (int f = first_empty; f < frames; ++f) {
    const std::size_t at = kReplayFrameBytes * static_cast<std::size_t>(f) + kReplayEmptyField;
    v[at] = static_cast<std::uint8_t>(kReplayEmptyFrame);
    v[at + 1] = static_cast<std::uint8_t>(kReplayEmptyFrame >> 8);
  }
  v[0] = static_cast<std::uint8_t>(length >> 16);
  v[1] = static_cast<std::uint8_t>(length >> 8);
  v[2] = static_cast<std::uint8_t>(length);
  return v;
}

// A scene's prop list: count, offset of the entries, then per prop a mesh
// number, position, angles and scale.
Bytes scene_prop_seed(int count) {
  Bytes v;
  const auto put = [&](std::uint32_t w) {
    for (int k = 0; k < 4; ++k) v.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
  };
  const auto put_float = [&](float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    put(w);
  };
  put(static_cast<std::uint32_t>(count));
  put(8);
  for (int i = 0; i < count; ++i) {
    put(static_cast<std::uint32_t>(i));
    for (float f : {10.0f * static_cast<float>(i), 0.0f, -25.0f, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f}) put_float(f);
  }
  return v;
}

Bytes team_settings_seed(std::uint8_t mode) {
  Bytes image(kTeamSettingsImageSize, 0);
  for (int i = 0; i < kSheetSlots; ++i) image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  image[1] = mode;
  image[2] = 1;
  return image;
}

// A stored team set-up: team 70, its short name, the squad in order, the
// player ids and one formation set.
Bytes stored_setup_seed(std::uint8_t kind) {
  Bytes record(kTeamRecordSize, 0);
  record[0] = 70;
  record[2] = 'K', record[3] = 'V', record[4] = 'A';
  for (int i = 0; i < kSheetSlots; ++i) {
    record[6 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    record[38 + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(100 + i);
  }
  record[114] = 1;
  record.back() = kind;
  return record;
}

}  // namespace

std::vector<std::uint8_t> write_stray_palette_head_block() {
  ImageSpec spec;
  spec.type = kImageType8Bit;
  spec.width = spec.height = 16;
  spec.with_palette = false;
  std::vector<std::uint8_t> image = write_image(spec);
  auto* header = reinterpret_cast<ImageBuffer*>(image.data());
  image_put_u8(header, image_field::kExtFormat, 10);
  image_put_u16(header, image_field::kPaletteOffset, 520);
  RelocatableBlockWriter w(2);
  w.set_entry(1, w.add_data(image.data(), image.size(), 16));
  return w.finish();
}

std::vector<FuzzSeedSet> fuzz_seed_sets() {
  // The unpacking works in the memory areas.
  static const bool areas = [] {
    init_memory_areas();
    return true;
  }();
  (void)areas;
  std::vector<FuzzSeedSet> sets;
  const auto add = [&](const char* target, std::vector<Bytes> inputs) {
    FuzzSeedSet set{target, {}, 0};
    std::size_t longest = 0;
    for (Bytes& b : inputs) {
      if (b.empty()) continue;
      longest = std::max(longest, b.size());
      set.inputs.push_back(std::move(b));
    }
    // Room for the fuzzer to grow the largest seed a little.
    if (longest > kDefaultMaxLen) set.max_len = longest + longest / 8;
    sets.push_back(std::move(set));
  };

  add("fuzz_archive_toc", {write_afs({pattern(100, 1), pattern(3000, 2), Bytes(16, 0)}), write_afs({})});
  {
    std::vector<Bytes> boot;
    for (FileId id : {0x10016u, 0x10013u, 0x10012u, 0x10011u}) boot.push_back(unpacked(demo_file(id)));
    add("fuzz_boot_file", boot);
  }
  add("fuzz_catalog", stored_and_unpacked(0x101d0));
  {
    CameraClipSpec plain;
    plain.duration = 2.0f;
    plain.keys.resize(3);
    for (int k = 0; k < 3; ++k) {
      plain.keys[static_cast<std::size_t>(k)].time = static_cast<float>(k);
      plain.keys[static_cast<std::size_t>(k)].values.position = {100.0f * static_cast<float>(k), 200.0f, -500.0f};
    }
    CameraClipSpec packed = plain;
    packed.packed = true;
    packed.loop = true;
    packed.keyed_mask = 0x3f;
    add("fuzz_clip_camera", {write_camera_clip(plain), write_camera_clip(packed)});
    // The demo's programme camera file, one of packed clips, and one whose
    // count is not three.
    ProgrammeCameraSpec packed_shots = demo_programme_camera_spec();
    for (CameraClipSpec& shot : packed_shots.shots) shot.packed = true;
    RelocatableBlockWriter two(2);
    two.set_entry(0, two.add_data(write_camera_clip(plain).data(), write_camera_clip(plain).size()));
    two.set_entry(1, two.add_data(write_camera_clip(packed).data(), write_camera_clip(packed).size()));
    add("fuzz_programme_camera", {write_programme_camera_file(demo_programme_camera_spec()), write_programme_camera_file(packed_shots),
                                  two.finish()});
    // Key paths of one, two and four keys (ball subject, mirrored, played
    // backwards with the response on) and the animation as a path.
    add("fuzz_camera_path", {camera_key_path_seed(1, 0x00), camera_key_path_seed(2, 0x80 | 0x04),
                             camera_key_path_seed(4, 0x10 | 0x20 | 0x01),
                             with_prefix({4, 0x02}, write_camera_clip(packed))});
  }
  {
    ChannelClipSpec clip;
    clip.length = 30;
    clip.channels = {{{0, 0}, {10, 31}, {29, 4}}, {{0, 16}, {20, 0}}};
    ChannelClipSpec one;
    one.channels = {{{0, 8}}};
    add("fuzz_clip_channel", {write_channel_clip(clip), write_channel_clip(one)});
  }
  {
    std::vector<BonePose> raised = humanoid_rest_pose();
    raised[kBoneUpperArmL].rotation = {0.0f, 0.0f, -0.7071068f, 0.7071068f};
    std::vector<Bytes> clips = {write_humanoid_pose_clip(humanoid_rest_pose(), raised, 1.0f)};
    const auto catalogue = motion_catalogue();
    for (std::size_t i = 0; i < catalogue.size() && i < 3; ++i) clips.push_back(write_motion_clip(catalogue[i]));
    add("fuzz_clip_skeletal", clips);
  }
  add("fuzz_face_parts", {with_prefix({0}, unpacked(demo_file(0x11200))), with_prefix({1}, unpacked(demo_file(0x10e80))),
                          with_prefix({1}, write_stray_palette_head_block()),
                          with_prefix({2}, write_mesh_data(make_humanoid_head())), with_prefix({3}, face_delta_table())});
  add("fuzz_font", stored_and_unpacked(0x101d3));
  add("fuzz_image_check", {image_seed(kImageType4Bit, 32, 1, 0), image_seed(kImageType8Bit, 16, 2, 0),
                           image_seed(kImageType16Bit, 8, 0, 0), image_seed(kImageType32Bit, 8, 3, 0),
                           image_seed(0, 8, 0, 1), image_seed(0, 8, 1, 6), image_seed(0, 8, 0, 10)});
  {
    // Bits 1..3 choose the completion: 0 number sheet, 1 name sheet, 2 kit
    // file, 5..7 kit pieces.
    const Bytes piece = demo_file(kKitPieceBase[0]);
    add("fuzz_kit_header", {with_prefix({0}, demo_file(0x10c60)), with_prefix({2}, demo_file(0x10c70)),
                            with_prefix({4}, piece), with_prefix({10}, piece), with_prefix({1}, unpacked(piece))});
  }
  add("fuzz_trophy_models", {unpacked(demo_file(kTrophyModelFile))});
  {
    std::vector<Bytes> layouts;
    for (FileId id : {0x10020u, 0x1001cu}) layouts.push_back(demo_file(id));
    add("fuzz_layout", layouts);
  }
  add("fuzz_memory_card", {with_prefix({1, 5, 0x40, 2, 3, 1, 0x81, 0xc3}, pattern(700, 3)),
                           with_prefix({2, 0, 1, 0, 3, 0, 1, 2}, Bytes(64, 0))});
  {
    HumanoidOptions body;
    add("fuzz_mesh_data", {write_mesh_data(make_humanoid_body(body)), write_mesh_data(make_humanoid_head()),
                           write_mesh_data(make_drop_shadow_mesh(8.0f, 0x5eed))});
    add("fuzz_part_parents", {write_mesh_data(make_humanoid_body(body)), write_mesh_data(make_humanoid_head())});
  }
  add("fuzz_mesh_display_list", {display_list_seed()});
  {
    // Odd first byte: the bank itself; even: (offset, word) edits of the
    // target's own bank.
    const Bytes edits = {0, 8, 0, 0x10, 0, 0, 0, 0x20, 0, 1, 0, 0, 0};
    add("fuzz_motion_bank", {with_prefix({1}, write_catalogue_bank(1506, 6)), with_prefix({1}, write_catalogue_bank(1506, 1)), edits});
  }
  {
    MovieWriterOptions movie;
    movie.width = 64;
    movie.height = 48;
    movie.frame_count = 4;
    movie.with_sound = false;
    const Bytes stream = encode_movie_stream(movie);
    add("fuzz_movie_stream", {with_prefix({0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}, stream),
                              with_prefix({0x44, 0x33, 0x22, 0x11, 24, 0, 0, 0}, stream),
                              with_prefix({7, 0, 0, 0, 3, 0x10, 0, 0}, stream)});
  }
  add("fuzz_net_topology", {Bytes(64, 0), with_prefix({4, 2, 1, 0, 0x10, 0, 2, 1, 0, 0x30, 0x50, 0x20, 3, 7},
                                                      pattern(80, 4))});
  {
    RelocatableBlockWriter w(2);
    w.set_entry(0, w.add_data(pattern(40, 5).data(), 40));
    w.set_entry(1, w.add_data(pattern(24, 6).data(), 24));
    const Bytes block = w.finish();
    add("fuzz_packed_block", {write_packed_block(block, 1), write_packed_block(block, 0), demo_file(0x10012)});
  }
  add("fuzz_player_names", {unpacked(demo_file(0x10019))});
  {
    // The demo table, and one whose shared rows carry a subject, a cue mask
    // that mirrored shots exchange, a camera animation and a shake.
    SceneShotTableSpec cued = demo_scene_shot_spec();
    for (SceneShotRowSpec& row : cued.rows) {
      row.cue_mask = 0x14;
      row.lock_mode = 10;
      row.subject = 3;
      row.kind = 2;
      row.shake_amplitude = 120.0f;
    }
    add("fuzz_scene_shots", {unpacked(demo_file(kSceneShotFile)), write_scene_shot_table(cued)});
  }
  {
    // Each demo camera bank, and a small one whose shots share and chain
    // their paths.
    std::vector<Bytes> banks;
    for (const int n : demo_scene_camera_files()) banks.push_back(unpacked(demo_file(kSceneFileIdTable[static_cast<std::size_t>(n)])));
    SceneCameraBankSpec small = demo_scene_camera_spec(151);
    small.paths.resize(3);
    small.shots = {{1, 3}, {2, 1}, {3, 1}, {2, 2}};
    banks.push_back(write_scene_camera_bank(small));
    add("fuzz_scene_camera_bank", banks);
  }
  {
    // The demo set, and one whose director script goes round a ring of
    // nodes and whose situation scripts name far subjects, spots and paths.
    SceneScriptSetSpec ring = demo_scene_script_spec();
    ring.scripts[kDirectorScriptId].nodes = {{}, {{44, 50, 0}, {4, 2, 1}}, {{13, 120, 0}, {29, 90, 0}, {34, 2147483000, 900}, {1, 1, 0}}};
    ring.scripts[kSituationFirstScriptId].nodes = {{}, {{7, -2147483647, 2147483647}, {12, 0, 1}, {5, 0, 0}, {0, 0, 0}}};
    add("fuzz_scene_scripts", {unpacked(demo_file(kSceneScriptFile)), write_scene_script_set(ring)});
  }
  {
    // The clip that fills the ring, one shorter than the ring and one cut
    // short; and prop lists.
    add("fuzz_replay_clip", {replay_clip_seed(kReplayRingBytes, 4, 2), replay_clip_seed(kReplayRingBytes - 1, 2, 1),
                             replay_clip_seed(kReplayFrameBytes * 3, 3, 3), scene_prop_seed(3), scene_prop_seed(1)});
  }
  {
    // A person's way from the title to the match, and a tap whose keys change
    // while another stage stands.
    const auto text = [](const char* t) { return Bytes(t, t + std::strlen(t)); };
    add("fuzz_input_script",
        {text("unpaced\nseed 11\nstage 30\ntap Return 12 until 40\nframes 60\npress Down 3\ncapture /dev/null\n"),
         text("# the match\ntap D,X,A 20 until 81 at 88 Space\npress Escape\nreport-frames 1 1800\n")});
  }
  add("fuzz_settings", {settings_seed()});
  {
    // A record with a few options moved from their defaults, and one whose
    // button functions and volumes lie outside their ranges.
    Bytes record(kSystemDataRecordSize, 0);
    record[sysrec::kSoundOptions + 2] = 9;
    record[sysrec::kGameOptions + 13] = 35;
    for (int k = 0; k < 16; ++k) record[sysrec::kPadConfigs + 15 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(8 + k % 12);
    Bytes odd = record;
    odd[sysrec::kSoundOptions + 3] = 99;
    odd[sysrec::kPadConfigs + 15] = 250;
    add("fuzz_system_data", {encode_system_data(record.data()), encode_system_data(odd.data())});
  }
  {
    // Start-up blocks, and the scene props' model blocks and clip tables.
    std::vector<Bytes> blocks = {unpacked(demo_file(0x10010)), unpacked(demo_file(0x1111d)),
                                 unpacked(demo_file(0x1111a))};
    for (const int n : demo_scene_prop_files()) blocks.push_back(unpacked(demo_file(kSceneFileIdTable[static_cast<std::size_t>(n)])));
    add("fuzz_slot_blocks", blocks);
  }
  {
    std::vector<Bytes> lists;
    for (const int n : demo_scene_staff_files()) lists.push_back(unpacked(demo_file(kSceneFileIdTable[static_cast<std::size_t>(n)])));
    add("fuzz_scene_texture_list", lists);
  }
  add("fuzz_sound_bx", {without_bank_header(demo_sound_bank_file(9, 0x4b56u))});
  add("fuzz_sound_hx", {without_bank_header(demo_sound_bank_file(7, 0x4b56u))});
  add("fuzz_sound_note_trigger", {note_trigger_seed(), demo_note_trigger_file(DemoContext{})});
  add("fuzz_sound_qdt1", {with_prefix({0}, qdt1_seed()), with_prefix({1}, qdt1_seed())});
  {
    std::vector<Bytes> blocks;
    for (int entry = 0; entry < 7; ++entry) blocks.push_back(without_bank_header(demo_sound_bank_file(entry, 0x4b56u)));
    add("fuzz_sound_tx", blocks);
  }
  add("fuzz_team_database", {unpacked(demo_file(0x10013)), unpacked(demo_file(0x10016))});
  add("fuzz_team_tables", {unpacked(demo_file(kBootFileTable[kTeamDataBootFile].id))});
  add("fuzz_team_settings_image", {team_settings_seed(0), team_settings_seed(1), team_settings_seed(3)});
  add("fuzz_stored_setup", {stored_setup_seed(0), stored_setup_seed(2), stored_setup_seed(3)});
  {
    // The memory slot file: every slot empty, and one with a stored set-up
    // in side 0's first slot and side 1's last.
    reset_memory_slots();
    const Bytes empty = encode_memory_slots();
    const Bytes setup = stored_setup_seed(0);
    std::memcpy(memory_slot(0, 0), setup.data(), setup.size());
    std::memcpy(memory_slot(1, kMemorySlotsPerSide - 1), setup.data(), setup.size());
    const Bytes filled = encode_memory_slots();
    reset_memory_slots();
    add("fuzz_memory_slots", {empty, filled});
  }
  {
    // The stadium parts behind the lengths of all but the last.
    StadiumLook look;
    const auto parts = write_stadium_parts(look);
    Bytes seed;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      const auto n = static_cast<std::uint32_t>(parts[i].size());
      for (int k = 0; k < 4; ++k) seed.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
    }
    for (const auto& p : parts) seed.insert(seed.end(), p.begin(), p.end());
    add("fuzz_stadium_file", {seed});
  }
  {
    // The first byte picks the environment slot (mod 11) and the home
    // crowd's colours: the stadium in its slot, an ordinary environment
    // file, and the flag-colour file read for a two-coloured crowd.
    add("fuzz_environment_file", {with_prefix({1}, write_stadium_file(StadiumLook{})), with_prefix({0}, demo_file(0x12343)),
                                  with_prefix({0x12}, demo_file(0x12c62)), with_prefix({0x33}, demo_file(0x12c62))});
  }
  {
    // The effect resource block, its show resource and two show lists
    // behind the byte that says which.
    const Bytes block = write_effect_resources();
    std::vector<Bytes> lists;
    for (const auto& l : demo_show_lists()) lists.push_back(write_show_list(l));
    add("fuzz_effect_resources", {with_prefix({0}, block), with_prefix({1}, write_show_resource(lists)),
                                  with_prefix({2}, lists[1]), with_prefix({2}, lists[4])});
  }
  add("fuzz_text_bank", stored_and_unpacked(0x30001));
  add("fuzz_texture_pack", stored_and_unpacked(0x30000));
  return sets;
}

bool write_fuzz_seeds(const std::string& folder, std::string* error) {
  namespace fs = std::filesystem;
  for (const FuzzSeedSet& set : fuzz_seed_sets()) {
    const fs::path dir = fs::path(folder) / set.target;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      if (error) *error = dir.string();
      return false;
    }
    for (std::size_t i = 0; i < set.inputs.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "seed-%03zu", i);
      std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(set.inputs[i].data()), static_cast<std::streamsize>(set.inputs[i].size()));
      if (!out) {
        if (error) *error = (dir / name).string();
        return false;
      }
    }
    std::ofstream len(fs::path(folder) / (set.target + ".max_len"), std::ios::trunc);
    len << set.max_len << "\n";
    if (!len) {
      if (error) *error = set.target + ".max_len";
      return false;
    }
  }
  return true;
}

}  // namespace writers
