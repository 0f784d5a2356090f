// Preparation of the label and list styles: a working copy of the template is calculated band
// by band and cut into pages, each stored as a page stream of the template.
#include "LxStyles.h"
#include <QSet>
#include <functional>
#include <utility>

namespace {

// The lists and variants are shared with the template, so moving a dataset cursor here moves it
// for the template too. The bytes are loaded under mfWorkingCopy, and the caller's flags are set
// only after the load. Relayout comes last because callers read row positions straight away.
std::unique_ptr<TLxReport> workingCopy(TLxReport* tmpl, const QByteArray& bytes, quint8 flags)
{
    auto c = std::make_unique<TLxReport>();
    c->ShareLists(tmpl->DataSets(), tmpl->Variants());
    c->SetModeFlags(TLxReport::mfWorkingCopy);
    c->LoadFromBytes(bytes);
    c->SourceTemplate = tmpl;
    c->SetModeFlags(flags);
    c->Relayout();
    return c;
}

// Reads the last row's rectangle, so it is only as current as the last Relayout. An empty document
// answers its top margin, which makes an empty page measure as the place where its first row would
// start.
int bottom(const TLxReport& r)
{
    return r.Lines.empty() ? r.TopMarginPx : r.Lines.back()->LineRect.Bottom;
}

// Both ends are inclusive and held as row pointers, not numbers, so rows inserted or removed
// elsewhere do not shift the range. The pointers do not notice that their own rows were deleted:
// whoever deletes a band that is used again later must reset its Range.
struct Range
{
    TLxReportLine* first = nullptr;
    TLxReportLine* last = nullptr;
    bool valid() const { return first && last; }
};

// The band table is rebuilt on each call and answers row numbers, which are turned into row
// pointers at once. A band that is missing or reaches past the last row gives an invalid Range,
// which calc and rangeHeight treat as nothing to do.
Range band(TLxReport& r, const QString& name)
{
    Range b;
    TLxStyle* s = r.Style();
    s->ClearBands();
    s->DefineBands();
    int from = -1, to = -1;
    if (s->FindBand(name, from, to) && from >= 0 && to >= from && to < int(r.Lines.size())) {
        b.first = r.Lines[size_t(from)];
        b.last = r.Lines[size_t(to)];
    }
    return b;
}

// Answers -1 for a null row. Callers also rely on IndexOfLine being negative for a row that has
// left the document.
int idx(TLxReport& r, TLxReportLine* l) { return l ? r.IndexOfLine(l) : -1; }

void calc(TLxReport& r, const Range& b)
{
    if (b.valid())
        r.CalculateLines(idx(r, b.first), idx(r, b.last));
}

int rangeHeight(TLxReport& r, const Range& b)
{
    if (!b.valid())
        return 0;
    int h = 0;
    for (int i = idx(r, b.first); i <= idx(r, b.last); ++i)
        h += r.Lines[size_t(i)]->GetHeight();
    return h;
}

// Rows taken out of a document and kept aside; freed unless handed back.
struct OwnedRows
{
    std::vector<TLxReportLine*> v;
    OwnedRows() = default;
    OwnedRows(const OwnedRows&) = delete;
    ~OwnedRows() { clear(); }
    void clear()
    {
        for (TLxReportLine* l : v)
            delete l;
        v.clear();
    }
    // Empties the list while handing the pointers over, so the destructor does not free rows that
    // a document now owns.
    std::vector<TLxReportLine*> release() { return std::exchange(v, {}); }
};

// Closes the style's progress window however preparation ends.
struct ProgressGuard
{
    TLxStyle* s;
    ~ProgressGuard() { s->CloseProgress(); }
};

// The last page: the kept report foot goes below the rows when it fits, otherwise onto a page of
// its own (default page settings, the template's lists); `calcFoot` calculates it in place.
void storeLastPages(TLxReport* tmpl, TLxReport& copy, OwnedRows& foot, const std::function<void(Range&)>& calcFoot)
{
    // Declared out here so that the separate foot page outlives the storing of the copy: the page
    // with the rows has to be stored first, the foot page after it.
    std::unique_ptr<TLxReport> extra;
    if (!foot.v.empty()) {
        int footH = 0;
        for (TLxReportLine* l : foot.v)
            footH += l->GetHeight();
        copy.Relayout();
        // A foot that ends exactly at the limit still fits. With 1000 available and rows down to
        // 900, a foot of 100 stays on the page, while one of 120 reaches 1020 and gets its own
        // page.
        if (bottom(copy) + footH > copy.AvailableHeight()) {
            extra = std::make_unique<TLxReport>();
            extra->ShareLists(tmpl->DataSets(), tmpl->Variants());
            extra->SetModeFlags(TLxReport::mfPreparing);
            extra->AppendLines(foot.release());
            extra->Relayout();
            extra->CalculateAll();
        } else {
            std::vector<TLxReportLine*> rows = foot.release();
            // The range is taken from the row pointers before the vector is moved away. The foot
            // is calculated only after it has been appended and laid out, because calcFoot works
            // on rows of the copy.
            Range rf{rows.front(), rows.back()};
            copy.AppendLines(std::move(rows));
            copy.Relayout();
            calcFoot(rf);
        }
    }
    copy.Relayout();
    tmpl->StorePage(copy);
    if (extra) {
        extra->Relayout();
        tmpl->StorePage(*extra);
    }
}

} // namespace

