#pragma once
// The pickers behind a bill row's position and colour/size cells, shared by the bill forms: each
// opens the master-data picker for the row's ware and writes the choice into the row's record and
// its cell. Mode '0' browses; '2' looks the filter up by name (Enter on a typed cell).
#include "uBillGrid.h"
#include <QChar>
#include <QString>

class TStringExGridCore;
struct TBaseRecord;

// A ware picked into row Row: its descriptive cells (code, name, barcode, standard, type, brand,
// origin, with LifeDays its shelf life), its stock and retail price; the price cell is emptied for
// the pricing that follows.
void ShowPickedWareCells(TStringExGridCore* Grid, int Row, const TBaseRecord& Ware, bool LifeDays);

// The out position of row Row's ware among the positions of Store (the picker shows the ware's
// stock in each, of the row's chosen batch when it has one): the cell takes the name, the
// record's PositionID the id (none in the simple position mode, where a row names its position
// only). Goods going out are offered the positions that hold them, goods coming in every
// position (the picker's 库存/全部 button switches). True on a choice.
bool PickRowPosition(TStringExGridCore* Grid, TBillRows& Rows, int Row, const QString& Store, int BillType, QChar Mode,
                     const QString& Filter, quint16 Options, bool OutDirection);
// The colour, then the size, of row Row's ware among the ware's own colours and sizes; a picker
// closed without a choice keeps that half. The filter is the cell's "colour/size" text. True when
// either changed.
bool PickRowColorSize(TStringExGridCore* Grid, TBillRows& Rows, int Row, const QString& Store, int BillType, QChar Mode,
                      const QString& Filter, quint16 Options);
