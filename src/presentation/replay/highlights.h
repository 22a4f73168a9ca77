// Highlights: notable moments copied out of the replay ring into up to six
// clips while the match runs, and the programme that plays them back at
// half time and full time (MatchSituation 14).
//
// A clip block (94,528 bytes, from the highlight pool) holds the capture's
// time stamp, 150 rows (every second ring frame of the moment, oldest first;
// a row whose ball x is 0x7fff ends the clip) and the 22 players'
// appearance records. Rows hold absolute positions. A row of 624 bytes:
//   0    23 figures of 26 bytes: +0 x, +2 height, +4 z (s16), +6 facing,
//        +8 motion frame (f32), +12 motion word (bits 0-1 advance while
//        blending, 2 mirror, 3 blending, 4 blend event, 5-15 motion,
//        16 previous-motion flag, 18-28 previous motion), +16 previous frame
//        (f32), +20 previous word, +22 blend level, +24 head-look word
//   598  ball rotation (4 x s16), 606 ball x, 608 height, 610 z, 612 ball
//        state, 613 net state and the byte after it, 616 bank-4 key
// Each clip has a HighlightRow: what it shows, how it ranks and which camera
// the programme films it with.
#pragma once

#include <cstdint>

#include "presentation/highlight_pool.h"

inline constexpr int kHighlightRowsPerClip = 150;
inline constexpr std::uint32_t kHighlightRowBytes = 624;
inline constexpr std::uint32_t kHighlightFigureBytes = 26;
inline constexpr std::uint32_t kHighlightAppearanceBytes = 42;

namespace highlight_field {
inline constexpr std::uint32_t kTimeStamp = 0, kRows = 4;
inline constexpr std::uint32_t kAppearance = kRows + kHighlightRowsPerClip * kHighlightRowBytes;
// Figure entry.
inline constexpr std::uint32_t kX = 0, kFacing = 6, kFrame = 8, kMotionWord = 12, kPreviousFrame = 16,
                               kPreviousWord = 20, kBlendLevel = 22, kLookWord = 24;
// Row.
inline constexpr std::uint32_t kBallRotation = 598, kBallX = 606, kBallState = 612, kNetState = 613,
                               kBank4Key = 616;
}  // namespace highlight_field
static_assert(highlight_field::kAppearance + 22 * kHighlightAppearanceBytes == kHighlightClipBytes);

// Capture kinds.
enum HighlightCaptureKind : std::uint8_t {
  kCaptureGoal = 0,
  kCaptureBallOut = 1,
  kCaptureCorner = 2,
  kCaptureShot = 3,
  kCaptureHold = 4,
  kCaptureRebound = 5,
  kCaptureFoul = 6,
  kCaptureInjury = 9,
};

struct HighlightRow {
  std::uint8_t period = 0;
  std::uint8_t player = 255;
  std::uint8_t team = 255;
  std::uint8_t squad_slot = 255;
  std::uint8_t kind = 0;
  std::uint8_t event_kind = 255;
  std::uint8_t category = 8;
  std::uint8_t score = 0;
  std::uint8_t lineup[22] = {};
  std::uint8_t minute = 0;
  std::uint8_t shown = 1;
  std::uint8_t team_scores[2] = {};
  std::uint32_t time_stamp = 0;
  std::int16_t splice_row = -1;
};

// A moment the foul or injury code asked to keep: captured once its delay
// has run out (or play stopped), then reviewed when the foul is decided.
enum HighlightRequestKind : std::uint32_t { kRequestFree = 0, kRequestFoul = 1, kRequestInjury = 2 };
struct HighlightRequest {
  std::uint32_t kind = kRequestFree;
  std::uint8_t pending = 0;
  std::uint8_t delay = 0;
  std::uint8_t slot = 0;
  std::uint8_t reviewed = 0;
  std::uint32_t time_stamp = 0;
  std::uint8_t player = 255;
  std::uint8_t team = 255;
  std::uint8_t squad_slot = 255;
  std::uint32_t injury_value = 0;
};
inline constexpr int kHighlightRequests = 6;

// The clips of the match. Lifetime: per match (the clip blocks belong to
// the highlight pool); reset_highlights for tests.
struct Highlights {
  // Slots in use 0..count-1; slot i shows pool block clip[i].
  std::uint8_t count = 0;
  std::int8_t clip[kHighlightClips] = {-1, -1, -1, -1, -1, -1};
  HighlightRow rows[kHighlightClips];
  // The last capture time, (period + 1) x clock; the largest value after a
  // clear of the ring.
  std::int32_t last_capture_time = 0x7fffffff;
  HighlightRequest requests[kHighlightRequests];
};
extern Highlights g_highlights;
void reset_highlights();

