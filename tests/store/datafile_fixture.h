#pragma once

// A document-data database in a temporary folder, as the store's tables use it: the
// core INI-file database itself, or the text database's facade over one.

#include "core/base/interfacedobject.h"
#include "core/files/fileutils.h"
#include "core/ini/fastinifile.h"
#include "core/ini/inidatabase.h"
#include "platform/runtime/stringlist.h"
#include "store/settings/inidatabasefacade.h"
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
        Open();
    }
    void TearDown() override { Close(); }

    // Whether the tables go through the facade (tests parameterised over both).
    virtual bool UseFacade() const { return false; }
    // The database the tables use.
    interfaces::IIniDataBase* Db() const
    {
        return facade_ ? static_cast<interfaces::IIniDataBase*>(facade_.Get()) : db_.Get();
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
        Close();
        Open();
    }
    void Open()
    {
        db_ = NewDb();
        if (UseFacade()) {
            facade_ = core::New<store::TIniDataBase>();
            facade_->SetDir(DataDir());
            facade_->SetDirTemp(TempDir());
        }
    }
    void Close()
    {
        if (facade_)
            facade_->Flush();
        facade_.Reset();
        if (db_)
            db_->Flush();
        db_.Reset();
    }
    void CopyFixture(const QString& Name) const
    {
        ASSERT_TRUE(QFile::copy(TestDataPath(QString(QStringLiteral("store/") + Name)), DataDir() + Name));
    }
    QString Read(const QString& Table, const QString& Section, const QString& Ident)
    {
        return Db()->ReadString(Table, Section, Ident, QStringLiteral("<missing>"));
    }
    QStringList Lines(const QString& Table, const QString& Section)
    {
        platform::TStringList lines;
        Db()->ReadSectionValues(Table, Section, lines);
        return lines.ToStringArray();
    }

    QTemporaryDir dir_;
    RecordingUI ui_;
    platform::IntfPtr<core::TINIDataBase> db_;
    platform::IntfPtr<store::TIniDataBase> facade_;
};

} // namespace testsupport
