/*
 * Shows one kind of master data in a class tree and a grid, lets the user drill down, search and
 * mark rows, and collects the chosen records. A run goes from Inidata to Execute, which loads a
 * list from the server, fills the grid, runs the modal loop and calls CollectChosen. The hidden
 * link grid holds each row's record number, so the dataset must stay open until then. FDepth,
 * FPath, FClassID and FCurrentID hold the position that drilling, going up and the tree change
 * before calling ReloadLevel. Handlers that reload the list run inside guarded, which stores an
 * error and closes the window.
 */
#include "uSelectBasicForm.h"
#include "uEntryProcs.h"
#include "uPickerServices.h"
#include "ClientDataSet.h"
#include "uDataModule.h"
#include "Dispatch.h"
#include "uExEdit.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uResultCode.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

const QString Root = QStringLiteral("00000");

// An empty id counts as the root too, so callers may leave the root out.
bool isRoot(const QString& id) { return id.isEmpty() || id == Root; }

// Blanks and control characters off both ends.
QString ctrlTrim(const QString& s)
{
    // Works on code values up to the ordinary space. Unlike QString::trimmed it therefore keeps a
    // full-width space typed with an input method.
    int a = 0, b = int(s.size());
    while (a < b && s[a].unicode() <= ' ')
        ++a;
    while (b > a && s[b - 1].unicode() <= ' ')
        --b;
    return s.mid(a, b - a);
}

struct WaitCursor
{
    // Override cursors form a stack, so nested waits work, and restoring in the destructor also
    // covers leaving by an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void notAvailable(const QString& what) { ShowNotAvailable(what); }

// The data module of the connection; a missing one fails like a lost connection.
TDataModule1& dataModule()
{
    if (!DataModule1)
        throw EServerError(QStringLiteral("没有连接服务器"), true);
    return *DataModule1;
}

// A call whose last argument is the result code; raises EServerError.
template<class... A>
int resultOf(int disp, const A&... a)
{
    // Starts negative, so a call that does not write a result is not taken for success.
    int result = -1;
    dataModule().Call(disp, a..., Var(result));
    return result;
}

// A list call: a negative result is a failure the server reported (its rows are an empty
// packet), raised like a failed call so that the run ends with its message.
template<class... A>
int listCall(int disp, const A&... a)
{
    const int result = resultOf(disp, a...);
    // The test gets the call's number as well as the result, because whether a value means failure
    // can depend on the call.
    if (IsListFailure(disp, result)) {
        const QString why = ResultCodeMessage(result);
        // A code without a text of its own is shown as a number: -7 would read "服务器返回错误代码 -7".
        throw EServerError(why.isEmpty() ? QStringLiteral("服务器返回错误代码 %1").arg(result) : why, false);
    }
    return result;
}

// Readers of the current record that tolerate a missing column.
struct Row
{
    // Holds the dataset, not its values, so one Row keeps reading the current record while a loop
    // moves through the data.
    TClientDataSet* ds;
    QString s(const char* n) const
    {
        TField* f = ds->FindField(QString::fromLatin1(n));
        // A null value and an absent column both read as empty, or as 0 in the numeric readers.
        // Code that must tell them apart asks has().
        return (!f || f->IsNull()) ? QString() : f->AsString();
    }
    double d(const char* n) const
    {
        TField* f = ds->FindField(QString::fromLatin1(n));
        return (!f || f->IsNull()) ? 0.0 : f->AsFloat();
    }
    int i(const char* n) const
    {
        TField* f = ds->FindField(QString::fromLatin1(n));
        // Goes through a float and cuts off the fraction, so 2.9 reads as 2.
        return (!f || f->IsNull()) ? 0 : int(f->AsFloat());
    }
    bool has(const char* n) const { return ds->FindField(QString::fromLatin1(n)) != nullptr; }
};

void readBasic(TBaseRecord& r, const Row& row)
{
    r.SelfID = TBaseRecord::Fit(row.s("SelfID"), 25);
    r.IndexID = row.i("IndexID");
    r.LongName = TBaseRecord::Fit(row.s("LongName"), 100);
    r.CodeName = TBaseRecord::Fit(row.s("CodeName"), 30);
}

void readBalances(TBaseRecord& r, const Row& row)
{
    r.ApplyPriceMode = row.i("ApplyPriceMode");
    // Both balances are net amounts and can be negative: 300 to receive and 500 to pay give -200.
    r.ReceivableBalance = row.d("ReceiveSumTo") - row.d("PayableSumTo");
    r.AdvanceBalance = row.d("PreReceiveSumTo") - row.d("PrePayableSumTo");
    r.SelBalanceMode = row.i("SelBalanceMode");
}

// The ware fields; Direct: the direct lookup, which also takes the matched unit.
void readWare(TBaseRecord& r, const Row& row, bool Direct, const QString& StoreID)
{
    readBasic(r, row);
    r.Barcode = TBaseRecord::Fit(row.s("barcode"), 30);
    r.Standard = TBaseRecord::Fit(row.s("Standard"), 120);
    r.WareType = TBaseRecord::Fit(row.s("WareType"), 120);
    r.BrandName = TBaseRecord::Fit(row.s("BrandName"), 60);
    r.ProducingArea = TBaseRecord::Fit(row.s("ProducingArea"), 80);
    r.UnitID = TBaseRecord::Fit(row.s("UnitID"), 25);
    r.UnitName = TBaseRecord::Fit(row.s("UnitName"), 50);
    // Rows of a list get 0 for both unit values, even if the columns are present; just the direct
    // lookup knows which unit the typed text matched.
    r.UnitRate = Direct ? row.d("UnitRate") : 0;
    r.UnitRowNumber = Direct ? row.i("UnitRowNumber") : 0;
    r.CostingMode = row.i("CostingMode");
    r.IntoPrice = row.d("IntoPrice");
    r.StandardPrice = row.d("StandardPrice");
    r.ComeTaxRate = row.d("ComeTaxRate");
    r.OutTaxRate = row.d("OutTaxRate");
    r.PriceRetail = row.d("PriceRetail");
    r.PrepPrice1 = row.d("PrepPrice1");
    r.PrepPrice2 = row.d("PrepPrice2");
    r.PrepPrice3 = row.d("PrepPrice3");
    r.PrepPrice4 = row.d("PrepPrice4");
    r.PrepPrice5 = row.d("PrepPrice5");
    r.PrepPrice6 = row.d("PrepPrice6");
    r.ShopPrice = row.d("ShopPrice");
    r.AllotPrice = row.d("AllotPrice");
    r.BuyDiscount = row.d("BuyDiscount");
    r.SaleDiscount = row.d("SaleDiscount");
    r.StrictSerial = row.i("StrictSerial");
    r.StrictReferQty = row.i("StrictReferQty");
    r.SpecialPrice = row.i("SpecialPrice");
    r.IsServiceWare = row.i("IsServiceWare");
    r.ReferQtyRate = row.d("ReferQtyRate");
    // Set when the column exists; otherwise the record keeps its initial value.
    if (row.has("ColorID"))
        r.ColorID = TBaseRecord::Fit(row.s("ColorID"), 25);
    if (row.has("SizeOrder"))
        r.SizeOrder = row.i("SizeOrder");
    if (row.has("ColorOrder"))
        r.ColorOrder = row.i("ColorOrder");
    // Asked separately for each ware, so collecting many marked rows makes as many calls. It uses
    // the id and the unit rate, which is why both are read before it.
    GetWareStockQty(r.SelfID, StoreID, QString(), 0, r.UnitRate, r.StockQty, r.VirtualQty);
    r.UsefulLifeDay = row.i("UsefulLifeDay");
}

// A layout item that gives its widget a few pixels more width than the layout offers.
class WiderItem : public QWidgetItem
{
public:
    WiderItem(QWidget* w, int extra) : QWidgetItem(w), m_extra(extra) {}
    // Widens the widget at the moment of placing. The layout's own arithmetic is unchanged, so
    // neighbours keep their positions and the widget reaches past its cell.
    void setGeometry(const QRect& r) override { QWidgetItem::setGeometry(r.adjusted(0, 0, m_extra, 0)); }

private:
    int m_extra;
};

// Widens a widget of a box layout by `extra` pixels on the right (once).
void widenInLayout(QWidget* w, int extra)
{
    // A widget that is not directly in a box layout is left alone. The type test on its item makes
    // repeated calls harmless: a kept form loads many times, and the extra width must not add up.
    auto* box = w->parentWidget() ? qobject_cast<QBoxLayout*>(w->parentWidget()->layout()) : nullptr;
    const int i = box ? box->indexOf(w) : -1;
    if (i < 0 || dynamic_cast<WiderItem*>(box->itemAt(i)))
        return;
    // Replacing the item loses its stretch factor, so it is read first and set again afterwards.
    // Deleting the layout item does not delete the widget.
    const int stretch = box->stretch(i);
    delete box->takeAt(i);
    box->insertItem(i, new WiderItem(w, extra));
    box->setStretch(i, stretch);
}

// strchr also finds the terminating zero, so a null kind would match any list without the last
// test. The limit of 128 keeps wider characters from being cut down to a listed letter.
bool isOneOf(QChar k, const char* kinds) { return k.unicode() < 128 && std::strchr(kinds, char(k.unicode())) && k != QChar(); }

} // namespace

// ================================================================== creation

TfrmSelectBasic::TfrmSelectBasic(QWidget* Parent) : TfrmBaseQueryForm(Parent)
{
    setObjectName(QStringLiteral("frmSelectBasic"));
    setWindowTitle(QStringLiteral("选择基础信息"));
    QueryOptions = 0;
    FPosName = PosName;
    buildPickerDesign();
    // Creation set-up.
    if (BrandMode == 2 || BrandMode == 3 || BrandMode == 4)
        tbAll->setText(QStringLiteral("全部资料"));
    // Built from the position name, so ResetRun has to make this text again as well.
    tbDistribution->setText(FPosName + QStringLiteral("分布"));
    FFindAsYouType = GetSysConfig(15);
    pnlTitle->setFixedHeight(29);
    // Must stay the last step: the snapshot is what ResetRun returns to, and set-up done after it
    // would be lost or left half restored on the second run.
    takePristine();
}

void TfrmSelectBasic::takePristine()
{
    // Records tag, enabled, hidden, checked and text state of the form's child objects. Column
    // layout is not part of it, because ResetRun empties the grid and each run lays out its own
    // columns.
    m_pristine.clear();
    m_pristineTitle = windowTitle();
    m_pristineHeaderHeight = MainGrid->HeaderHeight();
    m_pristineSort = MainGrid->SortOptions;
    // Parents come before their children, so a restored parent's state is in place first.
    for (QObject* o : findChildren<QObject*>()) {
        WidgetState st;
        st.o = o;
        st.tag = o->property("Tag");
        if (auto* a = qobject_cast<QAction*>(o)) {
            // A hidden action reports itself disabled: its own enabled flag shows once visible.
            st.hidden = !a->isVisible();
            if (st.hidden) {
                // The action is shown for a moment to read its own enabled flag. With signals
                // blocked, the toolbar and menus do not react to that.
                const QSignalBlocker quiet(a);
                a->setVisible(true);
                st.enabled = a->isEnabled();
                a->setVisible(false);
            } else {
                st.enabled = a->isEnabled();
            }
            st.checked = a->isChecked();
            st.text = a->text();
        } else if (auto* w = qobject_cast<QWidget*>(o)) {
            st.enabled = !w->testAttribute(Qt::WA_Disabled);
            // Counts just widgets hidden by an explicit call. While the window has not been shown
            // none of its children is visible, so isVisible would record them all as hidden.
            st.hidden = w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
            if (auto* e = qobject_cast<QLineEdit*>(w))
                st.text = e->text();
            else if (auto* l = qobject_cast<QLabel*>(w))
                st.text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                st.text = b->text();
                st.checked = b->isChecked();
            }
        } else if (!st.tag.isValid()) {
            // Objects that are neither actions nor widgets, such as timers, are worth an entry
            // only if they carry a Tag.
            continue;
        }
        m_pristine.push_back(st);
    }
}

