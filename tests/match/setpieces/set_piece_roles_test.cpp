// The cast of a restart: the box slots, stay-back and cover men of the
// taking side by attack level and restart kind, the places the free-kick and
// corner rules give them, the short-corner player, the corner's post
// defenders and the restart markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/out_of_play.h"
#include "match/core/action_codes.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "graphics/characters/motion_banks.h"
#include "match/setpieces/corner.h"
#include "match/actions/off_ball/post_guard.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_fields.h"
#include "match/setpieces/set_piece_roles.h"

namespace {

using set_piece_fields::assignment_of;
using set_piece_fields::box_slot_of;

// Outfield roles of ids 2..11 (and 13..22): four backs, four midfielders,
// a forward and a wide forward.
constexpr std::uint8_t kRoles[10] = {1, 3, 5, 7, 10, 12, 14, 16, 22, 24};

// A restart taken by side 0's player `taker` at (x, z) in `situation`, side
// 0 in possession, both sides in a 4-4-2 at their formation places. The
// backs play on the back line (position code 1, defensive mode 0), the
// others in the middle (code 0, mode 1).
void restart_world(std::uint8_t situation, float x, float z, std::uint8_t taker, int level, int fps_kind = 0) {
  kvtest::reset_scenario(777, fps_kind);
  static constexpr std::uint8_t kDepth[11] = {2, 12, 12, 12, 12, 26, 26, 26, 26, 40, 40};
  static constexpr std::uint8_t kWidth[11] = {52, 14, 38, 66, 90, 14, 38, 66, 90, 40, 64};
  for (SideMatchSetup& setup : g_team_data.setups)
    for (auto& block : setup.formation_blocks)
      for (int i = 1; i < 11; ++i) block[i] = kDepth[i], block[10 + i] = kWidth[i];
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 10; ++i) {
      MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(first_id_of_side(side) + 1 + i));
      p.role = kRoles[i];
      p.position_code = i < 4 ? 1 : 0;
      p.defence_mode = i < 4 ? 0 : 1;
      float fx = 0.0f, fz = 0.0f;
      formation_place(&p, fx, fz);
      kvtest::place_player(p.id, fx, fz, side == 0 ? 0 : 0x8000);
    }
  set_game_state(1, situation);
  g_team_positions.attack_level[0] = g_team_positions.attack_level[1] = static_cast<std::uint8_t>(level);
  MatchFlowValues& f = g_match_flow;
  f.restart_x = x;
  f.restart_z = z;
  f.restart_taker = taker;
  f.restart_second = kNoPlayer;
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  kvtest::place_ball(x, kBallRestHeight, z);
  find_offside_line();
  kvtest::refresh_player_geometry();
}

struct Cast {
  int box = 0, stay_back = 0, cover = 0;
};

Cast cast_of_side(int side) {
  Cast c;
  for (int id = first_id_of_side(side) + 1; id <= last_id_of_side(side); ++id) {
    const std::int32_t a = assignment_of(player_by_id(static_cast<std::uint8_t>(id)));
    c.box += a == set_piece_fields::kBoxSlot;
    c.stay_back += a == set_piece_fields::kStayBack;
    c.cover += a == set_piece_fields::kCover;
  }
  return c;
}

TEST(SetPieceRoles, TheCastFollowsTheAttackLevelAndTheKind) {
  struct Case {
    const char* what;
    std::uint8_t situation;
    int kind, level;
    Cast want;
  };
  // The scan's picks A and B are backs, whose position line is the back
  // line here, so only the midfielder C joins at level 4; the forward count
  // (2 at level 0, else 3) fills up from the last ids. The taker (id 11,
  // role 24) stays among the players the stay-back and cover passes see.
  for (const Case& c : {
           Case{"free kick, level 0", kSituationFreeKick, kRolesFreeKick, 0, {2, 3, 3}},
           Case{"free kick, level 4", kSituationFreeKick, kRolesFreeKick, 4, {3, 2, 2}},
           Case{"corner, level 1", kSituationCorner, kRolesCorner, 1, {3, 3, 0}},
           Case{"corner, level 4", kSituationCorner, kRolesCorner, 4, {3, 2, 3}},
       }) {
    SCOPED_TRACE(c.what);
    restart_world(c.situation, 5000.0f, 0.0f, 11, c.level);
    assign_set_piece_roles(0, c.kind);
    const Cast got = cast_of_side(0);
    EXPECT_EQ(got.box, c.want.box);
    EXPECT_EQ(got.stay_back, c.want.stay_back);
    EXPECT_EQ(got.cover, c.want.cover);
    EXPECT_EQ(g_free_kick.assign_count, c.want.box);
    EXPECT_EQ(g_free_kick.assign_companion, 60);
    EXPECT_EQ(cast_of_side(1).box + cast_of_side(1).stay_back + cast_of_side(1).cover, 0) << "the other side is dealt";
    EXPECT_EQ(assignment_of(player_by_id(1)), 0) << "the keeper is dealt";
    // Box slots are distinct slots of the order.
    bool used[7] = {};
    for (int id = 2; id <= 11; ++id) {
      const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
      if (assignment_of(p) != set_piece_fields::kBoxSlot) continue;
      ASSERT_GE(box_slot_of(p), 0);
      ASSERT_LT(box_slot_of(p), 7);
      EXPECT_FALSE(used[box_slot_of(p)]);
      used[box_slot_of(p)] = true;
    }
  }
}

