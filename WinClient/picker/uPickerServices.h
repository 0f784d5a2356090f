#pragma once
// Services of neighbouring subsystems that the picker opens: the master-data editors and the
// view of a ware's stock over the storage positions. Each is set at start-up by its subsystem;
// while one is empty the picker says the function is not available and changes nothing.
#include <QString>
#include <functional>

// Add editor: (reference id, mode, kind, edit mode 'A'/'F', record number, var new id, client
// type) -> true when a record was saved.
extern std::function<bool(const QString& RefID, int Mode, QChar Kind, QChar EditMode, int RecNo, QString& NewID,
                          int ClientType)>
    OpenBasicInfoEditor;
// View/edit one record with the operator's rights: (kind, record id, client type).
extern std::function<bool(QChar Kind, const QString& SelfID, int ClientType)> EditBasicInfoWithRight;
// Modal view of a ware's stock per storage position: (store, ware id, ware name, -, -, company).
extern std::function<void(const QString& StoreID, const QString& WareID, const QString& WareName, const QString& A,
                          const QString& B, const QString& CompanyID)>
    ShowWarePositionDistribution;
// Modal view of a ware's stock per store: (ware id, ware name, opening flag, -, company); the
// opening-stock list passes "I" for its opening stock.
extern std::function<void(const QString& WareID, const QString& WareName, const QString& OpeningFlag, const QString& ParentID,
                          const QString& CompanyID)>
    ShowWareStockDistributionProc;
class TStringExGrid;
// The per-store figures of a ware in a grid of the caller (the ware editor's stock page), as the
// store view's top level shows them: (ware id, -, opening flag, -, grid, company).
extern std::function<void(const QString& WareID, const QString& A, const QString& OpeningFlag, const QString& B,
                          TStringExGrid* Grid, const QString& CompanyID)>
    FillWareStockDistributionGridProc;
