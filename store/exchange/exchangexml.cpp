// The XML text of the data exchange: writing and reading the object model over
// libxml2, and the companion ".dta" text beside a saved file.

#include "platform/os/fileio.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/text.h"
#include "store/diagnostics.h"
#include "store/exchange/dataformrw.h"
#include "store/storelimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <climits>
#include <memory>
#include <mutex>

namespace store {

using interfaces::TDataFormReadWrite_ValueType;
using platform::TDateTime;

namespace {

// The position in this table is the enumeration value: ValueTypeFromName casts the index it finds
// to the type, and ValueTypeName indexes with the type. Entries must therefore stay in the
// enumeration's order; "vt_Currency", at index 3, stands for the value 3.
const char* const TypeNames[] = {"vt_Text", "vt_Int",  "vt_Float", "vt_Currency",
                                 "vt_Date", "vt_Bool", "vt_Bits",  "vt_unknown"};

struct DocDeleter
{
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

// xmlFreeParserCtxt does not free the tree the parser built, so a tree left behind by a failed or
// refused parse is freed here first. Parse sets myDoc to null when it hands the tree on, which
// keeps this from freeing a document the caller now owns.
struct CtxtDeleter
{
    void operator()(xmlParserCtxt* c) const
    {
        if (c->myDoc)
            xmlFreeDoc(c->myDoc);
        xmlFreeParserCtxt(c);
    }
};

// The bytes must be UTF-8, as libxml2 expects. Just the pointer's type changes, so in calls like
// X(value.toUtf8().constData()) the temporary array lives until the end of the full expression,
// long enough for libxml2 to copy the text but not for the pointer to be kept.
const xmlChar* X(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

// A byte-order mark at the start of a value is a character of the value.
QString FromX(const xmlChar* s)
{
    return s ? platform::Utf8ToText(QByteArrayView(reinterpret_cast<const char*>(s))) : QString();
}

// A missing attribute and an empty one both give an empty text; a caller that must tell them apart
// passes present. xmlGetProp returns a copy that the caller owns, hence the xmlFree.
QString Attr(xmlNodePtr node, const char* name, bool* present = nullptr)
{
    xmlChar* v = xmlGetProp(node, X(name));
    if (present)
        *present = v != nullptr;
    const QString text = FromX(v);
    xmlFree(v);
    return text;
}

// xmlNewProp appends without looking for an attribute of the same name, so a name must be set at
// most once per node. The value goes in raw and is escaped when the document is serialised.
void SetAttr(xmlNodePtr node, const char* name, const QString& value)
{
    xmlNewProp(node, X(name), X(value.toUtf8().constData()));
}

// An element's text: its character data, CDATA included, entities replaced.
QString Text(xmlNodePtr node)
{
    xmlChar* v = xmlNodeGetContent(node);
    const QString text = FromX(v);
    xmlFree(v);
    return text;
}

xmlNodePtr AddTextChild(xmlNodePtr parent, const char* name, const QString& text)
{
    // xmlNewTextChild escapes the text as character data.
    return xmlNewTextChild(parent, nullptr, X(name), X(text.toUtf8().constData()));
}

// The node must not be null. Without a name it accepts elements of whatever name, which lets the
// reading loops step over text and comments; with a name the comparison is case-sensitive.
bool IsElement(xmlNodePtr n, const char* name = nullptr)
{
    return n->type == XML_ELEMENT_NODE && (!name || xmlStrcmp(n->name, X(name)) == 0);
}

// The parse error of one parse, gathered by the context's own handler: nothing is
// printed, nothing process-wide is touched and nothing throws through libxml2.
struct ParseErrors
{
    // A later message overwrites an earlier one; empty when the parser reported nothing.
    QString last;
    bool documentType = false; // a document type declaration was met
};

// Besides being shown to the user, this text serves as a marker: Parse compares its last error
// with it to decide that the document is refused.
const QString kDocumentTypeRefused =
    QStringLiteral("Dokument zawiera deklarację typu dokumentu (DOCTYPE), której format wymiany danych nie "
                   "przewiduje. Dokument nie został wczytany.");

// The exchange format has no document type: a declaration, and with it every entity
// that could make a small file read as an enormous text, stops the parse at once.
void OnDocumentType(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) noexcept
{
    // libxml2 passes the handler the context's userData, which is the context itself unless
    // changed, and Parse leaves it alone.
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    if (!ctxt)
        return;
    // The flag is set before the parser is stopped, because it is what lets Parse report the
    // refusal in its own words instead of whatever message stopping leaves behind.
    if (ctxt->_private)
        static_cast<ParseErrors*>(ctxt->_private)->documentType = true;
    xmlStopParser(ctxt);
}

// Reaches the ParseErrors of the running Parse through the context's _private pointer; with that
// pointer null the message is dropped. The severity is not looked at, so a document can parse and
// still leave a message here.
void OnStructuredError(void* userData, xmlErrorPtr error) noexcept
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    if (!ctxt || !ctxt->_private || !error || !error->message)
        return;
    auto* errors = static_cast<ParseErrors*>(ctxt->_private);
    try {
        // Building the text allocates and may throw. The exception has to be caught here, since
        // the callers above are C code and the function is noexcept.
        QString text = QString::fromUtf8(error->message);
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        errors->last = text;
    } catch (...) {
        // Out of memory while keeping the message: the parse still fails.
    }
}

QString TooManyFormsMessage()
{
    return QStringLiteral("Dane zawierają ponad %1 formularzy (z załącznikami), więcej niż program wczytuje "
                          "naraz. Dane nie zostały wczytane.")
        .arg(StoreLimits().ExchangeForms);
}

struct ReaderDeleter
{
    void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};
using ReaderPtr = std::unique_ptr<xmlTextReader, ReaderDeleter>;

// The reader's counterpart of OnStructuredError: here userData is the ParseErrors itself, as
// ReadContainer registers it, and not a parser context. Swapping the two handlers would make the
// cast wrong.
void OnReaderError(void* userData, xmlErrorPtr error) noexcept
{
    if (!userData || !error || !error->message)
        return;
    try {
        QString text = QString::fromUtf8(error->message);
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        static_cast<ParseErrors*>(userData)->last = text;
    } catch (...) {
        // Out of memory while keeping the message: the parse still fails.
    }
}

// The name belongs to the reader, so it is not freed, unlike the copy in ReaderAttr. It is the
// local name: a prefix before the colon is left out.
QString ReaderName(xmlTextReaderPtr reader)
{
    return FromX(xmlTextReaderConstLocalName(reader));
}

QString ReaderAttr(xmlTextReaderPtr reader, const char* name)
{
    xmlChar* v = xmlTextReaderGetAttribute(reader, X(name));
    const QString text = FromX(v);
    xmlFree(v);
    return text;
}

// No network, no DTD loading, no entity substitution, no size override.
DocPtr Parse(const QByteArray& utf8, QString* lastError)
{
    // call_once keeps two threads from initialising libxml2 through this function at once.
    // ReadContainer has a flag of its own; a repeated xmlInitParser does nothing.
    static std::once_flag init;
    std::call_once(init, [] { xmlInitParser(); });
    // libxml2 takes the length as an int, so a longer text cannot be passed on. This early return
    // leaves lastError as the caller set it, so an empty text yields neither a document nor a
    // message.
    if (utf8.isEmpty() || utf8.size() > INT_MAX)
        return {};
    std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlCreateMemoryParserCtxt(utf8.constData(), int(utf8.size())));
    if (!ctxt)
        return {};
    // NOBLANKS drops the whitespace that merely indents elements, so a formatted document gives
    // the same tree shape as an unformatted one.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    ParseErrors errors;
    // The handler table belongs to this context, so these replacements last for this one parse.
    // Taking over internalSubset also means libxml2's own handler, which would add the declaration
    // to the tree, no longer runs.
    ctxt->sax->serror = OnStructuredError;
    ctxt->sax->internalSubset = OnDocumentType;
    ctxt->_private = &errors;
    xmlParseDocument(ctxt.get());
    // errors is declared after ctxt and so is destroyed before it; clearing the pointer keeps the
    // context from holding the address of a dead object while it is being freed.
    ctxt->_private = nullptr;
    // The tree's own subsets are checked as well as the flag, so a declaration that reached the
    // tree by another way is refused too.
    if (errors.documentType || (ctxt->myDoc && (ctxt->myDoc->intSubset || ctxt->myDoc->extSubset))) {
        qCWarning(lcStore) << kDocumentTypeRefused;
        errors.last = kDocumentTypeRefused;
    }
    if (lastError)
        *lastError = errors.last;
    // A document that is not well-formed can still have left a partial tree. It is not returned;
    // the context's deleter frees it.
    if (errors.last == kDocumentTypeRefused || !ctxt->wellFormed || !ctxt->myDoc)
        return {};
    // Ownership moves to the caller: with myDoc set to null, the context's deleter no longer sees
    // the tree.
    return DocPtr(std::exchange(ctxt->myDoc, nullptr));
}

// The declaration in the text names UTF-8 although the result is a QString; it matches again once
// the text is turned into UTF-8 bytes, as both SetAsXML methods do. If the dump fails, the pointer
// stays null with size 0 and the text is empty.
QString Serialise(xmlDocPtr doc, bool formatted)
{
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", formatted ? 1 : 0);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return text;
}

// The same output as Serialise, but kept as bytes: Save writes them unchanged, so the file's
// encoding is the one its declaration names.
QByteArray SerialiseBytes(xmlDocPtr doc, bool formatted)
{
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", formatted ? 1 : 0);
    QByteArray bytes(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return bytes;
}

// Fixed settings, so that the root's date does not depend on the user's regional settings. In
// these patterns "mm" is the month and "nn" the minute.
platform::TFormatSettings RootDateSettings()
{
    platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    fs.ShortDateFormat = QStringLiteral("dd-mm-yyyy");
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return fs;
}

QString FormatRootDate(TDateTime value)
{
    return platform::FormatDateTime(QStringLiteral("dd-mm-yyyy hh:nn:ss"), value, RootDateSettings());
}

// A text that does not parse gives 0, which the callers take as no date: ReadForms then uses the
// current time, and ReadForm leaves the form's date alone.
TDateTime ParseRootDate(const QString& text)
{
    TDateTime value = 0;
    return platform::TryStrToDateTime(text, value, RootDateSettings()) ? value : 0;
}

// Tests the folder and not the file, which need not exist yet. An empty path is turned down first,
// so an unset output name counts as no place to save.
bool FolderExists(const QString& filePath)
{
    return !filePath.isEmpty() && QFileInfo(filePath).absoluteDir().exists();
}

// CDATA cannot hold "]]>": the text is split there into two sections. A parser reads
// a carriage return in CDATA as a line feed, so each one is written between the
// sections as character data, which the writer escapes as a reference.
void AddCData(xmlNodePtr parent, const QString& text)
{
    // Working on bytes is sound because a carriage return, "]" and ">" cannot occur inside a
    // multi-byte UTF-8 sequence. An empty text adds no node at all.
    const QByteArray utf8 = text.toUtf8();
    qsizetype from = 0;
    while (from < utf8.size()) {
        if (utf8[from] == '\r') {
            xmlAddChild(parent, xmlNewDocTextLen(parent->doc, X("\r"), 1));
            ++from;
            continue;
        }
        const qsizetype cr = utf8.indexOf('\r', from);
        const qsizetype stop = cr < 0 ? utf8.size() : cr;
        const qsizetype at = utf8.indexOf("]]>", from);
        // The cut falls after the two brackets: for "a]]>b", at is 1 and end is 3, giving the
        // sections "a]]" and ">b", neither of which holds the terminator. A terminator beyond the
        // next carriage return is left for a later round.
        const qsizetype end = at >= 0 && at < stop ? at + 2 : stop;
        xmlAddChild(parent, xmlNewCDataBlock(parent->doc, X(utf8.constData() + from), int(end - from)));
        from = end;
    }
}

// Where the first character lies that an XML 1.0 document cannot hold, even as a
// reference (a control character other than tab, line feed and carriage return,
// U+FFFE, U+FFFF, half of a surrogate pair); -1 when there is none.
qsizetype UnwritableAt(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return i;
        if (c == 0xFFFE || c == 0xFFFF)
            return i;
        // A complete pair is one valid character, so both halves are stepped over; the bounds test
        // keeps a high half at the very end from looking past the text. A half without its partner
        // falls through to the surrogate test below.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return i;
    }
    return -1;
}

// The refusal of a form whose values the document cannot hold, naming the value and
// the character and the form (or child form) that holds it; empty when the value can
// be written.
QString UnwritableValue(const QString& What, QStringView Value, const QString& FormID)
{
    const qsizetype at = UnwritableAt(Value);
    if (at < 0)
        return {};
    // The code is padded to four hexadecimal digits, so character 11 appears as U+000B. Passing
    // the three texts to one arg call fills them in a single pass, so a "%2" inside a form's ID or
    // a field's name is not taken for a placeholder.
    return QStringLiteral("Dane formularza %1 nie zostały zapisane w XML: %2 zawiera znak U+%3, którego XML nie "
                          "przenosi.")
        .arg(FormID, What, QStringLiteral("%1").arg(uint(Value[at].unicode()), 4, 16, QChar(u'0')).toUpper());
}

} // namespace

// On failure type is left untouched, so a caller must not read it unless the result is true. The
// second attempt helps a name that begins with a blank: " Int" becomes "vt Int" and then "vt_Int",
// which is index 1.
bool ValueTypeFromName(const QString& name, TDataFormReadWrite_ValueType& type)
{
    auto lookUp = [&](const QString& n) {
        for (int i = 0; i < int(std::size(TypeNames)); ++i)
            if (n.compare(QLatin1String(TypeNames[i]), Qt::CaseInsensitive) == 0) {
                type = TDataFormReadWrite_ValueType(i);
                return true;
            }
        return false;
    };
    if (lookUp(name))
        return true;
    QString prefixed = QStringLiteral("vt") + name;
    prefixed.replace(u' ', u'_');
    return lookUp(prefixed);
}

// A value outside the table gives an empty name instead of reading past its end.
QString ValueTypeName(TDataFormReadWrite_ValueType type)
{
    const int i = int(type);
    return i >= 0 && i < int(std::size(TypeNames)) ? QLatin1String(TypeNames[i]) : QString();
}

// Converts between the object model and XML. As a friend of the model's classes it works on their
// private fields directly. Writing goes in a fixed order: the Unwritable checks, then the Build
// functions, then Save for a file. Reading goes through ReadForm, both for a single form parsed as
// a whole tree and for a container streamed form by form.
struct TExchangeXml
{
    // --- Values the document cannot hold ------------------------------------

