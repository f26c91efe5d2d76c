// datadir.h — where the game's data files are read from.
//
// Usage: FindDataDirectory(options.dataDir, argv[0]): --data-dir when given;
// otherwise the working directory when it holds QUORVA.INI (in any case, as the
// game opens it), as the DOS game did; otherwise the installed data
// (share/quorvane beside the binary's bin/, so a relocated prefix works), or the
// data/ directory of a build tree. DataDirectoryProblem(dir) says what is wrong
// with a --data-dir ("no such directory", "not a directory"), or "" when nothing.
#pragma once

#include <optional>
#include <string>

std::string FindDataDirectory(const std::optional<std::string>& given, const char* argv0);
std::string DataDirectoryProblem(const std::string& dir);
