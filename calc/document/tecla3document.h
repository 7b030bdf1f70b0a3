#pragma once

// The engine document: one filled form of a compiled module. It holds the field
// objects, the identity and format settings, notes, outside errors, data streams and
// data-link sections, the module's drawing definition and the fields' drawing
// parameters. Others see it as interfaces::IFormularzeZUV_Doc; the field classes as
// calc::TTecla3Fields.
//
// The document owns its one call-back object (calc::TPolaFormul_implement): the field
// list and the module errors live there; the document hands it the module, the
// settings object and the window's events, and clears its back reference when it goes.

#include "calc/callback/polaformul.h"
#include "calc/document/recalc.h"
#include "calc/fields/tecla3field.h"
#include "calc/fields/tecla3fields.h"
#include "calc/settings/robjectowner.h"
#include "calc/settings/robjectpolaformul.h"
#include "core/base/interfacedobject.h"
#include "core/base/types.h"
#include "core/ini/fastinifile.h"
#include "abi/newcalc.h"
#include "interfaces/datalinks.h"
#include "interfaces/documentobserver.h"
#include "interfaces/enginedocument.h"
#include "interfaces/formmoduleadapter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace core {
class ITarn2LIBSimpleXMLNode;
}

namespace calc::document {

// The document as the engine's own code names it; it has no operations of its own.
class ITecla3Fields : public interfaces::IInterface
{
    FZ_INTERFACE(ITecla3Fields, interfaces::IInterface)
};

// How grave a module's error is: the fields' kinds, each mapping to an error range.
using enum calc::TRodzajBledu;
// er_none for a kind outside the table.
interfaces::TFormularzeZUV_ErrorRange RangeOfKind(int Kind);

// The states of a form the module can ask for.
enum TTecla3State : uint8_t {
    fs_TworzenieFormularza,
    fs_WpisywanieDanych,
    fs_DolaczanieDoGlownego,
    fs_OdlaczanieOdGlownego,
};

using TCrossType = interfaces::TCrossType;
using enum interfaces::TCrossType;

// A data stream the document holds.
class TDataStream : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataStream>
{
public:
    TDataStream(QString Symbol, QString Value) : FSymbol(std::move(Symbol)), FValue(std::move(Value)) { }
    // Counts every change of any stream's text or symbol in the process, so that tables
    // read from streams know when to read them again.
    static uint64_t ChangeCount();
    interfaces::TWideStr GetDataStream() noexcept override;
    interfaces::TWideStr GetDataStreamSymbol() noexcept override;
    void SetDataStream(const char16_t* Value) noexcept override;
    void SetDataStreamSymbol(const char16_t* Value) noexcept override;
    interfaces::TFormularzeZUV_DataStreamStatus Status() noexcept override { return interfaces::tds_ok; }

private:
    QString FSymbol;
    QString FValue;
};

// A default stream handed out without being added to the document.
class TDataStreamGlobal : public TDataStream
{
public:
    using TDataStream::TDataStream;
};

// A stream's symbol and text as the document reads them (streams may come from others).
QString DataStreamSymbolText(interfaces::IFormularzeZUV_DataStream* Stream);
QString DataStreamText(interfaces::IFormularzeZUV_DataStream* Stream);

// Where the module draws one field frame or switch box.
class TTecla3DodatkoweParametryPola
    : public platform::Implements<core::TTarn2LibInterfacedObject,
                                  interfaces::IFormularzeZUV_DataFieldAdditionalParameters>
{
public:
    uint16_t FormulPage() override { return FFormulPage; }
    bool Hide() override { return FHide; }
    int32_t MaxChars() override { return FMaxChars; }
    int32_t MaxLines() override { return FMaxLines; }
    core::TRect Rect() override { return FRect; }
    QString Symbol() const { return FSymbol; }

    uint16_t FFormulPage = 0;
    bool FHide = false;
    int32_t FMaxChars = 0;
    int32_t FMaxLines = 0;
    core::TRect FRect;
    QString FSymbol;
};

// The module's drawing definition of a document, read once.
class TFormularzeZUV_GraphDefinition
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_GraphDefinition>
{
public:
    void SetTecla3DLL(interfaces::ITecla3DLL* Value) { FTecla3DLL = Value; }
    QString DefinitionByXML() override;
    interfaces::TGraphDefinitionType GetGraphDefinitionType() override;
    void SetGraphDefinitionType(interfaces::TGraphDefinitionType Value) override;

private:
    platform::IntfPtr<interfaces::ITecla3DLL> FTecla3DLL;
    QString FXML;
};

// A note of one field.
struct TRNotes
{
    QString FText;
    void SetText(const QString& Value) { FText = Value; }
};

class TDocumentObservers;

class TTecla3Fields : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_Doc,
                                                  ITecla3Fields, interfaces::IDocumentObservable>,
                      public calc::TTecla3Fields,
                      public IRObjectOwner
{
public:
    TTecla3Fields();
    ~TTecla3Fields() override;

    // --- Binding ------------------------------------------------------------------
    platform::IntfPtr<interfaces::ITecla3DLL> GetTecla3DLL() { return FTecla3DLL; }
    void SetTecla3DLL(interfaces::ITecla3DLL* Value);
    void SetFeedBack(interfaces::IMainVovuVOZOvi_Events_ver1_0* Value) { FFeedBack = Value; }
    void UstawDomyslneParametry();
    void ApplyFormatSettings();
    // The settings object the module reads through the call-back object.
    TRObjectPolaFormul_Implement& Settings() { return *FSettings; }
    // The document's call-back object (what modules are handed); null once destroyed.
    calc::TPolaFormul_implement* PolaFormul() const { return FPolaFormul.Get(); }
    interfaces::IPolaFormulEx* PolaFormulEx() const { return FPolaFormul.Get(); }
    // The window's events, passed on to the call-back object.
    platform::IntfPtr<interfaces::IAppEvents> GetAppEvents() override { return FAppEvents; }
    void SetAppEvents(interfaces::IAppEvents* Value) override;
    uint8_t GetTrybObliczen();
    QString GetSymbol();
    QString GetAliasMatrix() { return FAliasMatrix; }
    void SetAliasMatrix(const QString& Value) { FAliasMatrix = Value; }
    QString GetNAME() { return FNAME; }
    void SetNAME(const QString& Value) { FNAME = Value; }
    bool GetNieZerujWynikowe() { return FNieZerujWynikowe; }
    void SetNieZerujWynikowe(bool Value) { FNieZerujWynikowe = Value; }

    bool HasState(TTecla3State State) const { return (FFStates >> State) & 1u; }
    void SetDigXPackIDExt(const QString& Value) { FDigXPackIDExt = Value; }
    // Related documents by alias: this engine has none.
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> FindDocumentByAlias(const QString&) { return nullptr; }
    bool ObliczeniaOdPolaNadawcy = false;

    // --- The field list (the field build fills it) -----------------------------------
    void AddField(TTecla3Field* Field);
    void WyczyscListyPol();
    // The field of that symbol; none when absent.
    TTecla3Field* FieldBySymbol(const QString& Symbol);
    // Takes the last entry of the field out of the list (the field goes when nothing
    // else holds it).
    void RemoveField(TTecla3Field* Field);

    // --- Building the fields from the module (buildfields.cpp) -------------------------
    // Builds the fields when they are not built, or rebuilds the sub-fields when that
    // was asked for; otherwise makes sure the movement order exists.
    void UpdatePolaFormul() override;
    // A field of the type record's class with the frame's settings; a text field
    // without a type record or for a type the engine does not know (recorded as a
    // module error). Without AsAlias a field that already has the number is returned
    // as it is; with AsAlias an alias of Parent numbered AliasNum.
    platform::IntfPtr<TTecla3Field> CreateFieldForType(uint16_t Number, const interfaces::tRekTekstowWPolach* Element,
                                                       const interfaces::tRTypowPol* Type, uint16_t AliasNum,
                                                       TTecla3Field* Parent, bool AsAlias);
    // Enters a field into the list of the build in progress (once per call).
    void RegisterBuiltField(TTecla3Field* Field);
    // Field 0, which stands for the whole form in the module's calculation; made by the
    // first build.
    TTecla3Field* Pole0() const { return FPole0.Get(); }
    bool GetUaktualnijPodpola() const { return FUaktualnijPodpola; }
    void SetUaktualnijPodpola(bool Value) { FUaktualnijPodpola = Value; }
    bool FieldsBuilt() const { return CzyPolaFormulZainicjalizowane; }

    // --- Movement order of the fields (movement.cpp) ------------------------------------
    // Sets every field's tab stop and movement index from the module's movement queue.
    void BuildMovementOrder();
    // The movement queue: field numbers in tab order, from the module's tab queue or,
    // when it gives none, from the fields themselves.
    void KolejkaPoruszaniaClear() { FKolejkaPoruszania.clear(); }
    void WypelnijKolejkePoruszania();
    const std::vector<uint16_t>& KolejkaPoruszania() const { return FKolejkaPoruszania; }
    // A calculation run has finished once (the movement order is then the run's).
    void SetCzyByloPierwszeObliczenia(bool Value) { FCzyByloPierwszeObliczenia = Value; }
    // The movement order was never set, or the field list changed since it was.
    bool MovementOrderStale() const;

    // --- The document as XML (documentxml.cpp) --------------------------------------------
    // The document for outside use: the form and every field with its texts, sub-fields
    // nested under their main field as well.
    QString GetSpecification() override;

    // --- Module errors (the call-back object's list) ----------------------------------
    void AddModuleError(uint16_t NrPola, int Kind, const QString& Text);
    void ClearModuleErrors() { FPolaFormul->ErrClear(); }
    int32_t ModuleErrorCount() const { return FPolaFormul->ErrCount(); }

    // --- Data streams -------------------------------------------------------------------
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStream> AddDataStream(const QString& ADataStreamSymbol,
                                                                           const QString& ADataStream);
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStream> DataStreamBySymbol(const QString& ADataStreamSymbol);
    void SaveDataStream(interfaces::IFormularzeZUV_DataStream* ADataStream);

    // --- Data-link sections -------------------------------------------------------------
    int32_t DataLinkSectionCount() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> GetDefaultDataLinkSection(int32_t Index) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSection>
    DefaultDataLinkSectionByID(const QString& ID) override;
    void GetDefaultDataLinkSectionList(interfaces::IFormularzeZUV_DataLinkSectionList* List) override;
    // The module's section of an ID "S<number>" (S1 the first): its name and the data
    // source it names (low and high 16 bits of its number); false without one.
    bool GetDefaultDataLinkSectionParams(const QString& SectionID, QString& Caption, int32_t& DataSourceVariant,
                                         int32_t& DataSourceType) override;

    // --- Field parameters, help, descriptions -------------------------------------------
    void BuildAdditionalParams();
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters>
    AdditionalParamsBySymbol(const QString& Symbol);
    int32_t AdditionalParamsCount() const
    {
        return FListaGraficznejDefinicjiPol ? int32_t(FListaGraficznejDefinicjiPol->size()) : 0;
    }
    void ReadHelpTable();
    void JoinRowDescriptions();
    static void ReplaceCommonDescription(const std::vector<TTecla3Field*>& Fields);
    static QString CommonDescriptionLines(const QString& A, const QString& B);

    // --- Recalculation (recalc.cpp) -------------------------------------------------------
    // Calculate on every document of Docs in order, inside one calculation level.
    void CalculateDocs(const TDocs& Docs, interfaces::IFormularzeZUV_DataField* ASenderDataField, bool TestOnly,
                       bool CheckingDetailed, bool FormatOnly, bool FullCalc) override;
    // One run: the calculation, formatting and test passes between the module's start
    // and stop calls; nothing while a run is in progress unless Allways.
    void Calculate(TTecla3Field* ASenderDataField, bool CalculateOnly, bool TestOnly, bool CheckingDetailed,
                   bool formatOnly, bool Allways, bool AllFormuls);
    void CalculateFieldByNumber(uint16_t NrPola, bool TempAllowed);
    void CalculateField(TTecla3Field* Field, uint16_t NrPola, uint16_t nrPolaZmienianego);
    void FormatField(uint16_t NrPola, uint16_t nrPolaZmienianego);
    void TestField(uint16_t NrPola, uint16_t nrPolaZmienianego);
    // Fields outside the calculation queue that hold a text they could not take (a date
    // that does not exist, letters in an amount) are tested too: the text is an error
    // of that field whatever the module calculates.
    void TestInvalidTexts(const std::vector<uint16_t>& Tested);
    // Executes the commands the module posted (the oldest first) until none is left.
    void RunCommands(bool Testing);
    // The queue entries from From to To: tested, or written into Marks at their places.
    void MarkQueueRange(uint16_t From, uint16_t To, std::vector<uint16_t>* Marks, bool Testing);
    int32_t GetTrwajaObliczeniaCount() const { return TrwajaObliczeniaCount; }
    int32_t CalculateLevel() const { return FCalculateLevel; }
    bool GetZmienPodpolaPoObliczeniach() const { return FZmienPodpolaPoObliczeniach; }
    // Called after the sub-fields were rebuilt following a calculation.
    std::function<void(TTecla3Fields* Sender)> OnSubfieldsUpdate;

    // --- IFormularzeZUV_Doc ---------------------------------------------------------------
    void Calculate(interfaces::IFormularzeZUV_DataField* ASenderDataField, bool TestOnly, bool CheckingDetailed,
                   bool FormatOnly, bool FullCalc) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField>
    DataFieldBySymbol(const QString& ASymbol, bool CreateNotExists, int32_t AValueType) override;
    int32_t DataFieldCount() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetDataFields(int32_t Index) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField>
    DataFieldNext(interfaces::IFormularzeZUV_DataField* ADataField) override;
    void DataFieldsClear() override;
    int32_t ErrorCount() override;
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override;
    // The error objects of both sources, by position; none outside.
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t Index) override;
    void AddError(const QString& ID, interfaces::TFormularzeZUV_ErrorRange err_Range, const QString& ErrText,
                  const QString& ExtErrText, const QString& URL) override;
    void DeleteError(const QString& ID) override;
    // The text form and the data exchange (textform.cpp).
    QString GetAsString(const QString& OnlyDataLinkSectionsID, const QString& ExcludeDataLinkSectionsID) override;
    void SetAsString(const QString& OnlyDataLinkSectionsID, const QString& ExcludeDataLinkSectionsID,
                     const QString& Value) override;
    bool GetAsDataRW(interfaces::IDataFormRW* DataRW, bool ASysFormat, const QString& OnlyDataLinkSectionsID,
                     const QString& ExcludeDataLinkSectionsID) override;
    void SetAsDataRW(interfaces::IDataFormRW* DataRW, const QString& OnlyDataLinkSectionsID,
                     const QString& ExcludeDataLinkSectionsID) override;
    QString GetDataArea() override { return FDataArea; }
    void SetDataArea(const QString& Value) override;
    QString GetDataStreamsAsString() override;
    QString GetDateFormat() override { return FDateFormat; }
    void SetDateFormat(const QString& Value) override;
    QChar GetDateSeparator() override { return FDateSeparator; }
    void SetDateSeparator(QChar Value) override;
    QChar GetDecimalSeparator() override { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar Value) override;
    QChar GetThousandSeparator() override { return FThousandSeparator; }
    void SetThousandSeparator(QChar Value) override;
    bool GetUseThousandsSeparator() override { return FUseThousandsSeparator; }
    void SetUseThousandsSeparator(bool Value) override;
    bool GetTerminatesAmountWithoutDecimal() override { return FTerminatesAmountWithoutDecimal; }
    void SetTerminatesAmountWithoutDecimal(bool Value) override;
    bool GetAlwaysNullVisibleInCurrencyResult() override { return FAlwaysNullVisibleInCurrencyResult; }
    void SetAlwaysNullVisibleInCurrencyResult(bool Value) override;
    bool GetAlwaysNullVisibleInNumbersResult() override { return FAlwaysNullVisibleInNumbersResult; }
    void SetAlwaysNullVisibleInNumbersResult(bool Value) override;
    bool GetZakKwotBezDec() override { return FSettings->Get_zakanczanieKwotBezDec(); }
    void SetZakKwotBezDec(bool Value) override { FSettings->Set_zakanczanieKwotBezDec(Value); }
    bool GetCrossedFieldsBlank() override { return FCrossedFieldsBlank; }
    void SetCrossedFieldsBlank(bool Value) override { FCrossedFieldsBlank = Value; }
    bool GetUpperCaseOutputText() override { return FUpperCaseOutputText; }
    void SetUpperCaseOutputText(bool Value) override;
    QString GetID() override;
    void SetID(const QString& Value) override;
    QString GetAlias() override { return FAlias; }
    void SetAlias(const QString& Value) override { FAlias = Value; }
    bool GetModifiedFlag() override { return FModifiedFlag; }
    void SetModifiedFlag(bool Value) override;
    QString GetNotes() override { return FNotes; }
    void SetNotes(const QString& Value) override { FNotes = Value; }
    // The caption rules of the form parameters file (caption.cpp).
    QString DefaultCaption(bool ForEmptyData) override;
    int32_t ChildDocCount() override { return 0; }
    QString GetHelpURL() override;
    bool HelpExists() override { return !GetHelpURL().isEmpty(); }
    void SetOnGetDataStream(interfaces::IOnGetDataStream* AValue) override { FOnGetDataStream = AValue; }
    void UpdateBeforeClose() override;
    void UpdateBeforeSave() override;
    bool GetTrwaWpisywanieDanych() override { return HasState(fs_WpisywanieDanych); }
    void SetTrwaWpisywanieDanych(bool Value) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_GraphDefinition> Graph() override { return FGraph; }
    int32_t DataStreamCount() override { return int32_t(FDataStreamList.size()); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStream> GetDataStreams(int32_t Index) override;
    void SetDataStreams(int32_t Index, interfaces::IFormularzeZUV_DataStream* Value) override;
    QString DigXName() override;
    bool DigXExists() override;
    QString GetDigX(const QString& ADigXName) override;
    QString GetDigXPackID() override;
    QString GetScripts() override;
    void InitValues() override;
    bool GetSysValues() override { return FSysValues; }
    void SetSysValues(bool Value) override { FSysValues = Value; }
    bool GetConvert32To160() override { return FConvert32To160; }
    void SetConvert32To160(bool Value) override { FConvert32To160 = Value; }
    bool GetCheckAllErrors() override { return FCheckAllErrors; }
    void SetCheckAllErrors(bool Value) override { FCheckAllErrors = Value; }
    QString GetFontNameData() override { return FFontNameData; }
    void SetFontNameData(const QString& Value) override { FFontNameData = Value; }
    bool GetItalicFontData() override { return FItalicFontData; }
    void SetItalicFontData(bool Value) override { FItalicFontData = Value; }
    int32_t ParentDocCount() override { return 0; }
    // Attachments: this engine has none.
    bool AddChildDocs(const TDocs&, const QStringList&, bool, bool, bool) override { return false; }
    // Passes the one document to AddChildDocs.
    bool AddChildDoc(interfaces::IFormularzeZUV_Doc* AChildDoc, const QString& AAliasMatrix, bool ACalculate,
                     bool ACheckingDetailed, bool ATestOnly) override
    {
        return AddChildDocs({platform::IntfPtr<interfaces::IFormularzeZUV_Doc>(AChildDoc)}, {AAliasMatrix}, ACalculate,
                            ACheckingDetailed, ATestOnly);
    }
    int32_t RemoveChildDoc(interfaces::IFormularzeZUV_Doc*, bool, bool) override { return 0; }
    bool IsChildDoc(interfaces::IFormularzeZUV_Doc*) override { return false; }
    bool IsParentDoc(interfaces::IFormularzeZUV_Doc*) override { return false; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetParentDoc(int32_t) override { return nullptr; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetChildDoc(int32_t) override { return nullptr; }
    int32_t ParentDocSpecCount() override { return 0; }
    platform::IntfPtr<interfaces::IParentDocSpec> GetParentDocSpec(int32_t) override { return nullptr; }
    int32_t ChildDocSpecCount() override { return 0; }
    platform::IntfPtr<interfaces::IChildDocSpec> GetChildDocSpec(int32_t) override { return nullptr; }
    TCrossType GetDefaultCrossType() override { return FDefaultCrossType; }
    void SetDefaultCrossType(TCrossType Value) override { FDefaultCrossType = Value; }
    void SetHelpURL(const QString& Value) override { FHelpURL = Value; }
    platform::IntfPtr<interfaces::IOnGetDataStream> GetOnGetDataStream() override { return FOnGetDataStream; }
    QString GetInternalDateFormat_() override { return InternalShortDateFormat(); }
    QChar GetInternalDateSeparator_() override { return InternalDateSeparator(); }
    QChar GetInternalDecimalSeparator_() override { return InternalDecimalSeparator(); }
    QChar GetInternalThousandSeparator_() override { return InternalThousandSeparator(); }
    void SetInternalDateFormat_(const QString& Value) override { FInternalShortDateFormat_ = Value; }
    void SetInternalDateSeparator_(QChar Value) override { FInternalDateSeparator_ = Value; }
    void SetInternalDecimalSeparator_(QChar Value) override { FInternalDecimalSeparator_ = Value; }
    void SetInternalThousandSeparator_(QChar Value) override { FInternalThousandSeparator_ = Value; }

    // --- calc::TTecla3Fields (what the fields ask) ---------------------------------------
    QChar InternalDecimalSeparator() override;
    QChar InternalThousandSeparator() override;
    QChar InternalDateSeparator() override;
    QString InternalShortDateFormat() override;
    void SetInternalDecimalSeparator(QChar Value) override { FInternalDecimalSeparator_ = Value; }
    void SetInternalThousandSeparator(QChar Value) { FInternalThousandSeparator_ = Value; }
    void SetInternalDateSeparator(QChar Value) override { FInternalDateSeparator_ = Value; }
    void SetInternalShortDateFormat(const QString& Value) override { FInternalShortDateFormat_ = Value; }
    bool HasNote(const QString& Symbol) override { return FNotesList.count(Symbol) != 0; }
    QString Note(const QString& Symbol) override;
    void SetNote(const QString& Symbol, const QString& Text) override;
    void ClearNotes()
    {
        FNotesList.clear();
        FNotes.clear();
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> NewAdder(const QString& Text) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLink> NewDataLink(TTecla3Field& Field) override;
    QString ModuleChoiceTable(uint16_t NrPola) override;
    bool ModuleFieldFunctionExists(uint16_t NrPola) override;
    void RunModuleFieldFunction(uint16_t NrPola, intptr_t ParentWindowHandle) override;
    bool NieDajBleduNiezgodnosci() override { return FSettings->Get_nieDajBleduNiezgodnosci(); }
    bool CallBackModified() override { return FCallBackModified; }
    void SetCallBackModified(bool Value) override { FCallBackModified = Value; }
    void SetOrgValue(bool Value) override { FSettings->Set_OrgValue(Value); }
    // The module's formatting pass of displayed texts is running: values it writes then
    // are display only.
    bool FormattingDisplayedTexts() override;
    int32_t FieldCount() override { return FPolaFormul ? FPolaFormul->Count() : 0; }
    TTecla3Field* Field(int32_t Index) override;
    int32_t FieldsByUserSymbolCount(const QString& UserSymbol) override;
    TTecla3Field* FieldsByUserSymbol(const QString& UserSymbol, int32_t Index) override;
    bool UpperCaseOutputText() override { return FUpperCaseOutputText; }
    interfaces::IFormularzeZUV_Doc* Document() override { return this; }
    void AddModuleError(const QString& Text) override;
    bool SysValues() override { return FSysValues; }
    bool AlwaysNullVisibleInCurrencyResult() override { return FAlwaysNullVisibleInCurrencyResult; }
    bool AlwaysNullVisibleInNumbersResult() override { return FAlwaysNullVisibleInNumbersResult; }
    bool KontrolaUjemnychWartosci() override { return FKontrolaUjemnychWartosci; }
    bool IsDataLoad() override { return FIsDataLoad; }
    bool TrwajaObliczenia() override { return FTrwajaObliczenia; }
    int32_t FormStates() override { return int32_t(FFStates); }
    QString FormSymbol() override { return GetSymbol(); }
    // Through the alias look-up, which finds none in this engine.
    interfaces::IPolaFormulEx* RelatedPolaFormul(const QString& Alias) override;
    QString DataStreamTextBySymbol(const QString& Symbol) override;
    uint64_t DataStreamsVersion() override;
    // The new-calculation form a module registered (kept until the document goes).
    interfaces::newcalc::INewCalcForm* NewCalcForm() override { return FNewCalcForm.Get(); }
    void SetNewCalcForm(interfaces::newcalc::INewCalcForm* Value) override
    {
        if (FNewCalcForm.Get() != Value)
            FNewCalcForm = Value;
    }

    // --- IRObjectOwner (the settings object's questions) -------------------------------
    int32_t CalculatedFieldValueType() override;
    void SetCalculatedFieldDec(uint8_t Value) override;
    void SetCalculatedFieldRound(long double Value) override;
    int32_t DataStreamSymbolCount() { return DataStreamCount(); }
    QString DataStreamSymbol(int32_t Index) override;
    QString DataStreamScaleText(int32_t Index) override;
    bool ModuleUsesWideText() override;

    // --- Streams for the module's buffers and files (textform.cpp) -----------------------
    bool ModuleStreamText(const QString& Symbol, QString& Text) override;
    void SetModuleStreamText(const QString& Symbol, const QString& Text) override;
    void SaveModuleStream(const QString& Symbol) override;

    // --- Text form, notes and outside data (textform.cpp) ---------------------------------
    // Adds the values of a text form to the fields (each field's own AddAsString).
    void AddAsString(const QString& Value);
    // Every field note, one "symbol=text" line each, in symbol order; line breaks of a
    // note written as the 8-bit substitute.
    QString GetAllNotes() override;
    void SetAllNotes(const QString& Value) override;
    // The note record of the field, added empty when it has none; none for no field.
    TRNotes* NewNotes(TTecla3Field* AField);
    // Sets the text values of the fields named in a strict comma text of NAME=VALUE
    // items; no field is created.
    void LoadExtData(const QString& Data);

    // --- The form parameters file (caption.cpp) ----------------------------------------
    // Opened on first use from the module's folder, the program's folder or the
    // application data folder; an empty one when none has the file. Never null.
    core::TFastMemIniFile& GetIni();
    // The file GetIni opened; empty when none.
    QString IniFileName() const { return FIniFileName; }

    // A test may watch the teardown: called with the step's name as each step of the
    // destruction runs.
    using TDestroyWatch = void (*)(const char* Step);
    static void SetDestroyWatch(TDestroyWatch Watch);

    // --- Observers (observers.cpp) -------------------------------------------------------
    // Told after a calculation run (the outermost), a load (the text form, the data
    // exchange, outside data, every field cleared) and a save (the modified flag cleared
    // from outside), each time what changed since the last notice.
    void AddObserver(interfaces::IDocumentObserver* Observer) override;
    void RemoveObserver(interfaces::IDocumentObserver* Observer) override;

private:
    friend class TDocumentObservers;
    // Tells the observers; nothing when none is attached.
    void NotifyObservers(interfaces::TDocumentEventKind Kind) noexcept
    {
        if (FObservers)
            NotifyAttachedObservers(Kind);
    }
    void NotifyAttachedObservers(interfaces::TDocumentEventKind Kind) noexcept;
    // Runs a load and tells the observers once it has ended, also when it failed; a
    // load inside a load or a run is told with that.
    template <class F>
    void ObservedLoad(F&& Load);
    std::unique_ptr<TDocumentObservers> FObservers;
    int32_t FObservedLoads = 0;
    // A run ended inside the calculation level and is told when the level is left.
    bool FRunToTell = false;

    // The loads the observers hear of (textform.cpp).
    void LoadAsString(const QString& OnlyDataLinkSectionsID, const QString& ExcludeDataLinkSectionsID,
                      const QString& Value);
    void LoadAddedString(const QString& Value);
    void LoadAsDataRW(interfaces::IDataFormRW* DataRW, const QString& OnlyDataLinkSectionsID,
                      const QString& ExcludeDataLinkSectionsID);
    void LoadExtDataItems(const QString& Data);
    // The text form's helpers (textform.cpp).
    class TFieldWriter;
    struct TSectionFilter;
    TSectionFilter PrepareSectionFilter(const QString& Only, const QString& Exclude, bool Reading);
    void SelectFieldsToWrite(const TSectionFilter& Filter, TFieldWriter& Writer);
    TTecla3Field* FieldForLine(const QString& Name);
    void ReportNoField(const QString& Name);
    struct TBuildLists;
    bool ModuleActive();
    // The call-back object the module is asked with.
    interfaces::IPolaFormulEx* CallBackForModule() { return FPolaFormul.Get(); }
    // The steps of the field build (buildfields.cpp).
    void BuildFields(bool Rebuild);
    void BuildFieldFrames(int32_t Page, bool Rebuild);
    void BuildSubFields(int32_t Page, bool Rebuild);
    void BuildSwitchBoxes(int32_t Page);
    void RegisterBuildList();
    void BuildDataLinks();
    // The FORM element (or a child document's) with its fields under Parent.
    void WriteFormElement(const QString& Name, core::ITarn2LIBSimpleXMLNode& Parent);
    // The field whose symbol is that number (the main field of that number).
    TTecla3Field* FieldOfNumber(uint16_t Number);
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSectionList> DataLinkSections();
    void InsertAdditionalParams(TTecla3DodatkoweParametryPola* Params);

    // Links to other objects.
    platform::IntfPtr<interfaces::ITecla3DLL> FTecla3DLL;
    platform::IntfPtr<TRObjectPolaFormul_Implement> FSettings;
    platform::IntfPtr<TFormularzeZUV_GraphDefinition> FGraph;
    platform::IntfPtr<calc::TPolaFormul_implement> FPolaFormul;
    platform::IntfPtr<interfaces::IMainVovuVOZOvi_Events_ver1_0> FFeedBack;
    platform::IntfPtr<interfaces::IAppEvents> FAppEvents;
    platform::IntfPtr<interfaces::IOnGetDataStream> FOnGetDataStream;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSectionList> FDataLinkSectionList;
    // The form parameters file, opened on first use.
    std::unique_ptr<core::TFastMemIniFile> FIni;
    QString FIniFileName;
    std::unique_ptr<std::vector<std::pair<QString, platform::IntfPtr<TTecla3DodatkoweParametryPola>>>>
        FListaGraficznejDefinicjiPol;
    // Its entries by symbol, the one added last of each: a field number by its value,
    // any other symbol case-folded.
    QHash<uint32_t, int32_t> FListaGraficznejDefinicjiPolByNumber;
    QHash<QString, int32_t> FListaGraficznejDefinicjiPolIndex;
    // All movable fields in the order of their movement keys (the number written with
    // five digits; for a sub-field followed by "_" and its position from 1 so written),
    // built on first use. The key is kept as the number in the high and the position
    // in the low 16 bits, which orders as the texts do.
    std::unique_ptr<std::vector<std::pair<uint32_t, platform::IntfPtr<TTecla3Field>>>> FKolejkaPoruszaniaAllFields;
    std::vector<uint16_t> FKolejkaPoruszania;
    std::map<QString, TRNotes> FNotesList;
    QString FNotes;
    std::unique_ptr<std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Error>>> FExtErrors;
    // The call-back object's fields by user symbol, built on the first question after
    // its list changed (duplicates are asked for on every typed change).
    std::unique_ptr<QHash<QString, std::vector<TTecla3Field*>>> FUserSymbolIndex;
    uint32_t FUserSymbolIndexVersion = 0;
    const std::vector<TTecla3Field*>& ByUserSymbol(const QString& UserSymbol);
    std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_DataStream>> FDataStreamList;
    uint64_t FDataStreamsVersion = 0;
    platform::IntfPtr<interfaces::newcalc::INewCalcForm> FNewCalcForm;

    // Identity.
    QString FID, FNAME, FAlias, FAliasMatrix, FDataArea, FFormulSymbol, FDigXPackIDExt, FScripts;
    bool FScriptsRead = false;
    QString FHelpURL;
    bool FCzyHelpUstawiony = false;
    QString FDefaultCaptionForEmptyData;

    // Format settings.
    QChar FDecimalSeparator, FThousandSeparator, FDateSeparator;
    bool FUseThousandsSeparator = false;
    QString FDateFormat;
    bool FTerminatesAmountWithoutDecimal = false, FUpperCaseOutputText = false, FCrossedFieldsBlank = false;
    bool FAlwaysNullVisibleInCurrencyResult = false, FAlwaysNullVisibleInNumbersResult = false;
    bool FKontrolaUjemnychWartosci = false, FConvert32To160 = true, FItalicFontData = false;
    bool FCheckAllErrors = false, FSysValues = false, FNieZerujWynikowe = false;
    QString FFontNameData;
    TCrossType FDefaultCrossType = ct_x;
    QChar FInternalDecimalSeparator_, FInternalThousandSeparator_, FInternalDateSeparator_;
    QString FInternalShortDateFormat_;

    // The field build.
    platform::IntfPtr<TTecla3Field> FPole0;
    bool CzyPolaFormulZainicjalizowane = false;
    bool FUaktualnijPodpola = false;
    bool FCzyByloPierwszeObliczenia = false;
    bool FByloUstawTabStop = false;
    // The call-back object's list version the movement order was set for.
    uint32_t FMovementListVersion = 0;
    // The lists of the build in progress; null outside a build (a field asking for the
    // fields meanwhile finds them being built and gets no second build).
    TBuildLists* FBuild = nullptr;
    // The movement order is being set (a field asking for the fields meanwhile gets no
    // second one).
    bool FUstawianieTabStop = false;

    // Recalculation (recalc.cpp).
    void EnterCalculateLevel();
    void LeaveCalculateLevel() noexcept;
    void RunPasses(TTecla3Field* Sender, bool CalculateOnly, bool TestOnly, bool formatOnly, bool Allways);
    void SetObliczanePole(TTecla3Field* Field);
    // The field a pass works on for a number (field 0 for 0); none when missing.
    TTecla3Field* RunField(uint16_t NrPola);
    void ReportCalculationFailure(const QString& Message) noexcept;
    int32_t FCalculateLevel = 0;
    QString FOrgDir;
    int32_t TrwajaObliczeniaCount = 0;
    bool FZmienPodpolaPoObliczeniach = false;
    TFieldsInProgress FCalcInProgress;
    TFieldsInProgress FTestInProgress;

    // Calculation state.
    uint32_t FFStates = 1u << fs_TworzenieFormularza;
    int32_t FTrybObliczen = -1;
    bool FTrwajaObliczenia = false;
    bool TrwaDestroy = false;
    bool FIsDataLoad = false;
};

template <class F>
void TTecla3Fields::ObservedLoad(F&& Load)
{
    if (!FObservers) {
        Load();
        return;
    }
    ++FObservedLoads;
    try {
        Load();
    } catch (...) {
        if (--FObservedLoads == 0 && !FTrwajaObliczenia)
            NotifyObservers(interfaces::dek_Loaded);
        throw;
    }
    if (--FObservedLoads == 0 && !FTrwajaObliczenia)
        NotifyObservers(interfaces::dek_Loaded);
}

// Whether Symbol is a field number as the engine writes it (decimal, without leading
// zeros, at most 65535), and its value.
bool PlainFieldNumber(QStringView Symbol, uint32_t& Number);

// Makes documents bound to a loaded module; the program installs it as the
// process-wide interfaces::IEngineDocumentFactory.
interfaces::IEngineDocumentFactory& EngineDocumentFactory();

} // namespace calc::document
