// The motion catalogue the demo data is written from, loaded into the game:
// every id loads, follow-up chains end in a loop, kicks strike inside their
// length, runs travel at running speeds, the game's speed and contact tables
// agree with the rows; a generated player runs, turns and kicks, and the
// gaits that end in a stop bring a runner to his stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <set>

#include "graphics/characters/motion_banks.h"
#include "match/actions/shared/stopping.h"
#include "graphics/data/skeletal_anim.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_contact_tables.h"
#include "match/motion/motion_fixture.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "core/memory_area.h"
#include "core/game_time.h"
#include "writers/demo_motions.h"
#include "writers/humanoid_writer.h"

namespace {

using writers::MotionCatalogueRow;
using writers::MotionFamily;

bool is_kick(MotionFamily f) {
  switch (f) {
    case MotionFamily::DribbleTouch: case MotionFamily::Pass: case MotionFamily::Shot: case MotionFamily::Cross:
    case MotionFamily::Volley: case MotionFamily::Header: case MotionFamily::KickOut: case MotionFamily::Tackle:
    case MotionFamily::Slide: case MotionFamily::Trap:
      return true;
    default:
      return false;
  }
}

void register_bytes(int slot, const std::vector<std::uint8_t>& bytes) {
  void* block = heap_malloc_in(1, bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(motion_bank_register(slot, block, static_cast<std::uint32_t>(bytes.size())));
}

constexpr int kThrowInPack = 105;

class MotionCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override {
    apply_sim_rate(0);
    kvtest::reset_motion_world();
  }
  // An animation player bound to the humanoid's bone hierarchy: only the
  // hips are a root (the clip stores a position for roots alone).
  void bind_humanoid(std::vector<BoneNode>& nodes, AnimPlayer& player) {
    nodes.assign(writers::kHumanoidBones, BoneNode{});
    const int parent[writers::kHumanoidBones] = {-1, 0, 0, 0, 2, 3, 1, 6, 6, 7, 8, 6, 4, 5, 9, 10, 11, 14, 15};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (i + 1 < nodes.size()) nodes[i].next = &nodes[i + 1];
      if (parent[i] >= 0) nodes[i].parent = &nodes[static_cast<std::size_t>(parent[i])];
    }
    anim_player_init(&player);
    anim_player_bind_nodes(&player, nodes.data());
  }
  const std::span<const MotionCatalogueRow> rows = writers::motion_catalogue();
};

TEST_F(MotionCatalogueTest, EveryIdHasARowAndLoads) {
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kMotionIdCount));
  register_bytes(7, writers::demo_scene_motion_bank({}));
  register_bytes(8, writers::demo_scene_set_bank({}));
  set_motion_key_table(kMotionSetKeyTable.data());
  set_motion_bank_file(4, motion_key(87));  // the largest pack: 17 motions
  register_bytes(4, writers::write_motion_set_file(87));
  EXPECT_EQ(g_motion_banks.refused, 0);
  // The pack's motions are its own rows (the run-ups of the set-piece kick
  // packs differ from the catalogue's restart walk).
  const std::vector<MotionCatalogueRow> pack = writers::motion_pack_rows(87);
  for (int id = 0; id < kMotionIdCount; ++id) {
    const MotionCatalogueRow& r = rows[static_cast<std::size_t>(id)];
    ASSERT_EQ(r.id, id);
    EXPECT_NE(std::strlen(r.note), 0u) << id;
    if (id >= kFirstPackMotion + 17 && id < kFirstPackMotion + 24) continue;  // no pack is that long
    const bool in_pack = id >= kFirstPackMotion && id < kFirstPackMotion + static_cast<int>(pack.size());
    const MotionCatalogueRow& want = in_pack ? pack[static_cast<std::size_t>(id - kFirstPackMotion)] : r;
    ASSERT_NE(motion_record(static_cast<MotionId>(id)), nullptr) << id;
    EXPECT_EQ(motion_length(static_cast<MotionId>(id)), want.length) << id;
    EXPECT_EQ(motion_key_frame(static_cast<MotionId>(id)), 2 * want.key_half) << id;
  }
}

// The run-ups of the set-piece kick packs (corner, free kick, goal kick)
// play once and strike inside their length; the bend (19) ends by running
// out, the driven approach (21) is taken over at frame 140 before its own
// strike. The other packs keep the restart walk.
TEST_F(MotionCatalogueTest, TheSetPieceKickPacksRunUpToAStrikeInsideTheirLength) {
  constexpr int kRunUpKinds[] = {0, 1, 2, 3, 6, 7, 8, 17, 18, 20, 22, 23, 24, 25, 28, 30, 31, 34};
  int run_ups = 0;
  for (int position = kFirstPackKey; position <= kLastPackKey; ++position) {
    SCOPED_TRACE(position);
    const auto kinds = motion_pack_kinds(position - kFirstPackKey);
    const std::vector<MotionCatalogueRow> pack = writers::motion_pack_rows(position);
    ASSERT_EQ(pack.size(), kinds.size());
    const bool kick_pack = position == 84 || position == 85 || (position >= 87 && position <= 98);
    if (position == kThrowInPack) continue;  // its own test below
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const MotionCatalogueRow& r = pack[k];
      EXPECT_EQ(r.id, kFirstPackMotion + static_cast<int>(k));
      const bool run_up = std::find(std::begin(kRunUpKinds), std::end(kRunUpKinds), kinds[k]) != std::end(kRunUpKinds);
      if (!kick_pack || !(run_up || kinds[k] == 19 || kinds[k] == 21)) {
        EXPECT_EQ(r.family, writers::MotionFamily::SetPieceWalk) << "kind " << int(kinds[k]);
        continue;
      }
      EXPECT_EQ(r.loops, 0) << "kind " << int(kinds[k]);
      if (kinds[k] == 21) {
        EXPECT_GT(r.length, 140);
      }
      if (!run_up) continue;
      ++run_ups;
      EXPECT_GT(r.key_half, 0) << "kind " << int(kinds[k]);
      EXPECT_LT(2 * r.key_half, r.length) << "kind " << int(kinds[k]);
      EXPECT_LT(2 * r.window_start_half, 2 * r.key_half) << "kind " << int(kinds[k]);
    }
  }
  EXPECT_GT(run_ups, 0);
}

