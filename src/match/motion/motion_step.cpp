#include "match/motion/motion_step.h"

#include <algorithm>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/pack_kind_speed.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_packs.h"
#include "match/motion/movement_local.h"
#include "match/motion/movement_routines.h"
#include "match/core/team_data.h"

using namespace movement;

namespace {

constexpr std::uint8_t kRainWeather = 1;
// The shared word motion_travel_to_key_frame leaves the largest step in.
std::int32_t g_largest_travel_step = 0;

bool motion_in(std::uint16_t m, std::initializer_list<int> ids) {
  return std::find(ids.begin(), ids.end(), static_cast<int>(m)) != ids.end();
}

std::int32_t sign24(std::int32_t v) {
  v &= 0xffffff;
  return v & 0x800000 ? v - 0x1000000 : v;
}

// The per-frame step of one motion's rule: the move-speed setting, the
// direction mode, the blend and whether the root step is taken.
struct StepRule {
  MatchPlayer* p;
  MotionPlayer* mp;
  std::uint16_t id;
  int F, K, W0, W1;
  std::int32_t u, k, r, b;
  int mode = 1;
  int blend = 0;
  std::uint16_t offset = 0;
  bool root = true;

  StepRule(MatchPlayer* player, MotionPlayer* motion) : p(player), mp(motion), id(motion->motion_id) {
    const MotionRecord* rec = motion_record(id);
    F = static_cast<int>(mp->frame);
    K = 2 * record_key_frame_half(rec);
    W0 = 2 * record_window_start_half(rec);
    W1 = 2 * record_window_end_half(rec);
    u = record_travel_speed(rec);
    k = p->fatigue;
    const SquadPlayer& sp = squad_player_of(*p);
    r = static_cast<std::int32_t>(rescale_percent(squad_ability(sp, 1, 21), 50));
    b = static_cast<std::int32_t>(rescale_percent(squad_ability(sp, 2, 21), 40));
  }
  std::int32_t L(std::int32_t n) const { return n - 12 * k; }
  bool upK() const { return F <= K; }
  void M(std::int32_t x) { p->move_speed = x; }
  void A(std::int32_t x, std::int32_t n) { approach_move_speed(p, x, n); }
  void Ar(std::int32_t x, std::int32_t c) { A(x, k - r / 10 + c); }
  void clamp(std::int32_t lo, std::int32_t hi) { p->move_speed = clamp_value(p->move_speed, hi, lo); }
  void at_most(std::int32_t hi) { p->move_speed = std::min(p->move_speed, hi); }
  void at_least(std::int32_t lo) { p->move_speed = std::max(p->move_speed, lo); }
  void cap_by_ability() {
    const float base = g_motion_table.base_rate;
    const auto d = static_cast<std::int32_t>(static_cast<float>(scale_by_ability(p, 256)) * mp->rate / (base > 0.0f ? base : 1.0f));
    at_most(L(6400) * 256 / safe_divisor(d));
  }
  void slow(int pct) {
    p->speed = p->speed * pct / 100;
    root = false;
  }
  void slow_both(int pct) {
    slow(pct);
    p->move_speed = p->speed;
  }
  void reduce(std::int32_t n) {
    reduce_player_speed(p, n);
    root = false;
  }
  void none() { root = false; }
  int weather_blend() const { return match_weather_kind() == kRainWeather ? 2 : 4; }
  // The facing moves by the turn step against (-t) or with (+t) the mirror.
  void facing_minus() { facing_by_turn_step(p, false); }
  void facing_plus() { facing_by_turn_step(p, true); }
  // The player on the ball turns his move angle toward the ball's predicted
  // point 16 frames ahead.
  bool owner_turns_to_ball(std::uint32_t step, std::uint16_t offset_by_mirror) {
    if (g_ball_play.ball_owner != p->id) return false;
    const int i = E(16);
    std::uint16_t t = angle_to_point(p->x, p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
    if (offset_by_mirror) t = a16(mp->mirror ? t - offset_by_mirror : t + offset_by_mirror);
    p->move_angle = toward_scaled(t, p->move_angle, step);
    return true;
  }
};

void composite_rule(StepRule& s) {
  const std::uint16_t kind = kind_for_motion(s.id);
  const float base = g_motion_table.base_rate;
  const auto t = static_cast<std::int32_t>(static_cast<float>(pack_kind_speed(s.id)) * s.mp->rate / (base > 0 ? base : 1.0f));
  switch (kind) {
    case 0: s.A(t, 6); break;
    case 60: s.A(t, 8); break;
    case 29:
      if (s.upK()) s.mode = 0;
      else s.A(t, 8);
      break;
    case 12:
      if (s.F < s.W0 || s.F > s.W1) s.M(t);
      else s.mode = 0;
      break;
    case 32:
    case 64:
      if (s.F < s.W0 || s.F > s.K) s.M(t);
      else s.mode = 0;
      break;
    case 20: case 23: case 25: case 28:
      if (s.F >= s.W0 && s.F <= s.K) s.mode = 0;
      else s.M(t);
      break;
    case 33: case 34: s.M(t); s.mode = 0; break;
    case 48: case 50: break;
    case 59:
      s.facing_minus();
      if (s.F >= 36) s.p->turn_step = static_cast<std::uint16_t>(static_cast<float>(s.p->turn_step) * 0.9f);
      if (s.F >= 41 && s.F <= 71) {
        s.p->move_speed = s.p->move_speed * 90 / 100;
        s.mode = 0;
      }
      if (s.F < 40) s.A(t, 16);
      break;
    case 35: case 36: case 37: case 38: case 39: case 40: case 42: case 43: case 44: case 45: case 46: case 47:
    case 51: case 52: case 53: case 71: case 72:
      s.none();
      break;
    default:
      if (kind > 76) s.none();
      else s.M(t);
      break;
  }
}

// The rules of motions 1..1198.
void base_rule(StepRule& s) {
  MatchPlayer* p = s.p;
  const int F = s.F, K = s.K, W1 = s.W1;
  const std::int32_t u = s.u, cts = p->carry_top_speed, ts = p->top_speed;
  const bool in_run_up = p->action_state == 26 && p->sub_state == 2 && p->run_up_frame >= F;
  switch (s.id) {
    // No root step at all: locomotion and the run loops move these.
    case 16 ... 17: case 20 ... 25: case 33 ... 35: case 38: case 43: case 45 ... 46: case 49 ... 52: case 78:
    case 100 ... 102: case 105: case 111: case 118: case 129: case 131: case 146: case 148: case 153: case 190:
    case 194 ... 199: case 263: case 274: case 302: case 308 ... 329: case 331 ... 333: case 339 ... 342: case 344:
    case 356 ... 357: case 361: case 363 ... 364: case 369: case 373: case 381: case 384 ... 385: case 387:
    case 400 ... 418: case 423 ... 424: case 434 ... 435: case 447: case 468: case 477 ... 478: case 481: case 484:
    case 487 ... 489: case 491: case 499: case 503 ... 505: case 513 ... 514: case 518 ... 540: case 558: case 567:
    case 579: case 597 ... 600: case 604: case 620 ... 621: case 624 ... 625: case 627: case 634: case 643:
    case 650 ... 651: case 655 ... 656: case 664: case 666: case 668: case 692: case 701 ... 703: case 705:
    case 710 ... 711: case 718 ... 719: case 722 ... 724: case 736: case 749: case 757: case 761: case 764:
    case 766 ... 767: case 770: case 772: case 795: case 805: case 811: case 822: case 827: case 863: case 870:
    case 874: case 890: case 893 ... 894: case 901: case 918: case 921: case 926: case 929 ... 932: case 935 ... 938:
    case 964 ... 974: case 976 ... 977: case 985 ... 997: case 1001 ... 1031: case 1033 ... 1043: case 1045 ... 1157:
    case 1160 ... 1196:
      s.none();
      return;
    // A(u, 16).
    case 6: case 18: case 93: case 116 ... 117: case 119 ... 123: case 130: case 133 ... 135: case 140 ... 141:
    case 143 ... 144: case 151 ... 152: case 179 ... 182: case 184: case 186: case 205: case 213: case 215: case 218:
    case 220 ... 222: case 233: case 259: case 269: case 271 ... 273: case 289 ... 291: case 294: case 330:
    case 335 ... 338: case 343: case 345 ... 350: case 376: case 437: case 450: case 470: case 500 ... 501:
    case 541 ... 542: case 571: case 577 ... 578: case 601: case 608: case 610 ... 613: case 667: case 698:
    case 738 ... 739: case 800: case 823 ... 825: case 828 ... 834: case 836: case 842: case 846 ... 847: case 849:
    case 851 ... 853: case 855: case 857 ... 862: case 869: case 881: case 883 ... 885: case 887: case 891:
    case 916 ... 917: case 920: case 940: case 942: case 944 ... 947: case 979: case 44: case 498: case 559:
    case 560: case 721: case 923:
      s.A(u, 16);
      return;
    // M(u).
    case 64: case 68: case 108: case 110: case 112 ... 115: case 126 ... 128: case 136: case 138 ... 139: case 145:
    case 147: case 234 ... 235: case 254: case 257: case 261 ... 262: case 264 ... 265: case 304: case 306 ... 307:
    case 334: case 352: case 355: case 358: case 432: case 475 ... 476: case 482: case 485 ... 486: case 507 ... 509:
    case 512: case 568: case 596: case 606: case 629 ... 632: case 638 ... 639: case 641: case 645 ... 646:
    case 652 ... 654: case 659: case 670 ... 681: case 737: case 740 ... 748: case 771: case 780: case 785: case 787:
    case 789: case 819: case 826: case 838: case 897 ... 900: case 902 ... 904: case 906 ... 907: case 909 ... 914:
    case 958 ... 962: case 981: case 984: case 999:
      s.M(u);
      return;
    // Up to K mode 0 with the move speed kept; after K A(u, 16).
    case 10 ... 15: case 37: case 201 ... 204: case 206 ... 208: case 211 ... 212: case 214: case 216 ... 217: case 219:
    case 223 ... 226: case 228 ... 232: case 236: case 242: case 245: case 250: case 252: case 360: case 372: case 396:
    case 442 ... 446: case 448: case 516: case 548 ... 551: case 556: case 580: case 586: case 683 ... 685: case 687:
    case 712 ... 713: case 750: case 752: case 794: case 839: case 843: case 845: case 876: case 933:
      if (s.upK()) s.mode = 0;
      else s.A(u, 16);
      return;
    // A(u, 8).
    case 124 ... 125: case 142: case 149 ... 150: case 188: case 249: case 260: case 266 ... 268: case 270: case 462:
    case 506: case 570: case 700: case 844: case 848: case 850: case 864: case 877: case 886: case 244:
      s.A(u, 8);
      return;
    case 240: case 241: case 247:
      if (s.upK()) s.mode = 0;
      else s.A(u, 8);
      return;
    // In the air before W1 the run fades; otherwise A(u, 16).
    case 72: case 169 ... 178: case 561: case 572 ... 576: case 465:
      if (p->y < 0.0f && F < W1) {
        s.reduce(512);
      } else {
        s.A(u, 16);
        if (s.id == 465) s.blend = 4;
      }
      return;
    // The defaults only.
    case 9: case 295: case 303: case 386: case 569: case 682: case 706 ... 708: case 754 ... 755: case 759: case 922:
    case 927 ... 928:
      return;
    case 157 ... 162: case 164 ... 166: case 168: case 243:
      s.A(u, s.k + 32);
      return;
    case 451: case 454: case 457: case 480: case 686: case 688: case 799: case 801: case 840: case 880:
      s.reduce(512);
      return;
    case 227:
      if (F <= 13) {
        s.reduce(512);
      } else {
        s.M(u);
        s.blend = 2;
      }
      return;
    case 39 ... 42: case 183: case 365 ... 366: case 378 ... 379:
      s.blend = 5;
      s.mode = 0;
      return;
    case 36:
      s.blend = 5;
      return;
    case 948 ... 954: case 956 ... 957:
      if (F < W1) s.slow(98);
      else s.reduce(1024);
      return;
    // The telling rows.
    case 1: s.clamp(s.L(3328), s.L(4864)); return;
    case 2: s.clamp(s.L(4352), s.L(5376)); s.mode = 0; return;
    case 3: s.A(s.L(4864), s.k + 12); return;
    case 4: case 5:
      if (F > 22) {
        s.A(u, 24);
        s.blend = 3;
      } else {
        s.slow_both(97);
      }
      return;
    case 7: case 8:
      if (in_run_up) s.mode = 0;
      else s.A(u, 16);
      return;
    case 26: s.A(ts * 29 / 32, s.k + 16); s.blend = 2; return;
    case 27: s.A(ts * 27 / 32, s.k + 16); s.blend = 4; return;
    case 29: s.Ar((3 * s.b + ts - 425) * 95 / 100, 30); s.blend = 5; return;
    case 30: s.Ar(3 * s.b + ts - 425, 30); s.blend = 5; return;
    case 47: case 48:
      if (s.upK()) {
        s.none();
      } else {
        p->move_angle = p->facing;
        s.A(u, 8);
        s.mode = 0;
      }
      return;
    case 53: case 61: case 65: case 85 ... 87: case 89: case 98: case 461: case 565:
      s.Ar(u * cts / 6310, 30);
      return;
    case 77: case 80:
      if (s.upK()) s.mode = 0;
      else s.Ar(u * cts / 6310, 30);
      return;
    case 58: case 83: case 796: s.Ar(u, 30); return;
    case 31: case 32: case 75: case 76: case 81: case 82: case 564:
      if (s.upK()) s.mode = 0;
      else s.Ar(u, 30);
      return;
    case 59: s.A(cts * 23 / 25, 16); return;
    case 63: case 67:
      if (p->aim_angle_b > 31) s.Ar(cts, 30);
      else s.Ar(3 * s.b + ts - 425, 30);
      return;
    case 60: case 553: s.Ar(3 * s.b + ts - 425, 30); return;
    case 57:
      if (s.upK()) s.mode = 0;
      else s.Ar(3 * s.b + ts - 425, 30);
      return;
    case 62: case 66: case 74:
      if (s.upK()) s.mode = 0;
      else s.Ar(cts * 21 / 25, 30);
      return;
    case 69: s.Ar(cts * 29 / 25, 30); return;
    case 70: s.Ar(cts * 22 / 25, 30); s.blend = 5; return;
    case 73:
      if (s.upK()) {
        s.mode = 0;
        return;
      }
      if (s.owner_turns_to_ball(2048, 1024)) s.mode = 0;
      s.Ar(cts, 30);
      return;
    case 96:
      s.mode = 0;
      s.owner_turns_to_ball(2048, 0);
      return;
    case 103: s.clamp(s.L(4352), s.L(6400)); s.mode = 0; return;
    case 106: case 109: s.clamp(s.L(4352), s.L(6400)); s.blend = 5; return;
    case 104: case 367: s.at_most(s.L(4352)); s.mode = 0; return;
    case 107: s.clamp(3584, s.L(5120)); s.mode = 0; return;
    case 132: case 154 ... 156: case 163:
      if (F > W1) s.A(u, 16);
      else s.slow_both(99);
      return;
    case 433:
      if (F > W1) s.A(u, 16);
      else s.slow(99);
      return;
    case 137:
      s.facing_plus();
      s.at_least((89600 - 168 * s.k) / 16);
      return;
    case 185: s.clamp(5120, 6912); return;
    case 187: s.clamp(2560, 5632); s.mode = 0; return;
    case 192: s.clamp(3072, s.L(6400)); return;
    case 193: s.clamp(2048, s.L(6912)); s.blend = 3; s.mode = 0; return;
    case 276: s.clamp(2048, s.L(6400)); s.blend = 5; s.mode = 0; return;
    case 189:
      if (p->move_speed > s.L(6400)) s.A(u, 16);
      else s.at_least(s.L(4352));
      return;
    case 275: case 704: s.mode = 0; return;
    case 281: s.M(u); s.mode = 128; s.offset = 0xc000; return;
    case 298: s.at_most(s.L(4352)); s.mode = 128; s.offset = 40960; return;
    case 300: s.mode = 128; s.offset = 0xe000; return;
    case 282: s.at_most(s.L(4352)); s.mode = F < 6 ? 1 : 0; return;
    case 283: s.clamp(3072, s.L(4864)); s.cap_by_ability(); s.mode = 0; return;
    case 284: s.clamp(3072, s.L(4864)); s.cap_by_ability(); s.blend = 4; s.mode = 0; return;
    case 285: s.clamp(3584, u); s.cap_by_ability(); s.mode = 0; return;
    case 287: s.clamp(3072, s.L(4608)); s.cap_by_ability(); s.blend = 4; s.mode = 0; return;
    case 296: s.clamp(3584, s.L(6912)); s.cap_by_ability(); s.mode = 0; return;
    case 299: case 301: s.cap_by_ability(); s.mode = 0; return;
    case 286: s.mode = 255; s.clamp(3584, u); return;
    case 297: s.mode = 255; s.at_most(s.L(4352)); return;
    case 305: case 517:
      if (s.upK()) s.none();
      else if (F > W1) s.A(u, 16);
      else s.slow(97);
      return;
    case 420: s.clamp(2048, 2304); s.blend = 4; s.mode = 128; s.offset = 0xc000; return;
    case 421: s.at_most(5888); s.blend = 3; s.mode = 128; s.offset = 0xc000; return;
    case 422: s.A(clamp_value(p->move_speed, 4096, 2048), s.k + 12); s.mode = 0; return;
    case 955: s.reduce(1024); return;
    case 1032: case 1044: case 1158: case 1159: case 1197: case 1198: {
      const float base = g_motion_table.base_rate;
      s.M(static_cast<std::int32_t>(static_cast<float>(u) * s.mp->rate / (base > 0 ? base : 1.0f)));
      s.mode = 0;
      return;
    }
    // The remaining rules.
    case 19: case 292: case 293: case 835: s.A(u, 16); s.mode = 0; return;
    case 28: case 55: case 71: case 84: case 88: case 552: case 566:
      if (s.upK()) s.mode = 0;
      else s.Ar(cts, 30);
      return;
    case 54: case 56:
      if (s.upK()) s.mode = 0;
      else s.M(cts);
      return;
    case 79:
      if (s.upK()) {
        s.mode = 0;
        return;
      }
      s.Ar(cts * 22 / 25, 30);
      if (F >= K + 5 && s.owner_turns_to_ball(3072, 0)) s.mode = 0;
      return;
    case 91: case 92: case 95: case 97: case 791: case 792: s.Ar(cts, 30); return;
    case 94: s.Ar(cts * 27 / 25, 30); return;
    case 99:
      if (F < 17) s.mode = 0;
      else s.Ar(u, 30);
      return;
    case 167:
      if (p->move_speed < u) s.M(u);
      else s.A(u, s.k + 32);
      return;
    case 191: case 908: s.M(u); s.mode = 0; return;
    case 200: s.blend = 3; s.mode = 0; return;
    case 209: case 210: case 238: case 239: case 246: case 251: case 587:
      if (s.upK()) s.mode = 0;
      else s.A(u, 16);
      return;
    case 237: case 253: case 255: case 256:
      if (s.upK()) s.mode = 0;
      else if (F > W1) s.A(u, 16);
      else {
        p->speed = p->speed * 97 / 100;
        s.mode = 0;
      }
      return;
    case 248: case 581 ... 583: case 691:
      if (s.upK()) {
        s.mode = 0;
      } else {
        s.M(u);
        s.blend = 5;
      }
      return;
    case 258: case 370: case 395: case 397: s.A(u, 16); s.blend = 5; return;
    case 277 ... 280: case 696: case 978: s.M(u); return;
    case 288:
      s.A(4096, 24);
      s.blend = 5;
      if (F > 13) s.mode = 0;
      return;
    case 351:
      if (F >= 30) s.facing_minus();
      s.M(u);
      return;
    case 353: case 354: case 602: case 941: case 980:
      if (F < W1) {
        p->speed = p->speed * 98 / 100;
        s.mode = 0;
      } else {
        s.A(u, 16);
      }
      return;
    case 359: case 368: case 762:
      if (s.upK()) s.mode = 0;
      else s.M(u);
      return;
    case 362:
      if (F >= K) s.M(u);
      return;
    case 371: case 882:
      if (F <= W1) s.slow_both(99);
      return;
    case 374: case 375: case 394: case 463: case 464:
      if (s.upK()) s.mode = 0;
      else s.M(std::min(u, g_ball.m.speed * 70 / 100));
      return;
    case 377: case 392: case 919: s.A(u, 10); return;
    case 380: case 388 ... 391: case 393: case 790: s.A(u, 4); return;
    case 382: case 383: case 441: case 628: case 658: s.A(u, 8); return;
    case 398: case 689: case 690:
      if (F <= W1) s.none();
      else s.A(u, 16);
      return;
    case 399: case 449: case 515: case 563: case 584: case 585: case 774: case 776: case 778:
      if (F <= W1) s.mode = 0;
      else s.A(u, 16);
      return;
    case 419:
      if (p->action_state == 157 && p->sub_state == 146) {
        s.blend = 5;
      } else {
        s.A(u, 32);
        s.blend = 5;
      }
      return;
    case 425:
      if (F < 34) s.slow(97);
      else s.M(u);
      return;
    case 426: s.A(u, 16); s.blend = 1; return;
    case 427: case 649: case 657: case 661: {
      const int degrees = s.id == 649 ? 180 : s.id == 657 ? 45 : 90;
      p->turn_step = turn_step_for_motion(p, degrees);
      s.facing_minus();
      if (s.id == 661) {
        if (F > 28) s.A(u, 8);
        else s.slow(90);
      } else if (s.id == 657) {
        s.M(u);
      } else {
        s.A(u, 16);
      }
      return;
    }
    case 428: s.facing_minus(); s.M(u); return;
    case 429:
      if (F <= 28) {
        p->turn_step = 585;
        s.facing_minus();
      }
      s.A(u, 16);
      return;
    case 430: s.A(u, 16); s.mode = F >= 36 ? 1 : 0; return;
    case 431: s.M(u); s.blend = s.weather_blend(); s.mode = F > 10 ? 1 : 0; return;
    case 436: case 439: case 440: case 633: case 635 ... 637:
      if (s.upK()) {
        s.mode = 0;
      } else {
        s.A(u, 4);
        s.blend = s.weather_blend();
      }
      return;
    case 438: case 617: s.A(u, 16); s.mode = F >= W1 ? 1 : 0; return;
    case 452: case 453: case 502: case 510: case 511: case 815: s.Ar(u, 30); return;
    case 455: case 867: s.A(cts, 16); s.mode = F >= W1 ? 1 : 0; return;
    case 456: s.A(u, 16); s.mode = F > W1 ? 1 : 0; return;
    case 458: case 644: case 905:
      if (s.upK()) {
        s.none();
        return;
      }
      s.A(u, 32);
      if (F <= W1) s.mode = 0;
      return;
    case 459:
      if (s.upK()) s.mode = 0;
      else s.M(u);
      return;
    case 460:
      if (!s.upK()) s.A(u, 4);
      return;
    case 466: case 467: case 590: case 593: case 983: s.facing_plus(); s.A(u, 16); return;
    case 469: case 471: case 472: s.Ar(u * ts / safe_divisor(8142 - 16 * s.k), 30); return;
    case 473: case 474: s.M(u * ts / safe_divisor(8142 - 16 * s.k)); return;
    case 479: case 793: case 820: case 821: case 871 ... 873: case 875: s.A(u, 16); return;
    case 483: case 490: case 788:
      if (F > 10) s.A(u, 16);
      else s.mode = 0;
      return;
    case 492: case 888: s.A(u, 8); s.blend = 5; return;
    case 493 ... 497: s.A(u * cts / 6310, 16); return;
    case 543 ... 547:
      if (in_run_up || s.upK()) s.mode = 0;
      else s.A(u, 8);
      return;
    case 554: case 555: case 562: s.M(cts); s.mode = 0; return;
    case 557: s.A(u, 16); s.blend = 2; return;
    case 588:
      if (F >= W1) {
        p->move_angle = p->facing;
        s.mode = 0;
      }
      return;
    case 589: case 594: s.facing_minus(); s.A(u, 16); return;
    case 591:
      if (F >= 16) {
        s.M(u);
        p->move_angle = p->facing;
        s.mode = 0;
      }
      return;
    case 592: s.mode = F < 20 ? 1 : 0; return;
    case 595:
      s.at_least(u - 1536);
      if (F >= 60) s.M(u);
      return;
    case 603: case 939: case 943: s.M(u); s.mode = F >= W1 ? 1 : 0; return;
    case 605: s.A(u, 32); s.blend = 3; return;
    case 607: case 640: case 642: case 998:
      if (run_hold(p)) s.slow(90);
      else s.M(u);
      return;
    case 609:
      if (F <= 52) s.facing_minus();
      s.M(u);
      s.mode = F >= W1 ? 1 : 0;
      return;
    case 614: case 841: case 868:
      if (F >= W1) s.A(u, 16);
      else s.slow(98);
      return;
    case 615: case 616: s.slow(F < W1 ? 98 : 90); return;
    case 618: case 619: case 622: case 623: case 626: case 963: case 975:
      if (F > W1) s.mode = 0;
      else s.slow(99);
      return;
    case 647: s.facing_minus(); s.A(u, 8); return;
    case 648: s.facing_minus(); s.A(u, 16); s.blend = 3; return;
    case 854: case 856: s.facing_minus(); s.A(u, 16); return;
    case 660: case 662:
      if (F > (s.id == 660 ? 18 : 11)) s.A(u, 8);
      else s.slow(90);
      return;
    case 663:
      if (F <= 24) {
        p->turn_step = 682;
        s.facing_minus();
      }
      if (F > 20) s.A(u, 8);
      else s.slow_both(92);
      return;
    case 665: case 669:
      if (F > W1) s.A(u, 8);
      else s.slow_both(92);
      return;
    case 693:
      step_facing_to_target(p, p->stored_direction, true);
      s.A(u, 16);
      s.blend = 5;
      return;
    case 694: case 695: s.A(u, 32); s.blend = 5; return;
    case 697: p->facing = toward(p->stored_direction, p->facing, p->turn_step); s.A(u, 32); return;
    case 699: s.clamp(4864, 6400); return;
    case 709: s.A(u, 16); s.blend = 1; return;
    case 714 ... 717: case 720: s.A(u, 32); s.mode = 0; return;
    case 725 ... 727: case 733: case 734:
      if (s.upK()) s.mode = 0;
      else s.A(u, 6);
      return;
    case 728:
      if (p->run_up_frame >= F) s.mode = 0;
      else s.A(u, 6);
      return;
    case 729: case 730:
      if (s.upK()) {
        s.mode = 0;
      } else {
        s.A(u, 16);
        s.blend = 1;
        s.mode = 0;
      }
      return;
    case 731: case 732: case 895: case 896:
      if (F < K) s.mode = 0;
      else s.M(u);
      return;
    case 735:
      if (F < record_window_end_half(motion_record(735))) s.mode = 0;
      else s.A(u, 6);
      return;
    case 751: case 756: case 763: case 765: s.M(u); s.blend = 4; return;
    case 753:
      if (F < p->run_up_frame) s.none();
      else s.A(u, 8);
      return;
    case 758: s.A(s.L(4352), 16); return;
    case 760: s.blend = 3; return;
    case 768:
      if (p->action_state == 26 && p->sub_state == 2) {
        if (p->run_up_frame >= F) s.mode = 0;
        else s.A(u, 4);
      } else if (s.upK()) {
        s.none();
      } else {
        s.A(u, 4);
      }
      return;
    case 769:
      if (s.upK()) s.none();
      else if (in_run_up) s.mode = 0;
      else s.A(u, 4);
      return;
    case 773: case 775: case 777: case 779:
      s.A(u, 16);
      s.blend = s.weather_blend();
      if (s.id == 775) s.mode = F > 40 ? 1 : 0;
      return;
    case 781: s.A(5376, 16); return;
    case 782: s.M(cts / 2); return;
    case 783:
      if (F >= 11) s.M(cts * 15 / 16);
      else s.mode = 0;
      return;
    case 784:
      if (F > 10) s.M(cts * 12 / 16);
      else s.mode = 0;
      return;
    case 786: s.M(cts * 12 / 16); return;
    case 797: case 798: case 878:
      if (F > W1) {
        s.A(u, 16);
      } else {
        p->speed = p->speed * 99 / 100;
        s.mode = 0;
      }
      return;
    case 802: case 812 ... 814: s.Ar(std::max(std::min(g_ball.m.speed, cts), s.L(4352)), 30); return;
    case 803: s.Ar(cts * 19 / 16, 30); s.blend = 5; return;
    case 809: s.Ar(cts * 12 / 16, 30); s.blend = 5; return;
    case 804: case 806 ... 808: case 810: s.Ar(cts, 30); s.blend = 5; return;
    case 816: case 818: s.slow(80); return;
    case 817: s.A(u, 8); s.mode = 0; return;
    case 837: s.A(u, 8); s.mode = F > 11 ? 1 : 0; return;
    case 865: s.A(u, 16); s.mode = F > 13 ? 1 : 0; return;
    case 866: s.Ar(cts * 12 / 16, 30); return;
    case 889: s.A(cts * 13 / 16, 16); return;
    case 879:
      if (F >= W1) {
        s.M(u);
      } else {
        p->speed = p->speed * 99 / 100;
        s.mode = 0;
      }
      return;
    case 892:
      if (F > 9) s.M(u);
      else s.slow(97);
      return;
    case 915: s.A(u, 16); p->move_angle = p->facing; return;
    case 924: s.at_least(s.L(4352)); return;
    case 925: s.A(u, 96); s.blend = 2; return;
    case 934:
      if (!motion_is_moving(s.id) || !s.upK()) {
        s.M(u);
        s.blend = 5;
      } else {
        s.mode = 0;
      }
      return;
    case 982: s.facing_plus(); s.A(u, 8); return;
    case 1000:
      if (gap(p->facing, p->move_angle) < 32) {
        s.blend = 5;
        s.mode = 0;
      } else {
        s.slow(90);
      }
      return;
    default:
      // Ids past the table take no root step.
      if (s.id > 1198) s.none();
      return;
  }
}

}  // namespace

void apply_motion_root_step(MatchPlayer* p, int mode, int, std::uint16_t offset, int blend) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t id = mp->motion_id;
  const int f = static_cast<int>(mp->frame);
  const std::int32_t length = motion_length(id);
  const TravelStep step = motion_travel_step(id, f);
  auto target_of = [&](const TravelStep& t) -> std::int32_t {
    return t.speed_fraction ? sign24(p->move_speed * (t.speed_fraction + 1) / 256) : 0;
  };
  std::uint16_t l = static_cast<std::uint16_t>(step.direction << 8);
  std::int32_t e = target_of(step);
  if ((f & 1) && f < length - 2) {
    const TravelStep next = motion_travel_step(id, f + 2);
    const std::uint16_t nl = static_cast<std::uint16_t>(next.direction << 8);
    l = toward(nl, l, dist(l, nl) / 2);
    e = (e + target_of(next)) / 2;
  }
  // Direction.
  const bool mirrored = mp->mirror != 0;
  switch (mode) {
    case 1:
      p->move_angle = a16(mirrored ? p->facing - l : p->facing + l);
      break;
    case 128:
      p->move_angle = a16(mirrored ? p->move_angle + offset - l : p->move_angle + l - offset);
      break;
    case 255: {
      const std::uint16_t target = a16(mirrored ? p->move_angle + l : p->move_angle - l);
      p->facing = toward_scaled(target, p->facing, 3072);
      break;
    }
    default:
      break;
  }
  if (mode != 0) p->run_base_angle = p->move_angle;
  // Speed.
  if (blend != 0) e = (blend * e + p->speed * (10 - blend)) / 10;
  if (id >= kFirstCompositeMotion) {
    switch (kind_for_motion(id)) {
      case 6: case 7: case 8: case 17: case 20: case 22: case 23: case 24:
        p->speed = e;
        return;
      default:
        break;
    }
  }
  const float scale = g_motion_table.base_rate;
  std::int32_t a = 1024;
  if (id == 193 || id == 420) {
    a = 512;
  } else if (id != 706 && id != 915) {
    const bool direct = motion_in(id, {10, 12, 28, 71, 74, 77, 80, 201, 210, 212}) || motion_is_moving(id);
    if (direct && motion_key_frame(id) >= f) {
      p->speed = e;
      return;
    }
  }
  a = static_cast<std::int32_t>(static_cast<float>(a) * scale);
  if (p->speed < e) p->speed = std::min(p->speed + a, e);
  else p->speed = std::max(p->speed - a, e);
}

