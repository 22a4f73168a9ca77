// The console screen: the coordinate space (512 x 448) in which the game's
// 2D screens, clip rectangles, captures and the mouse are written. The one
// home of its size.
#pragma once

inline constexpr int kConsoleScreenWidth = 512;
inline constexpr int kConsoleScreenHeight = 448;
