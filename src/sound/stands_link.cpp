/*
 * Turns the crowd mood into what the stands show, and the camera's position and direction into the
 * stadium rows and sub-parts to leave out. stands_animation_frame reads the mood, camera kind and
 * pause phase, then requests group states, steps the groups and applies the frame, in that order.
 * stadium_parts_frame gets the camera inputs from a hook, lets stadium_parts_for pick the rules by
 * camera kind, and compares the result with the last one to decide on a reset. Both reach the
 * stadium through g_hooks, so the hooks must be installed before a frame can change it.
 */
#include "sound/stands_link.h"

#include "sound/crowd_mood.h"
#include "sound/crowd_view.h"

StandsLinkState g_stands_link;

namespace {

// The empty braces make every pointer null, and each call below tests its pointer first, so a
// frame that runs before installation just skips the calls.
StandsHooks g_hooks = {};

// Pose classes (group A, group B) of every mood 1..95; index 0 is never used.
constexpr std::uint8_t kMoodPairs[96][2] = {
    {8, 8},
    {5, 5}, {6, 6}, {0, 0}, {0, 0}, {6, 6}, {0, 0}, {0, 1}, {3, 3},
    {3, 3}, {1, 0}, {3, 3}, {3, 3}, {3, 3}, {5, 3}, {2, 4}, {2, 6},
    {2, 6}, {3, 3}, {3, 5}, {4, 2}, {6, 2}, {6, 2}, {6, 3}, {3, 6},
    {6, 0}, {0, 6}, {3, 3}, {3, 3}, {5, 2}, {5, 1}, {5, 1}, {2, 5},
    {1, 5}, {1, 5}, {3, 3}, {1, 4}, {1, 1}, {3, 3}, {4, 1}, {1, 1},
    {2, 0}, {0, 2}, {3, 3}, {6, 0}, {0, 0}, {0, 1}, {0, 6}, {0, 0},
    {1, 0}, {2, 5}, {1, 0}, {0, 0}, {0, 1}, {5, 2}, {0, 1}, {0, 0},
    {1, 0}, {0, 0}, {2, 4}, {4, 2}, {6, 6}, {5, 2}, {2, 5}, {6, 6},
    {6, 0}, {5, 1}, {0, 6}, {1, 5}, {6, 6}, {5, 6}, {6, 5}, {5, 5},
    {3, 3}, {6, 6}, {0, 0}, {0, 1}, {5, 2}, {2, 5}, {2, 5}, {1, 0},
    {2, 5}, {5, 2}, {5, 2}, {0, 0}, {3, 1}, {1, 3}, {3, 3}, {5, 6},
    {5, 6}, {5, 6}, {6, 6}, {6, 5}, {6, 5}, {6, 5}, {6, 6}};
// A mood outside 1..95 is read as mood 6, whose pair {0, 0} gives group state 0, with no flash and
// environment mode 0.
constexpr std::int32_t kMoodOutOfRange = 6;

// ---- part visibility rules ----

class Parts {
 public:
  // Holds a reference to the inputs, so they must outlive this object. Rows start visible with
  // nothing dropped; only flag0 is taken from the inputs.
  explicit Parts(const StadiumCameraInputs& in) : in_(in) {
    for (int r = 0; r < kStadiumPartRows; ++r) p_.rows[r].flag0 = in.default_flag0[r];
  }
  // Hides and drops only accumulate: no rule shows a row or restores a sub-part again, so rules
  // can be stacked in any order. mark and unmark overwrite each other, so there the last call
  // wins.
  void hide(int r) { p_.rows[r].visible = 0; }
  void drop(int r, int k) { p_.rows[r].dropped |= 1u << k; }
  void mark(int r) { p_.rows[r].flag0 = 1; }
  void unmark(int r) { p_.rows[r].flag0 = 0; }
  StadiumParts& result() { return p_; }
  const StadiumCameraInputs& in() const { return in_; }

