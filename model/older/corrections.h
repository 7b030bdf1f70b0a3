#pragma once
// Field-position corrections: a named set of corrected rectangles, one per field
// symbol, that moves and resizes the elements of those fields when a page is
// painted (so that a printout fits a pre-printed paper form).
#include "model/older/graph.h"

#include <QHash>
#include <cstdint>

namespace model {

class TVKD2DataFieldsDefinitions;
class TVKD2IDBasicList;

// One corrected field: its symbol and its new rectangle in logical units.
class TVKD2CustomFieldCorrect : public TVKD2BasicGraphNoAbstract
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2BasicGraphNoAbstract::TVKD2BasicGraphNoAbstract;
    QString FieldSymbol() const { return FFieldSymbol; }
    void SetFieldSymbol(const QString& Value);
    TRect RectNew() const { return FRectNew; }
    void SetRectNew(const TRect& Value) { FRectNew = Value; }

    // Copies symbol and rectangle into another correction.
    virtual void AssignTo(TVKD2BasicGraph* Dest) const;
    void Assign(const TVKD2CustomFieldCorrect& Source) { Source.AssignTo(this); }
    // True only when every child element was taken.
    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;

    // Grows whenever a correction that something holds changes its symbol, so that a
    // set's symbol index knows when it may be stale.
    static uint64_t SymbolGeneration();

protected:
    TRect FRectNew;

private:
    // Every change of the symbol goes through here.
    void StoreFieldSymbol(const QString& Value);

    QString FFieldSymbol;
};

// A named set of corrections for one form.
class TVKD2CustomFieldsCorrect : public TVKD2BasicGraphNoAbstract
{
    VKD2_ABSTRACT_CLASS()
public:
    explicit TVKD2CustomFieldsCorrect(IVKD2GraphDesign* ADesigner = nullptr);
    ~TVKD2CustomFieldsCorrect() override;

    // The stored ID, or the title with every blank replaced by "_" when there is none.
    QString ID() const;
    QString StoredID() const { return FID; }
    using TVKD2BasicGraphNoAbstract::SetID;
    void SetID(const QString& Value) { FID = Value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    // Those of the set's design; empty without one.
    QString FormulSymbol() const;
    QString FormulVersion() const;

    // -1 (nothing added) for nil, an empty symbol, or a symbol the set has already.
    int Add(TVKD2CustomFieldCorrect* AFieldCorrect);
    TVKD2CustomFieldCorrect* FieldCorrect(int Index) const;
    // The first correction with exactly that symbol.
    TVKD2CustomFieldCorrect* FieldCorrectByFieldSymbol(const QString& ASymbol) const;
    // Removes and releases; true when it was there.
    bool RemoveFieldCorect(TVKD2CustomFieldCorrect* AFieldCorrect);
    int Count() const;
    void Clear() override;
    // Copies ID, title and a copy of every correction into another set.
    virtual void AssignTo(TVKD2BasicGraph* Dest) const;
    void Assign(const TVKD2CustomFieldsCorrect& Source) { Source.AssignTo(this); }
    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;

protected:
    // Call after any change of FFieldList made other than through Add.
    void FieldListChanged() { FIndexValid = false; }

    TVKD2BasicGraphList* FFieldList;
    QString FID;
    QString FTitle;

private:
    // Symbol -> the first correction with it, built on the first look-up after a change,
    // so that a look-up per field of a large form stays O(1).
    const QHash<QString, TVKD2CustomFieldCorrect*>& SymbolIndex() const;

    mutable QHash<QString, TVKD2CustomFieldCorrect*> FBySymbol;
    mutable uint64_t FIndexGeneration = 0;
    mutable bool FIndexValid = false;
};

// A list of correction sets; it holds one reference on each.
class TVKD2FieldsCorrectList : public platform::TObject
{
public:
    TVKD2FieldsCorrectList() = default;
    ~TVKD2FieldsCorrectList() override = default;
    int Add(TVKD2CustomFieldsCorrect* AFieldsCorrect) { return FList.Add(AFieldsCorrect); }
    // Answers the former index, -1 when absent.
    int Remove(TVKD2CustomFieldsCorrect* AFieldsCorrect) { return FList.Remove(AFieldsCorrect); }
    int IndexOf(const TVKD2CustomFieldsCorrect* AFieldsCorrect) const { return FList.IndexOf(AFieldsCorrect); }
    void Clear() { FList.Clear(); }
    int Count() const { return FList.Count(); }
    // The number of sets for that form symbol and version.
    int Count(const QString& AFormulSymbol, const QString& AFormulVersion) const;
    TVKD2CustomFieldsCorrect* FieldsCorrect(int Index) const;
    // The first set whose ID is exactly AID.
    TVKD2CustomFieldsCorrect* FieldsCorrectByID(const QString& AID) const;

private:
    TVKD2BasicGraphList FList;
};

// The user's own correction sets, for the whole run; made on first use. Main thread
// only.
TVKD2FieldsCorrectList& UserFieldsCorrectList();
// Frees the list (model shut-down and tests).
void FreeUserFieldsCorrectList();

// Adds to AEntries the move of every element of every field that ASet corrects: the
// field's elements keep their places relative to the top-left corner of their union,
// scaled so that the union fills the corrected rectangle, whose top-left corner the
// union's corner moves to. Fields without a correction, corrections without a field
// and IDs without an element change nothing.
void AddFieldCorrectPositions(IVKD2GraphDesign& ADesign, TVKD2DataFieldsDefinitions& AFields,
                              const TVKD2CustomFieldsCorrect& ASet, TVKD2IDBasicList& AEntries);

} // namespace model
