// The form parameters file (GetIni: FORMPARAMS.INI of the module's folder) and its
// default-caption rule language (DefaultCaption): any file is read and its rules
// evaluated over a document with text fields (their texts the input's first line);
// the caption is one line, and the same when asked again.
#include "fuzz_support.h"

#include "calc/document/tecla3document.h"
#include "calc/fields/textfield.h"
#include "core/ini/fastinifile.h"
#include "interfaces/appdatafolder.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "tests/support/null_moduleadapter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class FuzzCaptionModule : public testsupport::TNullModuleAdapter
{
public:
    QString libFile;
    QString GetFormulSymbol() override { return QStringLiteral("PIT-X"); }
    QString GetFormulFamilySymbol() override { return QStringLiteral("PIT,RODZINA"); }
    QString GetLibFileName() override { return libFile; }
    // The line break is there to test the one-line rule: a caption that took this text over
    // unchanged would fail the check below.
    QString ProponowanyOpis(interfaces::IPolaFormulEx*) override { return QStringLiteral("Nowy\r\nPIT"); }
};

// Kept at file scope because the folder service is given a plain function, which cannot carry the
// path itself. Each run sets it before registering the service.
QString g_fuzzCaptionData;
QString FuzzCaptionDataFolder()
{
    return g_fuzzCaptionData;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    core::ResetDefaultIniFormatSettings();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // For "abc\nrest" the index is 3: "abc" becomes the field text and "rest" the parameters file.
    // Without a line feed the whole input is the file and the field text stays empty.
    const qsizetype lf = bytes.indexOf('\n');
    const QString fieldText = lf < 0 ? QString() : platform::Utf8ToText(bytes.left(lf));
    QTemporaryDir root;
    FUZZ_CHECK(root.isValid());
    const QString modules = root.path() + QStringLiteral("/moduly/");
    g_fuzzCaptionData = root.path() + QStringLiteral("/dane/");
    FUZZ_CHECK(QDir().mkpath(modules) && QDir().mkpath(g_fuzzCaptionData));
    {
        QFile file(modules + QStringLiteral("FORMPARAMS.INI"));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(lf < 0 ? bytes : bytes.mid(lf + 1));
    }
    // Declared after the temporary root, so the service is withdrawn before the folder it names is
    // deleted.
    const platform::ScopedService<interfaces::ApplicationDataFolderService> folder{&FuzzCaptionDataFolder};

    platform::IntfPtr<FuzzCaptionModule> module(core::New<FuzzCaptionModule>());
    // The path places the module beside FORMPARAMS.INI; no PIT.Q3M is created here. The module is
    // declared before the document, so the document's reference is released first.
    module->libFile = modules + QStringLiteral("PIT.Q3M");
    platform::IntfPtr<calc::document::TTecla3Fields> doc(core::New<calc::document::TTecla3Fields>());
    doc->SetTecla3DLL(module.Get());
    // Fields 1, 3 and 4 take the input's text, while field 2 has a fixed one, so rules meet both
    // arbitrary and ordinary values. Field 4 also carries a user number.
    for (uint16_t nr = 1; nr <= 4; ++nr) {
        platform::IntfPtr<calc::TTekstField> field(core::New<calc::TTekstField>(doc.Get()));
        field->SetnrPola(nr);
        field->SetRObject(&doc->Settings());
        if (nr == 4)
            field->SetNrPolaUzytkownika(QStringLiteral("P4"));
        field->SetAsTekst(nr == 2 ? QStringLiteral("Jan Kowalski") : fieldText);
        doc->AddField(field.Get());
    }
    // Both values of the flag run on the same document, so the second round also shows whether the
    // first left something behind.
    for (const bool empty : {false, true}) {
        QString first, again;
        try {
            first = doc->DefaultCaption(empty);
            again = doc->DefaultCaption(empty);
        } catch (const platform::Exception&) {
            // Skips the checks for this flag value only; the other one is still tried.
            continue; // a rule the engine refuses is reported by the window
        }
        FUZZ_CHECK(!first.contains(u'\r') && !first.contains(u'\n'));
        // Nothing changes the document between the two calls, so a difference means that computing
        // the caption altered its own input.
        FUZZ_CHECK(first == again);
    }
    (void)doc->GetIni().SectionExists(QStringLiteral("DEFNAME"));
    return 0;
}
