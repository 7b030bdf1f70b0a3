/*
 * Counts requests per font file over Qt's application fonts. The first add loads the file, later
 * ones raise its count, and the remove that brings the count to zero unloads it. The one instance
 * is owned here while the service registry gets a plain pointer, so a reset must withdraw the
 * service before destroying the object.
 */
#include "render/text/privatefonts.h"

#include "platform/runtime/services.h"

#include <QFontDatabase>

#include <memory>

namespace render {

namespace {

std::unique_ptr<TQtPrivateFonts> g_privateFonts;

} // namespace

TQtPrivateFonts::~TQtPrivateFonts()
{
    for (const Entry& entry : std::as_const(FFonts))
        QFontDatabase::removeApplicationFont(entry.id);
}

bool TQtPrivateFonts::AddFontFile(const QString& FileName)
{
    auto it = FFonts.find(FileName);
    if (it != FFonts.end()) {
        ++it->count;
        return true;
    }
    const int id = QFontDatabase::addApplicationFont(FileName);
    // A file Qt cannot load leaves no entry, so a later request tries it again.
    if (id < 0)
        return false;
    FFonts.insert(FileName, Entry{id, 1});
    return true;
}

void TQtPrivateFonts::RemoveFontFile(const QString& FileName)
{
    auto it = FFonts.find(FileName);
    if (it == FFonts.end())
        return;
    // Two adds and one remove leave the count at 1 and the font loaded.
    if (--it->count > 0)
        return;
    QFontDatabase::removeApplicationFont(it->id);
    FFonts.erase(it);
}

QStringList TQtPrivateFonts::Families(const QString& FileName) const
{
    const auto it = FFonts.constFind(FileName);
    return it == FFonts.cend() ? QStringList() : QFontDatabase::applicationFontFamilies(it->id);
}

void InstallQtPrivateFonts()
{
    if (!g_privateFonts)
        g_privateFonts = std::make_unique<TQtPrivateFonts>();
    platform::InstallService<interfaces::IPrivateFonts>(g_privateFonts.get());
}

void ResetQtPrivateFonts()
{
    platform::ResetServiceIf<interfaces::IPrivateFonts>(g_privateFonts.get());
    g_privateFonts.reset();
}

} // namespace render
