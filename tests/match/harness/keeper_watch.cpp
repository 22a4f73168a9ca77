/*
 * Runs an observed match to its end and, after each frame, reads the global match state to tally
 * what the two goalkeepers did with the ball. Almost every event is found by comparing the present
 * frame with values remembered from the one before, so each tracker tests first and stores last.
 * The main loop feeds three followers: one for shots a keeper touches, one per keeper for holds,
 * releases, stalls and dives, and one per keeper for quick returns to a state. Their results
 * gather in one report, which a separate function turns into text.
 */
#include "match/harness/keeper_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_flow.h"
#include "match/core/match_state.h"
#include "match/core/abilities.h"
#include "match/keeper/contact_reach.h"
#include "match/core/pitch.h"
#include "match/motion/motion_player.h"
#include "match/keeper/keeper_choice.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_with_ball.h"

namespace kvtest {

namespace {

// Tested on each axis against an anchor, not against the last frame, so slow drift adds up and
// ends a stall. On the scale of `kTwoMetres`, 8 units are about 3 cm.
constexpr float kSamePlace = 8.0f;
constexpr int kKeeperStallSeconds = 4;

// What is remembered of one keeper between frames. `watch_keepers` overwrites `state` and
// `sub_state` at the end of his turn, so the tests before that still see the previous frame.
struct KeeperTrack {
  std::uint8_t state = 255;
  std::uint16_t sub_state = 0;
  float x = 0.0f, z = 0.0f;
  // Frames at the anchor while the ball moved; a frame with the ball at rest neither adds to it
  // nor clears it.
  std::uint32_t still_frames = 0;
  std::uint32_t hold_frames = 0;
  bool was_at_rest = false;
  // Frames of the present shot within 2 m while he stood: they count when
  // the shot ends unless he played it.
  int still_shot_frames = 0;
  bool was_holding = false;
  // His last frame of open play, for a corner given off his touch.
  KeeperCorner last_open;
  // The newest toucher when he went into the save state he is in; whether
  // he has touched the ball since.
  std::uint8_t toucher_at_save = 255;
  // Limits each entry into a save state to one counted touch.
  bool touched_in_save = false;
};

bool counted_save_state(std::uint8_t s) {
  return s == kActKeeperStance || s == kActKeeperCrossDive || s == kActKeeperDiveMiddle || s == kActKeeperDiveHigh ||
         s == kActKeeperDiveLow;
}

// Two metres at 256 units to the metre; compared squared, which spares a square root.
constexpr float kTwoMetres = 512.0f;

// The three states count as one, so a ball passing from one to another is still the same shot.
bool shot_state(std::uint16_t s) { return s == kBallShot || s == kBallStruckFirstTime || s == kBallShotOnRun; }

// His distance from his own goal line, negative behind it.
float from_own_line(const MatchPlayer& k) {
  // Side 0 defends the line at -kGoalLineX and side 1 the one at +kGoalLineX. A side 1 keeper at x
  // = kGoalLineX + 50 gives -(kGoalLineX + 50) + kGoalLineX = -50, behind his line.
  const float s = (k.side & 1) == 0 ? 1.0f : -1.0f;
  return s * k.x + kGoalLineX;
}

bool open_play() {
  return g_match_frame.stack.level[0] == kPhasePlay && g_match_frame.stack.level[1] == kSituationOpenPlay;
}

// Follows each shot on a keeper from the frame it is struck to what became
// of his touch.
class SaveTrack {
 public:
  // Must run once every frame, outside open play too, because the restart situation names many
  // outcomes. A new shot is noted first, then the pending save is followed, then a new touch is
  // looked for, so a save opened here is first followed on the next frame.
  void step(bool play, std::uint32_t frame, double rate, std::vector<KeeperSave>& saves) {
    const std::uint8_t newest = g_ball_play.touch_ids[0];
    const bool shot = shot_state(g_ball.state);
    // A shot starts when the ball enters a shot state in open play, or when the newest toucher
    // changes while it is in one. `was_shot_` still describes the previous frame, so one flight is
    // noted once.
    if (play && shot && (!was_shot_ || newest != shot_toucher_) && is_player_id(newest) && newest <= 22) {
      shot_toucher_ = newest;
      shot_frame_ = frame;
      shot_speed_ = g_ball.m.speed;
      const float goal = side_of_id(newest) == 0 ? kGoalLineX : -kGoalLineX;
      shot_distance_ = std::hypot(g_ball.m.x - goal, g_ball.m.z);
      // A shot by the other side within three seconds of the touch (180 frames at 60 Hz) closes
      // the save. It has to come before `follow`, which would otherwise go on with a save that
      // this shot has already settled.
      if (pending_ && side_of_id(newest) != side_of_id(save_.id) && frame - save_.frame <= 3 * rate) finish("rebound shot", saves);
    }
    if (pending_) follow(play, frame, rate, newest, saves);
    const std::uint8_t keeper = is_player_id(shot_toucher_) ? first_id_of_side(side_of_id(shot_toucher_) ^ 1) : 0;
    // Uses the previous frame's shot flag because his touch may itself have ended the shot state.
    // The change of newest toucher makes it fire once, and while a save is pending a further touch
    // opens no second one.
    if (play && was_shot_ && keeper != 0 && newest == keeper && last_newest_ != keeper && !pending_) {
      const MatchPlayer& k = g_match_players.slots[keeper];
      const MotionPlayer* mp = motion_player_of(k);
      save_ = KeeperSave{};
      save_.frame = frame;
      save_.id = keeper;
      save_.state = k.action_state;
      save_.motion = static_cast<std::uint16_t>(mp ? mp->motion_id : 0);
      save_.shot_speed = shot_speed_;
      save_.shot_distance = shot_distance_;
      // The ball already carries the effect of his touch, so speed and height come from the frame
      // before.
      save_.speed = last_speed_;
      save_.height = last_y_;
      save_.clock = static_cast<std::int32_t>(frame - shot_frame_);
      save_.goalkeeping = rescale_percent(goalkeeping_ability(&k), 20);
      save_.held = g_ball_play.ball_owner == keeper && g_ball.m.flight_state == kBallHeld;
      at_x_ = g_ball.m.x;
      at_z_ = g_ball.m.z;
      pending_ = true;
      out_taken_ = false;
      other_ = 255;
      if (save_.held) finish("held", saves);
    }
    // Stored last: the tests above need the values of the previous frame.
    was_shot_ = play && shot;
    last_newest_ = newest;
    last_speed_ = g_ball.m.speed;
    last_y_ = g_ball.m.y;
  }

