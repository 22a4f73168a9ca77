// Pitch zones and the play reference point: the fixed geometric questions
// players, referee and computer players ask about the pitch. Is a player in
// a penalty area, where is the play (one reference point for a whole team),
// how deep into a half does it lie, and which of six zone codes describes it
// for each player (0 well inside his attacking half, 1 around the halfway
// line, 2, 3 and 5 ever deeper toward his own goal line, 4 the wide deep
// corners of his own half). Side-signed x is x times +1 for side 0 and -1
// for side 1, so positive side-signed x is the half that side attacks.
#pragma once

#include <cstdint>

struct MatchPlayer;

int penalty_box_of_point(float x, float z);
bool in_attacking_box(const MatchPlayer* player);
bool in_own_box(const MatchPlayer* player);
// end 0 the +x end, 1 the -x end.
bool in_penalty_box(const MatchPlayer* player, int end);
bool in_own_box_for_keeper(const MatchPlayer* player);
// Team-mates in the penalty area he attacks, waiting for a ball in.
int count_box_runners(const MatchPlayer* player, int check_heading);
void play_reference_point(const MatchPlayer* player, float& x, float& z);
bool play_midpoint_own_half(const MatchPlayer* player);
bool play_midpoint_opp_half(const MatchPlayer* player);
bool play_deep_own_3008(const MatchPlayer* player);
bool play_deep_own_6016(const MatchPlayer* player);
bool play_deep_own_8729(const MatchPlayer* player);
bool play_deep_opp_3008(const MatchPlayer* player);
bool play_deep_opp_6016(const MatchPlayer* player);
bool play_deep_opp_8729(const MatchPlayer* player);
std::uint8_t player_zone_code(std::uint8_t id);
// No shot is to be taken from where the play is: he stands too far from the
// goal he attacks (kLongestShotSq, the farthest the computer's long shot is
// taken from), the play reference point lies deep in his own half, or his
// zone code is 4 (wide, deep in the opponents' half).
inline constexpr std::uint32_t kLongestShotSq = 8192u * 8192u;
bool shot_ruled_out(const MatchPlayer* player);
void update_play_zone_codes();
// The zone code for a reference record Q with its reference point (X, Z
// taken absolute and truncated) and its midpoint test.
std::uint8_t zone_code_of(std::int32_t x_abs, std::int32_t z_abs, bool midpoint_opp_half);
