#include "qt/qt_conversions.h"

#include <QFile>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace vaxo::platform::qt {

namespace {

    int round_to_int(double value)
    {
        return static_cast<int>(std::lround(value));
    }

}

QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string to_std(QString const& text)
{
    return text.toStdString();
}

QByteArray to_qbytes(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString from_path(std::filesystem::path const& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

std::filesystem::path to_path(QString const& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

std::string url_text(QUrl const& url)
{
    return to_std(url.toString(QUrl::FullyEncoded));
}

std::optional<Url> to_url(QUrl const& url)
{
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    Url out;
    out.scheme = to_std(url.scheme());
    out.host = to_std(url.host(QUrl::FullyEncoded));
    // WHATWG drops a port that is the scheme's default.
    int const port = url.port();
    bool const default_port = (port == 443 && (out.scheme == "https" || out.scheme == "wss"))
        || (port == 80 && (out.scheme == "http" || out.scheme == "ws")) || (port == 21 && out.scheme == "ftp");
    if (port >= 0 && !default_port)
        out.port = static_cast<std::uint16_t>(port);
    out.path = to_std(url.path(QUrl::FullyEncoded));
    out.query = to_std(url.query(QUrl::FullyEncoded));
    out.fragment = to_std(url.fragment(QUrl::FullyEncoded));
    out.text = url_text(url);
    return out;
}

Result<Url> parse_url(std::string_view text)
{
    auto url = to_url(QUrl(to_qstring(text), QUrl::StrictMode));
    if (!url)
        return invalid_url(text);
    return std::move(*url);
}

Error invalid_url(std::string_view text)
{
    return make_error("invalid URL: " + std::string(text));
}

PhysicalPosition to_physical(QPoint logical, QScreen const& screen)
{
    QPoint const origin = screen.geometry().topLeft();
    double const ratio = screen.devicePixelRatio();
    return { origin.x() + round_to_int((logical.x() - origin.x()) * ratio),
        origin.y() + round_to_int((logical.y() - origin.y()) * ratio) };
}

QPoint to_logical(PhysicalPosition physical, QScreen const& screen)
{
    QPoint const origin = screen.geometry().topLeft();
    double const ratio = screen.devicePixelRatio();
    return { origin.x() + round_to_int((physical.x - origin.x()) / ratio),
        origin.y() + round_to_int((physical.y - origin.y()) / ratio) };
}

PhysicalSize to_physical(QSize logical, double ratio)
{
    return { round_to_int(logical.width() * ratio), round_to_int(logical.height() * ratio) };
}

QSize to_logical(PhysicalSize physical, double ratio)
{
    return { round_to_int(physical.width / ratio), round_to_int(physical.height / ratio) };
}

Rect to_physical(QRect logical, QScreen const& screen)
{
    PhysicalPosition const top_left = to_physical(logical.topLeft(), screen);
    PhysicalSize const size = to_physical(logical.size(), screen.devicePixelRatio());
    return { top_left.x, top_left.y, size.width, size.height };
}

Monitor to_monitor(QScreen const& screen)
{
    return { to_physical(screen.geometry(), screen), to_physical(screen.availableGeometry(), screen),
        screen.devicePixelRatio() };
}

std::optional<QImage> to_qimage(RgbaImage const& image)
{
    std::size_t const expected = std::size_t { 4 } * image.width * image.height;
    if (image.width == 0 || image.height == 0 || image.pixels.size() != expected)
        return std::nullopt;
    QImage const view(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
        static_cast<qsizetype>(image.width) * 4, QImage::Format_RGBA8888);
    return view.copy();
}

std::optional<RgbaImage> to_rgba_image(QImage const& image)
{
    QImage const rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return std::nullopt;
    RgbaImage out;
    out.width = static_cast<std::uint32_t>(rgba.width());
    out.height = static_cast<std::uint32_t>(rgba.height());
    std::size_t const row_bytes = std::size_t { 4 } * out.width;
    out.pixels.resize(row_bytes * out.height);
    for (int row = 0; row < rgba.height(); ++row)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(row) * row_bytes, rgba.constScanLine(row), row_bytes);
    return out;
}

}
