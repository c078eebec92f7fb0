#pragma once

#include "support/result.h"
#include "support/rgba_image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vaxo::platform {

enum class DefaultButton { ok, cancel };

struct MessageDialog {
    std::string title {};
    std::string text {};
    std::string ok_label {};
    std::string cancel_label {};
    // The button that Return presses.
    DefaultButton default_button = DefaultButton::ok;
    // Text quoted word for word, such as a command to confirm: shown whole after `text`, set apart
    // in a fixed-width box that cannot be edited, and followed by `after_quote`. Long lines wrap
    // inside the box, each continuation marked as one; the box keeps a readable width and its text
    // runs left to right, whatever the text. Whatever the lengths, the dialog fits the screen's work
    // area with both buttons in view, and its body scrolls up and down, never sideways.
    std::optional<std::string> quote {};
    std::string after_quote {};
    // Looked at, on the UI thread, while the box is open: once false, the box closes as if closed
    // without a button. Unset: the box stays until it is answered.
    std::function<bool()> still_wanted {};
};

class MenuItem {
public:
    virtual ~MenuItem() = default;
    virtual std::string const& id() const = 0;
};

class CheckMenuItem : public MenuItem {
public:
    virtual Result<bool> is_checked() const = 0;
    virtual Status set_checked(bool checked) = 0;
};

class Menu {
public:
    virtual ~Menu() = default;
};

struct TraySettings {
    std::string id;
    std::string tooltip;
    std::optional<RgbaImage> image;
    std::shared_ptr<Menu> menu;
    std::function<void(std::string const& item_id)> menu_event; // UI thread
};

// The port's application services: questions to the user, the tray with its menu, and the end of
// the program.
class Application {
public:
    virtual ~Application() = default;

    // Shows a message box with two buttons and blocks the calling thread (never the UI thread)
    // until it is answered: true for the first button, false for the second or a box closed
    // without a button; none when the event loop has ended first. The UI thread keeps running and
    // several boxes may be open at once. Neither button nor Return answers until the box has been
    // shown and active for ANSWER_GUARD_TIME, counted again each time it becomes active, and the
    // buttons show it (support/answer_guard.h); closing the box or Escape refuse at any time.
    virtual std::optional<bool> message_dialog(MessageDialog const& dialog) = 0;
    virtual Result<std::shared_ptr<MenuItem>> create_menu_item(std::string id, std::string label) = 0;
    virtual Result<std::shared_ptr<CheckMenuItem>> create_check_menu_item(
        std::string id, std::string label, bool checked)
        = 0;
    virtual Result<std::shared_ptr<Menu>> create_menu(std::vector<std::shared_ptr<MenuItem>> items) = 0;
    virtual Status create_tray(TraySettings settings) = 0;
    // Whether the desktop shows tray entries right now: without a tray host (some desktops have
    // none) an entry is made all the same but nobody sees it or its menu.
    virtual bool tray_available() = 0;
    // Ends the event loop; the process then ends with this code.
    virtual void app_exit(int code) = 0;
    // Runs `work` on the UI thread later, from any thread, without waiting for it; dropped once the
    // event loop has ended.
    virtual void run_on_ui_thread(std::function<void()> work) = 0;
};

}
