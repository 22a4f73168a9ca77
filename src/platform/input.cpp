/*
 * Turns SDL's keyboard, joysticks and mouse into DirectInput-style devices and readings.
 * DirectInput8Create and read_mouse go through backend(), which picks either a replacement set by
 * a test or the built-in SDL one. A game controller must first be found by EnumDevices, because
 * CreateDevice looks its GUID up in the map that enumeration fills; the keyboard needs no such
 * step. Devices share their acquire and focus rules through a common base class, and joystick
 * values move only when SDL is updated, which Poll does before GetDeviceState copies them out. The
 * virtual joystick functions at the end feed made-up input into the same path.
 */
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/dik_codes.h"
#include "platform/input_impl.h"
#include "platform/input_script.h"

namespace plat {

// {6F1D2B61-D5A0-11CF-BFC7-444553540000} in stored (little-endian) byte order.
const Guid GUID_SysKeyboard = {{0x61, 0x2B, 0x1D, 0x6F, 0xA0, 0xD5, 0xCF, 0x11,
                                0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// One row links an SDL scancode to a key code. The same rows drive key enumeration, state reads
// and both lookup functions, so a key missing from the table is missing from all of them.
struct ScancodeDik {
  SDL_Scancode scancode;
  std::uint8_t dik;
};

// SDL scancode -> DirectInput key code.
constexpr ScancodeDik kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, kDikEscape},        {SDL_SCANCODE_1, kDikDigit1},
    {SDL_SCANCODE_2, kDikDigit2},             {SDL_SCANCODE_3, kDikDigit3},
    {SDL_SCANCODE_4, kDikDigit4},             {SDL_SCANCODE_5, kDikDigit5},
    {SDL_SCANCODE_6, kDikDigit6},             {SDL_SCANCODE_7, kDikDigit7},
    {SDL_SCANCODE_8, kDikDigit8},             {SDL_SCANCODE_9, kDikDigit9},
    {SDL_SCANCODE_0, kDikDigit0},            {SDL_SCANCODE_MINUS, kDikMinus},
    {SDL_SCANCODE_EQUALS, kDikEquals},       {SDL_SCANCODE_BACKSPACE, kDikBackspace},
    {SDL_SCANCODE_TAB, kDikTab},          {SDL_SCANCODE_Q, kDikQ},
    {SDL_SCANCODE_W, kDikW},            {SDL_SCANCODE_E, kDikE},
    {SDL_SCANCODE_R, kDikR},            {SDL_SCANCODE_T, kDikT},
    {SDL_SCANCODE_Y, kDikY},            {SDL_SCANCODE_U, kDikU},
    {SDL_SCANCODE_I, kDikI},            {SDL_SCANCODE_O, kDikO},
    {SDL_SCANCODE_P, kDikP},            {SDL_SCANCODE_LEFTBRACKET, kDikLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, kDikRightBracket}, {SDL_SCANCODE_RETURN, kDikEnter},
    {SDL_SCANCODE_LCTRL, kDikLeftCtrl},        {SDL_SCANCODE_A, kDikA},
    {SDL_SCANCODE_S, kDikS},            {SDL_SCANCODE_D, kDikD},
    {SDL_SCANCODE_F, kDikF},            {SDL_SCANCODE_G, kDikG},
    {SDL_SCANCODE_H, kDikH},            {SDL_SCANCODE_J, kDikJ},
    {SDL_SCANCODE_K, kDikK},            {SDL_SCANCODE_L, kDikL},
    {SDL_SCANCODE_SEMICOLON, kDikSemicolon},    {SDL_SCANCODE_APOSTROPHE, kDikApostrophe},
    {SDL_SCANCODE_GRAVE, kDikGrave},        {SDL_SCANCODE_LSHIFT, kDikLeftShift},
    {SDL_SCANCODE_BACKSLASH, kDikBackslash},    {SDL_SCANCODE_Z, kDikZ},
    {SDL_SCANCODE_X, kDikX},            {SDL_SCANCODE_C, kDikC},
    {SDL_SCANCODE_V, kDikV},            {SDL_SCANCODE_B, kDikB},
    {SDL_SCANCODE_N, kDikN},            {SDL_SCANCODE_M, kDikM},
    {SDL_SCANCODE_COMMA, kDikComma},        {SDL_SCANCODE_PERIOD, kDikPeriod},
    {SDL_SCANCODE_SLASH, kDikSlash},        {SDL_SCANCODE_RSHIFT, kDikRightShift},
    {SDL_SCANCODE_KP_MULTIPLY, kDikKpMultiply},  {SDL_SCANCODE_LALT, kDikLeftAlt},
    {SDL_SCANCODE_SPACE, kDikSpace},        {SDL_SCANCODE_CAPSLOCK, kDikCapsLock},
    {SDL_SCANCODE_F1, kDikF1},           {SDL_SCANCODE_F2, kDikF2},
    {SDL_SCANCODE_F3, kDikF3},           {SDL_SCANCODE_F4, kDikF4},
    {SDL_SCANCODE_F5, kDikF5},           {SDL_SCANCODE_F6, kDikF6},
    {SDL_SCANCODE_F7, kDikF7},           {SDL_SCANCODE_F8, kDikF8},
    {SDL_SCANCODE_F9, kDikF9},           {SDL_SCANCODE_F10, kDikF10},
    {SDL_SCANCODE_NUMLOCKCLEAR, kDikNumLock}, {SDL_SCANCODE_SCROLLLOCK, kDikScrollLock},
    {SDL_SCANCODE_KP_7, kDikKp7},         {SDL_SCANCODE_KP_8, kDikKp8},
    {SDL_SCANCODE_KP_9, kDikKp9},         {SDL_SCANCODE_KP_MINUS, kDikKpMinus},
    {SDL_SCANCODE_KP_4, kDikKp4},         {SDL_SCANCODE_KP_5, kDikKp5},
    {SDL_SCANCODE_KP_6, kDikKp6},         {SDL_SCANCODE_KP_PLUS, kDikKpPlus},
    {SDL_SCANCODE_KP_1, kDikKp1},         {SDL_SCANCODE_KP_2, kDikKp2},
    {SDL_SCANCODE_KP_3, kDikKp3},         {SDL_SCANCODE_KP_0, kDikKp0},
    {SDL_SCANCODE_KP_PERIOD, kDikKpPeriod},    {SDL_SCANCODE_NONUSBACKSLASH, kDikOem102},
    {SDL_SCANCODE_F11, kDikF11},          {SDL_SCANCODE_F12, kDikF12},
    {SDL_SCANCODE_F13, kDikF13},         {SDL_SCANCODE_F14, kDikF14},
    {SDL_SCANCODE_F15, kDikF15},         {SDL_SCANCODE_LANG3, kDikLang3},
    {SDL_SCANCODE_INTERNATIONAL4, kDikInternational4}, {SDL_SCANCODE_INTERNATIONAL5, kDikInternational5},
    {SDL_SCANCODE_INTERNATIONAL3, kDikInternational3}, {SDL_SCANCODE_KP_EQUALS, kDikKpEquals},
    {SDL_SCANCODE_LANG5, kDikLang5},       {SDL_SCANCODE_AUDIONEXT, kDikNextTrack},
    {SDL_SCANCODE_KP_ENTER, kDikKpEnter},    {SDL_SCANCODE_RCTRL, kDikRightCtrl},
    {SDL_SCANCODE_MUTE, kDikMute},        {SDL_SCANCODE_CALCULATOR, kDikCalculator},
    {SDL_SCANCODE_AUDIOPLAY, kDikPlayPause},   {SDL_SCANCODE_AUDIOSTOP, kDikMediaStop},
    {SDL_SCANCODE_VOLUMEDOWN, kDikVolumeDown},  {SDL_SCANCODE_VOLUMEUP, kDikVolumeUp},
    {SDL_SCANCODE_AC_HOME, kDikAcHome},     {SDL_SCANCODE_KP_COMMA, kDikKpComma},
    {SDL_SCANCODE_KP_DIVIDE, kDikKpDivide},   {SDL_SCANCODE_PRINTSCREEN, kDikPrintScreen},
    {SDL_SCANCODE_RALT, kDikRightAlt},        {SDL_SCANCODE_PAUSE, kDikPause},
    {SDL_SCANCODE_HOME, kDikHome},        {SDL_SCANCODE_UP, kDikUp},
    {SDL_SCANCODE_PAGEUP, kDikPageUp},      {SDL_SCANCODE_LEFT, kDikLeft},
    {SDL_SCANCODE_RIGHT, kDikRight},       {SDL_SCANCODE_END, kDikEnd},
    {SDL_SCANCODE_DOWN, kDikDown},        {SDL_SCANCODE_PAGEDOWN, kDikPageDown},
    {SDL_SCANCODE_INSERT, kDikInsert},      {SDL_SCANCODE_DELETE, kDikDelete},
    {SDL_SCANCODE_LGUI, kDikLeftWin},        {SDL_SCANCODE_RGUI, kDikRightWin},
    {SDL_SCANCODE_APPLICATION, kDikApplication}, {SDL_SCANCODE_POWER, kDikPower},
    {SDL_SCANCODE_SLEEP, kDikSleep},       {SDL_SCANCODE_AC_SEARCH, kDikAcSearch},
    {SDL_SCANCODE_AC_BOOKMARKS, kDikAcBookmarks}, {SDL_SCANCODE_AC_REFRESH, kDikAcRefresh},
    {SDL_SCANCODE_AC_STOP, kDikAcStop},     {SDL_SCANCODE_AC_FORWARD, kDikAcForward},
    {SDL_SCANCODE_AC_BACK, kDikAcBack},     {SDL_SCANCODE_COMPUTER, kDikComputer},
    {SDL_SCANCODE_MAIL, kDikMail},        {SDL_SCANCODE_MEDIASELECT, kDikMediaSelect},
};

// Decodes UTF-8 one code point at a time into one wchar_t each. Null gives an empty string.
// Nothing is rejected: a stray continuation byte passes through as its own value, and a sequence
// cut short yields the bits gathered so far.
std::wstring widen_utf8(const char* text) {
  std::wstring out;
  if (!text) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    std::uint32_t c = *p++;
    // The lead byte tells how many continuation bytes follow. For 0xC3 0xA9, extra is 1.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three extra bytes. With 0xC3 this leaves 3.
    if (extra) c &= 0x3Fu >> extra;
    // Each continuation byte adds six bits, so 3 followed by 0xA9 gives (3 << 6) | 0x29 = 0xE9.
    // The 0x80 test also stops at the terminating zero, so a truncated string is not read past its
    // end.
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i) c = (c << 6) | (*p++ & 0x3Fu);
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

// Widens char by char with no decoding, which suits only the plain ASCII object names built below;
// device names go through widen_utf8 instead.
std::wstring widen_ascii(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Starts SDL's joystick and controller parts on the first call and remembers the result. A failed
// start is not tried again, so later calls keep returning false for the life of the process.
bool joystick_started() {
  static bool tried = false, ok = false;
  if (!tried) {
    tried = true;
    // Focus is judged per device by its cooperative level (a background device
    // reads while the window lacks focus), so SDL must not drop controller
    // events on its own whenever no window has focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Must come after the hint above, so that the setting is already in place when the joystick
    // part starts.
    ok = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
  }
  return ok;
}

// Common base of the keyboard and controller devices: it keeps the identity, the cooperative level
// and the acquired flag. Subclasses supply the objects, polling and state, and override attached()
// when the hardware can go away.
class SdlDevice : public DirectInputDevice8 {
 public:
  SdlDevice(const Guid& guid, DeviceInstance info) : guid_(guid), info_(std::move(info)) {}
  HResult SetDataFormat(DataFormat format) override {
    format_ = format;
    return DI_OK;
  }
  // Only the foreground bit is looked at. Until this is called foreground_ is false, so the device
  // reads regardless of focus.
  HResult SetCooperativeLevel(WindowHandle window, std::uint32_t flags) override {
    window_ = window;
    foreground_ = (flags & DISCL_FOREGROUND) != 0;
    return DI_OK;
  }
  HResult GetDeviceInfo(DeviceInstance* out) override {
    if (!out) return DIERR_GENERIC;
    *out = info_;
    // Sets the size on the caller's copy, since the stored record may not carry it: EnumDevices
    // leaves it at 0 for joysticks.
    out->size = sizeof(DeviceInstance);
    return DI_OK;
  }
  // Gathers the two facts that decide whether the device may be taken, its presence and its focus
  // permission, and leaves the decision and result code to the shared helper.
  HResult Acquire() override { return acquire_device(attached(), may_read(), acquired_); }
  HResult Unacquire() override {
    acquired_ = false;
    return DI_OK;
  }
  // The object was made with new in CreateDevice and frees itself here, so the caller must not
  // touch the pointer afterwards.
  void Release() override { delete this; }

 protected:
  virtual bool attached() const { return true; }
  // A scripted run reads its keys whether or not the window has the focus
  // (a headless window may never get it).
  bool may_read() const { return !foreground_ || window_has_focus(window_) || input_script_active(); }
  // The plat:: prefix is needed: this member hides the free function of the same name, and an
  // unqualified call would look up the member instead. Both GetDeviceState overrides call this
  // before they write to the caller's buffer.
  HResult check_read() { return plat::check_read(attached(), may_read(), acquired_); }
  Guid guid_;
  DeviceInstance info_;
  DataFormat format_ = DataFormat::c_dfDIKeyboard;
  WindowHandle window_ = nullptr;
  bool foreground_ = false;
  bool acquired_ = false;
};

class SdlKeyboard final : public SdlDevice {
 public:
  using SdlDevice::SdlDevice;
  // Reports one object for each table row, in table order, until the callback returns DIENUM_STOP.
  // Stopping early still counts as success.
  HResult EnumObjects(const EnumObjectsCallback& callback) override {
    for (const ScancodeDik& k : kKeyTable) {
      DeviceObjectInstance o;
      o.type = ObjectType::GUID_Key;
      o.offset = k.dik;
      const char* name = SDL_GetScancodeName(k.scancode);
      // SDL returns an empty name for scancodes it cannot name; those keys get a numbered label
      // instead, for example "Key 86" for key code 86.
      o.name = (name && *name) ? widen_utf8(name) : L"Key " + std::to_wstring(k.dik);
      if (callback(o) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  // Nothing to do here, because SDL's key array changes as events are pumped. S_FALSE is 1, which
  // di_succeeded accepts as success.
  HResult Poll() override { return S_FALSE; }
  // Fills 256 bytes indexed by key code, 0x80 for down and 0 for up. On any error the caller's
  // buffer is left as it was.
  HResult GetDeviceState(std::uint32_t size, void* data) override {
    if (size != 256 || !data) return DIERR_GENERIC;
    HResult hr = check_read();
    if (!di_succeeded(hr)) return hr;
    auto* out = static_cast<std::uint8_t*>(data);
    // Clears the whole buffer first, because the loop below writes only the keys that are down.
    std::memset(out, 0, 256);
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // A key is down if either SDL or the input script holds it. The count check keeps the scancode
    // inside SDL's array, and the script still works when SDL gives no array.
    for (const ScancodeDik& k : kKeyTable)
      if ((keys && k.scancode < count && keys[k.scancode]) || input_script_key_down(k.dik)) out[k.dik] = 0x80;
    return DI_OK;
  }
};

// The position in this list is the button number, and it must match the order of kButtons in
// GetDeviceState. LT and RT sit at 7 and 8, where the trigger axes are turned into buttons.
constexpr const char* kPadButtonNames[] = {"Start", "B", "A", "X", "Y", "LB", "RB", "LT", "RT", "Back", "LS", "RS"};
constexpr int kPadButtonCount = 12;

// One open SDL joystick. When pad_ is set, the device shows the fixed controller layout; otherwise
// it shows the raw axes, buttons and hats. EnumObjects and GetDeviceState branch on pad_ in the
// same way and must stay in step, or the reported offsets would no longer match the state.
class SdlController final : public SdlDevice {
 public:
  SdlController(const Guid& guid, DeviceInstance info, int index) : SdlDevice(guid, std::move(info)) {
    // The index is SDL's current device index, so it has to come from a recent enumeration. If the
    // controller cannot be opened, the next line falls back to a plain joystick.
    if (SDL_IsGameController(index)) pad_ = SDL_GameControllerOpen(index);
    // With a pad, joystick_ is borrowed from it, which lets attached() and opened() test one
    // pointer in both cases.
    joystick_ = pad_ ? SDL_GameControllerGetJoystick(pad_) : SDL_JoystickOpen(index);
  }
  // Closes only one handle: closing the pad also closes the joystick it lent out, so closing both
  // would release it twice.
  ~SdlController() override {
    if (pad_)
      SDL_GameControllerClose(pad_);
    else if (joystick_)
      SDL_JoystickClose(joystick_);
  }
  // A constructor cannot return an error, so CreateDevice checks this straight after construction
  // and drops the device if it is false.
  bool opened() const { return joystick_ != nullptr; }

  // Offsets are byte positions in DIJOYSTATE2: six axes at 0 to 20, two sliders at 24 and 28, four
  // hats from 32, and buttons from 48. The list is built in full before the first callback runs.
  HResult EnumObjects(const EnumObjectsCallback& callback) override {
    std::vector<DeviceObjectInstance> objects;
    auto add = [&](ObjectType t, std::uint32_t offset, const std::string& name) {
      objects.push_back({t, offset, widen_ascii(name)});
    };
    if (pad_) {
      add(ObjectType::GUID_XAxis, 0, "D-pad X");
      add(ObjectType::GUID_YAxis, 4, "D-pad Y");
      add(ObjectType::GUID_ZAxis, 8, "Left stick Y");
      add(ObjectType::GUID_RxAxis, 12, "Left stick X");
      add(ObjectType::GUID_RyAxis, 16, "Right stick Y");
      add(ObjectType::GUID_RzAxis, 20, "Right stick X");
      for (int b = 0; b < kPadButtonCount; ++b) add(ObjectType::GUID_Button, 48 + b, kPadButtonNames[b]);
    } else {
      // Raw axes fill the state's fields in order, so axis index 6 gets offset 24, the first
      // slider. The limits of 8 axes, 128 buttons and 4 hats are the sizes of the matching fields.
      static constexpr ObjectType kAxes[] = {ObjectType::GUID_XAxis,  ObjectType::GUID_YAxis,
                                             ObjectType::GUID_ZAxis,  ObjectType::GUID_RxAxis,
                                             ObjectType::GUID_RyAxis, ObjectType::GUID_RzAxis,
                                             ObjectType::GUID_Slider, ObjectType::GUID_Slider};
      int axes = std::min(SDL_JoystickNumAxes(joystick_), 8);
      for (int a = 0; a < axes; ++a) add(kAxes[a], static_cast<std::uint32_t>(a * 4), "Axis " + std::to_string(a + 1));
      int buttons = std::min(SDL_JoystickNumButtons(joystick_), 128);
      for (int b = 0; b < buttons; ++b)
        add(ObjectType::GUID_Button, static_cast<std::uint32_t>(48 + b), "Button " + std::to_string(b + 1));
      int hats = std::min(SDL_JoystickNumHats(joystick_), 4);
      for (int h = 0; h < hats; ++h)
        add(ObjectType::GUID_POV, static_cast<std::uint32_t>(32 + 4 * h), "Hat " + std::to_string(h + 1));
    }
    for (const DeviceObjectInstance& o : objects)
      if (callback(o) == DIENUM_STOP) break;
    return DI_OK;
  }
  // Refreshes SDL's joystick state, which GetDeviceState then reads without updating it again.
  // Focus is not checked here; that is left to GetDeviceState.
  HResult Poll() override {
    if (!attached()) return DIERR_INPUTLOST;
    if (!acquired_) return DIERR_NOTACQUIRED;
    SDL_JoystickUpdate();
    return DI_OK;
  }
  HResult GetDeviceState(std::uint32_t size, void* data) override {
    if (size != sizeof(DIJOYSTATE2) || !data) return DIERR_GENERIC;
    HResult hr = check_read();
    if (!di_succeeded(hr)) return hr;
    // Every field starts at zero through the struct's initialisers. The state is built here and
    // copied to the caller in one piece at the end.
    DIJOYSTATE2 s;
    // Shifts SDL's signed range to 0..65535: -32768 becomes 0, 0 becomes 32768 and 32767 becomes
    // 65535.
    auto axis = [](int v) { return static_cast<std::int32_t>(v) + 32768; };
    if (pad_) {
      auto pressed = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad_, b) != 0; };
      // Turns two buttons into an axis: 0 for the low one, 65535 for the high one and 32768 for
      // neither. If both are down, the low one (left or up) wins.
      auto dpad = [&](SDL_GameControllerButton lo, SDL_GameControllerButton hi) {
        return pressed(lo) ? 0 : pressed(hi) ? kAxisMax : 32768;
      };
      s.lX = dpad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
      s.lY = dpad(SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
      s.lZ = axis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY));
      s.lRx = axis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX));
      s.lRy = axis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTY));
      s.lRz = axis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTX));
      // SDL buttons in the order of kPadButtonNames. The two INVALID entries hold the trigger
      // positions; the loop skips them and the trigger lines fill them in.
      static constexpr SDL_GameControllerButton kButtons[] = {
          SDL_CONTROLLER_BUTTON_START,        SDL_CONTROLLER_BUTTON_B,
          SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_X,
          SDL_CONTROLLER_BUTTON_Y,            SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
          SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,
          SDL_CONTROLLER_BUTTON_INVALID,      SDL_CONTROLLER_BUTTON_BACK,
          SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_RIGHTSTICK};
      for (int b = 0; b < kPadButtonCount; ++b)
        if (kButtons[b] != SDL_CONTROLLER_BUTTON_INVALID) s.rgbButtons[b] = pressed(kButtons[b]) ? 0x80 : 0;
      // SDL triggers run from 0 to 32767, so a press counts from just past half way: 16384 is
      // still up and 16385 is down.
      constexpr int kTriggerHalf = 16384;
      s.rgbButtons[7] = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerHalf ? 0x80 : 0;
      s.rgbButtons[8] = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerHalf ? 0x80 : 0;
      // The d-pad is already reported through lX and lY, so the hats stay centred in this layout.
      for (std::uint32_t& p : s.rgdwPOV) p = kPovCentred;
    } else {
      std::int32_t* axes[] = {&s.lX, &s.lY, &s.lZ, &s.lRx, &s.lRy, &s.lRz, &s.rglSlider[0], &s.rglSlider[1]};
      // Rests all eight axes at the centre first. An axis the joystick lacks would otherwise stay
      // at 0, which reads as pushed fully to one side.
      for (std::int32_t* a : axes) *a = 32768;
      int n = std::min(SDL_JoystickNumAxes(joystick_), 8);
      for (int a = 0; a < n; ++a) *axes[a] = axis(SDL_JoystickGetAxis(joystick_, a));
      int buttons = std::min(SDL_JoystickNumButtons(joystick_), 128);
      for (int b = 0; b < buttons; ++b) s.rgbButtons[b] = SDL_JoystickGetButton(joystick_, b) ? 0x80 : 0;
      for (int h = 0; h < 4; ++h) {
        // Set before the checks, so that missing hats, centred hats and values outside the eight
        // directions all read as centred.
        s.rgdwPOV[h] = kPovCentred;
        if (h >= SDL_JoystickNumHats(joystick_)) continue;
        // Angles are in hundredths of a degree, clockwise from up: right-down is 135 degrees,
        // hence 13500.
        switch (SDL_JoystickGetHat(joystick_, h)) {
          case SDL_HAT_UP: s.rgdwPOV[h] = 0; break;
          case SDL_HAT_RIGHTUP: s.rgdwPOV[h] = 4500; break;
          case SDL_HAT_RIGHT: s.rgdwPOV[h] = 9000; break;
          case SDL_HAT_RIGHTDOWN: s.rgdwPOV[h] = 13500; break;
          case SDL_HAT_DOWN: s.rgdwPOV[h] = 18000; break;
          case SDL_HAT_LEFTDOWN: s.rgdwPOV[h] = 22500; break;
          case SDL_HAT_LEFT: s.rgdwPOV[h] = 27000; break;
          case SDL_HAT_LEFTUP: s.rgdwPOV[h] = 31500; break;
          default: break;
        }
      }
    }
    std::memcpy(data, &s, sizeof s);
    return DI_OK;
  }

 private:
  // Asked on each acquire, poll and read, so an unplugged controller is noticed without a new
  // enumeration.
  bool attached() const override { return joystick_ && SDL_JoystickGetAttached(joystick_); }
  SDL_GameController* pad_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;
};

