#include "shell/app_state.h"