TEST(SetPieceRoles, ATenthOfTheHalfIntoTheOpponentsHalfIsTheFirstSpotWithRoles) {
  // 1346.5 units in gets roles; a unit less none, and no stale assignment
  // stays from the work word's other uses.
  for (float x : {1346.5f, 1345.5f}) {
    restart_world(kSituationFreeKick, x, 0.0f, 11, 3);
    player_by_id(6).ai_word = set_piece_fields::kBoxSlot;
    assign_set_piece_roles(0, kRolesFreeKick);
    const bool dealt = x >= 1346.5f;
    EXPECT_EQ(g_free_kick.assign_companion, dealt ? 60 : 0) << x;
    EXPECT_EQ(cast_of_side(0).box > 0, dealt) << x;
  }
  // Side 1 attacks toward -x: the same depth mirrored.
  restart_world(kSituationFreeKick, -1346.5f, 0.0f, 22, 3);
  assign_set_piece_roles(0, kRolesFreeKick);
  EXPECT_EQ(g_free_kick.assign_companion, 60);
  EXPECT_GT(cast_of_side(1).box, 0);
}

TEST(SetPieceRoles, AThrowInOnlyCountsAndTheCornersShuffleDrawsFiveTimes) {
  restart_world(kSituationThrowIn, 5000.0f, 8729.0f, 11, 4);
  for (int id = 2; id <= 11; ++id) player_by_id(static_cast<std::uint8_t>(id)).ai_word = 7;
  assign_set_piece_roles(0, kRolesThrowIn);
  EXPECT_EQ(g_free_kick.assign_count, 3);
  for (int id = 2; id <= 11; ++id) EXPECT_EQ(player_by_id(static_cast<std::uint8_t>(id)).ai_word, 7) << id;

  // The shuffle swaps entry i with entry match_random_below(5), i = 0..4,
  // from a broken order put back to 0..6 first.
  restart_world(kSituationCorner, 13465.0f, 8729.0f, 11, 2);
  g_free_kick.slot_order[3] = 0;
  set_match_random_state(0x1234567u);
  std::uint8_t want[7] = {0, 1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 5; ++i) std::swap(want[i], want[match_random_below(5)]);
  const std::uint32_t after = match_random_state();
  set_match_random_state(0x1234567u);
  assign_set_piece_roles(1, kRolesCorner);
  EXPECT_EQ(match_random_state(), after) << "the shuffle drew other than five times";
  EXPECT_TRUE(std::equal(want, want + 7, g_free_kick.slot_order));
  // Without the shuffle nothing is drawn.
  assign_set_piece_roles(0, kRolesCorner);
  EXPECT_EQ(match_random_state(), after);
}

