#pragma once
// Sets what the storage positions and shelf layouts own: the position editor of the master-data
// list and pickers (kind 'O'), the list's batch creation, and the entries of the wares at a cell,
// the shelf setup and the graphical stock view. Called by InstallBillsStock().
void InstallStoragePositions();
