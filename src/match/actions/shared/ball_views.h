// Player ball views. Finding where a player meets the ball is a costly probe
// through the ball's predicted path, so each player keeps his last probe
// result and reuses it until it is older than his reaction period: entry 3
// of the ScaledFrameTable for his own view when he has the ball or is within
// 768 of it, entry 6 for his own view otherwise, entry 10 when another
// player asks. A view thus also delays what a player sees of the ball.
//
// Views and probes meet in the ball's target cursor (the simulation copy's
// position and target_frame): a probe leaves its meeting point there,
// refresh_player_ball_view stores it, load_player_ball_view puts a view back.
// The views are indexed by player id - 1; the referee and id 255 have none.
#pragma once

#include <cstdint>

struct MatchPlayer;

struct PlayerBallView {
  std::uint8_t state = 255;         // 0 valid, 255 empty
  std::uint8_t second_state = 255;  // 255 when cleared
  float own_x = 0.0f, own_height = 0.0f, own_z = 0.0f;
  float shared_x = 0.0f, shared_height = 0.0f, shared_z = 0.0f;
  std::uint16_t own_frames = 0;
  std::uint16_t shared_frames = 0;
  std::uint32_t stamp = 0;
  // 1 once the player has read the ball's path (the meeting search sets it;
  // it stays until the view is cleared).
  std::uint8_t alert = 0;
  bool operator==(const PlayerBallView&) const = default;
};

// Lifetime: per match (reset with the match state).
struct PlayerBallViews {
  PlayerBallView views[22];
  bool operator==(const PlayerBallViews&) const = default;
};
extern PlayerBallViews& g_player_ball_views;  // in g_match_state

// The view of a player id 1..22, nullptr for anyone else.
PlayerBallView* player_ball_view(const MatchPlayer* player);

void refresh_player_ball_view(const MatchPlayer* player);
void stamp_player_ball_view(const MatchPlayer* player);
void set_player_ball_view(const MatchPlayer* player, float x, float height, float z, std::uint16_t frames);
// clear_player_ball_view is declared with the player services.
bool load_player_ball_view(const MatchPlayer* player, const MatchPlayer* asker);
// The ball's target cursor as a search found it, to be put back after it.
struct TargetCursor {
  float x, y, z;
  std::uint8_t frame;
};
TargetCursor save_target_cursor();
void restore_target_cursor(const TargetCursor& cursor);
// Loads the player's view as the asker sees it; when it is stale, searches
// his meeting point (the first predicted frame whose ball point he covers at
// his top speed, the last frame when none) into the target cursor and
// stores it as his view. The search stands in for the meeting-point search
// of the on-ball code.
void search_player_ball_view(const MatchPlayer* player, const MatchPlayer* asker);
