#pragma once
// A form set of the test form (two pages, one document "DOC-1") in a form-set component,
// for the page panels, the print document and the preview.
#include "model/older/formuls.h"
#include "platform/runtime/stringlist.h"
#include "print/engine/formsetcomponents.h"
#include "tests/support/testdata.h"

#include <QFile>
#include <gtest/gtest.h>

namespace printtest {

inline bool LoadTestFormInto(model::TVKD2Formuls& set, const QStringList& files)
{
    for (const QString& name : files) {
        QFile file(testsupport::TestDataPath(QStringLiteral("older/") + name));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        platform::TStringList lines;
        lines.SetText(QString::fromUtf8(file.readAll()));
        if (!set.LoadFromStrings(lines))
            return false;
    }
    return true;
}

// The component holds (and frees) the set.
inline std::unique_ptr<print::TVKD2VCLFormuls>
TestFormSet(const QStringList& files = {QStringLiteral("pagerender_form.xml"), QStringLiteral("pagerender_doc.xml")})
{
    auto component = std::make_unique<print::TVKD2VCLFormuls>();
    auto* set = new model::TVKD2Formuls;
    component->SetFormuls(set);
    EXPECT_TRUE(LoadTestFormInto(*set, files));
    return component;
}

} // namespace printtest
