/*
 * Moves and turns a figure through scene motions by looking up rules for the motion's id.
 * scripted_motion_step sends ids from 1434 on to the composite step, which works from the base
 * motion they stand for, and lower ids to the base step; both end in run_row. That applies the
 * turn rules in order and then sets speed and travel direction from the motion's own travel data,
 * unless a release rule hands the direction to the player's control and ends the step. The step
 * does not move the figure or advance the frame: that is left to the caller, as the prediction
 * functions show by running the same step on the live player and then putting him back.
 */
#include "match/motion/scripted_motion.h"

#include <algorithm>

#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/scenes/player_table.h"

namespace {

// Ids from here on are composites. Their rules are found by base motion, but their speed and
// length by their own id.
constexpr std::uint16_t kFirstComposite = 1434;
// Ids below this get a motion speed of 0, so a travel row such as 749 sets the figure's speed to
// 0.
constexpr std::uint16_t kFirstSpecial = 1007;
constexpr std::uint16_t kLastCompositeBase = 776;
// 65536 / 360: angles are 16-bit fractions of a circle, so 90 degrees are 16384.
constexpr float kUnitsPerDegree = 182.04445f;
constexpr float kSlowRate = 0.6666667f;
constexpr std::uint16_t kJumpMotion = 1109;
constexpr int kJumpFrom = 32, kJumpTo = 68;
// A prediction never plays more frames than this, whatever the rate.
constexpr int kPredictionCap = 4096;

// One rule of a row. T turns toward the wanted angle, D by degrees, S by
// the turn step, R releases the figure toward its control direction while
// the scene's limit is above the frame, Rate slows the motion over its
// window and Jump skips a stretch of 1109 for a figure whose fourth state
// byte is 0.
enum class Rule : std::uint8_t { kNone, kT, kTSub, kD, kS, kSMinus, kR, kRate, kJump };
// Where a release rule's limit comes from.
enum Limit : std::int16_t { kLimit1 = 1, kLimit2, kLimit3, kLimitTable = 7 };
// A window that ends at -1 is authored with our motions: the second half
// of the motion being played.
constexpr std::int16_t kAuthored = -1;
// For turns the window includes start and leaves out end. Rate and Jump use the two numbers as
// single frames instead, and a release ignores them.
struct Turn {
  Rule rule = Rule::kNone;
  std::int16_t start = 0, end = 0, value = 0;  // value: degrees, or the limit of R
};
// Unfilled places hold kNone, which does nothing, so a row can be run with a count of 3 however
// many rules it has.
struct Row {
  std::uint16_t id;
  Turn turns[3];
};
// Both ends belong to the range; a single id is written with lo equal to hi.
struct Range {
  std::uint16_t lo, hi;
};

// The casts are needed because a braced list does not accept narrowing from an int parameter.
constexpr Turn T(int a, int b) { return {Rule::kT, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), 0}; }
constexpr Turn TSub(int a, int b) {
  return {Rule::kTSub, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), 0};
}
constexpr Turn D(int a, int b, int deg) {
  return {Rule::kD, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), static_cast<std::int16_t>(deg)};
}
constexpr Turn S(int a, int b) { return {Rule::kS, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), 0}; }
constexpr Turn SMinus(int a, int b) {
  return {Rule::kSMinus, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), 0};
}
// The limit fits without a cast because its enum is based on the same 16-bit type. It travels in
// value, where a D rule keeps its degrees.
constexpr Turn R(Limit limit) { return {Rule::kR, 0, 0, limit}; }
constexpr Turn kAuthoredT = T(0, kAuthored);
constexpr Turn kAuthoredTSub = TSub(0, kAuthored);

template <std::size_t N>
bool in_ranges(const Range (&ranges)[N], std::uint16_t id) {
  for (const Range& r : ranges)
    if (id >= r.lo && id <= r.hi) return true;
  return false;
}
// The first row with the id wins, so a second row for the same id would never be reached. Null
// tells the step to go on to the range lists.
template <std::size_t N>
const Row* find_row(const Row (&rows)[N], std::uint16_t id) {
  for (const Row& r : rows)
    if (r.id == id) return &r;
  return nullptr;
}

