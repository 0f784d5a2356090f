// Preparation: the style builds the pages; the document adds unembedded sub-report pages,
// combines columns, runs the page-number pass, fits the last page's paper and gives every page
// its header and footer.
#include "LxReport.h"
#include "LxStyle.h"
#include <QFile>

// Writes each sub-report cell's data to a buffer and reads the first string back, so it depends on
// WriteData putting the page name first. Names match regardless of case.
static bool embeds(const TLxReport& r, const QString& pageName)
{
    for (const TLxReportLine* l : r.Lines)
        for (const TLxReportCell* c : l->Cells)
            if (QLatin1String(c->ClassName()) == QLatin1String("TLxSubReport")) {
                // the sub-report cell keeps its page name as its own data
                QByteArray b;
                TLxWriter w(b);
                c->WriteData(w);
                TLxReader rd(b);
                if (rd.ReadString().compare(pageName, Qt::CaseInsensitive) == 0)
                    return true;
            }
    return false;
}

// The error types caught below go to OnError, or to a message box without a handler, and do not
// stop the run: after a failed build the later stages still work on the pages made so far, and
// AfterPrepare is still called. The two event handlers themselves run outside the try blocks.
void TLxReport::Prepare()
{
    if (Lines.empty() && !FileName.isEmpty() && QFile::exists(FileName)) {
        try {
            LoadFromFile(FileName);
        } catch (const ELxStreamError&) {
        }
    }
    if (BeforePrepare)
        BeforePrepare(this);
    ClearPages();
    CancelPrepare = CancelPrint = false;
    auto report = [this](const QString& msg) {
        const QString text = QStringLiteral("生成报表出错!\r\n具体信息:") + msg;
        if (OnError)
            OnError(text);
        else
            LxShowInfo(text);
    };
    try {
        m_style->Prepare();
        for (TLxReport* sub : SubReports) {
            if (embeds(*this, sub->PageName))
                continue;
            // The sub-report works on this report's data sets and variants, so they must be shared
            // before it is prepared.
            sub->ShareLists(m_dataSets, m_variants);
            sub->Prepare();
            for (auto& p : sub->Pages)
                Pages.push_back(std::move(p));
            // Moving the pages out left null pointers behind, so the list is emptied. The
            // sub-report's headers and footers are dropped as well, because the last loop creates
            // them anew with numbers that run over all the joined pages.
            sub->Pages.clear();
            TempFiles << sub->TempFiles;
            sub->TempFiles.clear();
            sub->PageHeaders.clear();
            sub->PageFooters.clear();
        }
    } catch (const ELxExprError& e) {
        report(e.Text);
    } catch (const ELxStreamError& e) {
        report(e.Describe());
    } catch (const ELxDataError& e) {
        report(e.Text);
    } catch (const EDatabaseError& e) {
        report(e.Text);
    }
    try {
        if (Columns >= 2 && !Pages.empty()) {
            const int n = Columns;
            std::vector<std::unique_ptr<TLxPageStream>> combined;
            // Each group of n pages becomes one sheet. With 3 columns and 7 pages, i takes 0, 3
            // and 6, giving three sheets, the last with a single column.
            for (size_t i = 0; i < Pages.size(); i += size_t(n)) {
                TLxReport a;
                a.ShareLists(m_dataSets, m_variants);
                a.LoadFromBytes(Pages[i]->Bytes());
                for (size_t j = i + 1; j < i + size_t(n) && j < Pages.size(); ++j) {
                    TLxReport b;
                    b.ShareLists(m_dataSets, m_variants);
                    b.LoadFromBytes(Pages[j]->Bytes());
                    a.AppendColumns(b);
                }
                auto s = TLxPageStream::InMemory();
                s->SetBytes(a.SaveToBytes());
                combined.push_back(std::move(s));
            }
            Pages = std::move(combined);
        }
        if (TwoPass) {
            // The destructor zeroes the global page numbers even when loading or calculating a
            // page throws.
            struct Reset { ~Reset() { GlobalVar().PageNo = 0; GlobalVar().PageCount = 0; } } reset;
            // Counted after columns were combined, so the numbers refer to finished sheets, not to
            // single columns.
            GlobalVar().PageCount = PageCount();
            for (int i = 0; i < PageCount(); ++i) {
                GlobalVar().PageNo = i + 1;
                TLxReport page;
                page.ShareLists(m_dataSets, m_variants);
                page.LoadFromBytes(Pages[size_t(i)]->Bytes());
                // The flags are set after loading and before calculating, so that the calculation
                // runs with them.
                page.SetModeFlags(mfPreparing | mfPageNumbers);
                page.CalculateAll();
                Pages[size_t(i)]->SetBytes(page.SaveToBytes());
            }
        }
        // Combining columns decides which page is the last, so this has to come after it. The page
        // is rebuilt from its bytes, laid out, fitted and stored back.
        if (AutoPaperHeight && !Pages.empty()) {
            TLxReport page;
            page.LoadFromBytes(Pages.back()->Bytes());
            page.Relayout();
            page.FitPaperHeight();
            Pages.back()->SetBytes(page.SaveToBytes());
        }
    } catch (const ELxExprError& e) {
        report(e.Text);
    } catch (const ELxStreamError& e) {
        report(e.Describe());
    }
    const int c = PageCount();
    for (int i = 0; i < c; ++i) {
        for (int k = 0; k < 2; ++k) {
            const TLxPgHeadFoot& tmpl = k == 0 ? PageHeader : PageFooter;
            auto hf = std::make_unique<TLxPgHeadFoot>();
            hf->Report = this;
            // A single page is both first and last, so either flag hides its header. A hidden
            // entry is still added, which keeps the entries in step with the page indexes.
            if ((tmpl.NotOnFirstPage && i == 0) || (tmpl.NotOnLastPage && i == c - 1)) {
                hf->Shown = false;
            } else {
                hf->Assign(tmpl);
                hf->FillPlaceholders(i + 1, c);
                hf->Shown = tmpl.Shown;
            }
            (k == 0 ? PageHeaders : PageFooters).push_back(std::move(hf));
        }
    }
    if (AfterPrepare)
        AfterPrepare(this);
}
