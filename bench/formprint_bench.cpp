// Form printing: a bill-like form (labels, edits, a date, a check box and a 50-row grid) from the
// print menu's preview to the preview window showing its first page painted: the form's data
// gathered, the default template built from the form, the report prepared and the page drawn.
#include "BenchTiming.h"
#include "LxPreviewForm.h"
#include "LxReportCtrl.h"
#include "uFormPrint.h"
#include "uGridCol.h"
#include "uReportDesignerInstall.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Shows itself at the end of its constructor, so a built form is ready to print. Its widgets are
// children of the form, which deletes them.
struct BillForm : QWidget
{
    explicit BillForm(int rows)
    {
        setWindowTitle(QStringLiteral("销售单"));
        resize(900, 600);
        const char* captions[] = {"单位", "经手人", "仓库", "摘要", "单据编号", "备注"};
        // Three pairs to a row, 290 pixels apart: i = 4 is column 1 of row 1, its label at (300,
        // 38) and its edit at (362, 38).
        for (int i = 0; i < 6; ++i) {
            auto* l = new QLabel(QString::fromUtf8(captions[i]), this);
            l->setObjectName(QStringLiteral("lbl%1").arg(i));
            l->setGeometry(10 + (i % 3) * 290, 10 + (i / 3) * 28, 60, 20);
            auto* e = new QLineEdit(QStringLiteral("内容%1").arg(i), this);
            e->setObjectName(QStringLiteral("edt%1").arg(i));
            e->setGeometry(72 + (i % 3) * 290, 10 + (i / 3) * 28, 200, 20);
        }
        auto* dl = new QLabel(QStringLiteral("日期"), this);
        dl->setObjectName(QStringLiteral("lblDate"));
        dl->setGeometry(10, 66, 60, 20);
        auto* date = new QDateEdit(QDate(2026, 3, 4), this);
        date->setObjectName(QStringLiteral("deDate"));
        date->setGeometry(72, 66, 120, 20);
        auto* check = new QCheckBox(QStringLiteral("已审核"), this);
        check->setObjectName(QStringLiteral("cbChecked"));
        check->setGeometry(300, 66, 80, 20);
        auto* grid = new TStringExGrid(this);
        grid->setObjectName(QStringLiteral("MainGrid"));
        grid->setGeometry(10, 100, 880, 480);
        grid->InitColumns(7, {}, {QString(), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                                  QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")});
        for (int c : {4, 5, 6})
            grid->GridCols()->Items(c)->SetDataTypePro(dpDecimal);
        // One row more than the data, because row 0 holds the headings.
        grid->SetRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            grid->SetCells(1, r, QStringLiteral("P%1").arg(r, 4, 10, QLatin1Char('0')));
            grid->SetCells(2, r, QStringLiteral("商品名称%1").arg(r));
            grid->SetCells(3, r, QStringLiteral("个"));
            grid->SetCells(4, r, QString::number(r % 7 + 1));
            grid->SetCells(5, r, QString::number(2.5 * r, 'f', 2));
            // Quantity times price: row 3 has 3 % 7 + 1 = 4 pieces at 7.50, so 30.00.
            grid->SetCells(6, r, QString::number(2.5 * r * (r % 7 + 1), 'f', 2));
        }
        show();
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // The program folder becomes a temporary one, so what is written there vanishes when home is
    // destroyed at the end.
    SetExeDir(home.path());
    InstallReport();
    InstallReportDesigner();
    seam::scriptModal(true);
    // The preview, when it opens, is shown and its first page painted before it answers.
    int pages = 0;
    // Runs inside PrintFormReport when the preview asks for its answer, so showing and painting
    // the window count towards the measured time. Other kinds of request are passed over.
    seam::onAsk([&](const seam::ModalRequest& q) {
        if (q.kind != QStringLiteral("Preview"))
            return;
        auto* f = qobject_cast<TLxPreviewForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>());
        pages = q.extra.value(QStringLiteral("pages")).toInt();
        f->resize(1000, 800);
        f->show();
        QApplication::processEvents();
        // repaint() draws at once, whereas update() would only schedule the painting and let it
        // slip out of the timing.
        f->View()->repaint();
        f->hide();
    });

    BillForm form(50);
    // Delivers the pending show and layout events before the form is first printed.
    QApplication::processEvents();
    PrintFormReport(&form, paPreview, 1, {}, {}, nullptr, fmBill);   // warm-up: fonts and glyphs
    const double ms = bench::bestMs(7, [&] {
        // One answer per run, queued beforehand because the preview asks for it during the call
        // below.
        seam::queueAnswer(0);
        PrintFormReport(&form, paPreview, 1, {}, {}, nullptr, fmBill);
    });
    std::printf("50-row form, print menu preview to page 1 painted (%d pages): %.1f ms (aim < 300 ms)\n", pages, ms);
    // The callback refers to the local variable pages, so it is removed before main() returns.
    seam::onAsk(nullptr);
    return 0;
}