    static QString UnwritableField(TDataFieldRW& f, const QString& FormID)
    {
        // The form's ID serves just for the message. The first value that cannot be written
        // decides the refusal; the values after it are not looked at.
        const QString what = QStringLiteral("pole \"%1\"").arg(f.FnrP);
        for (QStringView value : {QStringView(f.FnrP), QStringView(f.FTxSymbol), QStringView(f.FAsText),
                                  QStringView(f.FInputText), QStringView(f.FOutputText), QStringView(f.FNotes)})
            if (QString refusal = UnwritableValue(what, value, FormID); !refusal.isEmpty())
                return refusal;
        return {};
    }

    // Every value of the form and of its child forms, as BuildForm writes them.
    static QString UnwritableForm(TDataFormRW& form)
    {
        // The checks here must keep in step with BuildForm: a value newly written there needs an
        // entry here, or a character XML cannot hold would reach the document unnoticed. A child
        // form is checked by the same function and so is named in the message by its own ID.
        const QString id = form.FID;
        auto check = [&](const char* what, QStringView value) {
            return UnwritableValue(QStringLiteral("wartość \"%1\"").arg(QLatin1String(what)), value, id);
        };
        const std::pair<const char*, QString> attributes[] = {
            {"form_symbol", form.FFormSymbol}, {"def_date_format", form.FDefaultDateFormat}, {"id", form.FID},
            {"txid", form.FTxID}, {"alias", form.FAlias}, {"name", form.FUserCaption}, {"notes", form.FNotes}};
        for (const auto& [name, value] : attributes)
            if (QString refusal = check(name, value); !refusal.isEmpty())
                return refusal;
        // A separator left unset is the null character, which is not written.
        const std::pair<const char*, QChar> separators[] = {{"def_date_sep", form.FDefaultDateSeparator},
                                                            {"def_decimal_sep", form.FDefaultDecimalSeparator}};
        for (const auto& [name, value] : separators)
            if (!value.isNull())
                if (QString refusal = check(name, QString(value)); !refusal.isEmpty())
                    return refusal;
        for (const QString& line : form.FFormParam)
            if (QString refusal = check("form_param", line); !refusal.isEmpty())
                return refusal;
        for (const QString& line : form.FDataEx)
            if (QString refusal = check("data_ex", line); !refusal.isEmpty())
                return refusal;
        for (const auto& entry : form.FFieldList.Items())
            if (QString refusal = UnwritableField(*entry.Object, id); !refusal.isEmpty())
                return refusal;
        for (const auto& entry : form.FChildFormsList.Items())
            if (QString refusal = UnwritableForm(*entry.Object); !refusal.isEmpty())
                return refusal;
        return {};
    }

