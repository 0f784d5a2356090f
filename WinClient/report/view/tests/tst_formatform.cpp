// The cell format dialog: kind and format for the whole selection, the money page, borders,
// fill, font, and a cancel that changes nothing.
#include "LxCells.h"
#include "LxFormatForm.h"
#include "LxSheetController.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Two lines of three cells, all holding 12.5, under a real sheet controller. Tests select cells,
// call run, and look at the cells and at undo, which gathers the descriptions the dialog reports
// for its changes.
struct Format : ::testing::Test
{
    TLxSheetController s;
    QStringList undo;
    void SetUp() override
    {
        InstallReport();
        LxRegisterCellKinds();
        seam::scriptModal(true);
        for (int i = 0; i < 2; ++i) {
            TLxReportLine* l = s.Report()->AddLine(3, 300);
            for (TLxReportCell* c : l->Cells)
                c->Text = QStringLiteral("12.5");
        }
        s.UpdateLayout();
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
    }
    TLxReportCell* cell(int l, int c) { return s.Report()->GetCell(l, c); }
    // Opens the dialog on the current selection and lets edit work on the form before the queued
    // answer closes it. The result does not tell OK from cancel: CancelChangesNothing gets true as
    // well. The handler casts the form of each request without looking at its kind, so edit must
    // not open another scripted dialog.
    bool run(const std::function<void(TLxFormatForm&)>& edit, bool ok)
    {
        // edit is copied into the handler, since the seam keeps the handler after run has
        // returned.
        seam::onAsk([edit](const seam::ModalRequest& q) {
            edit(*qobject_cast<TLxFormatForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>()));
        });
        seam::queueAnswer(ok);
        return LxCellFormat(s, [this](const QString& d) { undo << d; });
    }
    // Rows of CellClasses follow the order of LxCellKinds, so the index serves as the row. An
    // unknown name gives -1, which in a list widget means no current row.
    int row(const char* className)
    {
        const auto& kinds = LxCellKinds();
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i].ClassName == QLatin1String(className))
                return int(i);
        return -1;
    }
};
}

TEST_F(Format, KindAndFormatForTheSelection)
{
    // Selecting adds single cells and does not span a rectangle: (0, 1) lies between the two and
    // must stay a plain cell.
    s.SelectCell(cell(0, 0));
    s.SelectCell(cell(1, 1));
    run([&](TLxFormatForm& f) {
        f.CellClasses->setCurrentRow(row("TLxNumeric"));
        ASSERT_GT(f.Formats->count(), 1);
        EXPECT_EQ(f.Formats->itemText(0), QStringLiteral("无"));
        f.Formats->setCurrentIndex(1);
    }, true);
    // Two cells changed in one OK make one undo entry.
    EXPECT_EQ(undo, QStringList{QStringLiteral("设置单元格属性")});
    // Cells are fetched again after each run, because an object cannot change its class: a new
    // kind means a new cell object, and an older pointer may be stale.
    EXPECT_STREQ(cell(0, 0)->ClassName(), "TLxNumeric");
    EXPECT_STREQ(cell(1, 1)->ClassName(), "TLxNumeric");
    EXPECT_STREQ(cell(0, 1)->ClassName(), "TLxReportCell");
    EXPECT_FALSE(cell(0, 0)->FormatText.isEmpty());
    // The selection has to survive the exchange of the cells, as the next run works on it without
    // selecting again.
    EXPECT_EQ(s.SelectedCells().size(), 2u);

    // "无" clears the format.
    run([](TLxFormatForm& f) { f.Formats->setCurrentIndex(0); }, true);
    EXPECT_TRUE(cell(0, 0)->FormatText.isEmpty());
}

TEST_F(Format, MoneySettingsReachEveryMoneyCell)
{
    for (int c = 0; c < 3; ++c)
        s.SelectCell(cell(0, c));
    // The kind is changed in a run of its own, so the second dialog opens on cells that are money
    // already and shows their settings.
    run([&](TLxFormatForm& f) { f.CellClasses->setCurrentRow(row("TLxMoney")); }, true);
    run([](TLxFormatForm& f) {
        EXPECT_FALSE(f.GridColorEd->text().isEmpty());   // shown, fixed
        f.SymbolEd->setText(QStringLiteral("$"));
        f.DigitalEd->setValue(10);
        const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
        if (!out.isEmpty()) {
            f.show();
            f.grab().save(QDir(out).filePath(QStringLiteral("cellformat.png")));
        }
    }, true);
    for (int c = 0; c < 3; ++c) {
        auto* m = dynamic_cast<TLxMoney*>(cell(0, c));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->CurrencySymbol, QStringLiteral("$"));
        EXPECT_EQ(m->Columns, 10);
    }
}