// --- Base motions (below 1434) ---

// Rows whose windows are written out.
constexpr Row kBaseRows[] = {
    {1008, {T(44, 108)}},
    {1019, {T(0, 100)}},
    {1093, {T(272, 340)}},
    {1335, {kAuthoredTSub}},
    {1012, {D(72, 124, 90)}},
    {1066, {D(32, 36, -90)}},
    {1165, {D(0, 60, -60)}},
    {1181, {D(268, 280, -10)}},
    {1401, {D(240, 312, 135)}},
    {1219, {D(260, 300, -65)}},
    {1218, {D(112, 180, -135)}},
    {1038, {T(12, 44), D(136, 220, 180)}},
    {1115, {T(4, 48), T(4, 60)}},
    {1134, {D(36, 84, 135), D(120, 164, -135)}},
    {1176, {D(52, 100, 90), D(160, 216, -123)}},
    {1199, {T(4, 44), D(88, 152, 360)}},
    {1261, {D(88, 164, -180), R(kLimit3)}},
    {1263, {D(44, 72, 55), R(kLimit1)}},
    {1267, {R(kLimitTable)}},
    {1265, {R(kLimit1)}},
    {1278, {R(kLimit1)}},
    {1280, {R(kLimit1)}},
    {1281, {R(kLimit1)}},
    {1366, {R(kLimit1)}},
    {1367, {R(kLimit1)}},
    {1373, {R(kLimit1)}},
    {1374, {R(kLimit1)}},
    {1376, {R(kLimit1)}},
    {1075, {S(28, 96), SMinus(108, 184)}},
    {1077, {S(8, 60)}},
    {1078, {SMinus(0, 40), S(144, 216)}},
    {1079, {S(4, 80), SMinus(136, 180)}},
    {1137, {S(116, 192)}},
    {1415, {S(28, 64)}},
    {1416, {S(12, 56)}},
    {1417, {S(16, 68), SMinus(92, 146)}},
    {1418, {S(28, 72), SMinus(96, 152)}},
    // The slowed stretch of 1061 and 1070 is authored with our motions.
    {1061, {{Rule::kRate, 20, 40, 0}}},
    {1070, {{Rule::kRate, 20, 40, 0}}},
    {kJumpMotion, {{Rule::kJump, kJumpFrom, kJumpTo, 0}}},
};

// The other rows with one turn toward the wanted angle (authored window).
constexpr Range kBaseTIds[] = {
    {1010, 1010}, {1015, 1015}, {1020, 1021}, {1023, 1024}, {1026, 1027}, {1029, 1029}, {1031, 1031},
    {1037, 1037}, {1040, 1041}, {1045, 1046}, {1049, 1050}, {1053, 1053}, {1055, 1059}, {1064, 1064},
    {1068, 1069}, {1072, 1073}, {1082, 1084}, {1089, 1089}, {1091, 1092}, {1094, 1094}, {1096, 1097},
    {1099, 1099}, {1107, 1108}, {1110, 1110}, {1113, 1113}, {1116, 1116}, {1118, 1121}, {1124, 1124},
    {1128, 1128}, {1130, 1133}, {1136, 1136}, {1138, 1144}, {1146, 1147}, {1164, 1164}, {1169, 1171},
    {1174, 1175}, {1192, 1193}, {1195, 1195}, {1200, 1201}, {1203, 1204}, {1209, 1214}, {1222, 1229},
    {1232, 1233}, {1237, 1240}, {1242, 1243}, {1246, 1251}, {1254, 1255}, {1258, 1259}, {1268, 1268},
    {1274, 1274}, {1276, 1277}, {1279, 1279}, {1285, 1287}, {1289, 1292}, {1297, 1300}, {1303, 1303},
    {1306, 1309}, {1319, 1320}, {1338, 1338}, {1347, 1347}, {1349, 1349}, {1352, 1353}, {1356, 1356},
    {1361, 1361}, {1363, 1364}, {1388, 1388}, {1399, 1399}, {1403, 1404}, {1409, 1410}, {1413, 1414},
};

