/*
 * Supplies bill forms with a bill type's name and number format, and tells whether a bill has
 * passed its multi-level audit. Name and format come from one cached row per type, and the format
 * gets a prefix that depends on the workstation. The cache look-up fills the shared QueryDataSet2,
 * so nothing else may be reading that dataset during the call.
 */
#include "uSysPublic_BillTypes.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uLoginGlobals.h"
#include "uSessionEpoch.h"
#include "uSysConfig.h"
#include <QApplication>
#include <QHash>

namespace {

// A bill type's name and number pattern, read once per session: every bill form asks for both
// as it opens. The number dialog changes the pattern through SQL naming the table, which starts
// the cache again (SessionCacheEpoch). A type without a row, or a failed read, is not kept.
struct TBillTypeText
{
    // Tells a type without a row from one whose pattern is empty; GetBillSNFormat returns no
    // format only for the former.
    bool found = false;
    QString name, pattern;
};

TBillTypeText billTypeText(int billType)
{
    static QHash<int, TBillTypeText> kept;
    static quint64 keptEpoch = 0;
    if (keptEpoch != SessionCacheEpoch()) {
        kept.clear();
        keptEpoch = SessionCacheEpoch();
    }
    if (const auto it = kept.constFind(billType); it != kept.constEnd())
        return *it;
    TBillTypeText t;
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    if (services::ExecSQLInto(ds, QStringLiteral("Select LongName, SNFormat from AAAAABQ where BillType=%1").arg(billType)) >= 0
        && !ds->IsEmpty()) {
        t.found = true;
        t.name = ds->Fields(0)->AsString();
        t.pattern = ds->Fields(1)->AsString();
        // If the epoch moved while the query ran, the row may predate the change: it is returned
        // to this caller but not kept.
        if (keptEpoch == SessionCacheEpoch())
            kept.insert(billType, t);
    }
    ds->Close();
    return t;
}

} // namespace

void GetBillTypeName(int billType, QString& name)
{
    name = billTypeText(billType).name;
}

// Mode 1 takes the MachineNumber setting, mode 2 the last part of the local IP address padded to
// three digits: an ending of .7 gives "007", an unreadable one "000". Other modes leave the prefix
// empty.
void GetBillNumberPrefix(QString& prefix)
{
    const int mode = StrToIntDef0(services::SessionConfig(QStringLiteral("BillNumberFrontNum")).toString());
    prefix.clear();
    if (mode == 1) {
        prefix = ReadClientIni(QStringLiteral("MachineNumber"), QString(), QStringLiteral("ClientConfig"));
    } else if (mode == 2) {
        QString ip;
        GetLocalIP(ip);
        const int dot = ip.lastIndexOf(QLatin1Char('.'));
        bool ok = false;
        int last = dot >= 0 ? ip.mid(dot + 1).toInt(&ok) : 0;
        if (!ok)
            last = 0;
        prefix = QStringLiteral("%1").arg(last, 3, 10, QLatin1Char('0'));
    }
}

void GetBillSNFormat(int billType, QString& format)
{
    format.clear();
    const TBillTypeText t = billTypeText(billType);
    if (!t.found)
        return;
    QString prefix;
    GetBillNumberPrefix(prefix);
    // The quotes keep the prefix apart from the pattern's mask letters: prefix 007 and pattern
    // yyyy[0000] give "007"yyyy[0000].
    format = QLatin1Char('"') + prefix + QLatin1Char('"') + t.pattern;
}

bool CheckMultiLevelAudit(const QString& companyId, int billType, int billId, const QString& billNo)
{
    if (!GetSysConfig(40))
        return true;
    QVariant out[6];
    int result = -1;
    auto call = [&](int mode) {
        return DataModule1->TryCall(disp::BillAuditInfo, services::OperatorID(), companyId, mode, billType, billId, Var(out[0]),
                                    Var(out[1]), Var(out[2]), Var(out[3]), Var(out[4]), Var(out[5]), Var(result));
    };
    for (QVariant& v : out)
        v = QString();
    if (!call(1))
        return true;
    const int levels = out[0].toInt();
    // Blanked again so that no answer of the first call can pass for a level's entry in the
    // second.
    for (QVariant& v : out)
        v = QString();
    call(2);
    // Entries 1 to 5 are all that out can hold besides out[0], so the loop below stays within the
    // array.
    if (levels < 1 || levels > 5)
        return true;
    for (int i = 1; i <= levels; ++i) {
        if (out[i].toString().isEmpty()) {
            QApplication::beep();
            ShowMsg(QStringLiteral("错误"), QStringLiteral("编号为:[") + billNo + QStringLiteral("]的单据启用了多级审核，该张单据未审核完成！"),
                    QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            return false;
        }
    }
    return true;
}
