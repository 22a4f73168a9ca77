// Highlight capture and the highlights programme.
//
// Capture: a moment is copied out of the ring at half the frame rate into
// the first free clip block; clips are ranked by score, a new capture
// replacing a recent weaker one (same period, under 300 clock frames old) or,
// with all six in use, the first clip of the lowest score not above its own.
//
// Programme steps (level 2 of situation 14):
//   0 begin (fade out; no clip: 11), 1 first clip, 4 pass 0, 5 pass set-up,
//   6 models ready, 7 fade in, 8 play, 9 fade out and next clip, 10 the list
//   again from the first clip, 11 closing sound, 12 end.
// Each clip is shown up to three times (passes 0, 1, 2) with the cameras of
// the programme camera; a later pass blends in out of the last picture over
// 30 frames. A goal from a free kick is appended to the clip of the foul
// that gave it (merge_highlight): the programme blends over the rows before
// that splice row and holds the picture on it for a frame. While a clip
// plays, its own players (line-up, appearance, marks) stand on the pitch. The programme keeps the moment it interrupts and puts
// it back when it ends, so the period end goes on as it stood.
#include "presentation/replay/highlights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/fade.h"
#include "graphics/characters/match_models.h"
#include "graphics/device/frame_layer.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "match/actions/shared/all_players.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_scores.h"
#include "match/core/match_state.h"
#include "match/core/pitch.h"
#include "match/core/net_cloth.h"
#include "match/core/player_models.h"
#include "match/core/player_match_records.h"
#include "match/core/team_data.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "platform/byte_order.h"
#include "presentation/camera_kinds.h"
#include "presentation/hud_requests.h"
#include "presentation/replay/ball_trail.h"
#include "presentation/replay/programme_camera.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/replay_playback.h"
#include "presentation/replay_triggers.h"
#include "presentation/stadium_effects.h"
#include "sound/sound_commands.h"

Highlights g_highlights;
HighlightProgramme g_highlight_programme;

namespace {
constexpr int kRecentClock = 300;
constexpr std::uint16_t kCompositeMotion = 1434;
constexpr int kShootoutPeriod = 4;
constexpr int kLastPlayer = 22;
constexpr int kFadeSpeed = 16;
constexpr std::uint8_t kStepBegin = 0, kStepFirstClip = 1, kStepWaitBank = 3, kStepPass = 4, kStepPassSetup = 5, kStepModels = 6,
                       kStepFadeIn = 7, kStepPlay = 8, kStepNextClip = 9, kStepRestartList = 10, kStepClosing = 11,
                       kStepEnd = 12;
constexpr int kProgrammeCameraKind = 31, kClipCameraKind = 11;
constexpr std::uint8_t kPassSteps[3] = {4, 2, 3};
constexpr std::uint32_t kPadSkip = 8;
// A ball that went out near a goal (its restart spot within 2344 of the
// goal's middle across) crossed the line between the posts and under the
// bar when a recorded frame holds it there.
constexpr float kBesideGoalZ = 2344.0f;
constexpr float kCrossedX = 13493.0f, kCrossedHeight = 1136.0f, kCrossedZ = 1707.0f;
// A ball that left play low and close to a goal's middle was a near miss:
// its shot is kept with a score of at least 30.
constexpr float kLowExitHeight = -880.0f, kNearPostZ = 1195.0f;
constexpr std::uint8_t kNearMissScore = 30;
// A goal kick's near miss: its score grows by one for every 768 of the
// ball's exit speed, plus 30 after a penalty, 20 after a kick-off, else 10
// (the restart the out-of-play code noted), at most 40; a high (above
// -1648) or wide (beyond 2987) exit keeps it below 30. A corner's near miss
// scores 20.
constexpr std::uint8_t kOutOfPlayCodeByte = 1;
constexpr int kExitAfterPenalty = 3, kExitAfterKickOff = 12;
constexpr std::int32_t kExitSpeedPerPoint = 768;
constexpr int kNearMissTopScore = 40, kCornerNearMissScore = 20;
constexpr float kHighExitHeight = -1648.0f;
constexpr std::int32_t kWideExitZ = 2987;
// A clip's scene motions that come from an extra bank (its bank-4 key).
constexpr std::uint16_t kSceneMotionFrom = 1482, kSceneMotionTo = 1505;
constexpr std::uint16_t kNoBankKey = 0xffff;
// Frames of waiting for a bank or the models before the busy sign shows,
// and the longest wait: the clip then plays with what has loaded.
constexpr std::uint32_t kBusySignFrames = 40;
constexpr int kLongestWaitSeconds = 4;
// The caption's player when the clip has none to name.
constexpr int kNoCaptionPlayer = 23;
// A foul kept at the edge of the box: the set piece struck from it extends
// its clip. A strike of more than 60 rows replaces the foul's rows.
constexpr std::uint8_t kFoulAtBoxScore = 70;
constexpr int kLongestSplice = 60;
// The frame blend over a pass's start and a merged clip's splice: 30 frames.
constexpr std::uint32_t kBlendFrames = 30;
// A shot kept with a score of 70 and more (a diving save) is filed as a
// great save.
constexpr std::uint8_t kGreatSaveCategory = 21;

int wrap(int f) { return ((f % kReplayRingFrames) + kReplayRingFrames) % kReplayRingFrames; }

std::int32_t clock_now() { return g_match_clock.period_frames - g_match_clock.frames_left; }
std::int32_t stamped_now() { return (g_match_frame.period + 1) * clock_now(); }


// A ring frame's figure entry as a clip row's figure entry (positions given).
void row_figure(std::uint8_t* out, const std::uint8_t* e, const std::int16_t pos[3]) {
  for (int a = 0; a < 3; ++a) plat::store_u16_le(out + 2 * a, static_cast<std::uint16_t>(pos[a]));
  plat::store_u16_le(out + highlight_field::kFacing, plat::load_u16_le(e + replay_field::kFacing));
  std::memcpy(out + highlight_field::kFrame, e + replay_field::kFrame, 4);
  const std::uint32_t word = plat::load_u32_le(e + replay_field::kMotionWord);
  std::uint32_t packed = (e[replay_field::kFlags] & 0x1f) | ((word & 0x7ff) << 5) | (((word >> 11) & 1) << 16) |
                         (((word >> 13) & 0x7ff) << 18);
  plat::store_u32_le(out + highlight_field::kMotionWord, packed);
  std::memcpy(out + highlight_field::kPreviousFrame, e + replay_field::kPreviousFrame, 4);
  std::memcpy(out + highlight_field::kPreviousWord, e + replay_field::kPreviousWord, 2);
  out[highlight_field::kBlendLevel] = e[replay_field::kBlendLevel];
  out[highlight_field::kLookWord] = e[replay_field::kLookParameter];
  out[highlight_field::kLookWord + 1] = e[replay_field::kLookBits];
}

void row_to_ring(int frame, const std::uint8_t* row) {
  std::uint8_t* f = replay_frame_bytes(frame);
  for (int i = 0; i < kReplayFigures; ++i) {
    const std::uint8_t* in = row + kHighlightFigureBytes * static_cast<std::uint32_t>(i);
    std::uint8_t* e = f + kReplayFigureBytes * static_cast<std::uint32_t>(i);
    std::memcpy(e, in, 6);
    const std::uint32_t packed = plat::load_u32_le(in + highlight_field::kMotionWord);
    e[replay_field::kFlags] = static_cast<std::uint8_t>(packed & 0x1f);
    plat::store_u32_le(e + replay_field::kMotionWord,
                       ((packed >> 5) & 0x7ff) | (((packed >> 16) & 1) << 11) | (((packed >> 18) & 0x7ff) << 13));
    plat::store_u16_le(e + replay_field::kFacing, plat::load_u16_le(in + highlight_field::kFacing));
    std::memcpy(e + replay_field::kFrame, in + highlight_field::kFrame, 4);
    std::memcpy(e + replay_field::kPreviousFrame, in + highlight_field::kPreviousFrame, 4);
    std::memcpy(e + replay_field::kPreviousWord, in + highlight_field::kPreviousWord, 2);
    e[replay_field::kBlendLevel] = in[highlight_field::kBlendLevel];
    e[replay_field::kLookParameter] = in[highlight_field::kLookWord];
    e[replay_field::kLookBits] = in[highlight_field::kLookWord + 1];
    plat::store_u16_le(e + replay_field::kLookX, 0);
    plat::store_u16_le(e + replay_field::kLookZ, 0);
    e[replay_field::kBlendEvent] = 0;
  }
  std::memcpy(f + replay_field::kBallRotation, row + highlight_field::kBallRotation, 8);
  std::memcpy(f + replay_field::kBallX, row + highlight_field::kBallX, 6);
  f[replay_field::kBallState] = row[highlight_field::kBallState];
  f[replay_field::kNetState] = row[highlight_field::kNetState];
  std::memcpy(f + replay_field::kBank4Key, row + highlight_field::kBank4Key, 2);
}

std::uint8_t* row_at(std::uint8_t* clip, int row) {
  return clip + highlight_field::kRows + kHighlightRowBytes * static_cast<std::uint32_t>(row);
}

bool row_empty(const std::uint8_t* row) {
  return static_cast<std::int16_t>(plat::load_u16_le(row + highlight_field::kBallX)) == kReplayAbsentX;
}

// The figure's team and squad slot into the row (255 for none).
void row_player(HighlightRow& row, int player) {
  if (!is_player_id(static_cast<std::uint8_t>(player))) return;
  const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(player));
  row.team = p.team;
  row.squad_slot = p.squad_slot;
}

