#pragma once
// What a settings file (--settings) changes in a run of kestrix-run: the options that
// runners read, the mouse options and the interface language, applied as the main window
// applies them. The command line's own options are applied afterwards and win.
#include "app/settings_apply.h"
