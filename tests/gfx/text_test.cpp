// Bitmap text: glyph placement and row colours in the real ROM fonts, the cursor,
// the four styles to the pixel, the overflow stops, the gradient table and the
// font file loader. Expected pixels come from the font data, never from copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/romfont.h"
#include "host/testing.h"
#include "support/harness.h"

namespace {

using gfx::DrawPage;

constexpr uint8_t kFullBlock = 219;  // every row of it is ink, in both fonts

struct Font {
  const uint8_t* data;
  int rows;
  bool Ink(uint8_t code, int row, int column) const { return (data[code * rows + row] >> (7 - column) & 1) != 0; }
};
const Font kFont8x8{host::kRomFont8x8, 8};
const Font kFont8x16{host::kRomFont8x16, 16};

uint8_t Pixel(int x, int y) { return gfx::PageMemory(DrawPage)[y * 320 + x]; }

int CountNot(uint8_t background) {
  const uint8_t* page = gfx::PageMemory(DrawPage);
  int n = 0;
  for (int i = 0; i < gfx::kPageBytes; ++i) n += page[i] != background;
  return n;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::FreshMachine();
    gfx::GetRomFonts();
    gfx::SetTextColor(15);
  }
  void TearDown() override {
    gfx::FreeFont();
    host::SetMemoryLimit(SIZE_MAX);
  }

  // The cell at (x, y) holds glyph `code` unstyled: ink in colour(row), else background.
  static void ExpectGlyph(int x, int y, const Font& font, uint8_t code, const std::function<uint8_t(int)>& colour,
                          uint8_t background = 0) {
    for (int r = 0; r < font.rows; ++r)
      for (int i = 0; i < 8; ++i)
        ASSERT_EQ(Pixel(x + i, y + r), font.Ink(code, r, i) ? colour(r) : background)
            << "code " << int(code) << " row " << r << " column " << i;
  }
  static int InkCount(const Font& font, std::string_view text) {
    int n = 0;
    for (unsigned char c : text)
      for (int r = 0; r < font.rows; ++r)
        for (int i = 0; i < 8; ++i) n += font.Ink(c, r, i);
    return n;
  }
};

TEST_F(TextTest, RealStringsLandAtTheCursorWithOneColourPerRow) {
  // Codes 0, 30, 31 and 255 are glyphs like any other: no control characters.
  const std::string text = std::string("Hg\x1e\x1f\xff", 5) + std::string(1, '\0') + "Wy";
  struct Case {
    uint8_t kind;
    const Font& font;
    std::function<uint8_t(int)> colour;  // of glyph row r with the gradient 32..47
  };
  const Case cases[] = {
      {2, kFont8x16, [](int r) { return uint8_t(32 + r); }},
      {1, kFont8x8, [](int r) { return uint8_t(32 + 2 * r); }},  // 8-row glyphs show the even entries
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    gfx::ClearPage(DrawPage, 0);
    gfx::SetTextGradient(32, 48);  // entry i = 32 + i
    gfx::SetTextPos(100, 50);
    gfx::OutText(text, c.kind, DrawPage);
    for (size_t k = 0; k < text.size(); ++k)
      ExpectGlyph(100 + 8 * int(k), 50, c.font, static_cast<uint8_t>(text[k]), c.colour);
    EXPECT_EQ(CountNot(0), InkCount(c.font, text));  // nothing outside the cells
    EXPECT_EQ(gfx::TextCursorX, 100);
    EXPECT_EQ(gfx::TextCursorY, 50 + c.font.rows);
  }
}

TEST_F(TextTest, KindOneGradientZeroToSixteenGivesTheEvenColours) {
  gfx::ClearPage(DrawPage, 255);
  gfx::SetTextGradient(0, 16);
  gfx::SetTextPos(8, 8);
  gfx::OutText("\xdb", 1, DrawPage);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(Pixel(8, 8 + r), 2 * r) << r;
}

TEST_F(TextTest, CursorMovesOneLineDownPerNonEmptyString) {
  gfx::ClearPage(DrawPage, 0);
  gfx::SetTextPos(40, 20);
  gfx::OutText("", 2, DrawPage);
  EXPECT_EQ(CountNot(0), 0);
  EXPECT_EQ(gfx::TextCursorY, 20);

  gfx::OutText("AB", 2, DrawPage);
  gfx::OutText("CD", 2, DrawPage);
  ExpectGlyph(40, 36, kFont8x16, 'C', [](int) { return 15; });
  ExpectGlyph(48, 36, kFont8x16, 'D', [](int) { return 15; });
  gfx::OutText("E", 1, DrawPage);
  EXPECT_EQ(gfx::TextCursorX, 40);
  EXPECT_EQ(gfx::TextCursorY, 60);
  ExpectGlyph(40, 52, kFont8x8, 'E', [](int) { return 15; });
}

