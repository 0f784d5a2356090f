#pragma once
// Form printing's installer: forms get their print menus from here.
void InstallFormPrint();
