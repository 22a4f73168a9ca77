/*
 * Checks how the settings record is built, stored, reloaded and repaired, along with the device
 * slots, language choice, display modes and folder creation around it. The code under test works
 * on one live record: tests change it through set_settings or single setters, save_settings writes
 * it to settings.dat, and load_settings replaces it from that file. Tests that prove a load
 * therefore first put different values in the live record, so that a load that did nothing would
 * show. Byte-level checks go through encode_settings, which gives the same layout as the file.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/temp_home.h"
#include "platform/stored_file.h"
#include "platform/system.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own documents and config folders, so that no other
// test's settings file or registry values interfere.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kvtest::make_temp_home("kv_settings");
    // The record lives in process-wide state that outlasts a test object, so it has to be reset
    // here as well as the folder.
    reset_settings_state();
  }
  void TearDown() override { fs::remove_all(root_); }

  // Must stay a void function, because ASSERT macros return from the function they stand in. A
  // failed ASSERT ends this helper but not the test that called it.
  void write_file(const std::vector<std::uint8_t>& bytes) {
    // create_folders takes the full file path and leaves the last component alone, so this makes
    // the parent folder and not a folder named settings.dat.
    ASSERT_EQ(create_folders(settings_path()), 0);
    std::FILE* f = std::fopen(settings_path().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // With no bytes the write is skipped, but opening with "wb" has already truncated the file,
    // which gives the zero-length case.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // A valid file with non-default values.
  static SettingsBytes custom_file() {
    // Leaves the custom values in the live record as a side effect, and several tests call it just
    // for that. Nothing is written to disk here.
    PcSettings s;
    default_settings();
    get_settings(&s);
    s.screen_width = 1024;
    s.screen_height = 768;
    s.fullscreen = 0;
    s.brightness = 11;
    s.effect_quality = 2;
    s.slots[3].controller = 2;
    s.slots[3].guid.bytes[0] = 0x42;
    s.slots[3].map = kControllerDefaultMap;
    SettingsBytes b;
    set_settings(s);
    // Read back before encoding, since the local copy still carries the checksum of the default
    // record. The encoded bytes need the one that belongs to the changed fields, or they would not
    // load as a valid file.
    get_settings(&s);
    encode_settings(s, &b);
    return b;
  }

  // Looks at the live record, so it serves both after default_settings and after a load that fell
  // back. The last check compares the stored checksum with a freshly computed one.
  static void expect_defaults() {
    PcSettings s;
    get_settings(&s);
    EXPECT_EQ(s.version, 2);
    EXPECT_EQ(s.screen_width, 800);
    EXPECT_EQ(s.screen_height, 600);
    EXPECT_EQ(s.fullscreen, 1);
    EXPECT_EQ(s.brightness, 8);
    EXPECT_EQ(s.effect_quality, 1);
    EXPECT_EQ(s.slots[0].controller, 0);
    EXPECT_EQ(s.slots[0].guid, kSysKeyboardGuid);
    EXPECT_EQ(s.slots[0].map, kKeyboardDefaultMap);
    EXPECT_EQ(s.slots[5].controller, kNoController);
    EXPECT_EQ(s.checksum, settings_checksum());
  }

  fs::path root_;
};

TEST_F(SettingsTest, DefaultRecordAndItsStoredLayout) {
  default_settings();
  expect_defaults();
  PcSettings s;
  get_settings(&s);
  SettingsBytes b;
  encode_settings(s, &b);
  EXPECT_EQ(b[0], 2);
  // Multi-byte fields are stored low byte first: 800 is 0x320, so b[4] is 0x20 and b[5] is 0x03.
  EXPECT_EQ(b[4] | b[5] << 8, 800);
  EXPECT_EQ(b[8], 1);
  EXPECT_EQ(b[12], 0) << "slot 0 drives controller 0";
  EXPECT_EQ(b[16], 0x61) << "keyboard GUID at slot offset 4";
  EXPECT_EQ(b[32], 0x3b) << "keyboard map at slot offset 20";
  // Slots start at offset 12 and are 44 bytes apart, so slot 1 begins at 56 and its map at 76. The
  // 704 bytes up to offset 716 have room for 16 slots.
  EXPECT_EQ(b[12 + 44], 0xff) << "slot 1 has no controller";
  EXPECT_EQ(b[12 + 44 + 20], 0xff);
  EXPECT_EQ(b[716], 1);
  EXPECT_EQ(b[720], 1);
  EXPECT_EQ(b[724] | b[725] << 8, 5739);
  // The checksum is the plain sum of the bytes from offset 4 to the end, cut to 16 bits. It skips
  // the first four bytes, which hold the version and the checksum itself.
  std::uint32_t sum = 0;
  for (std::size_t i = 4; i < kSettingsFileSize; ++i) sum += b[i];
  EXPECT_EQ(b[2] | b[3] << 8, static_cast<int>(sum & 0xffff));
}

TEST_F(SettingsTest, SaveAndLoadRoundTrip) {
  SettingsBytes written = custom_file();
  save_settings();
  EXPECT_EQ(fs::file_size(settings_path()), kSettingsFileSize);
  EXPECT_NE(settings_path().find("/QUORIX/Kickvale 5 DEMO 2/settings.dat"), std::string::npos);
  // Wipes the live record, so the values compared below can come from the file alone.
  default_settings();
  load_settings();
  PcSettings s;
  get_settings(&s);
  SettingsBytes read;
  encode_settings(s, &read);
  EXPECT_EQ(read, written);
  EXPECT_EQ(s.screen_width, 1024);
  EXPECT_EQ(s.slots[3].controller, 2);
}

TEST_F(SettingsTest, AFailedSaveKeepsTheFileAndTheLiveRecordAndIsLoggedOnce) {
  custom_file();
  save_settings();
  std::vector<std::uint8_t> before(kSettingsFileSize);
  {
    std::FILE* f = std::fopen(settings_path().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(before.data(), 1, before.size(), f), before.size());
    std::fclose(f);
  }
  // From here the live record differs from the file in brightness, which tells the two apart after
  // the failed saves.
  set_brightness(3);
  PcSettings changed;
  get_settings(&changed);

  ::testing::internal::CaptureStderr();
  // Two failures with different causes follow each other, yet the log holds one line, for the
  // first. The second failure stays silent.
  plat::fail_next_stored_write(plat::StoredWriteError::NoSpace);
  save_settings();
  plat::fail_next_stored_write(plat::StoredWriteError::RenameFailed);
  save_settings();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "settings.dat: not saved: no space left on the disk\n");

  // The old file is untouched and nothing else was left in its folder.
  load_settings();
  PcSettings on_disk;
  get_settings(&on_disk);
  SettingsBytes reread;
  encode_settings(on_disk, &reread);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), reread.begin()));
  std::size_t files = 0;
  // Counts what is in the settings folder. A temporary file left behind by a failed write would
  // raise the count to 2.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(settings_path()).parent_path())) ++files;
  EXPECT_EQ(files, 1u);

  // The next save tries again and succeeds.
  set_settings(changed);
  // load_settings above put the old file's values into the live record, so the changed copy was
  // stored again first. Without that, this save would write the old brightness and the check for 3
  // would fail.
  save_settings();
  default_settings();
  load_settings();
  EXPECT_EQ(get_brightness(), 3);
}

TEST_F(SettingsTest, WrongSizesAndChecksumsGiveTheDefaults) {
  SettingsBytes good = custom_file();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> full(good.begin(), good.end());
  std::vector<std::uint8_t> short_by_one(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> long_by_one = full;
  long_by_one.push_back(0);
  std::vector<std::uint8_t> checksum_off = full;
  // The cast lets 0xff wrap to 0, so the low checksum byte differs from the right one whatever its
  // value was.
  checksum_off[2] = static_cast<std::uint8_t>(checksum_off[2] + 1);
  std::vector<std::uint8_t> body_changed = full;
  // Offset 400 lies inside slot 8, which starts at 12 + 8 * 44 = 364. Flipping the lowest bit
  // moves the byte sum by exactly one, the smallest error a sum can notice.
  body_changed[400] ^= 0x01;
  for (const Case& c : {Case{"727 bytes", short_by_one}, Case{"729 bytes", long_by_one},
                        Case{"checksum off by one", checksum_off}, Case{"body changed", body_changed},
                        Case{"empty", {}}}) {
    SCOPED_TRACE(c.name);
    write_file(c.bytes);
    // Makes the live record non-default after the bad file is written, so the defaults seen below
    // must have been put there by the load.
    custom_file();
    load_settings();
    expect_defaults();
  }
  // A missing file is the last bad case and must give the defaults too.
  fs::remove(settings_path());
  custom_file();
  load_settings();
  expect_defaults();
  // The good file itself loads.
  write_file(full);
  load_settings();
  EXPECT_EQ(get_effect_quality(), 2);
}

TEST_F(SettingsTest, OutOfRangeFieldsOfAValidFileAreReplaced) {
  PcSettings s;
  default_settings();
  get_settings(&s);
  s.fullscreen = 7;
  s.effect_quality = 9;
  s.brightness = 12;
  set_settings(s);
  save_settings();
  default_settings();
  load_settings();
  EXPECT_EQ(get_effect_quality(), 1);
  // Brightness 12 survives, which proves the file was accepted as a whole: falling back to the
  // defaults would give 8. The other two fields were replaced one by one.
  EXPECT_EQ(get_brightness(), 12);
  get_settings(&s);
  EXPECT_EQ(s.fullscreen, 1);
}

TEST_F(SettingsTest, DeviceSlots) {
  DeviceGuid pad_a, pad_b;
  pad_a.bytes[0] = 0xa;
  pad_b.bytes[0] = 0xb;
  register_device(pad_a);
  register_device(pad_b);
  register_device(pad_a);  // already present
  // Two different answers: kNoController for a device that has a slot but drives nothing, and -1
  // for a device that has no slot.
  EXPECT_EQ(controller_of_device(pad_a), kNoController);
  EXPECT_EQ(controller_of_device(kSysKeyboardGuid), 0);
  DeviceGuid unknown;
  unknown.bytes[15] = 1;
  EXPECT_EQ(controller_of_device(unknown), -1);
  PcSettings s;
  get_settings(&s);
  // Slot 0 belongs to the keyboard, so new devices take slots from 1 on in order of registration,
  // with the controller map as their start value.
  EXPECT_EQ(s.slots[1].guid, pad_a);
  EXPECT_EQ(s.slots[2].guid, pad_b);
  EXPECT_EQ(s.slots[1].map, kControllerDefaultMap);

  // A controller has one device at a time. Giving controller 0 to pad b takes it from the
  // keyboard, which keeps its slot.
  assign_controller(pad_b, 0);
  EXPECT_EQ(controller_of_device(pad_b), 0);
  EXPECT_EQ(controller_of_device(kSysKeyboardGuid), kNoController) << "controller 0 moved to pad b";
  DeviceGuid g;
  slot_device_guid(0, &g);
  EXPECT_EQ(g, pad_b);
  slot_device_guid(5, &g);
  EXPECT_TRUE(g.is_zero());

  ButtonMap m;
  m.fill(7);
  set_device_button_map(pad_a, m);
  ButtonMap got;
  device_button_map(pad_a, &got);
  EXPECT_EQ(got, m);
  // The default that comes back depends on the device: the controller map for a pad, the keyboard
  // map for the system keyboard.
  reset_device_button_map(pad_a);
  device_button_map(pad_a, &got);
  EXPECT_EQ(got, kControllerDefaultMap);
  set_device_button_map(kSysKeyboardGuid, m);
  reset_device_button_map(kSysKeyboardGuid);
  device_button_map(kSysKeyboardGuid, &got);
  EXPECT_EQ(got, kKeyboardDefaultMap);
  device_button_map(unknown, &got);
  for (std::uint8_t v : got) EXPECT_EQ(v, kUnmapped);
}

TEST_F(SettingsTest, RegisteringWithEverySlotTakenChangesNothing) {
  PcSettings s;
  get_settings(&s);
  for (int i = 1; i < kDeviceSlotCount; ++i) {
    s.slots[i].controller = static_cast<std::uint8_t>(i % kControllerCount);
    // A distinct non-zero GUID marks the slot as taken. Slot 0 already holds the keyboard, so the
    // loop starts at 1.
    s.slots[i].guid.bytes[1] = static_cast<std::uint8_t>(i);
  }
  set_settings(s);
  // Read back so that both sides of the comparison come from the live record with its own
  // checksum.
  get_settings(&s);
  DeviceGuid extra;
  extra.bytes[0] = 0x77;
  register_device(extra);
  PcSettings after;
  get_settings(&after);
  SettingsBytes a, b;
  encode_settings(s, &a);
  encode_settings(after, &b);
  EXPECT_EQ(a, b);
}

TEST_F(SettingsTest, LanguagesFromTheRegistry) {
  // The low ten bits of a Windows language identifier name the language and the rest the region:
  // 0x0807 & 0x3ff is 7, German. Languages without a number of their own, such as Japanese 0x0411,
  // give 0.
  EXPECT_EQ(language_of_locale(0x0807), 2) << "Swiss German";
  EXPECT_EQ(language_of_locale(0x040c), 1);
  EXPECT_EQ(language_of_locale(0x0410), 3);
  EXPECT_EQ(language_of_locale(0x0c0a), 4);
  EXPECT_EQ(language_of_locale(0x0409), 0);
  EXPECT_EQ(language_of_locale(0x0411), 0);

  EXPECT_EQ(count_installed_languages(), 0);
  EXPECT_EQ(choose_language(), kNoLanguage);
  ASSERT_TRUE(plat::registry_write("lang_i", "1"));
  ASSERT_TRUE(plat::registry_write("lang_f", "0"));
  EXPECT_EQ(language_installed(3), 1);
  EXPECT_EQ(language_installed(1), 0);
  EXPECT_EQ(language_installed(7), 0);
  EXPECT_EQ(count_installed_languages(), 1);
  int wanted = language_of_locale(plat::user_language_id());
  // Language 3 is the sole one installed, so the answer is 3 on a machine with any locale, either
  // as a match or as the fallback.
  EXPECT_EQ(choose_language(), 3) << "first installed when the locale's language " << wanted << " is not";
  EXPECT_EQ(installation_present(), 0);
}

TEST_F(SettingsTest, DisplayModeList) {
  // 1600x1200 and 640x400 are in both lists and still dropped for their size, while 1280x1024 is
  // missing from the first list.
  build_display_mode_list_from({{800, 600}, {1024, 768}, {1600, 1200}, {640, 400}},
                               {{1024, 768, true}, {800, 600, true}, {800, 600, true}, {1600, 1200, true},
                                {640, 400, true}, {1280, 1024, true}});
  std::vector<std::pair<int, int>> expected = {{800, 600}, {1024, 768}};
  EXPECT_EQ(display_mode_list(), expected) << "sorted, no duplicates, in range, offered by the desktop";
  EXPECT_EQ(choose_resolution(640, 480), (std::pair<int, int>{800, 600}));
  EXPECT_EQ(choose_resolution(1024, 768), (std::pair<int, int>{1024, 768}));

  build_display_mode_list_from({{640, 480}, {1280, 1024}}, {{1280, 1024, true}, {640, 480, true}});
  // An unlisted size gives the first entry, not the nearest: 1280x1024 is closer to 1152x864 than
  // 640x480 is.
  EXPECT_EQ(choose_resolution(1152, 864), (std::pair<int, int>{640, 480}));
  EXPECT_EQ(display_mode_listed(1280, 1024), 1);

  // The false flag makes the one common mode unusable, so 640x480 is put in although neither list
  // names it.
  build_display_mode_list_from({{1024, 768}}, {{1024, 768, false}});
  expected = {{640, 480}};
  EXPECT_EQ(display_mode_list(), expected) << "never empty";

  // Asks the real desktop, whose modes vary by machine, so no more than a non-empty list can be
  // expected.
  build_display_mode_list();
  EXPECT_FALSE(display_mode_list().empty());
}

TEST_F(SettingsTest, FoldersAreCreatedAlongThePath) {
  std::string path = (root_ / "a" / "b" / "c" / "file.dat").string();
  EXPECT_EQ(create_folders(path), 0);
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b" / "c"));
  EXPECT_FALSE(fs::exists(root_ / "a" / "b" / "c" / "file.dat"));
  std::FILE* f = std::fopen((root_ / "blocker").c_str(), "wb");
  std::fclose(f);
  // A regular file stands where a folder is needed, so creation fails and returns 1.
  EXPECT_EQ(create_folders((root_ / "blocker" / "x" / "y").string()), 1);
}

}  // namespace
