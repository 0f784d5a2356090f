/*
 * Sets up one query form for any of three service lists, which the mode chosen at construction
 * tells apart by column table, row key, toolbar buttons and SQL. LoadData runs the text of
 * QueryText into SQLDataSet, which is also the dataset shown, and FillGrid displays it only while
 * that dataset is open. A drill-down reads the current row's hidden key and hands it, with the
 * condition text, to a new form, so the forms share no state after opening. Mode 3 ends the chain
 * by opening the bill itself through a procedure pointer installed elsewhere.
 */
#include "uQueryServiceComplexion.h"
#include "ClientDataSet.h"
#include "uBillDispatch.h"
#include "uEntryProcs.h"
#include "uResultCode.h"
#include "uServiceCalls.h"
#include "uServiceRecordRules.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysPublic_Business.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <iterator>

namespace sr = servicerecords;

namespace {

// One grid column as plain literals; the constructor converts the caption as UTF-8 and the field
// name as Latin-1.
struct TCol
{
    const char* Caption;
    const char* Field;
    int DataType;
};

} // namespace

TfrmQueryServiceComplexion::TfrmQueryServiceComplexion(int AMode, const QString& ACondition, const QString& AClientID,
                                                       const QString& ASaleBillID, QWidget* Parent)
    : TfrmBaseQueryForm(Parent), Mode(AMode), Condition(ACondition), ClientID(AClientID), SaleBillID(ASaleBillID)
{
    setObjectName(QStringLiteral("frmQueryServiceComplexion"));
    QueryOptions = qoLoadOnShow;
    ShowDataSet = SQLDataSet;
    lblCondition = new QLabel(QStringLiteral("筛选条件"), pnlTitle);
    lblCondition->setObjectName(QStringLiteral("lblCondition"));
    CB_Condition = new QComboBox(pnlTitle);
    CB_Condition->setObjectName(QStringLiteral("CB_Condition"));
    CB_Condition->addItems(sr::ConditionItems());
    // The filter pair goes into the title row at positions 2 and 3; with another kind of layout it
    // stays an unplaced child of the panel.
    if (auto* l = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        l->insertWidget(2, lblCondition);
        l->insertWidget(3, CB_Condition);
    }
    // Both controls exist in each mode and are only hidden outside mode 1.
    lblCondition->setVisible(Mode == 1);
    CB_Condition->setVisible(Mode == 1);
    static const TCol m1[] = {{"客户名称", "LongName", dpString},        {"所在服务区", "AreaName", dpString},
                              {"允许免费次数", "ServeCount", dpQuantity}, {"已免费服务数", "ServeDone", dpQuantity},
                              {"剩余免费次数", "ResidualCount", dpQuantity}, {"已收费服务数", "ServeCharge", dpQuantity},
                              {"已服务总数", "SumServeCount", dpQuantity}};
    static const TCol m2[] = {{"销售单号", "Number", dpString},          {"服务期限", "ServeTerm", dpString},
                              {"免费服务总数", "ServeCount", dpQuantity}, {"已免费次数", "ServeDone", dpQuantity},
                              {"已收费次数", "ServeCharge", dpQuantity}, {"总服务次数", "SumServeCount", dpQuantity}};
    static const TCol m3[] = {{"服务单号", "Number", dpString},         {"服务日期", "Date", dpString},
                              {"服务费", "Sumto", dpCurrency},          {"客户问题", "ServeRequire", dpString},
                              {"处理方法", "ServeMethod", dpString},    {"客户意见", "CustomerIdea", dpString},
                              {"备注", "ServeMemo", dpString}};
    // Any mode other than 1 and 2 takes the third table here. The choice of n below must follow
    // the same cases, or the copy loop would run past the shorter table.
    const TCol* cols = Mode == 1 ? m1 : Mode == 2 ? m2 : m3;
    const int n = Mode == 1 ? int(std::size(m1)) : Mode == 2 ? int(std::size(m2)) : int(std::size(m3));
    FormTitle = Mode == 1 ? QStringLiteral("客户服务情况统计") : Mode == 2 ? QStringLiteral("销售单服务情况") : QStringLiteral("服务单");
    // Columns are filled from index 1 and slot 0 is left alone, hence the extra one: the seven
    // columns of mode 1 give a ColumnCount of 8 and use slots 1 to 7.
    ColumnCount = n + 1;
    for (int i = 0; i < n; ++i) {
        ColCaptions[size_t(i + 1)] = QString::fromUtf8(cols[i].Caption);
        ColFieldNames[size_t(i + 1)] = QString::fromLatin1(cols[i].Field);
        ColDataTypes[size_t(i + 1)] = cols[i].DataType;
    }
    LinkColumnCount = 1;
    // The row key that CurrentKey reads back. It is a client in mode 1 and a bill in modes 2 and
    // 3, and the click handlers rely on that meaning when they pick the argument to pass it in.
    LinkFieldNames[0] = Mode == 1 ? QStringLiteral("ClientID") : QStringLiteral("BillID");
    tbDetail->setText(QStringLiteral("销售单"));
    tbList->setText(QStringLiteral("服务列表"));
    tbLog->setText(QStringLiteral("服务明细"));
    tbDetail->setVisible(Mode == 1);
    tbList->setVisible(Mode == 1 || Mode == 2);
    tbLog->setVisible(Mode == 3);
    // The base's list button switches tree modes; here it drills down.
    tbList->disconnect(this);
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    connect(tbLog, &QAction::triggered, this, [this] { tbLogClick(); });
    MainGrid->OnDblClick = [this] { GridOpen(); };
    // Enter acts like a double click; the key is cleared so that no character is left for the grid
    // to handle.
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (Key == QLatin1Char('\r')) {
            Key = QChar();
            GridOpen();
        }
    };
    // The company list and the starting filter are set before the two change signals are connected
    // below, so filling the combos does not start a query from inside the constructor.
    LoadCompanyList(QString());
    if (Mode == 1)
        CB_Condition->setCurrentIndex(sr::ciFreeLeft);
    // A failed load has already emptied the grid and shown its message, so filling is skipped.
    connect(CB_Condition, &QComboBox::currentIndexChanged, this, [this] {
        if (LoadData())
            FillGrid();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (LoadData())
            FillGrid();
    });
    resize(900, 560);
}