    // Whether every form of the container can be written; the refusal of the first
    // that cannot is logged and kept as that form's last error.
    static bool Writable(TDataFormReadWrite& c)
    {
        // Runs before BuildContainer, so a refusal leaves both the files on disk and the companion
        // lines of the last build as they were.
        for (const auto& entry : c.FFormList.Items())
            if (const QString refusal = UnwritableForm(*entry.Object); !refusal.isEmpty()) {
                qCWarning(lcStore).noquote() << refusal;
                entry.Object->FLastErrorText = refusal;
                return false;
            }
        return true;
    }

    // --- Writing ----------------------------------------------------------

    static xmlNodePtr BuildField(TDataFieldRW& f, xmlDocPtr doc, xmlNodePtr parent)
    {
        const int version = f.XmlVersion();
        // Version 1 stores nothing but the text, so an empty text means no element. Later versions
        // keep a field for a value, input or output flag, a note that is not blank, or a stored
        // text; a symbol or a calculation lock alone does not keep it.
        if (version <= 1) {
            if (f.FAsText.isEmpty())
                return nullptr;
        } else if (!f.FValueExists && !f.FInputTextExists && !f.FOutputTextExists && f.FNotes.trimmed().isEmpty()
                   && f.FAsText.isEmpty()) {
            return nullptr;
        }
        // With no parent the node belongs to nobody yet, and the caller has to attach it, as
        // GetAsXML does by making it the root.
        xmlNodePtr node = xmlNewDocNode(doc, nullptr, X("field"), nullptr);
        if (parent)
            xmlAddChild(parent, node);
        if (!f.FnrP.isEmpty())
            SetAttr(node, "symbol", f.FnrP);
        if (version >= 3 && !f.FTxSymbol.isEmpty())
            SetAttr(node, "TxSymbol", f.FTxSymbol);
        SetAttr(node, "type", ValueTypeName(f.FValueType));
        if (version <= 1) {
            // In version 1 the text is the element's own content, with no flags and no child
            // elements. xmlNodeAddContent takes it raw, so "&" and "<" need no escaping
            // beforehand.
            xmlNodeAddContent(node, X(f.FAsText.toUtf8().constData()));
            return node;
        }
        // A flag is written when set and otherwise left out; ReadField takes a missing attribute
        // as false.
        if (f.FInputTextExists)
            SetAttr(node, "input_text_exists", QStringLiteral("1"));
        if (f.FOutputTextExists)
            SetAttr(node, "output_text_exists", QStringLiteral("1"));
        if (f.FValueExists)
            SetAttr(node, "value_exists", QStringLiteral("1"));
        if (f.FCalcLock)
            SetAttr(node, "calc_lock", QStringLiteral("1"));
        // GetAsText merely decides whether there is a value to write. What goes into the file is
        // the stored text, and ReadField puts it back into FAsText without conversion.
        if (!f.GetAsText().isEmpty())
            AddTextChild(node, "value", f.FAsText);
        if (!f.FInputText.isEmpty())
            AddTextChild(node, "input_text", f.FInputText);
        if (!f.FOutputText.isEmpty())
            AddTextChild(node, "output_text", f.FOutputText);
        if (!f.FNotes.isEmpty())
            AddTextChild(node, "notes", f.FNotes);
        return node;
    }

