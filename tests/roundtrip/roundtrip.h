#pragma once

// What the round-trip tests share: the sample form module's definition in a dialect,
// and what a definition text holds, read from its lines as the writer puts them.

#include "../modules/modulefixture.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

// What a definition text holds, read from its lines as the writer puts them.
struct TWritten
{
    std::vector<int> pages; // PAGEDEF IDs in order
    std::vector<int> elements; // IDs of the elements and figures inside the pages
    std::vector<int> figures; // IDs of the figures (FD) among them
    QStringList fields; // field symbols of FIELDSDEF in order
    QStringList bitSets; // those of them that are bit-set fields (BIF)
    int corrections = 0; // FIELDSCORRECT sets
};

inline TWritten Written(const QString& Text)
{
    static const QRegularExpression page(QStringLiteral("^<PAGEDEF ID=\"(\\d+)\">$"));
    static const QRegularExpression element(QStringLiteral("^<([A-Z]+) ID=\"(\\d+)\""));
    static const QRegularExpression field(QStringLiteral("^<(SF|CF|FF|OF|DF|BF|BIF)(?: ID=\"\\d+\")?><S>([^<]*)</S>"));
    TWritten written;
    bool inPage = false;
    bool inFields = false;
    for (const QString& line : Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (const auto p = page.match(line); p.hasMatch()) {
            written.pages.push_back(p.captured(1).toInt());
            inPage = true;
        } else if (line == u"</PAGEDEF>") {
            inPage = false;
        } else if (line == u"<FIELDSDEF>") {
            inFields = true;
        } else if (line == u"</FIELDSDEF>") {
            inFields = false;
        } else if (line.startsWith(u"<FIELDSCORRECT ")) {
            ++written.corrections;
        } else if (inPage) {
            if (const auto m = element.match(line); m.hasMatch()) {
                written.elements.push_back(m.captured(2).toInt());
                if (m.captured(1) == u"FD")
                    written.figures.push_back(m.captured(2).toInt());
            }
        } else if (inFields) {
            if (const auto f = field.match(line); f.hasMatch()) {
                written.fields.append(f.captured(2));
                if (f.captured(1) == u"BIF")
                    written.bitSets.append(f.captured(2));
            }
        }
    }
    return written;
}

class RoundTrip : public ModuleFixture
{
protected:
    // The sample module's definition in that dialect, with resources embedded or not as
    // the dialect says.
    QString Definition(interfaces::TMode Mode)
    {
        auto adapter = NewAdapter(SampleModule(QStringLiteral("PDR1.Q3M")));
        adapter->SetMode(Mode);
        adapter->SetActive(true);
        const bool res = Mode == interfaces::f3m_VKD2Res || Mode == interfaces::f3m_VKD5Res;
        const QString text = res ? adapter->GetXMLUseRes() : adapter->GetXML();
        adapter.Reset();
        return text;
    }

    static void ExpectSampleShape(const TWritten& written)
    {
        // Three pages, most of the ninety fields (bit fields are written as their bits),
        // and the correction sets of the module's correction file.
        EXPECT_EQ(written.pages.size(), 3u);
        EXPECT_GE(written.fields.size(), 80);
        EXPECT_GT(written.elements.size(), 100u);
        EXPECT_GE(written.corrections, 1);
    }
};

} // namespace testsupport
