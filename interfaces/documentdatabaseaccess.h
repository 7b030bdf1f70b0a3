#pragma once

// The part of the document database that the form model reads and writes today: the
// data-stream texts per data area. An in-process interface of its own; the database
// manager that separately built libraries see is a binary contract of its own.

#include "platform/runtime/interface.h"

#include <QString>

namespace interfaces {

// Named stream texts of one data area; what is set persists with the database.
class IDataStreamFileAccess : public IInterface
{
    FZ_INTERFACE(IDataStreamFileAccess, IInterface)
public:
    // Empty when the stream is not stored.
    virtual QString GetAsString(const QString& Name) = 0;
    virtual void SetAsString(const QString& Name, const QString& Value) = 0;
};

class IDocumentDatabaseAccess : public IInterface
{
    FZ_INTERFACE(IDocumentDatabaseAccess, IInterface)
public:
    // None when the data area has no such file.
    virtual platform::IntfPtr<IDataStreamFileAccess> GetDataStreamFile(const QString& DataArea) = 0;
    virtual platform::IntfPtr<IDataStreamFileAccess> GetDataStreamDefaultFile(const QString& DataArea) = 0;
};

// The application's database, made on first call; none when not configured. The
// argument is false in every call so far.
using TGetDBManager = platform::IntfPtr<IDocumentDatabaseAccess> (*)(bool AFlag);
// The process-wide service (platform/runtime/services.h) that the application installs.
struct DocumentDatabaseService
{
    using ServiceType = TGetDBManager;
};

} // namespace interfaces
