// Whom the computer player passes to. A search over his team-mates in order
// of distance from him keeps those inside a cone around a direction, within
// range, ready enough to receive (the search kind k is the readiness
// threshold) and still inside the cone where their runs take them; the pick
// scores them, with early random picks for team-mates who carry set-piece
// roles; a ready team-mate nearer on almost the same line replaces a far
// pick. Kind 240 is the set-piece mode: no readiness test, a short range,
// the nearest scoring highest. Receivers are chosen only for the player
// whose team-mates' readiness was evaluated last.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr std::uint8_t kSetPieceSearch = 240;
constexpr std::uint8_t kNoPassReceiver = 255;

bool is_team_mate(const MatchPlayer* player, std::uint8_t id);
void collect_pass_candidates(MatchPlayer* player, std::uint16_t angle, std::uint8_t k, std::uint32_t width);
// Filter 1 keeps candidates deep in the opponents' half and central, 2
// those nearer than 6400; score kinds 0..3. 255 when the list is empty.
std::uint8_t pick_pass_receiver(MatchPlayer* player, int filter, int score_kind);
// A ready team-mate nearer than the receiver on almost the same bearing, or 0.
std::uint8_t nearer_mate_on_line(const MatchPlayer* player, std::uint8_t receiver);
std::uint8_t choose_pass_receiver(MatchPlayer* player, std::uint16_t angle, std::uint8_t k, std::uint32_t width);
std::uint8_t choose_pass_receiver_ex(MatchPlayer* player, std::uint16_t angle, std::uint8_t k, std::uint32_t width,
                                     int filter, int score_kind);
// The choice and, with a receiver, the pass task to him.
bool choose_pass_receiver_near(MatchPlayer* player, std::uint16_t angle, std::uint8_t k, std::uint32_t width);
