/*
 * Opens the dialog that belongs to a cell's kind and carries the result back into the cell.
 * LxEditCell tries the kinds in turn with dynamic_cast, fills a dialog from the one that matches
 * and runs it modally; a cancelled picture, sub-report or chart dialog returns before the cell is
 * written. Expressions are edited through LxExpressionEditorProc, which may be unset, so both the
 * rich-text and the chart branch test it before calling. LxPickDataList serves the chart dialog
 * and can also be called on its own.
 */
#include "LxCellEditors.h"
#include "LxChartForm.h"
#include "LxDataList.h"
#include "LxCells.h"
#include "LxModal.h"
#include "LxReport.h"
#include "LxRichForm.h"
#include "uSeams.h"
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

std::function<QString(const QString&, TLxReport*, QWidget*)> LxExpressionEditorProc;

namespace {
// The real QFileDialog sits in the lambda given to askModal, so the seam decides how the question
// is answered. QFileDialog returns an empty string on cancel, and the callers test for that.
QString askFile(bool open, const QString& title, const QString& filter)
{
    seam::ModalRequest req{open ? QStringLiteral("OpenFile") : QStringLiteral("SaveFile"), title, QString(), QString(),
                           QString(), {{QStringLiteral("filter"), filter}}};
    return seam::askModal(req, [&] {
               return QVariant(open ? QFileDialog::getOpenFileName(nullptr, title, QString(), filter)
                                    : QFileDialog::getSaveFileName(nullptr, title, QString(), filter));
           }).toString();
}

// The picture dialog: a copy of the picture's bytes and kind; OK gives them to the cell.
class TLxPicEditor : public QDialog
{
public:
    // Buttons are wired by index: 0 loads, 1 saves, 2 clears, 3 accepts and 4 rejects. The order
    // of the texts and of the connections must stay in step.
    explicit TLxPicEditor(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("插入图像"));
        auto* v = new QVBoxLayout(this);
        Image1 = new QLabel;
        Image1->setMinimumSize(320, 240);
        Image1->setAlignment(Qt::AlignCenter);
        Image1->setFrameShape(QFrame::Panel);
        v->addWidget(Image1, 1);
        auto* row = new QHBoxLayout;
        const QString texts[] = {QStringLiteral("装入文件..."), QStringLiteral("另存为..."), QStringLiteral("清除"),
                                 QStringLiteral("确定&O"), QStringLiteral("取消&C")};
        for (int i = 0; i < 5; ++i) {
            Buttons[i] = new QPushButton(texts[i]);
            Buttons[i]->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
            row->addWidget(Buttons[i]);
        }
        v->addLayout(row);
        connect(Buttons[0], &QPushButton::clicked, this, [this] {
            const QString f = askFile(true, QStringLiteral("装入文件"),
                                      QStringLiteral("图像文件 (*.bmp *.jpg *.jpeg *.png *.gif *.ico *.wmf *.emf)"));
            if (!f.isEmpty())
                Load(f);
        });
        connect(Buttons[1], &QPushButton::clicked, this, [this] {
            if (Bytes.isEmpty())
                return;
            QString f = askFile(false, QStringLiteral("另存为"), QStringLiteral("图像文件 (*.%1)").arg(Kind));
            if (f.isEmpty())
                return;
            // A name typed without a suffix gets the picture's kind: "logo" with Kind "png" is
            // saved as "logo.png".
            if (QFileInfo(f).suffix().isEmpty())
                f += QLatin1Char('.') + Kind;
            QFile out(f);
            // write() returns how many bytes it took, so a partly written file is reported as a
            // failure too.
            if (!out.open(QIODevice::WriteOnly) || out.write(Bytes) != Bytes.size())
                LxShowWarning(QStringLiteral("保存文件失败!"));
        });
        connect(Buttons[2], &QPushButton::clicked, this, [this] {
            // Empty Bytes stands for "no picture": after OK, LxEditCell then clears the cell and
            // does not look at Kind.
            Bytes.clear();
            show(QImage());
        });
        connect(Buttons[3], &QPushButton::clicked, this, &QDialog::accept);
        connect(Buttons[4], &QPushButton::clicked, this, &QDialog::reject);
    }
    bool Load(const QString& file)
    {
        QFile f(file);
        QImage img;
        // An image Qt can't decode is refused with a warning, except for wmf and emf: those
        // metafiles are kept as bytes and shown with an empty preview.
        if (!f.open(QIODevice::ReadOnly) || (img = QImage::fromData(f.readAll())).isNull()) {
            const QString suffix = QFileInfo(file).suffix().toLower();
            if (suffix != QStringLiteral("wmf") && suffix != QStringLiteral("emf")) {
                LxShowWarning(QStringLiteral("不能识别的图像文件: ") + QFileInfo(file).fileName());
                return false;
            }
        }
        // The decoding test above has already read to the end of the file; without the rewind the
        // second readAll would return nothing.
        f.seek(0);
        Bytes = f.readAll();
        Kind = QFileInfo(file).suffix().toLower();
        show(img);
        return true;
    }
    // Scales for the preview only and leaves Bytes alone. The name hides QWidget::show() for calls
    // made through this class, while a call through a QDialog pointer still reaches the ordinary
    // one.
    void show(const QImage& img)
    {
        Image1->setPixmap(img.isNull() ? QPixmap()
                                       : QPixmap::fromImage(img.scaled(Image1->size(), Qt::KeepAspectRatio)));
    }
    QLabel* Image1;
    QPushButton* Buttons[5];
    // The encoded file content, not decoded pixels, so that saving and storing keep the picture
    // without encoding it again.
    QByteArray Bytes;
    // The file suffix without its dot, in lower case when it comes from Load.
    QString Kind;
};
}

