// The stadium effect modules on the generated stadium, on the headless
// device: the show lists and their player, each module's counts and rules
// (rain, snow, flashes, splashes and turf, fireworks, paper, streamers,
// smoke, the crowd's cloth, the screen panels, the glows), every particle
// kept above the ground, and the frames a rainy night and a goal draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/system_values.h"
#include "graphics/data/view_params.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/dynamic_rings.h"
#include "graphics/renderer/renderer_test_device.h"
#include "modes/show_list_loader.h"
#include "presentation/effects/bounce_effects.h"
#include "presentation/effects/crowd_cloth.h"
#include "presentation/effects/effect_modules.h"
#include "presentation/effects/fireworks.h"
#include "presentation/effects/flashes.h"
#include "presentation/effects/light_glows.h"
#include "presentation/effects/panel_overlay.h"
#include "presentation/effects/rain.h"
#include "presentation/effects/show_list.h"
#include "presentation/effects/smoke_plumes.h"
#include "presentation/effects/snow.h"
#include "presentation/effects/thrown_paper.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_slots.h"
#include "modes/stadium_view.h"
#include "sound/sound_commands.h"
#include "support/png_out.h"
#include "writers/demo_effects.h"
#include "writers/demo_stadium.h"

// Counts the allocations of the whole process while a test asks for it.
namespace {
// Nonzero just inside the window that AFrameOfEveryEffectAllocatesNothing opens, so what gtest
// allocates for its own messages outside it is not counted.
int g_counting = 0;
// Set back to 0 before each measured frame, so a failure names the frame that allocated and not a
// running total.
long g_allocations = 0;
}  // namespace

// The replacements pair malloc with free themselves; the compiler cannot
// see that through inlined callers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  // The request is counted before malloc runs, so one that fails counts as well. The library's
  // default array form of new calls this one, so plain new[] is counted too.
  if (g_counting) ++g_allocations;
  // malloc(0) may return null, which would read as out of memory here, while operator new has to
  // return a real pointer. A size of 0 therefore asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both the plain and the sized form have
// to give it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using writers::DemoShot;

// The cue numbers in the order they were given. SetUp empties the list for each test, and the
// rocket test also empties it before each drawing to count the cues of that one frame.
std::vector<int> g_cues;
// A plain function, since the cue table holds function pointers that can carry no state. The
// recording therefore goes into a global.
void record_cue(int cue) { g_cues.push_back(cue); }

// The span only points into the vector, so the vector must outlive each use of the span and must
// not be resized meanwhile. This is why the fixture keeps the stadium's bytes in members.
ByteSpan span_of(const std::vector<std::uint8_t>& b) { return {b.data(), static_cast<std::uint32_t>(b.size())}; }

// The main-stand camera at kick-off: the eye high over the main stand.
void broadcast_view() {
  // The snapshot comes last so that it takes in the eye, the target and the distance just set. The
  // same order holds in the other view helpers.
  reset_camera();
  set_camera_eye(0.0f, -3584.0f, 16640.0f);
  set_camera_target(0.0f, 0.0f, 0.0f);
  set_projection_distance(1430.0f);
  snapshot_view_params();
}

// Looking along the pitch at an end stand, wide enough to see all of it.
void end_view(float end) {
  // The sign of end picks the stand: 1 puts the eye at x = -6000 and the target at x = 16000, so
  // the view crosses the whole pitch, and -1 mirrors it.
  reset_camera();
  set_camera_eye(-end * 6000.0f, -1500.0f, 0.0f);
  set_camera_target(end * 16000.0f, -1000.0f, 0.0f);
  set_projection_distance(250.0f);
  snapshot_view_params();
}

// Close to an end stand from the penalty area, wide.
void crowd_view(float end) {
  // With end = -1 the eye stands at x = -9000 and looks towards x = -20000. Heights are negative
  // upward, so the target at -2500 lies above the eye at -1200 and the view tilts up into the
  // stand.
  reset_camera();
  set_camera_eye(end * 9000.0f, -1200.0f, 0.0f);
  set_camera_target(end * 20000.0f, -2500.0f, 0.0f);
  set_projection_distance(250.0f);
  snapshot_view_params();
}

// The effect modules live in globals, so the fixture brings them to the same start for each test:
// no effects, a fixed random seed, no cues, the broadcast camera. A test then calls
// set_up_stadium(), steps the logic with frames() and compares pictures from draw_frame().
class EffectModulesTest : public ModelDrawTest {
 protected:
  void SetUp() override {
    ModelDrawTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before anything uses the device.
    if (HasFatalFailure()) return;
    // The rings may already be there. The flag remembers whether this test made them, so TearDown
    // releases just what SetUp created.
    made_rings_ = !g_rings.ready;
    if (made_rings_) init_presets();
    view_snapshot_reset();
    reset_stadium_select();
    // The same seed gives the same flashes, launches and throws in each run, so the tolerances in
    // the tests cannot fail by chance from one run to the next.
    random_seed(0, 12345);
    fx_reset();
    g_cues.clear();
    SoundCueHandler cues[kMatchCues];
    // Each slot gets the same recorder, so a cue lands in g_cues whichever slot it is called
    // through. The number passed tells the cues apart.
    std::fill(std::begin(cues), std::end(cues), record_cue);
    set_match_cue_table(cues);
    broadcast_view();
  }
  void TearDown() override {
    // The callback, the rate mode and the cue table are global and a test may have changed them.
    // They are put back here, and the effects are reset while the rings and the base fixture's
    // device still exist.
    fx_set_stadium_callback(nullptr);
    fx_reset();
    set_rate_mode(0, 0);
    set_match_cue_table(nullptr);
    if (made_rings_) release_presets();
    ModelDrawTest::TearDown();
  }

  // Weather 0 is dry, 1 rain and 2 snow, as the tests use it. A failed ASSERT in here returns only
  // from this helper, not from the test that called it. A test that calls it twice resets the
  // effects in between, because the second call replaces the bytes the first one's spans point to.
  void set_up_stadium(bool night, int weather) {
    writers::StadiumLook look;
    look.night = night;
    look.weather = weather;
    const auto parts = writers::write_stadium_parts(look);
    for (int i = 0; i < kStadiumFileParts; ++i) {
      // The parts are copied into the member before the span is taken, because the local array is
      // gone when this function returns while the effects keep being used.
      bytes_[static_cast<std::size_t>(i)] = parts[static_cast<std::size_t>(i)];
      spans_[i] = span_of(bytes_[static_cast<std::size_t>(i)]);
    }
    effects_ = writers::write_effect_resources();
    // A null return means the resources were accepted.
    ASSERT_EQ(fx_set_resources(spans_), nullptr);
    ASSERT_EQ(fx_set_effect_resources(span_of(effects_)), nullptr);
    // The choice of weather and light has to stand before the two setup calls below, because they
    // decide from it which modules start: rain and splashes for 1, snow for 2, turf for a dry
    // pitch.
    g_stadium_select.weather = static_cast<std::uint8_t>(weather);
    g_stadium_select.light = night ? 1 : 0;
    // Allowed before the setup, after which the smoke module is expected to exist, though hidden
    // until a goal.
    fx_set_plume_allowed(1);
    fx_setup();
    fx_match_setup();
    // Value 1 lets the effects run, and the tests pass 0 to freeze them. The next call switches
    // the sound in the same way: with 0 the rain's stop cue comes at once and rockets no longer
    // bang.
    fx_set_param1(1);
    fx_set_param2(1);
    fx_set_param0(1);
  }

  void frames(int n) {
    // One call is one logic frame, a sixtieth or a fiftieth of a second by the rate mode. Nothing
    // is drawn, so a test that needs what drawing causes, such as a rocket's bang, calls
    // draw_frame() as well.
    for (int i = 0; i < n; ++i) fx_task_update();
  }

