#include "shell/system_values.h"

namespace {
struct SystemValueState {
  int rate_mode = 0;
  int rate_variant = 0;
  int speech_language = 0;
  int text_language = 0;
  std::uint32_t timer_word = 0;
  std::uint32_t logic_time = 0;
  std::uint32_t random_state[2] = {1, 1};
};
SystemValueState g_values;
}  // namespace

void set_rate_mode(int mode, int variant) {
  g_values.rate_mode = mode;
  g_values.rate_variant = variant;
}
int get_rate_mode() { return g_values.rate_mode; }
void set_speech_language(int language) { g_values.speech_language = language; }
void set_text_language(int language) { g_values.text_language = language; }

void init_console_timer() { g_values.timer_word = 130; }
void reset_console_timer() { g_values.timer_word = 0; }
void update_logic_time_measure() { g_values.logic_time = 0; }
std::uint32_t logic_time_measure() { return g_values.logic_time; }

void init_animation_time_scale() {}

int request_screen_fade(int, int) { return 1; }
void draw_screen_fade() {}
void init_screen_fade() {}
void reset_fade_clear_color() {}
void apply_fade_clear_color() {}

void random_seed_both(std::uint32_t seed) {
  if (seed == 0) seed = 1;
  g_values.random_state[0] = g_values.random_state[1] = seed;
}
