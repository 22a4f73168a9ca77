// Which contact track each base motion uses (ids 7..999; the others use the
// default point). Index into kContactTrackSpecs of motion_contact.cpp.
#include "match/motion/motion_contact_tables.h"

// clang-format off
const std::array<ContactTrackSpec, kContactTrackCount> kContactTrackSpecs = {{
    {TrackShape::kDefault, 0, 0},
    {TrackShape::kFixed, 0, 0},
    {TrackShape::kStrike, 5, 1},
    {TrackShape::kStrike, 5, 0},
    {TrackShape::kStrike, 7, 0},
    {TrackShape::kStrike, 7, 1},
    {TrackShape::kChest, 5, 0},
    {TrackShape::kChest, 5, 1},
    {TrackShape::kHead, 7, 0},
    {TrackShape::kHead, 7, 1},
    {TrackShape::kStrike, 9, 0},
    {TrackShape::kStrike, 9, 1},
    {TrackShape::kStrike, 8, 0},
    {TrackShape::kStrike, 8, 1},
    {TrackShape::kStrike, 10, 0},
    {TrackShape::kTackle, 6, 0},
    {TrackShape::kTackle, 6, 1},
    {TrackShape::kHands, 6, 0},
    {TrackShape::kDive, 7, 0},
    {TrackShape::kDive, 7, 1},
    {TrackShape::kSlide, 8, 0},
    {TrackShape::kSlide, 8, 1},
    {TrackShape::kThrow, 12, 0},
    {TrackShape::kStrike, 8, 1},
    {TrackShape::kStrike, 7, 0},
    {TrackShape::kStrike, 7, 1},
    {TrackShape::kStrike, 9, 0},
    {TrackShape::kStrike, 9, 1},
    {TrackShape::kStrike, 3, 0},
    {TrackShape::kLeap, 6, 0},
    {TrackShape::kStrike, 10, 0},
    {TrackShape::kStrike, 5, 1},
    {TrackShape::kStrike, 5, 0},
    {TrackShape::kStrike, 8, 0},
    {TrackShape::kVolley, 8, 0},
    {TrackShape::kHeldChest, 5, 0},
    {TrackShape::kHeldChest, 5, 1},
    // The keeper's saves, motions 308..338 in order: the side and height of
    // the save point of each, the middle of the cells of the save grid that
    // choose it.
    {TrackShape::kSave, 4, 0, 40, 260},  // 308
    {TrackShape::kSave, 4, 0, 40, 330},  // 309
    {TrackShape::kSave, 4, 0, 40, 40},  // 310
    {TrackShape::kSave, 4, 0, 40, 410},  // 311
    {TrackShape::kSave, 4, 0, 40, 485},  // 312
    {TrackShape::kSave, 4, 0, 30, 550},  // 313
    {TrackShape::kSave, 4, 0, 40, 115},  // 314
    {TrackShape::kSave, 4, 0, 40, 180},  // 315
    {TrackShape::kSave, 4, 0, 170, 320},  // 316
    {TrackShape::kSave, 4, 0, 170, 410},  // 317
    {TrackShape::kSave, 4, 0, 150, 470},  // 318
    {TrackShape::kSave, 4, 0, 110, 540},  // 319
    {TrackShape::kSave, 4, 0, 170, 50},  // 320
    {TrackShape::kSave, 4, 0, 170, 130},  // 321
    {TrackShape::kSave, 4, 0, 180, 220},  // 322
    {TrackShape::kSave, 4, 0, 310, 300},  // 323
    {TrackShape::kSave, 4, 0, 300, 400},  // 324
    {TrackShape::kSave, 4, 0, 290, 450},  // 325
    {TrackShape::kSave, 4, 0, 280, 480},  // 326
    {TrackShape::kSave, 4, 0, 220, 490},  // 327
    {TrackShape::kSave, 4, 0, 300, 40},  // 328
    {TrackShape::kSave, 4, 0, 290, 540},  // 329
    {TrackShape::kSave, 4, 0, 260, 563},  // 330
    {TrackShape::kSave, 4, 0, 300, 128},  // 331
    {TrackShape::kSave, 4, 0, 320, 180},  // 332
    {TrackShape::kSave, 4, 0, 310, 230},  // 333
    {TrackShape::kSave, 4, 0, 240, 480},  // 334
    {TrackShape::kSave, 4, 0, 290, 430},  // 335
    {TrackShape::kSave, 4, 0, 280, 40},  // 336
    {TrackShape::kSave, 4, 0, 240, 170},  // 337
    {TrackShape::kSave, 4, 0, 290, 330},  // 338
    // The keeper's sideways dives, met on frame 18: the five dives by the
    // height of the ball (963, 965, 975, 971, 969, highest first) and the
    // five hurried dives (618, 619, 626, 623, 622), which reach less far.
    {TrackShape::kSideDive, 9, 0, 300, 520},  // 963
    {TrackShape::kSideDive, 9, 0, 320, 420},  // 965
    {TrackShape::kSideDive, 9, 0, 340, 300},  // 975
    {TrackShape::kSideDive, 9, 0, 340, 170},  // 971
    {TrackShape::kSideDive, 9, 0, 320, 50},   // 969
    {TrackShape::kSideDive, 9, 0, 220, 500},  // 618
    {TrackShape::kSideDive, 9, 0, 240, 400},  // 619
    {TrackShape::kSideDive, 9, 0, 260, 280},  // 626
    {TrackShape::kSideDive, 9, 0, 260, 160},  // 623
    {TrackShape::kSideDive, 9, 0, 240, 50},   // 622
    // The headers from a jump for a high ball, right and left, met from
    // motion frame 12 to the key frame 16.
    {TrackShape::kHeldHead, 8, 0},
    {TrackShape::kHeldHead, 8, 1},
    // The plays of a ball in the air met on frame 16 by the first-time touch
    // and the turning kick: the turning volley at the thigh with the left
    // foot (256), the standing and turning headers (253, 255), and the flick
    // of a ball at the knee (263), which the meeting rules take only between
    // 88 and 96 over the ground.
    {TrackShape::kVolley, 8, 1},          // 80
    {TrackShape::kNod, 8, 0},             // 81
    {TrackShape::kVolley, 8, 0, 0, 92},   // 82
    // The left-foot ground controls on the run, met on frame 6 (the right
    // foot's share track 28 with the turn touch 802).
    {TrackShape::kStrike, 3, 1},          // 83
    // The deflecting touches 797 and 798: the foot swings from behind the
    // body through the ball; their meeting aims the point of frame 10.
    {TrackShape::kSwing, 9, 0},           // 84
    {TrackShape::kSwing, 9, 1},           // 85
    // The keeper's blocks at the body, met on frame 18 (the frame the
    // intercept times them by): over the head for a high ball (339), down at
    // the feet (340), at the chest on his feet (341) or turned (343), and on
    // the run: down onto a low ball (598), at the chest (599) and stretched
    // further out to a low ball (600).
    {TrackShape::kSave, 9, 0, 20, 440},   // 86: 339
    {TrackShape::kSave, 9, 0, 40, 50},    // 87: 340
    {TrackShape::kSave, 9, 0, 30, 280},   // 88: 341
    {TrackShape::kSave, 9, 0, 50, 290},   // 89: 343
    {TrackShape::kSave, 9, 0, 80, 50},    // 90: 598
    {TrackShape::kSave, 9, 0, 30, 280},   // 91: 599
    {TrackShape::kSave, 9, 0, 140, 60},   // 92: 600
    // The ball held at the keeper's chest through the whole motion: his
    // holding pose (344), his turns with the ball in his hands (658, 981)
    // and his walk and side step with it (629, 638). A key pair past the
    // track's last keeps the point where it is.
    {TrackShape::kHeldChest, 31, 0},      // 93: 344, 658, 981, 629, 638
    // The keeper lets the ball go out of his hands: it stays in them, above
    // his hands' height, up to the key frame. The overarm throws (607, 606)
    // and the rolls out underarm (639, 640) release it from the hands on the
    // key frame; the kicks out of the hands (641, 642, and 998 and 999, met
    // on frame 40) drop it onto the foot that meets it there.
    {TrackShape::kOverarm, 6, 0},         // 94: 607
    {TrackShape::kOverarm, 6, 1},         // 95: 606
    {TrackShape::kUnderarm, 8, 0},        // 96: 639
    {TrackShape::kUnderarm, 8, 1},        // 97: 640
    {TrackShape::kHandsToFoot, 8, 0},     // 98: 641
    {TrackShape::kHandsToFoot, 8, 1},     // 99: 642
    {TrackShape::kHandsToFoot, 20, 0},    // 100: 998, 999
    // The sideways dives toward the point where the ball crosses his line,
    // met on frame 12: close to the ball (968, 967, 977, 973, 974, highest
    // first), at a ball far from him (964, 966, 976, 972, 970), and the late
    // dives (621, 620, 627, 624, 625), which reach between the two.
    {TrackShape::kSideDive, 6, 0, 180, 520},  // 101: 968
    {TrackShape::kSideDive, 6, 0, 190, 420},  // 102: 967
    {TrackShape::kSideDive, 6, 0, 200, 290},  // 103: 977
    {TrackShape::kSideDive, 6, 0, 200, 160},  // 104: 973
    {TrackShape::kSideDive, 6, 0, 190, 50},   // 105: 974
    {TrackShape::kSideDive, 6, 0, 320, 520},  // 106: 964
    {TrackShape::kSideDive, 6, 0, 330, 420},  // 107: 966
    {TrackShape::kSideDive, 6, 0, 340, 300},  // 108: 976
    {TrackShape::kSideDive, 6, 0, 340, 170},  // 109: 972
    {TrackShape::kSideDive, 6, 0, 320, 50},   // 110: 970
    {TrackShape::kSideDive, 6, 0, 240, 480},  // 111: 621
    {TrackShape::kSideDive, 6, 0, 250, 380},  // 112: 620
    {TrackShape::kSideDive, 6, 0, 260, 260},  // 113: 627
    {TrackShape::kSideDive, 6, 0, 260, 150},  // 114: 624
    {TrackShape::kSideDive, 6, 0, 240, 50},   // 115: 625
    // The quick set of the keeper's feet on the move (982 on the run, 983
    // from a slower step across): his hands come up in front of his chest
    // by the key frame 10 and stay ready there while he turns to the ball.
    {TrackShape::kSave, 5, 0, 0, 300},        // 116: 982, 983
}};

