#pragma once
// The customer-contact subsystem's installer.

// Sets the entries "LoadSmsSettings" (the session start reads the SMS settings),
// "ShowPopupSystemMessage" (the main window's message check) and "ShowSmsCenterSetup" (the SMS
// settings dialog).
void InstallService();