  // Stand A = rows 8 and 23, row 21 sub-parts 1 and 2, row 7 sub-part 0; B, C, D likewise.
  void hide_stand(int s) {
    static constexpr int kRows[4][2] = {{8, 23}, {9, 24}, {10, 25}, {11, 26}};
    static constexpr int kSub21[4][2] = {{1, 2}, {4, 5}, {6, 7}, {8, 9}};
    hide(kRows[s][0]);
    hide(kRows[s][1]);
    drop(21, kSub21[s][0]);
    drop(21, kSub21[s][1]);
    drop(7, s);
  }
  void common_cut() {
    hide(0);
    // Row 12 survives the cut when environment_value_a is 3 or more; the other rows named here go
    // regardless.
    if (in_.environment_value_a < 3) hide(12);
    hide(13);
    for (int r = 14; r <= 17; ++r) drop(r, 1);
    hide(22);
    p_.module64 = 0;
  }
  void low_cut() {
    for (int r = 14; r <= 17; ++r) drop(r, 2);
  }
  void mark_near() {
    for (int r = 8; r <= 12; ++r) mark(r);
    for (int r = 14; r <= 17; ++r) mark(r);
  }
  void mark_far() {
    mark_near();
    for (int r = 23; r <= 26; ++r) mark(r);
  }
  // Bits come in pairs, the low one for the stand and the high one for its sub-part of row 1: 0x3
  // is stand B, 0xc stand A, 0x30 stand D, 0xc0 stand C. A lone low bit, such as 16, hides stand D
  // but keeps sub-part 4 of row 1.
  void stand_flags(std::uint32_t f) {
    if (f & 0x1) hide_stand(1);
    if (f & 0x2) drop(1, 2);
    if (f & 0x4) hide_stand(0);
    if (f & 0x8) drop(1, 1);
    if (f & 0x10) hide_stand(3);
    if (f & 0x20) drop(1, 4);
    if (f & 0x40) hide_stand(2);
    if (f & 0x80) drop(1, 3);
  }
  // Cuts stand D in two stages. With z0 = 4500, a target_z of 5000 loses row 11 but keeps row 26
  // apart from its sub-part 1, while a target_z of 4000 loses the whole stand.
  void back_stand_cut(float z0) {
    hide(11);
    drop(26, 1);
    drop(21, 8);
    if (in_.target_z < z0) {
      hide(26);
      drop(1, 4);
      drop(21, 9);
      drop(7, 3);
    }
  }
  void pitch_cut() {
    if (in_.pitch < -0.10471976f) common_cut();
  }
  // Same as stand_flags(0xc) plus sub-part 0 of row 21, which hide_stand leaves in place;
  // hide_near_right does the same for stand B with sub-part 3.
  void hide_near_left() {  // stand A side
    hide(8);
    hide(23);
    drop(1, 1);
    drop(21, 1);
    drop(21, 2);
    drop(21, 0);
    drop(7, 0);
  }
  void hide_near_right() {  // stand B side
    hide(9);
    hide(24);
    drop(1, 2);
    drop(21, 4);
    drop(21, 5);
    drop(21, 3);
    drop(7, 1);
  }
  void near_stand_rule() {
    back_stand_cut(3000.0f);
    if (in_.pitch < -0.25f) {
      hide(10);
      hide(25);
      drop(1, 3);
      drop(21, 6);
      drop(21, 7);
      drop(7, 2);
    }
    // Exactly one side goes each time; a dx of zero counts as the stand B side.
    if (in_.dx < 0.0f)
      hide_near_left();
    else
      hide_near_right();
  }

