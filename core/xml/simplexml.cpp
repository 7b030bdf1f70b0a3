#include "core/xml/simplexml.h"
#include "core/base/diagnostics.h"
#include "core/xml/simplexml_p.h"
#include "core/xml/xmldom.h"
#include "core/xml/xmltext.h"

#include "platform/runtime/diagnostics.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QStringEncoder>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <vector>

namespace core {

using platform::IntfPtr;

namespace simplexml_detail {
namespace {

// Every U+FEFF is text here; libxml2 has already dealt with a document's own mark.
QString FromXml(const xmlChar* s)
{
    return s ? platform::Utf8ToText(reinterpret_cast<const char*>(s)) : QString();
}

const xmlChar* ToXml(const QByteArray& utf8)
{
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

// Element and attribute names as the document model shows them: with their prefix.
QString QualifiedName(xmlNodePtr n)
{
    if (n->ns && n->ns->prefix)
        return FromXml(n->ns->prefix) + u':' + FromXml(n->name);
    return FromXml(n->name);
}

// The DOM's node name of every node kind.
QString NodeName(xmlNodePtr n)
{
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return QualifiedName(n);
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    case XML_DOCUMENT_FRAG_NODE:
        return QStringLiteral("#document-fragment");
    default:
        return FromXml(n->name);
    }
}

// Only elements and the document hold children; an entity reference's "children"
// lead into the entity declaration, which must never be walked (nor expanded).
xmlNodePtr Children(xmlNodePtr n)
{
    if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE)
        return n->children;
    return nullptr;
}

bool IsTextNode(xmlNodePtr n)
{
    return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE;
}

// An element whose single child is text.
xmlNodePtr TextChild(xmlNodePtr n)
{
    if (n->type != XML_ELEMENT_NODE || !n->children || n->children != n->last)
        return nullptr;
    return IsTextNode(n->children) ? n->children : nullptr;
}

// An attribute's value: its text, with references to declared entities kept as
// written (they are never expanded).
QByteArray AttrValueUtf8(xmlAttrPtr a)
{
    QByteArray v;
    for (xmlNodePtr c = a->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE && c->content)
            v += reinterpret_cast<const char*>(c->content);
        else if (c->type == XML_ENTITY_REF_NODE)
            v += '&' + QByteArray(reinterpret_cast<const char*>(c->name)) + ';';
    }
    return v;
}

// An element's attributes as the document model lists them: its namespace
// declarations ("xmlns", "xmlns:q") first, as they are written, then the others.
// libxml2 keeps declarations apart (xmlNs); an xmlNs has its type field where an
// xmlNode has it, so one pointer walks both kinds.
xmlNodePtr FirstAttr(xmlNodePtr element)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return nullptr;
    if (element->nsDef)
        return reinterpret_cast<xmlNodePtr>(element->nsDef);
    return reinterpret_cast<xmlNodePtr>(element->properties);
}

bool IsNamespaceDecl(xmlNodePtr a)
{
    return a->type == XML_NAMESPACE_DECL;
}

xmlNodePtr NextAttr(xmlNodePtr element, xmlNodePtr a)
{
    if (!IsNamespaceDecl(a))
        return reinterpret_cast<xmlNodePtr>(reinterpret_cast<xmlAttrPtr>(a)->next);
    const xmlNsPtr ns = reinterpret_cast<xmlNsPtr>(a);
    return ns->next ? reinterpret_cast<xmlNodePtr>(ns->next) : reinterpret_cast<xmlNodePtr>(element->properties);
}

QString AttrName(xmlNodePtr a)
{
    if (!IsNamespaceDecl(a))
        return QualifiedName(a);
    const xmlNsPtr ns = reinterpret_cast<xmlNsPtr>(a);
    return ns->prefix ? QStringLiteral("xmlns:") + FromXml(ns->prefix) : QStringLiteral("xmlns");
}

