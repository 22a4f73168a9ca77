// System values, the rate-mode timer factor, the selection and flag tables
// and the small record initialisers.
#include "core/system_values.h"

#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"

namespace {

// Timer ticks per frame, indexed by variant + 2 x mode.
constexpr float kRateDivisors[4] = {9609.6104f, 9628.8896f, 11520.0f, 11575.5596f};

// System values, timer factor and tables. Reset: never (program start
// values; reset_system_values for tests).
struct SystemValues {
  std::uint32_t values[kSystemValueCount] = {};
  // Matches the zeroed mode and variant above, which select divisor 0.
  float timer_factor = 1.0f / kRateDivisors[0];
  // Zero stands for no table, here and in flags_table.
  ArenaAddr selection_base = 0;
  std::uint32_t selection_count = 0;
  ArenaAddr selected = 0;
  ArenaAddr flags_table = 0;
};
SystemValues g_system_values;

// Reads one byte of the 4-byte entry i: for i = 3 and byte = 1 that is table + 13. A negative
// index, an unset table or an address that does not resolve gives 0. The table's length is not
// kept, so the caller must know that i lies within it.
std::uint8_t flags_byte(int i, int byte) {
  if (i < 0 || !g_system_values.flags_table) return 0;
  const auto* p = arena_ptr_as<std::uint8_t>(g_system_values.flags_table + 4u * static_cast<std::uint32_t>(i), 4);
  return p ? p[byte] : 0;
}

}  // namespace

// --- system values ---

void set_system_value(int i, std::uint32_t value) {
  // An index outside the four values is ignored, and reading one gives 0.
  if (i >= 0 && i < kSystemValueCount) g_system_values.values[i] = value;
}

std::uint32_t get_system_value(int i) {
  return (i >= 0 && i < kSystemValueCount) ? g_system_values.values[i] : 0;
}

void set_rate_mode(int mode, int variant) {
  set_system_value(kSystemRateMode, static_cast<std::uint32_t>(mode));
  set_system_value(kSystemRateVariant, static_cast<std::uint32_t>(variant));
  // Mode 1 with variant 0 gives index 2, for example. A combination outside 0 to 3 is still stored
  // in the system values, but the timer factor keeps its previous value.
  int index = variant + 2 * mode;
  if (index >= 0 && index < 4) g_system_values.timer_factor = 1.0f / kRateDivisors[index];
}

int get_rate_mode() { return static_cast<int>(get_system_value(kSystemRateMode)); }

// Every mode other than 1 counts as 60.
int frames_per_second() { return get_rate_mode() == 1 ? 50 : 60; }
int get_rate_variant() { return static_cast<int>(get_system_value(kSystemRateVariant)); }
float rate_timer_factor() { return g_system_values.timer_factor; }
int next_index(int i) { return i + 1; }

// --- selection and flag tables ---

void set_selection_table(ArenaAddr base, std::uint32_t count) {
  g_system_values.selection_base = base;
  g_system_values.selection_count = count;
  // The old selection pointed into the previous table, so it is dropped until select_entry is
  // called again.
  g_system_values.selected = 0;
}

void select_entry(std::uint32_t i) {
  if (!g_system_values.selection_base) {
    g_system_values.selected = 0;
    return;
  }
  // An index past the end falls back to entry 0: with a count of 5, index 7 selects the base
  // itself and index 3 selects base + 24.
  std::uint32_t index = i < g_system_values.selection_count ? i : 0;
  g_system_values.selected = g_system_values.selection_base + 8 * index;
}

ArenaAddr selected_entry() { return g_system_values.selected; }
void set_system_value_flags_table(ArenaAddr table) { g_system_values.flags_table = table; }
std::uint8_t system_value_flags(int i) { return flags_byte(i, 1); }
std::uint8_t system_value_byte2(int i) { return flags_byte(i, 2); }
std::uint8_t system_value_byte3(int i) { return flags_byte(i, 3); }

// --- small records ---

int pad_mode_query(int, int, int query, int) { return query == 1 ? 7 : 0; }

void init_three_links(std::uint32_t record[4], std::uint32_t value) {
  // Word 2 is deliberately absent from these writes and keeps its old content.
  record[0] = value;
  record[1] = value;
  record[3] = value;
}

void copy_vector4(std::uint32_t dst[4], const std::uint32_t src[4]) {
  for (int i = 0; i < 4; ++i) dst[i] = src[i];
}

void reset_system_values() {
  // Assigning a fresh record also restores the starting timer factor and clears both table
  // addresses, so tables have to be set again afterwards.
  g_system_values = SystemValues{};
  reset_time_values();
  reset_screen_fade();
  reset_random_streams();
}