// The whole document is calculated once and then cut from the top: each pass moves the rows of one
// page out of work into shell, stores shell and lays out what is left so that it starts at the top
// again. Nothing is calculated a second time, so page breaks do not influence the values.
void TLxStyleLabel::Prepare()
{
    TLxReport* tmpl = m_report;
    const QByteArray bytes = tmpl->SaveToBytes();
    auto work = workingCopy(tmpl, bytes, TLxReport::mfPreparing);
    tmpl->NewPage();
    work->CalculateAll();
    work->Relayout();
    auto shell = workingCopy(tmpl, bytes, 0);
    const int avail = work->AvailableHeight();
    while (true) {
        const int last = int(work->Lines.size()) - 1;
        int i = 0;
        // Stops at the first row that comes too close to the page end. With 450 available and row
        // bottoms at 100, 200, 300, 400 and 500, row 3 passes (402) and row 4 does not (502), so i
        // is 4 and rows 0 to 3 form the page.
        while (i < last && work->Lines[size_t(i)]->LineRect.Bottom + 2 < avail)
            ++i;
        // A cut needs at least two rows for the page and something after row i, so each pass
        // shortens work and the loop ends. Whatever remains, including the case where i reached
        // the last row, is stored as the final page below.
        if (!(1 < i && i < last))
            break;
        std::vector<TLxReportLine*> rows = work->TakeLines(0, i - 1);
        work->Relayout();
        // On the first pass this removes the template's own rows, later the rows of the page
        // stored before. The shell serves all the cut pages.
        shell->DeleteLines(0, int(shell->Lines.size()) - 1);
        shell->AppendLines(std::move(rows));
        shell->Relayout();
        tmpl->StorePage(*shell);
        tmpl->NewPage();
        if (Cancelled())
            return;
    }
    if (!work->Lines.empty()) {
        // Brings the last page to the same mode flags the shell was created with, so it is stored
        // like the pages before it.
        work->SetModeFlags(0);
        tmpl->StorePage(*work);
    }
}

