// datagen: writes the game's free data set.
//
//   datagen DATA_DIR [--icons ICON_DIR] [--preview PREVIEW_DIR]
//
// DATA_DIR gets QUORVA.INI, alku2.pcx, menu.pcx, zazid2.pcx, loppu.pcx and
// bold.fnt, and the pictures with words on them once more in English:
// alku2.en.pcx, menu.en.pcx and loppu.en.pcx, which an English run reads
// instead (host/datafile.h); ICON_DIR the icons quorvane-32.png, -48.png, -64.png, -192.png,
// -256.png, -512.png,
// the scalable quorvane.svg, and quorvane-64.inc, the 64x64 icon's RGBA bytes
// as C array elements for the window to build in (an installed game needs no
// file to show its icon);
// PREVIEW_DIR a PNG of each picture as the game would show it. The output
// depends on nothing but this program: no clock, no environment.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "pictures.h"
#include "platform/picture/png.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: datagen DATA_DIR [--icons ICON_DIR] [--preview PREVIEW_DIR]\n");
  return 2;
}

bool Write(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = (dir / name).string();
  if (platform::WriteFileBytes(path, bytes)) return true;
  std::fprintf(stderr, "datagen: can't write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dataDir, iconDir, previewDir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--icons" || arg == "--preview") && i + 1 < argc) {
      (arg == "--icons" ? iconDir : previewDir) = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && dataDir.empty()) {
      dataDir = arg;
    } else {
      return Usage();
    }
  }
  if (dataDir.empty()) return Usage();

  using datagen::Words;
  struct Named {
    const char* name;
    datagen::Picture (*make)();
  };
  const Named pictures[] = {{"alku2.pcx", [] { return datagen::MakeTitle(); }},
                            {"menu.pcx", [] { return datagen::MakeMenu(); }},
                            {"zazid2.pcx", datagen::MakeField},
                            {"loppu.pcx", [] { return datagen::MakeEnd(); }},
                            {"alku2.en.pcx", [] { return datagen::MakeTitle(Words::kEnglish); }},
                            {"menu.en.pcx", [] { return datagen::MakeMenu(Words::kEnglish); }},
                            {"loppu.en.pcx", [] { return datagen::MakeEnd(Words::kEnglish); }}};

  std::error_code ec;
  for (const auto& dir : {dataDir, iconDir, previewDir})
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);

  bool ok = true;
  // Four numbers, the first switching the retrace wait on; DOS line ends.
  const std::string ini = "1\r\n0\r\n0\r\n0\r\n";
  ok &= Write(dataDir, "QUORVA.INI", std::vector<uint8_t>(ini.begin(), ini.end()));
  ok &= Write(dataDir, "bold.fnt", datagen::MakeBoldFont());
  for (const Named& p : pictures) {
    datagen::Picture pic = p.make();
    ok &= Write(dataDir, p.name, datagen::EncodePcx(pic));
    if (!previewDir.empty()) ok &= Write(previewDir, std::string(p.name) + ".png", datagen::EncodeIndexedPng(pic));
  }
  if (!iconDir.empty()) {
    // 32 to 256 for the desktop; 192 and 512 for the page's web app manifest.
    for (int size : {32, 48, 64, 192, 256, 512})
      ok &= Write(iconDir, "quorvane-" + std::to_string(size) + ".png",
                  datagen::EncodeRgbaPng(size, size, datagen::MakeIcon(size)));
    std::string elements;
    const std::vector<uint8_t> rgba = datagen::MakeIcon(64);
    for (size_t i = 0; i < rgba.size(); ++i) elements += std::to_string(rgba[i]) + (i % 32 == 31 ? ",\n" : ",");
    ok &= Write(iconDir, "quorvane-64.inc", std::vector<uint8_t>(elements.begin(), elements.end()));
    const std::string svg = datagen::MakeIconSvg();
    ok &= Write(iconDir, "quorvane.svg", std::vector<uint8_t>(svg.begin(), svg.end()));
  }
  return ok ? 0 : 1;
}
