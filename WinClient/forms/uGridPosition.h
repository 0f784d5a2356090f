#pragma once
// A query grid's position (top row and current row) kept on the grid position stack while the
// list goes down a level, and given back when it comes up again.
class TStringExGrid;

void PushGridPosition(TStringExGrid* Grid);
// Restores the position last pushed (nothing when the stack is empty), within the rows there are.
void PopGridPosition(TStringExGrid* Grid);
