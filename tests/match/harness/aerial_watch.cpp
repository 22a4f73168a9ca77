#include "match/harness/aerial_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "match/actions/shared/ability_scaling.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/core/match_random.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace kvtest {

namespace {

// A ball counts as high when its path climbs above this, and it has dropped
// when it comes down through the head height below.
constexpr float kHighBall = -700.0f;
constexpr float kHeadHeight = -420.0f;
constexpr std::uint8_t kRunToBallState = 27;

// Men of both teams within this of the ball where it comes down make it a
// contested high ball.
constexpr float kContestReach = 512.0f;
// A touch above this counts as one at head height or higher.
constexpr float kTouchedHigh = -300.0f;

bool jump_state(std::uint8_t s) { return s == kActJumpPlay || s == kActJumpClear; }
bool volley_state(std::uint8_t s) { return s == kActVolley || s == kActVolleyClear; }

struct ManTrack {
  float x0 = 0, z0 = 0;
  std::string states;
  std::uint8_t last_state = 255;
  std::uint16_t last_sub = 0xffff;
  bool jumped = false;  // his jumping motion ran (36 or 37 from sub-state 3 on)
  // The jump state and sub-state he was handed from to a volley state, or 0,
  // and the volley state and sub-state he was handed to.
  std::uint8_t handed_state = 0;
  std::uint16_t handed_sub = 0;
  std::uint8_t volley_state = 0;
  std::uint16_t volley_sub = 0;
  // The plan's frames, counted from the kick (-1 when not seen): when he
  // came into the jump states, when his jumping motion began and when he
  // was handed to the volley; and at his coming in, the frames until the
  // ball comes down to the height his head reaches in a jump.
  int in_at = -1, up_at = -1, handed_at = -1, reach_in = -1;
};

struct HighBall {
  bool on = false;
  std::uint32_t kick_frame = 0;
  std::uint8_t kicker = 255;
  std::uint8_t kicker_state = 0;
  int drop_index = -1;  // frames after the kick, -1 when it never drops in view
  float drop_x = 0, drop_z = 0, land_x = 0, land_z = 0;
  bool contest_listed = false;
  // Struck at a restart (a goal kick, a free kick) and followed from the
  // frame play ran again.
  bool restart = false;
  ManTrack men[23];
};

// The contested high balls: men of both teams within reach where the ball
// comes down at head height (a touch that high or its drop through head
// height). Each man there jumped, was handed from the jump states to a
// volley, or never went up: then the state he was in and his aerial step.
struct ContestTally {
  int balls = 0;
  int by_jumps[3] = {0, 0, 0};
  std::map<std::string, int> kept_out;
  // The plan's timing, in frames summed over the men within reach: those
  // who jumped (from coming in to going up, and from going up to the ball
  // at their reach), and those handed to a volley as they came in or later
  // in the plan (the ball's frames to their reach at the hand-over).
  struct Timing {
    int men = 0;
    long first = 0, second = 0;
  };
  Timing jumped, handed_in, handed_later;
};

// The frames until the predicted ball, falling, comes down to the height a
// man's head reaches in a jump (48 lower for all but his side's active
// player), or -1 when it does not within the prediction.
int frames_to_jump_reach(const MatchPlayer& m) {
  const bool active = g_active_player_pair[m.side & 1].active == m.id;
  const auto reach = static_cast<float>(scale_by_ability(&m, -544) + (active ? 0 : 48));
  const BallPrediction& p = g_ball.prediction;
  for (int i = 0; i < kPredictionFrames; ++i)
    if (p.y[i] > reach && p.vertical_speed[i] >= 0.0f) return i;
  return -1;
}

bool in_play() {
  return g_match_frame.stack.level[0] == kPhasePlay && g_match_frame.stack.level[1] == kSituationOpenPlay;
}

float dist(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }

void begin(HighBall& h, std::uint32_t frame, std::uint8_t kicker) {
  h = HighBall{};
  h.on = true;
  h.kick_frame = frame;
  h.kicker = kicker;
  h.kicker_state = kicker >= 1 && kicker <= 22 ? player_by_id(kicker).action_state : 0;
  const BallPrediction& p = g_ball.prediction;
  bool peaked = false;
  for (int i = 0; i < kPredictionFrames; ++i) {
    if (p.y[i] < kHighBall) peaked = true;
    if (peaked && p.y[i] > kHeadHeight) {
      h.drop_index = i;
      h.drop_x = p.x[i];
      h.drop_z = p.z[i];
      break;
    }
  }
  h.land_x = static_cast<float>(g_ball_play.landing_point_x);
  h.land_z = static_cast<float>(g_ball_play.landing_point_z);
  for (std::uint8_t id = 1; id <= 22; ++id) {
    const MatchPlayer& m = player_by_id(id);
    h.men[id].x0 = m.x;
    h.men[id].z0 = m.z;
  }
}

void follow(HighBall& h, std::uint32_t frame) {
  for (std::uint8_t id = 1; id <= 22; ++id) {
    const MatchPlayer& m = player_by_id(id);
    ManTrack& t = h.men[id];
    const int at = static_cast<int>(frame - h.kick_frame);
    if (jump_state(m.action_state) && t.in_at < 0) {
      t.in_at = at;
      t.reach_in = frames_to_jump_reach(m);
    }
    if (jump_state(m.action_state) && m.sub_state >= 3) {
      t.jumped = true;
      if (t.up_at < 0) t.up_at = at;
    }
    if (jump_state(t.last_state) && volley_state(m.action_state) && t.handed_state == 0) {
      t.handed_state = t.last_state;
      t.handed_sub = t.last_sub;
      t.volley_state = m.action_state;
      t.volley_sub = m.sub_state;
      t.handed_at = at;
    }
    if (m.action_state != t.last_state || m.sub_state != t.last_sub) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%u.%u@%u", t.states.empty() ? "" : ">", m.action_state, m.sub_state,
                    frame - h.kick_frame);
      if (t.states.size() < 160) t.states += buf;
      t.last_state = m.action_state;
      t.last_sub = m.sub_state;
    }
  }
}

