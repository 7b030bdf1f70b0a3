#pragma once

#include "interfaces/dataformrw.h"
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

// The one-line text form of an open document (undo snapshots): "key=value" entries as a
// strictly delimited comma text, in a fixed key order. The relation lists are cleared
// first and written empty; separators that are not set are not written.
void SaveToDataString(model::IVKD5DaneDokumentu* ADaneDokumentu, QString& DataString);
QString SaveToDataString(model::IVKD5DaneDokumentu* ADaneDokumentu);
// Reads a text form into an open document, as LoadFromDataDoc reads a record (nothing
// for a missing document or a text without entries). A missing "ID" empties the
// identifier and a missing Boolean key reads as false.
void LoadFromDataString(model::IVKD5DaneDokumentu* ADaneDokumentu, const QString& Data, bool OnlyDates,
                        const QStringList& OnlyDataLinkSections = {}, const QStringList& ExcludeDataLinkSections = {},
                        const QStringList& ExcludeExtDataNames = {});

// Writes an open document into an exchange record: its fields (in the system format
// when SysFormat), alias, name, notes, extra items and the other properties as form
// parameters. The identifier and the form symbol are the caller's. The field writer's
// answer; false for a missing document.
bool SaveToDataRW(model::IVKD5DaneDokumentu* ADaneDokumentu, interfaces::IDataFormRW* DataRW, bool SysFormat);
// Reads an exchange record into an open document; a property the record leaves empty
// keeps the document's own (but for the data area and the relation lists).
void LoadFromDataRW(model::IVKD5DaneDokumentu* ADaneDokumentu, interfaces::IDataFormRW* Data, bool OnlyDates,
                    const QStringList& OnlyDataLinkSections = {}, const QStringList& ExcludeDataLinkSections = {},
                    const QStringList& ExcludeExtDataNames = {});

// A stored record, or a text form, as an exchange record without opening the document:
// each line of the data text becomes a field.
void ConvertDataDocToDataRW(interfaces::IFormularzeZUV_DataDoc* ADataDoc, interfaces::IDataFormRW* DataRW);
void ConvertDataStringToDataRW(const QString& Data, interfaces::IDataFormRW* DataRW);

// Set while an undo or redo step is being restored.
bool& RestoringFromUndo();

} // namespace app