TEST_F(Format, BordersFillAndFont)
{
    s.SelectCell(cell(0, 0));
    s.SelectCell(cell(0, 1));
    run([](TLxFormatForm& f) {
        for (QToolButton* b : f.BorderButtons)
            b->setChecked(false);
        f.Colors->setCurrentIndex(f.Colors->findText(QStringLiteral("黄色")));
        f.Outlines->setCurrentIndex(1);
        f.HAlign->setCurrentIndex(2);
    }, true);
    for (int c = 0; c < 2; ++c) {
        for (int side = 0; side < 4; ++side)
            EXPECT_FALSE(cell(0, c)->HasBorder(side)) << c << side;
        // Colours are stored as 0x00BBGGRR: yellow is red FF plus green FF with no blue, hence
        // 0x00FFFF.
        EXPECT_EQ(cell(0, c)->BackColor, 0x00FFFF);
        EXPECT_EQ(cell(0, c)->LogFont.Weight, 700);
        EXPECT_EQ(cell(0, c)->HAlign, 2);
    }
    // The cell below was not selected, so clearing the borders of the first line must not reach
    // it.
    EXPECT_TRUE(cell(1, 0)->HasBorder(0));
}

TEST_F(Format, CancelChangesNothing)
{
    s.SelectCell(cell(0, 0));
    // Comparing the saved bytes covers whatever a report stores, not just the kind and the colour
    // touched here.
    const QByteArray before = s.Report()->SaveToBytes();
    EXPECT_TRUE(run([&](TLxFormatForm& f) {
        f.CellClasses->setCurrentRow(row("TLxMoney"));
        f.Colors->setCurrentIndex(3);
    }, false));
    EXPECT_EQ(s.Report()->SaveToBytes(), before);
    EXPECT_TRUE(undo.isEmpty());
}

TEST_F(Format, KindPagesShowTheCellAndWriteBackToIt)
{
    s.SelectCell(cell(0, 0));
    s.SelectCell(cell(0, 1));
    // A kind with several formats shows them with the sample and its explanation.
    run([&](TLxFormatForm& f) {
        f.CellClasses->setCurrentRow(row("TLxNumeric"));
        EXPECT_EQ(f.Notebook1->currentWidget()->objectName(), QStringLiteral("Default"));
        EXPECT_FALSE(f.PanelFormat->isHidden());
        f.Formats->setCurrentIndex(f.Formats->findText(QStringLiteral("0.00")));
        // The sample is not made from the cell's own text: 12.5 would read 12.50 in this format.
        EXPECT_EQ(f.FormatSample->text(), QStringLiteral("12.10"));
        EXPECT_EQ(f.ExplaMemo->toPlainText(), QStringLiteral("总是固定两位小数点，有利于对齐。"));
        // A kind with a page of its own shows it, with the kind's defaults for another kind's cell.
        f.CellClasses->setCurrentRow(row("TLxBarC"));
        EXPECT_EQ(f.Notebook1->currentWidget(), f.FindPage(QStringLiteral("tlxbarc")));
        EXPECT_EQ(f.cbType->count(), 23);
        EXPECT_EQ(f.rgBarCodeFx->checkedId(), 0);
        EXPECT_TRUE(f.ckViewText->isChecked() && f.cbxBarLockWidth->isChecked() && !f.ckCheckSum->isChecked());
        // The kind chosen last is the one written on OK, so the number format picked above does
        // not keep the cells numeric.
        f.cbType->setCurrentIndex(6);
        // Button ids are not quarter turns: id 2 is stored as 90 degrees and id 3 as 270.
        f.rgBarCodeFx->button(2)->setChecked(true);
        f.ckCheckSum->setChecked(true);
    }, true);
    for (int c = 0; c < 2; ++c) {
        auto* b = dynamic_cast<TLxBarC*>(cell(0, c));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->BarcodeType, 6);
        EXPECT_EQ(b->Angle, 90);
        EXPECT_TRUE(b->CheckSum);
    }
    // Opened again on a barcode cell: its settings; "下" is 270 degrees.
    run([&](TLxFormatForm& f) {
        EXPECT_EQ(f.cbType->currentIndex(), 6);
        EXPECT_EQ(f.rgBarCodeFx->checkedId(), 2);
        f.rgBarCodeFx->button(3)->setChecked(true);
    }, true);
    EXPECT_EQ(dynamic_cast<TLxBarC*>(cell(0, 1))->Angle, 270);

    // The picture page: stretch, proportion (only while stretching) and the format.
    run([&](TLxFormatForm& f) {
        f.CellClasses->setCurrentRow(row("TLxPicture"));
        EXPECT_TRUE(f.StretchCBX->isChecked());
        f.StretchCBX->setChecked(false);
        EXPECT_FALSE(f.ProporationCBX->isEnabled());
        // front() needs a match, so the list must contain an entry that reads exactly png.
        f.FormatList->setCurrentRow(f.FormatList->row(f.FormatList->findItems(QStringLiteral("png"), Qt::MatchExactly).front()));
    }, true);
    auto* p = dynamic_cast<TLxPicture*>(cell(0, 0));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->Stretch);
    EXPECT_EQ(p->PictureKind, QStringLiteral("png"));
}

