/*
 * Keeps a list of fields that a test fills directly and gives fixed answers to everything else in
 * the document interface. Four methods work on that list: the lookup by symbol, the count, the
 * access by index and the clearing. The setters drop their arguments, so a getter gives the same
 * answer before and after its setter is called. Code under test therefore sees a document with no
 * errors, streams, linked documents or data link sections, whatever it tries to add. A fake that
 * needs a value to survive has to override both the setter and the getter.
 */
#pragma once

// An engine document stand-in that holds a list of fields and answers every other
// operation with nothing; fakes derive from it and override what a test needs.

#include "core/base/interfacedobject.h"
#include "interfaces/appevents.h"
#include "interfaces/datalinks.h"
#include "interfaces/enginedocument.h"

#include <QString>
#include <vector>

namespace testsupport {

// The counts and the accessors beside them agree: where a count is 0, the matching accessor
// returns null for whatever index it gets. A fake that raises one of these counts must override
// its accessor too, or callers looping up to the count will receive null pointers.
class TNullDoc : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_Doc>
{
public:
    using FieldPtr = platform::IntfPtr<interfaces::IFormularzeZUV_DataField>;
    // Public, so that a test can append fields without going through the interface. The position
    // in the vector is the index GetDataFields takes. Entries must not be null, because
    // DataFieldBySymbol calls Symbol() on them without a check.
    std::vector<FieldPtr> fields;

    // Computes nothing, so calling it leaves the fields exactly as the test set them up.
    void Calculate(interfaces::IFormularzeZUV_DataField*, bool, bool, bool, bool) override { }
    // Never creates a field.
    FieldPtr DataFieldBySymbol(const QString& ASymbol, bool, int32_t) override
    {
        // A linear search by exact, case-sensitive comparison, where the first match wins. With
        // fields "A", "a" and "a", asking for "a" returns the second one, and the third can be
        // reached by index only.
        for (const auto& f : fields)
            if (f->Symbol() == ASymbol)
                return f;
        // An unknown symbol gives null, as does any symbol while the list is empty, so callers
        // have to test the result.
        return nullptr;
    }
    // Follows the vector directly, so fields appended later are counted at once. The valid indexes
    // run from 0 to this count less one.
    int32_t DataFieldCount() override { return int32_t(fields.size()); }
    FieldPtr GetDataFields(int32_t Index) override
    {
        // Out-of-range indexes give null instead of reading past the vector. With three fields, 0
        // to 2 return an entry, while 3 and -1 return null. The sign is tested before the cast,
        // since -1 as size_t would become a huge number.
        return Index >= 0 && size_t(Index) < fields.size() ? fields[size_t(Index)] : nullptr;
    }
    // Ignores the list: a walk that uses this method stops at once even when fields holds entries.
    // Code that steps this way needs a fake that overrides it; the count and index pair does reach
    // them.
    FieldPtr DataFieldNext(interfaces::IFormularzeZUV_DataField*) override { return nullptr; }
    // After this the count is 0 and both lookups return null.
    void DataFieldsClear() override { fields.clear(); }
    int32_t ErrorCount() override { return 0; }
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override { return interfaces::er_none; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t) override { return nullptr; }
    // The error is discarded, so ErrorCount stays 0 and ErrorRange stays er_none afterwards. A
    // test that checks for reported errors must override this to record them.
    void AddError(const QString&, interfaces::TFormularzeZUV_ErrorRange, const QString&, const QString&,
                  const QString&) override
    { }
    void DeleteError(const QString&) override { }
    QString GetAsString(const QString&, const QString&) override { return {}; }
    void SetAsString(const QString&, const QString&, const QString&) override { }
    // Reports failure and leaves the caller's record untouched.
    bool GetAsDataRW(interfaces::IDataFormRW*, bool, const QString&, const QString&) override { return false; }
    void SetAsDataRW(interfaces::IDataFormRW*, const QString&, const QString&) override { }
    QString GetDataArea() override { return {}; }
    void SetDataArea(const QString&) override { }
    QString GetDataStreamsAsString() override { return {}; }
    QString GetDateFormat() override { return {}; }
    void SetDateFormat(const QString&) override { }
    // A default QChar is the null character U+0000, not a point or a comma. The same holds for the
    // decimal and thousand separators below, so a fake for code that formats dates or numbers
    // should override them.
    QChar GetDateSeparator() override { return {}; }
    void SetDateSeparator(QChar) override { }
    QChar GetDecimalSeparator() override { return {}; }
    void SetDecimalSeparator(QChar) override { }
    QChar GetThousandSeparator() override { return {}; }
    void SetThousandSeparator(QChar) override { }
    bool GetUseThousandsSeparator() override { return false; }
    void SetUseThousandsSeparator(bool) override { }
    bool GetTerminatesAmountWithoutDecimal() override { return false; }
    void SetTerminatesAmountWithoutDecimal(bool) override { }
    bool GetAlwaysNullVisibleInCurrencyResult() override { return false; }
    void SetAlwaysNullVisibleInCurrencyResult(bool) override { }
    bool GetAlwaysNullVisibleInNumbersResult() override { return false; }
    void SetAlwaysNullVisibleInNumbersResult(bool) override { }
    bool GetZakKwotBezDec() override { return false; }
    void SetZakKwotBezDec(bool) override { }
    bool GetCrossedFieldsBlank() override { return false; }
    void SetCrossedFieldsBlank(bool) override { }
    bool GetUpperCaseOutputText() override { return false; }
    void SetUpperCaseOutputText(bool) override { }
    QString GetID() override { return {}; }
    void SetID(const QString&) override { }
    QString GetAlias() override { return {}; }
    void SetAlias(const QString&) override { }
    // Stays false even after SetModifiedFlag(true), so a test can't detect a change through it
    // without an override.
    bool GetModifiedFlag() override { return false; }
    void SetModifiedFlag(bool) override { }
    QString GetNotes() override { return {}; }
    void SetNotes(const QString&) override { }
    QString DefaultCaption(bool) override { return {}; }
    int32_t ChildDocCount() override { return 0; }
    QString GetHelpURL() override { return {}; }
    bool HelpExists() override { return false; }
    void SetOnGetDataStream(interfaces::IOnGetDataStream*) override { }
    void UpdateBeforeClose() override { }
    void UpdateBeforeSave() override { }
    bool GetTrwaWpisywanieDanych() override { return false; }
    void SetTrwaWpisywanieDanych(bool) override { }
    platform::IntfPtr<interfaces::IFormularzeZUV_GraphDefinition> Graph() override { return nullptr; }

