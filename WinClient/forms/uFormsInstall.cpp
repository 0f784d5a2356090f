#include "uFormsInstall.h"
#include "uMessageForm.h"

void InstallForms() { InstallFormServices(); }
