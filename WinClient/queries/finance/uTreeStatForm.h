#pragma once
// The tree statistics pattern of the business and collection statistics: the figures are laid out
// with the whole class tree of clients or staff in a hidden grid (`GridTemp`, FillTreeSumGrid:
// every class row carries the sums of its members), and the visible grid shows one level of it,
// walked down into a class and up again.
#include "uBaseQueryForm.h"
#include <memory>

class TStringExGridCore;

// The company chosen in a query form's company box.
QString SelectedCompanyOf(const TfrmBaseQueryForm* Form);
// Adds widgets to a query form's title bar, before its last item.
void AddToTitleBar(TfrmBaseQueryForm* Form, const QList<QWidget*>& Widgets);

class TfrmTreeStatForm : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmTreeStatForm();
    ~TfrmTreeStatForm() override;

    QChar Kind = QLatin1Char('B');
    QString FilterID, StartDate, EndDate;
    QString CurrentParent = QStringLiteral("00000");
    bool ListMode = false;
    std::unique_ptr<TStringExGridCore> GridTemp;

    // Hidden-grid columns (FillTreeSumGrid's layout).
    enum { tNo = 0, tCode, tName, tSelf, tParentIndex, tNodeSum, tParent, tFirstSum = 18 };

    // The class tree of clients (AAAAABY) or staff (AAAAADG) into the tree set; a failure is told
    // ("系统提取数据失败…") and answers false.
    bool LoadStatTree(const QString& Table);
    // The figures of a server call already made into QueryDataSet; false when none could be read.
    bool OpenFigures();
    // Lays tree and figures into GridTemp with the sum fields from column 18 on.
    void LayOutTree(const QStringList& SumFields);
    // Fills the visible grid with the children of P (every member in list mode).
    virtual void FillFrom(const QString& P) = 0;
    // Walks into the class of the current row; false when it is no class.
    virtual bool WalkDown();
    // Walks up one level; at the top it does nothing, or closes the form where the top closes it.
    virtual void WalkUp();
    virtual void OpenRowDetail() {}
    bool EscClosesAtTop = false;
    // The selected company (the company box).
    QString Company() const;
    // The id of the grid row (its link), and whether the row is a class.
    QString RowSelf(int Row) const;
    bool RowIsClass(int Row) const;
    // A hidden-grid cell.
    QString Temp(int Col, int Row) const;
    int TempRows() const;
    // Loads and, on success, fills from the top.
    void Reload();

protected:
    bool event(QEvent* e) override;
};
