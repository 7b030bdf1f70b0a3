#pragma once

// Routines of the page editor that its classes and the document window share: the
// codes of a crossed check box, colour conversion, questions about a data field and
// its sub-fields, the identifiers and builders of the error box's messages, and the
// walkers up a control's parents.

#include "editor/controls/textlabel.h"
#include "interfaces/enginedocument.h"

#include <QString>

class QObject;
class QWidget;

namespace interfaces {
class IVKD5DefinicjaFormularza;
}
namespace model {
class IVKD5DaneDokumentu;
}

namespace editor {

class TFMErrorBox;
using interfaces::IFormularzeZUV_DataField;
using interfaces::IVKD5DefinicjaFormularza;
using model::IVKD5DaneDokumentu;

// --- mark codes ----------------------------------------------------------------------

// An empty value that is set: the code of the cross type ("!!x", "!!-", "!!/", "!!\";
// empty for the other types); a one-character "-", "/", "X", "x" or "\": its code;
// anything else unchanged.
QString CheckBoxMarkText(const QString& Value, bool IsSet, interfaces::TCrossType CrossType);
// Empty for a mark code, otherwise Text.
QString StripCheckBoxMark(const QString& Text);
// More than 30 characters.
bool IsLongText(const QString& Text);

// --- colours -------------------------------------------------------------------------

// A Windows colour (red in the low byte) as an opaque alpha colour, and back.
TAlphaColor ColorToAlphaColor(uint32_t Color);
uint32_t AlphaColorToColor(TAlphaColor AlphaColor);

// --- data fields ---------------------------------------------------------------------

bool IsSubFieldOf(IFormularzeZUV_DataField* Parent, IFormularzeZUV_DataField* Field);
// The field's range raised to its sub-fields' highest.
interfaces::TFormularzeZUV_ErrorRange MaxErrorRange(IFormularzeZUV_DataField* Field);
// One of the field's errors, or of a sub-field whose parent is not the field itself,
// has the range.
bool HasErrorOfRange(IFormularzeZUV_DataField* Field, interfaces::TFormularzeZUV_ErrorRange Range);
// The field or a sub-field is a tab stop that can be edited.
bool HasInputStop(IFormularzeZUV_DataField* Field);
// A switch's notes are its parent's.
QString FieldNotes(IFormularzeZUV_DataField* Field);
// The field rectangles' test for a field still to be filled in.
bool IsFieldToFill(IFormularzeZUV_DataField* Field, IFormularzeZUV_DataField* Owner, bool SubFieldRule);

// --- messages ------------------------------------------------------------------------

// The definition's error header, a space and Text, when Prefixed and Text is not blank.
QString FormMessagePrefix(IVKD5DefinicjaFormularza* Definition, bool Prefixed, const QString& Text);

// The identifiers of the box's messages. Hidden identifiers are stored with the
// document, so their form never changes.
QString DocumentErrorMessageID(const QString& DocID, interfaces::IFormularzeZUV_Error* Error);
QString FieldErrorMessageID(const QString& DocID, IFormularzeZUV_DataField* Field, const QString& ErrorText);
QString FieldNoteMessageID(const QString& DocID, IFormularzeZUV_DataField* Field);
QString DocumentNoteMessageID(const QString& DocID);
QString ReadOnlyMessageID(const QString& DocID);
// What a click on a field's message opens.
QString FieldMessageLink(const QString& DocID, IFormularzeZUV_DataField* Field);
inline constexpr const char16_t* kFormTestVersionID = u"FormTestVersion";
inline constexpr const char16_t* kFormIsNotCurrencyID = u"FormIsNotCurrency";
inline constexpr const char16_t* kFormIsNotCurrencyDateStartID = u"FormIsNotCurrencyDateStart";
inline constexpr const char16_t* kFormIsNotCurrencyDateEndID = u"FormIsNotCurrencyDateEnd";

// The document's errors, note, read-only notice and the form's validity notices.
void AddDocumentMessages(IVKD5DefinicjaFormularza* Definition, bool Prefixed, IVKD5DaneDokumentu* DocData,
                         bool ReadOnly, bool WithNote, TFMErrorBox* Box);
// The test-version notice, the field's errors with its separators and position, its
// note and the read-only notice. Nothing without a field.
void AddFieldMessages(IVKD5DefinicjaFormularza* Definition, bool Prefixed, IVKD5DaneDokumentu* DocData, bool ReadOnly,
                      bool WithNote, bool WithLink, IFormularzeZUV_DataField* Field, TFMErrorBox* Box);

// --- walkers -------------------------------------------------------------------------

class IFMEditorController;
// The nearest object from Object up its parents that is an editor controller.
IFMEditorController* GetEditorControllerOf(QObject* Object);
// The outermost one of Control's parent chain (Control included).
IFMEditorController* GetTopEditorControllerOf(QWidget* Control);
// The nearest window from Object up its parents.
QWidget* FindParentForm(QObject* Object);
// The window of the layout takes the layout's cursor.
void ApplyLayoutCursor(QWidget* Layout);

} // namespace editor