// The throw-in pack: the taker stands with the ball over his head through
// the holds and the turn, and each throw releases it on a key frame inside
// its length with the hands still over the head. It was the restart walk:
// the ball lay at his feet and the throw walked him onto the pitch with it.
TEST_F(MotionCatalogueTest, TheThrowInPackHoldsTheBallOverTheHeadAndThrowsOnTheKeyFrame) {
  constexpr float kHeadHeight = 400.0f;
  register_bytes(7, writers::demo_scene_motion_bank({}));
  register_bytes(8, writers::demo_scene_set_bank({}));
  set_motion_key_table(kMotionSetKeyTable.data());
  set_motion_bank_file(4, motion_key(kThrowInPack));
  register_bytes(4, writers::write_motion_set_file(kThrowInPack));
  ASSERT_EQ(loaded_motion_pack(), kThrowInPack);
  const auto kinds = motion_pack_kinds(kThrowInPack - kFirstPackKey);
  const std::vector<MotionCatalogueRow> pack = writers::motion_pack_rows(kThrowInPack);
  ASSERT_EQ(pack.size(), kinds.size());
  int throws = 0;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const int kind = kinds[k];
    SCOPED_TRACE(kind);
    const MotionCatalogueRow& r = pack[k];
    const auto id = static_cast<std::uint16_t>(kFirstPackMotion + static_cast<int>(k));
    EXPECT_EQ(r.family, writers::MotionFamily::ThrowIn);
    EXPECT_EQ(r.travel, writers::TravelPattern::None) << "the taker moves";
    EXPECT_EQ(r.loops, 0) << "a hold that never ends";
    const bool throw_motion = kind == 70 || kind == 73 || kind == 74;
    if (throw_motion) {
      ++throws;
      EXPECT_GT(r.key_half, 0);
      EXPECT_LT(2 * r.key_half, r.length) << "released after the motion's end";
    }
    const int pair = throw_motion ? r.key_half : 0;
    for (int n : {0, pair, pair + 8}) {
      const ContactKey* c = motion_contact_table(id, n, nullptr);
      ASSERT_NE(c, nullptr);
      EXPECT_LT(c->y, -kHeadHeight) << "pair " << n << ": the ball is not over his head";
    }
  }
  EXPECT_EQ(throws, 3);
}

TEST_F(MotionCatalogueTest, FollowUpChainsEndInALoop) {
  for (const MotionCatalogueRow& start : rows) {
    int id = start.id;
    int steps = 0;
    while (!rows[static_cast<std::size_t>(id)].loops && steps < 8) {
      id = rows[static_cast<std::size_t>(id)].follow;
      ++steps;
    }
    EXPECT_TRUE(rows[static_cast<std::size_t>(id)].loops) << "motion " << start.id << " never reaches a loop";
    if (start.loops) {
      EXPECT_EQ(start.follow, start.id) << "a loop follows itself";
    }
  }
}

// The turns on the spot (897-899 from the stand, 900 from the watching
// stand) are played until they finish and the player is put back on his
// stand: a turn that looped would keep him turning where he stands.
TEST_F(MotionCatalogueTest, TheTurnsOnTheSpotEndAndGoBackToTheStand) {
  struct Case {
    int id;
    int stand;
  };
  for (const Case c : {Case{897, 0}, Case{898, 0}, Case{899, 0}, Case{900, 447}}) {
    const MotionCatalogueRow& r = rows[static_cast<std::size_t>(c.id)];
    SCOPED_TRACE(c.id);
    EXPECT_FALSE(r.loops);
    EXPECT_EQ(r.follow, c.stand);
    EXPECT_EQ(r.speed, 0);
    // Long enough that the turn is spread over frames (the turn step is
    // the angle over the length less two).
    EXPECT_GE(r.length, 24);
  }
}