  // The return value becomes StadiumParts::result: 0 for most presets, 1 for presets 9 to 11 and
  // -1 for preset 12. stadium_parts_frame resets the part counter when it changes or is negative.
  int broadcast_rule() {
    const StadiumCameraInputs& c = in_;
    hide(2);
    hide(3);
    drop(6, 1);
    int p = c.preset;
    auto final_step = [&](std::uint32_t a) {
      // The two x ranges overlap, so a target near the middle loses both side stands: target_x 0
      // adds 12 and 3, while target_x 8000 adds only 3, stand B.
      stand_flags(a | (c.target_x < 7000.0f ? 12u : 0u) | (c.target_x > -7000.0f ? 3u : 0u));
      pitch_cut();
      return 0;
    };
    switch (p) {
      case 0:
      case 1:
      case 2: {
        if (p != 0) low_cut();
        back_stand_cut(4500.0f);
        return final_step(c.pitch < -0.34906587f && c.target_z > 0.0f ? 192u : 0u);
      }
      case 3:
        // Clears flag0 even where the inputs' defaults had set it, as nothing later in this preset
        // marks these rows again.
        unmark(4);
        unmark(3);
        unmark(21);
        low_cut();
        back_stand_cut(3000.0f);
        return final_step(c.target_z > 2500.0f ? 192u : 0u);
      case 4:
        low_cut();
        common_cut();
        // Near the centre all four conditions hold and the flags reach 0xff, which removes every
        // stand. The cut above is unconditional, so this preset returns without pitch_cut.
        stand_flags((c.target_z < 4000.0f ? 48u : 0u) | (c.target_z > -3000.0f ? 0xc0u : 0u) |
                    (c.target_x > -5200.0f ? 3u : 0u) | (c.target_x < 5200.0f ? 0xcu : 0u));
        // Wider limits for the front rows alone: at target_x -6000 stand B is not cut by the
        // flags, but row 9 still goes and row 24 stays.
        if (c.environment_flag_b) {
          if (c.target_z > -4000.0f) hide(10);
          if (c.target_x > -8000.0f) hide(9);
          if (c.target_x < 8000.0f) hide(8);
        }
        return 0;
      case 5:
        back_stand_cut(3000.0f);
        // With the flag set, each side stand is split: its lower-numbered row also needs target_z
        // above -2000, while the rest depends on target_x alone. Without it the whole stand goes
        // at 8600.
        if (c.environment_flag_b) {
          if (c.target_x > -11000.0f && c.target_z > -2000.0f) hide(9);
          if (c.target_x > -8600.0f) {
            hide(24);
            drop(1, 2);
            drop(21, 4);
            drop(21, 5);
            drop(21, 3);
            drop(7, 1);
          }
          if (c.target_x < 11000.0f && c.target_z > -2000.0f) hide(8);
          if (c.target_x < 8600.0f) {
            hide(23);
            drop(1, 1);
            drop(21, 1);
            drop(21, 2);
            drop(21, 0);
            drop(7, 0);
          }
        } else {
          stand_flags((c.target_x > -8600.0f ? 3u : 0u) | (c.target_x < 8600.0f ? 0xcu : 0u));
        }
        pitch_cut();
        return 0;
      case 6:
        near_stand_rule();
        pitch_cut();
        return 0;
      case 7:
        // While the scene camera is active only stand D is cut, whatever the direction of view.
        if (c.scene_camera_active)
          stand_flags(48);
        else
          near_stand_rule();
        pitch_cut();
        return 0;
      case 8:
        back_stand_cut(5500.0f);
        stand_flags((c.pitch < -0.22689281f && c.target_z > 6000.0f ? 192u : 0u) |
                    (c.target_x < 5600.0f ? 0xcu : 0u) | (c.target_x > -5600.0f ? 3u : 0u));
        pitch_cut();
        return 0;
      case 9:
      case 10:
      case 11: {
        if (p != 9) low_cut();
        hide(9);
        drop(24, 1);
        drop(21, 4);
        if (c.environment_flag_b) {
          hide(11);
          hide(10);
          drop(26, 1);
          drop(25, 1);
        }
        if (c.target_x > -6300.0f) {
          hide(24);
          drop(1, 2);
          drop(21, 5);
          drop(7, 1);
        }
        // Stays zero unless the camera looks down far enough, so stands A, C and D are kept at
        // flatter angles. With a target at 0, 0 and a steep pitch it becomes 0xfc, which cuts all
        // three.
        std::uint32_t f = 0;
        if (c.pitch < -0.2443461f)
          f = (c.target_x < 3500.0f ? 12u : 0u) | (c.target_z < 4000.0f ? 0x30u : 0u) |
              (c.target_z > -4000.0f ? 0xc0u : 0u);
        stand_flags(f);
        pitch_cut();
        return 1;
      }
      case 12:
        stand_flags((c.dz < -0.4f ? 16u : 0u) | (c.dz > 0.4f ? 64u : 0u) | (c.dx > 0.4f ? 1u : 0u) |
                    (c.dx < -0.4f ? 4u : 0u));
        // A negative result makes the caller reset the part counter on every frame, not just when
        // the preset changes.
        return -1;
      default:
        pitch_cut();
        return 0;
    }
  }

