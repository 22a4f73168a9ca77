// PC settings, installation values, languages and display options.
//
// The live PcSettings record is the decoded content of "settings.dat" in the
// user folder. The file is read once (load_settings) and written only by
// save_settings; it is read and written field by field, and a file of any
// other size, or whose checksum (16-bit sum of bytes 4..727) does not match,
// gives the defaults. Fields a valid file may still hold out of range are
// brought back to their defaults after reading.
#include "core/settings.h"

#include <algorithm>
#include <cstdio>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_effects.h"
#include "platform/byte_order.h"
#include "platform/dik_codes.h"
#include "platform/display_modes.h"
#include "platform/stored_file.h"
#include "platform/system.h"
#include "shell/shell.h"

namespace {

// The stored layout is a 12-byte header, 16 slots of 44 bytes (12 + 704 = 716) and three 32-bit
// words, ending at 728. Within a slot, byte 0 is the controller, bytes 1 to 3 are padding, the
// GUID starts at 4 and the button map at 20.
constexpr std::size_t kSlotsOffset = 12;
constexpr std::size_t kSlotSize = 44;
constexpr std::size_t kSlotGuidOffset = 4;
constexpr std::size_t kSlotMapOffset = 20;
constexpr std::size_t kReservedOffset = 716;
constexpr std::size_t kChecksumStart = 4;
constexpr int kNeutralBrightness = 8;
constexpr int kEffectQualityCount = 3;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr const char* kSettingsFileName = "settings.dat";
constexpr const char* kLanguageValues[] = {"lang_e", "lang_f", "lang_g", "lang_i", "lang_s"};
constexpr int kLanguageValueCount = 5;
// Language loops run over indices 0 to 8 although only 0 to 4 have a registry value;
// language_installed answers 0 for the rest, so the extra passes change nothing.
constexpr int kLanguageSearchCount = 9;

// The live record and the cached values. Reset: never (the record is filled
// on the first main-loop turn; reset_settings_state for tests).
struct SettingsState {
  PcSettings settings;
  // Slot where register_device starts its next search. It starts at 1 because slot 0 belongs to
  // the keyboard.
  int rotating_slot = 1;
  // Sorted by width, then height, without duplicates; empty until build_display_mode_list_from has
  // run.
  std::vector<std::pair<int, int>> modes;
  // In both folder strings, empty means not looked up yet.
  std::string install_folder;
  std::string user_folder;
  bool save_failure_logged = false;
};
// Must stay defined ahead of g_defaults_ready, whose initialiser writes into it: dynamic
// initialisation within a source file follows the order of definition.
SettingsState g_settings_state;
PcSettings& live() { return g_settings_state.settings; }
// Until load_settings runs, the live record holds the defaults.
const bool g_defaults_ready = (default_settings(), true);

// Bytes 0 to 3 hold the version and the checksum itself and are left out, so a stale checksum in
// the record does not disturb the result. The sum is at most 724 x 255 = 184620, which fits 32
// bits and is then cut to its low 16.
std::uint16_t checksum_of(const SettingsBytes& b) {
  std::uint32_t sum = 0;
  for (std::size_t i = kChecksumStart; i < kSettingsFileSize; ++i) sum += b[i];
  return static_cast<std::uint16_t>(sum);
}

void update_checksum(PcSettings& s) {
  SettingsBytes b;
  encode_settings(s, &b);
  s.checksum = checksum_of(b);
}

// The pointer leads into the live record, so a write through it takes effect at once but leaves
// the checksum field stale until save_settings or set_settings recomputes it.
InputDeviceSlot* slot_of(const DeviceGuid& guid) {
  for (InputDeviceSlot& slot : live().slots)
    if (slot.guid == guid) return &slot;
  return nullptr;
}

// Adapter-mode formats the game can run in.
bool is_display_mode_format(plat::D3DFORMAT f) {
  switch (f) {
    case plat::D3DFMT_A8R8G8B8:
    case plat::D3DFMT_X8R8G8B8:
    case plat::D3DFMT_R5G6B5:
    case plat::D3DFMT_X1R5G5B5:
    case plat::D3DFMT_A1R5G5B5:
    case plat::D3DFMT_A4R4G4B4:
    case plat::D3DFMT_X4R4G4B4: return true;
    default: return false;
  }
}

// Both fields are unsigned, so only the upper limit needs a test: an effect quality of 7 becomes
// 1, for instance. The checksum field is left alone, since save_settings recomputes it before
// writing.
void check_ranges(PcSettings& s) {
  const PcSettings defaults;
  if (s.fullscreen > 1) s.fullscreen = defaults.fullscreen;
  if (s.effect_quality >= kEffectQualityCount) s.effect_quality = defaults.effect_quality;
}

}  // namespace

