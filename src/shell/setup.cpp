#include "shell/setup.h"

#include "actions/user_paths.h"
#include "shell/main_window.h"
#include "shell/orb_window.h"
#include "shell/state_files.h"
#include "shell/tray_menu.h"

namespace vaxo::shell {

Status setup_app(AppState& state)
{
    // Nothing writes the state files or the user's files yet; replacements cut short by a kill
    // left their temporaries.
    remove_state_file_leftovers(state.folders);
    actions::remove_file_action_leftovers(state.folders);
    load_orb_position(state);
    load_pc_allowed(state);
    show_main_window(state);
    create_orb(state);
    return create_tray(state);
}

}
