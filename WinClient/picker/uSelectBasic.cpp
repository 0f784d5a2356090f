/*
 * Runs one picking of master data from the request to the records handed back. SelectBasic first
 * asks the server whether a typed text names a single record; when that gives no answer it
 * prepares a form, passes it the run's inputs, executes it and copies the result to the caller.
 * Forms stay alive between runs under a busy mark, so each way out of a run either releases the
 * kept form or destroys it. The table of kinds, the remembered positions and the rules that turn a
 * bill type into a client or account class are shared with the form's code.
 */
#include "uSelectBasic.h"
#include "uSelectBasicForm.h"
#include "uAppServer.h"
#include "uMathPublic.h"
#include "ClientDataSet.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QPointer>
#include <map>
#include <memory>

// Indexed by TPickerKind::Slot, so kinds with the same slot share one remembered position: B and C
// both use slot 1, K and O both use slot 8. An empty CurrentID means that nothing is remembered.
std::array<TWareRember, 13> SelectBasicCache = [] {
    std::array<TWareRember, 13> a;
    return a;
}();

namespace {

QStringList ls(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

// Both ends of a range count, so a single number is written as {n, n}. An empty list matches
// nothing.
bool inRanges(int v, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& [a, b] : ranges)
        if (v >= a && v <= b)
            return true;
    return false;
}

} // namespace

const QList<TPickerKind>& PickerKinds()
{
    // Built on the first call and constant afterwards. PickerKind hands out pointers into this
    // list, so its entries must not be moved or changed at run time.
    static const QList<TPickerKind> kinds = [] {
        const QStringList phoneLink = ls({"电话过滤", "联系人过滤"});
        auto k = [](char kind, const char* table, int slot, const char* caption, int module, const char* all,
                    const QStringList& filters, bool tree) {
            return TPickerKind{QLatin1Char(kind), QString::fromUtf8(table), slot, QString::fromUtf8(caption), module,
                               QString::fromUtf8(all), filters, tree};
        };
        // The filter names follow three common entries in the combo box, so the first one here
        // gets index 3. That index is also the position of the text in the server's search call:
        // 规格过滤 of kind P is index 4. Reordering the names would search the wrong field.
        return QList<TPickerKind>{
            k('P', "AAAAAFT", 0, "库存商品选择框", 308, "全部仓库", ls({"简名过滤", "规格过滤", "型号过滤", "产地过滤"}), true),
            k('B', "AAAAABY", 1, "往来单位选择框", 304, "全部单位", phoneLink, true),
            k('C', "AAAAACG", 1, "分类客户选择框", 337, "全部单位", phoneLink, true),
            k('F', "AAAAACL", 2, "运输单位选择框", 315, "全部单位", phoneLink, true),
            k('E', "AAAAADG", 3, "职员选择框", 305, "全部职员", ls({"电话过滤"}), true),
            k('K', "AAAAAEO", 8, "仓库选择框", 306, "全部仓库", {}, true),
            k('O', "AAAAADI", 8, "", 307, "全部", {}, true),
            k('A', "AAAAAAC", 9, "请选择科目", 309, "全部科目", {}, true),
            k('W', "AAAAAGE", 10, "请选择Ledrovan科目", 309, "全部科目", {}, true),
            k('D', "AAAAABS", 7, "部门选择框", 302, "全部部门", {}, false),
            k('4', "AAAACDX", 7, "车间选择框", 601, "全部车间", {}, false),
            k('R', "AAAAADR", 4, "服务区域选择框", 314, "全部地区", {}, false),
            k('Z', "AAAAAAJ", 4, "地区选择框", 301, "全部地区", {}, false),
            k('U', "AAAAAFF", 5, "摘要选择框", 316, "全部地区", {}, false),
            k('T', "AAAAADM", 6, "代收代付选择框", 317, "全部类型", {}, false),
            k('I', "BillType", 11, "请选择单据类型", 319, "", {}, false),
            k('G', "AAAAACD", 12, "分公司选择框", 303, "", {}, false),
            k('1', "AAAAACB", 4, "颜色组选择框", 332, "全部颜色组", {}, false),
            k('2', "AAAAAEB", 4, "尺码组选择框", 333, "全部尺码组", {}, false),
            k('3', "AAAAAFN", 4, "基本单位选择框", 338, "全部单位", {}, false),
            k('L', "AAAAACC", 4, "颜色选择框", 332, "全部颜色", {}, false),
            k('S', "AAAAAEC", 4, "尺码选择框", 333, "全部尺码", {}, false),
        };
    }();
    return kinds;
}

const TPickerKind* PickerKind(QChar Kind)
{
    for (const TPickerKind& k : PickerKinds())
        if (k.Kind == Kind)
            return &k;
    return nullptr;
}