bool capture_disabled() { return !highlights_kept(); }

// The side that attacks toward the ball's end of the pitch: the period's
// parity when the ball x is positive, else the other side.
std::uint8_t ball_end_team() {
  const std::uint8_t parity = g_match_frame.period_parity & 1;
  return g_ball.m.x > 0.0f ? parity : static_cast<std::uint8_t>(parity ^ 1);
}

// A foul's clip by the card the stoppage showed: none, yellow, red.
std::uint8_t foul_category() {
  switch (g_foul_watch.called.card_level) {
    case kCardNone: return 3;
    case kCardYellow: return 4;
    case kCardRed: return 5;
    default: return 8;
  }
}

// A held ball's clip by the ball's state before the keeper held it.
std::uint8_t hold_category(std::uint8_t earlier_state) {
  switch (earlier_state) {
    case 1:
    case 5:
    case 10:
    case 15: return 16;
    case 3: return 15;
    case 4: return 14;
    default: return 8;
  }
}

// What a capture of each kind shows (category, team and flags); the player's
// own values are already in the row.
void describe_capture(HighlightRow& row, int kind, int player) {
  switch (kind) {
    case kCaptureGoal:
      row.category = 0;
      if (g_match_flow.goal_credit_own) row.category = 2;
      break;
    case kCaptureBallOut:
    case kCaptureCorner: {
      row.category = goal_line_crossed() ? 6 : 7;
      const std::uint8_t focus = g_replay_situation.focus;
      if (is_player_id(focus)) {
        const MatchPlayer& f = player_by_id(focus);
        const float toward = (f.side & 1) == 0 ? 1.0f : -1.0f;
        row.team = toward * g_match_flow.restart_x > 0.0f ? f.team : static_cast<std::uint8_t>(f.team ^ 1);
      }
      break;
    }
    case kCaptureShot:
      if (row.score < 70) {
        row.category = 22;
      } else {
        row.category = kGreatSaveCategory;
        row.score = static_cast<std::uint8_t>((70 - row.score) / 2 + 45);
      }
      row.team = ball_end_team();
      break;
    case kCaptureHold:
      row.category = hold_category(g_replay_triggers.catch_state);
      row.team = ball_end_team();
      break;
    case kCaptureRebound:
      row.category = 6;
      row.team = ball_end_team();
      break;
    case kCaptureFoul: {
      row_player(row, player);
      row.category = foul_category();
      const MatchStateRecord& m = g_match_players.state;
      if (m.injury_pending && is_player_id(m.injured_player) &&
          injury_class_initial(squad_player_of(player_by_id(m.injured_player))) != 0)
        row.shown = 0;
      break;
    }
    case kCaptureInjury:
      row_player(row, player);
      row.category = 23;
      break;
    default: break;
  }
}

// The pool block no used slot refers to, or -1.
int free_block() {
  for (int b = 0; b < kHighlightClips; ++b) {
    if (g_highlight_pool.clips[b] == kNullAddr) continue;
    bool used = false;
    for (int s = 0; s < g_highlights.count; ++s) used = used || g_highlights.clip[s] == b;
    if (!used) return b;
  }
  return -1;
}

// Frees the requests whose clip is in slot (a new capture takes it over).
// A request still waiting for its capture holds no slot and stays.
void cancel_requests_at(int slot) {
  for (HighlightRequest& r : g_highlights.requests)
    if (r.kind != kRequestFree && !r.pending && r.slot == slot) r = HighlightRequest{};
}

// The character models' appearance records of the players of slots 1..22
// (40 bytes and the word after them each), out of the models and back.
void keep_appearances(std::uint8_t* out) {
  for (int i = 1; i <= kLastPlayer; ++i, out += kHighlightAppearanceBytes) {
    const CharacterModel* m = charmodel_of(i);
    if (!m) {
      std::memset(out, 0, kHighlightAppearanceBytes);
      continue;
    }
    std::memcpy(out, m->appearance, sizeof m->appearance);
    plat::store_u16_le(out + sizeof m->appearance, static_cast<std::uint16_t>(m->appearance_word));
  }
}

void put_back_appearances(const std::uint8_t* in) {
  for (int i = 1; i <= kLastPlayer; ++i, in += kHighlightAppearanceBytes) {
    CharacterModel* m = charmodel_of(i);
    if (!m) continue;
    std::memcpy(m->appearance, in, sizeof m->appearance);
    m->appearance_word = static_cast<std::int16_t>(plat::load_u16_le(in + sizeof m->appearance));
  }
}

