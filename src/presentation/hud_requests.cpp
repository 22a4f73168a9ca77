/*
 * Lets match code ask the in-match display for changes by setting bits and values in one shared
 * block of 32-bit words, which take_hud_requests later turns into handler calls. Posters overwrite
 * flags and values in place, so repeated posts merge and the last value wins. The take walks the
 * words in a fixed order that decides which request prevails when several arrive together. Some
 * bits are cleared once acted on, while others stay as the state that later takes read. The words
 * are plain memory without locking, so posting and taking must not overlap on different threads.
 */
#include "presentation/hud_requests.h"

#include <algorithm>
#include <cstring>

HudRequest g_hud_request;
// Drops pending requests, stored values and standing switches alike.
void reset_hud_request() { g_hud_request = HudRequest{}; }

namespace {

// No range check here: callers pass the constants below or have tested the index already.
std::uint32_t& w(int i) { return g_hud_request.word[i]; }
constexpr std::uint32_t bit(int b) { return 1u << b; }

void set_bits(int word, std::uint32_t bits) { w(word) |= bits; }
void clear_bits(int word, std::uint32_t bits) { w(word) &= ~bits; }
// Writes the bit both ways, so a later post with flag 0 undoes an earlier 1. Any nonzero flag
// counts as 1.
void put_flag(int word, int b, int flag) {
  if (flag) set_bits(word, bit(b));
  else clear_bits(word, bit(b));
}
// Packs two signed 16-bit values, the first in the low half. The casts through uint16_t stop a
// negative first value from spreading its sign into the upper half: halves(-1, 3) gives
// 0x0003FFFF. hud_request_halves reverses this.
std::uint32_t halves(int first, int second) {
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(first)) |
         (static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(second))) << 16);
}

// Word numbers.
enum : int {
  // These numbers index HudRequest::word and must stay below kHudRequestWords. kPairValues is the
  // first of six consecutive words, 43 to 48, which is why kTally follows at 49.
  kBusy = 0, kShow = 1, kPlates = 2, kGauges = 3, kPower = 4, kPowerSide = 5, kGaugeFlag = 6,
  kElementA = 7, kElementB = 8, kFlags = 9, kCounterIndex = 10, kCounter = 11, kFade = 12,
  kBanner = 13, kBannerSlot = 14, kPanelInput = 15, kPanelHelp = 16, kPanel = 17, kMark = 18,
  kOptionFlags = 19, kElements = 20, kBannerTwo = 21, kBannerTwoValue = 22, kBannerOne = 23,
  kBannerOneValue = 24, kPrompt = 25, kPromptValue = 26, kMarker = 27, kMarkerValue = 28,
  kCaptionSlot = 29, kCaption = 30, kCaptionOptions = 31, kCaptionShown = 32, kCaptionByte = 33,
  kMarkers = 34, kProgramme = 35, kProgrammePlayer = 36, kProgrammeValues = 37, kBigCaption = 38,
  kBigCaptionValues = 39, kPairs = 41, kPairCount = 42, kPairValues = 43, kTally = 49, kResult = 50,
  kPairKind = 51,
};

}  // namespace

int hud_request_take(int word, int b) {
  // A word or bit out of range reads as 0 and changes nothing; this also keeps the shift below 32.
  if (word < 0 || word >= kHudRequestWords || b < 0 || b > 31) return 0;
  const int v = (w(word) >> b) & 1u;
  w(word) &= ~bit(b);
  return v;
}

int hud_request_bit(int word, int b) {
  if (word < 0 || word >= kHudRequestWords || b < 0 || b > 31) return 0;
  return (w(word) >> b) & 1u;
}

void hud_request_post_flag(int word, int flag) {
  if (word < 0 || word >= kHudRequestWords) return;
  // The other bits survive, so a refresh or restart posted earlier in the same frame is still
  // pending.
  put_flag(word, 1, flag);
  set_bits(word, bit(0));
}

