// Progression: eighteen feature flags that open menu entries and setting
// choices, 128 item bits (players to buy), seven hidden-team bits (national
// teams 57 to 63) and the points counter, all in the system data record,
// plus the award window that shows points being added.
#pragma once

#include <cstdint>

constexpr int kFeatureFlags = 18;
constexpr int kItemBits = 128;
constexpr std::int32_t kPointsCap = 99999;
constexpr int kAwardCount = 76;
constexpr int kNoAward = 76;
constexpr std::uint32_t kPointsText = 0x2D0002;

extern const std::int16_t kAwardPoints[kAwardCount];

int feature_unlocked(int flag);
void set_feature_flag(int flag, int value);
void unlock_item(int item);
int item_unlocked(int item);
// The hidden teams: TeamIds 57..63, listed once unlocked.
inline constexpr int kFirstHiddenTeam = 57, kLastHiddenTeam = 63;
void unlock_hidden_team(int team_id);
int hidden_team_unlocked(int team_id);
std::int32_t points();
// Stores the points, kept within 0..kPointsCap.
void set_points(std::int32_t v);
int award_points_window(int award, const float rect[4]);
void close_award_window();

struct MenuWindow;
// Lifetime: while an award window runs.
struct AwardWindow {
  std::int32_t stage = 0;
  std::int32_t counter = 0;
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  std::int32_t old_points = 0;
  MenuWindow* window = nullptr;
  char line[64] = {};
};
extern AwardWindow g_award_window;

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_award_window();
