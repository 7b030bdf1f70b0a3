#include "model/older/corrections.h"

#include "model/older/classesregister.h"
#include "model/older/classinfo_p.h"
#include "model/older/fielddefinition.h"
#include "model/older/idbasiclist.h"
#include "model/older/xmlnode.h"

#include "platform/runtime/diagnostics.h"

#include <memory>

namespace model {

VKD2_ABSTRACT_IMPL(TVKD2CustomFieldCorrect)

VKD2_ABSTRACT_IMPL(TVKD2CustomFieldsCorrect)

namespace {

TVKD2ClassesRegister* RegisterOf(IVKD2GraphDesign* ADesign)
{
    return ADesign ? ADesign->GraphRegister() : GraphClassesRegister();
}

QString NamedMessage(const char* AText, const QString& AName)
{
    return QString::fromUtf8(AText).replace(QStringLiteral("%s"), AName);
}

// Union of two rectangles as the framework forms it: an empty one adds nothing.
TRect UnionRect(const TRect& a, const TRect& b)
{
    const auto empty = [](const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; };
    if (empty(a))
        return empty(b) ? TRect{} : b;
    if (empty(b))
        return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

std::unique_ptr<TVKD2FieldsCorrectList>& UserList()
{
    static std::unique_ptr<TVKD2FieldsCorrectList> list;
    return list;
}

} // namespace

// ---------------------------------------------------------------------------
// TVKD2CustomFieldCorrect

void TVKD2CustomFieldCorrect::AssignTo(TVKD2BasicGraph* Dest) const
{
    if (auto* dest = dynamic_cast<TVKD2CustomFieldCorrect*>(Dest)) {
        dest->FFieldSymbol = FFieldSymbol;
        dest->FRectNew = FRectNew;
    }
}

bool TVKD2CustomFieldCorrect::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    TVKD2BasicGraphNoAbstract::LoadFromNode(XMLParser, ActualNode);
    if (ActualNode.HasAttribute(QStringLiteral("SYMBOL")))
        FFieldSymbol = ActualNode.Attribute(QStringLiteral("SYMBOL"));
    else if (ActualNode.HasAttribute(QStringLiteral("S")))
        FFieldSymbol = ActualNode.Attribute(QStringLiteral("S"));
    bool result = true;
    TVKD2ClassesRegister* reg = RegisterOf(FFormulDesign);
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement())
        if (!LoadParamsFromNode(child, reg))
            result = false;
    return result;
}

// ---------------------------------------------------------------------------
// TVKD2CustomFieldsCorrect

TVKD2CustomFieldsCorrect::TVKD2CustomFieldsCorrect(IVKD2GraphDesign* ADesigner)
    : TVKD2BasicGraphNoAbstract(ADesigner), FFieldList(new TVKD2BasicGraphList)
{ }

TVKD2CustomFieldsCorrect::~TVKD2CustomFieldsCorrect()
{
    delete FFieldList;
}

QString TVKD2CustomFieldsCorrect::ID() const
{
    if (!FID.isEmpty())
        return FID;
    return QString(FTitle).replace(u' ', u'_');
}

QString TVKD2CustomFieldsCorrect::FormulSymbol() const
{
    return FFormulDesign ? FFormulDesign->FormulSymbol() : QString();
}

QString TVKD2CustomFieldsCorrect::FormulVersion() const
{
    return FFormulDesign ? FFormulDesign->FormulVersion() : QString();
}

int TVKD2CustomFieldsCorrect::Add(TVKD2CustomFieldCorrect* AFieldCorrect)
{
    if (!AFieldCorrect || AFieldCorrect->FieldSymbol().isEmpty()
        || FieldCorrectByFieldSymbol(AFieldCorrect->FieldSymbol()))
        return -1;
    return FFieldList->Add(AFieldCorrect);
}

TVKD2CustomFieldCorrect* TVKD2CustomFieldsCorrect::FieldCorrect(int Index) const
{
    return static_cast<TVKD2CustomFieldCorrect*>(FFieldList->Items(Index));
}

TVKD2CustomFieldCorrect* TVKD2CustomFieldsCorrect::FieldCorrectByFieldSymbol(const QString& ASymbol) const
{
    for (int i = 0; i < Count(); ++i)
        if (FieldCorrect(i)->FieldSymbol() == ASymbol)
            return FieldCorrect(i);
    return nullptr;
}

bool TVKD2CustomFieldsCorrect::RemoveFieldCorect(TVKD2CustomFieldCorrect* AFieldCorrect)
{
    return FFieldList->Remove(AFieldCorrect) >= 0;
}

int TVKD2CustomFieldsCorrect::Count() const
{
    return FFieldList->Count();
}

void TVKD2CustomFieldsCorrect::Clear()
{
    TVKD2BasicGraphNoAbstract::Clear();
    FFieldList->Clear();
}

void TVKD2CustomFieldsCorrect::AssignTo(TVKD2BasicGraph* Dest) const
{
    auto* dest = dynamic_cast<TVKD2CustomFieldsCorrect*>(Dest);
    if (!dest || dest == this)
        return;
    dest->FID = FID;
    dest->FTitle = FTitle;
    dest->FFieldList->Clear();
    for (int i = 0; i < Count(); ++i) {
        TVKD2CustomFieldCorrect* source = FieldCorrect(i);
        auto* copy = static_cast<TVKD2CustomFieldCorrect*>(source->CreateSame(dest->FFormulDesign));
        copy->Assign(*source);
        if (dest->Add(copy) < 0)
            FreeIfUnheld(copy);
    }
}

