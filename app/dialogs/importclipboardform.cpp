/*
 * Lets the user choose lines of one document's exchange text and a target for them, and gives the
 * choice back as text; no document is changed here. ReadSource merges the clipboard, a converted
 * file and the open documents into Ini, sectionsIn and sectionsOut, and FillComboBoxes offers
 * their sections. The chosen source fills FLista and lb_dane, the chosen target FListaOut and
 * cbOdPola. List entries carry indexes into these string lists, so a list and its widget must be
 * refilled together. After BitBtn1Click has accepted the choice, SelectedData and ItemsOut deliver
 * the result.
 */
#include "app/dialogs/importclipboardform.h"

#include "interfaces/enginedocument.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/text.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

namespace {

const QString kUwaga = QStringLiteral("UWAGA!");
const QString kEDeklaracje = QStringLiteral("EDEKLARACJE");

QString LineNameOf(const QString& Line)
{
    // Cuts at the first "=", so "12a=x=y" gives "12a"; a line without one is a name as a whole.
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? Line : Line.left(eq);
}

// The sort key of a field symbol: its leading digits right-aligned to 10 places.
QString FieldNumberKey(const QString& Symbol)
{
    qsizetype digits = 0;
    while (digits < Symbol.size() && Symbol[digits].isDigit())
        ++digits;
    if (digits == 0)
        return Symbol;
    // The padding makes a plain string comparison follow the numbers: "9a" gets nine blanks and
    // "10" gets eight, so "9a" sorts before "10". A number longer than 10 digits is left unpadded.
    // Symbols with no leading digit are returned unchanged, and those that start with a letter
    // follow the padded ones.
    return Symbol.left(digits).rightJustified(10, u' ') + Symbol.mid(digits);
}

// A caption shown for an empty field: a leading copy of the symbol followed by a full
// stop or a blank removed, then leading characters other than digits and letters.
QString CleanCaption(const QString& Caption, const QString& Symbol)
{
    QString s = Caption;
    // The character after the symbol is checked so that "12" is not cut from "123 x". With the
    // symbol "12", the caption "12. - Kwota" loses "12." here and " - " in the loop below, leaving
    // "Kwota".
    if (!Symbol.isEmpty() && s.startsWith(Symbol) && s.size() > Symbol.size()
        && (s[Symbol.size()] == u'.' || s[Symbol.size()] == u' '))
        s.remove(0, Symbol.size() + 1);
    qsizetype i = 0;
    while (i < s.size() && !s[i].isLetterOrNumber())
        ++i;
    return s.mid(i);
}

QString Unquoted(const QString& s)
{
    // The length test keeps a single quote character from being taken as both the opening and the
    // closing one.
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"')
        return s.mid(1, s.size() - 2);
    return s;
}

} // namespace