// Rows that only travel: the travel-only ids, and the one-turn-by-degrees
// ids whose turns our motions do not carry.
constexpr Range kBaseTravelIds[] = {
    {749, 749},   {1007, 1007}, {1009, 1009}, {1011, 1011}, {1013, 1013}, {1016, 1017}, {1022, 1022},
    {1025, 1025}, {1039, 1039}, {1042, 1042}, {1044, 1044}, {1047, 1048}, {1051, 1052}, {1054, 1054},
    {1060, 1060}, {1062, 1063}, {1071, 1071}, {1074, 1074}, {1076, 1076}, {1080, 1081}, {1085, 1088},
    {1090, 1090}, {1095, 1095}, {1098, 1098}, {1100, 1103}, {1106, 1106}, {1114, 1114}, {1117, 1117},
    {1122, 1123}, {1125, 1126}, {1145, 1145}, {1148, 1150}, {1152, 1157}, {1161, 1163}, {1172, 1172},
    {1177, 1179}, {1185, 1191}, {1194, 1194}, {1197, 1198}, {1202, 1202}, {1205, 1206}, {1208, 1208},
    {1215, 1216}, {1230, 1231}, {1235, 1236}, {1252, 1253}, {1256, 1256}, {1260, 1260}, {1262, 1262},
    {1264, 1264}, {1266, 1266}, {1269, 1269}, {1271, 1273}, {1275, 1275}, {1283, 1283}, {1288, 1288},
    {1293, 1295}, {1302, 1302}, {1313, 1316}, {1321, 1321}, {1333, 1334}, {1336, 1337}, {1346, 1346},
    {1348, 1348}, {1351, 1351}, {1354, 1355}, {1357, 1360}, {1362, 1362}, {1365, 1365}, {1390, 1391},
    {1405, 1408}, {1411, 1412}, {1419, 1425},
    // One D window, no turn in our motions.
    {1065, 1065}, {1105, 1105}, {1112, 1112}, {1151, 1151}, {1173, 1173}, {1180, 1180}, {1182, 1184},
    {1217, 1217}, {1220, 1221}, {1244, 1245}, {1270, 1270}, {1282, 1282}, {1284, 1284}, {1296, 1296},
    {1304, 1305}, {1322, 1324}, {1339, 1345}, {1368, 1369}, {1371, 1372}, {1375, 1375}, {1378, 1378},
    {1380, 1383}, {1385, 1387}, {1389, 1389}, {1395, 1395}, {1397, 1398}, {1402, 1402},
};

// --- Composite motions (1434 on), by the base motion they stand for ---

constexpr Range kCompositeStill[] = {
    {38, 39},   {85, 86},   {239, 239}, {241, 241}, {255, 284}, {318, 318}, {349, 349}, {352, 353},
    {390, 398}, {504, 504}, {528, 528}, {585, 668}, {670, 679}, {681, 698}, {700, 700}, {702, 774},
};

// Bases whose degrees follow the wanted angle: 130-132 turn by it, 133 and
// 134 the other way (their window is authored: the first half).
constexpr std::uint16_t kWantedDegreesFirst = 130, kWantedDegreesLast = 134, kWantedDegreesNegative = 133;

// These rows are searched before the range lists, so a base found here is not looked up in them.
// Their frames are those of the composite motion, not of the base motion used as the key.
constexpr Row kCompositeRows[] = {
    {365, {D(796, 882, 180)}},
    {168, {D(1108, 1160, -225)}},
    {28, {T(180, 232)}},
    {13, {D(4, 56, 180), TSub(160, 204)}},
    {0, {D(28, 64, 180), D(276, 296, -65)}},
    {1, {D(180, 232, 120), R(kLimit1)}},
    // Release first: the turn runs only when the release did not take over.
    {80, {R(kLimit1), kAuthoredT}},
    {82, {R(kLimit1), kAuthoredT}},
    {532, {R(kLimit1), kAuthoredT}},
    {541, {R(kLimit1), kAuthoredT}},
    {569, {R(kLimit1), kAuthoredT}},
};

