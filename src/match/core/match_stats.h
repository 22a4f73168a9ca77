// Per-player match records and statistics calls of the match frame. Least
// behaviour so far.
#pragma once

#include <cstdint>

void record_lineup_in_statistics();
void reset_period_statistics();
void update_player_match_records();
// Records that the ball went out.
void note_ball_out(int value);
// The player's contact-frame count (0 for 255).
std::uint32_t player_contact_frames(std::uint8_t id);
struct MatchPlayer;
// The player owns more than three of the newest play events before the
// first one by a player of the other side.
bool solo_run_test(const MatchPlayer* player);
