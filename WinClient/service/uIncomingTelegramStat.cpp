#include "uIncomingTelegramStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uInputDialogs.h"
#include "uResultCode.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmIncomingTelegramStat::TfrmIncomingTelegramStat()
{
    setWindowTitle(QStringLiteral("来电查询"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* query = new QPushButton(QStringLiteral("查询"), this);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(query);
    bar->addWidget(exit);
    bar->addStretch();
    top->addLayout(bar);
    auto* grids = new QHBoxLayout;
    MainGrid = new TStringExGrid(this);
    MainGrid->InitColumns(4, {QStringLiteral("RowNo"), QStringLiteral("ClientType"), QStringLiteral("ClientName"), QStringLiteral("IncomingCount")},
                          {QStringLiteral("行号"), QStringLiteral("客户类型"), QStringLiteral("公司名称"), QStringLiteral("次数")});
    DateStatGrid = new TStringExGrid(this);
    DateStatGrid->InitColumns(3, {QStringLiteral("RowNo"), QStringLiteral("DateTimes"), QStringLiteral("IncomingCount")},
                              {QStringLiteral("行号"), QStringLiteral("日期"), QStringLiteral("次数")});
    grids->addWidget(MainGrid, 3);
    grids->addWidget(DateStatGrid, 2);
    top->addLayout(grids);
    m_data = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    m_data->ProviderName = QStringLiteral("QueryProvider");
    resize(800, 560);
    connect(query, &QPushButton::clicked, this, [this] { QueryClick(); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

bool TfrmIncomingTelegramStat::fill(TStringExGrid* Grid, const QString& Kind, const QStringList& Fields)
{
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::QueryIncomingCallStat, GetOperatorID(), GetCompanyID(), Kind, PeriodStart, PeriodEnd, Var(result))
        || !CheckResultCode(result.toInt()))
        return false;
    m_data->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(m_data))
        return false;
    const int rows = m_data->RecordCount();
    Grid->SetRowCount(qMax(28, rows + 2));
    for (int r = 1; r < Grid->RowCount(); ++r)
        for (int c = 0; c < Grid->ColCount(); ++c)
            Grid->SetCells(c, r, QString());
    int row = 1;
    m_data->First();
    while (!m_data->Eof()) {
        Grid->SetCells(0, row, QString::number(row));
        for (int c = 0; c < Fields.size(); ++c)
            Grid->SetCells(c + 1, row, m_data->FieldByName(Fields[c])->AsString());
        ++row;
        m_data->Next();
    }
    m_data->Close();
    return true;
}

bool TfrmIncomingTelegramStat::LoadPeriod(const QDate& Start, const QDate& End)
{
    PeriodStart = Start.toString(QStringLiteral("yyyy-MM-dd"));
    PeriodEnd = End.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    setWindowTitle(QStringLiteral("来电查询") + QStringLiteral("【日期:") + Start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至")
                   + End.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("】"));
    return fill(MainGrid, QStringLiteral("C"), {QStringLiteral("ClientType"), QStringLiteral("ClientName"), QStringLiteral("IncomingCount")})
        && fill(DateStatGrid, QStringLiteral("D"), {QStringLiteral("DateTimes"), QStringLiteral("IncomingCount")});
}

void TfrmIncomingTelegramStat::QueryClick()
{
    QString start = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), end = start;
    if (SelectDateRange(QStringLiteral("请选择统计时间"), start, end, false))
        LoadPeriod(QDate::fromString(start.left(10), QStringLiteral("yyyy-MM-dd")), QDate::fromString(end.left(10), QStringLiteral("yyyy-MM-dd")));
}

TfrmIncomingTelegramStat* ShowIncomingTelegramStat(int)
{
    QString start = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString end = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    if (!SelectDateRange(QStringLiteral("请选择统计时间"), start, end, false))
        return nullptr;
    auto* f = new TfrmIncomingTelegramStat;
    if (!f->LoadPeriod(QDate::fromString(start.left(10), QStringLiteral("yyyy-MM-dd")), QDate::fromString(end.left(10), QStringLiteral("yyyy-MM-dd")))) {
        delete f;
        return nullptr;
    }
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    return f;
}
