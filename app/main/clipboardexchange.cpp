// The document window's clipboard copy and paste of form data.

#include "app/dialogs/importclipboardform.h"
#include "app/exchange/exchangetext.h"
#include "app/main/documentsform.h"
#include "app/main/mojdokument.h"
#include "app/main/pagesviewer.h"
#include "interfaces/enginedocument.h"
#include "model/newer/documentdata.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/text.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QTabBar>

namespace app {

namespace {

// Compared, ignoring case, with both the section name and the section ID of a field's default data
// link. Fields linked to it are left out of a paste unless copying them is switched on.
const QString kEDeklaracjeSection = QStringLiteral("EDEKLARACJE");

using FieldPtr = platform::IntfPtr<interfaces::IFormularzeZUV_DataField>;

// One rule for both directions: it sets Editable in the copied text and decides which target
// fields a paste may write.
bool FieldEditable(interfaces::IFormularzeZUV_DataField* Field)
{
    return !Field->DoNoEdit() && !Field->IsResultingField();
}

// Passed to WriteDocumentSections as its lookup. A symbol the document does not have gives
// nullopt; a field without a value keeps type 0, one without a default data link keeps empty
// section and link items.
std::optional<TExchangeField> ExchangeFieldOf(model::IVKD5DaneDokumentu* Dane, const QString& Symbol)
{
    const FieldPtr field = Dane->DataFieldBySymbol(Symbol, false);
    if (!field)
        return std::nullopt;
    TExchangeField info;
    info.Visible = field->Visible();
    info.Editable = FieldEditable(field.Get());
    if (const auto value = field->GetFieldValue())
        info.ValueType = int(value->ValueType());
    info.Caption = field->Caption();
    if (const auto link = field->DefaultDataLink()) {
        info.SectionID = link->GetSectionID();
        info.SectionName = link->GetSectionName();
        for (int32_t i = 0; i < link->LinkSymbolCount(); ++i)
            info.LinkSymbols << platform::DecodeCp1250(link->GetLinkSymbols(i));
    }
    info.UserSymbol = field->UserSymbol();
    return info;
}

// The internal formats of an engine document, noted and put back.
struct TInternalFormats
{
    QChar Decimal, Thousand, Date;
    QString DateFormat;