  // Draws the three effect tasks alone over a plain background and returns 640 x 480 pixels row by
  // row, so pixel i lies in column i % 640. The logic is not stepped here.
  std::vector<std::uint32_t> draw_frame() {
    // Taken anew for each picture, so a test may move the camera and draw without taking a
    // snapshot itself.
    snapshot_view_params();
    // Both colour and depth are cleared. Otherwise the picture before would show through wherever
    // the effects draw nothing, and two pictures could not be compared.
    device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u | kBackground, 1.0f, 0);
    device_->BeginScene();
    begin_model_frame();
    fx_task_a();
    fx_task_b();
    fx_task_c();
    end_model_frame();
    device_->EndScene();
    std::vector<std::uint32_t> px(640 * 480);
    EXPECT_TRUE(device_->read_pixels(nullptr, 0, 0, 640, 480, px.data()));
    // The top byte is dropped so that pixels count as different by colour alone.
    for (auto& p : px) p &= 0xffffff;
    return px;
  }

  // The picture as a PNG in the folder KV_SCREENSHOTS names, if any.
  static void save(const std::vector<std::uint32_t>& px, const char* name) {
    // Without the variable nothing is written. The pictures are for looking at, and no expectation
    // depends on them.
    if (const char* dir = std::getenv("KV_SCREENSHOTS")) testsupport::write_png(std::string(dir) + "/" + name, px, 640, 480);
  }

  // Both pictures must have the same size, as the index runs over the first one alone. Pictures
  // from draw_frame() always do.
  static int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }

  // Owns the bytes that spans_ points into. The two change together in set_up_stadium().
  std::array<std::vector<std::uint8_t>, kStadiumFileParts> bytes_;
  ByteSpan spans_[kStadiumFileParts];
  std::vector<std::uint8_t> effects_;
  bool made_rings_ = false;
};

// ---------------------------------------------------------------------------
// Show lists

std::vector<std::uint8_t> one_shot_list(int frames, std::vector<std::uint32_t> script) {
  // Index 0 is the shot's start and 1 its end. The eye's x goes from 100 to 300 and the projection
  // from 1000 to 2000, so a test can tell from either value which end of the shot the camera
  // shows.
  DemoShot s;
  s.frames = frames;
  s.eye[0][0] = 100.0f, s.eye[1][0] = 300.0f;
  s.eye[0][1] = s.eye[1][1] = -2000.0f;
  s.projection[0] = 1000.0f, s.projection[1] = 2000.0f;
  s.script = std::move(script);
  return writers::write_show_list({s});
}

// First the generated lists have to read back with the same number of shots. Then one good list is
// spoiled in one place at a time, so each refusal can have only that one cause.
TEST(ShowLists, TheGeneratedListsReadAndBadOnesAreRefused) {
  const auto lists = writers::demo_show_lists();
  ASSERT_EQ(lists.size(), 5u);
  for (const auto& l : lists) {
    const auto bytes = writers::write_show_list(l);
    ShowList list;
    const char* error = nullptr;
    ASSERT_TRUE(read_show_list(span_of(bytes), &list, &error)) << error;
    ASSERT_EQ(list.shots.size(), l.size());
    // The scripts are handed to the writer without an end word, so this also shows that the
    // written file carries one.
    for (const ShowShot& s : list.shots) EXPECT_EQ(s.script.back(), kShowEnd);
  }
  const std::vector<std::uint8_t> good = one_shot_list(10, {kShowEffects, 0x10});
  // Copies the good list and overwrites the four bytes at the given offset. The good list itself
  // stays whole for the next case.
  auto with = [&](std::size_t at, std::uint32_t v) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(&b[at], &v, 4);
    return b;
  };
  // The count lies at 0 and the shot's offset at 4, so the shot starts at 8 and its frame count,
  // the second word, lies at 12.
  const std::uint32_t shot = 8;  // the one shot follows the count and its offset
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"too short for its count", {1, 0}},
      {"a negative count", with(0, 0xffffffffu)},
      {"more shots than a list may hold", with(0, kShowShotLimit + 1)},
      {"a shot past the end", with(4, 4096)},
      {"a shot without frames", with(shot + 4, 0)},
      {"more frames than the player counts", with(shot + 4, 40000)},
      {"a script without its end word", std::vector<std::uint8_t>(good.begin(), good.end() - 4)},
  };
  // A refused list has to give a reason and also stay empty, so a caller that overlooks the result
  // has no half-read shots to play.
  for (const Case& c : cases) {
    ShowList list;
    const char* error = nullptr;
    EXPECT_FALSE(read_show_list(span_of(c.bytes), &list, &error)) << c.name;
    EXPECT_NE(error, nullptr) << c.name;
    EXPECT_TRUE(list.shots.empty()) << c.name;
  }
}

// A shot of n frames shows n + 1 pictures, from step 0 to step n. With n = 1 these are exactly the
// start and the end, and the third call finds nothing left to show.
TEST_F(EffectModulesTest, AShotOfOneFrameShowsItsStartAndItsEndThenTheListIsDone) {
  set_up_stadium(false, 0);
  ShowList list;
  ASSERT_TRUE(read_show_list(span_of(one_shot_list(1, {})), &list, nullptr));
  // Makes this list the one that is played. It is a local, so the test hands over null at its end,
  // before the list goes out of scope.
  show_list_relocate(&list);
  show_reset();
  EXPECT_EQ(show_play_once(), 0);
  EXPECT_FLOAT_EQ(get_camera_eye_x(), 100.0f);
  EXPECT_FLOAT_EQ(get_projection_distance(), 1000.0f);
  EXPECT_EQ(show_play_once(), 0);
  EXPECT_FLOAT_EQ(get_camera_eye_x(), 300.0f);
  EXPECT_FLOAT_EQ(get_projection_distance(), 2000.0f);
  // Values that neither end of the shot has, so a finished player that still wrote to the camera
  // would be noticed.
  set_camera_eye(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(show_play_once(), 1);
  EXPECT_EQ(show_play_once(), 1);
  EXPECT_FLOAT_EQ(get_camera_eye_x(), 1.0f) << "a finished list leaves the camera alone";
  // Looped, the list reports once it has been played through.
  show_reset();
  std::vector<int> results;
  for (int i = 0; i < 5; ++i) results.push_back(show_play_loop());
  // The looped player already reports 1 on the second call, which shows the end picture. The
  // single player returned 0 for both pictures and 1 only afterwards.
  EXPECT_EQ(results, (std::vector<int>{0, 1, 1, 1, 1}));
  show_list_relocate(nullptr);
}

TEST_F(EffectModulesTest, AStageScriptHidesSlotsAndNodesAndStartsTheCrowdEffects) {
  set_up_stadium(false, 0);
  // A node pair list ended by the effects word, which runs next; an
  // unknown word is skipped.
  ShowList list;
  // The mask 1 << 12 names slot 12. The node list then takes pairs of a slot and a node mask, here
  // slot 9 with nodes 0x3, until a command word stands where the next slot would. That word must
  // not be lost, or the crowd effects checked below would not start.
  ASSERT_TRUE(read_show_list(span_of(one_shot_list(5, {kShowHideSlots, 1u << 12, 0x1234, kShowHideNodes, 9, 0x3,
                                                       kShowEffects, 0x10 | 0x1 | 0x80})),
                             &list, nullptr));
  show_list_relocate(&list);
  show_reset();
  show_play_once();
  EXPECT_EQ(stadium_slot_drawable(12), 0) << "slot 12 hidden";
  EXPECT_NE(stadium_slot_drawable(9), 0) << "only nodes of slot 9 hidden";
  for (std::uint32_t bit : {kFxBanners, kFxCrowdFlags, kFxFlashes}) {
    EXPECT_NE(g_fx_flags.created & bit, 0u) << bit;
    EXPECT_NE(g_fx_flags.shown & bit, 0u) << bit;
  }
  ASSERT_NE(g_crowd_flags, nullptr);
  EXPECT_EQ(g_crowd_flags->pattern, 0);
  ASSERT_NE(g_flashes, nullptr);
  EXPECT_EQ(g_flashes->channels[2].channel_enabled, 1);
  EXPECT_EQ(g_flashes->channels[0].channel_enabled, 0);
  show_list_relocate(nullptr);
}

// Covers the way from the stadium's data to the player: list 1 is there and plays through, list 7
// is not.
TEST_F(EffectModulesTest, TheShowCameraLoadsAListFromTheStadiumAndAMissingOneEndsAtOnce) {
  set_up_stadium(false, 0);
  ASSERT_TRUE(load_show_list(1));
  ASSERT_NE(show_list_current(), nullptr);
  show_reset();
  int frames = 0;
  while (show_play_once() == 0 && frames < 1000) ++frames;
  // Each call that returned 0 showed one picture, steps 0 to 150. The call that reports the end is
  // not counted. The limit of 1000 turns a list that never ends into a failure instead of a hang.
  EXPECT_EQ(frames, 151) << "one shot of 150 frames shows 151 pictures";
  // A failed load also lets go of the list loaded before, so the show cannot go on with an old
  // one.
  EXPECT_FALSE(load_show_list(7));
  EXPECT_EQ(show_list_current(), nullptr);
  free_show_list();
}

// ---------------------------------------------------------------------------
// Weather

TEST_F(EffectModulesTest, RainFallsInFrontOfTheCameraAndNeverBelowTheGround) {
  set_up_stadium(true, 1);
  ASSERT_NE(g_rain, nullptr) << "a rainy stadium starts the rain";
  EXPECT_NE(g_fx_flags.created & kFxSplashes, 0u) << "and the wet pitch splashes";
  EXPECT_EQ(g_fx_flags.created & (kFxTurf | kFxSnow), 0u);
  EXPECT_EQ(g_rain->count, kRainStreaks);
  // Long enough for streaks to land and start again, so the checks below cover restarted streaks
  // and not just the first ones.
  frames(400);
  int near_camera = 0;
  for (int i = 0; i < kRainStreaks; ++i) {
    // Heights are negative upward, so a head at or below 0 in number is at or above the ground.
    EXPECT_LE(g_rain->head[i][1], 0.0f) << i;
    // Counts the streaks whose head lies within the near box's half width of its centre, measured
    // along x alone.
    near_camera += std::fabs(g_rain->head[i][0] - g_rain->near_centre[0]) <= g_rain->near_half[0] ? 1 : 0;
  }
  EXPECT_GT(near_camera, kRainStreaks / 2) << "most streaks fall in the near box";
  draw_frame();
  EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), 7), 1) << "the rain sound starts once";
  // No frame runs between this call and the count, so the stop cue has to come from the call
  // itself.
  fx_set_param2(0);
  EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), 8), 1) << "and stops at once without sound";
  fx_set_param1(0);
  frames(1);
  EXPECT_EQ(g_rain->count, 0) << "a freeze clears the rain at once";
}