const std::array<std::uint8_t, 1000> kBaseContactChoice = {
     0,  0,  0,  0,  0,  0,  0,  2,  3,  2,  3,  2,  3, 23, 33, 23,  3,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 34,  0,  0,  3,  2,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  4,  5,  4,  5,  4,  5,  6,  7,  6,  7,  6,  7,  6,  7,  6,  7,  3,  2,  3,  2,  3,  2,
     3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  5,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     3,  2,  3,  0,  0,  0,  0,  0,  0,  0,  0,  0,  8,  9,  8,  9,  8,  9, 78, 79, 78, 79, 78, 79, 78,
    79,  0,  0,  0, 78, 79, 78,  9,  8,  9, 78, 79, 78, 79, 78, 79, 78, 79, 78, 79, 78, 79, 78, 79, 78,
    79, 78, 23, 12, 10, 11, 10, 11, 10,  6,  7,  6,  7,  6,  7,  6,  7,  6,  7,  6,  7,  6,  7,  6,  7,
     6,  7,  6,  7,  6,  7,  6,  0,  0,  8,  9,  8,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0, 26, 23, 26, 27, 10, 31, 32, 23, 32, 31, 32, 23, 32, 31, 24, 31, 24, 23, 32, 31, 24, 31, 24, 31,
    32, 23, 32, 31, 33, 23, 24, 25, 26, 27, 33, 27, 34, 23, 26, 23, 33, 27, 26, 27, 33, 27, 33, 23, 33,
    27, 26, 27, 81, 11, 81, 80, 10, 27, 26, 27, 26, 27, 82, 14, 14, 14, 15, 16, 15, 16, 12, 13, 12,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     1,  0, 17,  0, 24, 34, 17, 17, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
    54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 86, 87, 88, 17, 89, 93, 17, 17, 17, 17, 17,
    17, 39, 39, 17, 17, 17, 17, 17, 17, 15, 16, 15, 16, 15, 16, 15, 16, 15, 16, 15, 16, 29, 16, 15, 16,
    15, 16, 15, 16, 15,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 33,
    21, 20, 21, 20, 21, 20, 21, 20, 21, 20, 21, 20, 21, 20, 21, 20, 21, 20, 21, 18,  0,  0,  0,  0, 17,
    17, 17, 17, 17, 17, 17, 17, 18, 19, 18, 19, 18, 19, 14, 14, 14, 14, 32, 32, 32, 30, 32,  0,  0,  0,
     0,  3, 28, 28,  3,  8,  8,  6, 34,  0,  0, 32,  0,  3,  6,  0,  0,  0,  0,  3, 33, 28,  3,  3,  3,
     3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  0,  0,
     0,  0, 28,  0,  0,  0,  0, 28,  0,  0,  0, 28,  0,  0,  0, 24, 32, 31,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 26, 31,
    32, 23,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 24,  5,  4,  5,  4,  5,  4, 79, 78,  5,  4,  5,
     4,  5,  4,  5,  4, 25, 24, 25,  4, 25, 24,  5, 24,  5,  4,  5,  4,  5,  4,  5,  0,  0, 15, 90, 91,
    92, 15, 16, 15,  0, 15, 95, 94, 16, 15, 16, 15, 16, 78, 16, 15, 16, 15, 73, 74, 112, 111, 77, 76, 114,
    115, 75, 113, 16, 93, 16, 20, 21, 20, 21, 20, 21, 20, 93, 96, 97, 98, 99, 20, 12,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0, 93,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  8,  9,  8,  9,  8, 31, 32, 31, 32, 31, 32, 12, 13,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  3, 23,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,
     2,  3, 15, 16, 15, 16, 15, 16, 15, 10, 11, 10, 11, 10, 11, 10,  2, 10, 11, 10, 11,  3,  0,  0, 11,
     3, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 27, 33,
    32, 36, 35,  7, 32,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2, 28, 83, 32,  2,  6, 31, 84, 85,  3,
     2, 32, 28, 28, 83,  3,  2, 28, 83, 28, 83,  3, 83, 28, 83, 28,  2,  3,  2,  3,  2,  3,  2,  3,  2,
    32,  2,  3, 31,  6,  7, 35, 31,  3, 31, 32, 31, 32, 31,  3,  2,  3, 31,  3, 31,  6,  2,  3,  2,  3,
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,  3, 32,  8,  3,  6,  6,  3,  8,  8,  3,  6,  7,  6,  9,
     6,  9,  6,  7,  6,  7, 35,  9,  6,  7,  6,  7,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  0,  0,  0,
     0,  0, 12, 13, 12, 13, 12, 13,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  8,  8,  8,  8,  8,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 68, 106, 69, 107, 102, 101, 72, 110, 71, 109, 104, 105,
    70, 108, 103,  0,  0,  0, 93,  116,  116,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 100, 100,
};
// clang-format on
