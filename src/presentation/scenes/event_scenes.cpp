// The scene director: the EventSceneTable's sixteen handlers over one
// common step machine (see the header for the steps), what each slot
// stages (its rate, its first shot or camera kind, its early exits), and
// the camera driver and frame-rate switches of the sequence.
#include "presentation/scenes/event_scenes.h"

#include "filesys/load_queue.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/device/frame_layer.h"
#include "match/core/sim_rate.h"
#include "modes/match_sequence.h"
#include "modes/team_styles.h"
#include "core/random.h"
#include "presentation/camera_kinds.h"
#include "presentation/hud_overlay_panels.h"
#include "presentation/match_camera.h"
#include "presentation/scenes/scene_officials.h"
#include "presentation/scenes/scene_preload.h"
#include "ui2d/loading_screen.h"

EventSceneRecord g_event_scenes;

void reset_event_scenes() {
  g_event_scenes = EventSceneRecord{};
  reset_scene_preload();
  reset_scene_officials();
}

namespace {

enum Step : std::uint16_t { kGate = 0, kSetUp, kFadeIn, kRun, kFadeOut, kLeave };

// Per-slot staging.
enum class Rate : std::uint8_t { kKeep, kHalf, kFull, kLogicOne };
enum class Camera : std::uint8_t { kNone, kShot, kShowList, kCloseShot };

struct SlotRow {
  Rate rate;
  Camera camera;
  std::uint8_t fade_out_speed;
  bool needs_full_side;     // left out unless the side has eleven players
};

constexpr std::uint8_t kFadeSpeed = 32;
constexpr std::uint8_t kSlowFadeSpeed = 5;

constexpr SlotRow kSlots[kEventSceneSlots] = {
    {Rate::kKeep, Camera::kNone, kFadeSpeed, false},        // 0: nothing
    {Rate::kHalf, Camera::kShot, kFadeSpeed, false},        // 1: stadium and pairs
    {Rate::kKeep, Camera::kShowList, kFadeSpeed, false},    // 2: stadium show
    {Rate::kHalf, Camera::kShot, kFadeSpeed, false},        // 3: prop rows
    {Rate::kLogicOne, Camera::kShot, kFadeSpeed, false},     // 4: entry lines
    {Rate::kLogicOne, Camera::kShot, kFadeSpeed, false},     // 5: entry lines b
    {Rate::kLogicOne, Camera::kNone, kFadeSpeed, false},    // 6: entry lines c
    {Rate::kFull, Camera::kShot, kFadeSpeed, false},        // 7: team line
    {Rate::kLogicOne, Camera::kShot, kFadeSpeed, false},    // 8: team line b
    {Rate::kHalf, Camera::kShot, kFadeSpeed, true},         // 9: team rows
    {Rate::kHalf, Camera::kShot, kFadeSpeed, true},         // 10: team ring
    {Rate::kHalf, Camera::kShowList, kFadeSpeed, false},    // 11: walks to spots
    {Rate::kFull, Camera::kCloseShot, kSlowFadeSpeed, false},  // 12: the referee
    {Rate::kFull, Camera::kShot, kFadeSpeed, false},        // 13: featured player
    {Rate::kFull, Camera::kShot, kFadeSpeed, false},        // 14: team group
    {Rate::kFull, Camera::kShot, kFadeSpeed, false},        // 15: kick-off groups
    {Rate::kFull, Camera::kShot, kSlowFadeSpeed, false},    // 16: kick-off takers
};

// The team line's shots: a pair per style (side 0, side 1), and the pair of
// the turned line.
constexpr int kTeamLineShots = 42, kTurnedLineShots = 58;
// Camera kinds of the scenes: the stadium show list and "leave the camera
// to the shot".
constexpr int kShowListKind = 24;
constexpr int kShotKind = 25;
constexpr std::uint8_t kRandomVariant = 255;

int p0() { return g_sequence.params[0]; }
int p1() { return g_sequence.params[1]; }
int p2() { return g_sequence.params[2]; }
int current_id() {
  const SequenceState& s = g_sequence;
  return s.position < s.count ? s.list[s.position].id : 0;
}
// The side an item is about: 0 for p0 = 1, 1 for p0 = 2, -1 for both.
int item_side() { return p0() == 1 ? 0 : p0() == 2 ? 1 : -1; }

void clear_pending_bit() {
  const int id = current_id();
  if (id > 0 && id <= kSceneIds) g_sequence.scene_mask &= ~(1u << (id - 1));
}

// A bounded wait: true once `done` holds or the wait has run out.
bool waited(bool done) {
  EventSceneRecord& e = g_event_scenes;
  if (done || ++e.wait >= kSceneWaitLimit) {
    e.wait = 0;
    return true;
  }
  return false;
}

bool fade_done(int kind, int speed) { return start_fade(kind, speed) == 1; }

void choose_rate(Rate rate) {
  switch (rate) {
    case Rate::kHalf: set_scene_half_rate(); break;
    case Rate::kFull: set_scene_full_rate(); break;
    case Rate::kLogicOne: set_logic_interval(1); break;
    case Rate::kKeep: break;
  }
}

// --- the scene's resources: the shot table and its motion file ---

// Starts the load of the scene's motion file into bank slot 5, or finds it
// there already. A file the archive does not have is missing at once.
void request_scene_motion_file(FileId file) {
  EventSceneRecord& e = g_event_scenes;
  e.motion_file = file;
  if (!file) {
    e.motion_state = kResourceReady;
    return;
  }
  if (motion_bank_loaded(kSceneMotionBankSlot) && motion_bank_file(kSceneMotionBankSlot) == file) {
    e.motion_state = kResourceReady;
    return;
  }
  set_motion_bank_file(kSceneMotionBankSlot, file);
  e.motion_state = load_motion_bank(kSceneMotionBankSlot) ? kResourceLoading : kResourceMissing;
}

void poll_scene_motion_file() {
  EventSceneRecord& e = g_event_scenes;
  if (e.motion_state != kResourceLoading || !loads_idle()) return;
  const bool there = motion_bank_loaded(kSceneMotionBankSlot) && motion_bank_file(kSceneMotionBankSlot) == e.motion_file;
  e.motion_state = there ? kResourceReady : kResourceMissing;
}

// --- shots by slot ---

}  // namespace

