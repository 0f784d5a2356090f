/*
 * Builds the chart settings dialog and moves settings between its widgets and one chart cell.
 * LoadFrom copies the cell into the widgets, the user edits them there, and ApplyTo copies them
 * back, so the cell stays untouched while the dialog is open. The ids in TypeGroup and MarkGroup
 * are the very numbers the cell stores for chart type and mark style, so the order of the buttons
 * is part of the data format. The OK handler and ApplyTo apply the same parsing to E3, which keeps
 * a dialog closed by OK from failing later in ApplyTo.
 */
#include "LxChartForm.h"
#include "LxCells.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pictures of the six type buttons, drawn small: a line, an area, points, bars, lying bars
// and a pie.
QIcon typePicture(int type)
{
    QPixmap pm(28, 24);
    // A new pixmap holds undefined pixels, so it is cleared before the first stroke.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(40, 90, 200), red(210, 60, 50), green(50, 160, 70);
    p.setPen(QPen(Qt::gray, 1));
    // A pie has no axes; the other pictures get two grey lines that meet at the lower left, at (3,
    // 21).
    if (type != 5) {
        p.drawLine(3, 21, 25, 21);
        p.drawLine(3, 3, 3, 21);
    }
    const QPointF pts[] = {{5, 17}, {11, 9}, {17, 13}, {24, 5}};
    switch (type) {
    case 0: p.setPen(QPen(blue, 2)); p.drawPolyline(pts, 4); break;
    case 1: {
        QPolygonF poly(QList<QPointF>(pts, pts + 4));
        // Runs from the last point down to the axis at y 21 and back to below the first point, so
        // that the outline closes without crossing itself.
        poly << QPointF(24, 21) << QPointF(5, 21);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawPolygon(poly);
        break;
    }
    case 2:
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        for (const QPointF& q : pts)
            p.drawEllipse(q, 2.2, 2.2);
        break;
    case 3:
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(6, 11, 4, 10), blue);
        p.fillRect(QRectF(12, 5, 4, 16), red);
        p.fillRect(QRectF(18, 9, 4, 12), green);
        break;
    case 4:
        p.fillRect(QRectF(4, 5, 12, 4), blue);
        p.fillRect(QRectF(4, 10, 20, 4), red);
        p.fillRect(QRectF(4, 15, 15, 4), green);
        break;
    default:
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(blue);
        // Qt counts pie angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // slices run 90 to 290, 290 to 390 (which is 30) and 30 to 90 degrees, so 200 + 100 + 60
        // fills the circle.
        p.drawPie(QRectF(4, 2, 20, 20), 90 * 16, 200 * 16);
        p.setBrush(red);
        p.drawPie(QRectF(4, 2, 20, 20), 290 * 16, 100 * 16);
        p.setBrush(green);
        p.drawPie(QRectF(4, 2, 20, 20), 30 * 16, 60 * 16);
        break;
    }
    p.end();
    return QIcon(pm);
}

} // namespace