QString AttrValue(xmlNodePtr a)
{
    if (IsNamespaceDecl(a))
        return FromXml(reinterpret_cast<xmlNsPtr>(a)->href);
    // Mostly a single piece of text, converted where it stands.
    const xmlNodePtr c = a->children;
    if (c && !c->next && c->type == XML_TEXT_NODE)
        return FromXml(c->content);
    return platform::Utf8ToText(AttrValueUtf8(reinterpret_cast<xmlAttrPtr>(a)));
}

xmlNodePtr FindAttr(xmlNodePtr n, const QString& name)
{
    for (xmlNodePtr a = FirstAttr(n); a; a = NextAttr(n, a))
        if (AttrName(a) == name)
            return a;
    return nullptr;
}

bool IsXmlBlank(const xmlChar* s)
{
    if (!s)
        return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r')
            return false;
    return true;
}

// Text nodes made only of white space are not part of the document here.
void DropBlankText(xmlNodePtr parent)
{
    for (xmlNodePtr c = parent->children; c;) {
        xmlNodePtr next = c->next;
        if (c->type == XML_TEXT_NODE && IsXmlBlank(c->content)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->type == XML_ELEMENT_NODE && c->children) {
            DropBlankText(c);
        }
        c = next;
    }
}

void CheckName(const QString& name, const QByteArray& utf8)
{
    if (xmlValidateName(ToXml(utf8), 0) != 0)
        throw platform::Exception(QStringLiteral("Invalid XML name \"%1\"").arg(name));
}

// ---------------------------------------------------------------------------
// A text compared with the loaded document

// The UTF-8 bytes of a text, made a piece at a time, so that comparing a text of
// megabytes with the loaded document never holds it a second time, encoded.
class Utf8Source
{
public:
    // The text is the pieces one after another; no piece ends inside a surrogate
    // pair that the next one completes.
    explicit Utf8Source(const std::vector<QStringView>& pieces) : pieces_(pieces) { }

    // Copies up to len next bytes to out; the count copied, 0 at the end.
    qsizetype Read(char* out, qsizetype len)
    {
        qsizetype done = 0;
        while (done < len) {
            if (begin_ == end_ && !Refill())
                break;
            const qsizetype n = std::min(len - done, end_ - begin_);
            memcpy(out + done, buffer_.get() + begin_, size_t(n));
            begin_ += n;
            done += n;
        }
        return done;
    }

    bool AtEnd() { return begin_ == end_ && !Refill(); }

private:
    // UTF-16 code units encoded at a time; a piece never exceeds kChunk + 1 units.
    static constexpr qsizetype kChunk = 16384;

    bool Refill()
    {
        while (piece_ < pieces_.size() && textPos_ >= pieces_[piece_].size()) {
            ++piece_;
            textPos_ = 0;
        }
        if (piece_ >= pieces_.size())
            return false;
        const QStringView text = pieces_[piece_];
        qsizetype n = std::min(kChunk, text.size() - textPos_);
        // A surrogate pair is never split between two chunks.
        if (textPos_ + n < text.size() && text[textPos_ + n - 1].isHighSurrogate())
            ++n;
        const QStringView piece = text.sliced(textPos_, n);
        textPos_ += n;
        if (!buffer_)
            buffer_ = std::make_unique_for_overwrite<char[]>(size_t(encoder_.requiredSpace(kChunk + 1)));
        begin_ = 0;
        end_ = encoder_.appendToBuffer(buffer_.get(), piece) - buffer_.get();
        return true;
    }

    const std::vector<QStringView>& pieces_;
    size_t piece_ = 0;
    qsizetype textPos_ = 0; // in the current piece
    QStringEncoder encoder_{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    std::unique_ptr<char[]> buffer_;
    qsizetype begin_ = 0;
    qsizetype end_ = 0;
};

// ---------------------------------------------------------------------------
// Writing XML text

// Receives the written text, or compares it with an expected text and stops the
// writer at the first difference.
class Writer
{
public:
    explicit Writer(QByteArray& out) : out_(&out) { }
    explicit Writer(Utf8Source& expected) : expected_(&expected) { }