bool hud_is_figure_slot(int index) { return index >= 0 && index <= 22; }

int hud_request_player_slot() {
  const std::uint32_t v = w(kBannerSlot);
  // The unsigned compare also sends values stored from negative slots to 255: -1 is kept as 0xFF
  // by the poster's mask.
  return v <= 22 ? static_cast<int>(v) : 255;
}

float hud_request_power_fraction() {
  float f;
  // The word holds the float's bit pattern, so it is copied as bytes; a numeric cast would give a
  // wrong fraction.
  std::memcpy(&f, &g_hud_request.word[kPower], 4);
  return f;
}

void hud_request_halves(int word, int* first, int* second) {
  // An invalid word yields 0 for both halves, so the outputs are set in every case.
  const std::uint32_t v = (word >= 0 && word < kHudRequestWords) ? w(word) : 0;
  *first = static_cast<std::int16_t>(v & 0xffff);
  *second = static_cast<std::int16_t>(v >> 16);
}

// ---------------------------------------------------------------- posting

void hud_request_busy(std::uint32_t sign) { w(kBusy) = sign; }

void hud_request_show(int shown) {
  hud_request_post_flag(kShow, shown);
}
// Bit 1 is set too, so a refresh also shows the display, whereas the reset below leaves the shown
// flag as it was.
void hud_request_show_refresh() { set_bits(kShow, bit(0) | bit(1) | bit(2)); }
void hud_request_show_reset() { set_bits(kShow, bit(0) | bit(3)); }
void hud_request_team_plates(int on) { hud_request_post_flag(kPlates, on); }
void gauges_reset_request() { set_bits(kGauges, bit(0)); }

void hud_request_power(int side, int power) {
  // Bit 1 is the pending mark and bit 2 says that a value came with it; the take needs both to set
  // a gauge.
  set_bits(kGauges, bit(1) | bit(2));
  w(kPowerSide) = static_cast<std::uint32_t>(side & 0xff);
  // 128 is full scale: a power of 64 gives 0.5, and 200 is cut to 128 and gives 1.0.
  const float f = static_cast<float>(std::min(power, 128)) / 128.0f;
  std::memcpy(&g_hud_request.word[kPower], &f, 4);
}

void hud_request_gauge_flag(int team, int flag) {
  put_flag(kGaugeFlag, 1, team);
  put_flag(kGaugeFlag, 2, flag);
  set_bits(kGaugeFlag, bit(0));
}
void hud_request_element_a(int on) { hud_request_post_flag(kElementA, on); }
void hud_request_element_b(int on) { hud_request_post_flag(kElementB, on); }
void hud_request_flag_first() { set_bits(kFlags, bit(0)); }
void hud_request_flag_second() { set_bits(kFlags, bit(1)); }

void hud_request_clear_counter(int index) {
  // Word 10 is shared: the timer step in the take passes the same index.
  w(kCounterIndex) = static_cast<std::uint32_t>(index);
  set_bits(kCounter, bit(0));
}

void hud_request_fade_end() {
  // Removes a requested step and the old finished answer, so the next fade does not start out
  // reported as finished.
  clear_bits(kFade, bit(2) | bit(3));
  set_bits(kFade, bit(0) | bit(1));
}

int hud_request_fade_step() {
  set_bits(kFade, bit(0) | bit(2));
  // The answer comes from a step already taken, not from the one posted here, so a caller has to
  // ask again on later frames to see the fade finish.
  return hud_request_bit(kFade, 3);
}