TEST_F(MotionCatalogueTest, KicksStrikeInsideTheirLengthAndRunsRunAtRunningSpeeds) {
  for (const MotionCatalogueRow& r : rows) {
    SCOPED_TRACE(r.id);
    if (is_kick(r.family)) {
      EXPECT_GT(r.key_half, 0);
      EXPECT_LT(2 * r.key_half, r.length);
      EXPECT_NE(r.action_class, 0);
      EXPECT_EQ(r.action_class & 1, r.left);
    }
    if (r.window_end_half) {
      EXPECT_LE(2 * r.window_end_half, r.length);
    }
    if (r.family != MotionFamily::Run && r.family != MotionFamily::Sprint) continue;
    // Pitch units per second from the travel steps as the game reads them:
    // speed x fraction / 255 per 60 Hz frame, in 1/256 units.
    double per_frame = 0;
    for (int f = 0; f < r.length; ++f) {
      const TravelStep s = motion_travel_step(r.id, f);
      per_frame += static_cast<double>(record_travel_speed(motion_record(r.id))) * s.speed_fraction / 255.0 / 256.0;
    }
    const double per_second = per_frame / r.length * 60.0;
    EXPECT_GE(per_second, 4864 * 60.0 / 256.0);   // the slowest running pace
    EXPECT_LE(per_second, 10240 * 60.0 / 256.0);  // a flat-out sprint
  }
}

TEST_F(MotionCatalogueTest, TheGameTablesAgreeWithTheRows) {
  for (const MotionCatalogueRow& r : rows) {
    SCOPED_TRACE(r.id);
    if (r.id < 1007) {
      EXPECT_EQ(base_motion_speed(r.id), r.speed);
    } else if (r.id < kFirstCompositeMotion) {
      EXPECT_EQ(special_motion_speed(r.id), r.speed);
    }
    const int choice = r.id >= 7 && r.id < 1000 ? kBaseContactChoice[r.id] : 0;
    EXPECT_EQ(choice, r.contact_track);
  }
}

// A foot swings through the ball on the motion's key frame: its contact
// track is fastest on the same pair, so the point the meeting searches aim
// at is where the foot is when the kick states look for the ball. The
// short push passes of the plain kick search (15, and 713 at a jog) are met
// on frame 16, the frame the pass state plays the ball on.
TEST_F(MotionCatalogueTest, FootTracksStrikeOnTheKeyFrame) {
  for (const MotionCatalogueRow& r : rows) {
    if (r.id < 7 || r.id >= 1000 || r.key_half == 0) continue;
    const ContactTrackSpec& track = kContactTrackSpecs[kBaseContactChoice[r.id]];
    if (track.shape != TrackShape::kStrike && track.shape != TrackShape::kVolley)
      continue;
    SCOPED_TRACE(r.id);
    EXPECT_EQ(track.key_pair, r.key_half);
  }
  for (MotionId id : {15, 713}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(2 * record_key_frame_half(motion_record(id)), 16);
    EXPECT_EQ(kContactTrackSpecs[kBaseContactChoice[id]].left, rows[id].left);
  }
}

// The meeting searches run a kicker so that the contact point his motion
// has on its first frame lies on the ball when the key frame comes: the
// motions they start hold the foot on that strike point up to the key pair
// (on the ground plane; only the lift changes), so the kick finds the ball
// where the search put it. A foot still swinging forward would pass it.
TEST_F(MotionCatalogueTest, MeetingKicksHoldTheStrikePointUpToTheKeyFrame) {
  // The short push passes 15 and 713, the ground passes 580..582, the timed
  // kicks 201 and 202, the foot motions 259 and 260 for a ball from behind,
  // the long kicks 243 and 244, the turning kicks 255, 256 and 262, the
  // late touch 773, the shots of the gauge kick 235, 236, 241 and 242
  // and its side-foot kicks 225 to 228. Then every other foot motion the
  // gauge kick's start runs this way: its shots 238, 239 (shown as 587),
  // 240, 245, 247 and 249, the close kicks 246, 250, 251 and 258, the turn
  // kick 204, the meeting kicks 206, 207, 213, 215 to 217, 219, 220, 222 and
  // 231, the kicks wide of the run 208, 223, 234, 248, 252 and 585, the
  // reverse meeting 261, the kicks by ability 442 to 446 and the meetings
  // from the side 203, 221, 232, 233 and 584. The air shot runs its kicks
  // from the contact point of their start frame the same way: 118 and 121
  // to 125, 140 to 142, 144, 149 to 152, 470, 570 and 571 (the headers
  // among them hold the forehead there). The kicks of the
  // turned search, 13, 14 and 218, and the turning pass 212, struck on their
  // key frame 16; the quick
  // touches in stride 563 and 774; the stop and push 304 and the carried turn
  // 461 of the skill moves; the high-ball meeting 305 and the high volley 458,
  // whose foot is held raised to the ball.
  for (MotionId id :
       {15,  713, 580, 581, 582, 201, 202, 259, 260, 243, 244, 255, 256, 262, 773,
        235, 236, 241, 242, 225, 226, 227, 228, 238, 239, 587, 240, 245, 247, 249,
        246, 250, 251, 258, 204, 206, 207, 213, 215, 216, 217, 219, 220, 222, 231,
        208, 223, 234, 248, 252, 585, 261, 442, 443, 444, 445, 446,
        203, 221, 232, 233, 584, 118, 121, 122, 123, 124, 125, 140, 141, 142, 144,
        149, 150, 151, 152, 470, 570, 571, 13, 14, 218, 212, 563, 774, 304, 461, 305, 458,
        // The running first touches 793 and 796, the deflecting touch 850,
        // the turning control 825 and the trap 835 do not carry the player:
        // his run is aimed from their first frame's contact point too.
        793, 796, 850, 825, 835,
        // The quick touches the quick-touch picker tries before 563 and 774
        // (515, then 399), and the lunges of the same picker across the run
        // (775, and 779 for a slower runner), aimed the same way.
        515, 399, 775, 779,
        // The foot touches the first-touch starters aim the same way: the
        // turning controls 828, 832 and 834, the cushioned touches 836 to
        // 838, 842 and 844, and the turned touches 851 to 860 and 862.
        828, 832, 834, 836, 837, 838, 842, 844, 851, 852, 853, 854, 855, 856, 857, 858, 859, 860, 862,
        // The about-turn meeting of a high ball 37 (its foot raised to the
        // ball) and the kick across a ball ahead 548 of the meeting pickers.
        37, 548}) {
    SCOPED_TRACE(id);
    const int key_pair = record_key_frame_half(motion_record(id));
    ASSERT_GT(key_pair, 0);
    const ContactKey* first = motion_contact_table(id, 0, nullptr);
    for (int n = 1; n <= key_pair; ++n) {
      const ContactKey* k = motion_contact_table(id, n, nullptr);
      EXPECT_EQ(k->x, first->x) << "pair " << n;
      EXPECT_EQ(k->z, first->z) << "pair " << n;
    }
    // After the key pair the foot follows through.
    EXPECT_LT(motion_contact_table(id, key_pair + 2, nullptr)->z, first->z);
  }
}

