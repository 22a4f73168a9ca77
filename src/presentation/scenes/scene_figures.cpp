// The figures of the event scenes: the match's own players and referee,
// placed and posed by a script per EventSceneTable slot, their motions
// stepped every frame of the sequence. Outside the match they run no
// action states.
#include <cmath>
#include <utility>


#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/match_random.h"
#include "match/core/referee_model.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/motion_banks.h"
#include "match/motion/head_look.h"
#include "modes/match_sequence.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "modes/team_styles.h"
#include "core/random.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_figures_local.h"
#include "presentation/scenes/scene_officials.h"

using namespace scenefig;

namespace {

constexpr MotionId kFirstSceneMotion = 1434;
// The facing (Angle16) of the team lines and rows.
constexpr std::uint16_t kFacingMinusX = 0xC000;
// Places of the scripts (pitch units).
constexpr float kTeamLineZ = 4364.5f;
constexpr float kRowsBaseX = 1280.0f;
constexpr float kRowsFrontZ = 2176.0f, kRowsBackZ = 2432.0f;
constexpr float kRingZ = 2304.0f;
constexpr float kFeaturedX = 4488.3335f;
constexpr float kGroupZ = 5819.3335f;
constexpr float kRefereeCentreZ = -3421.6667f;

// --- loop windows of the scene motions, by the file in bank slot 5 ---

enum class Loop : std::uint8_t {
  kPast,        // frame above n: frame m
  kFrom,        // frame n or more: frame m
  kAt,          // at frame n: frame m
  kRestartAt,   // at frame n: the motion again from frame m
  kFinished,    // played to its end: frame m
  kRestartEnd,  // played to its end: the motion again from frame m
  kGrounded,    // height 0
  kWrap,        // wrap_motion_end
};
struct LoopRow {
  FileId first_file, last_file;  // 0: any file
  MotionId first, last;
  Loop rule;
  std::int16_t n, m;
};
constexpr FileId kF65697 = 65697, kF65698 = 65698, kF65701 = 65701, kF65702 = 65702, kF65705 = 65705,
                 kF65707 = 65707, kF65709 = 65709;
constexpr MotionId kLastMotionId = 0xFFFF;
constexpr LoopRow kLoopRows[] = {
    {kF65697, kF65697, 1446, 1449, Loop::kPast, 269, 30},
    {kF65697, kF65697, 1434, 1445, Loop::kFinished, 0, 0},
    {kF65697, kF65697, 1450, kLastMotionId, Loop::kFinished, 0, 0},
    {kF65698, kF65701, 0, kLastMotionId, Loop::kGrounded, 0, 0},
    {kF65702, kF65702, 1434, 1435, Loop::kFrom, 64, 0},
    {kF65702, kF65702, 1436, 1436, Loop::kAt, 64, 0},
    {kF65702, kF65702, 1438, 1438, Loop::kAt, 64, 0},
    {kF65702, kF65702, 1459, 1459, Loop::kAt, 64, 0},
    {kF65702, kF65702, 1437, 1437, Loop::kAt, 64, 0},
    {kF65702, kF65702, 1437, 1437, Loop::kAt, 200, 154},
    {kF65702, kF65702, 1442, 1442, Loop::kPast, 93, 30},
    {kF65702, kF65702, 1446, 1446, Loop::kPast, 43, 0},
    {kF65702, kF65702, 1448, 1448, Loop::kPast, 85, 42},
    {kF65702, kF65702, 1450, 1450, Loop::kPast, 63, 0},
    {kF65705, kF65705, 1436, 1436, Loop::kRestartAt, 130, 30},
    {kF65705, kF65705, 1438, 1438, Loop::kRestartAt, 270, 30},
    {kF65705, kF65705, 1439, 1439, Loop::kRestartAt, 184, 30},
    {kF65705, kF65705, 1456, 1456, Loop::kRestartAt, 196, 30},
    {kF65705, kF65705, 1457, 1457, Loop::kRestartAt, 310, 20},
    {kF65705, kF65705, 1458, 1458, Loop::kRestartAt, 172, 30},
    {kF65705, kF65705, 1459, 1459, Loop::kRestartAt, 228, 28},
    {kF65705, kF65705, 1443, 1443, Loop::kRestartEnd, 0, 0},
    {kF65707, kF65707, 1448, 1448, Loop::kPast, 269, 30},
    {kF65709, kF65709, 1442, 1442, Loop::kPast, 129, 30},
    {kF65709, kF65709, 1443, 1443, Loop::kPast, 167, 18},
    {kF65709, kF65709, 1444, 1444, Loop::kPast, 257, 30},
    {kF65709, kF65709, 1445, 1445, Loop::kPast, 133, 16},
    {kF65709, kF65709, 1446, 1446, Loop::kFrom, 68, 0},
    {kF65709, kF65709, 1447, 1447, Loop::kFrom, 262, 0},
    {0, 0, 908, 908, Loop::kWrap, 0, 0},
    {0, 0, 1033, 1033, Loop::kWrap, 0, 0},
    {0, 0, 1166, 1166, Loop::kWrap, 0, 0},
    {0, 0, 1090, 1090, Loop::kFinished, 0, 0},
};

FileId scene_file_in_bank() { return motion_bank_file(kSceneMotionBankSlot); }

// The motion again from frame n, at the rate it had.
void restart_motion(MotionPlayer* mp, int n) {
  const float rate = mp->rate;
  set_motion_at_frame(mp, mp->motion_id, static_cast<float>(n));
  mp->rate = rate;
}

}  // namespace