void list_contest(HighBall& h, ContestTally& tally) {
  bool near[2] = {false, false};
  for (std::uint8_t id = 1; id <= 22; ++id) {
    const MatchPlayer& m = player_by_id(id);
    if (dist(m.x, m.z, g_ball.m.x, g_ball.m.z) <= kContestReach) near[id < first_id_of_side(1) ? 0 : 1] = true;
  }
  if (!near[0] || !near[1]) return;
  h.contest_listed = true;
  tally.balls += 1;
  int jumps = 0;
  std::printf("HD kick f%u ball (%.0f,%.0f,h%.0f):", h.kick_frame, g_ball.m.x, g_ball.m.z, g_ball.m.y);
  for (std::uint8_t id = 1; id <= 22; ++id) {
    const MatchPlayer& m = player_by_id(id);
    const float d = dist(m.x, m.z, g_ball.m.x, g_ball.m.z);
    if (d > kContestReach) continue;
    const ManTrack& t = h.men[id];
    char why[64];
    char frames[96] = "";
    if (t.jumped && t.in_at >= 0 && t.up_at >= 0 && t.reach_in >= 0) {
      tally.jumped.men += 1;
      tally.jumped.first += t.up_at - t.in_at;
      tally.jumped.second += t.in_at + t.reach_in - t.up_at;
    } else if (!t.jumped && t.handed_state != 0 && t.in_at >= 0 && t.reach_in >= 0) {
      ContestTally::Timing& k = t.handed_sub == 0 ? tally.handed_in : tally.handed_later;
      k.men += 1;
      k.first += t.handed_at - t.in_at;
      k.second += t.in_at + t.reach_in - t.handed_at;
    }
    if (t.jumped) {
      std::snprintf(why, sizeof why, "jumped");
      std::snprintf(frames, sizeof frames, " (in %d, reach in %d, up %d)", t.in_at, t.reach_in, t.up_at);
      jumps += 1;
    } else if (t.handed_state != 0) {
      std::snprintf(why, sizeof why, "handed %u.%s to volley", t.handed_state, t.handed_sub == 0 ? "0" : "1+");
      std::snprintf(frames, sizeof frames, " (in %d, reach in %d, handed %d to %u.%u)", t.in_at, t.reach_in,
                    t.handed_at, t.volley_state, t.volley_sub);
    } else {
      const bool active = g_active_player_pair[m.side & 1].active == id;
      std::snprintf(why, sizeof why, "never up: st %u %s as%u", m.action_state, active ? "active" : "other",
                    active ? m.aerial_step : 0);
    }
    if (!t.jumped) tally.kept_out[why] += 1;
    std::printf("  p%u %.0f %s%s", id, d, why, frames);
  }
  std::printf("\n");
  tally.by_jumps[std::min(jumps, 2)] += 1;
}

