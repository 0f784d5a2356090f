#pragma once
// What a bill form's print menu does around the print itself.
#include <QString>
#include <functional>

class TfrmBaseBillForm;

// The shop's record goes with the print as the dataset "门店信息". Outside view mode, with item 46
// (post) or 48 (draft) on, the bill is saved first through Save (Kind 0 posts, 1 stores a draft;
// true when it did) and the print goes ahead only when that save did; *Saving is true while it runs,
// so the form's next-bill step can wait for the print. A bill saved for a print leaves the window
// once the print is over, printed or not (saved again it would be stored twice): NewBill then runs.
// With CarrierID the carrier's record goes with the print too, as the dataset "运输单位".
// Nothing happens on a form without the print menu.
void WireBillPrinting(TfrmBaseBillForm* Form, std::function<bool(int Kind)> Save, std::function<void()> NewBill, bool* Saving,
                      std::function<QString()> CarrierID = {});
