#pragma once
// The sample return of the form-showing tool typed into the engine's document of the
// sample module PDR-1 and recalculated: the fixture of the tests that read or watch it.
#include "calc/callback/polaformul.h"
#include "calc/document/tecla3document.h"
#include "tests/modules/modulefixture.h"

#ifdef FZ_SHOWFORM_EXAMPLE
#include "samples/showform/exampledocument.h"

#include <map>

namespace testsupport {

class SampleReturnFixture : public ModuleFixture
{
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        adapter = NewAdapter(SampleModule(QStringLiteral("PDR1.Q3M")));
        adapter->SetActive(true);
        QString error;
        doc = showform::TypeIntoEngine(*adapter, showform::ExampleInput(), error);
        ASSERT_TRUE(doc) << error.toStdString();
    }
    void TearDown() override
    {
        doc.Reset();
        adapter.Reset();
        ModuleFixture::TearDown();
    }

    // Every main field's value text.
    std::map<QString, QString> Texts()
    {
        std::map<QString, QString> texts;
        calc::TPolaFormul_implement& pf = *doc->PolaFormul();
        for (int32_t i = 0; i < pf.Count(); ++i)
            texts[pf.GetPole(i)->Symbol()] = pf.GetPole(i)->GetAsTekst();
        return texts;
    }

    platform::IntfPtr<modules::TTecla3DLL> adapter;
    platform::IntfPtr<calc::document::TTecla3Fields> doc;
};

} // namespace testsupport

#endif
