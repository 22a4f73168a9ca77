/*
 * Runs the language screens: the start-up pass that switches the text to English, the lists for
 * text and commentary language, and the commentary notice. run_system_screen waits for loads to
 * finish and then drives system_screen_step, which turns collected pad events into one code per
 * controller, advances the nested step functions and refreshes the panels last. Step functions do
 * not touch windows themselves: they leave requests in a panel, refresh_system_panels carries them
 * out, and system_panel_idle tells when to go on. Each step function returns 0 while it has work
 * left and 1 once, with its step back at 0. Everything they share, above all the kind and the
 * selection, lives in g_system_screens.
 */
#include "frontend/system_screens.h"

#include "frontend/option_hosts.h"

#include <cstring>

#include "core/memory_area.h"
#include "core/settings.h"
#include "core/system_values.h"
#include "filesys/load_queue.h"
#include "frontend/option_hosts.h"
#include "modes/boot_data.h"
#include "modes/game_data.h"
#include "modes/squads.h"
#include "shell/console/pad_events.h"
#include "sound/sound.h"
#include "sound/stream_channels.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/message_windows.h"
#include "ui2d/screen_cover.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"

SystemScreens g_system_screens;

namespace {

constexpr int kArchiveSound = 0;
constexpr int kArchiveText = 1;
constexpr int kEnglish = 0;
constexpr int kSystemModule = 10;
constexpr int kSystemModuleSlot = 5;
constexpr int kLanguageModuleSlot = 3;
// The memory area of what a text language brings with it (the message
// windows, the title texture pack's records); emptied on a text change.
constexpr int kLanguageArea = 3;
constexpr int kGameArea = 1;
constexpr std::uint32_t kMenuTexture = 20000;
constexpr int kTexturePackArea[2] = {0, 3};
constexpr int kCommentaryByte = 5;

constexpr SoundId kCommentaryStream = 0x9a088d2e;
constexpr SoundId kCrowdStream = 0x96008d2f;

constexpr std::uint32_t kLanguageNames = 0x340040;
constexpr std::uint32_t kTitleStartup = 0x340084;
constexpr std::uint32_t kTitleText = 0x340085;
constexpr std::uint32_t kTitleCommentary = 0x340086;

constexpr std::uint8_t kGreyed[4] = {127, 127, 127, 255};
constexpr std::uint8_t kNormal[4] = {255, 255, 255, 255};

const char* const kNoticeTexts[kSystemLanguageCount] = {
    "There is no voice over commentary in this demo.",
    "Il n'y a pas de commentaires en voix off dans cette d\xC3\xA9mo.",
    "Diese Demo enth\xC3\xA4lt keinen gesprochenen Kommentar.",
    "La presente versione demo non contiene il commento audio.",
    "En esta demo no hay comentarista.",
};

int system_text_language() { return static_cast<int>(get_system_value(kSystemTextLanguage)); }

// The text language is kept twice: as the system value and as the 2D
// layer's language, which names the text banks and layout bundles loaded.
void set_system_text_language(int language) {
  set_system_value(kSystemTextLanguage, static_cast<std::uint32_t>(language));
  set_text_language(language);
}
int commentary_language() { return static_cast<int>(get_system_value(kSystemSpeechLanguage)); }

void set_both_languages(int language) {
  set_system_text_language(language);
  set_system_value(kSystemSpeechLanguage, static_cast<std::uint32_t>(language));
}

void store_commentary_language(int language) {
  // Does nothing when there are no sound options; the system value is set separately by the
  // callers.
  if (std::uint8_t* options = sound_options()) options[kCommentaryByte] = static_cast<std::uint8_t>(language);
}

// ---- pad events ----

int system_pad_handler(int controller, int event_button, int kind, int) {
  SystemScreens& s = g_system_screens;
  // The handler indexes event_bits with these values, so anything out of range is dropped first.
  if (controller < 0 || controller >= kSystemPadSlots || kind < 0 || kind >= kSystemPadKinds) return 0;
  if (event_button < 0 || event_button >= kSystemPadButtons) return 0;
  // Bits gather here until update_system_events reads and clears them, so several events between
  // two steps are all kept.
  s.event_bits[controller][kind] |= 1u << event_button;
  return 0;
}

// ---- panels ----

SystemPanel& panel0() { return g_system_screens.panels[0]; }

// Opening and closing cancel each other, so the last request before a refresh wins.
void panel_request_open(SystemPanel& p) {
  p.open_pending = 1;
  p.close_pending = 0;
}

void panel_request_close(SystemPanel& p) {
  p.close_pending = 1;
  p.open_pending = 0;
}

void panel_request_show(SystemPanel& p, int value) {
  p.show_pending = 1;
  p.show_value = static_cast<std::uint8_t>(value ? 1 : 0);
}

// Resets contents, colours and cursor but leaves open, close and show requests alone. The changed
// flag makes the next refresh send the contents to the window.
void panel_clear(SystemPanel& p) {
  p.content = MenuWindowContent{};
  for (int i = 0; i < kMenuRows; ++i) {
    std::memcpy(p.option_colour[i], kNormal, 4);
    p.option_disabled[i] = 0;
  }
  p.highlighted = 0;
  p.changed = 1;
}

// ---- guides ----

// The button guides of the language list: set 1 decide and back, 2 back
// twice, 3 decide alone; any other set closes them. (The message bar leaves
// out a window whose text is the plain decide or back hint.)
void show_system_guides(int set) {
  static constexpr std::uint32_t kConfirm = 0x6c0023, kBackText = 0x6c0029;
  static constexpr MessageTextPair kSets[3][2] = {
      {{5, kConfirm}, {6, kBackText}}, {{6, kBackText}, {5, kBackText}}, {{5, kConfirm}, {0, 0}}};
  static constexpr int kCounts[3] = {2, 2, 1};
  // The end of a language change passes 0 to get here and close the guides.
  if (set < 1 || set > 3) {
    close_message_windows();
    return;
  }
  show_message_texts(kSets[set - 1], kCounts[set - 1]);
}

// ---- archive switch ----

int start_archive_load(int code, int kind) { return load_archive_partition(0, code, kind); }

// The pair that switch_language_archive works through: start returns nonzero when a load is under
// way, poll returns nonzero when it has finished.
LanguageArchiveOps g_archive_ops = {start_archive_load, poll_partition_load};

// ---- language list ----

int list_position_installed(int position) {
  // The range test comes first, so positions outside the list count as not installed and never
  // reach the array.
  return position >= 0 && position < kSystemLanguageCount && g_system_screens.installed[position];
}

void open_language_list() {
  SystemScreens& s = g_system_screens;
  for (int i = 0; i < kSystemInstalledFlags; ++i) s.installed[i] = static_cast<std::uint8_t>(language_installed(i));
  // A selection that is not installed moves to the lowest installed one: with only 2 and 4
  // installed, 0 becomes 2. A lowest flag beyond the listed languages gives 0, and with nothing
  // installed the selection stays.
  if (!list_position_installed(s.selection)) {
    int lowest = -1;
    for (int i = 0; i < kSystemInstalledFlags && lowest < 0; ++i)
      if (s.installed[i]) lowest = i;
    if (lowest >= 0) s.selection = lowest < kSystemLanguageCount ? lowest : 0;
  }
  SystemPanel& p = panel0();
  panel_clear(p);
  const std::uint32_t title = s.kind == kSystemScreenTextLanguage         ? kTitleText
                              : s.kind == kSystemScreenCommentaryLanguage ? kTitleCommentary
                                                                          : kTitleStartup;
  p.content.title = {kContentTextId, nullptr, title};
  for (int i = 0; i < kSystemLanguageCount; ++i) {
    p.content.rows[i] = {kContentTextId, nullptr, kLanguageNames + static_cast<std::uint32_t>(i)};
    // Languages that are not installed stay in the list, greyed and disabled, so a row number
    // always equals its language number.
    if (!s.installed[i]) {
      std::memcpy(p.option_colour[i], kGreyed, 4);
      p.option_disabled[i] = 1;
    }
  }
  p.content.gap_title = 5.0f;
  p.content.gap_rows = 10.0f;
  p.highlighted = s.selection;
  panel_request_open(p);
}

// Moves the selection to the next installed position in the given direction
// (wrapping over the five); stays put when none is installed.
void step_selection(int direction) {
  SystemScreens& s = g_system_screens;
  int position = s.selection;
  for (int n = 0; n < kSystemLanguageCount; ++n) {
    // Adding the count keeps the remainder from going negative: from 0 upwards, (0 - 1 + 5) % 5 is
    // 4. The last of the five tries lands on the starting position again.
    position = (position + direction + kSystemLanguageCount) % kSystemLanguageCount;
    if (list_position_installed(position)) {
      s.selection = position;
      break;
    }
  }
  panel0().highlighted = s.selection;
  panel0().changed = 1;
  SD_call(kSoundMenuCursor);
}

int language_list_input() {
  SystemScreens& s = g_system_screens;
  // Only the controller in slot 0 works the list.
  const std::uint32_t code = s.event_code[0];
  if (code == kSystemUp || code == kSystemUpRepeat) {
    step_selection(-1);
  } else if (code == kSystemDown || code == kSystemDownRepeat) {
    step_selection(1);
  } else if (code == kSystemDecide) {
    SD_call(kSoundMenuDecide);
    return 1;
  } else if (code == kSystemBack) {
    SD_call(kSoundMenuBack);
    // Backing out also returns 1. Putting the old language back into the selection is what makes
    // language_change_step see no change and skip the loading.
    s.selection = s.current_language;
    return 1;
  }
  return 0;
}

// ---- start-up language ----

void request_language_resources() {
  // These only ask for the loads; the callers wait for loads_idle before they use the results in
  // finish_language_load.
  load_text_bank_default(language_bank_file(0));
  load_system_texts();
  load_texture_pack_in(language_key_file(0), kTexturePackArea);
}

void unload_language_resources() {
  // The file names follow the current text language, so this has to run before
  // set_system_text_language. Bank 2 is not included; the language change unloads it itself.
  unload_text_bank(language_bank_file(0));
  unload_text_bank(language_bank_file(1));
  free_texture_pack(language_key_file(0));
}

// The new language's title texture made current, the loaded layouts given
// its textures, the label of a player without a name in its words.
void finish_language_load() {
  // Call this only when the new texture pack has arrived, since it makes one of its textures
  // current and hands the textures to the loaded layouts.
  select_texture(kMenuTexture);
  refresh_all_layout_textures();
  reload_language_labels();
}

// Returns 1 at once when the text language is already English. Otherwise it switches the text
// archive, then the sound archive, replaces the language's resources and waits for their loads
// before finishing.
int startup_language_step() {
  SystemScreens& s = g_system_screens;
  for (;;) {
    switch (s.startup_step) {
      case 0:
        s.selection = kEnglish;
        s.current_language = system_text_language();
        if (s.selection == s.current_language) return 1;
        s.startup_step = 1;
        continue;
      case 1:
        // The selection set in step 0 chooses the archive, and both switches share archive_step,
        // so the second may begin only after the first has returned 1.
        if (!switch_language_archive(kArchiveText)) return 0;
        s.startup_step = 2;
        continue;
      case 2:
        if (!switch_language_archive(kArchiveSound)) return 0;
        unload_language_resources();
        clear_module_slot(kLanguageModuleSlot);
        set_both_languages(kEnglish);
        // In start-up mode 1 the commentary byte in the sound options keeps its value, although
        // the system value has just been set.
        if (s.kind != kSystemScreenStartupMode1) store_commentary_language(kEnglish);
        request_language_resources();
        s.startup_step = 3;
        return 0;
      default:
        if (!loads_idle()) return 0;
        finish_language_load();
        release_system_panels();
        reset_stream_volume_scale(2);
        s.startup_step = 0;
        return 1;
    }
  }
}

// ---- commentary notice ----

int commentary_notice_step() {
  SystemScreens& s = g_system_screens;
  SystemPanel& p = panel0();
  switch (s.notice_step) {
    case 0:
      panel_clear(p);
      p.content.lines[0] = {kContentString, commentary_notice_text(system_text_language()), 0};
      panel_request_open(p);
      // Counts calls, about four seconds at one call per frame: 200 in rate mode 1, otherwise 240.
      // The count begins only once the window is idle after opening.
      s.countdown = get_rate_mode() == 1 ? 4 * 50 : 4 * 60;
      s.notice_step = 1;
      return 0;
    case 1:
      if (system_panel_idle(0)) s.notice_step = 2;
      return 0;
    case 2:
      if (--s.countdown > 0) return 0;
      // The count reaches 0 on the 200th or 240th call, and only then is the window asked to
      // close.
      panel_request_close(p);
      s.notice_step = 3;
      return 0;
    default:
      if (!system_panel_idle(0)) return 0;
      release_system_panels();
      s.notice_step = 0;
      return 1;
  }
}

// ---- language change ----

int language_change_step() {
  SystemScreens& s = g_system_screens;
  SystemPanel& p = panel0();
  // Steps with nothing to wait for use continue and go on in the same call; the others return 0
  // and are entered again on the next one. The numbers have gaps, and 15 has no case of its own:
  // it ends in the default branch.
  for (;;) {
    switch (s.change_step) {
      case 0:
        // The current language is the one this kind of list changes. It is both the starting
        // selection and the value that step 4 compares against.
        s.current_language = s.kind == kSystemScreenCommentaryLanguage ? commentary_language() : system_text_language();
        s.selection = s.current_language;
        open_language_list();
        show_system_guides(1);
        s.change_step = 1;
        return 0;
      case 1:
        // The panel counts as busy until a refresh has opened it and the opening has finished, so
        // it is not shown and takes no input before that.
        if (!system_panel_idle(0)) return 0;
        panel_request_show(p, 1);
        s.change_step = 2;
        return 0;
      case 2:
        if (!language_list_input()) return 0;
        panel_request_show(p, 0);
        panel_request_close(p);
        s.change_step = 3;
        return 0;
      case 3:
        if (!system_panel_idle(0)) return 0;
        s.change_step = 4;
        continue;
      case 4:
        release_system_panels();
        // Covers a back as well as deciding on the language already in use; both go to the end
        // without loading.
        if (s.selection == s.current_language) {
          s.change_step = 15;
          continue;
        }
        if (s.kind == kSystemScreenCommentaryLanguage) {
          // The commentary language is recorded before its archive loads. The text language has to
          // wait until step 11, because the old language's files are still to be unloaded by name.
          set_system_value(kSystemSpeechLanguage, static_cast<std::uint32_t>(s.selection));
          store_commentary_language(s.selection);
        }
        s.archive_kind = s.kind == kSystemScreenTextLanguage ? kArchiveText : kArchiveSound;
        s.change_step = 7;
        continue;
      case 7:
        if (!switch_language_archive(s.archive_kind)) return 0;
        // A commentary change is finished with the archive; a text change still has its banks,
        // textures and layouts to replace.
        s.change_step = s.kind == kSystemScreenCommentaryLanguage ? 15 : 10;
        continue;
      case 10:
        // Under the cover (the options' own when it is up already), the
        // resources of the old text language go before the new ones come:
        // the front end's shared ones with them, reloaded in the new
        // language, and the message windows, whose texts are the old
        // language's. Their memory area is emptied.
        if (screen_cover_state() == kCoverIdle) start_screen_fade(kCoverFade);
        release_system_screen_resources();
        free_message_windows();
        unload_language_resources();
        unload_text_bank(language_bank_file(2));
        // Closing and reopening the area empties it, so whatever lives there must already be
        // released by the lines above.
        close_memory_area(kLanguageArea);
        open_memory_area(kLanguageArea);
        s.delay = 2;
        s.change_step = 11;
        return 0;
      case 11:
        // With a delay of 2, the first call in this step counts to 1 and returns; the second
        // reaches 0 and asks for the new resources.
        if (--s.delay > 0) return 0;
        // From here on the file names mean the new language, so this stands after the unloading in
        // step 10 and before the requests below.
        set_system_text_language(s.selection);
        request_language_resources();
        load_text_bank_default(language_bank_file(2));
        s.change_step = 12;
        return 0;
      case 12:
        if (!loads_idle()) return 0;
        s.change_step = 13;
        return 0;
      case 13: {
        // Called again on each step until it reports that the shared resources are ready.
        if (!load_system_screen_resources()) return 0;
        // The message windows are made while the language area is current, so that the next text
        // change frees them with it. The game area must be current again before anything else
        // allocates.
        switch_current_area(kLanguageArea);
        init_message_windows();
        switch_current_area(kGameArea);
        finish_language_load();
        s.change_step = 15;
        return 0;
      }
      default:
        release_system_panels();
        show_system_guides(0);
        reset_stream_volume_scale(2);
        s.change_step = 0;
        return 1;
    }
  }
}

}  // namespace

