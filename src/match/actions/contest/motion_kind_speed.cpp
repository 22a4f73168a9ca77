/*
 * Looks up the kind of a motion and returns that kind's fixed speed, without keeping any state.
 */
#include "match/actions/contest/motion_kind_speed.h"

#include "match/motion/motion_packs.h"

std::int32_t motion_kind_speed(std::uint16_t motion) {
  // The speeds are whole multiples of 256: kind 0 has 26 * 256 = 6656, kind 41 has 3 * 256 = 768.
  switch (kind_for_motion(motion)) {
    case 0: case 21: case 29: case 62: return 6656;
    case 1: case 66: return 5888;
    case 2: case 20: return 4864;
    case 3: case 60: return 6400;
    case 5: case 64: return 2560;
    case 6: case 12: case 17: return 4352;
    case 7: case 10: case 18: return 5376;
    case 8: case 22: case 34: case 74: return 6144;
    case 9: return 3840;
    case 13: return 1792;
    case 19: case 28: case 30: case 31: return 5120;
    case 23: case 37: case 70: return 4608;
    case 24: return 4096;
    case 25: case 73: return 7424;
    case 26: case 27: return 3328;
    case 32: return 5632;
    case 33: case 61: return 3584;
    case 38: return 2816;
    case 41: return 768;
    case 42: return 7936;
    case 49: return 1280;
    case 58: return 6912;
    case 59: return 7168;
    case 68: return 1536;
    case 69: case 76: return 256;
    // Kind 4, for one, has no case and ends here, so a new kind has no speed until it gets a row.
    default: return 0;
  }
}
