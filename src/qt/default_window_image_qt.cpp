#include "qt/default_window_image_qt.h"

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

#include "qt/qt_conversions.h"

#include <QImage>
#include <QString>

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
    return to_rgba_image(image);
}

}

#endif
