#pragma once

#include <QtGlobal>

namespace store {

// How much outside input the store takes in at once. Files and answers built to
// exhaust memory or disk are refused, with a message, once they pass these; the
// defaults lie far above what real data needs. The program keeps the defaults, tests
// lower them. Main thread only; the record is filled, not replaced.
struct TStoreLimits
{
    // What the packed values of one opened table (a data file, a one-file store, the
    // dictionary) may unpack to together.
    qsizetype UnpackBudgetBytes = qsizetype(256) * 1024 * 1024;
    // A data file of many records may unpack to this much per record when that is more:
    // an office's 100,000 returns unpack to some 500 MB, and a bomb must then be as
    // large a file as the records it claims.
    qsizetype UnpackBudgetPerRecordBytes = qsizetype(64) * 1024;
    // An exchange XML file, read whole.
    qint64 ExchangeFileBytes = qint64(128) * 1024 * 1024;
    // The forms of one exchange file, attachments included: each read form is an object
    // of its own, some hundred times the size of an empty form's text.
    qsizetype ExchangeForms = 100000;
    // One file of a module archive, and all files of one archive, unpacked.
    qint64 ArchiveEntryBytes = qint64(256) * 1024 * 1024;
    qint64 ArchiveBytes = qint64(1024) * 1024 * 1024;
    // The form service's answers as they arrive: the packed catalogue and the
    // information of one form.
    qint64 CatalogueAnswerBytes = qint64(32) * 1024 * 1024;
    qint64 FormInfoAnswerBytes = qint64(1024) * 1024;
};

TStoreLimits& StoreLimits();

// The unpack budget of a data file holding Records records.
qsizetype UnpackBudgetForRecords(qsizetype Records);

} // namespace store