// The detail band stays in the copy as a pattern: for each record a duplicate is inserted above it
// and calculated. When the page is full, the pattern goes, overflowing rows move into carry, the
// page is stored and a fresh copy of the template receives the carried rows. The report foot is
// kept aside throughout and appended after the last record, and the closing loop then spreads what
// does not fit over further pages.
void TLxStylerList::Prepare()
{
    if (!CheckBands())
        return;
    TLxReport* tmpl = m_report;
    TLxDataItem* item = tmpl->DataSets() ? tmpl->DataSets()->FindByName(DataListDt) : nullptr;
    if (!item)
        return;
    item->Reset();
    TLxDataRecNo::Item* recno = DataRecNo().Register(item->DispName());
    recno->Value = 1;
    // Declared before the copy and the progress guard, so it is destroyed after them on each way
    // out, a cancelled run included. Without it the list would stay in iterating state with the
    // record counter still registered.
    struct Cleanup {
        TLxDataItem* item;
        TLxDataRecNo::Item* recno;
        ~Cleanup() { item->FreeBookmark(); item->Iterating = false; DataRecNo().Remove(recno); }
    } cleanup{item, recno};

    // Saved once, before anything is calculated, so each new page starts from the uncalculated
    // template.
    const QByteArray bytes = tmpl->SaveToBytes();
    const quint8 flags = TLxReport::mfWorkingCopy | TLxReport::mfPreparing;
    std::unique_ptr<TLxReport> copy = workingCopy(tmpl, bytes, flags);
    tmpl->ClearPages();
    tmpl->NewPage();
    calc(*copy, band(*copy, QStringLiteral("表头")));
    calc(*copy, band(*copy, QStringLiteral("页头")));
    copy->Relayout();

    // The report foot is taken out because page-full tests read the last row's bottom; left in
    // place it would count as used space on all pages.
    auto takeReportFoot = [&](TLxReport& r) {
        const Range rf = band(r, QStringLiteral("表尾"));
        std::vector<TLxReportLine*> rows;
        if (rf.valid())
            rows = r.TakeLines(idx(r, rf.first), idx(r, rf.last));
        r.Relayout();
        return rows;
    };
    // Rows in carry belong to no document while they are between two pages. Holding them in
    // OwnedRows frees them if preparation stops there.
    OwnedRows keptFoot, carry;
    // Bands of the copy after the report foot is out: detail and page foot by their rows.
    Range dt, pf;
    auto locate = [&] {
        keptFoot.v = takeReportFoot(*copy);
        dt = band(*copy, QStringLiteral("明细"));
        pf = band(*copy, QStringLiteral("页尾"));
    };
    locate();
    const int h = dt.valid() ? idx(*copy, dt.last) - idx(*copy, dt.first) + 1 : 0;
    TClientDataSet* ds = item->DataSet();
    const int avail = copy->AvailableHeight();
    // The number the next record will have on this page, starting at 1. With a DtCount of 20 the
    // page is full when n reaches 21, that is after twenty records.
    int n = 1;
    // The first row this page holds of the list (a record's rows or rows carried over, or the
    // report foot). Carrying stops below it: a page keeps at least that row, so a row taller than
    // an empty page ends on a page of its own, clipped, instead of moving on from page to page
    // for ever; the heads above it would come back on every new page anyway.
    TLxReportLine* firstContent = nullptr;
    // Carried rows survive the reset of the old copy because TakeLines has already removed them
    // from it. The report head is dropped here, so it appears on the first page only, while the
    // page head is calculated anew.
    auto newPage = [&] {
        copy.reset();
        copy = workingCopy(tmpl, bytes, flags);
        tmpl->NewPage();
        n = 1;
        firstContent = nullptr;
        // bands are found by the template's row numbers, so all of them before any row goes
        const Range head = band(*copy, QStringLiteral("表头"));
        const Range pageHead = band(*copy, QStringLiteral("页头"));
        // Assigning to keptFoot.v inside locate would lose the old pointers without freeing them,
        // so the previous foot is freed first.
        keptFoot.clear();
        locate();
        if (head.valid())
            copy->DeleteLines(idx(*copy, head.first), idx(*copy, head.last));
        calc(*copy, pageHead);
        copy->Relayout();
    };
    auto insertionPoint = [&] { return pf.valid() ? idx(*copy, pf.first) : int(copy->Lines.size()); };
    // Moves rows from just above `at` upward into the carry list until the page fits; answers
    // whether the newest record's rows went too.
    auto carryUp = [&](TLxReportLine* newestFirst, bool skipPageFoot) {
        bool newestCarried = false;
        int moved = 0;
        int at = skipPageFoot ? insertionPoint() : int(copy->Lines.size());
        const int pfFirst = pf.valid() ? idx(*copy, pf.first) : -1;
        const int pfLast = pf.valid() ? idx(*copy, pf.last) : -1;
        bool inNewest = false;
        while (at > 0) {
            // A page fits when its bottom plus 2 is below the limit: with 1000 available, 997 fits
            // and 998 does not. Once part of the newest record has been taken, fitting is no
            // longer enough to stop, so that the record's other rows follow it.
            if (bottom(*copy) - moved + 2 < avail && !inNewest)
                break;
            int i = at - 1;
            if (!skipPageFoot && pfFirst >= 0 && i >= pfFirst && i <= pfLast) {   // the page keeps its foot
                at = pfFirst;
                continue;
            }
            TLxReportLine* l = copy->Lines[size_t(i)];
            if (l == dt.first || l == dt.last)
                break;
            // Without a first content row nothing is carried. With one, that row and all above it
            // stay, even if the page is still too long, which is what makes progress from page to
            // page certain.
            const int floor = firstContent ? idx(*copy, firstContent) : -1;
            if (floor < 0 || i <= floor)
                break;
            moved += l->GetHeight();
            std::vector<TLxReportLine*> one = copy->TakeLines(i, i);
            // Rows are taken from the bottom up, so each goes in at the front to keep the document
            // order in carry.
            carry.v.insert(carry.v.begin(), one.begin(), one.end());
            at = i;
            if (newestFirst && l == newestFirst) {
                newestCarried = true;
                break;
            }
            if (newestFirst && !inNewest) {
                // inside the newest record's rows: all of them go
                const int nf = idx(*copy, newestFirst);
                inNewest = nf >= 0 && nf < i;
            }
        }
        copy->Relayout();
        return newestCarried;
    };
    auto storePage = [&] {
        copy->Relayout();
        tmpl->StorePage(*copy);
    };
    TLxReportLine* newestFirst = nullptr;
    bool cancelled = false;
    ProgressGuard progress{this};
    if (ds && dt.valid()) {
        if (!ds->Active())
            ds->Open();
        ds->First();
        // The progress window appears only for long lists or templates with sub-reports. A report
        // that is itself a sub-report does not open one.
        if ((ds->RecordCount() > 250 || tmpl->SubReportCount() > 0) && !tmpl->ParentReport)
            ShowProgress();
        item->Iterating = true;
        item->SaveBookmark();
        while (!ds->Eof() && !cancelled) {
            // A page with no row of the list yet always takes the next record.
            bool full = !tmpl->ParentReport && firstContent &&
                        (bottom(*copy) + 2 >= avail || (DtCount > 0 && n > DtCount));
            // Each pass finishes one page. It is a loop because the rows carried over may fill the
            // fresh page as well, which then has to be stored before the next record is placed. A
            // sub-report does not enter it, as full is false whenever there is a parent report.
            while (full) {
                // The pattern band is removed before measuring, so carryUp sees the page as it
                // will be stored. newPage brings the pattern back.
                copy->DeleteLines(idx(*copy, dt.first), idx(*copy, dt.last));
                dt = Range();
                copy->Relayout();
                const bool newestCarried = carryUp(newestFirst, true);
                // The cursor already stands on the record after the newest one, but the page foot
                // must be calculated on the last record that stays. With records 1 to 12 laid out
                // the cursor is on 13: one step back gives 12, and two steps give 11 if record 12
                // was carried over. The same number of steps forward restores the position.
                const int back = newestCarried ? 2 : 1;
                for (int k = 0; k < back; ++k) { ds->Prior(); recno->Value--; }
                calc(*copy, pf);
                for (int k = 0; k < back; ++k) { ds->Next(); recno->Value++; }
                StepProgress();
                storePage();
                if (Cancelled()) { cancelled = true; break; }
                newPage();
                item->SaveBookmark();
                if (carry.v.empty()) {
                    full = false;
                } else {
                    firstContent = carry.v.front();
                    copy->InsertLines(idx(*copy, dt.first), std::move(carry.v));
                    // Clears the vector itself, not the OwnedRows: the rows now belong to the copy
                    // and must not be deleted here.
                    carry.v.clear();
                    copy->Relayout();
                    // The newest record moved over completely, so the next record is placed
                    // without measuring the page again. If only other rows were carried, the test
                    // below decides whether this page must be closed too.
                    if (newestCarried)
                        break;
                    full = bottom(*copy) + 2 >= avail;
                }
            }
            if (cancelled)
                break;
            const int at = idx(*copy, dt.first);
            // The duplicate goes in before the band, so row number at now holds the new copy and
            // the uncalculated pattern has moved down by h rows. Calculation must come before
            // ds->Next(), while the cursor is still on this record.
            copy->DuplicateLinesBefore(at, idx(*copy, dt.last), at);
            newestFirst = copy->Lines[size_t(at)];
            if (!firstContent)
                firstContent = newestFirst;
            copy->CalculateLines(at, at + h - 1);
            copy->Relayout(at, int(copy->Lines.size()) - 1);
            ds->Next();
            ++n;
            recno->Value++;
            ProcessMessages();
        }
    }
    // Pages already stored stay in the template. Rows not yet stored are freed with the copy,
    // keptFoot and carry.
    if (cancelled)
        return;
    if (dt.valid()) {
        if (!AutoFillEmpty || (DtCount > 0 && n > DtCount)) {
            copy->DeleteLines(idx(*copy, dt.first), idx(*copy, dt.last));
        } else {
            // To fill the page the pattern band is emptied and becomes a blank row itself, the
            // duplicates made below being blank as well.
            for (int i = idx(*copy, dt.first); i <= idx(*copy, dt.last); ++i)
                for (TLxReportCell* c : copy->Lines[size_t(i)]->Cells) {
                    c->Text.clear();
                    c->Clear();
                    c->SetValue(QVariant());
                }
            copy->Relayout();
            int footH = 0;
            for (TLxReportLine* l : keptFoot.v)
                footH += l->GetHeight();
            const int bandH = rangeHeight(*copy, dt);
            // The emptied band counts as one row. With a DtCount of 10 and seven records n is 8,
            // two duplicates are added, and 7 + 2 + 1 gives ten. Without DtCount the page is
            // filled by height, leaving room for the kept report foot: with 1000 available, bottom
            // 860, band 40 and foot 60, two duplicates fit (960, then 1000) and a third does not
            // (1040).
            while (DtCount > 0 ? n < DtCount : bottom(*copy) + bandH + footH <= avail) {
                const int at = idx(*copy, dt.first);
                copy->DuplicateLinesBefore(at, idx(*copy, dt.last), at);
                copy->Relayout(at, int(copy->Lines.size()) - 1);
                ++n;
                recno->Value++;
            }
        }
        // carryUp stops at the rows of dt. From here on the blank rows are ordinary content that
        // may move to another page, so the range is given up even where the rows stay.
        dt = Range();
    }
    if (pf.valid()) {
        if (DisableFootAtLast == 1) {
            copy->DeleteLines(idx(*copy, pf.first), idx(*copy, pf.last));
            pf = Range();
        } else {
            calc(*copy, pf);
        }
    }
    // The page foot above is calculated with the bookmark set, the report foot below after it has
    // been released. The order of these steps therefore matters to whatever the cells total.
    item->FreeBookmark();
    if (!keptFoot.v.empty()) {
        const int at = int(copy->Lines.size());
        // When the list had no rows, the foot's first row becomes the content the page must keep.
        // Without that carryUp would refuse to move any of the foot.
        if (!firstContent)
            firstContent = keptFoot.v.front();
        copy->AppendLines(keptFoot.release());
        copy->Relayout();
        copy->CalculateLines(at, int(copy->Lines.size()) - 1);
    }
    copy->Relayout();
    // Each pass moves the overflow into carry, stores the page and puts the overflow onto a new
    // one, until nothing is left over. Since firstContent stays behind each time, the carried part
    // gets shorter with each page.
    while (!copy->Lines.empty()) {
        carryUp(nullptr, false);
        storePage();
        if (carry.v.empty() || Cancelled())
            break;
        newPage();
        // newPage has taken another, uncalculated report foot out of the template. The calculated
        // one is already in the copy or in carry, so this one is dropped rather than printed
        // twice.
        keptFoot.clear();
        if (dt.valid())
            copy->DeleteLines(idx(*copy, dt.first), idx(*copy, dt.last));
        dt = Range();
        // The page foot of an overflow page is calculated on the last record of the list.
        if (ds && ds->RecordCount() > 0)
            ds->Last();
        firstContent = carry.v.front();
        // Carried rows go above the page foot, so report foot rows that stood below it on the
        // previous page stand above it here.
        copy->InsertLines(insertionPoint(), std::move(carry.v));
        carry.v.clear();
        copy->Relayout();
        calc(*copy, pf);
        copy->Relayout();
    }
}