    // Without a parent the returned node is unowned until the caller makes it a root. The dta
    // list, when given, collects the companion text's section for this form; null means that no
    // companion text is wanted.
    static xmlNodePtr BuildForm(TDataFormRW& form, xmlDocPtr doc, xmlNodePtr parent, QStringList* dta)
    {
        xmlNodePtr node = xmlNewDocNode(doc, nullptr, X("form"), nullptr);
        if (parent)
            xmlAddChild(parent, node);
        auto setIf = [&](const char* name, const QString& v) {
            if (!v.isEmpty())
                SetAttr(node, name, v);
        };
        setIf("form_symbol", form.FFormSymbol);
        setIf("def_date_format", form.FDefaultDateFormat);
        if (!form.FDefaultDateSeparator.isNull())
            SetAttr(node, "def_date_sep", QString(form.FDefaultDateSeparator));
        if (!form.FDefaultDecimalSeparator.isNull())
            SetAttr(node, "def_decimal_sep", QString(form.FDefaultDecimalSeparator));
        setIf("id", form.FID);
        setIf("txid", form.FTxID);
        setIf("alias", form.FAlias);
        setIf("name", form.FUserCaption);
        // The attribute is the opposite of the flag: it is written when the form does not use the
        // system format. A form without it is read back as using the system format.
        if (!form.FSysFormat)
            SetAttr(node, "DefFormat", QStringLiteral("1"));
        if (!form.FFormParam.isEmpty()) {
            xmlNodePtr list = xmlNewChild(node, nullptr, X("params_list"), nullptr);
            // The count is informative for this reader: ReadForm goes by the elements it finds and
            // does not look at the number.
            SetAttr(list, "count", QString::number(form.FFormParam.size()));
            for (const QString& line : form.FFormParam)
                AddTextChild(list, "form_param", line);
        }
        form.BuildFormElementHook();
        // The list element appears as soon as the form has a field, even if BuildField then writes
        // none of them. Fields that write nothing are gone after the document is read back.
        if (form.FFieldList.Count() > 0) {
            xmlNodePtr list = xmlNewChild(node, nullptr, X("data_fields"), nullptr);
            for (const auto& entry : form.FFieldList.Items())
                BuildField(*entry.Object, doc, list);
        }
        if (!form.FDataEx.isEmpty()) {
            xmlNodePtr list = xmlNewChild(node, nullptr, X("data_ex_list"), nullptr);
            SetAttr(list, "count", QString::number(form.FDataEx.size()));
            for (const QString& line : form.FDataEx)
                AddCData(xmlNewChild(list, nullptr, X("data_ex"), nullptr), line);
        }
        if (form.FChildFormsList.Count() > 0) {
            xmlNodePtr list = xmlNewChild(node, nullptr, X("child_forms"), nullptr);
            // The null keeps child forms out of the companion text, which describes top-level
            // forms.
            for (const auto& entry : form.FChildFormsList.Items())
                BuildForm(*entry.Object, doc, list, nullptr);
        }
        if (!form.FNotes.isEmpty())
            AddTextChild(node, "notes", form.FNotes);
        if (dta && !form.FIsChildForm)
            AppendDtaSection(form, *dta);
        return node;
    }

