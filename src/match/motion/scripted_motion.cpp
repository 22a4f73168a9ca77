#include "match/motion/scripted_motion.h"

#include <algorithm>

#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint16_t kFirstComposite = 1434;
constexpr std::uint16_t kFirstSpecial = 1007;
constexpr float kUnitsPerDegree = 182.04445f;
// A prediction never plays more frames than this, whatever the rate.
constexpr int kPredictionCap = 4096;

enum class Rule : std::uint8_t { kTravel, kT, kTSub, kD };
struct Turn {
  Rule rule;
  std::int16_t start, end, degrees;
};
struct Row {
  std::uint16_t id;
  Turn turns[2];
};

// The rows whose windows are written out; the listed travel-only ids move by
// their travel steps alone.
constexpr Row kRows[] = {
    {1008, {{Rule::kT, 44, 108, 0}, {}}},
    {1019, {{Rule::kT, 0, 100, 0}, {}}},
    {1093, {{Rule::kT, 272, 340, 0}, {}}},
    {1012, {{Rule::kD, 72, 124, 90}, {}}},
    {1066, {{Rule::kD, 32, 36, -90}, {}}},
    {1165, {{Rule::kD, 0, 60, -60}, {}}},
    {1181, {{Rule::kD, 268, 280, -10}, {}}},
    {1401, {{Rule::kD, 240, 312, 135}, {}}},
    {1219, {{Rule::kD, 260, 300, -65}, {}}},
    {1218, {{Rule::kD, 112, 180, -135}, {}}},
    {1038, {{Rule::kT, 12, 44, 0}, {Rule::kD, 136, 220, 180}}},
    {1115, {{Rule::kT, 4, 48, 0}, {Rule::kT, 4, 60, 0}}},
    {1134, {{Rule::kD, 36, 84, 135}, {Rule::kD, 120, 164, -135}}},
    {1176, {{Rule::kD, 52, 100, 90}, {Rule::kD, 160, 216, -123}}},
    {1199, {{Rule::kT, 4, 44, 0}, {Rule::kD, 88, 152, 360}}},
};

constexpr std::uint16_t kTravelOnly[] = {
    749,  1007, 1009, 1011, 1013, 1016, 1017, 1022, 1025, 1039, 1042, 1044, 1047, 1048, 1051, 1052, 1054, 1060,
    1062, 1063, 1071, 1074, 1076, 1080, 1081, 1085, 1086, 1087, 1088, 1090, 1095, 1098, 1100, 1101, 1102, 1103,
    1106, 1114, 1117, 1122, 1123, 1125, 1126, 1145, 1148, 1149, 1150, 1152, 1153, 1154, 1155, 1156, 1157, 1161,
    1162, 1163, 1172, 1177, 1178, 1179, 1185, 1186, 1187, 1188, 1189, 1190, 1191, 1194, 1197, 1198, 1202, 1205,
    1206, 1208, 1215, 1216, 1230, 1231, 1235, 1236, 1252, 1253, 1256, 1260, 1262, 1264, 1266, 1269, 1271, 1272,
    1273, 1275, 1283, 1288, 1293, 1294, 1295, 1302, 1313, 1314, 1315, 1316, 1321, 1333, 1334, 1336, 1337, 1346,
    1348, 1351, 1354, 1355, 1357, 1358, 1359, 1360, 1362, 1365, 1390, 1391, 1405, 1406, 1407, 1408, 1411, 1412,
    1419, 1420, 1421, 1422, 1423, 1424, 1425};

const Row* find_row(std::uint16_t id) {
  for (const Row& r : kRows)
    if (r.id == id) return &r;
  return nullptr;
}

bool travel_only(std::uint16_t id) { return std::find(std::begin(kTravelOnly), std::end(kTravelOnly), id) != std::end(kTravelOnly); }

MotionPlayer* mp_of(MatchPlayer* p) { return motion_player_of(*p); }
int mirror_sign(const MotionPlayer* mp) { return mp->mirror ? -1 : 1; }

void travel_block(MatchPlayer* p, MotionPlayer* mp, std::int32_t v, TravelStep step) {
  const float per = g_motion_table.base_rate / (mp->rate != 0.0f ? mp->rate : 1.0f);
  p->move_speed = static_cast<std::int32_t>(static_cast<float>(v) / per);
  p->move_angle = static_cast<std::uint16_t>(p->facing + step.direction * 255 * mirror_sign(mp));
  p->speed = static_cast<std::int32_t>(step.speed_fraction) * p->move_speed / 255;
}

}  // namespace

