#pragma once
// A bill window built ahead of its open. Building a bill window (its toolbar, head edits, grid,
// menus, the style's polish of every widget and the first layout) costs more than loading a
// stored bill into it, so once the program is idle after a bill window of a type was opened,
// one fresh window of that form and type is built, polished and laid out, and kept hidden. The
// next open of the same form and type takes it and loads its bill exactly as into a new window.
//
// A spare is never used before it is taken: it holds no bill, is never shown, is no MDI child (so
// no window list, tab or "already open" check sees it) and makes no server call. It is a hidden
// window of its own, as a new window is until its open puts it into the MDI area, kept for the
// main window whose MDI area held the window it follows, and freed when that main window closes
// or goes. It is only taken in the session, by the operator and under the settings it was built
// in; any other spare is thrown away. Each spare serves one open; the next one is built at the
// next idle moment.
#include <QString>
#include <functional>

class QMetaObject;
class QWidget;
class TfrmBaseBillForm;

namespace sparebill {

// Builds a fresh window of the form, without a parent, as an open does before ShowBill (the
// form's constructor, nothing more: no bill, no load).
using TBuild = std::function<TfrmBaseBillForm*()>;

// The ready spare of the form class Form and BillType, taken: hidden and without a bill, as a new
// window is before its ShowBill; null when there is none, or the one
// kept was built for another session, operator or settings (it is then freed).
TfrmBaseBillForm* Take(const QMetaObject& Form, int BillType);

// Opened was just opened (or taken) for BillType: when it lives in a main window's MDI area and
// no spare of its class and type is kept or on its way, one is built once the program is idle.
void PrepareNext(TfrmBaseBillForm* Opened, int BillType, TBuild Build);

// Whether a spare of the form class and type is kept now (built and not taken).
bool HasSpare(const QMetaObject& Form, int BillType);
// The spare kept for the form class and type, or null; for checks only (it stays a spare).
TfrmBaseBillForm* PeekSpare(const QMetaObject& Form, int BillType);
// Milliseconds the last spare took to build, polish and lay out (0 before the first).
double LastBuildMs();
// How many spares opens have taken in this program run.
int TakenCount();
// Frees every spare kept and forgets the ones on their way.
void DropAll();

} // namespace sparebill