    static void AppendDtaSection(TDataFormRW& form, QStringList& dta)
    {
        // An empty line separates this section from the one before it; the first section gets
        // none.
        if (!dta.isEmpty())
            dta.append(QString());
        dta.append(QStringLiteral("[FORM_%1]").arg(form.FID));
        dta.append(QStringLiteral("symbol=") + form.FFormSymbol);
        dta.append(QStringLiteral("ID=") + form.FID);
        if (!form.FTxID.isEmpty())
            dta.append(QStringLiteral("TxID=") + form.FTxID);
        const interfaces::TVelmaFormParam& p = form.FVelmaFormParam;
        // Identifiers go out just when ToSend is 1. With a PackID, the DigX value is written under
        // "DigXNameZ"; without one, the same value goes under "DigXName". Empty values produce no
        // line.
        if (p.ToSend == 1) {
            if (!form.FPackID.isEmpty()) {
                dta.append(QStringLiteral("PackID=") + form.FPackID);
                if (!form.FDigX.isEmpty())
                    dta.append(QStringLiteral("DigXNameZ=") + form.FDigX);
            } else if (!form.FDigX.isEmpty()) {
                dta.append(QStringLiteral("DigXName=") + form.FDigX);
            }
        }
        dta.append(QStringLiteral("Type=01"));
        dta.append(QStringLiteral("ToSend=%1").arg(p.ToSend));
        dta.append(QStringLiteral("edit=%1").arg(p.edit));
        dta.append(QStringLiteral("calc=%1").arg(p.calc));
        dta.append(QStringLiteral("name=") + form.FUserCaption);
    }

    static DocPtr BuildContainer(TDataFormReadWrite& c)
    {
        // Cleared on each build, because BuildForm appends to the list. Save later adds its
        // closing section to the same list, so one build is good for one Save; a second would
        // append that section twice.
        c.FVelmaFormDef.clear();
        DocPtr doc(xmlNewDoc(X("1.0")));
        xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, X("root"), nullptr);
        xmlDocSetRootElement(doc.get(), root);
        // The moment of writing, not the creation date the container kept from its last read.
        SetAttr(root, "creation_date", FormatRootDate(platform::Now()));
        // ReadForms applies this one version to the whole text, while BuildField follows the
        // version held by each field. The two must agree for the fields to be read back as they
        // were written.
        SetAttr(root, "version_xml", QString::number(c.FXmlVersion));
        for (const auto& entry : c.FFormList.Items())
            BuildForm(*entry.Object, doc.get(), root, c.FMakeShortDtaFile ? &c.FVelmaFormDef : nullptr);
        return doc;
    }

    // Saves the built document and, when asked, the companion text beside it: the
    // companion first and the XML last, so that an XML found on the disk always has
    // the data that goes with it (a save cut between the two leaves the older XML).
    static bool Save(TDataFormReadWrite& c, xmlDocPtr doc, const QString& path)
    {
        if (!FolderExists(path))
            return false;
        const QString full = QFileInfo(path).absoluteFilePath();
        // Serialised before either file is touched, so both files come from the same built
        // document.
        const QByteArray xml = SerialiseBytes(doc, c.FWellFormated);
        if (!c.FMakeShortDtaFile) {
            if (platform::ReplaceFile(full, xml, 0644) != 0)
                return false;
            return QFileInfo::exists(full);
        }
        if (!c.FVelmaFormDef.isEmpty())
            c.FVelmaFormDef.append(QString());
        c.FVelmaFormDef.append(QStringLiteral("[Dovavivazu]"));
        c.FVelmaFormDef.append(QStringLiteral("xmlPath=") + QDir::toNativeSeparators(full));
        // Counts top-level forms, which matches the sections above it; child forms are in neither.
        c.FVelmaFormDef.append(QStringLiteral("Count=%1").arg(c.FFormList.Count()));
        const QString dtaPath = DtaPathFor(full);
        QByteArray bytes;
        for (const QString& line : c.FVelmaFormDef) {
            // The companion text is in code page 1250 with CR LF line ends, unlike the XML, which
            // is UTF-8.
            bytes += platform::EncodeCp1250(line);
            bytes += "\r\n";
        }
        if (platform::ReplaceFile(dtaPath, bytes, 0644) != 0)
            return false;
        if (platform::ReplaceFile(full, xml, 0644) != 0)
            return false;
        return QFileInfo::exists(full) && QFileInfo::exists(dtaPath);
    }

    static QString DtaPathFor(const QString& xmlPath)
    {
        // completeBaseName removes just the last suffix: "a.b.xml" gives "a.b.dta".
        const QFileInfo info(xmlPath);
        return info.dir().filePath(info.completeBaseName() + QStringLiteral(".dta"));
    }

    // --- Reading ----------------------------------------------------------

