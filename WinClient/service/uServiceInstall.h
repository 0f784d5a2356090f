#pragma once
// The customer-contact subsystem's installer.

// Sets the entries "LoadSmsSettings" (the session start reads the SMS settings) and
// "ShowSmsCenterSetup" (the SMS settings dialog).
void InstallService();
