/*
 * InstallControls does nothing, so calling it changes no state.
 */
#include "uControlsInstall.h"

void InstallControls() {}