    static void ReadField(TDataFieldRW& f, xmlNodePtr node, int version)
    {
        bool present = false;
        const QString symbol = Attr(node, "symbol", &present);
        if (present)
            f.FnrP = symbol;
        TDataFormReadWrite_ValueType type;
        // An unknown or missing type name leaves the field's present type, which is vt_Text for a
        // new field.
        if (ValueTypeFromName(Attr(node, "type"), type))
            f.FValueType = type;
        // Exactly "1" counts as set; "true" or a missing attribute reads as false.
        f.FInputTextExists = Attr(node, "input_text_exists") == u"1";
        f.FOutputTextExists = Attr(node, "output_text_exists") == u"1";
        f.FValueExists = Attr(node, "value_exists") == u"1";
        f.FCalcLock = Attr(node, "calc_lock") == u"1";
        // A version 1 element has no flags for its value, so the existence of a value is derived
        // from the text not being empty.
        if (version <= 1) {
            const QString text = Text(node);
            if (!text.isEmpty()) {
                f.FAsText = text;
                f.FValueExists = true;
            }
            f.SetInputText(QString());
            f.SetOutputText(QString());
            f.SetNotes(QString());
            return;
        }
        // Version 3 writes the symbol as an attribute; a child element of that name,
        // as other writers give it, wins.
        const QString txAttr = Attr(node, "TxSymbol", &present);
        if (present)
            f.FTxSymbol = txAttr;
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (!IsElement(child))
                continue;
            const QString text = Text(child);
            if (IsElement(child, "TxSymbol")) {
                f.FTxSymbol = text;
            } else if (IsElement(child, "value")) {
                // A value that is not empty implies the flag even without the attribute. An empty
                // one does not clear it, so value_exists="1" with an empty value stays a value
                // that exists. The input and output texts below follow the same rule.
                f.FAsText = text;
                if (!text.isEmpty())
                    f.FValueExists = true;
            } else if (IsElement(child, "input_text")) {
                f.FInputText = text;
                if (!text.isEmpty())
                    f.FInputTextExists = true;
            } else if (IsElement(child, "output_text")) {
                f.FOutputText = text;
                if (!text.isEmpty())
                    f.FOutputTextExists = true;
            } else if (IsElement(child, "notes")) {
                f.FNotes = text;
            } else {
                // Skips the line that marks the field modified, so an unknown element changes
                // nothing about the field.
                continue;
            }
            f.FModified = true;
        }
    }

    // FormsLeft: how many more forms the file may hold; a child form beyond them stops
    // the read (false).
    static bool ReadForm(TDataFormRW& form, xmlNodePtr node, qsizetype* FormsLeft = nullptr)
    {
        // Applies an attribute just when it is present and not empty; otherwise the form keeps
        // what it had. This is also what makes v[0] valid for the separators. When the function
        // returns false the form is left partly filled, and ReadContainer then clears the whole
        // container.
        auto take = [&](const char* name, auto&& apply) {
            const QString v = Attr(node, name);
            if (!v.isEmpty())
                apply(v);
        };
        take("form_symbol", [&](const QString& v) { form.FFormSymbol = v; });
        take("def_date_format", [&](const QString& v) { form.FDefaultDateFormat = v; });
        take("def_date_sep", [&](const QString& v) { form.FDefaultDateSeparator = v[0]; });
        take("def_decimal_sep", [&](const QString& v) { form.FDefaultDecimalSeparator = v[0]; });
        take("alias", [&](const QString& v) { form.FAlias = v; });
        // Goes through the setter, unlike its neighbours, because the list that holds the form is
        // keyed by ID and has to be re-keyed along with it.
        take("id", [&](const QString& v) { form.SetID(v); });
        take("txid", [&](const QString& v) { form.FTxID = v; });
        take("creation_date", [&](const QString& v) {
            const TDateTime d = ParseRootDate(v);
            if (d > 0)
                form.FCreationDate = d;
        });
        take("name", [&](const QString& v) { form.FUserCaption = v; });
        // Not handled by take, because a missing attribute has a meaning here: it turns the system
        // format on.
        form.FSysFormat = Attr(node, "DefFormat") != u"1";
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (!IsElement(child))
                continue;
            if (IsElement(child, "params_list")) {
                for (xmlNodePtr p = child->children; p; p = p->next)
                    if (IsElement(p, "form_param")) {
                        const QString line = Text(p);
                        // Lines are added after those the form already holds, and empty ones are
                        // dropped. The extra data below works the same way.
                        if (!line.isEmpty())
                            form.FFormParam.append(line);
                    }
            } else if (IsElement(child, "data_ex_list")) {
                for (xmlNodePtr p = child->children; p; p = p->next)
                    if (IsElement(p, "data_ex")) {
                        const QString line = Text(p);
                        if (!line.isEmpty())
                            form.FDataEx.append(line);
                    }
            } else if (IsElement(child, "data_fields")) {
                for (xmlNodePtr p = child->children; p; p = p->next) {
                    if (!IsElement(p))
                        continue;
                    // The field gets its content before it is added, because the form's list is
                    // keyed by the field's symbol, which is known only after ReadField. Whatever
                    // the child element is called, it is taken as a field.
                    platform::IntfPtr<TDataFieldRW> field = form.CreateField();
                    field->SetXmlVersion(form.FXmlVersion);
                    ReadField(*field, p, form.FXmlVersion);
                    form.AddField(field.Get());
                }
            } else if (IsElement(child, "child_forms")) {
                for (xmlNodePtr p = child->children; p; p = p->next) {
                    if (!IsElement(p))
                        continue;
                    // The counter is shared through the whole recursion. With a limit of 3, a form
                    // with two children brings it to 0, and the next form, at whatever depth,
                    // brings it to -1 and is refused before it is created.
                    if (FormsLeft && --*FormsLeft < 0)
                        return false;
                    // The new GUID is a provisional ID: ReadForm replaces it if the element has an
                    // "id" that is not empty. The form's creation date is handed down in the same
                    // way.
                    platform::IntfPtr<interfaces::IDataFormRW> made =
                        form.NewChildForm(NewGuidText(), form.FCreationDate);
                    if (!ReadForm(*static_cast<TDataFormRW*>(made.Get()), p, FormsLeft))
                        return false;
                }
            } else if (IsElement(child, "notes")) {
                form.FNotes = Text(child);
            }
        }
        return true;
    }

    // Reads the forms one by one as the text streams by: only the form being read is
    // held as a tree, so memory follows the forms kept, not the text. A text that does
    // not parse to its end, holds a document type, or holds more forms (attachments
    // included) than the store's limit gives no forms at all, with the reason in
    // LoadError.
    static int32_t ReadContainer(TDataFormReadWrite& c, const QByteArray& utf8)
    {
        c.FModified = true;
        c.Clear();
        c.FLoadError.clear();
        static std::once_flag init;
        std::call_once(init, [] { xmlInitParser(); });
        if (utf8.isEmpty() || utf8.size() > INT_MAX)
            return 0;
        // "noname.xml" just names the text as its base address; the content comes from memory and
        // no such file is opened.
        ReaderPtr reader(xmlReaderForMemory(utf8.constData(), int(utf8.size()), "noname.xml", nullptr,
                                            XML_PARSE_NONET | XML_PARSE_NOBLANKS));
        if (!reader)
            return 0;
        ParseErrors errors;
        xmlTextReaderSetStructuredErrorHandler(reader.get(), OnReaderError, &errors);
        const int32_t read = ReadForms(c, reader.get());
        if (read >= 0)
            return read;
        // Forms read before the failure are already in the container; clearing it makes the read
        // all or nothing.
        c.Clear();
        // A reason set by ReadForms, a document type or too many forms, takes precedence over the
        // parser's last message.
        if (c.FLoadError.isEmpty())
            c.FLoadError = errors.last;
        if (!c.FLoadError.isEmpty())
            qCWarning(lcStore).noquote() << c.FLoadError;
        return 0;
    }

    // The forms of the text, -1 when it is refused.
    static int32_t ReadForms(TDataFormReadWrite& c, xmlTextReaderPtr reader)
    {
        // xmlTextReaderRead returns 1 for a node, 0 at the end of the text and a negative value on
        // an error. The loop passes over comments and the like before the root; if no element
        // turns up, the text is refused.
        int ret = xmlTextReaderRead(reader);
        for (; ret == 1 && xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT; ret = xmlTextReaderRead(reader))
            if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_DOCUMENT_TYPE) {
                // The exchange format has no document type: with it goes every entity
                // that could make a small file read as an enormous text.
                c.FLoadError = kDocumentTypeRefused;
                return -1;
            }
        if (ret != 1)
            return -1;
        if (ReaderName(reader) != u"root")
            return 0; // not the exchange format: no forms, whatever follows
        c.FCreationDate = ParseRootDate(ReaderAttr(reader, "creation_date"));
        // 0 stands for a date that is missing or did not parse.
        if (c.FCreationDate == 0)
            c.FCreationDate = platform::Now();
        bool ok = false;
        const int version = ReaderAttr(reader, "version_xml").toInt(&ok);
        // A root with no readable version is taken as version 1, where a field's value is its
        // element's text.
        c.FXmlVersion = ok ? version : 1;
        qsizetype formsLeft = StoreLimits().ExchangeForms;
        // Must be asked while the reader still stands on the root, before the next read. An empty
        // root has no end tag to bring the depth back to 0, so the loop below is skipped for it.
        const bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
        ret = xmlTextReaderRead(reader);
        // The root is at depth 0 and its forms at depth 1; meeting the root's end tag brings the
        // depth back to 0 and ends the loop.
        while (!empty && ret == 1 && xmlTextReaderDepth(reader) > 0) {
            if (xmlTextReaderDepth(reader) != 1 || xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) {
                ret = xmlTextReaderRead(reader);
                continue;
            }
            if (ReaderName(reader) == u"form") {
                // Counted before the element is expanded, so a form beyond the limit is not built
                // as a tree.
                if (--formsLeft < 0)
                    return TooManyForms(c);
                // Builds the form's whole subtree inside the reader, which owns it and may free it
                // once it moves on. ReadForm copies the texts it needs and keeps no pointer to a
                // node. Null means that the form itself does not parse.
                xmlNodePtr node = xmlTextReaderExpand(reader);
                if (!node)
                    return -1;
                // The container owns the form before its content is read, which is why a later
                // refusal has to clear the container.
                TDataFormRW* form = c.NewFormObject(QString(), c.FCreationDate, c.FXmlVersion);
                if (!ReadForm(*form, node, &formsLeft))
                    return TooManyForms(c);
            }
            // Past the element: the reader frees what it has left behind.
            ret = xmlTextReaderNext(reader);
        }
        // The rest of the text must parse too.
        while (ret == 1)
            ret = xmlTextReaderRead(reader);
        // 0 from the reader means that the text parsed to its end. The result counts top-level
        // forms; child forms count just against the limit.
        return ret == 0 ? c.FFormList.Count() : -1;
    }

    static int32_t TooManyForms(TDataFormReadWrite& c)
    {
        c.FLoadError = TooManyFormsMessage();
        return -1;
    }
};

