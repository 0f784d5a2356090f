/*
 * Offers nine check boxes for the bill types of one list kind and turns the checked ones into an
 * array of type codes. SelectBuySaleBillTypes fixes the order of calls: build the dialog, load the
 * states, ask through the modal seam, put any answered boxes back, save, then read the types.
 * Captions, codes, visibility and settings keys come from salestat, where index i here is box i +
 * 1.
 */
#include "uSelectBuySaleVch.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uWareSaleStatRules.h"
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectBuySaleVch::TfrmSelectBuySaleVch(QChar AKind, QWidget* Parent) : QDialog(Parent), Kind(AKind)
{
    setObjectName(QStringLiteral("frmSelectBuySaleVch"));
    setWindowTitle(QStringLiteral("选择单据"));
    auto* lay = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("单据类型"), this);
    auto* grid = new QGridLayout(group);
    // A box the kind does not show is still created and only hidden, so the loops over Boxes need
    // no null check.
    for (int i = 0; i < 9; ++i) {
        auto* b = new QCheckBox(salestat::BoxCaption(Kind, i + 1), group);
        b->setObjectName(QStringLiteral("VchSelect_Box%1").arg(i + 1));
        b->setVisible(salestat::BoxVisible(Kind, i + 1));
        grid->addWidget(b, i / 3, i % 3);
        Boxes[size_t(i)] = b;
    }
    lay->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("btnClose"));
    // Enter moves on between the boxes; only a click confirms.
    ok->setAutoDefault(false);
    quit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        Confirmed = true;
        accept();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

// The second pass overrides the first for visible boxes, so an incoming type decides only a hidden
// box. A state that was never saved reads as "True", which starts the box checked.
void TfrmSelectBuySaleVch::LoadStates(const std::array<int, 9>& Types)
{
    for (int i = 0; i < 9; ++i)
        Boxes[size_t(i)]->setChecked(Types[size_t(i)] > 0);
    // The saved states decide; only the exact text "True" checks a box.
    for (int i = 0; i < 9; ++i)
        if (salestat::BoxVisible(Kind, i + 1))
            Boxes[size_t(i)]->setChecked(
                TextToBool(ReadClientIni(salestat::ChoiceKey(i + 1), QStringLiteral("True"), salestat::ChoiceSection(Kind))));
}

void TfrmSelectBuySaleVch::SaveStates() const
{
    for (int i = 0; i < 9; ++i)
        if (salestat::BoxVisible(Kind, i + 1))
            WriteClientIni(salestat::ChoiceKey(i + 1), Boxes[size_t(i)]->isChecked() ? QStringLiteral("True") : QStringLiteral("False"),
                           salestat::ChoiceSection(Kind));
}

// Positions are kept, not packed: kind 'B' with only boxes 2 and 3 checked gives {0, 112, 113, 0,
// 0, 0, 0, 0, 0}.
std::array<int, 9> TfrmSelectBuySaleVch::ChosenTypes() const
{
    std::array<int, 9> t{};
    for (int i = 0; i < 9; ++i)
        t[size_t(i)] = Boxes[size_t(i)]->isChecked() ? salestat::BoxType(Kind, i + 1) : 0;
    return t;
}

void TfrmSelectBuySaleVch::keyPressEvent(QKeyEvent* e)
{
    // Both Enter keys end here and never reach QDialog, which would otherwise look for a default
    // button to press.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool SelectBuySaleBillTypes(QChar Kind, std::array<int, 9>& Types)
{
    TfrmSelectBuySaleVch d(Kind, QApplication::activeWindow());
    d.LoadStates(Types);
    QVariantList shown;
    for (QCheckBox* b : d.Boxes)
        shown << b->isChecked();
    // A script answers {"ok": bool, "boxes": [nine bools]} (boxes optional: as shown).
    seam::ModalRequest req{QStringLiteral("SelectBuySaleBillTypes"), QStringLiteral("选择单据"), QString(), QString(), QString(),
                           {{QStringLiteral("kind"), QString(Kind)}, {QStringLiteral("boxes"), shown}}};
    // The real dialog answers only "ok"; boxes is then empty below and the widgets keep what the
    // user clicked.
    const QVariantMap a = seam::askModal(req, [&d] {
                              d.exec();
                              return QVariant(QVariantMap{{QStringLiteral("ok"), d.Confirmed}});
                          }).toMap();
    const QVariantList boxes = a.value(QStringLiteral("boxes")).toList();
    // A short list leaves the remaining boxes as they are, and entries past the ninth are ignored.
    // BoxVisible is asked as well because isVisible is false while the dialog is not on screen.
    for (int i = 0; i < boxes.size() && i < 9; ++i)
        if (d.Boxes[size_t(i)]->isVisible() || salestat::BoxVisible(Kind, i + 1))
            d.Boxes[size_t(i)]->setChecked(boxes[i].toBool());
    // Saved before the answer is looked at, so the boxes are remembered after a refusal too.
    d.SaveStates();
    const bool ok = a.value(QStringLiteral("ok")).toBool();
    Types = ok ? d.ChosenTypes() : std::array<int, 9>{};
    return ok;
}
