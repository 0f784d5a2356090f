#include "LxFormatForm.h"
#include "LxModal.h"
#include "LxCells.h"
#include "LxReport.h"
#include "LxSheetController.h"
#include "uSeams.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const std::pair<const char*, qint32> kFills[] = {{"白色", 0xFFFFFF}, {"无", 0x1FFFFFFF}, {"浅灰", 0xC0C0C0},
                                                 {"灰色", 0x808080}, {"黄色", 0x00FFFF}, {"浅绿", 0xC0FFC0},
                                                 {"浅蓝", 0xFFE0C0}, {"红色", 0x0000FF}, {"黑色", 0}};
}

TLxFormatForm::TLxFormatForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("单元格格式设置"));
    auto* tabs = new QTabWidget(this);

    auto* kindPage = new QWidget;
    auto* kl = new QHBoxLayout(kindPage);
    CellClasses = new QListWidget;
    CellClasses->setMaximumWidth(130);
    for (const TLxCellKind& k : LxCellKinds())
        CellClasses->addItem(k.Caption);
    kl->addWidget(CellClasses);
    Notebook1 = new QStackedWidget;
    auto* def = new QWidget;
    auto* dl = new QFormLayout(def);
    Formats = new QComboBox;
    FormatSample = new QLabel;
    dl->addRow(QStringLiteral("格式"), Formats);
    dl->addRow(QStringLiteral("例子"), FormatSample);
    Notebook1->addWidget(def);
    auto* money = new QWidget;
    auto* ml = new QFormLayout(money);
    SymbolEd = new QLineEdit;
    DigitalEd = new QSpinBox;
    DigitalEd->setRange(1, 30);
    DecimalEd = new QSpinBox;
    DecimalEd->setRange(0, 10);
    cbTitle = new QCheckBox(QStringLiteral("显示标头"));
    // The template stream has no place for the grid's colour and line width: shown as they
    // are drawn, not editable.
    GridColorEd = new QLabel(QStringLiteral("银灰 (固定)"));
    GridLineWidthEd = new QLabel(QStringLiteral("1 (固定)"));
    ml->addRow(QStringLiteral("栅格颜色"), GridColorEd);
    ml->addRow(QStringLiteral("线条宽度"), GridLineWidthEd);
    ml->addRow(QStringLiteral("币制符号"), SymbolEd);
    ml->addRow(QStringLiteral("数字位数"), DigitalEd);
    ml->addRow(QStringLiteral("小数位数"), DecimalEd);
    ml->addRow(cbTitle);
    Notebook1->addWidget(money);
    kl->addWidget(Notebook1, 1);
    tabs->addTab(kindPage, QStringLiteral("单元格类型"));

    auto* alignPage = new QWidget;
    auto* al = new QFormLayout(alignPage);
    HAlign = new QComboBox;
    HAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    Indent = new QSpinBox;
    Indent->setRange(0, 30);
    VAlign = new QComboBox;
    VAlign->addItems({QStringLiteral("居上"), QStringLiteral("居中"), QStringLiteral("居下")});
    WrapMode = new QComboBox;
    WrapMode->addItems({QStringLiteral("自动换行"), QStringLiteral("自动压缩字体"), QStringLiteral("自动截断字符"),
                        QStringLiteral("无控制")});
    al->addRow(QStringLiteral("水平对齐&H"), HAlign);
    al->addRow(QStringLiteral("缩进&I"), Indent);
    al->addRow(QStringLiteral("垂直对齐&V"), VAlign);
    al->addRow(QStringLiteral("文本控制&W"), WrapMode);
    tabs->addTab(alignPage, QStringLiteral("对齐"));

    auto* fontPage = new QWidget;
    auto* fl = new QFormLayout(fontPage);
    Fonts = new QFontComboBox;
    Sizes = new QComboBox;
    Sizes->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        Sizes->addItem(QString::number(s));
    Outlines = new QComboBox;
    Outlines->addItems({QStringLiteral("常规"), QStringLiteral("粗体"), QStringLiteral("斜体"), QStringLiteral("粗斜体")});
    Strikeout = new QCheckBox(QStringLiteral("删除线&S"));
    Underline = new QCheckBox(QStringLiteral("下画线&U"));
    fl->addRow(QStringLiteral("字体&F"), Fonts);
    fl->addRow(QStringLiteral("大小"), Sizes);
    fl->addRow(QStringLiteral("字形"), Outlines);
    fl->addRow(Strikeout);
    fl->addRow(Underline);
    tabs->addTab(fontPage, QStringLiteral("字体"));

    auto* borderPage = new QWidget;
    auto* bl = new QGridLayout(borderPage);
    const QString names[6] = {QStringLiteral("左框线"), QStringLiteral("上框线"), QStringLiteral("内部横线"),
                              QStringLiteral("内部竖线"), QStringLiteral("右框线"), QStringLiteral("下框线")};
    for (int i = 0; i < 6; ++i) {
        BorderButtons[i] = new QToolButton;
        BorderButtons[i]->setText(names[i]);
        BorderButtons[i]->setCheckable(true);
        bl->addWidget(BorderButtons[i], i / 3, i % 3);
        connect(BorderButtons[i], &QToolButton::toggled, this, [this, i](bool on) {
            m_set[size_t(i)].Style = on ? psSolid : psClear;
            m_set[size_t(i)].Width = std::max<quint8>(1, m_set[size_t(i)].Width);
            markBorders();
        });
    }
    const QString groups[4] = {QStringLiteral("全部"), QStringLiteral("内部"), QStringLiteral("外框"), QStringLiteral("无框线")};
    const std::vector<int> members[4] = {{0, 1, 2, 3, 4, 5}, {2, 3}, {0, 1, 4, 5}, {0, 1, 2, 3, 4, 5}};
    for (int g = 0; g < 4; ++g) {
        auto* b = new QPushButton(groups[g]);
        bl->addWidget(b, 2, g);
        connect(b, &QPushButton::clicked, this, [this, g, m = members[g]] {
            for (int i : m)
                BorderButtons[i]->setChecked(g != 3);
            markBorders();
        });
    }
    tabs->addTab(borderPage, QStringLiteral("边框"));

    auto* fillPage = new QWidget;
    auto* fpl = new QFormLayout(fillPage);
    Colors = new QComboBox;
    for (const auto& [name, value] : kFills)
        Colors->addItem(QString::fromUtf8(name), value);
    fpl->addRow(QStringLiteral("填充颜色"), Colors);
    tabs->addTab(fillPage, QStringLiteral("图案"));

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BitBtn2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(tabs);
    v->addWidget(buttons);

    connect(CellClasses, &QListWidget::currentRowChanged, this, &TLxFormatForm::ChooseKind);
    connect(Formats, &QComboBox::currentIndexChanged, this, [this](int i) {
        FormatSample->setText(Formats->itemData(i).toString().section(QLatin1Char('/'), 0, 0));
    });
    for (QComboBox* c : {HAlign, VAlign, WrapMode})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { m_layout = m_layout || !m_loading; });
    connect(Indent, &QSpinBox::valueChanged, this, [this] { m_layout = m_layout || !m_loading; });
    const auto font = [this] { m_font = m_font || !m_loading; };
    connect(Fonts, &QFontComboBox::currentFontChanged, this, font);
    connect(Sizes, &QComboBox::currentTextChanged, this, font);
    connect(Outlines, &QComboBox::currentIndexChanged, this, font);
    connect(Strikeout, &QCheckBox::toggled, this, font);
    connect(Underline, &QCheckBox::toggled, this, font);
    connect(Colors, &QComboBox::currentIndexChanged, this, [this] { m_fill = m_fill || !m_loading; });
}