// --- The objects' own entry points -------------------------------------------

QString TDataFieldRW::GetAsXML()
{
    // A field that belongs to no form is reported with an empty form ID.
    if (const QString refusal = TExchangeXml::UnwritableField(*this, FDataFormRW ? FDataFormRW->GetID() : QString());
        !refusal.isEmpty()) {
        qCWarning(lcStore).noquote() << refusal;
        return {};
    }
    DocPtr doc(xmlNewDoc(X("1.0")));
    xmlNodePtr node = TExchangeXml::BuildField(*this, doc.get(), nullptr);
    if (!node)
        return {};
    // From here on the document owns the node and frees it together with itself.
    xmlDocSetRootElement(doc.get(), node);
    return Serialise(doc.get(), FWellFormated);
}

QString TDataFormRW::GetAsXML()
{
    if (const QString refusal = TExchangeXml::UnwritableForm(*this); !refusal.isEmpty()) {
        qCWarning(lcStore).noquote() << refusal;
        FLastErrorText = refusal;
        return {};
    }
    DocPtr doc(xmlNewDoc(X("1.0")));
    // No companion text is made for a single form; that belongs to the container's writing.
    xmlNodePtr node = TExchangeXml::BuildForm(*this, doc.get(), nullptr, nullptr);
    xmlDocSetRootElement(doc.get(), node);
    return Serialise(doc.get(), FWellFormated);
}