QChar ResolveSelectMode(QChar Mode)
{
    // A mode given by the caller passes through untouched, but Inidata still replaces it by '0'
    // when the text is blank.
    if (Mode != QLatin1Char(' '))
        return Mode;
    // Both items are tested before item 5 alone, or '8' could not be reached. With item 5 off,
    // item 20 has no effect and the answer is '2'.
    if (GetSysConfig(5) && GetSysConfig(20))
        return QLatin1Char('8');
    return GetSysConfig(5) ? QLatin1Char('1') : QLatin1Char('2');
}

namespace {

// One picker form per kind, kept while the account set stays open: a list shown again costs no
// window construction. A run that finds its kind's form in use (a picker opened from inside
// another of its kind) gets a form of its own, freed after the run.
struct KeptPicker
{
    // Turns null by itself when the form is destroyed, so the next run makes a new form instead of
    // using a dangling pointer.
    QPointer<TfrmSelectBasic> form;
    bool busy = false;
};
std::map<ushort, KeptPicker>& keptPickers()
{
    // A std::map keeps references to its entries valid while others are inserted. SelectBasic
    // relies on that: it holds its entry by reference while nested pickers may add entries for
    // other kinds.
    static std::map<ushort, KeptPicker> kept;
    return kept;
}

} // namespace

// Forgets the remembered positions and frees the idle forms. An entry in use stays, because the
// run that holds it still refers to it and clears its busy mark later.
void ResetSelectBasicCache()
{
    for (TWareRember& r : SelectBasicCache)
        r = TWareRember();
    for (auto& [kind, kept] : keptPickers())
        if (!kept.busy)
            delete kept.form.data();
    // Uses the same test as the loop above, so an entry goes exactly when its form was deleted.
    std::erase_if(keptPickers(), [](const auto& k) { return !k.second.busy; });
}

int KeptPickerForms()
{
    int n = 0;
    // An entry whose form was discarded after a failure remains in the map with a null pointer and
    // is not counted.
    for (const auto& [kind, kept] : keptPickers())
        n += kept.form ? 1 : 0;
    return n;
}

bool IsPickerBillType(int b)
{
    return inRanges(b, {{112, 113}, {115, 116}, {121, 122}, {131, 138}, {141, 149}, {161, 162}, {164, 165},
                        {167, 170}, {195, 195}, {222, 227}});
}

// The numbers returned match the cases of AccountClassCondition. Flag 1 turns the class off for
// the bill types in the two guarded lists: 171 gives 3 with Flag 0 but falls through to 0 with
// Flag 1.
int GetAccountClassForBill(QChar Kind, int b, int Flag)
{
    if (Kind != QLatin1Char('A'))
        return 0;
    if (inRanges(b, {{107, 107}, {114, 114}}))
        return 1;
    if (inRanges(b, {{105, 106}, {111, 111}}))
        return 2;
    if (inRanges(b, {{115, 117}, {121, 121}, {152, 152}, {166, 166}, {175, 175}, {183, 183}, {225, 226}}))
        return 3;
    if (Flag != 1 && inRanges(b, {{171, 171}, {180, 180}, {229, 229}}))
        return 3;
    if (inRanges(b, {{112, 113}, {118, 118}, {122, 122}, {156, 156}, {163, 163}, {174, 174}, {182, 182}, {224, 224}, {227, 227}}))
        return 4;
    if (Flag != 1 && inRanges(b, {{172, 172}, {228, 228}}))
        return 4;
    return 0;
}

int GetBasicClassForBill(QChar Kind, int b, int Default)
{
    // For accounts the third argument is handed on as Flag, not used as a default.
    if (Kind == QLatin1Char('A'))
        return GetAccountClassForBill(Kind, b, Default);
    // Default comes back for kinds other than A and B. For kind B a bill type in none of the lists
    // gives 0 instead: 115 gives 1, 163 gives 2, 130 gives 0.
    if (Kind != QLatin1Char('B'))
        return Default;
    if (inRanges(b, {{107, 107}, {114, 118}, {120, 121}, {151, 154}, {164, 168}, {171, 171}, {180, 180}}))
        return 1;
    if (inRanges(b, {{105, 106}, {111, 113}, {119, 119}, {122, 122}, {155, 158}, {161, 163}, {169, 170}, {172, 172}}))
        return 2;
    if (inRanges(b, {{220, 221}, {224, 225}}))
        return 3;
    if (inRanges(b, {{222, 223}}))
        return 4;
    if (inRanges(b, {{226, 229}}))
        return 5;
    return 0;
}