// In this mode the streaks end one at a time. Frame 61 stops the first, which leaves one fewer
// than the full number.
TEST_F(EffectModulesTest, IntermittentRainStopsOneStreakEverySixtyOneFrames) {
  set_up_stadium(true, 1);
  g_rain->mode = 1;
  rain_set_pause_control(1);
  frames(61);
  EXPECT_EQ(g_rain->count, kRainStreaks - 1);
  // 61 frames have already run, so these 4331 bring the total to 72 x 61 = 4392, the frame at
  // which the last of the 72 streaks stops.
  frames(72 * 61 - 61);
  EXPECT_EQ(g_rain->count, 0);
  // The pause may have counted down by at most one a frame since the start, which leaves at least
  // 7200 - 4392 = 2808.
  EXPECT_GE(g_rain->pause_timer, 7200 - 72 * 61);
}

TEST_F(EffectModulesTest, SnowHangsAboveTheGroundAndFewerFlakesLiveUnderTheLimit) {
  set_up_stadium(false, 2);
  ASSERT_NE(g_snow, nullptr);
  EXPECT_EQ(g_rain, nullptr);
  frames(200);
  EXPECT_GT(g_snow->live, kSnowFlakes * 3 / 4) << "flakes fall through the box and are born again";
  // A delay of 0 marks a flake that is falling. The others wait to be born again, and their
  // positions mean nothing yet.
  for (int i = 0; i < kSnowFlakes; ++i)
    if (g_snow->delay[i] == 0) {
      // Flake positions are relative to the box, so the box's origin has to be added before the
      // height can be compared with the ground.
      EXPECT_LE(g_snow->origin[1] + g_snow->position[i][1], 0.0f) << i;
      EXPECT_GE(g_snow->position[i][2], 0.0f);
      EXPECT_LE(g_snow->position[i][2], 1600.0f);
    }
  // Looking steeply down, the box still floats 900 units up.
  reset_camera();
  // The eye stands 10 units off the vertical, because a view exactly straight down would leave the
  // camera without a heading.
  set_camera_eye(0.0f, -3000.0f, 10.0f);
  set_camera_target(0.0f, 0.0f, 0.0f);
  snapshot_view_params();
  float origin[3];
  snow_origin(origin);
  EXPECT_LE(origin[1], -900.0f);
  broadcast_view();
  snow_set_limit(1);
  frames(600);
  EXPECT_LE(g_snow->live, kSnowFlakes);
  int alive = 0;
  // The live count has to agree with the delays at all times. It is counted again here, after the
  // limit has changed how many flakes may fall.
  for (int i = 0; i < kSnowFlakes; ++i) alive += g_snow->delay[i] == 0;
  EXPECT_EQ(alive, g_snow->live);
  fx_set_param1(0);
  frames(1);
  EXPECT_EQ(g_snow->live, 0) << "a freeze clears the flakes";
  EXPECT_EQ(g_snow->limit, 0);
}

// ---------------------------------------------------------------------------
// Flashes, splashes and turf, fireworks

TEST_F(EffectModulesTest, AFlashChannelFiresWithItsChanceAndLastsOneFrame) {
  set_up_stadium(false, 0);
  // Bit i of the mask opens channel i, so 0x3 opens 0 and 1. With an interval of 1 the chance is
  // one in one, and an open channel fires at each update.
  set_flash_channels(0x3);
  set_flash_interval(0, 1);
  set_flash_interval(1, 0);  // counts as 1
  for (int i = 0; i < 10; ++i) {
    flashes_update();
    EXPECT_EQ(g_flashes->channels[0].on, 1);
    EXPECT_EQ(g_flashes->channels[1].on, 1);
    EXPECT_EQ(g_flashes->channels[2].on, 0);
  }
  set_flash_channels(0);
  // Closing a channel is followed by an update here, after which a flash that was on must be out.
  flashes_update();
  for (const FlashChannel& c : g_flashes->channels) EXPECT_EQ(c.on, 0);
  set_flash_channels(0x4);
  // The test never set this interval; a channel opened by the mask has 4. Over 4000 updates that
  // makes 1000 flashes, with a spread of about 27, so the tolerance of 120 is more than four times
  // the spread.
  EXPECT_EQ(g_flashes->channels[2].interval, 4);
  int fired = 0;
  for (int i = 0; i < 4000; ++i) {
    flashes_update();
    fired += g_flashes->channels[2].on;
  }
  EXPECT_NEAR(fired, 1000, 120) << "about one frame in four";
}

// The match restarts the crowd, which leaves only the stand flashes'
// channel that needs the stand mode; the match's view callback allows it,
// so after a goal the photographers flash in the stands, and only then.
TEST_F(EffectModulesTest, AfterAGoalThePhotographersFlashInTheStands) {
  set_up_stadium(false, 0);
  fx_restart_crowd();
  fx_set_stadium_callback(stadium_view_callback);
  ASSERT_NE(g_flashes, nullptr);
  EXPECT_EQ(g_flashes->channels[3].channel_enabled, 1);
  EXPECT_EQ(g_flashes->channels[2].channel_enabled, 0);
  // A channel that fires is seen only while the stand mode is on, so both are asked for in the
  // same frame. Over 400 frames at one in four this gives about 100 once the mode is on, and 0
  // while it is withheld.
  auto flashed = [this] {
    int n = 0;
    for (int f = 0; f < 400; ++f) {
      frames(1);
      n += g_flashes->stand_mode == 1 && g_flashes->channels[3].on;
    }
    return n;
  };
  EXPECT_EQ(flashed(), 0) << "the flashes are hidden in play";
  fx_goal_defaults();
  EXPECT_NEAR(flashed(), 100, 40) << "once in four frames";
}

