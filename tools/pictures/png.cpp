// A canvas of linear light written as an 8-bit sRGB PNG (stb_image_write);
// no alpha channel and no 16-bit output, which the pictures do not need.
#include <cmath>

#include "canvas.h"
#include "platform/pc/monitor.h"
#include "stb_image_write.h"

namespace ecc16pictures {

unsigned char srgb_byte(float linear_value) {
    const float linear = linear_value < 0.0f ? 0.0f : linear_value > 1.0f ? 1.0f : linear_value;
    return static_cast<unsigned char>(std::lround(linear_to_srgb(linear) * 255.0f));
}

bool write_png(const Canvas& canvas, const std::string& path) {
    const std::vector<float>& rgb = canvas.linear_rgb();
    std::vector<unsigned char> encoded(rgb.size());
    for (size_t k = 0; k < rgb.size(); ++k) encoded[k] = srgb_byte(rgb[k]);
    return stbi_write_png(path.c_str(), canvas.width(), canvas.height(), 3, encoded.data(), canvas.width() * 3) != 0;
}

}  // namespace ecc16pictures