void loop_scene_motion(MatchPlayer* player) {
  MotionPlayer* mp = player ? motion_player_of(*player) : nullptr;
  if (!mp) return;
  const FileId file = scene_file_in_bank();
  const MotionId id = mp->motion_id;
  bool windowed = false;
  for (const LoopRow& row : kLoopRows) {
    if (row.first_file && (file < row.first_file || file > row.last_file)) continue;
    if (id < row.first || id > row.last) continue;
    windowed = true;
    switch (row.rule) {
      case Loop::kPast: if (mp->frame > row.n) mp->frame = row.m; break;
      case Loop::kFrom: if (mp->frame >= row.n) mp->frame = row.m; break;
      case Loop::kAt: if (motion_at_frame(mp, row.n)) mp->frame = row.m; break;
      case Loop::kRestartAt: if (motion_at_frame(mp, row.n)) restart_motion(mp, row.m); break;
      case Loop::kFinished: if (motion_finished(mp)) restart_motion(mp, row.m); break;
      case Loop::kRestartEnd: if (motion_finished(mp)) restart_motion(mp, row.m); break;
      case Loop::kGrounded: player->y = 0.0f; windowed = false; break;
      case Loop::kWrap: wrap_motion_end(mp); break;
    }
  }
  // A scene motion of ours that has no window of its own and has played
  // to its end starts again, rather than freeze the figure in its last pose.
  if (!windowed && id >= kFirstSceneMotion && mp->played == kMotionPlayedToEnd) restart_motion(mp, 0);
}

void scale_scene_motion_rate(MotionPlayer* mp) {
  if (!mp) return;
  if (g_sequence.flags & seqflag::kHalfWindow) mp->rate *= 2.0f;
  const FileId file = scene_file_in_bank();
  const MotionId id = mp->motion_id;
  if (file == 65700 && id >= 1434 && id <= 1444) mp->rate *= 0.35f;
  if (file == 65701 && id >= 1434 && id <= 1455) mp->rate *= 0.5f;
  if (file == 65706 && id == 1440) mp->rate *= 0.8f;
  if (file == kF65709) {
    const int r = random_below(3);
    if (id >= 1438 && id <= 1447 && id != 1440 && id != 1441 && id != 1444)
      mp->rate *= 0.3f + 0.1f * static_cast<float>(r);
  }
}

namespace scenefig {

MatchPlayer& figure(int slot) { return g_match_players.slots[slot]; }

SceneFigureState& state_of(int slot) { return g_event_scenes.figures[slot >= 0 && slot < kSceneFigureSlots ? slot : 0]; }

bool present(int id) {
  if (id < 1 || id > 2 * kSideFigures) return false;
  const int side = id > kSideFigures ? 1 : 0;
  return squad_player_available(side, (id - 1) % kSideFigures) != 0;
}

void hide(int slot) {
  if (MotionPlayer* mp = motion_player_of(figure(slot))) {
    mp->active = 0;
    mp->model_visible = 0;
  }
}

namespace {
CharacterModel* model_of(int slot) {
  const MatchPlayer& p = figure(slot);
  return p.motion_slot < kPlayerModels ? charmodel_of(p.motion_slot) : nullptr;
}
constexpr float kSceneDetailDistances[kPlayerLodLevels] = {0.056f, 0.235f, 1.0f, 1.333f, 1.98f};
}  // namespace

void set_scene_model(int slot, int detail, int lock, int culled, int always_drawn) {
  MatchPlayer& p = figure(slot);
  if (detail != kAnyDetail) set_model_detail_level(static_cast<std::uint8_t>(slot), detail, lock);
  CharacterModel* m = model_of(slot);
  charmodel_set_lod_lock(m, lock);
  if (m) {
    m->culled = static_cast<std::uint8_t>(culled);
    m->always_drawn = static_cast<std::uint8_t>(always_drawn);
  }
  set_head_look_mode(&p, 0);
}

void set_scene_detail_distances(int slot, bool scene_table) {
  charmodel_set_lod_table(model_of(slot), scene_table ? kSceneDetailDistances : kPlayerLodDistances, kPlayerLodLevels);
}

void pose(int slot, float x, float z, std::uint16_t facing, MotionId motion, int frame) {
  MatchPlayer& p = figure(slot);
  p.x = x;
  p.y = 0.0f;
  p.z = z;
  p.vx = p.vz = 0.0f;
  p.speed = 0;
  p.facing = p.move_angle = facing;
  MotionPlayer* mp = motion_player_of(p);
  if (!mp) return;
  mp->active = 1;
  mp->model_visible = 1;
  mp->mirror = 0;
  state_of(slot).hold = 0;
  play(slot, motion, frame);
}

void play(int slot, MotionId motion, int frame) {
  MotionPlayer* mp = motion_player_of(figure(slot));
  if (!mp) return;
  const MotionId id = motion_length(motion) > 0 ? motion : kIdle;
  set_motion(mp, id, 0);
  if (frame > 0 && frame <= motion_length(id)) mp->frame = static_cast<float>(frame);
  scale_scene_motion_rate(mp);
}

bool half_rate() { return g_sequence.flags & seqflag::kHalfWindow; }

bool scene_figure_steps(const MotionPlayer* mp) {
  return mp && (mp->active || (g_sequence.flags & seqflag::kFiguresMove));
}

void recount_present_players() {
  // Absent players stay out of every scene.
  for (int side = 0; side < 2; ++side) {
    g_event_scenes.present[side] = static_cast<std::uint8_t>(scene_side_count(side));
    for (int i = 1; i <= kSideFigures; ++i)
      if (!present(side * kSideFigures + i)) hide(side * kSideFigures + i);
  }
}

// The present players of a side, in id order.
int present_of(int side, int* ids) {
  int n = 0;
  for (int i = 1; i <= kSideFigures; ++i)
    if (present(side * kSideFigures + i)) ids[n++] = side * kSideFigures + i;
  return n;
}

// Sides the item names: p0 1 side 0, 2 side 1, otherwise both.
bool side_shown(int a, int side) { return a == 1 ? side == 0 : a == 2 ? side == 1 : true; }

}  // namespace scenefig

