// The match environment: the conditions a match is played in (stadium,
// weather, time of day, wind, crowd) as one set-up record made per play
// mode, and the loading of the stadium's environment files, crowd files and
// crowd sound sets with the two crowd flag textures in the teams' colours.
//
// Eleven file slots are loaded; the stepwise loader issues them in groups
// (one group a call) and keeps the raw files, and unpack_environment_files
// then unpacks every slot's parts into blocks of the environment's memory
// area. A file that cannot be loaded stops the game with the load path's
// message (the load queue has already retried it).
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

inline constexpr int kEnvironmentSlots = 11;
inline constexpr int kStadiumKinds = 35;
inline constexpr FileId kEnvironmentFixedFile = 0x12353;
inline constexpr FileId kFlagColourFile = 0x12c62;
inline constexpr std::uint32_t kCrowdFlagTexture = 16998;
inline constexpr int kCrowdFlagWidth = 64;
inline constexpr int kCrowdFlagHeight = 48;
// Parts of the flag-colour file: six 64 x 48 source pictures, then the
// palette picture (16 RGBA colours).
inline constexpr int kFlagSourcePictures = 6;
inline constexpr int kFlagPalettePart = 6;
// The most blocks one slot's file unpacks into (the stadium's seven parts).
inline constexpr int kSlotBlocks = 7;

struct MatchEnvironmentSetup {
  std::uint8_t stadium_kind = 0;
  std::uint8_t big_crowd = 0;
  std::uint8_t crowd_class = 0;
  std::uint8_t crowd_colours[2] = {};
  std::uint8_t weather = 0;
  std::uint8_t night = 0;
  std::uint8_t calm_wind = 0;
  std::uint8_t crowd_levels[2] = {};
  std::uint8_t level_steps[2] = {};
  std::uint8_t effect_bytes[3] = {};
  std::uint8_t chant_flag = 0;
  std::uint8_t scene_byte = 0;
  std::uint8_t home_chant = 0;
  std::uint8_t reserved = 0;
  std::uint16_t stadium_emblem_texture = 0;
  std::uint32_t crowd_sound_refs[3] = {};
};

// The loader's state: the raw file of each slot, the unpacked blocks, the
// stepwise counter, the flag-colour file, the crowd textures, the effect
// parameters and hooks of the stadium presentation. Lifetime: from the
// environment load of a match to release_environment; the environment
// survives into the next match when the stadium stays.
struct EnvironmentLoader {
  FileId base = 0;
  std::uint8_t step = 0;
  std::uint8_t stepwise = 0;
  std::uint8_t area = 5;
  std::uint8_t pending = 0;
  void* raw[kEnvironmentSlots] = {};
  std::uint32_t raw_size[kEnvironmentSlots] = {};
  FileId files[kEnvironmentSlots] = {};
  void* blocks[kEnvironmentSlots][kSlotBlocks] = {};
  std::uint32_t block_sizes[kEnvironmentSlots][kSlotBlocks] = {};
  void* flag_colours = nullptr;
  std::uint32_t flag_colours_size = 0;
  std::uint8_t crowd_textures = 0;
  std::uint8_t effect_params[3] = {};
  std::uint8_t effects_enabled = 0;
  std::uint8_t parts_hook = 0;
  std::uint8_t stands_hook = 0;
  std::uint8_t crowd_animation = 0;
  std::uint8_t effect_word = 0;
  std::uint8_t environment_mode = 0;
};

extern MatchEnvironmentSetup g_environment_setup;
extern EnvironmentLoader g_environment_loader;
// Both records back to their start (tests; frees nothing).
void reset_match_environment_setup();

int crowd_class_of_stadium(int stadium_kind);
// First file of the environment set of a stadium kind, weather and time.
FileId environment_base(int stadium_kind, int night, int weather);
FileId crowd_class_file(int crowd_class);
FileId calm_wind_file(int calm);
FileId crowd_sound_file(std::uint32_t reference);
// The files of the eleven slots for the current set-up (slot 10 the scene
// files).
void environment_slot_files(FileId out[kEnvironmentSlots]);

void prepare_match_environment(int default_weather);
void set_match_environment(int stadium_kind, int weather, int night, int calm_wind);
void setup_standard_environment(int default_weather);
void setup_career_environment(int default_weather);
void setup_edited_teams_environment(int default_weather);
void setup_preview_environment(int stadium_kind, int weather, int night, int calm_wind);
void refresh_match_environment();
void request_match_conditions_from_menu(int weather, int value, int seed, int extra);

void reset_environment_loader();
void load_environment_all();
int load_environment_stepwise();
int unpack_environment_files();
void free_environment_files();
void release_environment();
void set_environment_load_area(int area);
void start_match_sound();
void stop_match_sound();
int home_crowd_has_chant();
// The front end's stadium view: the crowd animation and the stadium effects
// without the match's hooks; its stop releases the environment.
void start_stadium_view();
void stop_stadium_view();
// The stadium scene files (slot 10) for the presentation, their textures
// (a copy of the stadium emblem texture as kSceneEmblemTexture) and their
// release.
inline constexpr std::uint32_t kSceneEmblemTexture = 10066;
void load_stadium_scene(int area);
void setup_stadium_scene_textures();
void release_stadium_scene();
// A side's crowd texture from the team texture pack, when the pack holds
// one: its pixels and palette replace the side's crowd flag.
void use_team_crowd_texture(int side);
// The picture (64 x 48 indices) and palette a side's crowd flag takes from
// a fixed-up flag-colour file; false when the file lacks the parts.
bool crowd_flag_picture(int side, const std::uint8_t* data, std::uint32_t size, std::uint8_t* pixels,
                        std::uint8_t palette[1024]);
// Colours and pictures a side's crowd flag from the flag-colour file.
void recolour_crowd_texture(int side, const std::uint8_t* data, std::uint32_t size);
// The source picture (0..5) and the three colour numbers a side's crowd
// flag takes for a crowd colour byte.
void crowd_flag_choice(int side, int colour_byte, int* picture, int colours[3]);
// The load completion of every environment file (the record's word 0 is
// the slot, -1 the flag-colour file); stops the game when the file could
// not be loaded or is broken.
void environment_file_loaded(LoadCompletionRecord* record);
// Block n of slot s after unpacking (null when absent) and its size.
void* environment_block(int slot, int n);
std::uint32_t environment_block_size(int slot, int n);
// The stadium of the loaded environment set up for the match: its file
// read and checked (a broken one ends the game with the load path's
// message), the match's stadium choices, the effects set up and switched
// on for play.
void setup_stadium_effects();