// The kinds tested here must match the branches of LxEditCell. An OLE cell counts as having an
// editor although its window changes nothing.
bool LxCellHasEditor(const TLxReportCell* cell)
{
    return dynamic_cast<const TLxPicture*>(cell) || dynamic_cast<const TLxRichText*>(cell)
           || dynamic_cast<const TLxSubReport*>(cell) || dynamic_cast<const TLxOLE*>(cell)
           || dynamic_cast<const TLxChart*>(cell);
}

// Without a report or data sets the list stays empty and has no current item, so even OK returns
// an empty name.
QString LxPickDataList(TLxReport* report, QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("LxDataListPicker"));
    d.setWindowTitle(QStringLiteral("选择数据列表"));
    auto* v = new QVBoxLayout(&d);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("DataLists"));
    if (report && report->DataSets())
        for (int i = 0; i < report->DataSets()->Count(); ++i)
            list->addItem(report->DataSets()->Items(i)->DispName());
    // Selecting the first row lets OK be pressed at once; on an empty list it selects nothing.
    list->setCurrentRow(0);
    v->addWidget(list);
    auto* bb = new QDialogButtonBox;
    bb->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    bb->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    v->addWidget(bb);
    if (!LxRunDialog(&d, QStringLiteral("DataListPicker")) || !list->currentItem())
        return QString();
    return list->currentItem()->text();
}

