#include "editor/classes/fieldeditor.h"

#include "core/text/numberutils.h"
#include "editor/controls/resourceform.h"
#include "editor/controls/timersource.h"
#include "interfaces/enginevalues.h"
#include "model/newer/documentdata.h"
#include "model/newer/fielddefs.h"
#include "model/newer/fieldformat.h"
#include "model/newer/fieldrectangle.h"

#include <algorithm>

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace editor {

using namespace interfaces;
using platform::IntfPtr;

TFieldRectangle::TFieldRectangle(QWidget* Parent, IFormularzeZUV_DataField* Field, model::IVKD5DaneDokumentu* Document)
    : QWidget(Parent), FDataField(Field), FDocument(Document)
{ }

TFieldRectangle::~TFieldRectangle() = default;

void TFieldRectangle::UpdatePanels(bool)
{ }

QString TFieldRectangle::FieldSymbol() const
{
    const auto* element = model::ObjectAs<model::TVKD5FieldRectangle>(SourceElement);
    if (!element)
        return {};
    // A rectangle bound to a field definition by the definition's list of elements
    // carries no symbol of its own.
    if (element->FieldSymbol().isEmpty() && element->DefinicjaPolaDanych())
        return element->DefinicjaPolaDanych()->GetSymbol();
    return element->FieldSymbol();
}

interfaces::IVKD5DefinicjaPolaDanych* TFieldRectangle::GetFieldDefinition() const
{
    const auto* element = model::ObjectAs<model::TVKD5FieldRectangle>(SourceElement);
    return element && element->DefinicjaPolaDanych() ? element->DefinicjaPolaDanych()->AsFieldDefinition() : nullptr;
}

void TFieldRectangle::SetDataField(IFormularzeZUV_DataField* Field, model::IVKD5DaneDokumentu* Document)
{
    FDataField = Field;
    FDocument = Document;
    FTextShown = false;
}

void TFieldRectangle::AddGraphicElement(TMainShape* Shape)
{
    if (Shape && std::find(FGraphicElements.begin(), FGraphicElements.end(), Shape) == FGraphicElements.end())
        FGraphicElements.emplace_back(Shape);
}

void TFieldRectangle::ApplyEditorFont(const QString& Name, uint8_t Styles, TAlphaColor Color)
{
    for (const TMainShapePtr& shape : FGraphicElements) {
        if (!dynamic_cast<ITextShape*>(shape.Get()))
            continue;
        shape->SetFontFamily(Name);
        shape->SetFontStyle(Styles);
        shape->SetColor(Color);
    }
}

QString TFieldRectangle::DisplayText() const
{
    if (!FDataField)
        return {};
    const auto value = FDataField->GetFieldValue();
    if (value && value->ValueType() == vt_Bool) {
        // A set switch shows its cross.
        const QString v = FDataField->GetValueAsText();
        const bool set = v == u"1" || v.startsWith(QStringLiteral("!!")) || v.compare(u"X", Qt::CaseInsensitive) == 0;
        return set ? QStringLiteral("X") : QString();
    }
    const QString text = FDataField->GetOutputText();
    if (!text.isEmpty())
        return text;
    // A typed amount has no shown text of the engine's yet: grouped as the document
    // shows amounts.
    const QString typed = FDataField->GetValueAsText();
    if (value && (value->ValueType() == vt_Currency || value->ValueType() == vt_Float)) {
        QString dateFormat;
        QChar dateChar, thousandChar, decimalChar;
        model::GetDataFieldFormat(nullptr, FDocument.Get(), FDataField.Get(), false, dateFormat, dateChar, thousandChar,
                                  decimalChar);
        return core::FormatNumbersInText(typed, decimalChar, thousandChar);
    }
    return typed;
}

void TFieldRectangle::UpdateText(bool Force, bool)
{
    const QString text = DisplayText();
    if (!Force && FTextShown && text == FShownText)
        return;
    FShownText = text;
    FTextShown = true;
    for (const TMainShapePtr& shape : FGraphicElements)
        if (auto* textShape = dynamic_cast<ITextShape*>(shape.Get()))
            textShape->SetTextShapeText(text);
}

void TFieldRectangle::UpdateFrame()
{ }

TMainFieldEditor::TMainFieldEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                                   QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator)
    : QObject(AParent),
      DecimalSeparator(ADecimalSeparator),
      ThousandSeparator(AThousandSeparator),
      DateSeparator(ADateSeparator),
      DateFormat(ADateFormat),
      FFieldRectangle(AFieldRectangle),
      FLayout(new QWidget(AParent))
{
    FLayout->setObjectName(QStringLiteral("EditorLayout"));
    FLayout->setFocusPolicy(Qt::StrongFocus);
    if (AFieldRectangle)
        FLayout->setGeometry(AFieldRectangle->geometry());
    FLayout->installEventFilter(this);
    FLayout->show();
}

