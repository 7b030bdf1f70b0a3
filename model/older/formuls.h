#pragma once
// The form set of the older model: the form definitions (FDEF: header, page lists
// and design) shared by reference among the filled documents (DOCDATA: header and
// field values) read from one text. Viewers and printing hold it.
#include "model/older/basic.h"
#include "model/older/filleddata.h"
#include "model/older/formuldesign.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace model {

class TVKD2FormulDefinition;
class TVKD2FormulData;

struct TRDefaultPage
{
    int ID = 0;
    int PageNum = 0;
    bool EmptyPage = false;
};

struct TRDualPages
{
    int Page1ID = 0;
    int Page2ID = 0;
    int PageNum = 0;
    bool EmptyPage = false;
};

// One form definition: its header keys, the page lists of single- and dual-page
// printing, and its design.
class TVKD2FormulDefinition : public TVKD2CustomFormulDefinition
{
public:
    explicit TVKD2FormulDefinition(TVKD2BasicComponent* AOwner = nullptr);
    ~TVKD2FormulDefinition() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    // Keeps the whole text as LoadedXML, then reads the first child of "root".
    bool LoadFromStrings(const platform::TStringList& AStrings) override;
    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;
    bool AddParamValues(const QString& AName, const TVariants& AValues) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    // The FDEF element with its symbol and version, header keys, the design's
    // graphics and the field definitions.
    void SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData) override;
    void SetResInstance(uintptr_t ResInstance) override;
    uintptr_t ResInstance() const { return FResInstance; }

    QString Symbol() const { return FSymbol; }
    void SetSymbol(const QString& v) { FSymbol = v; }
    QString Version() const { return FVersion; }
    void SetVersion(const QString& v) { FVersion = v; }
    QString Caption() const { return FCaption; }
    QString ShortCaption() const { return FShortCaption; }
    QString FormulFamilyShortCaption() const { return FFormulFamilyShortCaption; }
    QString FormulFamilySymbol() const { return FFormulFamilySymbol; }
    int FormulVersion() const { return FFormulVersion; }
    QString GroupShortCaption() const { return FGroupShortCaption; }
    void SetGroupShortCaption(const QString& v) { FGroupShortCaption = v; }
    QString DecimalChar() const { return FDecimalChar; }
    QString ThousandChar() const { return FThousandChar; }
    QString DateChar() const { return FDateChar; }
    QString DateFormat() const { return FDateFormat; }
    // A process-wide number given on first request (1, 2, 3 ... in order).
    int ID();
    void SetID(int Value) override;
    QString LoadedXML() const { return FLoadedXML; }
    bool UzupelnijNieparzysteStrony() const { return FUzupelnijNieparzysteStrony; }
    void SetUzupelnijNieparzysteStrony(bool v) { FUzupelnijNieparzysteStrony = v; }

    TVKD2FormulDesign* FormulDesign() const { return FFormulDesign; }
    const TGetTextAndParamForFieldEvent& OnGetTextForField() const { return FOnGetTextForField; }
    void SetOnGetTextForField(TGetTextAndParamForFieldEvent Value);

    // The pages of single-page printing (filled from the design's pages while
    // empty); past the list's end the blank page. Raise "Przekroczenie zakresu."
    // outside the count.
    TRDefaultPage GetDefaultPage(int Index);
    int DefaultPageCount();
    TRDualPages GetDualPages(int Index) const;
    int DualPagesCount() const;
    QString GetPagesToPrint(bool ADualPageMode) const { return FPagesToPrint[ADualPageMode ? 1 : 0]; }
    void SetPagesToPrint(bool ADualPageMode, const QString& v) { FPagesToPrint[ADualPageMode ? 1 : 0] = v; }
    QString GetPagesToPrintOld(bool ADualPageMode) const { return FPagesToPrintOld[ADualPageMode ? 1 : 0]; }
    void SetPagesToPrintOld(bool ADualPageMode, const QString& v) { FPagesToPrintOld[ADualPageMode ? 1 : 0] = v; }

    int PageDefCount() const;
    TVKD2PageDefinition* GetPageDef(int index) const;
    TVKD2PageDefinition* PageDefByID(int APageID) const;
    // A clone of the page, right after it with ASeq, else at the end; 0 without a
    // design or source.
    int ClonePageDefinition(int ASourcePageDefID, int AClonePageDefID, bool ASeq);
    bool DeletePageDefinition(int APageDefID);

protected:
    void UpdateMaxID() override;

