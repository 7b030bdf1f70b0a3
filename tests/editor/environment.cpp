#include "editor/startup.h"
#include "model/startup.h"
#include "tests/support/engine_environment.h"

#include <gtest/gtest.h>

namespace {

// The core, the form model and the engine started as the program starts them, then
// the editor, around every test of the binary.
class EditorTestEnvironment : public testsupport::EngineEnvironment
{
public:
    void SetUp() override
    {
        EngineEnvironment::SetUp();
        model::StartUpModel();
        editor::StartUpEditor();
    }
    void TearDown() override
    {
        editor::ShutDownEditor();
        model::ShutDownModel();
        EngineEnvironment::TearDown();
    }
};

const auto* const g_editorEnvironment = ::testing::AddGlobalTestEnvironment(new EditorTestEnvironment);

} // namespace