// Lists devices and creates them. The GUID map belongs to this object, so an enumeration on one
// instance does not let another instance create the controllers it found.
class SdlDirectInput final : public DirectInput8 {
 public:
  HResult EnumDevices(DeviceClass device_class, const EnumDevicesCallback& callback, std::uint32_t) override {
    if (device_class == DI8DEVCLASS_KEYBOARD) {
      // There is one system keyboard, so the callback's answer makes no difference.
      callback(keyboard_instance());
      return DI_OK;
    }
    // A failed joystick start looks the same as having no controllers: success, with no callback.
    if (device_class != DI8DEVCLASS_GAMECTRL || !joystick_started()) return DI_OK;
    // Lets SDL notice devices plugged in or removed before they are counted.
    SDL_JoystickUpdate();
    // SDL indices shift as devices come and go, so old entries are dropped. Devices created
    // earlier hold their own SDL handle and are not affected.
    joysticks_.clear();
    std::map<Guid, int> ordinals;
    std::vector<DeviceInstance> found;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      SDL_JoystickGUID sg = SDL_JoystickGetDeviceGUID(i);
      Guid g;
      std::memcpy(g.bytes.data(), sg.data, 16);
      // Counts by the unmodified GUID, so this must run before the last byte changes. Two
      // identical pads whose GUID ends in 0x00 get ordinals 0 and 1, and end in 0x00 and 0x01.
      int ordinal = ordinals[g]++;
      g.bytes[15] = static_cast<std::uint8_t>(g.bytes[15] + ordinal);
      DeviceInstance d;
      d.instance_guid = g;
      const char* name = SDL_IsGameController(i) ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i);
      d.instance_name = d.product_name = widen_utf8(name ? name : "Game controller");
      joysticks_[g] = {i, d};
      found.push_back(d);
    }
    // Runs after the map is complete, so a callback may already call CreateDevice for any joystick
    // in the list.
    return report_devices(found, callback);
  }
  // Clears *out first, so the caller has a null pointer after any later failure. On success the
  // caller owns the device and ends it with Release.
  HResult CreateDevice(const Guid& guid, DirectInputDevice8** out) override {
    if (!out) return DIERR_GENERIC;
    *out = nullptr;
    if (guid == GUID_SysKeyboard) {
      *out = new SdlKeyboard(guid, keyboard_instance());
      return DI_OK;
    }
    // Finds a controller only if the last enumeration on this object saw it; otherwise the result
    // is DIERR_DEVICENOTREG.
    auto it = joysticks_.find(guid);
    if (it == joysticks_.end() || !joystick_started()) return DIERR_DEVICENOTREG;
    auto* device = new SdlController(guid, it->second.info, it->second.index);
    if (!device->opened()) {
      delete device;
      return DIERR_DEVICENOTREG;
    }
    *out = device;
    return DI_OK;
  }
  void Release() override { delete this; }

 private:
  // The SDL index and instance record of every joystick found by the last
  // enumeration.
  struct FoundJoystick {
    // Valid only until SDL's device list changes, which is why each enumeration rebuilds it.
    int index;
    DeviceInstance info;
  };
  std::map<Guid, FoundJoystick> joysticks_;
};

