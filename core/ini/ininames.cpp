/*
 * Tests names against storage rules and returns an empty string for a usable name, or a Polish
 * message for the first rule broken. The functions keep no state and share one control-character
 * test; a whole line is cut down to its key and judged as a key. An empty key or section name
 * passes, an empty table name does not.
 */
#include "core/ini/ininames.h"

#include <QFile>

#include <algorithm>

namespace core {

namespace {

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

bool HasControl(QStringView Name)
{
    return std::any_of(Name.begin(), Name.end(), IsControl);
}

} // namespace

QString IniKeyFault(QStringView Name)
{
    if (Name.isEmpty())
        return QString();
    if (HasControl(Name))
        return QStringLiteral("Nazwa klucza \"%1\" zawiera znak sterujący.").arg(Name.toString());
    if (Name.contains(u'='))
        return QStringLiteral("Nazwa klucza \"%1\" zawiera znak \"=\".").arg(Name.toString());
    // The early return for an empty name is what makes front() valid here.
    const QChar first = Name.front();
    if (first == u';' || first == u'[' || first == u' ')
        return QStringLiteral("Nazwa klucza \"%1\" zaczyna się znakiem \"%2\".").arg(Name.toString(), first);
    return QString();
}

QString IniSectionFault(QStringView Name)
{
    if (Name.isEmpty())
        return QString();
    if (HasControl(Name))
        return QStringLiteral("Nazwa sekcji \"%1\" zawiera znak sterujący.").arg(Name.toString());
    if (Name.front() == u' ' || Name.back() == u' ')
        return QStringLiteral("Nazwa sekcji \"%1\" zaczyna się lub kończy odstępem.").arg(Name.toString());
    return QString();
}

QString IniLineFault(QStringView Line)
{
    // Only the first "=" splits, so "a=b=c" is judged by "a", and "=x" passes with an empty key.
    const qsizetype eq = Line.indexOf(u'=');
    return IniKeyFault(eq < 0 ? Line : Line.first(eq));
}

QString IniTableFault(QStringView Name)
{
    if (Name.isEmpty() || HasControl(Name))
        return QStringLiteral("Nieprawidłowa nazwa pliku danych \"%1\".").arg(Name.toString());
    // A form symbol such as "PIT/O" makes a table in a folder of its own; no part
    // may lead out of the database's folder.
    qsizetype start = 0;
    // Running to i == size() lets the end close the last part: "PIT/O" yields "PIT", then "O". A
    // leading, doubled or trailing separator yields an empty part.
    for (qsizetype i = 0; i <= Name.size(); ++i) {
        if (i < Name.size() && Name[i] != u'/' && Name[i] != u'\\')
            continue;
        const QStringView part = Name.sliced(start, i - start);
        if (part.isEmpty() || part == u"." || part == u"..")
            return QStringLiteral("Nazwa pliku danych \"%1\" wskazuje poza folder danych.").arg(Name.toString());
        // Counted in encoded bytes: 150 letters "ą" take 300 bytes in UTF-8 and are refused.
        if (QFile::encodeName(part.toString()).size() > kMaxIniTableNameBytes)
            return QStringLiteral("Zbyt długa nazwa pliku danych \"%1\".").arg(Name.toString());
        start = i + 1;
    }
    return QString();
}

} // namespace core