    int32_t DataStreamCount() override { return 0; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStream> GetDataStreams(int32_t) override { return nullptr; }
    // The stream is not kept; DataStreamCount still answers 0 and GetDataStreams null.
    void SetDataStreams(int32_t, interfaces::IFormularzeZUV_DataStream*) override { }
    QString DigXName() override { return {}; }
    bool DigXExists() override { return false; }
    QString GetDigX(const QString&) override { return {}; }
    QString GetDigXPackID() override { return {}; }
    QString GetScripts() override { return {}; }
    void InitValues() override { }
    bool GetSysValues() override { return false; }
    void SetSysValues(bool) override { }
    // The one flag in this class that answers true. Its setter does nothing, so passing false does
    // not switch it off.
    bool GetConvert32To160() override { return true; }
    void SetConvert32To160(bool) override { }
    bool GetCheckAllErrors() override { return false; }
    void SetCheckAllErrors(bool) override { }
    QString GetFontNameData() override { return {}; }
    void SetFontNameData(const QString&) override { }
    bool GetItalicFontData() override { return false; }
    void SetItalicFontData(bool) override { }
    int32_t ParentDocCount() override { return 0; }
    // The rest of the table, answered with nothing.
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetParentDoc(int32_t) override { return nullptr; }
    // Agrees with ChildDocCount, which is 0, so a loop over the children never gets here.
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetChildDoc(int32_t) override { return nullptr; }
    QString GetInternalDateFormat_() override { return {}; }
    QChar GetInternalDateSeparator_() override { return {}; }
    QChar GetInternalDecimalSeparator_() override { return {}; }
    QChar GetInternalThousandSeparator_() override { return {}; }
    void SetInternalDateFormat_(const QString&) override { }
    void SetInternalDateSeparator_(QChar) override { }
    void SetInternalDecimalSeparator_(QChar) override { }
    void SetInternalThousandSeparator_(QChar) override { }
    // An enumeration has no empty answer, so a fixed member is returned, whatever was set.
    interfaces::TCrossType GetDefaultCrossType() override { return interfaces::ct_x; }
    void SetDefaultCrossType(interfaces::TCrossType) override { }
    platform::IntfPtr<interfaces::IOnGetDataStream> GetOnGetDataStream() override { return nullptr; }
    // Refuses the documents: nothing is linked, and ChildDocCount and IsChildDoc answer as before.
    bool AddChildDocs(const TDocs&, const QStringList&, bool, bool, bool) override { return false; }
    bool AddChildDoc(interfaces::IFormularzeZUV_Doc*, const QString&, bool, bool, bool) override { return false; }
    int32_t RemoveChildDoc(interfaces::IFormularzeZUV_Doc*, bool, bool) override { return 0; }
    void SetHelpURL(const QString&) override { }
    int32_t ParentDocSpecCount() override { return 0; }
    platform::IntfPtr<interfaces::IParentDocSpec> GetParentDocSpec(int32_t) override { return nullptr; }
    int32_t ChildDocSpecCount() override { return 0; }
    platform::IntfPtr<interfaces::IChildDocSpec> GetChildDocSpec(int32_t) override { return nullptr; }
    bool IsChildDoc(interfaces::IFormularzeZUV_Doc*) override { return false; }
    bool IsParentDoc(interfaces::IFormularzeZUV_Doc*) override { return false; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> GetDefaultDataLinkSection(int32_t) override
    {
        return nullptr;
    }
    int32_t DataLinkSectionCount() override { return 0; }
    // Adds nothing to the list passed in, so it keeps whatever the caller had put there.
    void GetDefaultDataLinkSectionList(interfaces::IFormularzeZUV_DataLinkSectionList*) override { }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> DefaultDataLinkSectionByID(const QString&) override
    {
        return nullptr;
    }
    // Returns false without writing the three reference parameters. They keep the caller's earlier
    // values, so they mean something only if the caller initialised them.
    bool GetDefaultDataLinkSectionParams(const QString&, QString&, int32_t&, int32_t&) override { return false; }
    // Not stored, so GetAppEvents still returns null afterwards. Code that raises events through
    // the document must cope with null or be given a fake that overrides the getter.
    void SetAppEvents(interfaces::IAppEvents*) override { }
    platform::IntfPtr<interfaces::IAppEvents> GetAppEvents() override { return nullptr; }
};

} // namespace testsupport
