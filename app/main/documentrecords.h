#pragma once

#include "interfaces/documentstore.h"
#include "model/newer/documentdata.h"

#include <QString>
#include <QStringList>

namespace app {

// Stored notes carry each CR LF as this one character.
inline constexpr char16_t kLineBreakMark = 0x02D9;
QString NotesToStored(const QString& Notes);
QString NotesFromStored(const QString& Stored);

// Copies an open document into its record of the document database (nothing when
// either is missing). The document's relation lists are cleared first, so the record
// gets them empty. With SaveAllways the record counts as changed even when nothing
// differs.
void SaveToDataDoc(model::IVKD5DaneDokumentu* ADaneDokumentu, interfaces::IFormularzeZUV_DataDoc* ADataDoc,
                   bool SaveAllways);
// Reads a record into an open document (nothing when either is missing). OnlyDates
// takes the two dates only; the dates are left alone while an undo step is restored
// (RestoringFromUndo). ExcludeExtDataNames: empty keeps none of the document's extra
// items out, ("*") takes none, otherwise the listed names (any case) are not taken.
void LoadFromDataDoc(model::IVKD5DaneDokumentu* ADaneDokumentu, interfaces::IFormularzeZUV_DataDoc* ADataDoc,
                     bool OnlyDates, const QStringList& OnlyDataLinkSections = {},
                     const QStringList& ExcludeDataLinkSections = {}, const QStringList& ExcludeExtDataNames = {});

// Set while an undo or redo step is being restored.
bool& RestoringFromUndo();

} // namespace app
