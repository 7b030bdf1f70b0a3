#pragma once

#include "platform/os/uiservices.h"

#include <QString>
#include <cstdint>

namespace core {

// Message boxes and the wait cursor of the core, shown through the UI services
// (platform/uiservices.h); flags and answers are the Windows values declared there.
// Main thread only.

// A modal message box; the answer of the button pressed (IDOK, IDYES, ...).
int AppMessageBox(const QString& Text, const QString& Caption, uint32_t Flags);

// AppMessageBox with the caption chosen by the icon of Flags: information
// "Informacja", error "Błąd !", warning or question "Uwaga !", no icon: empty.
int ShowMessageBox(const QString& Text, uint32_t Flags);
// The caption ShowMessageBox uses for these flags.
QString MessageBoxCaption(uint32_t Flags);

// An information box captioned with the application's title.
void ShowInfo(const QString& Text);

// A nested hourglass: the first BeginWaitCursor shows it, later ones only count;
// EndWaitCursor does nothing at depth 0, and going from 1 to 0 restores the cursor.
void BeginWaitCursor();
void EndWaitCursor();
int WaitCursorDepth();

// BeginWaitCursor for one scope.
class TWaitCursor
{
public:
    TWaitCursor() { BeginWaitCursor(); }
    ~TWaitCursor() { EndWaitCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Start-up and tests: depth 0 without touching the cursor.
void ResetWaitCursor();

} // namespace core