QString AccountClassCondition(int S)
{
    // With item 155 off, the mixed classes 3 and 4 shrink to plain cash and bank accounts. Classes
    // 1 and 2 are not affected.
    if (!GetSysConfig(155) && (S == 3 || S == 4))
        S = 0;
    QStringList ids;
    switch (S) {
    case 0: ids = {ACCOUNT_CASH_MONEY_ID, ACCOUNT_CASH_BANK_ID}; break;
    case 1: ids = {ACCOUNT_PREPARE_RECEIVE_ID}; break;
    case 2: ids = {ACCOUNT_PREPARE_PAYOUT_ID}; break;
    case 3: ids = {ACCOUNT_CASH_MONEY_ID, ACCOUNT_CASH_BANK_ID, ACCOUNT_PREPARE_RECEIVE_ID}; break;
    case 4: ids = {ACCOUNT_CASH_MONEY_ID, ACCOUNT_CASH_BANK_ID, ACCOUNT_PREPARE_PAYOUT_ID}; break;
    default: ids = {ACCOUNT_CASH_MONEY_ID, ACCOUNT_CASH_BANK_ID}; break;
    }
    QStringList terms;
    for (QString x : ids) {
        x.replace(QLatin1Char('\''), QStringLiteral("''"));
        // Compares by prefix, so an id stands for the account itself and everything below it:
        // 00002 also matches 0000200001. Quotes were doubled before because the id is placed
        // inside an SQL literal.
        terms << QStringLiteral("left(SelfID,len('%1'))='%1'").arg(x);
    }
    // The brackets let the caller join further conditions with "and" without changing what the
    // "or" terms cover.
    return QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

bool IsWholeDBCSText(const QString& Text)
{
    // Blank text counts as unfinished, so a leading space typed in the grid waits in the key
    // buffer for the next character. The test also keeps back() from being called on an empty
    // string.
    if (Text.trimmed().isEmpty())
        return false;
    // Characters arrive whole; only a pending first half of a surrogate pair is incomplete.
    return !Text.back().isHighSurrogate();
}

QString AllRecordName(QChar Kind, const QString& PosName)
{
    // Kinds without a case get an empty name; their All record is then told apart by its root id
    // alone.
    switch (Kind.unicode()) {
    case 'A':
    case 'W': return QStringLiteral("全部科目");
    case 'B': return QStringLiteral("往来单位");
    case 'C': return QStringLiteral("分类客户");
    case 'F': return QStringLiteral("运输单位");
    case 'E': return QStringLiteral("管理员");
    case 'K': return QStringLiteral("全部仓库");
    case 'P': return QStringLiteral("库存商品");
    case 'O': return QStringLiteral("全部") + PosName;
    default: return QString();
    }
}

// Returns true when something was chosen. On false, Selected keeps its old contents, except after
// an add-first run that added nothing, which empties it.
bool SelectBasic(QChar Kind, QChar Mode, const QString& Filter, const QString& RootID, const QString& ContextID,
                 int BillType, quint16 Options, TBaseArray& Selected, int SubMode, const QString& Context1,
                 const QString& Context2, const QString& Context3, const QString& CompanyID)
{
    QString context3 = Context3;
    if (Kind == QLatin1Char('P') && PosMode == 1)
        context3.clear();
    const QChar mode = ResolveSelectMode(Mode);
    // Sets sbAlways and sbRestore whatever the caller passed: 0x0020 becomes 0x0025. The form can
    // therefore count on sbRestore in a run started here.
    const quint16 options = quint16(Options | 0x0005);
    const QString company = CompanyID.isEmpty() ? GetCompanyID() : CompanyID;
    // A typed code, barcode, serial or batch number that names one record is answered from the
    // server alone: no form is made for it.
    const bool direct = !(options & sbAddFirst) && !IsBlank(Filter);
    if (direct) {
        const TPickerKind* k = PickerKind(Kind);
        const TDirectLookup lookup{Kind, RootID.isEmpty() ? QStringLiteral("00000") : RootID, ContextID, company, SubMode, BillType,
                                   PickerOperatorKey(Kind, options)};
        // The lookup has a dataset of its own because no form, and so no form dataset, has been
        // chosen yet.
        TClientDataSet rows(nullptr, QStringLiteral("DirectDataSet"));
        rows.ProviderName = QStringLiteral("BasicProvider");
        TBaseArray found;
        // A failed call also returns false here, so the run goes on to the list, where a lasting
        // problem is then reported.
        if (FindDirectRecord(lookup, &rows, k ? k->Table : QString(), Filter, mode, found)) {
            Selected = found;
            return true;
        }
    }
    // The kind's kept form, or a form of this run's own when that one is in use.
    KeptPicker& kept = keptPickers()[Kind.unicode()];
    // Decided once for the whole run: busy changes below and could no longer tell which form
    // belongs to this run.
    const bool useKept = !kept.busy;
    std::unique_ptr<TfrmSelectBasic> own;
    TfrmSelectBasic* form = nullptr;
    // Frees a form whose run failed; a kept one is made anew next time.
    auto discard = [&] {
        if (useKept) {
            delete kept.form.data();
            // Without this the kind would count as in use for good, and later runs would each
            // build a form of their own.
            kept.busy = false;
        } else {
            own.reset();
        }
        form = nullptr;
    };
    QString failure;
    try {
        if (useKept) {
            // ResetRun clears the very fields that are set below, so it has to come before them.
            if (kept.form)
                kept.form->ResetRun();
            else
                kept.form = new TfrmSelectBasic(nullptr);
            kept.busy = true;
            form = kept.form.data();
        } else {
            own = std::make_unique<TfrmSelectBasic>(nullptr);
            form = own.get();
        }
        // Execute and the server calls it makes read these fields, so they are filled in before it
        // starts. FDirectTried keeps it from repeating the lookup already made above.
        form->FDirectTried = direct;
        form->FSubMode = SubMode;
        form->FBillType = BillType;
        form->FCompactList = GetSysConfig(100);
        form->FContext1 = Context1;
        form->FContext3 = context3;
        form->FContext2 = Context2;
        form->FCompanyID = company;
        form->Inidata(Kind, mode, Filter, RootID, ContextID, options);
        form->Execute();
        // Errors raised by handlers inside the modal loop do not reach the catch clauses here. The
        // form stores their text in FFailure and closes, and the text is picked up at this point.
        failure = form->FFailure;
        // Not a failure: the window was not shown and the form stays kept. It is released before
        // the message appears, so a picker of the same kind can take it meanwhile.
        if (form->FNoMatch) {
            form->BasicDataSet->Close();
            if (useKept)
                kept.busy = false;
            ShowMsg(QStringLiteral("提示"), QStringLiteral("没有找到“%1”！").arg(Filter.trimmed()), QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
            return false;
        }
        // An abort caught inside the form is raised again, so that it ends like one thrown while
        // loading: the form is discarded and no message appears.
        if (form->FAborted)
            throw EPickerAbort();
    } catch (const EPickerAbort&) {
        discard();
        return false;
    } catch (const EServerError& e) {
        failure = e.Text;
    } catch (const EDatabaseError& e) {
        failure = e.Text;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        discard();
        ShowMsg(QStringLiteral("错误"), QStringLiteral("读取基础信息失败：") + failure, QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return false;
    }
    const bool chosen = form->FChosen;
    // The records are copied out before the form is released, because the next run's ResetRun
    // empties FSelected.
    if (chosen)
        Selected = form->FSelected;
    else if (form->FClearSelected)
        Selected.clear();
    form->BasicDataSet->SetFiltered(false);
    form->BasicDataSet->SetFilter(QString());
    form->BasicDataSet->Close();
    if (useKept)
        kept.busy = false;
    return chosen;
}

bool SelectTyped(QChar Kind, const QString& Text, const QString& RootID, const QString& ContextID, int BillType, quint16 Options,
                 TBaseArray& Selected, int SubMode, const QString& Context1, const QString& Context2, const QString& Context3)
{
    // With nothing typed this is a plain opening of the list: the mode comes from the
    // configuration, and sbTyped is left unset because no text can fail to match.
    if (IsBlank(Text))
        return SelectBasic(Kind, QLatin1Char(' '), Text, RootID, ContextID, BillType, Options, Selected, SubMode, Context1, Context2,
                           Context3);
    // '8': the direct lookup takes a code or a full name, the list then matches any field.
    return SelectBasic(Kind, QLatin1Char('8'), Text.trimmed(), RootID, ContextID, BillType, quint16(Options | sbTyped), Selected, SubMode,
                       Context1, Context2, Context3);
}

void InstallSelectBasic()
{
    SelectBasicProc = [](const TPickRequest& r, QList<TPickedRecord>& out) {
        TBaseArray rows;
        // The list in out is replaced after a successful pick, so a cancelled one leaves the
        // caller's old records in place. Company and context texts take their defaults, and just
        // the id and name are passed back.
        if (!SelectBasic(r.Kind, r.Mode, r.Filter, r.RootID, r.ContextID, r.BillType, quint16(r.Options), rows, r.SubMode))
            return false;
        out.clear();
        for (const TBaseRecord& b : rows)
            out.append({b.SelfID, b.LongName});
        return true;
    };
}