void finish(const HighBall& h, std::uint32_t frame, const char* why, std::uint8_t toucher) {
  std::printf(
      "HB kick f%u by %u (st %u) drop in %d at (%.0f,%.0f) land "
      "(%.0f,%.0f) ball now (%.0f,%.0f,h%.0f) +%u %s%s",
      h.kick_frame, h.kicker, h.kicker_state, h.drop_index, h.drop_x, h.drop_z, h.land_x, h.land_z, g_ball.m.x,
      g_ball.m.z, g_ball.m.y, frame - h.kick_frame, why, h.restart ? " restart" : "");
  if (toucher >= 1 && toucher <= 22) std::printf(" next %u st %u", toucher, player_by_id(toucher).action_state);
  // Each side's active player: his state, aerial step and distance from the ball.
  for (int side = 0; side < 2; ++side) {
    const std::uint8_t a = g_active_player_pair[side].active;
    if (a < 1 || a > 22) continue;
    const MatchPlayer& m = player_by_id(a);
    std::printf(" active s%d p%u st %u.%u as%u %.0f away", side, a, m.action_state, m.sub_state, m.aerial_step,
                dist(m.x, m.z, g_ball.m.x, g_ball.m.z));
  }
  std::printf("\n");
  for (int side = 0; side < 2; ++side) {
    std::uint8_t best[2] = {255, 255};
    float bd[2] = {1e9f, 1e9f};
    for (std::uint8_t id = first_id_of_side(side); id < first_id_of_side(side) + kPlayersPerSide; ++id) {
      const MatchPlayer& m = player_by_id(id);
      const float d = dist(m.x, m.z, g_ball.m.x, g_ball.m.z);
      if (d < bd[0]) {
        bd[1] = bd[0];
        best[1] = best[0];
        bd[0] = d;
        best[0] = id;
      } else if (d < bd[1]) {
        bd[1] = d;
        best[1] = id;
      }
    }
    for (int k = 0; k < 2; ++k) {
      if (best[k] == 255) continue;
      const MatchPlayer& m = player_by_id(best[k]);
      const ManTrack& t = h.men[best[k]];
      std::printf(
          "   s%d p%-2u ck%u job%-2u act%c ph%u as%u  kick %.0f from "
          "drop, now %.0f from ball (%.0f from drop)  "
          "spd %d  reach %d meet h%d in %u  %s\n",
          side, best[k], m.control_kind, m.job, g_active_player_pair[side].active == best[k] ? 'A' : '-',
          m.attack_mode_phase, m.aerial_step, dist(t.x0, t.z0, h.drop_x, h.drop_z), bd[k],
          dist(m.x, m.z, h.drop_x, h.drop_z), m.speed, m.action_param_a, m.action_param_d, m.state_bytes[3],
          t.states.c_str());
    }
  }
}

