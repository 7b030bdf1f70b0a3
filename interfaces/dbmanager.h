#pragma once

// The document database's store of data streams, per data area.

#include "platform/runtime/interface.h"

#include <QString>

namespace interfaces {

// Named stream texts of one data area; what is set persists with the database.
class IFormularzeZUV_DataStreamFile : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataStreamFile, IInterface)
public:
    // Empty when the stream is not stored.
    virtual QString GetAsString(const QString& Name) = 0;
    virtual void SetAsString(const QString& Name, const QString& Value) = 0;
};

class IFormularzeZUV_DBManager : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DBManager, IInterface)
public:
    // None when the data area has no such file.
    virtual platform::IntfPtr<IFormularzeZUV_DataStreamFile> GetDataStreamFile(const QString& DataArea) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataStreamFile> GetDataStreamDefaultFile(const QString& DataArea) = 0;
};

} // namespace interfaces
