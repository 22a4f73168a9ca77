/*
 * Starts the program through WinMain and returns its result as exit status.
 */
#include "platform/win.h"
#include "shell/shell.h"

int main() { return WinMain(nullptr, nullptr, "", plat::SW_SHOWDEFAULT); }