  void direction_rule() {
    const StadiumCameraInputs& c = in_;
    hide(2);
    drop(6, 1);
    // Components within 0.24 of zero cut nothing on that axis. The z bits are single, so sub-parts
    // 3 and 4 of row 1 stay, while the x bits are full pairs.
    stand_flags((c.dz < -0.24f ? 16u : 0u) | (c.dz > 0.24f ? 64u : 0u) | (c.dx > 0.24f ? 3u : 0u) |
                (c.dx < -0.24f ? 12u : 0u));
  }
  void side_rule() {
    const StadiumCameraInputs& c = in_;
    hide(2);
    drop(6, 1);
    common_cut();
    // One end stand always goes, by the sign of eye_z. The side stand on the eye's side goes too,
    // and the opposite one joins it when the view turns toward it: eye_x -100, dx 0.5 and eye_z 10
    // give 16 | 0xf = 31, stands D, A and B.
    std::uint32_t a = c.eye_z > 0.0f ? 16u : 64u;
    std::uint32_t f;
    if (c.eye_x < 0.0f)
      f = c.dx > 0.24f ? (a | 0xf) : (a | 0xc);
    else
      f = c.dx < -0.24f ? (a | 0xf) : (a | 3);
    stand_flags(f);
  }
  void end_rule() {
    hide(2);
    hide(3);
    drop(6, 1);
    if (in_.dx > 0.0f) {
      hide(9);
      hide(24);
      drop(1, 2);
      drop(21, 4);
      drop(21, 5);
      drop(21, 2);
    } else {
      hide(8);
      hide(23);
      drop(1, 1);
      drop(21, 1);
      drop(21, 2);
      drop(21, 5);
    }
  }
  void eye_rule() {
    const StadiumCameraInputs& c = in_;
    if (c.eye_y < -2000.0f && c.dy > 0.0f) common_cut();
    // Each stand goes either because the eye is far out beyond a limit or because the view
    // direction passes 0.5 toward the other side.
    bool h11 = c.eye_z > 10500.0f || c.dz < -0.5f;
    bool h10 = c.eye_z < -8800.0f || c.dz > 0.5f;
    bool h9 = c.eye_x < -14500.0f || c.dx > 0.5f;
    bool h8 = c.eye_x > 14500.0f || c.dx < -0.5f;
    if (h11) hide(11);
    if (h10) hide(10);
    if (h9) hide(9);
    if (h8) hide(8);
    // Row 26 has a nearer limit than row 11: at eye_z 9000 with dz 0, row 11 stays while row 26 is
    // hidden, or loses only sub-part 1 if eye_y is below -1500.
    if (c.eye_z > 8800.0f || c.dz < -0.5f) {
      if (c.eye_y < -1500.0f && c.eye_z > 8800.0f)
        drop(26, 1);
      else
        hide(26);
    }
    if (h10) hide(25);
    if (h9) hide(24);
    if (h8) hide(23);
    hide(2);
  }
  void sub_kind_19() {
    if (in_.eye_x < 0.0f) {
      hide(9);
      drop(21, 4);
      hide(24);
    } else {
      hide(8);
      drop(21, 1);
      hide(23);
    }
  }
  void sub_kind_rule() {
    const StadiumCameraInputs& c = in_;
    switch (c.scene_sub_kind) {
      case 0:
      case 3:
        if (c.pitch < -0.2617994f) common_cut();
        break;
      // The returned value is discarded here, so the overall result stays -1 and the part counter
      // is reset each frame.
      case 4: broadcast_rule(); break;
      case 6:
        common_cut();
        hide(11);
        drop(21, 8);
        break;
      case 7:
      case 8:
        mark_near();
        common_cut();
        hide(10);
        hide(25);
        break;
      case 9: case 10: case 12: case 16: case 17: case 18:
        // There is no dead band: one side stand and one end stand always go, and zero counts as
        // positive, so dx = dz = 0 cuts stands B and C.
        stand_flags((c.dx < 0.0f ? 12u : 3u) | (c.dz < 0.0f ? 0x30u : 0xc0u));
        break;
      case 11:
        common_cut();
        sub_kind_19();
        break;
      case 19: sub_kind_19(); break;
      case 14:
      case 15:
        if (c.eye_x < 0.0f) {
          hide(9);
          hide(24);
          drop(21, 4);
          drop(21, 5);
          drop(7, 1);
        } else {
          hide(8);
          hide(23);
          drop(21, 1);
          drop(21, 2);
          drop(7, 0);
        }
        break;
      default: mark_near(); break;
    }
  }
  void fixed_camera_rule() {
    const StadiumCameraInputs& c = in_;
    hide(2);
    hide(3);
    drop(6, 1);
    int m = c.mode;
    // The two heading bands mirror each other and leave gaps around zero and around plus or minus
    // pi, where modes 12, 13, 16 and 17 cut no stand.
    bool toward_a = c.heading > 0.17453294f && c.heading < 2.9670599f;
    bool toward_b = c.heading > -2.9670599f && c.heading < -0.17453294f;
    // The chain picks at most one stand by mode; modes it doesn't list cut none. Mode 28 hides row
    // 11 but keeps row 26, unlike modes 0 to 7.
    if (m >= 0 && m <= 7) {
      hide(11);
      hide(26);
      drop(21, 8);
    } else if (((m == 12 || m == 13) && toward_a) || m == 10 || m == 11) {
      hide(9);
      hide(24);
      drop(21, 4);
    } else if (((m == 16 || m == 17) && toward_b) || m == 14 || m == 15) {
      hide(8);
      hide(23);
      drop(21, 1);
    } else if (m >= 18 && m <= 21) {
      hide(10);
      hide(25);
      drop(21, 6);
    } else if (m == 28) {
      hide(11);
      drop(21, 8);
    }
    if (c.pitch < -0.10471976f || (c.preset == 23 && c.eye_y < -3000.0f)) common_cut();
    if (c.flags & 0x1000)
      mark_far();
    else
      mark_near();
  }
  // The bit order differs from stand_flags: 1, 2, 4 and 8 are stands D, C, B and A, so the two
  // flag sets can't be interchanged. For example, 0x5 hides rows 11, 26, 9 and 24. With drops
  // false, these bits leave row 21 whole.
  void part_flags_rule(std::uint32_t f, bool drops) {
    if (f & 0x1) {
      hide(11);
      hide(26);
      if (drops) drop(21, 8);
    }
    if (f & 0x2) {
      hide(10);
      hide(25);
      if (drops) drop(21, 6);
    }
    if (f & 0x4) {
      hide(9);
      hide(24);
      if (drops) drop(21, 4);
    }
    if (f & 0x8) {
      hide(8);
      hide(23);
      if (drops) drop(21, 1);
    }
    if (f & 0x10) common_cut();
  }
  void flag_set_rule() {
    hide(2);
    hide(3);
    drop(6, 1);
    part_flags_rule(in_.camera_part_flags, true);
    mark_far();
  }
  void kind_flags_rule() {
    part_flags_rule(in_.kind_part_flags, false);
    // No other rule clears shadow_pass, so only kinds 25 and 26 without flag 0x400 switch it off.
    p_.shadow_pass = 0;
    mark_far();
  }
  // Cuts stands A, D and C; rows 9 and 24 of stand B stay visible.
  void all_stands_rule() {
    hide_stand(0);
    hide_stand(3);
    hide_stand(2);
    hide(2);
    drop(6, 1);
    common_cut();
  }

