#include "store/manager/dbimport.h"

#include "abi/stringlist.h"
#include "abi/widestring.h"
#include "interfaces/documentstore.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/exception.h"
#include "store/diagnostics.h"

#include <QSet>
#include <QStringList>

namespace store {

namespace {

using interfaces::IFormularzeZUV_DataDoc;
using interfaces::IFormularzeZUV_DataFile;
using interfaces::IFormularzeZUV_DBManager;
using interfaces::IFormularzeZUV_DictionaryFile;

QStringList Items(interfaces::IStringList& List)
{
    QStringList items;
    int32_t count = 0;
    if (List.Count(&count) != 0)
        return items;
    for (int32_t i = 0; i < count; ++i) {
        interfaces::WideStrHolder text;
        List.GetStrings(i, text.Receive());
        items.append(QString::fromUtf16(text.Get(), text.Length()));
    }
    return items;
}

class TImport
{
public:
    TImport(IFormularzeZUV_DBManager* Source, IFormularzeZUV_DBManager* Target, interfaces::ITarn2LIBProgress* Progress)
        : FSource(Source), FTarget(Target), FProgress(Progress)
    { }

    bool Run();

private:
    void CopyDictionary(const QString& UserID, const QString& DataAreaID);
    void CopyProfile(const QString& UserID);
    // False when Break stopped the copy.
    bool CopyUser(const QString& UserID);
    bool CopyDataFile(const QString& Symbol, const QString& UserID, const QString& DataAreaID);
    static void CopyRecord(IFormularzeZUV_DataDoc& From, IFormularzeZUV_DataDoc& To);
    // Reports the bars as they stand; true when the receiver asked to stop.
    bool Report(const QString& Errors = QString());

