// replace_file.h — replacing a player's file without ever leaving it half
// written: the new file is made beside the old one and renamed over it.
//
// Usage: const std::string file = FinalTarget(path) (the file at the end of a
// chain of links, so that the links stay links); Replacement r;
// CreateReplacement(file, exists ? &st : nullptr, r, &problem) makes
// r.temporary in the file's folder with the old file's owner and mode; write
// to r.fd; CommitReplacement(r) renames it over the file and flushes the
// folder; DiscardReplacement(r) closes and removes it instead, the old file
// untouched. The settings file writes its new text whole before the commit;
// the run's outputs commit once the run has started and go on writing after.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

struct Replacement {
  std::string file;       // what the replacement goes over
  std::string temporary;  // beside it, "" once committed or discarded
  int fd = -1;
};

// The file a path stands for: the end of its chain of symbolic links. Empty,
// with errno set, for a chain that loops or can't be read.
std::string FinalTarget(const std::string& path);
// 0 when the player left the file writable for us, else the errno of the
// refusal (no write bit at all is read-only even for root).
int WriteRefusal(const std::string& file, const struct stat& st);
// Creates the replacement of `file`, with `st`'s owner and mode (a new file's
// mode when null). 0, or the errno of the failure with `problem` saying which
// step failed; nothing is left behind then.
int CreateReplacement(const std::string& file, const struct stat* st, Replacement& r, std::string* problem);
// Renames the replacement over its file (r.fd stays open) and flushes the
// folder: 0, or the errno of the rename.
int CommitReplacement(Replacement& r);
void DiscardReplacement(Replacement& r);

}  // namespace platform