    bool Put(const char* p, qsizetype n)
    {
        if (!ok_)
            return false;
        if (out_) {
            out_->append(p, n);
            return true;
        }
        char buffer[4096];
        while (n > 0) {
            const qsizetype k = expected_->Read(buffer, std::min(n, qsizetype(sizeof buffer)));
            if (k == 0 || memcmp(buffer, p, size_t(k)) != 0)
                return ok_ = false;
            p += k;
            n -= k;
        }
        return true;
    }
    bool Put(const char* s) { return Put(s, qsizetype(strlen(s))); }
    bool Put(const xmlChar* s) { return s ? Put(reinterpret_cast<const char*>(s)) : ok_; }
    bool Put(const QByteArray& s) { return Put(s.constData(), s.size()); }
    bool Ok() const { return ok_; }
    // For a comparing writer: the whole expected text was written, nothing more.
    bool Matched() const { return ok_ && expected_->AtEnd(); }

private:
    QByteArray* out_ = nullptr;
    Utf8Source* expected_ = nullptr;
    bool ok_ = true;
};

// Writes s with the characters that the context needs escaped as references.
bool PutEscaped(Writer& w, const xmlChar* s, bool attribute)
{
    if (!s)
        return w.Ok();
    const char* run = reinterpret_cast<const char*>(s);
    const char* p = run;
    for (; *p; ++p) {
        const char* rep = nullptr;
        switch (*p) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = "&gt;";
            break;
        case '\r':
            rep = "&#13;";
            break;
        case '"':
            rep = attribute ? "&quot;" : nullptr;
            break;
        case '\n':
            rep = attribute ? "&#10;" : nullptr;
            break;
        case '\t':
            rep = attribute ? "&#9;" : nullptr;
            break;
        default:
            break;
        }
        if (rep) {
            if (!w.Put(run, p - run) || !w.Put(rep))
                return false;
            run = p + 1;
        }
    }
    return w.Put(run, p - run);
}

bool PutName(Writer& w, xmlNodePtr n)
{
    if (n->ns && n->ns->prefix && (!w.Put(n->ns->prefix) || !w.Put(":")))
        return false;
    return w.Put(n->name);
}

bool PutAttribute(Writer& w, xmlAttrPtr a)
{
    if (!PutName(w, reinterpret_cast<xmlNodePtr>(a)) || !w.Put("=\""))
        return false;
    for (xmlNodePtr c = a->children; c; c = c->next) {
        const bool ok = c->type == XML_ENTITY_REF_NODE ? w.Put("&") && w.Put(c->name) && w.Put(";")
                                                       : PutEscaped(w, c->content, true);
        if (!ok)
            return false;
    }
    return w.Put("\"");
}

bool PutNode(Writer& w, xmlNodePtr n);

// Children one after another; with a terminator, each is followed by it.
bool PutChildren(Writer& w, xmlNodePtr n, const char* terminator)
{
    for (xmlNodePtr c = Children(n); c; c = c->next) {
        if (!PutNode(w, c))
            return false;
        if (terminator && !w.Put(terminator))
            return false;
    }
    return w.Ok();
}

bool PutNode(Writer& w, xmlNodePtr n)
{
    switch (n->type) {
    case XML_ELEMENT_NODE: {
        if (!w.Put("<") || !PutName(w, n))
            return false;
        for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
            if (!w.Put(" xmlns") || (ns->prefix && (!w.Put(":") || !w.Put(ns->prefix))) || !w.Put("=\"")
                || !PutEscaped(w, ns->href, true) || !w.Put("\""))
                return false;
        }
        for (xmlAttrPtr a = n->properties; a; a = a->next)
            if (!w.Put(" ") || !PutAttribute(w, a))
                return false;
        if (!n->children)
            return w.Put("/>");
        return w.Put(">") && PutChildren(w, n, nullptr) && w.Put("</") && PutName(w, n) && w.Put(">");
    }
    case XML_TEXT_NODE:
        return PutEscaped(w, n->content, false);
    case XML_CDATA_SECTION_NODE: {
        // A "]]>" inside is split over two sections.
        QByteArray text(n->content ? reinterpret_cast<const char*>(n->content) : "");
        text.replace("]]>", "]]]]><![CDATA[>");
        return w.Put("<![CDATA[") && w.Put(text) && w.Put("]]>");
    }
    case XML_COMMENT_NODE:
        return w.Put("<!--") && w.Put(n->content) && w.Put("-->");
    case XML_PI_NODE:
        return w.Put("<?") && w.Put(n->name) && (!n->content || (w.Put(" ") && w.Put(n->content))) && w.Put("?>");
    case XML_ENTITY_REF_NODE:
        return w.Put("&") && w.Put(n->name) && w.Put(";");
    case XML_ATTRIBUTE_NODE:
        return PutAttribute(w, reinterpret_cast<xmlAttrPtr>(n));
    case XML_DOCUMENT_NODE:
        // Each top-level node on a line of its own, the last line ended too.
        return PutChildren(w, n, "\r\n");
    case XML_DTD_NODE: {
        // The document type with its internal subset, as libxml2 writes it.
        xmlBufferPtr buf = xmlBufferCreate();
        if (!buf)
            throw std::bad_alloc();
        xmlNodeDump(buf, n->doc, n, 0, 0);
        const bool ok = w.Put(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
        xmlBufferFree(buf);
        return ok;
    }
    default:
        return w.Ok();
    }
}