void hud_request_banner(int shown) { hud_request_post_flag(kBanner, shown); }
void hud_request_banner_player(int slot) {
  w(kBannerSlot) = static_cast<std::uint32_t>(slot & 0xff);
  // Bit 2 asks for the banner to be shown again for a new slot even when bit 1 was already set.
  set_bits(kBanner, bit(0) | bit(1) | bit(2));
}
void hud_request_panel_input(int slot) {
  // Bits 1 to 3 hold the slot and bit 0 marks it pending: slot 5 in an empty word gives 0xB. The
  // old slot is masked out first, otherwise the two would be ORed together.
  w(kPanelInput) = (w(kPanelInput) & ~0xEu) | ((static_cast<std::uint32_t>(slot) & 7u) << 1) | bit(0);
}
void hud_request_panel_help(int flag) { hud_request_post_flag(kPanelHelp, flag); }
void replay_panel_open_request() {
  // Cancels a close still waiting and starts with the shown flag off; call hud_request_panel_shown
  // after this to have the panel created visible.
  clear_bits(kPanel, bit(2) | bit(3));
  set_bits(kPanel, bit(0) | bit(1));
}
void hud_request_panel_shown(int flag) {
  put_flag(kPanel, 2, flag);
  set_bits(kPanel, bit(0));
}
void replay_panel_close_request() { set_bits(kPanel, bit(0) | bit(3)); }
void hud_request_mark(int flag, int extra) {
  put_flag(kMark, 1, flag);
  put_flag(kMark, 2, extra);
  set_bits(kMark, bit(0));
}
void hud_request_option_flags(int flag) { hud_request_post_flag(kOptionFlags, flag); }
void hud_request_elements(int on) { hud_request_post_flag(kElements, on); }
void hud_request_element_flag() { set_bits(kElements, bit(2)); }
void hud_request_value(std::int32_t value) {
  w(kBannerTwoValue) = static_cast<std::uint32_t>(value);
  // Uses bit 2 as the pending mark, so hud_value_request_pending, which tests bit 0, does not
  // report this request.
  set_bits(kBannerTwo, bit(2));
}
void post_hud_request_21() { set_bits(kBannerTwo, bit(0)); }
bool hud_value_request_pending() { return (w(kBannerTwo) & bit(0)) != 0; }
void hud_request_ratio(std::int32_t value) {
  w(kBannerOneValue) = static_cast<std::uint32_t>(value);
  set_bits(kBannerOne, bit(2));
}

void hud_request_prompt(int shown) {
  hud_request_post_flag(kPrompt, shown);
  // The value alone selects the style in the take: 2 becomes style 0 and 3 becomes style 3.
  w(kPromptValue) = shown ? 2u : 3u;
}
void hud_request_prompt_count(int n) {
  if (n == 1 || n == 2) {
    set_bits(kPrompt, bit(1));
    w(kPromptValue) = static_cast<std::uint32_t>(n);
  } else {
    clear_bits(kPrompt, bit(1));
    w(kPromptValue) = 3u;
  }
  set_bits(kPrompt, bit(0));
}
void hud_request_marker(int on) { hud_request_post_flag(kMarker, on); }
void hud_request_marker_value(std::int32_t value) {
  w(kMarkerValue) = static_cast<std::uint32_t>(value);
  // Enables the marker as well, since the take passes the value on only while bit 1 is set.
  set_bits(kMarker, bit(0) | bit(1));
}
void hud_request_marker_reset() {
  clear_bits(kMarker, bit(1));
  set_bits(kMarker, bit(2));
}

// The caption word holds the figure's slot rather than an address of its
// record: a slot fits the 32-bit word on every build.
void hud_request_player_caption(int slot, int variant) {
  w(kCaptionSlot) = static_cast<std::uint32_t>(slot & 0xff);
  // In this word bit 1 is the pending mark and bit 0 carries the variant.
  set_bits(kCaption, bit(1));
  put_flag(kCaption, 0, variant);
  // Both options start off for a new caption, so caption_values_a and caption_values_b must be
  // called after this function to have an effect. They add to each other, and both may be on.
  clear_bits(kCaptionOptions, bit(0) | bit(1));
  set_bits(kCaptionOptions, bit(2));
  clear_bits(kCaptionShown, bit(2));
  set_bits(kCaptionShown, bit(0) | bit(1));
  w(kCaptionByte) = 255;
}
void caption_values_a() { set_bits(kCaptionOptions, bit(0) | bit(2)); }
void caption_values_b() { set_bits(kCaptionOptions, bit(1) | bit(2)); }
void hud_request_32() {
  clear_bits(kCaptionShown, bit(1));
  set_bits(kCaptionShown, bit(0));
}
void hud_request_caption_restart() { set_bits(kCaptionShown, bit(0) | bit(1) | bit(2)); }
void hud_request_player_markers(int flag) { hud_request_post_flag(kMarkers, flag); }

