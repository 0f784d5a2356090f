#include "uRetailInstall.h"

void InstallRetail() {}
