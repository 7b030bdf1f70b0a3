/*
 * Answers questions about a file's version through IVersionInfo. The free functions turn a name or
 * module into an existing file and create a TVersionInfo, whose constructor reads the data:
 * compiled-in fields for the running program, a version note taken from the file for others. Both
 * sources fill one list of name and value pairs, in which a leading backslash marks the fields
 * that the fixed numbers and the translation are parsed from. Without valid data the version
 * getters return empty, zero, null or unknown values.
 */
#include "core/versions/versioninfo.h"

#include "core/base/interfacedobject.h"
#include "core/versions/versionnote.h"
#include "abi/versionexport.h"
#include "platform/os/fileio.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <QDateTime>
#include <QFileInfo>
#include <utility>
#include <vector>

#ifndef FZ_PROJECT_VERSION
#error "FZ_PROJECT_VERSION must come from the build (core/CMakeLists.txt)"
#endif

namespace core {
namespace {

// Pairs a language with its Windows language identifier. The table is searched both ways: by id in
// GetVersionLanguage, by language in VersionLanguageId.
struct LanguageEntry
{
    TVersionLanguage language;
    uint16_t id;
};

// The low ten bits of an id are the primary language and the bits above them the variant: 0x407
// and 0x807 share 0x07, German.
constexpr LanguageEntry kLanguages[] = {
    {vlArabic, 0x401},
    {vlBulgarian, 0x402},
    {vlCatalan, 0x403},
    {vlTraditionalChinese, 0x404},
    {vlCzech, 0x405},
    {vlDanish, 0x406},
    {vlGerman, 0x407},
    {vlGreek, 0x408},
    {vlUSEnglish, 0x409},
    {vlCastilianSpanish, 0x40A},
    {vlFinnish, 0x40B},
    {vlFrench, 0x40C},
    {vlHebrew, 0x40D},
    {vlHungarian, 0x40E},
    {vlIcelandic, 0x40F},
    {vlItalian, 0x410},
    {vlJapanese, 0x411},
    {vlKorean, 0x412},
    {vlDutch, 0x413},
    {vlNorwegianBokmel, 0x414},
    {vlPolish, 0x415},
    {vlBrazilianPortuguese, 0x416},
    {vlRhaetoRomanic, 0x417},
    {vlRomanian, 0x418},
    {vlRussian, 0x419},
    {vlCroatoSerbian, 0x41A},
    {vlSlovak, 0x41B},
    {vlAlbanian, 0x41C},
    {vlSwedish, 0x41D},
    {vlThai, 0x41E},
    {vlTurkish, 0x41F},
    {vlUrdu, 0x420},
    {vlBahasa, 0x421},
    {vlSimplifiedChinese, 0x804},
    {vlSwissGerman, 0x807},
    {vlUKEnglish, 0x809},
    {vlMexicanSpanish, 0x80A},
    {vlBelgianFrench, 0x80C},
    {vlSwissItalian, 0x810},
    {vlBelgianDutch, 0x813},
    {vlNorwegianNynorsk, 0x814},
    {vlPortuguese, 0x816},
    {vlSerboCroatian, 0x81A},
    {vlCanadianFrench, 0xC0C},
    {vlSwissFrench, 0x100C},
    {vlUnknown, 0},
};

// Pairs a character set with its code page. The page is a signed 32-bit number, so the -1 of
// vcsUnknown lies outside the 16-bit values a translation holds.
struct CharSetEntry
{
    TVersionCharSet charSet;
    int32_t codePage;
};

constexpr CharSetEntry kCharSets[] = {
    {vcsASCII, 0},       {vcsJapan, 932},         {vcsKorea, 949},
    {vcsTaiwan, 950},    {vcsUnicode, 1200},      {vcsEasternEuropean, 1250},
    {vcsCyrillic, 1251}, {vcsMultilingual, 1252}, {vcsGreek, 1253},
    {vcsTurkish, 1254},  {vcsHebrew, 1255},       {vcsArabic, 1256},
    {vcsUnknown, -1},
};

// The program's own version data, compiled in.
const interfaces::TVersionField kProgramFields[] = {
    {u"\\Translation", u"041504E2"},
    {u"FileDescription", u"Formularze"},
    {u"InternalName", u"formularze"},
    {u"ProductName", u"Formularze"},
};

using FieldList = std::vector<std::pair<QString, QString>>;

bool ParseFixedVersion(const QString& text, uint32_t& ms, uint32_t& ls)
{
    int64_t v = 0;
    if (!StrToVersion(text, v))
        return false;
    ms = uint32_t(uint64_t(v) >> 32);
    ls = uint32_t(uint64_t(v) & 0xFFFFFFFFu);
    return true;
}

// Unpacks the halves again and writes four numbers in any case, so a version given as 1.2 comes
// back as 1.2.0.0.
QString LongVersionText(const TLongVersion& v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v.MS >> 16).arg(v.MS & 0xFFFF).arg(v.LS >> 16).arg(v.LS & 0xFFFF);
}

// Canonical paths are compared, so a symbolic link to the program or a relative name of it still
// counts. The path is empty for a missing file; without the isEmpty test two missing files would
// be taken for the same one.
bool IsProgramFile(const QString& fileName)
{
    const QString program = QFileInfo(platform::ProgramFileName()).canonicalFilePath();
    return !program.isEmpty() && QFileInfo(fileName).canonicalFilePath() == program;
}

// Holds the version data of one file as it was at the last read. A later change on disk shows
// after another ReadVersionInfo or SetFileName; GetVerFileDate alone looks at the file on each
// call.
class TVersionInfo : public platform::Implements<TTarn2LibInterfacedObject, IVersionInfo>
{
public:
    explicit TVersionInfo(const QString& fileName) { SetFileName(fileName); }

