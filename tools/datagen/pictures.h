// pictures.h — the four pictures of the data set and the icon, each drawn
// from code.
//
// Usage: MakeTitle() is alku2.pcx, MakeMenu() menu.pcx, MakeField()
// zazid2.pcx (the options screen and the play field), MakeEnd() loppu.pcx;
// MakeTitle(Words::kEnglish) and the others with words on them give the same
// picture with its words in English, which the data set holds beside the
// Finnish one (alku2.en.pcx, host/datafile.h); MakeIcon(size) is the square RGBA icon, 4 bytes a pixel; MakeIconSvg()
// the same icon as an SVG document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art.h"

namespace datagen {

// The words drawn into a picture: Finnish, as the game always had them, or
// English. Only the words differ; every other pixel is the same.
enum class Words { kFinnish, kEnglish };

Picture MakeTitle(Words words = Words::kFinnish);
Picture MakeMenu(Words words = Words::kFinnish);
Picture MakeField();
Picture MakeEnd(Words words = Words::kFinnish);
std::vector<uint8_t> MakeIcon(int size);
std::string MakeIconSvg();

}  // namespace datagen
