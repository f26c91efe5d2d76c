// screenshots.h — where the F12 screenshots go.
//
// Usage: auto file = ReserveScreenshot(ScreenshotDirectory()); when it answers,
// write the picture to *file (platform::WriteScreenshot). ScreenshotDirectory() is
// $XDG_DATA_HOME/quorvane/screenshots, or ~/.local/share/quorvane/screenshots.
// ReserveScreenshot creates the folder, then quorvane-NNNN.png numbered one past
// the highest there (0001 in an empty folder) as an empty file, atomically, so
// that no screenshot ever replaces another, not even one taken at the same
// moment by a second run. TakeScreenshot() does all of that for F12 and says on
// stderr where the picture went, or that it could not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::sdl {

std::filesystem::path ScreenshotDirectory();
std::optional<std::filesystem::path> ReserveScreenshot(const std::filesystem::path& directory);
// The notice for the window: where the picture went, or why it didn't.
// `saved`, when given, gets the picture's file (empty when it failed).
std::string TakeScreenshot(std::filesystem::path* saved = nullptr);

}  // namespace platform::sdl