private:
    void UpdateDefaultPages();
    void SetFormulDesign(TVKD2FormulDesign* ADesign);
    void DesignDefaultParams(TRDefaultParams& AParams) const;

    QString FSymbol;
    QString FVersion;
    QString FCaption;
    QString FShortCaption;
    QString FFormulFamilyShortCaption;
    QString FFormulFamilySymbol;
    int FFormulVersion = 0;
    QString FGroupShortCaption;
    QString FDecimalChar;
    QString FThousandChar;
    QString FDateChar;
    QString FDateFormat;
    std::vector<TRDefaultPage> FDefaultPages;
    std::vector<TRDualPages> FDualPagesList;
    bool FUzupelnijNieparzysteStrony = false;
    QString FPagesToPrint[2];
    QString FPagesToPrintOld[2];
    TVKD2FormulDesign* FFormulDesign = nullptr;
    QString FLoadedXML;
    TGetTextAndParamForFieldEvent FOnGetTextForField;
    uintptr_t FResInstance = 0;
    bool FHasID = false;
};

// The definitions of a set under Symbol + "_" + Version (letter case ignored), with a
// record of every reference the set took.
class TVKD2FormulDefinitionList : public TVKD2BasicComponent
{
public:
    explicit TVKD2FormulDefinitionList(TVKD2BasicComponent* AOwner = nullptr);
    ~TVKD2FormulDefinitionList() override;

    // Lists the definition (one reference taken and recorded) and answers its index;
    // -1 and nothing done when one of that symbol and version is listed.
    int Add(TVKD2FormulDefinition* AFormulDefinition);
    void AddRef(TVKD2FormulDefinition* AFormulDefinition);
    // Gives back one recorded reference; unlists the definition when it went or no
    // record of it is left.
    void ReleaseRef(TVKD2FormulDefinition* AFormulDefinition);
    void Clear() override;
    // With a version: by key; without: the first listed of exactly that symbol.
    TVKD2FormulDefinition* GetFormulDefinition(const QString& ASymbol, const QString& AVersion) const;
    TVKD2FormulDefinition* GetItemByID(int AID) const;
    TVKD2FormulDefinition* GetItems(int Index) const;
    int Count() const { return int(FList.size()); }
    int RefCountOf(const TVKD2FormulDefinition* AFormulDefinition) const;

private:
    struct Entry
    {
        QString key; // folded
        TVKD2FormulDefinition* item;
    };
    int IndexOfKey(const QString& AKey, bool& AFound) const;

    std::vector<Entry> FList; // sorted by key
    std::vector<TVKD2FormulDefinition*> FRefList;
};

// One filled document: its header and its field values.
class TVKD2FormulData : public TVKD2CustomFormulData
{
public:
    explicit TVKD2FormulData(TVKD2BasicComponent* AOwner = nullptr);
    ~TVKD2FormulData() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;
    bool AddParamValues(const QString& AName, const TVariants& AValues) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    // The DOCDATA element with its ID, header and field values.
    void SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData) override;

    QString FormulDefSymbol() const { return FFormulDefSymbol; }
    void SetFormulDefSymbol(const QString& v) { FFormulDefSymbol = v; }
    QString FormulDefVersion() const { return FFormulDefVersion; }
    void SetFormulDefVersion(const QString& v) { FFormulDefVersion = v; }
    QString Alias() const { return FAlias; }
    QString MainDataID() const { return FMainDataID; }
    // The document's own non-empty separators and date format.
    void GetDefaultParams(TRDefaultParams& RDefaultParams) override;

    TVKD2FormulDefinition* FormulDefinition() const { return FFormulDefinition; }
    // Takes a reference to the new definition and gives back the old one's.
    void SetFormulDefinition(TVKD2FormulDefinition* Value);
    TVKD2FormulDesign* FormulDesign() const;

    // The field values, in reading order.
    TVKD2DataList& FieldDataList() const { return *FFieldDataList; }
    TVKD2CustomFieldData* GetFieldData(int Index) const;
    void SetFieldData(int Index, TVKD2CustomFieldData* Value);
    void ClearModified();
    // An empty DOCDATA text of this document's definition and separators.
    QString GetEmptyDataXML();

private:
    QString FFormulDefSymbol;
    QString FFormulDefVersion;
    QString FAlias;
    QString FMainDataID;
    QString FDecimalChar;
    QString FThousandChar;
    QString FDateChar;
    QString FDateFormat;
    std::unique_ptr<TVKD2DataList> FFieldDataList;
    TVKD2FormulDefinition* FFormulDefinition = nullptr;
};

using TGetFormulDefinitionEvent =
    std::function<void(platform::TObject* Sender, const QString& DefFormulSymbol, const QString& DefFormulVersion,
                       TVKD2FormulDefinition*& FormulDefinition)>;

