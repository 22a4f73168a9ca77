// Kit texture records: the four kits of the current match, each owning a
// fixed group of pool textures (kit picture at full and reduced size, an
// accessory picture, the number and name glyph sheets and the palettes that
// colour them). A record is found by the kit row of a model (shared by equal
// rows, recoloured when only colours differ, reloaded otherwise), filled by
// queued loads (whole kit files, or a base piece with up to seven overlay
// pieces) and coloured from the 21 colour words of the row.
//
// Kit files are packed blocks whose header carries four words stored
// scrambled and a checksum word; see kit_header_unscramble.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/load_queue.h"

struct CharacterModel;
struct ImageBuffer;

inline constexpr int kKitRecords = 4;
inline constexpr std::size_t kKitRowBytes = 100;
inline constexpr int kKitColourWords = 21;
inline constexpr int kKitPendingFiles = 23;
inline constexpr int kKitPieces = 9;  // 0 the base, 1..7 overlays, 8 a whole overlay picture

// Kit row fields (byte offsets).
namespace kit_row {
inline constexpr std::size_t kBodyId = 0;
inline constexpr std::size_t kAccessory = 1;
inline constexpr std::size_t kShirtDetail = 2;
inline constexpr std::size_t kNumberSheet = 3;
inline constexpr std::size_t kNameSheet = 4;
inline constexpr std::size_t kNameCurve = 5;
inline constexpr std::size_t kNameShown = 7;
inline constexpr std::size_t kTeamId = 14;
inline constexpr std::size_t kKitKind = 16;
inline constexpr std::size_t kWantsAccessory = 17;
inline constexpr std::size_t kKeyFirst = 16;
inline constexpr std::size_t kKeyBytes = 40;
inline constexpr std::size_t kFileNumber = 20;
inline constexpr std::size_t kPieceNumbers = 24;
inline constexpr std::size_t kOverlays = 40;
inline constexpr std::size_t kGlyphSet = 52;
inline constexpr std::size_t kNumberPalette = 53;
inline constexpr std::size_t kColours = 56;
inline constexpr std::size_t kNameColours = 86;
inline constexpr std::size_t kNumberColours = 90;
inline constexpr std::size_t kTorsoOption = 98;
}  // namespace kit_row

std::uint16_t kit_row_colour(const std::uint8_t* row, int n);
void set_kit_row_colour(std::uint8_t* row, int n, std::uint16_t colour);
std::int32_t kit_row_i32(const std::uint8_t* row, std::size_t at);
void set_kit_row_i32(std::uint8_t* row, std::size_t at, std::int32_t value);

// Pool texture numbers of kit slot k (and accessory a).
inline constexpr std::uint32_t kKitTexture = 4000;
inline constexpr std::uint32_t kKitAccessoryTexture = 4005;
inline constexpr std::uint32_t kNumberSheetTexture = 4010;
inline constexpr std::uint32_t kNumberPaletteSource = 4015;
inline constexpr std::uint32_t kNameSheetTexture = 4020;
inline constexpr std::uint32_t kReducedKitTexture = 4025;
inline constexpr std::uint32_t kReducedAccessoryTexture = 4030;
inline constexpr std::uint32_t kNumberPaletteA = 9490;
inline constexpr std::uint32_t kNumberPaletteB = 9500;
inline constexpr std::uint32_t kNamePalette = 9340;
inline constexpr std::uint32_t kBaseKitPalette = 8000;

// File bases of the kit data (game data of the generated set).
inline constexpr FileId kKitFileBase = 0x10c20;
inline constexpr FileId kFixedKitFile = 0x10c1f;
inline constexpr FileId kKitAccessoryBase = 0x10c00;
// Piece k's files from kKitPieceBase[k]: the base pieces by number, pieces
// 1 to 4 at 2 x number + base number, 5 to 7 by number (256 files each).
inline constexpr FileId kKitPieceBase[8] = {0x11700, 0x11800, 0x11900, 0x11a00, 0x11b00, 0x11c00, 0x11d00, 0x11e00};
inline constexpr FileId kNumberSheetBase = 0x10c60;
inline constexpr FileId kNameSheetBase = 0x10c70;
inline constexpr FileId kTeamGlyphBase = 0x10d00;

// The referee kit files: entry k (0..7) the kit picture of referee kit k,
// entry k + 8 its second picture. The generated data set has no referee
// kits, so every entry is 0 (no file) and nothing is loaded for them.
inline constexpr int kRefereeKitFileEntries = 16;
// File of a referee kit entry; 0 for none or an entry outside the table.
FileId referee_kit_file(std::uint32_t entry);

