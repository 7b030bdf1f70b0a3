#pragma once

// The editor controller: whoever hosts the field editors (the page drawer, the pages
// viewer) and passes fields, editors and keys between them. Its operations come with
// the pages viewer; the walkers of editorroutines.h find it among a control's parents.

namespace editor {

class IFMEditorController
{
public:
    virtual ~IFMEditorController() = default;
};

} // namespace editor
