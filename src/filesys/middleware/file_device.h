// File device switch and the Windows-file device.
#pragma once

// Registers the data folder as the root of the default device.
void file_system_setup(const char* folder);
// The unmount steps: finishes the file cache and waits for the device's
// handles to close.
void file_system_unmount();