class TVKD2Formuls : public TVKD2BasicManager
{
public:
    explicit TVKD2Formuls(TVKD2BasicComponent* AOwner = nullptr);
    ~TVKD2Formuls() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    // Adds the definitions and documents of a text and binds each document's field
    // values to its definition's fields. A text that is not well-formed or has no
    // "root" is reported in the error list and answers false; what was read stays.
    bool LoadFromStrings(const platform::TStringList& AStrings) override;
    // Appends "<root>" with the definitions (in key order) and, with AFormulData, the
    // documents.
    void SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData) override;
    void SetResInstance(uintptr_t ResInstance) override { FResInstance = ResInstance; }
    void Clear() override;

    int FormulDefinitionCount() const { return FFormulDefinitionList->Count(); }
    TVKD2FormulDefinition* GetFormulDefinition(int Index) const { return FFormulDefinitionList->GetItems(Index); }
    TVKD2FormulDefinition* FormulDefinitionByID(int AID) const { return FFormulDefinitionList->GetItemByID(AID); }
    TVKD2FormulDefinition* FormulDefinitionBySymbol(const QString& ASymbol, const QString& AVersion) const;
    const TVKD2FormulDefinitionList& FormulDefinitionList() const { return *FFormulDefinitionList; }
    int FormulDataCount() const { return int(FFormulDataList.size()); }
    TVKD2FormulData* GetFormulData(int Index) const;
    TVKD2FormulData* FormulDataByID(const QString& AID) const;
    // Removes the document and gives back the set's reference to its definition.
    bool FormulDataRemove(const QString& AFormulDataID);

    const TGetFormulDefinitionEvent& OnGetFormulDefinition() const { return FOnGetFormulDefinition; }
    void SetOnGetFormulDefinition(TGetFormulDefinitionEvent Value) { FOnGetFormulDefinition = std::move(Value); }
    // The set's answer to a design asking for a field's text in one of its documents.
    void GetTextForField(const QString& DataSymbol, int ASubFieldID, const QString& AFormulDataID, bool& exist,
                         QString& Text, TRParamForFieldData& Param) const;

private:
    void ReadDefinition(TVKD2XMLParser& AParser, const TXMLNode& ANode, TVKD2FormulDefinition* ADefinition);
    void ReadDocument(TVKD2XMLParser& AParser, const TXMLNode& ANode, TVKD2FormulData* AData);
    // Binds the field values of the documents read by this load, and of earlier ones
    // still without a definition (an earlier one with a definition was bound when it was
    // read, to the definition it still holds).
    void BindFieldValues();
    TGetTextAndParamForFieldEvent FieldTextHandler();
    int IndexOfData(const QString& AID) const;

    std::unique_ptr<TVKD2FormulDefinitionList> FFormulDefinitionList;
    std::vector<TVKD2FormulData*> FFormulDataList;
    TGetFormulDefinitionEvent FOnGetFormulDefinition;
    uintptr_t FResInstance = 0;
    std::vector<TVKD2FormulData*> FLoadRead; // the documents the running load read
};

// The empty DOCDATA text, one line; the values are escaped for their places.
QString MakeEmptyDocDataXML(const QString& AID, const QString& AFormDefSymbol, const QString& AFormDefVersion,
                            const QString& ADecimalChar, const QString& AThousandChar, const QString& ADateChar,
                            const QString& ADateFormat);

enum class TVKD2FileType { aft_unknown, aft_Tecla3DLL, aft_Tecla3DLLRar, aft_VKD2XML };

struct TVKD2RegisteredFormulFilesRecord
{
    QString FileNamePath;
    TVKD2FileType FileType = TVKD2FileType::aft_unknown;
    QString FormulSymbol;
    QString FormulVersion;
};

// The process-wide register of definition files, by Symbol + "_" + Version and by
// file name without folder (letter case ignored in both).
class TVKD2RegisteredFormulFiles
{
public:
    TVKD2RegisteredFormulFiles();
    ~TVKD2RegisteredFormulFiles();
    TVKD2RegisteredFormulFiles(const TVKD2RegisteredFormulFiles&) = delete;
    TVKD2RegisteredFormulFiles& operator=(const TVKD2RegisteredFormulFiles&) = delete;

    // Answers the index of the symbol and version in the symbol list, adding a record
    // when they are new.
    int Add(const QString& AFileName, const QString& AFormulSymbol, const QString& AFormulVersion,
            TVKD2FileType AFileType);
    QString GetFileName(const QString& AFormulSymbol, const QString& AFormulVersion) const;
    const TVKD2RegisteredFormulFilesRecord* GetItemByFileName(const QString& AFileName) const;
    int Count() const;
    void Clear();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Created on first use; freed by the model's shut-down.
TVKD2RegisteredFormulFiles& RegisteredFormulFiles();
void FreeRegisteredFormulFiles();

} // namespace model
