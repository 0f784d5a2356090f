#pragma once
// Sets the retail front's entries and procedure variables.
void InstallRetail();
