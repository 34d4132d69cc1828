#pragma once
#include <glm/glm.hpp>
#include <optional>
#include <string>

namespace eng {

// Width and height in pixels of a PNG file, read from its header alone; nothing for a missing file or one
// that is not a PNG.
std::optional<glm::ivec2> PngSize(const std::string& filePath);
// The same for a picture named as images name them: relative to the asset root, ".png" optional.
std::optional<glm::ivec2> PictureSize(const std::string& picture);

}  // namespace eng
