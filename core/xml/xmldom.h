#pragma once

#include <QString>
#include <QStringView>

struct _xmlDoc;
struct _xmlNode;

namespace core {

// The XML reading and writing of the simple parser, for code that walks a libxml2
// tree of its own (cursors over nodes rather than over the simple parser's wrappers).

// Parses a whole text: no network, no DTD loading, no entity substitution, the
// declared encoding ignored (the text is already decoded, so encoding="UNICODE" is
// accepted), text nodes made only of white space dropped. Raises EXMLParseError for a
// text that is not well-formed. The caller frees the document with xmlFreeDoc.
_xmlDoc* ParseXMLDocument(QStringView text);

// A node's XML text as the simple parser writes it (a document: each top-level node
// followed by CR LF).
QString XMLNodeText(_xmlNode* node);

// Text placed into XML by formatting: "&", "<", ">" and the double quote become
// references; everything else stays as it is.
QString XMLEscape(QStringView text);

} // namespace core