TEST_F(EffectModulesTest, ABounceOnAWetPitchRaisesACrownAndOnADryOneTurf) {
  set_up_stadium(false, 1);
  const float at[3] = {0.0f, 0.0f, 0.0f}, along_z[3] = {0.0f, 0.0f, 1.0f};
  // The bounce runs along z, which fixes which petals are ahead and behind. Petal 0 gets 2 x 50 =
  // 100 and petal 3, opposite it, gets 0.
  fx_bounce_splash(at, along_z, 1.0f);
  ASSERT_NE(g_splashes, nullptr);
  const SplashRing& r = g_splashes->rings[0];
  EXPECT_FLOAT_EQ(r.petal[0], 100.0f) << "the petal ahead rises twice as high";
  EXPECT_FLOAT_EQ(r.petal[3], 0.0f) << "the one behind not at all";
  // With the one above, these twelve make 13 bounces for 12 rings. The last has to be dropped
  // without harm to the rings in use.
  for (int i = 1; i < 13; ++i) fx_bounce_splash(at, along_z, 1.0f);
  int used = 0;
  for (const SplashRing& ring : g_splashes->rings) used += ring.life > 0.0f;
  EXPECT_EQ(used, kSplashRings) << "the thirteenth finds no free ring";
  int life = 0;
  // Counts the frames until the first ring is free again. The limit of 100 keeps a splash that
  // never fades from hanging the test.
  while (g_splashes->rings[0].life > 0.0f && life < 100) {
    frames(1);
    ++life;
  }
  EXPECT_EQ(life, 17) << "a splash lives 17 frames at 60 Hz";
  fx_bounce_turf(at, along_z);
  EXPECT_EQ(g_turf, nullptr) << "a wet pitch throws no turf";
  // The effects let go of the first stadium before set_up_stadium() replaces the bytes under them.
  fx_reset();

  set_up_stadium(false, 0);
  ASSERT_NE(g_turf, nullptr);
  // The broadcast eye stands at z = 16640. The near point is 4640 away along z, the far one 36640.
  const float near_point[3] = {0.0f, 0.0f, 12000.0f}, far_point[3] = {0.0f, 0.0f, -20000.0f};
  const float run[3] = {1.0f, 0.0f, 0.0f};
  fx_bounce_turf(far_point, run);
  // The far bounce must not take up a clod either, so the first one is still free for the near
  // bounces that follow.
  EXPECT_EQ(g_turf->clods[0].active, 0u) << "far from the camera no turf flies";
  for (int i = 0; i < 3; ++i) fx_bounce_turf(near_point, run);
  EXPECT_EQ(g_turf->clods[2].active, 1u);
  for (int f = 0; f < 60; ++f) {
    frames(1);
    for (const TurfClod& c : g_turf->clods) EXPECT_LE(c.position[1], 0.0f);
  }
  for (const TurfClod& c : g_turf->clods) EXPECT_EQ(c.active, 0u) << "every clod has landed";
}

TEST_F(EffectModulesTest, RocketsRiseForTheirTimeBurstAndBangOnceEach) {
  set_up_stadium(true, 0);
  fx_start(kFxFireworks);
  fx_enable(kFxFireworks);
  ASSERT_NE(g_fireworks, nullptr);
  int bangs = 0, launched = 0;
  // For each rocket, the frames it has been seen rising since its last burst.
  std::vector<int> rise(kRockets, 0);
  for (int f = 0; f < 1500; ++f) {
    frames(1);
    // Emptied after the logic step and before the drawing, so a bang is counted in the frame whose
    // drawing gives it.
    g_cues.clear();
    draw_frame();
    bangs += static_cast<int>(std::count(g_cues.begin(), g_cues.end(), 9));
    for (int i = 0; i < kRockets; ++i) {
      const Rocket& r = g_fireworks->rockets[i];
      EXPECT_LE(r.height, 0.0f);
      if (r.active && r.speed > 0.0f) ++rise[static_cast<std::size_t>(i)];
      if (r.active && r.burst == 2 && r.speed <= 0.0f && rise[static_cast<std::size_t>(i)] > 0) {
        // The launch frame and 168 frames of rising.
        EXPECT_LE(rise[static_cast<std::size_t>(i)], 169) << "a rocket stops rising after 168 frames";
        // Back to 0 so that the burst, which lasts many frames, counts as one launch and the
        // rocket's next flight is measured afresh.
        rise[static_cast<std::size_t>(i)] = 0;
        ++launched;
      }
    }
    if (f > 200) break;
  }
  EXPECT_GT(launched, 0);
  EXPECT_GT(bangs, 0);
  // A rocket's bang can be heard before its flight has been counted above, so there may be up to
  // one more bang for each rocket.
  EXPECT_LE(bangs, launched + kRockets);
  fx_set_param2(0);
  for (int f = 0; f < 600; ++f) {
    frames(1);
    g_cues.clear();
    draw_frame();
    EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), 9), 0) << "no bang without sound";
    if (f > 200) break;
  }
}

// The effects keep their times in seconds at both logic rates: at 50 Hz a
// splash fades in 14 frames (17 at 60 Hz), a rocket rises for 140 frames
// (168), the rain falls faster a frame, the flags and scarves wave with
// their shorter periods and the smoke rises and fades faster a frame.
TEST_F(EffectModulesTest, AtBothRatesTheEffectsKeepTheirTimes) {
  // What one rate has to give. Durations are in frames and shrink by 5/6 at 50 Hz, while amounts
  // per frame grow by 6/5.
  struct Rate {
    int mode;
    int splash_frames;
    int rise_frames;
    float rain_fall;
    int flag_period_min, flag_period_max;
    int swing_period_min, swing_period_max;
    float smoke_life_drop;
  };
  // From 60 to 50 Hz: 168 x 5/6 = 140 frames of rising, 17 x 5/6 = 14.2 and so 14 for the splash,
  // 160 x 6/5 = 192 for the rain's fall and 0.003 x 6/5 = 0.0036 for the smoke.
  const Rate rates[] = {{0, 17, 168, 160.0f, 120, 129, 80, 84, 0.003f}, {1, 14, 140, 192.0f, 100, 107, 66, 69, 0.0036f}};
  for (const Rate& rate : rates) {
    SCOPED_TRACE(rate.mode == 1 ? "50 Hz" : "60 Hz");
    // Set before the stadium, so that the modules are created under the rate being tested.
    set_rate_mode(rate.mode, 0);
    set_up_stadium(true, 1);

    const float at[3] = {0.0f, 0.0f, 0.0f}, along_z[3] = {0.0f, 0.0f, 1.0f};
    fx_bounce_splash(at, along_z, 1.0f);
    ASSERT_NE(g_splashes, nullptr);
    int life = 0;
    while (g_splashes->rings[0].life > 0.0f && life < 100) {
      frames(1);
      ++life;
    }
    EXPECT_EQ(life, rate.splash_frames);

    ASSERT_NE(g_rain, nullptr);
    EXPECT_FLOAT_EQ(g_rain->fall[1], rate.rain_fall);
    ASSERT_NE(g_smoke, nullptr);
    EXPECT_FLOAT_EQ(g_smoke->life_drop, rate.smoke_life_drop);

    fx_start(kFxCrowdFlags | kFxScarves | kFxFireworks);
    fx_enable(kFxCrowdFlags | kFxScarves | kFxFireworks);
    crowd_flags_set_pattern(0);
    crowd_scarves_set_pattern(0);
    ASSERT_NE(g_crowd_flags, nullptr);
    ASSERT_NE(g_crowd_scarves, nullptr);
    for (const CrowdFlagEnd& e : g_crowd_flags->ends)
      for (int i = 0; i < e.count; ++i) {
        EXPECT_GE(e.flags[i].period, rate.flag_period_min);
        EXPECT_LE(e.flags[i].period, rate.flag_period_max);
      }
    for (const CrowdScarfEnd& e : g_crowd_scarves->ends)
      for (int i = 0; i < e.count; ++i)
        if (e.scarves[i].kind == 0) {
          EXPECT_GE(e.scarves[i].period, rate.swing_period_min);
          EXPECT_LE(e.scarves[i].period, rate.swing_period_max);
        }

    // The first rocket up: its frames of rising until it stands (its speed
    // within half a frame's brake of 0, where the sums of the brake leave it).
    ASSERT_NE(g_fireworks, nullptr);
    const Rocket& r = g_fireworks->rockets[0];
    // The wait ends after the launch frame has run, so that frame is not among those counted
    // below. This is why 168 is expected here, while the test of all rockets allows 169.
    int waited = 0;
    while (!r.active && waited++ < 600) frames(1);
    ASSERT_TRUE(r.active);
    int rising = 0;
    while (r.speed > 0.5f * r.brake && rising < 400) {
      frames(1);
      ++rising;
    }
    EXPECT_EQ(rising, rate.rise_frames);
    // The next rate needs new modules, and the next stadium replaces the bytes these ones use.
    fx_reset();
  }
}