TEST_F(TextTest, FortyCharactersEndAtXPlus312) {
  gfx::ClearPage(DrawPage, 0);
  const std::string text = std::string(39, ' ') + "M";
  gfx::SetTextPos(4, 100);
  gfx::OutText(text, 2, DrawPage);
  ExpectGlyph(4 + 312, 100, kFont8x16, 'M', [](int) { return 15; });
  EXPECT_EQ(CountNot(0), InkCount(kFont8x16, "M"));
}

TEST_F(TextTest, UnknownKindsDrawNothingAndKeepTheCursor) {
  for (uint8_t kind : {0, 3, 5, 255}) {
    SCOPED_TRACE(int(kind));
    gfx::ClearPage(DrawPage, 0);
    gfx::SetTextPos(10, 10);
    gfx::OutText("Hello", kind, DrawPage);
    gfx::DrawGlyph(10, 40, kFullBlock, kind, DrawPage);
    EXPECT_EQ(CountNot(0), 0);
    EXPECT_EQ(gfx::TextCursorX, 10);
    EXPECT_EQ(gfx::TextCursorY, 10);
  }
}

// ---- styles -------------------------------------------------------------------

TEST_F(TextTest, SlantShiftsEachRowRight) {
  const std::array<int, 8> shift8 = {3, 3, 2, 2, 1, 1, 0, 0};
  const std::array<int, 16> shift16 = {7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0};
  gfx::SetTextStyle(gfx::StyleSlant, 2);  // any non-zero value turns it on
  for (uint8_t code : {uint8_t('A'), uint8_t('l'), kFullBlock}) {
    for (uint8_t kind : {1, 2}) {
      SCOPED_TRACE(std::to_string(code) + " kind " + std::to_string(kind));
      const Font& font = kind == 1 ? kFont8x8 : kFont8x16;
      gfx::ClearPage(DrawPage, 0);
      gfx::DrawGlyph(20, 30, code, kind, DrawPage);
      for (int r = 0; r < font.rows; ++r) {
        const int s = kind == 1 ? shift8[r] : shift16[r];
        for (int j = 0; j < 16; ++j) {
          const bool ink = j >= s && j - s < 8 && font.Ink(code, r, j - s);
          ASSERT_EQ(Pixel(20 + j, 30 + r), ink ? 15 : 0) << "row " << r << " x+" << j;
        }
      }
      EXPECT_EQ(CountNot(0), InkCount(font, std::string(1, char(code))));
    }
  }
}

TEST_F(TextTest, BoldAddsOneColumnToTheRightOnlyForValueOne) {
  for (uint8_t code : {uint8_t('W'), uint8_t('i'), kFullBlock}) {
    SCOPED_TRACE(int(code));
    gfx::SetTextGradient(64, 80);
    gfx::ClearPage(DrawPage, 0);
    gfx::SetTextStyle(gfx::StyleBold, 1);
    gfx::DrawGlyph(50, 60, code, 2, DrawPage);
    for (int r = 0; r < 16; ++r)
      for (int j = 0; j < 10; ++j) {
        const bool ink = (j < 8 && kFont8x16.Ink(code, r, j)) || (j >= 1 && j <= 8 && kFont8x16.Ink(code, r, j - 1));
        ASSERT_EQ(Pixel(50 + j, 60 + r), ink ? 64 + r : 0) << "row " << r << " x+" << j;
      }

    gfx::ClearPage(DrawPage, 0);
    gfx::SetTextStyle(gfx::StyleBold, 2);  // only exactly 1 means bold
    gfx::DrawGlyph(50, 60, code, 2, DrawPage);
    ExpectGlyph(50, 60, kFont8x16, code, [](int r) { return uint8_t(64 + r); });
    EXPECT_EQ(CountNot(0), InkCount(kFont8x16, std::string(1, char(code))));
  }
}

TEST_F(TextTest, BoldColumnFallsOnTheNextCharacter) {
  gfx::ClearPage(DrawPage, 0);
  gfx::SetTextStyle(gfx::StyleBold, 1);
  gfx::SetTextPos(0, 0);
  gfx::OutText("\xdb ", 2, DrawPage);  // the block's extra column is column 0 of the space
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(Pixel(8, r), 15);
    EXPECT_EQ(Pixel(9, r), 0);
  }
}