void set_language_archive_ops(const LanguageArchiveOps& ops) { g_archive_ops = ops; }
LanguageArchiveOps language_archive_ops() { return g_archive_ops; }

void reset_system_screens() {
  // Handlers and windows are released while their ids and pointers are still known; the assignment
  // below clears them.
  end_system_pad_input();
  release_system_panels();
  g_system_screens = SystemScreens{};
  g_archive_ops = {start_archive_load, poll_partition_load};
}

int system_screen_kind() { return g_system_screens.kind; }
void set_system_screen_kind(int kind) { g_system_screens.kind = kind; }

std::uint32_t system_event_code(const std::uint32_t words[kSystemPadKinds]) {
  struct Rule {
    int kind;
    int button;
    std::uint32_t code;
  };
  static constexpr Rule kRules[] = {
      {kEventPressed, 5, kSystemDecide},     {kEventPressed, 6, kSystemBack},
      {kEventPressed, 13, kSystemSelect},    {kEventPressed, 11, kSystemButton11},
      {kEventPressed, 0, kSystemUp},         {kEventRepeat, 0, kSystemUpRepeat},
      {kEventPressed, 1, kSystemDown},       {kEventRepeat, 1, kSystemDownRepeat},
      {kEventPressed, 3, kSystemLeft},       {kEventRepeat, 3, kSystemLeftRepeat},
      {kEventPressed, 2, kSystemRight},      {kEventRepeat, 2, kSystemRightRepeat},
      {kEventRepeat, 14, kSystemStartRepeat}, {kEventPressed, 4, kSystemButton4},
  };
  // The first matching rule wins, so the table order is the priority: decide and up in the same
  // step give decide, and the up is dropped. Zero means that no rule matched.
  for (const Rule& r : kRules)
    if (words[r.kind] & (1u << r.button)) return r.code;
  return 0;
}