TImportClipboardForm::TImportClipboardForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ImportClipboardForm"));
    setWindowTitle(QStringLiteral("Import danych ze schowka"));
    setMinimumSize(550, 400);

    cbZFormularza = new QComboBox(this);
    cbZFormularza->setObjectName(QStringLiteral("cbZFormularza"));
    bFindFile = new QPushButton(QStringLiteral("..."), this);
    bFindFile->setObjectName(QStringLiteral("bFindFile"));
    BitBtn3 = new QPushButton(QStringLiteral("&Zaznacz wszystkie"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    cNotEmpty = new QCheckBox(QStringLiteral("Pokaż tylko wypełnione"), this);
    cNotEmpty->setObjectName(QStringLiteral("cNotEmpty"));
    cDaneStale = new QCheckBox(QStringLiteral("Tylko \"dane stałe\""), this);
    cDaneStale->setObjectName(QStringLiteral("cDaneStale"));
    lb_dane = new QListWidget(this);
    lb_dane->setObjectName(QStringLiteral("lb_dane"));
    lb_dane->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cbDoFormularza = new QComboBox(this);
    cbDoFormularza->setObjectName(QStringLiteral("cbDoFormularza"));
    cIgnorujNumert = new QCheckBox(QStringLiteral("Ignoruj numery pól"), this);
    cIgnorujNumert->setObjectName(QStringLiteral("cIgnorujNumert"));
    cbOdPola = new QComboBox(this);
    cbOdPola->setObjectName(QStringLiteral("cbOdPola"));
    cbOdPola->setMaxVisibleItems(20);
    BitBtn1 = new QPushButton(QStringLiteral("Importuj"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Anuluj"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    cZastepuj = new QCheckBox(QStringLiteral("Zastąp niepuste"), this);
    cZastepuj->setObjectName(QStringLiteral("cZastepuj"));
    cZastepuj->setChecked(true);
    cCopyEDeklaracje = new QCheckBox(QStringLiteral("Przenieś numer e-Deklaracji"), this);
    cCopyEDeklaracje->setObjectName(QStringLiteral("cCopyEDeklaracje"));

    auto* layout = new QVBoxLayout(this);
    auto* from = new QHBoxLayout;
    from->addWidget(new QLabel(QStringLiteral("Z formularza:"), this));
    from->addWidget(cbZFormularza, 1);
    from->addWidget(bFindFile);
    layout->addLayout(from);
    auto* options = new QHBoxLayout;
    options->addWidget(BitBtn3);
    options->addWidget(cNotEmpty);
    options->addWidget(cDaneStale);
    options->addStretch(1);
    layout->addLayout(options);
    layout->addWidget(lb_dane, 1);
    auto* to = new QGridLayout;
    to->addWidget(new QLabel(QStringLiteral("Do formularza:"), this), 0, 0);
    to->addWidget(cbDoFormularza, 0, 1, 1, 2);
    to->addWidget(cIgnorujNumert, 1, 0);
    to->addWidget(new QLabel(QStringLiteral("Wklej od pola:"), this), 1, 1);
    to->addWidget(cbOdPola, 1, 2);
    to->setColumnStretch(2, 1);
    layout->addLayout(to);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cZastepuj);
    buttons->addWidget(cCopyEDeklaracje);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    resize(640, 480);

    // The window closes with OK only when BitBtn1Click accepts the choices; after a refusal it
    // stays open for correction.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (BitBtn1Click())
            accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TImportClipboardForm::SelectAllLines);
    connect(bFindFile, &QPushButton::clicked, this, &TImportClipboardForm::bFindFileClick);
    // The filling methods block the signals of the combo boxes while they change them, so these
    // handlers follow changes made by the user, and the filling code calls the refills itself.
    connect(cbZFormularza, &QComboBox::currentIndexChanged, this, [this] { WypelnijListeDanych(); });
    connect(cbDoFormularza, &QComboBox::currentIndexChanged, this, [this] {
        WypelnijCbOdPola();
        UpdateControls();
    });
    connect(cNotEmpty, &QCheckBox::toggled, this, [this] { WypelnijListeDanych(); });
    connect(cDaneStale, &QCheckBox::toggled, this, [this] {
        WypelnijListeDanych();
        UpdateControls();
    });
    connect(cIgnorujNumert, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    // No signal has fired yet, so the enabled states that match the initial ticks are set here.
    UpdateControls();
}

TImportClipboardForm::~TImportClipboardForm() = default;

bool TImportClipboardForm::ConvertSimpleTXTToCliboardFormat(const QString& tx, const QString& capt,
                                                            QString& ConvertedText, QString& ErrorText)
{
    return ConvertSimpleTextToExchange(tx, capt, ConvertedText, ErrorText, &NewExchangeDocumentID);
}

// Reads the sources again at once. A simulated text that should be part of that reading has to be
// set beforehand.
void TImportClipboardForm::SetDataDok(const QString& ADataDok)
{
    FDataDok = ADataDok;
    ReadSource();
}

// Only stores the text; the lists change when ReadSource runs next, as LoadSourceFile does right
// afterwards.
void TImportClipboardForm::SetSimulateClipText(const QString& Value)
{
    FSimulateClipText = Value;
    // A data file's lines are all taken unless the user picks otherwise.
    FZaznaczListeDanych = !Value.isEmpty();
}

QString TImportClipboardForm::EditingDokID() const
{
    const QString section = TargetSection();
    // Tells three states apart: an open document chosen as target answers its own ID, "Nowy"
    // answers an empty string, and no choice yet answers the ID given from outside.
    return section.isEmpty() ? (cbDoFormularza->currentIndex() < 0 ? FEditingDokID : QString())
                             : ExchangeItem(ExchangeSplitCommaText(section), u"ID");
}

void TImportClipboardForm::SetEditingDokID(const QString& Value)
{
    FEditingDokID = Value;
    {
        // The old choice is dropped silently, so that AutoChoose finds an unchosen target and
        // applies the new ID. Once it picks an entry, the index differs from -1 and the field list
        // is refilled.
        const QSignalBlocker block(cbDoFormularza);
        cbDoFormularza->setCurrentIndex(-1);
    }
    AutoChoose();
}

void TImportClipboardForm::SetEditingFieldSymbol(const QString& Value)
{
    FEditingFieldSymbol = Value;
    WypelnijCbOdPola();
}

// --- Reading the source --------------------------------------------------------------

void TImportClipboardForm::ReadSource()
{
    // The results of the last reading are dropped first, because the method can run again after a
    // file has been loaded.
    Ini = TExchangeIni();
    ZeSchowkaList.clear();
    ZPlikuList.clear();
    JestTakzeWSchowku.clear();
    QString clip;
    // The clipboard is left unread when a simulated text is present and is meant to be the only
    // source.
    if (!FOnlySimulateClipText || FSimulateClipText.isEmpty())
        if (const QClipboard* clipboard = QGuiApplication::clipboard())
            clip = clipboard->text();
    QString text;
    if (FSimulateClipText.isEmpty())
        text = clip;
    else if (FOnlySimulateClipText)
        text = FSimulateClipText;
    else
        text = FSimulateClipText + QStringLiteral("\r\n") + clip;
    // Text without a line starting with "[ID=" is ignored as a whole, so ordinary clipboard text
    // brings no sections into the import.
    bool hasSections = false;
    for (QStringView line : QStringView(text).split(u'\n'))
        if (platform::Trim(line.toString()).startsWith(u"[ID=")) {
            hasSections = true;
            break;
        }
    FFromText.clear();
    if (hasSections) {
        Ini.SetText(text);
        // Section names are kept in lower case, and later lookups convert theirs in the same way.
        for (const QString& section : Ini.Sections())
            FFromText.insert(section.toLower());
        // The simulated text is parsed once more on its own to learn which IDs came from it.
        // ZeSchowkaList receives the ID of each document section in the combined text, ZPlikuList
        // just those also found in the simulated part.
        TExchangeIni simulated;
        simulated.SetText(FSimulateClipText);
        QStringList fileIDs;
        for (const QString& section : simulated.Sections())
            if (IsDocumentSectionName(section))
                fileIDs << ExchangeItem(ExchangeSplitCommaText(section), u"ID");
        for (const QString& section : Ini.Sections()) {
            if (!IsDocumentSectionName(section))
                continue;
            const QString id = ExchangeItem(ExchangeSplitCommaText(section), u"ID");
            ZeSchowkaList << id;
            if (fileIDs.contains(id))
                ZPlikuList << id;
        }
    }
    // The open documents' text merged line by line.
    sectionsOut.clear();
    QString current;
    for (QStringView raw : QStringView(FDataDok).split(u'\n')) {
        const QString line = platform::Trim(raw.toString());
        if (line.isEmpty())
            continue;
        if (line.front() == u'[' && line.back() == u']') {
            current = line.mid(1, line.size() - 2);
            sectionsOut << current;
            if (IsDocumentSectionName(current)) {
                const QString id = ExchangeItem(ExchangeSplitCommaText(current), u"ID");
                // A document that is both open and in the text leaves ZeSchowkaList and is noted
                // in JestTakzeWSchowku. Unless it is also in ZPlikuList, FillComboBoxes then
                // labels it as open, not as coming from the clipboard.
                if (ZeSchowkaList.removeAll(id) > 0)
                    JestTakzeWSchowku << id;
            }
            continue;
        }
        // Lines before the first section header belong to no section and are dropped.
        if (!current.isEmpty())
            Ini.AddLine(current, line);
    }
    // Taken after the merge, so sources can be sections of the text or of open documents, while
    // sectionsOut lists the open documents' sections alone.
    sectionsIn = Ini.Sections();
    FillComboBoxes();
}

QString TImportClipboardForm::SectionCaption(const QString& Section)
{
    const QStringList items = ExchangeSplitCommaText(Section);
    const QString scapt = ExchangeItem(items, u"SCAPT");
    const QString capt = Unquoted(ExchangeItem(items, u"CAPT"));
    // The parts "A" and "B" give "A - B", and a single part stands alone. With neither the caption
    // is empty, and FillComboBoxes leaves the section out.
    if (!scapt.isEmpty() && !capt.isEmpty())
        return scapt + QStringLiteral(" - ") + capt;
    return capt.isEmpty() ? scapt : capt;
}

void TImportClipboardForm::FillComboBoxes()
{
    const QSignalBlocker blockFrom(cbZFormularza);
    const QSignalBlocker blockTo(cbDoFormularza);
    cbZFormularza->clear();
    cbDoFormularza->clear();
    const bool simulated = !FSimulateClipText.isEmpty() && FOnlySimulateClipText;
    for (int i = 0; i < sectionsIn.size(); ++i) {
        const QString& section = sectionsIn[i];
        if (!IsDocumentSectionName(section))
            continue;
        const QString caption = SectionCaption(section);
        if (caption.isEmpty())
            continue;
        const QString id = ExchangeItem(ExchangeSplitCommaText(section), u"ID");
        const bool fromText = FFromText.contains(section.toLower());
        QString prefix;
        // The file is tested first because its IDs can be in ZeSchowkaList as well. When the
        // simulated text is the only source, sections found in neither list are skipped, open
        // documents included.
        if (fromText && ZPlikuList.contains(id))
            prefix = QStringLiteral("plik: ");
        else if (fromText && ZeSchowkaList.contains(id))
            prefix = QStringLiteral("schowek: ");
        else if (simulated)
            continue;
        else
            prefix = QStringLiteral("otwarty: ");
        // The entry stores the section's index in sectionsIn, since skipped sections make the
        // combo's own positions differ from it.
        cbZFormularza->addItem(prefix + caption, i);
    }
    // "Nowy" is always entry 0 and carries -1, so TargetSection is empty for it.
    // ChooseAutomatically and BitBtn1Click rely on open documents starting at entry 1.
    cbDoFormularza->addItem(QStringLiteral("Nowy"), -1);
    for (int i = 0; i < sectionsOut.size(); ++i) {
        const QString& section = sectionsOut[i];
        if (!IsDocumentSectionName(section))
            continue;
        const QString caption = SectionCaption(section);
        if (!caption.isEmpty())
            cbDoFormularza->addItem(QStringLiteral("otwarty: ") + caption, i);
    }
    // Qt selects the first entry by itself when an empty combo box receives one. That is undone
    // here, because ChooseAutomatically takes an index below 0 to mean that nothing has been
    // chosen.
    cbZFormularza->setCurrentIndex(-1);
    cbDoFormularza->setCurrentIndex(-1);
    ChooseAutomatically();
    WypelnijListeDanych();
    WypelnijCbOdPola();
    UpdateControls();
}

QString TImportClipboardForm::SourceSection() const
{
    const int index = cbZFormularza->currentIndex() < 0 ? -1 : cbZFormularza->currentData().toInt();
    return index >= 0 && index < sectionsIn.size() ? sectionsIn[index] : QString();
}

QString TImportClipboardForm::TargetSection() const
{
    // Both no choice and "Nowy" end in an empty string; callers that must tell them apart look at
    // the combo's index.
    const int index = cbDoFormularza->currentIndex() < 0 ? -1 : cbDoFormularza->currentData().toInt();
    return index >= 0 && index < sectionsOut.size() ? sectionsOut[index] : QString();
}

void TImportClipboardForm::AutoChoose()
{
    const int source = cbZFormularza->currentIndex();
    const int target = cbDoFormularza->currentIndex();
    ChooseAutomatically();
    // A list is refilled only when its choice has changed. Refilling without need would clear the
    // lines the user has selected, as BitBtn1Click calls this method just before it checks them.
    if (cbZFormularza->currentIndex() != source)
        WypelnijListeDanych();
    if (cbDoFormularza->currentIndex() != target)
        WypelnijCbOdPola();
    UpdateControls();
}

void TImportClipboardForm::ChooseAutomatically()
{
    const QSignalBlocker blockFrom(cbZFormularza);
    const QSignalBlocker blockTo(cbDoFormularza);
    auto idOf = [](const QString& section) { return ExchangeItem(ExchangeSplitCommaText(section), u"ID"); };
    if (cbZFormularza->currentIndex() < 0) {
        int outside = -1, count = 0;
        for (int i = 0; i < cbZFormularza->count(); ++i) {
            const QString section = sectionsIn[cbZFormularza->itemData(i).toInt()];
            const QString id = idOf(section);
            if (FFromText.contains(section.toLower()) && (ZeSchowkaList.contains(id) || ZPlikuList.contains(id))) {
                outside = i;
                ++count;
            }
        }
        // The source is preset only when exactly one section came from the clipboard or a file;
        // with two or more the user has to choose.
        if (count == 1)
            cbZFormularza->setCurrentIndex(outside);
    }
    if (cbDoFormularza->currentIndex() < 0) {
        const QString sourceID = idOf(SourceSection());
        // Entry 0, "Nowy", is the fallback. It also applies when the edited document is itself the
        // source, so that a document is not preset as the target of its own data.
        int target = 0;
        if (!FEditingDokID.isEmpty() && FEditingDokID != sourceID)
            for (int i = 1; i < cbDoFormularza->count(); ++i)
                if (idOf(sectionsOut[cbDoFormularza->itemData(i).toInt()]) == FEditingDokID) {
                    target = i;
                    break;
                }
        cbDoFormularza->setCurrentIndex(target);
    }
    const QString targetID = idOf(TargetSection());
    // With exactly two sources and an open document as target, the source is set to the first one
    // whose ID differs from the target's.
    if (cbZFormularza->count() == 2 && !targetID.isEmpty())
        for (int i = 0; i < 2; ++i)
            if (idOf(sectionsIn[cbZFormularza->itemData(i).toInt()]) != targetID) {
                cbZFormularza->setCurrentIndex(i);
                break;
            }
}

// --- The lists -----------------------------------------------------------------------

QString TImportClipboardForm::LineText(const QString& Line, bool CaptionWhenEmpty) const
{
    // An empty result means that the line is not listed: names starting with "#" carry settings,
    // lines without "=" hold no field, and symbols starting with "-" are left out further down.
    const TExchangeLine parsed = ParseExchangeLine(Line);
    if (parsed.Name.startsWith(u'#') || !Line.contains(u'='))
        return {};
    // The US item is shown in place of the name, except where the section's "#SymFormat" is
    // "user"; there the name itself is shown. A missing US falls back to the name.
    QString symbol = FIsUserSymbols ? parsed.Name : ExchangeItem(parsed.Items, u"US");
    if (symbol.isEmpty())
        symbol = parsed.Name;
    if (symbol.startsWith(u'-'))
        return {};
    QString value;
    // OT is shown as it stands. V holds the internal separators, which are replaced by those of
    // the system for display; the stored line is not touched, so SelectedData still passes on the
    // internal form.
    if (ExchangeHasItem(parsed.Items, u"OT")) {
        value = ExchangeItem(parsed.Items, u"OT");
    } else {
        value = ExchangeItem(parsed.Items, u"V");
        const platform::TFormatSettings& local = platform::SystemFormatSettings();
        const qsizetype dot = value.indexOf(QChar(interfaces::kInternalDecimalSeparator));
        if (dot >= 0)
            value[dot] = local.DecimalSeparator;
        value.replace(QChar(interfaces::kInternalDateSeparator), local.DateSeparator);
    }
    const qsizetype mark = value.indexOf(QChar(interfaces::kLineBreakSubstituteAnsi));
    if (mark >= 0)
        value[mark] = u'\n';
    if (value.isEmpty() && CaptionWhenEmpty)
        value = CleanCaption(ExchangeItem(parsed.Items, u"CPT"), symbol);
    // Callers depend on this shape: the text before the first colon becomes the sort key, and a
    // tab at the very end marks an empty value.
    return symbol + QStringLiteral(":\u0020\t") + value;
}

void TImportClipboardForm::WypelnijListeDanych()
{
    // Keeps a refill from starting inside a running one, which would clear lb_dane and replace
    // FLista while rows are being made from it.
    if (FTrwawypelnijListeDanych)
        return;
    FTrwawypelnijListeDanych = true;
    lb_dane->clear();
    const QString section = SourceSection();
    FLista = section.isEmpty() ? QStringList() : Ini.ReadSectionValues(section);
    // The section with the added prefix maps each SID to a group name; the names become the
    // headings in the "dane stałe" view.
    FListaSekcjiDanych = section.isEmpty() ? QStringList() : Ini.ReadSectionValues(kSectionsPrefix + section);
    // The settings of the previous source are cleared, so that a section without its own "#" lines
    // does not inherit them. The loop below finishes before the first LineText call, because
    // LineText depends on FIsUserSymbols.
    FIsUserSymbols = false;
    FInternalDecimalSeparator.clear();
    FInternalThousandSeparator.clear();
    FInternalDateSeparator.clear();
    FInternalShortDateFormat.clear();
    QString version;
    for (const QString& line : FLista) {
        const QString name = LineNameOf(line);
        const QString value = line.mid(name.size() + 1);
        if (name.compare(u"#DataVersion", Qt::CaseInsensitive) == 0)
            version = value;
        else if (name.compare(u"#SymFormat", Qt::CaseInsensitive) == 0)
            FIsUserSymbols = value.compare(u"user", Qt::CaseInsensitive) == 0;
        else if (name.compare(u"#DecChar", Qt::CaseInsensitive) == 0)
            FInternalDecimalSeparator = value.left(1);
        else if (name.compare(u"#ThChar", Qt::CaseInsensitive) == 0)
            FInternalThousandSeparator = value.left(1);
        else if (name.compare(u"#DateChar", Qt::CaseInsensitive) == 0)
            FInternalDateSeparator = value.left(1);
        else if (name.compare(u"#DateFormat", Qt::CaseInsensitive) == 0)
            FInternalShortDateFormat = value;
    }
    bool ok = false;
    const int number = version.toInt(&ok);
    // A section newer than version 1 leaves the list empty. "2" is refused as a number, and "1a"
    // is refused because it compares above "1" as text. A missing version is an empty string,
    // which compares below "1" and is accepted.
    const bool tooNew = ok ? number > 1 : QString::compare(version, QStringLiteral("1")) > 0;
    if (!tooNew) {
        struct TRow
        {
            QString Key;
            QString Text;
            int Index;
            QString SID;
        };
        std::vector<TRow> rows;
        for (int i = 0; i < FLista.size(); ++i) {
            const QString text = LineText(FLista[i], false);
            if (text.isEmpty())
                continue;
            if (cNotEmpty->isChecked() && text.endsWith(u'\t'))
                continue;
            const TExchangeLine parsed = ParseExchangeLine(FLista[i]);
            QString sid;
            if (cDaneStale->isChecked()) {
                // A line belongs to the "dane stałe" view only if it has both an SID and an LS.
                sid = parsed.SID();
                if (sid.isEmpty() || parsed.LS().isEmpty())
                    continue;
            }
            rows.push_back(TRow{FieldNumberKey(text.section(u':', 0, 0)), text, i, sid});
        }
        // The stable sort keeps lines with equal keys in the order of the source.
        std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.Key < b.Key; });
        // Each item is complete before it joins the list: a change to an item in the
        // list looks the item up row by row, which grows with the square of the rows.
        auto addRow = [this](const TRow& row) {
            auto* item = new QListWidgetItem(row.Text);
            // The item remembers its line's index in FLista, so SelectedData can return the raw
            // line and not the converted text on display.
            item->setData(Qt::UserRole, row.Index);
            lb_dane->addItem(item);
        };
        if (cDaneStale->isChecked()) {
            QStringList order;
            QHash<QString, QString> names;
            for (const QString& line : FListaSekcjiDanych)
                names.insert(LineNameOf(line), line.mid(LineNameOf(line).size() + 1));
            for (const TRow& row : rows) {
                // The groups appear in the order in which the sorted rows first mention them. An
                // SID without an entry in names gives an empty name, and its rows are skipped
                // below together with the kEDeklaracje group.
                const QString name = names.value(row.SID);
                if (!order.contains(name))
                    order << name;
            }
            for (const QString& name : order) {
                if (name.isEmpty() || name.compare(kEDeklaracje, Qt::CaseInsensitive) == 0)
                    continue;
                auto* header = new QListWidgetItem(QStringLiteral("------ ") + name + QStringLiteral(" ------"));
                // The index -1 marks a heading, which SelectedData passes over, and the flags make
                // it impossible to select.
                header->setData(Qt::UserRole, -1);
                header->setFlags(Qt::ItemIsEnabled);
                lb_dane->addItem(header);
                for (const TRow& row : rows)
                    if (names.value(row.SID) == name)
                        addRow(row);
            }
        } else {
            for (const TRow& row : rows)
                addRow(row);
        }
    }
    if (FZaznaczListeDanych) {
        // The request set by SetSimulateClipText holds for one filling only; later refills leave
        // the selection to the user.
        FZaznaczListeDanych = false;
        BitBtn3->click();
    }
    FTrwawypelnijListeDanych = false;
}