bool pool_empty() {
  for (ArenaAddr a : g_highlight_pool.clips)
    if (a != kNullAddr) return false;
  return true;
}
}  // namespace

void reset_highlights() {
  g_highlights = Highlights{};
  g_highlight_programme = HighlightProgramme{};
}

void reset_highlight_capture_time() { g_highlights.last_capture_time = 0x7fffffff; }

std::uint8_t* highlight_clip(int slot) {
  if (slot < 0 || slot >= g_highlights.count) return nullptr;
  const int b = g_highlights.clip[slot];
  if (b < 0 || b >= kHighlightClips) return nullptr;
  return static_cast<std::uint8_t*>(arena_ptr(g_highlight_pool.clips[b], kHighlightClipBytes));
}

int highlight_clip_rows(int slot) {
  std::uint8_t* clip = highlight_clip(slot);
  if (!clip) return 0;
  int n = 0;
  while (n < kHighlightRowsPerClip && !row_empty(row_at(clip, n))) ++n;
  return n;
}

int merge_highlight(int slot, int drop) {
  std::uint8_t* clip = highlight_clip(slot);
  if (!clip || drop > kLongestSplice || drop < 0) return 0;
  const int c = highlight_clip_rows(slot);
  if (c == 0) return 0;
  if (drop + c < kHighlightRowsPerClip) return c - 1;
  // The older part gives up its first rows to make room.
  std::memmove(row_at(clip, 0), row_at(clip, drop), kHighlightRowBytes * static_cast<std::uint32_t>(c - drop));
  const int splice = c - drop - 1;
  for (int r = splice + drop + 1; r < kHighlightRowsPerClip; ++r)
    plat::store_u16_le(row_at(clip, r) + highlight_field::kBallX, static_cast<std::uint16_t>(kReplayAbsentX));
  return splice;
}

void restore_highlight_lineup(int slot) {
  const std::uint8_t* clip = highlight_clip(slot);
  if (!clip) return;
  const HighlightRow& row = g_highlights.rows[slot];
  for (int i = 1; i <= kLastPlayer; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    p.side = i <= kLastPlayer / 2 ? 0 : 1;
    p.team = static_cast<std::uint8_t>((row.period ^ p.side) & 1);
    p.squad_slot = row.lineup[i - 1];
    const std::int32_t at = period_end_frame(row.period, static_cast<std::int32_t>(row.time_stamp));
    apply_squad_model_flags(&p, static_cast<std::uint32_t>(at));
  }
  put_back_appearances(clip + highlight_field::kAppearance);
  rebuild_player_models();
}

void move_highlight(int from, int to) {
  Highlights& h = g_highlights;
  if (from < 0 || to < 0 || from >= kHighlightClips || to >= kHighlightClips) return;
  h.clip[to] = h.clip[from];
  h.rows[to] = h.rows[from];
}

void delete_highlight(int slot) {
  Highlights& h = g_highlights;
  if (slot < 0 || slot >= h.count) return;
  for (int s = slot; s + 1 < h.count; ++s) move_highlight(s + 1, s);
  h.count = static_cast<std::uint8_t>(h.count - 1);
  h.clip[h.count] = -1;
}

int weakest_highlight() {
  int w = 0;
  for (int s = 1; s < g_highlights.count; ++s)
    if (g_highlights.rows[s].score < g_highlights.rows[w].score) w = s;
  return w;
}

