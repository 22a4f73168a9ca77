// The substitution stoppage (situation 17): the summary that decides whether
// the substitutions just asked for are worth a scene, the application of the
// requests, the choice of the (at most two) substitutions shown, and how play
// resumes afterwards. The scene's staging (figure placements, motions, the
// number board and the camera) is not built: where it would be loaded the
// scene is dropped and play resumes at once, with the substitutions applied.
#pragma once

#include <cstdint>

#include "match/scenes/phase_handlers.h"

// Bits of SubstitutionSummary::flags (the low byte is the first flag byte,
// the high byte the second).
namespace substitution_flag {
inline constexpr std::uint16_t kShow = 1u << 0;
inline constexpr std::uint16_t kSide0Pending = 1u << 1;
inline constexpr std::uint16_t kSide1Pending = 1u << 2;
inline constexpr std::uint16_t kLeaving = 1u << 3;
inline constexpr std::uint16_t kOutStateBusy = 1u << 4;
inline constexpr std::uint16_t kOutUnavailable = 1u << 5;
inline constexpr std::uint16_t kStatisticPassed = 1u << 6;
inline constexpr std::uint16_t kFeaturedSide1 = 1u << 7;
inline constexpr std::uint16_t kFeaturedLeads = 1u << 8;
inline constexpr std::uint16_t kArriving = 1u << 9;
inline constexpr std::uint16_t kOutArrives = 1u << 10;
inline constexpr std::uint16_t kFeaturedInterest5 = 1u << 11;
}  // namespace substitution_flag

struct SubstitutionSummary {
  std::uint16_t flags = 0;
  std::uint8_t out_value = 0;
  std::uint8_t in_value = 0;
  std::uint8_t out_nibble = 0;
  std::uint8_t in_nibble = 0;
  std::uint8_t pending[2] = {};
  bool operator==(const SubstitutionSummary&) const = default;
};

// One of the two substitutions a scene shows. interest -1: empty.
struct ShownSubstitution {
  std::int32_t interest = -1;
  std::uint8_t side = 255;
  std::uint8_t request = 255;  // relative to the side's shown count
  std::uint8_t focus_hint = 0;  // 0 incoming, 1 outgoing, 2 both
  bool operator==(const ShownSubstitution&) const = default;
};

// The substitution stoppage. Lifetime: per match; reset_substitution_scene
// drops the summary, reset_substitution_situation (match set-up, tests)
// clears everything.
struct SubstitutionSituation {
  // The summary exists from the first pending check that builds it until
  // reset_substitution_scene.
  std::uint8_t summary_present = 0;
  SubstitutionSummary summary;
  std::uint8_t scene_visible = 0;
  std::uint8_t saved_situation = 0;
  // The loader step (shared with the end step's sub-step), the run step's
  // sub-step and the scene frame counter.
  std::uint8_t loader_step = 0;
  std::uint8_t run_step = 0;
  std::int32_t scene_frames = 0;
  ShownSubstitution shown[2];
  std::uint8_t in_figure[2] = {255, 255};
  std::uint8_t out_figure[2] = {255, 255};
  // Per side the incoming and outgoing squad values of the requests applied
  // since the last scene.
  std::uint8_t in_values[2][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
  std::uint8_t out_values[2][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
  std::uint32_t figure_mask = 1;
  bool operator==(const SubstitutionSituation&) const = default;
};
extern SubstitutionSituation g_substitution_situation;
void reset_substitution_situation();

// build_substitution_summary (phase_handlers.h) fills the summary.
// The handler of situation 17, by the step at level 2: 0 start, 1 load,
// 2 run, 3 end.
void situation_17_update();
// Applies the pending requests and chooses the substitutions shown; 1 when
// done (always, the model loads it would wait for are not made).
int prepare_substitutions();
// Drops the summary and the scene state.
void reset_substitution_scene();
// Where play resumes after the stoppage: the situation and its step, by the
// restart kind and, for other kinds, by the situation saved with the summary.
struct ResumePoint {
  std::uint8_t situation;
  std::uint8_t step;
};
ResumePoint substitution_resume_point(std::uint8_t restart_kind, std::uint8_t saved_situation);
// Interest (0..6) of request k of a side and its focus hint.
int substitution_interest(int side, int k, std::uint8_t* focus_hint);
// Puts situation 17's handler into its slot of the situation handler table.
void install_substitution_handler();
