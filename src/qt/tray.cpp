#include "qt/tray.h"

#include "qt/qt_conversions.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

namespace vaxo::platform::qt {

QtMenuItem::QtMenuItem(UiThread& ui, std::string id, std::string const& label, bool checkable, bool checked)
    : m_ui(ui)
    , m_id(std::move(id))
    , m_action(new QAction(to_qstring(label)))
{
    m_action->setCheckable(checkable);
    m_action->setChecked(checkable && checked);
}

QtMenuItem::~QtMenuItem()
{
    // The last holder may be on any thread; the action goes on its own thread.
    m_action->deleteLater();
}

Result<bool> QtMenuItem::is_checked() const
{
    return m_ui.call_result([action = m_action] { return Result<bool>(action->isChecked()); });
}

Status QtMenuItem::set_checked(bool checked)
{
    return m_ui.call_result([action = m_action, checked] {
        action->setChecked(checked);
        return Status {};
    });
}

QtMenu::QtMenu(std::vector<std::shared_ptr<QtMenuItem>> items)
    : m_items(std::move(items))
    , m_menu(new QMenu())
{
    for (auto const& item : m_items)
        m_menu->addAction(item->action());
}

QtMenu::~QtMenu()
{
    m_menu->deleteLater();
}

std::unique_ptr<QSystemTrayIcon> make_tray(TraySettings settings)
{
    auto tray = std::make_unique<QSystemTrayIcon>();
    tray->setToolTip(to_qstring(settings.tooltip));
    if (settings.image) {
        if (auto image = to_qimage(*settings.image))
            tray->setIcon(QIcon(QPixmap::fromImage(*image)));
    }
    if (auto const* menu = dynamic_cast<QtMenu const*>(settings.menu.get())) {
        // Qt opens the context menu on a right click only; a left click opens the same menu too, at
        // the pointer, as the tray does on Windows.
        tray->setContextMenu(menu->menu());
        QObject::connect(tray.get(), &QSystemTrayIcon::activated, tray.get(),
            [qmenu = QPointer<QMenu>(menu->menu())](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && qmenu)
                    qmenu->popup(QCursor::pos());
            });
        auto handler = std::make_shared<std::function<void(std::string const&)>>(std::move(settings.menu_event));
        for (auto const& item : menu->items()) {
            // A check item has already flipped when triggered is emitted.
            QObject::connect(item->action(), &QAction::triggered, tray.get(), [handler, id = item->id()] {
                if (*handler)
                    (*handler)(id);
            });
        }
    }
    // Without an icon there is nothing to show; Qt would only warn.
    if (!tray->icon().isNull())
        tray->show();
    return tray;
}

}
