#include "uBillSerials.h"
#include "ClientDataSet.h"
#include "BillTypeKinds.h"
#include "uBaseBillForm.h"
#include "uBaseQueryForm.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include "uBillCalc.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uSheetReader.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGridCore.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QChar CR(u'\r');
const QString kTip = QStringLiteral("提示");

QString duplicateMessage() { return QStringLiteral("你录入了重复的序列号，请检查后重新录入！"); }

QString key(const QString& Serial) { return Serial.trimmed().toUpper(); }

QString openFileName(QWidget* Parent, const QString& Filter)
{
    seam::ModalRequest req{QStringLiteral("OpenFile"), QString(), QString(), QString(), QString(),
                           {{QStringLiteral("filter"), Filter}}};
    return seam::askModal(req, [&] {
               return QVariant(QFileDialog::getOpenFileName(Parent, QString(), QString(), Filter));
           })
        .toString();
}

QToolButton* toolButton(QWidget* Parent, QHBoxLayout* Bar, const char* Name, const QString& Caption)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(Caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    Bar->addWidget(b);
    return b;
}

QTableWidget* newGrid(QWidget* Parent, const QStringList& Captions)
{
    auto* g = new QTableWidget(Parent);
    g->setObjectName(QStringLiteral("MainGrid"));
    g->setColumnCount(int(Captions.size()));
    g->setHorizontalHeaderLabels(Captions);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(0, 48);
    g->setColumnWidth(1, 180);
    g->setColumnWidth(2, 180);
    return g;
}

void setCell(QTableWidget* g, int Row, int Col, const QString& Text, bool ReadOnly = false)
{
    auto* it = g->item(Row, Col);
    if (!it) {
        it = new QTableWidgetItem;
        g->setItem(Row, Col, it);
    }
    it->setText(Text);
    if (ReadOnly)
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
}

QString cellText(const QTableWidget* g, int Row, int Col)
{
    const auto* it = g->item(Row, Col);
    return it ? it->text() : QString();
}

QString stateCaption(const QString& State)
{
    return State == QLatin1String("1") ? QStringLiteral("报损")
           : State == QLatin1String("2") ? QStringLiteral("报溢")
                                         : QStringLiteral("正常");
}

} // namespace

int CountSerialNos(const QString& SerialText)
{
    return int(SerialText.count(CR)) / 2;
}

bool IsSerialInText(const QString& SerialText, const QString& Serial)
{
    if (Serial.isEmpty())
        return false;
    const QStringList lines = SerialText.split(CR);
    for (int i = 0; i < lines.size(); i += 2)
        if (lines[i] == Serial)
            return true;
    return false;
}

QList<TSerialLine> SplitSerialText(const QString& Text, int Width)
{
    QStringList lines = Text.split(CR);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<TSerialLine> out;
    for (int i = 0; i < lines.size(); i += Width) {
        TSerialLine l;
        l.Serial = lines[i];
        l.Memo = lines.value(i + 1);
        if (Width > 2)
            l.State = lines.value(i + 2);
        out << l;
    }
    return out;
}

QString JoinSerialText(const QList<TSerialLine>& Lines, int Width)
{
    QString t;
    for (const TSerialLine& l : Lines) {
        t += l.Serial + CR + l.Memo + CR;
        if (Width > 2)
            t += l.State + CR;
    }
    return t;
}

bool ExpandSerialRange(const QString& From, const QString& To, QStringList& Numbers, QString& Error)
{
    Numbers.clear();
    Error.clear();
    int common = 0;
    while (common < From.size() && common < To.size() && From[common] == To[common])
        ++common;
    const QString prefix = To.left(common);
    const int width = int(To.size()) - common;
    if (width <= 0) {
        Numbers << To;
        return true;
    }
    QString fromTail = From;
    fromTail.remove(fromTail.indexOf(prefix), prefix.size());
    QString toTail = To;
    toTail.remove(toTail.indexOf(prefix), prefix.size());
    if (fromTail.isEmpty())
        fromTail = QStringLiteral("1");
    auto number = [](const QString& t, qint64& n) {
        bool ok = !t.isEmpty();
        for (QChar c : t)
            ok = ok && c.isDigit() && c.unicode() < 128;
        n = ok && t.size() <= 18 ? t.toLongLong(&ok) : 0;
        return ok && t.size() <= 18;
    };
    qint64 a = 0, b = 0;
    if (!number(fromTail, a)) {
        Error = QStringLiteral("输入的起始号后部分不是数字或不匹配！");
        return false;
    }
    if (!number(toTail, b)) {
        Error = QStringLiteral("输入的结束号后部分不是数字或不匹配！");
        return false;
    }
    const qint64 count = (a > b ? a - b : b - a) + 1;
    // A slip of the finger (a range of millions) would freeze the dialog and could never be saved.
    if (count > MaxSerialRangeCount) {
        Error = QStringLiteral("序列号范围过大，一次最多生成%1个，请缩小范围后重新录入！").arg(MaxSerialRangeCount);
        return false;
    }
    const qint64 first = std::min(a, b);
    for (qint64 k = 0; k < count; ++k) {
        const QString digits = QStringLiteral("0000000") + QString::number(first + k);
        Numbers << prefix + digits.right(width);
    }
    return true;
}

