/*
 * Wraps three kinds of model object, a form set, a page painter and a form design, in QObjects
 * that hold them by raw pointer. A notification handler watches the held object and clears the
 * pointer when that object is freed elsewhere. The setters move this watch from the old object to
 * the new one, and the destructors drop the handler before deleting what is still held. The form
 * set wrapper also starts with a set of its own and passes calls on to the held set, answering
 * null, zero or false when there is none.
 */
#include "print/engine/formsetcomponents.h"

#include "core/ui/messages.h"
#include "model/older/basic.h"
#include "model/older/formuldesign.h"
#include "model/older/pagepainter.h"
#include "platform/runtime/stringlist.h"
#include "render/canvas/drawingsettings.h"

namespace print {

namespace {

// A model component whose only work is to hear that the object it watches is freed.
std::unique_ptr<model::TVKD2BasicComponent>
MakeNotificationHandler(std::function<void(model::TVKD2BasicComponent*)> removed)
{
    // The callback captures its wrapper's raw pointer, so the handler must not outlive the wrapper
    // that owns it.
    auto handler = std::make_unique<model::TVKD2BasicComponent>();
    handler->SetOnNotification([removed = std::move(removed)](platform::TObject*, model::TVKD2BasicComponent* component,
                                                              model::TOperation operation) {
        if (operation == model::TOperation::opRemove)
            removed(component);
    });
    return handler;
}

} // namespace

// --- The form set -------------------------------------------------------------------------

TVKD2VCLFormuls::TVKD2VCLFormuls(QObject* AOwner) : QObject(AOwner)
{
    // Must exist before SetFormuls below, which registers it with the set. While the own set is
    // held, both fields point to the same object, so both tests can match in one call.
    FNotificationHandler = MakeNotificationHandler([this](model::TVKD2BasicComponent* component) {
        if (component == FFormuls)
            FFormuls = nullptr;
        if (component == FOwnFormuls)
            FOwnFormuls = nullptr;
    });
    FOwnFormuls = new model::TVKD2Formuls;
    Relay(*FOwnFormuls);
    SetFormuls(FOwnFormuls);
}

TVKD2VCLFormuls::~TVKD2VCLFormuls()
{
    // Destroying the handler first keeps its callback from writing to this half-destroyed object
    // during the delete. Deleting FFormuls is enough: FOwnFormuls is either the same set or null.
    // A set given by a caller is deleted here too.
    FNotificationHandler.reset();
    delete FFormuls;
}

void TVKD2VCLFormuls::Relay(model::TVKD2Formuls& set)
{
    // The stored callback is looked up at each request, so one assigned later still takes effect.
    // The sender it gets is this wrapper, not the model set; with no callback, definition stays as
    // it came in.
    set.SetOnGetFormulDefinition([this](platform::TObject*, const QString& symbol, const QString& version,
                                        model::TVKD2FormulDefinition*& definition) {
        if (FOnGetFormulDefinition)
            FOnGetFormulDefinition(this, symbol, version, definition);
    });
}

void TVKD2VCLFormuls::SetFormuls(model::TVKD2Formuls* Value)
{
    // Needed for more than speed: setting the own set again would otherwise reach the delete below
    // and leave FFormuls dangling.
    if (Value == FFormuls)
        return;
    model::TVKD2Formuls* old = FFormuls;
    if (old)
        old->RemoveFreeNotification(FNotificationHandler.get());
    FFormuls = Value;
    if (FFormuls)
        FFormuls->FreeNotification(FNotificationHandler.get());
    // Nobody else holds the set made here: it goes when another takes its place.
    if (old && old == FOwnFormuls) {
        FOwnFormuls = nullptr;
        // Runs after the watch is removed and FFormuls has moved on. A former set that came from a
        // caller is only let go, not deleted.
        delete old;
    }
}

void TVKD2VCLFormuls::SetFooterText(const QString& Value)
{
    // Set even for an empty text, so an empty footer still counts as given.
    FIsFooterText = true;
    FFooterText = Value;
    render::SetFooterText(Value);
}

void TVKD2VCLFormuls::Clear()
{
    if (FFormuls)
        FFormuls->Clear();
}

model::TVKD2FormulDefinition* TVKD2VCLFormuls::FormulDefByID(int ID) const
{
    return FFormuls ? FFormuls->FormulDefinitionByID(ID) : nullptr;
}

int TVKD2VCLFormuls::FormulDefCount() const
{
    return FFormuls ? FFormuls->FormulDefinitionCount() : 0;
}

model::TVKD2FormulDefinition* TVKD2VCLFormuls::GetFormulDef(int Index) const
{
    // Without a set the count is 0, so the range test fails for every index and FFormuls is not
    // dereferenced. With 3 definitions, 0 to 2 are valid, while -1 and 3 give null.
    return Index >= 0 && Index < FormulDefCount() ? FFormuls->GetFormulDefinition(Index) : nullptr;
}

model::TVKD2FormulData* TVKD2VCLFormuls::GetFormulData(int Index) const
{
    return Index >= 0 && Index < FormulDataCount() ? FFormuls->GetFormulData(Index) : nullptr;
}

model::TVKD2FormulData* TVKD2VCLFormuls::FormulDataByID(const QString& ID) const
{
    return FFormuls ? FFormuls->FormulDataByID(ID) : nullptr;
}

int TVKD2VCLFormuls::FormulDataCount() const
{
    return FFormuls ? FFormuls->FormulDataCount() : 0;
}

model::TVKD2FormulDefinition* TVKD2VCLFormuls::FormulDefinitionBySymbol(const QString& ASymbol,
                                                                        const QString& AVersion) const
{
    return FFormuls ? FFormuls->FormulDefinitionBySymbol(ASymbol, AVersion) : nullptr;
}

bool TVKD2VCLFormuls::LoadFromStrings(const platform::TStringList& AStrings)
{
    if (!FFormuls)
        return false;
    // Lives until the return, so it spans the whole load.
    core::TWaitCursor wait;
    return FFormuls->LoadFromStrings(AStrings);
}

void TVKD2VCLFormuls::SaveToStrings(platform::TStringList& AStrings)
{
    // Without a set, AStrings is left untouched.
    if (FFormuls)
        FFormuls->SaveToStrings(AStrings, true, true);
}

// --- The page painter ---------------------------------------------------------------------

TVKD2VCLPagePainter::TVKD2VCLPagePainter(QObject* AOwner) : QObject(AOwner)
{
    FNotificationHandler = MakeNotificationHandler([this](model::TVKD2BasicComponent* component) {
        if (component == FPagePainter)
            FPagePainter = nullptr;
    });
}

TVKD2VCLPagePainter::~TVKD2VCLPagePainter()
{
    model::TVKD2PagePainter* held = FPagePainter;
    FNotificationHandler.reset();
    delete held;
}

void TVKD2VCLPagePainter::SetPagePainter(model::TVKD2PagePainter* Value)
{
    // The former painter is unwatched but not deleted, so its caller must free it; the new one is
    // deleted by the destructor if still held then.
    if (FPagePainter)
        FPagePainter->RemoveFreeNotification(FNotificationHandler.get());
    FPagePainter = Value;
    if (FPagePainter)
        FPagePainter->FreeNotification(FNotificationHandler.get());
}

// --- The form design ----------------------------------------------------------------------

TVKD2VCLGraphicsDefinitions::TVKD2VCLGraphicsDefinitions(QObject* AOwner) : QObject(AOwner)
{
    FNotificationHandler = MakeNotificationHandler([this](model::TVKD2BasicComponent* component) {
        if (component == FGraphicDefs)
            FGraphicDefs = nullptr;
    });
}

TVKD2VCLGraphicsDefinitions::~TVKD2VCLGraphicsDefinitions()
{
    // The pointer is copied before the handler goes, and the delete then works on that copy.
    model::TVKD2FormulDesign* held = FGraphicDefs;
    FNotificationHandler.reset();
    delete held;
}

void TVKD2VCLGraphicsDefinitions::SetGraphicDefs(model::TVKD2FormulDesign* Value)
{
    if (FGraphicDefs)
        FGraphicDefs->RemoveFreeNotification(FNotificationHandler.get());
    FGraphicDefs = Value;
    if (FGraphicDefs)
        FGraphicDefs->FreeNotification(FNotificationHandler.get());
}

} // namespace print
