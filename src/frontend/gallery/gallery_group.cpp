/*
 * Each screen here is a step machine kept in a global, so one call does one frame's work and
 * returns, and a wait is simply a step that is entered again. gallery_group holds the outer step
 * and calls the hand-off, the tour, the trophy room or the credits until that show ends. In the
 * tour, next_tour_stadium only picks a stadium and writes g_match_settings; the old scene is taken
 * down and the new one loaded by steps 7 and 2 on later frames. Keys and the camera end a stadium
 * by pushing the frame count to its limit, so the switch happens in one place.
 */
#include "frontend/gallery/gallery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/fade.h"
#include "core/memory_area.h"
#include "core/random.h"
#include "core/system_values.h"
#include "filesys/load_queue.h"
#include "frontend/frontend.h"
#include "frontend/gallery/credits.h"
#include "frontend/gallery/trophy_room.h"
#include "frontend/layout_items.h"
#include "frontend/option_list.h"
#include "frontend/option_screens.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/side_select.h"
#include "frontend/text_format.h"
#include "frontend/unlocks.h"
#include "graphics/characters/model_instance.h"
#include "graphics/device/frame_layer.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "modes/match_environment.h"
#include "presentation/camera_kinds.h"
#include "sound/sound.h"
#include "ui2d/image_catalog.h"
#include "ui2d/loading_screen.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"
#include "ui2d/text_banks.h"

GalleryGroup g_gallery;
StadiumTour g_stadium_tour;

namespace {

// Feature flags. With flag 2 unlocked and flag 3 still locked, gallery_group turns option value 3
// into a show that draws nothing.
constexpr int kFlagHandOffShown = 2, kFlagTourShown = 3;
constexpr std::uint32_t kPlayModeOptions = 6, kPlayModeReturn = 10;

// ---- the hand-off to play mode 6 ----

constexpr std::int32_t kHandOffRequest = 7;
constexpr int kHandOffCatalogue = 2;
constexpr int kHandOffCatalogueAreas[2] = {11, 21};

// Every controller off the sides; controller 0 also marked absent. The
// side byte is signed, where 255 would read as the left side, so "absent"
// is the not-connected position.
void prepare_handoff_controllers() {
  g_front_end.text_entry_request = kHandOffRequest;
  load_side_options();
  PadSideRecord records[kPadSideRecords];
  // The changes go into a local copy, which is handed to assign_pads_to_sides; the records in
  // g_side_select are not written directly here.
  std::copy(std::begin(g_side_select.records), std::end(g_side_select.records), records);
  for (PadSideRecord& r : records) r.side_position = kSideCentre;
  // Has to follow the loop, which would otherwise put record 0 back to the centre.
  records[0].side_position = kSideUnplugged;
  assign_pads_to_sides(records);
  update_screen_frame(kFrameBackdrop);
  // Step 3 of gallery_mode6_handoff loads this catalogue again, into the areas listed above.
  free_image_catalog(kHandOffCatalogue);
}

// ---- the stadium tour ----

constexpr FileId kTourLayout = 66261;
constexpr int kTourTextBank = 19;
constexpr int kTourCamera = 24, kPlainCamera = 0;
constexpr int kTourEffectParameter = 2;
constexpr float kBlendStep = 0.1f;
constexpr std::int32_t kNextStadiumButton = 0x200, kPreviousStadiumButton = 0x100;
constexpr std::uint32_t kYearCaption = 0x12C0050, kYearFormat = 0x12C0051;
constexpr std::uint32_t kCapacityCaption = 0x12C0052, kCapacityFormat = 0x12C0053;
// The most bytes read from a stadium name row; with the closing zero they fit the 64 bytes of
// TourLabelTexts::name.
constexpr int kStadiumNameBytes = 61;

std::uint8_t locked_name_row() { return kStadiumTable[kTourLockedRow].name_row; }
bool locked_row_hidden() { return !feature_unlocked(kTourLockFlag); }

// Keeps a null text out of the format calls: the number formats fall back to a plain "%d" and the
// captions to an empty string.
const char* text_or(std::uint32_t id, const char* otherwise) {
  const char* t = text_of(id);
  return t ? t : otherwise;
}
const char* text_or_empty(std::uint32_t id) { return text_or(id, ""); }

void write_tour_labels() {
  StadiumTour& t = g_stadium_tour;
  const TourLabelTexts texts = stadium_tour_texts(g_match_settings.stadium);
  set_label_string(t.labels[0], texts.name);
  set_label_string(t.labels[1], texts.year);
  set_label_string(t.labels[2], texts.capacity);
  // Set on every call, not only when hiding, because the same label is reused and the stadium
  // before may have had no capacity.
  set_label_visible(t.labels[2], texts.capacity[0] != 0);
}

// The next stadium: a random time of day and season, and fair weather
// eight times in ten.
void next_tour_stadium() {
  StadiumTour& t = g_stadium_tour;
  MatchSettings& m = g_match_settings;
  t.position = next_tour_position(t.list, t.position);
  m.stadium = t.list[t.position];
  m.time_of_day = static_cast<std::uint8_t>(random_below(2));
  m.season = static_cast<std::uint8_t>(random_below(2));
  // The season has to be drawn before this: a draw of 0 or 1 out of ten gives weather 2 in season
  // 1 and weather 1 in season 0.
  if (random_below(10) >= 2) m.weather = 0;
  else m.weather = m.season == 1 ? 2 : 1;
  request_match_conditions_from_menu(m.weather, 255, 0, 255);
  write_tour_labels();
  // Back to the full blend level, which step 5 lowers again once step 7 has taken this scene down
  // and the next one is loaded.
  t.blend = 1.0f;
  t.step = 7;
}

void previous_tour_stadium() {
  StadiumTour& t = g_stadium_tour;
  t.position = previous_tour_position(t.list, t.position);
  // Leaves the count one short, so the next frame reaches the limit and next_tour_stadium moves on
  // from the place set above.
  t.frames = tour_show_frames() - 1;
}

// The tour camera has played its show list through.
bool camera_end_cue() { return g_scene_camera.path_result != 0; }

void free_tour_items() {
  StadiumTour& t = g_stadium_tour;
  // Labels go before the items they were made on. The layout pointer is only dropped here; step 8
  // unloads the file itself afterwards.
  for (LayoutItem*& l : t.labels) l = free_part_label(l);
  for (LayoutInstance*& i : t.items) i = free_layout_item(i);
  t.layout = nullptr;
}

}  // namespace