// Copies the moment in the ring into a clip; the slot 0..5, or -1.
int capture_highlight(int player, int score, int kind);
// Whether the ball that left play beside a goal crossed its line between
// the posts in a recorded frame.
bool goal_line_crossed();
// The near-miss replays' captures (only while a set piece asked for the
// replay): a goal kick's near miss is kept by its player with a score from
// the ball's exit speed and how near the goal it went out (at most 40); a
// corner's with score 20.
void start_capture_kind2();
void start_capture_kind3();
// The goal replay's capture (score 90).
void start_capture_goal(int player);
// The foul replay's capture: score 70 for a foul at the edge of the
// offender's own box, else 55 with an injury of class 1 or 2, else 10.
void start_capture_foul(int player);
// The clip slot of the offender's foul request whose moment stands ready
// (captured and still in its slot), marked as replayed so that the review
// keeps it; -1 when there is none.
int held_foul_clip(int offender);
// The first free request record, or null.
HighlightRequest* new_highlight_request();
// Files a foul (kRequestFoul) or injury (kRequestInjury) request for
// player: 1, or 0 when no record is free or the player is none.
int file_highlight_request(int kind, int player);
void clear_highlight_requests();
// A foul's request whose clip still stands: kept (score 0) when the foul
// was reviewed, else the clip is deleted; the request is freed either way.
void review_foul_requests();
// An injury's request whose player's record no longer matches (or every
// one when forced) is reviewed the same way.
void review_injury_requests(int force);
// Called by every recording (forced 0) and two set-piece handlers (1).
void highlight_capture_check(int forced);
void reset_highlight_capture_time();
void move_highlight(int from, int to);
void delete_highlight(int slot);
int weakest_highlight();
int highlight_clip_rows(int slot);
// Makes room at the end of slot's clip for a strike of drop rows that is
// appended to it: the row from which the appended rows are written (the
// splice row, replacing the older part's last row). When the clip is too
// full, its first drop rows give way. A strike of more than 60 rows keeps
// nothing of the clip (0).
int merge_highlight(int slot, int drop);
// The players of the clip's moment: sides, teams and squad slots from its
// row, their appearance records back into their models, the squad model
// marks as they stood at its time, and every player model rebuilt.
void restore_highlight_lineup(int slot);
// The bank-4 key of the first row in which a figure plays a scene motion
// of an extra bank (1482..1505); 0xffff when none does.
std::uint16_t find_highlight_bank_key(int slot);
// The bytes of slot's clip block, or null.
std::uint8_t* highlight_clip(int slot);

// The programme: the step of MatchSituation 14 (level 2); returns 1 (it
// moves the steps and hands the match on itself).
int highlights_programme_step(int step);
bool highlights_active();
// While the programme shows its clips: from its first clip to the end of
// its list (a viewer leaves with the skip of highlights_play).
bool highlights_showing_clips();
// Loads a clip into the ring (window 0..last, shown frame 0).
void load_highlight_into_ring(int slot);

// Per-clip window of the programme.
struct HighlightWindow {
  std::uint16_t pass1_start = 300;
  std::uint16_t key_frame = 300;
  std::uint16_t ball_play_frame = 300;
  std::uint8_t subject = 0;
  std::uint32_t ball_side = 0;
};
HighlightWindow highlight_window(int slot);

// The programme's state. Lifetime: one programme; reset with the
// highlights.
struct HighlightProgramme {
  std::uint8_t active = 0;
  std::uint8_t clip = 0;
  std::uint8_t pass = 0;
  std::uint8_t playback_step = 4;
  std::uint8_t show_again = 0;
  std::uint8_t second_loop = 0;
  std::uint8_t end_frozen = 0;
  std::uint32_t fade_counter = 0;
  // Frames spent waiting for a motion bank or the models.
  std::uint32_t load_wait = 0;
  // A clip's players were put on the pitch: the match's own come back
  // (their models rebuilt) when the programme ends.
  std::uint8_t lineup_shown = 0;
  std::uint8_t saved_period = 0, saved_parity = 0;
  // Clips shown since the programme began (the tests' and observer's view).
  std::uint32_t clips_shown = 0;
  HighlightWindow windows[kHighlightClips];
};
extern HighlightProgramme g_highlight_programme;