int capture_highlight(int player, int score, int kind) {
  Highlights& h = g_highlights;
  ReplayTriggers& t = g_replay_triggers;
  // The moment a set piece began to extend (the kept value of extension B):
  // only a clip that reaches back to the ring's first frame is its whole
  // run-up.
  std::uint16_t extension = t.extension_b;
  t.extension_b = 0;
  if (capture_disabled() || pool_empty() || g_match_frame.period == kShootoutPeriod || !replay_ring()) return -1;
  // A foul's moment that holds a scene motion (a composite id) is not kept.
  if (kind == kCaptureFoul) {
    for (int f = 0; f < kReplayRingFrames; ++f) {
      if (replay_frame_empty(f)) continue;
      for (int i = 0; i < kReplayFigures; ++i)
        if (replay_motion_id(f, i) > kCompositeMotion) return -1;
    }
  }
  int n = h.count;
  bool reuse = false;
  if (n > 0) {
    const HighlightRow& r = h.rows[n - 1];
    const bool kept = (r.score == 70 && r.kind == kCaptureFoul) ||
                      (r.score == 89 && (r.kind == kCaptureFoul || r.kind == kCaptureInjury)) ||
                      (score == 89 && (kind == kCaptureFoul || kind == kCaptureInjury));
    if (!kept && r.period == g_match_frame.period &&
        std::abs(static_cast<std::int32_t>(r.time_stamp) - clock_now()) < kRecentClock) {
      if (r.score > score) return -1;
      n -= 1;
      reuse = true;
    }
  }
  // The moment in the ring: its oldest frame, how many frames hold it and
  // whether the ball was struck first time (state 9) in it.
  const int w = replay_write_position();
  int oldest = w;
  for (int k = 0; k < kReplayRingFrames && replay_frame_empty(oldest); ++k) oldest = wrap(oldest + 1);
  const int span = (oldest == w && !replay_frame_empty(w)) ? kReplayRingFrames : wrap(w - oldest);
  if (oldest != 0) extension = 0;
  bool state9 = false;
  int filled = 0;
  for (int k = 0; k < span; ++k) {
    if (replay_frame_empty(wrap(oldest + k))) continue;
    filled += 1;
    if (replay_ball_state(wrap(oldest + k)) == kBallStruckFirstTime) state9 = true;
  }
  // A foul kept at the edge of the box (score 70) and the set piece struck
  // from it are one moment: the strike takes over the foul's slot, and a
  // goal from it is appended to the foul's clip.
  int extend = 0;
  if (n > 0 && !reuse) {
    const HighlightRow& r = h.rows[n - 1];
    if (r.score == kFoulAtBoxScore && r.kind == kCaptureFoul && state9) {
      n -= 1;
      reuse = true;
      extend = filled + 1;
    }
  }
  if (n == kHighlightClips) {
    int lowest = -1;
    for (int s = 0; s < n; ++s)
      if (h.rows[s].score <= score && h.rows[s].score < 101 && (lowest < 0 || h.rows[s].score < h.rows[lowest].score)) lowest = s;
    if (lowest < 0) return -1;
    const std::int8_t block = h.clip[lowest];
    for (int s = lowest; s + 1 < n; ++s) move_highlight(s + 1, s);
    n = kHighlightClips - 1;
    h.clip[n] = block;
    reuse = true;
  }
  if (!reuse) {
    h.count = static_cast<std::uint8_t>(n);
    const int b = free_block();
    if (b < 0) return -1;
    h.clip[n] = static_cast<std::int8_t>(b);
  }
  // A clip is extended only with the same players on the pitch.
  if (extend > 0)
    for (int i = 1; i <= kLastPlayer; ++i)
      if (h.rows[n].lineup[i - 1] != g_match_players.slots[i].squad_slot) extend = 0;
  h.count = static_cast<std::uint8_t>(n + 1);
  std::uint8_t* clip = highlight_clip(n);
  if (!clip) {
    h.count = static_cast<std::uint8_t>(n);
    return -1;
  }
  cancel_requests_at(n);
  HighlightRow row;
  row.player = static_cast<std::uint8_t>(player);
  row.kind = static_cast<std::uint8_t>(kind);
  row.score = static_cast<std::uint8_t>(score);
  row.team_scores[0] = static_cast<std::uint8_t>(team_score(0, 0));
  row.team_scores[1] = static_cast<std::uint8_t>(team_score(1, 0));
  if (kind == kCaptureGoal) row_player(row, player);
  row.period = g_match_frame.period;
  row.minute = static_cast<std::uint8_t>(std::clamp<std::int32_t>(match_minute(), 0, 255));
  row.time_stamp = static_cast<std::uint32_t>(clock_now());
  for (int i = 1; i <= kLastPlayer; ++i) row.lineup[i - 1] = g_match_players.slots[i].squad_slot;
  plat::store_u32_le(clip + highlight_field::kTimeStamp, row.time_stamp);
  keep_appearances(clip + highlight_field::kAppearance);
  // The ring's positions are steps while recording: read them absolute from
  // a decoded copy, leaving the ring as it was.
  std::vector<std::uint8_t> kept(replay_ring(), replay_ring() + kReplayRingBytes);
  convert_replay_positions(0);
  describe_capture(row, kind, player);
  int r = 0;
  const int drop = (extend >> 1) & 0x7f;
  if (state9 && extend > 0 && kind == kCaptureGoal && drop <= kLongestSplice) {
    r = merge_highlight(n, drop);
    row.splice_row = static_cast<std::int16_t>(r);
  }
  for (int f = oldest, k = 0; r < kHighlightRowsPerClip && k < span; f = wrap(f + 2), k += 2) {
    std::uint8_t* out = row_at(clip, r);
    if (replay_frame_empty(f)) break;
    const std::uint8_t* frame = replay_frame_bytes(f);
    for (int i = 0; i < kReplayFigures; ++i) {
      const std::int16_t pos[3] = {replay_entry_axis(f, i, 0), replay_entry_axis(f, i, 1), replay_entry_axis(f, i, 2)};
      row_figure(out + kHighlightFigureBytes * static_cast<std::uint32_t>(i), frame + kReplayFigureBytes * static_cast<std::uint32_t>(i), pos);
    }
    std::memcpy(out + highlight_field::kBallRotation, frame + replay_field::kBallRotation, 8);
    std::memcpy(out + highlight_field::kBallX, frame + replay_field::kBallX, 6);
    out[highlight_field::kBallState] = frame[replay_field::kBallState];
    out[highlight_field::kNetState] = frame[replay_field::kNetState];
    out[highlight_field::kNetState + 1] = 0;
    std::memcpy(out + highlight_field::kBank4Key, frame + replay_field::kBank4Key, 2);
    ++r;
  }
  for (; r < kHighlightRowsPerClip; ++r) plat::store_u16_le(row_at(clip, r) + highlight_field::kBallX, static_cast<std::uint16_t>(kReplayAbsentX));
  std::memcpy(replay_ring(), kept.data(), kReplayRingBytes);
  // A moment with a first-time strike, a set piece's extended run-up, or
  // the whole run-up from a set piece's start, is filmed as such.
  if (state9) {
    row.category = row.splice_row >= 0 ? 11 : kind == kCaptureGoal ? 9 : 10;
    if (kind == kCaptureShot) row.score = 90;
  }
  if (t.extension_a != 0) row.category = kind == kCaptureGoal ? 12 : 13;
  if (oldest == 0 && extension != 0) row.category = kind == kCaptureGoal ? 19 : 20;
  if (t.hold_watch != kHoldWatchDone) t.hold_watch = 0;
  t.extension_a = t.extension_b = 0;
  t.rebound_pre_count = t.rebound_watch = 0;
  t.shot_watch_start = t.shot_watch = 0;
  h.rows[n] = row;
  h.last_capture_time = stamped_now();
  return n;
}

void start_capture_goal(int player) { capture_highlight(player, 90, kCaptureGoal); }

void start_capture_kind2() {
  if (!g_replay_triggers.set_piece) return;
  const MatchFlowValues& f = g_match_flow;
  const std::uint8_t attacker_side = f.restart_x < 0.0f ? 1 : 0;
  int player = g_ball_play.ball_controller;
  for (int k = 0; k < 3; ++k) {
    const std::uint8_t id = g_ball_play.touch_ids[k];
    if (is_player_id(id) && (player_by_id(id).side & 1) == attacker_side) {
      player = id;
      break;
    }
  }
  const int restart_kind = g_match_players.state.replay_bytes[kOutOfPlayCodeByte];
  const int bonus = restart_kind == kExitAfterPenalty ? 30 : restart_kind == kExitAfterKickOff ? 20 : 10;
  int score = std::min(g_ball.exit_speed / kExitSpeedPerPoint + bonus, kNearMissTopScore);
  const std::int32_t z = std::abs(static_cast<std::int32_t>(f.restart_z));
  if (f.restart_y > kLowExitHeight && z < kNearPostZ) score = std::max<int>(score, kNearMissScore);
  if ((f.restart_y < kHighExitHeight || z > kWideExitZ) && score > kNearMissScore - 1) score = kNearMissScore - 1;
  capture_highlight(player, score, kCaptureBallOut);
}

void start_capture_kind3() {
  if (g_replay_triggers.set_piece) capture_highlight(255, kCornerNearMissScore, kCaptureCorner);
}

bool goal_line_crossed() {
  if (capture_disabled() || std::fabs(g_match_flow.restart_z) > kBesideGoalZ || !replay_ring()) return false;
  for (int f = 0; f < kReplayRingFrames; ++f) {
    if (replay_frame_empty(f)) continue;
    const float x = replay_entry_axis(f, kReplayFigures, 0), y = replay_entry_axis(f, kReplayFigures, 1),
                z = replay_entry_axis(f, kReplayFigures, 2);
    if (std::fabs(x) > kCrossedX && std::fabs(y) < kCrossedHeight && std::fabs(z) < kCrossedZ) return true;
  }
  return false;
}

