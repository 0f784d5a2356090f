#pragma once
// Sets the entries the finance queries serve to the menus.
void InstallFinanceQueries();
