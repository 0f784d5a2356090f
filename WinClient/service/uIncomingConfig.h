#pragma once
// The caller-ID settings: the company's options (popup or automatic answer, recording, the
// blacklist) on the server, and this computer's device table (which voice-box line is which
// telephone) in "EquipmentConfig".
#include "uBaseForm.h"
#include <QList>
#include <QString>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;

struct TDeviceLine
{
    QString Line, Serial, Telephone; // "线路1" … "线路8", 10 hexadecimal digits, the telephone
};

// The first problem of the non-empty rows, in row order ("设备线路是必选项！", …); empty when all pass.
QString CheckDeviceLines(const QList<TDeviceLine>& Rows);
// Writes the non-empty rows in row order (index 0 … count − 1, as the readers read them) and
// their count.
void WriteDeviceTable(const QString& Key, const QList<TDeviceLine>& Rows);
// The channel of a line text: the number after "线路" minus 1; -1 when it is no number.
int ChannelOfLine(const QString& Line);

class TfrmIncomingConfig : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmIncomingConfig(QWidget* Parent = nullptr);

    QTabWidget* Pages;
    QRadioButton* RadioBtAutoGet;
    QRadioButton* RadioBtIncomingMsg;
    QCheckBox* CheckBoxRecord;
    QCheckBox* CheckBoxBlacklist;
    QPushButton* SaveBt;
    QPushButton* CloseBt;
    QTableWidget* MainGrid;   // 行号, 设备线路, 序列号, 对应电话
    QPushButton* OKBt;
    QPushButton* CancelBt;

    void SaveBtClick();
    void OKBtClick();
    void AddLine();
    void DeleteLine();
    // Choosing a line: a line another row has already is emptied at once.
    void LineChosen(int Row);
    void FetchSerial(int Row);
    QList<TDeviceLine> Rows() const;
    void SetRow(int Row, const TDeviceLine& Line);
    // 0 when the company's options were read (or it has none yet), else the failure's result
    // code: the dialog is then not shown and saves nothing.
    int LoadResult = 0;

private:
    QString m_key;
    int m_indexId = 0;
};

void ShowIncomingConfig();
