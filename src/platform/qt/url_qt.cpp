#include "platform/qt/url_qt.h"

#include <QUrl>

namespace vaxo::platform::qt {

Result<Url> parse_url(std::string_view text)
{
    QUrl const url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return make_error("invalid URL: " + std::string(text));
    Url out;
    out.scheme = url.scheme().toStdString();
    out.host = url.host(QUrl::FullyEncoded).toStdString();
    // WHATWG drops a port that is the scheme's default.
    int const port = url.port();
    bool const default_port = (port == 443 && (out.scheme == "https" || out.scheme == "wss"))
        || (port == 80 && (out.scheme == "http" || out.scheme == "ws")) || (port == 21 && out.scheme == "ftp");
    if (port >= 0 && !default_port)
        out.port = static_cast<std::uint16_t>(port);
    out.path = url.path(QUrl::FullyEncoded).toStdString();
    out.query = url.query(QUrl::FullyEncoded).toStdString();
    out.fragment = url.fragment(QUrl::FullyEncoded).toStdString();
    out.text = url.toString(QUrl::FullyEncoded).toStdString();
    return out;
}

}