 private:
  const StadiumCameraInputs& in_;
  StadiumParts p_;
};

}  // namespace

std::int32_t crowd_group_state_of_pose(int pose) {
  // Poses 4 and 5 share state 8, so the mapping can't be reversed. A pose outside 0..6 gives state
  // 0.
  static constexpr std::int32_t kStates[7] = {0, 11, 13, 5, 8, 8, 2};
  return pose >= 0 && pose < 7 ? kStates[pose] : 0;
}

// Works on the clamped mood m throughout. Mood 62, for example, has the pair {5, 2}, so the states
// are 8 and 13, with flash level 4, banner[0] and side_flags[1] set.
StandsFrame stands_frame_for(std::int32_t mood, std::int32_t camera_kind, std::int32_t pause_phase) {
  StandsFrame f;
  std::int32_t m = mood >= 1 && mood <= 95 ? mood : kMoodOutOfRange;
  f.pose_a = kMoodPairs[m][0];
  f.pose_b = kMoodPairs[m][1];
  f.state_a = crowd_group_state_of_pose(f.pose_a);
  f.state_b = crowd_group_state_of_pose(f.pose_b);
  switch (m) {
    case 13: case 14: case 18: case 19: f.flash_level = 1; break;
    case 29: case 30: case 31:
      f.flash_level = 1;
      f.side_flags[1] = 1;
      break;
    case 32: case 33: case 34:
      f.flash_level = 1;
      f.side_flags[0] = 1;
      break;
    case 43: case 46: case 49: case 61: case 64: case 74: f.flash_level = 8; break;
    case 62:
      f.flash_level = 4;
      f.banner[0] = 1;
      f.side_flags[1] = 1;
      break;
    case 63:
      f.flash_level = 4;
      f.banner[1] = 1;
      f.side_flags[0] = 1;
      break;
    default: break;
  }
  // Moods 1 to 3 and 88 to 95 leave the environment as it is; apart from 29 to 34, the rest
  // actively set it to 0.
  if (m >= 29 && m <= 34)
    f.environment_mode = 1;
  else if ((m >= 1 && m <= 3) || (m >= 88 && m <= 95))
    f.environment_mode = -1;
  else
    f.environment_mode = 0;
  bool d = camera_kind == 3;
  f.cap_stage = (camera_kind >= 7 && camera_kind <= 9) || (camera_kind >= 11 && camera_kind <= 13) ||
                        camera_kind == 18 || camera_kind == 19
                    ? 1
                    : 0;
  f.crowd_shadow = d && pause_phase != 1 ? 1 : 0;
  f.draw_key = d ? 14 : 58;
  return f;
}

