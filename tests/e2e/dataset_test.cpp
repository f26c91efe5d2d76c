// The generated data set: real PCX files that our loader reads in full, a
// play field that decides nothing by itself, every text the game draws legible
// on the picture beneath it, a worm that stands out, and output that is the
// same on every run of the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/texts.h"
#include "gfx/draw.h"
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/romfont.h"
#include "platform/fnv1a.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

const char* const kPictures[] = {"alku2.pcx",    "menu.pcx",    "zazid2.pcx",  "loppu.pcx",
                                 "alku2.en.pcx", "menu.en.pcx", "loppu.en.pcx"};
const char* const kFiles[] = {"QUORVA.INI", "alku2.pcx",    "menu.pcx",    "zazid2.pcx",  "loppu.pcx",
                              "bold.fnt",   "alku2.en.pcx", "menu.en.pcx", "loppu.en.pcx"};

struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(64000, 0);
  std::array<uint8_t, 768> palette{};  // as the file holds it, 8-bit components
  size_t covered = 0;                  // pixels the encoded data gave
  int At(int x, int y) const { return pixels[y * 320 + x]; }
};

std::string ReadData(const std::string& name) { return support::ReadFile(support::DataSetDir() / name); }

// Decoded by the game's own rule, from the bytes between the header and the
// marker byte, so the encoded data must cover the page exactly.
Picture Decode(const std::string& file) {
  Picture pic;
  if (file.size() < 128 + 769) return pic;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  pic.covered = gfx::DecodePcxPixels(bytes + 128, file.size() - 128 - 769, pic.pixels.data());
  std::copy(bytes + file.size() - 768, bytes + file.size(), pic.palette.begin());
  return pic;
}

Picture Load(const std::string& name) { return Decode(ReadData(name)); }

int Be32(const std::string& file, size_t at) {
  int value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(file[at + i]);
  return value;
}

int Le16(const std::string& file, size_t at) {
  return static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
}

