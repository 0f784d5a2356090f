#pragma once
// Sets the entries and procedure variables of the production and opening-balance bills.
void InstallProduction();
