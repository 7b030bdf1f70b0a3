#pragma once

// The private fonts of form modules in Qt's application fonts: each font file is
// added once, however many times it is asked for, and removed when the last request
// is taken back.

#include "interfaces/privatefonts.h"

#include <QHash>
#include <QString>

namespace render {

class TQtPrivateFonts final : public interfaces::IPrivateFonts
{
public:
    TQtPrivateFonts() = default;
    // Removes the fonts still added.
    ~TQtPrivateFonts() override;
    TQtPrivateFonts(const TQtPrivateFonts&) = delete;
    TQtPrivateFonts& operator=(const TQtPrivateFonts&) = delete;

    bool AddFontFile(const QString& FileName) override;
    void RemoveFontFile(const QString& FileName) override;
    // The families a file added (empty when it is not added).
    QStringList Families(const QString& FileName) const;

private:
    struct Entry
    {
        int id = -1;
        int count = 0;
    };
    QHash<QString, Entry> FFonts;
};

// Installs one process-wide instance as the private-font service (needs a
// QGuiApplication); the reset takes it out and removes its fonts.
void InstallQtPrivateFonts();
void ResetQtPrivateFonts();

} // namespace render
