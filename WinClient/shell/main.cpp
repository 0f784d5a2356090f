// Merxdesk: the program block. Until the login wizard and the main window are in place, the
// program connects to the server and account set named on the command line and shows what it
// reached.
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Merxdesk"));
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("home"), QStringLiteral("Program folder."), QStringLiteral("dir")});
    p.addOption({QStringLiteral("server"), QStringLiteral("Server host[:port]."), QStringLiteral("host"), QStringLiteral("localhost:211")});
    p.addOption({QStringLiteral("database"), QStringLiteral("Account set."), QStringLiteral("name"), QStringLiteral("demo")});
    p.process(app);

    EditionCode = QStringLiteral("MV");
    const QString server = p.value(QStringLiteral("server"));
    ServerHost = server.section(QLatin1Char(':'), 0, 0);
    ServerPort = server.contains(QLatin1Char(':')) ? server.section(QLatin1Char(':'), 1).toInt() : 211;
    LoginDBName = p.value(QStringLiteral("database"));
    OfflineDBName = LoginDBName;

    DataModule1 = new TDataModule1(&app);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Merxdesk MV9.23"));
    auto* central = new QWidget;
    auto* lay = new QVBoxLayout(central);
    auto* info = new QLabel;
    lay->addWidget(info);
    auto* table = new QTableWidget;
    lay->addWidget(table);
    w.setCentralWidget(central);
    w.resize(900, 600);

    if (DataModule1->Connect(false)) {
        info->setText(QStringLiteral("已连接服务器 %1，账套 %2。服务器设置：").arg(server, LoginDBName));
        int result = -1;
        if (DataModule1->TryCall(disp::ExecSQL, QStringLiteral("SELECT Name, Value, Description FROM AAAAAFH ORDER BY Name"), Var(result))
            && result == 0 && DataModule1->TryOpen(DataModule1->QueryDataSet)) {
            TClientDataSet* ds = DataModule1->QueryDataSet;
            table->setColumnCount(ds->FieldCount());
            QStringList heads;
            for (int c = 0; c < ds->FieldCount(); ++c)
                heads << ds->Fields(c)->FieldName();
            table->setHorizontalHeaderLabels(heads);
            table->setRowCount(ds->RecordCount());
            int r = 0;
            for (ds->First(); !ds->Eof(); ds->Next(), ++r)
                for (int c = 0; c < ds->FieldCount(); ++c)
                    table->setItem(r, c, new QTableWidgetItem(ds->Fields(c)->AsString()));
            ds->Close();
        }
        w.statusBar()->showMessage(QStringLiteral("在线"));
    } else {
        info->setText(QStringLiteral("无法连接服务器 %1（账套 %2）。").arg(server, LoginDBName));
        w.statusBar()->showMessage(QStringLiteral("未连接"));
    }
    w.show();
    return app.exec();
}