TLxChartForm::TLxChartForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LxChartForm"));
    setWindowTitle(QStringLiteral("图表设置"));
    Pages = new QTabWidget(this);

    auto* typePage = new QWidget;
    auto* tl = new QVBoxLayout(typePage);
    auto* typeBox = new QGroupBox(QStringLiteral("图表类型"));
    auto* th = new QHBoxLayout(typeBox);
    TypeGroup = new QButtonGroup(this);
    const char16_t* typeNames[] = {u"折线图", u"面积图", u"点图", u"柱形图", u"条形图", u"饼图"};
    // The index i picks the picture and the tooltip and becomes the button's id, which ApplyTo
    // stores as the chart type. The object names count from 1, so type 0 is SB1.
    for (int i = 0; i < 6; ++i) {
        SB[i] = new QToolButton;
        SB[i]->setObjectName(QStringLiteral("SB%1").arg(i + 1));
        SB[i]->setCheckable(true);
        SB[i]->setIcon(typePicture(i));
        SB[i]->setIconSize(QSize(28, 24));
        SB[i]->setToolTip(QString::fromUtf16(typeNames[i]));
        SB[i]->setAutoRaise(true);
        TypeGroup->addButton(SB[i], i);
        th->addWidget(SB[i]);
    }
    th->addStretch();
    tl->addWidget(typeBox);
    auto* optBox = new QGroupBox(QStringLiteral("选项"));
    auto* og = new QGridLayout(optBox);
    // Takes the member pointer by reference and so sets the field itself. The position fills three
    // columns row by row: 4 lands in row 1, column 1.
    auto check = [&](QCheckBox*& box, const char* name, const char16_t* text, int at) {
        box = new QCheckBox(QString::fromUtf16(text));
        box->setObjectName(QString::fromLatin1(name));
        og->addWidget(box, at / 3, at % 3);
    };
    check(cb3D, "cb3D", u"3D效果", 0);
    check(cbSingle, "cbSingle", u"单线", 1);
    check(cbLegend, "cbLegend", u"显示图例", 2);
    check(cbAxis, "cbAxis", u"显示轴", 3);
    check(cbMarks, "cbMarks", u"显示标记", 4);
    check(cbMultiColor, "cbMultiColor", u"多色显示", 5);
    tl->addWidget(optBox);
    auto* markBox = new QGroupBox(QStringLiteral("标记样式"));
    auto* mg = new QGridLayout(markBox);
    // The ids 0 to 4 follow the cases of markText in the renderer: value, percentage, label, label
    // with percentage, label with value. Reordering the names would change the meaning of stored
    // cells.
    MarkGroup = new QButtonGroup(this);
    const char16_t* markNames[] = {u"值", u"百分率", u"标号", u"标号和百分率", u"标号及值"};
    for (int i = 0; i < 5; ++i) {
        auto* rb = new QRadioButton(QString::fromUtf16(markNames[i]));
        rb->setObjectName(QStringLiteral("rbMark%1").arg(i));
        MarkGroup->addButton(rb, i);
        mg->addWidget(rb, i / 3, i % 3);
    }
    tl->addWidget(markBox);
    tl->addStretch();
    Pages->addTab(typePage, QStringLiteral("类型"));

    auto* dataPage = new QWidget;
    auto* dl = new QGridLayout(dataPage);
    // Adds one caption and edit row. The last argument is the address of a button field to fill,
    // or null for a row without a "..." button. The buddy link lets the shortcut letter in the
    // caption move the focus to the edit.
    auto edit = [&](QLineEdit*& e, const char* name, const char16_t* caption, int row, QToolButton** dots) {
        auto* l = new QLabel(QString::fromUtf16(caption));
        e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        l->setBuddy(e);
        dl->addWidget(l, row, 0);
        dl->addWidget(e, row, 1);
        if (dots) {
            *dots = new QToolButton;
            (*dots)->setObjectName(QStringLiteral("Btn") + QString::fromLatin1(name));
            (*dots)->setText(QStringLiteral("..."));
            dl->addWidget(*dots, row, 2);
        }
    };
    edit(E5, "E5", u"表名(&d)", 0, &BtnE5);
    edit(E1, "E1", u"图例(&l)", 1, &BtnE1);
    edit(E2, "E2", u"值(&v)", 2, &BtnE2);
    E1->setToolTip(QStringLiteral("在此输入X方向的取值公式"));
    E2->setToolTip(QStringLiteral("在此输入Y方向的取值公式"));
    // Row 3 is put together by hand because words follow the edit as well as precede it.
    auto* topRow = new QHBoxLayout;
    auto* topLabel = new QLabel(QStringLiteral("只显示前(&s)"));
    E3 = new QLineEdit;
    E3->setObjectName(QStringLiteral("E3"));
    E3->setMaximumWidth(60);
    topLabel->setBuddy(E3);
    topRow->addWidget(E3);
    topRow->addWidget(new QLabel(QStringLiteral("个大值")));
    topRow->addStretch();
    dl->addWidget(topLabel, 3, 0);
    dl->addLayout(topRow, 3, 1);
    edit(E4, "E4", u"其它值标号(&b)", 4, nullptr);
    // The empty row 5 takes the spare height and keeps the fields together at the top.
    dl->setRowStretch(5, 1);
    Pages->addTab(dataPage, QStringLiteral("数据"));

    // Without a builder, or when it returns an empty text, E1 keeps what it had, so cancelling the
    // builder loses nothing.
    connect(BtnE1, &QToolButton::clicked, this, [this] {
        const QString e = EditExpression ? EditExpression(E1->text().trimmed()) : QString();
        if (!e.isEmpty())
            E1->setText(e);
    });
    connect(BtnE2, &QToolButton::clicked, this, [this] {
        const QString e = EditExpression ? EditExpression(E2->text().trimmed()) : QString();
        if (!e.isEmpty())
            E2->setText(e);
    });
    // The picker gets no starting value; an empty name leaves the list in E5 as it was.
    connect(BtnE5, &QToolButton::clicked, this, [this] {
        const QString name = PickDataList ? PickDataList() : QString();
        if (!name.isEmpty())
            E5->setText(name);
    });

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BitBtn2"));
    // A count that is no whole number keeps the dialog open with nothing taken over.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The test has to come before accept(), which closes the dialog and would take away the
        // chance to correct the number.
        if (!TopCountValid()) {
            if (LxShowInfoProc)
                LxShowInfoProc(QStringLiteral("提示"), QStringLiteral("“%1”不是有效的整数！").arg(E3->text()));
            // E3 sits on page 1, which must be in front before the field can take the focus.
            Pages->setCurrentIndex(1);
            E3->setFocus();
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Pages);
    v->addWidget(buttons);
    resize(420, 320);
}