bool DeviceGuid::is_zero() const {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// {6F1D2B61-D5A0-11CF-BFC7-444553540000}
const DeviceGuid kSysKeyboardGuid = {{0x61, 0x2b, 0x1d, 0x6f, 0xa0, 0xd5, 0xcf, 0x11, 0xbf, 0xc7, 0x44, 0x45,
                                      0x53, 0x54, 0x00, 0x00}};

namespace {
constexpr std::uint8_t kNoKey = 0xff;
}  // namespace
// Entries 1, 2 and 16 to 23 have no key; the value used for them equals kUnmapped.
const ButtonMap kKeyboardDefaultMap = {
    plat::kDikF1, kNoKey,        kNoKey,        plat::kDikSpace, plat::kDikUp, plat::kDikRight, plat::kDikDown,
    plat::kDikLeft, plat::kDikZ, plat::kDikC,   plat::kDikQ,     plat::kDikE,  plat::kDikW,     plat::kDikD,
    plat::kDikX,  plat::kDikA,   kNoKey,        kNoKey,          kNoKey,       kNoKey,          kNoKey,
    kNoKey,       kNoKey,        kNoKey};
// Holds each number from 0 to 23 once; from entry 16 on, each entry equals its own index.
const ButtonMap kControllerDefaultMap = {13, 14, 15, 4,  0,  3,  1,  2,  11, 12, 9,  10,
                                         8,  5,  6,  7,  16, 17, 18, 19, 20, 21, 22, 23};

void encode_settings(const PcSettings& s, SettingsBytes* out) {
  SettingsBytes& b = *out;
  // The padding bytes of each slot are not written below, yet they count in the checksum. Without
  // this fill they would hold leftover stack data, and the same record could give different sums.
  b.fill(0);
  plat::store_u16_le(&b[0], s.version);
  plat::store_u16_le(&b[2], s.checksum);
  plat::store_u16_le(&b[4], s.screen_width);
  plat::store_u16_le(&b[6], s.screen_height);
  b[8] = s.fullscreen;
  b[9] = s.brightness;
  b[10] = s.effect_quality;
  b[11] = s.reserved0;
  for (int i = 0; i < kDeviceSlotCount; ++i) {
    // Slot 2, for example, starts at 12 + 88 = 100, with its GUID at 104 and its map at 120 to
    // 143.
    std::uint8_t* p = &b[kSlotsOffset + kSlotSize * i];
    p[0] = s.slots[i].controller;
    std::copy(s.slots[i].guid.bytes.begin(), s.slots[i].guid.bytes.end(), p + kSlotGuidOffset);
    std::copy(s.slots[i].map.begin(), s.slots[i].map.end(), p + kSlotMapOffset);
  }
  plat::store_u32_le(&b[kReservedOffset], s.reserved1);
  plat::store_u32_le(&b[kReservedOffset + 4], s.reserved2);
  plat::store_u32_le(&b[kReservedOffset + 8], s.reserved3);
  // A changed slot count or file size stops the build here until the offsets agree again.
  static_assert(kSlotsOffset + kSlotSize * kDeviceSlotCount == kReservedOffset);
  static_assert(kReservedOffset + 12 == kSettingsFileSize);
}

// Mirrors encode_settings offset for offset, so a change to one needs the same change in the
// other. Values are taken as they are; load_settings verifies the bytes before this call and the
// ranges after it.
void decode_settings(const SettingsBytes& b, PcSettings* out) {
  PcSettings& s = *out;
  s.version = plat::load_u16_le(&b[0]);
  s.checksum = plat::load_u16_le(&b[2]);
  s.screen_width = plat::load_u16_le(&b[4]);
  s.screen_height = plat::load_u16_le(&b[6]);
  s.fullscreen = b[8];
  s.brightness = b[9];
  s.effect_quality = b[10];
  s.reserved0 = b[11];
  for (int i = 0; i < kDeviceSlotCount; ++i) {
    const std::uint8_t* p = &b[kSlotsOffset + kSlotSize * i];
    s.slots[i].controller = p[0];
    std::copy(p + kSlotGuidOffset, p + kSlotGuidOffset + 16, s.slots[i].guid.bytes.begin());
    std::copy(p + kSlotMapOffset, p + kSlotMapOffset + kButtonMapSize, s.slots[i].map.begin());
  }
  s.reserved1 = plat::load_u32_le(&b[kReservedOffset]);
  s.reserved2 = plat::load_u32_le(&b[kReservedOffset + 4]);
  s.reserved3 = plat::load_u32_le(&b[kReservedOffset + 8]);
}

// --- settings record ---

void get_settings(PcSettings* out) {
  if (out) *out = live();
}

// Replaces the whole record and ignores the checksum the caller passed in. Nothing is written to
// disk or applied to the display, which is why the display setters below copy the record, change a
// field, call this and then do their own applying.
void set_settings(const PcSettings& in) {
  live() = in;
  update_checksum(live());
}

void default_settings() {
  PcSettings s;
  // A map's own initialiser gives zeros, which would read as real assignments, so every slot is
  // filled with the unmapped value first. Slots 1 to 15 then keep the all-zero GUID and no
  // controller.
  for (InputDeviceSlot& slot : s.slots) slot.map.fill(kUnmapped);
  s.slots[0].controller = 0;
  s.slots[0].guid = kSysKeyboardGuid;
  s.slots[0].map = kKeyboardDefaultMap;
  update_checksum(s);
  live() = s;
}

std::string settings_path() { return user_folder() + kSettingsFileName; }

void load_settings() {
  std::string path = settings_path();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    default_settings();
    return;
  }
  SettingsBytes b;
  bool ok = false;
  // The size is taken by seeking to the end, so the position has to go back to the start before
  // the read.
  if (std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == static_cast<long>(kSettingsFileSize) &&
      std::fseek(f, 0, SEEK_SET) == 0) {
    ok = std::fread(b.data(), 1, b.size(), f) == b.size();
  }
  std::fclose(f);
  // The test uses the raw bytes because decoding drops the slot padding, which the sum includes.
  if (!ok || plat::load_u16_le(&b[2]) != checksum_of(b)) {
    default_settings();
    return;
  }
  PcSettings s;
  decode_settings(b, &s);
  check_ranges(s);
  live() = s;
}