QString NodeXML(xmlNodePtr n)
{
    QByteArray out;
    Writer w(out);
    PutNode(w, n);
    return platform::Utf8ToText(out);
}

// ---------------------------------------------------------------------------
// Parsing

struct ParseFailure
{
    bool has = false;
    QByteArray message;
    int line = 0;
    int column = 0;
};

// Keeps the first fatal error of one parse. Called by libxml2; must not throw.
void OnStructuredError(void* userData, xmlErrorPtr error) noexcept
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    if (!ctxt || !error || !ctxt->_private || error->level != XML_ERR_FATAL)
        return;
    auto* failure = static_cast<ParseFailure*>(ctxt->_private);
    if (failure->has)
        return;
    try {
        failure->message = QByteArray(error->message ? error->message : "").trimmed();
        failure->line = error->line;
        failure->column = error->int2;
        failure->has = true;
    } catch (...) {
        // Out of memory while keeping the message: the parse still fails, generically.
        platform::LogCurrentException(lcCore(), "XML parser: keeping the error message");
    }
}

struct ContextDeleter
{
    void operator()(xmlParserCtxtPtr c) const
    {
        if (c->myDoc)
            xmlFreeDoc(c->myDoc);
        c->myDoc = nullptr;
        xmlFreeParserCtxt(c);
    }
};

// A NUL character: libxml2 would take the text as ending there.
void CheckNoNul(QStringView text)
{
    const qsizetype at = text.indexOf(QChar(0));
    if (at < 0)
        return;
    const QStringView before = text.first(at);
    const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
    throw EXMLParseError(QStringLiteral("Char 0x0 out of allowed range (line %1, column %2)")
                             .arg(before.count(u'\n') + 1)
                             .arg(at - lineStart + 1));
}

// The pieces joined: a text is checked and encoded piece by piece, never joined
// first, as a text of megabytes would be held twice.
QString Joined(const std::vector<QStringView>& pieces, qsizetype limit = -1)
{
    QString out;
    for (QStringView piece : pieces) {
        if (limit >= 0 && out.size() >= limit)
            break;
        out += piece;
    }
    return limit >= 0 ? out.left(limit) : out;
}

void CheckNoNul(const std::vector<QStringView>& pieces)
{
    for (QStringView piece : pieces)
        if (piece.contains(QChar(0))) {
            CheckNoNul(Joined(pieces)); // where it stands in the whole text
            return;
        }
}

// The UTF-8 bytes of the joined pieces (as QString::toUtf8 of the whole text gives
// them), optionally wrapped in a root element.
QByteArray Utf8Of(const std::vector<QStringView>& pieces, bool wrap)
{
    if (pieces.size() == 1) {
        // Encoded once; the wrapping moves the bytes within the room the encoding left.
        QByteArray utf8 = pieces.front().toUtf8();
        if (wrap) {
            utf8.prepend("<root>");
            utf8.append("</root>");
        }
        return utf8;
    }
    qsizetype units = 0;
    for (QStringView piece : pieces)
        units += piece.size();
    QByteArray utf8;
    utf8.reserve(units + units / 4 + 16);
    if (wrap)
        utf8 += "<root>";
    for (QStringView piece : pieces)
        utf8 += piece.toUtf8();
    if (wrap)
        utf8 += "</root>";
    return utf8;
}