    IFormularzeZUV_DBManager* FSource;
    IFormularzeZUV_DBManager* FTarget;
    interfaces::ITarn2LIBProgress* FProgress;
    QSet<QString> FCopiedDictionaries;
    int32_t FTotal = 0;
    int32_t FDone = 0;
    int32_t FAreaCount = 0;
    int32_t FAreaIndex = 0;
    bool FBreak = false;
    bool FSaveFailed = false;
};

bool TImport::Report(const QString& Errors)
{
    if (!FProgress)
        return false;
    const bool areas = FAreaCount > 1;
    const std::u16string errors = Errors.toStdU16String();
    FProgress->OnProgress(0, FTotal, FDone, 0, areas ? FAreaCount : 0, areas ? FAreaIndex : 0, FBreak,
                          errors.empty() ? nullptr : errors.c_str());
    return FBreak;
}

void TImport::CopyDictionary(const QString& UserID, const QString& DataAreaID)
{
    const auto from = FSource->GetDictionaryFile(UserID, DataAreaID);
    const auto to = FTarget->GetDictionaryFile(UserID, DataAreaID);
    if (!from || !to)
        return;
    const QString key = from->GetUserID() + u'_' + from->GetDataAreaID();
    if (FCopiedDictionaries.contains(key))
        return;
    for (int32_t i = 0; i < from->DictionaryCount(); ++i) {
        const QString symbol = from->GetDictionarySymbol(i);
        bool separate = false;
        to->AddStrings(symbol, from->GetStrings(symbol, separate));
    }
    FCopiedDictionaries.insert(key);
}

void TImport::CopyProfile(const QString& UserID)
{
    const auto to = FTarget->GetUserProfile(UserID);
    const auto from = FSource->GetUserProfile(UserID);
    if (!to || !from)
        return;
    to->SetAlwaysNullVisibleInCurrencyResult(from->GetAlwaysNullVisibleInCurrencyResult());
    to->SetAlwaysNullVisibleInNumbersResult(from->GetAlwaysNullVisibleInNumbersResult());
    to->SetZakKwotBezDec(from->GetZakKwotBezDec());
    to->SetCurrencySeparatorsForEditingSource(from->GetCurrencySeparatorsForEditingSource());
    to->SetDateSeparatorAndFormatForEditingSource(from->GetDateSeparatorAndFormatForEditingSource());
    to->SetDictionaryAutoHint(from->GetDictionaryAutoHint());
    to->SetDictionaryNoSaveWord(from->GetDictionaryNoSaveWord());
    to->SetDictionarySaveMinLengthWord(from->GetDictionarySaveMinLengthWord());
    to->SetDownloadCurrentVersionForm(from->GetDownloadCurrentVersionForm());
    to->SetDownloadFormMissing(from->GetDownloadFormMissing());
    to->SetDownloadFormulList(from->GetDownloadFormulList());
    to->SetDownloadFormulListNotAsk(from->GetDownloadFormulListNotAsk());
    to->SetDownloadAppNews(from->GetDownloadAppNews());
    to->SetDownloadServiceNews(from->GetDownloadServiceNews());
    to->SetDownloadNewsNotAsk(from->GetDownloadNewsNotAsk());
    to->SetFontColor(from->GetFontColor());
    to->SetFontName(from->GetFontName());
    to->SetFontStyles(from->GetFontStyles());
    to->SetShowFieldInfoPanel(from->GetShowFieldInfoPanel());
    to->SetUpdateFormsOffLine(from->GetUpdateFormsOffLine());
    to->SetUpperCaseOutputText(from->GetUpperCaseOutputText());
    to->SetUseThousandSeparatorInEditing(from->GetUseThousandSeparatorInEditing());
    to->SetSendEDeklaracje_OnlySign(from->GetSendEDeklaracje_OnlySign());
    to->SetSendEDeklaracje_OpenWizard(from->GetSendEDeklaracje_OpenWizard());
    to->HistoryOpenedForms()->SetAsString(from->HistoryOpenedForms()->GetAsString());
    to->HistoryOpenedData()->SetAsString(from->HistoryOpenedData()->GetAsString());
    to->HiddenInfoIDs()->SetAsString(from->HiddenInfoIDs()->GetAsString());
    to->Flush();
}

void TImport::CopyRecord(IFormularzeZUV_DataDoc& From, IFormularzeZUV_DataDoc& To)
{
    To.SetAlwaysNullVisibleInCurrencyResult(From.GetAlwaysNullVisibleInCurrencyResult());
    To.SetAlwaysNullVisibleInNumbersResult(From.GetAlwaysNullVisibleInNumbersResult());
    To.SetZakKwotBezDec(From.GetZakKwotBezDec());
    To.SetData(From.GetData());
    To.SetDataAreaID(From.GetDataAreaID());
    To.SetAlias(From.GetAlias());
    To.SetDateFormat(From.GetDateFormat());
    To.SetDateSeparator(From.GetDateSeparator());
    To.SetDecimalSeparator(From.GetDecimalSeparator());
    To.SetFontColor(From.GetFontColor());
    To.SetFontName(From.GetFontName());
    To.SetFontStyles(From.GetFontStyles());
    To.SetNotes(From.GetNotes());
    To.SetParentDataDocsID(From.GetParentDataDocsID());
    To.SetChildDataDocsID(From.GetChildDataDocsID());
    To.SetTerminatesAmountWithoutDecimal(From.GetTerminatesAmountWithoutDecimal());
    To.SetThousandSeparator(From.GetThousandSeparator());
    To.SetUpperCaseOutputText(From.GetUpperCaseOutputText());
    To.SetUseThousandSeparator(From.GetUseThousandSeparator());
    To.SetUserCaption(From.GetUserCaption());
    To.SetDateCreate(From.GetDateCreate());
    To.SetDateModify(From.GetDateModify());
    To.HiddenInfoIDs()->SetAsString(From.HiddenInfoIDs()->GetAsString());
    for (int32_t i = 0; i < From.DataExCount(); ++i) {
        const QString name = From.GetDataExName(i);
        To.SetDataEx(name, From.GetDataEx(name));
    }
}

bool TImport::CopyDataFile(const QString& Symbol, const QString& UserID, const QString& DataAreaID)
{
    const auto from = FSource->GetDataFile(Symbol, UserID, DataAreaID);
    const auto to = FTarget->GetDataFile(Symbol, UserID, DataAreaID);
    if (!from || !to)
        return true;
    for (int32_t i = 0; i < from->DataDocCount(); ++i) {
        platform::IntfPtr<IFormularzeZUV_DataDoc> doc;
        try {
            doc = from->GetDataDocs(i);
        } catch (const platform::Exception& e) {
            // A record the source refuses (packed beyond its bounds) is left out and
            // named; the table's other records are copied.
            qCWarning(lcStore).noquote() << e.Message();
            ++FDone;
            if (Report(e.Message()))
                break;
            continue;
        }
        const QString id = doc ? doc->GetID() : QString();
        if (id.isEmpty())
            continue;
        auto target = to->DataDocByID(id);
        if (doc->LastError() == interfaces::dderr_DataError) {
            // Its stored data did not unpack: a copy would carry empty data over
            // whatever the target holds.
            qCWarning(lcStore).noquote() << QStringLiteral("Dokument %1 formularza %2 nie został skopiowany: jego dane "
                                                           "są uszkodzone.")
                                                .arg(id, Symbol);
        } else if (!target || target->GetDateModify() < doc->GetDateModify()) {
            if (!target)
                target = to->NewDataDoc(id, Symbol);
            CopyRecord(*doc, *target);
        }
        ++FDone;
        if (Report())
            break;
    }
    to->SetImportMode(true);
    bool saved = false;
    try {
        saved = to->Post(true);
    } catch (...) {
        to->SetImportMode(false);
        throw;
    }
    to->SetImportMode(false);
    if (!saved)
        FSaveFailed = true;
    const bool stop = Report(to->GetErrors());
    return !(Report() || stop);
}

bool TImport::CopyUser(const QString& UserID)
{
    QStringList areas;
    const int32_t count = FSource->DataAreaIDCount(UserID);
    for (int32_t j = 0; j < count; ++j)
        areas.append(FSource->GetDataAreaID(UserID, j));
    if (!areas.contains(QString()))
        areas.prepend(QString());
    FAreaCount = int32_t(areas.size());
    FAreaIndex = 0;
    if (FProgress && FAreaCount > 1)
        FProgress->OnProgress(0, 0, 0, 0, FAreaCount, 0, FBreak, nullptr);

    for (int32_t k = 0; k < FAreaCount; ++k) {
        FAreaIndex = k;
        const QString& area = areas[k];
        CopyDictionary(UserID, area);
        const auto index = FSource->GetDataFileIndex(UserID, area);
        QStringList symbols;
        if (index)
            if (const auto list = index->GetAllFormSymbols())
                symbols = Items(*list);
        for (const QString& symbol : symbols) {
            if (const auto file = FSource->GetDataFile(symbol, UserID, area))
                FTotal += file->DataDocCount();
            if (Report())
                return false;
        }
        for (const QString& symbol : symbols)
            if (!CopyDataFile(symbol, UserID, area))
                return false;
        if (FProgress && FAreaCount > 1)
            Report();
    }
    return true;
}

bool TImport::Run()
{
    FSource->SetImportMode(true);
    FTarget->SetImportMode(true);
    struct TModeOff
    {
        IFormularzeZUV_DBManager* a;
        IFormularzeZUV_DBManager* b;
        ~TModeOff()
        {
            a->SetImportMode(false);
            b->SetImportMode(false);
        }
    } off{FSource, FTarget};

    CopyDictionary(QString(), QString());
    QStringList users;
    for (int32_t i = 0; i < FSource->UserIDCount(); ++i) {
        const QString user = FSource->GetUserID(i);
        users.append(user);
        CopyProfile(user);
        CopyDictionary(user, QString());
    }
    if (!users.contains(QString()))
        users.prepend(QString());
    for (const QString& user : users)
        if (!CopyUser(user))
            return false;
    return !FSaveFailed;
}

} // namespace

bool ImportDataBase(interfaces::IFormularzeZUV_DBManager* Source, interfaces::IFormularzeZUV_DBManager* Target,
                    interfaces::ITarn2LIBProgress* Progress)
{
    if (!Source || !Target)
        return false;
    TImport import(Source, Target, Progress);
    return import.Run();
}

} // namespace store
