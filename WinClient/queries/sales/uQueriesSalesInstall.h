#pragma once
// Sets the entries of the sales queries the menus and the bills' linked queries call by name.
void InstallQueriesSales();