// One turn toward the wanted angle (authored window); the second list turns
// the other way.
constexpr Range kCompositeTBases[] = {
    {10, 10},   {27, 27},   {29, 29},   {46, 46},   {72, 75},   {77, 77},   {84, 84},   {87, 87},
    {137, 138}, {163, 163}, {190, 190}, {192, 194}, {225, 225}, {240, 240}, {242, 242}, {252, 252},
    {313, 313}, {320, 320}, {322, 322}, {330, 330}, {332, 332}, {340, 340}, {342, 342}, {350, 350},
    {354, 354}, {362, 362}, {388, 388}, {403, 403}, {416, 416},
    // Two or three turns: the final turn toward the wanted angle.
    {17, 17},   {20, 20},   {41, 41},   {47, 47},   {49, 49},   {52, 52},   {54, 54},   {57, 59},
    {76, 76},   {157, 157}, {165, 165}, {175, 175}, {226, 227}, {297, 297}, {299, 300}, {511, 517},
};
constexpr Range kCompositeTSubBases[] = {
    {248, 248}, {253, 253}, {321, 321}, {323, 323}, {331, 331}, {333, 333}, {341, 341}, {343, 343}, {404, 404},
};
// Turns with a release: the release with limit 1 (their turns are not in
// our motions).
constexpr Range kCompositeReleaseBases[] = {
    {4, 4},     {6, 6},     {8, 8},     {11, 12},   {22, 24},   {36, 36},   {64, 64},   {66, 66},
    {83, 83},   {89, 89},   {93, 93},   {95, 96},   {99, 101},  {147, 147}, {169, 174}, {176, 179},
    {181, 184}, {186, 189}, {235, 236}, {238, 238}, {245, 247}, {251, 251}, {324, 324}, {334, 334},
    {344, 344}, {351, 351}, {356, 356}, {358, 358}, {360, 360}, {371, 371}, {373, 373}, {375, 375},
    {407, 407}, {530, 530}, {533, 533}, {535, 536}, {538, 539}, {543, 544}, {573, 573},
};

// The frame near which the figure is lined up with his target, kept by base motion.
struct EndFrame {
  std::uint16_t base, frame;
};
constexpr EndFrame kCompositeEndFrames[] = {
    {13, 160},  {27, 92},   {28, 180},  {29, 24},   {40, 54},   {41, 176},  {137, 176}, {46, 178},
    {64, 320},  {72, 156},  {77, 156},  {73, 344},  {74, 196},  {354, 196}, {76, 184},  {84, 278},
    {87, 410},  {138, 158}, {163, 56},  {165, 164}, {236, 414}, {240, 204}, {242, 290}, {248, 212},
    {404, 212}, {313, 254}, {362, 220}, {388, 62},  {403, 398}, {416, 338},
};

// The result can be null for a player without a motion player. The public entries test for it; the
// row functions and turn steps below expect one.
MotionPlayer* mp_of(MatchPlayer* p) { return motion_player_of(*p); }
// A mirrored motion turns and travels to the other side, so each relative angle is multiplied by
// this.
int mirror_sign(const MotionPlayer* mp) { return mp->mirror ? -1 : 1; }

// The travel block: speed and direction from the motion's speed v and the
// travel step.
void travel_block(MatchPlayer* p, MotionPlayer* mp, std::int32_t v, TravelStep step) {
  // The motion's speed is scaled by its rate against the base rate: at half the base rate a speed
  // of 3000 becomes 1500. A rate of 0 counts as 1 to avoid a division by zero.
  const float per = g_motion_table.base_rate / (mp->rate != 0.0f ? mp->rate : 1.0f);
  p->move_speed = static_cast<std::int32_t>(static_cast<float>(v) / per);
  // The travel direction is relative to the facing, so this must come after the turn rules. A
  // direction of 64 adds 16320, a little under a quarter turn.
  p->move_angle = static_cast<std::uint16_t>(p->facing + step.direction * 255 * mirror_sign(mp));
  // The fraction is out of 255: 51 of a move speed of 1500 gives 300.
  p->speed = static_cast<std::int32_t>(step.speed_fraction) * p->move_speed / 255;
}

