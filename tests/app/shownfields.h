#pragma once

// Finding the rectangle of a field on the pages a window's viewer shows, as the window
// tests look at what a person sees.

#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "interfaces/enginedocument.h"

#include <QString>

namespace apptest {

// The rectangle of the field Symbol in the viewer's first document (its page in Page);
// null when no page shows it.
inline editor::TFieldRectangle* ShownFieldRect(editor::TFMPagesViewer* Viewer, const QString& Symbol,
                                               editor::TFMRysownik** Page = nullptr)
{
    editor::TFMDokument* shown = Viewer ? Viewer->Dokument(0) : nullptr;
    for (int p = 0; shown && p < shown->RysownikCount(); ++p)
        for (int i = 0; i < shown->Rysownik(p)->FieldRectangleCount(); ++i)
            if (editor::TFieldRectangle* r = shown->Rysownik(p)->GetFieldRectangle(i);
                r->DataField() && r->DataField()->Symbol() == Symbol) {
                if (Page)
                    *Page = shown->Rysownik(p);
                return r;
            }
    return nullptr;
}

} // namespace apptest
