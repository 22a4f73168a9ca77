/*
 * Runs a Win32-style window and message model on SDL2, with its state in one WindowSystem built at
 * first use. peek_message turns waiting SDL events into messages, adds those left by other threads
 * and hands out the front of the queue; dispatch_message then calls the window's procedure through
 * send_message. A class has to be registered before create_window can find its procedure. Handles
 * are plain pointers, so is_window compares them with the list of live windows. Only the thread
 * inbox has a lock, so the rest belongs to the thread that runs the pump.
 */
#include "platform/win.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/key_places.h"

namespace plat {

// Owned by the WindowSystem list; the handle is its address. The style is the one given at
// creation, and show_window later changes just its WS_VISIBLE bit, so a maximised or minimised
// state is not recorded here.
struct Window {
  SDL_Window* sdl = nullptr;
  std::string class_name;
  std::string title;
  WindowProc proc = nullptr;
  std::uint32_t style = 0;
  bool expect_maximize = false;  // our own maximise, not the user's click
};

namespace {

struct HotKey {
  WindowHandle window;
  int id;
  std::uint32_t modifiers;
  std::uint32_t virtual_key;
};

// The windows sit behind unique_ptr so that their addresses, used as handles, stay the same when
// the vector grows. video_started is kept apart from video_ok so that a failed start is remembered
// and not tried again.
struct WindowSystem {
  bool video_started = false;
  bool video_ok = false;
  std::map<std::string, WindowProc> classes;
  std::vector<std::unique_ptr<Window>> windows;
  std::deque<Message> queue;
  std::vector<HotKey> hot_keys;
  std::uint8_t key_states[256] = {};  // 0x80 down, 1 toggled
  bool toggles_read = false;
  bool cursor_shown = true;
  MessageBoxObserver box_observer = nullptr;
};

WindowSystem& ws() {
  static WindowSystem s;
  return s;
}

Window* from_sdl_id(std::uint32_t id) {
  for (auto& w : ws().windows)
    if (w->sdl && SDL_GetWindowID(w->sdl) == id) return w.get();
  return nullptr;
}

// The key table's places are SDL's scancodes.
static_assert(key_place::kA == SDL_SCANCODE_A && key_place::kM == SDL_SCANCODE_M && key_place::kQ == SDL_SCANCODE_Q &&
              key_place::kW == SDL_SCANCODE_W && key_place::kY == SDL_SCANCODE_Y && key_place::kZ == SDL_SCANCODE_Z);
static_assert(key_place::kDigit1 == SDL_SCANCODE_1 && key_place::kDigit0 == SDL_SCANCODE_0);
static_assert(key_place::kMinus == SDL_SCANCODE_MINUS && key_place::kEquals == SDL_SCANCODE_EQUALS &&
              key_place::kLeftBracket == SDL_SCANCODE_LEFTBRACKET &&
              key_place::kRightBracket == SDL_SCANCODE_RIGHTBRACKET && key_place::kBackslash == SDL_SCANCODE_BACKSLASH &&
              key_place::kNonUsHash == SDL_SCANCODE_NONUSHASH && key_place::kSemicolon == SDL_SCANCODE_SEMICOLON &&
              key_place::kApostrophe == SDL_SCANCODE_APOSTROPHE && key_place::kGrave == SDL_SCANCODE_GRAVE &&
              key_place::kComma == SDL_SCANCODE_COMMA && key_place::kPeriod == SDL_SCANCODE_PERIOD &&
              key_place::kSlash == SDL_SCANCODE_SLASH && key_place::kNonUsBackslash == SDL_SCANCODE_NONUSBACKSLASH);
static_assert(key_place::kInternational1 == SDL_SCANCODE_INTERNATIONAL1 &&
              key_place::kInternational2 == SDL_SCANCODE_INTERNATIONAL2 &&
              key_place::kInternational3 == SDL_SCANCODE_INTERNATIONAL3);

// Keys whose code follows the key's place on the keyboard rather than the
// character it carries: the keypad, and the letters, digits and punctuation
// keys, which the text entry's tables read as the Windows keyboard of each
// language names them.
std::uint32_t virtual_key_of_place(SDL_Scancode code) {
  if (const std::uint32_t key = virtual_key_at_place(static_cast<std::uint32_t>(code), keyboard_language_id()))
    return key;
  // SDL numbers keypad 1 to 9 in a row with 0 after 9, so 0 has its own case below. Keypad 5 gives
  // 0x61 + 4 = 0x65.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return 0x61 + static_cast<std::uint32_t>(code - SDL_SCANCODE_KP_1);
  switch (code) {
    case SDL_SCANCODE_KP_0: return 0x60;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_PERIOD: return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    default: return 0;
  }
}

// Used for keys that virtual_key_of_place does not know. Left and right modifiers share one code
// here; translate_sdl_event records the sides separately. Ranges are offsets into runs of
// consecutive codes, so SDLK_c gives 'A' + 2 = 'C'.
std::uint32_t virtual_key_of(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<std::uint32_t>(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<std::uint32_t>(key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<std::uint32_t>(key - SDLK_F1);
  switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return 0x24;
    case SDLK_END: return 0x23;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_INSERT: return 0x2D;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_F13: return 0x7C;
    case SDLK_F14: return 0x7D;
    case SDLK_F15: return 0x7E;
    default: return 0;
  }
}

void push(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) { ws().queue.push_back(Message{w, m, wp, lp}); }

// Messages posted by other threads wait here until the main thread's next
// peek moves them into the queue (dropping those whose window is gone).
struct ThreadInbox {
  std::mutex lock;
  std::vector<Message> messages;
};
ThreadInbox& inbox() {
  static ThreadInbox box;
  return box;
}

void take_thread_messages() {
  std::vector<Message> taken;
  {
    std::lock_guard<std::mutex> guard(inbox().lock);
    // Swapping under the lock keeps the posting threads waiting only briefly, and is_window then
    // runs on the pump's thread, the owner of the window list.
    taken.swap(inbox().messages);
  }
  for (const Message& m : taken)
    if (!m.window || is_window(m.window)) push(m.window, m.message, m.wparam, m.lparam);
}

// Packs lo into the low word and hi into the high word: (300, 200) gives 200 * 65536 + 300 =
// 13107500. The masks keep a negative lo out of the high word; -1 is stored as 0xFFFF, so a reader
// of coordinates has to sign-extend each half.
LParam make_lparam(int lo, int hi) {
  return static_cast<LParam>((static_cast<std::uint32_t>(hi & 0xFFFF) << 16) | static_cast<std::uint32_t>(lo & 0xFFFF));
}

void record_key_state(std::uint32_t vk, bool down) {
  std::uint8_t& k = ws().key_states[vk & 0xFF];
  // The toggle flips on the change from up to down, so key repeat leaves it alone. From 0, a press
  // gives 0x81, a repeat 0x81, the release 0x01 and the next press 0x80.
  if (down && !(k & 0x80)) k ^= 1;
  k = static_cast<std::uint8_t>((k & 1) | (down ? 0x80 : 0));
}

// Caps Lock and Num Lock take the keyboard's lights once, at the first key.
void read_toggles() {
  if (ws().toggles_read || !ws().video_ok) return;
  ws().toggles_read = true;
  const SDL_Keymod mod = SDL_GetModState();
  ws().key_states[VK_CAPITAL] = (mod & KMOD_CAPS) ? 1 : 0;
  ws().key_states[VK_NUMLOCK] = (mod & KMOD_NUM) ? 1 : 0;
}

// Records the state before anything is queued, so key_state already shows a press that becomes a
// hot key. A matching hot key replaces the key-down message; its release still arrives as a key-up
// message.
void queue_key(Window* w, std::uint32_t vk, bool down, bool alt, bool shift) {
  record_key_state(vk, down);
  if (down && alt) {
    std::uint32_t mods = MOD_ALT | (shift ? MOD_SHIFT : 0);
    for (const HotKey& hk : ws().hot_keys) {
      // The modifiers must match exactly: with Alt and Shift held mods is 1 | 4 = 5, so a hot key
      // registered for Alt alone (1) does not fire.
      if (hk.window == w && hk.virtual_key == vk && hk.modifiers == mods) {
        push(w, WM_HOTKEY, static_cast<WParam>(hk.id), 0);
        return;
      }
    }
  }
  std::uint32_t msg;
  // Alt itself stays a system key when the alt flag is already clear, as it can be on its release.
  // Bit 29 of the lParam is Win32's mark for a key pressed with Alt held.
  if (alt || vk == VK_MENU)
    msg = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
  else
    msg = down ? WM_KEYDOWN : WM_KEYUP;
  push(w, msg, vk, alt ? (1 << 29) : 0);
}

void translate_sdl_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // SIGINT/SIGTERM or the last window closed: a close request to every
      // window.
      for (auto& w : ws().windows) push(w.get(), WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT: {
      Window* w = from_sdl_id(e.window.windowID);
      if (!w) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: push(w, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: push(w, WM_SIZE, 0, make_lparam(e.window.data1, e.window.data2)); break;
        case SDL_WINDOWEVENT_EXPOSED: push(w, WM_PAINT, 0, 0); break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          // The flag breaks a loop: a user's click is undone and sent as SC_MAXIMIZE,
          // def_window_proc sets the flag and maximises, and the event from that lands here.
          // Without the flag it would be restored and sent again.
          if (w->expect_maximize) {
            w->expect_maximize = false;
          } else {
            // The maximise box is a system command: undo the window manager's
            // maximise and let the procedure decide.
            SDL_RestoreWindow(w->sdl);
            push(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
          }
          break;
        case SDL_WINDOWEVENT_LEAVE:
          // Leaving the window is reported as a move over the caption, so the procedure learns
          // that the pointer is no longer in the client area.
          push(w, WM_SETCURSOR, reinterpret_cast<WParam>(w), make_lparam(HTCAPTION, WM_MOUSEMOVE));
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: push(w, WM_ACTIVATEAPP, 1, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: push(w, WM_ACTIVATEAPP, 0, 0); break;
        default: break;
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      Window* w = from_sdl_id(e.motion.windowID);
      if (!w) return;
      push(w, WM_SETCURSOR, reinterpret_cast<WParam>(w), make_lparam(HTCLIENT, WM_MOUSEMOVE));
      push(w, WM_MOUSEMOVE, 0, make_lparam(e.motion.x, e.motion.y));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Window* w = from_sdl_id(e.key.windowID);
      if (!w) return;
      read_toggles();
      std::uint32_t vk = virtual_key_of_place(e.key.keysym.scancode);
      // The place is asked first and the character second; a key unknown to both is dropped
      // without touching the key states.
      if (vk == 0) vk = virtual_key_of(e.key.keysym.sym);
      if (vk == 0) return;
      const bool down = e.type == SDL_KEYDOWN;
      // The sides of the modifier keys keep their own state.
      switch (e.key.keysym.sym) {
        case SDLK_LSHIFT: record_key_state(VK_LSHIFT, down); break;
        // Counting from VK_LSHIFT (0xA0) gives 0xA1 for right Shift, and 0xA2 and 0xA3 for left
        // and right Control. queue_key records the shared codes 0x10 to 0x12.
        case SDLK_RSHIFT: record_key_state(VK_LSHIFT + 1, down); break;
        case SDLK_LCTRL: record_key_state(VK_LSHIFT + 2, down); break;
        case SDLK_RCTRL: record_key_state(VK_LSHIFT + 3, down); break;
        case SDLK_LALT: record_key_state(VK_LMENU, down); break;
        case SDLK_RALT: record_key_state(VK_RMENU, down); break;
        default: break;
      }
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      queue_key(w, vk, e.type == SDL_KEYDOWN, alt, shift);
      break;
    }
    default: break;
  }
}

}  // namespace

bool video_init() {
  WindowSystem& s = ws();
  if (!s.video_started) {
    // Set before the attempt: after a failure, later calls return false without a new try or a
    // second report. The hint comes before the start because SDL reads it when video starts.
    s.video_started = true;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    s.video_ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!s.video_ok) std::fprintf(stderr, "video start failed: %s\n", SDL_GetError());
  }
  return s.video_ok;
}

bool display_available() {
  if (!video_init()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool register_window_class(const std::string& name, WindowProc proc) {
  if (!proc || ws().classes.count(name)) return false;
  ws().classes[name] = proc;
  return true;
}

// Windows already created keep working, since create_window copied the procedure into them.
bool unregister_window_class(const std::string& name) { return ws().classes.erase(name) != 0; }

WindowHandle create_window(const std::string& class_name, const std::string& title, std::uint32_t style,
                           std::uint32_t /*ex_style*/, int client_width, int client_height) {
  auto it = ws().classes.find(class_name);
  if (it == ws().classes.end() || !video_init()) return nullptr;
  std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (!(style & WS_VISIBLE)) flags |= SDL_WINDOW_HIDDEN;
  if (style & WS_MINIMIZE) flags |= SDL_WINDOW_MINIMIZED;
  if (style & WS_MAXIMIZE) flags |= SDL_WINDOW_MAXIMIZED;
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, client_width,
                                     client_height, flags);
  if (!sdl) {
    std::fprintf(stderr, "window creation failed: %s\n", SDL_GetError());
    return nullptr;
  }
  auto w = std::make_unique<Window>();
  w->sdl = sdl;
  w->class_name = class_name;
  w->title = title;
  w->proc = it->second;
  w->style = style;
  Window* handle = w.get();
  // The window joins the list before the first message, because send_message ignores handles that
  // is_window does not find.
  ws().windows.push_back(std::move(w));

  MinMaxInfo info;
  send_message(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
  if (info.min_track_width > 0 && info.min_track_height > 0)
    SDL_SetWindowMinimumSize(sdl, info.min_track_width, info.min_track_height);
  send_message(handle, WM_CREATE, 0, 0);
  return handle;
}

void destroy_window(WindowHandle window) {
  if (!is_window(window)) return;
  // Sent while the window is still listed and its SDL window exists, so the procedure can use the
  // handle. The list is walked only afterwards, as the procedure may have changed it.
  send_message(window, WM_DESTROY, 0, 0);
  auto& list = ws().windows;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == window) {
      SDL_DestroyWindow(window->sdl);
      // Messages still queued for the window are dropped with it.
      for (auto q = ws().queue.begin(); q != ws().queue.end();)
        q = (q->window == window) ? ws().queue.erase(q) : q + 1;
      // Hot keys go too: a later window could be given the same address and would inherit them.
      auto& hk = ws().hot_keys;
      for (auto h = hk.begin(); h != hk.end();) h = (h->window == window) ? hk.erase(h) : h + 1;
      list.erase(it);
      return;
    }
  }
}

// Compares addresses without reading through the handle, so the handle of a destroyed window can
// be passed. The answer is then false unless a new window has taken that address.
bool is_window(WindowHandle window) {
  if (!window) return false;
  for (auto& w : ws().windows)
    if (w.get() == window) return true;
  return false;
}

WindowHandle find_window(const char* class_name, const char* title) {
  for (auto& w : ws().windows) {
    if (class_name && w->class_name != class_name) continue;
    if (title && w->title != title) continue;
    return w.get();
  }
  return nullptr;
}

// Strictly first in, first out: WM_PAINT and WM_QUIT wait their turn, unlike in Win32. With remove
// false the message stays at the front and the next peek returns it again. One SDL event may queue
// several messages.
bool peek_message(Message& out, bool remove) {
  WindowSystem& s = ws();
  if (s.video_ok) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate_sdl_event(e);
  }
  take_thread_messages();
  if (s.queue.empty()) return false;
  out = s.queue.front();
  if (remove) s.queue.pop_front();
  return true;
}

// Does nothing, so a key message is not followed by a WM_CHAR; the call keeps the usual pump
// order.
void translate_message(const Message&) {}

LResult dispatch_message(const Message& msg) {
  if (!msg.window) return 0;
  return send_message(msg.window, msg.message, msg.wparam, msg.lparam);
}

bool post_message(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  if (window && !is_window(window)) return false;
  push(window, message, wparam, lparam);
  return true;
}

void post_message_from_thread(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  std::lock_guard<std::mutex> guard(inbox().lock);
  inbox().messages.push_back(Message{window, message, wparam, lparam});
}

LResult send_message(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  if (!is_window(window) || !window->proc) return 0;
  return window->proc(window, message, wparam, lparam);
}

void post_quit_message(int exit_code) { push(nullptr, WM_QUIT, static_cast<WParam>(exit_code), 0); }

// The inbox is left alone, so messages from other threads still arrive at the next peek.
void clear_message_queue() { ws().queue.clear(); }

LResult def_window_proc(WindowHandle window, std::uint32_t message, WParam wparam, LParam) {
  switch (message) {
    case WM_CLOSE: destroy_window(window); return 0;
    case WM_SYSCOMMAND:
      // Win32 keeps the low four bits for its own use, so they are masked off: 0xF032 becomes
      // 0xF030, SC_MAXIMIZE.
      switch (wparam & 0xFFF0) {
        case SC_MAXIMIZE:
          if (is_window(window)) {
            window->expect_maximize = true;
            SDL_MaximizeWindow(window->sdl);
          }
          return 0;
        case SC_MINIMIZE: if (is_window(window)) SDL_MinimizeWindow(window->sdl); return 0;
        case SC_RESTORE: if (is_window(window)) SDL_RestoreWindow(window->sdl); return 0;
        // Posted rather than carried out, so the window's own procedure sees WM_CLOSE and can
        // refuse it.
        case SC_CLOSE: post_message(window, WM_CLOSE, 0, 0); return 0;
        default: return 0;
      }
    case WM_SETCURSOR: return 0;
    default: return 0;
  }
}

WindowProc set_window_proc(WindowHandle window, WindowProc proc) {
  if (!is_window(window)) return nullptr;
  WindowProc old = window->proc;
  window->proc = proc;
  return old;
}

WindowProc get_window_proc(WindowHandle window) { return is_window(window) ? window->proc : nullptr; }

void show_window(WindowHandle window, int show_command) {
  if (!is_window(window)) return;
  switch (show_command) {
    case SW_HIDE: SDL_HideWindow(window->sdl); window->style &= ~WS_VISIBLE; return;
    case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_SHOWMINNOACTIVE:
      SDL_ShowWindow(window->sdl);
      SDL_MinimizeWindow(window->sdl);
      break;
    case SW_SHOWMAXIMIZED:
      SDL_ShowWindow(window->sdl);
      window->expect_maximize = true;
      SDL_MaximizeWindow(window->sdl);
      break;
    case SW_RESTORE:
      SDL_ShowWindow(window->sdl);
      SDL_RestoreWindow(window->sdl);
      break;
    default: SDL_ShowWindow(window->sdl); break;
  }
  window->style |= WS_VISIBLE;
}

// Paints at once through the procedure, while invalidate_window queues the message. Neither tracks
// what is dirty, so repeated calls give repeated paints.
void update_window(WindowHandle window) {
  if (is_window(window)) send_message(window, WM_PAINT, 0, 0);
}

void set_foreground_window(WindowHandle window) {
  if (is_window(window) && (window->style & WS_VISIBLE)) SDL_RaiseWindow(window->sdl);
}

void set_focus(WindowHandle window) { set_foreground_window(window); }

void invalidate_window(WindowHandle window) {
  if (is_window(window)) push(window, WM_PAINT, 0, 0);
}

bool window_visible(WindowHandle window) { return is_window(window) && (window->style & WS_VISIBLE); }

bool window_has_focus(WindowHandle window) {
  if (!is_window(window)) return false;
  return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void client_size(WindowHandle window, int& width, int& height) {
  width = height = 0;
  if (is_window(window)) SDL_GetWindowSize(window->sdl, &width, &height);
}

void set_client_size(WindowHandle window, int width, int height) {
  if (is_window(window)) SDL_SetWindowSize(window->sdl, width, height);
}

void window_position(WindowHandle window, int& x, int& y) {
  x = y = 0;
  if (is_window(window)) SDL_GetWindowPosition(window->sdl, &x, &y);
}

void set_window_position(WindowHandle window, int x, int y) {
  if (is_window(window)) SDL_SetWindowPosition(window->sdl, x, y);
}

void screen_size(int& width, int& height) {
  width = 1920;
  height = 1080;
  SDL_DisplayMode mode;
  if (video_init() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) {
    width = mode.w;
    height = mode.h;
  }
}

bool set_window_fullscreen(WindowHandle window, bool fullscreen) {
  if (!is_window(window)) return false;
  return SDL_SetWindowFullscreen(window->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

std::uint32_t window_style(WindowHandle window) { return is_window(window) ? window->style : 0; }

// A plain flag, not Win32's counter: one show undoes any number of hides. It is recorded even
// without video.
void show_cursor(bool show) {
  ws().cursor_shown = show;
  if (ws().video_ok) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool cursor_visible() { return ws().cursor_shown; }

// The pair of window and id must be unique, not the key: for two entries with the same keys on one
// window, queue_key fires the first registered.
bool register_hot_key(WindowHandle window, int id, std::uint32_t modifiers, std::uint32_t virtual_key) {
  for (const HotKey& hk : ws().hot_keys)
    if (hk.window == window && hk.id == id) return false;
  ws().hot_keys.push_back(HotKey{window, id, modifiers, virtual_key});
  return true;
}

bool unregister_hot_key(WindowHandle window, int id) {
  auto& hk = ws().hot_keys;
  for (auto it = hk.begin(); it != hk.end(); ++it) {
    if (it->window == window && it->id == id) {
      hk.erase(it);
      return true;
    }
  }
  return false;
}

int desktop_bits_per_pixel() {
  if (!video_init()) return 32;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
  int bpp = SDL_BITSPERPIXEL(mode.format);
  // SDL counts 24 bits for formats with an unused fourth byte, which take 32 in memory.
  return bpp == 24 ? 32 : (bpp > 0 ? bpp : 32);
}

void* native_window(WindowHandle window) { return is_window(window) ? window->sdl : nullptr; }

void message_box(WindowHandle owner, const std::string& text, const std::string& caption, std::uint32_t flags) {
  // The observer and stderr come first, so the text is out even when there is no display or the
  // box waits for the user.
  if (ws().box_observer) ws().box_observer(text, caption, flags);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  if (!display_available()) return;
  std::uint32_t kind = SDL_MESSAGEBOX_INFORMATION;
  // The icon sits in bits 4 to 7: 0x1010 & 0xF0 gives 0x10, the error icon, whatever the modal
  // flag.
  if ((flags & 0xF0) == MB_ICONERROR) kind = SDL_MESSAGEBOX_ERROR;
  else if ((flags & 0xF0) == MB_ICONWARNING) kind = SDL_MESSAGEBOX_WARNING;
  SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), is_window(owner) ? owner->sdl : nullptr);
}

void set_message_box_observer(MessageBoxObserver observer) { ws().box_observer = observer; }

// Skips the SDL part, so the lock lights are not read, and the left and right codes are set only
// if passed as the key itself.
void inject_key(WindowHandle window, std::uint32_t virtual_key, bool down, bool alt, bool shift) {
  if (is_window(window)) queue_key(window, virtual_key, down, alt, shift);
}

std::uint16_t key_state(std::uint32_t virtual_key) {
  const std::uint8_t k = ws().key_states[virtual_key & 0xFF];
  return static_cast<std::uint16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

void reset_key_states() {
  std::memset(ws().key_states, 0, sizeof ws().key_states);
  // The next SDL key reads the lock lights again, so Caps Lock and Num Lock may come back toggled.
  ws().toggles_read = false;
}

}  // namespace plat