TEST(SetPieceRoles, TheRulesPutTheCastInItsPlaces) {
  // Free kick 5000 in: slot 1 (role 22) 640 short of the other side's
  // offside line at z 469; a stay-back man at half his width.
  restart_world(kSituationFreeKick, 5000.0f, -3000.0f, 11, 3);
  MatchPlayer& slot_man = player_by_id(10);
  slot_man.ai_word = set_piece_fields::kBoxSlot;
  slot_man.ai_timer = 1;
  restart_position_for_player(&slot_man, 0);
  EXPECT_FLOAT_EQ(g_restart_target_point.x, team_lines_of_side(1).offside_line_x - 640.0f);
  EXPECT_FLOAT_EQ(g_restart_target_point.z, 469.0f);
  // Side 1's slot man mirrored: 640 short toward -x.
  restart_world(kSituationFreeKick, -5000.0f, -3000.0f, 22, 3);
  MatchPlayer& mirrored = player_by_id(21);
  mirrored.ai_word = set_piece_fields::kBoxSlot;
  mirrored.ai_timer = 1;
  restart_position_for_player(&mirrored, 1);
  EXPECT_FLOAT_EQ(g_restart_target_point.x, team_lines_of_side(0).offside_line_x + 640.0f);

  // Corner at side 0's attacking end, +z touch line: slot 3 at
  // (10265, 1641); slot 2 pulled a tenth toward -spot z / 10.
  restart_world(kSituationCorner, 13465.0f, 8729.0f, 11, 3);
  MatchPlayer& near = player_by_id(9);
  near.ai_word = set_piece_fields::kBoxSlot;
  near.ai_timer = 3;
  restart_target_for_player(&near);
  EXPECT_FLOAT_EQ(g_restart_target_point.x, 10265.0f);
  EXPECT_FLOAT_EQ(g_restart_target_point.z, 1641.0f);
  near.ai_timer = 2;
  restart_target_for_player(&near);
  EXPECT_FLOAT_EQ(g_restart_target_point.x, 12057.0f);
  float sx = 0.0f, sz = 0.0f;
  restart_position(sx, sz, 11);  // the taker's spot at the flag
  EXPECT_FLOAT_EQ(g_restart_target_point.z, -768.0f + (-0.1f * sz + 768.0f) / 10.0f);
  // Stay back at the corner: 512 into his own half, half his width.
  MatchPlayer& back = player_by_id(2);
  back.ai_word = set_piece_fields::kStayBack;
  restart_target_for_player(&back);
  float bx = 0.0f, bz = 0.0f;
  formation_place(&back, bx, bz);
  EXPECT_FLOAT_EQ(g_restart_target_point.x, -512.0f);
  EXPECT_FLOAT_EQ(g_restart_target_point.z, 0.5f * bz);
}

TEST(SetPieceRoles, TheShortCornerPlayerComesFromTheListOfTheCornersSide) {
  // Side 0 attacks +x: a corner on the +z side reads list 2 (30 first),
  // on the -z side list 1 (29 first).
  for (float z : {8729.0f, -8729.0f}) {
    restart_world(kSituationCorner, 13465.0f, z, 11, 2);
    player_by_id(7).role = 29;
    player_by_id(8).role = 30;
    choose_short_corner_player();
    EXPECT_EQ(g_match_flow.restart_second, z > 0.0f ? 8 : 7) << z;
  }
  // No listed role on the pitch (roles 1-7 and 24 are on no list; the
  // taker's own role does not count): none.
  restart_world(kSituationCorner, 13465.0f, 8729.0f, 11, 2);
  for (int id = 2; id <= 10; ++id) player_by_id(static_cast<std::uint8_t>(id)).role = 3;
  player_by_id(11).role = 30;
  choose_short_corner_player();
  EXPECT_EQ(g_match_flow.restart_second, kNoPlayer);
}

TEST(SetPieceRoles, TheCornersPostDefendersGuardTheNearPostAndTheEdge) {
  restart_world(kSituationCorner, 13465.0f, 8729.0f, 11, 2);
  // Side 1 defends +x. Its role-16 man (id 20) stands on the corner's side;
  // the first other man above role 7 is id 17 (role 10).
  player_by_id(20).z = 3000.0f;
  defending_fields::marking_target(&player_by_id(17)) = 9;
  place_corner_post_defenders();
  const MatchPlayer& wide = player_by_id(20);
  const MatchPlayer& post = player_by_id(17);
  EXPECT_FLOAT_EQ(wide.target_x, 11033.0f);
  EXPECT_FLOAT_EQ(wide.target_z, 5416.0f);
  EXPECT_FLOAT_EQ(post.target_x, 13369.0f);
  EXPECT_FLOAT_EQ(post.target_z, 835.0f);
  EXPECT_EQ(defending_fields::marking_target_of(&post), 0);
}