// At 60 frames per second this is 120 * 60 = 7200. It is worked out again on each call, so callers
// compare against the current rate.
std::int32_t tour_show_frames() { return kTourShowSeconds * frames_per_second(); }

// A shuffle draws once per place, so it always ends, whatever the table
// holds.
void shuffle_tour(std::uint8_t list[kTourStadiums]) {
  std::uint8_t rows[kTourStadiums];
  for (int r = 0; r < kTourStadiums; ++r) rows[r] = static_cast<std::uint8_t>(r);
  // The first `left` entries of `rows` are those not yet used. With 35 left and a pick of 4, row 4
  // goes to list[0] and rows[4] takes over row 34, so the next draw from 34 entries can still
  // reach row 34 but not row 4.
  for (int left = kTourStadiums; left > 0; --left) {
    const int pick = random_below(static_cast<std::uint32_t>(left));
    list[kTourStadiums - left] = kStadiumTable[rows[pick]].name_row;
    rows[pick] = rows[left - 1];
  }
}

// The wrap comes before the skip, so a locked stadium in the first place is
// passed over too.
int next_tour_position(const std::uint8_t list[kTourStadiums], int position) {
  // From place 34 the step forward gives 35, which wraps to 0.
  const auto wrapped = [](int p) { return p >= kTourStadiums || p < 0 ? 0 : p; };
  position = wrapped(position + 1);
  if (locked_row_hidden() && list[position] == locked_name_row()) position = wrapped(position + 1);
  return position;
}

// The step back lands one before the stadium before this one: the show's
// end moves the tour one on again.
int previous_tour_position(const std::uint8_t list[kTourStadiums], int position) {
  // From place 5 this gives 3, and next_tour_position then shows place 4. From 0 it gives 33, so
  // place 34 follows; from 1 it gives -1, so place 0 follows, and -1 must not be used as an index.
  position = position == 0 ? 33 : position - 2;
  if (position >= 0 && locked_row_hidden() && list[position] == locked_name_row()) position -= 2;
  return position < -1 ? 32 : position;
}

// Steps 5 and 6: the show time, the camera and the keys.
void tour_show_frame() {
  StadiumTour& t = g_stadium_tour;
  ++t.frames;
  // Checked before the camera and the keys, so on the frame that changes stadium neither is looked
  // at.
  if (t.frames >= tour_show_frames()) {
    next_tour_stadium();
    return;
  }
  update_scene_camera();
  if (camera_end_cue()) t.frames = tour_show_frames() - 1;
  const std::int32_t button = g_menu_words.button[0];
  if (button == kMenuDecide || button == kNextStadiumButton) t.frames = tour_show_frames() - 1;
  else if (button == kMenuBack) t.step = 8;
  else if (button == kPreviousStadiumButton) previous_tour_stadium();
}


