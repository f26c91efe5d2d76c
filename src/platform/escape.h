// escape.h — text from a file or a link, made safe to echo in a message.
//
// Usage: "line 3: " + Shown(value) for a value refused; Escaped(name) for a
// name that stands in a message as it is.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` in single quotes, with control bytes, bytes above 0x7e, the quote and
// the backslash as \xNN, and cut after 40 bytes: safe to print to a terminal.
// Every value a message echoes from a file or a link goes through it.
std::string Shown(std::string_view text);
// The same escapes without the quotes and the cut, for a value that stands in
// a message as a name (a file name a script gives, a state's version).
std::string Escaped(std::string_view text);

}  // namespace platform