    void ReadVersionInfo() override
    {
        FValid = false;
        FFixed = TVSFixedFileInfo();
        // FTranslation itself is not cleared; this flag is what hides the pair of an earlier read.
        FHasTranslation = false;
        FFields.clear();
        if (IsProgramFile(FFileName)) {
            for (const interfaces::TVersionField& f : kProgramFields)
                FFields.emplace_back(QString::fromUtf16(f.name), QString::fromUtf16(f.value));
            const QString version = ProgramVersionText();
            // The version goes in under two names: the plain one serves the text getters, the one
            // with a backslash feeds ParseFixedVersion below.
            FFields.emplace_back(QStringLiteral("FileVersion"), version);
            FFields.emplace_back(QStringLiteral("ProductVersion"), version);
            FFields.emplace_back(QStringLiteral("OriginalFilename"), QFileInfo(FFileName).fileName());
            FFields.emplace_back(QStringLiteral("\\FileVersion"), version);
            FFields.emplace_back(QStringLiteral("\\ProductVersion"), version);
            FFixed.dwFileType = 1;
            FValid = true;
        } else {
            // From the library's file: loading it would run its code.
            FValid = ReadVersionNoteOfFile(FFileName, FFields);
            FFixed.dwFileType = 2;
        }
        if (!FValid) {
            // Drops whatever a failed read may have put into the list.
            FFields.clear();
            return;
        }
        ParseFixedVersion(Field(u"\\FileVersion"), FFixed.dwFileVersionMS, FFixed.dwFileVersionLS);
        ParseFixedVersion(Field(u"\\ProductVersion"), FFixed.dwProductVersionMS, FFixed.dwProductVersionLS);
        const QString translation = Field(u"\\Translation");
        bool ok = false;
        const uint32_t pair = translation.toUInt(&ok, 16);
        // The high word is the language, the low word the code page: 041504E2 gives 0x0415,
        // Polish, and 0x04E2, which is 1250, Eastern European. The length test refuses shorter
        // numbers that toUInt accepts.
        if (ok && translation.size() == 8) {
            FTranslation.Language = uint16_t(pair >> 16);
            FTranslation.CharSet = uint16_t(pair & 0xFFFF);
            FHasTranslation = true;
        }
    }

    QString GetFileName() override { return FFileName; }

    // Reads at once, even when the name is the same as before.
    void SetFileName(const QString& fileName) override
    {
        FValid = false;
        FFields.clear();
        FFileName = fileName;
        ReadVersionInfo();
    }