void start_capture_foul(int player) {
  if (replay_length_b() > kReplayRingFrames) return;
  int injury = 0;
  if (g_match_players.state.injury_pending && is_player_id(g_match_players.state.injured_player))
    injury = injury_class_initial(squad_player_of(player_by_id(g_match_players.state.injured_player)));
  int side = 0;
  if (is_player_id(static_cast<std::uint8_t>(player))) side = player_by_id(static_cast<std::uint8_t>(player)).side & 1;
  const float x = g_match_flow.restart_x, z = g_match_flow.restart_z;
  const bool near_own_box = std::abs(static_cast<std::int32_t>(z)) < static_cast<std::int32_t>(kBoxHalfWidth) &&
                            (side == 0 ? 1.0f : -1.0f) * x < -kBoxLineX;
  const int score = near_own_box ? 70 : (injury == 1 || injury == 2) ? 55 : 10;
  capture_highlight(player, score, kCaptureFoul);
}

HighlightRequest* new_highlight_request() {
  for (HighlightRequest& r : g_highlights.requests)
    if (r.kind == kRequestFree) return &r;
  return nullptr;
}

int file_highlight_request(int kind, int player) {
  if ((kind != kRequestFoul && kind != kRequestInjury) || !is_player_id(static_cast<std::uint8_t>(player))) return 0;
  HighlightRequest* r = new_highlight_request();
  if (!r) return 0;
  const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(player));
  const int wait = g_sim_rate.sim_fps * 4 / 3;
  *r = HighlightRequest{};
  r->kind = static_cast<std::uint32_t>(kind);
  r->pending = 1;
  r->player = static_cast<std::uint8_t>(player);
  r->team = p.team;
  r->squad_slot = p.squad_slot;
  r->delay = static_cast<std::uint8_t>(kind == kRequestFoul ? wait + 1 : 2 * wait + 1);
  if (kind == kRequestInjury) r->injury_value = static_cast<std::uint32_t>(squad_player_of(p).injury_kind);
  return 1;
}

void clear_highlight_requests() {
  for (HighlightRequest& r : g_highlights.requests) r = HighlightRequest{};
}

namespace {
// The clip a request captured is still the one in its slot.
bool request_clip_stands(const HighlightRequest& r, int kind) {
  if (r.slot >= g_highlights.count) return false;
  const HighlightRow& row = g_highlights.rows[r.slot];
  return row.time_stamp == r.time_stamp && row.kind == kind && row.score == 89;
}

// The pending request whose delay has run out (or whose play has stopped),
// or null. Delays count down only while play runs.
HighlightRequest* ripe_request() {
  const std::uint8_t situation = get_game_state(1);
  const bool running = situation == kSituationOpenPlay || (situation == kSituationFoul && g_match_frame.replay_record);
  for (HighlightRequest& r : g_highlights.requests) {
    if (r.kind != kRequestFoul && r.kind != kRequestInjury) continue;
    if (!r.pending || r.delay == 0) continue;
    if (r.delay > 1 && running) {
      r.delay = static_cast<std::uint8_t>(r.delay - 1);
      continue;
    }
    r.delay = 0;
    return &r;
  }
  return nullptr;
}

// A goal's clip is never displaced by a request: with one stored as the
// weakest, the request is dropped.
void capture_request(HighlightRequest& r) {
  const int w = weakest_highlight();
  if (g_highlights.count > 0 && g_highlights.rows[w].kind == kCaptureGoal && g_highlights.rows[w].score != 0) {
    r = HighlightRequest{};
    return;
  }
  const int slot = capture_highlight(r.player, 89, r.kind == kRequestFoul ? kCaptureFoul : kCaptureInjury);
  if (slot < 0) {
    r = HighlightRequest{};
    return;
  }
  r.slot = static_cast<std::uint8_t>(slot);
  r.time_stamp = g_highlights.rows[slot].time_stamp;
  r.pending = 0;
  r.reviewed = 0;
}
}  // namespace

int held_foul_clip(int offender) {
  for (HighlightRequest& r : g_highlights.requests) {
    if (r.kind != kRequestFoul || r.player != offender || r.pending || !request_clip_stands(r, kCaptureFoul)) continue;
    r.reviewed = 1;
    return r.slot;
  }
  return -1;
}

void review_foul_requests() {
  for (HighlightRequest& r : g_highlights.requests) {
    if (r.kind != kRequestFoul) continue;
    if (!r.pending && request_clip_stands(r, kCaptureFoul)) {
      if (r.reviewed) g_highlights.rows[r.slot].score = 0;
      else delete_highlight(r.slot);
    }
    r = HighlightRequest{};
  }
}

void review_injury_requests(int force) {
  for (HighlightRequest& r : g_highlights.requests) {
    if (r.kind != kRequestInjury) continue;
    bool changed = true;
    if (is_player_id(r.player)) {
      const MatchPlayer& p = player_by_id(r.player);
      const SquadPlayer& q = squad_player_of(p);
      changed = static_cast<std::uint32_t>(q.injury_kind) != r.injury_value || p.team != r.team ||
                p.squad_slot != r.squad_slot || q.injury_flag == 0;
    }
    if (!changed && !force) continue;
    if (!r.pending && request_clip_stands(r, kCaptureInjury)) {
      if (r.reviewed) g_highlights.rows[r.slot].score = 0;
      else delete_highlight(r.slot);
    }
    r = HighlightRequest{};
  }
}