// A failed save keeps the live record as it is, so the next save tries
// again; the failure is logged once until a save succeeds.
void save_settings() {
  std::string path = settings_path();
  // The slot functions edit the live record without touching its checksum, so it is brought up to
  // date before encoding.
  update_checksum(live());
  SettingsBytes b;
  encode_settings(live(), &b);
  // This starting value is what gets reported when the folders cannot be made and no write is
  // attempted.
  plat::StoredWriteError error = plat::StoredWriteError::CannotCreate;
  if (create_folders(path) == 0) error = plat::write_stored_file(path, b.data(), b.size());
  if (error == plat::StoredWriteError::None) {
    g_settings_state.save_failure_logged = false;
    return;
  }
  if (!g_settings_state.save_failure_logged)
    std::fprintf(stderr, "%s: not saved: %s\n", kSettingsFileName, plat::stored_write_error_text(error));
  g_settings_state.save_failure_logged = true;
}

// Computed from the live contents instead of returning the stored field, so it also reflects slot
// changes made since the last save.
std::uint16_t settings_checksum() {
  SettingsBytes b;
  encode_settings(live(), &b);
  return checksum_of(b);
}

// --- device slots ---

void slot_device_guid(int controller, DeviceGuid* out) {
  *out = DeviceGuid{};
  // The first matching slot wins. The output was zeroed beforehand, so a controller without a
  // device yields the all-zero GUID.
  for (const InputDeviceSlot& slot : live().slots) {
    if (slot.controller == controller) {
      *out = slot.guid;
      return;
    }
  }
}

