// pictures.h — the four pictures of the data set and the icon, each drawn
// from code.
//
// Usage: MakeTitle() is alku2.pcx, MakeMenu() menu.pcx, MakeField()
// zazid2.pcx (the options screen and the play field), MakeEnd() loppu.pcx;
// MakeIcon(size) is the square RGBA icon, 4 bytes a pixel; MakeIconSvg() the
// same icon as an SVG document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art.h"

namespace datagen {

Picture MakeTitle();
Picture MakeMenu();
Picture MakeField();
Picture MakeEnd();
std::vector<uint8_t> MakeIcon(int size);
std::string MakeIconSvg();

}  // namespace datagen
