#pragma once
// The barcode painter of barcode cells.
#include "LxTypes.h"
class TLxBarC;
class QPainter;
void LxDrawBarcode(TLxBarC& cell, const TLxRect& rc, QPainter& p);