TEST_F(Format, MoneyColoursAreKeptAndTheGridIsShownFixed)
{
    s.SelectCell(cell(0, 0));
    run([&](TLxFormatForm& f) {
        f.CellClasses->setCurrentRow(row("TLxMoney"));
        EXPECT_EQ(f.PanelColor(f.DecimalColorEd), 0x0000FF);
        EXPECT_EQ(f.PanelColor(f.KilobitColorEd), 0);
        EXPECT_TRUE(f.GridColorEd->text().contains(QStringLiteral("固定")));
        EXPECT_TRUE(f.GridLineWidthEd->text().contains(QStringLiteral("固定")));
        const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
        if (!out.isEmpty()) {
            f.show();
            f.grab().save(QDir(out).filePath(QStringLiteral("cellformat-money.png")));
            f.CellClasses->setCurrentRow(row("TLxBarC"));
            f.grab().save(QDir(out).filePath(QStringLiteral("cellformat-barcode.png")));
            f.CellClasses->setCurrentRow(row("TLxPicture"));
            f.grab().save(QDir(out).filePath(QStringLiteral("cellformat-picture.png")));
            // Back to the money page: the dialog writes the current kind on OK, and leaving the
            // picture kind chosen would make the cast to TLxMoney below fail whenever screenshots
            // are taken.
            f.CellClasses->setCurrentRow(row("TLxMoney"));
            f.hide();
        }
        // Ties the popup to the thousands colour, so the click on the button named after 008000
        // lands there and the decimal colour keeps its red.
        f.PopupFor(f.KilobitColorEd, f.KilobitColorEd);
        f.PopupColors->findChild<QToolButton*>(QStringLiteral("Color008000"))->click();
    }, true);
    auto* m = dynamic_cast<TLxMoney*>(cell(0, 0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->KilobitColor, 0x008000);
    EXPECT_EQ(m->DecimalColor, 0x0000FF);
    // Loading the saved bytes into a second report shows that the colour is part of the file and
    // not just of the cell in memory.
    TLxReport back;
    back.LoadFromBytes(s.Report()->SaveToBytes());
    EXPECT_EQ(dynamic_cast<TLxMoney*>(back.GetCell(0, 0))->KilobitColor, 0x008000);
}

TEST_F(Format, TheBorderBoxSetsAndTogglesSidesAndDiagonals)
{
    // The first cell has no bottom border: bottom and inner horizontal open up.
    TLxBorder none;
    none.Style = psClear;
    cell(0, 0)->SetBorder(3, none);
    s.SelectCell(cell(0, 0));
    s.SelectCell(cell(0, 1));
    run([&](TLxFormatForm& f) {
        // One cell without the line is enough: (0, 1) still has its bottom border, yet the button
        // is off.
        EXPECT_FALSE(f.BorderButtons[5]->isChecked());
        EXPECT_FALSE(f.BorderButtons[2]->isChecked());
        EXPECT_TRUE(f.BorderButtons[1]->isChecked());
        // A quarter of the width keeps the point clear of the side edges, and 3 pixels down is
        // close enough to count as the top edge.
        const QPoint top(f.BordersBox->width() / 4, 3);
        // The top is a thin solid black line, as the line style box shows: a click takes it away,
        // a second puts it back.
        f.BordersBoxClick(top);
        EXPECT_FALSE(f.BorderButtons[1]->isChecked());
        EXPECT_EQ(f.BorderSet()[1].Style, psClear);
        f.BordersBoxClick(top);
        EXPECT_TRUE(f.BorderButtons[1]->isChecked());
        // Another line in the box: the click sets it, whatever was there.
        f.LineStyleBox->setCurrentIndex(f.LineStyleBox->findText(QStringLiteral("粗实线")));
        f.SetPanelColor(f.PanelGColor, 0x0000FF);
        f.BordersBoxClick(top);
        EXPECT_TRUE(f.BorderButtons[1]->isChecked());
        EXPECT_EQ(f.BorderSet()[1].Width, 3);
        EXPECT_EQ(f.BorderSet()[1].Color, 0x0000FF);
        // The bottom edge, inside the side columns.
        f.BordersBoxClick(QPoint(f.BordersBox->width() / 4, f.BordersBox->height() - 3));
        EXPECT_TRUE(f.BorderButtons[5]->isChecked());
        f.Diagonals[0]->click();
        EXPECT_EQ(f.DiagonalPen().Lines, 1);
        const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
        if (!out.isEmpty()) {
            f.show();
            for (int i = 0; i < f.Pages->count(); ++i) {
                f.Pages->setCurrentIndex(i);
                f.grab().save(QDir(out).filePath(QStringLiteral("cellformat%1.png").arg(i)));
            }
            f.hide();
        }
    }, true);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(cell(0, c)->GetBorder(1).Width, 3) << c;
        EXPECT_EQ(cell(0, c)->GetBorder(1).Color, 0x0000FF) << c;
        EXPECT_TRUE(cell(0, c)->HasBorder(3)) << c;
    }
    EXPECT_EQ(cell(0, 0)->Diagonal.Lines, 1);   // the sheet gives diagonals to the first cell
    // "无" takes every side away; OK writes no line to every side.
    run([](TLxFormatForm& f) { f.SBGrid->click(); }, true);
    for (int c = 0; c < 2; ++c)
        for (int side = 0; side < 4; ++side)
            EXPECT_FALSE(cell(0, c)->HasBorder(side)) << c << side;
    // "全部" puts all six back in the current line.
    run([](TLxFormatForm& f) { f.SBAll->click(); }, true);
    for (int side = 0; side < 4; ++side)
        EXPECT_TRUE(cell(0, 0)->HasBorder(side)) << side;
}

