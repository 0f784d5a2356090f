#pragma once
// A scripted picker run whose open form a test function drives (the client logs in through
// testkit's ClientLogin).
#include "ClientLogin.h"
#include "uSelectBasic.h"
#include <QList>
#include <QString>
#include <functional>

class TfrmSelectBasic;
namespace seam { struct ModalRequest; }

namespace pickertest {

struct PickRun
{
    bool result = false;
    bool shown = false;               // the form was shown (asked modally)
    QString caption;                  // its caption at that moment
    QList<seam::ModalRequest> asked;  // every modal question of the run, in order
    TBaseArray selected;
};

// One SelectBasic call; Drive gets the open form (it is not called when the picker returns
// without showing it). Answers are given to the other questions in order (default "myok").
struct Call
{
    QChar kind = QLatin1Char('P');
    QChar mode = QLatin1Char('0');
    QString filter, root, context;
    int billType = 0;
    quint16 options = 0;
    int subMode = 0;
    QString context1, context2, context3, company;
};
PickRun pick(const Call& c, const std::function<void(TfrmSelectBasic*)>& Drive, const QList<QVariant>& Answers = {},
         const TBaseArray& Before = {});

} // namespace pickertest
