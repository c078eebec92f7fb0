#include "platform/qt/default_window_image_qt.h"

#if defined(_WIN32)

#include "os/icon_resource.h"

namespace vaxo::platform::qt {

// The executable carries its own icon group, at whatever size the system asks for.
std::optional<RgbaImage> load_default_window_image()
{
    return os::load_icon_resource_image();
}

}

#else

#include <QImage>
#include <QString>

#include <cstring>

// The resource lives in a static library, so it has to be pulled in by name.
static void init_image_resource()
{
    Q_INIT_RESOURCE(vaxo);
}

namespace vaxo::platform::qt {

namespace {

    constexpr int IMAGE_SIZE = 32;
    constexpr char const* IMAGE_PATH = ":/vaxo/icons/32x32.png";

}

std::optional<RgbaImage> load_default_window_image()
{
    init_image_resource();
    QImage image(QString::fromLatin1(IMAGE_PATH));
    if (image.isNull())
        return std::nullopt;
    if (image.width() != IMAGE_SIZE || image.height() != IMAGE_SIZE)
        image = image.scaled(IMAGE_SIZE, IMAGE_SIZE, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return std::nullopt;

    RgbaImage out;
    out.width = IMAGE_SIZE;
    out.height = IMAGE_SIZE;
    std::size_t const row_bytes = IMAGE_SIZE * 4;
    out.pixels.resize(row_bytes * IMAGE_SIZE);
    for (int row = 0; row < IMAGE_SIZE; ++row)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(row) * row_bytes, image.constScanLine(row), row_bytes);
    return out;
}

}

#endif