int first_scene_shot(int slot) {
  const std::uint32_t flags = g_sequence.flags;
  const bool end_on = flags & seqflag::kDaylight;  // the end-on staging bit
  const bool long_lists = !(flags & seqflag::kSecondSet);
  const int side1 = p0() == 1 ? 0 : 1;
  const int id = current_id();
  switch (slot) {
    case 1: {
      // No prop set is built for the stadium scene: prop set 1.
      constexpr int kPropSet = 1;
      const bool one_side = p0() == 1 || p0() == 2;
      if (id == 2) return one_side ? kPropSet + 11 : kPropSet + 3;
      return one_side ? kPropSet + 7 : kPropSet - 1;
    }
    case 3: return 16;
    case 4: {
      const bool bit0 = p2() & 1, bit1 = p2() & 2;
      if (end_on) {
        if (!long_lists) return 37;
        if (bit0 && !bit1) return 17;
        return bit0 || !bit1 ? 21 : 19;
      }
      if (!long_lists) return 39;
      if (bit0 && !bit1) return 23;
      return bit0 || !bit1 ? 27 : 25;
    }
    case 5: return end_on ? 33 : 35;
    case 7: {
      const TeamStyleWord w = scene_side_style(side1);
      if (team_line_flag(w) == 1) return kTurnedLineShots + side1;
      return kTeamLineShots + 2 * team_style(w) + side1;
    }
    case 8: {
      const int v = p2();
      if (v == 0) return (end_on ? 60 : 62) + side1;
      if (v >= 1 && v <= 4) return 64 + 2 * (v - 1) + side1;
      if (v == 5) return (end_on ? 72 : 74) + side1;
      return -1;
    }
    case 9: {
      const FileId f = g_event_scenes.motion_file;
      const int base = f == 0x100A2 ? 76 : f == 0x100A3 ? 78 : f == 0x100A4 ? 80 : -1;
      return base < 0 ? -1 : base + side1;
    }
    case 10: return 82 + side1;
    case 13: return 85;
    case 14: return p2() >= 1 && p2() <= 3 ? 85 + p2() : 86;
    case 15: {
      const FileId f = g_event_scenes.motion_file;
      if (f == 0x100B1) return 89;
      if (f == 0x100B2) return 90;
      if (f == 0x100B3) return 91;
      const int nibble = p2() & 15;
      return 92 + (nibble ? (nibble - 1) & 3 : random_below(256) & 3);
    }
    case 16: return 96;
    default: return -1;
  }
}

