#pragma once

#include <QString>
#include <QStringView>

namespace core {

// Lays an XML text out one tag or text piece per line, indented by two blanks per
// level, every line ended by CR LF: an opening tag followed by its text and closing
// tag share a line. Blank text between tags is dropped; a text without any tag comes
// back trimmed. With ExpandEmpty an empty-element tag is written as a start and an
// end tag; with JoinLines every CR LF becomes a blank and the text is trimmed first.
// The layout reads tags by their brackets only: it neither checks nor parses the XML.
QString FormatXMLText(const QString& Text, bool ExpandEmpty, bool JoinLines);
// The two-argument form the calculation engine's writer calls: no empty-element
// expansion.
QString FormatXMLText(const QString& Text, bool JoinLines);

// How EscapeXML writes the characters it replaces: as entity references (&amp;) or
// as numeric character references (&#38;).
enum class TXmlReferences { Named, Numeric };

// Text with "&", "<", ">" and the double quote replaced by references, so that it can
// stand in element text and in attribute values; other characters stay as they are.
QString EscapeXML(QStringView Text, TXmlReferences Kind);

} // namespace core
