/*
 * Joins the stock query forms to services they have in common: the pickers, the opening of a
 * window, field reading and the dialog button row. Nothing is kept between calls. Pickers that may
 * be absent are reached through a procedure pointer, which is tested before use.
 */
#include "uQueryStockShared.h"
#include "uBasicInfoMemo.h"
#include "uBillSerials.h"
#include "uEntryProcs.h"
#include "uSelectDialogs.h"
#include "uSysIdentity.h"
#include "uBaseQueryForm.h"
#include "uStringExGrid.h"
#include "ClientDataSet.h"
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

bool PickOneRecord(QChar Kind, int Options, const QString& Context, TPickedRecord& Picked)
{
    if (!SelectBasicProc) {
        ShowNotAvailable(QStringLiteral("基本信息选择"));
        return false;
    }
    TPickRequest r;
    r.Kind = Kind;
    r.Mode = QLatin1Char('0');
    r.RootID = QStringLiteral("00000");
    r.ContextID = Context;
    r.Options = Options;
    QList<TPickedRecord> picked;
    // Picked is written only on success, so on false the caller's record is unchanged.
    if (!SelectBasicProc(r, picked) || picked.isEmpty())
        return false;
    Picked = picked.front();
    return true;
}

void ShowWareSerialNumbers(const QString& WareID, const QString& CompanyID)
{
    if (WareID.trimmed().isEmpty() || !CheckRight(587, 1, true))
        return;
    QString list;
    // The store filter "%" stands for every store; the chosen list is not used, as the dialog is
    // opened just to look.
    SelectSerialNo(QStringLiteral("StockWare"), 0, WareID.trimmed(), QStringLiteral("%"), QString(), 0, 0, list, CompanyID);
}

void ShowWareMemo(const QString& WareID)
{
    if (WareID.trimmed().isEmpty())
        return;
    TMemoReturn r;
    SelectMemo(QString(), WareID.trimmed(), QString(), r);
}

void ShowOpenedQueryForm(TfrmBaseQueryForm* Form, const std::function<bool()>& Open)
{
    Form->setAttribute(Qt::WA_DeleteOnClose);
    // Open may run dialogs and close the form, which then deletes itself; the guarded pointer
    // tells whether Form can still be touched.
    QPointer<TfrmBaseQueryForm> alive(Form);
    const bool opened = Open();
    if (!alive)
        return;
    if (!opened) {
        // Closing is also what frees the form, through the attribute set above.
        Form->close();
        return;
    }
    ShowMdiChild(Form);
    Form->MainGrid->setFocus();
}

QString FieldText(TClientDataSet* DataSet, const char* Name)
{
    // FindField gives null for an unknown name, so a field absent from the answer reads as blank.
    TField* f = DataSet->FindField(QString::fromLatin1(Name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

double FieldFloat(TClientDataSet* DataSet, const char* Name)
{
    TField* f = DataSet->FindField(QString::fromLatin1(Name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

QPushButton* AddOkCancelRow(QDialog* Dialog, QVBoxLayout* Root)
{
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), Dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), Dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Without this the button would become the default one when it gets the focus, and Enter would
    // cancel.
    cancel->setAutoDefault(false);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    Root->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    // Only "取消" is connected here; the caller must connect this button, or pressing it does
    // nothing.
    return ok;
}