// Gives -1 only when the device has no slot. A known device without a controller returns its
// stored byte, 8 or more and normally 255, so callers have to tell both cases from a real
// controller.
int controller_of_device(const DeviceGuid& guid) {
  const InputDeviceSlot* slot = slot_of(guid);
  return slot ? slot->controller : -1;
}

void device_button_map(const DeviceGuid& guid, ButtonMap* out) {
  const InputDeviceSlot* slot = slot_of(guid);
  if (slot) *out = slot->map;
  else out->fill(kUnmapped);
}

// A device without a slot is ignored, so register_device has to come first.
void set_device_button_map(const DeviceGuid& guid, const ButtonMap& map) {
  if (InputDeviceSlot* slot = slot_of(guid)) slot->map = map;
}

void reset_device_button_map(const DeviceGuid& guid) {
  InputDeviceSlot* slot = slot_of(guid);
  if (!slot) return;
  // The keyboard is recognised by its position in slot 0, not by its GUID.
  slot->map = slot == &live().slots[0] ? kKeyboardDefaultMap : kControllerDefaultMap;
}

// After the call no two slots share this controller. If slot 1 holds controller 0 and slot 2 holds
// 3, giving slot 2's device controller 0 leaves slot 1 with none. A GUID without a slot still
// frees the controller.
void assign_controller(const DeviceGuid& guid, int controller) {
  for (InputDeviceSlot& slot : live().slots) {
    // Freeing comes before assigning, so a device that already has this controller loses it and
    // gets it straight back.
    if (slot.controller == controller) slot.controller = kNoController;
    // The all-zero id means no device: it only frees the controller.
    if (!guid.is_zero() && slot.guid == guid) slot.controller = static_cast<std::uint8_t>(controller);
  }
}

// Gives a new device a slot with the default controller map but no controller; assign_controller
// does that. A known device keeps its slot and map. When slots 1 to 15 all have controllers,
// nothing is registered.
void register_device(const DeviceGuid& guid) {
  if (slot_of(guid)) return;
  for (int k = 0; k < kDeviceSlotCount; ++k) {
    int i = (g_settings_state.rotating_slot + k) % kDeviceSlotCount;
    if (i == 0) continue;
    InputDeviceSlot& slot = live().slots[i];
    // Only a slot without a controller may be reused; the device it held before loses its button
    // map.
    if (slot.controller < kControllerCount) continue;
    slot.guid = guid;
    slot.map = kControllerDefaultMap;
    // Moving on spreads reuse over the slots instead of always overwriting the same one. After
    // slot 15 this becomes 0, and the next search skips slot 0 and tries 1.
    g_settings_state.rotating_slot = (i + 1) % kDeviceSlotCount;
    return;
  }
}

// --- installation and folders ---

const std::string& install_folder() {
  std::string& folder = g_settings_state.install_folder;
  if (folder.empty()) {
    // The registry value is used exactly as stored; only without it is the folder taken from the
    // program's own path.
    if (auto dir = plat::registry_read("installdir")) {
      folder = *dir;
    } else {
      std::string exe = plat::executable_path();
      std::size_t slash = exe.rfind('/');
      // The slash is kept, so "/a/b/game" gives "/a/b/".
      folder = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
    }
  }
  return folder;
}

void set_current_folder(const std::string& path) {
  std::string p = path;
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  plat::set_current_directory(p);
}

int installation_present() { return plat::registry_read("installdir").has_value() ? 1 : 0; }

