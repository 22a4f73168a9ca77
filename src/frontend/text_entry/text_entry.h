// The text entry: a one-line UTF-8 editor, the on-screen keyboard panel
// through which a pad types into it, and the physical keyboard as a
// typewriter.
//
// One `TextEntryState` record holds the editor and the panel. An owner (the
// competition set-up's naming) loads the panel's assets, resets and places
// the panel, opens it with its limits, polls it once a frame until the
// result is confirmed or cancelled, copies the text out and tears it down:
//
//   load_text_entry_assets -> reset_text_entry -> begin_key_capture ->
//   set_entry_text -> place_text_entry -> select_entry_mode ->
//   open_text_entry -> poll_text_entry ... -> close_text_entry ->
//   get_entry_text -> destroy_text_entry -> end_key_capture ->
//   unload_text_entry_assets
//
// The buffer is bounded: whatever an owner sets, the text never holds more
// than kEntryTextMax bytes, every copy in or out is cut at a whole
// character and every copy out is terminated.
#pragma once

#include <cstdint>

struct TextLabel;
struct LayoutFile;
struct LayoutInstance;
struct StatePair;

enum EntryResult : std::int32_t { kEntryRunning = 0, kEntryConfirmed = 1, kEntryCancelled = 2 };

// Kinds of entry: 0 general; 2 names of files (letters, digits, "-._"),
// 3 addresses, 4 digits only; 1, 5, 6 and 7 take everything.
enum EntryKind : std::int32_t { kEntryGeneral = 0, kEntryFileName = 2, kEntryAddress = 3, kEntryDigits = 4 };

constexpr int kEntryBufferSize = 1024;
constexpr int kEntryTextMax = kEntryBufferSize - 1;
constexpr int kEntryDefaultMaxBytes = 512;
constexpr int kEntryKeys = 75;
constexpr int kEnterKey = 74;
constexpr int kGridColumns = 17, kGridRows = 5;
constexpr int kKeyColumns = 15;
constexpr int kFunctionColumn = 16;
constexpr int kEntryModes = 5;
constexpr int kPhraseMode = 4;
constexpr int kPhrasesPerPage = 5, kPhrasePages = 2;
constexpr int kEntryLabels = 95;
constexpr int kEntryFont = 23;
constexpr int kDefaultTextSize = 64;

// Entry flags.
constexpr std::uint8_t kEntryKanaInput = 0x20;
constexpr std::uint8_t kEntryModeLock = 0x40;
constexpr std::uint8_t kEntryMaskedDisplay = 0x80;
// Panel flags.
constexpr std::uint8_t kPanelTyping = 0x01;   // the physical keyboard types; the grid is hidden
constexpr std::uint8_t kPanelBlinking = 0x04;
constexpr std::uint8_t kPanelGridActive = 0x08;
constexpr std::uint8_t kPanelOpen = 0x10;
constexpr std::uint8_t kPanelBuilt = 0x40;

// Refusal latches by direction.
enum : int { kLatchLeft = 0, kLatchRight = 1, kLatchUp = 2, kLatchDown = 3 };

// Sounds of the entry.
constexpr std::uint32_t kSoundEntryCursor = 0x8C008006;
constexpr std::uint32_t kSoundEntryTyped = 0x8C008007;

inline constexpr int kEntryPanelLayouts = 9;

// Label slots of the panel.
enum : int { kLabelTabs = 0, kLabelLegend = 5, kLabelFunctions = 9, kLabelPhrases = 14, kLabelPage = 19,
             kLabelKeys = 20 };

// Lifetime: from reset_text_entry to destroy_text_entry; the kana flag and
// the asset step outlive an entry.
struct TextEntryState {
  // The editor.
  char buffer[kEntryBufferSize] = {};
  std::int32_t cursor = 0;        // in characters
  std::int32_t scroll_start = 0;  // the first visible character
  std::int32_t max_bytes = kEntryDefaultMaxBytes;  // 0: none (the buffer's own bound holds)
  std::int32_t max_chars = 0;     // 0: none
  std::int32_t min_chars = 0;     // 0 or less: none
  std::int32_t kind = kEntryGeneral;
  std::uint8_t entry_flags = 0;
  std::int32_t result = kEntryRunning;
  std::uint8_t latches[4] = {};
  char default_text[kDefaultTextSize] = {};
  std::uint8_t has_default = 0;
  float field_x = 0, field_y = 0, field_width = 0;
  std::uint8_t multi_line = 0;
  // The panel.
  std::int32_t mode = 0;
  std::int32_t column = 1, row = 0;
  std::uint8_t disabled_keys[kEntryKeys] = {};
  std::uint8_t disabled_modes = 0;
  std::int32_t phrase_page = 0;
  std::uint8_t panel_flags = 0;
  const char* tables[4] = {};  // 75 one-byte (Windows-1252) key strings a mode
  std::uint8_t placed = 0;
  std::uint32_t blink_time = 0;
  std::uint8_t caret_shown = 0;
  std::int32_t asset_step = 0;
  float grid_x = 0, grid_y = 0;
  TextLabel* labels[kEntryLabels] = {};
  TextLabel* text_label = nullptr;
  TextLabel* caret_label = nullptr;
  TextLabel* cursor_label = nullptr;  // the frame of the grid cursor
  LayoutFile* layout = nullptr;
  // The draw-state pair of an open panel: depth rejection off between its
  // two depths on the panel's layer, so the panel stands over the screen.
  StatePair* state_pair = nullptr;
  // The panel's pictures: one instance of each set of its layout file (0
  // the background, 1..4 the cursor frame of a tab, a function button, a
  // phrase row and a key, 5 the key cells, 6 the text field's frame, 7 the
  // legend, 8 the places' positions), on draw layer 3.
  LayoutInstance* panels[kEntryPanelLayouts] = {};
};
extern TextEntryState g_text_entry;
