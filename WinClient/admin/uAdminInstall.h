#pragma once
// The administration subsystem's entries: the own-password dialog, creating and deleting account
// sets, backup and restore, the automatic backup, the period end, the factory reset, the SQL
// console and the work log.
void InstallAdmin();
