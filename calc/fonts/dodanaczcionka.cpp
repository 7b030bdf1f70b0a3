/*
 * Adds the font files that form modules name to the process, with one shared record for each file.
 * DodajCzcionkeModulu leads the way: ResolveModuleFontFile turns the name into a canonical path,
 * FindDodanaCzcionka looks for a record of that path, and a new record is built when there is
 * none. The constructor enters the record in the shared list and the destructor takes it out, both
 * on the main thread. An entry therefore does not keep its record alive; callers must hold the
 * returned pointer as long as they need the font.
 */
#include "calc/fonts/dodanaczcionka.h"

#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "interfaces/privatefonts.h"
#include "platform/os/fileio.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace calc {

namespace {

// The records by file name; made on first use and freed when the last record leaves.
std::unique_ptr<platform::TStringList> g_dodaneCzcionki;

} // namespace

TRDodanaCzcionka::TRDodanaCzcionka(const QString& ANazwa)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    if (!g_dodaneCzcionki) {
        g_dodaneCzcionki = std::make_unique<platform::TStringList>();
        g_dodaneCzcionki->SetCaseSensitive(true);
    }
    g_dodaneCzcionki->AddObject(ANazwa, this);
    FNazwa = ANazwa;
    if (interfaces::IPrivateFonts* fonts = platform::Service<interfaces::IPrivateFonts>())
        FLoaded = fonts->AddFontFile(FNazwa);
}

TRDodanaCzcionka::~TRDodanaCzcionka()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // Only a font that this record added is removed, and nothing is removed when the service is no
    // longer there.
    if (FLoaded)
        if (interfaces::IPrivateFonts* fonts = platform::Service<interfaces::IPrivateFonts>())
            fonts->RemoveFontFile(FNazwa);
    if (g_dodaneCzcionki) {
        // Searched by object and not by name: the constructor accepts a name that is already
        // entered, and another record's entry must stay.
        const int index = g_dodaneCzcionki->IndexOfObject(this);
        if (index >= 0)
            g_dodaneCzcionki->Delete(index);
        if (g_dodaneCzcionki->Count() == 0)
            g_dodaneCzcionki.reset();
    }
}

TRDodanaCzcionka* FindDodanaCzcionka(const QString& ANazwa)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    if (!g_dodaneCzcionki)
        return nullptr;
    for (int i = 0; i < g_dodaneCzcionki->Count(); ++i)
        if (g_dodaneCzcionki->Strings(i) == ANazwa)
            return static_cast<TRDodanaCzcionka*>(g_dodaneCzcionki->Objects(i));
    return nullptr;
}

bool DodaneCzcionkiListExists()
{
    return bool(g_dodaneCzcionki);
}

int DodaneCzcionkiCount()
{
    return g_dodaneCzcionki ? g_dodaneCzcionki->Count() : 0;
}

bool ResolveModuleFontFile(const QString& ModuleFolder, const QString& Name, QString& Path, QString& Error)
{
    // Cleared first, so that a true result with an empty Path means "no such file", while false
    // means a refused name.
    Path.clear();
    const QString relative = platform::NativePath(Name.trimmed());
    if (relative.isEmpty())
        return true;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // Refuses absolute names, names with a drive or scheme prefix such as "C:a.ttf", and a ".."
    // part anywhere, even in "x/../a.ttf", which would stay inside. Whole parts are compared, so
    // "a..b.ttf" passes.
    bool refused = relative.startsWith(u'/') || drive.match(relative).hasMatch();
    for (const QString& part : relative.split(u'/'))
        refused = refused || part == u"..";
    if (refused) {
        Error = QStringLiteral("Niedozwolona ścieżka pliku czcionki: %1").arg(Name);
        return false;
    }
    const QString root = QFileInfo(ModuleFolder).canonicalFilePath();
    if (root.isEmpty() || QDir::isRelativePath(ModuleFolder))
        return true; // no folder to look in: nothing is looked for in the current one
    const QFileInfo file(core::ExpandLongPathName(root + u'/' + relative));
    // Links are resolved before the prefix test. The slash after root matters: with root
    // "/m/font", a file in "/m/font2" would otherwise match.
    const QString canonical = file.canonicalFilePath();
    // A link leading out of the folder counts as a file that is not there.
    if (canonical.isEmpty() || !file.isFile() || !canonical.startsWith(root + u'/'))
        return true;
    Path = canonical;
    return true;
}

platform::IntfPtr<TRDodanaCzcionka> DodajCzcionkeModulu(const QString& ModuleFolder, const QString& Name,
                                                        QStringList& Errors)
{
    QString path;
    QString error;
    if (!ResolveModuleFontFile(ModuleFolder, Name, path, error)) {
        Errors << error;
        return nullptr;
    }
    if (path.isEmpty())
        return nullptr;
    // The path is canonical, so different spellings of one file's name meet in the same record.
    if (TRDodanaCzcionka* found = FindDodanaCzcionka(path))
        return found;
    platform::IntfPtr<TRDodanaCzcionka> font(core::New<TRDodanaCzcionka>(path));
    if (!font->Loaded())
        core::LogFailure(core::lcCore(), QStringLiteral("Nie udało się dodać czcionki z pliku: %1").arg(Name));
    return font;
}

} // namespace calc
