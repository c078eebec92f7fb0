#include "qt/url_qt.h"

#include "qt/qt_conversions.h"

#include <QUrl>

namespace vaxo::platform::qt {

Result<Url> parse_url(std::string_view text)
{
    QUrl const url(to_qstring(text), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return make_error("invalid URL: " + std::string(text));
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

}
