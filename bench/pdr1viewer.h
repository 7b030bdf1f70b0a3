#pragma once
// PDR-1 documents in a pages viewer, as the viewer benchmarks need them: the sample
// module through the module adapter, its definition in the newer dialect, and Count
// engine documents each holding the example return the engine calculated.
#include "calc/document/tecla3document.h"
#include "core/base/interfacedobject.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/pagesviewer.h"
#include "model/newer/documentdata.h"
#include "model/newer/xmlloader.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/stringlist.h"
#include "samples/showform/exampledocument.h"

#include <QString>
#include <vector>

namespace bench {

struct TPdr1Documents
{
    platform::IntfPtr<modules::TTecla3DLL> adapter;
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    std::vector<platform::IntfPtr<calc::document::TTecla3Fields>> engines;
    std::vector<platform::IntfPtr<model::IVKD5DaneDokumentu>> data;

    // Loads the module from ModuleFile and makes Count documents; false with the reason
    // in Error when the module or a document does not open.
    bool Load(const QString& ModuleFile, int Count, QString& Error)
    {
        adapter = core::New<modules::TTecla3DLL>();
        adapter->SetLibFileName(ModuleFile);
        adapter->SetMode(interfaces::f3m_VKD5);
        adapter->SetActive(true);
        platform::IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
            core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
        model::TVKD5XMLLoader loader(parser);
        platform::TStringList lines;
        lines.SetText(adapter->GetXML());
        loader.LoadFromXML(lines, core::GlobalXMLStructure());
        definition = loader.DefinicjaFormularza();
        for (int i = 0; definition && i < Count; ++i) {
            engines.push_back(showform::TypeIntoEngine(*adapter, showform::ExampleInput(), Error));
            if (!engines.back())
                return false;
            data.push_back(core::New<model::TVKD5DaneDokumentu>(
                static_cast<interfaces::IFormularzeZUV_Doc*>(engines.back().Get()), definition.Get(), QString()));
        }
        return definition && int(data.size()) == Count;
    }

    // Lets everything go, the documents before the module that made them (before the
    // modules shut down).
    void Clear()
    {
        data.clear();
        engines.clear();
        definition = nullptr;
        adapter = nullptr;
    }

    // Every document added to Viewer, in order.
    void ShowIn(editor::TFMPagesViewer& Viewer) const
    {
        for (const auto& dane : data) {
            editor::TFMDokument* document = Viewer.DodajNowyDokument();
            document->SetDefFormularza(definition.Get());
            document->SetDaneDokumentu(dane.Get());
        }
    }
};

} // namespace bench