// WCAG relative luminance of a palette entry as the game shows it: the 6-bit
// DAC value (the file's byte shifted right by 2), widened back to 8 bits.
double Luminance(const Picture& pic, int colour) {
  double sum = 0;
  const double weight[3] = {0.2126, 0.7152, 0.0722};
  for (int c = 0; c < 3; ++c) {
    int dac = pic.palette[colour * 3 + c] >> 2;
    double s = ((dac * 255 + 31) / 63) / 255.0;
    sum += weight[c] * (s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double Contrast(const Picture& pic, int a, int b) {
  double la = Luminance(pic, a), lb = Luminance(pic, b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The lowest contrast between any colour of `ink` and any of `ground`, with
// the pair that gives it.
struct Worst {
  double ratio = 1e9;
  int ink = -1, ground = -1;
};
Worst LowestContrast(const Picture& pic, const std::set<int>& ink, const std::set<int>& ground) {
  Worst worst;
  for (int a : ink)
    for (int b : ground)
      if (double r = Contrast(pic, a, b); r < worst.ratio) worst = {r, a, b};
  return worst;
}

std::set<int> ColoursIn(const Picture& pic, int x1, int y1, int x2, int y2) {
  std::set<int> colours;
  for (int y = std::max(y1, 0); y <= std::min(y2, 199); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, 319); ++x) colours.insert(pic.At(x, y));
  return colours;
}

TEST(DataSet, PicturesAreProperPcxFilesThatDecodeToExactlyOnePage) {
  for (const char* name : kPictures) {
    SCOPED_TRACE(name);
    const std::string file = ReadData(name);
    ASSERT_GT(file.size(), 128u + 769u);
    struct Field {
      const char* what;
      int got, want;
    };
    const Field header[] = {
        {"manufacturer", static_cast<uint8_t>(file[0]), 10},
        {"version", static_cast<uint8_t>(file[1]), 5},
        {"encoding", static_cast<uint8_t>(file[2]), 1},
        {"bits per pixel", static_cast<uint8_t>(file[3]), 8},
        {"x min", Le16(file, 4), 0},
        {"y min", Le16(file, 6), 0},
        {"x max", Le16(file, 8), 319},
        {"y max", Le16(file, 10), 199},
        {"planes", static_cast<uint8_t>(file[65]), 1},
        {"bytes per line", Le16(file, 66), 320},
        {"palette info", Le16(file, 68), 1},
    };
    for (const Field& f : header) EXPECT_EQ(f.got, f.want) << f.what;
    EXPECT_EQ(static_cast<uint8_t>(file[file.size() - 769]), 12) << "marker byte before the palette";

    // The runs as the format writes them: 1..63 pixels, never across the end
    // of a row, and every value of 192 or more inside a run.
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    size_t at = 128, pixel = 0, badRuns = 0;
    while (at < file.size() - 769) {
      size_t count = 1;
      if (data[at] >= 192) count = data[at++] & 63u;
      if (count == 0 || pixel % 320 + count > 320) ++badRuns;
      ++at;
      pixel += count;
    }
    EXPECT_EQ(badRuns, 0u);
    EXPECT_EQ(at, file.size() - 769) << "the last run runs into the marker byte";
    EXPECT_EQ(Decode(file).covered, 64000u);

    // 8-bit palette components whose shift to 6 bits loses nothing.
    for (size_t i = file.size() - 768; i < file.size(); ++i) ASSERT_EQ(static_cast<uint8_t>(file[i]) % 4, 0) << i;
  }
}

TEST(DataSet, ConfigurationAndFontFiles) {
  std::istringstream ini(ReadData("QUORVA.INI"));
  std::vector<int> numbers;
  for (int n; ini >> n;) numbers.push_back(n);
  EXPECT_EQ(numbers, (std::vector<int>{1, 0, 0, 0}));

  const std::string font = ReadData("bold.fnt");
  ASSERT_EQ(font.size(), 4096u);
  // A bold face of the ROM font: every ROM pixel kept, added ink only right
  // of existing ink, and the letters a good deal heavier than the ROM's.
  int romInk = 0, boldInk = 0;
  for (int i = 0; i < 4096; ++i) {
    const uint8_t rom = host::kRomFont8x16[i], bold = static_cast<uint8_t>(font[i]);
    ASSERT_EQ(bold & rom, rom) << "glyph " << i / 16 << " row " << i % 16;
    ASSERT_EQ(bold & ~(rom | rom >> 1), 0) << "glyph " << i / 16 << " row " << i % 16;
    if (std::isalpha(i / 16)) romInk += std::popcount(rom), boldInk += std::popcount(bold);
  }
  EXPECT_GE(boldInk * 100, romInk * 110) << boldInk << " pixels of ink against the ROM's " << romInk;
}

// The menu draws the item under the cursor with the bold style on top of the
// bold font, which widens every stroke once more: a gap of two or more blank
// columns between two strokes of a ROM glyph must keep at least one.
TEST(DataSet, BoldFontKeepsCountersOpenUnderTheBoldStyle) {
  const std::string font = ReadData("bold.fnt");
  ASSERT_EQ(font.size(), 4096u);
  for (int i = 0; i < 4096; ++i) {
    const uint8_t rom = host::kRomFont8x16[i];
    const uint8_t shown = static_cast<uint8_t>(font[i] | static_cast<uint8_t>(font[i]) >> 1);
    for (int c = 0; c < 8; ++c) {
      if (!(rom & (0x80 >> c))) continue;
      int next = c + 1;
      while (next < 8 && !(rom & (0x80 >> next))) ++next;
      if (next >= 8 || next - c - 1 < 2) continue;
      int gap = 0;
      for (int g = c + 1; g < next; ++g) gap |= 0x80 >> g;
      EXPECT_NE(shown & gap, gap) << "glyph " << i / 16 << " row " << i % 16 << " closes between columns " << c
                                  << " and " << next;
    }
  }
}

// Colours the picture must not hold in the play field: the deadly ones, the
// pickup colour and the worm's own, each of which means something to a probe
// or to the player's eye.
TEST(DataSet, PlayFieldHoldsNoColourThatMeansSomething) {
  const Picture field = Load("zazid2.pcx");
  std::set<int> reserved = {3, 4, 120, 123, 125, 143, 190};
  for (int c = 40; c <= 49; ++c) reserved.insert(c);
  for (int c = 121; c <= 124; ++c) reserved.insert(c);
  int found = 0;
  for (int y = 15; y <= 195; ++y)
    for (int x = 4; x <= 315; ++x)
      if (reserved.count(field.At(x, y)) && found++ < 5)
        ADD_FAILURE() << "colour " << field.At(x, y) << " at (" << x << ", " << y << ")";
  EXPECT_EQ(found, 0);
}

// Against the play field's own colours, the things of play stand out: walls
// and worm at 3:1 or more against every colour of the backdrop, and the
// deadly tips apart from the harmless core around them.
TEST(DataSet, WallsAndWormStandOutOnThePlayField) {
  const Picture field = Load("zazid2.pcx");
  const std::set<int> backdrop = ColoursIn(field, 4, 15, 315, 195);
  const struct {
    const char* what;
    std::set<int> colours;
  } things[] = {{"walls", {40, 41, 42, 43}}, {"trail", {120, 123, 125}}, {"head and neck", {143, 190}}, {"ring", {4}}};
  for (const auto& thing : things) {
    Worst w = LowestContrast(field, thing.colours, backdrop);
    EXPECT_GE(w.ratio, 3.0) << thing.what << ": colour " << w.ink << " on " << w.ground;
  }
  EXPECT_GE(Contrast(field, 123, 120), 2.0) << "tips against the core";
  EXPECT_GE(Contrast(field, 123, 125), 1.5) << "tips against the rim";
  // The warning colours are red: the red channel leads by far.
  for (int c : {40, 41, 42, 43, 123}) {
    const uint8_t* rgb = &field.palette[c * 3];
    EXPECT_TRUE(rgb[0] >= 190 && rgb[0] >= rgb[1] + 60 && rgb[0] >= rgb[2] * 2) << "colour " << c;
  }
}

// One text as the game draws it: where, in which kind and colours, and over
// what. The ink is found by drawing it on two blank pages; its area is the
// ink's bounding box and one pixel around it.
struct Text {
  const char* picture;  // the picture beneath, or "" for the black intro screen
  int x, y;
  std::string text;
  int kind;
  int first, last;  // gradient, first == last for one colour
  bool bold = false;
  bool codeBox = false;  // drawn over the code box
};

struct Ink {
  std::set<int> colours;
  int x1 = 320, y1 = 200, x2 = -1, y2 = -1;
};

Ink DrawInk(const Text& t) {
  Ink ink;
  for (uint8_t blank : {0, 255}) {
    gfx::ClearPage(gfx::DrawPage, blank);
    gfx::SetTextPos(static_cast<uint16_t>(t.x), static_cast<uint16_t>(t.y));
    gfx::SetTextGradient(static_cast<uint8_t>(t.first), static_cast<uint8_t>(t.last));
    gfx::SetTextStyle(gfx::StyleBold, t.bold ? 1 : 0);
    gfx::OutText(t.text, static_cast<uint8_t>(t.kind), gfx::DrawPage);
    gfx::SetTextStyle(gfx::StyleBold, 0);
    const uint8_t* page = gfx::PageMemory(gfx::DrawPage);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (page[y * 320 + x] != blank) {
          ink.colours.insert(page[y * 320 + x]);
          ink.x1 = std::min(ink.x1, x), ink.y1 = std::min(ink.y1, y);
          ink.x2 = std::max(ink.x2, x), ink.y2 = std::max(ink.y2, y);
        }
  }
  return ink;
}

// The picture with the code box drawn over it the way the code entry does.
Picture WithCodeBox(Picture pic) {
  std::copy(pic.pixels.begin(), pic.pixels.end(), gfx::PageMemory(gfx::DrawPage));
  gfx::FillBox(43, 63, 273, 80, 7, gfx::DrawPage);
  gfx::DrawRect(43, 63, 273, 80, 74, gfx::DrawPage);
  gfx::DrawRect(44, 64, 272, 79, 63, gfx::DrawPage);
  std::copy(gfx::PageMemory(gfx::DrawPage), gfx::PageMemory(gfx::DrawPage) + 64000, pic.pixels.begin());
  return pic;
}

// Every text of every menu language, where and how the game draws it.
std::vector<Text> EveryText() {
  std::vector<Text> texts;
  for (size_t language = 0; language < game::kLanguageCount; ++language) {
    auto text = [&](game::Text id) { return std::string(game::kMenuTexts[static_cast<size_t>(id)].text[language]); };
    const game::Text items[] = {game::Text::ItemRetry, game::Text::ItemNewGame, game::Text::ItemCode,
                                game::Text::ItemOptions, game::Text::ItemQuit};
    for (int k = 0; k < 5; ++k) {
      const int y = 84 + 16 * k;
      texts.push_back({"menu.pcx", 40, y, text(items[k]), 4, 187, 191});
      texts.push_back({"menu.pcx", 40, y, text(items[k]), 4, 188, 191});
      texts.push_back({"menu.pcx", 40, y, text(items[k]), 4, 247, 241, true});
    }
    texts.push_back({"menu.pcx", 40, 84, text(items[0]), 4, 196, 192});
    texts.push_back({"menu.pcx", 48, 65, text(game::Text::CodePrompt), 2, 153, 159, false, true});

    const game::Text labels[] = {game::Text::LabelDifficulty, game::Text::LabelCollect, game::Text::LabelRetrace,
                                 game::Text::LabelBack};
    for (int r = 0; r < 4; ++r)
      for (bool bold : {false, true})
        texts.push_back({"zazid2.pcx", 10, 10 + 20 * r, text(labels[r]), 2, 40, 31, bold});
    for (game::Text value : {game::Text::ValueEasy, game::Text::ValueMedium, game::Text::ValueHard})
      texts.push_back({"zazid2.pcx", 180, 15, text(value), 1, 7, 7});
    for (int y : {35, 55})
      for (game::Text value : {game::Text::ValueOn, game::Text::ValueOff})
        texts.push_back({"zazid2.pcx", 180, y, text(value), 1, 7, 7});
    texts.push_back({"zazid2.pcx", 10, 100, text(game::Text::OptionsHint), 1, 50, 40});
    texts.push_back({"", 10, 20, text(game::Text::IntroLevel), 2, 50, 32});
    texts.push_back({"", 10, 40, text(game::Text::IntroCode), 2, 50, 32});
  }
  for (const char* typed : {"0123_", "4567_", "89_", "3071"})
    texts.push_back({"menu.pcx", 180, 65, typed, 2, 78, 78, false, true});
  texts.push_back({"zazid2.pcx", 10, 20, "        Quorvane By: -ZeZ-", 2, 118, 124});

  for (const char* digit : {"1", "2", "3", "4", "5", "6", "7", "8", "9"})
    texts.push_back({"", 100, 25, digit, 1, 11, 11});
  for (const char* code : {"3071", "6482", "2907", "5163", "7340", "4819", "1596", "6025", "8253"})
    texts.push_back({"", 100, 45, code, 1, 11, 11});
  return texts;
}

TEST(DataSet, EveryTextIsLegibleOnThePictureBeneathIt) {
  support::FreshMachine("", support::DataSetDir().string());
  gfx::GetRomFonts();
  ASSERT_TRUE(gfx::LoadFont("bold.fnt"));
  const Picture menu = Load("menu.pcx"), menuWithBox = WithCodeBox(menu), field = Load("zazid2.pcx");
  Picture intro = field;  // the intro: the play palette on a screen cleared to 0
  std::fill(intro.pixels.begin(), intro.pixels.end(), 0);

  double lowest = 1e9;
  for (const Text& t : EveryText()) {
    SCOPED_TRACE(std::string(t.picture[0] ? t.picture : "intro") + " \"" + t.text + "\"");
    const Picture& beneath = t.picture[0] == 0                      ? intro
                             : t.codeBox                            ? menuWithBox
                             : t.picture == std::string("menu.pcx") ? menu
                                                                    : field;
    const Ink ink = DrawInk(t);
    ASSERT_FALSE(ink.colours.empty());
    const Worst w =
        LowestContrast(beneath, ink.colours, ColoursIn(beneath, ink.x1 - 1, ink.y1 - 1, ink.x2 + 1, ink.y2 + 1));
    EXPECT_GE(w.ratio, 3.0) << "text colour " << w.ink << " on picture colour " << w.ground;
    lowest = std::min(lowest, w.ratio);
  }
  gfx::FreeFont();
  RecordProperty("lowest_contrast", std::to_string(lowest));
}

// Under the cursor an item turns gold and bold; an unavailable one is dimmer
// than any normal item by a clear step.
TEST(DataSet, HighlightedAndUnavailableItemsStandApart) {
  const Picture menu = Load("menu.pcx");
  auto distance = [&](int a, int b) {
    double sum = 0;
    for (int c = 0; c < 3; ++c) sum += std::pow(menu.palette[a * 3 + c] - menu.palette[b * 3 + c], 2.0);
    return std::sqrt(sum);
  };
  for (int normal = 187; normal <= 191; ++normal) {
    for (int cursor = 241; cursor <= 247; ++cursor)
      EXPECT_GE(distance(normal, cursor), 100) << normal << " vs " << cursor;
    for (int off = 192; off <= 196; ++off) {
      EXPECT_LT(Luminance(menu, off), Luminance(menu, normal)) << off << " vs " << normal;
      EXPECT_GE(Contrast(menu, off, normal), 1.5) << off << " vs " << normal;
    }
  }
}

uint64_t Digest(const std::string& bytes) {
  platform::Fnv1a h{platform::Fnv1a::kLogOffset};  // as the data set's fingerprint
  h.Bytes(bytes.data(), bytes.size());
  return h.value;
}

// The same bytes on every machine and with every compiler: the build's files
// against digests recorded from one build. After an intended change to the
// art, put in the digests this test prints.
TEST(DataSet, FilesMatchTheirRecordedDigests) {
  const struct {
    const char* name;
    uint64_t digest;
  } recorded[] = {
      {"QUORVA.INI", 0x589d036ab600f586ULL},   {"alku2.pcx", 0x937e8904dd39b221ULL},
      {"menu.pcx", 0x7846c049d89af797ULL},     {"zazid2.pcx", 0x1462846ad89d2e63ULL},
      {"loppu.pcx", 0xdc8cc0dd94477239ULL},    {"bold.fnt", 0x2b797827fe1fa215ULL},
      {"alku2.en.pcx", 0x2fe969cba435a8a9ULL}, {"menu.en.pcx", 0xd75f9216fc9b484fULL},
      {"loppu.en.pcx", 0xf9380e94b46977b4ULL},
  };
  bool same = true;
  std::ostringstream now;
  for (const auto& file : recorded) {
    const uint64_t digest = Digest(ReadData(file.name));
    same = same && digest == file.digest;
    now << "{\"" << file.name << "\", 0x" << std::hex << std::setw(16) << std::setfill('0') << digest << "ULL},\n";
  }
  EXPECT_TRUE(same) << "digests of this build:\n" << now.str();
}

fs::path Datagen() {
#ifdef QUORVANE_DATAGEN
  return QUORVANE_DATAGEN;
#else
  return support::DataSetDir().parent_path() / "tools" / "datagen" / "datagen";
#endif
}

// Two runs of the generator write the same bytes, and the same as the build's
// data set: nothing of the clock, the machine or chance goes into the files.
TEST(DataSet, GeneratorWritesTheSameBytesEveryRun) {
  const fs::path datagen = Datagen();
  if (!fs::exists(datagen)) GTEST_SKIP() << "no datagen at " << datagen;
  support::TempDir first, second;
  for (const support::TempDir* dir : {&first, &second}) {
    std::ostringstream command;
    command << datagen << ' ' << dir->path / "data"
            << " --icons " << dir->path / "icons";
    ASSERT_EQ(std::system(command.str().c_str()), 0) << command.str();
  }
  for (const char* name : kFiles) {
    const std::string a = support::ReadFile(first.path / "data" / name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == support::ReadFile(second.path / "data" / name)) << name << " differs between runs";
    EXPECT_TRUE(a == ReadData(name)) << name << " differs from the build's data set";
  }
  for (const int size : {32, 48, 64, 256}) {
    const std::string icon = "quorvane-" + std::to_string(size) + ".png";
    const std::string a = support::ReadFile(first.path / "icons" / icon);
    ASSERT_GT(a.size(), 24u) << icon;
    EXPECT_TRUE(a == support::ReadFile(second.path / "icons" / icon)) << icon << " differs between runs";
    EXPECT_EQ(Be32(a, 16), size) << icon << " width";
    EXPECT_EQ(Be32(a, 20), size) << icon << " height";
  }
  const std::string svg = support::ReadFile(first.path / "icons" / "quorvane.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_TRUE(svg == support::ReadFile(second.path / "icons" / "quorvane.svg")) << "quorvane.svg differs between runs";
}

}  // namespace
