/*
 * Builds a modal form of eight text rows, hides those the kind has no use for, and carries the
 * texts in and out for the caller. ShowBasicInfoSearch fills the edits, runs the form and copies
 * the edits back once bbYes has set Confirmed. The supplier row goes its own way: pickSupplier
 * shows the picked name in the edit but keeps the id in SupplierID, and that id is what the caller
 * receives.
 */
#include "uBasicInfoSearch.h"
#include "uBasicInfoSimpleEdit.h"
#include "uSelectBasic.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kRowHeight = 28, kTop = 12, kLabelX = 14, kEditX = 84, kEditWidth = 220;
}

TfrmBasicInfoSearch::TfrmBasicInfoSearch(QChar Kind, bool WithSupplier, QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoSearch"));
    setWindowTitle(QStringLiteral("基础信息搜索框"));
    const bool ware = Kind == QLatin1Char('P');
    const bool supplier = ware && WithSupplier;
    // Designed with every row; hidden rows move the memo row and the buttons up.
    m_shrink = supplier ? 0 : ware ? 30 : 112;
    // Rows at their designed places; the memo row and the buttons move up over the hidden ones.
    int y = kTop;
    // y advances for hidden rows too, so the order of the calls fixes each row's designed place.
    // Lift moves just the widgets of this row and leaves y alone.
    auto row = [&](const char* Name, const QString& Label, int Tag, bool Shown, int Lift) {
        auto* l = new QLabel(Label, this);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(Name));
        e->setProperty("Tag", Tag);
        l->setGeometry(kLabelX, y - Lift + 3, kEditX - kLabelX, 20);
        e->setGeometry(kEditX, y - Lift, kEditWidth, 22);
        l->setVisible(Shown);
        e->setVisible(Shown);
        y += kRowHeight;
        return e;
    };
    edtAllField = row("edtAllField", QStringLiteral("全部字段："), 1, true, 0);
    edtCodeName = row("edtCodeName", QStringLiteral("编  号："), 1, true, 0);
    edtLongName = row("edtLongName", QStringLiteral("全  名："), 2, true, 0);
    edtBarCode = row("edtBarCode", QStringLiteral("条  码："), 3, ware, 0);
    edtStandard = row("edtStandard", QStringLiteral("规  格："), 4, ware, 0);
    edtWareType = row("edtWareType", QStringLiteral("型  号："), 5, ware, 0);
    edtClientID = row("edtClientID", QStringLiteral("供应商："), 6, supplier, 0);
    // The seventh step down is 12 + 7 * 28 = 208. A ware without supplier puts the memo at 208 -
    // 30 = 178, other kinds at 208 - 112 = 96, where the hidden barcode row would start.
    edtMemo = row("edtMemo", QStringLiteral("备  注："), 7, true, m_shrink);
    edtClientID->setReadOnly(true);
    QAction* pick = AddPickerButton(edtClientID);
    connect(pick, &QAction::triggered, this, &TfrmBasicInfoSearch::pickSupplier);
    // The edit itself receives the double click, so the form needs a filter to see it.
    edtClientID->installEventFilter(this);
    bbYes = new QPushButton(QStringLiteral("确定"), this);
    bbYes->setObjectName(QStringLiteral("bbYes"));
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    // After eight rows y is 236, so the buttons sit at 246, 216 or 134 for a shrink of 0, 30 or
    // 112, and the form's height follows from that.
    y += 10 - m_shrink;
    bbYes->setGeometry(kEditX + kEditWidth - 170, y, 80, 26);
    bbCancel->setGeometry(kEditX + kEditWidth - 80, y, 80, 26);
    setFixedSize(kEditX + kEditWidth + 20, y + 26 + 14);
    connect(bbYes, &QPushButton::clicked, this, [this] {
        Confirmed = true;
        accept();
    });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// A cancelled or empty pick leaves the earlier name and SupplierID standing; the two are set
// together so that they stay a pair.
void TfrmBasicInfoSearch::pickSupplier()
{
    TBaseArray picked;
    if (SelectBasic(QLatin1Char('B'), QLatin1Char('0'), QString(), QString(), QString(), 0, 1, picked, 0, {}, {}, {}, GetCompanyID())
        && !picked.empty()) {
        edtClientID->setText(picked.front().LongName);
        SupplierID = picked.front().SelfID;
    }
}

bool TfrmBasicInfoSearch::eventFilter(QObject* Watched, QEvent* e)
{
    if (Watched == edtClientID && e->type() == QEvent::MouseButtonDblClick) {
        pickSupplier();
        return true;
    }
    return TfrmBaseEditForm::eventFilter(Watched, e);
}

// Enter moves on (in the supplier row it opens the picker); Escape leaves unconfirmed.
void TfrmBasicInfoSearch::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (focusWidget() == edtClientID)
            pickSupplier();
        else if (qobject_cast<QPushButton*>(focusWidget()))
            static_cast<QPushButton*>(focusWidget())->click();
        else
            focusNextChild();
        return;
    }
    TfrmBaseEditForm::keyPressEvent(e);
}

bool ShowBasicInfoSearch(QChar Kind, std::array<QString, 8>& Texts, bool WithSupplier)
{
    TfrmBasicInfoSearch f(Kind, WithSupplier);
    // Slot 6 has no edit because it carries an id, not a text to show. Hidden edits are filled as
    // well, so their texts return to the caller unchanged.
    QLineEdit* edits[8] = {f.edtAllField, f.edtCodeName, f.edtLongName, f.edtBarCode, f.edtStandard, f.edtWareType, nullptr, f.edtMemo};
    for (int i = 0; i < 8; ++i)
        if (edits[i])
            edits[i]->setText(Texts[size_t(i)]);
    f.exec();
    if (!f.Confirmed)
        return false;
    for (int i = 0; i < 8; ++i)
        if (edits[i])
            Texts[size_t(i)] = edits[i]->text();
    Texts[6] = f.SupplierID;
    return true;
}
