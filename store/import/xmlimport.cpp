/*
 * Turns exchanged forms into stored documents in two phases. ImportDataFormsToDB first counts the
 * forms for the progress display, then hands each top-level form to ImportForm, which checks the
 * names in its tree and lets ImportOne fill the documents, attachments included. The changes stay
 * in the data files, which Stage collects, until Commit posts each changed file. When a top-level
 * form fails or is stopped, RemoveDocs takes out the documents the run created for it, before
 * Commit writes. FormDataText makes the text of a single document.
 */
#include "store/import/xmlimport.h"

#include "core/ini/ininames.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/stringlist.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace store {

using interfaces::IDataFormRW;
using interfaces::IFormularzeZUV_DataDoc;
using interfaces::IFormularzeZUV_DataFile;
using interfaces::TDataFormReadWrite_ValueType;
using platform::IntfPtr;
using platform::TDateTime;

namespace {

// One layout for captions and for reading date fields: day, month and year with dashes, based on
// the invariant settings and not on the user's.
platform::TFormatSettings DashDates()
{
    platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    fs.ShortDateFormat = QStringLiteral("dd-mm-yyyy");
    fs.DateSeparator = u'-';
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.TimeSeparator = u':';
    return fs;
}

// Midnight counts as no time: 5 March 2024 gives "05-03-2024", and at half past two in the
// afternoon "05-03-2024 14:30:00".
QString CaptionDate(TDateTime value)
{
    const platform::TFormatSettings fs = DashDates();
    QString text = platform::FormatDateTime(QStringLiteral("dd-mm-yyyy"), value, fs);
    if (platform::TimeOf(value) != 0)
        text += u' ' + platform::FormatDateTime(QStringLiteral("hh:nn:ss"), value, fs);
    return text;
}

// Reads an ID list with or without quotes: ImportOne writes a parent ID in quotes and attachment
// IDs bare. The text "A"; B;; gives A and B, empty entries being dropped.
QStringList SplitIDs(const QString& text)
{
    QStringList ids;
    for (QString id : text.split(u';', Qt::SkipEmptyParts)) {
        id = id.trimmed();
        if (id.size() >= 2 && id.startsWith(u'"') && id.endsWith(u'"'))
            id = id.mid(1, id.size() - 2);
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

// Data files by form symbol for one run.
class TDfBuffer
{
public:
    TDfBuffer(interfaces::IFormularzeZUV_DBManager* ADBManager, const QString& AUserID)
        : FDBManager(ADBManager), FUserID(AUserID), FDfi(ADBManager->GetDataFileIndex(AUserID, QStringLiteral("*")))
    { }

    IFormularzeZUV_DataFile* GetDf(const QString& AFormSymbol)
    {
        const QString key = AFormSymbol.toUpper();
        auto it = FList.find(key);
        // A null result is kept in the list too, so a form whose file cannot be had is asked for
        // once per run.
        if (it == FList.end())
            it = FList.emplace(key, FDBManager->GetDataFile(AFormSymbol, FUserID, QStringLiteral("*"))).first;
        return it->second.Get();
    }

    IFormularzeZUV_DataFile* GetDFByDocID(const QString& AID)
    {
        // A document of this run may not be in the index yet: its table is written last.
        if (const auto it = FDocTables.find(AID.toUpper()); it != FDocTables.end())
            return it->second;
        if (!FDfi)
            return nullptr;
        const QString symbol = FDfi->GetFormSymbol(AID);
        return symbol.isEmpty() ? nullptr : GetDf(symbol);
    }

    // The document AID of this run lies in Df.
    void NoteDoc(const QString& AID, IFormularzeZUV_DataFile* Df) { FDocTables[AID.toUpper()] = Df; }

private:
    // Plain pointers; the references that keep these files alive are in FList.
    std::map<QString, IFormularzeZUV_DataFile*> FDocTables;
    interfaces::IFormularzeZUV_DBManager* FDBManager;
    QString FUserID;
    IntfPtr<interfaces::IFormularzeZUV_DataFileIndex> FDfi;
    std::map<QString, IntfPtr<IFormularzeZUV_DataFile>> FList;
};

// The state of one import. ImportForm is called for the top-level forms in turn and Commit once
// after the last, since no table is posted before it.
class TImportRun
{
public:
    TImportRun(interfaces::IFormularzeZUV_DBManager* db, const QString& userID, bool alwaysReplace,
               const TImportProgressEvent& onProgress, const TImportReportEvent& onReport)
        : FBuffer(db, userID),
          FAlwaysReplace(alwaysReplace),
          FOnProgress(onProgress),
          FOnReport(onReport),
          FImportTime(platform::Now())
    { }

    // Set by the progress handler through its reference argument; once true, ImportForm starts no
    // further form.
    bool Break = false;
    int Total = 0;
    int Imported = 0;
    int Refused = 0; // top-level forms refused for a name the database cannot store
    QSet<QString> ImportedIDs;

    void Report(const QString& text, bool isError)
    {
        if (FOnReport)
            FOnReport(text, isError);
    }

    void Progress(const QString& text, TProgressPositionStatus status)
    {
        if (FOnProgress)
            FOnProgress(FStarted, Total, text, status, Break);
    }

    // Counts the form itself and its attachments at any depth; a form with two attachments, one of
    // which has one of its own, gives 4.
    static int CountTree(IDataFormRW& form)
    {
        int n = 1;
        for (int i = 0; i < form.ChildFormCount(); ++i)
            if (auto child = form.GetChildFormsI(i))
                n += CountTree(*child);
        return n;
    }

    QString Caption(IDataFormRW& f)
    {
        if (!f.GetUserCaption().isEmpty())
            return f.GetUserCaption();
        // The counter is kept per symbol without regard to case and moves only for forms without a
        // caption: the third such form of a symbol gets [0003].
        const int number = ++FCaptionCounters[f.GetFormSymbol().toUpper()];
        return f.GetFormSymbol() + u'[' + QStringLiteral("%1").arg(number, 4, 10, QChar(u'0'))
            + QStringLiteral("] data dok.: ") + CaptionDate(f.GetCreationDate()) + QStringLiteral(" import w dniu: ")
            + CaptionDate(FImportTime);
    }

    // Why a form of the tree under F cannot be stored (an ID or symbol the database
    // could not read back or that names no file), naming the form; empty when all can.
    static QString TreeNameFault(IDataFormRW& f)
    {
        // The names tested are those the form would get in the database: the ID as a key and,
        // after Doc_, as a section, the symbol as a key and in its table's file name. The first
        // fault found ends the test.
        QString fault = core::IniKeyFault(f.GetID());
        if (fault.isEmpty())
            fault = core::IniSectionFault(QStringLiteral("Doc_") + f.GetID());
        if (fault.isEmpty())
            fault = core::IniKeyFault(f.GetFormSymbol());
        if (fault.isEmpty())
            fault = core::IniTableFault(QStringLiteral("D_") + f.GetFormSymbol() + QStringLiteral(".dta"));
        if (!fault.isEmpty())
            return QStringLiteral("Formularz o symbolu \"%1\" i identyfikatorze \"%2\" nie został zaimportowany: %3")
                .arg(f.GetFormSymbol(), f.GetID(), fault);
        for (int i = 0; i < f.ChildFormCount(); ++i)
            if (auto child = f.GetChildFormsI(i))
                if (QString childFault = TreeNameFault(*child); !childFault.isEmpty())
                    return childFault;
        return QString();
    }

    // Imports F (an attachment of parent when there is one); false when a save failed.
    bool ImportForm(IDataFormRW& f, IDataFormRW* parent, QStringList* savedIDs)
    {
        // A stop is not a failed save, so it returns true; callers look at Break themselves.
        if (Break)
            return true;
        if (!parent) {
            // Refused whole, with its attachments, before anything of it is written;
            // the other forms are imported.
            if (const QString fault = TreeNameFault(f); !fault.isEmpty()) {
                Report(fault, true);
                ++Refused;
                // Moves the position past the whole tree, as ImportOne would have done form by
                // form: a refused form with two attachments advances it by 3.
                FStarted += CountTree(f);
                Progress(fault, TProgressPositionStatus::pps_err);
                return true;
            }
        }
        // The rollback list covers one top-level form with its attachments, so only a top-level
        // form starts it anew; an attachment just indents its messages.
        if (!parent)
            FRollback.clear();
        else
            FIndent += QStringLiteral("   ");
        bool result = false;
        try {
            result = ImportOne(f, parent, savedIDs);
        } catch (const platform::Exception& e) {
            // Nothing of a save may end the run unreported: the form fails as a
            // failed save does.
            Report(FIndent + e.Message(), true);
        }
        if (!parent) {
            // FRollback also holds documents that existed before the run and were overwritten; the
            // true argument leaves those in place.
            if (!result || Break)
                RemoveDocs(QStringList(FRollback.begin(), FRollback.end()), true);
        } else {
            FIndent.chop(3);
        }
        return result;
    }

    // Writes every table the run changed, each once: posting a table per form would
    // write the whole table again for every form. A table that fails takes back the
    // count of the documents imported into it; false when any failed.
    bool Commit()
    {
        bool ok = true;
        // A failed table does not stop the loop: the others are still posted.
        for (IFormularzeZUV_DataFile* df : FChanged) {
            if (df->Post(true))
                continue;
            ok = false;
            const QString errors = df->GetErrors().trimmed();
            Report(QStringLiteral("Wystąpił błąd zapisu tabeli %1.").arg(df->GetID())
                       + (errors.isEmpty() ? QString() : QStringLiteral(" ") + errors),
                   true);
            for (const QString& id : FImportedIn[df]) {
                if (ImportedIDs.remove(id))
                    --Imported;
            }
        }
        // Emptied so that the second round below posts only the files changed by removing old
        // attachments.
        FChanged.clear();
        // Replaced attachments go only when everything new is saved.
        if (ok && !FStale.isEmpty()) {
            // The false lets documents from before the run go as well; RemoveDocs stages their
            // files, which refills FChanged.
            RemoveDocs(std::exchange(FStale, {}), false);
            for (IFormularzeZUV_DataFile* df : FChanged)
                if (!df->Post(true)) {
                    // The imported documents were posted in the first round, so a failure here
                    // leaves their count and IDs as they are.
                    ok = false;
                    Report(QStringLiteral("Wystąpił błąd zapisu tabeli %1.").arg(df->GetID()), true);
                }
            FChanged.clear();
        }
        return ok;
    }

private:
    // The table holds changes of this run (the document DocID, when given, among them),
    // written by Commit.
    void Stage(IFormularzeZUV_DataFile* df, const QString& DocID)
    {
        if (std::find(FChanged.begin(), FChanged.end(), df) == FChanged.end())
            FChanged.push_back(df);
        if (!DocID.isEmpty())
            FBuffer.NoteDoc(DocID, df);
    }

    // Finds or creates the document, fills it unless the stored one is recent enough, imports the
    // attachments, then links their IDs to it. True also covers a skipped form, a stop and a form
    // without a data file; false means that an attachment failed.
    bool ImportOne(IDataFormRW& f, IDataFormRW* parent, QStringList* savedIDs)
    {
        ++FStarted;
        const QString caption = Caption(f);
        Progress(QStringLiteral("...") + caption, TProgressPositionStatus::pps_work);
        if (Break)
            return true;
        IFormularzeZUV_DataFile* df = FBuffer.GetDf(f.GetFormSymbol());
        if (!df) {
            Report(QStringLiteral("Błąd tworzenia formularza o symbolu %1.").arg(f.GetFormSymbol()), true);
            return true;
        }
        IntfPtr<IFormularzeZUV_DataDoc> doc = df->DataDocByID(f.GetID());
        bool alreadyStored = false;
        QStringList oldChildren;
        if (!doc) {
            doc = df->NewDataDoc(f.GetID(), f.GetFormSymbol());
            if (!doc) {
                Report(QStringLiteral("Błąd tworzenia formularza o symbolu %1.").arg(f.GetFormSymbol()), true);
                return true;
            }
            doc->SetDateCreate(f.GetCreationDate());
            doc->SetDateModify(f.GetCreationDate());
            // Remembered for the whole run: a rollback may remove only documents named here.
            FCreated.insert(doc->GetID());
        } else {
            // The form's creation date is stored as the document's modification date, so the same
            // form imported a second time compares equal and is skipped; only a form with a later
            // date, or FAlwaysReplace, overwrites.
            alreadyStored = !FAlwaysReplace && f.GetCreationDate() <= doc->GetDateModify();
            if (!alreadyStored && !parent)
                oldChildren = SplitIDs(doc->GetChildDataDocsID());
        }
        if (!alreadyStored) {
            if (parent)
                doc->SetParentDataDocsID(u'"' + parent->GetID() + u'"');
            // Written into the form itself, so that its own attachments can inherit the value in
            // turn.
            if (f.GetTxID().isEmpty() && parent)
                f.SetTxID(parent->GetTxID());
            doc->SetDataAreaID(f.GetTxID());
            doc->SetUserCaption(caption);
            doc->SetDateModify(f.GetCreationDate());
            doc->SetAlias(f.GetAlias());
            QStringList problems;
            doc->SetData(FormDataText(f, &problems));
            for (const QString& problem : problems)
                Report(FIndent + problem, false);
            // Entered before the attachments are handled, so that the rollback finds this document
            // when one of them fails; Stage also notes its file, which the index may not know yet.
            FRollback.insert(doc->GetID());
            Stage(df, doc->GetID());
        }
        bool result = true;
        QStringList childIDs;
        // Attachments are visited even when the form itself was skipped; each is compared with its
        // own stored document.
        for (int i = 0; i < f.ChildFormCount(); ++i) {
            IntfPtr<IDataFormRW> child = f.GetChildFormsI(i);
            if (!child)
                continue;
            // A failed attachment fails its parent too, so the top-level
            // rollback runs and the run says so.
            if (!ImportForm(*child, &f, &childIDs)) {
                result = false;
                break;
            }
            // Leaves without linking the attachments: the top-level ImportForm sees Break and
            // rolls back.
            if (Break)
                return true;
        }
        if (result && !childIDs.isEmpty()) {
            const QString joined = childIDs.join(u';');
            if (joined != doc->GetChildDataDocsID())
                doc->SetChildDataDocsID(joined);
            // A skipped form with a newly saved attachment counts as imported, because its list of
            // attachments is set here.
            alreadyStored = false;
        }
        if (result) {
            if (alreadyStored) {
                Report(FIndent
                           + QStringLiteral("Pominięty import dokumentu ponieważ był już zapisany - \"%1\" (%2)")
                                 .arg(doc->GetUserCaption(), doc->GetID()),
                       false);
            } else {
                // Repeats the call above for a form that was filled, but is the only one for a
                // form whose attachment list alone changed.
                Stage(df, doc->GetID());
                ++Imported;
                ImportedIDs.insert(doc->GetID());
                FImportedIn[df].append(doc->GetID());
                if (savedIDs)
                    savedIDs->append(doc->GetID());
                // Old attachments go only once the new ones are saved (Commit).
                for (const QString& id : oldChildren)
                    if (!childIDs.contains(id, Qt::CaseInsensitive))
                        FStale.append(id);
            }
        }
        if (result)
            Progress(FIndent + QStringLiteral("OK! ") + caption, TProgressPositionStatus::pps_ok);
        else {
            Progress(FIndent + QStringLiteral("Błąd! ") + caption, TProgressPositionStatus::pps_err);
            Report(QStringLiteral("Błąd zapisu formularza %1 (%2)").arg(doc->GetUserCaption(), doc->GetID()), true);
        }
        return result;
    }

    // Removes the documents and their attachments; for a rollback only those that
    // this run created.
    void RemoveDocs(const QStringList& ids, bool onlyCreated)
    {
        for (const QString& id : ids) {
            if (onlyCreated && !FCreated.contains(id))
                continue;
            ImportedIDs.remove(id);
            IFormularzeZUV_DataFile* df = FBuffer.GetDFByDocID(id);
            if (!df)
                continue;
            IntfPtr<IFormularzeZUV_DataDoc> doc = df->DataDocByID(id);
            // An attachment can be reached twice, through ids and through its parent; the second
            // visit finds no record and goes on.
            if (!doc)
                continue;
            // Read while the record still exists; the recursion below needs the list.
            const QStringList children = SplitIDs(doc->GetChildDataDocsID());
            df->RemoveDataDoc(doc.Get());
            Stage(df, QString());
            RemoveDocs(children, onlyCreated);
        }
    }

    TDfBuffer FBuffer;
    bool FAlwaysReplace;
    // References to the caller's functions, which must outlive the run.
    const TImportProgressEvent& FOnProgress;
    const TImportReportEvent& FOnReport;
    TDateTime FImportTime;
    QMap<QString, int> FCaptionCounters;
    QSet<QString> FRollback;
    QSet<QString> FCreated;
    QString FIndent;
    int FStarted = 0;
    std::vector<IFormularzeZUV_DataFile*> FChanged; // in the order first changed
    std::map<IFormularzeZUV_DataFile*, QStringList> FImportedIn;
    QStringList FStale; // attachments that imported forms no longer have
};

} // namespace

QString FormDataText(IDataFormRW& Form, QStringList* Problems)
{
    QStringList lines;
    for (int i = 0; i < Form.DataFieldCount(); ++i) {
        IntfPtr<interfaces::IDataFieldRW> field = Form.GetDataField(i);
        if (!field)
            continue;
        QString v = field->GetAsText();
        const QString o = field->GetOutputText();
        const QString in = field->GetInputText();
        // An empty text that the field says exists is still written, as a bare "O="; the same
        // holds for I.
        const bool hasO = field->GetOutputTextExists() || !o.isEmpty();
        const bool hasI = field->GetInputTextExists() || !in.isEmpty();
        switch (field->GetValueType()) {
        case TDataFormReadWrite_ValueType::vt_Text:
            // Fields are joined by line breaks, so a value must stay on one line: "a", CR, LF, "b"
            // becomes "a˙b".
            v.replace(u'\n', QChar(0x02D9));
            v.remove(u'\r');
            break;
        case TDataFormReadWrite_ValueType::vt_Int:
        case TDataFormReadWrite_ValueType::vt_Float:
        case TDataFormReadWrite_ValueType::vt_Currency: {
            // Only the first dot is replaced: "12.50" becomes "12·50".
            const int dot = v.indexOf(u'.');
            if (dot >= 0)
                v[dot] = QChar(0x00B7);
            break;
        }
        case TDataFormReadWrite_ValueType::vt_Date:
            // A text of up to four characters, or a form in SysFormat, keeps its date as it is;
            // otherwise "05-03-2024" becomes "2024-03-05".
            if (v.size() > 4 && !Form.SysFormat()) {
                TDateTime date = 0;
                if (platform::TryStrToDate(v, date, DashDates()))
                    v = platform::FormatDateTime(QStringLiteral("yyyy-mm-dd"), date, DashDates());
                else if (Problems)
                    Problems->append(
                        QStringLiteral("Pole %1: data \"%2\" zapisana bez zmian.").arg(field->GetnrP(), v));
            }
            break;
        default:
            break;
        }
        platform::TStringList parts;
        parts.Add(QStringLiteral("V=") + v);
        if (hasI)
            parts.Add(QStringLiteral("I=") + in);
        if (hasO)
            parts.Add(QStringLiteral("O=") + o);
        lines.append(field->GetnrP() + u'=' + parts.CommaText());
    }
    return lines.join(QStringLiteral("\r\n"));
}

void ImportDataFormsToDB(const QList<interfaces::IDataFormReadWrite*>& Forms,
                         interfaces::IFormularzeZUV_DBManager* DBManager, const QString& UserID, bool AlwaysReplace,
                         const TImportProgressEvent& OnProgress, const TImportReportEvent& OnReport, bool& Success,
                         QStringList& IDs)
{
    IDs.clear();
    if (!DBManager)
        return;
    TImportRun run(DBManager, UserID, AlwaysReplace, OnProgress, OnReport);
    Success = true;
    // Counted before the first import, so that Total holds from the first progress call.
    for (interfaces::IDataFormReadWrite* container : Forms)
        for (int i = 0; container && i < container->FormCount(); ++i)
            if (auto form = container->GetForms(i))
                run.Total += TImportRun::CountTree(*form);
    for (interfaces::IDataFormReadWrite* container : Forms) {
        for (int i = 0; container && i < container->FormCount(); ++i) {
            IntfPtr<IDataFormRW> form = container->GetForms(i);
            if (!form)
                continue;
            if (!run.ImportForm(*form, nullptr, nullptr) || run.Break) {
                Success = false;
                break;
            }
        }
    }
    // Called after a failure or a stop too: forms finished earlier are still unposted, and so are
    // the removals of a rollback.
    if (!run.Commit())
        Success = false;
    // A refused form did not stop the others, but the run did not import everything.
    if (run.Refused > 0)
        Success = false;
    run.Report(QStringLiteral("Importowano %1 dokumentów").arg(run.Imported), false);
    IDs = QStringList(run.ImportedIDs.begin(), run.ImportedIDs.end());
    IDs.sort();
}

} // namespace store