// Men of the run to the ball (state 27) who take a meeting point at head
// height: how many are farther from that point 0.6 s later, and how many of
// those were in a reverse turn or a running turn when they took it.
struct LostHeadPoints {
  struct Man {
    std::uint32_t from = 0;
    float x = 0, z = 0, d = 0;
    std::uint16_t motion = 0;
  };
  Man men[kMatchPlayerSlots];
  int chosen = 0, farther = 0, from_reverse_turn = 0, from_running_turn = 0;
  void step(std::uint32_t frame) {
    const std::uint32_t later = static_cast<std::uint32_t>(g_sim_rate.sim_fps) * 6 / 10;
    for (std::uint8_t id = 1; id <= 22; ++id) {
      const MatchPlayer& m = player_by_id(id);
      Man& t = men[id];
      if (m.action_state != kRunToBallState) {
        t.from = 0;
        continue;
      }
      const MotionPlayer* mp = motion_player_of(m);
      // The kept point's height (meet_point_height), in the head band.
      const bool head = m.action_param_d >= 450 && m.action_param_d <= 800;
      if (t.from == 0 && head) {
        t.from = frame;
        t.x = static_cast<float>(m.action_param_c);
        t.z = static_cast<float>(m.action_flags);
        t.d = dist(m.x, m.z, t.x, t.z);
        t.motion = mp ? mp->motion_id : 0;
        ++chosen;
      } else if (t.from != 0 && frame == t.from + later && dist(m.x, m.z, t.x, t.z) > t.d) {
        ++farther;
        if (t.motion == 3) ++from_reverse_turn;
        if (t.motion == 295 || (t.motion >= 693 && t.motion <= 699)) ++from_running_turn;
      }
    }
  }
};

// The aerial duels as the match report counts them (men of both sides in
// the jump states at once), each listed at its first touch: the two men,
// where each stood in his jump, and who touched the ball first, in what
// state; the closing lines count the first touches by kind.
struct DuelList {
  bool on = false, awaits = false;
  std::uint32_t from = 0;
  std::uint8_t men[2] = {0, 0};
  std::uint8_t states[2] = {0, 0};
  std::uint16_t subs[2] = {0, 0};
  std::map<std::string, int> first_touches;
  static std::uint8_t first_up(int side) {
    for (std::uint8_t id = first_id_of_side(side); id < first_id_of_side(side) + kPlayersPerSide; ++id)
      if (jump_state(player_by_id(id).action_state)) return id;
    return 0;
  }
  // Each man's way through the duel: his state changes by the frame, the
  // ball's height and vertical speed as he left the ground, and at his key
  // frame how far his head (the jump motion's contact point) was from the
  // ball across and in height; listed for the duels no man of the two headed.
  std::string trail[2];
  std::uint8_t seen_state[2] = {0, 0};
  std::uint16_t seen_sub[2] = {0, 0};
  float other_man_gap(int k) const {
    const MatchPlayer& a = player_by_id(men[k]);
    const MatchPlayer& b = player_by_id(men[1 - k]);
    return dist(a.x, a.z, b.x, b.z);
  }
  void watch_man(int k, std::uint32_t frame) {
    const MatchPlayer& m = player_by_id(men[k]);
    if (m.action_state == seen_state[k] && m.sub_state == seen_sub[k]) return;
    char buf[200];
    int n = std::snprintf(buf, sizeof buf, " +%u:%u.%u", frame - from, m.action_state, m.sub_state);
    if (jump_state(m.action_state) && m.sub_state == 3)
      n += std::snprintf(buf + n, sizeof buf - n, "(ball h%.0f vy%.0f %.0f away, the other man %.0f away)", g_ball.m.y,
                         g_ball.m.vertical_speed, dist(m.x, m.z, g_ball.m.x, g_ball.m.z), other_man_gap(k));
    const MotionPlayer* mp = motion_player_of(m);
    if (jump_state(seen_state[k]) && seen_sub[k] == 3 && mp != nullptr) {
      const BoneWorldPosition kept = g_bone_world_position;
      motion_contact_point(&m, mp->motion_id, static_cast<int>(mp->frame), m.facing, mp->mirror);
      std::snprintf(buf + n, sizeof buf - n, "(key m%u head %.0f across, %.0f below the ball, the other man %.0f away)",
                    mp->motion_id, dist(g_bone_world_position.x, g_bone_world_position.z, g_ball.m.x, g_ball.m.z),
                    g_ball.m.y - g_bone_world_position.y, other_man_gap(k));
      g_bone_world_position = kept;
    }
    trail[k] += buf;
    seen_state[k] = m.action_state;
    seen_sub[k] = m.sub_state;
  }
  void step(std::uint32_t frame, bool playing) {
    const std::uint8_t a = playing ? first_up(0) : 0, b = playing ? first_up(1) : 0;
    const bool duel = a != 0 && b != 0;
    if (duel && !on) {
      awaits = true;
      from = frame;
      men[0] = a;
      men[1] = b;
      for (int k = 0; k < 2; ++k) {
        states[k] = player_by_id(men[k]).action_state;
        subs[k] = player_by_id(men[k]).sub_state;
        trail[k].clear();
        seen_state[k] = 0;
        seen_sub[k] = 0;
      }
    }
    on = duel;
    if (!awaits) return;
    for (int k = 0; k < 2; ++k) watch_man(k, frame);
    if (!playing) {
      awaits = false;
      first_touches["play stopped"] += 1;
      return;
    }
    if (g_loose_ball.frames_since_touch > 1.0f) return;
    awaits = false;
    const std::uint8_t t = g_ball_play.touch_ids[0];
    if (t < 1 || t > 22) return;
    const MatchPlayer& m = player_by_id(t);
    const bool one_of_them = t == men[0] || t == men[1];
    std::string kind = one_of_them ? (jump_state(m.action_state) ? "headed by one of its men" : "one of its men, landed")
                       : m.side == player_by_id(men[0]).side ? "a team-mate of the first man"
                                                             : "a team-mate of the second man";
    if (!one_of_them) kind += is_keeper_id(t) ? " (the keeper)" : "";
    char st[16];
    std::snprintf(st, sizeof st, " in %u", m.action_state);
    if (!one_of_them || !jump_state(m.action_state)) kind += st;
    first_touches[kind] += 1;
    std::printf("DU f%u men p%u (%u.%u at the start, now %u.%u) and p%u (%u.%u, now %u.%u): +%u first touch p%u %u.%u, %s\n",
                from, men[0], states[0], subs[0], player_by_id(men[0]).action_state,
                player_by_id(men[0]).sub_state, men[1], states[1], subs[1],
                player_by_id(men[1]).action_state, player_by_id(men[1]).sub_state, frame - from, t, m.action_state,
                m.sub_state, kind.c_str());
    if (!one_of_them || !jump_state(m.action_state))
      for (int k = 0; k < 2; ++k) std::printf("DU   p%u:%s\n", men[k], trail[k].c_str());
  }
};