// A null cell fails each dynamic_cast and falls through to false. The dialogs live on the stack of
// their branch, so the lambdas that capture them by reference must not outlive it.
bool LxEditCell(TLxReportCell* cell, QWidget* parent)
{
    if (auto* pic = dynamic_cast<TLxPicture*>(cell)) {
        TLxPicEditor d(parent);
        d.Bytes = pic->GraphicData;
        d.Kind = pic->PictureKind;
        d.show(pic->Image);
        if (!LxRunDialog(&d, QStringLiteral("PictureEditor")))
            return false;
        // The dialog's copy of the bytes decides: empty means the user cleared the picture or
        // there was none, anything else is loaded as the new picture.
        if (d.Bytes.isEmpty())
            pic->Clear();
        else {
            pic->LoadFromBytes(d.Bytes, d.Kind);
            pic->PictureKind = d.Kind;
            pic->Text = QStringLiteral("picture");
        }
        return true;
    }
    if (auto* rich = dynamic_cast<TLxRichText*>(cell)) {
        TLxRichForm f(parent);
        TLxReport* report = cell->Report();
        f.ExprBtn->show();
        QObject::connect(f.ExprBtn, &QToolButton::clicked, &f, [&f, report] {
            if (!LxExpressionEditorProc)
                return;
            // The selected text is what the expression editor starts from; without a selection it
            // starts from an empty string.
            QTextCursor c = f.RichEdit1->textCursor();
            QString e = LxExpressionEditorProc(c.selectedText(), report, &f);
            if (e.isEmpty())
                return;
            // Each end is completed on its own, so "sum(a, a.b)" becomes "&[sum(a, a.b)]" and
            // "&[x" only gains the closing bracket.
            if (!e.startsWith(QStringLiteral("&[")))
                e.prepend(QStringLiteral("&["));
            if (!e.endsWith(QLatin1Char(']')))
                e.append(QLatin1Char(']'));
            // insertText replaces the selection, so the edited expression takes the place of the
            // text it came from; without a selection it goes in at the cursor.
            c.insertText(e);
        });
        if (!f.Execute(rich->Rich))
            return false;
        // The new text may need another height, so the cell is measured again before the change is
        // reported.
        rich->CalcHeight();
        return true;
    }
    if (auto* sub = dynamic_cast<TLxSubReport*>(cell)) {
        QDialog d(parent);
        d.setWindowTitle(QStringLiteral("子报表设置"));
        auto* v = new QVBoxLayout(&d);
        auto* g = new QGroupBox(QStringLiteral("子报表设置"));
        auto* gl = new QVBoxLayout(g);
        gl->addWidget(new QLabel(QStringLiteral("如果设定此单元格为\"子报表\",则此行\n将以指定的子报表代替。")));
        gl->addWidget(new QLabel(QStringLiteral("子表名称:")));
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("CBSubReport"));
        if (TLxReport* r = cell->Report())
            for (const TLxReport* s : r->SubReports)
                combo->addItem(s->PageName);
        // findText gives -1 for a name no sub-report has; the box then shows no choice rather than
        // falling on the first entry.
        combo->setCurrentIndex(combo->findText(sub->SubReportName));
        gl->addWidget(combo);
        v->addWidget(g);
        auto* bb = new QDialogButtonBox;
        bb->addButton(QStringLiteral("确定&O"), QDialogButtonBox::AcceptRole);
        bb->addButton(QStringLiteral("取消&C"), QDialogButtonBox::RejectRole);
        QObject::connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        v->addWidget(bb);
        if (!LxRunDialog(&d, QStringLiteral("SubReportEditor")))
            return false;
        sub->SubReportName = combo->currentText();
        return true;
    }
    if (auto* chart = dynamic_cast<TLxChart*>(cell)) {
        TLxChartForm f(parent);
        TLxReport* report = cell->Report();
        // An empty string comes back when no expression editor is installed, the same answer as
        // for a cancelled one.
        f.EditExpression = [&f, report](const QString& text) {
            return LxExpressionEditorProc ? LxExpressionEditorProc(text, report, &f) : QString();
        };
        f.PickDataList = [&f, report] { return LxPickDataList(report, &f); };
        f.LoadFrom(*chart);
        if (!LxRunDialog(&f, QStringLiteral("ChartEditor")))
            return false;
        // OK alone does not count as a change here: ApplyTo reports whether the chart took the
        // settings.
        return f.ApplyTo(*chart);
    }
    if (dynamic_cast<TLxOLE*>(cell)) {
        // This system has no container for embedded objects: the window says so and the cell
        // keeps what it holds.
        QDialog d(parent);
        d.setWindowTitle(QStringLiteral("OLE 对象"));
        auto* v = new QVBoxLayout(&d);
        auto* text = new QLabel(QStringLiteral("本系统不支持插入或编辑OLE对象（没有OLE容器）。\n单元格中已有的对象保持不变。"));
        text->setObjectName(QStringLiteral("OleContainer1"));
        text->setWordWrap(true);
        v->addWidget(text);
        auto* row = new QHBoxLayout;
        auto* ins = new QPushButton(QStringLiteral("插入..."));
        auto* edit = new QPushButton(QStringLiteral("编辑..."));
        auto* ok = new QPushButton(QStringLiteral("关闭"));
        ins->setEnabled(false);
        edit->setEnabled(false);
        row->addWidget(ins);
        row->addWidget(edit);
        row->addStretch(1);
        row->addWidget(ok);
        v->addLayout(row);
        QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
        LxRunDialog(&d, QStringLiteral("OleEditor"));
        return false;
    }
    return false;
}