// Returns a kept form to the state of a new one, so that nothing of one run shows in the next. A
// field added to the form that a run changes has to be cleared here too, or it carries over.
void TfrmSelectBasic::ResetRun()
{
    // Closing drops a fill pass still under way (the dataset's AfterClose).
    BasicDataSet->Close();
    BasicDataSet->SetFiltered(false);
    BasicDataSet->SetFilter(QString());
    // Called directly as well, so the fill state is dropped and waiting slices become stale even
    // if there was no open dataset to close.
    dropFill();
    FCompanyID.clear();
    FComboQty = 1.0;
    FChosen = false;
    FOptions = 0;
    FDepth = 0;
    FCurrentID.clear();
    FClassID.clear();
    FKind = QChar();
    FPath.fill(QString());
    FAllChosen = false;
    FContextID.clear();
    FShowStock = FUsePos = FCompactList = FShowBalances = false;
    FRowByLevel.fill(0);
    FTopRowByLevel.fill(0);
    FTableName.clear();
    FFilterGiven = false;
    FMode = QChar();
    FFilterText.clear();
    FSelected.clear();
    FCacheSlot = 0;
    FRestored = false;
    FContext1.clear();
    FContext2.clear();
    FContext3.clear();
    FSubMode = 0;
    FBillType = 0;
    FKeyBuffer.clear();
    FFailure.clear();
    FAborted = false;
    FNoMatch = false;
    FClearSelected = false;
    FDirectTried = false;
    // Read again for each run, so a changed setting also reaches a form that was made earlier.
    FFindAsYouType = GetSysConfig(15);
    m_cols.clear();
    m_rightCheckFailed = false;
    ModuleID = 0;

    for (const WidgetState& st : m_pristine) {
        QObject* o = st.o.data();
        // An object destroyed since the snapshot is passed over.
        if (!o)
            continue;
        // The second test catches a Tag that was first set during a run: writing back the invalid
        // value removes the property.
        if (st.tag.isValid() || o->property("Tag").isValid())
            o->setProperty("Tag", st.tag);
        if (auto* a = qobject_cast<QAction*>(o)) {
            // Mirrors the snapshot: the enabled flag is set while the action is visible, and
            // hiding comes last.
            a->setVisible(true);
            a->setEnabled(st.enabled);
            a->setVisible(!st.hidden);
            if (a->isCheckable())
                a->setChecked(st.checked);
            if (a->text() != st.text)
                a->setText(st.text);
        } else if (auto* w = qobject_cast<QWidget*>(o)) {
            // State is written back where it differs, so widgets a run did not touch are left
            // undisturbed.
            if (w->testAttribute(Qt::WA_Disabled) == st.enabled)
                w->setEnabled(st.enabled);
            const bool hiddenNow = w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
            if (hiddenNow != st.hidden)
                w->setVisible(!st.hidden);
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                if (e->text() != st.text)
                    e->setText(st.text);
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                if (l->text() != st.text)
                    l->setText(st.text);
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (b->text() != st.text)
                    b->setText(st.text);
                if (b->isCheckable())
                    b->setChecked(st.checked);
            }
        }
    }
    setWindowTitle(m_pristineTitle);
    // Comes after the loop, which has just put back a caption made from the position name of the
    // form's creation; the name may have changed since.
    FPosName = PosName;
    tbDistribution->setText(FPosName + QStringLiteral("分布"));

    // The grid without columns or rows: the run lays out its own columns afresh, so no column
    // hidden, moved, masked or typed by an earlier run survives.
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // Shrinks the grid to its fixed part plus one row and one column, which drops the previous
    // run's columns with their settings.
    MainGrid->SetRowCount(MainGrid->FixedRows() + 1);
    MainGrid->SetColCount(MainGrid->FixedCols() + 1);
    MainGrid->SetHeaderHeight(m_pristineHeaderHeight);
    MainGrid->SortOptions = m_pristineSort;
    // Without these resets the next list would open scrolled to where the last one ended.
    MainGrid->SetLeftCol(MainGrid->FixedCols());
    MainGrid->SetTopRow(MainGrid->FixedRows());
    MainGrid->SetRow(MainGrid->FixedRows());
    // The hidden key grid keeps its fixed columns; only its rows go.
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        link->ClearData();
    MainGrid->EndUpdate();
}

// The dataset is freed after this body, when the form's own members are already gone. Its closing
// must not call dropFill then.
TfrmSelectBasic::~TfrmSelectBasic() { BasicDataSet->AfterClose = nullptr; }

// ================================================================== helpers

template<class F>
void TfrmSelectBasic::guarded(F&& f)
{
    // Wraps handlers that the modal loop calls. An exception must not travel through Qt's event
    // loop, so it is kept in FAborted or FFailure and the window closes; SelectBasic looks at both
    // once Execute has returned.
    try {
        f();
    } catch (const EPickerAbort&) {
        FAborted = true;
        closeRun();
    } catch (const EServerError& e) {
        FFailure = e.Text;
        closeRun();
    } catch (const EDatabaseError& e) {
        FFailure = e.Text;
        closeRun();
    } catch (const std::exception& e) {
        FFailure = QString::fromUtf8(e.what());
        closeRun();
    }
}

void TfrmSelectBasic::closeRun() { close(); }

QString TfrmSelectBasic::LinkCell(int Col, int Row) const
{
    // A row past the last one written may still be waiting for its slice. Finishing the pass first
    // means that an empty answer really stands for a row without a record.
    if (Row > m_fill.row)
        CompleteFill();
    TStringExGridCore* l = MainGrid->LinkGrid();
    return (l && Row >= 0 && Row < l->RowCount()) ? l->GetCellByColID(Col, Row) : QString();
}

// Column 1 of the link grid gets the SelfID of each record written, so it is empty on the blank
// rows at the end of the list.
bool TfrmSelectBasic::RowHoldsRecord(int Row) const { return !LinkCell(1, Row).isEmpty(); }

bool TfrmSelectBasic::IsClassRow(int Row) const
{
    // Reads the mark that RowNoText put into the row number. Rows of kind U do not get it, so they
    // are chosen and not opened.
    return RowHoldsRecord(Row) && IsDrillDownRowNo(MainGrid->Cells(0, Row));
}

bool TfrmSelectBasic::IsCashBankList() const
{
    // FPath[5] is the root the caller asked for, not a level of the path, so the answer does not
    // change while the user moves about.
    return (FKind == QLatin1Char('A') || FKind == QLatin1Char('W')) && FPath[5] == ACCOUNT_CASH_BANK_ID;
}

int TfrmSelectBasic::topDataRow() const { return MainGrid->TopRow(); }

int TfrmSelectBasic::moduleOf() const
{
    const TPickerKind* k = PickerKind(FKind);
    return k ? k->Module : 0;
}

QString PickerOperatorKey(QChar Kind, quint16 Options)
{
    // With this option the root id goes to the server in the operator's place; other kinds ignore
    // the option.
    if (Kind == QLatin1Char('K') && (Options & sbStoreAsAdmin))
        return Root;
    return GetOperatorID();
}

QString TfrmSelectBasic::GetOperatorKey() const { return PickerOperatorKey(FKind, FOptions); }

void TfrmSelectBasic::fetch()
{
    // Follows a list call and reads the rows it prepared. The connection is assigned each time, so
    // the dataset does not hold on to an older one.
    BasicDataSet->Close();
    if (!DataModule1)
        throw EServerError(QStringLiteral("没有连接服务器"), true);
    BasicDataSet->RemoteServer = DataModule1->ComConnect;
    BasicDataSet->Open();
}

// ================================================================== set-up

bool TfrmSelectBasic::Inidata(QChar Kind, QChar Mode, const QString& Filter, const QString& RootID,
                              const QString& ContextID, quint16 Options)
{
    WaitCursor wait;
    BasicDataSet->Close();
    FChosen = FAllChosen = FRestored = false;
    FKind = Kind;
    // Entries 0 to 4 of FPath are the levels of the current path. Entry 5 keeps the caller's root
    // for the whole run.
    FPath[5] = RootID.isEmpty() ? Root : RootID;
    FClassID = FPath[5];
    FContextID = ContextID;
    FOptions = Options;
    // Mode '0' means no search. It overrides the requested mode when there is no text, which also
    // leaves FFilterGiven false.
    if (Filter.trimmed().isEmpty())
        Mode = QLatin1Char('0');
    FMode = Mode;
    FFilterText = Filter;
    FFilterGiven = Mode != QLatin1Char('0');
    FRowByLevel.fill(0);
    FTopRowByLevel.fill(0);
    const TPickerKind* k = PickerKind(Kind);
    cbxFiltr->clear();
    // The combo index is also the text's position in FilterCall: 0 quick search, 1 code, 2 name,
    // and the kind's own filters from 3 on.
    cbxFiltr->addItems({QStringLiteral("快速查询"), QStringLiteral("编号过滤"), QStringLiteral("全名过滤")});
    // An unknown letter leaves the table name empty and the common filters alone; later code tests
    // for that kind again.
    if (k) {
        FTableName = k->Table;
        FCacheSlot = k->Slot;
        cbxFiltr->addItems(k->Filters);
        // Kind O has no fixed caption because the word for a position can be configured.
        if (Kind == QLatin1Char('O'))
            tbAll->setText(QStringLiteral("全部") + FPosName);
        else if (Kind == QLatin1Char('P'))
            tbAll->setText((Options & sbAllWares) ? QStringLiteral("全部商品") : k->AllCaption);
        else if (!k->AllCaption.isEmpty())
            tbAll->setText(k->AllCaption);
    }
    if (Kind == QLatin1Char('B'))
        FShowBalances = GetSysConfig(26);
    if (Kind == QLatin1Char('O'))
        FUsePos = services::ServerConfig(QStringLiteral("UsePos")).toString() == QLatin1String("True");
    if (Kind == QLatin1Char('P')) {
        FShowStock = GetSysConfig(9);
        // These texts are disabled when the form is built and again by ResetRun. Their values take
        // part in a search just while they are enabled.
        edtFiltrValue2->setEnabled(true);
        edtFiltrValue3->setEnabled(true);
        edtFiltrValue4->setEnabled(true);
    }
    tbClass->setVisible(false);
    return true;
}

void TfrmSelectBasic::SetKindCaption(QChar Kind)
{
    const TPickerKind* k = PickerKind(Kind);
    if (!k)
        return;
    // The cash and bank list has already set its own title, which is kept here.
    const bool cashBank = IsCashBankList();
    if (!cashBank)
        setWindowTitle(Kind == QLatin1Char('O') ? FPosName + QStringLiteral("选择框") : k->Caption);
    ModuleID = k->Module;
    // Offline work (the local copy of the account set) adds nothing.
    const bool online = OnlineMode() && DataModule1 && DataModule1->ComConnect && DataModule1->ComConnect->Connected();
    // Three things can switch adding off: the run mode, being offline, and the lack of right 2 on
    // the kind's module. Viewing depends on right 3.
    bool addOff = !PickerAddAllowed(RunMode, online, Kind);
    if (!CheckRight(k->Module, 2, false))
        addOff = true;
    // Only ever switched off here: a run that began with adding off (item 132) keeps it off.
    if (addOff)
        tbAdd->setEnabled(false);
    if (!CheckRight(k->Module, 3, false))
        tbEdit->setEnabled(false);
}