float release_limit(std::int16_t which) {
  const SceneFrameLimits& l = g_player_controls.limits;
  // Limits 1 to 3 lie at index 0 to 2. Any other number, such as kLimitTable, takes the limit from
  // the scene's table.
  if (which >= kLimit1 && which <= kLimit3) return l.limit[which - kLimit1];
  return scene_table_limit();
}

// Runs one rule; true when a release took over (the step ends there).
bool apply_rule(MatchPlayer* p, MotionPlayer* mp, const Turn& t, TravelStep step, std::int32_t degrees) {
  const int g = static_cast<int>(mp->frame);
  std::int16_t start = t.start, end = t.end;
  if (end == kAuthored) {
    const std::int32_t length = motion_length(mp->motion_id);
    // An authored window is worked out from the motion's length: 61 frames give 30 up to 61. The
    // larger start wins, so a rule with a later start of its own would keep it.
    start = static_cast<std::int16_t>(std::max(start, static_cast<std::int16_t>(length / 2)));
    end = static_cast<std::int16_t>(length);
  }
  switch (t.rule) {
    case Rule::kT: turn_to_wanted_step(end, p, start); break;
    case Rule::kTSub: turn_to_wanted_step(end, p, start, true); break;
    // Degrees passed by the caller replace those of the row. 0 means none were passed.
    case Rule::kD: turn_by_degrees_step(p, end, start, degrees != 0 ? degrees : t.value); break;
    case Rule::kS:
    case Rule::kSMinus:
      // S rules add the player's turn step as it is, once a step, without scaling by the motion's
      // rate. The other turns do scale by it.
      if (g >= start && g < end) {
        const int sign = (t.rule == Rule::kS ? 1 : -1) * mirror_sign(mp);
        p->facing = static_cast<std::uint16_t>(p->facing + sign * p->turn_step);
      }
      break;
    case Rule::kR:
      // The release holds while the limit is above the frame. Returning true skips the remaining
      // rules and the travel block, which would otherwise overwrite the control direction.
      if (release_limit(t.value) > mp->frame) {
        travel_by_control_direction(p, step.speed_fraction, g, t.value);
        return true;
      }
      break;
    case Rule::kRate:
      // The rate changes only on the two frames themselves. It is two thirds of the base rate in
      // between, and a motion entered after the first frame keeps the rate it has.
      if (motion_at_frame(mp, start)) mp->rate = g_motion_table.base_rate * kSlowRate;
      if (motion_at_frame(mp, end)) mp->rate = g_motion_table.base_rate;
      break;
    case Rule::kJump:
      // Setting the same motion at a later frame skips the stretch between. This depends on the
      // fourth state byte being 0; other figures play it in full.
      if (p->state_bytes[3] == 0 && motion_at_frame(mp, start)) set_motion(mp, mp->motion_id, static_cast<std::uint8_t>(end));
      break;
    case Rule::kNone: break;
  }
  return false;
}

// The rules of a row in order, then the travel block; 1 when a release
// took over.
int run_row(MatchPlayer* p, MotionPlayer* mp, const Turn* turns, int count, std::int32_t v, std::int32_t degrees) {
  const int g = static_cast<int>(mp->frame);
  // Travel data is read at even frames, so frame 7 uses the entry for 6. It is read before the
  // rules, so a jump made by a rule does not change this frame's travel.
  const TravelStep step = motion_travel_step(mp->motion_id, 2 * (g / 2));
  // Order matters: in the row for 1261 the turn stands before the release and still runs on
  // released frames, while in the row for 80 the release comes first and stops the turn.
  for (int i = 0; i < count; ++i)
    if (apply_rule(p, mp, turns[i], step, degrees)) return 1;
  travel_block(p, mp, v, step);
  return 0;
}

}  // namespace

