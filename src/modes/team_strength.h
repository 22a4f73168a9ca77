// Team strength ratings: the five ratings (0..100) of a team or of a match
// side, from the packed ability words of its first eleven players.
#pragma once

#include <cstdint>

#include "modes/team_database.h"

inline constexpr int kRatingCategories = 5;

// From ten packed ability words each of eleven players.
void ratings_from_abilities(std::uint8_t out[kRatingCategories], const std::uint32_t (*words)[10], int players);
// The team's ratings from the data records of its squad slots 0..10 (roster
// kind 0; the _alt form reads roster kind 1).
void team_ratings(std::uint8_t out[kRatingCategories], TeamId team);
void team_ratings_alt(std::uint8_t out[kRatingCategories], TeamId team);
// A match side's ratings from its first eleven squad players.
void side_ratings(std::uint8_t out[kRatingCategories], int side);

// The team strength chart: a pentagon per side over the chart layout, one
// axis per rating, moving towards a new team's ratings over a few frames;
// the second side's outline blinks while it is shown.
struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;
struct Sprite;
struct SpriteGroup;

inline constexpr int kChartAxes = 5;
inline constexpr int kChartLines = 2 * kChartAxes;

// Lifetime: from create_team_chart to free_team_chart (the screen's).
struct TeamChart {
  LayoutFile* file = nullptr;
  LayoutInstance* background = nullptr;
  LayoutInstance* frame = nullptr;
  LayoutInstance* labels = nullptr;
  LayoutItem* part_labels[kChartAxes] = {};
  float centre[4] = {};
  float centre_depth = 0;
  float axis_end[kChartAxes][4] = {};
  float axis_depth[kChartAxes] = {};
  float target[2][kChartAxes][2] = {};
  float current[2][kChartAxes][2] = {};
  float step[2][kChartAxes][2] = {};
  SpriteGroup* group[2] = {};
  // Per edge e (axis e to axis e + 1): the outer line at 2e, the inner at
  // 2e + 1.
  Sprite* lines[2][kChartLines] = {};
  std::int32_t team[2] = {-1, -1};
  std::uint8_t shown[2] = {};
  float blink_outer = 0;
  float blink_inner = 0;
  std::uint8_t blink_direction = 255;
};

// The chart over the loaded chart layout; null when the layout is not
// loaded.
TeamChart* create_team_chart();
// Side 0 or 1 moves towards the team's ratings (other sides: nothing).
void set_chart_team(TeamChart* chart, TeamId team, int side);
void update_team_chart(TeamChart* chart);
void move_team_chart(TeamChart* chart, const float pos[4]);
void set_team_chart_depth(TeamChart* chart, float depth);
void show_chart_side(TeamChart* chart, int side, int visible);
void show_team_chart(TeamChart* chart, int visible);
void free_team_chart(TeamChart* chart);
// The sprite as a band of the width along the segment; hidden when the two
// points are equal.
void set_line_sprite(const float from[2], const float to[2], Sprite* sprite, float width);