bool TfrmSelectBasic::Execute()
{
    // The editor opens before any list. A record added there is looked up by its new id and
    // becomes the choice without the picker's window being shown.
    if (FOptions & sbAddFirst) {
        QString newId;
        bool ok = false;
        if (!OpenBasicInfoEditor)
            notAvailable(QStringLiteral("基本信息增加"));
        else
            ok = OpenBasicInfoEditor(Root, 0, FKind, QLatin1Char('F'), 0, newId, FSubMode);
        if (ok && !IsBlank(newId))
            return FindDirect(FTableName, newId, FSelected, QLatin1Char('9'));
        // Tells SelectBasic to empty the caller's selection, which a plain cancel would leave
        // alone.
        FClearSelected = true;
        FSelected.clear();
        return false;
    }
    // Skipped when SelectBasic has already asked the server with the same text.
    if (!FDirectTried && !IsBlank(FFilterText) && FindDirect(FTableName, FFilterText, FSelected, FMode))
        return true;
    // Has to precede loading: it fills m_cols, from which FillPickerGrid takes its fields and
    // columns.
    InitPickerGrid();
    SetFilterHints();
    // With item 132 on, nothing is loaded until the user searches: without a given text the grid
    // opens with blank rows. Adding is switched off as well.
    if (GetSysConfig(132)) {
        tbAdd->setEnabled(false);
        if (FFilterGiven)
            LoadPickerData();
        else
            FillPickerGrid();
    } else {
        LoadPickerData();
    }
    // Leaves before the window appears; SelectBasic then shows the message.
    if (FNoMatch)
        return false;
    // A saved layout may move or hide columns while a long list is still being filled, which is
    // why fillRows looks up the column positions again for each slice.
    MainGrid->LoadColLayout();
    // These letters are the kinds whose ClassTree is true in the kinds table; the two lists have
    // to change together.
    if (isOneOf(FKind, "ABCEFKOPW")) {
        // Without a saved width the tree takes a readable share of the window.
        TreeView->resize(180, TreeView->height());
        LoadClassTree(FPath[5], FKind, QString());
    }
    FormShow();
    QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(this)}, {QStringLiteral("kind"), QString(FKind)}};
    // The modal loop itself runs inside the function passed here. The map hands over the form and
    // the kind along with the title.
    seam::askModal({QStringLiteral("SelectBasic"), windowTitle(), QString(), QString(), QString(), extra},
                   [this] { return QVariant(exec()); });
    if (!FFailure.isEmpty() || FAborted)
        return false;
    // Runs after the window has closed but while the dataset is still open, as it reads the chosen
    // records from there.
    CollectChosen();
    return FChosen;
}

void TfrmSelectBasic::FormShow()
{
    const QString k(FKind);
    const QString sec = QStringLiteral("ClientConfig");
    auto rd = [&](const QString& key, int def) {
        // Each kind has its own keys, such as SELECT_LEFT_P. Without a stored value the window's
        // present geometry is used.
        return StrToIntDef0(ReadClientIni(key + k, QString::number(def), sec));
    };
    const int l = rd(QStringLiteral("SELECT_LEFT_"), x());
    const int t = rd(QStringLiteral("SELECT_TOP_"), y());
    const int w = rd(QStringLiteral("SELECT_WIDTH_"), width());
    const int h = rd(QStringLiteral("SELECT_HEIGHT_"), height());
    move(l, t);
    // A stored size that is zero or negative is ignored, so a broken entry cannot shrink the
    // window to nothing.
    if (w > 0 && h > 0)
        resize(w, h);
    if (FCacheSlot < 0 || FCacheSlot >= int(SelectBasicCache.size()))
        return;
    const TWareRember& slot = SelectBasicCache[size_t(FCacheSlot)];
    // Repeats the conditions of RestorePosition. FRestored adds that the load took the path that
    // restores, so the remembered row belongs to this list.
    if (GetSysConfig(22) && !slot.CurrentID.isEmpty() && isRoot(FPath[5]) && (FOptions & sbRestore) && FRestored) {
        // LinkCell completes the fill as soon as the search goes past the rows written so far, so
        // a remembered record deep in a long list is found too.
        for (int r = MainGrid->FixedRows(); r < MainGrid->RowCount(); ++r)
            if (LinkCell(1, r) == slot.CurrentID) {
                const int d = std::clamp(slot.Depth, 0, 4);
                // The list may have become shorter since, so the stored top row is limited to the
                // last row. It is set before the current row.
                if (slot.TopRowByLevel[size_t(d)] > 0)
                    MainGrid->SetTopRow(std::min(slot.TopRowByLevel[size_t(d)], MainGrid->RowCount() - 1));
                MainGrid->SetRow(r);
                break;
            }
    }
}

void TfrmSelectBasic::FormClose()
{
    // Writes the same keys that FormShow reads.
    const QString k(FKind);
    const QString sec = QStringLiteral("ClientConfig");
    WriteClientIni(QStringLiteral("SELECT_LEFT_") + k, QString::number(x()), sec);
    WriteClientIni(QStringLiteral("SELECT_TOP_") + k, QString::number(y()), sec);
    WriteClientIni(QStringLiteral("SELECT_WIDTH_") + k, QString::number(width()), sec);
    WriteClientIni(QStringLiteral("SELECT_HEIGHT_") + k, QString::number(height()), sec);
}

void TfrmSelectBasic::closeEvent(QCloseEvent* e)
{
    // The query base's closing without its deferred delete: SelectBasic owns and frees the form.
    if (!TreeView->isHidden())
        WriteClientIni(GetCaptionKey(), QString::number(TreeView->width()), QStringLiteral("TreeViewWidth"));
    WriteWorkLog(windowTitle(), QStringLiteral("打开"),
                 (DataModule1 ? DataModule1->OperatorName : QString()) + windowTitle());
    FormClose();
    // Calls QDialog directly to step over the base form's closeEvent.
    QDialog::closeEvent(e);
}

// ================================================================== grid

TPickerListState TfrmSelectBasic::listState() const
{
    // Bundles what the rules for columns, captions, masks and stock lists depend on, so they can
    // decide without access to the form.
    TPickerListState st;
    st.Kind = FKind;
    st.SubMode = FSubMode;
    st.ShowStock = FShowStock;
    st.ShowBalances = FShowBalances;
    st.CompactList = FCompactList;
    st.UsePos = FUsePos;
    st.HasContext1 = !FContext1.isEmpty();
    st.HasContext2 = !FContext2.isEmpty();
    st.Item148 = GetSysConfig(148);
    st.PosName = FPosName;
    return st;
}

bool TfrmSelectBasic::maskedFor(const TColumnRight& Right) const
{
    // One refused module is enough to mask the column; an entry without modules is not masked.
    for (int module : Right.Modules)
        if (!CheckRight(module, 1, false))
            return true;
    return false;
}

void TfrmSelectBasic::InitPickerGrid()
{
    const TPickerListState state = listState();
    // Entry i of m_cols belongs to grid column i + 1, because column 0 holds the row number. The
    // fill and the masks count the same way.
    m_cols = PickerColumns(state);
    const QString job = PickerJobCaption(state);
    if (!job.isEmpty()) {
        // Shown just when the state yields a caption; otherwise the button stays as the snapshot
        // left it.
        tbJob->setText(job);
        tbJob->setVisible(true);
    }
    if (FKind == QLatin1Char('P'))
        tbColorSize->setVisible(false);
    MainGrid->BeginUpdate();
    MainGrid->SetColCount(int(m_cols.size()) + 1);
    MainGrid->SetCells(0, 0, QStringLiteral("行号"));
    for (size_t i = 0; i < m_cols.size(); ++i) {
        MainGrid->SetCells(int(i) + 1, 0, m_cols[i].Caption);
        MainGrid->GridCols()->Items(int(i) + 1)->SetCaption(m_cols[i].Caption);
    }
    MainGrid->GridCols()->Items(0)->SetCaption(QStringLiteral("行号"));
    for (size_t i = 0; i < m_cols.size(); ++i)
        if (IsPickerNumericField(m_cols[i].Field))
            MainGrid->GridCols()->Items(int(i) + 1)->Alignment = taRightJustify;
    MainGrid->SetColWidths(0, 56);
    for (size_t i = 0; i < m_cols.size(); ++i)
        MainGrid->SetColWidths(int(i) + 1, PickerColumnWidth(m_cols[i].Field));
    // With balances shown, columns 5 and 6 of the client list are set to the currency type.
    if (FKind == QLatin1Char('B') && FShowBalances)
        for (int col : {5, 6})
            MainGrid->GridCols()->Items(col)->SetControlType(ctCurrency);
    // The per-size (per-colour) columns carry two-line captions.
    if (FKind == QLatin1Char('L') || FKind == QLatin1Char('S'))
        MainGrid->SetHeaderHeight(30);
    // The size columns begin at column 3. fillRows relies on the same number when it places
    // quantities by their order.
    if (FKind == QLatin1Char('L') && !FContext2.isEmpty())
        SetSizeColumns(MainGrid, FContext2, 3);
    if (FKind == QLatin1Char('S') && !FContext2.isEmpty())
        SetColorColumns(MainGrid, FContext2, 3);
    const int refCol = PickerReferenceColumn(state);
    // Hidden unless item 24 is on. Hiding moves a column to the end of the grid, so later code has
    // to translate column ids into positions.
    if (refCol > 0 && !GetSysConfig(24)) {
        MainGrid->GridCols()->Items(refCol)->IsSystemID = true;
        MainGrid->HideColumn(refCol);
    }
    MainGrid->EndUpdate();
    // A mask may name a column that this layout does not have, hence the test against the column
    // count.
    for (const TColumnRight& r : PickerLayoutMasks(state))
        if (r.Column < MainGrid->ColCount() && maskedFor(r))
            MaskGridColumn(*MainGrid, r.Column, 1);
}

