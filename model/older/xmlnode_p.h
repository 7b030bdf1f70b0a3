#pragma once

// Private to the older model's XML layer: the parsed document shared by node handles.

#include <libxml/tree.h>

namespace model {

struct TXMLDocumentData
{
    explicit TXMLDocumentData(xmlDocPtr d) : doc(d) { }
    ~TXMLDocumentData();
    TXMLDocumentData(const TXMLDocumentData&) = delete;
    TXMLDocumentData& operator=(const TXMLDocumentData&) = delete;

    xmlDocPtr doc;
};

} // namespace model