// ---------------------------------------------------------------------------
// Paper, streamers and smoke

TEST_F(EffectModulesTest, PaperIsThrownOneSheetAFrameAndLiesOnTheGround) {
  set_up_stadium(false, 0);
  end_view(1.0f);
  fx_start(kFxPaper | kFxStreamers);
  fx_enable(kFxPaper | kFxStreamers);
  ASSERT_NE(g_paper, nullptr);
  ASSERT_NE(g_streamers, nullptr);
  for (int f = 1; f <= 60; ++f) {
    frames(1);
    // One more sheet is in the air each frame until all are thrown, so frame 5 has five, and from
    // then on the number stays at the full count.
    EXPECT_EQ(g_paper->live, std::min(f, kPaperSheets)) << f;
  }
  for (int f = 0; f < 300; ++f) {
    frames(1);
    for (const PaperSheet& s : g_paper->sheets) {
      // An alpha of 0 marks a sheet not thrown yet, whose place is not worth checking.
      if (s.corners[0].alpha != 0) {
        EXPECT_LE(s.centre[1], -1.0f);
      }
    }
    for (const Streamer& s : g_streamers->streamers) {
      if (!s.active) continue;
      // Ribbon points are in render units, where one unit is five pitch units. A point at -1
      // therefore lies five pitch units above the ground.
      for (int j = 0; j < kStreamerPoints; ++j) EXPECT_LE(s.points[j][1], -1.0f);
      for (int j = 1; j < kStreamerPoints; ++j) {
        // Points that have not left the hand yet are passed over. For the others the gap to the
        // point before may be 20 units, with a little room for rounding.
        if (!s.flying[j]) continue;
        const float d = std::hypot(s.points[j][0] - s.points[j - 1][0], s.points[j][1] - s.points[j - 1][1],
                                   s.points[j][2] - s.points[j - 1][2]);
        EXPECT_LE(d, 20.01f) << "the ribbon never spreads";
      }
    }
  }
  int thrown_streamers = 0;
  for (const Streamer& s : g_streamers->streamers) thrown_streamers += s.active != 0;
  EXPECT_GT(thrown_streamers, 0);
  // With no stand facing the camera nothing is thrown.
  fx_stop(kFxPaper);
  reset_camera();
  set_camera_eye(0.0f, -500.0f, 0.0f);
  // The 10 units along z again keep the view off the exact vertical. With a stand in view, 20
  // frames would have thrown 20 sheets.
  set_camera_target(0.0f, -40000.0f, 10.0f);  // straight up
  snapshot_view_params();
  fx_start(kFxPaper);
  fx_enable(kFxPaper);
  frames(20);
  EXPECT_EQ(g_paper->live, 0);
}

TEST_F(EffectModulesTest, AfterAGoalOnlyTheLitEndBurnsAndItsSmokeRises) {
  set_up_stadium(false, 0);
  ASSERT_NE(g_smoke, nullptr) << "the match creates the plumes, hidden";
  EXPECT_EQ(g_fx_flags.shown & kFxSmoke, 0u);
  // Makes the smoke visible but lights nothing. An emitter stays in state 0 until its end is
  // ignited.
  fx_goal_defaults();
  EXPECT_NE(g_fx_flags.shown & kFxSmoke, 0u);
  EXPECT_NE(g_fx_flags.shown & kFxFlashes, 0u);
  EXPECT_EQ(g_smoke->mode, 1);
  frames(2);
  for (const FlareEmitter& e : g_smoke->emitters) EXPECT_EQ(e.state, 0) << "no end lit yet";
  // The first argument lights the home end, emitters 0 to 5, and the second the away end, 6 to 11.
  smoke_set_ignition(1, 0);
  int last_live = 0, steps_of_one = 0;
  for (int f = 0; f < 500; ++f) {
    frames(1);
    const FlareEmitter& e = g_smoke->emitters[0];
    if (e.live == last_live + 1) ++steps_of_one;
    // Only the growth is limited to one a frame. A fall in the number would pass.
    EXPECT_LE(e.live - last_live, 1) << "the particles enter one by one";
    last_live = e.live;
    for (const FlareEmitter& em : g_smoke->emitters)
      for (const SmokeParticle& p : em.particles) {
        if (p.life > 0.0f) {
          // Smoke heights count upward from the ground, the other way round from pitch heights, so
          // the test here is for at least 0.
          EXPECT_GE(p.position[1], 0.0f) << "smoke stays above the ground";
        }
      }
  }
  EXPECT_EQ(g_smoke->emitters[0].state, 2) << "the home end burns";
  EXPECT_EQ(g_smoke->emitters[0].live, kSmokeParticles);
  for (int i = 6; i < 12; ++i) EXPECT_EQ(g_smoke->emitters[i].state, 0) << "the away end stays dark";
}

// ---------------------------------------------------------------------------
// The crowd's cloth

TEST_F(EffectModulesTest, TheCrowdsClothMovesButStaysAboveTheGround) {
  set_up_stadium(false, 0);
  end_view(-1.0f);
  fx_start(kFxCrowdFlags | kFxScarves | kFxBanners);
  fx_enable(kFxCrowdFlags | kFxScarves | kFxBanners);
  crowd_flags_set_pattern(0);
  crowd_scarves_set_pattern(0);
  ASSERT_NE(g_crowd_flags, nullptr);
  ASSERT_NE(g_sheet_banners, nullptr);
  ASSERT_GT(g_crowd_flags->ends[0].count, 0);
  ASSERT_GT(g_crowd_scarves->ends[0].count, 0);
  ASSERT_EQ(g_sheet_banners->ends[0].in_use, 1);
  const BannerEnd& banner = g_sheet_banners->ends[0];
  // The height of one point of the first flag, kept to show at the end that the flag has moved.
  const float tip_before = g_crowd_flags->ends[0].flags[0].point[5][0][1];
  float centre_moved = 0.0f;
  for (int f = 0; f < 240; ++f) {
    frames(1);
    for (const CrowdFlag& fl : g_crowd_flags->ends[0].flags)
      for (const auto& column : fl.point)
        for (const auto& p : column) EXPECT_LE(p[1], -0.5f);
    for (int i = 0; i < g_crowd_scarves->ends[0].count; ++i) {
      const CrowdScarf& s = g_crowd_scarves->ends[0].scarves[i];
      // A scarf is a strip of point pairs. Both edges are measured from each pair to the next, so
      // it can neither stretch nor shrink on one side.
      for (int j = 1; j < kScarfPairs; ++j)
        for (int h = 0; h < 2; ++h) {
          const float d = std::hypot(s.vertex[j][h][0] - s.vertex[j - 1][h][0], s.vertex[j][h][1] - s.vertex[j - 1][h][1],
                                     s.vertex[j][h][2] - s.vertex[j - 1][h][2]);
          EXPECT_NEAR(d, 10.0f, 1e-3f) << "a scarf keeps its length";
        }
    }
    // The sheet is a grid of 11 x 11 points, so its corners are 0, 10, 110 and 120, and the middle
    // point is 5 x 11 + 5 = 60. The corners must match the held points exactly, while the middle
    // is free to ripple.
    for (int corner : {0, 10, 110, 120})
      for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(banner.vertex[corner][k], banner.points[static_cast<std::size_t>(corner)][static_cast<std::size_t>(k)])
            << "the corners are held";
    // The largest height over all frames is kept, because a ripple may pass through 0 in the last
    // one.
    centre_moved = std::max(centre_moved, std::fabs(banner.height[60]));
  }
  EXPECT_GT(centre_moved, 0.0f) << "the sheet ripples";
  EXPECT_NE(g_crowd_flags->ends[0].flags[0].point[5][0][1], tip_before) << "the flags wave";
  // Calm: each flag finishes its swing and pause and rests.
  crowd_flags_set_calm(0, 1);
  // A flag does not stop in mid-swing, so time has to pass. The longest swing at 60 Hz is 129
  // frames, and 400 leave room for the pause after it.
  frames(400);
  for (int i = 0; i < g_crowd_flags->ends[0].count; ++i) EXPECT_EQ(g_crowd_flags->ends[0].flags[i].phase, 0);
}

