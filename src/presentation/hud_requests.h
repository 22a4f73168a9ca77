// Display request words: how match logic asks the in-match interface for
// something without touching it.
//
// HudRequest is a block of 52 words. A poster sets a word's pending bit
// (bit 0 unless the word says otherwise) with its value bits and value
// words; the interface's frame takes the words in one fixed order
// (take_hud_requests): it tests a pending bit, clears it and reads the
// values that came with it. A request posted several times before the
// interface runs is taken once, with the last values. Some bits are not
// cleared by taking and act as standing switches.
#pragma once

#include <cstdint>

inline constexpr int kHudRequestWords = 52;
// Lifetime: for the whole process, all zero at start; reset_hud_request (tests).
struct HudRequest {
  std::uint32_t word[kHudRequestWords] = {};
  bool operator==(const HudRequest&) const = default;
};
extern HudRequest g_hud_request;
void reset_hud_request();

// ---- Primitive forms ----
// Test-and-clear of one bit: 0 or 1.
int hud_request_take(int word, int bit);
// One bit, without clearing.
int hud_request_bit(int word, int bit);
// Sets bit 0 and stores the flag in bit 1, leaving the other bits.
void hud_request_post_flag(int word, int flag);
// Word 14: the player slot, 255 when outside 0..22.
int hud_request_player_slot();
// Word 4: the power fraction.
float hud_request_power_fraction();
// Words 37 and 39: their two signed 16-bit halves.
void hud_request_halves(int word, int* first, int* second);
// Whether an index is a figure slot 0..22.
bool hud_is_figure_slot(int index);

// ---- Posting forms ----
void hud_request_busy(std::uint32_t sign);                  // word 0
void hud_request_show(int shown);                           // word 1
void hud_request_show_refresh();                            // word 1, re-apply options
void hud_request_show_reset();                              // word 1, reset options
void hud_request_team_plates(int on);                       // word 2
void gauges_reset_request();                                // word 3 bit 0
void hud_request_power(int side, int power);                // words 3-5
void hud_request_gauge_flag(int team, int flag);            // word 6
void hud_request_element_a(int on);                         // word 7
void hud_request_element_b(int on);                         // word 8
void hud_request_flag_first();                              // word 9 bit 0
void hud_request_flag_second();                             // word 9 bit 1
void hud_request_clear_counter(int index);                  // words 10-11
void hud_request_fade_end();                                // word 12
int hud_request_fade_step();                                // word 12; returns bit 3 (finished)
void hud_request_banner(int shown);                         // word 13
void hud_request_banner_player(int slot);                   // words 13-14
void hud_request_panel_input(int slot);                     // word 15
void hud_request_panel_help(int flag);                      // word 16
void replay_panel_open_request();                           // word 17
void hud_request_panel_shown(int flag);                     // word 17
void replay_panel_close_request();                          // word 17
void hud_request_mark(int flag, int extra);                 // word 18
void hud_request_option_flags(int flag);                    // word 19
void hud_request_elements(int on);                          // word 20
void hud_request_element_flag();                            // word 20 bit 2
void hud_request_value(std::int32_t value);                 // words 21-22
void post_hud_request_21();                                 // word 21 bit 0
// Whether word 21 (the value display) waits to be taken.
bool hud_value_request_pending();
void hud_request_ratio(std::int32_t value);                 // words 23-24
void hud_request_prompt(int shown);                         // words 25-26
void hud_request_prompt_count(int n);                       // words 25-26
void hud_request_marker(int on);                            // word 27
void hud_request_marker_value(std::int32_t value);          // words 27-28
void hud_request_marker_reset();                            // word 27
// Words 29-33: the caption of a figure (its slot; variant 1 by the match
// flow, 0 by the situation handlers).
void hud_request_player_caption(int slot, int variant);
void caption_values_a();                                    // word 31
void caption_values_b();                                    // word 31
void hud_request_32();                                      // word 32: the caption goes
void hud_request_caption_restart();                         // word 32 bits 0-2
void hud_request_player_markers(int flag);                  // word 34
void hud_request_programme_open();                          // words 35-37
void hud_request_programme_close();                         // word 35
void hud_request_programme_caption(int flag, int player, int a, int b);  // words 35-37
void hud_request_big_caption_open(int plain);               // words 38-39
void hud_request_big_caption_close();                       // word 38
void hud_request_big_caption_restart();                     // word 38
void hud_request_big_caption_side(int value);               // words 38-39
// Whether word 38 (the score banner) waits to be taken.
bool hud_big_caption_pending();
// Words 41-48: up to two value pairs; a count of 0 switches the display off.
void hud_request_pairs(int count, const std::int32_t* a, const std::int32_t* b, const std::int32_t* c);
void hud_request_pairs_restart();
void hud_request_49(int flag);                              // word 49: the shoot-out tally
void hud_request_tally_mark(int result);                    // word 49 bits 0, 3, 4
void hud_request_tally_clear();                             // word 49 bits 0, 2
void hud_request_result(int shown);                         // word 50
int hud_request_result_busy();                              // word 50 test
void hud_request_pair_kind(int kind, int flag);             // word 51

// ---- Taking ----
// The interface operations a take leads to, in the order they can occur.
enum class HudAction : int {
  StartBusyIndicator, SetBusyIndicatorLayer, FinishBusyIndicator,
  ApplyOptions, ResetOptions, SetShown,
  TeamPlatesRefresh, TeamPlatesShow, TeamPlatesHide,
  PairDisplayOff, PairDisplayRestart, PairDisplaySet, PairDisplayOn,
  GaugesReset, GaugeSet, GaugesMark, GaugeSetFlag,
  OptionElementA, OptionElementB, FlagRequest, ElementC, ClearCounter,
  FadeFinish, FadeStep, MarkA, MarkB,
  PanelCreate, PanelShow, PanelDestroy, PanelHelp, PanelInput,
  BannerShow, BannerRemove, ApplyOptionFlags, ElementsSwitch, ElementFlag,
  BannerTwoSet, BannerOneReset, BannerTwoClear, BannerTwoHide, BannerOneSet, BannerTwoReset, BannerOneKeep,
  BannerOneHide,
  PromptStyle, MarkerEnable, MarkerSet, MarkerReset,
  CaptionShow, CaptionOptionA, CaptionOptionB, CaptionRestart, CaptionSetVisible,
  MarkersSet, BigCaptionClose, BigCaptionOpenPlain, BigCaptionOpen, BigCaptionRestart, BigCaptionFade,
  BigCaptionFadeTarget,
  BigCaptionClearSide, BigCaptionSetSide,
  ProgrammeOpen, ProgrammeClose, ProgrammeCaptionSet, ProgrammeCaptionPlayer, ProgrammeCaptionValues,
  SetPair,
  // Word 11 bit 1: one step of the current step timer; its answer goes to
  // word 11 bit 2.
  StepTimer,
};
struct HudActionArgs {
  std::int32_t a = 0, b = 0;
  float f = 0.0f;
  const std::uint32_t* values = nullptr;  // pair display: words 43-48
};
// The interface's side: runs one action and returns its result (used for
// the fade step, which reports completion, and for the pair, whose result
// the take returns).
using HudActionHandler = int (*)(HudAction action, const HudActionArgs& args);
// Takes every word in the interface's order; side_swap is the interface's
// current side-swap bit. Returns what the pair action returned (0 when
// word 51 was not pending).
int take_hud_requests(HudActionHandler handler, int side_swap);