void begin_system_pad_input() {
  SystemScreens& s = g_system_screens;
  // A second call changes nothing, so handlers are not added twice and the ids needed to remove
  // them are not overwritten.
  if (s.pad_input_on) return;
  // The other pad handlers are suspended before these are added, so that the ones added here stay
  // active; end_system_pad_input resumes the others after removing these.
  suspend_pad_events();
  int n = 0;
  for (int slot = 0; slot < kSystemPadSlots; ++slot)
    for (int button = 0; button < kSystemPadButtons; ++button)
      for (int kind = 0; kind < kSystemPadKinds; ++kind)
        s.handler_ids[n++] = add_pad_event_handler(slot, button, kind, system_pad_handler);
  std::memset(s.event_bits, 0, sizeof s.event_bits);
  std::memset(s.event_code, 0, sizeof s.event_code);
  s.pad_input_on = 1;
}

void end_system_pad_input() {
  SystemScreens& s = g_system_screens;
  if (!s.pad_input_on) return;
  for (int& id : s.handler_ids) {
    // Negative ids stand for handlers that were not added, and every entry is set to -1 once dealt
    // with.
    if (id >= 0) remove_pad_event_handler(id);
    id = -1;
  }
  resume_pad_events();
  std::memset(s.event_bits, 0, sizeof s.event_bits);
  std::memset(s.event_code, 0, sizeof s.event_code);
  s.pad_input_on = 0;
}

