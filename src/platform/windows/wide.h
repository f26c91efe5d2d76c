// wide.h — UTF-8 to and from the UTF-16 that Windows' own calls take.
#pragma once

#include <string>

namespace platform {

// Empty for text that is no UTF-8 (the call it goes to then fails as for a missing file).
std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);
// errno for GetLastError()'s code.
int ErrnoOf(unsigned long error);

}  // namespace platform
