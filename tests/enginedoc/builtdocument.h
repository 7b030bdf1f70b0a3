#pragma once

// An engine document built from a copy of the scripted sample module that draws what
// a test's script says: field frames, field types, switch boxes, printed numbers,
// descriptions and field symbols.

#include "calc/document/tecla3document.h"
#include "calc/fields/tecla3field.h"
#include "tests/modules/modulefixture.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace enginedoctest {

using calc::TTecla3Field;
using calc::document::TTecla3Fields;
using platform::IntfPtr;

// Two pages, a colour table, dates as dd-mm-yyyy, a decimal comma and a thousands
// separator.
inline const char* const kBuildAnswers = "4 = 1\n51 = T:BUDOWA\n88 = 3\n2/0 = 2\n104 = H:dd-mm-yyyy\n"
                                         "42 = 2\n43/1 = 255\n43/2 = 65280\n43/3 = 16711680\n"
                                         "96/1 = 1\n96/2 = 1\n96/3 = 2\n96/4 = 1\n109 = 0x0102A02C\n";

class BuiltDocument : public testsupport::ModuleFixture
{
protected:
    void TearDown() override
    {
        doc = nullptr;
        adapter = nullptr;
        ModuleFixture::TearDown();
    }

    // A document bound to a module with these answer lines and drawing lines (the
    // record object's data-field version is set so that the frames keep their limits).
    TTecla3Fields& Bind(const QString& script, const char* sample = "SCRIPTW.Q3M", const char* answers = kBuildAnswers)
    {
        const QString file = CopyOfSample(QString::fromLatin1(sample), QStringLiteral("BUD%1.Q3M").arg(++loads));
        QFile table(file + QStringLiteral(".tab"));
        EXPECT_TRUE(table.open(QIODevice::WriteOnly));
        table.write(QByteArray(answers) + "@1/0 rObject wersjaDIG=1\n@2/0 rObject wersjaDIG=1\n" + script.toUtf8());
        table.close();
        adapter = NewAdapter(file);
        adapter->SetActive(true);
        EXPECT_TRUE(adapter->GetActive());
        doc = core::New<TTecla3Fields>();
        doc->SetTecla3DLL(adapter.Get());
        return *doc;
    }
    // Bound and built.
    TTecla3Fields& Build(const QString& script, const char* sample = "SCRIPTW.Q3M", const char* answers = kBuildAnswers)
    {
        Bind(script, sample, answers);
        doc->DataFieldCount();
        return *doc;
    }

    // The symbols of the document's list in order.
    QStringList Symbols()
    {
        QStringList symbols;
        for (int32_t i = 0; i < doc->DataFieldCount(); ++i)
            symbols << doc->Field(i)->Symbol();
        return symbols;
    }
    TTecla3Field* Field(const QString& symbol)
    {
        TTecla3Field* f = doc->FieldBySymbol(symbol);
        EXPECT_NE(f, nullptr) << symbol.toStdString();
        return f;
    }

    IntfPtr<modules::TTecla3DLL> adapter;
    IntfPtr<TTecla3Fields> doc;
    int loads = 0;
};

} // namespace enginedoctest
