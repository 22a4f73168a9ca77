/*
 * Rolls the credits up the screen in blocks of text while four background pictures fade into one
 * another. credits_screen is called each frame until it returns 1: it loads the resources, builds
 * all items hidden or shown as needed, fades in, lets scroll_credits move the blocks, then fades
 * out and frees everything. g_credits holds the step counters and owns the item and label arrays.
 * Those arrays exist only between build_credits and free_credits_items, so scrolling is valid only
 * in that span.
 */
#include "frontend/gallery/credits.h"

#include "core/fade.h"
#include "filesys/load_queue.h"
#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"

CreditsState g_credits;

// Rows stand in order of appearance, which is not item order: after items 1, 2 and 3 come 12 and
// 13, then 4. Label ranges include both ends, so 0 to 10 makes eleven labels. The roll ends with
// the last row.
const CreditsBlock kCreditsBlockTable[kCreditsBlocks] = {
    {1, 2, 0, 10},      {2, 3, 11, 15},     {3, 4, 16, 25},     {12, 13, 114, 118}, {13, 14, 119, 125},
    {4, 5, 26, 34},     {5, 6, 35, 44},     {6, 7, 45, 58},     {7, 8, 59, 65},     {8, 9, 66, 73},
    {14, 15, 126, 129}, {15, 16, 130, 134}, {16, 17, 135, 140}, {17, 18, 141, 156}, {18, 19, 157, 163},
    {19, 20, 164, 170}, {9, 10, 74, 93},    {20, 21, 171, 179}, {11, 12, 103, 113}, {21, 22, 180, 187},
    {22, 23, 188, 204}, {23, 24, 205, 229}, {24, 25, 230, 244}, {25, 26, 245, 248}, {26, 27, 249, 254},
    {27, 28, 255, 266}, {29, 30, 271, 277}, {30, 31, 278, 280}, {31, 32, 281, 285}, {32, 33, 286, 287},
    {35, 36, 292, 308},
};

