#pragma once
// What the module benchmarks share: where the modules are, recording a module's
// pages, and the counts by which a run is checked against another.
#include "modules/drawing/pagerecorder.h"
#include "modules/tecla3dll.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <vector>

namespace bench {

// The folder the form modules are built into, beside the benchmarks' folder.
inline QString FormModuleDir()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../formmodules")).canonicalFilePath();
}

// Records pages 1 to Pages of the adapter's module.
inline void RecordAll(modules::TTecla3DLL& Adapter, int Pages)
{
    for (int page = 1; page <= Pages; ++page)
        modules::RecordPage(Adapter, page);
}

// The records of every page as recorded last, as counts of entries and records.
inline std::vector<int64_t> RecordCounts(modules::TTecla3DLL& Adapter, int Pages)
{
    std::vector<int64_t> counts;
    for (int page = 0; page < Pages; ++page) {
        int64_t records = 0;
        for (int i = 0; i < Adapter.ProjectArrCount(page); ++i)
            records +=
                static_cast<const interfaces::TRInfoHdrKreski*>(Adapter.GetProjectArrItems(page, i).InfoHdr)->ile;
        counts.push_back(Adapter.ProjectArrCount(page));
        counts.push_back(records);
    }
    return counts;
}

} // namespace bench