// ---------------------------------------------------------------------------
// Panels and glows

TEST_F(EffectModulesTest, TheScreenPanelsDrawOnlyWithAnOpacity) {
  set_up_stadium(false, 0);
  fx_start(kFxPanel);
  fx_enable(kFxPanel);
  panel_overlay_count(1);
  // Left, top, width and height. Corner 2 therefore gets x = -100 + 80 = -20, and corner 1 gets y
  // = -50 + 60 = 10.
  const float rect[4] = {-100.0f, -50.0f, 80.0f, 60.0f};
  panel_overlay_rect(0, rect);
  panel_overlay_rect(1, rect);
  EXPECT_FLOAT_EQ(g_panel_overlay->panels[1].x[2], 0.0f) << "a panel beyond the count is left alone";
  EXPECT_FLOAT_EQ(g_panel_overlay->panels[0].x[2], -20.0f);
  EXPECT_FLOAT_EQ(g_panel_overlay->panels[0].y[1], 10.0f);
  draw_frame();
  // The panel is started, shown and has its rectangle, yet nothing is drawn until it gets an
  // opacity.
  EXPECT_EQ(panel_overlay_drawn(), 0) << "opacity 0";
  panel_overlay_alpha(200);
  draw_frame();
  EXPECT_EQ(panel_overlay_drawn(), 1);
}

TEST_F(EffectModulesTest, ALightGlowsOnlyInFrontOfTheCamera) {
  set_up_stadium(true, 0);
  ASSERT_NE(g_light_glows, nullptr);
  ASSERT_EQ(g_light_glows->groups[0].count, 1) << "the floodlit stadium has the glare light";
  // Looking straight at the first floodlight.
  const GlowLight& lamp = g_light_glows->lights[1];
  reset_camera();
  set_camera_eye(0.0f, -1000.0f, 0.0f);
  // Lamp positions are in hundreds of pitch units with the height counted upward, so y changes its
  // sign on the way to a camera target.
  set_camera_target(lamp.position[0] * 100.0f, lamp.position[1] * -100.0f, lamp.position[2] * 100.0f);
  // The snapshot has to follow the new target and come before the measuring, or the intensities
  // would belong to the view before.
  snapshot_view_params();
  glows_measure();
  EXPECT_NEAR(g_light_glows->lights[1].intensity, 1.0f, 0.01f);
  EXPECT_GE(g_light_glows->brightest, 0.99f);
  // And away from it: the lamp is behind the camera.
  set_camera_target(-lamp.position[0] * 100.0f, -1000.0f, -lamp.position[2] * 100.0f);
  snapshot_view_params();
  glows_measure();
  EXPECT_FLOAT_EQ(g_light_glows->lights[1].intensity, 0.0f);
}

// Looking a little beside the floodlights' glare light: it is the flare's
// source, and the flare's elements run from it through the middle of the
// screen and beyond, so the flare changes pixels on both sides of the
// screen.
TEST_F(EffectModulesTest, TheLensFlareRunsFromTheGlareThroughTheScreen) {
  set_up_stadium(true, 0);
  ASSERT_NE(g_light_glows, nullptr);
  ASSERT_EQ(g_light_glows->groups[0].count, 1);
  // The glare light's fixed direction from the camera, in pitch units, and
  // a turn of about 4 degrees to the side of it.
  const float to[3] = {12038.0f, -13150.0f, 9064.0f};
  // The light's direction is about 20000 units long and about 15069 along the ground. The factor
  // scales the ground part to 1400, and 1400 to the side at 20000 ahead gives the 4 degrees.
  const float aside = 1400.0f / std::sqrt(to[0] * to[0] + to[2] * to[2]);
  const float eye[3] = {0.0f, -800.0f, 0.0f};
  reset_camera();
  set_camera_eye(eye[0], eye[1], eye[2]);
  // (-z, x) is at right angles to (x, z), so adding it times the factor moves the target sideways
  // and leaves the height alone.
  set_camera_target(eye[0] + to[0] - to[2] * aside, eye[1] + to[1], eye[2] + to[2] + to[0] * aside);
  set_projection_distance(1430.0f);
  snapshot_view_params();
  glows_measure();
  EXPECT_EQ(g_light_glows->flare_source, 0);
  EXPECT_GT(g_light_glows->flare_alpha, 100.0f);

  fx_set_param1(0);
  // This switches the flare alone. The glows draw in both pictures, so the pixels that differ
  // belong to the flare.
  glows_set_enabled(1);
  const std::vector<std::uint32_t> flare = draw_frame();
  save(flare, "effects_lens_flare.png");
  glows_set_enabled(0);
  const std::vector<std::uint32_t> glow_only = draw_frame();
  int left = 0, right = 0;
  for (std::size_t i = 0; i < flare.size(); ++i)
    if (flare[i] != glow_only[i]) (i % 640 < 320 ? left : right) += 1;
  EXPECT_GT(left, 100) << right;
  EXPECT_GT(right, 100) << left;
}

TEST_F(EffectModulesTest, AFrameOfEveryEffectAllocatesNothing) {
  set_up_stadium(true, 1);
  crowd_view(-1.0f);
  fx_goal_defaults();
  smoke_set_ignition(1, 1);
  // With the weather, the goal's smoke and the flashes already there, these bring nearly all the
  // modules into the same frame.
  const std::uint32_t crowd = kFxCrowdFlags | kFxScarves | kFxBanners | kFxFireworks | kFxPaper | kFxStreamers;
  fx_start(crowd);
  fx_enable(crowd);
  crowd_flags_set_pattern(0);
  crowd_scarves_set_pattern(0);
  set_flash_channels(0xf);
  // The point lies between the camera at x = -9000 and the stand it looks at, so the splashes are
  // drawn too.
  const float at[3] = {-12000.0f, 0.0f, 0.0f}, along[3] = {-1.0f, 0.0f, 0.0f};
  frames(60);
  draw_frame();  // the first drawing sets up what it keeps
  for (int f = 0; f < 30; ++f) {
    g_allocations = 0;
    // The steps of draw_frame() are written out in this window because that function allocates its
    // pixel buffer, which would count against the effects.
    g_counting = 1;
    fx_bounce_splash(at, along, 1.0f);
    fx_task_update();
    device_->BeginScene();
    begin_model_frame();
    fx_task_a();
    fx_task_b();
    fx_task_c();
    end_model_frame();
    device_->EndScene();
    // Closed before the expectation, whose message may allocate.
    g_counting = 0;
    EXPECT_EQ(g_allocations, 0) << "frame " << f;
  }
  EXPECT_NE(g_rain, nullptr);
  // Shows that the effects were at work, as frames with no effects in them would allocate nothing
  // either.
  EXPECT_GT(g_paper->live, 0);
}

// ---------------------------------------------------------------------------
// Where each effect draws: the pixels a module changes lie on its own
// particles (rain streaks, flakes, rockets, sheets, ribbons, floodlight
// glows, crowns, clods), projected through the camera that drew them.

// A particle's place on the screen: a segment from a to b (a point when
// they are equal) in render units, and how far round it the drawing may
// reach, in render units.
struct Mark {
  float a[3] = {}, b[3] = {};
  // A reach of 0 is allowed: share_on_marks() still accepts pixels within three of the mark.
  float reach = 0.0f;
};

// A pitch point (heights negative upward) in render units.
void render_of(const float pitch[3], float out[3]) {
  // The x axis is mirrored and all three are scaled by a fifth, so pitch point (100, -50, 10)
  // becomes (-20, -10, 2). Code that goes back divides by -0.2, 0.2 and 0.2.
  out[0] = -0.2f * pitch[0];
  out[1] = 0.2f * pitch[1];
  out[2] = 0.2f * pitch[2];
}

Mark pitch_mark(const float at[3], float reach) {
  Mark m;
  render_of(at, m.a);
  render_of(at, m.b);
  // The reach is a length, so it is scaled like the point but has no sign to change: 14 pitch
  // units become 2.8.
  m.reach = 0.2f * reach;
  return m;
}

