#pragma once
// `TfrmBillProdTemplet`: the production template editor ("生产模板--配料单"). A template names the
// product ware, the store its ingredients leave, the store the product enters and a usual
// production quantity, and lists the ingredients with their quantity per unit of product. The
// form is built on the bill form but is no bill: its type and id stay 0 and it never goes through
// the bill dispatcher. It stores templates through QueryProduceTemplates (each save one save
// group), and turns the template on screen into a draft assembly bill (type 135).
#include "uBaseBillForm.h"
#include "uBill_ProdTempletRules.h"
#include "uSheetReader.h"
#include <QHash>

class QLineEdit;
class QPushButton;

class TfrmBillProdTemplet : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillProdTemplet(QWidget* Parent = nullptr);

    // Grid columns (ids equal positions) and the linked grid's.
    enum { ColNo, ColCode, ColName, ColBarcode, ColStandard, ColType, ColUnit, ColQuantity, ColStock, ColLength, ColWidth,
           ColHeight, ColColor, ColCustom1, ColCustom2, ColMemo, ColCount };
    enum { LinkWare = 1, LinkRowID = 2, LinkCosting = 3, LinkUnit = 4, LinkCount = 5 };

    // ---- state
    QChar Mode = QLatin1Char('A');
    QString TemplateIDText;
    int TemplateID = 0;
    QString WareID, InStockID, OutStockID;
    bool Modified = false;
    bool DeleteFlag = false;
    TBillCallback SavedCallback;
    QObject* ListForm = nullptr;
    int TrackedRow = -1;
    QString TrackedText;
    bool Tracking = true;
    bool ExitDecided = false;
    int DraftID = 0;   // the last draft generated

    // ---- components
    QLineEdit *edtBillName, *edtWareName, *edtinputStock, *edtOutputStock, *edtQuantity;
    QPushButton* bbMaxQuantity;
    TTBItem* TBItem1;

    // ---- steps
    bool OpenEditor();
    void InitTemplateGrid();
    bool LoadProdTemplate();
    void SetModified(bool On);
    // Save with NewName (empty: the name edit's); true when stored.
    bool SaveProdTemplate(const QString& NewName);
    bool AddProdTemplate(const QString& Name);
    bool WriteProdTemplate(const QString& Name);
    void ClearTemplate();
    void tbSaveClick();
    void SaveAsClick();
    // Exit: asks about unsaved changes; true when the form closes.
    bool ExitClick();
    bool GenerateDraft();
    void tbDraftClick();
    void ImportExcelRows();
    // Puts the rows of a read sheet into the grid from the first free row; the rows placed.
    int ImportSheetRows(const TSheet& Sheet);
    void ClearCurrentRow();
    void DeleteTemplateRow();
    void MaxQuantityClick();
    void PickCellWare(const QString& Text);
    // The stock of a ware in the materials' (out) store, as a saved template's rows read it.
    double materialStock(const QString& Ware) const;
    void FillTemplateRow(int Row, const TBaseRecord& Ware);
    // The wares chosen from a code or name cell: one overwrites the current row, several go to the
    // free rows from it downwards.
    void PlaceChosenWares(const TBaseArray& Wares);
    bool PickHeadEdit(QLineEdit* Edit, bool ByKey);
    void HeadEditLeft(QLineEdit* Edit);
    void SelectCell(int Col, int Row);
    // The filled rows (with a row number) in grid order.
    QList<prodtemplet::TRow> FilledRows() const;
    int LastGridRow() const;
    prodtemplet::THead Head(const QString& Name) const;
    QString Link(int Col, int Row) const;
    void SetLink(int Col, int Row, const QString& Text);

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildHead();
    void wireTemplateCommands();
    // The head edits' focus, key and double-click handling; true when the event was taken.
    bool headEditEvent(QObject* o, QEvent* e);
    QObject* m_hook = nullptr;
    QHash<QLineEdit*, QString> m_entryText;
    bool m_loaded = false;
};

// Opens the editor (mode 'A' new, 'W' the template TemplateIDText) inside the main window; the
// callback hears of every save. Null when the template could not be read (the user was told).
TfrmBillProdTemplet* ShowProdTemplet(QChar Mode, const QString& TemplateIDText, const TBillCallback& Callback, QObject* ListForm);
