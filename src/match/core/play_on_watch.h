// Play-on watch with players down. When a throw-in, goal kick or corner is
// taken while players lie injured, the match watches the next moments: the
// side with the ball is expected to play it out so that the injured can be
// treated. The watch ends after a few touches, a change of possession, ten
// seconds, or a ball played toward goal; the referee-side queries below tell
// the crowd and the computer players how it goes.
#pragma once

#include <cstdint>

// Lifetime: per match; reset_play_on_watch at the match start, the watch
// values cleared whenever a watch ends.
struct PlayOnWatch {
  std::uint8_t watch_active = 0;
  // Who is down, relative to the side of the last toucher at the start: 1
  // only that side, 2 only the other side, 3 both, 0 none.
  std::uint8_t watch_kind = 0;
  std::uint8_t watch_byte = 0;
  // Frames since the watch started.
  std::int32_t watch_timer = 0;
  std::uint8_t awaiting_ball_out = 0;
  bool operator==(const PlayOnWatch&) const = default;
};
extern PlayOnWatch& g_play_on_watch;  // in g_match_state

void reset_play_on_watch();
void start_play_on_watch();
void end_play_on_watch();
bool update_play_on_watch(std::int32_t n);
std::uint8_t open_play_flag();
bool watch_kind_known();
bool player_down_too_long();
bool ball_leaving_play();
bool watch_expired();
bool ball_heading_away(int a);
int same_side_code(std::uint8_t id1, std::uint8_t id2);