bool TVKD2CustomFieldsCorrect::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    if (ActualNode.HasAttribute(QStringLiteral("ID")))
        FID = ActualNode.Attribute(QStringLiteral("ID"));
    if (ActualNode.HasAttribute(QStringLiteral("TITLE")))
        FTitle = ActualNode.Attribute(QStringLiteral("TITLE"));
    else if (ActualNode.HasAttribute(QStringLiteral("T")))
        FTitle = ActualNode.Attribute(QStringLiteral("T"));
    TVKD2ClassesRegister* reg = RegisterOf(FFormulDesign);
    TUnknownElements unknown;
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement()) {
        const QString name = child.NodeName();
        TVKD2Basic* object = reg ? reg->CreateByKeyName(name) : nullptr;
        if (!object) {
            if (!reg || !reg->ClassByKeyName(name)) {
                if (!LoadParamsFromNode(child, reg))
                    unknown.Add(name);
            } else {
                AddErr(NamedMessage("Niewłaściwe miejsce elementu %s.", name));
            }
            continue;
        }
        if (auto* graph = dynamic_cast<TVKD2BasicGraph*>(object))
            graph->SetFormulDesign(FFormulDesign);
        const bool read = object->LoadFromNode(XMLParser, child);
        if (read) {
            // Appended as read: a second correction of one symbol stays, the first
            // is the one found.
            if (auto* correct = dynamic_cast<TVKD2CustomFieldCorrect*>(object))
                FFieldList->Add(correct);
            else
                AddErr(NamedMessage("Niewłaściwe miejsce elementu %s.", name));
        }
        if (object->RefCount() == 0)
            delete object;
    }
    unknown.Report([&](const QString& name) { return NamedMessage("Nieznany element %s.", name); },
                   [&](const QString& text) { AddErr(text); });
    return true;
}

// ---------------------------------------------------------------------------
// TVKD2FieldsCorrectList

int TVKD2FieldsCorrectList::Count(const QString& AFormulSymbol, const QString& AFormulVersion) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (FieldsCorrect(i)->FormulSymbol() == AFormulSymbol && FieldsCorrect(i)->FormulVersion() == AFormulVersion)
            ++n;
    return n;
}

TVKD2CustomFieldsCorrect* TVKD2FieldsCorrectList::FieldsCorrect(int Index) const
{
    return static_cast<TVKD2CustomFieldsCorrect*>(FList.Items(Index));
}

TVKD2CustomFieldsCorrect* TVKD2FieldsCorrectList::FieldsCorrectByID(const QString& AID) const
{
    for (int i = 0; i < Count(); ++i)
        if (FieldsCorrect(i)->ID() == AID)
            return FieldsCorrect(i);
    return nullptr;
}

TVKD2FieldsCorrectList& UserFieldsCorrectList()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    std::unique_ptr<TVKD2FieldsCorrectList>& list = UserList();
    if (!list)
        list = std::make_unique<TVKD2FieldsCorrectList>();
    return *list;
}

void FreeUserFieldsCorrectList()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    UserList().reset();
}

// ---------------------------------------------------------------------------
// Applying a set

void AddFieldCorrectPositions(IVKD2GraphDesign& ADesign, TVKD2DataFieldsDefinitions& AFields,
                              const TVKD2CustomFieldsCorrect& ASet, TVKD2IDBasicList& AEntries)
{
    TPaintParams params;
    for (int f = 0; f < AFields.Count(); ++f) {
        // 1.
        TVKD2FieldDefinition* field = AFields.FieldDefinition(f);
        const TVKD2CustomFieldCorrect* correct = ASet.FieldCorrectByFieldSymbol(field->Symbol());
        if (!correct)
            continue;
        // 2.
        const TRect k = correct->RectNew();
        TRect r = k;
        for (int i = 0; i < field->GraphicElementCount(); ++i) {
            TVKD2BasicGraph* element = ADesign.ElementByID(field->GetGraphicElementID(i));
            if (!element)
                continue;
            const TRect er = element->GetRect(&params, false);
            r = i == 0 ? er : UnionRect(r, er);
        }
        // 3.
        const int dw = r.Right - r.Left + 1;
        const int dh = r.Bottom - r.Top + 1;
        const double scaleWidth = dw == 0 ? 1.0 : double(k.Right - k.Left) / double(dw);
        const double scaleHeight = dh == 0 ? 1.0 : double(k.Bottom - k.Top) / double(dh);
        // 4.
        for (int i = 0; i < field->GraphicElementCount(); ++i) {
            TVKD2BasicGraph* element = ADesign.ElementByID(field->GetGraphicElementID(i));
            if (!element)
                continue;
            auto* entry = new TCorrectPositionElement;
            entry->SetID(element->ID());
            entry->ScaleHeight = scaleHeight;
            entry->ScaleWidth = scaleWidth;
            entry->OrgPosition = TPoint{r.Left, r.Top};
            entry->NewPosition = TPoint{k.Left, k.Top};
            AEntries.Add(entry);
        }
    }
}

} // namespace model