namespace {

// --- the team lines of slots 7 and 8 ---

constexpr float kLineStart = 512.0f;
constexpr int kLineJitter = 8;
constexpr int kPickRedraws = 16;

// Slot 7: the line of a side by its team's style. Styles 0, 1, 4, 5 and 6
// draw each player's motion with the sub-style's weights (never the one the
// player before drew); 2 and 3 stand fixed motions along the line; clubs
// (style 7) fixed motions by cast place, a little out of line.
struct StylePick {
  const MotionId* values;
  int count;
  std::uint8_t weights[6][24];  // by sub-style
};
constexpr MotionId kStyleValuesA[16] = {1436, 1440, 1444, 1448, 1437, 1441, 1445, 1449,
                                        1434, 1438, 1442, 1446, 1435, 1439, 1443, 1447};
constexpr MotionId kStyleValuesB[12] = {1451, 1456, 1460, 1453, 1457, 1461, 1450, 1454, 1458, 1452, 1455, 1459};
constexpr MotionId kStyleValuesC[24] = {1436, 1440, 1444, 1451, 1456, 1460, 1437, 1441, 1445, 1453, 1457, 1461,
                                        1434, 1438, 1442, 1450, 1454, 1458, 1435, 1439, 1443, 1452, 1455, 1459};
constexpr MotionId kStyleValuesD[3] = {1441, 1442, 1443};
constexpr StylePick kStyle0 = {kStyleValuesA, 16, {
    {25, 25, 25, 25},
    {18, 18, 18, 18, 7, 7, 7, 7},
    {10, 10, 10, 10, 10, 10, 10, 10, 3, 3, 3, 3, 2, 2, 2, 2},
    {3, 3, 3, 3, 10, 10, 10, 10, 10, 10, 10, 10, 2, 2, 2, 2},
    {0, 0, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 5, 5, 5, 5},
    {}}};
constexpr StylePick kStyle1 = {kStyleValuesB, 12, {
    {33, 33, 34},
    {24, 24, 24, 9, 9, 10},
    {13, 13, 14, 13, 13, 14, 4, 4, 4, 3, 3, 2},
    {4, 4, 4, 13, 14, 13, 13, 14, 13, 2, 3, 3},
    {0, 0, 0, 14, 13, 13, 14, 13, 13, 7, 7, 6},
    {0, 0, 0, 0, 0, 0, 24, 24, 24, 9, 9, 10}}};
constexpr StylePick kStyle45 = {kStyleValuesC, 24, {
    {17, 17, 17, 17, 16, 16},
    {},
    {7, 7, 7, 7, 6, 6, 7, 7, 7, 7, 6, 6, 2, 2, 2, 2, 1, 1, 2, 2, 2, 2, 1, 1},
    {2, 2, 2, 2, 1, 1, 7, 7, 7, 7, 6, 6, 7, 7, 7, 7, 6, 6, 2, 2, 2, 2, 1, 1},
    {},
    {}}};
constexpr StylePick kStyle6 = {kStyleValuesD, 3, {{}, {}, {}, {}, {}, {33, 33, 34}}};
constexpr MotionId kStyle2Line[kSideFigures] = {1453, 1450, 1451, 1452, 1451, 1450, 1451, 1452, 1451, 1452, 1453};
constexpr MotionId kStyle3Lines[2][kSideFigures] = {
    {1445, 1447, 1449, 1447, 1449, 1447, 1449, 1447, 1449, 1447, 1445},
    {1444, 1447, 1448, 1447, 1449, 1447, 1449, 1446, 1449, 1446, 1445},
};
constexpr MotionId kClubLineMotions[2][kSideFigures] = {
    {1456, 1438, 1459, 1436, 1439, 1457, 1458, 1438, 1459, 1456, 1439},
    {1439, 1458, 1438, 1456, 1459, 1436, 1458, 1439, 1457, 1438, 1439},
};
constexpr std::uint16_t kTurnedLineFacing[2] = {40950, 57330};
constexpr std::uint16_t kStyle3Facing = 50232;

const StylePick* style_pick(int style) {
  switch (style) {
    case 0: return &kStyle0;
    case 1: return &kStyle1;
    case 4: case 5: return &kStyle45;
    case 6: return &kStyle6;
    default: return nullptr;
  }
}

// A weighted motion of the style; a sub-style without weights of its own
// takes the first that has some.
MotionId pick_style_motion(const StylePick& pick, int sub) {
  int u = sub >= 0 && sub < 6 ? sub : 0;
  for (int tries = 0; tries < 6; ++tries, u = (u + 1) % 6) {
    int sum = 0;
    for (int i = 0; i < pick.count; ++i) sum += pick.weights[u][i];
    if (sum > 0) break;
  }
  const MotionId m = pick_weighted(pick.weights[u], pick.values, pick.count);
  return m ? m : pick.values[0];
}

void setup_team_line(int a) {
  for (int side = 0; side < 2; ++side) {
    if (!side_shown(a, side)) continue;
    const TeamStyleWord w = scene_side_style(side);
    const int style = team_style(w), sub = team_sub_style(w);
    const bool turned = team_line_flag(w) == 1;
    int ids[kSideFigures];
    const int n = present_of(side, ids);
    MotionId previous = 0;
    for (int j = 0; j < n; ++j) {
      set_scene_model(ids[j], 0, 1, 1, 1);
      std::uint16_t facing = kFacingMinusX;
      if (turned) facing = kTurnedLineFacing[side];
      if (style == 3) facing = kStyle3Facing;
      float l = static_cast<float>(random_below(kLineJitter));
      float m;
      switch (style) {
        case 2: m = 144.0f * static_cast<float>(j); break;
        case 3: l = 0.0f, m = 192.0f * static_cast<float>(j); break;
        case 7: l = static_cast<float>(random_below(kLineJitter)), m = 208.0f * static_cast<float>(j); break;
        default:
          m = 176.0f * static_cast<float>(j);
          if (turned) l = 0.0f;
          break;
      }
      const float x = side == 1 ? m + l + kLineStart : l - m - kLineStart;
      const float z = random_below(2) & 1 ? kTeamLineZ - l : kTeamLineZ + l;
      if (style == 2 || style == 3) {
        const int at = side == 0 ? j : kSideFigures - 1 - j;
        const MotionId motion = style == 2 ? kStyle2Line[at] : kStyle3Lines[sub == 3 ? 1 : 0][at];
        pose(ids[j], x, z, facing, motion, 0);
        if (MotionPlayer* mp = motion_player_of(figure(ids[j]))) mp->mirror = at == 0;
        continue;
      }
      MotionId motion;
      if (const StylePick* pick = style_pick(style)) {
        motion = pick_style_motion(*pick, sub);
        for (int r = 0; r < kPickRedraws && motion == previous; ++r) motion = pick_style_motion(*pick, sub);
        previous = motion;
      } else {
        motion = kClubLineMotions[side][j];
      }
      const std::int32_t half = motion_length(motion) / 2;
      const int frame = half > 0 ? random_below(1000) % half : 0;
      pose(ids[j], x, z, facing, motion, frame);
    }
  }
}

// Slot 8: a line with one player stepping out, by p2 0..5. Each p2 plays
// a repeating list of motions along the line.
struct LineBCycle {
  MotionId motions[5];
  int length;
};
constexpr LineBCycle kLineBCycles[6] = {
    {{1445, 1446, 1447, 1448}, 4}, {{1435, 1436, 1437}, 3},             {{1435, 1436, 1437, 1440}, 4},
    {{1436, 1437, 1440}, 3},       {{1441, 1442, 1440, 1438, 1439}, 5}, {{1441, 1442, 1440}, 3},
};
struct StepOut {
  float dx, dz;
  std::uint16_t facing[2];  // side 0, side 1
  MotionId motion;
  int mirrored_side;
};
constexpr int kStepOutPosition = 10;
constexpr int kLineBStartFrame = 120;
constexpr int kShortListKind = 1;

void setup_team_line_b(int a, int b) {
  EventSceneRecord& e = g_event_scenes;
  const int c = random_below(1000);
  const int variant = b >= 0 && b < 6 ? b : 0;
  const LineBCycle& cycle = kLineBCycles[variant];
  const float spacing = g_sequence.sequence_kind == kShortListKind ? 176.0f : 256.0f;
  StepOut out{};
  const bool steps_out = variant == 0 || variant == 5 || variant == 2 || variant == 3;
  if (variant == 0 || variant == 5) out = {272.0f, 400.0f, {26030, 6738}, 1435, 0};
  if (variant == 2) out = {384.0f, 528.0f, {24574, 8194}, 1434, 0};
  if (variant == 3) out = {352.0f, 480.0f, {25213, 7554}, 1434, 1};
  for (int side = 0; side < 2; ++side) {
    if (!side_shown(a, side)) continue;
    int ids[kSideFigures];
    const int n = present_of(side, ids);
    for (int i = 0; i < n; ++i) {
      // Line places count from the far end: with a player missing, the last
      // present player still takes the last place.
      const int q = i + kSideFigures - n;
      const float m = spacing * static_cast<float>(q);
      float x = side == 0 ? -(m + kLineStart) : m + kLineStart;
      float z = kTeamLineZ;
      MatchPlayer& p = figure(ids[i]);
      set_scene_model(ids[i], 0, 1, 1, 1);
      if (steps_out && q == kStepOutPosition) {
        e.line_steps[side] = 0;
        x += side == 0 ? out.dx : -out.dx;
        z += out.dz;
        pose(ids[i], x, z, out.facing[side], out.motion, kLineBStartFrame);
        p.target_x = x;
        p.target_z = z;
        if (MotionPlayer* mp = motion_player_of(p)) mp->mirror = side == out.mirrored_side ? 1 : 0;
        continue;
      }
      const MotionId t = cycle.motions[(q + c % 3) % cycle.length];
      pose(ids[i], x, z, kFacingMinusX, t, kLineBStartFrame);
      if (MotionPlayer* mp = motion_player_of(p)) mp->mirror = random_below(1000) & 1 ? 1 : 0;
    }
  }
}

void update_team_line_b(int a, int b) {
  EventSceneRecord& e = g_event_scenes;
  for (int side = 0; side < 2; ++side) {
    if (!side_shown(a, side)) continue;
    int ids[kSideFigures];
    const int n = present_of(side, ids);
    for (int i = 0; i < n; ++i) {
      MatchPlayer& p = figure(ids[i]);
      MotionPlayer* mp = motion_player_of(p);
      if (!mp || !mp->active) continue;
      if (b == 0 && mp->motion_id == 1435 && mp->frame > 259.0f) mp->frame = 140.0f;
      if (b == 5 && mp->motion_id == 1435 && mp->frame > 139.0f && mp->frame < 260.0f) mp->frame = 260.0f;
      if ((b == 2 || b == 3) && mp->motion_id == 1434 && e.line_steps[side] < (b == 2 ? 170 : 60)) {
        e.line_steps[side] += static_cast<std::int32_t>(mp->frame);
        mp->frame = 0.0f;
        p.x = p.target_x;
        p.z = p.target_z;
      }
    }
  }
}

// The team rows of a side (slot 9): the front five and the back six of the
// side's cast, each with the motion of his place by the scene's file. File
// 65700 stands each motion at its own offset from the rows' base; the
// other two files stand every player on the base of his row, and his
// motion walks him to his place.
constexpr float kMetres = 100.0f;
constexpr int kRowPlaces = 11, kFrontRow = 5;
constexpr FileId kRowsFileA = 65698, kRowsFileB = 65699, kRowsFileC = 65700;
constexpr MotionId kRowMotions[3][2][kRowPlaces] = {
    {{1435, 1436, 1434, 1438, 1437, 1443, 1444, 1441, 1442, 1443, 1444},
     {1437, 1438, 1434, 1436, 1435, 1444, 1443, 1442, 1441, 1444, 1443}},
    {{1435, 1436, 1434, 1438, 1437, 1439, 1440, 1441, 1442, 1443, 1444},
     {1437, 1438, 1434, 1436, 1435, 1444, 1443, 1442, 1441, 1440, 1439}},
    {{1437, 1436, 1438, 1434, 1435, 1444, 1443, 1442, 1441, 1440, 1439},
     {1435, 1434, 1438, 1436, 1437, 1439, 1440, 1441, 1442, 1443, 1444}},
};
// File 65700: the place of each motion 1434..1444 from the base, metres.
constexpr float kRowOffsets[kRowPlaces][2] = {
    {1.502f, -1.764f}, {2.97f, -1.764f},  {-1.504f, -1.764f}, {-2.941f, -1.764f}, {0.0f, -1.764f}, {3.915f, -0.339f},
    {1.986f, 0.186f},  {0.446f, 0.107f},  {-1.304f, -0.312f}, {-2.755f, -0.616f}, {-4.061f, 0.0f},
};
constexpr int kRowsSwapPlace = 4;

void setup_team_rows(int a) {
  if (a != 1 && a != 2) return;
  const int side = a - 1;
  const int base_entry = side * kSideFigures;
  hide_scene_referee();
  // A keeper who does not lead the side's cast (the first entry leads)
  // stands in the middle of the front row.
  std::uint8_t* cast = g_sequence.lineup[side];
  for (int q = 1; q < kSideFigures; ++q)
    if (cast[q] == 1 || cast[q] == 12) {
      std::swap(cast[q], cast[kRowsSwapPlace]);
      break;
    }
  const FileId file = g_event_scenes.motion_file;
  const int table = file == kRowsFileA ? 0 : file == kRowsFileB ? 1 : file == kRowsFileC ? 2 : -1;
  const float base = side == 0 ? -kRowsBaseX : kRowsBaseX;
  for (int q = 0; q < kRowPlaces; ++q) {
    const MatchPlayer* p = scene_cast_player(base_entry + q);
    if (!p || !present(p->id)) continue;
    const int id = p->id;
    set_scene_model(id, 1, 1, 0, 1);
    MotionPlayer* mp = motion_player_of(figure(id));
    if (table < 0) {
      // Another file: the players are shown where they stand.
      pose(id, figure(id).x, figure(id).z, kFacingMinusX, mp ? mp->motion_id : kStanding, 0);
      continue;
    }
    const MotionId motion = kRowMotions[table][side][q];
    std::uint8_t mirror = side == 1;
    float x = base, z = q < kFrontRow ? kRowsFrontZ : kRowsBackZ;
    float rate = kTeamRowsRate;
    if (table == 2) {
      const float* off = kRowOffsets[motion - kFirstSceneMotion];
      x = base + kMetres * (mirror ? -off[0] : off[0]);
      z = kMetres * off[1] + kRowsFrontZ;
      rate = 1.0f;
    } else if (table == 0 && q > 8) {
      mirror = !mirror;
    }
    pose(id, x, z, kFacingMinusX, motion, 0);
    if (mp) {
      mp->mirror = mirror;
      mp->rate *= rate;
    }
  }
}

// A posed row of a ring or group table: motion, angle in degrees, x and z
// in metres from the table's base.
struct PoseRow {
  MotionId motion;
  std::int16_t degrees;
  float x, z;
};
constexpr int kDegreeUnits = 182;  // Angle16 units a degree, as the tables take them

// Degrees (after the table's turn) to a facing: into 0..360, then units.
std::uint16_t degrees_facing(int degrees) {
  if (degrees < 0) degrees += 360;
  while (degrees > 360) degrees -= 360;
  return static_cast<std::uint16_t>(degrees * kDegreeUnits);
}

// The ring of a side (slot 10): table 0 for three national teams, table 1
// for every other team.
constexpr PoseRow kRingRows[2][kSideFigures] = {
    {{1434, 0, 0.0f, -2.7f}, {1435, -20, 1.54f, -2.4f}, {1436, -55, 2.62f, -1.5f}, {1437, -96, 2.54f, 0.28f},
     {1438, -120, 2.35f, 1.43f}, {1439, -160, 1.17f, 2.6f}, {1440, -192, -0.46f, 2.62f}, {1441, -224, -1.64f, 1.76f},
     {1442, -255, -2.73f, 0.58f}, {1443, -297, -2.46f, -0.98f}, {1444, -320, -1.61f, -1.94f}},
    {{1445, -5, 0.212f, -2.623f}, {1446, -37, 1.366f, -2.018f}, {1447, -75, 3.598f, -0.547f},
     {1448, -97, 3.844f, 1.063f}, {1449, -134, 3.425f, 3.206f}, {1450, -174, 0.185f, 2.491f},
     {1451, -212, -1.5f, 2.29f}, {1452, -245, -1.981f, 0.925f}, {1453, -275, -3.37f, -0.368f},
     {1454, -300, -2.64f, -1.646f}, {1455, -335, -1.012f, -2.1f}},
};
constexpr TeamId kRingTableTeams[3] = {51, 53, 55};

void setup_team_ring(int a) {
  if (a != 1 && a != 2) return;
  const int side = a - 1;
  hide_scene_referee();
  const TeamId team = match_team_ids()[side];
  const bool first_table = team == kRingTableTeams[0] || team == kRingTableTeams[1] || team == kRingTableTeams[2];
  const PoseRow* rows = kRingRows[first_table ? 0 : 1];
  const float base_x = side == 0 ? -kRowsBaseX : kRowsBaseX;
  int ids[kSideFigures];
  const int n = present_of(side, ids);
  for (int q = 0; q < n; ++q) {
    const PoseRow& row = rows[q];
    int degrees = row.degrees;
    if (degrees < 0) degrees += 360;
    else if (degrees > 360) degrees -= 360;
    set_scene_model(ids[q], kAnyDetail, 0, 1, 0);
    pose(ids[q], base_x + kMetres * row.x, kRingZ + kMetres * row.z, degrees_facing(degrees - 90), row.motion, 0);
  }
}

// The mixed group of both sides (slot 14) by p2: rows of side 0 first, then
// side 1; p2 other than 2 and 3 takes the first table.
struct GroupTable {
  int side0, side1;
  PoseRow rows[13];
};
constexpr GroupTable kGroupTables[3] = {
    {4, 6, {{1434, -90, 0.0f, 0.0f}, {1435, -90, 2.205f, -0.133f}, {1436, -90, 5.241f, -0.321f},
            {1437, -90, 7.429f, -0.601f}, {1438, 180, 3.068f, 2.32f}, {1439, 180, 6.31f, 2.081f},
            {1440, 180, 9.831f, 1.836f}, {1441, 180, 13.704f, 1.912f}, {1442, 180, 16.138f, 2.013f},
            {1443, 180, 20.357f, 1.845f}}},
    {6, 7, {{1434, -90, 0.0f, 0.0f}, {1435, -90, 2.4f, 0.05f}, {1436, -90, 4.817f, 0.02f}, {1437, -90, 7.2f, 0.0f},
            {1438, -90, 9.6f, 0.05f}, {1439, -90, 12.017f, 0.02f}, {1440, 180, 2.318f, 2.872f},
            {1441, 180, 4.885f, 2.654f}, {1442, 180, 7.214f, 2.624f}, {1443, 180, 9.902f, 2.721f},
            {1444, 180, 12.587f, 2.631f}, {1445, 180, 15.538f, 2.641f}, {1446, 180, 18.213f, 2.317f}}},
    {5, 5, {{1434, 0, 0.0f, 0.0f}, {1435, -90, -2.279f, 0.19f}, {1436, -90, -4.499f, 0.069f},
            {1437, -90, -6.729f, 0.213f}, {1438, -90, -9.26f, 0.375f}, {1439, 180, -4.35f, 2.794f},
            {1440, 180, -6.102f, 2.569f}, {1441, 180, -9.271f, 2.72f}, {1442, 45, -10.481f, -1.104f},
            {1443, 0, -4.759f, -3.754f}}},
};

void setup_team_group(int b) {
  const GroupTable& table = kGroupTables[b == 2 ? 1 : b == 3 ? 2 : 0];
  const int counts[2] = {table.side0, table.side1};
  int row = 0;
  for (int side = 0; side < 2; ++side) {
    int ids[kSideFigures];
    const int n = present_of(side, ids);
    for (int q = 0; q < counts[side]; ++q, ++row) {
      if (q >= n) continue;  // no player for this row
      const PoseRow& r = table.rows[row];
      set_scene_model(ids[q], 0, 1, 0, 1);
      pose(ids[q], kMetres * r.x, kMetres * r.z + kGroupZ, degrees_facing(r.degrees), r.motion, 0);
    }
  }
}

// The featured player of scenes 21 and 22 (slot 13) at the end of the
// line; with p2 other than 1 his neighbours stand beside him.
constexpr MotionId kFeaturedJog = 908;
constexpr MotionId kFeaturedPoses = 1442;
constexpr float kNeighbourStep = 208.0f;
constexpr int kLastListKind = 5;

void setup_featured_player(int b) {
  for (int slot = 0; slot <= 2 * kSideFigures; ++slot) {
    hide(slot);
    if (MotionPlayer* mp = motion_player_of(figure(slot))) {
      set_motion(mp, kStanding, 0);
      mp->blend_frames = 0;
    }
  }
  const int id = g_event_scenes.chosen_player;
  if (id < 1 || id > 2 * kSideFigures) return;
  const int side = id > kSideFigures ? 1 : 0;
  const float x = side == 1 ? kFeaturedX : -kFeaturedX;
  const bool last_list = g_sequence.sequence_kind == kLastListKind;
  set_scene_model(id, kAnyDetail, 0, 1, 0);
  if (b == 1) {
    const bool odd = random_below(2) & 1;
    if (odd && !last_list) {
      pose(id, x, kTeamLineZ, kFacingMinusX, kFeaturedJog, 0);
      figure(id).speed = 0;
      return;
    }
    const int d = odd || last_list ? 6 : 7;
    pose(id, x, kTeamLineZ, kFacingMinusX, static_cast<MotionId>(kFirstSceneMotion + random_below(d)), 0);
    return;
  }
  pose(id, x, kTeamLineZ, kFacingMinusX, static_cast<MotionId>(kFeaturedPoses + random_below(4)), 0);
  // His neighbours in the side's cast: the next one on his -x side, the one
  // before on his +x side, none past the side's ends.
  int ids[kSideFigures];
  const int n = present_of(side, ids);
  int at = -1;
  for (int q = 0; q < n; ++q)
    if (ids[q] == id) at = q;
  if (at < 0) return;
  const int neighbours[2] = {at + 1, at - 1};
  const float offsets[2] = {-kNeighbourStep, kNeighbourStep};
  for (int k = 0; k < 2; ++k) {
    const int q = neighbours[k];
    if (q < 0 || q >= n || q >= kSideFigures) continue;
    const int draw = random_below(4);
    const MotionId motion = draw == 1 ? 1444 : static_cast<MotionId>(kFeaturedPoses + draw);
    pose(ids[q], x + offsets[k], kTeamLineZ, kFacingMinusX, motion, random_below(100));
  }
}

// The featured poses loop in windows of their own.
void update_featured_player() {
  struct Window {
    MotionId motion;
    int at, restart;
  };
  static constexpr Window kWindows[] = {{1442, 196, 30}, {1443, 310, 20}, {1444, 172, 30}, {1445, 228, 28}};
  for (int id = 1; id <= 2 * kSideFigures; ++id) {
    MotionPlayer* mp = motion_player_of(figure(id));
    if (!mp || !mp->active) continue;
    for (const Window& w : kWindows)
      if (mp->motion_id == w.motion && motion_at_frame(mp, w.at)) {
        const float rate = mp->rate;
        set_motion_at_frame(mp, w.motion, static_cast<float>(w.restart));
        mp->rate = rate;
      }
  }
}

// --- the referee, and the scene officials beside him when they are built ---

constexpr MotionId kRefereeStand[2] = {1446, 1447};
constexpr std::uint8_t kRefereeStandWeights[2] = {50, 50};
constexpr MotionId kRefereeWalk = 1450;
constexpr MotionId kRefereeLineMotionA = 1446, kRefereeLineMotionB = 1438;
constexpr MotionId kRefereeBeside = 1436;
constexpr std::uint16_t kRefereeFacing = 16380;
constexpr std::int32_t kRefereeWalkSpeed = 1504;
constexpr float kRefereeLineZ = 4364.5f;
// The first assistant of the referee pairs, and the officials' walk.
constexpr int kPairsOfficial = 1;
constexpr float kPairsOfficialZ = 531.4f, kPairsOfficialFrame = 16.0f;
constexpr MotionId kPairsOfficialMotion = 1445, kOfficialsWalk = 1434;
constexpr FileId kTeamLineFileA = 0x100A1, kTeamLineFileB = 0x100A9;  // 65697, 65705

// The referee placed and shown with a motion; the rate follows the scene's.
void pose_referee(float x, float z, std::uint16_t facing, MotionId motion, int frame) {
  pose(kReferee, x, z, facing, motion, frame);
  set_scene_model(kReferee, kAnyDetail, 0, 1, 0);
  show_referee_model(true);
}

void setup_referee_pairs(int flags) {
  if (!(flags & 0xC)) {
    hide_scene_referee();
    return;
  }
  float x = 0.0f, z = 0.0f;
  if (flags & 4) {
    x = 25.0f - static_cast<float>(random_below(50));
    z = 631.4f;
  }
  if (flags & 8) {
    x = 12.0f - static_cast<float>(random_below(24)) + (1.833f - 0.65f) * 100.0f;
    z = 531.4f;
  }
  pose_referee(x, z, kRefereeFacing, pick_weighted(kRefereeStandWeights, kRefereeStand, 2), 0);
  // The first assistant beside him, standing.
  if ((flags & 8) && scene_officials_built()) {
    const float ox = 12.0f - static_cast<float>(random_below(24)) + (-1.909f + 0.65f) * 100.0f;
    const float rate = g_motion_table.base_rate * 0.5f * (half_rate() ? 2.0f : 1.0f);
    place_scene_official(kPairsOfficial, ox, kPairsOfficialZ, kRefereeFacing, kPairsOfficialMotion, kPairsOfficialFrame,
                         rate);
  }
}

void setup_officials_walk(int flags) {
  const OfficialSpot spot = g_sequence.flags & seqflag::kDaylight ? official_spot_a(0) : official_spot_b(0);
  const MotionId motion = kRefereeWalk;
  const std::int32_t quarter = motion_length(motion) / 4;
  const int frame = quarter > 0 ? random_below(1000) % quarter : 0;
  pose_referee(spot.x, spot.z, spot.facing, motion, frame);
  MatchPlayer& ref = figure(kReferee);
  ref.speed = half_rate() ? 2 * kRefereeWalkSpeed : kRefereeWalkSpeed;
  // He walks only when the item asks for the officials.
  if (!(flags & 1))
    if (MotionPlayer* mp = motion_player_of(ref)) mp->active = 0;
  // The three scene officials walk out beside him, on their own spots.
  if ((flags & 2) && scene_officials_built()) {
    const float rate = g_motion_table.base_rate * (half_rate() ? 2.0f : 1.0f);
    for (int n = 0; n < kSceneOfficials; ++n) {
      const OfficialSpot at = g_sequence.flags & seqflag::kDaylight ? official_spot_a(n + 1) : official_spot_b(n + 1);
      place_scene_official(n, at.x, at.z, at.facing, kOfficialsWalk, 0.0f, rate);
    }
  }
}

void setup_referee_line(float z, MotionId motion) {
  MatchPlayer& ref = figure(kReferee);
  const MotionPlayer* mp = motion_player_of(ref);
  pose_referee(0.0f, z, kFacingMinusX, motion ? motion : (mp ? mp->motion_id : kStanding), 0);
}

}  // namespace