namespace {

// The featured player of scenes 21 and 22: a present side-0 player, at
// random; scene 22 falls back on one of ids 8..11 and 19..22.
std::uint8_t choose_featured_player() {
  std::uint8_t chosen = 0;
  for (int i = 0; i < 11; ++i)
    if (squad_player_available(0, i) && random_below(100) < 40) chosen = static_cast<std::uint8_t>(1 + i);
  if (!chosen && current_id() == 22) chosen = static_cast<std::uint8_t>(8 + random_below(4) + 11 * random_below(2));
  return chosen;
}

void start_slot_camera(int slot) {
  EventSceneRecord& e = g_event_scenes;
  switch (kSlots[slot].camera) {
    case Camera::kShot: {
      const int shot = first_scene_shot(slot);
      if (shot >= 0) {
        enter_camera_kind(kShotKind);
        start_scene_shot(shot, static_cast<float>(g_sequence.duration), kRandomVariant);
        if (slot == 13 && e.chosen_player >= 12) set_path_mirror(kShotMirrorX);
      }
      return;
    }
    case Camera::kShowList: {
      e.driver = kDriverCameraKind;
      if (slot == 11) set_camera_flags(0);
      enter_camera_kind(kShowListKind);
      // Entering the kind clears its list choice (the stadium tour in a
      // loop): the stadium show chooses its list after it; the walk to the
      // spots keeps the tour.
      if (slot == 2) {
        const std::uint32_t flags = g_sequence.flags;
        g_scene_camera.scene_state = static_cast<std::uint8_t>(1 + 2 * ((flags >> 20) & 1) + ((flags >> 17) & 1));
      }
      return;
    }
    case Camera::kCloseShot:
      enter_camera_kind(kShotKind);
      start_scene_close_shot(0, 3);
      return;
    case Camera::kNone: return;
  }
}

// The referee's set-up: the scenes of the walk-out (4, 5), the referee
// (12) and the featured player (13) always run it; the stadium scene (1)
// would when its item places him (p1 bit 2 or 3) on a prop set other than
// the first two, but it stages the first; the others when the item asks for
// the officials (p1 bit 0). Otherwise he is put out of view, in every slot:
// a scene that does not stage him does not show him where the last one
// left him.
void referee_setup(int slot) {
  bool setup;
  switch (slot) {
    case 4: case 5: case 12: case 13: setup = true; break;
    case 1: setup = false; break;
    default: setup = p1() & 1; break;
  }
  if (setup) scene_event_setup(slot, p1());
  else hide_scene_referee();
}

// --- the walk-out's shots (slots 4 and 5) ---
//
// The walk-out films its lines shot after shot while the next scene loads
// (the preloader still has kinds it wants), so its end waits on nothing.
// Slot 4's steps:
//    3 first shot   at its time: the long lists go on to the next shot
//                   number; while loading 4, else 6 (the short lists take
//                   the next number only on the way to 6)
//    4 again        the shot with its next row, then 5
//    5 again runs   at its time: while loading 4 (short lists: 11), else 6
//                   (short lists with the next shot number)
//    6 whole cast   the item's sides shown in full (p0), the next scene's
//                   resources asked for, the figures stop moving unseen,
//                   the shot with its next row, then 7
//    7 last run     at its time the fade out
//   11 crowd shot   shot 41, then 12
//   12 crowd runs   at its time: while loading 11, else 13
//   13 crowd again  the next scene's resources asked for, shot 41's next
//                   row, then 14
//   14 last run     at its time the fade out
// A skip-one press does not end a shot of the walk-out (the press is
// dropped); a skip-all press goes to the fade out. Slot 5 runs steps 3, 6
// and 7: while loading, each time up starts the next shot number.
enum ShotStep : std::uint8_t {
  kFirstShot = 3, kShotAgain, kShotAgainRuns, kWholeCast, kLastRun,
  kCrowdShot = 11, kCrowdRuns, kCrowdAgain, kCrowdLastRun,
};
constexpr int kCrowdShotNumber = 41;

enum class TimeUp : std::uint8_t { kNo, kDropped, kSkipAll, kYes };
TimeUp walk_out_time_up() {
  SequenceState& s = g_sequence;
  if (!scene_may_end()) return TimeUp::kNo;
  if (s.flags & seqflag::kSkipScene) {
    s.flags &= ~seqflag::kSkipScene;
    return TimeUp::kDropped;
  }
  return s.flags & seqflag::kSkipAll ? TimeUp::kSkipAll : TimeUp::kYes;
}

void restart_shot(int shot, int variant) {
  start_scene_shot(shot, static_cast<float>(g_sequence.duration), variant);
  g_sequence.scene_frames = 0;
}

// Step 6: both sides named by p0 show their whole cast, one side its first.
void show_whole_cast(int slot) {
  EventSceneRecord& e = g_event_scenes;
  std::uint8_t& a = g_sequence.params[0];
  if ((a & 3) == 3) a |= 0x10;
  else if ((a & 3) != 0) a &= static_cast<std::uint8_t>(~0x18);
  request_next_scene_resources();
  recount_scene_cast(slot, a, p2());
  g_sequence.flags &= ~seqflag::kFiguresMove;
  reset_scene_motions();
  restart_shot(e.shot_number, e.shot_variant + 1);
  e.shot_step = kLastRun;
}

// One frame of the run: true when the fade out follows.
bool run_walk_out_shots(int slot) {
  EventSceneRecord& e = g_event_scenes;
  const bool long_lists = !(g_sequence.flags & seqflag::kSecondSet);
  const bool loading = scene_resources_pending();
  switch (e.shot_step) {
    case kFirstShot: {
      const TimeUp t = walk_out_time_up();
      if (t == TimeUp::kNo || t == TimeUp::kDropped) return false;
      if (t == TimeUp::kSkipAll) return true;
      if (slot == 5) {
        if (!loading) {
          show_whole_cast(slot);
          return false;
        }
        restart_shot(e.shot_number + 1, e.shot_variant + 1);
        return false;
      }
      if (long_lists || !loading) ++e.shot_number;
      e.shot_step = loading ? kShotAgain : kWholeCast;
      return false;
    }
    case kShotAgain:
      restart_shot(e.shot_number, e.shot_variant + 1);
      e.shot_step = kShotAgainRuns;
      return false;
    case kShotAgainRuns: {
      const TimeUp t = walk_out_time_up();
      if (t == TimeUp::kNo || t == TimeUp::kDropped) return false;
      if (t == TimeUp::kSkipAll) return true;
      if (loading) {
        e.shot_step = long_lists ? kShotAgain : kCrowdShot;
        return false;
      }
      if (!long_lists) ++e.shot_number;
      e.shot_step = kWholeCast;
      return false;
    }
    case kWholeCast:
      show_whole_cast(slot);
      return false;
    case kLastRun:
      return scene_may_end() != 0;
    case kCrowdShot:
      restart_shot(kCrowdShotNumber, kRandomVariant);
      e.shot_step = kCrowdRuns;
      return false;
    case kCrowdRuns: {
      const TimeUp t = walk_out_time_up();
      if (t == TimeUp::kNo || t == TimeUp::kDropped) return false;
      if (t == TimeUp::kSkipAll) return true;
      e.shot_step = loading ? kCrowdShot : kCrowdAgain;
      return false;
    }
    case kCrowdAgain:
      request_next_scene_resources();
      restart_shot(kCrowdShotNumber, e.shot_variant + 1);
      e.shot_step = kCrowdLastRun;
      return false;
    default: {
      const TimeUp t = walk_out_time_up();
      return t == TimeUp::kSkipAll || t == TimeUp::kYes;
    }
  }
}

// Nothing to stage a scene with: it is left out, unseen, and the next
// scene's resources are asked for.
bool leave_out_scene() {
  EventSceneRecord& e = g_event_scenes;
  request_next_scene_resources();
  ++e.scenes_skipped;
  e.wait = 0;
  e.motion_state = kResourceNone;
  clear_pending_bit();
  return true;
}

// The common handler; `slot` picks the staging.
bool run_slot(int slot) {
  EventSceneRecord& e = g_event_scenes;
  SequenceState& s = g_sequence;
  const SlotRow& row = kSlots[slot];
  const int a = p0(), b = p2();
  switch (e.step) {
    case kGate:
      if (e.motion_state == kResourceNone) {
        // The preloader brings what the scene needs; its loads are bounded,
        // and so is this wait.
        request_scene_shot_table();
        // Without a shot table no scene can be staged: none waits for its
        // resources.
        if (g_scene_shot_table.state == kResourceMissing) return leave_out_scene();
        if (!waited(scene_resources_ready() && g_scene_shot_table.state >= kResourceReady)) return false;
        commit_current_scene_resources();
        // A motion file the preloader could not stage is read straight into
        // bank slot 5.
        e.motion_file = scene_item_motion_file(s.position);
        if (!e.motion_file || motion_bank_file(kSceneMotionBankSlot) == e.motion_file)
          e.motion_state = kResourceReady;
        else
          request_scene_motion_file(e.motion_file);
      }
      poll_scene_motion_file();
      if (!waited(e.motion_state >= kResourceReady)) return false;
      if (g_scene_shot_table.state != kResourceReady || e.motion_state != kResourceReady) return leave_out_scene();
      request_next_scene_resources();
      reset_scene_players();
      choose_rate(row.rate);
      if (row.needs_full_side && item_side() >= 0 && scene_side_count(item_side()) != 11) {
        e.step = kLeave;
        return false;
      }
      if (slot == 13) {
        e.chosen_player = choose_featured_player();
        if (!e.chosen_player) {
          e.step = kLeave;
          return false;
        }
      }
      e.step = kSetUp;
      return false;
    case kSetUp:
      if (slot == 1 || slot == 3 || slot == 4) place_scene_props();
      scene_script_setup(slot, a, b);
      if (slot == 4 || slot == 5) g_sequence.flags |= seqflag::kFiguresMove;
      referee_setup(slot);
      if (slot == 4 || slot == 5) reset_scene_motions();
      e.shot_step = kFirstShot;
      start_slot_camera(slot);
      open_scene_panels(1);
      s.scene_frames = 0;
      e.step = kFadeIn;
      return false;
    case kFadeIn:
      if (slot == 3 || slot == 4) update_prop_rows();
      scene_script_update(slot, a, b);
      scene_event_update(slot, p1());
      if (waited(fade_done(0, kFadeSpeed))) e.step = kRun;
      return false;
    case kRun: {
      if (slot == 3 || slot == 4) update_prop_rows();
      // The crowd shots of the walk-out film no script.
      const bool crowd = slot == 4 && e.shot_step >= kCrowdShot;
      if (!crowd) {
        scene_script_update(slot, a, b);
        scene_event_update(slot, p1());
        update_scene_panels();
      }
      const bool ended = slot == 4 || slot == 5 ? run_walk_out_shots(slot) : scene_may_end() != 0;
      if (ended) e.step = kFadeOut;
      return false;
    }
    case kFadeOut:
      if (!waited(fade_done(1, row.fade_out_speed))) return false;
      open_scene_panels(0);
      if (slot == 1 || slot == 3 || slot == 4) release_scene_resources(scenekind::kPropSet);
      if (slot == 3) release_scene_resources(scenekind::kExtraBlock);
      release_scene_resources(scenekind::kOfficials);
      e.driver = kDriverNone;
      e.shot_active = 0;
      if (row.camera == Camera::kShowList) enter_camera_kind(kShotKind);
      if (row.rate != Rate::kKeep) set_scene_full_rate();
      e.step = kLeave;
      return false;
    default:
      // The next scene's resources first (a skip-all drops the rest).
      if (!(s.flags & seqflag::kSkipAll) && !waited(next_scene_resources_ready())) return false;
      scene_players_reset();
      if (slot == 1 || slot == 4 || slot == 7 || slot >= 14) scene_referee_hide(slot);
      s.flags &= ~seqflag::kSkipScene;
      // A walk-out left before it showed its whole cast: figures that are
      // not shown stop moving.
      if (slot == 4 || slot == 5) s.flags &= ~seqflag::kFiguresMove;
      e.motion_state = kResourceNone;
      e.chosen_player = 0;
      clear_pending_bit();
      return true;
  }
}

bool empty_handler() { return false; }
template <int Slot>
bool event_scene() {
  return run_slot(Slot);
}

}  // namespace

