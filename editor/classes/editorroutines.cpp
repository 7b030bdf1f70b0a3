/*
 * Stateless helpers that the editor's classes call to read marks, question data fields and fill
 * the error box; nothing is remembered between calls. The field questions look at a field and its
 * direct sub-fields, and IsFieldToFill combines several of the others into one verdict. The two
 * message builders form each text, take an identifier from one of the ...MessageID functions and
 * hand both to the error box, so the order of their steps is the order in which messages are
 * added. The identifiers are built from unconverted texts and symbols, while the displayed text
 * gets the separators of the form or field.
 */
#include "editor/classes/editorroutines.h"

#include "core/text/dateutils.h"
#include "core/text/numberutils.h"
#include "core/text/textutils.h"
#include "editor/classes/editorcontroller.h"
#include "editor/windows/errorbox.h"
#include "interfaces/documenterrors.h"
#include "interfaces/errorobject.h"
#include "interfaces/formcatalogueaccess.h"
#include "interfaces/vkd5intf.h"
#include "model/newer/documentdata.h"
#include "model/newer/fieldformat.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/format.h"

#include <QWidget>

namespace editor {

using namespace interfaces;
using platform::IntfPtr;

// --- mark codes ----------------------------------------------------------------------

QString CheckBoxMarkText(const QString& Value, bool IsSet, TCrossType CrossType)
{
    // The cross type matters only for an empty value. An empty value that is not set fails both
    // tests and comes back empty.
    if (Value.isEmpty() && IsSet) {
        switch (CrossType) {
        case ct_x:
            return QStringLiteral("!!x");
        case ct_dash:
            return QStringLiteral("!!-");
        case ct_slash:
            return QStringLiteral("!!/");
        case ct_backslash:
            return QStringLiteral("!!\\");
        default:
            return {};
        }
    }
    // A stored character wins over CrossType: "x" with ct_dash still gives "!!x". A finished code
    // has three characters, so it passes through unchanged and a second call does no harm.
    if (Value.size() == 1) {
        switch (Value.at(0).unicode()) {
        case u'-':
            return QStringLiteral("!!-");
        case u'/':
            return QStringLiteral("!!/");
        case u'X':
        case u'x':
            return QStringLiteral("!!x");
        case u'\\':
            return QStringLiteral("!!\\");
        default:
            break;
        }
    }
    return Value;
}

QString StripCheckBoxMark(const QString& Text)
{
    // The length must be exactly three, so "!!xy" and "!!a" stay as ordinary text. "!!X" is
    // accepted too, although CheckBoxMarkText writes the lower-case form.
    if (Text.size() == 3 && Text.startsWith(u"!!")) {
        const char16_t last = Text.at(2).unicode();
        if (last == u'-' || last == u'/' || last == u'X' || last == u'\\' || last == u'x')
            return {};
    }
    return Text;
}

bool IsLongText(const QString& Text)
{
    // The limit itself is not long: 30 gives false, 31 gives true. QString counts UTF-16 units.
    return Text.size() > 30;
}

// --- colours -------------------------------------------------------------------------

TAlphaColor ColorToAlphaColor(uint32_t Color)
{
    // Red and blue change places and the top byte of Color is dropped: 0x000000FF, pure red,
    // becomes 0xFFFF0000.
    const uint32_t red = Color & 0xFF, green = (Color >> 8) & 0xFF, blue = (Color >> 16) & 0xFF;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

uint32_t AlphaColorToColor(TAlphaColor AlphaColor)
{
    // The alpha is lost here, so a half-transparent colour that goes through both conversions
    // comes back opaque.
    const uint32_t red = (AlphaColor >> 16) & 0xFF, green = (AlphaColor >> 8) & 0xFF, blue = AlphaColor & 0xFF;
    return blue << 16 | green << 8 | red;
}

// --- data fields ---------------------------------------------------------------------

bool IsSubFieldOf(IFormularzeZUV_DataField* Parent, IFormularzeZUV_DataField* Field)
{
    // Fields are compared by address and only one level down; a sub-field of a sub-field is not
    // found.
    if (!Parent)
        return false;
    for (int32_t i = 0, n = Parent->SubFieldCount(false); i < n; ++i)
        if (Parent->GetSubFields(i).Get() == Field)
            return true;
    return false;
}

TFormularzeZUV_ErrorRange MaxErrorRange(IFormularzeZUV_DataField* Field)
{
    if (!Field)
        return er_none;
    // Starts from the field's own range and only ever raises it. The loop ends early once er_High
    // is reached, and each sub-field gives just its own range, without its own sub-fields.
    TFormularzeZUV_ErrorRange range = Field->ErrorRange();
    for (int32_t i = 0, n = Field->SubFieldCount(false); i < n && range < er_High; ++i)
        if (const IntfPtr<IFormularzeZUV_DataField> sub = Field->GetSubFields(i); sub && sub->ErrorRange() > range)
            range = sub->ErrorRange();
    return range;
}

namespace {
bool RoutinesOwnErrorOfRange(IFormularzeZUV_DataField* Field, TFormularzeZUV_ErrorRange Range)
{
    // The range must match exactly; a higher one does not count.
    for (int32_t i = 0, n = Field->ErrorCount(); i < n; ++i)
        if (const IntfPtr<IFormularzeZUV_Error> error = Field->GetErrors(i); error && error->Range() == Range)
            return true;
    return false;
}
} // namespace

bool HasErrorOfRange(IFormularzeZUV_DataField* Field, TFormularzeZUV_ErrorRange Range)
{
    if (!Field)
        return false;
    if (RoutinesOwnErrorOfRange(Field, Range))
        return true;
    // Sub-fields that name this field as their parent are passed over, so an error in them does
    // not make this field answer true. Only fields listed here but belonging to another parent are
    // looked at.
    for (int32_t i = 0, n = Field->SubFieldCount(false); i < n; ++i) {
        const IntfPtr<IFormularzeZUV_DataField> sub = Field->GetSubFields(i);
        if (sub && sub->ParentField().Get() != Field && RoutinesOwnErrorOfRange(sub.Get(), Range))
            return true;
    }
    return false;
}

bool HasInputStop(IFormularzeZUV_DataField* Field)
{
    if (!Field)
        return false;
    // Both conditions must hold for the same field: a locked tab stop and an editable sub-field
    // that is no tab stop do not add up to an input stop.
    if (Field->DoTabStop() && !Field->DoNoEdit())
        return true;
    for (int32_t i = 0, n = Field->SubFieldCount(false); i < n; ++i)
        if (const IntfPtr<IFormularzeZUV_DataField> sub = Field->GetSubFields(i);
            sub && sub->DoTabStop() && !sub->DoNoEdit())
            return true;
    return false;
}

QString FieldNotes(IFormularzeZUV_DataField* Field)
{
    if (!Field)
        return {};
    // A vt_Bool field without a parent yields an empty text, not its own notes.
    if (const IntfPtr<IFormularzeZUV_Value> value = Field->GetFieldValue(); value && value->ValueType() == vt_Bool) {
        const IntfPtr<IFormularzeZUV_DataField> parent = Field->ParentField();
        return parent ? parent->GetNotes() : QString();
    }
    return Field->GetNotes();
}

// Two kinds of field qualify: one with an error of er_Low or above, whatever its order index, and
// a numbered one with an input stop. SubFieldRule then narrows the answer for resulting fields; it
// never turns a false into a true.
bool IsFieldToFill(IFormularzeZUV_DataField* Field, IFormularzeZUV_DataField* Owner, bool SubFieldRule)
{
    if (!Field)
        return false;
    // M includes the sub-fields' errors, so a field can leave the input group because of an error
    // that is not its own.
    const TFormularzeZUV_ErrorRange M = MaxErrorRange(Field);
    const bool inputField = M < er_Low;
    bool result = inputField ? Field->OrderIndex() > 0 && HasInputStop(Field) : true;
    // Without a serious error, a resulting field counts only when it has sub-fields and its own
    // parent does not list it as one.
    if (inputField && SubFieldRule && Field->IsResultingField())
        result = result && Field->SubFieldCount(false) > 0 && !IsSubFieldOf(Field->ParentField().Get(), Field);
    // When Field is the parent of Owner, its own range has to reach er_Low. If only a sub-field is
    // at er_Low, M is er_Low and the result starts as true, but it becomes false here.
    if (Owner && Owner->ParentField().Get() == Field && SubFieldRule && Field->IsResultingField())
        result = result && Field->ErrorRange() >= er_Low;
    return result;
}

// --- messages ------------------------------------------------------------------------

QString FormMessagePrefix(IVKD5DefinicjaFormularza* Definition, bool Prefixed, const QString& Text)
{
    // Trimming serves only the test for a blank text; Text itself is appended with its spaces
    // intact. Without a definition there is no header, and Text is returned alone.
    if (Prefixed && !Text.trimmed().isEmpty() && Definition)
        return Definition->GetHeaderCaptionForErr() + u' ' + Text;
    return Text;
}

QString DocumentErrorMessageID(const QString& DocID, IFormularzeZUV_Error* Error)
{
    // An error without an ID is known by its text: document "D1" and text "abc" give "D1#abc".
    // Error must not be null; AddDocumentMessages skips null errors before it calls this.
    const QString id = Error->ID();
    return DocID + u'#' + (id.isEmpty() ? Error->Text() : id);
}

QString FieldErrorMessageID(const QString& DocID, IFormularzeZUV_DataField* Field, const QString& ErrorText)
{
    // Uses SymbolAbsolute, whereas the note identifier and the link use Symbol. The two forms
    // cannot be exchanged without changing identifiers. Field is not checked for null.
    return DocID + u'#' + Field->SymbolAbsolute() + u'#' + ErrorText;
}

QString FieldNoteMessageID(const QString& DocID, IFormularzeZUV_DataField* Field)
{
    // The note's text is not part of the identifier, so a reworded note keeps the same one.
    return DocID + u'#' + Field->Symbol() + QStringLiteral("#note");
}

QString DocumentNoteMessageID(const QString& DocID)
{
    return DocID + QStringLiteral("#Docnote");
}

QString ReadOnlyMessageID(const QString& DocID)
{
    // Depends on the document alone, so AddDocumentMessages and AddFieldMessages give the notice
    // the same identifier.
    return DocID + QStringLiteral("#FormReadOnly");
}

QString FieldMessageLink(const QString& DocID, IFormularzeZUV_DataField* Field)
{
    return DocID + u'#' + Field->Symbol();
}

namespace {

// A document without the engine's error objects still shows its texts.
IntfPtr<IFormularzeZUV_Error> RoutinesDocumentError(IVKD5DaneDokumentu* DocData, int32_t Index)
{
    const IntfPtr<IFormularzeZUV_Doc> doc = DocData->GetFormularzeZUV_Doc();
    if (const IntfPtr<IDocumentErrorObjects> objects = ErrorObjectsOf(doc.Get()))
        return objects->GetErrorObject(Index);
    // Only the text is filled in on this substitute; the other properties stay as the constructor
    // leaves them.
    const IntfPtr<TFormularzeZUV_Error> error(new TFormularzeZUV_Error);
    error->SetText(DocData->GetErrors(Index));
    return error;
}

QString RoutinesFormatted(const QString& Pattern, std::initializer_list<platform::Variant> Args)
{
    return platform::Format(Pattern, Args);
}

void RoutinesReadOnly(IVKD5DefinicjaFormularza* Definition, bool Prefixed, const QString& DocID, TFMErrorBox* Box)
{
    Box->AddError(ReadOnlyMessageID(DocID),
                  FormMessagePrefix(Definition, Prefixed, QStringLiteral("Formularz jest tylko do odczytu.")), er_info,
                  QString(), QString(), 0);
}

// "poz." and the user symbol, lower-cased without dots and spaces, is not in the text.
bool RoutinesNeedsPosition(const QString& Text, const QString& UserSymbol)
{
    // Both sides are reduced the same way before the search: symbol "12" gives "poz12", which is
    // found in "Błąd w Poz. 12" after that becomes "błądwpoz12".
    const auto plain = [](const QString& s) {
        QString t = s.toLower();
        t.remove(u'.');
        t.remove(u' ');
        return t;
    };
    return !plain(Text).contains(plain(QStringLiteral("poz.") + UserSymbol));
}

} // namespace

void AddDocumentMessages(IVKD5DefinicjaFormularza* Definition, bool Prefixed, IVKD5DaneDokumentu* DocData,
                         bool ReadOnly, bool WithNote, TFMErrorBox* Box)
{
    // The definition is required even for a plain error, because its default separators are
    // applied to the text.
    if (!Definition || !DocData || !Box)
        return;
    const QString docID = DocData->GetID();
    // 1. The document's errors, in the definition's separators.
    for (int32_t i = 0, n = DocData->ErrorCount(); i < n; ++i) {
        const IntfPtr<IFormularzeZUV_Error> error = RoutinesDocumentError(DocData, i);
        if (!error)
            continue;
        // The error's text arrives with the internal separators and is changed for display only;
        // the identifier below is made from the error itself, so it does not depend on the form's
        // separators.
        QString text = core::ReplaceNumberSeparators(
            error->Text(), QChar(kInternalDecimalSeparator), QChar(kInternalThousandSeparator),
            Definition->GetDefaultDecimalChar(), Definition->GetDefaultThousadChar());
        text = core::ReplaceDateSeparator(text, QChar(kInternalDateSeparator), Definition->GetDefaultDateChar());
        Box->AddError(DocumentErrorMessageID(docID, error.Get()), text, error->Range(), error->Extended(), error->URL(),
                      0);
    }
    // 2. and 3. The note and the read-only notice.
    if (WithNote)
        if (const QString note = DocData->GetNotes(); !note.isEmpty())
            Box->AddError(DocumentNoteMessageID(docID),
                          FormMessagePrefix(Definition, Prefixed, QStringLiteral("Notatka do dokumentu: ") + note),
                          er_info, QString(), QString(), 0);
    if (ReadOnly)
        RoutinesReadOnly(Definition, Prefixed, docID, Box);
    // 4. The form's validity.
    const IntfPtr<IFormEntryAccess> entry = Definition->FormZUV_Param();
    // The validity notices need the entry. What was added above stays in the box without it.
    if (!entry)
        return;
    const platform::TDateTime today = platform::Today();
    const platform::TDateTime end = entry->Get_EndDate();
    const platform::TDateTime start = entry->Get_StartDate();
    const QString caption = Definition->GetShortCaption();
    // A date of 0 means no limit. The comparison is strict, so nothing is reported while today
    // equals the end date. The expiry notice also takes the place of the plain "not current" one,
    // which appears only when no end date has passed.
    if (end != 0 && today > end) {
        Box->AddError(
            QString::fromUtf16(kFormIsNotCurrencyDateStartID),
            FormMessagePrefix(Definition, Prefixed,
                              RoutinesFormatted(QStringLiteral("Wzór formularza \"%s\" obowiązywał do dnia %s."),
                                                {caption, platform::DateToStr(end)})),
            er_info, QString(), QString(), 0);
    } else if (!entry->Get_Current()) {
        Box->AddError(QString::fromUtf16(kFormIsNotCurrencyID),
                      FormMessagePrefix(
                          Definition, Prefixed,
                          RoutinesFormatted(QStringLiteral("Wzór formularza \"%s\" nie jest aktualny."), {caption})),
                      er_info, QString(), QString(), 0);
    }
    // Tested independently of the branch above, so a form that is not current and starts in the
    // future gets both notices.
    if (start != 0 && today < start)
        Box->AddError(
            QString::fromUtf16(kFormIsNotCurrencyDateEndID),
            FormMessagePrefix(Definition, Prefixed,
                              RoutinesFormatted(QStringLiteral("Wzór formularza \"%s\" będzie obowiązywał od dnia %s."),
                                                {caption, platform::DateToStr(start)})),
            er_info, QString(), QString(), 0);
}

void AddFieldMessages(IVKD5DefinicjaFormularza* Definition, bool Prefixed, IVKD5DaneDokumentu* DocData, bool ReadOnly,
                      bool WithNote, bool WithLink, IFormularzeZUV_DataField* Field, TFMErrorBox* Box)
{
    if (!Field || !Definition || !DocData || !Box)
        return;
    const QString docID = DocData->GetID();
    QString dateFormat;
    QChar dateChar, thousandChar, decimalChar;
    // Fetches the format that applies to this field. The document's messages use the definition's
    // defaults instead.
    model::GetDataFieldFormat(Definition, DocData, Field, true, dateFormat, dateChar, thousandChar, decimalChar);
    // 1. A module in a test version.
    if (Definition->GetFormulTestVersion())
        Box->AddError(
            QString::fromUtf16(kFormTestVersionID),
            FormMessagePrefix(Definition, Prefixed,
                              RoutinesFormatted(QStringLiteral("Moduł formularza \"%s\" jest w wersji testowej."),
                                                {Definition->GetShortCaption()})),
            er_Low, QString(), QString(), 0);
    // 2. The field's errors in its own separators and date format, with its position.
    const IntfPtr<IFormularzeZUV_Value> value = Field->GetFieldValue();
    // A field without a value is handled as text, so its error texts keep their separators.
    const TFormularzeZUV_ValueType type = value ? value->ValueType() : vt_Text;
    const QString link = WithLink ? FieldMessageLink(docID, Field) : QString();
    const QString userSymbol = Field->UserSymbol();
    for (int32_t i = 0, n = Field->ErrorCount(); i < n; ++i) {
        const IntfPtr<IFormularzeZUV_Error> error = Field->GetErrors(i);
        if (!error)
            continue;
        QString text = error->Text();
        // Replacement depends on the field's type, which keeps dots and commas in the messages of
        // text fields as they are.
        if (type == vt_Int || type == vt_Float || type == vt_Currency) {
            text = core::ReplaceNumberSeparators(text, QChar(kInternalDecimalSeparator),
                                                 QChar(kInternalThousandSeparator), decimalChar, thousandChar);
        } else if (type == vt_Date) {
            // The separator is replaced first; the text then goes from the internal short format
            // to the field's format with the same dateChar.
            text = core::ReplaceDateSeparator(text, QChar(kInternalDateSeparator), dateChar);
            text = core::ConvertDateText(text, QString::fromUtf16(kInternalShortDateFormat), dateFormat, false, true,
                                         true, true, dateChar);
        }
        // The position is added only where the text does not name it: symbol "12" and text "Brak
        // wartości" give "(poz.12) Brak wartości". The form's header, when asked for, is put in
        // front of that afterwards.
        if (RoutinesNeedsPosition(text, userSymbol))
            text = QStringLiteral("(poz.") + userSymbol + QStringLiteral(") ") + text;
        // The raw error text goes into the identifier, not the converted one. With the converted
        // text, a message already hidden would reappear once the field's separators changed.
        Box->AddError(FieldErrorMessageID(docID, Field, error->Text()), FormMessagePrefix(Definition, Prefixed, text),
                      error->Range(), error->Extended(), link, 0);
    }
    // 3. The field's note.
    if (WithNote)
        if (const QString notes = FieldNotes(Field); !notes.isEmpty()) {
            QString symbol;
            model::StripLeadingDash(userSymbol, symbol);
            // Line breaks become spaces before the text is shortened, so a note of several lines
            // is measured as one. The replacement works on a copy, as notes is const.
            const QString text = QStringLiteral("Notatka w poz.(") + symbol + QStringLiteral("): ")
                + core::ShortenText(QString(notes).replace(QStringLiteral("\r\n"), QStringLiteral(" ")), 150, 0);
            Box->AddError(FieldNoteMessageID(docID, Field), text, er_info, QString(), link, 0);
        }
    // 4. The read-only notice.
    if (ReadOnly)
        RoutinesReadOnly(Definition, Prefixed, docID, Box);
}

// --- walkers -------------------------------------------------------------------------

IFMEditorController* GetEditorControllerOf(QObject* Object)
{
    // The object itself is tested first. A dynamic_cast is needed because the controller interface
    // does not derive from QObject.
    for (QObject* o = Object; o; o = o->parent())
        if (auto* controller = dynamic_cast<IFMEditorController*>(o))
            return controller;
    return nullptr;
}

IFMEditorController* GetTopEditorControllerOf(QWidget* Control)
{
    IFMEditorController* top = nullptr;
    // Each match replaces the one before, so the last one found, the outermost, remains. Only
    // parent widgets are followed here, while GetEditorControllerOf follows QObject parents of any
    // type.
    for (QWidget* w = Control; w; w = w->parentWidget())
        if (auto* controller = dynamic_cast<IFMEditorController*>(w))
            top = controller;
    return top;
}

QWidget* FindParentForm(QObject* Object)
{
    // Object itself is the answer when it is a window. Parents that are not widgets are stepped
    // over.
    for (QObject* o = Object; o; o = o->parent())
        if (auto* widget = qobject_cast<QWidget*>(o); widget && widget->isWindow())
            return widget;
    return nullptr;
}

void ApplyLayoutCursor(QWidget* Layout)
{
    if (!Layout)
        return;
    // A layout that belongs to no window is left alone. The window keeps the cursor until
    // something sets another.
    if (QWidget* form = FindParentForm(Layout))
        form->setCursor(Layout->cursor());
}

} // namespace editor
