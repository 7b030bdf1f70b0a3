// The document's default caption: the module's proposal, or what the caption rules
// of the form parameters file make of the document's values; and the search for that
// file.

#include "calc/document/tecla3document.h"

#include "calc/checks/peselnip.h"
#include "calc/links/datalink.h"
#include "core/files/fileutils.h"
#include "interfaces/appdatafolder.h"
#include "platform/os/fileio.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"

#include <QFileInfo>

namespace calc::document {

using platform::IntfPtr;

namespace {

// A form or family symbol names a file in a folder: one with a path separator or a
// ".." could name a file elsewhere.
bool SafeFileSymbol(const QString& symbol)
{
    // An empty symbol is refused as well, since it would ask for a file called just ".ini". Two
    // dots in a row are refused anywhere in the symbol.
    return !symbol.isEmpty() && !symbol.contains(u'/') && !symbol.contains(u'\\') && !symbol.contains(u'\0')
        && !symbol.contains(QStringLiteral(".."));
}

QString WithSlash(const QString& folder)
{
    // An empty folder would come back as "/", the root, so GetIni passes an empty folder on
    // without calling this.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The file of that name in the folder (the name compared without regard to case, the
// exact spelling first) when it is a regular file lying inside the folder; empty
// otherwise.
QString FileInFolder(const QString& folder, const QStringList& names, const QString& wanted)
{
    QString found;
    for (const QString& name : names) {
        if (name == wanted) {
            found = name;
            break;
        }
        // Only the first spelling that differs in case is kept, and the loop goes on because an
        // exact match may still follow.
        if (found.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0)
            found = name;
    }
    if (found.isEmpty())
        return {};
    // The folder must already end with a slash, as the name is simply appended.
    const QString path = folder + found;
    const QFileInfo info(path);
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // Canonical paths have symbolic links resolved, so a link leading out of the folder fails the
    // prefix test. The added slash keeps "/opt/f2/x.ini" from passing as part of "/opt/f". A
    // target in a subfolder fails too: for "/opt/f/sub/x.ini" the rest is "sub/x.ini", which still
    // holds a slash.
    if (canonicalFolder.isEmpty() || canonical.isEmpty() || !info.isFile()
        || !canonical.startsWith(WithSlash(canonicalFolder))
        || canonical.mid(canonicalFolder.size() + 1).contains(u'/'))
        return {};
    return path;
}

// The form's parameters file in one folder: the form's, a family's, the common one.
QString FormParamsInFolder(const QString& folder, const QString& symbol, const QStringList& families)
{
    if (folder.isEmpty())
        return {};
    QStringList names;
    if (!platform::ForEachFolderName(folder, [&](const QString& name) { names << name; }))
        return {};
    if (SafeFileSymbol(symbol))
        if (QString path = FileInFolder(folder, names, symbol + QStringLiteral(".ini")); !path.isEmpty())
            return path;
    for (const QString& family : families)
        if (SafeFileSymbol(family))
            if (QString path = FileInFolder(folder, names, family + QStringLiteral(".ini")); !path.isEmpty())
                return path;
    return FileInFolder(folder, names, QStringLiteral("FORMPARAMS.INI"));
}

// The order of the list is kept, and it decides which family is tried first. Callers must cope
// with empty entries themselves.
QStringList FamilySymbols(const QString& commaText)
{
    platform::TStringList list;
    list.SetCommaText(commaText);
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.Strings(i);
    return result;
}

QString WithoutLineBreaks(QString text)
{
    // The pair is replaced first, so that a Windows line end becomes one space and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

// The search runs only while FIni is empty; later calls return the same object.
core::TFastMemIniFile& TTecla3Fields::GetIni()
{
    if (FIni)
        return *FIni;
    QString file;
    if (FTecla3DLL) {
        const QString symbol = GetSymbol();
        const QStringList families = FamilySymbols(FTecla3DLL->GetFormulFamilySymbol());
        QString moduleFolder = FTecla3DLL->GetLibFileName();
        // Keeps the path up to and including its last slash. Without a slash lastIndexOf gives -1,
        // the length becomes 0, and the empty folder is then skipped.
        moduleFolder = moduleFolder.left(moduleFolder.lastIndexOf(u'/') + 1);
        QString dataFolder;
        if (const auto folder = platform::Service<interfaces::ApplicationDataFolderService>())
            dataFolder = folder();
        else
            dataFolder = core::GetAppDataDir();
        // The first folder with any match wins, so a common file beside the module is taken before
        // a form's own file in the data folder.
        for (const QString& folder : {moduleFolder, core::GetAppDir(), dataFolder}) {
            file = FormParamsInFolder(folder.isEmpty() ? folder : WithSlash(folder), symbol, families);
            if (!file.isEmpty())
                break;
        }
    }
    FIniFileName = file;
    // The object is made even when no file was found, so the caller has a valid reference and the
    // search is not repeated.
    FIni = std::make_unique<core::TFastMemIniFile>(file);
    return *FIni;
}

namespace {

// How deep operands may nest in one another ("%%%a", "{P}{P}1"); a deeper operand is
// empty, so that a rule from outside cannot exhaust the stack.
constexpr int kMaxOperandNesting = 32;

// The evaluation of one document's caption rules. Operands are views into the rule's
// text, so nesting copies nothing.
class TCaptionRules
{
public:
    // The document is held by reference and must outlive this object. orgName is the caption as it
    // stood before the rules, which {ORGNAME} returns.
    TCaptionRules(TTecla3Fields& doc, QString orgName) : FDoc(doc), FOrgName(std::move(orgName)) { }

    QString Expression(QStringView text);
    void AddResult(const QString& name, const QString& value) { FResults.emplace_back(name, value); }

private:
    QString Operand(QStringView operand, int depth);
    // A nested operand: evaluated when it begins with "%" or "{", else taken as it is.
    QString Nested(QStringView text, int depth);
    QString Result(QStringView name) const;
    QString FieldText(const QString& symbol);
    QString LinkedFieldText(QStringView link, int depth);

    TTecla3Fields& FDoc;
    QString FOrgName;
    std::vector<std::pair<QString, QString>> FResults;
};

// "&" joins operands into a group that is empty as soon as one of them is, "+" adds the finished
// group to the result, and "|" offers an alternative to an empty group. With %A&%B|{ID}, A giving
// "x" and B nothing, the group goes from "x" to empty, and the document's ID is used.
QString TCaptionRules::Expression(QStringView text)
{
    QString result, group;
    int andCount = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text[at];
        if (c == u'&') {
            ++andCount;
            ++at;
            continue;
        }
        if (c == u'+') {
            result += group;
            group.clear();
            andCount = 0;
            ++at;
            continue;
        }
        if (c == u'|') {
            andCount = 0;
            ++at;
            // A group with text ends the whole expression, not just the alternative: in X|Y+Z, Z
            // is not reached when X gives text.
            if (!group.isEmpty())
                break;
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && text[end] != u'&' && text[end] != u'+' && text[end] != u'|')
            ++end;
        const QStringView operand = text.mid(at, end - at);
        at = end;
        // An empty group after an "&" means an earlier operand failed, so the remaining operands
        // of the group are skipped unevaluated.
        if (andCount == 0 || !group.isEmpty()) {
            const QString value = Operand(operand, 0);
            if (value.isEmpty())
                group.clear();
            else
                group += value;
        }
    }
    // The last group has no "+" after it and is added here.
    return result + group;
}

QString TCaptionRules::Nested(QStringView text, int depth)
{
    return text.startsWith(u'%') || text.startsWith(u'{') ? Operand(text, depth + 1) : text.toString();
}

// Results are searched in the order they were added, so the first of two equal names wins. A name
// with no result yet gives an empty text.
QString TCaptionRules::Result(QStringView name) const
{
    for (const auto& [n, v] : FResults)
        if (QStringView(n).compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// A field found by its own symbol takes precedence. Otherwise the texts of all fields sharing the
// user symbol are joined in index order, with nothing between them.
QString TCaptionRules::FieldText(const QString& symbol)
{
    if (TTecla3Field* field = FDoc.FieldBySymbol(symbol))
        return field->GetTekstWyswietlany();
    QString joined;
    const int32_t count = FDoc.FieldsByUserSymbolCount(symbol);
    for (int32_t i = 0; i < count; ++i)
        if (TTecla3Field* field = FDoc.FieldsByUserSymbol(symbol, i))
            joined += field->GetTekstWyswietlany();
    return joined;
}

QString TCaptionRules::LinkedFieldText(QStringView link, int depth)
{
    QString sectionName;
    QStringView linkPart = link;
    const qsizetype colon = link.indexOf(u':');
    // The section name is optional: "S:L" looks for link L in section S, while "L" alone tries the
    // sections in turn. A colon in first place does not count as a separator.
    if (colon > 0) {
        sectionName = Nested(link.left(colon), depth);
        linkPart = link.mid(colon + 1);
    }
    const QString linkSymbol = Nested(linkPart, depth);
    const int32_t count = FDoc.DataLinkSectionCount();
    for (int32_t i = 0; i < count; ++i) {
        // The try block is inside the loop so that one failing section does not end the search. It
        // also covers reading the field's text.
        try {
            const IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> section = FDoc.GetDefaultDataLinkSection(i);
            if (!section)
                continue;
            const bool named = !sectionName.isEmpty();
            if (named && section->GetSectionName().compare(sectionName, Qt::CaseInsensitive) != 0)
                continue;
            auto* own = dynamic_cast<TFormularzeZUV_DataLinkSection*>(section.Get());
            QString symbol;
            if (own && own->FindDataFieldsymbolByDataLink(linkSymbol, symbol))
                return FieldText(symbol);
            // A named section that does not know the link ends the search; without a name the next
            // section is tried.
            if (named)
                return {};
        } catch (...) {
            // A section that cannot answer is passed over.
        }
    }
    return {};
}

QString TCaptionRules::Operand(QStringView operand, int depth)
{
    if (depth > kMaxOperandNesting)
        return {};
    if (operand.startsWith(u'"')) {
        const qsizetype close = operand.indexOf(u'"', 1);
        // Text in quotes comes out in upper case, so "abc" gives ABC. Anything after the closing
        // quote is ignored, and a missing one makes the operand empty.
        return close < 0 ? QString() : operand.mid(1, close - 1).toString().toUpper();
    }
    // Nesting makes this indirect: for %%A the result of rule A is itself the name of the result
    // to fetch.
    if (operand.startsWith(u'%'))
        return Result(Nested(operand.mid(1), depth));
    // Only the head decides which operand this is; upper-casing never shortens a text,
    // so the whole-token names below need no more than their own length of it.
    constexpr qsizetype kHead = 12;
    const QString upper = operand.left(kHead).toString().toUpper();
    // The longest fixed names, {FORMSYMBOL} and {FORMFAMILY}, have exactly 12 characters. Without
    // this flag a longer operand that merely begins with one of them would match.
    const bool whole = operand.size() <= kHead;
    if (upper.startsWith(QStringLiteral("{P}")))
        return FieldText(Nested(operand.mid(3), depth));
    if (upper.startsWith(QStringLiteral("{L}")))
        return LinkedFieldText(operand.mid(3), depth);
    if (upper.startsWith(QStringLiteral("{CZYNIP}"))) {
        const QString text = Nested(operand.mid(8), depth);
        // The check hands back the number itself or nothing, so it can serve as a condition in an
        // "&" group or before a "|".
        return HasNipShape(text) && IsValidNip(text) ? text : QString();
    }
    if (upper.startsWith(QStringLiteral("{CZYPESEL}"))) {
        const QString text = Nested(operand.mid(10), depth);
        return IsElevenDigits(text) && IsValidPesel(text) ? text : QString();
    }
    if (!whole)
        return {};
    if (upper == u"{ID}")
        return FDoc.GetID();
    if (upper == u"{NAME}")
        return FDoc.GetNAME();
    if (upper == u"{FORMSYMBOL}")
        return FDoc.GetSymbol();
    if (upper == u"{FORMFAMILY}")
        return FDoc.GetTecla3DLL() ? FDoc.GetTecla3DLL()->GetFormulFamilySymbol() : QString();
    if (upper == u"{ORGNAME}")
        return FOrgName;
    // An unknown operand counts as empty and therefore empties its "&" group.
    return {};
}

} // namespace

QString TTecla3Fields::DefaultCaption(bool ForEmptyData)
{
    // This text is the result when no rules are found, and otherwise the value of {ORGNAME}.
    QString caption = ForEmptyData ? FDefaultCaptionForEmptyData
                                   : (FTecla3DLL ? FTecla3DLL->ProponowanyOpis(PolaFormulEx()) : QString());
    core::TFastMemIniFile& ini = GetIni();
    platform::TStringList rules;
    const QString symbol = GetSymbol();
    // The form's own section comes first, then the first family that has one. DEFNAME is used if
    // neither exists or the chosen section yields no lines.
    if (!symbol.isEmpty() && ini.SectionExists(symbol)) {
        ini.ReadSectionValues(symbol, rules);
    } else if (FTecla3DLL) {
        for (const QString& family : FamilySymbols(FTecla3DLL->GetFormulFamilySymbol()))
            if (!family.isEmpty() && ini.SectionExists(family)) {
                ini.ReadSectionValues(family, rules);
                break;
            }
    }
    if (rules.Count() == 0 && ini.SectionExists(QStringLiteral("DEFNAME")))
        ini.ReadSectionValues(QStringLiteral("DEFNAME"), rules);
    if (rules.Count() > 0) {
        TCaptionRules evaluation(*this, caption);
        QString last;
        for (int i = 0; i < rules.Count(); ++i) {
            last = evaluation.Expression(rules.ValueFromIndex(i));
            // The result is stored only after its rule is evaluated, so a rule can refer only to
            // those above it.
            evaluation.AddResult(rules.Names(i), last);
        }
        // The last rule alone gives the caption, even if it is empty; those before it supply
        // intermediate values. With A={P}X and B=%A|{ORGNAME}, an empty field X makes B fall back
        // to the starting caption.
        caption = last;
    }
    return WithoutLineBreaks(caption);
}

} // namespace calc::document