TMainFieldEditor::~TMainFieldEditor()
{
    delete FLayout;
}

IFormularzeZUV_DataField* TMainFieldEditor::DataField() const
{
    return FFieldRectangle ? FFieldRectangle->DataField() : nullptr;
}

void TMainFieldEditor::Load(bool)
{ }

void TMainFieldEditor::Save(bool, bool Calculate)
{
    if (!FFieldRectangle || !Calculate)
        return;
    if (model::IVKD5DaneDokumentu* document = FFieldRectangle->DaneDokumentu())
        document->Calculate(DataField(), false, false, false, false);
}

void TMainFieldEditor::RunDeferred(std::function<void()> Action)
{
    FDeferredAction = std::move(Action);
    if (!FDeferredTimer)
        FDeferredTimer = NewEditorTimer(true, [this] {
            if (const std::function<void()> action = std::exchange(FDeferredAction, nullptr))
                action();
        });
    FDeferredTimer->Start(1);
}

void TMainFieldEditor::EscapeAction()
{
    Load(true);
    if (OnEscape)
        OnEscape(this);
}

bool TMainFieldEditor::KeyDown(int Key, const QString&, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        EscapeAction();
        return true;
    }
    return false;
}

void TMainFieldEditor::LayoutClicked()
{ }

void TMainFieldEditor::UpdateMenu()
{ }

void TMainFieldEditor::SetPopupMenu(QMenu* Menu)
{
    if (FPopupMenu != Menu)
        delete FPopupMenu;
    FPopupMenu = Menu;
}

bool TMainFieldEditor::eventFilter(QObject* Object, QEvent* Event)
{
    if (Object != FLayout)
        return QObject::eventFilter(Object, Event);
    switch (Event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(Event);
        return KeyDown(key->key(), key->text(), key->modifiers());
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
            LayoutClicked();
            return true;
        }
        break;
    case QEvent::ContextMenu:
        UpdateMenu();
        if (FPopupMenu) {
            FPopupMenu->popup(static_cast<QContextMenuEvent*>(Event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(Object, Event);
}

TMainCheckBoxEditor::TMainCheckBoxEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                                         QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator)
    : TMainFieldEditor(AParent, AFieldRectangle, ADecimalSeparator, AThousandSeparator, ADateFormat, ADateSeparator)
{
    Layout()->setCursor(Qt::PointingHandCursor);
}

namespace {
IntfPtr<IFormularzeZUV_BoolValue> CheckBoxBoolValue(IFormularzeZUV_DataField* Field)
{
    IntfPtr<IFormularzeZUV_BoolValue> value;
    if (Field)
        if (const IntfPtr<IFormularzeZUV_Value> any = Field->GetFieldValue(); any && any->ValueType() == vt_Bool)
            platform::Supports(any, value);
    return value;
}
} // namespace

void TMainCheckBoxEditor::Click()
{
    TFieldRectangle* rectangle = FieldRectangle();
    if (!rectangle || rectangle->ReadOnlyForEditing)
        return;
    const IntfPtr<IFormularzeZUV_BoolValue> value = CheckBoxBoolValue(DataField());
    if (!value)
        return;
    value->SetValue(!value->GetValue());
    FModified = true;
    Save(false, true);
    if (OnAcceptValue)
        OnAcceptValue(this);
    Load(false);
    if (FieldRectangle())
        FieldRectangle()->UpdatePanels(false);
    FModified = false;
}

bool TMainCheckBoxEditor::KeyDown(int Key, const QString& Text, Qt::KeyboardModifiers Shift)
{
    if (Text == u" " || Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Click();
        return true;
    }
    return TMainFieldEditor::KeyDown(Key, Text, Shift);
}

void TMainCheckBoxEditor::LayoutClicked()
{
    Click();
}

void TMainCheckBoxEditor::UpdateMenu()
{
    if (!PopupMenu()) {
        QMenu* menu = ResourceForm()->NewPopupMenu(QStringLiteral("pm_checkbox"), Layout());
        for (QAction* action : menu->actions())
            if (StyleNameOf(action) == u"checked") {
                action->setCheckable(true);
                connect(action, &QAction::triggered, this, [this] { RunDeferred([this] { Click(); }); });
            }
        SetPopupMenu(menu);
    }
    if (const IntfPtr<IFormularzeZUV_BoolValue> value = CheckBoxBoolValue(DataField()))
        for (QAction* action : PopupMenu()->actions())
            if (StyleNameOf(action) == u"checked")
                action->setChecked(value->GetValue());
}

} // namespace editor