// Screen pixel (x right, y down) and depth of a render point; false behind
// the camera.
bool screen_of(const float r[3], float* x, float* y, float* w) {
  // The point is multiplied as a row vector, so each result takes one column of the matrix. The
  // third column, the depth buffer's value, is not needed.
  const plat::D3DXMATRIX& m = view_device_projection();
  const float cx = r[0] * m.m[0][0] + r[1] * m.m[1][0] + r[2] * m.m[2][0] + m.m[3][0];
  const float cy = r[0] * m.m[0][1] + r[1] * m.m[1][1] + r[2] * m.m[2][1] + m.m[3][1];
  const float cw = r[0] * m.m[0][3] + r[1] * m.m[1][3] + r[2] * m.m[2][3] + m.m[3][3];
  // Points closer than one unit are refused along with those behind, because dividing by a tiny
  // depth would throw them far off the screen. The results are then left unset.
  if (cw <= 1.0f) return false;
  *x = (cx / cw + 1.0f) * 320.0f;
  *y = (1.0f - cy / cw) * 240.0f;
  *w = cw;
  return true;
}

// The share of the changed pixels that lie within reach of a mark (the
// reach in pixels from the nearer end's depth, at least three pixels).
double share_on_marks(const std::vector<std::uint32_t>& with, const std::vector<std::uint32_t>& without,
                      const std::vector<Mark>& marks, int* changed) {
  struct Flat {
    float ax, ay, bx, by, reach;
  };
  std::vector<Flat> flat;
  // How many pixels one render unit covers at depth 1. Dividing by a depth gives the size there,
  // so 800 at depth 400 makes 2 pixels a unit.
  const float pixels_per_unit = std::fabs(device_projection().m[0][0]) * 320.0f;
  for (const Mark& m : marks) {
    Flat f;
    float wa, wb;
    // A mark with either end refused is left out as a whole, since its segment cannot be placed on
    // the screen.
    if (!screen_of(m.a, &f.ax, &f.ay, &wa) || !screen_of(m.b, &f.bx, &f.by, &wb)) continue;
    // The nearer end gives the larger size, so the reach is never too small along the segment. Two
    // pixels are added for rounding: 2.8 units at 2 pixels a unit make 7.6.
    f.reach = std::max(3.0f, m.reach * pixels_per_unit / std::min(wa, wb) + 2.0f);
    flat.push_back(f);
  }
  int n = 0, on = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
      if (with[i] == without[i]) continue;
      ++n;
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      for (const Flat& f : flat) {
        const float dx = f.bx - f.ax, dy = f.by - f.ay, len2 = dx * dx + dy * dy;
        // The place along the segment nearest the pixel, 0 at a and 1 at b. A mark that is a
        // single point has no length, and 0 avoids dividing by it.
        float t = len2 > 0.0f ? ((px - f.ax) * dx + (py - f.ay) * dy) / len2 : 0.0f;
        // Keeps to the segment itself. From (0, 0) to (10, 0) a pixel at (14, 3) gives 1.4, is
        // held to 1 and so lies 5 from the end.
        t = std::clamp(t, 0.0f, 1.0f);
        if (std::hypot(px - (f.ax + t * dx), py - (f.ay + t * dy)) <= f.reach) {
          ++on;
          // One mark is enough. Going on would count the pixel again for each mark that overlaps
          // there.
          break;
        }
      }
    }
  *changed = n;
  // No changed pixel gives a share of 0, so an effect that draws nothing fails the test and does
  // not divide by zero.
  return n ? static_cast<double>(on) / n : 0.0;
}

// Looking down at a pitch point from the given distance.
void look_at_from(const float at[3], float distance) {
  reset_camera();
  // Heights are negative upward, so subtracting raises the eye. A distance of 500 puts it 250 up
  // and 500 back along z.
  set_camera_eye(at[0], at[1] - 0.5f * distance, at[2] + distance);
  set_camera_target(at[0], at[1], at[2]);
  set_projection_distance(400.0f);
  snapshot_view_params();
}