// Parses the UTF-8 text, held whole in memory (libxml2's own reading in pieces
// rejects a character split between two of them): no network, no DTD loading, no
// entity substitution, no size override; the encoding declared in the text is
// ignored (it is UTF-8 by now). Raises EXMLParseError.
xmlDocPtr ParseText(const QByteArray& utf8)
{
    static std::once_flag init;
    std::call_once(init, [] { xmlInitParser(); });

    // libxml2 makes no context for an empty text; its own words for one.
    if (utf8.isEmpty())
        throw EXMLParseError(QStringLiteral("Document is empty (line 1, column 1)"));
    if (utf8.size() > INT_MAX)
        throw EXMLParseError(QStringLiteral("Malformed XML text"));
    std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(xmlCreateMemoryParserCtxt(utf8.constData(), int(utf8.size())));
    if (!ctxt)
        throw std::bad_alloc();
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_IGNORE_ENC);
    ParseFailure failure;
    ctxt->_private = &failure;
    // Errors go to this context's handler only: nothing is printed and nothing global
    // is touched.
    ctxt->sax->serror = OnStructuredError;

    xmlParseDocument(ctxt.get());
    ctxt->_private = nullptr;
    if (!ctxt->wellFormed || !ctxt->myDoc) {
        if (!failure.has)
            throw EXMLParseError(QStringLiteral("Malformed XML text"));
        throw EXMLParseError(QStringLiteral("%1 (line %2, column %3)")
                                 .arg(QString::fromUtf8(failure.message))
                                 .arg(failure.line)
                                 .arg(failure.column));
    }
    xmlDocPtr doc = std::exchange(ctxt->myDoc, nullptr);
    DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
    return doc;
}

IntfPtr<ITarn2LIBSimpleXMLNode> MakeNode(const DocumentPtr& doc, xmlNodePtr node)
{
    return IntfPtr<ITarn2LIBSimpleXMLNode>(New<TTarn2LIBSimpleXMLNode>(doc, node));
}

IntfPtr<ITarn2LIBSimpleXMLAttribute> MakeAttribute(const DocumentPtr& doc, xmlNodePtr attr)
{
    return IntfPtr<ITarn2LIBSimpleXMLAttribute>(New<TTarn2LIBSimpleXMLAttribute>(doc, attr));
}

} // namespace

// ---------------------------------------------------------------------------
// Document

Document::~Document()
{
    for (xmlNodePtr n : detached)
        xmlFreeNode(n);
    xmlFreeDoc(doc);
}

QString Document::Name(const xmlChar* name)
{
    if (!name || !doc->dict || !xmlDictOwns(doc->dict, name))
        return FromXml(name);
    auto it = names.constFind(name);
    if (it == names.constEnd())
        it = names.insert(name, FromXml(name));
    return it.value();
}

void Document::Detach(xmlNodePtr node)
{
    detached.reserve(detached.size() + 1);
    xmlUnlinkNode(node);
    detached.push_back(node);
}

// ---------------------------------------------------------------------------
// Node

bool TTarn2LIBSimpleXMLNode::AddAttribute(const QString& AName, const QString& AValue)
{
    if (AName.isEmpty() || !FNode || FNode->type != XML_ELEMENT_NODE)
        return false;
    const QByteArray name = AName.toUtf8();
    CheckName(AName, name);
    const QByteArray value = AValue.toUtf8();
    return xmlSetProp(FNode, ToXml(name), ToXml(value)) != nullptr;
}

bool TTarn2LIBSimpleXMLNode::AddAttribute(const QString& AName, int32_t AValue)
{
    return AddAttribute(AName, QString::number(AValue));
}

