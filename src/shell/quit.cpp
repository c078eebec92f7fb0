#include "shell/quit.h"

#include "shell/speech_listener.h"

namespace vaxo::shell {

void quit_app(AppState& state)
{
    // Quitting never waits on anything but the listener's stop, and always ends with 0.
    stop_listener(state.listener);
    state.application.app_exit(0);
}

}