TEST_F(Format, TextColourFromThePopupAndTheFontPreview)
{
    // A colour outside the list, to see that the dialog carries it along and that OK does not
    // replace it with a listed one.
    cell(1, 2)->BackColor = 0x123456;
    s.SelectCell(cell(1, 2));
    run([&](TLxFormatForm& f) {
        EXPECT_EQ(f.Colors->currentData().toInt(), 0x123456);   // a colour of its own is shown as it is
        f.PopupFor(f.PanelTColor, f.PanelTColor);
        f.PopupColors->findChild<QToolButton*>(QStringLiteral("Color0000ff"))->click();
        EXPECT_EQ(f.PanelColor(f.PanelTColor), 0x0000FF);
        // 0x0000FF has its red byte lowest, so the preview must be Qt's red; a swap of the byte
        // order would turn it blue.
        EXPECT_EQ(f.PanelPreview->palette().color(QPalette::WindowText), QColor(Qt::red));
        f.Underline->setChecked(true);
        EXPECT_TRUE(f.PanelPreview->font().underline());
    }, true);
    EXPECT_EQ(cell(1, 2)->TextColor, 0x0000FF);
    EXPECT_EQ(cell(1, 2)->BackColor, 0x123456);
    EXPECT_TRUE(cell(1, 2)->LogFont.Underline);
    EXPECT_EQ(cell(1, 1)->TextColor, 0);
}
