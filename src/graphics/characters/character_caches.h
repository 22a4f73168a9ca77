// Character data caches: the body models (four slots), head models (26
// entries) and face pictures (26 entries) that the player and scene models
// share. Each entry is reference counted; a model binds the entry that
// matches its appearance (equal appearances share one) and a released
// entry stays loaded with no references for reuse. When a range is full the
// rotating choice takes an entry nobody references; when every entry is
// referenced the bind is refused and reported (never an entry in use).
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "graphics/renderer/model_data.h"
#include "core/memory_area.h"

struct CharacterModel;
struct ImageBuffer;

inline constexpr int kBodySlots = 4;
inline constexpr int kHeadEntries = 26;
inline constexpr int kFaceEntries = 26;
inline constexpr int kCachedModels = 40;
inline constexpr std::uint32_t kBodySlotBytes = 326656;
inline constexpr std::uint32_t kHeadTexture = 1400;
inline constexpr std::uint32_t kHalfHeadTexture = 1450;
inline constexpr std::uint32_t kFaceTexture = 2100;
inline constexpr std::uint32_t kHalfFaceTexture = 2150;

// Files of the generated set.
inline constexpr FileId kBodyFileBase = 0x10e00;
inline constexpr FileId kHeadFileBase = 0x10e80;
inline constexpr FileId kFaceFileBase = 0x10f00;
// Face part files: the face part table gives each appearance row and part
// its first file; a part choice steps by 4 files from there.
inline constexpr FileId kFacePartBase = 0x11200;
inline constexpr int kFaceParts = 6;
inline constexpr int kFaceWeights = 15;
inline constexpr int kFacePartLoads = 156;
FileId face_part_file(int row, int part);
// Head colours: the 16 colours head models are made in (row 0, also the
// colours of variant 0) and the colours of head variants 1 and 2, which
// keep the skin tones and change the hair (-1: an unused entry). They are
// material colours, stored at 3/5 of the colour seen: the default light
// set-up lights a surface turned up to it about twice over and one facing
// the camera at about 0.8.
inline constexpr std::int16_t kHeadColourRows[3][16][3] = {
    {{144, 120, 102}, {134, 103, 84}, {118, 84, 60}, {96, 63, 42}, {72, 48, 30}, {54, 36, 24},
     {18, 15, 12}, {42, 27, 15}, {90, 60, 30}, {132, 114, 72}, {72, 24, 12}, {36, 36, 36},
     {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
    {{144, 120, 102}, {134, 103, 84}, {118, 84, 60}, {96, 63, 42}, {72, 48, 30}, {54, 36, 24},
     {9, 7, 6}, {24, 15, 9}, {66, 42, 21}, {108, 90, 54}, {48, 15, 6}, {18, 18, 18},
     {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
    {{144, 120, 102}, {134, 103, 84}, {118, 84, 60}, {96, 63, 42}, {72, 48, 30}, {54, 36, 24},
     {54, 48, 42}, {78, 57, 36}, {120, 90, 54}, {147, 135, 102}, {108, 48, 24}, {90, 90, 90},
     {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
};
// Body ids of group 1 (kept in body slot 2).
inline constexpr int kGroupOneBody = 100;

struct BodyModelSlot {
  std::uint8_t body_id = 0;
  std::uint8_t state = 0;  // 0 free, 1 loading, 2 loaded
  std::uint8_t refs = 0;
  std::uint8_t slot = 0;
  std::uint32_t size = 0;
  void* data = nullptr;
  ArenaAddr parts[5] = {};
};

struct HeadModelEntry {
  FileId file = 0;
  std::uint8_t state = 0;  // 0 free, 1 loading, 2 loaded, 4 loaded with its textures dropped
  std::uint8_t refs = 0;
  std::uint8_t slot = 0;
  std::uint8_t variant = 0;
  void* data = nullptr;
  std::uint32_t size = 0;
  ImageBuffer* head_texture = nullptr;
  ImageBuffer* half_texture = nullptr;
};

struct FaceTextureEntry {
  std::uint8_t kind = 0;  // 0 composed, else the head source byte
  std::uint8_t state = 0;  // 0 free, 1 building, 2 ready
  std::uint8_t refs = 0;
  std::uint8_t slot = 0;
  ImageBuffer* face = nullptr;
  ImageBuffer* half_face = nullptr;
  FileId file = 0;
  // Composed faces: the room holding the two recoloured face blocks.
  void* buffer = nullptr;
  MeshData blocks[2] = {};
  std::int16_t part_ids[kFaceParts] = {};
  std::uint8_t weights[kFaceWeights] = {};
  std::uint8_t parts_done = 0;
};

// A face part file being loaded for the composed faces waiting on it.
struct FacePartLoad {
  std::int16_t part_id = 0;
  std::uint8_t pending = 0;  // waiting (face, part) pairs; 0 free
  std::uint32_t ticket = 0;
};

// What a face entry is keyed by: the kind (head source), and the face file
// (file faces) or the six part ids and fifteen weights (composed faces).
struct FaceKey {
  int kind = 0;
  FileId file = 0;
  std::int16_t part_ids[kFaceParts] = {};
  std::uint8_t weights[kFaceWeights] = {};
};

// Lifetime: entries live across matches (released references leave them
// loaded); reset_character_caches (tests) forgets everything.
struct CharacterCacheState {
  BodyModelSlot bodies[kBodySlots];
  HeadModelEntry heads[kHeadEntries];
  FaceTextureEntry faces[kFaceEntries];
  std::int8_t body_of[kCachedModels];
  std::int8_t face_of[kCachedModels];
  std::int8_t head_of[kCachedModels];
  FacePartLoad part_loads[kFacePartLoads];
  // The part load each part of each face entry waits for (-1 none).
  std::int16_t part_wait[kFaceParts][kFaceEntries];
  std::uint8_t body_counter = 0, head_counter = 0, face_counter = 0;
  int overflows = 0;
  std::uint32_t ticket = 1;
  CharacterCacheState();
};
extern CharacterCacheState g_char_caches;
void reset_character_caches();

// Keys of a model's appearance.
FileId head_file_of(const CharacterModel* model, std::uint8_t* variant);
FileId face_file_of(const CharacterModel* model);
FaceKey face_key_of(const CharacterModel* model);

// Lookups of one reference for a model index (-1 refused: every entry of
// the range is referenced, reported).
int find_body_slot(int model_index, int body_id);
int find_head_entry(int model_index, FileId file, int variant);
int find_face_entry(int model_index, const FaceKey& key);
// The face block n (0 the morph, 1 the face mesh) of the model's face
// entry: its recoloured copy for a composed face, else the base face block.
MeshData face_entry_block(const CharacterModel* model, int n);

// Part n (level of detail) of the model's bound body model, and the model
// bytes of its bound head model; empty while none is bound and loaded.
MeshData body_model_part(const CharacterModel* model, int part);
MeshData head_model_block(const CharacterModel* model);
void charmodel_bind_body_model(CharacterModel* model);
void bind_all_body_models();
void charmodel_bind_head_model(CharacterModel* model);
void bind_all_head_models();
void charmodel_bind_face_textures(CharacterModel* model);
void bind_all_face_textures();
void release_body_ref(CharacterModel* model, int free);
void release_head_ref(CharacterModel* model, int free);
void release_face_ref(CharacterModel* model, int free);
void release_character_data();
// Kit textures, body model, face textures and head model references of a
// model, in that order (free: release entries nobody else holds).
void charmodel_release_caches(CharacterModel* model, int free);

// Files fetched ahead of the next match: raw bytes kept in memory area 1
// until release_preloads; a later head or face load takes them from here.
struct PreloadEntry {
  PreloadEntry* next = nullptr;
  FileId file = 0;
  void* data = nullptr;
  std::uint32_t size = 0;
  std::uint8_t cancelled = 0;
};
inline constexpr std::uint32_t kPreloadRoom = 512 * 1024;
inline constexpr int kPreloadArea = 1;
void preload_file(FileId file);
void preload_head(CharacterModel* model);
void preload_face(CharacterModel* model);
void release_preloads();
// The raw bytes of a finished preload (size in *size), else null.
const void* find_preload(FileId file, std::uint32_t* size);
int preload_count();
// The raw bytes of a preload arrived (load-queue memory, kept or freed).
void preload_arrived(FileId file, void* data, std::uint32_t size);

void unbind_texture(std::uint32_t number, int free);
void unbind_textures(int count, const std::uint32_t* numbers);

// Completions (data is load-queue memory, freed or kept here).
void body_file_arrived(int slot, std::uint32_t ticket, void* data, std::uint32_t size);
void head_file_arrived(int entry, std::uint32_t ticket, void* data, std::uint32_t size);
void face_file_arrived(int entry, std::uint32_t ticket, void* data, std::uint32_t size);
void face_part_arrived(int record, std::uint32_t ticket, void* data, std::uint32_t size);