int not_on_removable_drive() {
  plat::DriveType t = plat::drive_type(plat::executable_path());
  // Just these two drive types give 0; every other type counts as acceptable.
  return (t == plat::DriveType::CdRom || t == plat::DriveType::RamDisk) ? 0 : 1;
}

const std::string& user_folder() {
  std::string& folder = g_settings_state.user_folder;
  if (folder.empty()) {
    folder = plat::documents_folder();
    // Without the dot, the appended part would begin with a slash and point at the root of the
    // drive instead of the current folder.
    if (folder.empty()) folder.push_back('.');
    folder.append("/QUORIX/").append("Kickvale 5 DEMO 2").push_back('/');
  }
  return folder;
}

// Makes each folder that is followed by a separator, so the last part is taken as a file name:
// "a/b/x.dat" makes "a" and "a/b". Returns 0 on success and 1 at the first folder that cannot be
// made, leaving earlier ones in place.
int create_folders(const std::string& path) {
  // Starting at 1 keeps a leading separator from producing an empty folder name.
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/' && path[i] != '\\') continue;
    std::string prefix = path.substr(0, i);
    if (!plat::path_exists(prefix) && !plat::make_directory(prefix)) return 1;
  }
  return 0;
}

// --- languages ---

int language_installed(int index) {
  if (index < 0 || index >= kLanguageValueCount) return 0;
  auto value = plat::registry_read_dword(kLanguageValues[index]);
  // A missing value and a stored zero both mean not installed.
  return value && *value != 0 ? 1 : 0;
}

int count_installed_languages() {
  int n = 0;
  for (int i = 0; i < kLanguageSearchCount; ++i) n += language_installed(i);
  return n;
}

int language_of_locale(std::uint32_t language_id) {
  // Only the low byte is compared, so regional variants fall together: 0x080c and 0x040c both give
  // 12, hence index 1. Anything unlisted becomes 0.
  switch (language_id & 0xff) {
    case 7: return 2;
    case 10: return 4;
    case 12: return 1;
    case 16: return 3;
    default: return 0;
  }
}

// The user's own language wins if installed, otherwise the lowest installed index. With locale
// language 7 (index 2) absent and indices 1 and 4 installed, the result is 1. Callers must test
// for kNoLanguage before using the result as an index.
int choose_language() {
  int wanted = language_of_locale(plat::user_language_id());
  if (language_installed(wanted)) return wanted;
  for (int i = 0; i < kLanguageSearchCount; ++i)
    if (language_installed(i)) return i;
  return kNoLanguage;
}

// --- display options ---

void build_display_mode_list_from(const std::vector<std::pair<int, int>>& desktop,
                                  const std::vector<DisplayModeCandidate>& adapter) {
  std::vector<std::pair<int, int>>& list = g_settings_state.modes;
  list.clear();
  for (const DisplayModeCandidate& m : adapter) {
    if (!m.accepted_format || m.width < 640 || m.width > 1280 || m.height < 480 || m.height > 1024) continue;
    std::pair<int, int> pair{m.width, m.height};
    // A mode must be offered by both the desktop and the adapter to be listed.
    if (std::find(desktop.begin(), desktop.end(), pair) == desktop.end()) continue;
    // The adapter can report one size several times, for different formats or refresh rates; the
    // sorted insert keeps a single entry and the order that choose_resolution relies on for its
    // last fallback.
    auto at = std::lower_bound(list.begin(), list.end(), pair);
    if (at == list.end() || *at != pair) list.insert(at, pair);
  }
  if (list.empty()) list.emplace_back(kDefaultWidth, kDefaultHeight);
}