const EventSceneHandler kEventSceneTable[kEventSceneSlots] = {
    empty_handler,     event_scene<1>,  event_scene<2>,  event_scene<3>,  event_scene<4>,  event_scene<5>,
    event_scene<6>,    event_scene<7>,  event_scene<8>,  event_scene<9>,  event_scene<10>, event_scene<11>,
    event_scene<12>,   event_scene<13>, event_scene<14>, event_scene<15>, event_scene<16>,
};

bool run_event_scene() {
  const SequenceState& s = g_sequence;
  if (!s.scene_mask || s.position >= s.count) return false;
  const int slot = s.kind < kEventSceneSlots ? s.kind : 0;
  const bool ended = kEventSceneTable[slot]();
  if (ended) g_event_scenes.step = kGate;
  return ended;
}

void drive_scene_camera() {
  EventSceneRecord& e = g_event_scenes;
  switch (e.driver) {
    case kDriverShot:
    case kDriverCloseShot: e.camera_result = static_cast<std::uint8_t>(match_camera_frame()); break;
    case kDriverCameraKind: update_scene_camera(); break;
    default: break;
  }
}

void enter_scene_rate() {
  EventSceneRecord& e = g_event_scenes;
  if (!e.rate_saved) {
    e.saved_frame_interval = get_frame_interval();
    e.saved_logic_interval = get_logic_interval();
    e.rate_saved = 1;
  }
  set_frame_interval(2);
  set_logic_interval(1);
  g_sequence.flags &= ~seqflag::kHalfWindow;
}

