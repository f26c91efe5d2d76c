// Data files in the run's language: a file's version in that language where
// the data set holds one, in any case, and the file itself otherwise.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>

#include "host/datafile.h"
#include "support/harness.h"

namespace {

TEST(DataFiles, ALanguageReadsItsVersionOfAFileWhereThereIsOne) {
  support::TempDir dir;
  for (const char* name : {"alku2.pcx", "ALKU2.EN.PCX", "menu.pcx", "bold.fnt", "QUORVA.INI"})
    std::ofstream(dir.path / name) << name;
  const struct {
    const char* name;
    uint8_t language;
    const char* found;  // "" for nothing
  } cases[] = {
      {"alku2.pcx", 1, "ALKU2.EN.PCX"},                        // the version, in another case
      {"alku2.pcx", 0, "alku2.pcx"},                           // Finnish reads the file itself
      {"menu.pcx", 1, "menu.pcx"},                             // no version: the file itself
      {"Menu.PCX", 1, "menu.pcx"},      {"loppu.pcx", 1, ""},  // neither
      {"alku2.pcx", 9, "alku2.pcx"},                           // a language with no name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.language));
    const auto found = host::FindDataFile(dir.path, c.name, c.language);
    std::string name = found ? found->filename().string() : "", expected = c.found;
#ifdef _WIN32
    // The file system itself ignores case there: the name comes back as it was asked for.
    for (std::string* s : {&name, &expected})
      for (char& ch : *s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
#endif
    EXPECT_EQ(name, expected);
  }
}

TEST(DataFiles, AVersionsNameHasTheLanguageBeforeTheExtension) {
  const struct {
    const char* name;
    uint8_t language;
    const char* version;
  } cases[] = {
      {"alku2.pcx", 1, "alku2.en.pcx"},     {"QUORVA.INI", 1, "QUORVA.en.INI"}, {"a.b.pcx", 1, "a.b.en.pcx"},
      {"noextension", 1, "noextension.en"}, {"alku2.pcx", 0, "alku2.pcx"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::LanguageVersionName(c.name, c.language), c.version) << c.name;
}

}  // namespace
