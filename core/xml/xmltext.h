#pragma once

#include <QString>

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

} // namespace core
