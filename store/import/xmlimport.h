#pragma once

// Import of exchanged forms (the export of a program of the same family) into the
// document database: every form with its attachments becomes a stored document.

#include "interfaces/dataformrw.h"
#include "interfaces/dbmanager.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace store {

enum class TProgressPositionStatus { pps_work, pps_ok, pps_err };

using TImportProgressEvent =
    std::function<void(int Position, int Max, const QString& Text, TProgressPositionStatus Status, bool& Break)>;
using TImportReportEvent = std::function<void(const QString& Text, bool IsError)>;

// Writes the forms of every container as documents of UserID, skipping those already
// stored in a state not older than the form's unless AlwaysReplace. A failed save,
// an attachment's included, stops the run after that top-level form with Success
// false and removes the documents the run created for it; the old attachments of a
// replaced document are removed only once its new ones are saved. A top-level form
// whose tree holds an ID or symbol the database cannot store is refused whole with an
// error report naming it; the other forms are imported and Success is false. IDs: the
// documents saved, sorted.
void ImportDataFormsToDB(const QList<interfaces::IDataFormReadWrite*>& Forms,
                         interfaces::IFormularzeZUV_DBManager* DBManager, const QString& UserID, bool AlwaysReplace,
                         const TImportProgressEvent& OnProgress, const TImportReportEvent& OnReport, bool& Success,
                         QStringList& IDs);

// The document text of one form: a line per field, "symbol=" and the comma text of
// "V=value", "I=input" and "O=output". A date that does not read is kept as it is and
// named in Problems.
QString FormDataText(interfaces::IDataFormRW& Form, QStringList* Problems = nullptr);

} // namespace store