// The fill is one pass over the dataset with the grid's updates locked. The first screens are
// written at once; a long list's further rows follow in slices while the program is idle, and
// anything that reads rows beyond the written ones completes the pass first (CompleteFill).
void TfrmSelectBasic::FillPickerGrid()
{
    // Also makes slices still waiting from the previous list stale, so they cannot write into the
    // new one.
    dropFill();
    MainGrid->BeginUpdate();
    FComboQty = 1.0;
    MainGrid->ClearData();
    const bool active = BasicDataSet->Active();
    const int records = active ? BasicDataSet->RecordCount() : 0;
    // One row for the header and one blank row after the last record.
    MainGrid->SetRowCount(records + 2);
    FillState& st = m_fill;
    st.total = records;
    // next is the 1-based number of the next record, row the last grid row written. The pass is
    // over when next exceeds total, so an empty list (1 > 0) is complete at once.
    st.next = 1;
    st.row = 0;
    if (active && records > 0) {
        for (const TPickerColumn& c : m_cols) {
            FillSource src;
            src.fmt = c.Format;
            // A column marked optional may lack its field; its cells then stay blank. The fields
            // are looked up once per pass and not again for each row.
            src.f = c.Optional ? BasicDataSet->FindField(c.Field) : BasicDataSet->FieldByName(c.Field);
            if (!c.Field2.isEmpty())
                src.f2 = BasicDataSet->FindField(c.Field2);
            st.src.push_back(src);
        }
        st.fSelf = BasicDataSet->FieldByName(QStringLiteral("SelfID"));
        st.fParent = BasicDataSet->FindField(QStringLiteral("ParentID"));
        st.fNodeIndex = BasicDataSet->FindField(QStringLiteral("NodeIndex"));
        st.fNodeSum = BasicDataSet->FindField(QStringLiteral("NodeSum"));
        st.fIndexID = BasicDataSet->FindField(QStringLiteral("IndexID"));
        st.fBarcode = BasicDataSet->FindField(QStringLiteral("barcode"));
        st.fService = BasicDataSet->FindField(QStringLiteral("IsServiceWare"));
        st.fCombo = BasicDataSet->FindField(QStringLiteral("IsComboWare"));
        st.fBillType = BasicDataSet->FindField(QStringLiteral("BillType"));
        st.fQty = BasicDataSet->FindField(QStringLiteral("Quantity"));
        st.fSizeOrder = BasicDataSet->FindField(QStringLiteral("SizeOrder"));
        st.fColorOrder = BasicDataSet->FindField(QStringLiteral("ColorOrder"));
    }
    // Columns the operator may not see show "..." in every row.
    st.masked.assign(size_t(MainGrid->ColCount()), false);
    for (const TColumnRight& r : PickerFillMasks(listState()))
        if (r.Column < MainGrid->ColCount() && maskedFor(r))
            st.masked[size_t(r.Column)] = true;
    // Rows map one to one on records except where records are skipped or grouped.
    const bool oneToOne = FKind != QLatin1Char('I') && FKind != QLatin1Char('L') && FKind != QLatin1Char('S');
    // Kinds that skip or group records are written in one go, because their number of rows is
    // known only at the end.
    if (oneToOne && records > kFillAtOnce) {
        MainGrid->SetRowCount(std::max(28, records + 2));
        fillRows(kFillAtOnce);
        // Sorting is off while slices are pending, since it would move written rows away from the
        // numbers the pass counts on. The old setting returns when the pass ends or is dropped.
        m_canSort = MainGrid->SortOptions.CanSort;
        MainGrid->SortOptions.CanSort = false;
        // The slice carries the number of its pass and compares it when it runs.
        const int gen = m_fillGeneration;
        QTimer::singleShot(0, this, [this, gen] { fillSlice(gen); });
    } else {
        fillRows(records);
        // Trims the grid to the rows really used, with at least 28: 40 records of which 12 are
        // skipped give 28 rows and a count of 30, while 10 rows still give 28.
        MainGrid->SetRowCount(std::max(28, st.row + 2));
    }
    finishMasks();
    // The previous list may have been longer, so a current row outside the new one goes back to
    // the first data row.
    if (MainGrid->Row() >= MainGrid->RowCount() || MainGrid->Row() < MainGrid->FixedRows())
        MainGrid->SetRow(MainGrid->FixedRows());
    MainGrid->EndUpdate();
}

void TfrmSelectBasic::finishMasks()
{
    for (size_t col = 0; col < m_fill.masked.size(); ++col)
        if (m_fill.masked[col])
            MaskGridColumn(*MainGrid, int(col), 1);
}

void TfrmSelectBasic::fillRows(int Count)
{
    FillState& st = m_fill;
    // Nothing to do after the last record, on a closed dataset, or if the pass was set up without
    // records and so has no fields.
    if (st.next > st.total || !BasicDataSet->Active() || !st.fSelf)
        return;
    TStringExGridCore* link = MainGrid->LinkGrid();
    auto txt = [](TField* f) { return (!f || f->IsNull()) ? QString() : f->AsString(); };
    const bool kindP = FKind == QLatin1Char('P');
    const bool kindI = FKind == QLatin1Char('I');
    const bool grouped = FKind == QLatin1Char('L') || FKind == QLatin1Char('S');
    // In these two run modes the list keeps just shop bill types; sbPickerBillTypes narrows it
    // independently, and a type must pass both tests when both apply.
    const bool shopOnly = kindI && (RunMode == QLatin1Char('m') || RunMode == QLatin1Char('j'));
    const bool pickerTypes = kindI && (FOptions & sbPickerBillTypes);
    const bool noArrow = FKind == QLatin1Char('U');
    const QString masked = QStringLiteral("...");
    const int colCount = MainGrid->ColCount();
    // Column ids are the layout's positions; a hidden column has moved to the end. Taken again
    // for every slice: a saved layout or the user may hide or move columns while a pass runs.
    st.pos.resize(size_t(colCount));
    for (int id = 0; id < colCount; ++id)
        st.pos[size_t(id)] = MainGrid->IndexOfColID(id);
    // Used for the grouped kinds: sizes order the columns of a colour list, and colours those of a
    // size list.
    TField* order = FKind == QLatin1Char('L') ? st.fSizeOrder : st.fColorOrder;
    // Goes back to the record after the last one handled, since other code may have moved the
    // dataset between two slices.
    BasicDataSet->SetRecNo(st.next);
    // Count is a number of records, not of rows: a skipped one uses it up as well, and "continue"
    // still moves on to the next record.
    for (int done = 0; done < Count && st.next <= st.total; ++done, ++st.next, BasicDataSet->Next()) {
        if (kindI) {
            const int bt = StrToIntDef0(txt(st.fBillType));
            if ((shopOnly && !IsShopBillType(bt)) || (pickerTypes && !IsPickerBillType(bt)))
                continue;
        }
        const QString self = st.fSelf->AsString();
        // Neighbouring records with the same SelfID share a row, so the data must arrive sorted by
        // it. Records A, A, B go to rows 1, 1, 2.
        if (!grouped || st.row == 0 || self != st.lastSelf)
            ++st.row;
        st.lastSelf = self;
        const int row = st.row;
        // Highest column first: each row's cells are sized once.
        for (size_t i = st.src.size(); i-- > 0;) {
            const FillSource& src = st.src[i];
            const int col = int(i) + 1;
            if (!src.f)
                continue;
            // Cells are addressed by position, while masks and fields go by column id.
            const int at = st.pos[size_t(col)];
            if (col < int(st.masked.size()) && st.masked[size_t(col)]) {
                MainGrid->SetCells(at, row, masked);
                continue;
            }
            // Format 1 rounds a quantity, format 2 rounds the difference of two fields as a sum,
            // and any other format shows the text. A second field that is absent counts as 0.
            switch (src.fmt) {
            case 1: MainGrid->SetCells(at, row, RoundToKindStr(vkQty, src.f->AsFloat())); break;
            case 2: MainGrid->SetCells(at, row, RoundToKindStr(vkSum, src.f->AsFloat() - (src.f2 ? src.f2->AsFloat() : 0.0))); break;
            default: MainGrid->SetCells(at, row, txt(src.f)); break;
            }
        }
        if (grouped && st.fQty) {
            const int o = order ? order->AsInteger() : -1;
            // The per-size (per-colour) columns begin at column 3; orders count from 0.
            if (o >= 0 && o + 3 < colCount)
                MainGrid->SetCells(st.pos[size_t(o + 3)], row, RoundToKindStr(vkQty, st.fQty->AsFloat()));
        }
        if (kindP) {
            // Columns of the link grid: 0 record number, 1 SelfID, 2 ParentID, 3 NodeIndex, 4 bill
            // type, 5 service ware, 6 barcode, 7 IndexID, 9 combo ware. Other methods read them by
            // these numbers.
            link->SetCells(9, row, txt(st.fCombo));
            link->SetCells(6, row, txt(st.fBarcode));
            link->SetCells(5, row, txt(st.fService));
        }
        if (kindI)
            link->SetCells(4, row, txt(st.fBillType));
        else
            link->SetCells(7, row, txt(st.fIndexID));
        link->SetCells(3, row, txt(st.fNodeIndex));
        link->SetCells(2, row, txt(st.fParent));
        link->SetCells(1, row, self);
        // The way back from a row to its record, used by CollectChosen. It holds however many
        // records were skipped before; a grouped row keeps the number of its last record.
        link->SetCells(0, row, QString::number(st.next));
        // A record with at least one child counts as a class and gets the mark that IsClassRow
        // looks for.
        const bool cls = !noArrow && st.fNodeSum && st.fNodeSum->AsInteger() >= 1;
        MainGrid->SetCells(0, row, RowNoText(row, cls));
    }
}

void TfrmSelectBasic::fillSlice(int Generation)
{
    // The slice was queued earlier: a new list may have replaced its pass, or CompleteFill may
    // have finished it. In both cases the sort setting has already been dealt with.
    if (Generation != m_fillGeneration || m_fill.next > m_fill.total)
        return;
    MainGrid->BeginUpdate();
    fillRows(kFillSlice);
    MainGrid->EndUpdate();
    // The next slice is queued, not run in a loop, so keys and mouse are handled in between.
    if (m_fill.next <= m_fill.total)
        QTimer::singleShot(0, this, [this, Generation] { fillSlice(Generation); });
    else
        MainGrid->SortOptions.CanSort = m_canSort;
}

void TfrmSelectBasic::HighlightTyped(const QString& Text)
{
    // Records and rows go one to one except for the grouped kinds; those keep the first row.
    if (Text.trimmed().isEmpty() || !BasicDataSet->Active() || FKind == QLatin1Char('I') || FKind == QLatin1Char('L')
        || FKind == QLatin1Char('S'))
        return;
    TField* code = BasicDataSet->FindField(QStringLiteral("CodeName"));
    TField* name = BasicDataSet->FindField(QStringLiteral("LongName"));
    if (!code || !name)
        return;
    // The first few thousand matches are looked through: a text that matches more is no code.
    constexpr int kLooked = 5000;
    QList<QPair<QString, QString>> rows;
    // The search moves through the dataset, so the current record is remembered and set again
    // below.
    const int keep = BasicDataSet->RecNo();
    BasicDataSet->First();
    for (int i = 0; i < kLooked && !BasicDataSet->Eof(); ++i, BasicDataSet->Next())
        rows.append({code->AsString(), name->AsString()});
    if (keep > 0)
        BasicDataSet->SetRecNo(keep);
    // The index counts from 0 and grid rows from 1 below the header, hence the addition.
    const int at = TypedMatchIndex(rows, Text) + 1;
    if (at >= MainGrid->RowCount() - 1)
        CompleteFill();
    if (at < MainGrid->RowCount())
        MainGrid->SetRow(at);
}

void TfrmSelectBasic::CompleteFill() const
{
    // Const so that readers such as LinkCell can call it, which makes the cast necessary.
    auto* self = const_cast<TfrmSelectBasic*>(this);
    if (m_fill.next > m_fill.total)
        return;
    self->MainGrid->BeginUpdate();
    // The count may exceed the records left; fillRows stops after the last one. A slice still
    // queued then finds the pass complete and does nothing.
    self->fillRows(m_fill.total);
    self->MainGrid->EndUpdate();
    self->MainGrid->SortOptions.CanSort = m_canSort;
}

bool TfrmSelectBasic::FillComplete() const { return m_fill.next > m_fill.total; }

void TfrmSelectBasic::dropFill()
{
    // Sorting was switched off just for an unfinished pass, so it is given back here before the
    // state is lost.
    if (m_fill.next <= m_fill.total)
        MainGrid->SortOptions.CanSort = m_canSort;
    m_fill = FillState();
    // Slices queued under the old number recognise themselves as stale.
    ++m_fillGeneration;
}

