/*
 * Wraps the server calls that the price forms share, so that a missing data module, a failed call
 * and a negative answer all reach the caller as a negative number or false. A reading call makes
 * the server prepare rows, and these have to be fetched before the next call prepares others.
 * Writes that belong together run between BeginPriceSaveGroup and EndPriceSaveGroup, as in
 * CopyClientWareCodes. The forms also get one common course for sheet imports and one key and
 * mouse handling for drill-down grids.
 */
#include "uPriceServerCalls.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QFileDialog>
#include <QCursor>
#include <QGuiApplication>
#include <utility>

// Qt stacks override cursors, so each object pushes one here and its destructor pops one; nested
// scopes unwind correctly.
TPriceBusyCursor::TPriceBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
TPriceBusyCursor::~TPriceBusyCursor() { QGuiApplication::restoreOverrideCursor(); }

namespace {

template<size_t... I>
bool callWith(const QVariantList& a, int& result, std::index_sequence<I...>)
{
    return DataModule1->TryCall(disp::QueryWarePrices, a.value(int(I))..., Var(result));
}

// Mode "COPYS" prepares a client's coded wares for ReadPreparedRows, "U" sets one ware's code, and
// an empty code removes it.
int multiNumber(const QString& client, const QString& ware, const QString& code, const QString& mode)
{
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::WareMultiNumber, GetOperatorID(), GetCompanyID(), client, ware, code, mode, Var(result)))
        return -1;
    return result;
}

} // namespace

int CallQueryWarePrices(const QVariantList& Args)
{
    int result = -1;
    if (!DataModule1 || !callWith(Args, result, std::make_index_sequence<args::QueryWarePrices::Result>()))
        return -1;
    return result;
}

bool BeginPriceSaveGroup()
{
    int result = -1;
    return DataModule1 && DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), GetCompanyID(), Var(result)) && result >= 0;
}

bool EndPriceSaveGroup(bool Commit)
{
    int result = -1;
    return DataModule1 && DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), GetCompanyID(), Commit ? 1 : 0, Var(result)) &&
           result >= 0;
}

bool OpenPreparedPriceRows(TClientDataSet* DataSet)
{
    if (!DataModule1 || !DataSet)
        return false;
    // Closed first, so that TryOpen fetches the newly prepared rows; a provider name the caller
    // has set is kept.
    DataSet->Close();
    DataSet->RemoteServer = DataModule1->ComConnect;
    if (DataSet->ProviderName.isEmpty())
        DataSet->ProviderName = QStringLiteral("QueryProvider");
    return DataModule1->TryOpen(DataSet);
}

// Null fields become empty text. Rows is cleared first, so a failed fetch leaves it empty.
bool ReadPreparedRows(TRowTexts& Rows)
{
    Rows.clear();
    TClientDataSet ds;
    if (!OpenPreparedPriceRows(&ds))
        return false;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QHash<QString, QString> row;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const TField* f = ds.Fields(i);
            row.insert(f->FieldName(), f->IsNull() ? QString() : f->AsString());
        }
        Rows << row;
    }
    ds.Close();
    return true;
}

// Each COPYS result is read completely into memory before the writes start. If the target has
// codes for wares A and B and the source only for A, both are emptied, then A gets the source's
// code and B stays without one.
bool CopyClientWareCodes(const QString& Source, const QString& Target, QString& Failure)
{
    const QString failed = QStringLiteral("商品编号复制失败，目标客户的商品编号没有改变！");
    if (!BeginPriceSaveGroup()) {
        Failure = failed;
        return false;
    }
    // For failures after the group has begun; ending it without commit drops the writes already
    // made.
    auto fail = [&] {
        EndPriceSaveGroup(false);
        Failure = failed;
        return false;
    };
    TRowTexts old, codes;
    if (multiNumber(Target, QStringLiteral("%"), QString(), QStringLiteral("COPYS")) < 0 || !ReadPreparedRows(old))
        return fail();
    for (const auto& r : old)
        if (multiNumber(Target, r.value(QStringLiteral("WareId")).trimmed(), QString(), QStringLiteral("U")) < 0)
            return fail();
    if (multiNumber(Source, QStringLiteral("%"), QString(), QStringLiteral("COPYS")) < 0 || !ReadPreparedRows(codes))
        return fail();
    for (const auto& r : codes)
        if (multiNumber(Target, r.value(QStringLiteral("WareId")).trimmed(), r.value(QStringLiteral("CodeName")).trimmed(), QStringLiteral("U")) < 0)
            return fail();
    if (!EndPriceSaveGroup(true)) {
        Failure = failed;
        return false;
    }
    return true;
}

// True means the import ran, even if rows were refused. Declining, choosing no file or an error
// from Run gives false.
bool RunSheetImport(QWidget* Parent, const QString& Question, const QString& Done,
                    const std::function<QStringList(const QString& FileName, QString& Error, int& Stored)>& Run)
{
    if (!AskYes(QStringLiteral("提示"),
                Question + QLatin1Char('\n') + QStringLiteral("提示选择的Excel文件列头必须和当前表格中的列名相同。") + QLatin1Char('\n') +
                    QStringLiteral("是否确定要执行该操作？"), QString(), QStringLiteral("question")))
        return false;
    const QString filter = QStringLiteral("Microsof Excel 文件(*.xls *.xlsx)");
    seam::ModalRequest req{QStringLiteral("OpenFile"), QString(), QString(), QString(), QString(), {{QStringLiteral("filter"), filter}}};
    const QString file =
        seam::askModal(req, [&] { return QVariant(QFileDialog::getOpenFileName(Parent, QString(), QString(), filter)); }).toString();
    if (file.isEmpty())
        return false;
    QString error;
    int stored = 0;
    QStringList refused;
    {
        // The inner block ends the hourglass before a message box opens.
        TPriceBusyCursor wait;
        refused = Run(file, error, stored);
    }
    if (!error.isEmpty()) {
        ShowMsg(QStringLiteral("提示"), error, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    QString text = Done.arg(stored);
    if (!refused.isEmpty())
        text += QStringLiteral("\n以下%1行没有导入：\n").arg(refused.size()) + refused.join(QLatin1Char('\n'));
    ShowMsg(QStringLiteral("提示"), text, QStringLiteral("myok"), QString(), refused.isEmpty() ? QStringLiteral("info") : QStringLiteral("warning"));
    return true;
}

// The grid's present key handler is captured before it is replaced, so it must be set before this
// call. The mouse and double click handlers are replaced outright.
void WireDrillGrid(TStringExGrid* Grid, const std::function<void()>& Enter, const std::function<void()>& Up)
{
    // Enter and Esc walk the classes; every other key (F5's refresh, F1's help) keeps the
    // query base's handling.
    Grid->OnKeyDown = [Enter, Up, base = Grid->OnKeyDown](int& Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            Enter();
        } else if (Key == Qt::Key_Escape) {
            Key = 0;
            Up();
        } else if (base) {
            base(Key, Shift);
        }
    };
    Grid->OnDblClick = Enter;
    Grid->OnMouseDown = [Grid, Up](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::RightButton && Grid->MouseCoord(x, y).Y >= Grid->FixedRows())
            Up();
    };
}
