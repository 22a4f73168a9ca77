// The records of the substitution stoppage (substitution_situation.h has
// its steps): the summary of the pending requests, the substitutions shown
// and the scene's own state.
#pragma once

#include <cstdint>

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
// drops the summary, reset_substitution_situation and the match reset
// clear everything.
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
  // Each entry's lender: the team-mate on the pitch whose figure shows the
  // outgoing player for the scene (his squad value, 255 none), and the
  // outgoing player's value; the two stand swapped on the sheet until the
  // scene ends.
  std::uint8_t lender_value[2] = {255, 255};
  std::uint8_t lent_to_value[2] = {255, 255};
  std::uint8_t lender_side[2] = {255, 255};
  // The lender figures as they stood before the scene.
  float out_saved_x[2] = {}, out_saved_z[2] = {}, out_saved_vx[2] = {}, out_saved_vz[2] = {};
  std::uint16_t out_saved_facing[2] = {}, out_saved_move_angle[2] = {}, out_saved_sub_state[2] = {};
  std::uint8_t out_saved_state[2] = {};
  std::int32_t out_saved_speed[2] = {};
  // The staging: each entry's scene kind (255 none), the motion bank variant
  // (160 none), the shot code, the board's phase (0 idle .. 4 done), the
  // numbers each entry shows on the board (incoming, outgoing) and the two
  // it shows now (100 blank).
  std::uint8_t kinds[2] = {255, 255};
  std::uint8_t bank_variant = 160;
  std::uint8_t shot_code = 0;
  std::uint8_t board_phase = 0;
  std::uint8_t board_numbers[2][2] = {{100, 100}, {100, 100}};
  std::uint8_t board_shown[2] = {100, 100};
  // The official (the referee's figure) as he stood before the scene.
  float official_x = 0, official_z = 0, official_vx = 0, official_vz = 0;
  std::uint16_t official_facing = 0, official_move_angle = 0, official_sub_state = 0;
  std::uint8_t official_state = 0;
  std::int32_t official_speed = 0;
  // The ball is lifted out of view while the scene runs; its height before
  // (ball_hidden 1 until it is put back).
  std::uint8_t ball_hidden = 0;
  float ball_saved_y = 0;
  // The loop counts of the scene's figures (the official, incoming 1,
  // outgoing 1, incoming 2, outgoing 2) as their steps loop their motions.
  std::uint8_t figure_loops[5] = {};
  // The incoming and outgoing figures' contact kinds before the scene (the
  // scene's figures take no part in the body contacts); 255: nothing to
  // put back.
  std::uint8_t in_saved_contact[2] = {255, 255}, out_saved_contact[2] = {255, 255};
  // The scene camera: its step (0 idle, 1 choose, 2 start a shot, 3 run
  // it), the shot running and the three shots of the chosen list.
  std::uint8_t camera_step = 0;
  std::uint8_t shot_index = 0;
  std::uint16_t shots[3] = {};
  bool operator==(const SubstitutionSituation&) const = default;
};
extern SubstitutionSituation& g_substitution_situation;  // in g_match_state
void reset_substitution_situation();

