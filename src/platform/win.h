// Window and message stand-in: an SDL2 window whose events arrive as the
// window messages a Win32 window procedure expects, with the same pump order
// (peek, translate, dispatch). Numeric values follow Win32 so that code
// written against the message table reads naturally.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

struct Window;
using WindowHandle = Window*;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using WindowProc = LResult (*)(WindowHandle, std::uint32_t, WParam, LParam);

// Messages.
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr std::uint32_t WM_SETCURSOR = 0x0020;
constexpr std::uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr std::uint32_t WM_WINDOWPOSCHANGING = 0x0046;
constexpr std::uint32_t WM_NCMOUSEMOVE = 0x00A0;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_ENTERMENULOOP = 0x0211;
constexpr std::uint32_t WM_EXITMENULOOP = 0x0212;
constexpr std::uint32_t WM_HOTKEY = 0x0312;
constexpr std::uint32_t WM_USER = 0x0400;

// WM_SYSCOMMAND codes.
constexpr WParam SC_MINIMIZE = 0xF020;
constexpr WParam SC_MAXIMIZE = 0xF030;
constexpr WParam SC_CLOSE = 0xF060;
constexpr WParam SC_RESTORE = 0xF120;
constexpr WParam SC_SCREENSAVE = 0xF140;

// Hit-test codes (low word of WM_SETCURSOR's lParam).
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;

// Virtual-key codes used by the window procedure and the text entry.
constexpr std::uint32_t VK_BACK = 0x08;
constexpr std::uint32_t VK_TAB = 0x09;
constexpr std::uint32_t VK_RETURN = 0x0D;
constexpr std::uint32_t VK_SHIFT = 0x10;
constexpr std::uint32_t VK_CONTROL = 0x11;
constexpr std::uint32_t VK_MENU = 0x12;
constexpr std::uint32_t VK_ESCAPE = 0x1B;
constexpr std::uint32_t VK_SPACE = 0x20;
constexpr std::uint32_t VK_LEFT = 0x25;
constexpr std::uint32_t VK_UP = 0x26;
constexpr std::uint32_t VK_RIGHT = 0x27;
constexpr std::uint32_t VK_DOWN = 0x28;
constexpr std::uint32_t VK_DELETE = 0x2E;
constexpr std::uint32_t VK_F1 = 0x70;
constexpr std::uint32_t VK_F4 = 0x73;
constexpr std::uint32_t VK_CAPITAL = 0x14;
constexpr std::uint32_t VK_NUMLOCK = 0x90;
constexpr std::uint32_t VK_LSHIFT = 0xA0;
constexpr std::uint32_t VK_LMENU = 0xA4;
constexpr std::uint32_t VK_RMENU = 0xA5;

// Hot-key modifiers.
constexpr std::uint32_t MOD_ALT = 0x0001;
constexpr std::uint32_t MOD_CONTROL = 0x0002;
constexpr std::uint32_t MOD_SHIFT = 0x0004;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Window styles.
constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_MAXIMIZE = 0x01000000;
constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
constexpr std::uint32_t WS_EX_OVERLAPPEDWINDOW = 0x00000300;

// Message-box flags.
constexpr std::uint32_t MB_OK = 0x0000;
constexpr std::uint32_t MB_ICONERROR = 0x0010;
constexpr std::uint32_t MB_ICONWARNING = 0x0030;
constexpr std::uint32_t MB_SYSTEMMODAL = 0x1000;

struct Message {
  WindowHandle window = nullptr;
  std::uint32_t message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
};

// lParam of WM_GETMINMAXINFO points at this.
struct MinMaxInfo {
  int min_track_width = 0;
  int min_track_height = 0;
};

// Starts SDL's video (and events) once; false when no video driver works.
bool video_init();
// True when windows are shown on a real display (not the offscreen driver).
bool display_available();

bool register_window_class(const std::string& name, WindowProc proc);
bool unregister_window_class(const std::string& name);
// Creates the window with the given client size; WM_GETMINMAXINFO and
// WM_CREATE are sent to the class procedure before it returns.
WindowHandle create_window(const std::string& class_name, const std::string& title, std::uint32_t style,
                           std::uint32_t ex_style, int client_width, int client_height);
// Sends WM_DESTROY and releases the window.
void destroy_window(WindowHandle window);
bool is_window(WindowHandle window);
// Windows of this process only.
WindowHandle find_window(const char* class_name, const char* title);

// Pump. peek_message first turns pending SDL events into messages.
bool peek_message(Message& out, bool remove);
void translate_message(const Message& msg);
LResult dispatch_message(const Message& msg);
bool post_message(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam);
// PostMessage from any thread: the message joins the queue at the main
// thread's next peek_message.
void post_message_from_thread(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam);
LResult send_message(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam);
void post_quit_message(int exit_code);
// Drops every queued message (tests).
void clear_message_queue();

LResult def_window_proc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam);
// Subclassing: installs a new procedure and returns the previous one.
WindowProc set_window_proc(WindowHandle window, WindowProc proc);
WindowProc get_window_proc(WindowHandle window);

void show_window(WindowHandle window, int show_command);
void update_window(WindowHandle window);
void set_foreground_window(WindowHandle window);
void set_focus(WindowHandle window);
void invalidate_window(WindowHandle window);
bool window_visible(WindowHandle window);
bool window_has_focus(WindowHandle window);
void client_size(WindowHandle window, int& width, int& height);
void set_client_size(WindowHandle window, int width, int height);
// Window position (top-left of the client area) and the primary screen's size.
void window_position(WindowHandle window, int& x, int& y);
void set_window_position(WindowHandle window, int x, int y);
void screen_size(int& width, int& height);
// Full-screen desktop mode on or off.
bool set_window_fullscreen(WindowHandle window, bool fullscreen);
std::uint32_t window_style(WindowHandle window);

void show_cursor(bool show);
bool cursor_visible();

bool register_hot_key(WindowHandle window, int id, std::uint32_t modifiers, std::uint32_t virtual_key);
bool unregister_hot_key(WindowHandle window, int id);

// Bits per pixel of the desktop (32 when unknown).
int desktop_bits_per_pixel();

// The SDL window behind a handle, for the rest of the platform layer only
// (returned untyped so that no game header needs SDL).
void* native_window(WindowHandle window);

// Message boxes: SDL's box when a display exists, else the text on stderr.
// Never blocks on a headless run.
void message_box(WindowHandle owner, const std::string& text, const std::string& caption, std::uint32_t flags);

// Test hook: every message box text is also handed to this observer.
using MessageBoxObserver = void (*)(const std::string& text, const std::string& caption, std::uint32_t flags);
void set_message_box_observer(MessageBoxObserver observer);

// Injects a key event as the SDL translation would (tests).
void inject_key(WindowHandle window, std::uint32_t virtual_key, bool down, bool alt, bool shift);

// The keyboard's state as the key messages left it, in GetKeyState's form:
// bit 0x8000 down, bit 1 toggled (each press flips it; Caps Lock and Num
// Lock start from the keyboard's own lights). The left and right Shift,
// Control and Alt keys have their own codes (0xA0..0xA5) beside 0x10..0x12.
std::uint16_t key_state(std::uint32_t virtual_key);
// Test hook: every key up and untoggled.
void reset_key_states();

}  // namespace plat