namespace {
// The watches' counts: where they start, when they look, when they give up
// waiting; the score a rebound's moment gets.
constexpr std::uint8_t kWatchFirst = 2;
constexpr std::uint8_t kHoldCapture = 60;
constexpr std::uint8_t kShotLooks[3] = {60, 90, 120};
constexpr std::uint8_t kShotLast = 150;
constexpr std::uint8_t kReboundLooks[2] = {30, 60};
constexpr std::uint8_t kReboundLast = 90;
constexpr int kReboundScore = 50;
constexpr std::uint16_t kExtensionLast = 300;
constexpr std::uint8_t kBallStateShot = kBallShot, kBallStateOut = kBallOutOfPlay;
// The ball still in play near a goal: in front of the box, or in the goal
// area.
constexpr float kNearBoxX = kBoxLineX, kNearBoxZ = kBoxHalfWidth;
constexpr float kGoalAreaX = 12057.0f, kGoalAreaZ = 2344.0f;
// Captures closer together than this many clock frames (600 more while a
// keeper holds the ball) are one moment.
constexpr std::int32_t kRecentSpan = 450, kRecentHeld = 600;

enum WatchResult { kWatchNone = 0, kWatchHold = 1, kWatchShot = 2, kWatchRebound = 3 };

bool in_goal_area(std::int32_t bx, std::int32_t bz) { return bx > kGoalAreaX && bz < kGoalAreaZ; }

void stop_watches() {
  ReplayTriggers& t = g_replay_triggers;
  t.shot_watch = t.rebound_watch = t.rebound_pre_count = 0;
  t.shot_watch_start = 0;
  if (t.hold_watch != kHoldWatchDone) t.hold_watch = 0;
}

// The watches of catches, shots and rebounds, one step a recorded frame.
WatchResult run_watches() {
  ReplayTriggers& t = g_replay_triggers;
  const std::uint16_t ball_state = g_ball.state & 0xff;
  if (t.extension_a != 0) {
    t.extension_a = static_cast<std::uint16_t>(t.extension_a + 1);
    if (t.extension_a > kExtensionLast || (ball_state != kBallStateShot && ball_state != kBallStateOut)) t.extension_a = 0;
  }
  if (t.extension_b != 0) {
    t.extension_b = static_cast<std::uint16_t>(t.extension_b + 1);
    if (t.extension_b > kExtensionLast) t.extension_b = 0;
  }
  const int hold = g_ball_play.keeper_ball_flag ? 1 : 0;
  if (t.hold_watch == kHoldWatchDone) {
    if (!hold) t.hold_watch = 0;
    return kWatchNone;
  }
  const std::int32_t clock = clock_now();
  const std::int32_t bx = std::abs(static_cast<std::int32_t>(g_ball.m.x));
  const std::int32_t bz = std::abs(static_cast<std::int32_t>(g_ball.m.z));
  const std::int32_t span = kRecentHeld * hold + kRecentSpan;
  const bool recent = std::llabs(static_cast<long long>(g_highlights.last_capture_time) - stamped_now()) < span;
  if (clock > span + 1 && recent) {
    stop_watches();
    return kWatchNone;
  }
  if ((hold && t.catch_flag) || t.hold_watch != 0) {
    if (t.hold_watch == 0) {
      t.catch_state = static_cast<std::uint8_t>(g_ball.state_history[0]);
      t.hold_watch = kWatchFirst;
    } else {
      t.hold_watch = static_cast<std::uint8_t>(t.hold_watch + 1);
    }
    t.shot_watch = t.shot_watch_start = t.rebound_watch = t.rebound_pre_count = 0;
    if (t.hold_watch < kHoldCapture) return kWatchNone;
    g_highlights.last_capture_time = stamped_now();
    t.hold_watch = kHoldWatchDone;
    return kWatchHold;
  }
  if (hold) t.hold_watch = 0;
  if (t.shot_watch_start) {
    t.shot_watch_start = 0;
    t.shot_watch = kWatchFirst;
  } else if (t.shot_watch != 0) {
    t.shot_watch = static_cast<std::uint8_t>(t.shot_watch + 1);
    const std::uint8_t n = t.shot_watch;
    if (n == kShotLast) return kWatchShot;
    const bool look = n == kShotLooks[0] || n == kShotLooks[1] || n == kShotLooks[2];
    if (look) {
      const bool near_box = n != kShotLooks[2] && !hold && bx > kNearBoxX && bz < kNearBoxZ;
      if (!near_box && !in_goal_area(bx, bz)) return kWatchShot;
    }
  }
  if (ball_state == kBallStateShot) t.rebound_pre_count = kWatchFirst;
  else if (t.rebound_pre_count != 0) t.rebound_pre_count = static_cast<std::uint8_t>(t.rebound_pre_count - 1);
  if (t.rebound_watch == 0) {
    if (ball_state == kBallStateOut && t.rebound_pre_count != 0) t.rebound_watch = 1;
  } else {
    t.rebound_watch = static_cast<std::uint8_t>(t.rebound_watch + 1);
    const std::uint8_t n = t.rebound_watch;
    if (n == kReboundLast) return kWatchRebound;
    if ((n == kReboundLooks[0] || n == kReboundLooks[1]) && !in_goal_area(bx, bz)) return kWatchRebound;
  }
  return kWatchNone;
}
}  // namespace

// Every recorded frame runs the watches (forced 0); a set piece that
// stops a shot's watch short keeps the shot at once (forced 1). The requests
// filed by the foul and injury code are captured here once they ripen.
void highlight_capture_check(int forced) {
  if (capture_disabled()) return;
  ReplayTriggers& t = g_replay_triggers;
  if (forced) {
    if (t.shot_watch == 0) return;
    g_highlights.last_capture_time = stamped_now();
    t.shot_watch = 0;
    const bool near_goal = g_match_flow.restart_y > kLowExitHeight && std::fabs(g_match_flow.restart_z) < kNearPostZ;
    if (get_game_state(1) != kSituationOpenPlay && near_goal && t.shot_score < kNearMissScore) t.shot_score = kNearMissScore;
    capture_highlight(255, t.shot_score, kCaptureShot);
    t.set_piece = 0;
    return;
  }
  switch (run_watches()) {
    case kWatchHold: capture_highlight(255, t.catch_score, kCaptureHold); return;
    case kWatchShot: capture_highlight(255, t.shot_score, kCaptureShot); return;
    case kWatchRebound: capture_highlight(255, kReboundScore, kCaptureRebound); return;
    default: break;
  }
  if (HighlightRequest* r = ripe_request()) capture_request(*r);
}

// ------------------------------------------------------------ the programme

namespace {

struct ProgrammeMoment {
  MatchPlayerArray players;
  MotionPlayerTable motions;
  MatchBall ball;
  BallModelPlacement placement;
  MatchFrameValues frame;
  MatchClock clock;
  std::uint8_t appearances[22 * kHighlightAppearanceBytes];
  FigureModelMarks marks;
};
ProgrammeMoment g_programme_moment;

void to_step(std::uint8_t s) { set_game_state(2, s); }

bool viewer_present() {
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index < kAssistController) return true;
  return false;
}

bool skip_pressed() {
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index < kAssistController && (g_match_pads.records[row.controller_index].pressed & kPadSkip)) return true;
  return false;
}

void all_figures_active() {
  for (int i = 0; i < kReplayFigures; ++i)
    if (MotionPlayer* mp = motion_player_of(g_match_players.slots[i])) mp->active = 1;
}

void begin() {
  HighlightProgramme& p = g_highlight_programme;
  p.active = 1;
  if (!request_screen_fade(kFadeKindOut, kFadeSpeed)) return;
  MatchState& s = g_match_state;
  g_programme_moment =
      ProgrammeMoment{s.players, s.motions, s.ball, s.ball_model_placement, s.frame, s.clock, {}, g_figure_model_marks};
  keep_appearances(g_programme_moment.appearances);
  p.saved_period = g_match_frame.period;
  p.saved_parity = g_match_frame.period_parity;
  p.clips_shown = 0;
  p.lineup_shown = 0;
  if (g_highlights.count == 0) {
    to_step(kStepClosing);
    return;
  }
  p.clip = 0;
  p.second_loop = 0;
  set_replay_frame_shown(true);
  g_match_frame.replay_record = 0;
  set_camera_kind(kProgrammeCameraKind);
  seed_programme_camera();
  load_programme_camera_file();
  hud_request_programme_open();
  to_step(kStepFirstClip);
}

