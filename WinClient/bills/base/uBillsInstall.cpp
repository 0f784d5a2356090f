#include "uBillsInstall.h"
#include "uBaseBillForm.h"
#include "uBillBarCodeInput.h"
#include "uBillDispatch.h"

void InstallBills()
{
    OpenBillProc = OpenBill;
    OpenNewBillProc = [](QWidget* ClientHandle, int BillType, int Variant) {
        return OpenNewBill(ClientHandle, BillType, Variant);
    };
    PlayWaveFileProc = PlayWaveFile;
    BillFormServices.LoadDefaultHead = [](TfrmBaseBillForm* Form) { Form->LoadDefaultHead(); };
}