void TLxChartForm::LoadFrom(const TLxChart& cell)
{
    Pages->setCurrentIndex(0);
    // A stored type above 5 is shown as a pie, so that a button is checked even for an unknown
    // number; the mark style below is capped at 4 in the same way.
    if (QAbstractButton* b = TypeGroup->button(std::min<int>(cell.ChartType(), 5)))
        b->setChecked(true);
    if (QAbstractButton* b = MarkGroup->button(std::min<int>(cell.MarkStyle(), 4)))
        b->setChecked(true);
    cb3D->setChecked(cell.View3D());
    cbSingle->setChecked(cell.SingleSeries());
    cbLegend->setChecked(cell.ShowLegend());
    cbAxis->setChecked(cell.ShowAxis());
    cbMarks->setChecked(cell.ShowMarks());
    cbMultiColor->setChecked(cell.MultiColor());
    E1->setText(cell.LabelExpr);
    E2->setText(cell.ValueExpr);
    E3->setText(QString::number(cell.TopCount()));
    E4->setText(cell.OtherLabel);
    E5->setText(cell.TableName);
}

// Accepts what toInt accepts after trimming: " 7 " and "-3" pass, while an empty text, "2.5" or a
// number too large for an int do not.
bool TLxChartForm::TopCountValid() const
{
    bool ok = false;
    E3->text().trimmed().toInt(&ok);
    return ok;
}

// Parses E3 before the first write, so a false return leaves the cell as it was.
bool TLxChartForm::ApplyTo(TLxChart& cell) const
{
    bool ok = false;
    const int top = E3->text().trimmed().toInt(&ok);
    if (!ok)
        return false;
    // Must be worked out before the assignments below, which would make the texts equal. A changed
    // count or rest label does not count as changed data; it goes through BuildChart with the
    // lines already collected.
    const bool dataChanged = E1->text() != cell.LabelExpr || E2->text() != cell.ValueExpr || E5->text() != cell.TableName ||
                             cell.DataLines.isEmpty();
    // checkedId() is -1 when no button is checked; max turns that into 0, a line chart here and
    // plain values for the marks below. Option 0 holds the type, 7 the mark style and 1 to 6 the
    // check boxes.
    cell.SetOption(0, quint8(std::max(0, TypeGroup->checkedId())));
    cell.SetOption(7, quint8(std::max(0, MarkGroup->checkedId())));
    cell.SetOption(1, cb3D->isChecked());
    cell.SetOption(2, cbSingle->isChecked());
    cell.SetOption(3, cbLegend->isChecked());
    cell.SetOption(4, cbAxis->isChecked());
    cell.SetOption(5, cbMarks->isChecked());
    cell.SetOption(6, cbMultiColor->isChecked());
    cell.LabelExpr = E1->text();
    cell.ValueExpr = E2->text();
    cell.SetTopCount(top);
    cell.OtherLabel = E4->text();
    cell.TableName = E5->text();
    // Comes after the writes, so that the rebuild works with the new settings.
    if (dataChanged)
        cell.Calculate();
    else
        cell.BuildChart();
    return true;
}