    // As with GetFixedFileInfo, the pointer leads into this object: it must not outlive it, and a
    // later read changes what it shows.
    const TVersionTranslation* GetTranslation() override { return FValid && FHasTranslation ? &FTranslation : nullptr; }

    const TVSFixedFileInfo* GetFixedFileInfo() override { return FValid ? &FFixed : nullptr; }

    TLongVersion GetFileLongVersion() override
    {
        if (!FValid)
            return {};
        return {FFixed.dwFileVersionMS, FFixed.dwFileVersionLS};
    }

    TLongVersion GetProductLongVersion() override
    {
        if (!FValid)
            return {};
        return {FFixed.dwProductVersionMS, FFixed.dwProductVersionLS};
    }

    // Joins the two words in the order of the \Translation text, language first.
    QString GetTranslationKey() override
    {
        const TVersionTranslation* t = GetTranslation();
        if (!t)
            return {};
        return platform::IntToHex(uint32_t(t->Language), 4) + platform::IntToHex(uint32_t(t->CharSet), 4);
    }

    // A field the file does not carry gives an empty text, just as invalid data does; GetValid
    // tells the two apart.
    QString GetComments() override { return GetVerValue(QStringLiteral("Comments")); }
    QString GetCompanyName() override { return GetVerValue(QStringLiteral("CompanyName")); }
    QString GetFileDescription() override { return GetVerValue(QStringLiteral("FileDescription")); }

    QString GetFileVersion() override
    {
        QString text = GetVerValue(QStringLiteral("FileVersion"));
        // Valid data without this text falls back on the fixed numbers. Invalid data stays empty,
        // so it cannot be mistaken for version 0.0.0.0.
        if (text.isEmpty() && FValid)
            text = LongVersionText(GetFileLongVersion());
        return text;
    }

    uint32_t GetVersionNum() override { return FValid ? FFixed.dwFileVersionMS : 0; }
    QString GetInternalName() override { return GetVerValue(QStringLiteral("InternalName")); }
    QString GetLegalCopyright() override { return GetVerValue(QStringLiteral("LegalCopyright")); }
    QString GetLegalTrademarks() override { return GetVerValue(QStringLiteral("LegalTrademarks")); }
    QString GetOriginalFilename() override { return GetVerValue(QStringLiteral("OriginalFilename")); }

    QString GetProductVersion() override
    {
        QString text = GetVerValue(QStringLiteral("ProductVersion"));
        // The same fallback as in GetFileVersion, from the product numbers.
        if (text.isEmpty() && FValid)
            text = LongVersionText(GetProductLongVersion());
        return text;
    }

    QString GetProductName() override { return GetVerValue(QStringLiteral("ProductName")); }
    QString GetSpecialBuild() override { return GetVerValue(QStringLiteral("SpecialBuild")); }
    QString GetPrivateBuild() override { return GetVerValue(QStringLiteral("PrivateBuild")); }

    TVersionLanguage GetVersionLanguage() override
    {
        if (const TVersionTranslation* t = GetTranslation())
            for (const LanguageEntry& e : kLanguages)
                if (e.language != vlUnknown && e.id == t->Language)
                    return e.language;
        return vlUnknown;
    }

    TVersionCharSet GetVersionCharSet() override
    {
        // Code page 0 is a real entry, vcsASCII, so a missing translation must be recognised by
        // the null pointer and not by a zero.
        if (const TVersionTranslation* t = GetTranslation())
            for (const CharSetEntry& e : kCharSets)
                if (e.charSet != vcsUnknown && e.codePage == int32_t(t->CharSet))
                    return e.charSet;
        return vcsUnknown;
    }

    // Does not depend on FValid: a file without version data still has a date, and 0 means that
    // the file does not exist.
    platform::TDateTime GetVerFileDate() override
    {
        const QFileInfo info(FFileName);
        if (!info.exists())
            return 0;
        return platform::FromQDateTime(info.lastModified());
    }

    bool GetValid() override { return FValid; }

