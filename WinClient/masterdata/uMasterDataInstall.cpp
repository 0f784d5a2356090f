/*
 * Connects the master-data windows to the rest of the program at run time. Functions are
 * registered under a text name, under a one-letter record kind, or in a procedure variable, and
 * callers reach them through those instead of calling them directly. The lambdas mainly adapt
 * signatures: they unpack argument lists, fill call structures or drop results the caller has no
 * use for. None of this is in place until InstallMasterData has run.
 */
#include "uMasterDataInstall.h"
#include "uBaseBillForm.h"
#include "uBaseQueryForm.h"
#include "uBasicBusinessLicense.h"
#include "uBasicInfoAccount.h"
#include "uBasicInfoClient.h"
#include "uBasicInfoPerson.h"
#include "uBasicPicture.h"
#include "uBasicInfoList.h"
#include "uBasicInfoMemo.h"
#include "uBasicInfoRecordEditors.h"
#include "uBasicInfoRules.h"
#include "uBasicInfoSearch.h"
#include "uBasicInfoWare.h"
#include "uBasicInfoSimpleEdit.h"
#include "uBasicInfoSimpleList.h"
#include "uEditBatchDiscount.h"
#include "uSimpleBasicInfo.h"
#include "uLocalSettings.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uEntryProcs.h"
#include "uPickerServices.h"
#include "uRebuildPinyin.h"
#include "uStringExGrid.h"
#include <QVariant>

void InstallMasterData()
{
    SetEntryProc(QStringLiteral("ShowBasicInfoList"), [](const QVariantList& a) {
        // Arguments are taken by position, and value() yields an empty variant for a missing one.
        // A short list therefore gives 0 or empty text, and an empty kind becomes a null QChar,
        // because at(0) on an empty string is not allowed.
        const QString kind = a.value(1).toString();
        ShowBasicInfoList(a.value(0).toInt(), kind.isEmpty() ? QChar() : kind.at(0), a.value(2).toString(), a.value(3).toInt());
        return QVariant();
    });
    // SMS lives with customer contact; without it the button says it is not available.
    ShowSmsSendForGridProc = [](TStringExGrid* Grid) {
        // The grid travels as a plain QObject pointer, so the receiving entry has to cast it back.
        RunEntryProc(QStringLiteral("ShowSmsSendForGrid"), {QVariant::fromValue<QObject*>(Grid)}, QStringLiteral("短信群发"));
    };
    SetEntryProc(QStringLiteral("ShowRebuildPinyin"), [](const QVariantList&) { return QVariant(ShowRebuildPinyin()); });
    SetBasicEditor(QLatin1Char('A'), EditBasicInfoAccount);
    // The bills' memo button: (client id, ware id, text) -> the chosen memo's client id, client
    // name, ware id, ware name and content, or nothing when none was chosen.
    SetEntryProc(QStringLiteral("SelectMemo"), [](const QVariantList& a) {
        TMemoReturn r;
        if (!SelectMemo(a.value(0).toString(), a.value(1).toString(), a.value(2).toString(), r))
            return QVariant();
        // The order of this list is the contract with the callers, who can tell the five texts
        // apart only by position. An invalid variant, not an empty list, reports that no memo was
        // chosen.
        return QVariant(QStringList{r.ClientID, r.ClientName, r.WareID, r.WareName, r.Content});
    });
    SetBasicEditor(QLatin1Char('M'), EditBasicMemo);
    // Packs the separate arguments into one TBasicEditorCall for OpenBasicEditor. NewID is copied
    // back whatever the outcome, so callers should go by the returned bool before using it.
    OpenBasicInfoEditor = [](const QString& RefID, int CopyFlag, QChar Kind, QChar EditMode, int RecNo, QString& NewID,
                             int ClientType) {
        TBasicEditorCall call;
        call.RecordID = RefID;
        call.CopyFlag = CopyFlag;
        call.Kind = Kind;
        call.Mode = EditMode;
        call.ListPos = RecNo;
        call.ClientType = ClientType;
        const bool ok = OpenBasicEditor(call);
        NewID = call.NewID;
        return ok;
    };
    SetEntryProc(QStringLiteral("ShowSimpleBasicInfoList"), [](const QVariantList& a) {
        const QString kind = a.value(1).toString();
        ShowSimpleBasicInfoList(a.value(0).toInt(), kind.isEmpty() ? QChar() : kind.at(0), a.value(2).toString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowAuxiliaryData"), [](const QVariantList& a) {
        ShowAuxiliaryData(a.value(0).toInt());
        return QVariant();
    });
    EditBatchDiscountProc = EditBatchDiscount;
    // In the search box below, the third argument is true for kind 'P' alone and switches on the
    // supplier field.
    SetBasicEditor(QLatin1Char('P'), EditBasicInfoWare);
    // The lists' search box; wares also offer the supplier.
    ShowBasicInfoSearchProc = [](QChar Kind, std::array<QString, 8>& Texts) { return ShowBasicInfoSearch(Kind, Texts, Kind == QLatin1Char('P')); };
    SetBasicEditor(QLatin1Char('K'), EditBasicStock);
    SetBasicEditor(QLatin1Char('F'), EditBasicCarrier);
    SetBasicEditor(QLatin1Char('G'), EditBranchCompany);
    SetBasicEditor(QLatin1Char('B'), ShowBasicInfoClient);
    SetBasicEditor(QLatin1Char('E'), ShowBasicInfoPerson);
    // ShowBusinessLicense hands back a number and a date through its parameters; this service has
    // no way to return them, so they end here.
    ShowBusinessLicenseProc = [](const QString& ClientID) {
        QString number, validDate;
        ShowBusinessLicense(ClientID, number, validDate);
    };
    // The bill forms' pictures: the camera, the viewer and a ware's stored picture. The bill keeps
    // its own picture, which the viewer cannot hand back to it: the viewer only shows it.
    BillFormServices.CaptureScanPicture = [](QByteArray& Picture) { return CaptureScanPicture(Picture); };
    // The caller's bool is ignored and the viewer is given true each time. It works on a local
    // copy, so the bill's picture stays as it was.
    BillFormServices.ShowPicture = [](const QByteArray& Picture, bool) {
        QByteArray shown = Picture;
        ShowPicture(shown, true);
    };
    BillFormServices.ShowWarePicture = [](const QString& WareID) { ShowBasicInfoPicture(QLatin1Char('P'), WareID); };
    ShowBasicInfoPictureProc = [](QChar Kind, const QString& ID) { return ShowBasicInfoPicture(Kind, ID); };
    // Each character is a record kind of its own; these eleven kinds share one editor.
    for (const QChar k : QStringLiteral("1234DLRSTUZ"))
        SetBasicEditor(k, EditSimpleBasicInfo);
    // The edit mode is worked out at each call from the run mode, configuration item 140 and the
    // user's right for the kind's module, so later changes to them take effect. The new id goes
    // into scratch and is dropped, and false is returned if no editor dispatcher is set.
    EditBasicInfoWithRight = [](QChar Kind, const QString& SelfID, int ClientType) {
        const QChar mode = basicinfo::EditModeWithRight(RunMode, GetSysConfig(140), CheckRight(basicinfo::GetBasicKindModule(Kind), 3, false));
        QString scratch;
        return OpenBasicInfoEditor ? OpenBasicInfoEditor(SelfID, 0, Kind, mode, 0, scratch, ClientType) : false;
    };
}