void player_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  StepRule s(p, mp);
  if (s.id >= kFirstCompositeMotion) composite_rule(s);
  else if (s.id >= 1) base_rule(s);
  else s.none();
  if (s.root) apply_motion_root_step(p, s.mode, 1, s.offset, s.blend);
}

void player_motion_update_stub(MatchPlayer* p) { player_motion_update(p); }

namespace {

// Elements of the per-motion update rules.
struct UpdateRule {
  MatchPlayer* p;
  MotionPlayer* mp;
  int F, K, W1;
  UpdateRule(MatchPlayer* player, MotionPlayer* motion) : p(player), mp(motion) {
    const MotionRecord* rec = motion_record(mp->motion_id);
    F = static_cast<int>(mp->frame);
    K = 2 * record_key_frame_half(rec);
    W1 = 2 * record_window_end_half(rec);
  }
  bool upK() const { return F <= K; }
  void S() { player_motion_step(p); }
  void W() { turn_facing_to_wanted(p, p->turn_step); }
  void Wf() { turn_facing_to_wanted_fast(p); }
  void T(int degrees, bool with_mirror) {
    p->turn_step = turn_step_for_motion(p, degrees);
    facing_by_turn_step(p, with_mirror);
  }
  void TK(int degrees, bool with_mirror) {
    p->turn_step = turn_step_after_key_frame(p, degrees);
    facing_by_turn_step(p, with_mirror);
  }
  void t(bool with_mirror) { facing_by_turn_step(p, with_mirror); }
  // F0: the frame ends when the motion finished and the state resumed.
  bool F0() { return finish_motion_and_resume(p) != 0; }
  bool Mf() const { return motion_finished(mp); }
};

// The common shape of most rules: the resume first (ending the frame when
// it reports the motion ended, or looked past), the wanted turn up to the
// key frame (by the turn step or fast) with or without the step, and after
// the key frame a turn spread over the motion or over its frames after the
// key frame, then the step.
enum class Resume : std::uint8_t { kNone, kEnds, kIgnored };
enum class StepToKey : std::uint8_t { kNone, kAlways, kIfMoving };
enum class AfterKey : std::uint8_t { kStepOnly, kTurnOverMotion, kTurnAfterKey };
struct KeyRule {
  Resume resume;
  bool fast;
  StepToKey step;
  AfterKey after = AfterKey::kStepOnly;
  int degrees = 0;
  bool with_mirror = true;
};

bool key_rule(std::uint16_t id, KeyRule& r) {
  using R = Resume;
  using S = StepToKey;
  using A = AfterKey;
  switch (id) {
    case 11: case 549: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 180}; return true;
    case 13: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 60}; return true;
    case 15: case 201: case 713: r = {R::kEnds, true, S::kAlways}; return true;
    case 37: case 221: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 180}; return true;
    case 203: case 236: case 242: case 548: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 135}; return true;
    case 212: case 252: case 551: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 90}; return true;
    case 580: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 45, false}; return true;
    case 582: r = {R::kEnds, false, S::kAlways, A::kTurnOverMotion, 45}; return true;
    case 255: case 256: r = {R::kIgnored, false, S::kAlways, A::kTurnOverMotion, 90}; return true;
    case 207: r = {R::kNone, true, S::kNone, A::kTurnOverMotion, 30, false}; return true;
    case 213: r = {R::kEnds, true, S::kNone, A::kTurnOverMotion, 75}; return true;
    case 214: r = {R::kEnds, true, S::kNone, A::kTurnOverMotion, 15}; return true;
    case 223: r = {R::kEnds, false, S::kNone, A::kTurnOverMotion, 90}; return true;
    case 257: r = {R::kEnds, false, S::kNone, A::kTurnAfterKey, 135}; return true;
    case 259: r = {R::kEnds, false, S::kNone, A::kTurnOverMotion, 180}; return true;
    case 225: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 10}; return true;
    case 226: case 229: case 230: case 397: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 90}; return true;
    case 750: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 30}; return true;
    case 556: case 752: case 756: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 45}; return true;
    case 584: r = {R::kNone, false, S::kNone, A::kTurnOverMotion, 5}; return true;
    case 775: case 779: r = {R::kIgnored, false, S::kNone, A::kTurnOverMotion, 90}; return true;
    case 585: r = {R::kIgnored, false, S::kNone, A::kTurnOverMotion, 15}; return true;
    case 245: r = {R::kNone, false, S::kAlways, A::kTurnOverMotion, 18}; return true;
    case 241: case 247: r = {R::kNone, false, S::kIfMoving, A::kTurnOverMotion, 45}; return true;
    case 360: r = {R::kEnds, false, S::kIfMoving, A::kTurnOverMotion, 22}; return true;
    case 396: r = {R::kEnds, false, S::kIfMoving, A::kTurnOverMotion, 90}; return true;
    case 516: r = {R::kEnds, false, S::kIfMoving, A::kTurnOverMotion, 18, false}; return true;
    case 394: case 492: case 493: case 494: r = {R::kNone, false, S::kNone, A::kTurnAfterKey, 90, false}; return true;
    case 495: r = {R::kNone, false, S::kNone, A::kTurnAfterKey, 90}; return true;
    case 398: r = {R::kNone, true, S::kNone, A::kTurnOverMotion, 180, false}; return true;
    case 689: r = {R::kNone, true, S::kNone, A::kTurnOverMotion, 330, false}; return true;
    case 690: r = {R::kNone, true, S::kNone, A::kTurnAfterKey, 180, false}; return true;
    case 208: case 237: case 253: case 776: case 778: r = {R::kEnds, false, S::kAlways}; return true;
    case 209: case 210: case 399: case 515: case 773: r = {R::kEnds, false, S::kNone}; return true;
    case 218: case 220: case 222: case 235: case 581: r = {R::kEnds, true, S::kNone}; return true;
    case 224: case 712: r = {R::kNone, true, S::kNone}; return true;
    case 304: case 371: case 448: case 451: case 454: case 480: case 765: case 768: case 769: case 794: case 797 ... 801:
    case 826: case 840: case 850: case 859: case 869: case 882: case 887:
      r = {R::kNone, false, S::kNone};
      return true;
    case 204: case 206: case 211: case 215 ... 217: case 219: case 227: case 228: case 254:
      r = {R::kNone, false, S::kIfMoving};
      return true;
    case 442 ... 446: case 517: case 683 ... 688: r = {R::kEnds, false, S::kIfMoving}; return true;
    default: return false;
  }
}