IntfPtr<ITarn2LIBSimpleXMLNode> TTarn2LIBSimpleXMLNode::AddChildNode(const QString& AName)
{
    FChildNode = nullptr;
    if (AName.isEmpty() || !FNode || (FNode->type != XML_ELEMENT_NODE && FNode->type != XML_DOCUMENT_NODE))
        return nullptr;
    const QByteArray name = AName.toUtf8();
    CheckName(AName, name);
    // An element that holds only text gives up its text to hold children.
    if (xmlNodePtr text = TextChild(FNode))
        FDoc->Detach(text);
    xmlNodePtr child = xmlNewDocNode(FDoc->doc, nullptr, ToXml(name), nullptr);
    if (!child)
        return nullptr;
    xmlAddChild(FNode, child);
    FChildNode = MakeNode(FDoc, child);
    return FChildNode;
}

IntfPtr<ITarn2LIBSimpleXMLNode> TTarn2LIBSimpleXMLNode::AddChildNode(const QString& AName, const QString& AValue)
{
    IntfPtr<ITarn2LIBSimpleXMLNode> child = AddChildNode(AName);
    if (child && !AValue.isEmpty()) {
        const QByteArray value = AValue.toUtf8();
        auto* node = static_cast<TTarn2LIBSimpleXMLNode*>(child.Get());
        xmlNodeAddContentLen(node->Node(), ToXml(value), int(value.size()));
    }
    return child;
}

IntfPtr<ITarn2LIBSimpleXMLAttribute> TTarn2LIBSimpleXMLNode::GetAttribute()
{
    if (!FNode || FAttributeBefore || !FAttribute)
        return nullptr;
    return MakeAttribute(FDoc, FAttribute);
}

IntfPtr<ITarn2LIBSimpleXMLNode> TTarn2LIBSimpleXMLNode::GetChildNode()
{
    if (FChildNode)
        return FChildNode;
    if (FChildBefore) {
        FChildBefore = false;
        FChild = FNode ? Children(FNode) : nullptr;
    }
    if (!FNode || !FChild)
        return nullptr;
    FChildNode = MakeNode(FDoc, FChild);
    return FChildNode;
}

QString TTarn2LIBSimpleXMLNode::GetFullName()
{
    if (!FNode)
        return QString();
    QString result;
    for (xmlNodePtr n = FNode; n->parent; n = n->parent)
        result.prepend(u'/' + NodeName(n));
    return result;
}

QString TTarn2LIBSimpleXMLNode::GetName()
{
    if (FNode && FNode->type == XML_ELEMENT_NODE && !(FNode->ns && FNode->ns->prefix) && FDoc)
        return FDoc->Name(FNode->name);
    return FNode ? NodeName(FNode) : QString();
}

QString TTarn2LIBSimpleXMLNode::GetValue()
{
    xmlNodePtr text = FNode ? TextChild(FNode) : nullptr;
    if (!text || !text->content)
        return QString();
    // The quotes are taken off the bytes (valid UTF-8, as the parser checked them), so
    // that a long text is converted once and never copied.
    QByteArrayView bytes(reinterpret_cast<const char*>(text->content));
    if (bytes.startsWith('"') && bytes.endsWith('"'))
        return bytes.size() < 2 ? QString() : platform::Utf8ToText(bytes.sliced(1, bytes.size() - 2));
    return platform::Utf8ToText(bytes);
}

QString TTarn2LIBSimpleXMLNode::GetXML()
{
    return FNode ? NodeXML(FNode) : QString();
}

bool TTarn2LIBSimpleXMLNode::NextAttribute()
{
    if (!FNode || FNode->type != XML_ELEMENT_NODE)
        return false;
    FAttribute = FAttributeBefore ? FirstAttr(FNode) : (FAttribute ? NextAttr(FNode, FAttribute) : nullptr);
    FAttributeBefore = false;
    return FAttribute != nullptr;
}

bool TTarn2LIBSimpleXMLNode::FirstChildNode()
{
    FChildNode = nullptr;
    FChildBefore = false;
    FChild = FNode ? Children(FNode) : nullptr;
    if (!FChild)
        return false;
    if (FChild->type == XML_ELEMENT_NODE)
        return true;
    return NextChildNode();
}