void leave_scene_rate() {
  EventSceneRecord& e = g_event_scenes;
  if (e.rate_saved) {
    set_frame_interval(e.saved_frame_interval);
    set_logic_interval(e.saved_logic_interval);
    e.rate_saved = 0;
  }
  g_sequence.flags &= ~seqflag::kHalfWindow;
}

void set_scene_half_rate() {
  set_frame_interval(2);
  set_logic_interval(2);
  g_sequence.flags |= seqflag::kHalfWindow;
}

void set_scene_full_rate() {
  set_frame_interval(2);
  set_logic_interval(1);
  g_sequence.flags &= ~seqflag::kHalfWindow;
}

FileId scene_motion_file(int slot, int p0_value, int* p2) {
  constexpr FileId kFirst = 0x100A1;  // 65697
  auto file = [](int n) { return static_cast<FileId>(kFirst + (n - 65697)); };
  const int side = p0_value == 2 ? 1 : 0;
  switch (slot) {
    case 1: return file(65709);
    case 2: return p0_value == 1 || p0_value == 2 ? file(65708) : 0;
    case 4: case 5: case 6: return file(65702);
    case 7:
      switch (team_style(scene_side_style(side))) {
        case 2: case 3: case 6: case 7: return file(65705);
        case 0: case 1: case 4: case 5: return file(65697);
        default: return 0;
      }
    case 8: return *p2 == 1 || *p2 == 2 ? file(65706) : file(65707);
    case 9: {
      // Clubs draw their kind. Kind 0 takes 65699 for a side of uneven
      // ratings; the squads here carry no ratings to compare, so it draws.
      const TeamStyleWord w = scene_side_style(side);
      switch (is_club_style(w) ? random_below(1000) % 3 : team_row_kind(w)) {
        case 0: return random_below(100) & 1 ? file(65698) : file(65699);
        case 1: return file(65699);
        case 2: return file(65698);
        case 3: return file(65700);
        default: return 0;
      }
    }
    case 10: return file(65701);
    case 11: return file(65708);
    case 12: return file(65704);
    case 13: return file(65703);
    case 14:
      if (*p2 == 0) *p2 = random_below(256) % 3 + 1;
      if (*p2 == 3) return file(65712);
      *p2 = 2;
      return file(65711);
    case 15: {
      int nibble = (*p2 >> 4) & 15;
      if (nibble == 0 || nibble == 4) {
        nibble = random_below(256) % 5 + 1;
        if (nibble == 4) nibble = 5;
        *p2 = (*p2 & 15) | (nibble << 4);
      }
      if (nibble == 1) return file(65713);
      if (nibble == 2) return file(65714);
      if (nibble == 3) return file(65715);
      return file(65716);
    }
    case 16: return file(65717);
    default: return 0;
  }
}