// Uses the move speed already stored on the player, since a released step does not reach the
// travel block that would set it. Only the direction comes from the control.
void travel_by_control_direction(MatchPlayer* p, std::uint8_t frac, int, int) {
  p->move_angle = player_entry(p).control->slot_direction;
  p->speed = static_cast<std::int32_t>(frac) * p->move_speed / 255;
}

void turn_to_wanted_step(int end, MatchPlayer* p, int start, bool subtract) {
  MotionPlayer* mp = mp_of(p);
  const int g = static_cast<int>(mp->frame);
  if (g < start || g >= end) return;
  const auto gap = static_cast<float>(angle_distance(p->facing, p->wanted_angle));
  // The remaining angle is divided by the remaining frames and worked out again each step: 9000
  // with 30 frames left gives 300, then 8700 with 29 left gives 300 again. The window test above
  // keeps the divisor at 1 or more.
  const auto step = static_cast<std::int32_t>(gap * mp->rate / static_cast<float>(end - g));
  // The side comes from the mirror and the subtract flag; no test is made here for the shorter way
  // round.
  const std::int32_t signed_step = mirror_sign(mp) * (subtract ? -step : step);
  p->facing = static_cast<std::uint16_t>(p->facing + signed_step);
}

void turn_by_degrees_step(MatchPlayer* p, int end, int start, int degrees) {
  MotionPlayer* mp = mp_of(p);
  const int g = static_cast<int>(mp->frame);
  if (g < start || g >= end) return;
  const auto span = static_cast<float>(safe_divisor(end - start));
  // The whole turn is shared evenly over the window. For 90 degrees from frame 72 to 124 at rate 1
  // this is 16384 / 52, cut to 315 a step, or 16380 in all. A doubled rate doubles the step
  // because only half as many steps are played.
  const auto step = static_cast<std::int32_t>(static_cast<float>(mirror_sign(mp) * degrees) * kUnitsPerDegree *
                                              mp->rate / span);
  p->facing = static_cast<std::uint16_t>(p->facing + step);
}

// Returns 1 only when a release took over. An id found in no table also returns 0, and then
// facing, speed and direction stay as they were.
int base_scripted_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  const std::uint16_t id = mp->motion_id;
  const std::int32_t v = id >= kFirstSpecial ? special_motion_speed(id) : 0;
  if (const Row* row = find_row(kBaseRows, id)) return run_row(p, mp, row->turns, 3, v, 0);
  if (in_ranges(kBaseTIds, id)) return run_row(p, mp, &kAuthoredT, 1, v, 0);
  if (in_ranges(kBaseTravelIds, id)) return run_row(p, mp, nullptr, 0, v, 0);
  return 0;
}

int composite_scripted_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  const std::uint16_t b = scene_base_motion(mp->motion_id);
  // Still bases and those above 776 return before anything is written, so the figure keeps the
  // speed and direction he already had.
  if (b > kLastCompositeBase || in_ranges(kCompositeStill, b)) return 0;
  const std::int32_t v = composite_motion_speed(mp->motion_id);
  if (const Row* row = find_row(kCompositeRows, b)) return run_row(p, mp, row->turns, 3, v, 0);
  if (b >= kWantedDegreesFirst && b <= kWantedDegreesLast) {
    // Turns the 16-bit wanted angle into whole degrees, as 16384 / 182 = 90. The angle is used as
    // the amount to turn, not as a direction to reach.
    const auto degrees = static_cast<std::int32_t>(p->wanted_angle / 182);
    static constexpr Turn kFirstHalf = D(0, 0, 0);
    Turn turn = kFirstHalf;
    // The window is the first half of the motion and depends on its length, so the rule is copied
    // and its end filled in on each call.
    turn.end = static_cast<std::int16_t>(motion_length(mp->motion_id) / 2);
    return run_row(p, mp, &turn, 1, v, b >= kWantedDegreesNegative ? -degrees : degrees);
  }
  if (in_ranges(kCompositeTBases, b)) return run_row(p, mp, &kAuthoredT, 1, v, 0);
  if (in_ranges(kCompositeTSubBases, b)) return run_row(p, mp, &kAuthoredTSub, 1, v, 0);
  if (in_ranges(kCompositeReleaseBases, b)) {
    static constexpr Turn kRelease = R(kLimit1);
    return run_row(p, mp, &kRelease, 1, v, 0);
  }
  // A base with no turn rule of its own still travels; a new base that should stand has to be
  // added to kCompositeStill.
  return run_row(p, mp, nullptr, 0, v, 0);
}

