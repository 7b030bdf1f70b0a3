#pragma once

// Text databases in a temporary folder, made through the manager as the program
// makes them, and a progress receiver that records every report.

#include "core/base/interfacedobject.h"
#include "core/ini/fastinifile.h"
#include "abi/progress.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/datetime.h"
#include "store/manager/dbmanager.h"
#include "store/manager/dbsettings.h"
#include "tests/support/recording_ui.h"
#include "tests/support/registry_guard.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

struct ProgressReport
{
    int32_t MinA, MaxA, ValueA, MinB, MaxB, ValueB;
    QString Errors;
};

class RecordingDbProgress : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::ITarn2LIBProgress>
{
public:
    std::vector<ProgressReport> Reports;
    int BreakAt = -1; // the report (0-based) at which Break is set

    void OnProgress(int32_t AMinA, int32_t AMaxA, int32_t AValueA, int32_t AMinB, int32_t AMaxB, int32_t AValueB,
                    bool& Break, const char16_t* Errors) noexcept override
    {
        Reports.push_back(
            {AMinA, AMaxA, AValueA, AMinB, AMaxB, AValueB, Errors ? QString::fromUtf16(Errors) : QString()});
        if (int(Reports.size()) - 1 == BreakAt)
            Break = true;
    }
};

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        core::ResetDefaultIniFormatSettings();
        registry_.Set(dir_.filePath(QStringLiteral("registry")));
        store::DBManagerSettings() = store::TDBManagerSettings();
    }

    QString Path(const QString& Name) const { return dir_.filePath(Name); }

    // A manager with all three databases in one folder Path(Name)/Name.
    platform::IntfPtr<store::TFormularzeZUV_DBManager> Manager(const QString& Name = QStringLiteral("Dane"))
    {
        const QString root = Path(QStringLiteral("root"));
        return platform::IntfPtr<store::TFormularzeZUV_DBManager>(
            core::New<store::TFormularzeZUV_DBManager>(Name, root, Name, root, Name, root, false, false, false));
    }

    // Stores a document and posts its data file.
    static void Store(interfaces::IFormularzeZUV_DBManager& Db, const QString& Symbol, const QString& ID,
                      const QString& Data, platform::TDateTime Modified, const QString& Area = QString(),
                      const QString& Title = QString())
    {
        const auto file = Db.GetDataFile(Symbol, QString(), Area);
        // The saving window names the form before each record.
        if (!Title.isEmpty())
            file->SetTitle(Title);
        auto doc = file->DataDocByID(ID);
        if (!doc)
            doc = file->NewDataDoc(ID, Symbol);
        doc->SetData(Data);
        doc->SetDataAreaID(Area);
        doc->SetUserCaption(QStringLiteral("Dokument ") + ID);
        doc->SetDateCreate(Modified);
        doc->SetDateModify(Modified);
        ASSERT_TRUE(file->Post(true));
    }

    RegistryDirGuard registry_;
    QTemporaryDir dir_;
    RecordingUI ui_;
};

} // namespace testsupport