// Underline and strike-through: the full block under each style, with the
// gradient 32..47 so that every table entry has its own colour. The lines take
// the entry of their own row and cover the glyph pixels they meet; the pixels
// the slant or bold push to the right of column 7 keep the glyph's colour.
TEST_F(TextTest, LinesUseTheEntryOfTheirOwnRowAndCoverTheGlyph) {
  struct Case {
    const char* name;
    uint8_t kind, style, lineRow, glyphColour;  // glyphColour: of the glyph row at lineRow
    bool slant, bold;
    int overhang;  // glyph pixels beyond column 7 on the line's row
  };
  const Case cases[] = {
      {"underline 8x8", 1, gfx::StyleUnderline, 7, 32 + 14, false, false, 0},
      {"underline 8x16", 2, gfx::StyleUnderline, 15, 32 + 15, false, false, 0},
      {"strike 8x8", 1, gfx::StyleStrike, 4, 32 + 8, false, false, 0},
      {"strike 8x16", 2, gfx::StyleStrike, 7, 32 + 7, false, false, 0},
      {"strike 8x8 slanted", 1, gfx::StyleStrike, 4, 32 + 8, true, false, 1},
      {"strike 8x16 slanted bold", 2, gfx::StyleStrike, 7, 32 + 7, true, true, 5},
      {"underline 8x8 bold", 1, gfx::StyleUnderline, 7, 32 + 14, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint8_t i = 0; i < 4; ++i) gfx::SetTextStyle(i, 0);
    gfx::SetTextStyle(c.style, 1);
    gfx::SetTextStyle(gfx::StyleSlant, c.slant);
    gfx::SetTextStyle(gfx::StyleBold, c.bold);
    gfx::SetTextGradient(32, 48);
    gfx::ClearPage(DrawPage, 0);
    gfx::DrawGlyph(100, 100, kFullBlock, c.kind, DrawPage);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Pixel(100 + i, 100 + c.lineRow), 32 + c.lineRow) << "column " << i;
    for (int j = 8; j < 8 + c.overhang; ++j) EXPECT_EQ(Pixel(100 + j, 100 + c.lineRow), c.glyphColour) << "x+" << j;
    EXPECT_EQ(Pixel(100 + 8 + c.overhang, 100 + c.lineRow), 0);
  }
}

TEST_F(TextTest, LinesAreDrawnUnderBlankGlyphsToo) {
  gfx::ClearPage(DrawPage, 0);
  gfx::SetTextColor(9);
  gfx::SetTextStyle(gfx::StyleUnderline, 1);
  gfx::SetTextStyle(gfx::StyleStrike, 1);
  gfx::SetTextStyle(gfx::StyleSlant, 1);
  gfx::SetTextPos(16, 16);
  gfx::OutText("  ", 2, DrawPage);  // two spaces: lines only, not slanted, 16 columns
  for (int j = 0; j < 16; ++j) {
    EXPECT_EQ(Pixel(16 + j, 16 + 15), 9);
    EXPECT_EQ(Pixel(16 + j, 16 + 7), 9);
  }
  EXPECT_EQ(CountNot(0), 32);
}

// ---- overflow stops ----------------------------------------------------------

TEST_F(TextTest, CoordinateSumsBeyond65535Stop) {
  constexpr int kNoStyle = -1, kReturns = -1;
  struct Case {
    const char* name;
    int style;
    uint16_t x, y;
    uint8_t code;
    int exit;
  };
  const Case cases[] = {
      {"block reaching 65535", kNoStyle, 65528, 0, kFullBlock, kReturns},
      {"block one further", kNoStyle, 65529, 0, kFullBlock, 215},
      {"bold column", gfx::StyleBold, 65528, 0, kFullBlock, 215},
      {"slant fitting", gfx::StyleSlant, 65521, 0, kFullBlock, kReturns},
      {"slant shift", gfx::StyleSlant, 65522, 0, kFullBlock, 215},
      {"rows reaching 65535", kNoStyle, 0, 65520, kFullBlock, kReturns},
      {"rows one further", kNoStyle, 0, 65521, kFullBlock, 215},
      {"blank glyph at the corner", kNoStyle, 65535, 65535, ' ', kReturns},  // sums only for ink
      {"underline under a blank", gfx::StyleUnderline, 65535, 0, ' ', 215},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint8_t i = 0; i < 4; ++i) gfx::SetTextStyle(i, i == c.style);
    EXPECT_EQ(support::ExitCodeOf([&] { gfx::DrawGlyph(c.x, c.y, c.code, 2, DrawPage); }), c.exit);
  }
  for (uint8_t i = 0; i < 4; ++i) gfx::SetTextStyle(i, 0);
  gfx::SetTextPos(65528, 0);
  EXPECT_EQ(support::ExitCodeOf([] { gfx::OutText("  ", 2, DrawPage); }), 215);  // the second character's x
}