    static TInternalFormats Of(interfaces::IFormularzeZUV_Doc* Doc)
    {
        // The order must follow the member declarations. The first three are all QChar, so a swap
        // would still compile.
        return {Doc->GetInternalDecimalSeparator_(), Doc->GetInternalThousandSeparator_(),
                Doc->GetInternalDateSeparator_(), Doc->GetInternalDateFormat_()};
    }
    // All four are set together, so that switching between the source's and the target's formats
    // never leaves a mixture.
    void ApplyTo(interfaces::IFormularzeZUV_Doc* Doc) const
    {
        Doc->SetInternalDecimalSeparator_(Decimal);
        Doc->SetInternalThousandSeparator_(Thousand);
        Doc->SetInternalDateSeparator_(Date);
        Doc->SetInternalDateFormat_(DateFormat);
    }
};

// Cut at the first "=": "p12=V=5" gives "p12". A line without "=" is a name as a whole.
QString LineNameOf(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? Line : Line.left(eq);
}

// Everything after the first "=", later ones included: "p12=V=5" gives "V=5". Empty when the line
// has no "=".
QString LineValueOf(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

} // namespace

// Adds one document to Ini, and nothing when there is no document or no data behind it. A missing
// definition only leaves the symbol and the short caption empty.
void TDocumentsForm::GetDataToIni(IMojDokument* MojDok, TExchangeIni& Ini, bool Ext, bool UseTabCaption)
{
    if (!MojDok)
        return;
    const auto dane = MojDok->GetDaneDokumentu();
    const auto def = MojDok->GetDefFormul();
    if (!dane)
        return;
    const QString id = dane->GetID();
    TExchangeSectionName name;
    name.ID = id;
    name.Symbol = def ? def->GetSymbol() : QString();
    name.ShortCaption = def ? def->GetShortCaption() : QString();
    name.UserCaption = dane->GetUserCaption();
    name.Ext = Ext;
    if (const auto doc = dane->GetFormularzeZUV_Doc())
        name.TopLevel = doc->ParentDocCount() == 0;
    // 1. The caption of the first extra viewer's tab showing the document.
    if (UseTabCaption && FTabBar) {
        // The inner break leaves only the document loop; the outer loop ends because the caption
        // is no longer empty. A matching tab with an empty text therefore lets the search go on.
        for (int tab = 0; tab < FTabBar->count() && name.TabCaption.isEmpty(); ++tab) {
            // Tab bar and FTabItems are indexed in parallel, so the index is checked against both.
            // A negative FPagesViewer marks a tab without an extra viewer.
            if (tab >= int(FTabItems.size()) || FTabItems[size_t(tab)].FPagesViewer < 0)
                continue;
            const int viewer = FTabItems[size_t(tab)].FPagesViewer;
            if (viewer >= int(FPagesViewers.size()))
                continue;
            for (const TViewerDocument& document : FPagesViewers[size_t(viewer)].Documents)
                if (document.DaneDokumentu && document.DaneDokumentu->GetID() == id) {
                    name.TabCaption = FTabBar->tabText(tab);
                    break;
                }
        }
    }
    // 2.-4.
    const QString section = MakeDocumentSectionName(name);
    const QString text = dane->GetAsString({}, {});
    QStringList lines = text.split(u'\n');
    // Splitting at LF and chopping one CR accepts both line endings; a CR left over would become
    // part of the value.
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    lines.removeAll(QString());
    // The lambda captures a plain pointer, which is valid because dane holds its reference until
    // the call returns.
    model::IVKD5DaneDokumentu* raw = dane.Get();
    WriteDocumentSections(Ini, section, lines, Ext,
                          [raw](const QString& Symbol) { return ExchangeFieldOf(raw, Symbol); });
}

QString TDocumentsForm::OpenDocumentsExchangeText()
{
    // Deleted entries are skipped. The text is in the extended form with tab captions and is what
    // the paste dialog receives as the open documents.
    TExchangeIni ini;
    for (const auto& entry : MojeDokumenty())
        if (!entry->GetDeleted())
            GetDataToIni(entry.Get(), ini, true, true);
    return ini.Text();
}

void TDocumentsForm::mClipBrdCopyClick()
{
    const TViewerDocuments& documents = ActiveViewerDocuments();
    TExchangeIni ini;
    int written = 0;
    for (const TViewerDocument& document : documents) {
        if (!document.DaneDokumentu)
            continue;
        // The viewer holds data and definition separately; this temporary entry joins them so that
        // GetDataToIni serves here as well.
        auto entry = core::NewIntf<IMojDokument, TMojDokument>(this);
        entry->SetDaneDokumentu(document.DaneDokumentu.Get());
        entry->SetDefFormul(document.DefFormul.Get());
        GetDataToIni(entry.Get(), ini, true, false);
        ++written;
    }
    // With nothing written, the clipboard keeps its present content instead of being emptied.
    if (written > 0)
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(ini.Text());
}

void TDocumentsForm::mClipBrdPasteClick()
{
    bool isAddForm = false, isDataChange = false;
    QString ids;
    // The false for copying the EDEKLARACJE fields has no effect here: with the dialog shown, its
    // check box decides.
    ClipBrdPasteOpen(true, isAddForm, isDataChange, false, ids);
}

bool TDocumentsForm::ImportFromClip(const QString& TextAsClipFormat, bool OpenForm, bool CopyEDekalracje,
                                    QString& FormsIDs)
{
    FormsIDs.clear();
    SetTextToImportAsClip(TextAsClipFormat);
    bool isAddForm = false, isDataChange = false;
    ClipBrdPasteOpen(OpenForm, isAddForm, isDataChange, CopyEDekalracje, FormsIDs);
    // Tells that the dialog was passed, not that data was written: true with an empty FormsIDs
    // means no source section or no usable target was found.
    return FISImportClipboardFormOK;
}

// True only when the paste ran to its end. A cancelled dialog, no source section or no usable
// target gives false before any field is written, with FormsIDs empty. An exception while loading
// or calculating reaches the caller after the document's formats and switches are put back.
bool TDocumentsForm::ClipBrdPasteOpen(bool OpenForm, bool& IsAddForm, bool& IsDatachange, bool CopyEDeklaracje,
                                      QString& FormsIDs)
{
    // 1. The dialog, fed with the text to paste.
    IsAddForm = false;
    IsDatachange = false;
    FormsIDs.clear();
    FISImportClipboardFormOK = false;
    TImportClipboardForm dialog(this);
    const bool simulated = !FTextToImportAsClip.isEmpty();
    if (simulated) {
        dialog.SetSimulateClipText(FTextToImportAsClip);
        dialog.SetOnlySimulateClipText(true);
        // The text serves one paste only; left in place, the next paste from the menu would take
        // it instead of the clipboard.
        FTextToImportAsClip.clear();
    }
    // 2. The open documents.
    dialog.SetDataDok(OpenDocumentsExchangeText());
    // 3. The target hint.
    {
        const int active = ActivePagesViewer();
        IWindowPagesViewer* viewer = active < 0 ? FPagesViewer.get() : GetPagesViewers(active);
        QString dokID, symbol;
        // An edited field names both the document and the starting field. Otherwise a single shown
        // document is the hint, and with several shown there is none.
        if (viewer && viewer->IsEditingField() && viewer->EditedField(dokID, symbol)) {
            dialog.SetEditingDokID(dokID);
            dialog.SetEditingFieldSymbol(symbol);
        } else {
            const TViewerDocuments& documents = ActiveViewerDocuments();
            if (documents.size() == 1 && documents.front().DaneDokumentu)
                dialog.SetEditingDokID(documents.front().DaneDokumentu->GetID());
        }
    }
    // 4. Shown, or only its OK handler.
    bool copyEDeklaracje = CopyEDeklaracje;
    if (OpenForm) {
        if (platform::UIServices().ExecModal(&dialog) != QDialog::Accepted)
            return false;
        copyEDeklaracje = dialog.cCopyEDeklaracje->isChecked();
    } else {
        // Does the work of the OK button with the dialog's settings as they stand; the EDEKLARACJE
        // choice remains the caller's.
        dialog.BitBtn1Click();
    }
    FISImportClipboardFormOK = true;
    // 5. The source lines.
    QStringList source = dialog.SelectedData().split(QStringLiteral("\r\n"));
    source.removeAll(QString());
    // No source section chosen (a text without document sections): nothing to paste.
    if (source.isEmpty() || source.front() == QStringLiteral("[]"))
        return false;
    // 6. The target.
    platform::IntfPtr<IMojDokument> target;
    // An empty identifier means the data goes into a new document.
    const QString targetID = dialog.EditingDokID();
    if (!targetID.isEmpty()) {
        target = MojDokumentByDaneDokumentuID(targetID);
    } else {
        const QString header = source.front();
        // The first source line is the section header; the brackets are cut off before splitting.
        // "[ID=7,SYM=AB]" has 13 characters, mid(1, 11) leaves "ID=7,SYM=AB", and SYM yields "AB".
        // The view points into header, which must outlive it.
        const QStringList items = ExchangeSplitCommaText(QStringView(header).mid(1, header.size() - 2));
        if (ExchangeHasItem(items, u"SYM")) {
            target = AddNewFormul({ExchangeItem(items, u"SYM"), QString()}, GetCurrentDataArea(), TNewFormulOptions());
            IsAddForm = bool(target);
        } else {
            // Without a symbol in the header the choice is left to NewForms. A longer list
            // afterwards shows that a document was added, and its last entry becomes the target;
            // otherwise the target stays empty and the paste ends below.
            const size_t before = MojeDokumenty().size();
            NewForms(GetCurrentDataArea(), true);
            if (MojeDokumenty().size() > before)
                target = MojeDokumenty().back();
        }
    }
    if (!target || !target->GetDaneDokumentu())
        return false;
    const auto dane = target->GetDaneDokumentu();
    const auto doc = dane->GetFormularzeZUV_Doc();
    if (!doc)
        return false;
    // 7.
    IsDatachange = true;
    dane->SetTrwaWpisywanieDanych(true);
    // Noted before it is changed, because the conversion is switched off only for text supplied by
    // a caller, while the restore at the end runs for both kinds.
    const bool convert32To160 = doc->GetConvert32To160();
    if (simulated)
        doc->SetConvert32To160(false);
    // The target's own formats and SysValues are noted before the loop below starts switching
    // them; both ways out put them back.
    const TInternalFormats original = TInternalFormats::Of(doc.Get());
    const bool sysValues = doc->GetSysValues();
    // The header line has served its purpose; MapPasteLines expects the lines without it.
    source.removeFirst();
    try {
        // 8. The target's own lines and data-link list.
        TExchangeIni own;
        // Written by the same routine as a copy, so the target's lines carry the same extended
        // items as the source's and the two can be matched by link symbols.
        GetDataToIni(target.Get(), own, true, true);
        QStringList targetLines, targetSections;
        for (const QString& section : own.Sections()) {
            if (section.startsWith(kSectionsPrefix, Qt::CaseInsensitive))
                targetSections = own.ReadSectionValues(section);
            else if (IsDocumentSectionName(section))
                targetLines = own.ReadSectionValues(section);
        }
        // The source's formats (header lines) before the mapping drops them.
        QStringList headers;
        bool userSymbols = false;
        for (const QString& line : source)
            if (line.startsWith(u'#')) {
                headers << line;
                if (LineNameOf(line).compare(u"#SymFormat", Qt::CaseInsensitive) == 0)
                    userSymbols = LineValueOf(line).compare(u"user", Qt::CaseInsensitive) == 0;
            }
        // Names that are user symbols become the target's symbols.
        if (userSymbols) {
            // Lower-case user symbol to field symbol. For a field p5 with the user symbol "-Name"
            // the key is "name", and the line "name=V=3" becomes "p5=V=3".
            QHash<QString, QString> byUser;
            for (int32_t i = 0; i < dane->DataFieldCount(); ++i)
                if (const FieldPtr field = dane->GetDataField(i)) {
                    QString user = field->UserSymbol();
                    if (user.startsWith(u'-'))
                        user.remove(0, 1);
                    // With two fields of the same user symbol, the first in field order wins.
                    if (!user.isEmpty() && !byUser.contains(user.toLower()))
                        byUser.insert(user.toLower(), field->Symbol());
                }
            for (QString& line : source)
                if (!line.startsWith(u'#'))
                    if (const auto it = byUser.constFind(LineNameOf(line).toLower()); it != byUser.cend())
                        line = *it + u'=' + LineValueOf(line);
            // Removed only after the renaming: the names are field symbols now, and the header
            // would still announce user symbols to SetAsString.
            source.removeIf(
                [](const QString& line) { return LineNameOf(line).compare(u"#SymFormat", Qt::CaseInsensitive) == 0; });
        }
        // 9.-10. The mapping.
        TPasteMapOptions options;
        options.DaneStale = dialog.cDaneStale->isChecked();
        options.IgnorujNumery = dialog.cIgnorujNumert->isChecked();
        options.ItemsOut = ExchangeSplitCommaText(dialog.ItemsOut());
        options.Zastepuj = dialog.cZastepuj->isChecked();
        QStringList lines = MapPasteLines(source, dialog.ListaSekcjiIn(), targetLines, targetSections, options);
        // Only the target's visible, editable fields are written.
        lines.removeIf([&](const QString& line) {
            // Header lines name no field. Those the mapping kept go on to SetAsString.
            if (line.startsWith(u'#'))
                return false;
            const FieldPtr field = dane->DataFieldBySymbol(LineNameOf(line), false);
            if (!field || !field->Visible() || !FieldEditable(field.Get()))
                return true;
            // Without the switch, one match is enough to drop the line, be it the link's section
            // name or its ID.
            if (!copyEDeklaracje)
                if (const auto link = field->DefaultDataLink())
                    if (link->GetSectionName().compare(kEDeklaracjeSection, Qt::CaseInsensitive) == 0
                        || link->GetSectionID().compare(kEDeklaracjeSection, Qt::CaseInsensitive) == 0)
                        return true;
            return false;
        });
        // 11.-12. Loaded, calculated.
        const QStringList excluded = copyEDeklaracje ? QStringList() : QStringList{kEDeklaracjeSection};
        // The first of two passes: all lines are loaded at once and the document is calculated.
        // The loop under step 14 then writes again what did not end up as the source has it.
        dane->SetAsString({}, excluded, lines.join(QStringLiteral("\r\n")));
        dane->Calculate(nullptr, false, FCheckingDetailed, false, false);
        dane->SetIsModified(true);
        // 13. The source's formats.
        TInternalFormats formats = original;
        // Starts from the target's formats and replaces only what the source states. An empty
        // decimal or date separator is ignored, whereas an empty "#ThChar=" means no thousand
        // separator and an empty "#DateFormat=" is taken as it is.
        for (const QString& line : headers) {
            const QString name = LineNameOf(line);
            const QString value = LineValueOf(line);
            if (name.compare(u"#DecChar", Qt::CaseInsensitive) == 0 && !value.isEmpty())
                formats.Decimal = value[0];
            else if (name.compare(u"#ThChar", Qt::CaseInsensitive) == 0)
                formats.Thousand = value.isEmpty() ? QChar() : value[0];
            else if (name.compare(u"#DateChar", Qt::CaseInsensitive) == 0 && !value.isEmpty())
                formats.Date = value[0];
            else if (name.compare(u"#DateFormat", Qt::CaseInsensitive) == 0)
                formats.DateFormat = value;
        }
        formats.ApplyTo(doc.Get());
        // On while fields are read and written in this pass, off around each calculation.
        doc->SetSysValues(true);
        // 14. Field by field.
        for (const QString& line : lines) {
            if (line.startsWith(u'#'))
                continue;
            // Looked up and tested again for every line, as the load and the calculations before
            // it may have changed what is visible or editable.
            const FieldPtr field = dane->DataFieldBySymbol(LineNameOf(line), false);
            if (!field || !field->Visible() || !FieldEditable(field.Get()))
                continue;
            // Set anew on each round, because a written field leaves the target's formats in force
            // for its calculation.
            formats.ApplyTo(doc.Get());
            const QString value = LineValueOf(line);
            const QString current = ExchangeItem(ExchangeSplitCommaText(field->GetAsString()), u"V");
            const QString wanted = ExchangeItem(ExchangeSplitCommaText(value), u"V");
            // Only the V items are compared, ignoring case. If the line says V=10 and the
            // calculation left V=12, the field is written again; if both are equal, or both have
            // no V, it is skipped.
            if (current.compare(wanted, Qt::CaseInsensitive) == 0)
                continue;
            // A stored line cannot hold a real line break, so phrases carry a mark, which becomes
            // CR LF only on the way into the field.
            field->SetAsString(ExchangeLineBreaks(value));
            // The calculation covers the document's other fields too, so it runs with the target's
            // own formats and not the source's.
            original.ApplyTo(doc.Get());
            doc->SetSysValues(false);
            dane->Calculate(field.Get(), false, FCheckingDetailed, false, false);
            doc->SetSysValues(true);
        }
    } catch (...) {
        // 15. Restored also when loading raised.
        original.ApplyTo(doc.Get());
        doc->SetSysValues(sysValues);
        UpdateAll(target.Get());
        dane->SetTrwaWpisywanieDanych(false);
        doc->SetConvert32To160(convert32To160);
        // Formats and switches are back by now, but values already loaded or written are not taken
        // back here.
        throw;
    }
    // 15.
    original.ApplyTo(doc.Get());
    // The same five steps as in the catch block, in the same order; a setting changed during the
    // paste must be restored in both places. UpdateAll runs after the formats are back but before
    // the data-entry flag is cleared.
    doc->SetSysValues(sysValues);
    UpdateAll(target.Get());
    dane->SetTrwaWpisywanieDanych(false);
    doc->SetConvert32To160(convert32To160);
    // One identifier closed by CR LF, since a paste fills exactly one target.
    FormsIDs = dane->GetID() + QStringLiteral("\r\n");
    return true;
}

} // namespace app