// Every jump as its motion begins (36 or 37 coming into sub-state 3): its
// motion, whether one of the opposing active pair stood near enough to
// spoil the jump, whether an opponent was up at once, and whether the man
// played the ball before he came down. The closing lines count the motions.
struct JumpStarts {
  static constexpr float kSpoilReach = 224.0f;
  struct Tally {
    int jumps = 0, spoilable = 0, opponent_up = 0, played = 0;
  };
  std::map<unsigned, Tally> by_motion;
  std::uint16_t last_sub[23] = {};
  std::uint8_t last_state[23] = {};
  unsigned motion_of_jump[23] = {};
  bool counting[23] = {};
  void step(bool playing) {
    for (std::uint8_t id = 1; id <= 22; ++id) {
      const MatchPlayer& m = player_by_id(id);
      const bool up = playing && jump_state(m.action_state) && m.sub_state >= 3;
      const bool was_up = jump_state(last_state[id]) && last_sub[id] >= 3;
      if (up && !was_up) {
        const MotionPlayer* mp = motion_player_of(m);
        const unsigned k = mp ? mp->motion_id : 0u;
        Tally& t = by_motion[k];
        ++t.jumps;
        const ActivePlayerPair& pair = g_active_player_pair[(m.side & 1) ^ 1];
        bool spoil = false;
        for (std::uint8_t o : {pair.active, pair.second})
          if (o >= 1 && o <= 22 && dist(m.x, m.z, player_by_id(o).x, player_by_id(o).z) < kSpoilReach) spoil = true;
        t.spoilable += spoil ? 1 : 0;
        bool other_up = false;
        for (std::uint8_t o = first_id_of_side((m.side & 1) ^ 1); o < first_id_of_side((m.side & 1) ^ 1) + kPlayersPerSide; ++o)
          other_up = other_up || (jump_state(player_by_id(o).action_state) && player_by_id(o).sub_state >= 3);
        t.opponent_up += other_up ? 1 : 0;
        motion_of_jump[id] = k;
        counting[id] = true;
      }
      if (up && m.sub_state == 4 && last_sub[id] == 3 && jump_state(last_state[id])) at_key(m);
      if (up && counting[id] && g_ball_play.touch_ids[0] == id && g_loose_ball.frames_since_touch <= 1.0f) {
        ++by_motion[motion_of_jump[id]].played;
        counting[id] = false;
      }
      if (!up) counting[id] = false;
      last_state[id] = m.action_state;
      last_sub[id] = m.sub_state;
    }
  }
  // At the frame a man's jump reaches its key frame: how far his head (the
  // motion's contact point) is off the ball across, for men alone in the air
  // and for men with an opponent up beside him, by how the two face.
  static constexpr float kBesideReach = 400.0f;
  static constexpr float kHeadReach = 50.0f;
  struct Heads {
    int men = 0, within = 0, near = 0, far = 0;
    long off = 0;
  };
  Heads alone, same_way, facing, across;
  void at_key(const MatchPlayer& m) {
    const MotionPlayer* mp = motion_player_of(m);
    if (mp == nullptr) return;
    const BoneWorldPosition kept = g_bone_world_position;
    motion_contact_point(&m, mp->motion_id, static_cast<int>(mp->frame), m.facing, mp->mirror);
    const float off = dist(g_bone_world_position.x, g_bone_world_position.z, g_ball.m.x, g_ball.m.z);
    g_bone_world_position = kept;
    const MatchPlayer* beside = nullptr;
    for (std::uint8_t o = first_id_of_side((m.side & 1) ^ 1); o < first_id_of_side((m.side & 1) ^ 1) + kPlayersPerSide;
         ++o) {
      const MatchPlayer& q = player_by_id(o);
      if (jump_state(q.action_state) && q.sub_state >= 3 && dist(m.x, m.z, q.x, q.z) < kBesideReach) beside = &q;
    }
    Heads& h = beside == nullptr ? alone
               : angle_gap(beside->facing, m.facing) <= 32 ? same_way
               : angle_gap(beside->facing, m.facing) >= 96 ? facing
                                                            : across;
    ++h.men;
    h.off += static_cast<long>(off);
    if (off < kHeadReach) ++h.within;
    else if (off < 2 * kHeadReach) ++h.near;
    else ++h.far;
  }
  static void print_heads(const char* who, const Heads& h) {
    std::printf("  %s: %d, head within 50 of the ball %d, 50-100 %d, farther %d, mean %.0f\n", who, h.men, h.within,
                h.near, h.far, h.men > 0 ? static_cast<double>(h.off) / h.men : 0.0);
  }
  void print() const {
    Tally all;
    for (const auto& [k, t] : by_motion) {
      all.jumps += t.jumps;
      all.spoilable += t.spoilable;
      all.opponent_up += t.opponent_up;
      all.played += t.played;
    }
    std::printf("jumps %d: %d within reach of the opposing active pair, %d with an opponent up, %d played the ball\n",
                all.jumps, all.spoilable, all.opponent_up, all.played);
    for (const auto& [k, t] : by_motion)
      std::printf("  jump motion %u: %d, near the pair %d, opponent up %d, played %d\n", k, t.jumps, t.spoilable,
                  t.opponent_up, t.played);
    std::printf("heads at the key frame of the jump:\n");
    print_heads("alone in the air", alone);
    print_heads("an opponent up beside him facing his way", same_way);
    print_heads("an opponent up beside him facing him", facing);
    print_heads("an opponent up beside him facing across", across);
  }
};

