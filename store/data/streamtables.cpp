/*
 * Maps texts onto sections and keys of the INI database and back. A data stream is written as
 * plain section lines where they survive the round trip and otherwise as one packed key, and the
 * reader tries that key first. Field corrections and folder catalogues use fixed tables in the
 * same way. Without a database, reads return empty text and writes do nothing; the setters end by
 * having the database update its files.
 */
#include "store/data/streamtables.h"

#include "platform/runtime/stringlist.h"

#include <QSet>

namespace store {

namespace {

// The character 255 of Windows-1250 that older tables put for a line break.
constexpr char16_t kLegacyBreak = 0x02D9;
const QString kData = QStringLiteral("Data");

// Whether the INI file gives these lines back as they are, in order.
bool SectionCanHold(const platform::TStringList& Lines)
{
    // The names met so far, case-folded: "Kod=1" followed by "KOD=2" gives "kod" twice, and the
    // lines are refused.
    QSet<QString> names;
    for (int i = 0; i < Lines.Count(); ++i) {
        const QString& line = Lines.Strings(i);
        if (line.isEmpty() || line.front() <= u' ' || line.front() == u';' || line.front() == u'[')
            return false;
        const qsizetype eq = line.indexOf(u'=');
        const QString name = (eq < 0 ? line : line.left(eq)).toCaseFolded();
        // A plain line named Data would be taken by GetAsString() for the whole packed text. A
        // line without "=" is its own name, so two equal plain lines clash as well.
        if (name.isEmpty() || name == QStringLiteral("data") || names.contains(name))
            return false;
        names.insert(name);
    }
    return true;
}

QString FormsListSection(const QString& APath)
{
    // Reading and writing both go through this, so "a\b" and "a/b" reach the same section.
    QString section = APath;
    section.replace(u'\\', u'/');
    return section;
}

} // namespace

TFormularzeZUV_DataStreamTable::TFormularzeZUV_DataStreamTable(IIniDataBase* AIniDB, const QString& ADataArea,
                                                               const QString& ATableName)
    : FIniDB(AIniDB), FDataAreaID(ADataArea), FTableName(ATableName)
{ }

TFormularzeZUV_DataStreamFile::TFormularzeZUV_DataStreamFile(IIniDataBase* AIniDB, const QString& ADataArea)
    : TFormularzeZUV_DataStreamTable(AIniDB, ADataArea, QStringLiteral("DataStream.dta"))
{ }

TFormularzeZUV_DataStreamDefaultFile::TFormularzeZUV_DataStreamDefaultFile(IIniDataBase* AIniDB,
                                                                           const QString& ADataArea)
    : TFormularzeZUV_DataStreamTable(AIniDB, ADataArea, QStringLiteral("DataStreamDef.dta"))
{ }

QString TFormularzeZUV_DataStreamTable::GetAsString(const QString& ASymbol)
{
    if (!FIniDB)
        return QString();
    // The section's lines are read only when the key Data is absent or empty.
    QString text = FIniDB->ReadString(TableName(), ASymbol, kData, QString());
    if (!text.isEmpty())
        return text.replace(QChar(kLegacyBreak), QChar(u'\n'));
    platform::TStringList lines;
    FIniDB->ReadSectionValues(TableName(), ASymbol, lines);
    if (lines.Count() == 0)
        return QString();
    text = lines.Text();
    text.replace(QChar(kLegacyBreak), QChar(u'\n'));
    // The line break after the last line belongs to the listing, not to the text.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text;
}

void TFormularzeZUV_DataStreamTable::SetAsString(const QString& ASymbol, const QString& Value)
{
    if (!FIniDB)
        return;
    platform::TStringList lines;
    lines.SetText(Value);
    if (!SectionCanHold(lines)) {
        QString packed = Value;
        // The pair is replaced first, so that CR LF becomes one mark; with CR and LF replaced
        // singly before it, "a\r\nb" would come back with two breaks.
        packed.replace(QStringLiteral("\r\n"), QString(QChar(kLegacyBreak)));
        packed.replace(u'\r', QChar(kLegacyBreak));
        packed.replace(u'\n', QChar(kLegacyBreak));
        lines.Clear();
        lines.Add(kData + u'=' + packed);
    }
    FIniDB->WriteSectionValues(TableName(), ASymbol, lines);
    FIniDB->UpdateFiles(false);
}

TFormularzeZUV_FormsParams::TFormularzeZUV_FormsParams(IIniDataBase* AIniDB) : FIniDB(AIniDB)
{ }

namespace {
const QString kFParams = QStringLiteral("FParams.dta");
const QString kCorrect = QStringLiteral("correct");
const QString kFormsList = QStringLiteral("FormsList.dta");
const QString kParams = QStringLiteral("Params");
const QString kVer = QStringLiteral("Ver");
} // namespace

void TFormularzeZUV_FormsParams::CorrectFieldsDelete(const QString& CorrectID)
{
    if (FIniDB)
        FIniDB->DeleteKey(kFParams, kCorrect, CorrectID);
}

QString TFormularzeZUV_FormsParams::GetCorrectsFields(const QString& CorrectID)
{
    return FIniDB ? FIniDB->ReadString(kFParams, kCorrect, CorrectID, QString()) : QString();
}

void TFormularzeZUV_FormsParams::SetCorrectsFields(const QString& CorrectID, const QString& Value)
{
    if (!FIniDB)
        return;
    FIniDB->WriteString(kFParams, kCorrect, CorrectID, Value);
    FIniDB->UpdateFiles(false);
}

TFormularzeZUV_FormsListData::TFormularzeZUV_FormsListData(IIniDataBase* AIniDB) : FIniDB(AIniDB)
{ }

QString TFormularzeZUV_FormsListData::GetAsString(const QString& APath)
{
    // An absent Ver reads as 0 and is refused just as 1 is; SetAsString() writes 2 along with a
    // changed section.
    if (!FIniDB || FIniDB->ReadInteger(kFormsList, kParams, kVer, 0) <= 1)
        return QString();
    platform::TStringList lines;
    FIniDB->ReadSectionValues(kFormsList, FormsListSection(APath), lines);
    return lines.Count() > 0 ? lines.Text() : QString();
}

void TFormularzeZUV_FormsListData::SetAsString(const QString& APath, const QString& Value)
{
    if (!FIniDB)
        return;
    const QString section = FormsListSection(APath);
    platform::TStringList lines;
    FIniDB->ReadSectionValues(kFormsList, section, lines);
    // A section without lines compares as empty text, so setting empty text on a folder without
    // entries writes no section.
    if ((lines.Count() > 0 ? lines.Text() : QString()) != Value) {
        lines.SetText(Value);
        FIniDB->WriteSectionValues(kFormsList, section, lines);
        FIniDB->WriteInteger(kFormsList, kParams, kVer, 2);
    }
    FIniDB->UpdateFiles(false);
}

} // namespace store
