// Display requests, replays and cameras of the match frame. Least behaviour
// so far.
#pragma once

#include <cstdint>

enum MatchDisplayRequest : int {
  kDisplayReplayPlayback = 1,
  kDisplayFreeze = 2,
  kDisplayPeriodStart = 3,
  kDisplayStoppageBoard = 4,
  kDisplayPlayFrameA = 5,
  kDisplayPlayFrameB = 6,
};

void request_match_display(int kind, int value);
void record_replay_frame();
void replay_situation_update();
void set_camera_kind(int kind);
void reset_presentation_period();
void fx_goal_defaults();
