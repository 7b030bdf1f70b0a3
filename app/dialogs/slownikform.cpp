/*
 * Works out which phrase dictionaries a form field uses, merges their phrases for the caller, and
 * lets the user edit, export and import them. A field's dictionaries come from its link symbols,
 * resolved as aliases, and then from the user's switches for that field, which have the last word.
 * The free functions do this for callers that need text; the editor window does it again to tick
 * its rows. The window keeps two baselines, the ticks and the phrases as loaded, and its writes
 * start from them, so a baseline has to be renewed after each write or reload.
 */
#include "app/dialogs/slownikform.h"

#include "core/text/packedstring.h"
#include "core/ui/messages.h"
#include "platform/os/fileio.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStringDecoder>
#include <QStringTokenizer>
#include <QToolButton>
#include <QVBoxLayout>

#include <unordered_set>

#include <cstring>

namespace app {

namespace {

const QString kSlownikCaution = QStringLiteral("UWAGA!");
// Exports begin with this mark, and an import refuses a file without it unless the file is named
// SLOWNIK.DTA.
const QString kSlownikHeader = QStringLiteral("#SLOWNIKv1.0#");
// A reserved name: it is refused as the symbol of a new dictionary, and an import passes over a
// block that carries it.
const QString kSlownikUserDict = QStringLiteral("~UserDict");

// Items are trimmed and blank ones dropped: " a ,, b" gives "a" and "b". An empty result is what
// callers take as the sign to fall back to the symbol itself.
QStringList SlownikCommaItems(const QString& Text)
{
    QStringList items;
    for (const QString& item : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

QStringList SlownikLines(const QString& Text)
{
    QString t = Text;
    // The pair has to become one LF before lone CRs are replaced; the other way round "a\r\nb"
    // would turn into three lines, "a", "" and "b".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Blank lines at the end go, so an empty text gives an empty list and not one empty line.
    // Blank lines in the middle stay.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool SlownikContains(const QStringList& List, const QString& Item)
{
    for (const QString& s : List)
        if (s.compare(Item, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The field's switches ("SYMBOL=1" lines) applied to a list of dictionaries.
void SlownikApplySwitches(IFormularzeZUV_DictionaryFile* DictFile, const QString& FormSymbol,
                          const QString& FieldSymbol, QStringList& List)
{
    // A switch belongs to a form and a field together, so without both symbols the list stays as
    // it came.
    if (FormSymbol.isEmpty() || FieldSymbol.isEmpty())
        return;
    for (const QString& line : SlownikLines(DictFile->GetUserDictKeys(FormSymbol, FieldSymbol))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=", or with nothing before it, names no dictionary.
        if (eq <= 0)
            continue;
        const QString symbol = line.left(eq);
        const bool on = line.mid(eq + 1) == QLatin1String("1");
        if (on && !SlownikContains(List, symbol))
            List.append(symbol);
        // A value other than exactly "1" switches off. Lines take effect in order, so the last one
        // for a symbol wins: A and B with the lines "C=1" and "a=0" end as B and C, letter case
        // being ignored.
        if (!on)
            List.removeIf([&](const QString& s) { return s.compare(symbol, Qt::CaseInsensitive) == 0; });
    }
}

// A file's text, by its byte-order mark; without one UTF-8 when the bytes are valid
// UTF-8, else Windows-1250.
QString SlownikDecode(const QByteArray& Bytes)
{
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return platform::Utf8ToText(Bytes.mid(3));
    if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(Bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(Bytes.mid(2));
    }
    // UTF-8 has to be tried first, because a one-byte code page gives no such sign of a wrong
    // guess. The Windows-1250 letter "ł" is the single byte 0xB3, which cannot stand alone in
    // UTF-8, so such a text fails here and goes to the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(Bytes);
    if (!utf8.hasError())
        return text;
    return platform::DecodeCp1250(Bytes);
}

} // namespace

// The memo shows one phrase per line, so a line break inside a phrase is shown as "|";
// MemoToPhrase turns it back when the words are saved.
QString PhraseToMemo(const QString& Stored)
{
    QString s = Stored;
    return s.replace(kPhraseLineBreak, QStringLiteral("|"));
}

QString MemoToPhrase(const QString& Memo)
{
    QString s = Memo;
    return s.replace(QLatin1Char('|'), kPhraseLineBreak);
}

// Each line of LinkSymbols is looked up as an alias, and the user's switches come last, so they
// can add to or take from whichever result was used. The list may name a dictionary twice or name
// one that does not exist; PagesViewerGetDictionaryStrings copes with both. A null DictFile gives
// an empty list.
QStringList DictionariesForField(IFormularzeZUV_DictionaryFile* DictFile, const QString& FormSymbol,
                                 const QString& LinkSymbols, const QString& FieldSymbol)
{
    QStringList list;
    if (!DictFile)
        return list;
    for (const QString& line : SlownikLines(LinkSymbols)) {
        bool ws = false;
        list.append(SlownikCommaItems(DictFile->DictionarySymbolsByAlias(line.trimmed(), ws)));
    }
    // The fallback is all or nothing: one line that resolves as an alias is enough for the other
    // lines not to be read as plain symbols.
    if (list.isEmpty())
        for (const QString& line : SlownikLines(LinkSymbols))
            list.append(SlownikCommaItems(line));
    SlownikApplySwitches(DictFile, FormSymbol, FieldSymbol, list);
    return list;
}

// Unlike DictionariesForField, this takes the whole of DataLinkSymbolsDef as a single alias, not
// one per line. With a null DictFile, DataLinkSymbols keeps the value it had.
void PagesViewerGetDataLinkSymbols(IFormularzeZUV_DictionaryFile* DictFile, const QString& FormSymbol,
                                   QString& DataLinkSymbols, const QString& DataLinkSymbolsDef,
                                   const QString& FieldSymbol)
{
    if (!DictFile)
        return;
    bool ws = false;
    QStringList list = SlownikCommaItems(DictFile->DictionarySymbolsByAlias(DataLinkSymbolsDef, ws));
    if (list.isEmpty())
        list = SlownikCommaItems(DataLinkSymbolsDef);
    SlownikApplySwitches(DictFile, FormSymbol, FieldSymbol, list);
    // One symbol per line is the form that DictionariesForField splits again.
    DataLinkSymbols = list.join(QStringLiteral("\r\n"));
}

namespace {

// Phrases compared without regard to letter case, as views into the dictionaries'
// texts: the merge allocates nothing per phrase.
struct TSlownikFoldedHash
{
    // Letters have to be folded here the way TSlownikFoldedEqual compares them: equal phrases with
    // different hashes would both end up in the merged text.
    size_t operator()(QStringView Text) const noexcept
    {
        size_t h = 1469598103934665603ull;
        for (const QChar c : Text) {
            char16_t u = c.unicode();
            // ASCII is folded by arithmetic, 'A' (65) to 'a' (97), which spares the Unicode lookup
            // for these characters.
            if (u < 0x80)
                u = (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
            else
                u = c.toCaseFolded().unicode();
            // An FNV-1a style step for each UTF-16 unit. The multiplication makes the order of
            // letters count; with the xor alone "ab" and "ba" would collide.
            h = (h ^ u) * 1099511628211ull;
        }
        return h;
    }
};
struct TSlownikFoldedEqual
{
    bool operator()(QStringView A, QStringView B) const noexcept
    {
        return A.size() == B.size() && A.compare(B, Qt::CaseInsensitive) == 0;
    }
};

} // namespace

// WordsSeparate goes in and out and is only ever lowered here: the caller sets it to true first,
// and it stays so when at least one dictionary exists and none of the existing ones lacks the
// flag. Phrases come in dictionary order, once each, in the spelling met first: "Dom", "kot"
// merged with "dom", "pies" gives "Dom", "kot", "pies".
void PagesViewerGetDictionaryStrings(IFormularzeZUV_DictionaryFile* DictFile, const QString& FormSymbol, bool& Exists,
                                     bool& WordsSeparate, QString& DictionaryStrings, const QString& DataLinkSymbols,
                                     const QString& FieldSymbol)
{
    DictionaryStrings.clear();
    Exists = false;
    if (!DictFile) {
        WordsSeparate = false;
        return;
    }
    const QStringList dictionaries = DictionariesForField(DictFile, FormSymbol, DataLinkSymbols, FieldSymbol);
    // The texts stay alive while the views into them are used.
    QStringList texts;
    for (const QString& symbol : dictionaries) {
        if (!DictFile->Exists(symbol))
            continue;
        Exists = true;
        // The flag GetStrings hands back is not used. The one that counts comes from the alias
        // lookup below, whose returned text is ignored in turn.
        bool ws = true;
        texts.append(DictFile->GetStrings(symbol, ws));
        bool separate = false;
        DictFile->DictionarySymbolsByAlias(symbol, separate);
        if (!separate)
            WordsSeparate = false;
    }
    if (!Exists)
        WordsSeparate = false;
    qsizetype total = 0;
    for (const QString& text : texts)
        total += text.size();
    std::unordered_set<QStringView, TSlownikFoldedHash, TSlownikFoldedEqual> taken;
    // Guesses eight characters per phrase, plus 16 for small texts: 8000 characters reserve room
    // for 1016 phrases. A low guess costs a rehash, not a wrong result.
    taken.reserve(size_t(total / 8 + 16));
    DictionaryStrings.reserve(total);
    for (const QString& text : texts) {
        for (QStringView phrase : QStringTokenizer(text, u'\n')) {
            // Splitting at LF leaves the CR of a CRLF on the phrase. Were it kept, the last phrase
            // of a text, which may have no line end, would not match the same phrase elsewhere.
            if (phrase.endsWith(u'\r'))
                phrase.chop(1);
            // The second member is false for a phrase already taken in any letter case. The set
            // holds views into texts, not into DictionaryStrings, so the result may move in memory
            // as it grows.
            if (phrase.isEmpty() || !taken.insert(phrase).second)
                continue;
            if (!DictionaryStrings.isEmpty())
                DictionaryStrings += QStringLiteral("\r\n");
            DictionaryStrings += phrase;
        }
    }
}

// Brackets mark the block headers of an export, "=" splits the switch lines and "," the symbol
// lists, so a symbol containing them could not be read back. Control characters are refused below
// 0x20 and from 0x7F to 0x9F. A space passes; AddClick turns it into an underscore beforehand.
bool IsAcceptableDictionarySymbol(const QString& Symbol)
{
    if (Symbol.isEmpty() || Symbol.compare(kSlownikUserDict, Qt::CaseInsensitive) == 0)
        return false;
    for (const QChar c : Symbol) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == u'[' || u == u']' || u == u'=' || u == u','
            || u == u';' || u == u'"' || u == u'\'')
            return false;
    }
    return true;
}

// --- Export and import -------------------------------------------------------------------------

void TEdycjaSlownikowForm::ExportDictionary(IFormularzeZUV_DictionaryFile* DictFile, const QString& FileName,
                                            const QStringList& Slowniki)
{
    const core::TWaitCursor wait;
    QString text = kSlownikHeader + QStringLiteral("\r\n");
    for (const QString& symbol : Slowniki) {
        // A dictionary is a block: its symbol in brackets, then one phrase per line, the layout
        // ImportDictionary reads.
        text += QLatin1Char('[') + symbol + QStringLiteral("]\r\n");
        bool ws = false;
        for (const QString& phrase : SlownikLines(DictFile->GetStrings(symbol, ws)))
            text += phrase + QStringLiteral("\r\n");
    }
    // With the byte-order mark in front SlownikDecode takes the file as UTF-8 without a trial.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // A nonzero result is an error number for strerror. It leaves as an exception, which
    // ExportClick catches and shows.
    if (const int error = platform::ReplaceFile(FileName, bytes, 0644))
        throw platform::Exception(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(FileName, QString::fromLocal8Bit(strerror(error))));
}

// A null DictFile or a file that cannot be opened gives false without a message, a missing header
// gives false with one. True means the file was read through to its end, even if it held no new
// phrase.
bool TEdycjaSlownikowForm::ImportDictionary(IFormularzeZUV_DictionaryFile* DictFile, const QString& FileName,
                                            bool Replace)
{
    const core::TWaitCursor wait;
    QFile file(FileName);
    if (!DictFile || !QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // The name alone decides that this is the packed table; such a file needs no header and has
    // its "KEY=1" lines unpacked below.
    const bool isDta = QFileInfo(FileName).fileName().compare(QStringLiteral("SLOWNIK.DTA"), Qt::CaseInsensitive) == 0;
    const QString text = SlownikDecode(bytes);
    // The header has 13 characters, so 20 leave room for a mark before it: 3 + 13 = 16 bytes in
    // UTF-8. In UTF-16 zero bytes stand between the letters, and only the decoded text can match.
    if (!isDta && !bytes.left(20).contains(kSlownikHeader.toLatin1()) && !text.left(20).contains(kSlownikHeader)) {
        platform::UIServices().MessageBox(QLatin1Char('"') + FileName
                                              + QStringLiteral("\" nie jest prawidłowym plikiem słownika."),
                                          kSlownikCaution, platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }

    // Takes one finished block. Phrases found ahead of the first block header come with an empty
    // Name and are dropped.
    auto store = [&](const QString& Name, const QStringList& Phrases) {
        // The user's switches are no dictionary: a block of that name is not taken.
        if (Name.isEmpty() || Name.compare(kSlownikUserDict, Qt::CaseInsensitive) == 0)
            return;
        bool ws = false;
        const QStringList present = SlownikLines(DictFile->GetStrings(Name, ws));
        QStringList add;
        // Replacing removes the present phrases and adds the block as it stands. Appending adds
        // what is neither in the dictionary nor earlier in the block: with "kot" present, a block
        // of "Kot", "pies", "PIES" adds just "pies".
        if (Replace) {
            if (!present.isEmpty())
                DictFile->DeleteStrings(Name, present.join(QStringLiteral("\r\n")));
            add = Phrases;
        } else {
            for (const QString& phrase : Phrases)
                if (!SlownikContains(present, phrase) && !SlownikContains(add, phrase))
                    add.append(phrase);
        }
        // A block without phrases still reaches AddStrings when its dictionary does not exist.
        // Exists is asked after the deletion above, so it reflects the state that the deletion
        // left.
        if (!add.isEmpty() || !DictFile->Exists(Name))
            DictFile->AddStrings(Name, add.join(QStringLiteral("\r\n")));
    };

    QString name;
    QStringList phrases;
    for (const QString& raw : SlownikLines(text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (!isDta && line == kSlownikHeader)
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A header closes the block before it, so the phrases gathered so far are stored under
            // the old name before the name changes.
            store(name, phrases);
            name = line.mid(1, line.size() - 2);
            phrases.clear();
            continue;
        }
        if (isDta) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                // Just the first character after "=" is looked at; a key not marked with 1 is left
                // out.
                if (line.mid(eq + 1, 1) != QLatin1String("1"))
                    continue;
                // The table packs its keys as hexadecimal text of the packed form.
                QString phrase;
                // A key that does not unpack, or unpacks to nothing, is passed over and the import
                // goes on.
                if (core::TryUnpackString(line.left(eq), phrase, true) && !phrase.isEmpty())
                    phrases.append(phrase);
                continue;
            }
        }
        phrases.append(line);
    }
    // No header follows the last block, so it is stored here.
    store(name, phrases);
    return true;
}

// --- "Wybór słowników" -------------------------------------------------------------------------

TDictionarySelectForm::TDictionarySelectForm(QWidget* Parent) : QDialog(Parent), FList(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Wybór słowników"));
    resize(337, 400);
    bOK = new QPushButton(QStringLiteral("Akceptuj"), this);
    bCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    bAll = new QToolButton(this);
    bAll->setText(QStringLiteral("Wszystkie / żaden"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bAll);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    layout->addLayout(buttons);
    bOK->setDefault(true);
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bAll, &QToolButton::clicked, this, [this] { AllClick(); });
}

// Closes with acceptance only when a row is checked, so ExportClick gets at least one symbol from
// an accepted dialog. Otherwise the window stays open after the message.
void TDictionarySelectForm::OKClick()
{
    for (int i = 0; i < FList->count(); ++i)
        if (FList->item(i)->checkState() == Qt::Checked) {
            accept();
            return;
        }
    platform::UIServices().MessageBox(QStringLiteral("Nie zaznaczono żadnego słownika!"), kSlownikCaution,
                                      platform::MB_OK | platform::MB_ICONINFORMATION);
}

void TDictionarySelectForm::AllClick()
{
    int checked = 0;
    for (int i = 0; i < FList->count(); ++i)
        checked += FList->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // One button serves both ways: with more than half of the rows checked it clears them all,
    // otherwise it checks them all. Three of five (6 > 5) clears; two of four (4 > 4 fails)
    // checks.
    const Qt::CheckState state = checked * 2 > FList->count() ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < FList->count(); ++i)
        FList->item(i)->setCheckState(state);
}

// --- "Edycja słowników" ------------------------------------------------------------------------

TEdycjaSlownikowForm::TEdycjaSlownikowForm(QWidget* Owner) : QDialog(Owner)
{
    setWindowTitle(QStringLiteral("Edycja słowników"));
    resize(553, 416);

    eFormulCaption = new QLineEdit(this);
    eFormulCaption->setReadOnly(true);
    eFieldsSymbols = new QComboBox(this);
    ListaSlownikow = new QListWidget(this);
    bAddSlownik = new QPushButton(QStringLiteral("Dodaj"), this);
    bDeleteSlownik = new QPushButton(QStringLiteral("Usuń"), this);
    bSave = new QPushButton(QStringLiteral("Zapisz"), this);
    bLoad = new QPushButton(QStringLiteral("Wczytaj"), this);
    ListaSlow = new QPlainTextEdit(this);
    ListaSlow->setLineWrapMode(QPlainTextEdit::NoWrap);
    bEditSlowa = new QPushButton(QStringLiteral("Edytuj"), this);
    bSaveSlowa = new QPushButton(QStringLiteral("Zapamiętaj"), this);
    bCancelSlowa = new QPushButton(QStringLiteral("Anuluj"), this);
    bClose = new QPushButton(QStringLiteral("Zamknij"), this);
    pmLoad = new QMenu(this);
    QAction* append = pmLoad->addAction(QStringLiteral("Dołącz do słownika"));
    QAction* replace = pmLoad->addAction(QStringLiteral("Zastąp słownik"));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Formularz:"), this), 0, 0);
    top->addWidget(eFormulCaption, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Pole formularza:"), this), 1, 0);
    top->addWidget(eFieldsSymbols, 1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Słowniki"), this));
    left->addWidget(ListaSlownikow);
    auto* leftButtons = new QGridLayout;
    leftButtons->addWidget(bAddSlownik, 0, 0);
    leftButtons->addWidget(bDeleteSlownik, 0, 1);
    leftButtons->addWidget(bSave, 1, 0);
    leftButtons->addWidget(bLoad, 1, 1);
    left->addLayout(leftButtons);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Zawartość słownika"), this));
    right->addWidget(ListaSlow);
    auto* rightButtons = new QHBoxLayout;
    rightButtons->addWidget(bEditSlowa);
    rightButtons->addWidget(bSaveSlowa);
    rightButtons->addWidget(bCancelSlowa);
    right->addLayout(rightButtons);

    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 2);
    middle->addLayout(right, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(bClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    // Has to follow the creation of the controls, because it ends in UpdateButtons, which reaches
    // the buttons through their pointers.
    SetEditing(false);
    ListaSlow->installEventFilter(this);

    connect(ListaSlownikow, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
    connect(eFieldsSymbols, &QComboBox::currentIndexChanged, this, [this] { FieldChanged(); });
    connect(ListaSlow, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(bAddSlownik, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(bDeleteSlownik, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(bEditSlowa, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(bSaveSlowa, &QPushButton::clicked, this, [this] { SaveWordsClick(); });
    connect(bCancelSlowa, &QPushButton::clicked, this, [this] { CancelWordsClick(); });
    connect(bSave, &QPushButton::clicked, this, [this] { ExportClick(); });
    // The menu opens at the lower left corner of the button. Its two entries differ in the Replace
    // flag they pass to ImportClick.
    connect(bLoad, &QPushButton::clicked, this,
            [this] { pmLoad->popup(bLoad->mapToGlobal(QPoint(0, bLoad->height()))); });
    connect(append, &QAction::triggered, this, [this] { ImportClick(false); });
    connect(replace, &QAction::triggered, this, [this] { ImportClick(true); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The field list is rebuilt through SetDoc and ends with no field chosen, so SetFieldSymbol has to
// be called after this.
void TEdycjaSlownikowForm::SetFormDef(interfaces::IVKD5DefinicjaFormularza* Value)
{
    FFormDef = Value;
    eFormulCaption->setText(FFormDef ? FFormDef->GetShortCaption() : QString());
    SetDoc(FDoc.Get());
}

// FFilling mutes FieldChanged meanwhile: emptying and filling the combo box moves its current
// index, and the handler would take that for the user's choice and write ticks.
void TEdycjaSlownikowForm::SetDoc(interfaces::IFormularzeZUV_Doc* Value)
{
    FDoc = Value;
    FFilling = true;
    eFieldsSymbols->clear();
    if (FDoc) {
        for (int i = 0; i < FDoc->DataFieldCount(); ++i) {
            platform::IntfPtr<interfaces::IFormularzeZUV_DataField> field = FDoc->GetDataFields(i);
            if (!field)
                continue;
            QString caption = field->Caption();
            caption.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            // The row shows UserSymbol, but its data is Symbol, the key that FieldSymbol returns
            // and the switches are stored under.
            eFieldsSymbols->addItem(field->UserSymbol() + QStringLiteral(" - ") + caption, field->Symbol());
        }
    }
    // A combo box makes the first item added to it current, so that choice is undone.
    eFieldsSymbols->setCurrentIndex(-1);
    FFilling = false;
}

// Needs the combo box already filled by SetDoc. The match is exact, letter case included, and an
// unknown or empty symbol leaves no field chosen. FShownField is set here because the muted
// FieldChanged does not do it.
void TEdycjaSlownikowForm::SetFieldSymbol(const QString& Value)
{
    FFilling = true;
    int found = -1;
    for (int i = 0; i < eFieldsSymbols->count() && found < 0; ++i)
        if (eFieldsSymbols->itemData(i).toString() == Value)
            found = i;
    eFieldsSymbols->setCurrentIndex(Value.isEmpty() ? -1 : found);
    FShownField = FieldSymbol();
    FFilling = false;
}

QString TEdycjaSlownikowForm::FieldSymbol() const
{
    return eFieldsSymbols->currentIndex() < 0 ? QString() : eFieldsSymbols->currentData().toString();
}

QString TEdycjaSlownikowForm::SelectedSymbol() const
{
    const QListWidgetItem* item = ListaSlownikow->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Rebuilds the rows and keeps the current dictionary if it is still there. New rows have no check
// state and would count as unchecked, so LoadFieldDictionaries has to run before
// ApplyFieldDictionaries compares them with its baseline.
void TEdycjaSlownikowForm::FillDictionaries()
{
    FFilling = true;
    const QString selected = SelectedSymbol();
    ListaSlownikow->clear();
    if (FDictFile) {
        for (int i = 0; i < FDictFile->DictionaryCount(); ++i) {
            const QString symbol = FDictFile->GetDictionarySymbol(i);
            const QString caption = FDictFile->DictionaryCaptionBySymbol(symbol);
            auto* item = new QListWidgetItem(
                caption.isEmpty() ? symbol : symbol + QStringLiteral(" (") + caption + QLatin1Char(')'),
                ListaSlownikow);
            item->setData(Qt::UserRole, symbol);
            if (symbol == selected)
                ListaSlownikow->setCurrentItem(item);
        }
    }
    FFilling = false;
    // SelectionChanged was muted during the refill, so the phrases are loaded directly.
    LoadPhrases();
}

// Shows the current dictionary in the memo and ends any editing; without a current row the memo
// becomes empty.
void TEdycjaSlownikowForm::LoadPhrases()
{
    QStringList shown;
    const QString symbol = SelectedSymbol();
    if (FDictFile && !symbol.isEmpty()) {
        bool ws = false;
        for (const QString& phrase : SlownikLines(FDictFile->GetStrings(symbol, ws)))
            shown.append(PhraseToMemo(phrase));
    }
    // The baseline is set before the memo, since setPlainText emits textChanged and UpdateButtons
    // then compares the two.
    FListaSlowOrg = shown.join(QLatin1Char('\n'));
    ListaSlow->setPlainText(FListaSlowOrg);
    SetEditing(false);
}

void TEdycjaSlownikowForm::SelectionChanged()
{
    if (FFilling)
        return;
    LoadPhrases();
    UpdateButtons();
}

// Computes the dictionaries in force for the chosen field, ticks their rows and keeps those ticks
// in FSlownikiSelectedOrg, against which ApplyFieldDictionaries later finds the user's changes.
// FShownField records the field the ticks belong to.
void TEdycjaSlownikowForm::LoadFieldDictionaries()
{
    FSlownikiSelectedOrg.clear();
    const QString field = FieldSymbol();
    FShownField = field;
    QStringList set;
    if (FDictFile && FFormDef && FDoc && !field.isEmpty()) {
        if (platform::IntfPtr<interfaces::IFormularzeZUV_DataField> dataField =
                FDoc->DataFieldBySymbol(field, false, 0)) {
            if (platform::IntfPtr<interfaces::IFormularzeZUV_DataLink> link = dataField->DefaultDataLink()) {
                for (int i = 0; i < link->LinkSymbolCount(); ++i) {
                    const QString symbol = platform::DecodeCp1250(link->GetLinkSymbols(i));
                    bool ws = false;
                    const QStringList items = SlownikCommaItems(FDictFile->DictionarySymbolsByAlias(symbol, ws));
                    // The fallback is made for each symbol here: one that is no alias is taken as
                    // a dictionary symbol, whatever the others resolved to.
                    set.append(items.isEmpty() ? QStringList{symbol} : items);
                }
            }
        }
        SlownikApplySwitches(FDictFile.Get(), FFormDef->GetSymbol(), field, set);
    }
    const bool checks = !field.isEmpty();
    for (int i = 0; i < ListaSlownikow->count(); ++i) {
        QListWidgetItem* item = ListaSlownikow->item(i);
        const QString symbol = item->data(Qt::UserRole).toString();
        const bool on = SlownikContains(set, symbol);
        // Without a field there is nothing to tick; clearing the role removes the check box itself
        // and does not merely uncheck it.
        if (checks)
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        else
            item->setData(Qt::CheckStateRole, QVariant());
        if (checks && on && !SlownikContains(FSlownikiSelectedOrg, symbol))
            FSlownikiSelectedOrg.append(symbol);
    }
    FSlownikiSelectedOrg.sort(Qt::CaseInsensitive);
}

// Writes differences only: with A and B as the baseline and B and C ticked, A is switched off, C
// on, and B is not touched. It goes by FShownField, since the combo box may already stand on the
// next field. The baseline is not renewed here, so LoadFieldDictionaries should follow while the
// window stays open.
void TEdycjaSlownikowForm::ApplyFieldDictionaries()
{
    if (!FFormDef || !FDictFile || FShownField.isEmpty())
        return;
    for (int i = 0; i < ListaSlownikow->count(); ++i) {
        QListWidgetItem* item = ListaSlownikow->item(i);
        const QString symbol = item->data(Qt::UserRole).toString();
        const bool checked = item->checkState() == Qt::Checked;
        if (checked != SlownikContains(FSlownikiSelectedOrg, symbol))
            FDictFile->AddUserDictKey(FFormDef->GetSymbol(), FShownField, symbol, checked);
    }
}

void TEdycjaSlownikowForm::FieldChanged()
{
    if (FFilling)
        return;
    // The previous field's choice is written under its own symbol first.
    ApplyFieldDictionaries();
    // This replaces both the ticks and FShownField, which is why the previous field has to be
    // written before it.
    LoadFieldDictionaries();
    UpdateButtons();
    eFieldsSymbols->setFocus();
}

// The read-only flag of the memo is the editing state itself; UpdateButtons, eventFilter and done
// ask it, and there is no separate variable to keep in step.
void TEdycjaSlownikowForm::SetEditing(bool Value)
{
    ListaSlow->setReadOnly(!Value);
    ListaSlow->setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
    UpdateButtons();
}

void TEdycjaSlownikowForm::UpdateButtons()
{
    if (!bSaveSlowa)
        return;
    const bool top = FFormDef != nullptr;
    eFormulCaption->setEnabled(top);
    eFieldsSymbols->setEnabled(top);
    const bool selected = !SelectedSymbol().isEmpty();
    bDeleteSlownik->setEnabled(selected);
    ListaSlow->setEnabled(selected);
    const bool editing = !ListaSlow->isReadOnly();
    bEditSlowa->setEnabled(!editing && selected);
    bCancelSlowa->setEnabled(editing);
    // Line ends at the end of the text are ignored, as SlownikLines drops them too: "a\nb\n"
    // against a baseline of "a\nb" is no change, and the save button stays disabled.
    auto chopped = [](QString s) {
        while (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r')))
            s.chop(1);
        return s;
    };
    bSaveSlowa->setEnabled(editing && chopped(ListaSlow->toPlainText()) != chopped(FListaSlowOrg));
}

void TEdycjaSlownikowForm::AddClick()
{
    if (!FDictFile)
        return;
    for (;;) {
        QString symbol;
        if (!platform::UIServices().InputQuery(QStringLiteral("Dodaj słownik"), QStringLiteral("symbol słownika:"),
                                               symbol))
            return;
        symbol = symbol.trimmed();
        if (symbol.isEmpty())
            return;
        // Done after trimming, so that blanks at the ends do not become underscores: " my list "
        // gives "my_list".
        symbol.replace(QLatin1Char(' '), QLatin1Char('_'));
        if (!IsAcceptableDictionarySymbol(symbol)) {
            platform::UIServices().MessageBox(
                QStringLiteral("Tekst: \"") + symbol
                    + QStringLiteral("\" jest zarezerwowany i nie można go użyć. \n\nWpisz inny tekst."),
                kSlownikCaution, platform::MB_OK | platform::MB_ICONWARNING);
            // A refused symbol leads to a new question with an empty box; cancelling or a blank
            // answer ends the loop.
            continue;
        }
        // With both symbols empty the key is tied to no field; SlownikApplySwitches returns early
        // for such symbols.
        FDictFile->AddUserDictKey(QString(), QString(), symbol, true);
        FDictFile->AddStrings(symbol, QStringLiteral("x"));
        FDictFile->DeleteStrings(symbol, QStringLiteral("x"));
        FillDictionaries();
        for (int i = 0; i < ListaSlownikow->count(); ++i)
            if (ListaSlownikow->item(i)->data(Qt::UserRole).toString() == symbol)
                ListaSlownikow->setCurrentRow(i);
        LoadPhrases();
        // The refilled rows need their ticks and baseline back before the new row is checked, so
        // that ApplyFieldDictionaries finds just that row changed. The second load then takes the
        // new tick into the baseline.
        LoadFieldDictionaries();
        if (QListWidgetItem* item = ListaSlownikow->currentItem(); item && !FieldSymbol().isEmpty()) {
            item->setCheckState(Qt::Checked);
            ApplyFieldDictionaries();
            LoadFieldDictionaries();
        }
        UpdateButtons();
        return;
    }
}

void TEdycjaSlownikowForm::DeleteClick()
{
    const QString symbol = SelectedSymbol();
    if (!FDictFile || symbol.isEmpty())
        return;
    FDictFile->DeleteDict(symbol);
    // Once the symbol is gone from the list no row is current, so the refill also empties the
    // memo, and UpdateButtons then disables deleting.
    FillDictionaries();
    LoadFieldDictionaries();
    UpdateButtons();
}

void TEdycjaSlownikowForm::EditClick()
{
    SetEditing(true);
    ListaSlow->setFocus();
}

void TEdycjaSlownikowForm::SaveWordsClick()
{
    const QString symbol = SelectedSymbol();
    if (!FDictFile || symbol.isEmpty())
        return;
    // The old phrases go first, as listed in the baseline; deleted after the addition, phrases
    // that stand in both texts would be lost. Both texts return to stored form: "|" becomes the
    // inner line break and LF becomes CRLF between phrases.
    FDictFile->DeleteStrings(symbol, MemoToPhrase(FListaSlowOrg).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    QString text = ListaSlow->toPlainText();
    FDictFile->AddStrings(symbol, MemoToPhrase(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    // The saved text becomes the baseline before SetEditing runs, so a later cancel returns to it
    // and not to the words just replaced.
    FListaSlowOrg = text;
    SetEditing(false);
    ListaSlownikow->setFocus();
}

// Puts back the phrases as last loaded or saved; the dictionary file is not involved. The focus
// moves to the list because the memo no longer accepts it.
void TEdycjaSlownikowForm::CancelWordsClick()
{
    ListaSlow->setPlainText(FListaSlowOrg);
    SetEditing(false);
    ListaSlownikow->setFocus();
}

// Asks for the dictionaries first and the file second; cancelling either writes nothing. The rows
// are copied with their symbols, since the row text may also contain a caption.
void TEdycjaSlownikowForm::ExportClick()
{
    if (!FDictFile)
        return;
    TDictionarySelectForm select(this);
    select.setWindowTitle(QStringLiteral("Wybór słowników do zapisania"));
    for (int i = 0; i < ListaSlownikow->count(); ++i) {
        auto* item = new QListWidgetItem(ListaSlownikow->item(i)->text(), select.List());
        item->setData(Qt::UserRole, ListaSlownikow->item(i)->data(Qt::UserRole));
        item->setCheckState(Qt::Unchecked);
    }
    if (platform::UIServices().ExecModal(&select) != QDialog::Accepted)
        return;
    QStringList symbols;
    for (int i = 0; i < select.List()->count(); ++i)
        if (select.List()->item(i)->checkState() == Qt::Checked)
            symbols.append(select.List()->item(i)->data(Qt::UserRole).toString());
    QString fileName;
    if (!platform::UIServices().SaveFileDialog(QStringLiteral("Zapisz plik ze słownikami"),
                                               QStringLiteral("Słowniki|*.txt|Wszystkie|*.*"), QStringLiteral("TXT"),
                                               fileName))
        return;
    try {
        ExportDictionary(FDictFile.Get(), fileName, symbols);
    } catch (const platform::Exception& e) {
        platform::UIServices().MessageBox(e.Message(), kSlownikCaution, platform::MB_OK | platform::MB_ICONERROR);
    }
}

void TEdycjaSlownikowForm::ImportClick(bool Replace)
{
    if (!FDictFile)
        return;
    QStringList files;
    if (!platform::UIServices().OpenFileDialog(QStringLiteral("Wczytaj plik ze słownikami"),
                                               QStringLiteral("Plik słownika|*.TXT;SLOWNIK.DTA|Wszystkie|*.*"),
                                               QString(), false, files)
        || files.isEmpty())
        return;
    bool done = false;
    try {
        done = ImportDictionary(FDictFile.Get(), files.first(), Replace);
    } catch (const platform::Exception& e) {
        platform::UIServices().MessageBox(e.Message(), kSlownikCaution, platform::MB_OK | platform::MB_ICONERROR);
    }
    // A refused file and an exception both end here, with the lists left as they were. After a
    // successful import the file may have brought new dictionaries, so rows, ticks and phrases are
    // all read again.
    if (!done)
        return;
    FillDictionaries();
    LoadFieldDictionaries();
    LoadPhrases();
    UpdateButtons();
}

// Escape in the memo ends the editing and is swallowed, so that it does not go on to the dialog
// and close it. While the memo is read-only the key takes its usual way.
bool TEdycjaSlownikowForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ListaSlow) {
        if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape
            && !ListaSlow->isReadOnly()) {
            CancelWordsClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Closing by reject or accept passes through here, so changed ticks are written whichever button
// closed the window; there is no way out that discards them. Returning without the base call keeps
// the window open.
void TEdycjaSlownikowForm::done(int Result)
{
    // Escape while the phrases are edited ends the editing, not the window.
    if (!ListaSlow->isReadOnly() && Result == QDialog::Rejected && ListaSlow->hasFocus()) {
        CancelWordsClick();
        return;
    }
    ApplyFieldDictionaries();
    QDialog::done(Result);
}

// The order matters: the document fills the field list that SetFieldSymbol searches, and the
// dictionary file fills the rows that LoadFieldDictionaries ticks. The result is true however the
// window was closed, so it does not tell whether something changed.
bool ShowDictionaryEditor(QWidget* Owner, IFormularzeZUV_DictionaryFile* DictFile,
                          interfaces::IVKD5DefinicjaFormularza* FormDef, const QString& FieldSymbol,
                          interfaces::IFormularzeZUV_Doc* Doc)
{
    TEdycjaSlownikowForm form(Owner);
    form.SetFormDef(FormDef);
    form.SetDoc(Doc);
    form.SetDictFile(DictFile);
    form.SetFieldSymbol(FieldSymbol);
    form.FillDictionaries();
    form.LoadFieldDictionaries();
    form.UpdateButtons();
    platform::UIServices().ExecModal(&form);
    return true;
}

} // namespace app