// Every foot that plays the ball is met where the meeting tests aim it: they
// take the contact point of the motion's first frame (or of its start
// frame) and weigh its distance to the ball against the run to the key
// frame, so from the first pair to the key pair the foot stays on one point
// of the ground plane, and at the key frame it is at the ball's height. A
// foot swinging from behind the body to in front of it put every timed
// touch out by the swing: the receiver's turning first touch ran him past
// the pass. The tackles and slides reach along the ground to their key
// frame and are met there; the deflecting touches 797 and 798 are aimed
// from their frame-10 point. The keeper's walks with the ball and his throws
// and kicks out of his hands carry the ball in his hands (up to their key
// frame) and meet no loose ball; the keeper's tests hold them to that.
TEST_F(MotionCatalogueTest, FootMotionsMeetTheBallOnThePointTheirFirstFrameAims) {
  int feet = 0;
  for (const MotionCatalogueRow& r : rows) {
    if (r.id < 7 || r.id >= 1000 || r.key_half == 0 || (r.contact_part != 12 && r.contact_part != 13)) continue;
    const TrackShape shape = kContactTrackSpecs[kBaseContactChoice[r.id]].shape;
    if (shape == TrackShape::kTackle || shape == TrackShape::kSlide || shape == TrackShape::kSwing) continue;
    if (shape == TrackShape::kHeldChest || shape == TrackShape::kOverarm || shape == TrackShape::kUnderarm ||
        shape == TrackShape::kHandsToFoot)
      continue;
    SCOPED_TRACE(r.id);
    ++feet;
    const ContactKey* first = motion_contact_table(r.id, 0, nullptr);
    for (int n = 1; n <= r.key_half; ++n) {
      const ContactKey* k = motion_contact_table(r.id, n, nullptr);
      ASSERT_EQ(k->x, first->x) << "pair " << n;
      ASSERT_EQ(k->z, first->z) << "pair " << n;
    }
    const ContactKey* key = motion_contact_table(r.id, r.key_half, nullptr);
    EXPECT_LT(key->z, 0) << "met in front of the body";
    if (shape != TrackShape::kVolley) {
      EXPECT_GT(key->y, -64) << "met with the foot on the ground";
    }
  }
  EXPECT_GT(feet, 300);
}

// Moves that are timed over a fixed number of motion frames from their start
// frame: the meeting test measures the run to the key frame, and the start
// plays the motion at the rate that puts the key frame on the look-ahead, so
// the key frame must be that frame or the run comes out short or long. The
// big turns of the player on the ball: the turn back against the run 88 and
// its slower form 566 over 14 frames, the turn back from a slow run 746 and
// the turn across the body 741 over 10. The ground controls on the run of
// the ball-meeting choice (sub-state 128), over 6.
TEST_F(MotionCatalogueTest, MovesTimedOverFixedFramesStrikeOnThoseFrames) {
  const struct {
    std::initializer_list<MotionId> ids;
    int frame;
  } moves[] = {
      {{88, 566}, 14},
      {{746, 741}, 10},
      {{452, 453, 471, 502, 511, 791, 792, 803, 804, 807, 808, 809, 810, 812, 813, 814, 815}, 6},
  };
  for (const auto& m : moves) {
    for (MotionId id : m.ids) EXPECT_EQ(2 * record_key_frame_half(motion_record(id)), m.frame) << id;
  }
}

// The turning kicks of a pass (212, 208, 248 by the length of the pass) are
// played by their kick state on motion frame 16: that is their key frame.
TEST_F(MotionCatalogueTest, TurningKicksStrikeOnFrameSixteen) {
  for (MotionId id : {208, 212, 248}) EXPECT_EQ(2 * record_key_frame_half(motion_record(id)), 16) << id;
}