QString MergeCheckSerials(const QString& Entered, const QString& StockList)
{
    const QList<TSerialLine> entered = SplitSerialText(Entered, 3);
    const QList<TSerialLine> stock = SplitSerialText(StockList, 3);
    QSet<QString> enteredSet, stockSet;
    for (const TSerialLine& l : entered)
        enteredSet.insert(l.Serial);
    QList<TSerialLine> out;
    for (const TSerialLine& s : stock) {
        stockSet.insert(s.Serial);
        const bool was = enteredSet.contains(s.Serial);
        if (was && (s.State == QLatin1String("0") || s.State == QLatin1String("2")))
            out << s;
        else if (s.State != QLatin1String("2"))
            out << TSerialLine{s.Serial, s.Memo, QStringLiteral("1")};
    }
    for (const TSerialLine& e : entered)
        if (!stockSet.contains(e.Serial))
            out << TSerialLine{e.Serial, e.Memo, QStringLiteral("2")};
    return JoinSerialText(out, 3);
}

QString SerialTextTooLongMessage()
{
    return QStringLiteral("你录入的序号过多，不能保存，请分多个商品录入!");
}

// ---- stock batch ----------------------------------------------------------------------------------

QString SerialStockSQL(QChar Kind, const QString& Store, const QString& WareID, const QString& Value)
{
    using services::Lit;
    if (Kind == QLatin1Char('S'))
        return QStringLiteral("SELECT A.* FROM AAAAAEY A INNER JOIN AAAAAEW B ON A.WareID = B.WareID AND A.StockID = "
                              "B.StockID AND A.IndexID = B.IndexID WHERE A.StockID Like %1 And A.WareID=%2 And B.SerialNo=%3")
            .arg(Lit(Store), Lit(WareID), Lit(Value));
    if (Kind == QLatin1Char('B'))
        return QStringLiteral("SELECT * FROM AAAAAEY WHERE StockID Like %1 And WareID=%2 And BlockNumber=%3")
            .arg(Lit(Store), Lit(WareID), Lit(Value));
    return QString();
}

bool FindSerialNoStock(QChar Kind, const QString& DefaultStockID, const QString& WareID, const QString& Value,
                       TStringExGridCore* Grid, TBillRows& Rows, int Row, double& Quantity)
{
    if (!Grid || Row < 1 || Row >= int(Rows.size()) || Rows[size_t(Row)].CostingMode != 3 || !DataModule1)
        return false;
    QString store = Rows[size_t(Row)].StockID;
    if (store.isEmpty())
        store = DefaultStockID;
    store = store.trimmed();
    if (store.isEmpty())
        store = QStringLiteral("%");
    const QString sql = SerialStockSQL(Kind, store, WareID, Value);
    if (sql.isEmpty())
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet;
    const int result = services::ExecSQLInto(ds, sql);
    bool found = false;
    if (result >= 0 && ds->Active() && !ds->IsEmpty()) {
        ds->First();
        auto text = [ds](const char* f) {
            TField* fld = ds->FindField(QString::fromLatin1(f));
            return fld ? fld->AsString() : QString();
        };
        TStockBlockRecord b;
        b.WareOrder = text("WareOrder").toInt();
        b.ProduceDate = text("ProduceDate").left(12);
        b.OverdueDate = text("OverdueDate").left(12);
        b.BlockNumber = text("BlockNumber").left(40);
        b.GermNumber = text("GermNumber");
        b.InspectNO = text("InspectNO");
        b.Price = text("Price").toDouble();
        b.Quantity = text("Quantity").toDouble();
        const bool useQty = GetSysConfig(164) && Kind == QLatin1Char('B');
        ApplyStockBatch(Grid, Rows, Row, b, useQty);
        if (useQty)
            Quantity = b.Quantity;
        found = true;
    }
    ds->Close();
    return found;
}

