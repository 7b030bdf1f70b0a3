/*
 * Keeps phrase dictionaries as sections of one INI table, each phrase a packed key with the value
 * 1. The constructor merges captions and aliases from two stream files with the sections found in
 * the table; dictionaries flagged "0" in ~UserDict go to a separate deleted list. Calls that
 * change phrases resolve an alias to section names, write to the database and note each section in
 * FUnsaved until Save succeeds. FViews remembers what a section held, so repeated additions and
 * listings can skip reading and unpacking it; change numbers, or comparison of the texts, tell
 * whether a view still holds.
 */
#include "store/data/dictionaryfile.h"

#include "core/base/diagnostics.h"
#include "core/ini/ininames.h"
#include "core/text/packedstring.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "store/db/dbroutines.h"
#include "store/diagnostics.h"
#include "store/storelimits.h"

#include <QSet>
#include <algorithm>

namespace store {

namespace {

const QString kUserDict = QStringLiteral("~UserDict");

using TLine = TFormularzeZUV_DictionaryFile::TLine;
using TLines = TFormularzeZUV_DictionaryFile::TLines;

// Linear search that ignores case; the first match wins, and -1 means none.
int IndexOfName(const TLines& Lines, const QString& Name)
{
    for (int i = 0; i < Lines.size(); ++i)
        if (platform::AnsiSameText(Lines[i].Name(), Name))
            return i;
    return -1;
}

// Flag starts false; LoadDictionaryList sets it later from the ";1" ending.
TLines LinesOf(const QString& Text)
{
    platform::TStringList list;
    list.SetText(Text);
    TLines lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.append(TLine{list.Strings(i), false});
    return lines;
}

// Removes a final ";1" and reports it.
bool TakeWordsSeparate(QString& Text)
{
    // "A=Caption;1" becomes "A=Caption" and gives true; text without the ending is left as it is.
    if (!Text.endsWith(QStringLiteral(";1")))
        return false;
    Text.chop(2);
    return true;
}

QStringList CommaItems(const QString& Text)
{
    platform::TStringList list;
    list.SetCommaText(Text);
    return list.ToStringArray();
}

// A dictionary name the table could not read back (it names a section, or a key of
// ~UserDict) is refused where it comes in: logged, nothing written for it.
bool RefusedDictName(const QString& Name, const QString& Fault)
{
    if (Fault.isEmpty())
        return false;
    core::LogFailure(lcStore(), QStringLiteral("Nieprawidłowa nazwa słownika \"%1\": %2").arg(Name, Fault));
    return true;
}

bool RefusedDictSection(const QString& Name)
{
    return RefusedDictName(Name, core::IniSectionFault(Name));
}

bool RefusedDictKey(const QString& Name)
{
    return RefusedDictName(Name, core::IniKeyFault(Name));
}

// The key under which a phrase is written; KeyOf turns it back into the phrase.
QString PackedKey(const QString& Phrase)
{
    return QString::fromLatin1(core::PackStringWithinRatio(Phrase, true));
}

// Exact, in order and letter case, because the views keep line positions that a mere reordering
// would make wrong.
bool SameTexts(const platform::TStringList& List, const QStringList& Texts)
{
    if (List.Count() != Texts.size())
        return false;
    for (int i = 0; i < List.Count(); ++i)
        if (List.Strings(i) != Texts[i])
            return false;
    return true;
}

} // namespace

QString TFormularzeZUV_DictionaryFile::TLine::Name() const
{
    const qsizetype eq = Text.indexOf(u'=');
    return eq < 0 ? Text : Text.left(eq);
}

QString TFormularzeZUV_DictionaryFile::TLine::Value() const
{
    // The split is at the first "=": "A=B=C" has the name A and the value "B=C". Without "=" the
    // whole text is the name and the value is empty.
    const qsizetype eq = Text.indexOf(u'=');
    return eq < 0 ? QString() : Text.mid(eq + 1);
}

// FGenerations stays null when the database does not offer change numbers; Generation then returns
// 0 and the views are checked by comparing texts.
TFormularzeZUV_DictionaryFile::TFormularzeZUV_DictionaryFile(IFormularzeZUV_DataStreamFile* ADefaultStreams,
                                                             IFormularzeZUV_DataStreamFile* AStreams,
                                                             const QString& AUserID, const QString& ADataAreaID,
                                                             IIniDataBase* AIniDB)
    : DictFileName(QStringLiteral("Slownik.dta")),
      FDataAreaID(ADataAreaID),
      FUnpackBudget(StoreLimits().UnpackBudgetBytes),
      FIniDB(AIniDB),
      FGenerations(dynamic_cast<interfaces::IIniSectionGenerations*>(AIniDB)),
      FUserID(AUserID)
{
    LoadDictionaryList(ADefaultStreams, AStreams);
    FAutoSave = true;
}

TFormularzeZUV_DictionaryFile::~TFormularzeZUV_DictionaryFile()
{
    // Nothing may be thrown out of a destructor, so a failed write ends in the log. Save gives
    // true without a database, so GetLastErrors is reached only when there is one.
    platform::LogNeverThrow(lcStore(), "writing the dictionary on release", [this] {
        if (!flush())
            core::LogFailure(lcStore(),
                             QStringLiteral("The dictionary was not written: %1").arg(FIniDB->GetLastErrors()));
    });
}

bool TFormularzeZUV_DictionaryFile::flush()
{
    return Save();
}

bool TFormularzeZUV_DictionaryFile::Save()
{
    if (!FIniDB)
        return true;
    if (FSaveFailed) {
        // The failed save left the changes in the database's memory and a recovery
        // copy only, no longer pending: they are made pending again to reach the file.
        for (const QString& section : std::as_const(FUnsaved)) {
            platform::TStringList lines;
            FIniDB->ReadSectionValues(DictFileName, section, lines);
            if (lines.Count() > 0)
                FIniDB->WriteSectionValues(DictFileName, section, lines);
        }
    }
    // After a failure FUnsaved keeps its sections, so the next Save can write them again; only a
    // success empties it.
    FSaveFailed = !FIniDB->UpdateFiles(false);
    if (!FSaveFailed)
        FUnsaved.clear();
    return !FSaveFailed;
}

// The order matters: default captions and aliases first, then the overriding ones, then sections
// with no caption, and last the ";1" endings and deletion flags, which must see the merged lines.
void TFormularzeZUV_DictionaryFile::LoadDictionaryList(IFormularzeZUV_DataStreamFile* ADefaultStreams,
                                                       IFormularzeZUV_DataStreamFile* AStreams)
{
    FDictionaryList.clear();
    FDictionaryAliases.clear();
    // Without either stream file both lists stay empty, even if the table has sections.
    if (!ADefaultStreams && !AStreams)
        return;
    const QString captions = QStringLiteral("DictCaptions");
    const QString aliases = QStringLiteral("DictAliases");
    if (ADefaultStreams) {
        FDictionaryList = LinesOf(ADefaultStreams->GetAsString(captions));
        FDictionaryAliases = LinesOf(ADefaultStreams->GetAsString(aliases));
    }
    if (AStreams) {
        auto merge = [](TLines& Target, const QString& Text) {
            for (const TLine& line : LinesOf(Text)) {
                // An overriding line without "=" carries no value and is skipped, so it cannot
                // blank a default caption.
                if (!line.Text.contains(u'='))
                    continue;
                const int i = IndexOfName(Target, line.Name());
                // The default's spelling of the name stays; only the value is taken over.
                if (i >= 0)
                    Target[i].Text = Target[i].Name() + u'=' + line.Value();
                else
                    Target.append(line);
            }
        };
        merge(FDictionaryList, AStreams->GetAsString(captions));
        merge(FDictionaryAliases, AStreams->GetAsString(aliases));
    }
    if (FIniDB) {
        platform::TStringList sections;
        FIniDB->ReadSections(DictFileName, sections);
        for (int i = 0; i < sections.Count(); ++i) {
            const QString& name = sections.Strings(i);
            // A section no caption mentions is still listed, with an empty caption, so that
            // lookups find it. ~UserDict holds flags rather than phrases and is left out.
            if (platform::UpperCase(name) != QStringLiteral("~USERDICT") && IndexOfName(FDictionaryList, name) < 0)
                FDictionaryList.append(TLine{name + u'=', false});
        }
    }
    // Runs backwards because removeAt shifts the later lines. Trimming comes before the ";1" test,
    // which looks at the very end of the text.
    for (int i = FDictionaryList.size() - 1; i >= 0; --i) {
        TLine& line = FDictionaryList[i];
        line.Text = platform::Trim(line.Text);
        line.Flag = TakeWordsSeparate(line.Text);
        // "0" is the mark DeleteDict leaves. The line is kept whole in the deleted list, so a
        // restored dictionary gets its caption and flag back.
        if (FIniDB && FIniDB->ReadString(DictFileName, kUserDict, line.Name(), QString()) == QStringLiteral("0")) {
            FDictionaryListDeleted.append(line);
            FDictionaryList.removeAt(i);
        }
    }
    for (TLine& line : FDictionaryAliases) {
        QString trimmed = platform::Trim(line.Text);
        if (TakeWordsSeparate(trimmed)) {
            line.Text = trimmed;
            line.Flag = true;
        }
    }
}

// Moves the whole line, caption and flag included, to the end of the other list; false when the
// name is not in From.
bool TFormularzeZUV_DictionaryFile::MoveLine(TLines& From, TLines& To, const QString& Name)
{
    const int i = IndexOfName(From, Name);
    if (i < 0)
        return false;
    To.append(From.takeAt(i));
    return true;
}

// Tries alias names first, then alias values, then the dictionary list. With the alias line
// "A=X,Y", A gives "X,Y", and "X,Y" gives itself; X alone does not match that line, since values
// are compared whole, and must be in the dictionary list. An empty result means unknown.
QString TFormularzeZUV_DictionaryFile::DictionarySymbolsByAlias(const QString& AAlias, bool& WordsSeparate)
{
    WordsSeparate = false;
    int i = IndexOfName(FDictionaryAliases, AAlias);
    if (i >= 0) {
        WordsSeparate = FDictionaryAliases[i].Flag;
        return FDictionaryAliases[i].Value();
    }
    for (const TLine& line : FDictionaryAliases)
        if (platform::AnsiSameText(line.Value(), AAlias)) {
            WordsSeparate = line.Flag;
            return AAlias;
        }
    i = IndexOfName(FDictionaryList, AAlias);
    if (i >= 0) {
        WordsSeparate = FDictionaryList[i].Flag;
        return AAlias;
    }
    return QString();
}

// A deleted dictionary is still found here if an alias line names it, because deletion does not
// touch the aliases.
bool TFormularzeZUV_DictionaryFile::Exists(const QString& AAlias)
{
    bool ws = false;
    return !DictionarySymbolsByAlias(AAlias, ws).isEmpty();
}

QString TFormularzeZUV_DictionaryFile::DictionaryCaptionBySymbol(const QString& ASymbol)
{
    const int i = IndexOfName(FDictionaryList, ASymbol);
    return i >= 0 ? FDictionaryList[i].Value() : QString();
}

// Positions shift when a dictionary is deleted or restored, so an index is good only until the
// list changes. Out of range gives an empty text.
QString TFormularzeZUV_DictionaryFile::GetDictionarySymbol(int32_t Index)
{
    if (Index < 0 || Index >= FDictionaryList.size())
        return QString();
    return FDictionaryList[Index].Name();
}

// Unpacks a stored key once and caches the phrase with its comparison form. The reference points
// into the cache, so callers finish with it before asking for another key, which may insert.
const TFormularzeZUV_DictionaryFile::TKey& TFormularzeZUV_DictionaryFile::KeyOf(const QString& Key)
{
    auto found = FKeyCache.find(Key);
    if (found == FKeyCache.end()) {
        TKey key;
        try {
            key.Phrase = core::UnpackString(QStringView(Key), true, FUnpackBudget);
        } catch (const core::EUnpackLimitError& e) {
            // A key over the unpacking limit is not taken for plain text. The refusal is
            // remembered, and CheckNotRefused makes later AddStrings, DeleteStrings and GetStrings
            // calls fail with the same message before they touch the table.
            FRefusal = QStringLiteral("Plik %1 nie został wczytany. %2 Plik może być uszkodzony.")
                           .arg(DictFileName, e.Message());
            core::LogFailure(lcStore(), FRefusal);
            throw platform::Exception(FRefusal);
        } catch (const platform::Exception&) {
            key.Phrase = Key; // a plain key
        }
        // Case folding on top of the cleaning lets "Big  Dog" and "big dog" count as one phrase.
        key.Cleaned = CleanDictionaryWord(key.Phrase).toCaseFolded();
        found = FKeyCache.insert(Key, key);
    }
    return *found;
}

void TFormularzeZUV_DictionaryFile::CheckNotRefused() const
{
    if (!FRefusal.isEmpty())
        throw platform::Exception(FRefusal);
}

// 0 means the number is not known; callers then compare contents instead of trusting a view.
uint64_t TFormularzeZUV_DictionaryFile::Generation(const QString& Section)
{
    return FGenerations ? FGenerations->SectionGeneration(DictFileName, Section) : 0;
}

// Adds phrases one per line. A phrase whose cleaned form is already stored replaces the old
// spelling in its place; others go to the end.
void TFormularzeZUV_DictionaryFile::AddStrings(const QString& AAlias, const QString& Strings)
{
    CheckNotRefused();
    if (AAlias.isEmpty() || platform::Trim(Strings).isEmpty() || !FIniDB)
        return;
    bool ws = false;
    QString s = DictionarySymbolsByAlias(AAlias, ws);
    // An alias for several dictionaries is not spread over them: with "A=X,Y" the phrases go to a
    // section named A. An unknown alias likewise names its own section.
    if (s.isEmpty() || CommaItems(s).size() > 1)
        s = AAlias;
    // A deleted dictionary takes no phrases until AddUserDictKey makes it active again.
    if (IndexOfName(FDictionaryListDeleted, s) >= 0)
        return;

    // Several targets arise when the caller passes the list itself: of "X_1,Y" only X_1 is
    // written, as the names without "_" are dropped.
    QStringList targets = CommaItems(s);
    if (targets.size() > 1)
        targets.removeIf([](const QString& item) { return !item.contains(u'_'); });
    targets.removeIf(RefusedDictSection);
    if (targets.isEmpty())
        return;

    // The settings come before SetText because duplicates are dropped as lines are added: "Cat"
    // and "cat" leave one phrase.
    platform::TStringList phrases;
    phrases.SetCaseSensitive(false);
    phrases.SetDuplicates(platform::TDuplicates::dupIgnore);
    phrases.SetSorted(true);
    phrases.SetText(Strings);

    for (const QString& section : targets) {
        TSectionView& view = FViews[section];
        const uint64_t generation = Generation(section);
        // Only a listing known to hold the section as it is now may follow the appends
        // below by its number; otherwise it is compared when listed next.
        const bool keysCurrent = view.KeysValid && generation != 0 && generation == view.KeysGeneration;
        platform::TStringList lines; // read only when the view may be out of date
        // A view's lines are used unread only when they are valid and carry the current, known
        // change number.
        const bool linesRead = !view.LinesValid || generation == 0 || generation != view.LinesGeneration;
        if (linesRead) {
            FIniDB->ReadSectionValues(DictFileName, section, lines);
            if (!view.LinesValid || !SameTexts(lines, view.Lines)) {
                view.Index.clear();
                // Index leads from a cleaned form to every line position holding it. A line
                // without "=" has no name, so the whole line serves as the key.
                for (int i = 0; i < lines.Count(); ++i)
                    view.Index[KeyOf(lines.Names(i).isEmpty() ? lines.Strings(i) : lines.Names(i)).Cleaned].append(i);
                view.Lines = lines.ToStringArray();
                view.LinesValid = true;
            }
        }
        QSet<QString> taken; // cleaned forms already replaced by an earlier phrase
        QStringList appended;
        QList<std::pair<int, QString>> replacements; // line position, new key
        for (int p = 0; p < phrases.Count(); ++p) {
            const QString& phrase = phrases.Strings(p);
            const QString cleaned = CleanDictionaryWord(phrase).toCaseFolded();
            if (cleaned.isEmpty())
                continue;
            const QString key = PackedKey(phrase);
            const auto found = view.Index.constFind(cleaned);
            // Once a stored form has been replaced, a further new phrase with the same form is
            // appended, so it does not overwrite the first. GetStrings later lists just the last
            // of them.
            if (found == view.Index.cend() || taken.contains(cleaned)) {
                appended.append(key);
                continue;
            }
            for (int position : *found)
                replacements.append({position, key});
            taken.insert(cleaned);
        }
        // Until the views are brought up to date below, only a comparison may use them.
        view.KeysGeneration = 0;
        // With both numbers at 0, an exception from a write below leaves the views to be checked
        // at their next use.
        view.LinesGeneration = 0;
        if (!replacements.isEmpty()) {
            if (!linesRead)
                lines.AddStrings(view.Lines); // the section as it is: the view holds it
            for (const auto& [position, key] : replacements)
                lines.Put(position, key + QStringLiteral("=1"));
            for (const QString& key : appended)
                lines.Add(key + QStringLiteral("=1"));
            FIniDB->WriteSectionValues(DictFileName, section, lines);
            FUnsaved.insert(section);
            // Keys changed in the middle of the section, so both parts of the view are given up
            // and built again when next needed.
            view.LinesValid = false;
            view.KeysValid = false;
            continue;
        }
        // Only new keys at the end: the same section as writing all its lines, at
        // the cost of the new ones; the views follow them.
        for (const QString& key : appended) {
            // A key already there (another spelling of the same name) is rewritten in
            // its place, not appended.
            const bool isNew = !FIniDB->ValueExists(DictFileName, section, key);
            FIniDB->WriteString(DictFileName, section, key, QStringLiteral("1"));
            FUnsaved.insert(section);
            if (!isNew) {
                view.LinesValid = false;
                view.KeysValid = false;
            }
            // Once the lines are invalid the remaining keys are still written, but the view no
            // longer follows them.
            if (!view.LinesValid)
                continue;
            const TKey& added = KeyOf(key);
            view.Index[added.Cleaned].append(int(view.Lines.size()));
            view.Lines.append(key + QStringLiteral("=1"));
            if (!view.KeysValid)
                continue;
            // The listing keeps only the last phrase of each cleaned form. Here an earlier one
            // would have to go, which appending cannot do, so GetStrings builds it anew.
            if (view.Cleaned.contains(added.Cleaned)) {
                view.KeysValid = false;
                continue;
            }
            view.Keys.append(key);
            view.Cleaned.insert(added.Cleaned);
            view.Strings += added.Phrase + QStringLiteral("\r\n");
        }
        // Read again because the writes above may have moved the number. If it went from 7 to 8,
        // the views take 8 and the next call needs no reading. The key listing takes it only if it
        // was current beforehand; otherwise the number would vouch for contents never compared.
        const uint64_t now = generation != 0 ? Generation(section) : 0;
        view.LinesGeneration = view.LinesValid ? now : 0;
        view.KeysGeneration = view.KeysValid && keysCurrent ? now : 0;
    }

    // A dictionary first used here joins the list, so later lookups by this name succeed.
    if (IndexOfName(FDictionaryList, s) < 0) {
        const QString name = s.contains(u'=') ? s.left(s.indexOf(u'=')) : s;
        if (!MoveLine(FDictionaryListDeleted, FDictionaryList, name))
            FDictionaryList.append(TLine{s.contains(u'=') ? s : s + u'=', false});
    }
    if (FAutoSave)
        Save();
}

// Unlike AddStrings, this works on all dictionaries an alias stands for. The views are not
// touched; they notice the change by its number or by comparison. An unknown alias yields no
// section.
void TFormularzeZUV_DictionaryFile::DeleteStrings(const QString& AAlias, const QString& Strings)
{
    CheckNotRefused();
    if (AAlias.isEmpty() || !FIniDB)
        return;
    bool ws = false;
    const QString symbols = DictionarySymbolsByAlias(AAlias, ws);
    platform::TStringList words;
    words.SetText(Strings);
    for (const QString& section : CommaItems(symbols)) {
        if (RefusedDictSection(section))
            continue;
        platform::TStringList lines;
        lines.SetCaseSensitive(false);
        lines.SetDuplicates(platform::TDuplicates::dupIgnore);
        // Find needs a sorted list; its comparison ignores case here.
        lines.SetSorted(true);
        FIniDB->ReadSectionValues(DictFileName, section, lines);
        for (int w = 0; w < words.Count(); ++w) {
            const QString& word = words.Strings(w);
            const QString packed = PackedKey(word);
            // A word may be stored plain or packed, with or without "=1". The first form found is
            // removed and the rest are not tried.
            for (const QString& candidate :
                 {word + QStringLiteral("=1"), word, packed + QStringLiteral("=1"), packed}) {
                int index = 0;
                if (lines.Find(candidate, index)) {
                    lines.Delete(index);
                    break;
                }
            }
        }
        // The section is emptied first and then written from the remaining lines, which leaves it
        // in sorted order.
        FIniDB->EraseSection(DictFileName, section);
        FIniDB->WriteSectionValues(DictFileName, section, lines);
        FUnsaved.insert(section);
    }
    if (FAutoSave)
        Save();
}

// Reads the section named AAlias directly, without resolving aliases, and leaves WordsSeparate as
// it came. A deleted dictionary gives an empty text.
QString TFormularzeZUV_DictionaryFile::GetStrings(const QString& AAlias, bool& WordsSeparate)
{
    CheckNotRefused();
    Q_UNUSED(WordsSeparate);
    if (AAlias.isEmpty() || IndexOfName(FDictionaryListDeleted, AAlias) >= 0 || !FIniDB)
        return QString();
    TSectionView& view = FViews[AAlias];
    const uint64_t generation = Generation(AAlias);
    if (view.KeysValid && generation != 0 && generation == view.KeysGeneration)
        return view.Strings;
    platform::TStringList keys;
    FIniDB->ReadSection(DictFileName, AAlias, keys);
    // The number moved or is unknown, but the keys are the same: the text already built still
    // serves and takes the new number.
    if (view.KeysValid && SameTexts(keys, view.Keys)) {
        view.KeysGeneration = generation;
        return view.Strings;
    }
    QSet<QString> later;
    QStringList phrases;
    // Going from the end lets the latest spelling win: the keys Dog, Cat, DOG give DOG and Cat,
    // and the reversal below restores the stored order, Cat, DOG.
    for (int i = keys.Count() - 1; i >= 0; --i) {
        const TKey& key = KeyOf(keys.Strings(i));
        if (later.contains(key.Cleaned))
            continue;
        later.insert(key.Cleaned);
        phrases.append(key.Phrase);
    }
    std::reverse(phrases.begin(), phrases.end());
    platform::TStringList result;
    result.AddStrings(phrases);
    view.Keys = keys.ToStringArray();
    // AddStrings tests new phrases against these forms before extending the text.
    view.Cleaned = std::move(later);
    view.Strings = result.Count() > 0 ? result.Text() : QString();
    view.KeysValid = true;
    view.KeysGeneration = generation;
    return view.Strings;
}

// The phrases stay in their section; only the flag and the list change, so the dictionary can be
// restored. The flag waits in FUnsaved for the next Save.
bool TFormularzeZUV_DictionaryFile::DeleteDict(const QString& AAlias)
{
    bool ws = false;
    QString s = DictionarySymbolsByAlias(AAlias, ws);
    if (s.isEmpty())
        s = AAlias;
    if (s.isEmpty() || RefusedDictKey(s))
        return false;
    if (FIniDB) {
        FIniDB->WriteString(DictFileName, kUserDict, s, QStringLiteral("0"));
        FUnsaved.insert(kUserDict);
    }
    MoveLine(FDictionaryList, FDictionaryListDeleted, s);
    return true;
}

void TFormularzeZUV_DictionaryFile::AddUserDictKey(const QString& FormSymbol, const QString& FieldSymbol,
                                                   const QString& DictSymbol, bool Active)
{
    // Both keys are checked before anything is written, so a refused name leaves no half-made
    // change.
    if (!FIniDB || RefusedDictKey(DictSymbol)
        || (!FieldSymbol.isEmpty() && RefusedDictKey(FormSymbol + u'#' + FieldSymbol)))
        return;
    if (!FieldSymbol.isEmpty()) {
        const QString key = FormSymbol + u'#' + FieldSymbol;
        const QString stored = FIniDB->ReadString(DictFileName, kUserDict, key, QString());
        platform::TStringList pairs;
        pairs.SetCommaText(stored);
        const QString flag = Active ? QStringLiteral("1") : QStringLiteral("0");
        // The key "Form#Field" holds comma-separated pairs: with "A=1,B=0" stored, making B active
        // gives "A=1,B=1".
        const int i = pairs.IndexOfName(DictSymbol);
        if (i >= 0)
            pairs.SetValueFromIndex(i, flag);
        else
            pairs.Add(DictSymbol + u'=' + flag);
        // An unchanged entry is not written, which keeps the section from becoming pending for
        // nothing.
        if (pairs.CommaText() != stored) {
            FIniDB->WriteString(DictFileName, kUserDict, key, pairs.CommaText());
            FUnsaved.insert(kUserDict);
        }
    }
    // Activation also undoes DeleteDict: the "0" becomes "1" and the line returns from the deleted
    // list. Inactive changes just the field's pair, as the dictionary may serve other fields.
    if (Active) {
        if (FIniDB->ReadString(DictFileName, kUserDict, DictSymbol, QString()) == QStringLiteral("0")) {
            FIniDB->WriteString(DictFileName, kUserDict, DictSymbol, QStringLiteral("1"));
            FUnsaved.insert(kUserDict);
        }
        if (IndexOfName(FDictionaryList, DictSymbol) < 0
            && !MoveLine(FDictionaryListDeleted, FDictionaryList, DictSymbol))
            FDictionaryList.append(TLine{DictSymbol + u'=', false});
    }
}

// A deleted dictionary overrides the field's own setting in the result, not in the table:
// "A=1,B=1" with B deleted gives the lines A=1 and B=0, without a final line break.
QString TFormularzeZUV_DictionaryFile::GetUserDictKeys(const QString& FormSymbol, const QString& FieldSymbol)
{
    if (!FIniDB)
        return QString();
    platform::TStringList pairs;
    pairs.SetCommaText(FIniDB->ReadString(DictFileName, kUserDict, FormSymbol + u'#' + FieldSymbol, QString()));
    for (int i = 0; i < pairs.Count(); ++i)
        if (FIniDB->ReadString(DictFileName, kUserDict, pairs.Names(i), QString()) == QStringLiteral("0"))
            pairs.SetValueFromIndex(i, QStringLiteral("0"));
    QString text = pairs.Text();
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text;
}

} // namespace store