void reset_scene_players() {
  for (int slot = 1; slot <= 2 * kSideFigures; ++slot) {
    MatchPlayer& p = figure(slot);
    hide(slot);
    set_scene_model(slot, kAnyDetail, 0, 0, 0);
    set_scene_detail_distances(slot, false);
    // The scenes before the kick-off order and pose the players by the
    // roles the presentation's load gave them, so a marked player gets his
    // line-up role back rather than none.
    if (p.role == kSceneRole) p.role = lineup_role(static_cast<std::uint8_t>(slot));
    p.speed = 0;
    if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, kStanding, 0);
  }
  if (MotionPlayer* mp = motion_player_of(figure(kReferee))) mp->active = 0;
  for (SceneFigureState& st : g_event_scenes.figures) st = SceneFigureState{};
}

void scene_players_reset() { reset_scene_players(); }

void hide_scene_referee() {
  hide(kReferee);
  set_scene_detail_distances(kReferee, false);
  // Out of view he stops: the officials' walk leaves him no speed for the
  // match to take over.
  figure(kReferee).speed = 0;
  if (MotionPlayer* mp = motion_player_of(figure(kReferee))) set_motion(mp, kStanding, 0);
  show_referee_model(false);
  hide_scene_officials();
}

std::uint16_t scene_side_style(int side) {
  TeamId team = match_team_ids()[side == 1 ? 1 : 0];
  if (g_match_settings.play_mode == kPlayModeTeamEdit) team = resolve_team_id(team);
  return team_style_word(team);
}