namespace {

constexpr FileId kCreditsLayout = 0x102C3;
constexpr int kCreditsTextBank = 21;
constexpr int kCreditsPictureKey = 231;
constexpr int kCreditsPictureAreas[2] = {10, 9};
constexpr int kCreditsFont = 7;
constexpr SoundId kCreditsMusic = 0x9A088423;
constexpr int kFrameItem = 0, kTopItem = 40, kFirstOverlay = 36, kOverlays = 4;
constexpr int kStartPart = 0;
constexpr int kPlayOnce = 2, kOverlayOptionB = 2;
// The blocks whose start begins cross-fade 1, 2 and 3.
constexpr int kFadeItems[3] = {16, 23, 29};
constexpr std::uint8_t kEffectColours[8] = {255, 255, 255, 255, 80, 80, 80, 255};
constexpr int kFadeSpeed = 8;

FileId credits_pack() { return language_key_file(kCreditsPictureKey); }

float half_screen() { return kCreditsScreenHeight / 2.0f; }

// The marker is a part of the block's own item, so this must be read before that item is freed.
float marker_height(int row) {
  const CreditsBlock& b = kCreditsBlockTable[row];
  float rect[4] = {};
  item_part_rect(g_credits.items[b.item], rect, b.marker);
  return rect[3];
}

// A block starts at the start line below the screen; one whose marker has
// no height stays hidden.
void start_block(int row) {
  CreditsState& c = g_credits;
  LayoutInstance* item = c.items[kCreditsBlockTable[row].item];
  // A block that could not be made is passed over, and a cross-fade tied to it does not start.
  if (!item) return;
  float start[4] = {};
  item_part_rect(c.items[kFrameItem], start, kStartPart);
  set_item_y(item, start[1]);
  set_item_visible(item, marker_height(row) > 0.0f ? 1 : 0);
  // Item 16 is entry 0 and starts cross-fade 1, which brings in picture item 37 over item 36. Item
  // 29 starts fade 3, item 39 over 38.
  for (int k = 0; k < 3; ++k)
    if (kCreditsBlockTable[row].item == kFadeItems[k]) {
      c.fade = k + 1;
      c.fade_alpha = 0;
    }
}

// The running cross-fade: the next picture grows opaque over the old one,
// which goes once the new one covers it.
void step_fade() {
  CreditsState& c = g_credits;
  if (c.fade < 1) return;
  // Capped at 255 because the value is cast to a byte below: a sum of 258 would wrap to 2 and the
  // picture would turn almost clear.
  c.fade_alpha = static_cast<std::int16_t>(c.fade_alpha + kCreditsFadeStep > 255 ? 255 : c.fade_alpha + kCreditsFadeStep);
  LayoutInstance* next = c.items[kFirstOverlay + c.fade];
  const std::uint8_t colour[4] = {255, 255, 255, static_cast<std::uint8_t>(c.fade_alpha)};
  set_item_colour(next, colour);
  set_item_visible(next, 1);
  if (c.fade_alpha < 255) return;
  set_item_visible(c.items[kFirstOverlay - 1 + c.fade], 0);
  // Any value below 1 means that no fade is running.
  c.fade = -1;
  c.fade_alpha = 0;
}

// Works whether or not build_credits has run, since null arrays are skipped. The labels go before
// the items they were made on, and the pointers are cleared so that a second call does nothing.
void free_credits_items() {
  CreditsState& c = g_credits;
  if (c.labels)
    for (int i = 0; i < kCreditsLabels; ++i) c.labels[i] = free_part_label(c.labels[i]);
  if (c.items)
    for (int i = 0; i < kCreditsItems; ++i) c.items[i] = free_layout_item(c.items[i]);
  delete[] c.labels;
  delete[] c.items;
  c.labels = nullptr;
  c.items = nullptr;
  c.layout = nullptr;
}

// Spreads the loading over several calls. The layout file is requested only after the text bank,
// pictures and font are in, and the step returns to 0 for the next visit.
bool credits_loaded() {
  CreditsState& c = g_credits;
  switch (c.load_step) {
    case 0: c.load_step = 1; return false;
    case 1:
      load_text_bank_default(language_bank_file(kCreditsTextBank));
      load_texture_pack_in(credits_pack(), kCreditsPictureAreas);
      load_font_here(kCreditsFont);
      c.load_step = 2;
      return false;
    case 2:
      if (!loads_idle()) return false;
      load_layout_file_here(kCreditsLayout);
      c.load_step = 3;
      return false;
    default:
      if (!loads_idle()) return false;
      c.load_step = 0;
      return true;
  }
}

bool credits_left() {
  CreditsState& c = g_credits;
  switch (c.exit_step) {
    case 0:
      SD_stop(kCreditsMusic);
      c.exit_step = 1;
      return false;
    case 1:
      // The items are freed only once the fade has finished, so they do not vanish from a visible
      // screen.
      if (!request_screen_fade(1, kFadeSpeed)) return false;
      free_credits_items();
      c.exit_step = 2;
      return false;
    case 2:
      // The gallery music below is not started until the credits music has let go of its slot.
      if (!sound_slot_idle(kCreditsMusic)) return false;
      c.exit_step = 3;
      return false;
    default:
      update_screen_frame(kFrameSubList);
      set_screen_guides(2);
      unload_text_bank(language_bank_file(kCreditsTextBank));
      free_texture_pack(credits_pack());
      unload_layout_file(kCreditsLayout);
      free_font(kCreditsFont);
      SD_call(kMenuMusicGallery);
      c.exit_step = 0;
      return true;
  }
}

}  // namespace

