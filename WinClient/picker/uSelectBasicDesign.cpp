// The picker's widgets on top of the query-form base, one builder per panel: the filter controls
// on the title panel, the toolbar's picker actions, the hint line and the grid's events. The
// picker's rules live in uSelectBasicRules.
#include "uSelectBasicForm.h"
#include "ClientDataSet.h"
#include "uExEdit.h"
#include "uStringExGrid.h"
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

void TfrmSelectBasic::buildPickerDesign()
{
    // Created before the widgets, with a close handler that touches the fill state and the grid.
    // The destructor takes the handler off again, because the dataset outlives the form's own
    // members.
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    // Rows of a closed dataset are gone: a pass still under way stops there.
    BasicDataSet->AfterClose = [this](TClientDataSet*) { dropFill(); };
    buildFilterPanel();
    buildPickerToolbar();
    buildHintPanel();
    wirePickerGrid();
}

// The title panel: the filter controls take the place of the query caption and speed find. The
// filter type, one text, find, clear and "more"; the more panel adds four texts below.
void TfrmSelectBasic::buildFilterPanel()
{
    // The base's widgets are hidden, not deleted, so its pointers to them stay valid.
    for (QWidget* w : {static_cast<QWidget*>(imgTitle), static_cast<QWidget*>(lblCaption),
                       static_cast<QWidget*>(lblSpeedFind), static_cast<QWidget*>(edtSpeedFind)})
        w->setVisible(false);
    // The title panel must have a horizontal box layout; the lines below use it directly.
    auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout());
    tl->setContentsMargins(4, 3, 4, 3);
    pnlFilter = new QWidget(pnlTitle);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    auto* g = new QGridLayout(pnlFilter);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    tl->insertWidget(0, pnlFilter);

    cbxFiltr = new QComboBox(pnlFilter);
    cbxFiltr->setObjectName(QStringLiteral("cbxFiltr"));
    cbxFiltr->setFixedWidth(96);
    // Takes the member pointer by reference, so one call both creates the label and stores it. The
    // width of 96 equals the combo box's, which keeps column 0 of the grid aligned in both states
    // of the panel.
    auto label = [this](QLabel*& l, const char* name, const QString& text) {
        l = new QLabel(text, pnlFilter);
        l->setObjectName(QString::fromLatin1(name));
        l->setFixedWidth(96);
        return l;
    };
    label(Label_Filtr1, "Label_Filtr1", QStringLiteral("编　　号"));
    label(Label_Filtr2, "Label_Filtr2", QStringLiteral("全　　名"));
    label(Label_Filtr3, "Label_Filtr3", QStringLiteral("规　　格"));
    label(Label_Filtr4, "Label_Filtr4", QStringLiteral("型　　号"));
    label(Label_Filtr5, "Label_Filtr5", QStringLiteral("产　　地"));
    auto edit = [this](TExEdit*& e, const char* name) {
        e = new TExEdit(pnlFilter);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(220);
        // Sends key releases and double-clicks of the text to the form's eventFilter, where Enter,
        // the arrow keys and searching while typing are handled.
        e->installEventFilter(this);
        e->OnButtonClick = [this](QObject*) { edtFiltrValueButtonClick(); };
        return e;
    };
    edit(edtFiltrValue, "edtFiltrValue");
    // Just the first text shows its inner search button; applyFilterPanel hides it while the
    // "more" panel is open.
    edtFiltrValue->Button()->SetVisible(true);
    edit(edtFiltrValue1, "edtFiltrValue1");
    edit(edtFiltrValue2, "edtFiltrValue2");
    edit(edtFiltrValue3, "edtFiltrValue3");
    edit(edtFiltrValue4, "edtFiltrValue4");
    auto button = [this](QToolButton*& b, const char* name, const QString& text) {
        b = new QToolButton(pnlFilter);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);
        return b;
    };
    button(sbFind, "sbFind", QStringLiteral("查找"));
    button(sbClear, "sbClear", QStringLiteral("清空"));
    button(sbMoreFiltr, "sbMoreFiltr", QStringLiteral("更多"));
    sbMoreFiltr->setToolTip(QStringLiteral("更多过滤条件"));
    // The Tag is the panel's state: 0 closed, 1 open. Searching, the Enter key and
    // applyFilterPanel all read it. It is set before the constructor takes its snapshot, so
    // ResetRun closes the panel again.
    sbMoreFiltr->setProperty("Tag", 0);
    g->addWidget(cbxFiltr, 0, 0);
    // Shares cell (0, 0) with the combo box. One of the two is visible at a time: the combo box
    // while the panel is closed, the label while it is open.
    g->addWidget(Label_Filtr1, 0, 0);
    Label_Filtr1->setVisible(false);
    g->addWidget(edtFiltrValue, 0, 1);
    g->addWidget(sbFind, 0, 2);
    g->addWidget(sbClear, 0, 3);
    g->addWidget(sbMoreFiltr, 0, 4);
    const QList<QLabel*> labels{Label_Filtr2, Label_Filtr3, Label_Filtr4, Label_Filtr5};
    const QList<TExEdit*> edits{edtFiltrValue1, edtFiltrValue2, edtFiltrValue3, edtFiltrValue4};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(labels[i], i + 1, 0);
        g->addWidget(edits[i], i + 1, 1);
        labels[i]->setVisible(false);
        edits[i]->setVisible(false);
        // The name text is enabled for every kind. The other three stay disabled until Inidata
        // enables them for wares, and a disabled text is left out of the search.
        edits[i]->setEnabled(i == 0);
    }
    // Column 5 holds nothing and takes the spare width, which keeps the controls together on the
    // left.
    g->setColumnStretch(5, 1);
    cbxFiltr->installEventFilter(this);
    connect(sbFind, &QToolButton::clicked, this, [this] { edtFiltrValueButtonClick(); });
    connect(sbClear, &QToolButton::clicked, this, [this] { sbClearClick(); });
    connect(sbMoreFiltr, &QToolButton::clicked, this, [this] { sbMoreFiltrClick(); });
}

