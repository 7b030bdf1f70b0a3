#include "app/main/windowsstartup.h"

#include "app/dialogs/loginpasswordform.h"
#include "app/dialogs/newspanelform.h"
#include "app/html/htmlviewer.h"
#include "app/main/documentsform.h"
#include "app/main/editoroptions.h"
#include "app/main/fendozuvform.h"
#include "app/main/pagesviewer.h"
#include "app/startup.h"
#include "editor/startup.h"
#include "platform/runtime/diagnostics.h"
#include "print/module/mainobject.h"
#include "render/text/privatefonts.h"
#include "store/dialogs/paramform.h"

namespace app {

namespace {

struct TWindowsState
{
    bool Started = false;
    // The editor was started here (a test may have started it first).
    bool EditorStarted = false;
};

TWindowsState& State()
{
    static TWindowsState state;
    return state;
}

} // namespace

bool StartUpWindows()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    TWindowsState& state = State();
    if (state.Started || !IsStartedUp())
        return false;
    state.Started = true;
    state.EditorStarted = editor::StartUpEditor();
    InitializeDocumentsFormUnit();
    InitializeFendoZUVFormUnit();
    // The core's proxy log-in asks through the program's log-in window, the text
    // database its folder through its parameter dialog.
    InstallLoginPasswordFormFactory();
    store::InstallDBParamsDialog();
    // The form modules' own fonts, added for the documents that name them.
    render::InstallQtPrivateFonts();
    InstallEditorOptions();
    InstallNewsPanel();
    InstallEditorPagesViewer();
    // After the store's services: the store's loader asks for the program's own print
    // manager when no PrintManager module is set.
    print::StartUpPrintModule();
    InstallOwnHTMLViewer();
    TFendoZUVForm::ParametryAplikacjiInit();
    InstallServiceGetters();
    return true;
}

bool ShutDownWindows()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    TWindowsState& state = State();
    if (!state.Started)
        return false;
    state.Started = false;
    // The windows go first, saving their options and placement into the profile.
    while (DocumentsForms().Count() > 0)
        delete DocumentsForms().GetItems(DocumentsForms().Count() - 1);
    print::ShutDownPrintModule();
    UninstallOwnHTMLViewer();
    UninstallServiceGetters();
    UninstallEditorOptions();
    UninstallNewsPanel();
    UninstallEditorPagesViewer();
    render::ResetQtPrivateFonts();
    store::UninstallDBParamsDialog();
    UninstallLoginPasswordFormFactory();
    FinalizeDocumentsFormUnit();
    if (state.EditorStarted)
        editor::ShutDownEditor();
    state.EditorStarted = false;
    return true;
}

bool WindowsStartedUp()
{
    return State().Started;
}

void ResetWindowsForTests()
{
    ShutDownWindows();
    TFendoZUVForm::ResetParametryAplikacjiInitForTests();
    ResetEditorOptionsForTests();
    FormListInitialized() = false;
}

} // namespace app