void TDataFormRW::SetAsXML(const QString& Value)
{
    // Fields can outlive the form when someone else still holds them, so their pointer back to it
    // is cleared while the list can still reach them.
    for (const auto& entry : FFieldList.Items())
        entry.Object->FDataFormRW = nullptr;
    FFieldList.Clear();
    QString error;
    DocPtr doc = Parse(Value.toUtf8(), &error);
    // Extra data written by hand as plain text: read again with each value wrapped
    // as CDATA, only when the text as given does not parse.
    if (!doc && Value.contains(u"<data_ex>") && !Value.contains(u"<![CDATA[")) {
        // For example, "<data_ex>a & b</data_ex>" does not parse because of the bare "&"; wrapped
        // as CDATA it does. The second Parse overwrites the first error, so a successful retry
        // leaves no trace of it.
        QString wrapped = Value;
        wrapped.replace(QStringLiteral("<data_ex>"), QStringLiteral("<data_ex><![CDATA["));
        wrapped.replace(QStringLiteral("</data_ex>"), QStringLiteral("]]></data_ex>"));
        doc = Parse(wrapped.toUtf8(), &error);
    }
    if (doc) {
        // This form takes one place of the limit itself: with a limit of 100, 99 remain for its
        // child forms.
        qsizetype formsLeft = StoreLimits().ExchangeForms - 1;
        if (xmlNodePtr root = xmlDocGetRootElement(doc.get()); root && !TExchangeXml::ReadForm(*this, root, &formsLeft))
            error = TooManyFormsMessage();
    }
    // An earlier error text is not cleared by a read that reports nothing; it stays until
    // GetLastErrorText fetches it.
    if (!error.isEmpty())
        FLastErrorText = error;
}

void TDataFormRW::SetXmlVersion(int32_t Value)
{
    // BuildField goes by the field's own version, so the change has to reach the fields; child
    // forms hand it on to theirs.
    FXmlVersion = Value;
    for (const auto& entry : FFieldList.Items())
        entry.Object->SetXmlVersion(Value);
    for (const auto& entry : FChildFormsList.Items())
        entry.Object->SetXmlVersion(Value);
}

void TDataFormRW::SetWellFormated(bool Value)
{
    FWellFormated = Value;
    for (const auto& entry : FFieldList.Items())
        entry.Object->SetWellFormated(Value);
    for (const auto& entry : FChildFormsList.Items())
        entry.Object->SetWellFormated(Value);
}

QString TDataFormReadWrite::GetAsXML()
{
    // Building is skipped when a value cannot be written, so the result is empty and no file is
    // touched.
    if (!TExchangeXml::Writable(*this))
        return {};
    DocPtr doc = TExchangeXml::BuildContainer(*this);
    // Saving is a side effect for containers with an output name whose folder exists. The text is
    // returned whether or not the save succeeds.
    if (FolderExists(FOutFileName))
        TExchangeXml::Save(*this, doc.get(), FOutFileName);
    return Serialise(doc.get(), FWellFormated);
}

void TDataFormReadWrite::SetAsXML(const QString& Value)
{
    TExchangeXml::ReadContainer(*this, Value.toUtf8());
}

bool TDataFormReadWrite::SaveToFile(const QString& FilePath)
{
    if (!TExchangeXml::Writable(*this))
        return false;
    // Rebuilt for each save, so the root carries the current time and the companion lines start
    // afresh. OutFileName plays no part here.
    DocPtr doc = TExchangeXml::BuildContainer(*this);
    return TExchangeXml::Save(*this, doc.get(), FilePath);
}

int32_t TDataFormReadWrite::LoadFromFile(const QString& FilePath)
{
    // The container is emptied before the file is looked at, so a missing, unreadable or oversized
    // file leaves no forms from an earlier load.
    FModified = true;
    Clear();
    QFile file(FilePath);
    if (FilePath.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return 0;
    // Read whole (the parser takes the text at once): a file beyond the limit is
    // refused before anything of it is read.
    const qint64 limit = StoreLimits().ExchangeFileBytes;
    if (file.size() > limit) {
        qCWarning(lcStore).noquote() << QStringLiteral("Plik %1 nie został wczytany: jest większy niż %2 MB.")
                                            .arg(FilePath, QString::number(double(limit) / (1024 * 1024), 'g', 6));
        return 0;
    }
    // The read is capped at one byte over the limit, so it stays bounded even if the file grows
    // after its size was checked.
    return TExchangeXml::ReadContainer(*this, file.read(limit + 1));
}

QString TDataFormReadWrite::OutDtaFileName() const
{
    // An unset output name gives an empty path, not a bare ".dta".
    return FOutFileName.isEmpty() ? QString() : TExchangeXml::DtaPathFor(FOutFileName);
}

} // namespace store
