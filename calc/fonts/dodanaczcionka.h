#pragma once

// Fonts that form modules add: the record of one added font file, which keeps the
// font in the process's fonts while something holds it, and the process-wide list of
// those records by file name, through which a font already added is found again.

#include "core/base/interfacedobject.h"

#include <QString>
#include <QStringList>

namespace calc {

class TRDodanaCzcionka : public core::TTarn2LibInterfacedObject
{
public:
    // Enters the record in the process-wide list (made on first use) and adds the
    // font file through the installed private-font service.
    explicit TRDodanaCzcionka(const QString& ANazwa);
    // Removes the font again (when it was added) and leaves the list, which goes
    // when it is empty.
    ~TRDodanaCzcionka() override;

    QString Nazwa() const { return FNazwa; }
    // The process took the font file.
    bool Loaded() const { return FLoaded; }

private:
    QString FNazwa;
    bool FLoaded = false;
};

// The added font of exactly that file name; null when there is none.
TRDodanaCzcionka* FindDodanaCzcionka(const QString& ANazwa);
// Whether the process-wide list exists, and how many records it holds.
bool DodaneCzcionkiListExists();
int DodaneCzcionkiCount();

// The font file a module names, looked up inside the module's folder only (the name
// may lead into sub-folders; letter case is matched as on Windows). Empty when the
// file does not exist; false with a message when the name leads out of the folder.
bool ResolveModuleFontFile(const QString& ModuleFolder, const QString& Name, QString& Path, QString& Error);

// What the module call-back does for a font a module asks for: the added font of
// that file, found in the list or added now. Null when the file does not exist
// (ignored) or when the name is refused, which adds a message to Errors. A font the
// process cannot take is kept all the same (it is simply not available): the failure
// is logged when the record is made, and later requests find that record.
platform::IntfPtr<TRDodanaCzcionka> DodajCzcionkeModulu(const QString& ModuleFolder, const QString& Name,
                                                        QStringList& Errors);

} // namespace calc
