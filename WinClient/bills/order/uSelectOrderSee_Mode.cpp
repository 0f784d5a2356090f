/*
 * Asks for either a date range or a statistics kind in one small modal dialog and hands the answer
 * back as text. SelectOrderSeeMode is the entry point: it passes seam::askModal a callback that
 * builds the dialog, runs it and packs the choice into a map, then unpacks that map into the
 * caller's strings. The constructor builds both groups and shows the one that fits Kind.
 */
#include "uSelectOrderSee_Mode.h"
#include "uSeams.h"
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmSelectOrderSee_Mode::TfrmSelectOrderSee_Mode(QChar Kind, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmSelectOrderSee_Mode"));
    setWindowTitle(QStringLiteral("选  择"));
    auto* root = new QVBoxLayout(this);
    gbDate = new QGroupBox(QStringLiteral("请选择日期段"), this);
    auto* dl = new QHBoxLayout(gbDate);
    dtpDate1 = new QDateEdit(seam::now().date(), gbDate);
    dtpDate2 = new QDateEdit(seam::now().date(), gbDate);
    for (QDateEdit* d : {dtpDate1, dtpDate2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        dl->addWidget(d);
    }
    gbMode = new QGroupBox(QStringLiteral("请选择查询方式"), this);
    auto* ml = new QVBoxLayout(gbMode);
    rgMode = new QButtonGroup(this);
    const QStringList items{QStringLiteral("商品方式"), QStringLiteral("单位方式"), QStringLiteral("经手人方式")};
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], gbMode);
        // The button id is the item's index and becomes the returned kind, so the order of items
        // must match kinds 0 to 2 of the statistics query.
        rgMode->addButton(b, i);
        ml->addWidget(b);
    }
    // One button is checked from the start, so checkedId never gives -1 on accept.
    rgMode->button(0)->setChecked(true);
    gbDate->setVisible(Kind == QLatin1Char('T'));
    gbMode->setVisible(Kind == QLatin1Char('M'));
    root->addWidget(gbDate);
    root->addWidget(gbMode);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("确  定"), this);
    btnCancel = new QPushButton(QStringLiteral("取  消"), this);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The size is fixed only after the unused group is hidden, so that group takes no room in the
    // size hint.
    setFixedSize(sizeHint());
}

void TfrmSelectOrderSee_Mode::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next control; on a button it presses it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
        // Returning here keeps the key from QDialog, which would otherwise press the default
        // button and close the dialog early.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool SelectOrderSeeMode(QChar Kind, QString& FirstDate, QString& LastDate, QString& KindText)
{
    // Cleared first, so no old value of the caller's survives a cancel.
    FirstDate.clear();
    LastDate.clear();
    KindText.clear();
    seam::ModalRequest req{QStringLiteral("SelectOrderSeeMode"), QStringLiteral("选  择"), QString(Kind), QString(), QString(), {}};
    const QVariantMap a = seam::askModal(req, [&] {
                              TfrmSelectOrderSee_Mode f(Kind, QApplication::activeWindow());
                              // A cancel gives an empty map; the lookups below then yield empty
                              // strings and the function returns false. Each return is wrapped in
                              // QVariant because a lambda needs a single return type.
                              if (f.exec() != QDialog::Accepted)
                                  return QVariant(QVariantMap{});
                              if (Kind == QLatin1Char('T'))
                                  return QVariant(QVariantMap{{QStringLiteral("first"), f.dtpDate1->date().toString(Qt::ISODate)},
                                                              {QStringLiteral("last"), f.dtpDate2->date().toString(Qt::ISODate)}});
                              return QVariant(QVariantMap{{QStringLiteral("kind"), QString::number(f.rgMode->checkedId())}});
                          })
                              .toMap();
    FirstDate = a.value(QStringLiteral("first")).toString();
    LastDate = a.value(QStringLiteral("last")).toString();
    KindText = a.value(QStringLiteral("kind")).toString();
    return !FirstDate.isEmpty() || !KindText.isEmpty();
}