void TImportClipboardForm::SelectAllLines()
{
    // One selection change for the whole list: selecting the rows one by one costs a
    // signal and a repaint each and grows with the square of the rows. The group
    // headers are not selectable, so the selection is made of the runs between them.
    QItemSelection selection;
    const QAbstractItemModel* model = lb_dane->model();
    int first = -1;
    // The loop goes one step past the last row so that a run reaching the end is closed too. For
    // heading, a, b, heading, c it yields the ranges 1 to 2 and 4 to 4.
    for (int i = 0; i <= lb_dane->count(); ++i) {
        const bool selectable = i < lb_dane->count() && (lb_dane->item(i)->flags() & Qt::ItemIsSelectable);
        if (selectable && first < 0) {
            first = i;
        } else if (!selectable && first >= 0) {
            selection.append(QItemSelectionRange(model->index(first, 0), model->index(i - 1, 0)));
            first = -1;
        }
    }
    if (!selection.isEmpty())
        lb_dane->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void TImportClipboardForm::WypelnijCbOdPola()
{
    const QSignalBlocker block(cbOdPola);
    cbOdPola->clear();
    const QString section = TargetSection();
    FListaOut = section.isEmpty() ? QStringList() : Ini.ReadSectionValues(section);
    struct TRow
    {
        QString Key;
        QString Text;
        int Index;
    };
    std::vector<TRow> rows;
    for (int i = 0; i < FListaOut.size(); ++i) {
        // Empty fields are listed with their caption, so the user can recognise a field that has
        // no value yet.
        const QString text = LineText(FListaOut[i], true);
        if (!text.isEmpty())
            rows.push_back(TRow{FieldNumberKey(text.section(u':', 0, 0)), text, i});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.Key < b.Key; });
    for (const TRow& row : rows) {
        cbOdPola->addItem(row.Text, row.Index);
        // The raw name of the line is compared, not the shown symbol, which may come from the US
        // item.
        if (!FEditingFieldSymbol.isEmpty() && LineNameOf(FListaOut[row.Index]) == FEditingFieldSymbol)
            cbOdPola->setCurrentIndex(cbOdPola->count() - 1);
    }
    // Adding the first entry made Qt select it. Without an edited field that would look like a
    // choice by the user, and BitBtn1Click would accept it.
    if (FEditingFieldSymbol.isEmpty() || cbOdPola->currentIndex() < 0)
        cbOdPola->setCurrentIndex(-1);
}

