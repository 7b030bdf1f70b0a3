// INI text nested in one value: what the nested document reads survives its write-back
// into the value and a second reading.
#include "fuzz_support.h"

#include "core/ini/fastinifile.h"
#include "core/ini/inisubdata.h"
#include "platform/runtime/stringlist.h"

namespace {

QStringList Model(core::IIniSubData& sub)
{
    platform::TStringList sections;
    sub.ReadSections(sections);
    QStringList model;
    platform::TStringList lines;
    for (int i = 0; i < sections.Count(); ++i) {
        sub.ReadSectionValues(sections.Strings(i), lines);
        model << u'[' + sections.Strings(i) + u']' << lines.ToStringArray();
    }
    return model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString text = fuzz::Text(data, size);
    const QString added = QStringLiteral("x\u0001y");
    if (text.contains(added))
        return 0;
    auto ini = core::TFastMemIniFile::CreateFromString(QString());
    ini->WriteString(QStringLiteral("S"), QStringLiteral("K"), text);
    QStringList model;
    {
        platform::IntfPtr<core::IIniSubData> sub = ini->GetSubdata(QStringLiteral("S"), QStringLiteral("K"));
        model = Model(*sub);
        // A change makes the write-back put the whole nested text anew.
        sub->WriteString(added, QStringLiteral("k"), QStringLiteral("v"));
        model << u'[' + added + u']' << QStringLiteral("k=v");
    }
    platform::IntfPtr<core::IIniSubData> again = ini->GetSubdata(QStringLiteral("S"), QStringLiteral("K"));
    FUZZ_CHECK(Model(*again) == model);
    return 0;
}