 private:
  // Settles the pending save by the first thing that decides it. Each branch that finishes before
  // the end returns at once, since a second `finish` would record the same save twice.
  void follow(bool play, std::uint32_t frame, double rate, std::uint8_t newest, std::vector<KeeperSave>& saves) {
    if (!out_taken_ && frame > save_.frame) {
      out_taken_ = true;
      // A touch his hands close on in the next frame is a catch.
      if (g_ball_play.ball_owner == save_.id && g_ball.m.flight_state == kBallHeld) {
        save_.held = true;
        finish("held", saves);
        return;
      }
      // Mirrors x for side 1, so a positive `dx` leads away from his own goal on either side.
      const float s = side_of_id(save_.id) == 0 ? 1.0f : -1.0f;
      const float dx = (g_ball.m.x - at_x_) * s, dz = std::fabs(g_ball.m.z - at_z_);
      save_.out_speed = g_ball.m.speed;
      save_.out_vertical = g_ball.m.vertical_speed;
      // `dz` has no sign, so the bearing runs from 0 to 180. A move of dx 30, dz 30 gives 45; dx
      // -30, dz 30 gives 135 and also sets `out_toward_line`.
      save_.out_bearing = static_cast<int>(std::lround(std::atan2(dz, dx) * 180.0 / 3.14159265358979));
      save_.out_toward_line = dx < 0.0f;
    }
    // Once play has stopped the situation names the outcome; a stop of another kind goes by who
    // touched the ball after him, if anyone did.
    if (!play) {
      switch (g_match_frame.stack.level[1]) {
        case kSituationCorner: finish("corner", saves); return;
        case kSituationThrowIn: finish("throw-in", saves); return;
        case kSituationGoalKick: finish("goal kick", saves); return;
        case kSituationGoal: finish("goal", saves); return;
        default: finish(other_ == 255 ? "other stop" : (side_of_id(other_) == side_of_id(save_.id) ? "mate" : "opponent"), saves); return;
      }
    }
    // "caught after" means nobody else touched the ball in between, "held later" that an opponent
    // did.
    if (newest == save_.id && g_ball_play.ball_owner == save_.id && g_ball.m.flight_state == kBallHeld) {
      finish(other_ == 255 ? "caught after" : "held later", saves);
      return;
    }
    // A team-mate's touch settles the save at once. An opponent's is only noted, which leaves time
    // for his shot, a stoppage or the keeper's hold to give a more exact outcome.
    if (newest != save_.id && is_player_id(newest) && other_ == 255) {
      other_ = newest;
      other_frame_ = frame;
      if (side_of_id(newest) == side_of_id(save_.id)) {
        finish("mate", saves);
        return;
      }
    }
    // At 60 Hz an opponent's touch stands as the outcome after more than 120 frames, and a ball
    // nobody else touches is given up as loose after more than 600.
    if (other_ != 255 && frame - other_frame_ > 2 * rate) finish("opponent", saves);
    else if (other_ == 255 && frame - save_.frame > 10 * rate) finish("loose", saves);
  }
  // Stores a copy of the save but only the pointer to the outcome, so callers must pass string
  // literals.
  void finish(const char* outcome, std::vector<KeeperSave>& saves) {
    save_.outcome = outcome;
    saves.push_back(save_);
    pending_ = false;
  }