void TfrmSelectBasic::SetFilterHints()
{
    QString hint;
    // Entry 0 is shown as F1, the same mapping FormKeyDown uses.
    for (int i = 0; i < cbxFiltr->count(); ++i)
        hint += QStringLiteral("   F") + QString::number(i + 1) + QStringLiteral("  ") + cbxFiltr->itemText(i) +
                QStringLiteral("   \r");
    cbxFiltr->setToolTip(hint);
    edtFiltrValue->setToolTip(QStringLiteral("快速定位：在表格处输入查询条件，光标可快速定位到这里，\r") + QString(20, QLatin1Char(' ')) +
                              QStringLiteral("使用左边的功能键介绍进行查询类型选择。"));
}

// ================================================================== loading

bool FindDirectRecord(const TDirectLookup& L, TClientDataSet* DataSet, const QString& Table, const QString& Text, QChar Mode,
                      TBaseArray& Records)
{
    // Any trouble in here counts as "no single record" and gives false, so the caller can still
    // open the list. Records is written at the very end, on success.
    DataSet->Close();
    DataSet->SetFiltered(false);
    DataSet->SetFilter(QString());
    DataSet->Params.Clear();
    int result = -1;
    try {
        // The call reports through result whether the text named one record; the rows are opened
        // after that has been confirmed.
        if (!DataModule1 || !DataModule1->TryCall(disp::FindBasicRecord, L.OperatorKey, L.CompanyID, Table, QString(Mode), Text,
                                                  L.SubMode, L.ContextID, Var(result)))
            return false;
        if (!IsDirectLookupHit(result))
            return false;
        DataSet->RemoteServer = DataModule1->ComConnect;
        if (!DataModule1->TryOpen(DataSet) || DataSet->IsEmpty())
            return false;
    } catch (...) {
        return false;
    }
    DataSet->First();
    TBaseRecord rec;
    const Row row{DataSet};
    bool filled = true;
    switch (L.Kind.unicode()) {
    case 'A':
    case 'W':
        readBasic(rec, row);
        // An account outside the requested class is refused by its prefix: class 00002 takes
        // 0000200001 but not 0000300001.
        filled = isRoot(L.ClassID) || rec.SelfID.startsWith(L.ClassID);
        break;
    case 'B':
    case 'C':
        readBasic(rec, row);
        readBalances(rec, row);
        break;
    case 'P':
        // A combo ware needs a quantity from the user, which tbSelectClick asks for, so it cannot
        // be answered here. A service ware is refused for bill types that do not allow it.
        if (row.i("IsComboWare") == 1 ||
            (row.i("IsServiceWare") == 1 && !ServiceWareAllowed(L.BillType))) {
            filled = false;
            break;
        }
        readWare(rec, row, true, L.ContextID);
        // The result also tells what kind of number matched. The typed text itself is then handed
        // over as serial number or batch number, since the ware's record does not carry it.
        if (result == 999999979)
            rec.MatchedSerialNo = TBaseRecord::Fit(Text, 50);
        if (result == 999999956)
            rec.MatchedBlockNumber = TBaseRecord::Fit(Text, 50);
        break;
    case 'I':
        break;
    default:
        if (PickerKind(L.Kind))
            readBasic(rec, row);
        break;
    }
    DataSet->Close();
    if (!filled)
        return false;
    // Replaces whatever the caller's array held by this one record.
    Records.assign(1, rec);
    return true;
}

bool TfrmSelectBasic::FindDirect(const QString& Table, const QString& Text, TBaseArray& Records, QChar Mode)
{
    // Uses the form's present class, company and sub mode, and the form's own dataset, whose
    // earlier rows are lost.
    const TDirectLookup lookup{FKind, FClassID, FContextID, FCompanyID, FSubMode, FBillType, GetOperatorKey()};
    if (!FindDirectRecord(lookup, BasicDataSet, Table, Text, Mode, Records))
        return false;
    // Marks the run as chosen, as no window will be shown to do so.
    FChosen = true;
    return true;
}

bool TfrmSelectBasic::StockListApplies() const
{
    // The :: is needed because the member of the same name hides the free function.
    return ::StockListApplies(listState());
}

void TfrmSelectBasic::LevelCall(const QString& ClassID, int SearchFlag)
{
    BasicDataSet->Close();
    const QString e;
    if (StockListApplies()) {
        const bool p = FKind == QLatin1Char('P');
        // The stock query has one parameter list for several kinds: for wares the context texts 2
        // and 3 go as blanks, for the others they fill those places. SearchFlag is used by this
        // query alone.
        listCall(disp::QuerySelectStock, GetOperatorKey(), FCompanyID, QString(FKind), p ? ClassID : FClassID, FContextID,
               p ? e : FContext3, e, e, e, e, e, p ? e : FContext2, e, FBillType, SearchFlag, FSubMode, FContext1, 0);
    } else {
        listCall(disp::QuerySelectBasic, GetOperatorKey(), FCompanyID, QString(FKind), ClassID, FSubMode, FContextID, FContext1,
               FContext2, FBillType, 0);
    }
    fetch();
}

void TfrmSelectBasic::FilterCall(const QString& ClassID, const QStringList& Texts, bool TrimForStock)
{
    BasicDataSet->Close();
    QStringList t = Texts;
    // The server calls take seven texts, so a shorter list is padded with blanks; an empty list
    // asks for everything.
    while (t.size() < 7)
        t << QString();
    if (StockListApplies()) {
        if (TrimForStock)
            for (QString& s : t)
                s = s.trimmed();
        const bool p = FKind == QLatin1Char('P');
        listCall(disp::QuerySelectStock, GetOperatorKey(), FCompanyID, QString(FKind), ClassID, FContextID, p ? QString() : FContext3,
               t[0], t[1], t[2], t[3], t[4], p ? t[5] : FContext2, t[6], FBillType, 1, FSubMode, FContext1, 0);
    } else {
        listCall(disp::SearchSelectBasic, GetOperatorKey(), FCompanyID, t[0], t[1], t[2], t[3], t[4], t[5], t[6],
               FKind == QLatin1Char('I') ? QStringLiteral("BillType") : FTableName, FSubMode, FContextID, FContext1,
               FContext2, 0);
    }
    fetch();
}

void TfrmSelectBasic::RestorePosition()
{
    const TWareRember* slot =
        FCacheSlot >= 0 && FCacheSlot < int(SelectBasicCache.size()) ? &SelectBasicCache[size_t(FCacheSlot)] : nullptr;
    // The position comes back just when item 22 and sbRestore are on, the caller gave no root of
    // its own and the slot holds a record. Anything else starts at the top.
    if (GetSysConfig(22) && (FOptions & sbRestore) && isRoot(FPath[5]) && slot && !slot->CurrentID.isEmpty()) {
        // An unused slot has depth -1; the clamp also keeps a stored depth within the five levels
        // of FPath.
        FDepth = std::clamp(slot->Depth, 0, 4);
        FClassID = slot->ClassID.isEmpty() ? Root : slot->ClassID;
        FCurrentID = slot->CurrentID;
        for (int i = 0; i < 5; ++i)
            FPath[size_t(i)] = slot->Path[size_t(i)];
        FRowByLevel = slot->RowByLevel;
        FTopRowByLevel = slot->TopRowByLevel;
    } else {
        // FClassID is left as it is here; Inidata has already set it to the caller's root.
        FDepth = 0;
        FCurrentID = Root;
        FPath[0] = Root;
    }
}

void TfrmSelectBasic::BuildClassPath(const QString& ID)
{
    // Expects the dataset to stand on the class and to hold its ancestors as well, so it is called
    // on the whole table and not on one level.
    const Row row{BasicDataSet};
    // A listed class lies at level 0 to 4; item 5 keeps the caller's root.
    const int n = std::clamp(row.i("NodeIndex"), 0, 4);
    FPath[size_t(n)] = row.s("SelfID");
    // Climbs from parent to parent. For a class at level 2, FPath[2] is the class, FPath[1] its
    // parent and FPath[0] the root.
    for (int i = n - 1; i >= 1; --i) {
        const QString parent = row.s("ParentID").trimmed();
        if (!BasicDataSet->Locate(QStringLiteral("SelfID"), parent)) {
            BasicDataSet->Close();
            // A parent that cannot be found ends the run without a message, because a path with
            // gaps would lead going up to the wrong place.
            throw EPickerAbort();
        }
        FPath[size_t(i)] = row.s("SelfID");
    }
    FPath[0] = Root;
    FDepth = n;
    // The climb has moved the dataset, so it is placed on the requested record again.
    if (!BasicDataSet->Locate(QStringLiteral("SelfID"), ID)) {
        BasicDataSet->Close();
        throw EPickerAbort();
    }
    FCurrentID = ID;
}

// The cash and bank list: the accounts of the cash and bank groups the client class offers, in
// one flat level; a typed code, name or pinyin narrows it when it finds any.
void TfrmSelectBasic::loadCashBankList()
{
    const QString order = QStringLiteral(" Order By [ParentID],[OrderNo]");
    setWindowTitle(QStringLiteral("请选择现金银行科目："));
    // Depth 0 with this list as the only level means that going up closes the picker instead of
    // leaving the cash and bank accounts.
    FPath[0] = ACCOUNT_CASH_BANK_ID;
    for (int i = 1; i <= 4; ++i)
        FPath[size_t(i)].clear();
    FDepth = 0;
    FCurrentID.clear();
    const QString cond = AccountClassCondition(FSubMode);
    const QString plain = FTableName + QStringLiteral(" where [deleted]<>1 and SelfID<>'00000' and ") + cond + order;
    QString text = plain;
    // Mode 1 searches the code, 2 the name and 3 the pinyin; other modes show the plain list.
    if ((FMode == QLatin1Char('1') || FMode == QLatin1Char('2') || FMode == QLatin1Char('3')) && !IsBlank(FFilterText)) {
        QString t = FFilterText;
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        const QString field = FMode == QLatin1Char('1')   ? QStringLiteral(" and CodeName like ")
                              : FMode == QLatin1Char('2') ? QStringLiteral(" and LongName like ")
                                                          : QStringLiteral(" and Bopomofo like ");
        // A search looks at accounts without children, while the plain list includes the groups.
        // The text is matched anywhere in the field, with quotes doubled for the SQL literal.
        text = FTableName + QStringLiteral(" where [deleted]<>1 and NodeSum=0 and SelfID<>'00000' and ") + cond + field +
               QStringLiteral("'%") + t + QStringLiteral("%'") + order;
    }
    listCall(disp::OpenBasicQuery, GetOperatorKey(), FCompanyID, text);
    fetch();
    // A text that finds nothing falls back to the plain list. The comparison avoids asking the
    // same query twice when no text was used.
    if (BasicDataSet->IsEmpty() && text != plain) {
        listCall(disp::OpenBasicQuery, GetOperatorKey(), FCompanyID, plain);
        fetch();
    }
}