// The weak-foot meeting of a pass starts its ground kicks at frame 6, timed
// to meet the ball four frames of motion later, and the kick state plays
// them on frame 10: their key frame is 10, and the foot is already on the
// strike point at the start frame, so the meeting finds it there.
TEST_F(MotionCatalogueTest, KicksByAbilityStrikeOnFrameTen) {
  for (MotionId id : {442, 443, 444, 446, 683, 684, 685, 686, 687, 688}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(2 * record_key_frame_half(motion_record(id)), 10);
    const ContactKey* start = motion_contact_table(id, 3, nullptr);
    const ContactKey* key = motion_contact_table(id, 5, nullptr);
    EXPECT_EQ(start->x, key->x);
    EXPECT_EQ(start->z, key->z);
    EXPECT_GT(key->y, -64) << "met with the foot";
  }
}

// The ground kicks that the pass and shot meetings time to motion frame 10
// from start frames 0 to 6: the run-up kicks of the kick run (206, 209, 210,
// 211, 214, 216, 219 and 207, 213), the kicks met on the run (224, 225,
// 227, 228) and the gauge kick's kicks struck on frame 10 (220, 222, and
// 225, 227, 228 again). Their key frame is 10, and the foot is held on the
// strike point from the start frames up to it.
TEST_F(MotionCatalogueTest, GroundKicksTimedToFrameTenStrikeOnIt) {
  for (MotionId id : {206, 207, 209, 210, 211, 213, 214, 216, 219, 220, 222, 224, 225, 227, 228}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(2 * record_key_frame_half(motion_record(id)), 10);
    const ContactKey* start = motion_contact_table(id, 0, nullptr);
    const ContactKey* key = motion_contact_table(id, 5, nullptr);
    EXPECT_EQ(start->x, key->x);
    EXPECT_EQ(start->z, key->z);
    EXPECT_GT(key->y, -64) << "met with the foot";
  }
}