void TLxFormatForm::markBorders()
{
    m_borders = m_borders || !m_loading;
}

void TLxFormatForm::ChooseKind(int row)
{
    const auto& kinds = LxCellKinds();
    if (row < 0 || row >= int(kinds.size()))
        return;
    const TLxCellKind& k = kinds[size_t(row)];
    const bool money = k.ClassName == QStringLiteral("TLxMoney");
    Notebook1->setCurrentIndex(money ? 1 : 0);
    Formats->clear();
    Formats->addItem(QStringLiteral("无"), QStringLiteral("None"));
    for (const QString& line : k.Formats) {
        const int bar = int(line.indexOf(QLatin1Char('|')));
        Formats->addItem(bar < 0 ? line : line.left(bar), bar < 0 ? line : line.mid(bar + 1));
    }
    if (m_cell && k.ClassName == QLatin1String(m_cell->ClassName())) {
        const int i = Formats->findText(m_cell->FormatText);
        Formats->setCurrentIndex(m_cell->FormatText.isEmpty() ? 0 : i);
    } else {
        Formats->setCurrentIndex(0);
    }
    const auto* m = dynamic_cast<const TLxMoney*>(m_cell);
    SymbolEd->setText(m ? m->CurrencySymbol : QStringLiteral("￥"));
    DigitalEd->setValue(m ? m->Columns : 12);
    DecimalEd->setValue(m ? m->Decimals : 2);
    cbTitle->setChecked(m && m->ShowHeader);
}