// ---- select dialog --------------------------------------------------------------------------------

QString SerialSelectSQL(const QString& Kind, int Direction, const QString& WareID, const QString& StockID,
                        const QString& ClientID, int WareOrder, int StockType, const QString& CompanyID)
{
    using services::Lit;
    QString company = CompanyID.trimmed();
    if (company.isEmpty() || company == QLatin1String("00000"))
        company = QStringLiteral("%");
    QString source;
    QString client = ClientID, stock = StockID;
    int type = StockType;
    if (Kind == QLatin1String("StockEntrust")) {
        source = Direction == 1 ? QStringLiteral("AAAACDW") : QStringLiteral("AAAACDV");
        stock.clear();
    } else if (Kind == QLatin1String("StockBorrow")) {
        source = Direction == 1 ? QStringLiteral("AAAACDU") : QStringLiteral("AAAACDT");
        type = 0;
    } else {
        source = Direction == 1 ? QStringLiteral("AAAAAEX") : QStringLiteral("AAAAAEW");
        if (WareOrder > 0) {
            source = Direction == 1
                         ? QStringLiteral("(SELECT b.* FROM AAAAAFB a INNER JOIN AAAAAEX b ON a.IndexID = b.IndexID AND a.WareOrder =%1)")
                         : QStringLiteral("(SELECT b.* FROM AAAAAEY a INNER JOIN AAAAAEW b ON a.IndexID = b.IndexID AND a.WareOrder =%1)");
            source = source.arg(WareOrder);
            client.clear();
            type = 0;
        }
    }
    QString sql = QStringLiteral("Select SerialNo, Memo From ") + source + QStringLiteral(" A Where 100=100 AND CompanyID LIKE ")
                  + Lit(company + QLatin1Char('%'));
    if (!WareID.trimmed().isEmpty())
        sql += QStringLiteral(" And (WareId = ") + Lit(WareID) + QLatin1Char(')');
    if (!stock.trimmed().isEmpty())
        sql += QStringLiteral(" And (StockID Like ") + Lit(stock + QLatin1Char('%')) + QLatin1Char(')');
    if (!client.trimmed().isEmpty())
        sql += QStringLiteral(" And (ClientID Like ") + Lit(client + QLatin1Char('%')) + QLatin1Char(')');
    if (type > 0)
        sql += QStringLiteral(" And (StockType = %1)").arg(type);
    return sql;
}