void TfrmSelectBasic::LoadPickerData()
{
    WaitCursor wait;
    const bool kindP = FKind == QLatin1Char('P');
    if (FKind == QLatin1Char('A') || FKind == QLatin1Char('W')) {
        // Accounts have no filter controls, so the title panel is hidden for them.
        pnlTitle->setVisible(false);
        if (FClassID.isEmpty())
            FClassID = Root;
        if (FKind == QLatin1Char('A')) {
            QString key = GetOperatorKey();
            // The key becomes part of an SQL literal, so its quotes are doubled.
            key.replace(QLatin1Char('\''), QStringLiteral("''"));
            FTableName = QStringLiteral("AAAACEW('") + key + QStringLiteral("')");
        }
        const QString order = QStringLiteral(" Order By [ParentID],[OrderNo]");
        if (FClassID != ACCOUNT_CASH_BANK_ID) {
            FRestored = true;
            // The whole account table is read first, because locating a class and building its
            // path needs the ancestors. The level to be shown is fetched separately below.
            listCall(disp::OpenBasicQuery, GetOperatorKey(), FCompanyID, FTableName + order);
            fetch();
            // May replace FClassID by the remembered class, so the tests below must come after it.
            RestorePosition();
            if (isRoot(FClassID)) {
                FDepth = 0;
                FPath[0] = Root;
            } else {
                if (!BasicDataSet->Locate(QStringLiteral("SelfID"), FClassID)) {
                    BasicDataSet->Close();
                    throw EPickerAbort();
                }
                BuildClassPath(isRoot(FPath[5]) ? FClassID : FPath[5]);
                // For these three roots the opening list counts as the top, so Escape closes the
                // picker and does not climb above what the caller offered.
                if (FPath[5] == ACCOUNT_EXPENSE_SUM_ID || FPath[5] == ACCOUNT_OTHER_INCOME_ID || FPath[5] == ACCOUNT_ROOT_DEBT_ID)
                    FDepth = 0;
            }
            BasicDataSet->Close();
            listCall(disp::QuerySelectBasic, GetOperatorKey(), FCompanyID, QString(FKind), FClassID, FSubMode, FContextID, FContext1,
                   FContext2, FBillType, 0);
            fetch();
        } else {
            loadCashBankList();
        }
        FillPickerGrid();
    } else if (FKind == QLatin1Char('I')) {
        pnlTitle->setVisible(false);
        // Done at each load of this kind; the helper makes sure it takes effect once.
        widenInLayout(MainGrid, 3);
        if (FPath[5].isEmpty())
            FPath[5] = Root;
        BasicDataSet->Close();
        if (FPath[5] == Root || FPath[5] == QLatin1String("Cour")) {
            RestorePosition();
            // When just some bill types are wanted, an unfiltered search is loaded and fillRows
            // leaves out the others.
            if (RunMode == QLatin1Char('m') || RunMode == QLatin1Char('j') || (FOptions & sbPickerBillTypes))
                FilterCall(QString(), {}, false);
            else {
                listCall(disp::QuerySelectBasic, GetOperatorKey(), FCompanyID, QStringLiteral("I"), Root, FSubMode, FContextID,
                       FContext1, FContext2, FBillType, 0);
                fetch();
            }
            if (FPath[5] == QLatin1String("Cour")) {
                // The narrowing is done on the loaded rows. ReloadLevel has to set the same filter
                // again.
                BasicDataSet->SetFilter(QStringLiteral("Memo = 1"));
                BasicDataSet->SetFiltered(true);
            }
        }
        FillPickerGrid();
    } else {
        pnlTitle->setVisible(true);
        // A mode that belongs to no filter position cannot search and is treated as "no search".
        if (FilterSlotOfMode(FMode) < 0)
            FMode = QLatin1Char('0');
        auto loadLevel = [&] {
            // A class other than the root needs its path: the whole table is loaded, the class
            // located and the path built, and then the dataset is closed and loaded again with
            // that one level.
            if (!isRoot(FClassID)) {
                listCall(disp::OpenBasicQuery, GetOperatorKey(), FCompanyID,
                       FTableName + QStringLiteral(" Where isStop = 0 Order By [ParentID],[OrderNo]"));
                fetch();
                if (!BasicDataSet->Locate(QStringLiteral("SelfID"), FClassID)) {
                    BasicDataSet->Close();
                    throw EPickerAbort();
                }
                BuildClassPath(FClassID);
                BasicDataSet->Close();
                LevelCall(FClassID, kindP ? 1 : 0);
            } else {
                FRestored = true;
                // Comes before the call, since it may move FClassID down to the remembered class.
                RestorePosition();
                LevelCall(FClassID, 0);
            }
            FFilterGiven = false;
        };
        if (FMode == QLatin1Char('0')) {
            cbxFiltr->setCurrentIndex(0);
            edtFiltrValue->clear();
            loadLevel();
        } else {
            const int slot = FilterSlotOfMode(FMode);
            // The position may lie beyond this kind's filters; the combo box then shows no entry
            // while the search still runs.
            cbxFiltr->setCurrentIndex(slot < cbxFiltr->count() ? slot : -1);
            edtFiltrValue->setText(FFilterText);
            QStringList texts(7);
            texts[slot] = FFilterText;
            // Wares are searched from the root, other kinds within the class the caller gave.
            FilterCall(kindP ? Root : FClassID, texts, false);
            if ((FOptions & sbTyped) && BasicDataSet->IsEmpty() && !IsBlank(FFilterText)) {
                // Returns before the grid and the toolbar are touched. Execute then ends the run
                // without a window.
                FNoMatch = true;
                return;
            }
            if (BasicDataSet->IsEmpty() || IsBlank(FFilterText)) {
                // With item 131 off, a search without a match gives way to the ordinary list. With
                // it on, the grid stays empty.
                if (!GetSysConfig(131)) {
                    FMode = QLatin1Char('0');
                    BasicDataSet->Close();
                    loadLevel();
                }
            }
        }
        FillPickerGrid();
        // The mode may have been set back to '0' just above; the text then matched nothing and
        // there is no row to go to.
        if (FMode != QLatin1Char('0'))
            HighlightTyped(FFilterText);
    }
    // After every kind.
    tbAdd->setVisible(true);
    tbEdit->setVisible(true);
    tbAll->setVisible(FOptions & sbAllButton);
    tbChooes->setVisible(FOptions & sbChooseClass);
    if (FKind == QLatin1Char('I')) {
        tbAdd->setVisible(false);
        tbEdit->setVisible(false);
    }
    if (kindP && FSubMode == 0 && services::ServerConfig(QStringLiteral("UsePos")).toString() == QLatin1String("True"))
        tbDistribution->setVisible(true);
    // Last, because it disables adding and viewing by rights after the buttons above have been
    // made visible.
    SetKindCaption(FKind);
}

void TfrmSelectBasic::ReloadLevel(const QString& ClassID)
{
    if (!PickerKind(FKind))
        return;
    BasicDataSet->Close();
    LevelCall(ClassID, 0);
    // The new rows need the narrowing again, or bill types outside the caller's list would appear.
    if (FKind == QLatin1Char('I') && FPath[5] == QLatin1String("Cour")) {
        BasicDataSet->SetFilter(QStringLiteral("Memo = 1"));
        BasicDataSet->SetFiltered(true);
    }
    FillPickerGrid();
}

void TfrmSelectBasic::GoUpLevel()
{
    guarded([&] {
        // Nothing lies above the first level, so going up closes the window; FChosen stays false
        // and the run counts as cancelled.
        if (FDepth <= 0) {
            closeRun();
            return;
        }
        // These account lists end at their own root, even when the depth would allow another step
        // up.
        if (FKind == QLatin1Char('A') &&
            (FPath[5] == ACCOUNT_FIXED_ASSET_ID || (FPath[5] == ACCOUNT_CASH_BANK_ID && FCurrentID == ACCOUNT_CASH_BANK_ID))) {
            closeRun();
            return;
        }
        FDepth = std::min(FDepth, 4);
        QString up;
        // From level 1 the way leads to the caller's root, because FPath[0] may hold something
        // else; "Cour" is a filter name and not a class, so it counts as the root. From level 3 it
        // leads to FPath[2].
        if (FDepth == 1)
            up = (!FPath[5].isEmpty() && FPath[5] != QLatin1String("Cour")) ? FPath[5] : Root;
        else
            up = FPath[size_t(FDepth - 1)];
        FClassID = FCurrentID = up;
        // Lowered before the rows are read below: they were stored under the level of the list now
        // shown.
        --FDepth;
        ReloadLevel(FClassID);
        // Brings back the row from which the user drilled down. 0 means none was stored, and a
        // list that has become shorter limits it to its last row.
        if (FRowByLevel[size_t(FDepth)] != 0)
            MainGrid->SetRow(std::min(FRowByLevel[size_t(FDepth)], MainGrid->RowCount() - 1));
        if (FTopRowByLevel[size_t(FDepth)] != 0)
            MainGrid->SetTopRow(std::min(FTopRowByLevel[size_t(FDepth)], MainGrid->RowCount() - 1));
        if (!TreeView->isHidden()) {
            if (QTreeWidgetItem* n = FindTreeNode(FClassID, QStringLiteral("SelfID")))
                TreeView->setCurrentItem(n);
            TreeReady = true;
        }
    });
}

// ================================================================== actions

int TfrmSelectBasic::SelectedRows() const
{
    const int cur = MainGrid->Row();
    // Without sbMulti the current row is the choice, whatever is marked in the grid.
    if (!(FOptions & sbMulti))
        return RowHoldsRecord(cur) ? 1 : 0;
    int n = 0;
    // Marked blank rows do not count; if no marked row holds a record, the current row is used.
    for (int r = 0; r < MainGrid->RowCount(); ++r)
        if (MainGrid->GetRowSelected(r) && RowHoldsRecord(r))
            ++n;
    if (n == 0)
        return RowHoldsRecord(cur) ? 1 : 0;
    return n;
}

void TfrmSelectBasic::tbSelectClick()
{
    guarded([&] {
        const int row = MainGrid->Row();
        // A combo ware needs a quantity first. Cancelling the box leaves the picker open; the
        // number is kept in FComboQty until CollectChosen multiplies the parts by it.
        if (LinkCell(9, row) == QLatin1String("1")) {
            FComboQty = 1.0;
            QString t;
            if (InputFloatBox(2, QStringLiteral("提示"), QStringLiteral("请输入套餐数量？"), t) != 1)
                return;
            FComboQty = StrToFloatDef0(t);
        }
        // The same rule as in FindDirectRecord, but here the user is told why the ware is refused.
        if (LinkCell(5, row) == QLatin1String("1") && !ServiceWareAllowed(FBillType)) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("只有销售类单据才能选择劳务商品!"), QStringLiteral("myok"), QString(),
                    QStringLiteral("stop"));
            return;
        }
        bool markedClass = false;
        if (FOptions & sbMulti) {
            // Nothing marked (the row reached by the keys): the current row is the choice.
            bool marked = false, markedRecord = false;
            for (int r = 0; r < MainGrid->RowCount(); ++r)
                if (MainGrid->GetRowSelected(r)) {
                    marked = true;
                    markedRecord = markedRecord || RowHoldsRecord(r);
                    markedClass = markedClass || IsClassRow(r);
                }
            // With marks, at least one must be on a record; without marks, the current row must
            // hold one.
            if (marked ? !markedRecord : !RowHoldsRecord(row))
                return;
        } else if (!RowHoldsRecord(row)) {
            return;
        }
        const int n = SelectedRows();
        // A class among several marked rows is ambiguous between opening and choosing, so nothing
        // happens. A single class goes on to the drill-down.
        if ((n > 1 && markedClass) || n == 0)
            return;
        if (IsClassRow(row)) {
            // Drill down. The listed level is the class's own level (NodeIndex − 1) when known.
            const QString id = LinkCell(1, row);
            const int ni = StrToIntDef0(LinkCell(3, row));
            // The cash and bank list is one flat level of its own: its levels count from the list,
            // so going up again ends at the cash and bank accounts, never above them.
            const bool cashBankList = IsCashBankList();
            // A row with NodeIndex 3 belongs to the list of level 2, so its own class becomes
            // depth 3. This also corrects the depth after a search, whose rows can come from
            // different levels.
            const int listed = std::clamp(ni > 0 && !cashBankList ? ni - 1 : FDepth, 0, 4);
            FCurrentID = id;
            FClassID = id;
            // Stored under the level being left, which is where GoUpLevel looks when the user
            // returns.
            FRowByLevel[size_t(listed)] = row;
            FTopRowByLevel[size_t(listed)] = topDataRow();
            FDepth = std::min(listed + 1, 4);
            // Ids are five characters per level, so the path down to the class is its prefixes.
            if (!cashBankList && id.size() == 5 * FDepth) {
                FPath[0] = Root;
                for (int i = 1; i <= FDepth; ++i)
                    FPath[size_t(i)] = id.left(5 * i);
            } else {
                FPath[size_t(FDepth)] = id;
            }
            ReloadLevel(FCurrentID);
            if (!TreeView->isHidden()) {
                if (QTreeWidgetItem* node = FindTreeNode(FClassID, QStringLiteral("SelfID")))
                    TreeView->setCurrentItem(node);
                TreeReady = true;
            }
            MainGrid->SetRow(1);
            return;
        }
        FChosen = true;
        // Positions are remembered for pickers opened at the root. One that started in a class of
        // the caller's would put later runs in the wrong place.
        if (isRoot(FPath[5]) && FCacheSlot >= 0 && FCacheSlot < int(SelectBasicCache.size())) {
            FDepth = std::clamp(StrToIntDef0(LinkCell(3, row)) - 1, 0, 4);
            FRowByLevel[size_t(FDepth)] = row;
            FTopRowByLevel[size_t(FDepth)] = topDataRow();
            TWareRember& slot = SelectBasicCache[size_t(FCacheSlot)];
            slot.CurrentID = LinkCell(1, row);
            // The parent of the chosen record, so the next run opens the list that contains it,
            // also when it was found by a search.
            slot.ClassID = LinkCell(2, row);
            slot.Depth = FDepth;
            for (int i = 0; i < 5; ++i)
                slot.Path[size_t(i)] = FPath[size_t(i)];
            slot.RowByLevel = FRowByLevel;
            slot.TopRowByLevel = FTopRowByLevel;
        }
        // Just closes the window; the records are read by CollectChosen after the modal loop.
        closeRun();
    });
}