// The near-post man is put at the post only by a motion of kind 68 that
// carries his walk-in to its end (frame 140): with no corner pack loaded he
// is left where the corner's set-up sent him, and nothing is drawn.
TEST(SetPieceRoles, TheNearPostManNeedsHisWalkInMotion) {
  restart_world(kSituationCorner, 13465.0f, 8729.0f, 11, 2);
  for (int id = 13; id <= 22; ++id) player_by_id(static_cast<std::uint8_t>(id)).role = 3;
  MatchPlayer& post = kvtest::place_player(17, 6000.0f, 0.0f, 0);
  post.role = 10;
  std::uint8_t wide = 0, near_post = 0;
  corner_post_defenders(wide, near_post);
  ASSERT_EQ(near_post, post.id);
  const MatchPlayer before = post;
  const std::uint32_t stream = match_random_state();
  place_near_post_player();
  EXPECT_EQ(post.x, before.x);
  EXPECT_EQ(post.z, before.z);
  EXPECT_EQ(post.action_state, before.action_state);
  EXPECT_EQ(match_random_state(), stream);
}

// With the generated corner pack the near-post man is put at the post on
// its walk-in motion (kind 68): its contact point on the near-post point,
// facing toward the corner's line. He marks time there while the taker
// stands at the flag and is handed on at frame 140 once the corner is taken.
TEST(SetPieceRoles, TheNearPostManWalksInOnTheGeneratedPackMotion) {
  struct PackCleanup {
    ~PackCleanup() {
      free_motion_bank(4);
      kvtest::reset_motion_world();
    }
  } cleanup;
  restart_world(kSituationCorner, 13465.0f, 8729.0f, 11, 2);
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  ASSERT_TRUE(kvtest::register_motion_pack(kFirstPackKey));
  const std::uint16_t walk_in = motion_for_kind(68);
  ASSERT_NE(walk_in, kNoPackMotion);
  ASSERT_GE(motion_length(walk_in), 140);
  const MotionRecord* r = motion_record(walk_in);
  ASSERT_NE(r, nullptr);
  EXPECT_LT(2 * record_window_end_half(r), 140) << "the stride he loops ends before the hand-on";
  for (int id = 13; id <= 22; ++id) player_by_id(static_cast<std::uint8_t>(id)).role = 3;
  MatchPlayer& post = kvtest::place_player(17, 6000.0f, 0.0f, 0);
  post.role = 10;
  std::uint8_t wide = 0, near_post = 0;
  corner_post_defenders(wide, near_post);
  ASSERT_EQ(near_post, post.id);
  place_near_post_player();
  ASSERT_EQ(post.action_state, kActPostGuard);
  const MotionPlayer* mp = motion_player_of(post);
  ASSERT_NE(mp, nullptr);
  EXPECT_EQ(mp->motion_id, walk_in);
  motion_contact_point(&post, walk_in, 0, post.facing, mp->mirror);
  EXPECT_NEAR(g_bone_world_position.x, 13441.0f, 1.0f);
  EXPECT_NEAR(g_bone_world_position.z, 939.0f, 1.0f);
  EXPECT_LT(std::fabs(post.x - 13441.0f) + std::fabs(post.z - 939.0f), 512.0f) << "he stands by the post";
  EXPECT_EQ(post.facing, angle_to_point(post.x, post.z, post.x, 8729.0f));
  const std::uint16_t walk_in_sub = post.sub_state;
  const float x = post.x, z = post.z;
  MatchPlayer& taker = player_by_id(11);
  taker.action_state = kActCorner;
  // His state step, then his motion's frame step, as the per-player update
  // runs them.
  MotionPlayer* walk = motion_player_of(post);
  auto step = [&] {
    player_state_26_update(&post);
    advance_motion(walk);
  };
  for (int f = 0; f < 300; ++f) step();
  EXPECT_EQ(post.sub_state, walk_in_sub) << "he waits for the corner";
  EXPECT_LT(mp->frame, 140.0f);
  EXPECT_NEAR(post.x, x, 1.0f);
  EXPECT_NEAR(post.z, z, 1.0f);
  taker.action_state = kActMoveToTarget;
  int frames = 0;
  while (post.sub_state == walk_in_sub && frames < 200) {
    step();
    ++frames;
  }
  EXPECT_NE(post.sub_state, walk_in_sub) << "handed on after frame 140";
}