  bool was_shot_ = false, pending_ = false, out_taken_ = false;
  // 255 stands for nobody yet.
  std::uint8_t shot_toucher_ = 255, last_newest_ = 255, other_ = 255;
  std::uint32_t shot_frame_ = 0, other_frame_ = 0;
  std::int32_t shot_speed_ = 0, last_speed_ = 0;
  float shot_distance_ = 0.0f, last_y_ = 0.0f, at_x_ = 0.0f, at_z_ = 0.0f;
  KeeperSave save_;
};

}  // namespace

// Call it every frame, in play or not, so that the length of each state stays right; only returns
// in open play are counted. With a window of 6, state A, then B for 4 frames, then A is a flip;
// with B for 7 frames it is not.
void KeeperFlipTrack::step(std::uint8_t state, bool play, std::uint32_t frame, KeeperFlips& flips) {
  if (state != state_ && state_ != 255) {
    if (play && state == previous_ && frames_in_state_ <= window_) {
      ++flips.count;
      // `std::minmax` returns references to `state_` and `state`, so the pair must be used before
      // `state_` is overwritten below.
      const auto pair = std::minmax(state_, state);
      ++flips.by_pair[{pair.first, pair.second}];
      // Frames count from 1, so 0 can mean no run yet. With a window of 6, flips at frames 100,
      // 108 and 116 make a run of 16; one at 129 comes 13 later, more than 12, and starts a new
      // run.
      if (run_start_ == 0 || frame - last_flip_ > 2 * window_) run_start_ = frame;
      last_flip_ = frame;
      flips.longest_run_frames = std::max(flips.longest_run_frames, frame - run_start_);
    }
    previous_ = state_;
    frames_in_state_ = 0;
  }
  state_ = state;
  ++frames_in_state_;
}

// Each pass steps the match before reading it, so the frame on which `step` reports the end is
// still judged.
KeeperReport watch_keepers(const ObserverOptions& options, std::uint32_t follow_from, std::uint8_t follow_id) {
  KeeperReport r;
  setup_observed_match(options);
  MatchObserver observer(options);
  KeeperTrack tracks[2];
  const std::uint32_t limit = static_cast<std::uint32_t>(kKeeperStallSeconds * options.rate);
  KeeperFlipTrack flip_tracks[2] = {KeeperFlipTrack(options.rate), KeeperFlipTrack(options.rate)};
  KeeperFlips flips;
  SaveTrack saves;
  std::uint32_t frame = 0;
  bool more = true;
  bool was_play = false;
  while (more) {
    more = observer.step();
    ++frame;
    const bool play = open_play();
    // Only the first frame after open play is looked at, so a corner is entered once. `last_open`
    // is written in open play alone and still shows the keeper just before the ball went out.
    if (was_play && !play && g_match_frame.stack.level[1] == kSituationCorner) {
      const std::uint8_t toucher = g_match_flow.out_toucher;
      for (int t = 0; t < 2; ++t)
        if (toucher == first_id_of_side(t)) r.corners.push_back(tracks[t].last_open);
    }
    was_play = play;
    saves.step(play, frame, options.rate, r.saves);
    // With `follow_from` 500 this prints frames 500 to 699, straight to standard output and not
    // into the report.
    if (is_player_id(follow_id) && follow_id <= 22 && frame >= follow_from && frame < follow_from + 200) {
      const MatchPlayer& f = g_match_players.slots[follow_id];
      const MotionPlayer* mp = motion_player_of(f);
      std::printf("follow %u: situation %d state %d.%d motion %d frame %.1f x %.0f z %.0f from line %.0f facing %d speed %d "
                  "ball %.0f %.0f %.0f owner %d in hands %d phase %d mode %d kept %d %d\n",
                  frame, g_match_frame.stack.level[1], f.action_state, f.sub_state, mp ? mp->motion_id : 0,
                  mp ? static_cast<double>(mp->frame) : 0.0, static_cast<double>(f.x), static_cast<double>(f.z),
                  static_cast<double>(from_own_line(f)), f.facing, f.speed, static_cast<double>(g_ball.m.x),
                  static_cast<double>(g_ball.m.y), static_cast<double>(g_ball.m.z), g_ball_play.ball_owner,
                  g_ball_play.keeper_ball_flag, keeper_fields::position_phase(const_cast<MatchPlayer*>(&f)),
                  keeper_fields::approach_mode(const_cast<MatchPlayer*>(&f)), keeper_fields::kept_x(const_cast<MatchPlayer*>(&f)),
                  keeper_fields::kept_z(const_cast<MatchPlayer*>(&f)));
    }
    const bool ball_moves = g_ball.m.speed != 0 || g_ball.m.flight_state == kBallInFlight;
    for (int t = 0; t < 2; ++t) {
      const MatchPlayer& k = g_match_players.slots[first_id_of_side(t)];
      KeeperTrack& w = tracks[t];
      const bool holding = g_ball_play.ball_owner == k.id && g_ball.m.flight_state == kBallHeld;
      if (k.action_state == kActKeeperHolding && w.state != kActKeeperHolding && holding) ++r.holds[t];
      // Despite its name this says only that his state or step has changed since the last frame;
      // that the ball has gone is tested by `!holding`.
      const bool left_hands = w.state != k.action_state || w.sub_state != k.sub_state;
      if (left_hands && w.state == kActKeeperThrow && !holding) ++r.throws[t];
      if (left_hands && w.state == kActKeeperKickOut && !holding) ++r.kicks[t];
      if (k.action_state == kActKeeperHolding && k.sub_state == static_cast<std::uint16_t>(KeeperHoldingStep::kAfterDrop) &&
          w.sub_state != k.sub_state)
        ++r.drops[t];
      const bool releasing = k.action_state == kActKeeperThrow || k.action_state == kActKeeperKickOut;
      // Has to come before `was_holding` is updated. The distance is negative behind the line, so
      // its sign is turned to keep the largest.
      if (w.was_holding && !holding && releasing && from_own_line(k) < 0.0f) {
        ++r.releases_behind_line;
        r.farthest_release_behind = std::max(r.farthest_release_behind, -from_own_line(k));
      }
      w.was_holding = holding;
      if (holding && play && from_own_line(k) < 0.0f) {
        ++r.frames_holding_behind_line;
        r.farthest_holding_behind = std::max(r.farthest_holding_behind, -from_own_line(k));
      }
      if (play) {
        const MotionPlayer* mp = motion_player_of(k);
        w.last_open = KeeperCorner{frame, k.id, k.action_state, k.sub_state, static_cast<std::uint16_t>(mp ? mp->motion_id : 0),
                                   mp ? static_cast<int>(mp->frame) : 0, from_own_line(k), g_ball.m.y,
                                   g_ball_play.keeper_ball_flag != 0, g_ball_play.touch_frames[0]};
      }
      w.hold_frames = holding && play ? w.hold_frames + 1 : 0;
      if (w.hold_frames > r.longest_hold_frames) r.longest_hold_frames = w.hold_frames;
      // A stall needs the same state and a place within 8 units of the anchor on both axes. A
      // change of either, or a stop in play, sets a new anchor and starts the count again.
      const bool same = k.action_state == w.state && std::fabs(k.x - w.x) < kSamePlace && std::fabs(k.z - w.z) < kSamePlace;
      if (!same || !play) {
        w.x = k.x;
        w.z = k.z;
        w.still_frames = 0;
      } else if (ball_moves) {
        ++w.still_frames;
        // Equality, not greater than, counts a long stall once: at 60 Hz on its 241st frame.
        if (w.still_frames == limit + 1) ++r.stalls_over_4s;
        if (w.still_frames > r.longest_stall_frames) {
          r.longest_stall_frames = w.still_frames;
          r.longest_stall_state = k.action_state;
        }
      }
      flip_tracks[t].step(k.action_state, play, frame, flips);
      // Standing still: a second frame at rest in his positioning. The one
      // frame at speed 0 of a sharp turn is not standing, nor is holding
      // his spot through the reaction delay after the shooter's touch.
      const bool at_rest = k.action_state == kActKeeperPosition && k.speed == 0 && !keeper_holds_spot(&k);
      const bool standing = at_rest && w.was_at_rest;
      w.was_at_rest = at_rest;
      // Being the newest toucher means he played the shot, so the still frames gathered for it are
      // dropped.
      if (g_ball_play.touch_ids[0] == k.id) w.still_shot_frames = 0;
      const float dx = g_ball.m.x - k.x, dy = g_ball.m.y - k.y, dz = g_ball.m.z - k.z;
      const bool shot = play && shot_state(g_ball.state);
      if (shot && dx * dx + dy * dy + dz * dz < kTwoMetres * kTwoMetres) {
        ++r.shot_frames_near;
        if (standing) ++w.still_shot_frames;
      }
      // The still frames reach the report only when the shot ends. The test of `more` brings in
      // those of a shot still under way on the last frame.
      if (!shot || !more) {
        r.shot_frames_near_still += w.still_shot_frames;
        w.still_shot_frames = 0;
      }
      if (counted_save_state(k.action_state)) {
        if (k.action_state != w.state) {
          ++r.dives[k.action_state].first;
          w.toucher_at_save = g_ball_play.touch_ids[0];
          w.touched_in_save = false;
        }
        // The newest toucher must have become him since he entered the state. If he already was on
        // entry, that stay is not counted as touched.
        if (!w.touched_in_save && g_ball_play.touch_ids[0] == k.id && w.toucher_at_save != k.id) {
          w.touched_in_save = true;
          ++r.dives[k.action_state].second;
        }
      }
      w.state = k.action_state;
      w.sub_state = k.sub_state;
    }
  }
  r.flips = flips.count;
  r.longest_flip_run_frames = flips.longest_run_frames;
  for (const auto& [pair, count] : flips.by_pair) {
    // On equal counts the earlier pair in map order, the one with the lower states, is kept.
    if (count <= r.flip_pair_count) continue;
    r.flip_pair_count = count;
    r.flip_pair[0] = pair.first;
    r.flip_pair[1] = pair.second;
  }
  r.match = observer.report();
  return r;
}

std::string format_keeper_report(const KeeperReport& r) {
  // Falls back to 60 so that the divisions into seconds never divide by zero.
  const double rate = r.match.rate > 0 ? static_cast<double>(r.match.rate) : 60.0;
  char buf[1024];
  const int n = std::snprintf(buf, sizeof buf,
                "%-22s %10d %10d\n%-22s %10d %10d\n%-22s %10d %10d\n%-22s %10d %10d\n"
                "%-22s %10.1f s\n%-22s %10.1f s (state %d)\n%-22s %10d\n",
                "keeper holds", r.holds[0], r.holds[1], "keeper throws", r.throws[0], r.throws[1], "keeper kicks",
                r.kicks[0], r.kicks[1], "keeper drops", r.drops[0], r.drops[1], "longest keeper hold",
                static_cast<double>(r.longest_hold_frames) / rate, "longest keeper stall",
                static_cast<double>(r.longest_stall_frames) / rate, r.longest_stall_state, "keeper stalls over 4 s",
                r.stalls_over_4s);
  // `snprintf` returns the length it needed, or a negative number on failure, so the second part
  // is appended only if the first fitted whole.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buf)
    std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n),
                  "%-22s %10d (most %d<->%d: %d; longest run %.1f s)\n%-22s %10d (standing still %d)\n", "keeper flips",
                  r.flips, r.flip_pair[0], r.flip_pair[1], r.flip_pair_count,
                  static_cast<double>(r.longest_flip_run_frames) / rate, "shot frames within 2 m", r.shot_frames_near,
                  r.shot_frames_near_still);
  std::string out = buf;
  std::snprintf(buf, sizeof buf, "%-22s %10d (farthest %.0f behind the line)\n%-22s %10d (farthest %.0f)\n%-22s %10zu\n",
                "releases behind line", r.releases_behind_line, static_cast<double>(r.farthest_release_behind),
                "frames held behind line", r.frames_holding_behind_line, static_cast<double>(r.farthest_holding_behind),
                "corners off a keeper", r.corners.size());
  out += buf;
  for (const KeeperCorner& c : r.corners) {
    std::snprintf(buf, sizeof buf,
                  "  keeper corner: frame %u id %d state %d.%d motion %d frame %d from line %.0f ball y %.0f in hands %d "
                  "touched %d frames before\n",
                  c.frame, c.id, c.state, c.sub_state, c.motion, c.motion_frame, static_cast<double>(c.from_line),
                  static_cast<double>(c.ball_y), c.in_hands ? 1 : 0, c.frames_since_touch);
    out += buf;
  }
  out += "keeper save states    ";
  for (const auto& [state, counts] : r.dives) {
    std::snprintf(buf, sizeof buf, " %d: %d (touched %d)", state, counts.first, counts.second);
    out += buf;
  }
  out += "\n";
  // Index 0 is for held saves, 1 for those sent on. String keys group outcomes by their text,
  // where `const char*` keys would compare addresses.
  std::map<std::string, int> by_outcome[2];
  for (const KeeperSave& v : r.saves) ++by_outcome[v.held ? 0 : 1][v.outcome];
  std::snprintf(buf, sizeof buf, "%-22s %10zu\n", "keeper saves", r.saves.size());
  out += buf;
  for (int h = 0; h < 2; ++h)
    for (const auto& [name, count] : by_outcome[h]) {
      std::snprintf(buf, sizeof buf, "  %s: %s %d\n", h == 0 ? "held" : "sent on", name.c_str(), count);
      out += buf;
    }
  for (const KeeperSave& v : r.saves) {
    std::snprintf(buf, sizeof buf,
                  "  keeper save: frame %u id %d state %d motion %d shot %d from %.0f; met at %d height %.0f after %d "
                  "frames (gk %u); %s out %d bearing %d%s vy %.0f -> %s\n",
                  v.frame, v.id, v.state, v.motion, v.shot_speed, static_cast<double>(v.shot_distance), v.speed,
                  static_cast<double>(v.height), v.clock, v.goalkeeping, v.held ? "held" : "sent on", v.out_speed,
                  v.out_bearing, v.out_toward_line ? " back" : "", static_cast<double>(v.out_vertical), v.outcome);
    out += buf;
  }
  return out;
}

}  // namespace kvtest