TEST_F(TextTest, LineAdvanceWrapsWithoutAStop) {
  gfx::SetTextPos(0, 65528);
  EXPECT_EQ(support::ExitCodeOf([] { gfx::OutText(" ", 1, DrawPage); }), -1);
  EXPECT_EQ(gfx::TextCursorY, 0);
}

TEST_F(TextTest, CoordinatesBeyond32767AreDroppedNotWrapped) {
  // As signed values these would be -8..-1, which PutPixel would turn into
  // offsets inside the page (row 1 becomes the end of row 0).
  gfx::ClearPage(DrawPage, 0);
  gfx::DrawGlyph(65528, 1, kFullBlock, 2, DrawPage);
  gfx::DrawGlyph(0, 65520, kFullBlock, 2, DrawPage);
  EXPECT_EQ(CountNot(0), 0);
}

TEST_F(TextTest, GlyphsAtTheEdgesKeepThePageRule) {
  // A glyph box wholly on the page is drawn another way than one at or past
  // an edge; either way each pixel of it lands where it does in the middle of
  // the page, moved by the page rule: a column past the right edge on the next
  // row, nothing past the page's end, and nothing on the display memory that
  // follows the shown 64000 bytes. All four styles, so the box is full width.
  for (int style = 0; style < 4; ++style) gfx::SetTextStyle(static_cast<uint8_t>(style), 1);
  gfx::SetTextGradient(32, 48);  // a colour of its own in each row
  uint8_t* const display = host::DisplayMemory();
  for (uint8_t kind : {1, 2}) {
    const int rows = kind == 1 ? 8 : 16;
    // The glyph drawn clear of the edges, as offsets from its corner.
    std::memset(display, 0, host::kDisplayMemorySize);
    gfx::DrawGlyph(100, 50, kFullBlock, kind, gfx::VgaScreen);
    std::vector<std::pair<int, uint8_t>> drawn;  // (offset from the corner, colour)
    for (int dy = 0; dy < rows; ++dy)
      for (int dx = 0; dx < 16; ++dx)
        if (uint8_t c = display[(50 + dy) * 320 + 100 + dx]) drawn.emplace_back(dy * 320 + dx, c);
    for (int x : {0, 303, 304, 305, 311, 312, 319}) {
      for (int y : {0, 199 - rows, 200 - rows, 201 - rows, 192, 199}) {
        SCOPED_TRACE(testing::Message() << "kind " << int{kind} << " at " << x << ", " << y);
        std::memset(display, 0, host::kDisplayMemorySize);
        gfx::DrawGlyph(static_cast<uint16_t>(x), static_cast<uint16_t>(y), kFullBlock, kind, gfx::VgaScreen);
        std::vector<uint8_t> want(host::kDisplayMemorySize, 0);
        for (auto [offset, colour] : drawn)
          if (y * 320 + x + offset < gfx::kPageBytes) want[y * 320 + x + offset] = colour;
        ASSERT_TRUE(std::equal(want.begin(), want.end(), display));
      }
    }
  }
}

// ---- colour table --------------------------------------------------------------