void turn_to_wanted_step(int end, MatchPlayer* p, int start, bool subtract) {
  MotionPlayer* mp = mp_of(p);
  const int g = static_cast<int>(mp->frame);
  if (g < start || g >= end) return;
  const auto gap = static_cast<float>(angle_distance(p->facing, p->wanted_angle));
  const auto step = static_cast<std::int32_t>(gap * mp->rate / static_cast<float>(end - g));
  const std::int32_t signed_step = mirror_sign(mp) * (subtract ? -step : step);
  p->facing = static_cast<std::uint16_t>(p->facing + signed_step);
}

void turn_by_degrees_step(MatchPlayer* p, int end, int start, int degrees) {
  MotionPlayer* mp = mp_of(p);
  const int g = static_cast<int>(mp->frame);
  if (g < start || g >= end) return;
  const auto span = static_cast<float>(safe_divisor(end - start));
  const auto step = static_cast<std::int32_t>(static_cast<float>(mirror_sign(mp) * degrees) * kUnitsPerDegree *
                                              mp->rate / span);
  p->facing = static_cast<std::uint16_t>(p->facing + step);
}

int base_scripted_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  const std::uint16_t id = mp->motion_id;
  const int g = static_cast<int>(mp->frame);
  const TravelStep step = motion_travel_step(id, 2 * (g / 2));
  const Row* row = find_row(id);
  if (row == nullptr && !travel_only(id)) return 0;
  if (row) {
    for (const Turn& t : row->turns) {
      switch (t.rule) {
        case Rule::kT: turn_to_wanted_step(t.end, p, t.start); break;
        case Rule::kTSub: turn_to_wanted_step(t.end, p, t.start, true); break;
        case Rule::kD: turn_by_degrees_step(p, t.end, t.start, t.degrees); break;
        case Rule::kTravel: break;
      }
    }
  }
  const std::int32_t v = id >= kFirstSpecial ? special_motion_speed(id) : 0;
  travel_block(p, mp, v, step);
  return 0;
}

int composite_scripted_motion_step(MatchPlayer*) { return 0; }

int scripted_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (mp == nullptr) return 0;
  return mp->motion_id >= kFirstComposite ? composite_scripted_motion_step(p) : base_scripted_motion_step(p);
}

std::int32_t motion_travel_sum(MatchPlayer* p, std::uint16_t motion, int limit) {
  if (limit <= 0) return 0;
  const MotionPlayer* mp = mp_of(p);
  const float rate = mp && mp->rate > 0.0f ? mp->rate : 1.0f;
  std::int32_t sum = 0;
  int n = 0;
  for (float f = 0.0f; f < static_cast<float>(limit) && n < kPredictionCap; f += rate, ++n)
    sum += motion_travel_step(motion, static_cast<int>(f)).speed_fraction;
  return sum;
}

int composite_end_frame(MatchPlayer*) { return 0; }

void predict_motion_end(MatchPlayer* p, float& x, float& z, std::uint16_t& facing, std::uint16_t stop) {
  MotionPlayer* mp = mp_of(p);
  if (mp == nullptr) {
    x = p->x, z = p->z, facing = p->facing;
    return;
  }
  const float sx = p->x, sz = p->z;
  const std::uint16_t sfacing = p->facing, sangle = p->move_angle;
  const std::int32_t sspeed = p->speed;
  const MotionPlayer saved = *mp;
  // A rate of 0 would never finish: the loop is capped.
  for (int n = 0; n < kPredictionCap && !motion_finished(mp); ++n) {
    if (stop != 0 && motion_at_frame(mp, stop)) break;
    scripted_motion_step(p);
    move_player_by_speed(p);
    advance_motion(mp);
  }
  x = p->x;
  z = p->z;
  facing = p->facing;
  p->x = sx;
  p->z = sz;
  p->facing = sfacing;
  p->move_angle = sangle;
  p->speed = sspeed;
  const float rate = mp->rate;
  *mp = saved;
  mp->rate = rate;
}

void predict_motion_end_from(MatchPlayer* p, float& x, float& z, std::uint16_t& facing, std::uint16_t start,
                             std::uint16_t stop) {
  MotionPlayer* mp = mp_of(p);
  if (mp == nullptr) return;
  const float former = mp->frame;
  mp->frame = static_cast<float>(start);
  predict_motion_end(p, x, z, facing, stop);
  mp->frame = static_cast<float>(static_cast<int>(former));
}