// ---------------------------------------------------------------------------------------------
// Master-detail: every master record starts a page with its master band, its detail rows (the
// detail list filtered by the key columns unless the lists are linked) and its detail total.

static QString filterLiteral(const QVariant& v)
{
    if (lxvar::IsNumber(v) && v.typeId() != QMetaType::QDateTime && v.typeId() != QMetaType::Bool)
        return lxvar::ToText(v);
    QString t = lxvar::ToText(v);
    t.replace('\'', QStringLiteral("''"));
    return '\'' + t + '\'';
}

// Keys are configured by column label, while the filter needs the field name. The comparison
// ignores case and the first match wins. An empty answer makes the caller leave the detail list
// unfiltered.
static QString keyFieldName(TClientDataSet* ds, const QString& label)
{
    if (!ds || label.isEmpty())
        return QString();
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i)->DisplayLabel().compare(label, Qt::CaseInsensitive) == 0)
            return ds->Fields(i)->FieldName();
    return QString();
}

// Two nested loops: the outer one walks the master records, the inner one the detail records
// belonging to each. A page ends either when the detail rows fill it or when the master record
// changes. The page of the last master record is not stored in the loop but left to
// storeLastPages, so that the report foot can join it.
void TLxStylerMD::Prepare()
{
    if (!CheckBands())
        return;
    TLxReport* tmpl = m_report;
    TLxDataList* lists = tmpl->DataSets();
    TLxDataItem* detail = lists ? lists->FindByName(DataListDt) : nullptr;
    if (!detail || !detail->DataSet())
        return;
    detail->Reset();
    detail->Iterating = true;
    TLxDataRecNo::Item* detailNo = DataRecNo().Register(detail->DispName());
    detailNo->Value = 1;
    TClientDataSet* dds = detail->DataSet();
    const QString detailKey = keyFieldName(dds, DetailKey);
    TLxDataItem* master = lists->FindByName(DataListMaster);
    if (!master || !master->DataSet()) {
        DataRecNo().Remove(detailNo);
        return;
    }
    master->Reset();
    master->Iterating = true;
    TLxDataRecNo::Item* masterNo = DataRecNo().Register(master->DispName());
    masterNo->Value = 1;
    TClientDataSet* mds = master->DataSet();
    const QString masterKey = keyFieldName(mds, MasterKey);
    // The detail dataset is filtered in place, so the filter has to be switched off on a cancelled
    // run as well as on a normal end.
    struct Cleanup {
        TClientDataSet* dds; TLxDataItem* d; TLxDataItem* m; TLxDataRecNo::Item* dn; TLxDataRecNo::Item* mn;
        ~Cleanup()
        {
            dds->SetFiltered(false);
            d->Iterating = m->Iterating = false;
            m->FreeBookmark();
            DataRecNo().Remove(dn);
            DataRecNo().Remove(mn);
        }
    } cleanup{dds, detail, master, detailNo, masterNo};

    const QByteArray bytes = tmpl->SaveToBytes();
    const quint8 flags = TLxReport::mfWorkingCopy | TLxReport::mfPreparing;
    std::unique_ptr<TLxReport> copy = workingCopy(tmpl, bytes, flags);
    tmpl->ClearPages();
    tmpl->NewPage();
    OwnedRows keptFoot;
    Range mb, dt, df, pf;
    // All bands are looked up before any row is removed, since the lookup goes by row number.
    // dropMaster is set for a page that continues the same master record, which therefore shows no
    // master band; dropHead is set for all pages but the first.
    auto locate = [&](bool dropHead, bool dropMaster) {
        const Range head = band(*copy, QStringLiteral("表头"));
        const Range ph = band(*copy, QStringLiteral("页头"));
        const Range rf = band(*copy, QStringLiteral("表尾"));
        mb = band(*copy, QStringLiteral("主项"));
        dt = band(*copy, QStringLiteral("细项"));
        df = band(*copy, QStringLiteral("细项合计"));
        pf = band(*copy, QStringLiteral("页尾"));
        keptFoot.clear();
        if (rf.valid())
            keptFoot.v = copy->TakeLines(idx(*copy, rf.first), idx(*copy, rf.last));
        if (dropMaster && mb.valid()) {
            copy->DeleteLines(idx(*copy, mb.first), idx(*copy, mb.last));
            mb = Range();
        }
        if (dropHead && head.valid())
            copy->DeleteLines(idx(*copy, head.first), idx(*copy, head.last));
        else
            calc(*copy, head);
        copy->Relayout();
        calc(*copy, ph);
        copy->Relayout();
    };
    locate(false, false);
    if (!dt.valid() || !mb.valid())
        return;
    const int h = idx(*copy, dt.last) - idx(*copy, dt.first) + 1;
    const int avail = copy->AvailableHeight();
    auto newPage = [&](bool dropMaster) {
        copy = workingCopy(tmpl, bytes, flags);
        tmpl->NewPage();
        locate(true, dropMaster);
    };
    auto storePage = [&] {
        copy->Relayout();
        tmpl->StorePage(*copy);
    };
    if (!mds->Active())
        mds->Open();
    mds->First();
    ProgressGuard progress{this};
    if (mds->RecordCount() > 10)
        ShowProgress();
    while (!mds->Eof()) {
        calc(*copy, mb);
        // Both key fields must have been found. The filter is rebuilt for each master record, and
        // the detail list then starts again from its first match.
        if (!detailKey.isEmpty() && !masterKey.isEmpty()) {
            dds->SetFilter(detailKey + '=' + filterLiteral(mds->FieldByName(masterKey)->Value()));
            dds->SetFiltered(true);
        }
        if (!dds->Active())
            dds->Open();
        dds->First();
        detailNo->Value = 1;
        while (!dds->Eof()) {
            copy->Relayout();
            // The bottom already includes the pattern band, so this asks whether one more band
            // fits. With 1000 available and a band of 30, a bottom of 970 still allows a
            // duplicate. At 1000 it does not, and the pattern is used up for the record, leaving
            // no blank band on the stored page.
            if (bottom(*copy) + rangeHeight(*copy, dt) > avail) {
                calc(*copy, dt);   // the band itself takes this record and ends the page
                // The page foot is calculated before dds->Next(), on the last detail record of
                // this page.
                calc(*copy, pf);
                storePage();
                if (Cancelled())
                    return;
                newPage(true);
                dds->Next();
                detailNo->Value++;
                continue;
            }
            const int at = idx(*copy, dt.first);
            copy->DuplicateLinesBefore(at, idx(*copy, dt.last), at);
            copy->CalculateLines(at, at + h - 1);
            copy->Relayout(at, int(copy->Lines.size()) - 1);
            dds->Next();
            detailNo->Value++;
        }
        // The total is calculated after the detail loop but before the next master record changes
        // the filter, so the detail list is still the one of this master record.
        calc(*copy, df);
        copy->DeleteLines(idx(*copy, dt.first), idx(*copy, dt.last));
        dt = Range();
        copy->Relayout();
        mds->Next();
        masterNo->Value++;
        if (!mds->Eof()) {
            StepProgress();
            calc(*copy, pf);
            master->SaveBookmark();
            storePage();
            if (Cancelled())
                return;
            newPage(false);
        }
    }
    calc(*copy, pf);
    master->FreeBookmark();
    storeLastPages(tmpl, *copy, keptFoot, [&](Range& rf) { calc(*copy, rf); });
}