void TfrmSelectBasic::tbChooesClick()
{
    const int row = MainGrid->Row();
    // Takes the class itself as the result, where tbSelectClick would open it.
    if (RowHoldsRecord(row) && IsClassRow(row)) {
        FChosen = true;
        closeRun();
    }
}

void TfrmSelectBasic::tbAllClick()
{
    // Choosing everything would get round rights given per record, so it is refused when such
    // limits apply to the operator.
    if (HasBasicRightLimit(GetOperatorKey(), FKind)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("系统使用了基本信息权限管理，你没有查看全部基本信息的权限！"),
                QStringLiteral("myok"), QString(), QString());
        return;
    }
    FChosen = true;
    // CollectChosen then returns one record with the root id in place of rows.
    FAllChosen = true;
    closeRun();
}

void TfrmSelectBasic::tbExitClick() { GoUpLevel(); }

void TfrmSelectBasic::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    // The editor is a service that may not have been installed; its absence is reported and not
    // treated as an error.
    if (!EditBasicInfoWithRight) {
        notAvailable(QStringLiteral("基本信息查看"));
        return;
    }
    const int clientType = EditorClientType(FKind, FOptions, FSubMode);
    EditBasicInfoWithRight(FKind, LinkCell(1, MainGrid->Row()), clientType);
}

void TfrmSelectBasic::FindOwningClass(const QString& Table, const QString& ID, QString& ClassID)
{
    SQLDataSet->Close();
    SQLDataSet->Params.Clear();
    SQLDataSet->SetFilter(QString());
    const QString q = services::Lit(ID);
    // Asks for the record itself if it has children and for its parent otherwise, which is the
    // class whose list shows it.
    const QString sql = QStringLiteral("SELECT [SelfID] FROM ") + Table + QStringLiteral(" WHERE [SelfID] = ") +
                        QStringLiteral("(SELECT CASE WHEN [NodeSum] <> 0 THEN ") + q +
                        QStringLiteral(" ELSE [ParentID] END FROM ") + Table + QStringLiteral(" WHERE [SelfID] = ") + q +
                        QStringLiteral(")");
    services::ExecSQLInto(SQLDataSet, sql);
    // Anything but exactly one row leads to the root, so the list can still be reloaded.
    ClassID = (SQLDataSet->Active() && SQLDataSet->RecordCount() == 1)
                  ? SQLDataSet->FieldByName(QStringLiteral("SelfID"))->AsString()
                  : Root;
    SQLDataSet->Close();
}