void update_system_events() {
  SystemScreens& s = g_system_screens;
  for (int slot = 0; slot < kSystemPadSlots; ++slot) {
    s.event_code[slot] = system_event_code(s.event_bits[slot]);
    // Cleared after reading, so an event gives a code for one step only.
    for (std::uint32_t& w : s.event_bits[slot]) w = 0;
  }
}

void reload_language_labels() { set_unregistered_placeholder(unregistered_word(system_text_language())); }

const char* commentary_notice_text(int language) {
  return language >= 0 && language < kSystemLanguageCount ? kNoticeTexts[language] : "";
}

int switch_language_archive(int archive_kind) {
  SystemScreens& s = g_system_screens;
  // Start-up mode 1 leaves the sound alone throughout. The kind must not change between calls of
  // one switch, or the stream handles would be destroyed without being created again, or the
  // reverse.
  const bool keep_sound = s.kind == kSystemScreenStartupMode1;
  for (;;) {
    switch (s.archive_step) {
      case 0:
        if (!keep_sound) {
          SD_stop(kMenuMusic);
          stop_sound_in_slot(kCommentaryStream, 4);
        }
        s.archive_step = 1;
        continue;
      case 1:
        if (!keep_sound) {
          // Stopping may take more than one call, so the stream handles are destroyed only when
          // both slots report idle.
          if (!sound_slot_idle(kMenuMusicChannel) || !sound_slot_idle(kCrowdStream)) return 0;
          destroy_stream_handles();
        }
        {
          // The archive of the chosen language (the selection).
          const int started = g_archive_ops.start ? g_archive_ops.start(s.selection + 1, archive_kind) : 0;
          // When nothing was started there is nothing to poll, so the switch goes straight to its
          // end and still restores the music.
          s.archive_step = started ? 2 : 3;
        }
        continue;
      case 2:
        if (g_archive_ops.poll && !g_archive_ops.poll()) return 0;
        s.archive_step = 3;
        continue;
      default:
        if (!keep_sound) {
          create_stream_handles();
          SD_call(kMenuMusic);
        }
        s.archive_step = 0;
        return 1;
    }
  }
}

