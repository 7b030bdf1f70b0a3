// The metafile readers: a placeable Windows metafile becomes enhanced records, and
// enhanced records become a figure; a damaged file raises EMetafileError, nothing else.
#include "fuzz_support.h"

#include "modules/emf/emfreader.h"
#include "modules/emf/metafiletofigure.h"
#include "modules/emf/wmfreader.h"
#include "modules/graph/tecla3graph.h"
#include "platform/runtime/stringlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        if (modules::IsPlaceableMetafile(bytes))
            bytes = modules::PlaceableMetafileToEnhanced(bytes);
        platform::TStringList elements(true);
        modules::TTecla3Figure figure(interfaces::f3m_VKD2);
        (void)modules::MetafileToFigure(bytes, {0, 0, 50000, 50000}, figure, elements, interfaces::f3m_VKD2);
    } catch (const modules::EMetafileError&) { }
    return 0;
}
