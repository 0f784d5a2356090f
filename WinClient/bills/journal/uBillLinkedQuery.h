#pragma once
// The linked query menus of the bill forms: right-clicking a ware row or a header label opens a
// query about that ware or party. Each menu item names its query by its Tag; one dispatcher per
// menu maps the Tag to the right module and the query's entry (set by the reporting subsystems;
// an entry not set says the query is not available). Tags 101 and 102 open the journal and the
// drafts on the entity.
#include <QChar>
#include <QList>
#include <QString>
#include <QVariantList>

class QMenu;
class QAction;
class TfrmBaseBillForm;

enum class TLinkedMenu { Ware, Client, Person, Stock, Branch };

// One menu item: its Tag, caption, the rights it needs (all of them, in order) and the entry with
// its arguments, where "%W" stands for the entity id, "%T" the bill type, "%C" the ware's code and
// "%N" its name.
struct TLinkedQuery
{
    int Tag = 0;
    QString Caption;
    QList<int> Rights;
    QString Entry;
    QVariantList Args;
};

const QList<TLinkedQuery>& LinkedQueries(TLinkedMenu Menu);
// Tag 30 of the ware menu by the bill type: its right and entry arguments.
TLinkedQuery BillStatisticsQuery(int BillType);
// The query a Tag of a menu names for a bill type; Tag 0 when the menu has no such item.
TLinkedQuery FindLinkedQuery(TLinkedMenu Menu, int Tag, int BillType);
// The arguments with the placeholders filled.
QVariantList LinkedQueryArgs(const TLinkedQuery& Q, const QString& EntityID, int BillType, const QString& Code, const QString& Name);

// The dispatchers: the rights (with their messages), then the entry. Tags 101 and 102 open the
// journal or the drafts filtered on the entity (no filter when the entity is blank).
void RunLinkedQuery(TLinkedMenu Menu, int Tag, int BillType, const QString& EntityID, const QString& Code = QString(),
                    const QString& Name = QString());
void RunBillLinkedQuery(int Tag, int BillType, const QString& WareID, const QString& ClientID, const QString& StockID,
                        const QString& Code, const QString& Name);

// Fills the bill form's five menus with their items (once) and wires them to the dispatchers.
void PrepareLinkedMenus(TfrmBaseBillForm* Form);
