#pragma once

#include "platform/platform.h"
#include "qt/ui_thread.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>
#include <string>
#include <vector>

namespace vaxo::platform::qt {

// A menu entry backed by a QAction that lives on the UI thread; its state may be read and set from
// any thread.
class QtMenuItem : public CheckMenuItem {
public:
    QtMenuItem(UiThread& ui, std::string id, std::string const& label, bool checkable, bool checked);
    ~QtMenuItem() override;

    std::string const& id() const override { return m_id; }
    Result<bool> is_checked() const override;
    Status set_checked(bool checked) override;

    QAction* action() const { return m_action; }

private:
    UiThread& m_ui;
    std::string m_id;
    QAction* m_action; // owned; deleted on its own thread
};

class QtMenu : public Menu {
public:
    explicit QtMenu(std::vector<std::shared_ptr<QtMenuItem>> items);
    ~QtMenu() override;

    QMenu* menu() const { return m_menu; }
    std::vector<std::shared_ptr<QtMenuItem>> const& items() const { return m_items; }

private:
    std::vector<std::shared_ptr<QtMenuItem>> m_items;
    QMenu* m_menu; // owned; deleted on its own thread
};

// The tray entry. Without a tray host on the desktop it is made all the same and simply not seen.
// The caller keeps the menu alive as long as the entry.
std::unique_ptr<QSystemTrayIcon> make_tray(TraySettings settings);

}
