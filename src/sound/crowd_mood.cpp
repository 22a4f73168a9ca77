/*
 * Reduces the match situation to a single mood number that other code reads through crowd_state.
 * The match handler waits for play to begin, then applies the in-play rules each tick until the
 * match ends or a shoot-out takes over; a separate handler serves the sequence mode. Most writes
 * go through set_crowd_state, where 0 means no change, while replay_recording_step writes the
 * number directly to swap recorded and live moods. The watch step installs gates that hold all
 * handlers during a pause or a replay of kind 7.
 */
#include "sound/crowd_mood.h"

#include <cmath>

#include "match/core/pitch.h"
#include "sound/crowd_director.h"
#include "sound/crowd_view.h"

CrowdMoodState g_crowd_mood;

namespace {

constexpr int kTopModeMatch = 8;
constexpr int kTopModeSequence = 9;
constexpr int kTopModeResults = 11;
constexpr int kTopModeMatchOther = 15;
constexpr int kReplayKindSilent = 7;

// Pitch marks the mood rules measure against.
constexpr float kBoxLine = kBoxLineX;
constexpr float kGoalLine = kGoalLineX;
constexpr float kGoalLineOuter = 13765.0f;
constexpr float kBoxWidth = kBoxHalfWidth;
constexpr float kFreeKickDeep = 6732.5f;
constexpr float kCarryNear = 7392.8f;
constexpr float kCarryWingEnd = 12118.5f;

constexpr int kKeeperSide0 = 1;
constexpr int kKeeperSide1 = 12;

const CrowdMatchView& view() { return crowd_view(); }

int team_of(int player) { return crowd_team_of(view(), player); }
int toucher_team() { return team_of(view().toucher); }

// The team of the goalkeeper of the half the ball is not in.
int far_keeper_team() {
  const CrowdMatchView& v = view();
  float keeper_x = v.players[kKeeperSide0].x;
  // Comparing signs works whichever end player 1 defends: with the ball at 5000 and player 1 at
  // 12000 the ball is in player 1's half, so player 12's team is returned.
  bool in_first_half = (v.ball_x < 0.0f) == (keeper_x < 0.0f);
  return team_of(in_first_half ? kKeeperSide1 : kKeeperSide0);
}

void end_handler(SoundEventNode* node) {
  if (node) node->remove = 1;
}

// A fade edge: the screen fade left idle while its fade-in was not done.
bool fade_edge(int which) {
  const CrowdMatchView& v = view();
  // Compares with the values stored by the previous call, so each caller must ask once per tick;
  // which keeps the memories of the two callers apart.
  bool edge = !v.fade_idle && g_crowd_mood.fade_idle_before[which] && !g_crowd_mood.fade_in_done_before[which];
  g_crowd_mood.fade_idle_before[which] = v.fade_idle;
  g_crowd_mood.fade_in_done_before[which] = v.fade_in_done;
  return edge;
}

void in_play_mood_step(SoundEventNode* node);
void shootout_mood_step(SoundEventNode* node);

// A skip still sets the mood of this tick before the handler ends. A phase outside 1 to 7 sets
// mood 1 and ends it too.
void sequence_mood_step(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  bool last = v.sequence_skip_all != 0;
  switch (v.sequence_crowd_phase) {
    case 1: set_crowd_state(1); break;
    case 2: set_crowd_state(2); break;
    case 3: case 4: case 5: case 6: case 7: set_crowd_state(3); break;
    default:
      set_crowd_state(1);
      last = true;
      break;
  }
  if (last) end_handler(node);
}

// The pause wait holds the handlers while the pause lasts, then takes the
// supporter flags anew.
int pause_wait_gate() {
  if (view().pause_phase) return 0;
  recompute_supporter_flags();
  return 1;
}

// The replay wait records the mood through a replay of the silent kind.
int replay_wait_gate() {
  // Called here because the gate holds back in_play_mood_step, which otherwise makes this call. On
  // the tick the replay stops, it also brings back the live mood.
  replay_recording_step();
  const CrowdMatchView& v = view();
  return v.replay_playing && v.replay_kind == kReplayKindSilent ? 0 : 1;
}

// The team test flips for players 1 and 12: when one of them touched the ball last, team 1 gives
// 79, beside the 76 to 78 that a taker or toucher of team 0 gives. Team 1's range is 80 to 83 in
// the same way.
std::int32_t shootout_value(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  int t = toucher_team();
  switch (v.s2) {
    case 2: return 75;
    case 5: return team_of(v.shootout_taker) != 0 ? 80 : 76;
    case 6:
      if (v.shootout_result == 1) return t == 0 ? 77 : 81;
      if (v.shootout_result == 0) {
        if (v.toucher == kKeeperSide0 || v.toucher == kKeeperSide1) return t == 1 ? 79 : 83;
        return t == 0 ? 78 : 82;
      }
      return 0;
    case 7:
      end_handler(node);
      return 0;
    default: return 0;
  }
}

void shootout_mood_step(SoundEventNode* node) {
  std::int32_t value = shootout_value(node);
  if (fade_edge(1)) value = 84;
  set_crowd_state(value);
  const CrowdMatchView& v = view();
  if (v.match_finished || v.match_ending) end_handler(node);
}

void in_play_mood_step(SoundEventNode* node) {
  // The mood is set before replay_recording_step so that the value stored is the one of this tick.
  // During a replay that step then overwrites it with the recorded mood.
  std::int32_t value = in_play_mood_value(node);
  set_crowd_state(value);
  replay_recording_step();
  if (fade_edge(0)) g_crowd_mood.restart_flag = 0;
  const CrowdMatchView& v = view();
  bool goes_on = !v.match_finished && (v.top_mode == kTopModeMatch || v.top_mode == kTopModeResults ||
                                        v.top_mode == kTopModeMatchOther);
  if (!goes_on) {
    set_crowd_state(1);
    g_crowd_mood.end_wait = 0;
    end_handler(node);
  }
}

// Holds until s1 is 0, which starts the in-play rules with mood 4, or 8, which goes straight to
// the shoot-out rules.
void match_mood_wait(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  if (v.top_mode != kTopModeMatch && v.top_mode != kTopModeMatchOther) return;
  if (v.s1 == 0) {
    set_crowd_state(4);
    node->step = in_play_mood_step;
  } else if (v.s1 == 8) {
    node->step = shootout_mood_step;
  }
}

}  // namespace

