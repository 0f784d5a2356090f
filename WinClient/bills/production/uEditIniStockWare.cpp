#include "uEditIniStockWare.h"
#include "uMathPublic.h"
#include "uPriceDialogs.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

TfrmEditIniStockWare::TfrmEditIniStockWare(QChar Mode)
{
    setObjectName(QStringLiteral("frmEditIniStockWare"));
    setWindowTitle(Mode == QLatin1Char('C') ? QStringLiteral("客户价格跟踪录入") : QStringLiteral("期初库存录入"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("请录入下列信息："), this);
    auto* grid = new QGridLayout(group);
    auto edit = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtValue1 = edit("edtValue1");
    edtValue2 = edit("edtValue2");
    edtValue3 = edit("edtValue3");
    edtValue4 = edit("edtValue4");
    edtUnit = new TPickEdit(group);
    edtUnit->setObjectName(QStringLiteral("edtUnit"));
    edtUnit->setReadOnly(true);
    HidesCost = Mode == QLatin1Char('C') && !CheckRight(529, 1, false);
    edtValue1->setReadOnly(HidesCost);
    int row = 0;
    const char* const captions[5] = {"最近进价：", "最近售价：", "最近进货折扣：", "最近销售折扣：", "单位："};
    QWidget* const fields[5] = {edtValue1, edtValue2, edtValue3, edtValue4, edtUnit};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), group), row, 0);
        grid->addWidget(fields[i], row++, 1);
    }
    root->addWidget(group);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    edtUnit->OnPick = [this] {
        QString id, name;
        if (PickRecord(QLatin1Char('3'), QLatin1Char('0'), QString(), 1, id, name)) {
            UnitID = id;
            edtUnit->setText(name);
        }
    };
    connect(btnOk, &QPushButton::clicked, this, [this] {
        double a, b, c, d;
        if (Confirm(a, b, c, d))
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditIniStockWare::Load(const QString& AUnitID, double V1, double V2, double V3, double V4)
{
    UnitID = AUnitID;
    m_cost = V1;
    edtValue1->setText(HidesCost ? QStringLiteral("...") : RoundToKindStr(1, V1));
    edtValue2->setText(RoundToKindStr(3, V2));
    edtValue3->setText(RoundToKindStr(4, V3));
    edtValue4->setText(RoundToKindStr(4, V4));
    QString name;
    if (!UnitID.trimmed().isEmpty())
        GetLongName(QStringLiteral("AAAAAFN"), UnitID, name);
    edtUnit->setText(name);
}

bool TfrmEditIniStockWare::Confirm(double& V1, double& V2, double& V3, double& V4)
{
    const std::pair<QLineEdit*, const char*> fields[4] = {
        {edtValue1, "最近进价"}, {edtValue2, "最近售价"}, {edtValue3, "最近进货折扣"}, {edtValue4, "最近销售折扣"}};
    double* out[4] = {&V1, &V2, &V3, &V4};
    for (int i = 0; i < 4; ++i) {
        if (i == 0 && HidesCost) {
            V1 = m_cost;
            continue;
        }
        bool ok = false;
        const double v = fields[i].first->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            fields[i].first->setFocus();
            ShowMsg(QStringLiteral("错误"), QStringLiteral("[%1]输入错误").arg(QString::fromUtf8(fields[i].second)), QStringLiteral("myok"), QString(),
                    QStringLiteral("stop"));
            return false;
        }
        *out[i] = v;
    }
    return true;
}

bool InputIniStockWare(QChar Mode, QString& UnitID, double& Value1, double& Value2, double& Value3, double& Value4)
{
    TfrmEditIniStockWare f(Mode);
    f.Load(UnitID, Value1, Value2, Value3, Value4);
    double a = 0, b = 0, c = 0, d = 0;
    const QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(&f)}};
    const QVariant answer = seam::askModal({QStringLiteral("InputIniStockWare"), f.windowTitle(), QString(), QString(), QString(), extra},
                                           [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (!answer.toBool() || !f.Confirm(a, b, c, d))
        return false;
    UnitID = f.UnitID;
    Value1 = RoundToKind(1, a);
    Value2 = RoundToKind(3, b);
    Value3 = RoundToKind(4, c);
    Value4 = RoundToKind(4, d);
    return true;
}