void TLxFormatForm::LoadFromCell()
{
    m_loading = true;
    const TLxReportCell* c = m_cell;
    HAlign->setCurrentIndex(c->HAlign);
    VAlign->setCurrentIndex(c->VAlign);
    Indent->setValue(c->Indent);
    WrapMode->setCurrentIndex(std::min<int>(c->WrapMode, 3));
    const TLxLogFont& f = c->LogFont;
    Fonts->setCurrentFont(QFont(f.FaceName()));
    Sizes->setCurrentText(QString::number(int(std::abs(f.Height) * 72.0 / kLxDpi + 0.5)));
    const bool bold = f.Weight >= 700;
    Outlines->setCurrentIndex(bold && f.Italic ? 3 : bold ? 1 : f.Italic ? 2 : 0);
    Underline->setChecked(f.Underline);
    Strikeout->setChecked(f.StrikeOut);
    m_set = {c->GetBorder(0), c->GetBorder(1), c->GetBorder(3), c->GetBorder(2), c->GetBorder(2), c->GetBorder(3)};
    for (int i = 0; i < 6; ++i)
        BorderButtons[i]->setChecked(m_set[size_t(i)].Style != psClear);
    m_set = {c->GetBorder(0), c->GetBorder(1), c->GetBorder(3), c->GetBorder(2), c->GetBorder(2), c->GetBorder(3)};
    const int fill = Colors->findData(c->BackColor);
    if (fill >= 0)
        Colors->setCurrentIndex(fill);
    int row = 0;
    const auto& kinds = LxCellKinds();
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].ClassName == QLatin1String(c->ClassName()))
            row = int(i);
    CellClasses->setCurrentRow(row);
    ChooseKind(row);
    m_layout = m_font = m_borders = m_fill = false;
    m_loading = false;
}

void TLxFormatForm::Apply()
{
    TLxSheetController& s = *m_sheet;
    const auto& kinds = LxCellKinds();
    const int row = CellClasses->currentRow();
    const QString cls = row >= 0 && row < int(kinds.size()) ? kinds[size_t(row)].ClassName : QLatin1String(m_cell->ClassName());
    const QString format = Formats->currentText().trimmed() == QStringLiteral("无") ? QString() : Formats->currentText().trimmed();
    const bool changeKind = cls != QLatin1String(m_cell->ClassName());
    const QString oldClass = QLatin1String(m_cell->ClassName());
    std::vector<TLxReportCell*> selected = s.SelectedCells();
    std::vector<TLxReportCell*> now;
    for (TLxReportCell* c : selected) {
        TLxReportCell* target = c;
        if (changeKind) {
            const int li = c->Line ? c->Line->Index : 0;
            const int ci = c->Line ? int(std::find(c->Line->Cells.begin(), c->Line->Cells.end(), c) - c->Line->Cells.begin()) : 0;
            c->Selected = false;
            target = s.Report()->ChangeCellClass(ci, li, cls);
            if (!target)
                target = c;
            if (c == m_cell)
                m_cell = target;
        } else if (QLatin1String(c->ClassName()) != oldClass) {
            now.push_back(c);
            continue;
        }
        if (changeKind || format != target->FormatText)
            target->SetFormatText(format);
        if (auto* m = dynamic_cast<TLxMoney*>(target)) {
            m->CurrencySymbol = SymbolEd->text();
            m->Columns = DigitalEd->value();
            m->Decimals = DecimalEd->value();
            m->ShowHeader = cbTitle->isChecked() ? 1 : 0;
        }
        target->Calculate();
        now.push_back(target);
    }
    // The sheet's selection follows the replaced cells.
    s.DocumentReplaced();
    for (TLxReportCell* c : now)
        s.SelectCell(c);
    if (m_layout) {
        s.SetHAlign(quint8(HAlign->currentIndex()));
        s.SetVAlign(quint8(VAlign->currentIndex()));
        s.SetWrapMode(quint8(WrapMode->currentIndex()));
        for (TLxReportCell* c : s.SelectedCells())
            c->SetIndent(Indent->value());
    }
    if (m_font) {
        TLxLogFont f = m_cell->LogFont;
        f.SetFaceName(Fonts->currentFont().family());
        bool ok = false;
        const int size = Sizes->currentText().toInt(&ok);
        if (ok && size > 0)
            f.Height = -int(size * kLxDpi / 72.0 + 0.5);
        const int o = Outlines->currentIndex();
        f.Weight = o == 1 || o == 3 ? 700 : 400;
        f.Italic = o == 2 || o == 3;
        f.Underline = Underline->isChecked();
        f.StrikeOut = Strikeout->isChecked();
        s.SetCellFont(f);
    }
    if (m_borders)
        s.ApplyBorders(m_set, m_cell->Diagonal, 0);
    if (m_fill)
        s.SetBackColor(Colors->currentData().toInt());
    s.UpdateLayout();
}

TLxReportCell* TLxFormatForm::Execute(TLxSheetController& sheet, TLxReportCell* cell,
                                      const std::function<void(const QString&)>& recordUndo)
{
    m_sheet = &sheet;
    m_cell = cell;
    LoadFromCell();
    if (!LxRunDialog(this, QStringLiteral("CellFormat")))
        return cell;
    if (recordUndo)
        recordUndo(QStringLiteral("设置单元格属性"));
    Apply();
    return m_cell;
}

bool LxCellFormat(TLxSheetController& sheet, const std::function<void(const QString&)>& recordUndo, QWidget* parent)
{
    if (sheet.SelectedCells().empty())
        return false;
    TLxFormatForm f(parent);
    TLxReportCell* first = sheet.SelectedCells().front();
    return f.Execute(sheet, first, recordUndo) != nullptr;
}
