#include "uBillsInstall.h"
#include "uBaseBillForm.h"
#include "uBillBarCodeInput.h"
#include "uBillDispatch.h"
#include "uEntryProcs.h"
#include "uQueryCommBuyAndSals.h"
#include "uStringExGrid.h"

void InstallBills()
{
    OpenBillProc = OpenBill;
    OpenNewBillProc = [](QWidget* ClientHandle, int BillType, int Variant) {
        return OpenNewBill(ClientHandle, BillType, Variant);
    };
    PlayWaveFileProc = PlayWaveFile;
    BillFormServices.LoadDefaultHead = [](TfrmBaseBillForm* Form) { Form->LoadDefaultHead(); };
    // A bill opened to be looked at from a lower window (the popup message's 查看单据): bill
    // type, bill id; the dispatcher chooses the form, view only.
    SetEntryProc(QStringLiteral("OpenBillView"), [](const QVariantList& a) {
        return QVariant(OpenBill(nullptr, a.value(0).toInt(), a.value(1).toInt(), QLatin1Char(' '), QLatin1Char('I'), 0, {}));
    });
    // The source-bill picker for a window below the bills (the service records' 原服务单): bill
    // code, right module, company id, work grid; the chosen bill's fields, or nothing.
    SetEntryProc(QStringLiteral("SelectSourceBills"), [](const QVariantList& a) {
        QString numbers, clientID, clientName, freightID, freightName, personID, personName, stockID, stockName, branchID,
            branchName, memo, summary, remark, billIDs;
        int sourceType = 0;
        auto* grid = qobject_cast<TStringExGrid*>(a.value(3).value<QObject*>());
        if (!SelectSourceBills(a.value(1).toInt(), numbers, clientID, clientName, freightID, freightName, personID, personName, stockID,
                               stockName, branchID, branchName, memo, summary, remark, a.value(0).toString(), grid,
                               a.value(2).toString(), billIDs, sourceType))
            return QVariant();
        QVariantMap m{{QStringLiteral("BillID"), billIDs.section(QLatin1Char(','), 0, 0)}, {QStringLiteral("Number"), numbers},
                      {QStringLiteral("ClientID"), clientID}, {QStringLiteral("ClientName"), clientName},
                      {QStringLiteral("PersonID"), personID}, {QStringLiteral("PersonName"), personName}};
        if (a.value(0).toString() == QLatin1String("SMFW")) {
            // the service-call picker hands its request, method, opinion and memo in these slots
            m.insert(QStringLiteral("ServeRequire"), stockID);
            m.insert(QStringLiteral("ServeMethod"), stockName);
            m.insert(QStringLiteral("CustomerIdea"), memo);
            m.insert(QStringLiteral("ServeMemo"), summary);
        }
        return QVariant(m);
    });
}