void build_credits() {
  CreditsState& c = g_credits;
  c.layout = load_layout(kCreditsLayout);
  c.items = new LayoutInstance*[kCreditsItems]{};
  c.labels = new LayoutItem*[kCreditsLabels]{};
  c.items[kFrameItem] = create_layout_item(c.layout, kFrameItem, 0, kPlayOnce, 0, 1);
  release_screen_frame();
  c.items[kTopItem] = create_layout_item(c.layout, kTopItem, 0, kPlayOnce, 0, 1);
  set_item_option_b(c.items[kTopItem], kOverlayOptionB);
  // Only the first picture starts out shown; step_fade makes the others visible when their turn
  // comes.
  for (int k = 0; k < kOverlays; ++k) {
    LayoutInstance*& it = c.items[kFirstOverlay + k];
    it = create_layout_item(c.layout, kFirstOverlay + k, 0, kPlayOnce, 0, k == 0 ? 1 : 0);
    set_item_option_b(it, kOverlayOptionB);
  }
  // All blocks are made up front and hidden. start_block places and shows them one at a time.
  for (const CreditsBlock& b : kCreditsBlockTable) {
    LayoutInstance* item = create_layout_item(c.layout, b.item, 0, kPlayOnce, 0, 0);
    c.items[b.item] = item;
    for (int l = b.first_label; l <= b.last_label; ++l) {
      c.labels[l] = create_part_label(item, l);
      TextLabel* label = c.labels[l] ? layout_item_label(c.labels[l]) : nullptr;
      // The outline style is set again just to give it these effect colours; labels of other
      // styles keep theirs.
      if (label && text_style(label) == kStyleOutline) set_text_style(label, kStyleOutline, kEffectColours);
    }
  }
  c.row = 0;
  c.speed = kCreditsSpeed;
  c.fade = -1;
  c.fade_alpha = 0;
  start_block(0);
}

// Moves the visible blocks up by one step, frees those that have left and starts at most one new
// block per call. Returns 1 when the roll is over.
std::int32_t scroll_credits() {
  CreditsState& c = g_credits;
  LayoutInstance* last_shown = nullptr;
  int last_row = -1;
  for (int row = 0; row < kCreditsBlocks; ++row) {
    // A reference into the array, so freeing a block below also replaces its entry and later calls
    // skip it.
    LayoutInstance*& item = c.items[kCreditsBlockTable[row].item];
    if (!item || !item->visible) continue;
    const float y = item_y(item) - c.speed;
    set_item_y(item, y);
    // Heights are measured from the middle of the screen and shrink upwards. If half the screen
    // were 240 and the marker height 100, the block would go at -340, and the next could start
    // once this one was above 140.
    if (y <= -half_screen() - marker_height(row)) {
      item = free_layout_item(item);
      if (row == kCreditsBlocks - 1) return 1;
      continue;
    }
    last_shown = item;
    last_row = row;
  }
  // The next block follows once the last one's bottom has risen into the
  // screen; with none on the screen (a block without height) it follows at once.
  const bool room = !last_shown || half_screen() - marker_height(last_row) > item_y(last_shown);
  // Nothing left on the screen and nothing more to start (blocks the layout
  // could not make): the roll is over.
  if (!last_shown && c.row >= kCreditsBlocks - 1) return 1;
  if (room && c.row < kCreditsBlocks - 1) {
    ++c.row;
    start_block(c.row);
  }
  step_fade();
  return 0;
}

std::int32_t credits_screen() {
  CreditsState& c = g_credits;
  switch (c.step) {
    case 0:
      if (credits_loaded()) c.step = 1;
      return 0;
    case 1:
      build_credits();
      c.step = 2;
      return 0;
    case 2:
      // The credits music waits for the fade-in to finish and for the menu music channel to fall
      // idle.
      if (!request_screen_fade(0, kFadeSpeed) || !sound_slot_idle(kMenuMusicChannel)) return 0;
      SD_call(kCreditsMusic);
      c.step = 3;
      return 0;
    case 3: {
      const std::int32_t button = g_menu_words.button[0];
      // Either button ends the roll early; it leaves through the same step as a roll that has run
      // out.
      if (button == kMenuDecide || button == kMenuBack) {
        SD_call(button == kMenuDecide ? kSoundMenuDecide : kSoundMenuBack);
        c.step = 4;
        return 0;
      }
      if (scroll_credits() == 1) c.step = 4;
      return 0;
    }
    default:
      if (!credits_left()) return 0;
      // The arrays were already deleted by free_credits_items, so overwriting the whole state
      // loses no memory and sets the next visit back to step 0.
      c = CreditsState{};
      return 1;
  }
}

void reset_credits() {
  // Deleting a null array does nothing, so this also works before the credits are built.
  delete[] g_credits.items;
  delete[] g_credits.labels;
  g_credits = CreditsState{};
}