int scene_side_count(int side) {
  if (side < 0 || side > 1) return 0;
  int ids[kSideFigures];
  return present_of(side, ids);
}

void scene_script_setup(int slot, int a, int b) {
  switch (slot) {
    case 1: setup_scene_pairs(a == 1 ? 1 : 3); break;
    case 2: case 11: setup_walk_to_spots(a); break;
    case 4: setup_entry_lines(a, b); break;
    case 5: setup_entry_lines_b(a, b); break;
    case 6: setup_entry_lines_c(a, b); break;
    case 7: setup_team_line(a); break;
    case 8: setup_team_line_b(a, b); break;
    case 9: setup_team_rows(a); break;
    case 10: setup_team_ring(a); break;
    case 13: setup_featured_player(b); break;
    case 14: setup_team_group(b); break;
    case 15: setup_kickoff_groups(); break;
    case 16: setup_kickoff_takers(a, b); break;
    default: break;
  }
  recount_present_players();
}

void recount_scene_cast(int slot, int a, int) {
  if (slot >= 4 && slot <= 6) refresh_cast_players(a);
  recount_present_players();
}

void scene_script_update(int slot, int a, int b) {
  switch (slot) {
    case 1: update_scene_pairs(a == 1 ? 1 : 3); break;
    case 2: case 11: update_walk_to_spots(a); break;
    case 4: update_entry_lines(a, b); break;
    case 5: update_entry_lines_b(a, b); break;
    case 6: update_entry_lines_c(a, b); break;
    case 8: update_team_line_b(a, b); break;
    case 13: update_featured_player(); break;
    case 15: update_kickoff_groups(a); break;
    default: break;
  }
}