// Men who stop from faster than the full run within 12 frames; those who
// came into the stop from the jump or volley states are listed with the
// states and motions of those frames, and those among them who fell from
// that pace to a stand in a single frame are counted apart.
struct DeadStops {
  static constexpr int kSpan = 12;
  struct Frame {
    std::int32_t speed = 0;
    std::uint8_t state = 0;
    std::uint16_t sub = 0, motion = 0;
  };
  Frame past[23][kSpan] = {};
  std::uint32_t last_stop[23] = {};
  int stops = 0, from_air_states = 0, in_one_frame = 0;
  static bool air_state(std::uint8_t s) { return s >= kActJumpPlay && s <= kActVolleyClear; }
  void step(std::uint32_t frame, bool playing) {
    for (std::uint8_t id = 1; id <= 22; ++id) {
      const MatchPlayer& m = player_by_id(id);
      const MotionPlayer* mp = motion_player_of(m);
      Frame* f = past[id];
      for (int i = kSpan - 1; i > 0; --i) f[i] = f[i - 1];
      f[0] = Frame{m.speed, m.action_state, m.sub_state, static_cast<std::uint16_t>(mp ? mp->motion_id : 0)};
      if (!playing || m.speed >= 513 || (last_stop[id] != 0 && frame - last_stop[id] < 60)) continue;
      int fast = -1;
      for (int i = 1; i < kSpan; ++i)
        if (f[i].speed > 6400) fast = i;
      if (fast < 0) continue;
      last_stop[id] = frame;
      ++stops;
      bool air = false;
      for (int i = 0; i <= fast; ++i) air = air || air_state(f[i].state);
      if (!air) continue;
      ++from_air_states;
      if (f[1].speed > 6400 && air_state(f[1].state)) ++in_one_frame;
      std::printf("dead-stop: F%u p%u:", frame, id);
      for (int i = fast; i >= 0; --i) std::printf(" %u.%u/m%u/%d", f[i].state, f[i].sub, f[i].motion, f[i].speed);
      std::printf("\n");
    }
  }
};

}  // namespace

