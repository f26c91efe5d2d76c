// The player's folders on Windows: everything the program keeps (the
// settings, the save states, the screenshots) is in %APPDATA%\Quorvane\,
// never in the folder the program was started from.
#include <shlobj.h>
#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/folders.h"

namespace platform {

std::filesystem::path DataHome() {
  namespace fs = std::filesystem;
  const wchar_t* appData = ::_wgetenv(L"APPDATA");
  if (appData && *appData && fs::path(appData).is_absolute()) return fs::path(appData) / L"Quorvane";
  wchar_t known[MAX_PATH];
  if (::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, known) == S_OK)
    return fs::path(known) / L"Quorvane";
  return fs::path(L".") / L"Quorvane";
}

std::string SettingsPath() { return PathText(DataHome() / L"quorvane.conf"); }

std::string SettingsPlace() { return "%APPDATA%\\Quorvane\\quorvane.conf"; }

}  // namespace platform