void update_scene_figures() {
  // The motions step (a motion no script holds loops in its file's
  // windows), the locomotion moves its figure, and figures with a speed
  // walk along their move angle: the active figures, or all of them while
  // the scene's figures move.
  for (int slot = 0; slot <= 2 * kSideFigures; ++slot) {
    MotionPlayer* mp = motion_player_of(figure(slot));
    if (!scene_figure_steps(mp)) continue;
    advance_motion(mp);
    if (!state_of(slot).hold) loop_scene_motion(&figure(slot));
  }
  for (int slot = 0; slot <= 2 * kSideFigures; ++slot) drive_scene_motion(&figure(slot));
  for (int slot = 0; slot <= 2 * kSideFigures; ++slot)
    if (scene_figure_steps(motion_player_of(figure(slot)))) step_player_by_speed(&figure(slot));
  if (scene_officials_built())
    for (int n = 0; n < kSceneOfficials; ++n) update_scene_official(n);
}

void reset_scene_motions() {
  for (int slot = 0; slot <= 2 * kSideFigures; ++slot)
    if (MotionPlayer* mp = motion_player_of(figure(slot))) end_motion_blend(mp);
  mark_all_charmodels_in_view();
  snap_head_look();
}

MatchPlayer* scene_cast_player(int i) {
  if (i < 0 || i >= 2 * kSideFigures) return nullptr;
  const int id = g_sequence.lineup[i / kSideFigures][i % kSideFigures];
  return id >= 1 && id <= 2 * kSideFigures ? &figure(id) : nullptr;
}