void hud_request_programme_open() {
  // Drops a caption posted before the open; one posted afterwards in the same frame is kept and
  // taken after the opening.
  clear_bits(kProgramme, bit(4));
  set_bits(kProgramme, bit(0) | bit(1));
  // All ones reads back as player -1, outside the range 1 to 22 that the take accepts.
  w(kProgrammePlayer) = 0xFFFFFFFFu;
  w(kProgrammeValues) = halves(-1, -1);
}
void hud_request_programme_close() {
  clear_bits(kProgramme, bit(0));
  set_bits(kProgramme, bit(1));
}
void hud_request_programme_caption(int flag, int player, int a, int b) {
  put_flag(kProgramme, 5, flag);
  w(kProgrammePlayer) = static_cast<std::uint32_t>(player);
  w(kProgrammeValues) = halves(a, b);
  set_bits(kProgramme, bit(4));
}

void hud_request_big_caption_open(int plain) {
  // A plain open sets bit 2 as well as bit 6; the take tests bit 6 first, so the plain form is
  // chosen.
  set_bits(kBigCaption, bit(0) | bit(2) | bit(3) | (plain ? bit(6) : 0u));
  // Clearing bit 4 is what ends an earlier close, because the take only reads that bit and leaves
  // it set.
  clear_bits(kBigCaption, bit(4) | bit(7) | (plain ? 0u : bit(6)));
  // Zeroes the fade target in the low half and keeps the side in the high half.
  w(kBigCaptionValues) &= 0xFFFF0000u;
}
void hud_request_big_caption_close() {
  set_bits(kBigCaption, bit(0) | bit(4));
  clear_bits(kBigCaption, bit(2) | bit(3));
}
bool hud_big_caption_pending() { return (w(kBigCaption) & bit(0)) != 0; }
void hud_request_big_caption_restart() { set_bits(kBigCaption, bit(0) | bit(3) | bit(7)); }
void hud_request_big_caption_side(int value) {
  // Replaces only the high half: value 3 over a low half of 7 gives 0x00030007. A negative value
  // makes the take clear the side.
  w(kBigCaptionValues) = (w(kBigCaptionValues) & 0xFFFFu) | (halves(0, value) & 0xFFFF0000u);
  set_bits(kBigCaption, bit(5));
}

void hud_request_pairs(int count, const std::int32_t* a, const std::int32_t* b, const std::int32_t* c) {
  // Limits the reads below to two entries per array; a negative count becomes 0, which switches
  // the display off.
  count = std::clamp(count, 0, 2);
  const std::int32_t* arrays[3] = {a, b, c};
  // The layout is a0, a1, b0, b1, c0, c1. A null array or an index at or past count is stored as
  // 0, so with count 1 the second entry of each pair is 0 and is not read from the caller.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 2; ++i)
      w(kPairValues + 2 * k + i) = arrays[k] && i < count ? static_cast<std::uint32_t>(arrays[k][i]) : 0u;
  w(kPairCount) = static_cast<std::uint32_t>(count);
  set_bits(kPairs, bit(0));
}
void hud_request_pairs_restart() { set_bits(kPairs, bit(0) | bit(2)); }

