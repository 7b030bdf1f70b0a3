#pragma once
// Components that hold objects of the older form model for windows, frames and the print
// engine: a form set, a page painter and a form design. Each is a QObject (freed with
// its parent) that hears when the model object it holds is freed elsewhere, through a
// model component that receives the model's free notifications.
#include "model/older/formuls.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace platform {
class TStringList;
}
namespace model {
class TVKD2BasicComponent;
class TVKD2FormulData;
class TVKD2FormulDefinition;
class TVKD2FormulDesign;
class TVKD2PagePainter;
} // namespace model

namespace print {

// The definition call-back of the component: the same as the form set's, with the
// component as Sender.
using TGetFormulDefinitionEvent =
    std::function<void(QObject* Sender, const QString& DefFormulSymbol, const QString& DefFormulVersion,
                       model::TVKD2FormulDefinition*& FormulDefinition)>;

class TVKD2VCLFormuls : public QObject
{
    Q_OBJECT
public:
    explicit TVKD2VCLFormuls(QObject* AOwner = nullptr);
    ~TVKD2VCLFormuls() override;

    // The held set; nil after it was freed elsewhere.
    model::TVKD2Formuls* Formuls() const { return FFormuls; }
    // Holds another set: the set the component made itself is freed, a set set here
    // is freed with the component.
    void SetFormuls(model::TVKD2Formuls* Value);
    const TGetFormulDefinitionEvent& OnGetFormulDefinition() const { return FOnGetFormulDefinition; }
    void SetOnGetFormulDefinition(TGetFormulDefinitionEvent Value) { FOnGetFormulDefinition = std::move(Value); }
    // Replaces the printed-by footer on every page drawn from now on, in every set.
    void SetFooterText(const QString& Value);
    bool IsFooterText() const { return FIsFooterText; }

    void Clear();
    model::TVKD2FormulDefinition* FormulDefByID(int ID) const;
    int FormulDefCount() const;
    model::TVKD2FormulDefinition* GetFormulDef(int Index) const;
    model::TVKD2FormulData* GetFormulData(int Index) const;
    model::TVKD2FormulData* FormulDataByID(const QString& ID) const;
    int FormulDataCount() const;
    model::TVKD2FormulDefinition* FormulDefinitionBySymbol(const QString& ASymbol, const QString& AVersion) const;
    // Reads definitions and documents from XML lines under the wait cursor; the set's
    // success flag.
    bool LoadFromStrings(const platform::TStringList& AStrings);
    // The whole set, definitions and documents, as XML lines.
    void SaveToStrings(platform::TStringList& AStrings);

private:
    void Relay(model::TVKD2Formuls& set);

    QString FFooterText;
    model::TVKD2Formuls* FFormuls = nullptr;
    model::TVKD2Formuls* FOwnFormuls = nullptr; // the set made here, while held
    std::unique_ptr<model::TVKD2BasicComponent> FNotificationHandler;
    TGetFormulDefinitionEvent FOnGetFormulDefinition;
    bool FIsFooterText = false;
};

class TVKD2VCLPagePainter : public QObject
{
    Q_OBJECT
public:
    explicit TVKD2VCLPagePainter(QObject* AOwner = nullptr);
    ~TVKD2VCLPagePainter() override;
    model::TVKD2PagePainter* PagePainter() const { return FPagePainter; }
    void SetPagePainter(model::TVKD2PagePainter* Value);

private:
    std::unique_ptr<model::TVKD2BasicComponent> FNotificationHandler;
    model::TVKD2PagePainter* FPagePainter = nullptr;
};

class TVKD2VCLGraphicsDefinitions : public QObject
{
    Q_OBJECT
public:
    explicit TVKD2VCLGraphicsDefinitions(QObject* AOwner = nullptr);
    ~TVKD2VCLGraphicsDefinitions() override;
    model::TVKD2FormulDesign* GraphicDefs() const { return FGraphicDefs; }
    void SetGraphicDefs(model::TVKD2FormulDesign* Value);

private:
    model::TVKD2FormulDesign* FGraphicDefs = nullptr;
    std::unique_ptr<model::TVKD2BasicComponent> FNotificationHandler;
};

} // namespace print
