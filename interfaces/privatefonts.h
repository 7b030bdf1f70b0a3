#pragma once

// Fonts added to the process from font files that form modules bring along, for as
// long as a form that asks for them is in use. The engine adds and removes them
// through this service so that it does not link the GUI library; the drawing layer
// installs the implementation (platform/runtime/services.h), tests a recording fake.

#include <QString>

namespace interfaces {

class IPrivateFonts
{
public:
    virtual ~IPrivateFonts() = default;
    // Makes the fonts of the file (an absolute path) available to the process; false
    // when the file cannot be loaded as a font.
    virtual bool AddFontFile(const QString& FileName) = 0;
    // Takes back one AddFontFile of the file that succeeded.
    virtual void RemoveFontFile(const QString& FileName) = 0;
};

} // namespace interfaces