// ---------------------------------------------------------------------------------------------
// Group style: one block (group head, detail, group foot) per distinct key value, in ascending
// order of the values; group feet total their own group, page feet the records of their page.

static int compareKeys(const QVariant& a, const QVariant& b)
{
    const bool an = lxvar::IsNumber(a) && !lxvar::IsText(a), bn = lxvar::IsNumber(b) && !lxvar::IsText(b);
    if (an && bn) {
        const double x = lxvar::ToFloat(a), y = lxvar::ToFloat(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (an != bn)
        return an ? -1 : 1;   // numbers before texts: a total, stable order
    return QString::compare(lxvar::ToText(a), lxvar::ToText(b));
}

// The key values are collected first, then the list is filtered to one value after another. For
// each, a copy of the block from group head to group foot is placed above the pattern block, and
// its detail band in turn serves as the pattern for that group's records. The filter is what
// limits the group foot to its own group.
void TLxStyleGroup::Prepare()
{
    if (!CheckBands())
        return;
    TLxReport* tmpl = m_report;
    TLxDataItem* item = tmpl->DataSets() ? tmpl->DataSets()->FindByName(DataListDt) : nullptr;
    if (!item || !item->DataSet())
        return;
    item->Reset();
    TLxDataRecNo::Item* recno = DataRecNo().Register(item->DispName());
    recno->Value = 1;
    const QString keyText = GetKeyText();
    // Registered only after the early returns, so the guard below holds the address of this
    // pointer and sees the later value. The comparison with r keeps a counter that both
    // registrations share from being removed twice.
    TLxDataRecNo::Item* groupNo = nullptr;
    struct Cleanup {
        TLxDataItem* item; TLxDataRecNo::Item* r; TLxDataRecNo::Item** g;
        ~Cleanup()
        {
            item->ClearFilterCache();
            item->ClearFilter();
            item->FreeBookmark();
            DataRecNo().Remove(r);
            if (*g && *g != r)
                DataRecNo().Remove(*g);
        }
    } cleanup{item, recno, &groupNo};
    TClientDataSet* ds = item->DataSet();
    if (!ds->Active())
        ds->Open();
    // the distinct key values, ascending
    std::vector<QVariant> keys;
    // Insertion keeps the vector sorted and skips values already present: 3, 1, 3, 2 ends as 1, 2,
    // 3. A blank key expression leaves it empty, and preparation then returns before ClearPages,
    // leaving existing pages as they are.
    if (!keyText.trimmed().isEmpty()) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QVariant v = tmpl->Parser.Calc(keyText);
            auto it = std::lower_bound(keys.begin(), keys.end(), v,
                                       [](const QVariant& a, const QVariant& b) { return compareKeys(a, b) < 0; });
            if (it == keys.end() || compareKeys(*it, v) != 0)
                keys.insert(it, v);
        }
    }
    const QByteArray bytes = tmpl->SaveToBytes();
    const quint8 flags = TLxReport::mfWorkingCopy | TLxReport::mfPreparing;
    std::unique_ptr<TLxReport> copy = workingCopy(tmpl, bytes, flags);
    OwnedRows keptFoot;
    Range head, ph, gh, dt, gf, pf, block;
    int oGhFirst = 0, oGhLast = 0, oDtFirst = 0, oDtLast = 0, oGfFirst = -1, oGfLast = -1;
    auto locate = [&](bool dropHead) {
        head = band(*copy, QStringLiteral("表头"));
        ph = band(*copy, QStringLiteral("页头"));
        gh = band(*copy, QStringLiteral("组头"));
        dt = band(*copy, QStringLiteral("明细"));
        gf = band(*copy, QStringLiteral("组尾"));
        pf = band(*copy, QStringLiteral("页尾"));
        const Range rf = band(*copy, QStringLiteral("表尾"));
        block = {gh.first, gf.valid() ? gf.last : dt.last};
        keptFoot.clear();
        if (rf.valid())
            keptFoot.v = copy->TakeLines(idx(*copy, rf.first), idx(*copy, rf.last));
        if (dropHead && head.valid()) {
            copy->DeleteLines(idx(*copy, head.first), idx(*copy, head.last));
            head = Range();
        }
        copy->Relayout();
    };
    locate(false);
    if (!gh.valid() || keys.empty() || !dt.valid())
        return;
    // Band positions are kept relative to the start of the block, because each copy of it consists
    // of new rows. If the block covers rows 6 to 10 with the detail in rows 7 and 8, the detail
    // offsets are 1 and 2. A copy inserted at row 6 has its detail in rows 7 and 8, and the
    // pattern block moves to 11 to 15.
    const int b0 = idx(*copy, block.first);
    oGhFirst = idx(*copy, gh.first) - b0;
    oGhLast = idx(*copy, gh.last) - b0;
    oDtFirst = idx(*copy, dt.first) - b0;
    oDtLast = idx(*copy, dt.last) - b0;
    if (gf.valid()) {
        oGfFirst = idx(*copy, gf.first) - b0;
        oGfLast = idx(*copy, gf.last) - b0;
    }
    const int n = idx(*copy, block.last) - b0 + 1;
    const int h = oDtLast - oDtFirst + 1;
    tmpl->ClearPages();
    tmpl->NewPage();
    calc(*copy, head);
    calc(*copy, ph);
    copy->Relayout();
    const int BH = rangeHeight(*copy, block), DH = rangeHeight(*copy, dt), FH = rangeHeight(*copy, gf);
    const int avail = copy->AvailableHeight();
    groupNo = DataRecNo().Register(keyText);
    groupNo->Value = 1;
    // Bookmarks of the records placed on the current page, across all its groups. They are
    // collected only when there is a page foot to use them.
    std::vector<int> pageMarks;
    Range cgh, cdt, cgf;
    ProgressGuard progress{this};
    if (ds->RecordCount() > 250)
        ShowProgress();
    auto copyBlock = [&] {
        const int at = idx(*copy, block.first);
        copy->DuplicateLinesBefore(at, at + n - 1, at);
        cgh = {copy->Lines[size_t(at + oGhFirst)], copy->Lines[size_t(at + oGhLast)]};
        cdt = {copy->Lines[size_t(at + oDtFirst)], copy->Lines[size_t(at + oDtLast)]};
        cgf = oGfFirst >= 0 ? Range{copy->Lines[size_t(at + oGfFirst)], copy->Lines[size_t(at + oGfLast)]} : Range();
        copy->Relayout();
    };
    // The group filter is exchanged for the records of this page while the foot is calculated,
    // then put back together with the position in it. The caller is usually in the middle of a
    // group and goes on from there. An exception restores both as well before it travels on.
    auto pageFoot = [&] {
        if (!pf.valid())
            return;
        const int at = item->FilterIndex();
        std::vector<int> group = item->SwapFilter(pageMarks);
        try {
            calc(*copy, pf);
        } catch (...) {
            item->SwapFilter(group);
            item->GotoFiltered(at);
            throw;
        }
        item->SwapFilter(group);
        item->GotoFiltered(at);
        pageMarks.clear();
    };
    bool cancelled = false;
    // within tells that the page ends inside a group. Then the group's detail pattern and group
    // foot are taken off the page, because the group continues and its foot belongs where it ends.
    // After storing, a new page with a fresh block is set up, so the caller must not copy a block
    // itself.
    auto closePage = [&](bool within) {
        StepProgress();
        copy->DeleteLines(idx(*copy, block.first), idx(*copy, block.last));
        if (within) {
            copy->DeleteLines(idx(*copy, cdt.first), idx(*copy, cdt.last));
            if (cgf.valid())
                copy->DeleteLines(idx(*copy, cgf.first), idx(*copy, cgf.last));
        }
        copy->Relayout();
        pageFoot();
        item->SaveBookmark();
        copy->Relayout();
        tmpl->StorePage(*copy);
        if (Cancelled()) {
            cancelled = true;
            return;
        }
        copy = workingCopy(tmpl, bytes, flags);
        tmpl->NewPage();
        locate(true);
        copyBlock();
        // A new group gets its head in any case. A continued group repeats it only if
        // GroupHeadOnNewPage is 1; otherwise the head rows are removed from the fresh block.
        if (!within || GroupHeadOnNewPage == 1) {
            calc(*copy, cgh);
        } else {
            copy->DeleteLines(idx(*copy, cgh.first), idx(*copy, cgh.last));
            cgh = Range();
        }
        calc(*copy, ph);
        copy->Relayout();
    };
    for (size_t i = 0; i < keys.size() && !cancelled; ++i) {
        item->Filter(tmpl->Parser, keyText, keys[i]);
        if (!item->IsFiltered())
            continue;
        item->First();
        copy->Relayout();
        // The bottom includes the pattern block. With 1000 available and a group foot of 40, a
        // bottom of 1025 gives 1000 and counts as full, while 1024 gives 999 and does not.
        const bool full = bottom(*copy) - FH + 15 >= avail;
        if (full || (EachGroupNewPage == 1 && i > 0)) {
            closePage(false);
            if (cancelled)
                break;
        } else {
            copyBlock();
            calc(*copy, cgh);
        }
        recno->Value = 1;
        while (!item->Eof()) {
            copy->Relayout();
            const int bot = bottom(*copy);
            // Subtracting BH leaves out the pattern block, which is deleted before storing. The
            // page closes when the rest overruns the limit by at most DH: with 1000 available, BH
            // 100 and DH 20, a bottom of 1110 leaves 1010 and closes the page, while 1100 leaves
            // 1000 and takes another record.
            if (!(avail < bot - BH - DH) && avail < bot - BH) {
                closePage(true);
                if (cancelled)
                    break;
            }
            if (pf.valid())
                pageMarks.push_back(ds->GetBookmark());
            const int at = idx(*copy, cdt.first);
            copy->DuplicateLinesBefore(at, idx(*copy, cdt.last), at);
            copy->CalculateLines(at, at + h - 1);
            copy->Relayout(at, int(copy->Lines.size()) - 1);
            item->Next();
            recno->Value++;
        }
        if (cancelled)
            break;
        // The group's own detail pattern is removed before its foot is calculated. The filter is
        // still set to this key, so the foot covers the whole group, even one that began on an
        // earlier page.
        copy->DeleteLines(idx(*copy, cdt.first), idx(*copy, cdt.last));
        copy->Relayout();
        calc(*copy, cgf);
        groupNo->Value++;
    }
    if (cancelled)
        return;
    copy->DeleteLines(idx(*copy, block.first), idx(*copy, block.last));
    copy->Relayout();
    // The page foot needs the filter to swap with, so it comes before the filter is cleared. The
    // report foot comes after that and sees the whole list.
    pageFoot();
    item->ClearFilterCache();
    item->ClearFilter();
    item->FreeBookmark();
    storeLastPages(tmpl, *copy, keptFoot, [&](Range& rf) { calc(*copy, rf); });
}

