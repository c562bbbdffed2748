#include "modules/builtin/builtin_module_image.h"

#include <cstddef>

namespace pontix {

namespace builtin_image {
extern const unsigned char kBytes[];
extern const std::size_t kSize;
} // namespace builtin_image

std::span<const unsigned char> BuiltInModuleImage() {
    return {builtin_image::kBytes, builtin_image::kSize};
}

} // namespace pontix