int scripted_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (mp == nullptr) return 0;
  return mp->motion_id >= kFirstComposite ? composite_scripted_motion_step(p) : base_scripted_motion_step(p);
}

// Adds up the travel fractions that playing the motion would pass, without touching the player. A
// rate of 0.5 and a limit of 10 take 20 samples, each frame twice. The sum is still out of 255 and
// not yet multiplied by a speed. A missing motion player or a rate not above 0 counts as 1.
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

// Gives a frame just before the table's one: 160 at rate 1 or at 0.5 becomes 159. A rate above 1
// takes off no more than 1. 0 means there is no line-up frame, which is also the answer for
// motions below 1434.
int composite_end_frame(MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  if (!mp || mp->motion_id < kFirstComposite) return 0;
  const std::uint16_t b = scene_base_motion(mp->motion_id);
  for (const EndFrame& e : kCompositeEndFrames)
    if (e.base == b) return static_cast<int>(static_cast<float>(e.frame) - std::min(mp->rate, 1.0f));
  return 0;
}

// Plays the motion out on the live player, reads off where he ends, and puts back his position,
// facing, travel direction and speed. A stop of 0 runs to the end of the motion. Without a motion
// player the answer is his present place.
void predict_motion_end(MatchPlayer* p, float& x, float& z, std::uint16_t& facing, std::uint16_t stop) {
  MotionPlayer* mp = mp_of(p);
  if (mp == nullptr) {
    x = p->x, z = p->z, facing = p->facing;
    return;
  }
  const float sx = p->x, sz = p->z;
  const std::uint16_t sfacing = p->facing, sangle = p->move_angle;
  const std::int32_t sspeed = p->speed;
  // A full copy, since the run changes the frame and may change the rate or jump within the
  // motion.
  const MotionPlayer saved = *mp;
  const int line_up_frame = composite_end_frame(p);
  // A rate of 0 would never finish: the loop is capped.
  for (int n = 0; n < kPredictionCap && !motion_finished(mp); ++n) {
    // Tested before the step, so the movement of the stop frame itself is not part of the result.
    if (stop != 0 && motion_at_frame(mp, stop)) break;
    if (line_up_frame != 0 && motion_at_frame(mp, line_up_frame)) {
      // At the line-up frame the target and the angle to it are worked out from the predicted
      // position, before the step, so that the turns that follow aim from where he will then be.
      line_up_place(player_entry(p), p->target_x, p->target_z);
      p->wanted_angle = angle_to_point(p->x, p->z, p->target_x, p->target_z);
    }
    // The order is fixed: the step sets speed and direction for the present frame, the move uses
    // them, and only then does the frame advance.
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
  // The rate is the one part of the motion player that keeps the value the run ended with; the
  // rest comes back from the copy.
  const float rate = mp->rate;
  *mp = saved;
  mp->rate = rate;
}

// Predicts as if the motion stood at the given start frame. Without a motion player the outputs
// are left as the caller had them, unlike predict_motion_end, so they should hold usable values
// beforehand.
void predict_motion_end_from(MatchPlayer* p, float& x, float& z, std::uint16_t& facing, std::uint16_t start,
                             std::uint16_t stop) {
  MotionPlayer* mp = mp_of(p);
  if (mp == nullptr) return;
  const float former = mp->frame;
  mp->frame = static_cast<float>(start);
  predict_motion_end(p, x, z, facing, stop);
  // predict_motion_end puts back the start frame it was given, so the real one has to be restored
  // here. It comes back as a whole number: 12.75 returns as 12.
  mp->frame = static_cast<float>(static_cast<int>(former));
}