// ---------------------------------------------------------------------------------------------
// Cross-tab: the detail band is repeated per row record like the list style, and inside every
// band the cross cells are repeated sideways per column record.

bool TLxStyleCross::GetArea(TLxReport::TLxRange& area) const
{
    const int comma = CrossArea.indexOf(',');
    if (comma < 0)
        return false;
    const QStringList a = CrossArea.left(comma).split(':');
    const QStringList b = CrossArea.mid(comma + 1, 10).split(':');
    if (a.size() != 2 || b.size() != 2)
        return false;
    bool ok[4];
    const int r1 = a[0].trimmed().toInt(&ok[0]), c1 = a[1].trimmed().toInt(&ok[1]);
    const int r2 = b[0].trimmed().toInt(&ok[2]), c2 = b[1].trimmed().toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return false;
    area = {c1 - 1, r1 - 1, c2 - 1, r2 - 1};
    return area.Left >= 0 && area.Top >= 0 && area.Right >= 0 && area.Bottom >= 0;
}

void TLxStyleCross::Prepare()
{
    if (!CheckBands())
        return;
    TLxReport* tmpl = m_report;
    TLxDataList* lists = tmpl->DataSets();
    TLxDataItem* rows = lists ? lists->FindByName(DataListRow) : nullptr;
    TLxDataItem* cols = lists ? lists->FindByName(DataListCol) : nullptr;
    if (!rows || !cols || !rows->DataSet() || !cols->DataSet())
        return;
    lists->ResetAll();
    struct Cleanup {
        TLxDataItem* r;
        ~Cleanup() { r->Iterating = false; r->FreeBookmark(); }
    } cleanup{rows};
    TClientDataSet* rds = rows->DataSet();
    TClientDataSet* cds = cols->DataSet();
    if (!cds->Active())
        cds->Open();
    TLxReport::TLxRange area;
    const bool hasArea = GetArea(area);
    const QByteArray bytes = tmpl->SaveToBytes();
    const quint8 flags = TLxReport::mfWorkingCopy | TLxReport::mfPreparing;
    std::unique_ptr<TLxReport> copy;
    // Identifies cells by pointer, so it is valid for the current copy only and start rebuilds it
    // for each page. Cells have to leave the set before they are deleted.
    QSet<TLxReportCell*> cross;
    OwnedRows keptFoot;
    Range head, ph, dt, pf;
    // The cross cells are collected by template coordinates, so this must happen before any row is
    // taken out. Those in the report foot stay in the set while the foot is kept aside, which lets
    // expandBand repeat them once the foot is back in the copy.
    auto start = [&](bool dropHead) {
        copy = workingCopy(tmpl, bytes, flags);
        cross.clear();
        if (hasArea)
            for (TLxReportCell* c : copy->CellsInRange(area, true))
                cross.insert(c);
        head = band(*copy, QStringLiteral("表头"));
        ph = band(*copy, QStringLiteral("页头"));
        dt = band(*copy, QStringLiteral("明细"));
        pf = band(*copy, QStringLiteral("页尾"));
        const Range rf = band(*copy, QStringLiteral("表尾"));
        keptFoot.clear();
        if (rf.valid())
            keptFoot.v = copy->TakeLines(idx(*copy, rf.first), idx(*copy, rf.last));
        if (dropHead && head.valid()) {
            for (int i = idx(*copy, head.first); i <= idx(*copy, head.last); ++i)
                for (TLxReportCell* c : copy->Lines[size_t(i)]->Cells)
                    cross.remove(c);
            copy->DeleteLines(idx(*copy, head.first), idx(*copy, head.last));
            head = Range();
        }
        copy->Relayout();
    };
    // Repeats the given cross cells once per column record, then removes them.
    auto expandCells = [&](std::vector<TLxReportCell*> gathered) {
        if (gathered.empty())
            return;
        // Each new cell is calculated at once, while the column cursor stands on its record. With
        // no column records no duplicates are made and the cross cells simply disappear.
        for (cds->First(); !cds->Eof(); cds->Next()) {
            const std::vector<TLxReportCell*> made = copy->DuplicateCells(gathered, true);
            for (TLxReportCell* c : made)
                c->Calculate();
        }
        for (TLxReportCell* c : gathered)
            cross.remove(c);
        copy->DeleteCells(gathered);
        copy->Relayout();
    };
    // Expands a band's cross cells and calculates the band; the band keeps the rows that are left.
    auto expandBand = [&](Range& b) {
        if (!b.valid())
            return;
        // The rows are noted before the expansion, since deleting cells can make rows vanish.
        // Afterwards those still in the document form the new range, and a band that lost all its
        // rows becomes invalid.
        std::vector<TLxReportLine*> lines(copy->Lines.begin() + idx(*copy, b.first), copy->Lines.begin() + idx(*copy, b.last) + 1);
        std::vector<TLxReportCell*> gathered;
        for (TLxReportLine* l : lines)
            for (TLxReportCell* c : l->Cells)
                if (cross.contains(c))
                    gathered.push_back(c);
        expandCells(gathered);
        std::vector<TLxReportLine*> left;
        for (TLxReportLine* l : lines)
            if (copy->IndexOfLine(l) >= 0)
                left.push_back(l);
        b = left.empty() ? Range() : Range{left.front(), left.back()};
        calc(*copy, b);
        copy->Relayout();
    };
    start(false);
    expandBand(head);
    expandBand(ph);
    tmpl->ClearPages();
    tmpl->NewPage();
    // Number of rows in the detail pattern. It also tells how far above the pattern the previous
    // record's copy starts when records are taken back from a full page.
    const int h = dt.valid() ? idx(*copy, dt.last) - idx(*copy, dt.first) + 1 : 0;
    // positions of the detail band's cross cells: (row offset, cell index)
    std::vector<std::pair<int, int>> dtCross;
    if (dt.valid())
        for (int i = 0; i < h; ++i) {
            // Positions are recorded because duplicates of the band contain new cells that are not
            // in cross. The cell at index 2 in the band's second row is noted as (1, 2) and found
            // again in each copy by adding the copy's first row.
            const TLxReportLine* l = copy->Lines[size_t(idx(*copy, dt.first) + i)];
            for (size_t j = 0; j < l->Cells.size(); ++j)
                if (cross.contains(l->Cells[j]))
                    dtCross.emplace_back(i, int(j));
        }
    const int avail = copy->AvailableHeight();
    copy->Relayout();
    ProgressGuard progress{this};
    if (dt.valid()) {
        if (!rds->Active())
            rds->Open();
        rds->First();
        ShowProgress();
        rows->Iterating = true;
        while (!rds->Eof()) {
            copy->Relayout();
            if (bottom(*copy) + 1 >= avail) {
                StepProgress();
                const int DH = rangeHeight(*copy, dt);
                // Rows are not carried over here: surplus records are deleted and the cursor is
                // stepped back so that they are made again on the next page. The pattern's height
                // is left out because it is deleted next. With 1000 available and bands of 50, a
                // bottom of 1040 gives 991 and keeps everything, while 1060 gives 1011 and takes
                // one record back.
                while (bottom(*copy) - DH + 1 >= avail && idx(*copy, dt.first) - h >= 0) {
                    const int at = idx(*copy, dt.first) - h;
                    // Taking records back stops at the page head, so its rows are not removed as
                    // if they were a record.
                    if (ph.valid() && at <= idx(*copy, ph.last))
                        break;
                    copy->DeleteLines(at, at + h - 1);
                    copy->Relayout();
                    rds->Prior();
                }
                copy->DeleteLines(idx(*copy, dt.first), idx(*copy, dt.last));
                copy->Relayout();
                expandBand(pf);
                rows->SaveBookmark();
                copy->Relayout();
                tmpl->StorePage(*copy);
                if (Cancelled())
                    return;
                start(true);
                tmpl->NewPage();
                expandBand(ph);
            }
            const int at = idx(*copy, dt.first);
            copy->DuplicateLinesBefore(at, idx(*copy, dt.last), at);
            std::vector<TLxReportCell*> gathered;
            for (const auto& [ro, ci] : dtCross)
                if (TLxReportCell* c = copy->GetCell(at + ro, ci))
                    gathered.push_back(c);
            std::vector<TLxReportLine*> newRows(copy->Lines.begin() + at, copy->Lines.begin() + at + h);
            for (TLxReportCell* c : gathered)
                cross.insert(c);
            expandCells(gathered);
            // rows the expansion emptied are gone; calculate what is left of the copy
            for (TLxReportLine* l : newRows)
                if (copy->IndexOfLine(l) >= 0)
                    copy->CalculateLines(copy->IndexOfLine(l), copy->IndexOfLine(l));
            copy->Relayout(std::max(0, at - 1), int(copy->Lines.size()) - 1);
            rds->Next();
        }
        copy->DeleteLines(idx(*copy, dt.first), idx(*copy, dt.last));
        copy->Relayout();
    }
    expandBand(pf);
    rows->FreeBookmark();
    // expandBand is passed as the foot calculation, so a report foot that fits on the page has its
    // cross cells repeated per column record like the other bands.
    storeLastPages(tmpl, *copy, keptFoot, expandBand);
}
