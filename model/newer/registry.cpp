/*
 * Finds or loads form definitions, fills in data stream defaults and keeps the shared version
 * list. A definition is first sought by symbol among the live ones; on a miss its XML comes from
 * the module's document and goes through the shared parser and the loader. Stream defaults flow
 * from a file and then the form catalogue into the database's default file. The catalogue and
 * database services must be installed first, or LoadDataStreamDefaults returns without doing
 * anything.
 */
#include "model/newer/registry.h"

#include "core/ini/fastinifile.h"
#include "core/versions/versionlist.h"
#include "core/xml/simplexml.h"
#include "interfaces/enginedocument.h"
#include "interfaces/formcatalogueaccess.h"
#include "model/diagnostics.h"
#include "model/newer/formdefinition.h"
#include "model/newer/services.h"
#include "model/newer/xmlloader.h"
#include "platform/os/library.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace model {

using platform::IntfPtr;

void ResetNewerModelServices()
{
    platform::ResetService<interfaces::FormCatalogueService>();
    platform::ResetService<interfaces::DocumentDatabaseService>();
    platform::ResetService<interfaces::HiddenErrorListService>();
    platform::ResetService<interfaces::AutomationEventsSinkService>();
}

IntfPtr<IVKD5DefinicjaFormularza> FindFormDefinition(const QString& ASymbol)
{
    // The first live definition with the symbol wins, and the comparison is case-sensitive if both
    // sides are plain QStrings.
    for (TVKD5DefinicjaFormularza* def : LiveDefinitions())
        if (def->GetSymbol() == ASymbol)
            return IntfPtr<IVKD5DefinicjaFormularza>(def->AsDefinition());
    return nullptr;
}

IntfPtr<IVKD5DefinicjaFormularza> GetFormDefinition(interfaces::IFormEntryAccess* AFormParam,
                                                    interfaces::IFormularzeZUV_Doc* ADoc)
{
    const QString symbol = AFormParam ? AFormParam->Get_Symbol() : QString();
    if (IntfPtr<IVKD5DefinicjaFormularza> live = FindFormDefinition(symbol))
        return live;
    IntfPtr<core::ITarn2LIBSimpleXMLParser> parser = core::GetSimpleXMLParser(false);
    // Tested after the live lookup, so a definition that is already loaded is returned even
    // without a document.
    if (!parser || !ADoc)
        return nullptr;
    IntfPtr<IVKD5DefinicjaFormularza> result;
    QString text;
    try {
        IntfPtr<interfaces::IFormularzeZUV_GraphDefinition> graph = ADoc->Graph();
        if (graph) {
            graph->SetGraphDefinitionType(interfaces::gdt_VKD5Res);
            text = graph->DefinitionByXML();
        }
        platform::TStringList lines;
        lines.SetText(text);
        TVKD5XMLLoader loader(parser);
        loader.LoadFromXML(lines, core::GlobalXMLStructure());
        // Taken while the loader still exists, since it is destroyed at the end of this block.
        result = loader.DefinicjaFormularza();
    } catch (const platform::Exception&) {
        // A module whose text is not a form definition gives none.
        platform::LogCurrentException(lcModel(), "reading the form definition of a module");
        result = nullptr;
    }
    // The shared parser lets go of the parsed tree.
    try {
        // Runs after a failed load too, because the handler above swallows platform exceptions.
        // Its own try block keeps a failure here from losing a definition that has already loaded.
        parser->SetXML(QString());
    } catch (const platform::Exception&) {
        platform::LogCurrentException(lcModel(), "clearing the shared XML parser");
    }
    // Only a freshly loaded definition gets its text, entry and help here; a live one was returned
    // earlier and keeps what it had.
    if (auto* def = ObjectAs<TVKD5DefinicjaFormularza>(result)) {
        def->SetDefinitionByXML(text);
        def->SetFormZUV_Param(AFormParam);
        def->SetHelp(ADoc->GetHelpURL(), ADoc->HelpExists());
    }
    return result;
}

void LoadDataStreamDefaults()
{
    const interfaces::TGetFormManagerModule getManager = platform::Service<interfaces::FormCatalogueService>();
    const interfaces::TGetDBManager getDatabase = platform::Service<interfaces::DocumentDatabaseService>();
    if (!getManager || !getDatabase)
        return;
    IntfPtr<interfaces::IFormCatalogueAccess> manager = getManager();
    if (!manager)
        return;
    IntfPtr<interfaces::IDocumentDatabaseAccess> database = getDatabase(false);
    if (!database)
        return;

    IntfPtr<interfaces::IDataStreamFileAccess> file;
    // Kept apart from the file pointer so that a null answer is remembered too. The database is
    // asked once at most, and not at all when there is nothing to store.
    bool asked = false;
    auto store = [&](const QString& name, const QString& value) {
        if (!asked) {
            file = database->GetDataStreamDefaultFile(QString());
            asked = true;
        }
        if (file)
            file->SetAsString(name, value);
    };

    const QString path = QDir(platform::ProgramFolder()).filePath(QStringLiteral("DataStreamDef.dta"));
    // With an empty program folder the path would be relative, and a file in the current directory
    // could be picked up instead.
    if (!platform::ProgramFolder().isEmpty() && QFileInfo(path).isFile()) {
        core::TFastMemIniFile ini(path);
        platform::TStringList sections;
        ini.ReadSections(sections);
        for (int i = 0; i < sections.Count(); ++i) {
            platform::TStringList values;
            ini.ReadSectionValues(sections.Strings(i), values);
            // The section's lines are joined into one text and stored under the section name.
            store(sections.Strings(i), values.Text());
        }
    }

    // Comes after the file, so if both name the same stream the catalogue's value is written last.
    const int32_t forms = manager->Get_FormsCount();
    for (int32_t i = 0; i < forms; ++i) {
        IntfPtr<interfaces::IFormEntryAccess> form = manager->Get_Forms(i);
        if (!form)
            continue;
        const int32_t streams = form->DataStreamDefaultCount();
        for (int32_t k = 0; k < streams; ++k)
            if (IntfPtr<interfaces::IDataStreamAccess> stream = form->Get_DataStream(k))
                store(stream->GetDataStreamSymbol(), stream->GetDataStream());
    }
}

namespace {

std::unique_ptr<core::TListVersions>& ListVersions()
{
    // Being local to the function, the pointer is set up on first use, whatever the start-up order
    // of other globals.
    static std::unique_ptr<core::TListVersions> list;
    return list;
}

} // namespace

// The list is created on demand and stays owned here. Callers must not delete the pointer or keep
// it past DoneListVersions.
core::TListVersions* GetListVersions()
{
    if (!ListVersions())
        ListVersions() = std::make_unique<core::TListVersions>();
    return ListVersions().get();
}

void DoneListVersions()
{
    // Resetting an empty pointer has no effect, so this may run even if no list was ever made.
    ListVersions().reset();
}

} // namespace model