    // The first field that matches wins. ReadVersionInfo uses Field instead, because it needs the
    // names with a backslash that are refused here.
    QString GetVerValue(const QString& verName) override
    {
        // The binary parts are not string values.
        if (!FValid || verName.startsWith(u'\\'))
            return {};
        for (const auto& field : FFields)
            if (platform::SameText(field.first, verName))
                return field.second;
        return QString();
    }

private:
    QString Field(QStringView name) const
    {
        for (const auto& field : FFields)
            if (platform::SameText(field.first, name))
                return field.second;
        return {};
    }

    QString FFileName;
    // Set by ReadVersionInfo alone once a source has supplied the fields; getters test it before
    // they use FFixed or FTranslation.
    bool FValid = false;
    TVSFixedFileInfo FFixed;
    TVersionTranslation FTranslation;
    // Kept apart from FValid, since valid data may come without a usable translation.
    bool FHasTranslation = false;
    // The fields read with the data (what Windows keeps in the version block).
    FieldList FFields;
};

} // namespace

uint16_t VersionLanguageId(TVersionLanguage language)
{
    for (const LanguageEntry& e : kLanguages)
        if (e.language == language)
            return e.id;
    return 0;
}

int32_t VersionCharSetCodePage(TVersionCharSet charSet)
{
    for (const CharSetEntry& e : kCharSets)
        if (e.charSet == charSet)
            return e.codePage;
    // Not 0, which is the code page of vcsASCII.
    return -1;
}

// An empty name stands for the running program. Null means that the file does not exist; an
// existing file without version data still gives an object, whose GetValid is false.
platform::IntfPtr<IVersionInfo> GetVersionInfo(const QString& fileName)
{
    QString name = fileName.isEmpty() ? platform::ProgramFileName() : platform::NativePath(fileName);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return {};
    return NewIntf<IVersionInfo, TVersionInfo>(name);
}

platform::IntfPtr<IVersionInfo> GetModuleVersionInfo(platform::HMODULE module)
{
    const QString name = platform::GetModuleFileName(module).left(1024);
    // This test is needed because GetVersionInfo takes an empty name for the program: a module
    // without a name would be answered with the program's own version.
    if (name.isEmpty())
        return {};
    return GetVersionInfo(name);
}

// Packs up to four dotted numbers into 64 bits, the first one in the top 16, so that comparing two
// results compares the versions from left to right. "1.2" gives 0x0001000200000000. Text after a
// fourth dot is ignored, and version is written on success alone.
bool StrToVersion(QStringView text, int64_t& version)
{
    uint64_t words = 0;
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        // After the last number start is size + 1: for "1.2" it is 4 against a size of 3. After a
        // trailing dot it equals size, and the empty piece still goes to TryStrToInt.
        if (i > 0 && start > text.size())
            break; // fewer than four numbers: the rest are 0
        qsizetype dot = text.indexOf(u'.', start);
        if (dot < 0)
            dot = text.size();
        int32_t number = 0;
        if (!platform::TryStrToInt(text.mid(start, dot - start), number))
            return false;
        // The shifts are 48, 32, 16 and 0 for the four numbers.
        words |= uint64_t(uint16_t(number)) << (48 - 16 * i);
        start = dot + 1;
    }
    version = int64_t(words);
    return true;
}

// Gives -1, 0 or 1 for older, equal or newer, and -2 when either text does not parse, so a caller
// must test for -1 and not for a negative result. Numbers are compared, not characters: 1.10 is
// newer than 1.9, and V_1.2 equals 1.2.0.0.
int CompareVersions(const QString& a, const QString& b)
{
    auto withoutPrefix = [](const QString& s) {
        return s.startsWith(QLatin1String("V_")) ? QStringView(s).mid(2) : QStringView(s);
    };
    int64_t va = 0;
    int64_t vb = 0;
    if (!StrToVersion(withoutPrefix(a), va) || !StrToVersion(withoutPrefix(b), vb))
        return -2;
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

// ReadVersionInfo parses this text as well, so the build has to supply dotted numbers that
// StrToVersion accepts; otherwise the program's fixed numbers keep their initial values.
QString ProgramVersionText()
{
    return QStringLiteral(FZ_PROJECT_VERSION);
}

} // namespace core