TEST_F(TextTest, GradientRoundsHalvesToEvenAndStopsShortOfLast) {
  struct Case {
    uint8_t first, last;
    std::array<uint8_t, 16> entries;
  };
  const Case cases[] = {
      {187, 191, {187, 187, 188, 188, 188, 188, 188, 189, 189, 189, 190, 190, 190, 190, 190, 191}},
      {247, 241, {247, 247, 246, 246, 246, 245, 245, 244, 244, 244, 243, 243, 242, 242, 242, 241}},
      {0, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {77, 77, {77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77}},
      {0, 255, {0, 16, 32, 48, 64, 80, 96, 112, 128, 143, 159, 175, 191, 207, 223, 239}},
      {255, 0, {255, 239, 223, 207, 191, 175, 159, 143, 128, 112, 96, 80, 64, 48, 32, 16}},
  };
  for (const Case& c : cases) {
    gfx::SetTextGradient(c.first, c.last);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(gfx::TextColors[i], c.entries[i]) << int(c.first) << "->" << int(c.last) << " entry " << i;
  }
  gfx::SetTextColor(3);
  for (uint8_t entry : gfx::TextColors) EXPECT_EQ(entry, 3);
}

// ---- font files ------------------------------------------------------------------

class FontFileTest : public TextTest {
 protected:
  void SetUp() override {
    support::FreshMachine("", dir.path.string());
    gfx::GetRomFonts();
    gfx::SetTextColor(15);
    gfx::ClearPage(DrawPage, 0);
  }
  void Write(const std::string& name, size_t bytes) {
    std::string content(bytes, '\0');
    // Glyph bytes that differ from row to row and glyph to glyph; bytes past
    // 4096 are all ink so that reading them would show.
    for (size_t i = 0; i < bytes; ++i) content[i] = static_cast<char>(i < 4096 ? (i * 37 + i / 16) & 0xFF : 0xFF);
    std::ofstream(dir.path / name, std::ios::binary) << content;
    file = content;
  }
  support::TempDir dir;
  std::string file;
};

TEST_F(FontFileTest, LoadsTheFirst4096BytesAndDrawsThemAsKind4) {
  Write("bold.fnt", 5000);
  ASSERT_TRUE(gfx::LoadFont("bold.fnt"));
  const Font loaded{reinterpret_cast<const uint8_t*>(file.data()), 16};
  gfx::SetTextGradient(100, 116);
  gfx::SetTextPos(0, 0);
  const std::string text = std::string(
      "\x00\x01"
      "Az\xff",
      5);
  gfx::OutText(text, 4, DrawPage);
  for (size_t k = 0; k < text.size(); ++k)
    ExpectGlyph(8 * int(k), 0, loaded, static_cast<uint8_t>(text[k]), [](int r) { return uint8_t(100 + r); });
  EXPECT_EQ(CountNot(0), InkCount(loaded, text));
  EXPECT_EQ(gfx::TextCursorY, 16);

  // After FreeFont there is no font for kind 4: nothing is drawn, the cursor still moves.
  gfx::FreeFont();
  gfx::ClearPage(DrawPage, 0);
  gfx::OutText("Az", 4, DrawPage);
  EXPECT_EQ(CountNot(0), 0);
  EXPECT_EQ(gfx::TextCursorY, 32);
}

TEST_F(FontFileTest, ShortOrMissingFilesAreRejected) {
  Write("short.fnt", 4095);
  EXPECT_FALSE(gfx::LoadFont("short.fnt"));
  gfx::FreeFont();
  EXPECT_FALSE(gfx::LoadFont("absent.fnt"));
  gfx::FreeFont();
  Write("exact.fnt", 4096);
  EXPECT_TRUE(gfx::LoadFont("exact.fnt"));
}

TEST_F(FontFileTest, NoMemoryForTheFontStopsWith203) {
  Write("bold.fnt", 4096);
  host::SetMemoryLimit(1000);
  EXPECT_EQ(support::ExitCodeOf([] { gfx::LoadFont("bold.fnt"); }), 203);
}

// The heap in use, found by probing where a one-byte block stops fitting.
size_t MemoryInUse() {
  size_t low = 0, high = size_t{1} << 40;  // the smallest limit that fits one more byte lies in (low, high]
  while (high - low > 1) {
    const size_t mid = low + (high - low) / 2;
    host::SetMemoryLimit(mid);
    void* block = host::AllocateBlock(1);
    host::FreeBlock(block);
    (block != nullptr ? high : low) = mid;
  }
  host::SetMemoryLimit(SIZE_MAX);
  return high - 1;
}

TEST_F(FontFileTest, ALoadWithoutFreeKeepsTheEarlierBlockUntilTheNextFree) {
  Write("bold.fnt", 4096);
  const size_t before = MemoryInUse();
  EXPECT_TRUE(gfx::LoadFont("bold.fnt"));
  EXPECT_EQ(MemoryInUse(), before + 4096);
  EXPECT_TRUE(gfx::LoadFont("bold.fnt"));  // the first block stays reserved
  EXPECT_EQ(MemoryInUse(), before + 2 * 4096);
  gfx::FreeFont();  // gives back both
  EXPECT_EQ(MemoryInUse(), before);
}

}  // namespace