StadiumParts stadium_parts_for(const StadiumCameraInputs& in) {
  Parts parts(in);
  // Only a direct call of broadcast_rule from this switch replaces the -1, so every other camera
  // kind asks for a counter reset each frame.
  int result = -1;
  bool fixed = (in.flags & 0x400) != 0;
  bool flag_set = (in.flags & 0x800) != 0;
  switch (in.kind) {
    case 4: case 14: case 19: case 34: case 35:
      // Flag 0x400 is tested before 0x800, so the fixed rule wins when both are set.
      if (fixed)
        parts.fixed_camera_rule();
      else if (flag_set)
        parts.flag_set_rule();
      else
        result = parts.broadcast_rule();
      break;
    case 1: case 2: case 3: case 10: result = parts.broadcast_rule(); break;
    case 7: parts.direction_rule(); break;
    case 8: parts.side_rule(); break;
    case 9: parts.end_rule(); break;
    case 11: case 32: case 33: parts.eye_rule(); break;
    case 12: parts.sub_kind_rule(); break;
    case 15:
      if (fixed) parts.fixed_camera_rule();
      break;
    case 16: case 17: case 18: case 20: case 21: case 22: case 28: case 29: case 30:
      if (fixed)
        parts.fixed_camera_rule();
      else if (flag_set)
        parts.flag_set_rule();
      else if (in.kind == 18)
        parts.all_stands_rule();
      break;
    case 23:
      parts.common_cut();
      parts.hide(in.preset >= 9 && in.preset <= 12 ? 9 : 11);
      break;
    case 25:
    case 26:
      parts.hide(18);
      parts.hide(19);
      parts.hide(20);
      if (fixed)
        parts.fixed_camera_rule();
      else
        parts.kind_flags_rule();
      break;
    case 27:
      parts.common_cut();
      parts.hide(9);
      parts.hide(11);
      break;
    default: break;
  }
  StadiumParts& p = parts.result();
  // Rows 14 to 17 take the visibility of rows 8 to 11. This must run after all the rules, as they
  // hide only the rows 8 to 11; sub-parts dropped from 14 to 17 and their flag0 are kept.
  for (int r = 14; r <= 17; ++r) p.rows[r].visible = p.rows[r - 6].visible;
  p.result = result;
  return p;
}