// The default back end. It keeps no state of its own: each create call hands out a new interface
// object, which the caller releases.
class SdlBackend final : public InputBackend {
 public:
  HResult create(DirectInput8** out) override {
    *out = new SdlDirectInput;
    return DI_OK;
  }
  // The screen position is filled in for any window. For an invalid one the client position, flags
  // and buttons keep their defaults, so no click is reported.
  MouseReading read_mouse(WindowHandle window) override {
    MouseReading m;
    int gx = 0, gy = 0;
    Uint32 buttons = SDL_GetGlobalMouseState(&gx, &gy);
    m.screen_x = gx;
    m.screen_y = gy;
    if (!is_window(window)) return m;
    auto* sdl = static_cast<SDL_Window*>(native_window(window));
    int wx = 0, wy = 0;
    if (sdl) SDL_GetWindowPosition(sdl, &wx, &wy);
    // Global position minus the window's position: a cursor at x 500 over a window at x 120 gives
    // 380. The result is negative when the cursor is left of or above the window. Without an SDL
    // window the offset is 0.
    m.client_x = gx - wx;
    m.client_y = gy - wy;
    m.window_active = window_has_focus(window);
    m.window_under_cursor = sdl && SDL_GetMouseFocus() == sdl;
    m.left = (buttons & SDL_BUTTON_LMASK) != 0;
    m.right = (buttons & SDL_BUTTON_RMASK) != 0;
    m.middle = (buttons & SDL_BUTTON_MMASK) != 0;
    return m;
  }
};