// Kit file header: words 1, 2, 4 and 5 are stored scrambled with the salt
// in word 3 and kKitHeaderMask; word 4 holds kKitFileMagic once
// unscrambled; word 7 the checksum folded with kKitChecksumConstant.
inline constexpr std::uint32_t kKitHeaderMask = 0x4b35d2c7u;
inline constexpr std::uint32_t kKitChecksumConstant = 0x6b69745fu;
inline constexpr std::uint32_t kKitFileMagic = 0x3554494bu;  // "KIT5"
void kit_header_scramble(std::uint8_t* block, std::size_t size);
bool kit_header_unscramble(std::uint8_t* block, std::size_t size);
// The checksum of a block whose header is plain.
std::uint32_t kit_checksum(const std::uint8_t* block, std::size_t size);

enum class KitFileResult { Ok, Altered, BadHeader, BadBlock };
// Unpacks a kit file (its header is unscrambled for the unpack and
// restored after) into a fixed-up relocatable block of the current heap
// area, with every entry checked to be an image inside the block. *altered
// is set on a checksum mismatch (the block is still returned). Null with
// BadHeader or BadBlock when refused.
void* open_kit_file(std::uint8_t* data, std::uint32_t size, std::uint32_t* out_size, KitFileResult* result);
// Image n of an opened kit block (null when absent).
ImageBuffer* kit_block_image(void* block, std::uint32_t size, int n);

struct KitTextureRecord {
  std::uint8_t row[kKitRowBytes] = {};
  std::uint8_t state = 0;  // 0 free, 1 loading, 2 ready
  std::uint8_t refs = 0;
  std::uint8_t slot = 0;
  std::uint8_t pending = 0;
  std::uint8_t accessory = 0;
  // File ids of the loads still to arrive (full FileIds: the partition does
  // not fit a 16-bit word).
  FileId pending_files[kKitPendingFiles] = {};
  std::uint8_t pending_what[kKitPendingFiles] = {};  // the completion kind of each
  std::uint32_t ticket = 0;  // completions of an older load are ignored
};

// Lifetime: records live from the appearance set-up of a match to
// release_kit_textures at its end; reset_kit_textures (tests) forgets all.
struct KitTextureState {
  KitTextureRecord records[kKitRecords];
  std::int8_t model_record[23] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::uint8_t counter = 0;
  std::uint8_t kit_altered = 0;
  std::uint8_t heap_area_byte = 1;
  std::uint32_t next_ticket = 1;
  int overflows = 0;      // finds refused because all four records were referenced
  int loads_queued = 0;   // loads queued since the reset
};
extern KitTextureState g_kit_textures;
void reset_kit_textures();

// Slot of the record of a model (player index 0..22), -1 none.
int kit_record_of(int model_index);
// Finds or starts a record for a kit row, counting one reference; -1 when
// all four records are referenced (reported).
int find_kit_record(const std::uint8_t* row);
void charmodel_bind_kit_textures(CharacterModel* model);
void bind_all_kit_textures();
void release_kit_ref(CharacterModel* model, int free);
void release_kit_record(int slot);
void release_all_kit_records();
void release_kit_textures();

// Colouring of a ready record's kit, numbers and names.
void colour_kit(int slot);
void colour_kit_glyphs(int slot);
// A 15-bit colour as a modulation colour (R, G, B bytes, alpha 255), and
// its brightened form.
std::uint32_t colour15_to_modulate(std::uint16_t colour);
std::uint32_t brightened_colour(std::uint16_t colour);
// dst := (c x a + (256 - c) x b) / 256 per byte of entries ea and eb.
void palette_blend_entries(ImageBuffer* dst, int n, ImageBuffer* a, int ea, ImageBuffer* b, int eb, int c);

// The kit files a row names, in the order they are queued, with their
// completion kind (what, below); returns their count.
inline constexpr int kKitLoadNumberSheet = 0, kKitLoadNameSheet = 1, kKitLoadKitFile = 2, kKitLoadOverlay = 3,
                     kKitLoadAccessory = 4, kKitLoadPiece = 10;
struct KitFileLoad {
  int what;
  FileId id;
};
int kit_row_files(const std::uint8_t* row, KitFileLoad out[kKitPendingFiles]);

// Completions (also driven directly by tests and the fuzz target): what is
// 0 number sheet, 1 name sheet, 2 kit file, 3 overlay file, 4 accessory,
// 10 + k piece k. The data is load-queue memory, freed here.
void kit_file_arrived(int slot, int what, std::uint32_t ticket, void* data, std::uint32_t size);