MatchReport trace_high_balls(const ObserverOptions& options, std::uint32_t follow_from, std::uint8_t follow_id) {
  setup_observed_match(options);
  MatchObserver observer(options);
  HighBall h;
  LostHeadPoints lost;
  ContestTally contests;
  DuelList duels;
  JumpStarts jump_starts;
  DeadStops dead_stops;
  std::uint32_t frame = 0;
  std::uint8_t last_toucher = 255;
  float last_since = 1e9f;
  bool was_playing = false;
  bool more = true;
  while (more) {
    more = observer.step();
    ++frame;
    const std::uint8_t toucher = g_ball_play.touch_ids[0];
    const bool fresh = g_loose_ball.frames_since_touch < last_since || toucher != last_toucher;
    last_since = g_loose_ball.frames_since_touch;
    last_toucher = toucher;
    duels.step(frame, in_play());
    jump_starts.step(in_play());
    dead_stops.step(frame, in_play());
    if (!in_play()) {
      if (h.on) finish(h, frame, "stopped", 255);
      h.on = false;
      was_playing = false;
      continue;
    }
    const bool resumed = !was_playing;
    was_playing = true;
    if (h.on && fresh) {
      if (!h.contest_listed && g_ball.m.y < kTouchedHigh) list_contest(h, contests);
      finish(h, frame, "touched", toucher);
      h.on = false;
    } else if (h.on && h.drop_index >= 0 && frame - h.kick_frame == static_cast<std::uint32_t>(h.drop_index)) {
      if (!h.contest_listed) list_contest(h, contests);
      finish(h, frame, "dropped", 255);
    }
    if (fresh && g_ball.m.flight_state == kBallInFlight) {
      bool high = false;
      for (int i = 0; i < kPredictionFrames; ++i) high = high || g_ball.prediction.y[i] < kHighBall;
      if (high) begin(h, frame, toucher);
    } else if (resumed && g_ball.m.flight_state == kBallInFlight) {
      // A restart's kick flies before play runs again.
      bool high = false;
      for (int i = 0; i < kPredictionFrames; ++i) high = high || g_ball.prediction.y[i] < kHighBall;
      if (high) {
        begin(h, frame, toucher);
        h.restart = true;
      }
    }
    if (h.on) follow(h, frame);
    lost.step(frame);
    if (follow_id >= 1 && follow_id <= 22 && frame >= follow_from && frame <= follow_from + 200) {
      const MatchPlayer& m = player_by_id(follow_id);
      const MotionPlayer* mp = motion_player_of(m);
      int fall = -1;
      bool peaked = false;
      for (int i = 0; i < kPredictionFrames; ++i) {
        if (g_ball.prediction.y[i] < kHighBall) peaked = true;
        if (peaked && g_ball.prediction.y[i] > kHeadHeight) {
          fall = i;
          break;
        }
      }
      const float fx = fall >= 0 ? g_ball.prediction.x[fall] : 0, fz = fall >= 0 ? g_ball.prediction.z[fall] : 0;
      std::printf(
          "F%u p%u st %u.%u as%u ph%u hold%u pos (%.0f,%.0f) spd %d "
          "top %d tgt (%.0f,%.0f) cmd %x np %x ball (%.0f,%.0f,h%.0f) "
          "land (%d,%d) head-drop in %d at (%.0f,%.0f) %.0f away | "
          "meet (%d,%d) h%d rs %d mf %u cm %u mm %u fac %x mv %x ba %x mo %u@%.0f\n",
          frame, follow_id, m.action_state, m.sub_state, m.aerial_step, m.attack_mode_phase, m.attack_mode_hold, m.x,
          m.z, m.speed, m.top_speed, m.target_x, m.target_z, m.command_bits, static_cast<unsigned>(m.new_press_bits),
          g_ball.m.x, g_ball.m.z, g_ball.m.y, g_ball_play.landing_point_x, g_ball_play.landing_point_z, fall, fx, fz,
          dist(m.x, m.z, fx, fz), m.action_param_c, m.action_flags, m.action_param_d, m.action_param_e,
          m.state_bytes[3], m.state_bytes[1], m.walk_step, m.facing, m.move_angle, m.ball_angle,
          mp ? static_cast<unsigned>(mp->motion_id) : 0u, mp ? static_cast<double>(mp->frame) : 0.0);
    }
  }
  std::printf("contested high balls %d: no man up %d, one %d, two or more %d; the men within reach kept out:\n",
              contests.balls, contests.by_jumps[0], contests.by_jumps[1], contests.by_jumps[2]);
  for (const auto& [why, n] : contests.kept_out) std::printf("  %4d %s\n", n, why.c_str());
  std::printf("stops from above the full run %d; from the jump or volley states %d, %d of them in one frame\n",
              dead_stops.stops, dead_stops.from_air_states, dead_stops.in_one_frame);
  std::printf("aerial duels by their first touch:\n");
  for (const auto& [kind, n] : duels.first_touches) std::printf("  %4d %s\n", n, kind.c_str());
  jump_starts.print();
  // Seconds, so that the two rates compare.
  const auto secs = [](long frames, int men) {
    return men > 0 ? static_cast<double>(frames) / men / g_sim_rate.sim_fps : 0.0;
  };
  const ContestTally::Timing& j = contests.jumped;
  const ContestTally::Timing& hi = contests.handed_in;
  const ContestTally::Timing& hl = contests.handed_later;
  std::printf("jump plan timing: %d jumped, up %.2f s after coming in and %.2f s before the ball at his reach; "
              "%d handed to a volley as they came in, %.2f s before it; %d handed later, %.2f s after coming in "
              "and %.2f s before it\n",
              j.men, secs(j.first, j.men), secs(j.second, j.men), hi.men, secs(hi.second, hi.men), hl.men,
              secs(hl.first, hl.men), secs(hl.second, hl.men));
  std::printf("head-height points %d taken in the run to the ball, %d farther 0.6 s later (taken in a reverse turn %d, "
              "in a running turn %d)\n",
              lost.chosen, lost.farther, lost.from_reverse_turn, lost.from_running_turn);
  return observer.report();
}

}  // namespace kvtest
