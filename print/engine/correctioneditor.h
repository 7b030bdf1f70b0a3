#pragma once
// The field-position correction editor: a documents editor on the pages of one form that
// marks every corrected field with a dashed rectangle and lets the user pick a field and
// move or resize it, and the frame that holds it with the name, field list, position and
// size boxes. The model's rectangles are in 0.01 mm; the frame shows 0.1 mm.
#include "model/older/fieldrectangle.h"
#include "print/views/documentsviewer.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace model {
class TVKD2CustomFieldCorrect;
class TVKD2CustomFieldsCorrect;
} // namespace model

namespace print {

// The corrected rectangle of a field on its page: a field rectangle that, while none of
// its frames shows, paints as an aqua fill over a dashed aqua outline.
class TVKD2CorrectFieldRectangle : public model::TVKD2FieldRectangle
{
public:
    using model::TVKD2FieldRectangle::TVKD2FieldRectangle;
    static model::TVKD2BasicClass StaticClass();
    model::TVKD2BasicClass ClassType() const override { return StaticClass(); }
    model::TVKD2BasicGraph* CreateSame(model::IVKD2GraphDesign* ADesigner) const override
    {
        return new TVKD2CorrectFieldRectangle(ADesigner);
    }
    bool Transform(model::TPaintParams* APaintParams) override;
    void Paint(model::TPaintParams* APaintParams) override;
    // Any of the ordinary field frames shows (then it paints like a field rectangle).
    bool AnyFrameVisible() const { return VisibleCalcFrame() || VisibleDataRequiredFrame() || VisibleMouseFrame(); }
};

class TVKD2VCLCustomFieldsCorrectPositionEditor : public TVKD2VCLCustomDocumentsEditor
{
    Q_OBJECT
public:
    // Marker colours (Qt colours of the stored TColor values).
    static const QColor kLime; // $00FF00
    static const QColor kGreen; // $008000
    static const QColor kAqua; // $FFFF00
    static const QColor kBlue; // $FF0000
    static constexpr int kBlinkMs = 1000;

    explicit TVKD2VCLCustomFieldsCorrectPositionEditor(QWidget* AOwner = nullptr);
    ~TVKD2VCLCustomFieldsCorrectPositionEditor() override;

    model::TVKD2FieldDefinition* EditField() const { return FEditField; }
    TVKD2VCLCustomPagePanel* EditPanel() const { return FEditPanel; }
    model::TVKD2CustomFieldsCorrect* FieldsCorrect() const { return FFieldsCorrect; }
    // Releases the former set and holds one reference on the new one.
    void SetFieldsCorrect(model::TVKD2CustomFieldsCorrect* Value);

    // The correction of the edited field's symbol; created and added when missing and
    // ACreate is set. Nil without a set or an edited field.
    model::TVKD2CustomFieldCorrect* GetFieldCorrect(bool ACreate);
    bool OpenEdit(TVKD2VCLCustomPagePanel* APanel, model::TVKD2FieldDefinition* FieldDef, bool ByMouse) override;
    bool CloseEdit() override;
    void UpdateEditorPosition(TVKD2VCLCustomPagePanel* APanel) override;
    // Every field's correction rectangle made, moved or removed after the set.
    void UpdateFieldsCorrect();
    void UpdatePanels() override;
    // Every panel records its page again.
    void RepaintAllPages();

    // The field's own rectangle on the panel (logical units): the bounds of its elements
    // without its correction rectangle. False when the field has none there.
    static bool FieldOwnRect(TVKD2VCLCustomPagePanel* APanel, model::TVKD2FieldDefinition* AField,
                             render::TRect& ARect);
    // The marker's colour now; invalid without a marker.
    QColor MarkerColor() const;
    bool Blinking() const;
    // The blink timer's tick; public, so tests need not wait a second.
    void BlinkTimerFired();

private:
    void SetMarkerColor(const QColor& AColor);

    std::unique_ptr<TPrintTimer> FBlinkTimer; // made on first use
    model::TVKD2FieldDefinition* FEditField = nullptr;
    QPointer<TVKD2VCLCustomPagePanel> FEditPanel;
    model::TVKD2CustomFieldsCorrect* FFieldsCorrect = nullptr; // one reference held
    bool FCorrected = false; // the marker blinks blue / aqua
    QPointer<QWidget> FMarkerFill; // a child of the marker, gone with it
};

class TVKD2VCLFieldsCorrectPositionEditor : public TVKD2VCLCustomFieldsCorrectPositionEditor
{
    Q_OBJECT
public:
    using TVKD2VCLCustomFieldsCorrectPositionEditor::TVKD2VCLCustomFieldsCorrectPositionEditor;
};

class TVKD2VCLCustomFieldsCorrectFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTimer1Ms = 500;

    explicit TVKD2VCLCustomFieldsCorrectFrame(QWidget* AOwner = nullptr);
    ~TVKD2VCLCustomFieldsCorrectFrame() override;

    TVKD2VCLFieldsCorrectPositionEditor* FieldsCorrectPositionEditor() const { return FEditor; }
    TVKD2VCLFormuls* Formuls() const { return FFormuls; }
    model::TVKD2CustomFieldsCorrect* FieldsCorrect() const;
    // Also shows the set's title in the name box.
    void SetFieldsCorrect(model::TVKD2CustomFieldsCorrect* Value);
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool IsUpdateFrame() const { return FIsUpdateFrame; }
    std::function<void(QObject*)> OnSaveCorrect;

    // Once, after the form set and the correction set are given.
    void Init();
    // With unsaved changes the user confirms dropping them.
    void CloseQueryProc(QObject* Sender, bool& CanClose);
    // The controls after the edited field.
    void UpdateFrame();
    // "Zapamiętaj".
    void SaveCorrect();
    // 500 ms after the last position change; public, so tests need not wait.
    void Timer1Fired();
    bool Timer1Active() const;

    // The frame's controls, named as in its design.
    QLabel* l_FormulName;
    QLabel* l_CorrectName;
    QLineEdit* e_CorrectName;
    QLabel* l_FieldCaption;
    QComboBox* cb_FieldCaption;
    QLabel* l_FieldPosition;
    QLabel* l_X;
    QSpinBox* e_LeftPosition;
    QLabel* l_Y;
    QSpinBox* e_TopPosition;
    QLabel* Label4;
    QLabel* l_Width;
    QSpinBox* e_Width;
    QLabel* l_Height;
    QSpinBox* e_Height;
    QPushButton* b_FieldOK;
    QPushButton* b_Restore;
    QPushButton* b_ok;
    QPushButton* b_Cancel;
    QWidget* p_Right;
    QLabel* Hints[4];

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FillFieldList();
    void PositionChanged();
    void FieldChosen(int Index);
    void RestoreField();
    void NameEdited(const QString& Text);

    TVKD2VCLFieldsCorrectPositionEditor* FEditor;
    TVKD2VCLFormuls* FFormuls; // a child object
    std::unique_ptr<TPrintTimer> FTimer1;
    QWidget* FCloseQueryWindow = nullptr;
    bool FIsUpdateFrame = false;
    bool FModified = false;
};

} // namespace print
