#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/editingsettings.h"

namespace interfaces {
class IFormularzeZUV_UserProfile;
}

namespace app {

// The page editor's process-wide options, loaded from the user profile by the
// document windows and read by the editors and the field-format routine. The one
// object also answers the editing settings the form model and the editors ask
// through interfaces::EditingSettingsService once the program installs it.
class TEditorOptions final : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IEditingSettings>
{
public:
    bool DictionaryAutoHint = true;
    int32_t DictionarySaveMinLengthWord = 4;
    bool DictionaryNoSaveWord = false;
    bool ShowFieldInfoPanel = true;
    bool CurrencySeparatorsFromProfile = false;
    bool DateFormatFromProfile = false;
    bool UseThousandSeparatorInEditing = true;

    bool UseSystemSeparators() override { return CurrencySeparatorsFromProfile; }
    bool UseSystemDateFormat() override { return DateFormatFromProfile; }
    bool UseThousandSeparator() override { return UseThousandSeparatorInEditing; }

    // Every option from the profile / into it (UseThousandSeparatorInEditing is read
    // only), then the profile flushed. Nothing without a profile.
    void LoadFrom(interfaces::IFormularzeZUV_UserProfile* UP);
    void SaveTo(interfaces::IFormularzeZUV_UserProfile* UP) const;
};

// The one object, made on first use with the defaults. Main thread only.
TEditorOptions& EditorOptions();
// Puts EditorOptions() into interfaces::EditingSettingsService / takes it out again
// (a replacement installed since stays).
void InstallEditorOptions();
void UninstallEditorOptions();
// The defaults again (tests).
void ResetEditorOptionsForTests();

// The copy of the settings object's ColorizeFields that the page editor reads.
bool& ColorizeFieldsActive();

} // namespace app
