/*
 * Shows ten free texts of a bill row for editing or viewing and hands them back in the caller's
 * array. EditBillDetailMemo fills the dialog through Setup, runs it through seam::askModal, and
 * copies the answer into Fields when it is a list and the mode is not 'R'. Until then the caller's
 * array is untouched, so a cancel needs no undo.
 */
#include "uEditBillDetailMemo.h"
#include "uSeams.h"
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The limit is applied when texts are loaded, while they are typed and again when they are written
// back, since a scripted answer does not pass through the edits.
constexpr int kFieldLength = 100;
}

TfrmEditBillDetailMemo::TfrmEditBillDetailMemo(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditBillDetailMemo"));
    SetCaption(QStringLiteral("商品自定义字段值"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (int i = 0; i < 10; ++i) {
        edtMemoField[i] = new QLineEdit(this);
        edtMemoField[i]->setObjectName(QStringLiteral("edtMemoField%1").arg(i + 1));
        edtMemoField[i]->setMaxLength(kFieldLength);
        form->addRow(QStringLiteral("自定义字段"), edtMemoField[i]);
    }
    root->addLayout(form);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bbYes = new QPushButton(QStringLiteral("保存(&S)"), this);
    bbYes->setObjectName(QStringLiteral("bbYes"));
    bbCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bar->addWidget(bbYes);
    bar->addWidget(bbCancel);
    root->addLayout(bar);
    connect(bbYes, &QPushButton::clicked, this, [this] {
        if (bbYes->isEnabled())
            accept();
    });
    connect(bbCancel, &QPushButton::clicked, this, [this] { reject(); });
    FormCreate();
}

void TfrmEditBillDetailMemo::Setup(QChar Mode, const QString (&Fields)[10])
{
    // Just 'R' locks the edits; any other mode character leaves them editable.
    const bool readOnly = Mode == QLatin1Char('R');
    for (int i = 0; i < 10; ++i) {
        edtMemoField[i]->setText(Fields[i].left(kFieldLength));
        edtMemoField[i]->setReadOnly(readOnly);
    }
    bbYes->setEnabled(!readOnly);
    edtMemoField[0]->setFocus();
}

void TfrmEditBillDetailMemo::Take(QString (&Fields)[10]) const
{
    for (int i = 0; i < 10; ++i)
        Fields[i] = edtMemoField[i]->text().left(kFieldLength);
}

void TfrmEditBillDetailMemo::keyPressEvent(QKeyEvent* e)
{
    // click() does nothing on a disabled button, so in read-only mode Enter neither saves nor
    // closes the dialog. Returning here keeps the base class from handling the key a second time.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        bbYes->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        bbCancel->click();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

bool EditBillDetailMemo(QChar Mode, QString (&Fields)[10])
{
    TfrmEditBillDetailMemo f(QApplication::activeWindow());
    f.Setup(Mode, Fields);
    // The request carries the texts as the caller passed them, before Setup cuts them to the
    // limit.
    QVariantList current;
    for (const QString& s : Fields)
        current << s;
    seam::ModalRequest req{QStringLiteral("EditBillDetailMemo"), f.windowTitle(), QString(Mode), QString(), QString(),
                           {{QStringLiteral("fields"), current}}};
    // A scripted answer: a list of ten texts saves them, anything else cancels.
    const QVariant a = seam::askModal(req, [&] {
        // The empty QVariant is not a list, so the type check below treats it as a cancel.
        if (f.exec() != QDialog::Accepted)
            return QVariant();
        QVariantList out;
        for (QLineEdit* e : f.edtMemoField)
            out << e->text();
        return QVariant(out);
    });
    // Read-only mode gives false even when a list comes back, so a viewed bill cannot be changed
    // by a scripted answer.
    if (Mode == QLatin1Char('R') || a.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList out = a.toList();
    // A list shorter than ten leaves the remaining fields at their old texts; entries past the
    // tenth are ignored.
    for (int i = 0; i < 10 && i < out.size(); ++i)
        Fields[i] = out[i].toString().left(kFieldLength);
    return true;
}