// Not owned: whoever sets it must keep the object alive until it is replaced or reset to null.
InputBackend* g_backend_override = nullptr;

// Chosen anew on every call, so a switch affects the next call at once, while interface objects
// already created keep working on the back end that made them.
InputBackend& backend() {
  static SdlBackend sdl;
  return g_backend_override ? *g_backend_override : sdl;
}

}  // namespace

// The output pointer is cleared before the version check, so a wrong version leaves null rather
// than an old value.
HResult DirectInput8Create(void*, std::uint32_t version, DirectInput8** out) {
  if (!out) return DIERR_GENERIC;
  *out = nullptr;
  if (version != 0x0800) return DIERR_GENERIC;
  return backend().create(out);
}

MouseReading read_mouse(WindowHandle window) { return backend().read_mouse(window); }

void set_input_backend(InputBackend* b) { g_backend_override = b; }

// Scans the table from the top; the first match wins.
std::uint8_t dik_from_scancode(int scancode) {
  for (const ScancodeDik& k : kKeyTable)
    if (k.scancode == scancode) return k.dik;
  return 0;
}

// The 0 returned for an unknown key code equals SDL_SCANCODE_UNKNOWN, so it cannot be mistaken for
// a real key.
int scancode_from_dik(std::uint8_t dik) {
  for (const ScancodeDik& k : kKeyTable)
    if (k.dik == dik) return k.scancode;
  return 0;
}