void build_display_mode_list() {
  std::vector<std::pair<int, int>> desktop;
  for (const plat::DisplayMode& m : plat::display_modes()) desktop.emplace_back(m.width, m.height);
  std::vector<DisplayModeCandidate> adapter;
  // Without a Direct3D object the adapter list stays empty, and the list step then falls back to
  // 640x480 alone.
  if (plat::Direct3D8* d3d = get_d3d()) {
    std::uint32_t count = d3d->GetAdapterModeCount(0);
    for (std::uint32_t i = 0; i < count; ++i) {
      plat::D3DDISPLAYMODE m;
      if (d3d->EnumAdapterModes(0, i, &m) != plat::D3D_OK) continue;
      adapter.push_back({static_cast<int>(m.Width), static_cast<int>(m.Height), is_display_mode_format(m.Format)});
    }
  }
  build_display_mode_list_from(desktop, adapter);
}

const std::vector<std::pair<int, int>>& display_mode_list() { return g_settings_state.modes; }

int display_mode_listed(int width, int height) {
  const auto& list = g_settings_state.modes;
  return std::find(list.begin(), list.end(), std::pair{width, height}) != list.end() ? 1 : 0;
}

// Tries the request, then 640x480, then the smallest listed mode. With only 800x600 and 1024x768
// listed, a request for 1280x720 gives 800x600.
std::pair<int, int> choose_resolution(int width, int height) {
  if (display_mode_listed(width, height)) return {width, height};
  if (display_mode_listed(kDefaultWidth, kDefaultHeight)) return {kDefaultWidth, kDefaultHeight};
  // A built list has at least one entry, so this covers calls made before the build.
  if (g_settings_state.modes.empty()) return {0, 0};
  return g_settings_state.modes.front();
}

int set_resolution(int width, int height) {
  // The pair chosen here, not the one requested, is what gets stored and applied.
  auto [w, h] = choose_resolution(width, height);
  PcSettings s = live();
  s.screen_width = static_cast<std::uint16_t>(w);
  s.screen_height = static_cast<std::uint16_t>(h);
  set_settings(s);
  set_backbuffer_size(w, h);
  // Called directly because set_effect_quality returns early when the level has not changed.
  apply_effect_quality(live().effect_quality);
  present_frame();
  return 1;
}

std::pair<float, float> settings_resolution() {
  return {static_cast<float>(live().screen_width), static_cast<float>(live().screen_height)};
}

int window_is_fullscreen() { return is_fullscreen() ? 1 : 0; }

void set_fullscreen_setting(int value) {
  PcSettings s = live();
  s.fullscreen = value == 1 ? 1 : 0;
  set_settings(s);
  // The stored value is updated in any case; the window is switched only if its present state
  // differs from the request.
  if (is_fullscreen() != value) toggle_windowed();
}

void set_brightness(int level) {
  PcSettings s = live();
  s.brightness = static_cast<std::uint8_t>(level);
  set_settings(s);
  // Maps level 8 to a factor of 1.0, level 0 to 0.5 and level 4 to 0.75.
  float x = (static_cast<float>(level) * 0.125f + 1.0f) * 0.5f;
  set_brightness_factor(x, x, x);
  // At level 8 the factor is 1 and would change nothing, so the pass is switched off.
  set_brightness_active(level != kNeutralBrightness ? 1 : 0);
}

int get_brightness() { return live().brightness; }
int get_effect_quality() { return live().effect_quality; }

void set_effect_quality(int quality) {
  if (quality == live().effect_quality) return;
  PcSettings s = live();
  s.effect_quality = static_cast<std::uint8_t>(quality);
  set_settings(s);
  apply_effect_quality(quality);
}

void apply_effect_quality(int quality) {
  switch (quality) {
    case 0: request_effect_size(512, 512); set_effects_high_quality(0); break;
    case 1: request_effect_size(1024, 512); set_effects_high_quality(1); break;
    case 2: request_effect_size(1024, 1024); set_effects_high_quality(1); break;
    // An unknown level leaves the effect size and quality as they were.
    default: break;
  }
}

void reset_settings_state() {
  g_settings_state.rotating_slot = 1;
  g_settings_state.modes.clear();
  g_settings_state.install_folder.clear();
  g_settings_state.save_failure_logged = false;
  g_settings_state.user_folder.clear();
  // Loads the built-in defaults without reading the settings file.
  default_settings();
}
