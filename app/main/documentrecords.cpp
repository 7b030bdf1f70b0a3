#include "app/main/documentrecords.h"

namespace app {

QString NotesToStored(const QString& Notes)
{
    QString stored = Notes;
    stored.replace(QStringLiteral("\r\n"), QString(QChar(kLineBreakMark)));
    return stored;
}

QString NotesFromStored(const QString& Stored)
{
    QString notes = Stored;
    notes.replace(QChar(kLineBreakMark), QStringLiteral("\r\n"));
    return notes;
}

bool& RestoringFromUndo()
{
    static bool restoring = false;
    return restoring;
}

namespace {

bool ExtItemTaken(const QString& Name, const QStringList& ExcludeExtDataNames)
{
    if (ExcludeExtDataNames.isEmpty())
        return true;
    if (ExcludeExtDataNames.first() == QStringLiteral("*"))
        return false;
    return !ExcludeExtDataNames.contains(Name, Qt::CaseInsensitive);
}

} // namespace

void SaveToDataDoc(model::IVKD5DaneDokumentu* ADaneDokumentu, interfaces::IFormularzeZUV_DataDoc* ADataDoc,
                   bool SaveAllways)
{
    if (!ADaneDokumentu || !ADataDoc)
        return;
    model::IVKD5DaneDokumentu& dane = *ADaneDokumentu;
    interfaces::IFormularzeZUV_DataDoc& record = *ADataDoc;
    record.SetData(dane.GetAsString({}, {}));
    record.SetUserCaption(dane.GetUserCaption());
    record.SetNotes(NotesToStored(dane.GetNotes()));
    if (const auto hidden = record.HiddenInfoIDs())
        hidden->SetAsString(dane.GetHideErrorList(true));
    record.SetDecimalSeparator(dane.GetDecimalChar());
    record.SetThousandSeparator(dane.GetThousadChar());
    record.SetDateSeparator(dane.GetDateChar());
    record.SetDateFormat(dane.GetDateFormat());
    record.SetUseThousandSeparator(dane.GetUseThousandChar());
    record.SetTerminatesAmountWithoutDecimal(dane.GetTerminatesAmountWithoutDecimal());
    record.SetUpperCaseOutputText(dane.GetUpperCaseOutputText());
    record.SetFontName(dane.GetFontNameForEdit());
    // The colour stays a Windows colour value in the document data: it passes as it is.
    record.SetFontColor(dane.GetFontColorForEdit());
    record.SetFontStyles(dane.GetFontStylesForEdit());
    record.SetAlwaysNullVisibleInCurrencyResult(dane.GetAlwaysNullVisibleInCurrencyResult());
    record.SetAlwaysNullVisibleInNumbersResult(dane.GetAlwaysNullVisibleInNumbersResult());
    record.SetZakKwotBezDec(dane.GetZakKwotBezDec());
    record.SetDateCreate(dane.GetDateCreate());
    record.SetDateModify(dane.GetDateModify());
    record.SetDataAreaID(dane.GetDataArea());
    if (!dane.GetParentDataDocsID().isEmpty())
        dane.SetParentDataDocsID(QString());
    if (!dane.GetChildDataDocsID().isEmpty())
        dane.SetChildDataDocsID(QString());
    record.SetParentDataDocsID(dane.GetParentDataDocsID());
    record.SetChildDataDocsID(dane.GetChildDataDocsID());
    record.SetAlias(dane.GetAlias());
    for (int32_t i = 0; i < dane.DataExCount(); ++i) {
        const QString name = dane.GetDataExName(i);
        record.SetDataEx(name, dane.GetDataEx(name));
    }
    if (SaveAllways) {
        const QString alias = record.GetAlias();
        record.SetAlias(alias + u'x');
        record.SetAlias(alias);
    }
}

void LoadFromDataDoc(model::IVKD5DaneDokumentu* ADaneDokumentu, interfaces::IFormularzeZUV_DataDoc* ADataDoc,
                     bool OnlyDates, const QStringList& OnlyDataLinkSections,
                     const QStringList& ExcludeDataLinkSections, const QStringList& ExcludeExtDataNames)
{
    if (!ADaneDokumentu || !ADataDoc)
        return;
    model::IVKD5DaneDokumentu& dane = *ADaneDokumentu;
    interfaces::IFormularzeZUV_DataDoc& record = *ADataDoc;
    if (!OnlyDates) {
        dane.SetID(record.GetID());
        dane.SetDataArea(record.GetDataAreaID());
        if (!record.GetDecimalSeparator().isNull())
            dane.SetDecimalChar(record.GetDecimalSeparator());
        if (!record.GetThousandSeparator().isNull())
            dane.SetThousadChar(record.GetThousandSeparator());
        if (!record.GetDateSeparator().isNull())
            dane.SetDateChar(record.GetDateSeparator());
        if (!record.GetDateFormat().isEmpty())
            dane.SetDateFormat(record.GetDateFormat());
        dane.SetUseThousandChar(record.GetUseThousandSeparator());
        dane.SetTerminatesAmountWithoutDecimal(record.GetTerminatesAmountWithoutDecimal());
        dane.SetUpperCaseOutputText(record.GetUpperCaseOutputText());
        dane.SetFontNameForEdit(record.GetFontName());
        dane.SetFontColorForEdit(record.GetFontColor());
        dane.SetFontStylesForEdit(record.GetFontStyles());
        dane.SetAlwaysNullVisibleInCurrencyResult(record.GetAlwaysNullVisibleInCurrencyResult());
        dane.SetAlwaysNullVisibleInNumbersResult(record.GetAlwaysNullVisibleInNumbersResult());
        dane.SetZakKwotBezDec(record.GetZakKwotBezDec());
        dane.SetParentDataDocsID(record.GetParentDataDocsID());
        dane.SetChildDataDocsID(record.GetChildDataDocsID());
        dane.SetAlias(record.GetAlias());
        dane.SetUserCaption(record.GetUserCaption());
        dane.SetAsString(OnlyDataLinkSections, ExcludeDataLinkSections, record.GetData());
    }
    if (!RestoringFromUndo()) {
        dane.SetDateCreate(record.GetDateCreate());
        dane.SetDateModify(record.GetDateModify());
    }
    if (OnlyDates)
        return;
    dane.SetNotes(NotesFromStored(record.GetNotes()));
    if (const auto hidden = record.HiddenInfoIDs())
        dane.SetHideErrorList(true, hidden->GetAsString());
    for (int32_t i = 0; i < record.DataExCount(); ++i) {
        const QString name = record.GetDataExName(i);
        if (ExtItemTaken(name, ExcludeExtDataNames))
            dane.SetDataEx(name, record.GetDataEx(name));
    }
}

} // namespace app