void TTarn2LIBSimpleXMLNode::ResetChildNode()
{
    FChildBefore = true;
    FChild = nullptr;
}

bool TTarn2LIBSimpleXMLNode::NextChildNode()
{
    FChildNode = nullptr;
    if (!FNode)
        return false;
    xmlNodePtr n = FChildBefore ? Children(FNode) : (FChild ? FChild->next : nullptr);
    while (n && n->type != XML_ELEMENT_NODE)
        n = n->next;
    FChildBefore = false;
    FChild = n;
    return n != nullptr;
}

IntfPtr<ITarn2LIBSimpleXMLAttribute> TTarn2LIBSimpleXMLNode::AttributeByName(const QString& AName)
{
    xmlNodePtr a = FindAttr(FNode, AName);
    return a ? MakeAttribute(FDoc, a) : nullptr;
}

QString TTarn2LIBSimpleXMLNode::AttributeValue(const QString& AName)
{
    xmlNodePtr a = FindAttr(FNode, AName);
    return a ? AttrValue(a) : QString();
}

void TTarn2LIBSimpleXMLNode::ResetCursors()
{
    FAttributeBefore = true;
    FAttribute = nullptr;
    FChildBefore = true;
    FChild = nullptr;
    FChildNode = nullptr;
}

// ---------------------------------------------------------------------------
// Attribute

QString TTarn2LIBSimpleXMLAttribute::GetName()
{
    if (FNode && FNode->type == XML_ATTRIBUTE_NODE && !(FNode->ns && FNode->ns->prefix) && FDoc)
        return FDoc->Name(FNode->name);
    return FNode ? AttrName(FNode) : QString();
}

QString TTarn2LIBSimpleXMLAttribute::GetValue()
{
    return FNode ? AttrValue(FNode) : QString();
}

} // namespace simplexml_detail

// ---------------------------------------------------------------------------
// Parser

using namespace simplexml_detail;

TTarn2LIBSimpleXMLParser::TTarn2LIBSimpleXMLParser(const QString& AXML, bool ARootAutoAppend, bool AAllTreeVisible)
    : FAllTreeVisible(AAllTreeVisible), FRootAutoAppend(ARootAutoAppend)
{
    if (!AXML.isEmpty())
        SetXML(AXML);
}

TTarn2LIBSimpleXMLParser::~TTarn2LIBSimpleXMLParser() = default;

IntfPtr<ITarn2LIBSimpleXMLNode> TTarn2LIBSimpleXMLParser::GetNode()
{
    if (!FDoc) {
        xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        if (!doc)
            throw std::bad_alloc();
        FDoc = std::make_shared<Document>(doc);
        FNode = MakeNode(FDoc, reinterpret_cast<xmlNodePtr>(doc));
    }
    return FNode;
}

QString TTarn2LIBSimpleXMLParser::GetXML()
{
    return FDoc ? NodeXML(reinterpret_cast<xmlNodePtr>(FDoc->doc)) : QString();
}

void TTarn2LIBSimpleXMLParser::SetXML(const QString& AXML)
{
    Load({QStringView(AXML)});
}

void TTarn2LIBSimpleXMLParser::SetXMLLines(const platform::TStringList& ALines)
{
    std::vector<QStringView> pieces;
    pieces.reserve(size_t(ALines.Count()) * 2);
    for (int i = 0; i < ALines.Count(); ++i) {
        pieces.emplace_back(ALines.Strings(i));
        pieces.emplace_back(u"\r\n");
    }
    Load(pieces);
}

