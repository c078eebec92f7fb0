#include "shell/tray_menu.h"

namespace vaxo::shell {

void on_tray_menu(AppState&, std::string const&)
{
}

}
