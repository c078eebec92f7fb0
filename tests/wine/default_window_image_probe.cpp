// Loads the default window image the way the program does and prints what came back, so a test
// can run the Windows steps under Wine: "absent", or the size followed by a few pixels as RGBA.
#include "os/icon_resource.h"

#include <cstdio>

int main()
{
    auto const image = vaxo::os::load_icon_resource_image();
    if (!image) {
        std::printf("absent\n");
        return 0;
    }
    std::printf("%ux%u %zu\n", image->width, image->height, image->pixels.size());
    auto const pixel = [&](unsigned x, unsigned y) {
        auto const* p = &image->pixels[(static_cast<std::size_t>(y) * image->width + x) * 4];
        std::printf("%u,%u: %u %u %u %u\n", x, y, p[0], p[1], p[2], p[3]);
    };
    pixel(0, 0);
    pixel(image->width / 4, image->height / 2);
    pixel(image->width / 2, image->height / 2);
    pixel(image->width * 3 / 4, image->height / 2);
    return 0;
}