TourLabelTexts stadium_tour_texts(int name_row) {
  TourLabelTexts out;
  const StadiumRow* row = nullptr;
  // The first matching row is taken. Value 255 is refused even if asked for, so such a request
  // returns three empty texts.
  for (const StadiumRow& r : kStadiumTable)
    if (r.name_row == name_row && r.name_row != 255) {
      row = &r;
      break;
    }
  if (!row) return out;
  if (const std::uint8_t* name = stadium_name_row(row->name_row)) {
    const auto* s = reinterpret_cast<const char*>(name);
    // The name is read with a length limit, so a row that fills all 61 bytes without a closing
    // zero is not read past its end.
    std::snprintf(out.name, sizeof out.name, "%.*s", static_cast<int>(strnlen(s, kStadiumNameBytes)), s);
  }
  char number[48];
  format_bank_text(number, sizeof number, text_or(kYearFormat, "%d"), {format_int(row->year)});
  std::snprintf(out.year, sizeof out.year, "%s %s", text_or_empty(kYearCaption), number);
  // A capacity of 0 leaves the text empty, which write_tour_labels takes as the sign to hide the
  // label.
  if (row->capacity != 0) {
    format_bank_text(number, sizeof number, text_or(kCapacityFormat, "%d"), {format_int(row->capacity)});
    std::snprintf(out.capacity, sizeof out.capacity, "%s %s", text_or_empty(kCapacityCaption), number);
  }
  return out;
}

// Returns 0 while it is working and moves at most one step per call. Step 0 drops the catalogue,
// step 1 waits for the pads, and steps 3 and 4 wait for idle loads before and after loading the
// catalogue again.
std::int32_t gallery_mode6_handoff() {
  GalleryGroup& g = g_gallery;
  switch (g.handoff_step) {
    case 0:
      prepare_handoff_controllers();
      g.handoff_step = 1;
      return 0;
    case 1:
      if (rebuild_menu_pads_transition(0)) g.handoff_step = 2;
      return 0;
    case 2:
      update_screen_frame(kFrameBackdrop);
      g.handoff_step = 3;
      return 0;
    case 3:
      if (!loads_idle()) return 0;
      load_image_catalog(kHandOffCatalogue, kHandOffCatalogueAreas);
      g.handoff_step = 4;
      return 0;
    default:
      if (!loads_idle()) return 0;
      // Back to the start, so that a later hand-off runs from step 0.
      g.handoff_step = 0;
      return 1;
  }
}