void scene_cast_ranges(int p0, SceneCastRange out[2]) {
  for (int side = 0; side < 2; ++side) {
    const int base = side * kSideFigures;
    if (!(p0 & (1 << side))) {
      out[side] = {base, base};
    } else if (p0 & 8) {
      out[side] = {base, base + (p0 & 16 ? 7 : 3)};
    } else {
      out[side] = p0 & 16 ? SceneCastRange{base + 3, base + 7} : SceneCastRange{base, base + kSideFigures};
    }
  }
}

void turn_toward_heading(MatchPlayer* player) {
  if (!player) return;
  constexpr std::uint32_t kTurnStep = 32;
  const MotionPlayer* mp = motion_player_of(*player);
  const MotionId m = mp ? mp->motion_id : 0;
  if (m != 1447 && m != 1449 && m != 1451) {
    const int slot = player->id < kSceneFigureSlots ? player->id : 0;
    player->facing = static_cast<std::uint16_t>(turn_angle_toward(state_of(slot).target_facing, player->facing, kTurnStep));
  }
  player->move_angle = player->facing;
}

MotionId pick_weighted(const std::uint8_t* weights, const MotionId* values, int count) {
  const int r = random_below(1000) % 100;
  int sum = 0;
  for (int i = 0; i < count && weights[i] < 100 && values[i] != 0; ++i) {
    if (r >= sum && r < sum + weights[i]) return values[i];
    sum += weights[i];
  }
  return 0;
}