void refresh_system_panels() {
  for (SystemPanel& p : g_system_screens.panels) {
    // A window is made only when a panel is first asked to open. A close or show request without a
    // window does nothing yet.
    if (!p.window && !p.open_pending) continue;
    if (!p.window) {
      p.window = window_create_default();
      // If no window can be made, the open request stays and is tried again at the next refresh.
      if (!p.window) continue;
      window_set_layer(p.window, 8);
      window_set_depth(p.window, 9.0f);
      p.changed = 1;
    }
    const int phase = window_phase(p.window);
    // Contents go in before the open request is handled, so a window opens with its new text,
    // colours and cursor.
    if (p.changed) {
      window_set_contents(p.window, &p.content);
      for (int i = 0; i < kMenuRows; ++i) window_set_item_colour(p.window, 0, 2, i, p.option_colour[i]);
      window_set_cursor(p.window, p.highlighted);
      p.changed = 0;
    }
    // A request is carried out only in a phase that allows it: opening in 0, 3 or 4, closing in 1
    // or 2. In other phases it waits for a later refresh, except that closing in phase 4 is simply
    // dropped.
    if (p.open_pending && (phase == 0 || phase == 3 || phase == 4)) {
      window_open_fade(p.window);
      p.open_pending = 0;
    } else if (p.close_pending && (phase == 1 || phase == 2)) {
      window_hide(p.window);
      p.close_pending = 0;
    } else if (p.close_pending && phase == 4) {
      p.close_pending = 0;
    }
    if (p.show_pending) {
      window_set_visible(p.window, p.show_value);
      p.show_pending = 0;
    }
    window_update(p.window);
  }
}

