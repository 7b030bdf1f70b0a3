/*
 * Forwards the text operations on the settings to the wrapped INI document, which the object owns.
 * Two calls do more than forward: a read turns a platform exception into the default, and a
 * request for the section list yields an empty one. Exceptions from writes, erasures and
 * UpdateFile reach the caller.
 */
#include "store/settings/paraminifile.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "store/diagnostics.h"

namespace store {

// MainIniFile must not be null: the forwarding calls dereference FIni without a check.
TParamIniFile::TParamIniFile(std::unique_ptr<platform::TCustomIniFile> MainIniFile)
    : TCustomIniFile(QString()), FIni(std::move(MainIniFile))
{ }

TParamIniFile::~TParamIniFile() = default;

QString TParamIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    try {
        return FIni->ReadString(Section, Ident, Default);
    } catch (const platform::Exception& e) {
        // Only platform::Exception ends in the default; other exception types still leave the
        // method.
        qCWarning(lcStore) << "Settings value" << Section << Ident << "unreadable, default used:" << e.Message();
        return Default;
    }
}

void TParamIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    FIni->WriteString(Section, Ident, Value);
}

void TParamIniFile::ReadSection(const QString& Section, platform::TStringList& Strings)
{
    FIni->ReadSection(Section, Strings);
}

void TParamIniFile::ReadSectionValues(const QString& Section, platform::TStringList& Strings)
{
    FIni->ReadSectionValues(Section, Strings);
}

void TParamIniFile::EraseSection(const QString& Section)
{
    FIni->EraseSection(Section);
}

void TParamIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    FIni->DeleteKey(Section, Ident);
}

void TParamIniFile::UpdateFile()
{
    FIni->UpdateFile();
}

void TParamIniFile::ReadSections(platform::TStringList& Strings)
{
    // Cleared, so entries the caller left in the list cannot pass for sections.
    Strings.Clear();
}

} // namespace store
