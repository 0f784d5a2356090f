#include "LxBarcode.h"
#include "LxCells.h"

void LxDrawBarcode(TLxBarC&, const TLxRect&, QPainter&)
{
    // The symbologies' encoders are not built yet: a barcode cell draws its borders only.
}
