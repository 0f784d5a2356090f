#pragma once
// A stored-value card on the card simulator, for the tests of the forms that take one: the
// simulator's state file of the test, the reader set to it, and the card issued through its
// editor and topped up through the top-up form, so books and chip start equal.
#include "uLocalSettings.h"
#include "uMemberCards.h"
#include "uMemberDialogs.h"
#include "uServerConfig.h"
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cardsimtest {

inline const QString kKey = QStringLiteral("A1B2C3D4");

struct SimCard
{
    QTemporaryDir dir;
    QString state;
    int card = 0;
    // Sets the card key and the reader (the library under its reader name in Folder).
    void useReader(const QString& Folder)
    {
        ASSERT_EQ(SetServerConfig(QStringLiteral("MemberCardKey"), kKey, QString()), 0);
        state = dir.filePath(QStringLiteral("CardSim.ini"));
        qputenv("MERX_CARDSIM_STATE", state.toLocal8Bit());
        MemberCardReaderFolder = Folder;
        WriteCardReaderSetup({2, QStringLiteral("Dcic32.dll"), 1});
        chip(0);
    }
    // The card VIP001 of the client with password 123456, overdraft 20, topped up with TopUp.
    void issue(const QString& Client, double TopUp)
    {
        TfrmEditBasicVIPCard e(QLatin1Char('A'));
        e.edtCardNo->setText(QStringLiteral("VIP001"));
        e.edtClientID->setText(Client);
        e.edtPassword->setText(QStringLiteral("123456"));
        e.edtOverdraft->setText(QStringLiteral("20"));
        ASSERT_TRUE(e.Save());
        card = e.CardID;
        TfrmEditCardAddMoney t(1);
        t.edtCardNo->setText(QStringLiteral("VIP001"));
        t.edtAmount->setText(QString::number(TopUp));
        ASSERT_TRUE(t.Save());
    }
    // The card on the reader: its balance in fen, failwrite when writes fail.
    void chip(qint64 fen, bool failWrite = false)
    {
        QFile f(state);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("present=1\nnumber=VIP001\nbalance=%1\noverdraft=2000\nkey=%2\nfailwrite=%3\n")
                    .arg(fen)
                    .arg(kKey)
                    .arg(failWrite ? 1 : 0)
                    .toLatin1());
    }
    qint64 chipFen() const
    {
        QFile f(state);
        if (!f.open(QIODevice::ReadOnly))
            return -999999;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith("balance="))
                return l.mid(8).toLongLong();
        return -999999;
    }
};

} // namespace cardsimtest