// The toolbar: choose, choose class, view, add on Insert, refresh; whole-grid work completes a
// long list first.
void TfrmSelectBasic::buildPickerToolbar()
{
    tbChooes = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbChooes"), QStringLiteral("选择类")));
    tbChooes->setVisible(false);
    tbSelect->setVisible(true);
    tbEdit->setText(QStringLiteral("查看"));
    tbAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    tbRefresh->setVisible(true);
    // Drops all of the base's connections from this action to the form, so that Exit goes up one
    // level and closes the window at the top level.
    disconnect(tbExit, nullptr, this, nullptr);
    connect(tbSelect, &QAction::triggered, this, [this] { tbSelectClick(); });
    connect(tbChooes, &QAction::triggered, this, [this] { tbChooesClick(); });
    connect(tbAll, &QAction::triggered, this, [this] { tbAllClick(); });
    connect(tbExit, &QAction::triggered, this, [this] { tbExitClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbJob, &QAction::triggered, this, [this] { tbJobClick(); });
    connect(tbDistribution, &QAction::triggered, this, [this] { tbDistributionClick(); });
    // Whole-grid work (find, filter, columns, export, print) sees every row: a long list's pass is
    // completed first.
    auto completeThen = [this](QAction* a, std::function<void()> f) {
        // The base's own handler must go first, or the command would also run a second time
        // without waiting for the remaining rows. The function is captured by value because it is
        // called long after this helper has returned.
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this, f] {
            CompleteFill();
            f();
        });
    };
    completeThen(tbFind, [this] { tbFindClick(); });
    completeThen(tbFiltrate, [this] { tbFiltrateClick(); });
    completeThen(tbSetup, [this] { tbSetupClick(); });
    completeThen(tbExport, [this] { mSaveToExcelClick(); });
    completeThen(tbPrint, [this] { tbPrintClick(); });
    completeThen(mSaveToExcel, [this] { mSaveToExcelClick(); });
    completeThen(mSaveToDoc, [this] { mSaveToDocClick(); });
    completeThen(mSaveToHTML, [this] { mSaveToHTMLClick(); });
    // The grid's menu can start the same whole-grid work, so it too completes the list before
    // passing the click on.
    MainGrid->OnClickMenuEvent = [this](QObject* Item, bool& CanEvent) {
        CompleteFill();
        MainGridClickMenuEvent(Item, CanEvent);
    };
    // Replaces the base's reaction to a tree selection: TimerTreeTimer reloads the grid for the
    // selected class and updates the path.
    disconnect(TimerTree, nullptr, this, nullptr);
    connect(TimerTree, &QTimer::timeout, this, [this] { TimerTreeTimer(); });
}

// The hint line above the status line.
void TfrmSelectBasic::buildHintPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QHBoxLayout(Panel1);
    pl->setContentsMargins(6, 2, 6, 2);
    lblHint = new QLabel(QStringLiteral("提示:鼠标右键或ESC返回上一级，鼠标拖动或按住CTRL键多选，按住SHIFT复选。"), Panel1);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    pl->addWidget(lblHint, 1);
    // Looked up by position, so the hint stays directly above the status panel wherever that lies
    // in the layout.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout()))
        root->insertWidget(root->indexOf(pnlStatus), Panel1);
}

// The grid: whole rows, several of them; Enter chooses, Escape and the right button go up.
void TfrmSelectBasic::wirePickerGrid()
{
    // Several rows can be marked in any run, but they count as a multiple choice just when sbMulti
    // is set; see SelectedRows and CollectChosen.
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect | goMoreRowSelect);
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) { MainGridKeyDown(Key); };
    // Enter and Escape may also arrive as characters. They are turned into the key codes
    // MainGridKeyDown knows and then cleared, so that they do not land in the buffer of typed
    // text.
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (Key == QLatin1Char('\r')) {
            int k = Qt::Key_Return;
            MainGridKeyDown(k);
            Key = QChar();
            return;
        }
        if (Key == QChar(27)) {
            int k = Qt::Key_Escape;
            MainGridKeyDown(k);
            Key = QChar();
            return;
        }
        MainGridKeyPress(Key);
    };
    // A double-click does the same as Enter: it opens a class row and chooses any other.
    MainGrid->OnDblClick = [this] { tbSelectClick(); };
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { MainGridMouseDown(b, x, y); };
}
