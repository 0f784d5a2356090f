#pragma once
// The customer-contact subsystem's installer.

// Sets the entries "LoadSmsSettings" (the session start reads the SMS settings),
// "ShowPopupSystemMessage" (the main window's message check) and "ShowSmsCenterSetup" (the SMS
// settings dialog), "ComposeMemberCardSms" (CardMode, CardID, Event, PointsAmount, Amount,
// GiftAmount) for the member-card events, and the query forms' ShowSmsSendForQueryProc.
void InstallService();
