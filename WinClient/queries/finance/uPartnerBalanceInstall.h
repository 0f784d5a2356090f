#pragma once
// The entries of the partner balance lists, set by the finance queries' installer.
void InstallPartnerBalanceForms();
