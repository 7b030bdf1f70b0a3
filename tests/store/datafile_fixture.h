#pragma once

// A document-data database in a temporary folder, as the store's tables use it.

#include "core/base/interfacedobject.h"
#include "core/files/fileutils.h"
#include "core/ini/fastinifile.h"
#include "core/ini/inidatabase.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/recording_ui.h"
#include "tests/support/testdata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

class StoreDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        core::ResetDefaultIniFormatSettings();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        db_ = NewDb();
    }
    void TearDown() override
    {
        if (db_)
            db_->Flush();
        db_.Reset();
    }

    QString DataDir() const { return dir_.filePath(QStringLiteral("dane")) + u'/'; }
    QString TempDir() const { return dir_.filePath(QStringLiteral("tmp")) + u'/'; }

    platform::IntfPtr<core::TINIDataBase> NewDb() const
    {
        platform::IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>());
        db->SetDir(DataDir());
        db->SetDirTemp(TempDir());
        return db;
    }
    // The database as another program sees the files: a fresh object.
    void Reopen()
    {
        db_->Flush();
        db_ = NewDb();
    }
    void CopyFixture(const QString& Name) const
    {
        ASSERT_TRUE(QFile::copy(TestDataPath(QString(QStringLiteral("store/") + Name)), DataDir() + Name));
    }
    QString Read(const QString& Table, const QString& Section, const QString& Ident)
    {
        return db_->ReadString(Table, Section, Ident, QStringLiteral("<missing>"));
    }
    QStringList Lines(const QString& Table, const QString& Section)
    {
        platform::TStringList lines;
        db_->ReadSectionValues(Table, Section, lines);
        return lines.ToStringArray();
    }

    QTemporaryDir dir_;
    RecordingUI ui_;
    platform::IntfPtr<core::TINIDataBase> db_;
};

} // namespace testsupport