int system_panel_idle(int panel) {
  if (panel < 0 || panel > 1) return 1;
  const SystemPanel& p = g_system_screens.panels[panel];
  // Requests not yet carried out count as busy; otherwise a step that has just asked for an
  // opening could take the panel as finished before any refresh. An outstanding show request does
  // not count.
  if (p.open_pending || p.close_pending || p.changed) return 0;
  if (!p.window) return 1;
  const int phase = window_phase(p.window);
  return phase == 0 || phase == 2 || phase == 4;
}

void release_system_panels() {
  for (SystemPanel& p : g_system_screens.panels) {
    if (p.window) window_release(p.window);
    // Clears the requests too, so an open asked for just before a release is lost.
    p = SystemPanel{};
  }
}

int system_screen_step() {
  SystemScreens& s = g_system_screens;
  // Events are turned into codes before any step runs, and the panels are refreshed after it, so a
  // request made in this call is acted on in the same call.
  update_system_events();
  int done = 0;
  switch (s.screen_step) {
    case 0:
      begin_system_pad_input();
      s.loaded_text_bank0 = 0;
      // The bank is loaded only when it is not there yet, and the flag remembers this so that the
      // end unloads it just in that case.
      if (!find_text_bank(language_bank_file(0))) {
        load_text_bank_default(language_bank_file(0));
        s.loaded_text_bank0 = 1;
      }
      s.screen_step = 1;
      break;
    case 1:
      if (loads_idle()) s.screen_step = 2;
      break;
    case 2:
      if (s.kind == kSystemScreenTextLanguage || s.kind == kSystemScreenCommentaryLanguage) {
        s.screen_step = 6;
      } else if (count_installed_languages() == 1) {
        set_both_languages(choose_language());
        s.screen_step = 8;
      } else {
        s.screen_step = 3;
      }
      break;
    case 3:
      if (startup_language_step()) s.screen_step = 7;
      break;
    case 6:
      if (language_change_step()) s.screen_step = 8;
      break;
    case 7:
      if (commentary_notice_step()) s.screen_step = 8;
      break;
    default:
      end_system_pad_input();
      if (s.loaded_text_bank0) unload_text_bank(language_bank_file(0));
      s.loaded_text_bank0 = 0;
      // The kind falls back to start-up after every run, so set_system_screen_kind has to be
      // called before each run of another kind.
      s.kind = kSystemScreenStartup;
      s.screen_step = 0;
      done = 1;
      break;
  }
  refresh_system_panels();
  return done;
}

int run_system_screen() {
  SystemScreens& s = g_system_screens;
  switch (s.runner_step) {
    case 0:
      s.runner_step = 1;
      return 0;
    case 1:
      set_module_resident(kSystemModule);
      s.runner_step = 2;
      return 0;
    case 2:
      if (loads_idle()) s.runner_step = 3;
      return 0;
    default:
      // The module slot is cleared only after the screen has finished, and the runner is then
      // ready to start again from 0.
      if (!system_screen_step()) return 0;
      clear_module_slot(kSystemModuleSlot);
      s.runner_step = 0;
      return 1;
  }
}