void hud_request_49(int flag) { hud_request_post_flag(kTally, flag); }
void hud_request_tally_mark(int result) {
  // Bit 4 carries the result and bit 3 marks that there is one; the flag in bit 1 is left alone.
  put_flag(kTally, 4, result);
  set_bits(kTally, bit(0) | bit(3));
}
void hud_request_tally_clear() { set_bits(kTally, bit(0) | bit(2)); }
// Hiding adds bit 3 but does not clear bit 1, so hud_request_result_busy goes on answering 1 until
// bits 1 and 2 are cleared.
void hud_request_result(int shown) { set_bits(kResult, shown ? (bit(0) | bit(1)) : (bit(0) | bit(3))); }
int hud_request_result_busy() { return (hud_request_bit(kResult, 1) || hud_request_bit(kResult, 2)) ? 1 : 0; }
void hud_request_pair_kind(int kind, int flag) {
  // Only kind 1 is told apart; all other kinds are stored as 0.
  put_flag(kPairKind, 1, kind == 1);
  put_flag(kPairKind, 2, flag);
  set_bits(kPairKind, bit(0));
}

// ----------------------------------------------------------------- taking

int take_hud_requests(HudActionHandler handler, int side_swap) {
  // Shorthand for actions that need at most two integers. Actions with a fraction or a value
  // pointer build their own HudActionArgs.
  const auto act = [&](HudAction a, std::int32_t x = 0, std::int32_t y = 0) {
    HudActionArgs args;
    args.a = x;
    args.b = y;
    return handler(a, args);
  };
  const auto take = hud_request_take;
  const auto has = hud_request_bit;
  // Word 0: the busy sign.
  if (w(kBusy) & 0xff) {
    act(HudAction::StartBusyIndicator);
    act(HudAction::SetBusyIndicatorLayer, 1);
  } else {
    act(HudAction::FinishBusyIndicator);
  }
  if (take(kShow, 0)) {
    // Bits 2 and 3 are looked at only when bit 0 was pending, and options are applied or reset
    // before the visibility is set.
    if (take(kShow, 2)) act(HudAction::ApplyOptions);
    if (take(kShow, 3)) act(HudAction::ResetOptions);
    act(HudAction::SetShown, has(kShow, 1));
  }
  if (take(kPlates, 0)) {
    if (has(kPlates, 1)) {
      act(HudAction::TeamPlatesRefresh);
      act(HudAction::TeamPlatesShow);
    } else {
      act(HudAction::TeamPlatesHide);
    }
  }
  if (take(kPairs, 0)) {
    // Compared as unsigned, so even a word with the top bit set is limited to 2 and cannot turn
    // into a negative count.
    const int count = static_cast<int>(std::min<std::uint32_t>(w(kPairCount), 2));
    // A count of 0 comes before a restart, and a restart before new values.
    if (count == 0) {
      act(HudAction::PairDisplayOff);
    } else if (take(kPairs, 2)) {
      act(HudAction::PairDisplayRestart);
    } else {
      HudActionArgs args;
      args.a = count;
      // Points into the live request block, not at a copy, so a handler that keeps the pointer
      // will see later posts change the values.
      args.values = &g_hud_request.word[kPairValues];
      handler(HudAction::PairDisplaySet, args);
      act(HudAction::PairDisplayOn);
    }
  }
  if (take(kGauges, 0)) {
    // Zeroing the whole word also drops a power request waiting beside the reset, whichever was
    // posted first.
    w(kGauges) = w(kPower) = w(kPowerSide) = 0;
    act(HudAction::GaugesReset);
  }
  if (take(kGauges, 1)) {
    if (has(kGauges, 2)) {
      HudActionArgs args;
      // Bit 0 of the side is flipped when the sides are swapped: side 1 with side_swap 1 addresses
      // gauge 0.
      args.a = static_cast<std::int32_t>((w(kPowerSide) & 1u) ^ static_cast<std::uint32_t>(side_swap & 1));
      args.f = hud_request_power_fraction();
      handler(HudAction::GaugeSet, args);
    } else {
      act(HudAction::GaugesMark, 0);
    }
  }
  if (take(kGaugeFlag, 0)) act(HudAction::GaugeSetFlag, has(kGaugeFlag, 1) ^ (side_swap & 1), has(kGaugeFlag, 2));
  if (take(kElementA, 0)) act(HudAction::OptionElementA, has(kElementA, 1));
  if (take(kElementB, 0)) act(HudAction::OptionElementB, has(kElementB, 1));
  if (take(kFlags, 0)) act(HudAction::FlagRequest);
  if (take(kFlags, 1)) act(HudAction::ElementC);
  if (take(kCounter, 0)) act(HudAction::ClearCounter, static_cast<std::int32_t>(w(kCounterIndex)));
  // Bit 2 keeps the handler's answer until the next step, for callers that read it with
  // hud_request_bit.
  if (take(kCounter, 1)) put_flag(kCounter, 2, act(HudAction::StepTimer, static_cast<std::int32_t>(w(kCounterIndex))));
  if (take(kFade, 0)) {
    if (take(kFade, 1)) {
      // A finish overrides a step posted in the same frame; without this the step would run right
      // after it.
      clear_bits(kFade, bit(2));
      act(HudAction::FadeFinish);
    }
    // Stores the completion that hud_request_fade_step returns. Bit 2 stays set, but a further
    // step still needs bit 0 posted again.
    if (has(kFade, 2)) put_flag(kFade, 3, act(HudAction::FadeStep));
  }
  if (take(kMark, 0)) {
    act(HudAction::MarkA, has(kMark, 1));
    if (has(kMark, 1) && has(kMark, 2)) act(HudAction::MarkB);
  }
  if (take(kPanel, 0)) {
    // Creation is tested first: with bits 1 and 3 both set the panel is created now, and bit 3
    // waits for the next take that finds bit 0.
    if (take(kPanel, 1)) {
      act(HudAction::PanelCreate);
      act(HudAction::PanelShow, has(kPanel, 2));
    } else if (take(kPanel, 3)) {
      act(HudAction::PanelShow, 0);
      act(HudAction::PanelDestroy);
    } else {
      act(HudAction::PanelShow, has(kPanel, 2));
    }
  }
  if (take(kPanelHelp, 0)) act(HudAction::PanelHelp, has(kPanelHelp, 1));
  if (take(kPanelInput, 0)) act(HudAction::PanelInput, static_cast<std::int32_t>((w(kPanelInput) >> 1) & 7u));
  // The second pass picks up a banner request that the handler itself posts during the first;
  // without one it does nothing.
  for (int pass = 0; pass < 2; ++pass) {
    if (take(kBanner, 0)) {
      if (has(kBanner, 1)) {
        act(HudAction::BannerShow, hud_request_player_slot());
        // Uses up the player mark, otherwise the test below would show the same banner twice.
        take(kBanner, 2);
      } else {
        act(HudAction::BannerRemove);
      }
    }
    if (has(kBanner, 1) && take(kBanner, 2)) act(HudAction::BannerShow, hud_request_player_slot());
  }
  if (take(kOptionFlags, 0)) act(HudAction::ApplyOptionFlags, has(kOptionFlags, 1));
  if (take(kElements, 0)) act(HudAction::ElementsSwitch, has(kElements, 1));
  if (take(kElements, 2)) act(HudAction::ElementFlag);
  // Each value display resets the other. Banner one is handled later, so it prevails when both
  // values were posted.
  if (take(kBannerTwo, 2)) {
    act(HudAction::BannerTwoSet, static_cast<std::int32_t>(w(kBannerTwoValue)));
    act(HudAction::BannerOneReset);
  }
  if (take(kBannerTwo, 0)) act(HudAction::BannerTwoClear);
  if (take(kBannerTwo, 1)) act(HudAction::BannerTwoHide);
  if (take(kBannerOne, 2)) {
    act(HudAction::BannerOneSet, static_cast<std::int32_t>(w(kBannerOneValue)));
    act(HudAction::BannerTwoReset);
  }
  if (take(kBannerOne, 0)) act(HudAction::BannerOneKeep);
  if (take(kBannerOne, 1)) act(HudAction::BannerOneHide);
  if (take(kPrompt, 0)) {
    static constexpr int kStyles[3] = {3, 1, 0};
    const std::uint32_t v = w(kPromptValue);
    // Value 0 gives style 3, 1 gives 1 and 2 gives 0; anything higher also gives 3, which keeps
    // the index inside the table.
    act(HudAction::PromptStyle, v < 3 ? kStyles[v] : 3);
  }
  if (take(kMarker, 0)) {
    act(HudAction::MarkerEnable, has(kMarker, 1));
    if (has(kMarker, 1)) act(HudAction::MarkerSet, static_cast<std::int32_t>(w(kMarkerValue)));
  }
  if (take(kMarker, 2)) act(HudAction::MarkerReset);
  if (take(kCaption, 1)) act(HudAction::CaptionShow, static_cast<std::int32_t>(w(kCaptionSlot)), has(kCaption, 0));
  if (take(kCaptionOptions, 2)) {
    act(HudAction::CaptionOptionA, has(kCaptionOptions, 0));
    act(HudAction::CaptionOptionB, has(kCaptionOptions, 1));
  }
  if (take(kCaptionShown, 0)) {
    // A restart takes the place of the visibility call for this take.
    if (take(kCaptionShown, 2)) act(HudAction::CaptionRestart);
    else act(HudAction::CaptionSetVisible, has(kCaptionShown, 1));
  }
  if (take(kMarkers, 0)) act(HudAction::MarkersSet, has(kMarkers, 1));
  if (take(kBigCaption, 0)) {
    // Bits 2, 6 and 7 are taken whichever applies.
    const int open = take(kBigCaption, 2), plain = take(kBigCaption, 6), restart = take(kBigCaption, 7);
    // Close has priority, and bit 4 stands until an open clears it, so a restart posted after a
    // close still leads to the close action. The bits taken above are spent even when another
    // action wins, so they cannot fire on a later take.
    if (has(kBigCaption, 4)) act(HudAction::BigCaptionClose);
    else if (plain) act(HudAction::BigCaptionOpenPlain);
    else if (open) act(HudAction::BigCaptionOpen);
    else if (restart) act(HudAction::BigCaptionRestart);
    else act(HudAction::BigCaptionFade, has(kBigCaption, 3));
  }
  if (take(kBigCaption, 1)) {
    int first, second;
    hud_request_halves(kBigCaptionValues, &first, &second);
    act(HudAction::BigCaptionFadeTarget, first);
  }
  if (take(kBigCaption, 5)) {
    int first, second;
    hud_request_halves(kBigCaptionValues, &first, &second);
    if (second < 0) act(HudAction::BigCaptionClearSide);
    else act(HudAction::BigCaptionSetSide, second);
  }
  // Opening comes before the caption below, so both can be posted in one frame.
  if (take(kProgramme, 1)) act(has(kProgramme, 0) ? HudAction::ProgrammeOpen : HudAction::ProgrammeClose);
  if (take(kProgramme, 4)) {
    act(HudAction::ProgrammeCaptionSet, has(kProgramme, 5));
    const auto player = static_cast<std::int32_t>(w(kProgrammePlayer));
    // Players count from 1 here, unlike the figure slots, which start at 0. A negative first value
    // means the caption has no values to pass.
    if (has(kProgramme, 5) && player >= 1 && player <= 22) {
      act(HudAction::ProgrammeCaptionPlayer, player);
      int a, b;
      hud_request_halves(kProgrammeValues, &a, &b);
      if (a >= 0) act(HudAction::ProgrammeCaptionValues, a, b);
    }
  }
  // Has to stay last, because it returns the handler's result and ends the take.
  if (take(kPairKind, 0)) return act(HudAction::SetPair, has(kPairKind, 1), has(kPairKind, 2));
  return 0;
}