// Returns true when the operation is refused, not when it is allowed: result 0 refuses and result
// 1 allows.
bool TfrmSelectBasic::CheckRecordRight(const QString& Table, const QString& SelfID, int Operation, const QString& CompanyID)
{
    int result = -1;
    QString why;
    try {
        result = resultOf(disp::CheckBasicRight, GetOperatorKey(), CompanyID, Table, SelfID, Operation);
    } catch (const EServerError& e) {
        why = e.Text;
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    if (result == 0)
        return true;
    if (result == 1)
        return false;
    // A check that could not be made refuses: passing on failure would be no check.
    ShowMsg(QStringLiteral("提示信息"),
            QStringLiteral("基本信息权限检查失败（") + (why.isEmpty() ? QStringLiteral("服务器未给出结果") : why) +
                QStringLiteral("），不能进行该操作！"),
            QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    // Tells the caller that a message has been shown, so that it does not add the one about
    // lacking rights.
    m_rightCheckFailed = true;
    return true;
}

void TfrmSelectBasic::tbAddClick()
{
    guarded([&] {
        TfrmBaseQueryForm::tbAddClick();
        // At the top of this flat list no account is current, so there is no class the new account
        // could go into.
        if (FKind == QLatin1Char('A') && FPath[5] == ACCOUNT_CASH_BANK_ID && FCurrentID.isEmpty()) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("不能在当前目录增加银行，请进入全部银行存款合计里增加！"),
                    QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            return;
        }
        const QChar editMode = (BasicDataSet->Active() && BasicDataSet->RecordCount() >= 1) ? QLatin1Char('A') : QLatin1Char('F');
        const QString table = RecordRightTable(FKind);
        // Rights per record exist only for the tables above.
        m_rightCheckFailed = false;
        // Kinds without a table for rights per record skip the check. The right is asked for the
        // current class, not for the marked row.
        if (!table.isEmpty() && CheckRecordRight(table, FCurrentID, 1, FCompanyID)) {
            if (!m_rightCheckFailed)
                ShowMsg(QStringLiteral("提示信息"), QStringLiteral("系统使用了基本信息权限管理，你没有增加该信息的权限！"),
                        QStringLiteral("myok"), QString(), QString());
            return;
        }
        const int row = MainGrid->Row();
        QString ref = LinkCell(1, row);
        // The editor needs a record to start from: the current row, else the first row, and in an
        // empty list the root.
        if (IsBlank(ref))
            ref = LinkCell(1, 1);
        if (IsBlank(ref))
            ref = Root;
        const int recNo = StrToIntDef0(LinkCell(0, row));
        if (!OpenBasicInfoEditor) {
            notAvailable(QStringLiteral("基本信息增加"));
            return;
        }
        const int clientType = EditorClientType(FKind, FOptions, FSubMode);
        QString newId;
        // Cancelled: the list and the position stay as they are.
        if (!OpenBasicInfoEditor(ref, 0, FKind, editMode, recNo, newId, clientType))
            return;
        QString cls = Root;
        // Shows the class the current record belongs to; kinds without a table return to the root
        // list.
        if (!table.isEmpty())
            FindOwningClass(table, FCurrentID, cls);
        ReloadLevel(cls);
    });
}

void TfrmSelectBasic::TimerTreeTimer()
{
    guarded([&] {
        // Stopped first, so that one selection in the tree leads to one reload.
        TimerTree->stop();
        QTreeWidgetItem* n = TreeView->currentItem();
        if (!TreeView->isHidden() && TreeView->topLevelItemCount() > 0 && n && !NodeRec(n).SelfID.isEmpty()) {
            FCurrentID = NodeRec(n).SelfID;
            FClassID = FCurrentID;
            QList<QTreeWidgetItem*> chain;
            // Collected from the selected node upwards and put in front each time, so the chain
            // begins with the top node.
            for (QTreeWidgetItem* p = n; p; p = p->parent())
                chain.prepend(p);
            FDepth = std::clamp(int(chain.size()) - 1, 0, 4);
            // The path follows the tree from its top node down to the selected one.
            for (int i = 0; i <= FDepth; ++i)
                FPath[size_t(i)] = NodeRec(chain[i]).SelfID;
            // In a tree deeper than five levels the depth stops at 4, and the last entry must
            // still be the selected class and not its ancestor.
            FPath[size_t(FDepth)] = FCurrentID;
            ReloadLevel(FCurrentID);
            MainGrid->SetRow(1);
        }
        lblStatus->setText(GetTreePath());
    });
}

void TfrmSelectBasic::tbJobClick()
{
    // Switching between the two lists needs kind O with positions in use and a first context text.
    if (FKind != QLatin1Char('O') || !FUsePos || FContext1.isEmpty())
        return;
    guarded([&] {
        // The caption is the state: it names the list that the next click brings. Any other text
        // moves to sub mode 1 and shows 全部, from which the next click returns to 0.
        if (tbJob->text() != QStringLiteral("全部")) {
            tbJob->setText(QStringLiteral("全部"));
            FSubMode = 1;
        } else {
            tbJob->setText(QStringLiteral("库存"));
            FSubMode = 0;
        }
        ReloadLevel(FCurrentID);
        MainGrid->SetRow(1);
    });
}

void TfrmSelectBasic::tbDistributionClick()
{
    const int row = MainGrid->Row();
    // A blank row has no ware to show positions for.
    if (!RowHoldsRecord(row))
        return;
    if (!ShowWarePositionDistribution) {
        notAvailable(FPosName + QStringLiteral("分布"));
        return;
    }
    ShowWarePositionDistribution(FContextID, LinkCell(1, row), MainGrid->Cells(2, row), QString(), QString(), FCompanyID);
}

void TfrmSelectBasic::CollectChosen()
{
    // Marked rows may lie beyond the rows written so far.
    if (FOptions & sbMulti)
        CompleteFill();
    // Without a row there is nothing to collect, but a run that offers the All button goes on
    // because that choice needs none.
    if (!FChosen || (SelectedRows() <= 0 && !(FOptions & sbAllButton)))
        return;
    FSelected.clear();
    if (FAllChosen && FKind != QLatin1Char('I')) {
        TBaseRecord all;
        all.SelfID = Root;
        all.IndexID = 0;
        all.LongName = AllRecordName(FKind, FPosName);
        FSelected.push_back(all);
        BasicDataSet->Close();
        return;
    }
    const Row row{BasicDataSet};
    const int cur = MainGrid->Row();
    if (FKind == QLatin1Char('I')) {
        // The record number comes from the link grid, because skipped bill types make rows and
        // records differ.
        const int rec = StrToIntDef0(LinkCell(0, cur));
        if (rec >= 1 && BasicDataSet->Active()) {
            BasicDataSet->SetRecNo(rec);
            TBaseRecord r;
            r.SelfID = TBaseRecord::Fit(LinkCell(1, cur), 25);
            r.BillType = StrToIntDef0(LinkCell(4, cur));
            r.LongName = TBaseRecord::Fit(row.s("LongName"), 100);
            FSelected.push_back(r);
        }
        BasicDataSet->Close();
        return;
    }
    if (FKind == QLatin1Char('P') && LinkCell(9, cur) == QLatin1String("1")) {
        // A combo ware: all its parts, with the quantity asked for.
        BasicDataSet->Close();
        // The parts come from another provider. It is set back right after the fetch, since a kept
        // form uses the same dataset in its next run.
        BasicDataSet->ProviderName = QStringLiteral("QueryProvider");
        const int r = resultOf(disp::OpenWareCombo, ::GetOperatorID(), ::GetCompanyID(), LinkCell(1, cur));
        fetch();
        BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
        // A negative result leaves the selection empty.
        if (r >= 0)
            for (BasicDataSet->First(); !BasicDataSet->Eof(); BasicDataSet->Next()) {
                TBaseRecord p;
                readWare(p, row, false, FContextID);
                // Two pieces per combo and a combo quantity of 3 give 6; at a price of 5 the sum
                // is 30.
                const double q = row.d("Quantity") * FComboQty;
                p.ChosenWithQty = 1;
                p.Quantity = q;
                p.Price = row.d("Price");
                p.SumTo = q * p.Price;
                FSelected.push_back(p);
            }
        BasicDataSet->Close();
        return;
    }
    std::vector<int> rows;
    if (FOptions & sbMulti)
        for (int r = 0; r < MainGrid->RowCount(); ++r)
            if (MainGrid->GetRowSelected(r) && StrToIntDef0(LinkCell(0, r)) > 0)
                rows.push_back(r);
    // No usable mark means the current row, the same rule that SelectedRows applies.
    if (rows.empty() && StrToIntDef0(LinkCell(0, cur)) > 0)
        rows.push_back(cur);
    if (BasicDataSet->Active())
        for (int r : rows) {
            // readWare and readBasic read the current record, so the dataset is moved to each
            // chosen row's record in turn.
            BasicDataSet->SetRecNo(StrToIntDef0(LinkCell(0, r)));
            TBaseRecord rec;
            if (FKind == QLatin1Char('P'))
                readWare(rec, row, false, FContextID);
            else
                readBasic(rec, row);
            if (FKind == QLatin1Char('B'))
                readBalances(rec, row);
            FSelected.push_back(rec);
        }
    BasicDataSet->Close();
}

// ================================================================== search and keys

void TfrmSelectBasic::edtFiltrValueButtonClick()
{
    guarded([&] {
        const int idx = cbxFiltr->currentIndex();
        // Happens after a function key without a filter; there is then no field to search in.
        if (idx < 0)
            return;
        BasicDataSet->Close();
        BasicDataSet->SetFiltered(false);
        QStringList t(7);
        // Takes an enabled text as it stands and a disabled one as blank, so kinds other than
        // wares do not search by hidden fields.
        auto val = [](TExEdit* e) { return e->isEnabled() ? e->text() : QString(); };
        // The panel's texts go as typed; the quick filter's is trimmed for the stock lists.
        const bool panel = sbMoreFiltr->property("Tag").toInt() == 1;
        if (panel) {
            // Positions follow the combo index: 1 code, 2 name, 4 specification, 5 model, 6 place
            // of origin. Position 3, the short name, has no text in the panel.
            t[1] = val(edtFiltrValue);
            t[2] = val(edtFiltrValue1);
            t[4] = val(edtFiltrValue2);
            t[5] = val(edtFiltrValue3);
            t[6] = val(edtFiltrValue4);
        } else if (idx < 7) {
            t[idx] = edtFiltrValue->text();
        }
        // Wares are searched throughout, other kinds within the present class.
        FilterCall(FKind == QLatin1Char('P') ? QString() : FClassID, t, !panel);
        BasicDataSet->Params.Clear();
        FillPickerGrid();
        if (!MainGrid->Cells(2, 1).isEmpty()) {
            // With searching while typing the focus stays in the text, or the next character would
            // go to the grid.
            if (!FFindAsYouType && MainGrid->isVisible())
                MainGrid->setFocus();
            MainGrid->SetRow(1);
            HighlightTyped(panel ? edtFiltrValue->text() + edtFiltrValue1->text() : edtFiltrValue->text());
        }
        // Adding is over for the rest of the run after a search. The command is switched off, not
        // hidden: the row of buttons keeps its places (a hidden 增加 moved every button beside it).
        tbAdd->setEnabled(false);
    });
}

void TfrmSelectBasic::edtFiltrValueKeyUp(QObject* Sender, int Key)
{
    // Lets the user move through the list while the focus stays in the text; the limits keep the
    // row between the header and the last row.
    if (Key == Qt::Key_Up) {
        if (MainGrid->Row() > MainGrid->FixedRows())
            MainGrid->SetRow(MainGrid->Row() - 1);
        return;
    }
    if (Key == Qt::Key_Down) {
        if (MainGrid->Row() < MainGrid->RowCount() - 1)
            MainGrid->SetRow(MainGrid->Row() + 1);
        return;
    }
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    if (enter && sbMoreFiltr->property("Tag").toInt() == 1) {
        const QList<TExEdit*> chain{edtFiltrValue, edtFiltrValue1, edtFiltrValue2, edtFiltrValue3, edtFiltrValue4};
        const int i = int(chain.indexOf(qobject_cast<TExEdit*>(Sender)));
        if (i >= 0 && i + 1 < chain.size()) {
            TExEdit* next = chain[i + 1];
            // Enter walks through the texts of the open panel. When the next one is disabled or
            // hidden, as after the name for kinds other than wares, it goes on to the search
            // below.
            if (next->isEnabled() && !next->isHidden()) {
                next->setFocus();
                return;
            }
        }
    }
    // With searching while typing the list already matches the text, so Enter chooses the current
    // row.
    if (FFindAsYouType && enter && RowHoldsRecord(MainGrid->Row())) {
        tbSelectClick();
        return;
    }
    // With item 15 on any other key release searches; with it off just Enter does.
    if (FFindAsYouType || enter)
        edtFiltrValueButtonClick();
}

void TfrmSelectBasic::applyFilterPanel()
{
    const bool open = sbMoreFiltr->property("Tag").toInt() == 1;
    const bool p = FKind == QLatin1Char('P');
    pnlTitle->setFixedHeight(FilterPanelHeight(open, p));
    cbxFiltr->setVisible(!open);
    Label_Filtr1->setVisible(open);
    edtFiltrValue->Button()->SetVisible(!open);
    const QList<QLabel*> labels{Label_Filtr2, Label_Filtr3, Label_Filtr4, Label_Filtr5};
    const QList<TExEdit*> edits{edtFiltrValue1, edtFiltrValue2, edtFiltrValue3, edtFiltrValue4};
    for (int i = 0; i < 4; ++i) {
        // The name is shown for every kind, the three further texts for wares alone.
        const bool shown = open && (i == 0 || p);
        labels[i]->setVisible(shown);
        edits[i]->setVisible(shown);
    }
}

void TfrmSelectBasic::sbMoreFiltrClick()
{
    // Flips the state first, because applyFilterPanel reads it from the Tag.
    sbMoreFiltr->setProperty("Tag", sbMoreFiltr->property("Tag").toInt() == 1 ? 0 : 1);
    applyFilterPanel();
    edtFiltrValue->setFocus();
}

void TfrmSelectBasic::sbClearClick()
{
    for (TExEdit* e : {edtFiltrValue, edtFiltrValue1, edtFiltrValue2, edtFiltrValue3, edtFiltrValue4})
        e->clear();
    // Searches again with blank texts, so the list is no longer narrowed.
    edtFiltrValueButtonClick();
}

void TfrmSelectBasic::MainGridKeyPress(QChar& Key)
{
    if (Key.isNull())
        return;
    // Characters outside the basic plane arrive as two halves. The buffer keeps the first half
    // until the second one completes it.
    FKeyBuffer += Key;
    const ushort u = Key.unicode();
    const bool asciiAlnum = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    if (!asciiAlnum && !IsWholeDBCSText(FKeyBuffer))
        return;
    // The key moves from the grid into the search text, without blanks or control characters at
    // its ends. No search starts here; that is left to the key release handled by the text.
    edtFiltrValue->setText(edtFiltrValue->text() + ctrlTrim(FKeyBuffer));
    if (edtFiltrValue->isEnabled() && edtFiltrValue->isVisible())
        edtFiltrValue->setFocus();
    // Placed at the end, so the following characters continue the text.
    edtFiltrValue->setCursorPosition(int(edtFiltrValue->text().size()));
    FKeyBuffer.clear();
}

void TfrmSelectBasic::RefreshMessage()
{
    // The cash and bank list has no search of its own: a search would offer every account.
    if (IsCashBankList()) {
        guarded([&] {
            loadCashBankList();
            FillPickerGrid();
        });
        return;
    }
    // Refreshing means repeating the search, which needs a filter type; without one the quick
    // search is used.
    if (cbxFiltr->currentIndex() < 0)
        cbxFiltr->setCurrentIndex(0);
    edtFiltrValueButtonClick();
}

bool TfrmSelectBasic::FormKeyDown(int Key)
{
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24) {
        const int i = Key - Qt::Key_F1;
        // F1 selects entry 0. A key beyond the last entry clears the selection, and the search
        // then does nothing until a type is chosen.
        cbxFiltr->setCurrentIndex(i < cbxFiltr->count() ? i : -1);
        return true;
    }
    if (Key == Qt::Key_Escape) {
        GoUpLevel();
        return true;
    }
    if (Key == Qt::Key_Insert) {
        // Obeys the same limits as the button, so rights and item 132 also apply to the key.
        if (tbAdd->isVisible() && tbAdd->isEnabled())
            tbAdd->trigger();
        return true;
    }
    return false;
}

void TfrmSelectBasic::MainGridKeyDown(int& Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        // Handed back as 0 to mark the key as used, before the action, which may close the window.
        Key = 0;
        tbSelectClick();
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        GoUpLevel();
    }
}

void TfrmSelectBasic::MainGridMouseDown(Qt::MouseButton Button, int X, int Y)
{
    // Anywhere below the header, also below the last row.
    (void)X;
    // Row 0 is the header; a right click there does not go up.
    if (Button == Qt::RightButton && Y > MainGrid->RowHeights(0))
        GoUpLevel();
}

void TfrmSelectBasic::cbxFiltrKeyDown(int Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        edtFiltrValue->setFocus();
}

bool TfrmSelectBasic::event(QEvent* e)
{
    // Taken over from the base so that a refresh runs this form's own search.
    if (e->type() == QueryRefreshEvent) {
        RefreshMessage();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void TfrmSelectBasic::keyPressEvent(QKeyEvent* e)
{
    // Keys the picker does not use go on to the base form.
    if (FormKeyDown(e->key())) {
        e->accept();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

bool TfrmSelectBasic::eventFilter(QObject* o, QEvent* e)
{
    if (o == cbxFiltr && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            cbxFiltrKeyDown(k);
            // Enter moves from the filter type to its text and is consumed here, so it does not
            // reach the form as well.
            return true;
        }
    }
    if (qobject_cast<TExEdit*>(o)) {
        if (e->type() == QEvent::KeyRelease) {
            // Not consumed: the base's filter below still sees the key release.
            edtFiltrValueKeyUp(o, static_cast<QKeyEvent*>(e)->key());
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            // A double-click in a text starts the search, like its button.
            edtFiltrValueButtonClick();
            return true;
        }
    }
    return TfrmBaseQueryForm::eventFilter(o, e);
}