void pass_setup() {
  HighlightProgramme& p = g_highlight_programme;
  const HighlightRow& row = g_highlights.rows[p.clip];
  all_figures_active();
  set_ball_model_flag(1);
  p.show_again = 0;
  HighlightWindow& w = p.windows[p.clip];
  if (p.pass == 0) {
    set_net_frozen(0);
    load_highlight_into_ring(p.clip);
    seek_replay_frame(replay_first_frame());
    apply_replay_frame();
    if (!p.second_loop) w = highlight_window(p.clip);
    p.show_again = row.score > 29 && w.pass1_start < 300 ? 1 : 0;
  } else if (p.pass == 1) {
    seek_replay_frame(w.pass1_start);
    apply_replay_frame();
    p.show_again = row.kind == kCaptureGoal && row.category != 2 && row.player < 23 ? 1 : 0;
  } else {
    seek_replay_frame(replay_first_frame());
    apply_replay_frame();
  }
  p.playback_step = kPassSteps[std::min<int>(p.pass, 2)];
  const bool named = row.kind == kCaptureGoal && row.category != 2 && row.player <= kNoCaptionPlayer;
  hud_request_programme_caption(1, named ? row.player : kNoCaptionPlayer, row.minute, 0);
  setup_highlight_shots(w, row, p.pass);
  highlight_camera_step();
  clear_ball_trail();
  ball_trail_record();
  to_step(p.pass == 0 ? kStepModels : kStepFadeIn);
}

// One frame of the frame blend's fade: full at the count's start, gone
// after 30 frames.
void blend_fade_step() {
  HighlightProgramme& p = g_highlight_programme;
  p.fade_counter += 1;
  const float t = static_cast<float>(p.fade_counter) / static_cast<float>(kBlendFrames);
  set_frame_blend_level(p.fade_counter >= kBlendFrames ? 0.0f : 1.0f - t * t);
}

// A merged clip's splice: the picture blends over the rows before the
// splice row and stands still on it for a frame (models, effects and the
// programme camera held), then the appended strike plays on.
void splice_step(const HighlightRow& row) {
  HighlightProgramme& p = g_highlight_programme;
  if (row.splice_row < 0) return;
  const int c = row.splice_row;
  const int at = replay_current_frame();
  if (at == c - 2) {
    p.fade_counter = 0;
    clear_ball_trail();
    set_frame_blend_level(1.0f);
  } else if (at > c - 5) {
    blend_fade_step();
  }
  if (at == c && !p.end_frozen) {
    seek_replay_frame(at + 1);
    apply_replay_frame();
    highlight_camera_step();
    set_model_pose_enabled(0);
    fx_set_param1(0);
    set_net_frozen(1);
    freeze_highlight_camera();
    p.end_frozen = 1;
  } else if (at == c + 1 && p.end_frozen) {
    ball_trail_record();
    set_model_pose_enabled(1);
    fx_set_param1(1);
    set_net_frozen(0);
  }
}

void next_clip_or_restart() {
  HighlightProgramme& p = g_highlight_programme;
  const int old = p.clip;
  p.clip = static_cast<std::uint8_t>(p.clip + 1);
  to_step(old != kHighlightClips - 1 && p.clip < g_highlights.count ? kStepNextClip : kStepRestartList);
}

void play() {
  HighlightProgramme& p = g_highlight_programme;
  if (skip_pressed()) {
    set_frame_blend_level(0.0f);
    request_screen_fade(kFadeKindOut, 255);
    clear_ball_trail();
    play_match_sound_cue(kMatchCueConfirm);
    to_step(kStepClosing);
    return;
  }
  const int current = replay_current_frame();
  if (current == replay_last_frame() || replay_frame_empty(current) || pad_skip_requested()) {
    if (p.pass == 0) p.clips_shown += 1;
    if (p.show_again) {
      p.fade_counter = 0;
      set_frame_blend_level(1.0f);
      p.pass = static_cast<std::uint8_t>(p.pass + 1);
      to_step(kStepPassSetup);
    } else {
      // A splice's blend still running ends with its clip; the nets hold
      // still until the next clip starts.
      set_frame_blend_level(0.0f);
      fx_set_param1(0);
      set_net_frozen(1);
      next_clip_or_restart();
    }
    p.end_frozen = 0;
    return;
  }
  play_replay_frame(p.playback_step, 0, 1);
  all_figures_active();
  apply_replay_frame();
  highlight_camera_step();
  splice_step(g_highlights.rows[p.clip]);
  play_match_sound_cue(kMatchCueHighlightPoll);
}

// The models stop drawing and the effects stand while the next clip is
// made ready; a clip whose scene motions come from a bank other than the
// loaded one waits for that bank (step 3), else its first pass follows
// (step 4).
void load_bank() {
  HighlightProgramme& p = g_highlight_programme;
  set_model_rendering(0);
  fx_set_param0(0);
  fx_set_param1(0);
  p.load_wait = 0;
  const std::uint16_t key = find_highlight_bank_key(p.clip);
  if (key != kNoBankKey && key != loaded_extra_bank_key()) {
    load_extra_motion_bank(key);
    to_step(kStepWaitBank);
    return;
  }
  to_step(kStepPass);
}

// Counts a frame of waiting: after 40 frames the busy sign shows. True
// while the wait may go on.
bool keep_waiting() {
  HighlightProgramme& p = g_highlight_programme;
  p.load_wait += 1;
  if (p.load_wait > kBusySignFrames) hud_request_busy(1);
  return p.load_wait < static_cast<std::uint32_t>(kLongestWaitSeconds * g_sim_rate.sim_fps);
}

// Step 6: the models of the clip's players are rebuilt; then they draw, the
// effects run and the programme's sound starts.
bool models_ready() {
  if (finish_player_model_rebuild() && keep_waiting()) return false;
  hud_request_busy(0);
  set_model_rendering(1);
  fx_set_param0(1);
  fx_set_param1(1);
  play_match_sound_cue(kMatchCueHighlightStart);
  return true;
}

// The players of the match as the programme found them, and their models
// rebuilt for play.
void rebuild_models_for_play() {
  for (int i = 1; i <= kLastPlayer; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    const MatchPlayer& was = g_programme_moment.players.slots[i];
    p.side = was.side;
    p.team = was.team;
    p.squad_slot = was.squad_slot;
  }
  put_back_appearances(g_programme_moment.appearances);
  // The injury marks as they stand in play, not at the last clip's time.
  std::copy(std::begin(g_programme_moment.marks.mark_bits), std::end(g_programme_moment.marks.mark_bits),
            std::begin(g_figure_model_marks.mark_bits));
  std::copy(std::begin(g_programme_moment.marks.third_mark), std::end(g_programme_moment.marks.third_mark),
            std::begin(g_figure_model_marks.third_mark));
  rebuild_player_models();
}

void end() {
  HighlightProgramme& p = g_highlight_programme;
  hud_request_programme_caption(0, -1, -1, -1);
  hud_request_programme_close();
  p.active = 0;
  set_frame_blend_level(0.0f);
  set_net_frozen(0);
  fx_goal_defaults();
  release_programme_camera_file();
  MatchState& s = g_match_state;
  s.players = g_programme_moment.players;
  s.motions = g_programme_moment.motions;
  s.ball = g_programme_moment.ball;
  s.ball_model_placement = g_programme_moment.placement;
  s.frame = g_programme_moment.frame;
  s.clock = g_programme_moment.clock;
  g_match_frame.period = p.saved_period;
  g_match_frame.period_parity = p.saved_parity;
  p.pass = 0;
  set_replay_frame_shown(false);
  clear_replay_buffer();
  set_game_state(1, kSituationPeriodEnd);
  set_game_state(2, 2);
}
}  // namespace

