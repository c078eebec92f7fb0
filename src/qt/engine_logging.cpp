#include "qt/engine_logging.h"

#include "qt/engine_switches.h"
#include "qt/qt_conversions.h"

#include <QLoggingCategory>
#include <QtGlobal>

namespace vaxo::platform::qt {

namespace {

    char const* const CHROMIUM_FLAGS = "QTWEBENGINE_CHROMIUM_FLAGS";
    // Qt's categories for the engine's set-up report and the pages' console. Rules set here give
    // way to QT_LOGGING_RULES.
    char const* const QUIET_RULES = "qt.webenginecontext.info=false\njs=false";
    // 3 is the browser's level for fatal errors, the last of info, warning, error and fatal.
    char const* const FATAL_ONLY = "--log-level=3";

}

std::string with_quiet_browser_log(char const* chromium_flags)
{
    std::string flags = chromium_flags ? chromium_flags : "";
    if (has_engine_switch(chromium_flags, "log-level"))
        return flags;
    return flags.empty() ? FATAL_ONLY : flags + " " + FATAL_ONLY;
}

void quiet_engine_logging()
{
    QLoggingCategory::setFilterRules(QString::fromLatin1(QUIET_RULES));
    QByteArray const current = qgetenv(CHROMIUM_FLAGS);
    qputenv(CHROMIUM_FLAGS,
        to_qbytes(with_quiet_browser_log(qEnvironmentVariableIsSet(CHROMIUM_FLAGS) ? current.constData() : nullptr)));
}

}