void apply_key_rule(UpdateRule& u, const KeyRule& r) {
  if (r.resume == Resume::kEnds && u.F0()) return;
  if (r.resume == Resume::kIgnored) u.F0();
  if (u.upK()) {
    if (r.fast) u.Wf();
    else u.W();
    if (r.step == StepToKey::kAlways || (r.step == StepToKey::kIfMoving && motion_is_moving(u.mp->motion_id))) u.S();
    return;
  }
  if (r.after == AfterKey::kTurnOverMotion) u.T(r.degrees, r.with_mirror);
  else if (r.after == AfterKey::kTurnAfterKey) u.TK(r.degrees, r.with_mirror);
  u.S();
}

}  // namespace

void player_motion_update(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t id = mp->motion_id;
  if (id >= kFirstCompositeMotion) {
    composite_motion_step(p);
    return;
  }
  UpdateRule u(p, mp);
  KeyRule rule;
  if (key_rule(id, rule)) {
    apply_key_rule(u, rule);
    return;
  }
  switch (id) {
    case 4: case 5: case 36: case 44: case 72: case 126 ... 128: case 264: case 265: case 359: case 368: case 389:
    case 390: case 392: case 425 ... 429: case 543 ... 547: case 557: case 559 ... 561: case 568: case 605: case 707:
    case 709: case 790: case 871: case 920: case 923:
      u.S();
      return;
    case 7: case 8:
      if (!u.upK()) p->turn_step = turn_step_for_motion(p, id == 7 ? 25 : 20);
      u.W();
      u.S();
      return;
    case 238: case 239: case 240: case 246: case 587:
      u.W();
      u.S();
      return;
    case 9:
      if (u.F <= 30) p->facing = a16(mp->mirror ? p->facing - 600 : p->facing + 600);
      p->contact_kind = 3;
      u.S();
      if (u.Mf()) {
        set_motion(mp, 645, 0);
        p->action_state = 17;
        p->sub_state = 35;
      }
      return;
    case 10:
      if (u.Mf()) return;
      if (u.F <= 16) {
        u.W();
      } else if (u.F <= 35) {
        p->turn_step = 455;
        u.t(true);
      }
      u.S();
      return;
    case 12: case 550:
      if (u.F < 16) u.W();
      else u.T(90, true);
      u.S();
      return;
    case 14:
      if (u.upK()) {
        u.W();
        return;
      }
      if (u.F <= 30) {
        p->turn_step = 546;
        u.t(true);
      }
      u.S();
      return;
    case 119: case 123: case 124: case 133 ... 135: case 138: case 141: case 142: case 144: case 149: case 151:
    case 152: case 573: case 125: case 136: case 139:
      if (u.F > u.W1) u.S();
      return;
    case 157: case 160: case 161: case 167: case 170: case 171: case 176:
      if (u.F > u.W1) u.S();
      else p->speed = p->speed * 98 / 100;
      return;
    case 172: case 178: case 572: case 919: case 925:
      if (id == 925 && u.Mf()) return;
      u.T(90, false);
      u.S();
      return;
    case 175: u.T(50, false); u.S(); return;
    case 179 ... 181: case 461: case 577: case 578: case 842: case 844: case 868:
      u.W();
      if (!u.upK()) u.S();
      return;
    case 98: case 836 ... 838:
      if (u.Mf()) return;
      u.W();
      if (!u.upK()) u.S();
      return;
    case 99:
      u.W();
      if (u.F > 16) u.S();
      return;
    case 249: case 691:
      if (u.Mf()) return;
      u.W();
      if (u.F > 16) u.S();
      return;
    case 205:
      if (u.Mf()) {
        play_next_motion_blended(mp);
        p->action_state = 17;
        p->sub_state = 35;
        return;
      }
      p->turn_step = turn_step_for_motion(p, 90);
      u.t(true);
      p->speed = p->speed * (u.F >= 20 ? 90 : 95) / 100;
      return;
    case 267: u.T(35, true); u.S(); return;
    case 268: case 983: u.T(30, true); u.S(); return;
    case 358: case 653: case 671: case 672: u.t(true); u.S(); return;
    case 654: u.t(false); u.S(); return;
    case 380: case 393: u.T(90, true); u.S(); return;
    case 377: u.T(20, false); u.S(); return;
    case 391: u.T(45, true); u.S(); return;
    case 388: case 460: case 466: case 467: case 588 ... 594:
      if (u.Mf()) return;
      u.S();
      return;
    case 479: u.T(135, false); u.S(); return;
    case 506: u.T(45, false); u.S(); return;
    case 667: u.T(180, false); u.S(); return;
    case 982: u.T(10, true); u.S(); return;
    case 839: case 845:
      if (u.upK()) u.W();
      if (u.Mf()) return;
      u.S();
      return;
    case 843:
      u.W();
      if (u.Mf()) return;
      u.S();
      return;
    case 457: case 816 ... 818: case 861: case 865: case 866: case 877 ... 881: case 883 ... 886:
      u.W();
      if (u.Mf()) return;
      if (!u.upK()) u.S();
      return;
    case 674: case 675:
      if (u.F >= record_window_end_half(motion_record(id)))
        p->turn_step = static_cast<std::uint16_t>((id == 674 ? 0x6000 : 0x4000) / safe_divisor(motion_length(id) - 2));
      u.t(true);
      u.S();
      return;
    case 89:
      if (angle_distance(p->facing, p->wanted_angle) < p->turn_step) p->facing = p->wanted_angle;
      else u.t(true);
      if (u.F > 10) u.S();
      return;
    case 120: case 121: case 122: case 130: case 150: case 570: case 574: case 575: case 612:
      if (id == 121 || id == 122) u.TK(45, false);
      else u.T(id == 120 ? 135 : id == 574 ? 45 : (id == 570 || id == 612) ? 180 : 90, false);
      if (u.F > u.W1) u.S();
      return;
    case 166:
      u.TK(90, false);
      if (u.F > u.W1) u.S();
      else p->speed = p->speed * 98 / 100;
      return;
    case 168: case 465:
      p->turn_step = degrees_per_motion_frame(id, id == 168 ? 50 : 130);
      u.t(false);
      u.S();
      return;
    case 202: case 234:
      if (u.F0()) return;
      if (u.F <= 16) {
        u.W();
        return;
      }
      u.T(90, true);
      u.S();
      return;
    case 231: case 586:
      rise_to_ball_at_key_frame(p);
      if (u.upK()) {
        u.W();
        if (motion_is_moving(id)) u.S();
      } else {
        u.S();
      }
      return;
    case 232:
      if (!u.upK() && u.F <= 58) {
        p->turn_step = static_cast<std::uint16_t>(16384 / safe_divisor(58 - u.K));
        u.t(true);
        u.S();
      }
      rise_to_ball_at_key_frame(p);
      return;
    case 233:
      if (u.F0()) return;
      if (u.F <= 18) {
        u.W();
        return;
      }
      u.T(135, true);
      u.S();
      return;
    case 243:
      if (u.Mf()) return;
      u.W();
      if (u.F <= 16) {
        u.W();
        return;
      }
      u.S();
      u.t(true);
      return;
    case 244:
      if (u.F <= 28) u.W();
      if (motion_at_frame(mp, 17)) p->wanted_angle = a16(mp->mirror ? p->facing + 5460 : p->facing - 5460);
      if (u.F > 16) u.S();
      return;
    case 248:
      if (u.Mf()) return;
      if (u.upK()) u.W();
      else u.T(135, true);
      u.S();
      return;
    case 250:
      if (u.upK()) u.W();
      if (u.F >= 42 && u.F <= 58) p->facing = a16(mp->mirror ? p->facing - 511 : p->facing + 511);
      u.S();
      return;
    case 251:
      if (u.F <= 16) u.W();
      else u.T(45, true);
      u.S();
      return;
    case 258:
      if (motion_at_frame(mp, 17)) {
        p->wanted_angle = a16(mp->mirror ? p->facing - 8192 : p->facing + 8192);
        p->turn_step = turn_step_after_key_frame(p, 45);
      }
      u.W();
      if (u.F > 16) u.S();
      return;
    case 260: case 262:
      finish_motion_and_resume(p);
      if (u.upK()) {
        u.W();
        return;
      }
      if (u.F <= (id == 260 ? 40 : 20)) {
        p->turn_step = id == 260 ? 614 : 819;
        u.t(true);
      }
      u.S();
      return;
    case 261: case 934:
      if (u.F0()) return;
      if (u.F < u.K) {
        u.W();
        if (id == 934) u.S();
        return;
      }
      u.T(215, true);
      u.S();
      return;
    case 305:
      if (u.F0()) return;
      if (u.upK()) {
        u.W();
        if (motion_is_moving(id)) u.S();
      } else {
        u.T(42, false);
        u.S();
      }
      rise_to_ball_at_key_frame(p);
      return;
    case 376:
      u.T(45, false);
      if (u.F >= u.W1) u.S();
      return;
    case 386:
      u.T(25, false);
      if (u.Mf()) return;
      u.S();
      return;
    case 395:
      if (u.upK()) {
        u.Wf();
        return;
      }
      if (u.F >= u.K + 3 && mp->rate < g_motion_table.base_rate) mp->rate = g_motion_table.base_rate;
      u.T(98, true);
      u.S();
      return;
    case 430:
      if (u.F > 52) p->turn_step = 0;
      u.t(false);
      u.S();
      return;
    case 437:
      if (u.F <= u.W1) {
        p->turn_step = static_cast<std::uint16_t>(39130 / safe_divisor(u.W1));
        u.t(false);
        return;
      }
      u.S();
      return;
    case 449: case 777:
      if (u.upK()) u.W();
      else u.T(45, false);
      u.S();
      finish_motion_and_resume(p);
      return;
    case 452: case 453: case 469: case 471: case 472: case 502: case 511: case 791: case 792: case 803: case 804:
    case 807 ... 810: case 812 ... 815:
      if (u.Mf()) return;
      u.W();
      p->contact_kind = 0;
      if (!u.upK()) u.S();
      return;
    case 496: case 497:
      u.W();
      if (motion_at_frame(mp, 16)) {
        p->turn_step = turn_step_after_key_frame(p, 90);
        if (g_ball_play.ball_owner == p->id) {
          const int i = E(16);
          p->wanted_angle = angle_to_point(p->x, p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
        } else {
          u.t(true);
        }
      }
      p->run_base_angle = p->facing;
      if (!u.upK()) u.S();
      return;
    case 563: case 774:
      if (u.upK()) p->facing = toward(p->wanted_angle, p->facing, 1536);
      u.S();
      finish_motion_and_resume(p);
      return;
    case 583:
      if (u.F0()) return;
      if (!u.upK()) p->turn_step = static_cast<std::uint16_t>(16384 / safe_divisor(motion_length(id) - 2));
      u.t(true);
      u.S();
      return;
    case 754: case 927: case 928:
      if (u.upK()) {
        p->facing = toward(p->wanted_angle, p->facing, p->turn_step);
        p->move_speed = p->speed;
        return;
      }
      approach_move_speed(p, record_travel_speed(motion_record(id)), 6);
      u.S();
      return;
    case 755:
      if (u.upK()) {
        u.W();
        p->move_speed = p->speed;
        return;
      }
      u.TK(45, false);
      approach_move_speed(p, record_travel_speed(motion_record(id)), 6);
      u.S();
      return;
    case 762:
      if (u.upK()) p->facing = toward(p->wanted_angle, p->facing, p->turn_step);
      else u.TK(60, true);
      u.S();
      return;
    case 793: case 891:
      if (u.upK()) u.W();
      else u.S();
      p->run_base_angle = p->move_angle;
      return;
    case 835: case 841: case 858: case 860: case 864:
      if (u.F <= 10) {
        u.W();
        return;
      }
      if (u.F >= 25) {
        const int i = E(4);
        p->facing = toward(angle_to_point(p->x, p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]), p->facing,
                           p->turn_step);
      }
      u.S();
      return;
    case 870:
      u.W();
      if (u.F > 10) p->speed = p->speed * 90 / 100;
      return;
    case 872:
      if (u.upK()) return;
      {
        const int i = E(4);
        p->wanted_angle = angle_to_point(p->x, p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
      }
      p->turn_step = turn_step_after_key_frame(p, 45);
      u.W();
      u.S();
      return;
    case 888:
      if (u.upK()) {
        u.W();
        return;
      }
      if (motion_at_frame(mp, 20)) {
        if (g_ball_play.ball_owner == p->id) {
          const int i = E(16);
          p->wanted_angle = angle_to_point(p->x, p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
          p->turn_step = 640;
        } else {
          p->turn_step = 0;
        }
      }
      if (u.F > 25) p->facing = toward(p->wanted_angle, p->facing, p->turn_step);
      u.S();
      p->run_base_angle = p->facing;
      return;
    case 889:
      u.W();
      if (!u.upK()) u.S();
      if (motion_at_frame(mp, 16)) {
        if (g_ball_play.ball_owner == p->id) {
          const int i = E(16);
          p->wanted_angle = angle_to_point(p->x, p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
        }
        p->turn_step = 640;
      }
      p->run_base_angle = p->move_angle;
      return;
    case 892:
      u.W();
      if (!u.upK()) u.S();
      p->run_base_angle = p->facing;
      return;
    case 706:
      p->speed = p->speed * 9 / 10;
      if (u.F <= 10) p->speed = std::max(p->speed, 3072);
      else if (u.F <= 23) p->speed = std::max(p->speed, 1792);
      return;
    default:
      // Motions without a rule of their own get no turn and no root step.
      return;
  }
}

void composite_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  UpdateRule u(p, mp);
  const int W0 = motion_window_start(mp->motion_id);
  const std::uint16_t kind = kind_for_motion(mp->motion_id);
  auto turn_over_motion = [&](int degrees) {
    p->turn_step = turn_step_for_motion(p, degrees);
    facing_by_turn_step(p, true);
    player_motion_step(p);
  };
  const bool in_window = u.F >= W0 && u.F <= u.K;
  switch (kind) {
    case 1: turn_over_motion(27); return;
    case 2: turn_over_motion(90); return;
    case 18: turn_over_motion(23); return;
    case 22: turn_over_motion(60); return;
    case 0: case 6: case 7: case 8: case 17: case 24: turn_over_motion(45); return;
    case 20: case 23:
      if (in_window) {
        facing_by_turn_step(p, true);
        player_motion_step(p);
      } else {
        turn_over_motion(45);
      }
      return;
    case 19: p->turn_step = 0; return;
    case 21: p->facing = toward_scaled(p->wanted_angle, p->facing, 512); return;
    case 25: case 28:
      if (!in_window) p->turn_step = turn_step_for_motion(p, kind == 25 ? 45 : 42);
      facing_by_turn_step(p, true);
      player_motion_step(p);
      return;
    case 29:
      if (u.F <= 16) p->facing = toward(p->wanted_angle, p->facing, 4096);
      return;
    case 3: case 5: case 64: player_motion_step(p); return;
    case 32:
      facing_by_turn_step(p, true);
      if (motion_at_frame(mp, W0)) {
        aim_motion_at_ball_point(p, p->wanted_angle, 0, u.K, 0);
        return;
      }
      player_motion_step(p);
      return;
    default:
      return;
  }
}

std::int32_t motion_travel_to_key_frame(std::uint16_t motion, float x, float b, float c) {
  if (motion < kFirstCompositeMotion && !motion_in(motion, {8, 173, 706, 728, 753, 915})) {
    b = motion == 460 ? static_cast<float>(motion_length(460) - 2) : static_cast<float>(motion_key_frame(motion));
  }
  if (!motion_is_moving(motion)) {
    g_largest_travel_step = 256;
    return (frames_to_cover(b - x, c) + 1) * 256;
  }
  std::int32_t sum = 0;
  std::int32_t largest = 0;
  // A step of 0 or less would never end: the loop stops after the cap.
  float f = x;
  for (int i = 0; i < kMotionStepCap && f <= b + c / 2.0f; ++i, f += c) {
    const std::int32_t v = motion_travel_step(motion, static_cast<int>(f)).speed_fraction + 1;
    sum += v;
    largest = std::max(largest, v);
  }
  g_largest_travel_step = largest;
  return sum;
}

std::int32_t largest_travel_step() { return g_largest_travel_step; }

void reset_largest_travel_step() {
  g_largest_travel_step = 0;
}