bool highlights_active() { return g_highlight_programme.active != 0; }
bool highlights_showing_clips() {
  const std::uint8_t step = get_game_state(2);
  return highlights_active() && get_game_state(1) == kSituationHighlights && step >= kStepFirstClip &&
         step <= kStepRestartList;
}

int highlights_programme_step(int step) {
  HighlightProgramme& p = g_highlight_programme;
  switch (step) {
    case kStepBegin: begin(); break;
    case kStepFirstClip:
      set_camera_kind(kClipCameraKind);
      fx_goal_defaults();
      hud_request_programme_caption(1, -1, -1, -1);
      load_bank();
      break;
    case kStepWaitBank:
      if (!extra_motion_bank_ready() && keep_waiting()) break;
      to_step(kStepPass);
      break;
    case kStepPass:
      p.pass = 0;
      to_step(kStepPassSetup);
      pass_setup();
      break;
    case kStepPassSetup: pass_setup(); break;
    case kStepModels:
      if (!models_ready()) break;
      to_step(kStepFadeIn);
      [[fallthrough]];
    case kStepFadeIn:
      // The first pass fades in from black; a later one blends out of the
      // last picture of the pass before over 30 frames.
      if (p.pass == 0 && !request_screen_fade(kFadeKindIn, kFadeSpeed)) break;
      if (p.pass != 0) {
        blend_fade_step();
        if (p.fade_counter < kBlendFrames) break;
      }
      to_step(kStepPlay);
      play();
      break;
    case kStepPlay: play(); break;
    case kStepNextClip:
      if (request_screen_fade(kFadeKindOut, kFadeSpeed)) load_bank();
      break;
    case kStepRestartList:
      if (!request_screen_fade(kFadeKindOut, kFadeSpeed)) break;
      // Watched by nobody, the programme shows its list once; a viewer
      // sees it again until he skips.
      if (!viewer_present()) {
        to_step(kStepClosing);
        break;
      }
      p.second_loop = 1;
      advance_programme_camera();
      p.clip = 0;
      load_bank();
      break;
    case kStepClosing:
      to_step(kStepEnd);
      play_match_sound_cue(kMatchCueHighlightStop);
      p.load_wait = 0;
      if (p.lineup_shown) rebuild_models_for_play();
      break;
    case kStepEnd:
      // The models of the match's own players are made again (bounded).
      if (p.lineup_shown && finish_player_model_rebuild() && keep_waiting()) break;
      if (p.lineup_shown) {
        hud_request_busy(0);
        set_model_rendering(1);
      }
      end();
      break;
    default: to_step(kStepEnd); break;
  }
  return 1;
}

std::uint16_t find_highlight_bank_key(int slot) {
  std::uint8_t* clip = highlight_clip(slot);
  if (!clip) return kNoBankKey;
  for (int k = 0; k < kHighlightRowsPerClip; ++k) {
    const std::uint8_t* row = row_at(clip, k);
    if (row_empty(row)) break;
    for (int i = 0; i < kReplayFigures; ++i) {
      const std::uint32_t word =
          plat::load_u32_le(row + kHighlightFigureBytes * static_cast<std::uint32_t>(i) + highlight_field::kMotionWord);
      const std::uint16_t motion = static_cast<std::uint16_t>((word >> 5) & 0x7ff);
      if (motion >= kSceneMotionFrom && motion <= kSceneMotionTo) return plat::load_u16_le(row + highlight_field::kBank4Key);
    }
  }
  return kNoBankKey;
}

void load_highlight_into_ring(int slot) {
  std::uint8_t* clip = highlight_clip(slot);
  if (!clip || !replay_ring()) return;
  clear_replay_buffer();
  const int rows = std::min(highlight_clip_rows(slot), 147);
  for (int k = 0; k < kHighlightRowsPerClip; ++k) {
    const std::uint8_t* row = row_at(clip, k);
    if (row_empty(row)) break;
    row_to_ring(k, row);
  }
  int last = std::max(rows - 1, 0);
  const std::uint8_t category = g_highlights.rows[slot].category;
  if (category >= 6 && category <= 8)
    for (int k = 0; k < rows; ++k)
      if (std::abs(replay_entry_axis(k, kReplayFigures, 0)) >= 15940) {
        last = std::max(k - 1, 0);
        break;
      }
  note_replay_frames_filled(std::max(rows - 1, 0), rows);
  set_replay_range(0, last);
  const HighlightRow& row = g_highlights.rows[slot];
  g_match_frame.period = row.period;
  g_match_frame.period_parity = static_cast<std::uint8_t>(row.period % 2);
  g_match_clock.frames_left = g_match_clock.period_frames - static_cast<std::int32_t>(row.time_stamp);
  restore_highlight_lineup(slot);
  g_highlight_programme.lineup_shown = 1;
}

HighlightWindow highlight_window(int slot) {
  HighlightWindow w;
  w.ball_side = replay_entry_axis(replay_last_frame(), kReplayFigures, 0) > 0 ? 1 : 0;
  if (replay_first_frame() != 0 || replay_last_frame() == 0) return w;
  const std::uint8_t category = g_highlights.rows[slot].category;
  if (category >= 9 && category <= 13) {
    w.pass1_start = 0;
    return w;
  }
  const int last = replay_last_frame();
  if (last + 1 >= 80)
    for (int f = 10; f <= std::min(70, last); ++f) {
      auto play = [](std::uint8_t s) { return s == 1 || s == 2 || s == 3 || s == 8; };
      if (play(replay_ball_state(f)) && !play(replay_ball_state(f - 1))) {
        w.ball_play_frame = static_cast<std::uint16_t>(f);
        break;
      }
    }
  if (category == kGreatSaveCategory) {
    // A great save: the moment just after the shot's last frame in flight
    // (none when the clip ends with the ball still struck).
    if (replay_ball_state(last) == kBallShot) return w;
    for (int f = last - 1; f >= 0; --f)
      if (replay_ball_state(f) == kBallShot) {
        w.key_frame = static_cast<std::uint16_t>(f + 1);
        if (w.key_frame >= 20) w.pass1_start = static_cast<std::uint16_t>(w.key_frame - 20);
        break;
      }
    return w;
  }
  // The key moment: the frame just before the latest run of ball state 4.
  int run_end = -1;
  for (int f = last; f >= 0; --f)
    if (replay_ball_state(f) == kBallShot) {
      run_end = f;
      break;
    }
  if (run_end >= 0) {
    int f = run_end;
    while (f > 0 && replay_ball_state(f - 1) == kBallShot) --f;
    w.key_frame = static_cast<std::uint16_t>(f == 0 ? 0 : f - 1);
    w.pass1_start = static_cast<std::uint16_t>(w.key_frame >= 20 ? w.key_frame - 20 : 0);
  }
  return w;
}