void TTarn2LIBSimpleXMLParser::Load(const std::vector<QStringView>& AXML)
{
    // 1. The text of the loaded document again: keep it. Compared while writing, so a
    // different text stops the comparison at its first difference.
    if (FDoc) {
        Utf8Source expected(AXML);
        Writer compare(expected);
        PutNode(compare, reinterpret_cast<xmlNodePtr>(FDoc->doc));
        if (compare.Matched()) {
            // Start the walk afresh: a reader of the same text again must not find
            // the cursors where the previous reader left them.
            if (auto* root = dynamic_cast<TTarn2LIBSimpleXMLNode*>(FNode.Get()))
                root->ResetCursors();
            return;
        }
    }

    // 2.
    FDoc.reset();

    // 3.
    const bool hasRoot = Joined(AXML, 200).contains(u"<root>", Qt::CaseInsensitive);
    if (!hasRoot && !FRootAutoAppend && !FAllTreeVisible)
        throw EXMLParseError(QStringLiteral("W danych XML brak \"<root>\"."));

    // 4.
    FNode = MakeNode(nullptr, nullptr);

    // 5.
    CheckNoNul(AXML);
    const bool wrap = !hasRoot && FRootAutoAppend;
    auto doc = std::make_shared<Document>(ParseText(Utf8Of(AXML, wrap)));

    // 6.
    FDoc = doc;
    xmlNodePtr docNode = reinterpret_cast<xmlNodePtr>(doc->doc);
    if (FAllTreeVisible) {
        FNode = MakeNode(doc, docNode);
        return;
    }
    for (xmlNodePtr n = docNode->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && platform::SameText(NodeName(n), u"root")) {
            FNode = MakeNode(doc, n);
            return;
        }
}

namespace {

IntfPtr<ITarn2LIBSimpleXMLNode> FindBelow(ITarn2LIBSimpleXMLNode* parent, const QString& name)
{
    if (!parent)
        return nullptr;
    parent->ResetChildNode();
    while (parent->NextChildNode()) {
        IntfPtr<ITarn2LIBSimpleXMLNode> child = parent->GetChildNode();
        if (!child)
            continue;
        if (platform::AnsiSameText(child->GetName(), name))
            return child;
        if (IntfPtr<ITarn2LIBSimpleXMLNode> found = FindBelow(child.Get(), name))
            return found;
    }
    return nullptr;
}

} // namespace

IntfPtr<ITarn2LIBSimpleXMLNode> TTarn2LIBSimpleXMLParser::FindNode(ITarn2LIBSimpleXMLNode* AParentNode,
                                                                   const QString& AName, bool /*IgnoreCase*/)
{
    // Names are compared without regard to case whatever the flag says.
    return FindBelow(AParentNode, AName);
}

// ---------------------------------------------------------------------------
// Shared parser

namespace {

TSimpleXMLParserFactory gFactory = nullptr;
// The parser that the keeping factory hands out; holds one reference.
ITarn2LIBSimpleXMLParser* gKeptParser = nullptr;

void ReleaseKeptParser()
{
    if (ITarn2LIBSimpleXMLParser* p = std::exchange(gKeptParser, nullptr))
        p->_Release();
}

IntfPtr<ITarn2LIBSimpleXMLParser> KeepingFactory(bool discard)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    if (!gKeptParser || discard) {
        IntfPtr<ITarn2LIBSimpleXMLParser> fresh =
            NewIntf<ITarn2LIBSimpleXMLParser, TTarn2LIBSimpleXMLParser>(QString(), true, true);
        ReleaseKeptParser();
        gKeptParser = fresh.Detach();
    }
    return IntfPtr<ITarn2LIBSimpleXMLParser>(gKeptParser);
}

} // namespace

TSimpleXMLParserFactory& SimpleXMLParserFactory()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return gFactory;
}

IntfPtr<ITarn2LIBSimpleXMLParser> GetSimpleXMLParser(bool discard)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return gFactory ? gFactory(discard) : nullptr;
}

void InitSimpleXMLParser()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    if (!gFactory)
        gFactory = KeepingFactory;
}

void DoneSimpleXMLParser()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    gFactory = nullptr;
    ReleaseKeptParser();
}

} // namespace core

namespace core {

_xmlDoc* ParseXMLDocument(QStringView text)
{
    simplexml_detail::CheckNoNul(text);
    return simplexml_detail::ParseText(text.toUtf8());
}

QString XMLNodeText(_xmlNode* node)
{
    return node ? simplexml_detail::NodeXML(node) : QString();
}

QString XMLEscape(QStringView text)
{
    return EscapeXML(text, TXmlReferences::Named);
}

} // namespace core