// Motions the game plays in open play and in the scene sets, none of them a
// throw-in: the swerve round a goal post 459 (started at frame 12 and
// blended to its key frame, where its contact point passes the post; after
// it he runs on at the motion's pace), the knock-over 460 (carried on at
// the collision's pace toward its key frame), and, from the scene sets'
// lists beside the turns 462 to 465, the running turns 466 and 467 (their
// facing swung by the turn step), the curving run 468 moved by the run
// itself and the take in stride 469 at the player's own pace.
TEST_F(MotionCatalogueTest, OpenPlayMotionsAreNotThrowIns) {
  struct Case {
    MotionId id;
    MotionFamily family;
    int key_frame;
    std::uint16_t least_speed;  // the pace the motion's own rule runs him at, at least
  };
  const Case cases[] = {
      {459, MotionFamily::RunningTurn, 24, 4864}, {460, MotionFamily::Fall, 16, 1024},
      {466, MotionFamily::RunningTurn, 0, 2560},  {467, MotionFamily::RunningTurn, 0, 2560},
      {468, MotionFamily::RunningTurn, 0, 4864},  {469, MotionFamily::Trap, 10, 2560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const MotionCatalogueRow& r = rows[c.id];
    EXPECT_EQ(r.family, c.family) << writers::motion_family_name(r.family);
    EXPECT_NE(kContactTrackSpecs[kBaseContactChoice[c.id]].shape, TrackShape::kThrow);
    EXPECT_EQ(motion_key_frame(c.id), c.key_frame);
    EXPECT_GE(base_motion_speed(c.id), c.least_speed);
  }
  // The swerve's travel from frame 12 to the key frame sets the pace that
  // takes his contact point onto the post: it runs at full speed there.
  const int key = motion_key_frame(459);
  const float rate = g_motion_table.base_rate;
  int steps = 0;
  for (float f = 12.0f; f <= static_cast<float>(key) + rate / 2; f += rate) ++steps;
  EXPECT_GE(motion_travel_to_key_frame(459, 12.0f, static_cast<float>(key), rate), 250 * steps);
}

// The chest takes that are aimed from their first frame's contact point the
// same way (776 and 777 of the low-ball picker, the turning control 831 and
// the take of a dropping ball 881 of the first-touch starters) hold
// the chest where it meets the ball, at chest height, up to the key pair;
// then the ball is taken down toward the feet.
TEST_F(MotionCatalogueTest, ChestTakesHoldTheMeetingPointUpToTheKeyFrame) {
  constexpr int kChestHeight = -256;
  for (MotionId id : {776, 777, 831, 881}) {
    SCOPED_TRACE(id);
    const int key_pair = record_key_frame_half(motion_record(id));
    ASSERT_GT(key_pair, 0);
    const ContactKey* first = motion_contact_table(id, 0, nullptr);
    EXPECT_EQ(first->y, kChestHeight);
    for (int n = 1; n <= key_pair; ++n) {
      const ContactKey* k = motion_contact_table(id, n, nullptr);
      EXPECT_EQ(k->x, first->x) << "pair " << n;
      EXPECT_EQ(k->z, first->z) << "pair " << n;
      EXPECT_EQ(k->y, kChestHeight) << "pair " << n;
    }
    EXPECT_GT(motion_contact_table(id, key_pair + 2, nullptr)->y, kChestHeight);
  }
}

// The near turning kicks of the pass start are kicks: 549 (back behind him)
// and 550 (turning) strike on frame 10 as their far twins 11 and 12 do, 551
// on frame 16, where the turned search that starts it meets the ball; each
// holds its strike point from its first frame up to the key frame, where
// the meeting searches measure it, and travels at a kick's pace.
TEST_F(MotionCatalogueTest, PassStartNearKicksStrikeOnTheirKeyFrame) {
  struct Case {
    MotionId id;
    int key_frame;
  };
  const Case cases[] = {{549, 10}, {550, 10}, {551, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(2 * record_key_frame_half(motion_record(c.id)), c.key_frame);
    const ContactKey* first = motion_contact_table(c.id, 0, nullptr);
    const ContactKey* key = motion_contact_table(c.id, c.key_frame / 2, nullptr);
    EXPECT_EQ(key->x, first->x);
    EXPECT_EQ(key->z, first->z);
    EXPECT_LT(first->z, 0) << "the strike point lies in front of him";
    EXPECT_EQ(base_motion_speed(c.id), base_motion_speed(11));
  }
}

// The hands meet the ball where a figure of the game's own scale holds
// them (heights negative upward; the chest sits at 256 and the forehead at
// 400 over the ground): a catch with both hands stretched above the head,
// no higher than the keeper's standing reach of 544; a dive with the hands
// out to the side, about the figure's height from his feet, below the
// chest; a throw-in from above the head, below the keeper's jumping reach
// of 648. Checked on the key frame of every motion that uses those tracks.
TEST_F(MotionCatalogueTest, HandTracksMeetTheBallAtTheFiguresHeights) {
  struct Band {
    TrackShape shape;
    int highest, lowest;  // the height at the key frame lies in [highest, lowest]
    int least_side;       // how far out to the side the hands reach at least
    int motions = 0;
  };
  Band bands[] = {
      {TrackShape::kHands, -544, -401, 0},
      {TrackShape::kDive, -255, -1, 320},
  };
  for (const MotionCatalogueRow& r : rows) {
    if (r.id < 7 || r.id >= 1000 || r.key_half == 0) continue;
    const TrackShape shape = kContactTrackSpecs[kBaseContactChoice[r.id]].shape;
    for (Band& b : bands) {
      if (b.shape != shape) continue;
      SCOPED_TRACE(r.id);
      ++b.motions;
      const ContactKey* k = motion_contact_table(r.id, r.key_half, nullptr);
      EXPECT_GE(k->y, b.highest);
      EXPECT_LE(k->y, b.lowest);
      EXPECT_GE(std::abs(k->x), b.least_side);
    }
  }
  for (const Band& b : bands) EXPECT_GT(b.motions, 0);
  // The throw-ins are motions of the restart packs: the hands of a pack's
  // throw are checked on its key frame.
  constexpr int kThrowKind = 5;
  int throws = 0;
  for (int index = 0; index < kMotionPackCount && throws == 0; ++index) {
    const auto kinds = motion_pack_kinds(index);
    if (std::find(kinds.begin(), kinds.end(), kThrowKind) == kinds.end()) continue;
    set_motion_key_table(kMotionSetKeyTable.data());
    set_motion_bank_file(4, motion_key(kFirstPackKey + index));
    register_bytes(4, writers::write_motion_set_file(kFirstPackKey + index));
    const std::uint16_t id = motion_for_kind(kThrowKind);
    ASSERT_NE(id, kNoPackMotion);
    SCOPED_TRACE(id);
    const ContactKey* k = motion_contact_table(id, record_key_frame_half(motion_record(id)), nullptr);
    EXPECT_GE(k->y, -647);
    EXPECT_LE(k->y, -401);
    ++throws;
  }
  EXPECT_GT(throws, 0);
}

TEST_F(MotionCatalogueTest, KickClipsSwingFastestOnTheKeyFrame) {
  set_animation_time_scale(60.0f);
  std::vector<BoneNode> nodes;
  AnimPlayer player;
  bind_humanoid(nodes, player);
  for (MotionId id : {53, 54, 233, 263}) {
    SCOPED_TRACE(id);
    const MotionCatalogueRow& r = rows[id];
    const int thigh = r.left ? writers::kBoneThighL : writers::kBoneThighR;
    auto angle_at = [&](int frame) {
      EXPECT_TRUE(anim_player_start(&player, motion_record(id), static_cast<float>(frame)));
      anim_player_update(&player, 0);
      const auto& q = nodes[static_cast<std::size_t>(thigh)].local_rotation;
      return 2.0f * std::atan2(q.x, q.w);
    };
    int fastest = 0;
    float best = 0;
    for (int f = 1; f < r.length; ++f) {
      const float speed = std::fabs(angle_at(f) - angle_at(f - 1));
      if (speed > best) {
        best = speed;
        fastest = f;
      }
    }
    EXPECT_NEAR(fastest, 2 * r.key_half, 2);
  }
  init_animation_time_scale();
}

// Turns lean into the turn: at the middle of every turn clip the hips roll
// toward the turning side and the shoulders lead them round; at the start
// the body is upright.
TEST_F(MotionCatalogueTest, TurnsLeanIntoTheTurn) {
  set_animation_time_scale(60.0f);
  std::vector<BoneNode> nodes;
  AnimPlayer player;
  bind_humanoid(nodes, player);
  int turns = 0;
  for (std::size_t id = 0; id < rows.size(); ++id) {
    const MotionCatalogueRow& r = rows[id];
    if (r.family != MotionFamily::Turn && r.family != MotionFamily::RunningTurn) continue;
    if (!motion_record(static_cast<MotionId>(id)) || r.length < 8) continue;
    SCOPED_TRACE(id);
    ++turns;
    const float side = r.left ? -1.0f : 1.0f;
    auto bone_at = [&](int frame, int bone) {
      EXPECT_TRUE(anim_player_start(&player, motion_record(static_cast<MotionId>(id)), static_cast<float>(frame)));
      anim_player_update(&player, 0);
      return nodes[static_cast<std::size_t>(bone)].local_rotation;
    };
    // Roll about z of the hips (their only turn about z), and the chest's
    // turn about y.
    const auto hips = bone_at(r.length / 2, writers::kBoneHips);
    EXPECT_GT(side * 2.0f * std::asin(std::clamp(hips.z, -1.0f, 1.0f)), 0.1f) << "leans into the turn";
    const auto chest = bone_at(r.length / 2, writers::kBoneChest);
    EXPECT_GT(side * 2.0f * std::atan2(chest.y, chest.w), 0.1f) << "the shoulders lead";
    if (r.family == MotionFamily::Turn) {
      const auto start = bone_at(0, writers::kBoneHips);
      EXPECT_LT(std::fabs(start.z), 0.02f) << "upright as it starts";
    }
  }
  EXPECT_GT(turns, 0);
  init_animation_time_scale();
}

TEST_F(MotionCatalogueTest, EveryBankFitsItsMemoryArea) {
  for (int slot = 0; slot < 4; ++slot)
    EXPECT_LE(writers::write_base_motion_bank(slot).size(), area_size(motion_bank_area(slot))) << slot;
  // A scene set is staged at the top of area 11 while the last one still
  // holds its bottom: each may take half of it.
  std::size_t largest_pack = 0, largest_set = 0;
  for (int position = 0; position < kMotionKeyCount; ++position) {
    const std::size_t size = writers::write_motion_set_file(position).size();
    if (position >= kFirstPackKey && position <= kLastPackKey) largest_pack = std::max(largest_pack, size);
    else largest_set = std::max(largest_set, size);
  }
  EXPECT_LE(2 * largest_set, area_size(motion_bank_area(5)));
  EXPECT_LE(largest_pack, area_size(motion_bank_area(4)));
}

// The sideways rows: their step rules hold the move at a fixed offset from
// the travel steps (or set it beside the facing), so the steps must travel
// exactly that far round, or every frame swings the move off its way. A
// figure playing each row through, mirrored or not, keeps the move he was
// given (978 is steered with the body a quarter turn off the move).
TEST_F(MotionCatalogueTest, SidewaysRowsTravelWhereTheirRulesHoldTheMove) {
  constexpr std::uint16_t kMove = 0x3000;
  const std::uint16_t held[] = {281, 298, 300, 420, 421};
  auto play = [&](std::uint16_t id, std::uint8_t mirror, std::uint16_t facing) {
    kvtest::reset_scenario(5, 0);
    MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .facing = facing, .speed = 2048, .motion = id});
    MotionPlayer* mp = motion_player_of(p);
    set_motion(mp, id, 0);
    mp->mirror = mirror;
    p.move_angle = kMove;
    p.move_speed = 2048;
    std::uint32_t worst = 0;
    for (int f = 0; f < rows[id].length - 2; ++f) {
      player_motion_step(&p);
      const std::uint16_t off = static_cast<std::uint16_t>(p.move_angle - kMove);
      worst = std::max<std::uint32_t>(worst, std::min<std::uint32_t>(off, 0x10000u - off));
      advance_motion(mp);
    }
    return worst;
  };
  for (const std::uint16_t id : held) {
    for (std::uint8_t mirror = 0; mirror < 2; ++mirror) {
      SCOPED_TRACE(testing::Message() << "motion " << id << " mirror " << int(mirror));
      EXPECT_LT(play(id, mirror, kMove), 0x200u);
    }
  }
  EXPECT_LT(play(978, 0, kMove + 0x4000), 0x200u);
  EXPECT_LT(play(978, 1, kMove - 0x4000), 0x200u);
  kvtest::reset_motion_world();
}

