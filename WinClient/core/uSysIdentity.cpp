/*
 * Answers who is working and what they may do from the fields of DataModule1, and loads the
 * company part of that identity from the server. LoadCompanyIdentity reads the shop ID from the
 * configuration, then the shop, head office and company rows one after another through the shared
 * BasicDataSet. The order matters: the company falls back to the head office found just before it.
 * OperatorID must be set first, since it goes into those queries. The right checks pass the
 * administrator and otherwise look up LimitString.
 */
#include "uSysIdentity.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include <QApplication>
#include <climits>

namespace {

const QString kAdministrator = QStringLiteral("00000");
// The one position at which a blank in the rights string counts as granted.
constexpr int kBlankAllowedPosition = 4159;

QString field(QString TDataModule1::*member)
{
    return DataModule1 ? DataModule1->*member : QString();
}

bool isAdministrator()
{
    return DataModule1 && DataModule1->OperatorID == kAdministrator;
}

// One company or shop row by OpenBasicQuery into BasicDataSet; false when there is none.
bool openBasicRow(const QString& fromText, QString& selfId, QString& longName)
{
    TDataModule1* dm = DataModule1;
    int result = -1;
    const bool called = dm->TryCall(disp::OpenBasicQuery, dm->OperatorID, dm->CompanyID, fromText, Var(result));
    // The data set is shared, so a filter left from earlier use could hide the row asked for here.
    dm->BasicDataSet->SetFilter(QString());
    bool found = false;
    // selfId and longName are written only when a row was read; after a failure the caller's
    // variables keep their earlier values.
    if (called && result >= 0 && dm->TryOpen(dm->BasicDataSet) && !dm->BasicDataSet->Eof()) {
        selfId = dm->BasicDataSet->FieldByName(QStringLiteral("SelfID"))->AsString();
        longName = dm->BasicDataSet->FieldByName(QStringLiteral("LongName"))->AsString();
        found = true;
    }
    dm->BasicDataSet->Close();
    return found;
}

} // namespace

void GetOperatorID(QString& Text) { Text = field(&TDataModule1::OperatorID); }
void GetOperatorName(QString& Text) { Text = field(&TDataModule1::OperatorName); }
void GetCompanyID(QString& Text) { Text = field(&TDataModule1::CompanyID); }
void GetCompanyName(QString& Text) { Text = field(&TDataModule1::CompanyName); }
void GetShopID(QString& Text) { Text = field(&TDataModule1::ShopID); }
void GetHeadOfficeID(QString& Text) { Text = field(&TDataModule1::HeadOfficeID); }
QString GetOperatorID() { return field(&TDataModule1::OperatorID); }
QString GetCompanyID() { return field(&TDataModule1::CompanyID); }

void LoadCompanyIdentity()
{
    TDataModule1* dm = DataModule1;
    if (!dm)
        return;
    const bool shopMode = RunMode == QLatin1Char('m') || RunMode == QLatin1Char('j');
    QVariant shop;
    GetServerConfig(shopMode ? QStringLiteral("ShopID") : QStringLiteral("CenterID"), QString(), shop);
    // A null setting becomes an empty ID, which skips the shop query below and clears ShopName.
    dm->ShopID = shop.isNull() ? QString() : shop.toString();

    // Texts from settings and the session go into the SQL quoted.
    const QString op = QuotedSqlText(dm->OperatorID);
    QString id, name;
    if (!dm->ShopID.isEmpty()) {
        if (openBasicRow(QStringLiteral(" AAAAAMR('") + op + QStringLiteral("') Where SelfID = '") + QuotedSqlText(dm->ShopID) + QStringLiteral("'"), id, name))
            dm->ShopName = name;
    } else {
        dm->ShopName.clear();
    }

    QString headName;
    if (openBasicRow(QStringLiteral(" AAAAAMT('") + op + QStringLiteral("') Where IsHeadQuarter = 1"), id, name)) {
        dm->HeadOfficeID = id;
        headName = name;
    }

    if (openBasicRow(QStringLiteral(" AAAAAMT('") + op + QStringLiteral("') Where SelfID = (SELECT CompanyID FROM AAAAADG WHERE SelfID ='") + op + QStringLiteral("')"), id, name)) {
        dm->CompanyID = id;
        dm->CompanyName = name;
    } else {
        // HeadOfficeID was settled by the query above, so this branch must stay behind it.
        dm->CompanyID = dm->HeadOfficeID;
        dm->CompanyName = headName;
    }
}

// Character Position (1-based) of a non-administrator's rights string.
static bool rightsBit(const QString& rights, int position)
{
    // A position beyond the end of the string is refused, so a short rights string denies the rest
    // and at() stays in range.
    if (position < 1 || position > rights.size())
        return false;
    const QChar c = rights.at(position - 1);
    return c == QLatin1Char('1') || (position == kBlankAllowedPosition && c == QLatin1Char(' '));
}

bool HasRightBit(int Position)
{
    if (!DataModule1)
        return false;
    return DataModule1->OperatorID == kAdministrator || rightsBit(DataModule1->LimitString, Position);
}

bool CheckRight(int Module, int Operation, bool ShowMessage)
{
    if (isAdministrator() || Module == -1)
        return true;
    // Administrators have already returned above, so module 0 is a refusal for whoever gets here.
    if (Module == 0) {
        if (ShowMessage) {
            QApplication::beep();
            ShowMsg(QStringLiteral("错误"), QStringLiteral("此项功能只有超级用户才能使用！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        }
        return false;
    }
    // Each module takes seven positions: module 3, operation 2 gives 3 * 7 + 2 = 23, the 23rd
    // character. The product is formed in 64 bits and checked against INT_MAX before it is
    // narrowed to int.
    const qint64 position = qint64(Module) * 7 + Operation;
    const bool allowed = DataModule1 && position >= 1 && position <= INT_MAX && rightsBit(DataModule1->LimitString, int(position));
    if (!allowed && ShowMessage) {
        QApplication::beep();
        ShowMsg(QStringLiteral("提示"), QStringLiteral("您没有使用此项功能的权限！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    }
    return allowed;
}
