// A picture of the simulated desktop programs, read from their template folder as the engine
// resolves names; shared by the X11 and Windows builds.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/image.h"
#include "engine/vision/bmp.h"
#include "engine/vision/names.h"

namespace orvane::sim {

// The picture `name` of `folder`; nullopt with why in `error`.
inline std::optional<engine::Image> ReadPicture(const std::string& folder, const std::string& name,
                                         std::string& error) {
  const std::string file = vision::ResolveName(folder, name);
  std::ifstream in(file, std::ios::binary);
  if (file.empty() || !in) {
    error = "picture \"" + name + "\" not found in " + folder;
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  std::string reason;
  auto image = vision::DecodeBmp(reinterpret_cast<const uint8_t*>(data.data()), data.size(), reason);
  if (!image) error = file + ": " + reason;
  return image;
}

}  // namespace orvane::sim
