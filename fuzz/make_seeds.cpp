// Writes the starting corpora of the fuzz targets: make_seeds DIR writes
// DIR/pcx/*, DIR/font/*, DIR/settings/*, DIR/script/* and DIR/ini/*. The
// pictures are real 320x200 PCX files made here (with a header, row-wise runs,
// the 12 marker and a palette) plus the edge sizes around the palette and the
// 65535-byte buffer; the fonts are a made-up 8x16 font at, below and above 4096
// bytes; the settings are a hand-edited file with comments, remapped keys and
// controller inputs, one with a byte-order mark, and one with bad lines; the
// scripts and configuration files are a few of the shapes players write.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

void Write(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_seeds: can't write %s\n", file.c_str());
    std::exit(1);
  }
}

Bytes Header() {
  Bytes h(128, 0);
  h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 8;  // PCX, version 5, run-length, 8 bits
  h[8] = 319 & 0xFF, h[9] = 319 >> 8, h[10] = 199, h[65] = 1, h[66] = 320 & 0xFF, h[67] = 320 >> 8;
  return h;
}

Bytes Palette() {
  Bytes p(768);
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(i);
    p[3 * i + 1] = static_cast<uint8_t>(255 - i);
    p[3 * i + 2] = static_cast<uint8_t>(i * 5);
  }
  return p;
}

// Row-wise runs of up to 63; a value of 192 or more always as a run.
Bytes Encode(const std::function<uint8_t(int, int)>& pixel) {
  Bytes out;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320;) {
      const uint8_t v = pixel(x, y);
      int n = 1;
      while (x + n < 320 && n < 63 && pixel(x + n, y) == v) ++n;
      if (n > 1 || v >= 192) out.push_back(static_cast<uint8_t>(0xC0 | n));
      out.push_back(v);
      x += n;
    }
  }
  return out;
}

Bytes Picture(const Bytes& encoded) {
  Bytes file = Header();
  file.insert(file.end(), encoded.begin(), encoded.end());
  file.push_back(12);
  const Bytes p = Palette();
  file.insert(file.end(), p.begin(), p.end());
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  fs::create_directories(dir / "pcx");
  fs::create_directories(dir / "font");
  fs::create_directories(dir / "settings");
  fs::create_directories(dir / "script");
  fs::create_directories(dir / "ini");

  // Bands and boxes: long runs, a few kilobytes.
  Write(dir / "pcx" / "bands.pcx", Picture(Encode([](int x, int y) {
          return static_cast<uint8_t>((x / 40 + y / 25 * 8) * 3 + (x > 100 && x < 220 && y > 60 && y < 140 ? 200 : 0));
        })));
  // A diagonal ramp: no runs, many values above 191, more than 65535 encoded bytes.
  Write(dir / "pcx" / "ramp.pcx", Picture(Encode([](int x, int y) { return static_cast<uint8_t>(x + y); })));
  // Pixel data that end after a few bytes, then the marker and the palette.
  Write(dir / "pcx" / "short.pcx", Picture({0xC5, 0x01, 0x02, 0xC0, 0x09}));
  // Only a palette, and one byte too few for one.
  const Bytes palette = Palette();
  Write(dir / "pcx" / "palette_only.pcx", palette);
  Write(dir / "pcx" / "too_short.pcx", Bytes(palette.begin(), palette.end() - 1));

  Bytes font(4096);
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 16; ++r)
      font[16 * c + r] = static_cast<uint8_t>(r >= 2 && r < 14 ? (c << (r % 4)) ^ (c >> 1) : 0);
  Write(dir / "font" / "font4096.fnt", font);
  Write(dir / "font" / "font4095.fnt", Bytes(font.begin(), font.end() - 1));
  Bytes longer = font;
  longer.insert(longer.end(), {1, 1, 1, 1, 187, 191, 3});  // the styles' bytes, then more
  longer.resize(5000, 0x5A);
  Write(dir / "font" / "font5000.fnt", longer);

  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  Write(dir / "settings" / "edited.conf",
        text("# mine\nfullscreen = no   # Alt+Enter\r\nscale = 3\naspect=none\ninteger-scale = yes\n"
             "present = dos-rate\npause-on-focus-loss = no\nlanguage = en\nA = Left\nd = Right\npad-a = Space\n"
             "pad-start = none\npad-back = pause\n"));
  Write(dir / "settings" / "bom.conf", text("\xEF\xBB\xBFscale = 2\r\nA = Left\r\n"));
  Write(dir / "settings" / "bad.conf",
        text("scale = 0\nscale 3\ncolour = red\npad-z = Enter\nq = up down\nfullscreen ="));
  // Input scripts: every command, a recording's shape, and overlapping holds.
  Write(dir / "script" / "commands.txt",
        text("clock 08:15:00.00\nlanguage en\n# a comment\nwait 5\npress Space\nhold Left 10\ntype Ab1 #x\n"
             "down Apostrophe 132\nup Apostrophe\nshot a.png\nwait 3\n"));
  Write(dir / "script" / "recording.txt",
        text("clock 23:59:59.99\nwait 140\ndown Enter\nup Enter\nwait 1\ndown LShift\ndown A 65\n"
             "up A\nup LShift\nwait 100000000\n"));
  Write(dir / "script" / "holds.txt", text("hold Up 30\nhold Down 2\npress KpEnter\r\nhold Esc 0\n"));
  // Save states: a whole one, one in English, one cut short, one whose end is not the timeline's.
  fs::create_directories(dir / "state");
  const std::string header = "state-version 1.1.0\nstate-data 0123456789abcdef\nclock 12:00:00.00\n";
  Write(dir / "state" / "whole.txt",
        text(header + "wait 5\ndown Enter 13\nwait 1\nup Enter\nstate-end 6 00ff00ff00ff00ff\n"));
  Write(dir / "state" / "english.txt", text(header + "language en\nwait 3\nstate-end 3 00ff00ff00ff00ff\n"));
  Write(dir / "state" / "cut.txt", text(header + "wait 5\ndown Enter\n"));
  Write(dir / "state" / "offend.txt", text(header + "wait 5\nstate-end 4 00ff00ff00ff00ff\n"));
  Write(dir / "state" / "machine.txt", text(header + "wait 2\nstate-end 2 00ff00ff00ff00ff 0123456789abcdef\n"));
  // QUORVA.INI: the shapes a player's file takes, and the edges of the read.
  for (const auto& [name, content] :
       std::initializer_list<std::pair<const char*, std::string>>{{"dos.ini", "1\r\n0\r\n0\r\n0\r\n"},
                                                                  {"line.ini", "0 2 3 4"},
                                                                  {"hex.ini", "$1 -$7FFF +01"},
                                                                  {"eof.ini",
                                                                   "2\x1A"
                                                                   "1 1 1"},
                                                                  {"wide.ini", "-2147483648 4294967295"}})
    Write(dir / "ini" / name, text(content));
  // Files past the 64 KiB the read looks at, so that the fuzzer starts where
  // the bound is rather than having to grow an input that far: blank up to a
  // number that straddles the bound, and a number beyond it.
  Write(dir / "ini" / "straddle.ini", text(std::string(65534, ' ') + "1234 5 6 7"));
  Write(dir / "ini" / "beyond.ini", text(std::string(65540, '\n') + "1 0 0 0"));
  return 0;
}