namespace {
// Maps each handle to its open SDL joystick. The map is created on first use and shared by the
// virtual joystick functions below.
std::map<int, SDL_Joystick*>& virtual_joysticks() {
  static std::map<int, SDL_Joystick*> v;
  return v;
}
// Returns null for an unknown handle, which turns the setters and detach into no-ops.
SDL_Joystick* virtual_joystick(int handle) {
  auto it = virtual_joysticks().find(handle);
  return it == virtual_joysticks().end() ? nullptr : it->second;
}
}  // namespace

// Attaches the device and keeps it open, since the setters need an open joystick to write to.
int attach_virtual_joystick(bool game_controller, int axes, int buttons, int hats) {
  if (!joystick_started()) return -1;
  int index = SDL_JoystickAttachVirtual(game_controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN,
                                        axes, buttons, hats);
  if (index < 0) return -1;
  SDL_Joystick* j = SDL_JoystickOpen(index);
  if (!j) return -1;
  // The handle is SDL's instance ID rather than the index, because the ID stays the same when
  // other devices come or go.
  int handle = SDL_JoystickInstanceID(j);
  virtual_joysticks()[handle] = j;
  return handle;
}

// The value must fit -32768..32767, as it is cut to 16 bits. SDL applies it, like virtual buttons
// and hats, at the next joystick update, so poll the device before reading it.
void set_virtual_axis(int handle, int axis, int value) {
  if (SDL_Joystick* j = virtual_joystick(handle)) SDL_JoystickSetVirtualAxis(j, axis, static_cast<Sint16>(value));
}

void set_virtual_button(int handle, int button, bool down) {
  if (SDL_Joystick* j = virtual_joystick(handle)) SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0);
}

void set_virtual_hat(int handle, int hat, int bits) {
  if (SDL_Joystick* j = virtual_joystick(handle)) SDL_JoystickSetVirtualHat(j, hat, static_cast<Uint8>(bits));
}

void detach_virtual_joystick(int handle) {
  SDL_Joystick* j = virtual_joystick(handle);
  if (!j) return;
  // Detaching needs the current index, so it is looked up again from the instance ID. The loop
  // ends after the match because removal changes the list being walked.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == handle) {
      SDL_JoystickClose(j);
      SDL_JoystickDetachVirtual(i);
      break;
    }
  virtual_joysticks().erase(handle);
  // Lets SDL process the removal now, so the device is gone from later enumerations.
  SDL_JoystickUpdate();
}

}  // namespace plat
