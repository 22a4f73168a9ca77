/*
 * Keeps the single match record and the single table of sound calls, both handed out by reference,
 * so a change made through either reaches later readers. A refresh writes into the existing
 * record, and fields the source skips keep their last values.
 */
#include "sound/crowd_view.h"

#include "sound/sound.h"

namespace {

// Lifetime: the source is installed once by the game; the record is refreshed
// every director tick.
struct CrowdViewState {
  CrowdViewSource source = nullptr;
  CrowdMatchView view;
};
CrowdViewState g_crowd_view;

constexpr CrowdSoundPort kRequestLayer = {SD_call, SD_stop, play_stream_on_channel, stop_sound_in_slot,
                                          sound_slot_busy, nullptr,
                                          nullptr};
CrowdSoundPort g_crowd_port = kRequestLayer;

}  // namespace

void set_crowd_view_source(CrowdViewSource source) { g_crowd_view.source = source; }

void refresh_crowd_view() {
  if (g_crowd_view.source) g_crowd_view.source(g_crowd_view.view);
}

CrowdMatchView& crowd_view() { return g_crowd_view.view; }

void reset_crowd_view() { g_crowd_view = CrowdViewState{}; }

// 255 becomes slot 1 before the range test, which would otherwise answer 0 for it.
int crowd_team_of(const CrowdMatchView& v, int player) {
  if (player == kCrowdNoPlayer) player = 1;
  if (player < 0 || player >= kCrowdViewPlayers) return 0;
  return v.players[player].team & 1;
}

int crowd_side_of(const CrowdMatchView& v, int player) {
  if (player == kCrowdNoPlayer) player = 1;
  if (player < 0 || player >= kCrowdViewPlayers) return 0;
  return v.players[player].side & 1;
}

// For side 1, x = -30 gives 30.
float crowd_side_signed(int side, float x) { return side == 0 ? x : -x; }

CrowdSoundPort& crowd_sound_port() { return g_crowd_port; }
// Also nulls the last two entries, so handlers installed there must be set again.
void reset_crowd_sound_port() { g_crowd_port = kRequestLayer; }