// Each case is drawn twice from the same frozen state, with the module and without it. The pixels
// that differ are the module's own, and nearly all must lie near its particles.
TEST_F(EffectModulesTest, EachEffectDrawsOnItsOwnParticles) {
  struct Case {
    const char* name;
    bool night;
    int weather;
    std::uint32_t module;
    // The stage and the marks are lambdas without captures, so they fit plain function pointers.
    // They reach the modules through the globals.
    void (*stage)();                // starts the module and runs it
    std::vector<Mark> (*marks)();   // where its particles are
    int least_pixels;
  };
  const Case cases[] = {
      {"rain", true, 1, kFxRain,
       [] {
         broadcast_view();
         for (int i = 0; i < 30; ++i) fx_task_update();
       },
       [] {
         std::vector<Mark> m;
         for (int i = 0; i < g_rain->count; ++i) {
           Mark k;
           render_of(g_rain->head[i], k.a);
           // The streak is a segment from head to tail without a reach, so the least width of
           // three pixels applies.
           render_of(g_rain->tail[i], k.b);
           m.push_back(k);
         }
         return m;
       },
       200},
      {"snow", false, 2, kFxSnow,
       [] {
         broadcast_view();
         for (int i = 0; i < 200; ++i) fx_task_update();
       },
       [] {
         std::vector<Mark> m;
         for (int i = 0; i < kSnowFlakes; ++i) {
           if (g_snow->delay[i] != 0) continue;
           float at[3];
           for (int k = 0; k < 3; ++k) at[k] = g_snow->origin[k] + g_snow->position[i][k];
           m.push_back(pitch_mark(at, 14.0f));
         }
         return m;
       },
       40},
      {"fireworks", true, 0, kFxFireworks,
       [] {
         end_view(1.0f);
         fx_start(kFxFireworks);
         fx_enable(kFxFireworks);
         for (int i = 0; i < 200; ++i) fx_task_update();
       },
       [] {
         std::vector<Mark> m;
         for (const Rocket& r : g_fireworks->rockets) {
           if (!r.active) continue;
           const float at[3] = {r.x, r.height, r.z};
           m.push_back(pitch_mark(at, r.size * 0.8f));
         }
         return m;
       },
       40},
      {"paper", false, 0, kFxPaper,
       [] {
         end_view(1.0f);
         fx_start(kFxPaper);
         fx_enable(kFxPaper);
         for (int i = 0; i < 90; ++i) fx_task_update();
         // Sheets are a hand wide: look at the first one from close by.
         for (const PaperSheet& p : g_paper->sheets)
           if (p.corners[0].alpha != 0) {
             // Sheets are stored in render units, so their place is turned back into pitch units
             // for the camera.
             const float at[3] = {p.centre[0] / -0.2f, p.centre[1] / 0.2f, p.centre[2] / 0.2f};
             look_at_from(at, 500.0f);
             break;
           }
       },
       [] {
         std::vector<Mark> m;
         for (const PaperSheet& s : g_paper->sheets) {
           if (s.corners[0].alpha == 0) continue;
           Mark k;
           // The centre is already in render units, so it is copied as it is and not passed
           // through pitch_mark(), which would scale it again.
           std::copy(std::begin(s.centre), std::end(s.centre), k.a);
           std::copy(std::begin(s.centre), std::end(s.centre), k.b);
           k.reach = 5.0f;
           m.push_back(k);
         }
         return m;
       },
       20},
      {"streamers", false, 0, kFxStreamers,
       [] {
         end_view(1.0f);
         fx_start(kFxStreamers);
         fx_enable(kFxStreamers);
         for (int i = 0; i < 40; ++i) fx_task_update();
         for (const Streamer& s : g_streamers->streamers)
           if (s.active) {
             const float* p = s.points[kStreamerPoints / 2];
             const float at[3] = {p[0] / -0.2f, p[1] / 0.2f, p[2] / 0.2f};
             look_at_from(at, 1200.0f);
             break;
           }
       },
       [] {
         std::vector<Mark> m;
         for (const Streamer& s : g_streamers->streamers) {
           if (!s.active) continue;
           // A mark for each piece between two neighbouring points, so the marks follow the
           // ribbon's bends.
           for (int j = 1; j < kStreamerPoints; ++j) {
             Mark k;
             std::copy(std::begin(s.points[j - 1]), std::end(s.points[j - 1]), k.a);
             std::copy(std::begin(s.points[j]), std::end(s.points[j]), k.b);
             k.reach = 3.0f;
             m.push_back(k);
           }
         }
         return m;
       },
       20},
      {"glows", false, 0, kFxGlare,
       [] {
         // Looking at the first floodlight by day (no sun, so no wash over
         // the screen), the flare switched off: only the glows draw.
         const GlowLight& lamp = g_light_glows->lights[static_cast<std::size_t>(g_light_glows->groups[1].start)];
         reset_camera();
         set_camera_eye(0.0f, -800.0f, 0.0f);
         set_camera_target(lamp.position[0] * 100.0f, lamp.position[1] * -100.0f, lamp.position[2] * 100.0f);
         snapshot_view_params();
         glows_set_enabled(0);
       },
       [] {
         std::vector<Mark> m;
         const float pd = get_projection_distance();
         const float s = pd != 0.0f ? 256.0f / pd : 0.0001f;
         // The glow's scale grows as the projection distance shrinks, up to a limit: a distance of
         // 1430 gives 0.179 x 0.06 = 0.0107, and from about 853 down it stays at 0.018, the value
         // where both sides meet.
         const float g = s < 0.3f ? s * 0.06f : 0.018f;
         for (const GlowLight& l : g_light_glows->lights) {
           if (l.intensity < 0.2f || l.size == 0.0f) continue;
           Mark k;
           // Two steps in one: times 100 into pitch units with the height turned over, then a
           // fifth of that with x mirrored. This leaves 20 with the signs shown.
           const float at[3] = {-20.0f * l.position[0], -20.0f * l.position[1], 20.0f * l.position[2]};
           std::copy(std::begin(at), std::end(at), k.a);
           std::copy(std::begin(at), std::end(at), k.b);
           k.reach = 20.0f * g * l.size * 0.75f;
           m.push_back(k);
         }
         return m;
       },
       100},
      {"splash", false, 1, kFxSplashes,
       [] {
         broadcast_view();
         const float at[3] = {2000.0f, 0.0f, 6000.0f}, along_z[3] = {0.0f, 0.0f, 1.0f};
         fx_bounce_splash(at, along_z, 1.0f);
         // Four frames let the crown rise, well before it fades at frame 17.
         for (int i = 0; i < 4; ++i) fx_task_update();
       },
       [] {
         std::vector<Mark> m;
         for (const SplashRing& r : g_splashes->rings)
           if (r.life > 0.0f) m.push_back(pitch_mark(r.position, 520.0f));
         return m;
       },
       20},
      {"turf", false, 0, kFxTurf,
       [] {
         broadcast_view();
         const float at[3] = {-1500.0f, 0.0f, 12000.0f}, run[3] = {1.0f, 0.0f, 0.0f};
         for (int i = 0; i < 3; ++i) fx_bounce_turf(at, run);
         for (int i = 0; i < 4; ++i) fx_task_update();
         // The camera moves in only after the bounces, which are made under the broadcast view,
         // where this point is near enough for turf to fly.
         look_at_from(at, 1500.0f);
       },
       [] {
         std::vector<Mark> m;
         for (const TurfClod& c : g_turf->clods)
           if (c.active) m.push_back(pitch_mark(c.position, 30.0f));
         return m;
       },
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the case before, while the bytes its modules use are still there. Seeding again makes
    // each case independent of the ones run before it.
    fx_reset();
    random_seed(0, 12345);
    set_up_stadium(c.night, c.weather);
    c.stage();
    fx_set_param1(0);  // nothing moves between the frames compared
    const std::vector<std::uint32_t> with = draw_frame();
    // Read while the module is frozen and still on, so the marks belong to the picture just drawn.
    const std::vector<Mark> marks = c.marks();
    ASSERT_FALSE(marks.empty());
    fx_disable(c.module);
    const std::vector<std::uint32_t> without = draw_frame();
    save(with, (std::string("effects_place_") + c.name + ".png").c_str());
    int changed = 0;
    const double share = share_on_marks(with, without, marks, &changed);
    EXPECT_GE(changed, c.least_pixels) << "the effect is drawn";
    EXPECT_GE(share, 0.97) << "and only on its particles (" << changed << " pixels changed)";
  }
}

// ---------------------------------------------------------------------------
// Frames

TEST_F(EffectModulesTest, ARainyNightShowsStreaksAndTheFloodlightsGlow) {
  set_up_stadium(true, 1);
  frames(30);
  fx_set_param1(0);  // nothing moves between the frames compared
  const std::vector<std::uint32_t> with_rain = draw_frame();
  save(with_rain, "effects_rainy_night.png");
  fx_disable(kFxRain);
  const std::vector<std::uint32_t> without_rain = draw_frame();
  EXPECT_GT(differing(with_rain, without_rain), 200) << "the streaks";
  // The floodlight towers at the far corners, looked at from the pitch.
  reset_camera();
  set_camera_eye(0.0f, -800.0f, 0.0f);
  const GlowLight& lamp = g_light_glows->lights[1];
  set_camera_target(lamp.position[0] * 100.0f, lamp.position[1] * -100.0f, lamp.position[2] * 100.0f);
  // draw_frame() takes the snapshot of the new camera itself. The rain is off already, so the glow
  // is all that changes between this picture and the next.
  const std::vector<std::uint32_t> glowing = draw_frame();
  save(glowing, "effects_floodlight_glow.png");
  fx_disable(kFxGlare);
  const std::vector<std::uint32_t> dark = draw_frame();
  int brighter = 0;
  // The middle byte is green. A pixel counts only when it is more than 20 steps brighter, so
  // slight differences do not add up to a glow.
  for (std::size_t i = 0; i < glowing.size(); ++i)
    brighter += ((glowing[i] >> 8) & 0xff) > ((dark[i] >> 8) & 0xff) + 20;
  EXPECT_GT(brighter, 100) << "the glow round the lamp";
}

// A show hides the glare when each of its shots begins; once the show
// stops, the match's view callback shows it again, so the floodlights glow
// in play.
TEST_F(EffectModulesTest, TheFloodlightsGlowInPlayAfterTheShow) {
  set_up_stadium(true, 0);
  fx_set_stadium_callback(stadium_view_callback);
  show_reset();
  // A script of nothing but its end word still begins a shot, and that is what hides the glare.
  show_run_script({kShowEnd});
  reset_camera();
  set_camera_eye(0.0f, -800.0f, 0.0f);
  const GlowLight& lamp = g_light_glows->lights[1];
  set_camera_target(lamp.position[0] * 100.0f, lamp.position[1] * -100.0f, lamp.position[2] * 100.0f);
  frames(1);
  EXPECT_FALSE(g_fx_flags.shown & kFxGlare) << "the show's shot keeps it hidden";
  const std::vector<std::uint32_t> in_show = draw_frame();
  show_stop();
  // Stopping the show does not bring the glare back by itself. The callback does so at the next
  // update.
  frames(1);
  EXPECT_TRUE(g_fx_flags.shown & kFxGlare);
  const std::vector<std::uint32_t> in_play = draw_frame();
  save(in_play, "effects_floodlight_in_play.png");
  int brighter = 0;
  for (std::size_t i = 0; i < in_play.size(); ++i)
    brighter += ((in_play[i] >> 8) & 0xff) > ((in_show[i] >> 8) & 0xff) + 20;
  EXPECT_GT(brighter, 100) << "the glow round the lamp";
}

TEST_F(EffectModulesTest, AGoalFillsTheEndWithSmokeFireworksAndPaper) {
  set_up_stadium(true, 0);
  crowd_view(-1.0f);
  // Frozen for the picture before the goal, then released so that the 120 frames below can play,
  // and frozen again for the picture after it.
  fx_set_param1(0);
  const std::vector<std::uint32_t> before = draw_frame();
  fx_set_param1(1);
  fx_goal_defaults();
  // Both ends are lit, because the goal's defaults only make the smoke visible. Without this call
  // the view would show no burning flares.
  smoke_set_ignition(1, 1);
  fx_start(kFxFireworks | kFxPaper | kFxStreamers);
  fx_enable(kFxFireworks | kFxPaper | kFxStreamers);
  frames(120);
  fx_set_param1(0);
  const std::vector<std::uint32_t> after = draw_frame();
  save(before, "effects_goal_before.png");
  save(after, "effects_goal_after.png");
  EXPECT_GT(differing(before, after), 2000) << "smoke, rockets and paper in the picture";
}

}  // namespace