void set_crowd_state(std::int32_t n) {
  if (n != 0) g_crowd_mood.mood = n;
}

std::int32_t crowd_state() { return g_crowd_mood.mood; }

// The value 2 is a test-and-set: the first call after the flag was 0 returns 1, and further ones
// return 0 until the flag is cleared. Other values are simply stored.
std::int32_t set_crowd_restart_flag(std::int32_t n) {
  if (n == 2) {
    if (g_crowd_mood.restart_flag == 0) {
      g_crowd_mood.restart_flag = 1;
      return 1;
    }
    return 0;
  }
  g_crowd_mood.restart_flag = n;
  return 0;
}

// A pause takes precedence when both conditions hold. The gate set here is first asked on the next
// tick, so handlers later in the list still run in this one.
void replay_watch_step(SoundEventNode*) {
  const CrowdMatchView& v = view();
  if (v.pause_phase == 1 && !v.match_ending)
    set_sound_event_tick(pause_wait_gate);
  else if (v.replay_playing && v.replay_kind == kReplayKindSilent)
    set_sound_event_tick(replay_wait_gate);
}

void sequence_mood_first_step(SoundEventNode* node) {
  if (view().top_mode == kTopModeSequence)
    node->step = sequence_mood_step;
  else
    end_handler(node);
}

void match_mood_first_step(SoundEventNode* node) { node->step = match_mood_wait; }

// Keeps the last live mood in mood_before_replay and restores it on the first call after a replay.
// Nothing is stored once the match is decided or ending, or during a pause, so the saved mood
// stays as it was.
void replay_recording_step() {
  const CrowdMatchView& v = view();
  bool changed = v.replay_playing != g_crowd_mood.last_replay_state;
  g_crowd_mood.last_replay_state = v.replay_playing;
  std::uint8_t fade_now = v.fade_idle && !v.faded_out ? 1 : 0;
  if (v.replay_playing) {
    g_crowd_mood.mood = v.replay_next_mood;
    // The restart flag is cleared when the replay begins, when it is off its cursor, and when the
    // fade state drops from 1 to 0.
    if (changed || v.replay_off_cursor || (g_crowd_mood.replay_fade_before && !fade_now))
      g_crowd_mood.restart_flag = 0;
    g_crowd_mood.replay_fade_before = fade_now;
    return;
  }
  if (changed) g_crowd_mood.mood = g_crowd_mood.mood_before_replay;
  if (v.match_decided || v.pause_phase || v.match_ending) return;
  if (crowd_sound_port().store_replay_mood) crowd_sound_port().store_replay_mood(g_crowd_mood.mood);
  g_crowd_mood.mood_before_replay = g_crowd_mood.mood;
}

