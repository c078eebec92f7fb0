#pragma once

#include "platform/geometry.h"
#include "platform/url.h"
#include "support/result.h"
#include "support/rgba_image.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class QScreen;

// The one place where Qt's types meet the port's standard ones.
namespace vaxo::platform::qt {

QString to_qstring(std::string_view text);
std::string to_std(QString const& text);

// Bytes as they are, for Qt's byte arrays (a scheme name, a reply's body).
QByteArray to_qbytes(std::string_view bytes);

QString from_path(std::filesystem::path const& path);
std::filesystem::path to_path(QString const& path);

// The address as text, fully encoded, as the port's Url carries it.
std::string url_text(QUrl const& url);
// The port's Url of an absolute address, as the web engine hands it over (already canonical by the
// WHATWG URL rules); none when it is not valid or not absolute.
std::optional<Url> to_url(QUrl const& url);
// Parses an absolute address by the WHATWG URL rules, as the web engine serialises them.
Result<Url> parse_url(std::string_view text);
// The error for an address that is no valid absolute one, naming it.
Error invalid_url(std::string_view text);

// Qt measures in device-independent pixels; the port in physical pixels. Qt keeps a screen's top
// left corner at its physical place and scales the distances from it by the screen's device pixel
// ratio, so a point converts relative to the screen that holds it.
PhysicalPosition to_physical(QPoint logical, QScreen const& screen);
QPoint to_logical(PhysicalPosition physical, QScreen const& screen);
PhysicalSize to_physical(QSize logical, double ratio);
QSize to_logical(PhysicalSize physical, double ratio);
Rect to_physical(QRect logical, QScreen const& screen);
// The screen's whole rectangle and work area in physical pixels. The scale factor is the screen's
// device pixel ratio: with Qt's default high-DPI handling that is the monitor's dots per inch / 96
// on Windows, and 1 on a plain X server.
Monitor to_monitor(QScreen const& screen);

// None when the pixels do not fill width * height.
std::optional<QImage> to_qimage(RgbaImage const& image);
// Any image as RGBA rows, top to bottom; none when it is null or cannot be converted.
std::optional<RgbaImage> to_rgba_image(QImage const& image);

}
