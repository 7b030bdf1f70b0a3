/*
 * Holds one lazily made options object and moves its values between the user profile and the
 * editing settings service. Holder owns the object, and InstallEditorOptions hands the same one to
 * the service, so a later LoadFrom shows there without a new install. The colouring flag lives
 * apart from that object.
 */
#include "app/main/editoroptions.h"

#include "interfaces/userprofile.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/services.h"

namespace app {

namespace {

platform::IntfPtr<TEditorOptions>& Holder()
{
    static platform::IntfPtr<TEditorOptions> options;
    return options;
}

} // namespace

void TEditorOptions::LoadFrom(interfaces::IFormularzeZUV_UserProfile* UP)
{
    if (!UP)
        return;
    DictionaryAutoHint = UP->GetDictionaryAutoHint();
    DictionarySaveMinLengthWord = UP->GetDictionarySaveMinLengthWord();
    DictionaryNoSaveWord = UP->GetDictionaryNoSaveWord();
    ShowFieldInfoPanel = UP->GetShowFieldInfoPanel();
    UseThousandSeparatorInEditing = UP->GetUseThousandSeparatorInEditing();
    // The two sources become flags: UPSD_OS gives true and any other value false, which SaveTo
    // writes back as UPSD_Form.
    CurrencySeparatorsFromProfile = UP->GetCurrencySeparatorsForEditingSource() == interfaces::UPSD_OS;
    DateFormatFromProfile = UP->GetDateSeparatorAndFormatForEditingSource() == interfaces::UPSD_OS;
}

void TEditorOptions::SaveTo(interfaces::IFormularzeZUV_UserProfile* UP) const
{
    if (!UP)
        return;
    UP->SetDictionaryAutoHint(DictionaryAutoHint);
    UP->SetShowFieldInfoPanel(ShowFieldInfoPanel);
    UP->SetDictionarySaveMinLengthWord(DictionarySaveMinLengthWord);
    UP->SetDictionaryNoSaveWord(DictionaryNoSaveWord);
    UP->SetCurrencySeparatorsForEditingSource(CurrencySeparatorsFromProfile ? interfaces::UPSD_OS
                                                                            : interfaces::UPSD_Form);
    UP->SetDateSeparatorAndFormatForEditingSource(DateFormatFromProfile ? interfaces::UPSD_OS : interfaces::UPSD_Form);
    UP->Flush();
}

TEditorOptions& EditorOptions()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    platform::IntfPtr<TEditorOptions>& options = Holder();
    if (!options)
        options = core::NewIntf<TEditorOptions>();
    return *options;
}

void InstallEditorOptions()
{
    platform::InstallService<interfaces::EditingSettingsService>(
        platform::IntfPtr<interfaces::IEditingSettings>(&EditorOptions()));
}

void UninstallEditorOptions()
{
    // Holder() is asked instead of EditorOptions(), so taking the service out does not create the
    // object.
    const platform::IntfPtr<interfaces::IEditingSettings> installed =
        platform::Service<interfaces::EditingSettingsService>();
    if (installed.Get() == static_cast<interfaces::IEditingSettings*>(Holder().Get()))
        platform::ResetService<interfaces::EditingSettingsService>();
}

void ResetEditorOptionsForTests()
{
    // Uninstalling comes first because it compares the service with the object in Holder(); once
    // that is cleared, the installed object would no longer be recognised.
    UninstallEditorOptions();
    Holder() = nullptr;
    ColorizeFieldsActive() = false;
}

bool& ColorizeFieldsActive()
{
    static bool active = false;
    return active;
}

} // namespace app