// Rules run in order and a later match overwrites value: a situation giving 52 can still become 15
// by rule 5. Cases that call set_crowd_state themselves leave value at 0, so their mood stays
// unless a later rule sets one.
std::int32_t in_play_mood_value(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  const CrowdPlayEvent& e0 = v.events[0];
  const CrowdPlayEvent& e1 = v.events[1];
  const float ax = std::fabs(v.ball_x);
  const float az = std::fabs(v.ball_z);
  const float ah = std::fabs(v.ball_height);
  const int tt = toucher_team();
  std::int32_t value = 0;

  // 1. By the situation.
  switch (v.s1) {
    case 0:
      set_crowd_state(4);
      break;
    case 2:
    case 24:
      value = ax > kFreeKickDeep ? 43 : 0;
      break;
    case 4:
      if (v.s2 == 14) {
        value = far_keeper_team() != 0 ? 49 : 46;
      } else {
        bool high = ah > 1048.0f || az > 1963.0f;
        value = tt == 1 ? (high ? 48 : 47) : (high ? 45 : 44);
      }
      break;
    case 6: {
      int p = v.restart_second;
      bool one = team_of(p) == 1;
      if (v.foul_card_kind == 3)
        value = one ? 37 : 40;
      else if (v.restart_second_in_attacking_box)
        value = one ? 36 : 39;
      else
        value = one ? 35 : 38;
      break;
    }
    case 7:
      value = tt == 0 ? (v.goal_flag ? 34 : 29) : (v.goal_flag ? 31 : 32);
      break;
    case 8:
      if (node) node->step = shootout_mood_step;
      break;
    case 9:
      if (e0.code == 3) {
        // With s2 other than 2, a ball height of 1000 in this band gives 51, or 55 when the
        // toucher is not of team 0.
        if (ax >= kGoalLine && ax < kGoalLineOuter)
          value = (ah >= 948.0f || az >= 1263.0f ? 51 : 50) + (tt != 0 ? 4 : 0);
      } else {
        value = 52 + (tt != 0 ? 4 : 0);
      }
      if (v.s2 == 2) value = far_keeper_team() == 1 ? 53 : 57;
      break;
    case 10:
      if (v.match_decided) {
        if (v.match_winner == 0 || v.match_winner == 1) {
          set_crowd_state(v.match_winner == 0 ? 62 : 63);
          if (v.s2 == 2 && v.s1 != 14) end_handler(node);
        } else {
          value = 64;
          if (v.s2 == 2) end_handler(node);
        }
      } else {
        value = 61;
        // end_wait is 1 from here until an event of code 12 makes it 2; in_play_mood_step clears
        // it when the handler ends.
        g_crowd_mood.end_wait = 1;
      }
      break;
    case 15: value = 74; break;
    case 16: value = 73; break;
    case 17:
      value = (v.substitution_first_byte & 0x80) == 0 ? 65 : 67;
      if (v.substitution_player_status) value += 1;
      break;
    case 23: value = 59 + (tt != 0 ? 1 : 0); break;
    case 27: value = 41 + (tt != 0 ? 1 : 0); break;
    default: break;
  }
  // 2. The end of a period followed by play event 12.
  if (e0.code == 12) {
    value = 5;
    if (g_crowd_mood.end_wait == 1) g_crowd_mood.end_wait = 2;
  }
  // 3. A throw-in being set up.
  if (v.throw_in_setup) value = 58;
  // 4. A shot.
  if (e0.code == 3) {
    if (ax > kBoxLine && ax < kGoalLine && az < kBoxWidth)
      value = tt == 0 ? 14 : 19;
    else if (ax < kGoalLine && az > kBoxWidth)
      value = tt == 0 ? 13 : 18;
  }
  // 5. After a shot, by the ball's state.
  if (e1.code == 3) {
    // Team 0 gives the higher number in the first two branches and the lower one in the third. The
    // toucher is range-checked before it indexes the players.
    if (v.ball_state == 0 && v.ball_hold)
      value = tt == 0 ? 21 : 16;
    else if (v.ball_state == 11 && v.toucher != kCrowdNoPlayer && v.toucher < kCrowdViewPlayers &&
             v.players[v.toucher].role == 0)
      value = tt == 0 ? 22 : 17;
    else if (v.ball_state == 13)
      value = tt == 0 ? 15 : 20;
  }
  // 6. Carrying the ball.
  if (e0.code == 4) {
    int p = v.possessor;
    float t = crowd_side_signed(crowd_side_of(v, p), v.ball_x);
    bool zero = team_of(p) == 0;
    if (t > kCarryNear && t < kCarryWingEnd && az > kBoxWidth) {
      value = zero ? 8 : 11;
    } else if (t > kCarryNear && t < kGoalLine && az < kBoxWidth) {
      // Away from both zones the winner matters only when stoppage time is not running or is over;
      // a winning team without supporters gives the plain 6.
      value = zero ? 9 : 12;
    } else if (!v.stoppage_running || v.stoppage_over) {
      if (v.match_winner == 0)
        value = crowd_supporters(0) ? 85 : 6;
      else if (v.match_winner == 1)
        value = crowd_supporters(1) ? 86 : 6;
      else
        value = 87;
    } else {
      value = 6;
    }
  }
  // 7. After a pass.
  if (e1.code == 1) {
    if (e1.sub_kind == 5) {
      if (e0.code == 5 && ax > kBoxLine && az < kBoxWidth) value = tt == 0 ? 23 : 24;
    } else if (e0.code == 10) {
      value = tt == 0 ? 25 : 26;
    }
  }
  // 8. A cross from the wing.
  if (e0.code == 1 && e0.sub_kind == 7 && ax > kBoxLine && az > kBoxWidth) value = tt == 0 ? 27 : 28;
  return value;
}

void reset_crowd_mood() { g_crowd_mood = CrowdMoodState{}; }