class GeneratedPlayer : public MotionCatalogueTest, public ::testing::WithParamInterface<int> {};

// A figure runs for a second, turns, then kicks; the kick's key frame test
// holds on the tick whose step covers the frame the catalogue gives, and the
// foot is then in front of him at the ball.
TEST_P(GeneratedPlayer, RunsTurnsAndKicks) {
  apply_sim_rate(GetParam());
  const float rate = g_motion_table.base_rate;
  MotionPlayer mp;
  init_motion_player(&mp, nullptr);
  MatchPlayer figure{};
  figure.x = 0;
  figure.z = 0;

  // Run: motion 17 loops; a second of it travels at its pace.
  set_motion(&mp, 17, 0);
  const int ticks_per_second = static_cast<int>(std::lround(60.0f / rate));
  double travelled = 0;
  int wraps = 0;
  for (int t = 0; t < ticks_per_second; ++t) {
    advance_motion(&mp);
    if (mp.played == kMotionPlayedToEnd) ++wraps;
    const TravelStep s = motion_travel_step(17, static_cast<int>(mp.frame));
    travelled += record_travel_speed(motion_record(17)) * s.speed_fraction / 255.0 / 256.0 * rate;
  }
  EXPECT_EQ(wraps, 60 / rows[17].length);
  EXPECT_NEAR(travelled, 7424.0 * 60 / 256, 30.0);

  // Turn: plays out, then the follow-up stands.
  change_motion_blended(&mp, 46, mp.frame);
  EXPECT_EQ(mp.motion_id, 46);
  int ticks = 0;
  while (!motion_finished(&mp) && ticks < 200) {
    advance_motion(&mp);
    ++ticks;
  }
  EXPECT_LE(ticks, static_cast<int>(rows[46].length / rate) + 2);
  play_next_motion(&mp);
  EXPECT_EQ(mp.motion_id, rows[46].follow);

  // Kick: a right-foot pass.
  const MotionId kick = 53;
  const int key = 2 * rows[kick].key_half;
  start_motion_blend(&mp, kick, 0, 4);
  int hits = 0;
  for (int t = 0; t < 200 && !motion_finished(&mp); ++t) {
    advance_motion(&mp);
    if (!motion_at_key_frame(&mp)) continue;
    ++hits;
    EXPECT_LE(std::fabs(mp.frame - static_cast<float>(key)), rate / 2);
    motion_contact_point(&figure, kick, static_cast<int>(std::lround(mp.frame)), 0, mp.mirror);
    EXPECT_GT(g_bone_world_position.x, 60.0f);   // ahead of him
    EXPECT_GT(g_bone_world_position.y, -40.0f);  // near the ground
  }
  EXPECT_EQ(hits, 1);
}