// In mode 1 the text is built anew from the filter item and the login date at each call. A form
// opened by drill-down keeps the text it was given, even if the filter of the first form changes
// later.
QString TfrmQueryServiceComplexion::ConditionText() const
{
    if (Mode != 1)
        return Condition;
    QString date;
    GetLoginDateText(date);
    QString c = sr::ConditionText(CB_Condition->currentIndex(), date);
    // The client clause is appended to the filter's text with quotes doubled, so an id such as A'1
    // is written as 'A''1'.
    if (!ClientID.trimmed().isEmpty())
        c += QStringLiteral(" and ClientID = '") + QString(ClientID.trimmed()).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    return c;
}

// The company is read at each call rather than stored, which lets the reload on a company change
// use the new choice.
QString TfrmQueryServiceComplexion::QueryText() const
{
    QString company;
    GetCompanyID(company);
    return sr::ComplexionSql(Mode, ConditionText(), ClientID, SaleBillID, company);
}

// A negative result means failure. The dataset is closed before the message appears, so a FillGrid
// call after a failed load finds it inactive and returns false.
bool TfrmQueryServiceComplexion::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    const int result = services::ExecSQLInto(SQLDataSet, QueryText());
    if (result < 0) {
        // An empty grid and the failure's message, never rows of an earlier query.
        SQLDataSet->Close();
        MainGrid->ClearData();
        CheckResultCode(result);
        return false;
    }
    return true;
}

bool TfrmQueryServiceComplexion::FillGrid()
{
    if (!SQLDataSet->Active())
        return false;
    return TfrmBaseQueryForm::FillGrid();
}

// Empty when there is no link grid or the row has no key; the click handlers take that as nothing
// to open.
QString TfrmQueryServiceComplexion::CurrentKey() const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(0, MainGrid->Row()).trimmed() : QString();
}

// Works from the client list only: the key goes on as the client id and the sale bill id stays
// empty. The returned form deletes itself on closing, so the pointer must not be kept beyond that.
TfrmQueryServiceComplexion* TfrmQueryServiceComplexion::tbDetailClick()
{
    const QString key = CurrentKey();
    if (Mode != 1 || key.isEmpty())
        return nullptr;
    return ShowQueryServiceComplexion(2, ConditionText(), key, QString());
}

// The key changes its argument with the mode: from mode 1 it is passed as the client, from mode 2
// as the sale bill with the client left empty. Both open mode 3.
TfrmQueryServiceComplexion* TfrmQueryServiceComplexion::tbListClick()
{
    const QString key = CurrentKey();
    if (key.isEmpty())
        return nullptr;
    if (Mode == 1)
        return ShowQueryServiceComplexion(3, ConditionText(), key, QString());
    if (Mode == 2)
        return ShowQueryServiceComplexion(3, ConditionText(), QString(), key);
    return nullptr;
}

void TfrmQueryServiceComplexion::tbLogClick()
{
    const QString key = CurrentKey();
    if (Mode != 3 || key.isEmpty())
        return;
    OpenServiceCallBill(int(key.toLongLong()));
}

// Double click and Enter go one level deeper from modes 2 and 3. In mode 1 they do nothing, since
// two drill-downs exist there and the toolbar buttons choose between them.
void TfrmQueryServiceComplexion::GridOpen()
{
    if (Mode == 3)
        tbLogClick();
    else if (Mode == 2)
        tbListClick();
}

// The pointer is set by InstallService; until then the user gets a message instead of a call
// through null. The bill is opened with an empty callback, so this list is not told when it
// changes.
void OpenServiceCallBill(int BillID)
{
    if (!OpenServiceCallBillProc) {
        ShowNotAvailable(QStringLiteral("上门服务单"));
        return;
    }
    OpenServiceCallBillProc(179, BillID, TBillCallback());
}

// The form has no parent and frees itself on closing; the attribute is set before it is shown so
// that this holds from the first moment it can be closed.
TfrmQueryServiceComplexion* ShowQueryServiceComplexion(int Mode, const QString& Condition, const QString& ClientID,
                                                       const QString& SaleBillID)
{
    auto* f = new TfrmQueryServiceComplexion(Mode, Condition, ClientID, SaleBillID);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(0, QString(), QString(), QString());
    return f;
}