void TImportClipboardForm::UpdateControls()
{
    // The starting field matters only when field numbers are ignored, and "dane stałe" rules that
    // mode out. A disabled box keeps its tick, so both boxes have to be tested, as BitBtn1Click
    // does too.
    cbOdPola->setEnabled(cIgnorujNumert->isChecked() && !cDaneStale->isChecked());
    cIgnorujNumert->setEnabled(!cDaneStale->isChecked());
}

// --- Results -------------------------------------------------------------------------

QString TImportClipboardForm::SelectedData() const
{
    // The chosen lines go out under their source section's header, preceded by the settings read
    // from it, because the raw values are written with those separators and that symbol format.
    QStringList lines{u'[' + SourceSection() + u']'};
    if (!FInternalDecimalSeparator.isEmpty())
        lines << QStringLiteral("#DecChar=") + FInternalDecimalSeparator;
    if (!FInternalThousandSeparator.isEmpty())
        lines << QStringLiteral("#ThChar=") + FInternalThousandSeparator;
    if (!FInternalDateSeparator.isEmpty())
        lines << QStringLiteral("#DateChar=") + FInternalDateSeparator;
    if (!FInternalShortDateFormat.isEmpty())
        lines << QStringLiteral("#DateFormat=") + FInternalShortDateFormat;
    if (FIsUserSymbols)
        lines << QStringLiteral("#SymFormat=user");
    // The lines follow the order of the list on screen, which is sorted, and not the order in the
    // source. With nothing selected the text consists of the header and the settings.
    for (int i = 0; i < lb_dane->count(); ++i) {
        const QListWidgetItem* item = lb_dane->item(i);
        const int index = item->data(Qt::UserRole).toInt();
        if (item->isSelected() && index >= 0 && index < FLista.size())
            lines << FLista[index];
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString TImportClipboardForm::ItemsOut() const
{
    // In this mode the target section is returned whole, values included; otherwise the result is
    // a comma text of field names.
    if (cDaneStale->isChecked())
        return FListaOut.join(QStringLiteral("\r\n"));
    const int start = cbOdPola->currentIndex() < 0 ? -1 : cbOdPola->currentData().toInt();
    if (start < 0)
        return {};
    QStringList names;
    // The start is an index into FListaOut, so the names follow the section's own order and not
    // the sorted one of cbOdPola. For the lines "#DataVersion=1", "1=", "2=", "3=" and the start
    // 2, the names are 2 and 3.
    for (int i = start; i < FListaOut.size(); ++i) {
        const QString name = LineNameOf(FListaOut[i]);
        if (!name.startsWith(u'#'))
            names << name;
    }
    return ExchangeCommaText(names);
}

bool TImportClipboardForm::BitBtn1Click()
{
    // Gaps in the choice are filled first, so a refusal concerns just what could not be settled
    // automatically. The checks then go down the window, and each refusal puts the focus on the
    // control in question.
    AutoChoose();
    auto refuse = [](QWidget* Control, const QString& Text) {
        platform::UIServices().MessageBox(Text, kUwaga, platform::MB_OK | platform::MB_ICONWARNING);
        Control->setFocus();
        return false;
    };
    if (cbZFormularza->currentIndex() < 0)
        return refuse(cbZFormularza, QStringLiteral("Nie wybrano \"Z formularza\"."));
    if (cbDoFormularza->currentIndex() < 0)
        return refuse(cbDoFormularza, QStringLiteral("Nie wybrano \"Do formularza\"."));
    if (cIgnorujNumert->isChecked() && !cDaneStale->isChecked() && cbOdPola->currentIndex() < 0)
        return refuse(cbOdPola, QStringLiteral("Nie wybrano \"Wklej od pola\"."));
    if (lb_dane->selectedItems().isEmpty()) {
        // An open document as target needs selected lines. For "Nowy", at index 0, an empty form
        // is a possible wish, so the user is asked.
        if (cbDoFormularza->currentIndex() > 0)
            return refuse(lb_dane, QStringLiteral("Nie zaznaczono danych."));
        const int answer =
            platform::UIServices().MessageBox(QStringLiteral("Nie zaznaczono danych.\n\nCzy utworzyć pusty formularz?"),
                                              kUwaga, platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer != platform::IDYES) {
            lb_dane->setFocus();
            return false;
        }
    }
    return true;
}

// --- The file button -----------------------------------------------------------------

void TImportClipboardForm::bFindFileClick()
{
    QStringList files;
    // A cancelled dialog or an empty answer leaves the present source as it is.
    if (!platform::UIServices().OpenFileDialog(
            QStringLiteral("Wybierz plik z danymi do importu"),
            QStringLiteral("FENDO ZUV, TXT, DTA|*.TXT;*.DTA|Tekstowe *.TXT|*.TXT|Tekstowe *.DTA|*.DTA"), QString(),
            false, files)
        || files.isEmpty())
        return;
    LoadSourceFile(files.front());
}

bool TImportClipboardForm::LoadSourceFile(const QString& FileName)
{
    QFile file(FileName);
    QString converted, error;
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Nie można otworzyć pliku %1.").arg(FileName);
    } else if (ConvertSimpleTXTToCliboardFormat(DecodeImportFile(file.readAll()), QFileInfo(FileName).fileName(),
                                                converted, error)) {
        // The new text is stored only after a successful conversion, so a file that cannot be
        // opened or converted leaves the earlier source in use. ReadSource must come second, as it
        // builds the lists from the stored text; the filling it triggers also selects the lines of
        // a source that was chosen automatically.
        SetSimulateClipText(converted);
        ReadSource();
        return true;
    }
    platform::UIServices().MessageBox(error, kUwaga, platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

} // namespace app