TfrmQuerySerialNoSelect::TfrmQuerySerialNoSelect(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmQuerySerialNoSelect"));
    SetCaption(SerialNoWord + QStringLiteral("选择"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    lblCaption = new QLabel(SerialNoWord + QStringLiteral("选择"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    bar->addWidget(lblCaption);
    bar->addStretch();
    tbAll = toolButton(this, bar, "tbAll", QStringLiteral("全选"));
    tbSelect = toolButton(this, bar, "tbSelect", QStringLiteral("确定"));
    tbExit = toolButton(this, bar, "tbExit", QStringLiteral("退出"));
    root->addLayout(bar);
    MainGrid = newGrid(this, {QStringLiteral("序号"), SerialNoWord, QStringLiteral("备注"), QStringLiteral("选择")});
    MainGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MainGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MainGrid->setColumnWidth(1, 170);
    MainGrid->setColumnWidth(2, 170);
    MainGrid->horizontalHeader()->setMinimumSectionSize(48);
    MainGrid->installEventFilter(this);
    root->addWidget(MainGrid);
    resize(540, 420);
    connect(tbAll, &QToolButton::clicked, this, [this] { SelectAll(); });
    connect(tbSelect, &QToolButton::clicked, this, [this] {
        Result = PickedText();
        accept();
    });
    connect(tbExit, &QToolButton::clicked, this, [this] {
        Result.clear();
        reject();
    });
    connect(MainGrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { ToggleRow(r); });
}

bool TfrmQuerySerialNoSelect::LoadList(const QString& SQL)
{
    TClientDataSet* ds = DataModule1 ? DataModule1->QueryDataSet : nullptr;
    QList<TSerialLine> lines;
    const int result = ds ? services::ExecSQLInto(ds, SQL) : -2;
    if (result >= 0 && ds->Active()) {
        TField* s = ds->FindField(QStringLiteral("SerialNo"));
        TField* m = ds->FindField(QStringLiteral("Memo"));
        for (ds->First(); s && !ds->Eof(); ds->Next())
            lines << TSerialLine{s->AsString(), m ? m->AsString() : QString(), QString()};
    }
    if (ds)
        ds->Close();
    RecordCount = int(lines.size());
    MainGrid->setRowCount(RecordCount <= 20 ? 20 : RecordCount);
    for (int i = 0; i < RecordCount; ++i) {
        setCell(MainGrid, i, 0, QString::number(i + 1));
        setCell(MainGrid, i, 1, lines[i].Serial);
        setCell(MainGrid, i, 2, lines[i].Memo);
        setCell(MainGrid, i, 3, QString());
    }
    // -1 is a query that found no row: an empty list, not a failure.
    if (result < -1) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("数据库打开失败！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

void TfrmQuerySerialNoSelect::ToggleRow(int Row)
{
    if (Row < 0 || Row >= RecordCount)
        return;
    setCell(MainGrid, Row, 3, cellText(MainGrid, Row, 3).isEmpty() ? QStringLiteral("√") : QString());
}

void TfrmQuerySerialNoSelect::SelectAll()
{
    for (int r = 0; r < RecordCount; ++r)
        setCell(MainGrid, r, 3, QStringLiteral("√"));
}

QString TfrmQuerySerialNoSelect::PickedText() const
{
    QSet<int> selected;
    for (const QModelIndex& i : MainGrid->selectionModel()->selectedRows())
        selected.insert(i.row());
    QString t;
    for (int r = 0; r < RecordCount; ++r)
        if (!cellText(MainGrid, r, 3).isEmpty() || (selected.size() > 1 && selected.contains(r)))
            t += cellText(MainGrid, r, 1) + CR + cellText(MainGrid, r, 2) + CR;
    return t;
}

bool TfrmQuerySerialNoSelect::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == MainGrid && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            ToggleRow(MainGrid->currentRow());
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

void TfrmQuerySerialNoSelect::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        Result.clear();
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

int SelectSerialNo(const QString& Kind, int Direction, const QString& WareID, const QString& StockID,
                   const QString& ClientID, int WareOrder, int StockType, QString& Result, const QString& CompanyID)
{
    const QString sql = SerialSelectSQL(Kind, Direction, WareID, StockID, ClientID, WareOrder, StockType, CompanyID);
    seam::ModalRequest req{QStringLiteral("SelectSerialNo"), SerialNoWord + QStringLiteral("选择"), sql, QString(),
                           QString(), {{QStringLiteral("wareID"), WareID}}};
    Result = seam::askModal(req, [&] {
                 TfrmQuerySerialNoSelect f(QApplication::activeWindow());
                 f.LoadList(sql);
                 f.exec();
                 return QVariant(f.Result);
             })
                 .toString();
    return 1;
}

// ---- entry rules -----------------------------------------------------------------------------------

void TSerialEntry::Load(const QString& Text)
{
    Lines = SplitSerialText(Text, Stocktaking ? 3 : 2);
}

int TSerialEntry::IndexOf(const QString& Serial, int Skip) const
{
    const QString k = key(Serial);
    if (k.isEmpty())
        return -1;
    for (int i = 0; i < Lines.size(); ++i)
        if (i != Skip && key(Lines[i].Serial) == k)
            return i;
    return -1;
}

int TSerialEntry::lastFilled() const
{
    for (int i = int(Lines.size()) - 1; i >= 0; --i)
        if (!Lines[i].Serial.trimmed().isEmpty() || !Lines[i].Memo.isEmpty())
            return i;
    return -1;
}

bool TSerialEntry::AddNumber(const QString& Serial, QString& Message)
{
    if (IndexOf(Serial) >= 0) {
        Message = duplicateMessage();
        return false;
    }
    if (BillID != -1 && Text().size() + Serial.trimmed().size() + 2 > MaxSerialTextLength) {
        Message = SerialTextTooLongMessage();
        return false;
    }
    for (TSerialLine& l : Lines)
        if (l.Serial.trimmed().isEmpty() && l.Memo.isEmpty()) {
            l.Serial = Serial.trimmed();
            if (Stocktaking)
                l.State = QStringLiteral("2");
            return true;
        }
    Lines << TSerialLine{Serial.trimmed(), QString(), Stocktaking ? QStringLiteral("2") : QString()};
    return true;
}

bool TSerialEntry::AppendNumbers(const QList<TSerialLine>& New, QString& Message)
{
    QList<TSerialLine> add;
    QSet<QString> seen;
    for (const TSerialLine& l : New) {
        const QString k = key(l.Serial);
        if (k.isEmpty() || IndexOf(l.Serial) >= 0 || seen.contains(k))
            continue;
        seen.insert(k);
        add << TSerialLine{l.Serial.trimmed(), l.Memo, Stocktaking ? QStringLiteral("2") : QString()};
    }
    if (BillID != -1) {
        qsizetype length = Text().size();
        for (const TSerialLine& l : add)
            length += l.Serial.size() + l.Memo.size() + 2;
        if (length > MaxSerialTextLength) {
            Message = SerialTextTooLongMessage();
            return false;
        }
    }
    const int at = lastFilled() + 1;
    while (Lines.size() > at && Lines.size() > 0 && Lines.last().Serial.trimmed().isEmpty() && Lines.last().Memo.isEmpty())
        Lines.removeLast();
    Lines += add;
    return true;
}

bool TSerialEntry::AppendRange(const QString& From, const QString& To, QString& Message)
{
    QStringList numbers;
    if (!ExpandSerialRange(From.trimmed(), To.trimmed(), numbers, Message))
        return false;
    QList<TSerialLine> lines;
    for (const QString& n : numbers)
        lines << TSerialLine{n, QString(), QString()};
    return AppendNumbers(lines, Message);
}

bool TSerialEntry::AppendTextLines(const QStringList& TextLines, QString& Message)
{
    QList<TSerialLine> lines;
    for (const QString& n : TextLines)
        lines << TSerialLine{n.trimmed(), QString(), QString()};
    return AppendNumbers(lines, Message);
}

void TSerialEntry::ImportSheet(const TSheet& Sheet)
{
    const bool hasSerial = Sheet.HasColumn(SerialNoWord);
    const bool hasMemo = Sheet.HasColumn(SerialNoWord + QStringLiteral("说明"));
    while (Lines.size() < int(Sheet.Rows.size()))
        Lines << TSerialLine{};
    for (int r = 0; r < int(Sheet.Rows.size()); ++r) {
        if (hasSerial)
            Lines[r].Serial = Sheet.Cell(r, SerialNoWord).trimmed();
        if (hasMemo)
            Lines[r].Memo = Sheet.Cell(r, SerialNoWord + QStringLiteral("说明"));
    }
}

void TSerialEntry::DeleteRow(int Row)
{
    if (Row < 0 || Row >= Lines.size() || Lines[Row].Serial.trimmed().isEmpty())
        return;
    Lines.removeAt(Row);
    Lines << TSerialLine{};
}

bool TSerialEntry::BuildResult(QString& Text, QString& Message) const
{
    Text.clear();
    for (int i = 0; i < Lines.size(); ++i) {
        const TSerialLine& l = Lines[i];
        if (l.Serial.trimmed().isEmpty())
            continue;
        Text += l.Serial.trimmed() + CR + l.Memo + CR;
        if (Stocktaking)
            Text += (l.State.isEmpty() ? QStringLiteral("0") : l.State) + CR;
        if (IndexOf(l.Serial, i) >= 0) {
            Message = QStringLiteral("你录入了重复的") + SerialNoWord + QStringLiteral("，请检查后重新录入！");
            return false;
        }
    }
    if (BillID != -1 && Text.size() > MaxSerialTextLength) {
        Message = SerialTextTooLongMessage();
        return false;
    }
    return true;
}

int TSerialEntry::FilledCount() const
{
    int n = 0;
    for (const TSerialLine& l : Lines)
        n += l.Serial.trimmed().isEmpty() ? 0 : 1;
    return n;
}

int TSerialEntry::CountedCount() const
{
    int n = 0;
    for (const TSerialLine& l : Lines)
        n += !l.Serial.trimmed().isEmpty() && l.State != QLatin1String("1") ? 1 : 0;
    return n;
}

QString TSerialEntry::Text() const
{
    QString t;
    for (const TSerialLine& l : Lines)
        if (!l.Serial.trimmed().isEmpty())
            t += l.Serial.trimmed() + CR + l.Memo + CR;
    return t;
}

// ---- entry dialog ----------------------------------------------------------------------------------

TfrmQuerySerialNoInput::TfrmQuerySerialNoInput(bool Stocktaking, QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmQuerySerialNoInput"));
    Entry.Stocktaking = Stocktaking;
    const QString caption = Stocktaking ? QStringLiteral("盘点序列号录入") : QStringLiteral("商品") + SerialNoWord + QStringLiteral("录入");
    SetCaption(caption);
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    lblCaption = new QLabel(caption, this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    bar->addWidget(lblCaption);
    bar->addStretch();
    tbOpen = toolButton(this, bar, "tbOpen", QStringLiteral("选序号"));
    tbConversion = toolButton(this, bar, "tbConversion", QStringLiteral("导入"));
    tbAdd = toolButton(this, bar, "tbAdd", QStringLiteral("增加"));
    tbDel = toolButton(this, bar, "tbDel", QStringLiteral("删除"));
    tbClear = toolButton(this, bar, "tbClear", QStringLiteral("清空"));
    tbSelect = toolButton(this, bar, "tbSelect", QStringLiteral("确定"));
    tbExit = toolButton(this, bar, "tbExit", QStringLiteral("退出"));
    tbSelect->setShortcut(QKeySequence(Qt::Key_F3));
    root->addLayout(bar);
    auto* range = new QHBoxLayout;
    auto* l1 = new QLabel(QStringLiteral("起始号："), this);
    edtStartNo = new QLineEdit(this);
    edtStartNo->setObjectName(QStringLiteral("edtStartNo"));
    auto* l2 = new QLabel(QStringLiteral("结束号："), this);
    edtEndNo = new QLineEdit(this);
    edtEndNo->setObjectName(QStringLiteral("edtEndNo"));
    range->addWidget(l1);
    range->addWidget(edtStartNo, 1);
    range->addWidget(l2);
    range->addWidget(edtEndNo, 1);
    root->addLayout(range);
    QStringList captions{QStringLiteral("序号"), SerialNoWord,
                         Stocktaking ? QStringLiteral("序列号说明") : SerialNoWord + QStringLiteral("说明")};
    if (Stocktaking)
        captions << QStringLiteral("盘点状态");
    MainGrid = newGrid(this, captions);
    MainGrid->installEventFilter(this);
    root->addWidget(MainGrid);
    resize(Stocktaking ? 620 : 540, 460);
    connect(edtStartNo, &QLineEdit::returnPressed, this, [this] { edtStartNoEnter(); });
    connect(edtEndNo, &QLineEdit::returnPressed, this, [this] { edtEndNoEnter(); });
    connect(tbOpen, &QToolButton::clicked, this, [this] { tbOpenClick(); });
    connect(tbConversion, &QToolButton::clicked, this, [this] { tbConversionClick(); });
    connect(tbAdd, &QToolButton::clicked, this, [this] {
        ReadLines();
        Entry.Lines << TSerialLine{};
        ShowLines();
    });
    connect(tbDel, &QToolButton::clicked, this, [this] {
        ReadLines();
        Entry.DeleteRow(MainGrid->currentRow());
        ShowLines();
    });
    connect(tbClear, &QToolButton::clicked, this, [this] {
        Entry.Lines.clear();
        ShowLines();
    });
    connect(tbSelect, &QToolButton::clicked, this, [this] { tbSelectClick(); });
    connect(tbExit, &QToolButton::clicked, this, [this] { reject(); });
    connect(MainGrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (Entry.Stocktaking && c == 3)
            ToggleLossRow(r);
        else
            tbSelectClick();
    });
    connect(MainGrid, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (c != 1 || r < 0)
            return;
        const QString s = cellText(MainGrid, r, 1);
        ReadLines();
        if (Entry.IndexOf(s, r) >= 0) {
            Entry.Lines[r].Serial.clear();
            ShowLines();
            MainGrid->setCurrentCell(r, 1);
            ShowMsg(kTip, duplicateMessage(), QStringLiteral("myok"));
        }
    });
}

bool TfrmQuerySerialNoInput::eventFilter(QObject* Watched, QEvent* Event)
{
    // Keys typed into a cell editor go to the editor, not here.
    if (Watched == MainGrid && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter || key == Qt::Key_Down) {
            const int row = MainGrid->currentRow(), col = std::max(1, MainGrid->currentColumn());
            if (row == MainGrid->rowCount() - 1 && EditModeValue == 0) {
                ReadLines();
                while (Entry.Lines.size() < MainGrid->rowCount())
                    Entry.Lines << TSerialLine{};
                ShowLines();
            }
            if (enter || row == MainGrid->rowCount() - 2) {
                MainGrid->setCurrentCell(std::min(row + 1, MainGrid->rowCount() - 1), col);
                return true;
            }
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

void TfrmQuerySerialNoInput::Setup(const QString& Kind, int BillType, int BillID, const QString& SerialText,
                                   const QString& WareID, const QString& StockID, const QString& ClientID, int WareOrder,
                                   int StockType, bool CanPick, int EditMode)
{
    m_kind = Kind;
    m_wareID = WareID;
    m_stockID = StockID;
    m_clientID = ClientID;
    m_wareOrder = WareOrder;
    m_stockType = StockType;
    Entry.BillID = BillID;
    EditModeValue = EditMode;
    Entry.Load(SerialText);
    const bool entry = EditMode == 0;
    for (QToolButton* b : {tbAdd, tbDel, tbClear, tbConversion})
        b->setEnabled(EditMode != 3);
    edtStartNo->setEnabled(entry);
    edtEndNo->setEnabled(entry);
    MainGrid->setEditTriggers(entry ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    tbOpen->setVisible(CanPick || BillType == 156);
    ShowLines();
    edtStartNo->setFocus();
}

void TfrmQuerySerialNoInput::ShowLines()
{
    const QSignalBlocker block(MainGrid);
    const int minRows = Entry.Stocktaking ? 17 : 16;
    const int rows = std::max(minRows, int(Entry.Lines.size()) + 1);
    MainGrid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const TSerialLine l = Entry.Lines.value(r);
        setCell(MainGrid, r, 0, QString::number(r + 1), true);
        setCell(MainGrid, r, 1, l.Serial);
        setCell(MainGrid, r, 2, l.Memo);
        if (Entry.Stocktaking) {
            setCell(MainGrid, r, 3, l.Serial.isEmpty() ? QString() : stateCaption(l.State), true);
            const QColor bg = l.State == QLatin1String("1") ? QColor(255, 210, 210) : QColor(Qt::white);
            for (int c = 0; c < 4; ++c)
                MainGrid->item(r, c)->setBackground(bg);
        }
    }
}

void TfrmQuerySerialNoInput::ReadLines()
{
    const int rows = MainGrid->rowCount();
    while (Entry.Lines.size() < rows)
        Entry.Lines << TSerialLine{};
    for (int r = 0; r < rows; ++r) {
        Entry.Lines[r].Serial = cellText(MainGrid, r, 1);
        Entry.Lines[r].Memo = cellText(MainGrid, r, 2);
    }
    while (!Entry.Lines.isEmpty() && Entry.Lines.last().Serial.isEmpty() && Entry.Lines.last().Memo.isEmpty())
        Entry.Lines.removeLast();
}

void TfrmQuerySerialNoInput::edtStartNoEnter()
{
    const QString s = edtStartNo->text().trimmed();
    if (s.isEmpty())
        return;
    ReadLines();
    QString msg;
    if (!Entry.AddNumber(s, msg)) {
        ShowMsg(kTip, msg, QStringLiteral("myok"));
        return;
    }
    ShowLines();
    edtStartNo->clear();
}

void TfrmQuerySerialNoInput::edtEndNoEnter()
{
    ReadLines();
    QString msg;
    if (!Entry.AppendRange(edtStartNo->text(), edtEndNo->text(), msg)) {
        ShowMsg(kTip, msg, QStringLiteral("myok"));
        return;
    }
    ShowLines();
}

void TfrmQuerySerialNoInput::tbOpenClick()
{
    if (!CheckRight(587, 1, true))
        return;
    QString picked;
    SelectSerialNo(m_kind, 0, m_wareID, m_stockID, m_clientID, m_wareOrder, m_stockType, picked, GetCompanyID());
    ReadLines();
    QString msg;
    if (!Entry.AppendNumbers(SplitSerialText(picked, 2), msg))
        ShowMsg(kTip, msg, QStringLiteral("myok"));
    ShowLines();
}

void TfrmQuerySerialNoInput::tbConversionClick()
{
    if (!AskYes(kTip,
                QStringLiteral("该操作会从文本文件或Excel文件(*.txt;*.xls)中导入新的序列号，\r\n是否确定要执行该操作？")))
        return;
    const QString file = openFileName(this, QStringLiteral("文本文件或Excel文件(*.txt *.xls *.xlsx)"));
    if (file.isEmpty())
        return;
    ReadLines();
    QString msg;
    if (QFileInfo(file).suffix().toUpper() == QLatin1String("TXT")) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ShowMsg(kTip, QStringLiteral("文件打开失败：") + file, QStringLiteral("myok"));
            return;
        }
        QStringList lines;
        QTextStream in(&f);
        while (!in.atEnd())
            lines << in.readLine();
        if (!Entry.AppendTextLines(lines, msg))
            ShowMsg(kTip, msg, QStringLiteral("myok"));
    } else {
        TSheet sheet;
        if (!ReadSheet(file, QStringLiteral("Sheet1"), sheet, msg)) {
            ShowMsg(kTip, msg, QStringLiteral("myok"));
            return;
        }
        Entry.ImportSheet(sheet);
    }
    ShowLines();
}

void TfrmQuerySerialNoInput::ToggleLossRow(int Row)
{
    ReadLines();
    if (Row < 0 || Row >= Entry.Lines.size() || Entry.Lines[Row].State != QLatin1String("1"))
        return;
    Entry.Lines[Row].State = QStringLiteral("0");
    QList<TSerialLine> stock = SplitSerialText(StockList, 3);
    for (TSerialLine& s : stock)
        if (s.Serial == Entry.Lines[Row].Serial)
            s.State = QStringLiteral("0");
    StockList = JoinSerialText(stock, 3);
    ShowLines();
}

void TfrmQuerySerialNoInput::tbSelectClick()
{
    if (EditModeValue == 3) {
        reject();
        return;
    }
    ReadLines();
    QString text, msg;
    if (!Entry.BuildResult(text, msg)) {
        ShowMsg(kTip, msg, QStringLiteral("myok"));
        return;
    }
    if (Entry.Stocktaking) {
        text = MergeCheckSerials(text, StockList);
        Entry.Load(text);
    }
    ResultText = text;
    accept();
}

bool InputSerialNos(const QString& Kind, int BillType, int BillID, QString& SerialText, double& Count,
                    const QString& WareID, const QString& StockID, const QString& ClientID, int WareOrder,
                    int StockType, bool CanPick, int EditMode)
{
    seam::ModalRequest req{QStringLiteral("InputSerialNos"), QStringLiteral("商品") + SerialNoWord + QStringLiteral("录入"),
                           SerialText, QString(), QString(),
                           {{QStringLiteral("wareID"), WareID}, {QStringLiteral("editMode"), EditMode}}};
    const QVariant a = seam::askModal(req, [&] {
        TfrmQuerySerialNoInput f(false, QApplication::activeWindow());
        f.Setup(Kind, BillType, BillID, SerialText, WareID, StockID, ClientID, WareOrder, StockType, CanPick, EditMode);
        return f.exec() == QDialog::Accepted ? QVariant(f.ResultText) : QVariant();
    });
    // A scripted answer is the confirmed text; anything else is a cancel.
    if (EditMode == 3 || a.typeId() != QMetaType::QString)
        return false;
    TSerialEntry e;
    e.Load(a.toString());
    SerialText = a.toString();
    Count = e.FilledCount();
    return true;
}

bool InputCheckSerialNos(QString& SerialText, int& CountedCount)
{
    seam::ModalRequest req{QStringLiteral("InputCheckSerialNos"), QStringLiteral("盘点序列号录入"), SerialText,
                           QString(), QString(), {}};
    const QVariant a = seam::askModal(req, [&] {
        TfrmQuerySerialNoInput f(true, QApplication::activeWindow());
        f.StockList = SerialText;
        f.Setup(QStringLiteral("StockWare"), -1, -1, SerialText, QString(), QString(), QString(), 0, 0, false, 0);
        return f.exec() == QDialog::Accepted ? QVariant(f.ResultText) : QVariant();
    });
    if (a.typeId() != QMetaType::QString)
        return false;
    TSerialEntry e;
    e.Stocktaking = true;
    e.Load(a.toString());
    SerialText = a.toString();
    CountedCount = e.CountedCount();
    return true;
}

// ---- a bill row's serial numbers -------------------------------------------------------------------

bool TfrmBaseBillForm::EditRowSerials(int Row)
{
    if (Row < 1 || Row >= int(Rows.size()) || Rows[size_t(Row)].WareID.isEmpty())
        return false;
    TBillDetailRecord& r = Rows[size_t(Row)];
    QString text = r.SerialNumbers;
    double count = 0;
    const int editMode = CanEditGrid && EditMode != QLatin1Char('I') ? 0 : 3;
    const bool out = billtypes::IsStockOutBill(BillType, 1);
    if (!InputSerialNos(QStringLiteral("StockWare"), BillType, BillID, text, count, r.WareID,
                        r.StockID.isEmpty() ? StockID : r.StockID, ClientID, r.WareNumber > 0 ? r.WareNumber : 0, 0, out,
                        editMode))
        return false;
    r.SerialNumbers = text;
    MainGrid->SetCellByColID(BillColSerial, Row, MemoToGridText(text));
    if (count > 0 || r.StrictSerial == 1) {
        MainGrid->SetCellByColID(BillColQuantity, Row, RoundToKindStr(1, count));
        const QString saved = OldCellText;
        CurRow = Row;
        OldCellText = QStringLiteral("\x01");
        CalcRow(MainGrid, Rows, BillColQuantity);
        OldCellText = saved;
    }
    return true;
}
