#include "presentation/match_display.h"

#include "match/core/neighbour_calls.h"
#include "presentation/presentation.h"

void request_match_display(int, int) { note_neighbour_call("request_match_display"); }
void record_replay_frame() { note_neighbour_call("record_replay_frame"); }
void replay_situation_update() { note_neighbour_call("replay_situation_update"); }
void set_camera_kind(int kind) {
  note_neighbour_call("set_camera_kind");
  if (g_camera_kind_callback) g_camera_kind_callback(kind);
}
int highlight_step(int) {
  note_neighbour_call("highlight_step");
  return 1;
}
bool highlight_counter_running() { return false; }
void reset_presentation_period() { note_neighbour_call("reset_presentation_period"); }
void fx_goal_defaults() { note_neighbour_call("fx_goal_defaults"); }

HudRequest g_hud_request;
void reset_hud_request() { g_hud_request = HudRequest{}; }

namespace {
constexpr int kShowWord = 1;
constexpr int kFadeWord = 12;
constexpr int kPromptWord = 25;
constexpr std::uint32_t kPending = 1u;
constexpr std::uint32_t kValue = 2u;
// The prompt style values of the word after the prompt word: 2 shows the
// prompt, 3 hides it.
constexpr std::uint32_t kPromptShown = 2;
constexpr std::uint32_t kPromptHidden = 3;
}  // namespace

void hud_request_fade_end() {
  note_neighbour_call("hud_request_fade_end");
  std::uint32_t& w = g_hud_request.word[kFadeWord];
  w = (w & ~0xCu) | kPending | kValue;
}

void hud_request_show(int shown) {
  note_neighbour_call("hud_request_show");
  std::uint32_t& w = g_hud_request.word[kShowWord];
  w = (shown ? w | kValue : w & ~kValue) | kPending;
}

void hud_request_prompt(int shown) {
  note_neighbour_call("hud_request_prompt");
  std::uint32_t& w = g_hud_request.word[kPromptWord];
  w = (shown ? w | kValue : w & ~kValue) | kPending;
  g_hud_request.word[kPromptWord + 1] = shown ? kPromptShown : kPromptHidden;
}
void request_commentary(int) { note_neighbour_call("request_commentary"); }
void close_open_highlight_scenes() { note_neighbour_call("close_open_highlight_scenes"); }
bool stadium_env_flag() { return false; }
int stadium_pitch_value() { return 100; }
void raise_splash_effect(const float*, const float*, float) { note_neighbour_call("raise_splash_effect"); }
void raise_dust_effect(const float*, const float*) { note_neighbour_call("raise_dust_effect"); }