OfficialSpot official_spot_a(int index) {
  static constexpr float kX[4] = {128.0f, -384.0f, -128.0f, 384.0f};
  return {kX[index & 3], 8441.0f, 0x4000};
}

OfficialSpot official_spot_b(int index) {
  static constexpr float kBase[4][2] = {{-8512.0f, 5824.0f}, {-8960.0f, 5432.0f}, {-8768.0f, 5600.0f}, {-8320.0f, 5992.0f}};
  constexpr float kStepBack = -576.0f, kLineAngle = 2.0984238f;
  const float* b = kBase[index & 3];
  return {b[0] + kStepBack * std::sin(kLineAngle), b[1] + kStepBack * std::cos(kLineAngle), 5504};
}

void scene_event_setup(int slot, int flags) {
  switch (slot) {
    case 1: setup_referee_pairs(flags); break;
    case 4: setup_officials_walk(flags); break;
    case 5:
      // He stands beside the tunnel, out of the scene.
      if (MotionPlayer* mp = motion_player_of(figure(kReferee))) {
        mp->active = 0;
        set_motion(mp, kRefereeBeside, 0);
        scale_scene_motion_rate(mp);
      }
      break;
    case 7: {
      const FileId file = g_event_scenes.motion_file;
      setup_referee_line(kRefereeLineZ, file == kTeamLineFileA ? kRefereeLineMotionA
                                        : file == kTeamLineFileB ? kRefereeLineMotionB
                                                                 : 0);
      break;
    }
    case 12: setup_referee_line(kRefereeCentreZ, static_cast<MotionId>(1434 + random_below(1000) % 3)); break;
    default: break;
  }
}

void scene_event_update(int slot, int) {
  // The referee of slots 1 and 4 carries the ball while he is in the
  // scene; the ball is not drawn in the scenes yet, so nothing follows him.
  (void)slot;
}

void scene_referee_hide(int slot) {
  switch (slot) {
    case 1: case 4: case 7: case 12: case 14: case 16: hide_scene_referee(); break;
    default: break;
  }
}
