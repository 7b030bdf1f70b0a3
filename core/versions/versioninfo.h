#pragma once

#include "platform/os/library.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

namespace core {

// A version major.minor.release.build in the two views of the Windows fixed file
// information: MS = major << 16 | minor, LS = release << 16 | build.
struct TLongVersion
{
    uint32_t MS = 0;
    uint32_t LS = 0;

    // The four 16-bit words in memory order: minor, major, build, release.
    std::array<uint16_t, 4> All() const
    {
        return {uint16_t(MS & 0xFFFF), uint16_t(MS >> 16), uint16_t(LS & 0xFFFF), uint16_t(LS >> 16)};
    }
};

// The Windows fixed file information block ("\" of a version resource).
struct TVSFixedFileInfo
{
    uint32_t dwSignature = 0xFEEF04BD;
    uint32_t dwStrucVersion = 0x00010000;
    uint32_t dwFileVersionMS = 0;
    uint32_t dwFileVersionLS = 0;
    uint32_t dwProductVersionMS = 0;
    uint32_t dwProductVersionLS = 0;
    uint32_t dwFileFlagsMask = 0x3F;
    uint32_t dwFileFlags = 0;
    uint32_t dwFileOS = 0;
    uint32_t dwFileType = 0; // 1 a program, 2 a library
    uint32_t dwFileSubtype = 0;
    uint32_t dwFileDateMS = 0;
    uint32_t dwFileDateLS = 0;
};

// The first language and code-page pair of the version data.
struct TVersionTranslation
{
    uint16_t Language = 0;
    uint16_t CharSet = 0;
};

enum TVersionLanguage {
    vlArabic,
    vlBulgarian,
    vlCatalan,
    vlTraditionalChinese,
    vlCzech,
    vlDanish,
    vlGerman,
    vlGreek,
    vlUSEnglish,
    vlCastilianSpanish,
    vlFinnish,
    vlFrench,
    vlHebrew,
    vlHungarian,
    vlIcelandic,
    vlItalian,
    vlJapanese,
    vlKorean,
    vlDutch,
    vlNorwegianBokmel,
    vlPolish,
    vlBrazilianPortuguese,
    vlRhaetoRomanic,
    vlRomanian,
    vlRussian,
    vlCroatoSerbian,
    vlSlovak,
    vlAlbanian,
    vlSwedish,
    vlThai,
    vlTurkish,
    vlUrdu,
    vlBahasa,
    vlSimplifiedChinese,
    vlSwissGerman,
    vlUKEnglish,
    vlMexicanSpanish,
    vlBelgianFrench,
    vlSwissItalian,
    vlBelgianDutch,
    vlNorwegianNynorsk,
    vlPortuguese,
    vlSerboCroatian,
    vlCanadianFrench,
    vlSwissFrench,
    vlUnknown
};

enum TVersionCharSet {
    vcsASCII,
    vcsJapan,
    vcsKorea,
    vcsTaiwan,
    vcsUnicode,
    vcsEasternEuropean,
    vcsCyrillic,
    vcsMultilingual,
    vcsGreek,
    vcsTurkish,
    vcsHebrew,
    vcsArabic,
    vcsUnknown
};

// The Windows language identifier of a language (0 for vlUnknown).
uint16_t VersionLanguageId(TVersionLanguage language);
// The code page of a character set (-1 for vcsUnknown).
int32_t VersionCharSetCodePage(TVersionCharSet charSet);

// The version data of one file: the program's own values are compiled in; a shared
// library of ours answers through its version export (interfaces/versionexport.h);
// any other file has none (Valid is false and every value empty).
class IVersionInfo : public platform::IInterface
{
    FZ_INTERFACE(IVersionInfo, platform::IInterface)
public:
    // Reads the version data of FileName anew.
    virtual void ReadVersionInfo() = 0;
    virtual QString GetFileName() = 0;
    // Drops the data held, stores the name and reads the data.
    virtual void SetFileName(const QString& fileName) = 0;
    // Null when the data has no translation.
    virtual const TVersionTranslation* GetTranslation() = 0;
    // Null when the data is not valid.
    virtual const TVSFixedFileInfo* GetFixedFileInfo() = 0;
    virtual TLongVersion GetFileLongVersion() = 0;
    virtual TLongVersion GetProductLongVersion() = 0;
    // Language then code page as 8 hexadecimal digits ("041504E2"); empty without one.
    virtual QString GetTranslationKey() = 0;
    virtual QString GetComments() = 0;
    virtual QString GetCompanyName() = 0;
    virtual QString GetFileDescription() = 0;
    // The string value, else (when valid) the fixed file version as "1.2.3.4".
    virtual QString GetFileVersion() = 0;
    // major << 16 | minor of the file version; 0 when not valid.
    virtual uint32_t GetVersionNum() = 0;
    virtual QString GetInternalName() = 0;
    virtual QString GetLegalCopyright() = 0;
    virtual QString GetLegalTrademarks() = 0;
    virtual QString GetOriginalFilename() = 0;
    // The string value, else (when valid) the fixed product version as "1.2.3.4".
    virtual QString GetProductVersion() = 0;
    virtual QString GetProductName() = 0;
    virtual QString GetSpecialBuild() = 0;
    virtual QString GetPrivateBuild() = 0;
    virtual TVersionLanguage GetVersionLanguage() = 0;
    virtual TVersionCharSet GetVersionCharSet() = 0;
    // The file's last modification; 0 when the file does not exist.
    virtual platform::TDateTime GetVerFileDate() = 0;
    virtual bool GetValid() = 0;
    // The string value of that name; empty when not valid or missing.
    virtual QString GetVerValue(const QString& verName) = 0;
};

// The version data of a file; an empty name means the running program. Null when
// the file does not exist.
platform::IntfPtr<IVersionInfo> GetVersionInfo(const QString& fileName);
// The version data of a loaded module's file (the program for a null handle); null
// when its name is unknown or the file does not exist.
platform::IntfPtr<IVersionInfo> GetModuleVersionInfo(platform::HMODULE module);

// Reads a version text of up to four numbers separated by "." into one 64-bit number
// (major in the highest 16 bits); each number keeps its low 16 bits. False when a
// number is missing or not an integer. No "V_" prefix is removed here.
bool StrToVersion(QStringView text, int64_t& version);
// -1, 0 or 1 as A is lower than, equal to or higher than B (a leading "V_" ignored);
// -2 when either text is not a version.
int CompareVersions(const QString& a, const QString& b);

// The program's own version text, from the build ("0.1.0").
QString ProgramVersionText();

} // namespace core
