#include "ui2d/ui2d.h"

#include <cstring>
#include <string>

#include "frontend/controller_config.h"
#include "modes/game_data.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "core/system_values.h"
#include "shell/task_list.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/easy_help.h"
#include "ui2d/image_catalog.h"
#include "ui2d/layouts.h"
#include "ui2d/loading_screen.h"
#include "ui2d/message_windows.h"
#include "ui2d/names_2d.h"
#include "ui2d/text_labels.h"
#include "ui2d/text_reader.h"
#include "ui2d/ui2d_tables.h"
#include "ui2d/ui_services.h"

namespace {
// Lifetime: created once at start-up, kept for the whole run.
struct GameObjectLists {
  ObjectListHolder* logic = nullptr;    // list 0
  ObjectListHolder* display = nullptr;  // list 1
};
GameObjectLists g_object_lists;

// Button glyph escapes. Reset: init_node_systems (start-up).
struct GlyphEscapeState {
  std::uint32_t lengths[kButtonGlyphEntries] = {};
  std::uint32_t stick_lengths[kTextLanguages][3] = {};
  int controller = 0;
  // Slot 4's letter l names two glyphs one after the other.
  std::string pair_text;
};
GlyphEscapeState g_escapes;

constexpr int kNameCount = 256;
constexpr int kUseFlagCount = 96;
constexpr int kCatalogRowSizes[3] = {109, 173, 12};

void substitute_entry(int entry) {
  const char* text = glyph_entry(entry);
  set_substitution_text(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

void table_escape(int slot, const char* letter) {
  const std::int8_t* map = escape_letter_map(slot);
  if (!map || !letter) return;
  const int i = *letter - 'a';
  if (i < 0 || i >= kEscapeLetters || map[i] < 0) return;
  substitute_entry(map[i]);
}

// Button index of a pad action in a configuration record: the first button
// whose map byte names the action (the default map when the record is
// missing or not set up).
int button_of_action(const std::uint8_t* record, int action) {
  std::uint8_t defaults[kPadConfigRecordSize];
  if (!record || record[0] != 1) {
    default_pad_config(defaults);
    record = defaults;
  }
  for (int i = 0; i < kPadConfigAssignments; ++i)
    if (record[kPadConfigAssignmentOffset + i] == action) return i;
  return 0;
}

// Slot 2 reads the escape controller's binding, slot 4 pad configuration 0
// of the system data record.
const std::uint8_t* binding_record() {
  const PadConfig* c = controller_options(g_escapes.controller);
  return c ? c->bytes : nullptr;
}

void action_escape(const std::uint8_t* record, int action) {
  substitute_entry(button_glyph_entry(button_of_action(record, action)));
}

}  // namespace


const char* glyph_entry(int i) { return button_glyph_text(i, text_language()); }

void glyph_escape_0(const char* l) { table_escape(0, l); }
void glyph_escape_1(const char* l) { table_escape(1, l); }
void glyph_escape_3(const char* l) { table_escape(3, l); }
void glyph_escape_5(const char* l) { table_escape(5, l); }
void glyph_escape_6(const char* l) { table_escape(6, l); }

void glyph_escape_2(const char* letter) {
  if (!letter) return;
  const char c = *letter;
  if (c >= 'a' && c <= 'l') return action_escape(binding_record(), kBindingEscapeActions[c - 'a']);
  if (c == 'n' || c == 'q') return substitute_entry(18);
  if (c == 'p') return substitute_entry(11);
  if (c == 'm' || c == 'o') return substitute_entry(17);
}

void glyph_escape_4(const char* letter) {
  if (!letter) return;
  const char c = *letter;
  if (c == 'k') return substitute_entry(1);
  if (c == 'l') {
    const char* a = glyph_entry(button_glyph_entry(button_of_action(pad_config(0), 9)));
    const char* b = glyph_entry(button_glyph_entry(button_of_action(pad_config(0), 11)));
    g_escapes.pair_text = std::string(a ? a : "") + (b ? b : "");
    set_substitution_text(g_escapes.pair_text.c_str(), static_cast<int>(g_escapes.pair_text.size()));
    return;
  }
  const int i = c - 'a';
  if (i >= 0 && i < kEscapeLetters && kPadEscapeActions[i] >= 0) action_escape(pad_config(0), kPadEscapeActions[i]);
}

void init_node_systems() {
  // 1-2. The 2D frame, the name registry and the texture registry.
  reset_2d_system();
  register_name_table(kTextureNameTable);
  allocate_name_pairs(kNameCount);
  // 3. The text reader and the language-dependent state.
  set_text_language(static_cast<int>(get_system_value(kSystemTextLanguage)));
  clear_font_aliases();
  clear_char_attr_tables();
  // 4-5. Fonts and kerning.
  init_fonts(kFontCount, kFontDefs);
  for (int f : kKernedFonts) set_kerning_table(f, kerning_table_for_font(f));
  // 6-8. Text textures, catalogues, current texture.
  init_text_texture_ids();
  init_image_catalogs(3, kCatalogDefs);
  set_catalog_rows(kCatalogRowSizes);
  allocate_use_flags(kUseFlagCount);
  init_node_textures();
  reset_layout_lists();
  // 9-10. Button glyph texts and the escape handlers.
  g_escapes = GlyphEscapeState{};
  for (int i = 0; i < kButtonGlyphEntries; ++i) {
    const char* t = button_glyph_text(i, 0);
    g_escapes.lengths[i] = t ? static_cast<std::uint32_t>(std::strlen(t)) : 0;
  }
  for (int lang = 0; lang < kTextLanguages; ++lang)
    for (int k = 0; k < 3; ++k)
      g_escapes.stick_lengths[lang][k] = static_cast<std::uint32_t>(std::strlen(button_glyph_text(17 + k, lang)));
  static const SubstitutionCallback kEscapes[kSubstitutionSlots] = {glyph_escape_0, glyph_escape_1, glyph_escape_2,
                                                                    glyph_escape_3, glyph_escape_4, glyph_escape_5,
                                                                    glyph_escape_6};
  for (int slot = 0; slot < kSubstitutionSlots; ++slot) set_substitution_callback(slot, kEscapes[slot]);
}

// The 2D game services at game initialisation: the styled label spacing,
// both object lists, the display list's task, the pad events and the
// layout colour table.
void init_2d_game_services() {
  const float spacing[2] = {1.0f, 0.0f};
  set_styled_label_spacing(spacing);
  if (!g_object_lists.logic) g_object_lists.logic = create_object_list();
  if (!g_object_lists.display) g_object_lists.display = create_object_list();
  add_task(run_display_objects, 5);
  init_pad_event_handlers();
  mnPadEvInit();
  set_layout_colour_table(kUiColourCount, ui_colour_table());
}
void reset_object_lists() {
  g_object_lists.logic = create_object_list();
  g_object_lists.display = create_object_list();
}

void run_logic_objects() {
  count_object_frame();
  run_object_list(g_object_lists.logic);
}

void run_display_objects() { run_object_list(g_object_lists.display); }

void add_logic_object(GameObject* object) { add_object_to_list(g_object_lists.logic, object); }
void add_display_object(GameObject* object) { add_object_to_list(g_object_lists.display, object); }

int add_widget_pad_handler(int controller, int event_button, int kind, WidgetPadDispatcher fn,
                           std::uintptr_t user_value) {
  return add_pad_event_dispatcher(controller, event_button, kind, fn, user_value);
}
void remove_widget_pad_handler(int id) { remove_pad_event_handler(id); }
int widget_pad_event_button(int event_index) { return event_index % kEventsPerController % kEventButtonsPerKind; }
int widget_pad_event_kind(int event_index) { return event_index % kEventsPerController / kEventButtonsPerKind; }
std::uint32_t widget_frame_count() { return object_frame_count(); }

void remove_object(GameObject* object) {
  unlink_object(object);
  object_free(object);
}

// The other subsystems' name for taking the loading screen down (frames 0:
// the default speed): 1 once it has finished or none is open.
// The start-up load of the loading indicator's layout.
void register_text_layer_resource() { load_layout_file_default(kLoadingLayoutFile); }
// The 2D services when the start-up reaches the menus: the loading screen
// (waiting for a start), the help line, the pulse, the marker layout, the
// filter window (made, then left off) and the help bar's cursor.
void open_2d_services() {
  create_loading_screen();
  create_easy_help();
  pulse_start();
  load_marker_layout();
  enable_filter_window();
  disable_filter_window();
  prepare_message_cursor();
}

void close_2d_services() {
  pulse_stop();
  free_easy_help();
  free_loading_screen();
  free_marker_layout();
  free_filter_window();
}

// True while the loading screen's object runs past its idle and waiting
// states.
int loading_screen_running() {
  const LoadingScreen* screen = loading_screen();
  return screen && screen->state > 1 ? 1 : 0;
}

void reset_object_list_records() {
  g_object_lists = GameObjectLists{};
  g_escapes = GlyphEscapeState{};
}
