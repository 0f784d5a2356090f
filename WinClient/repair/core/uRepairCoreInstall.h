#pragma once
// Sets the car-repair core's procedure variables: the picker (SelectBasic_RZ), the look-up lists
// (OpenRepairLookup) and the editors' slots of the kind table it fills (V, Q, X).
void InstallRepairCore();
