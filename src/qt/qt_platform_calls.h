#pragma once

// How the adapter's operations reach the UI thread; for the adapter's own sources only.

#include "qt/qt_platform.h"
#include "qt/ui_thread.h"
#include "qt/web_window.h"

namespace vaxo::platform::qt {

template<typename F> auto QtPlatform::on_ui(F work) -> decltype(work())
{
    return m_ui->call_result(std::move(work));
}

template<typename R, typename F> R QtPlatform::with_window(std::string_view label, F operation)
{
    return on_ui([this, name = std::string(label), operation = std::move(operation)]() -> R {
        WebWindow* window = find_window(name);
        if (!window)
            return make_error("there is no window labelled " + name);
        return operation(*window);
    });
}

}