TEST(RestartMarkers, EachDangerousAttackerGetsTheCheapestFreeDefender) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE("rate kind " + std::to_string(fps_kind));
    restart_world(kSituationFreeKick, 4000.0f, 0.0f, 11, 2, fps_kind);
    // Two dangerous attackers ahead of the spot, a harmless one beside them.
    struct Man {
      std::uint8_t id;
      float x, z;
      std::uint8_t kind;
    };
    for (const Man& m : {Man{9, 9000.0f, 2000.0f, 3}, Man{10, 9500.0f, -2500.0f, 3}, Man{8, 9000.0f, 0.0f, 1}}) {
      MatchPlayer& a = player_by_id(m.id);
      kvtest::place_player(m.id, m.x, m.z, 0);
      a.analysis_bytes[0] = m.kind;
    }
    // Side 1's midfielders (roles 10-16 carry no role term) stand beside
    // them; the one marking the harmless attacker loses that mark.
    kvtest::place_player(17, 9200.0f, 1800.0f, 0x8000);   // beside 9
    kvtest::place_player(18, 9700.0f, -2300.0f, 0x8000);  // beside 10
    kvtest::place_player(19, 9100.0f, 100.0f, 0x8000);
    defending_fields::marking_target(&player_by_id(19)) = 8;
    kvtest::refresh_player_geometry();
    assign_restart_markers(0);
    EXPECT_EQ(defending_fields::marking_target_of(&player_by_id(19)), 8) << "the flag off does nothing";
    assign_restart_markers(1);
    EXPECT_EQ(defending_fields::marking_target_of(&player_by_id(17)), 9);
    EXPECT_EQ(defending_fields::marking_target_of(&player_by_id(18)), 10);
    EXPECT_EQ(defending_fields::marking_target_of(&player_by_id(19)), 0);
    for (int id = 1; id <= 22; ++id)
      EXPECT_EQ(defending_fields::marking_target_of(&player_by_id(static_cast<std::uint8_t>(id))) & 0x80, 0) << id;
  }
}

// In a match: side 1 puts the ball over its own goal line. When the corner
// is struck, side 0's three box-slot men (attack level 2) have gone up
// toward their slots and side 1's one post man, sent to the near post
// during the walks, is in his box.
TEST(CornerCast, TheBoxSlotsAndThePostManAreManned) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE("rate kind " + std::to_string(fps_kind));
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4242, fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < 10; ++i) player_by_id(static_cast<std::uint8_t>(first_id_of_side(side) + 1 + i)).role = kRoles[i];
    const float z = 4000.0f;
    g_ball.prev_x = 13456.0f;
    g_ball.prev_z = z;
    kvtest::place_ball(13520.0f, kBallRestHeight, z);
    record_ball_touch(20);
    g_match_flow.out_toucher = 20;
    ASSERT_GT(handle_ball_out(), 0);
    ASSERT_EQ(get_game_state(1), kSituationCorner);
    // The defenders sent to the near post: once there, a post man goes back
    // to his positioning job, which keeps him in the box.
    bool sent_to_post[23] = {};
    auto note_post_men = [&sent_to_post] {
      for (int id = 13; id <= 22; ++id) {
        const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
        if (p.target_x == 13369.0f && p.target_z == 835.0f) sent_to_post[id] = true;
      }
    };
    bool at_flag = false;
    for (int i = 0; i < 40 * g_sim_rate.sim_fps && !at_flag; ++i) {
      kvtest::run_scenario_frames(1);
      note_post_men();
      const std::uint8_t t = g_match_flow.restart_taker;
      at_flag = is_player_id(t) && player_by_id(t).action_state == kActCorner;
    }
    ASSERT_TRUE(at_flag) << "the taker never reached the flag";
    // On to the kick.
    for (int i = 0; i < 10 * g_sim_rate.sim_fps && player_by_id(g_match_flow.restart_taker).action_state == kActCorner; ++i) {
      kvtest::run_scenario_frames(1);
      note_post_men();
    }
    int slot_men = 0;
    for (int id = 2; id <= 11; ++id) {
      const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
      if (assignment_of(p) != set_piece_fields::kBoxSlot) continue;
      ++slot_men;
      EXPECT_GT(p.target_x, 7000.0f) << id;
      EXPECT_GT(p.x, 8000.0f) << id << " not gone up for the corner";
    }
    EXPECT_EQ(slot_men, 3);
    int post_men = 0;
    for (int id = 13; id <= 22; ++id) {
      const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
      if (!sent_to_post[id]) continue;
      ++post_men;
      EXPECT_GT(p.x, kBoxLineX) << id << " not back in the box";
    }
    EXPECT_EQ(post_men, 1);
  }
}

}  // namespace
