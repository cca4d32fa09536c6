// The gallery: every catalog effect with its defaults on one image.
#pragma once

#include <string>

#include "run.h"

namespace fxcli {

// Renders into dir: input.png, one PNG per effect, contact-sheet.png and
// index.html. image empty: the built-in test card. Returns an exit status.
int RunGallery(const std::string &dir, const std::string &image, const RunOptions &options);

} // namespace fxcli
