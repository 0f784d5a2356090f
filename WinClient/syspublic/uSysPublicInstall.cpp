#include "uSysPublicInstall.h"

void InstallSysPublic() {}