class GaitStop : public MotionCatalogueTest, public ::testing::WithParamInterface<int> {};

// The run, the walk and the jog whose loop windows are followed by a stop:
// a man told to stop plays on past the window and slows to his stand over
// the stop's frames. No frame takes more than one frame's brake off his
// speed, the frame he stands included; the quarter-turn stop ends facing
// where its turn was aimed.
TEST_P(GaitStop, TheStopsAfterTheLoopSlowTheRunnerToHisStand) {
  for (const std::uint16_t id : {191, 696, 704}) {
    SCOPED_TRACE(id);
    const MotionCatalogueRow& r = rows[id];
    const std::vector<std::uint8_t> steps = writers::motion_travel_steps(r);
    for (int frame = 0; frame <= r.length; frame += 2) {
      const int fraction = steps[static_cast<std::size_t>(frame + 1)];
      if (frame <= 2 * r.window_end_half) EXPECT_EQ(fraction, 255) << "the loop runs at the gait's pace, frame " << frame;
      else EXPECT_LE(fraction, steps[static_cast<std::size_t>(frame - 1)]) << "the stop slows, frame " << frame;
    }
    EXPECT_EQ(steps.back(), 0) << "he stands at the end";
  }
  struct Case {
    const char* what;
    std::uint16_t motion;
    float frame;
    std::int32_t speed;
    std::uint16_t wanted;
    std::uint16_t stop;
  } const cases[] = {
      {"a sprinter told straight on", 18, 0, 7936, 0x0400, 704},
      {"a runner told straight on", 18, 0, 3900, 0x0400, 704},
      {"a jogger told straight on", 704, 20, 4600, 0x0400, 704},
      {"a slow runner told a quarter off", 18, 0, 3600, 0x3000, 191},
      {"a walker told straight on", 696, 20, 2304, 0x0400, 696},
      {"a slow runner told straight on", 17, 0, 3600, 0x0400, 696},
      {"a runner in the stride band told straight on", 17, 0, 5000, 0x0400, 696},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_scenario(5, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .facing = 0, .speed = c.speed, .motion = c.motion});
    MotionPlayer* mp = motion_player_of(p);
    set_motion(mp, c.motion, 0);
    mp->frame = c.frame;
    p.fatigue = 0;
    p.move_angle = 0;
    p.speed = c.speed;
    turn_and_stop_motion(&p, c.wanted);
    ASSERT_EQ(mp->motion_id, c.stop);
    const float brake = 1024.0f * g_motion_table.base_rate + 1.0f;
    std::int32_t worst = 0;
    int frames = 0;
    bool stands = false;
    while (!stands && frames < 400) {
      advance_motion(mp);
      const std::int32_t before = p.speed;
      stands = stop_player_motion(&p, 0);
      worst = std::max(worst, before - p.speed);
      ++frames;
    }
    ASSERT_TRUE(stands);
    EXPECT_EQ(p.speed, 0);
    EXPECT_LE(static_cast<float>(worst), brake) << "a halt within one frame";
    if (c.stop == 191) {
      const std::int32_t off = static_cast<std::uint16_t>(p.facing - p.stored_direction);
      EXPECT_LE(std::min(off, 0x10000 - off), 2 * p.turn_step + 32) << "short of the turn";
    }
  }
}
INSTANTIATE_TEST_SUITE_P(BothRates, GaitStop, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
  return std::string(info.param ? "At50" : "At60");
});

std::string rate_name(const ::testing::TestParamInfo<int>& info) {
  static const char* const kNames[] = {"At60", "At50", "At30"};
  return kNames[info.param];
}
INSTANTIATE_TEST_SUITE_P(Rates, GeneratedPlayer, ::testing::Values(0, 1, 2), rate_name);

}  // namespace