void stadium_tour(std::uint8_t* group_step) {
  StadiumTour& t = g_stadium_tour;
  switch (t.step) {
    case 0:
      // Called each frame until it reports success; the rest of the step then runs once.
      if (!release_front_end_resources()) return;
      load_layout_file_here(kTourLayout);
      build_pad_bindings();
      queue_resource(kQueuedTextBank, static_cast<std::int32_t>(language_bank_file(kTourTextBank)), 0, nullptr);
      close_front_end_areas();
      shuffle_tour(t.list);
      t.position = 0;
      // The first place is not reached through next_tour_position, so the locked stadium is passed
      // over here as well.
      if (locked_row_hidden() && t.list[0] == locked_name_row()) t.position = 1;
      // Only the stadium is set: the first one is shown under the time of day, season and weather
      // already in the settings, while later ones draw their own.
      g_match_settings.stadium = t.list[t.position];
      t.step = 1;
      return;
    case 1:
      // write_tour_labels reads the captions and formats from this text bank, so the labels wait
      // for it.
      if (!resource_ready(static_cast<std::int32_t>(language_bank_file(kTourTextBank))) || !loads_idle()) return;
      t.layout = load_layout(kTourLayout);
      t.items[0] = create_layout_item(t.layout, 0, 0, 2, 0, 1);
      t.items[1] = create_layout_item(t.layout, 1, 0, 2, 0, 1);
      for (int i = 0; i < kTourLabels; ++i) t.labels[i] = create_part_label(t.items[1], i);
      write_tour_labels();
      t.step = 2;
      return;
    case 2:
      setup_preview_environment(g_match_settings.stadium, g_match_settings.weather, g_match_settings.time_of_day,
                                0);
      load_environment_all();
      enter_camera_kind(kTourCamera);
      // Clears the count that the previous stadium left at its limit; without this the new one
      // would end on its first show frame.
      t.frames = 0;
      t.step = 3;
      return;
    case 3:
      if (loads_idle()) t.step = 4;
      return;
    case 4:
      // The stadium's effects, its show lists among them, from the loaded
      // files, then the view without the match's hooks.
      unpack_environment_files();
      setup_stadium_effects();
      start_stadium_view();
      g_environment_loader.effect_params[0] = kTourEffectParameter;
      set_model_rendering(1);
      t.step = 5;
      [[fallthrough]];
    case 5:
      if (show_loading_screen(0) == 1) {
        // From 1.0 in steps of 0.1 the blend takes about ten frames; the lower bound keeps
        // rounding from taking it below zero.
        t.blend = std::max(0.0f, t.blend - kBlendStep);
        set_frame_blend_level(t.blend);
        if (t.blend <= 0.0f) t.step = 6;
      }
      // Runs after the blend, so that a step 7 or 8 set in here is not overwritten by the step 6
      // above.
      tour_show_frame();
      return;
    case 6:
      tour_show_frame();
      return;
    case 7:
      // Only the view is taken down between stadiums. The layout and labels stay, already holding
      // the next stadium's texts.
      enter_camera_kind(kPlainCamera);
      stop_stadium_view();
      t.step = 2;
      return;
    case 8:
      if (hide_loading_screen(0) != 1) return;
      t.blend = 0.0f;
      set_frame_blend_level(0.0f);
      // The items are freed while the layout file they were created from is still loaded.
      free_tour_items();
      set_model_rendering(0);
      stop_stadium_view();
      enter_camera_kind(kPlainCamera);
      unload_layout_file(kTourLayout);
      open_front_end_areas();
      t.step = 9;
      return;
    case 9:
      if (!load_front_end_resources()) return;
      update_screen_frame(kFrameSubList);
      t.step = 10;
      return;
    default:
      if (!loads_idle() || show_loading_screen(0) != 1) return;
      // Moves gallery_group to its last step; the tour's own state is then cleared for the next
      // visit.
      if (group_step) *group_step = 7;
      t = StadiumTour{};
      return;
  }
}

void gallery_group() {
  GalleryGroup& g = g_gallery;
  FrontEnd& f = g_front_end;
  switch (g.step) {
    case 0: {
      if (g_match_settings.play_mode == kPlayModeReturn) f.screen_result = 2;
      // Values outside the menu's range are pulled in: -1 becomes 0 and 7 becomes 3.
      g.show = static_cast<std::uint8_t>(std::clamp(f.main_menu_choice[2], 0, 3));
      if (g.show == kShowStadiumTour && feature_unlocked(kFlagHandOffShown) && !feature_unlocked(kFlagTourShown))
        g.show = kShowNone;
      g.step = 1;
      return;
    }
    case 1:
      switch (g.show) {
        case kShowTrophyRoom:
        case kShowHandOff:
          if (!start_screen_fade(screen_cover_texture())) return;
          screen_text(0);
          set_screen_guides(kFreeGuides);
          g.step = g.show == kShowTrophyRoom ? 2 : 3;
          return;
        case kShowCredits:
          // Asked again each frame until it reports done; only then does the menu music stop and
          // the header go.
          if (!request_screen_fade(1, 8)) return;
          SD_stop(kMenuMusicGallery);
          set_menu_header_text(0);
          screen_text(0);
          set_screen_guides(kFreeGuides);
          g.step = 5;
          return;
        case kShowStadiumTour:
          if (hide_loading_screen(0) != 1) return;
          screen_text(0);
          set_screen_guides(kFreeGuides);
          release_screen_frame();
          g.step = 4;
          return;
        default:
          // Nothing is shown for this value: back to the menu.
          g.step = 7;
          return;
      }
    case 2:
      if (trophy_room_screen() == 1) g.step = 7;
      return;
    case 3:
      // The hand-off reports only its end: back to the menu in play mode 6.
      if (gallery_mode6_handoff() != 1) return;
      g_match_settings.play_mode = kPlayModeOptions;
      g.step = 7;
      return;
    case 4:
      // The tour has no return value; it writes the group's step through this pointer when it is
      // over.
      stadium_tour(&g.step);
      return;
    case 5:
      if (credits_screen() == 1) g.step = 7;
      return;
    default:
      // Reset before leaving, so the next visit reads the menu's choice again.
      g.step = 0;
      back_to_main_menu();
      return;
  }
}

void reset_gallery() {
  g_gallery = GalleryGroup{};
  g_stadium_tour = StadiumTour{};
}
