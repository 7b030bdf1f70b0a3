#pragma once
// Reading form-definition texts that clients register: where each definition's start
// tag is, its symbol and version, and the module-handle comment at the end of the
// text. The text comes from outside the program, so nothing here trusts its shape.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace print {

// One definition's start tag ("<FORMDEFINITION" or "<FDEF", any letter case).
struct TDefinitionTag
{
    qsizetype Start = 0; // the "<" of the start tag
    qsizetype TagEnd = 0; // just past the start tag's ">" (the text's end without one)
    bool FormDefinition = false; // "<FORMDEFINITION" rather than "<FDEF"
    QString Symbol; // upper case; empty without a symbol attribute
    QString Version; // upper case; empty without a version attribute
};

struct TDefinitionScan
{
    std::vector<TDefinitionTag> Tags; // in the order the scan meets them
    bool HasModuleHandle = false; // the text names a module handle
    uintptr_t ModuleHandle = 0; // its value (0 when it does not convert)
};

// The scan of a registered text, on an upper-case copy made per UTF-16 unit so that
// positions in the copy are positions in the text. Every "<FORMDEFINITION" tag in
// order, then (once none is left after the cursor) every "<FDEF" tag; a name must end
// there (a blank, "/" or ">" follows). Only the start tag's own attributes are read,
// by exact name: SYMBOL, else S; VERSION, else V; quoted with " or '.
// The module handle: the digits after "<!-- HINSTANCE:" found among the hundred
// characters before the text's last one.
TDefinitionScan ScanFormDefinitions(const QString& Text);

// The definition of a tag found by ScanFormDefinitions, from its start tag to the end
// of the first matching end tag after it ("</FORMDEFINITION>" or "</FDEF>", any letter
// case), cut from the original text; empty without an end tag.
QString CutFormDefinition(const QString& Text, const TDefinitionTag& Tag);

} // namespace print