StandsHooks& stands_hooks() { return g_hooks; }

void start_crowd_animation() {
  g_stands_link.stopped = 0;
  if (g_hooks.reset_crowd_groups) g_hooks.reset_crowd_groups();
  int kind = g_hooks.stadium_kind ? g_hooks.stadium_kind() : 0;
  // Spreads the values 0 to 2 over the groups, shifted by the stadium kind: kind 1 gives 1, 2, 0,
  // 1.
  for (int i = 0; i < kCrowdGroups; ++i)
    if (g_hooks.set_group_bits) g_hooks.set_group_bits(i, (kind + i) % 3);
}

void stands_animation_frame() {
  std::int32_t kind = g_hooks.camera_kind ? g_hooks.camera_kind() : 0;
  StandsFrame f = stands_frame_for(crowd_state(), kind, crowd_view().pause_phase);
  // The flag call stands first in the condition so that it runs every frame, even when no reset
  // hook is installed.
  if (set_crowd_restart_flag(2) && g_hooks.reset_crowd_groups) g_hooks.reset_crowd_groups();
  if (g_hooks.request_crowd_group_state) {
    // Groups 0 and 1 follow the first pose of the pair, 2 and 3 the second. The requests go out
    // before the step below, so the step comes after this frame's states are known.
    g_hooks.request_crowd_group_state(0, f.state_a);
    g_hooks.request_crowd_group_state(1, f.state_a);
    g_hooks.request_crowd_group_state(2, f.state_b);
    g_hooks.request_crowd_group_state(3, f.state_b);
  }
  if (g_hooks.step_crowd_groups) g_hooks.step_crowd_groups();
  if (g_hooks.apply_stands_frame) g_hooks.apply_stands_frame(f);
}

void stadium_parts_frame() {
  if (!g_hooks.camera_inputs) return;
  StadiumCameraInputs in;
  // A false return leaves last_result untouched, so after a suspension the next result is compared
  // with the last one computed before it.
  if (!g_hooks.camera_inputs(in)) return;
  StadiumParts parts = stadium_parts_for(in);
  // Compare before storing: going from 0 to 1 resets once, staying at 0 doesn't, and -1 resets
  // every time.
  bool reset = parts.result != g_stands_link.last_result || parts.result < 0;
  g_stands_link.last_result = parts.result;
  if (g_hooks.apply_stadium_parts) g_hooks.apply_stadium_parts(parts, reset);
}

// Also removes the installed hooks, so the stadium has to install them again before the frame
// functions can reach it.
void reset_stands_link() {
  g_stands_link = StandsLinkState{};
  g_hooks = StandsHooks{};
}
