// INI text: the line grammar of files and recovery copies. What is read, written
// and read again gives the same sections and lines.
#include "fuzz_support.h"

#include "core/ini/fastinifile.h"
#include "platform/runtime/stringlist.h"

#include <algorithm>

namespace {

// Every section (in listing order) with its lines.
QStringList Model(core::TFastMemIniFile& ini)
{
    platform::TStringList sections;
    ini.ReadSections(sections);
    QStringList model;
    platform::TStringList lines;
    for (int i = 0; i < sections.Count(); ++i) {
        ini.ReadSectionValues(sections.Strings(i), lines);
        model << u'[' + sections.Strings(i) + u']' << lines.ToStringArray();
    }
    return model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString text = fuzz::Text(data, size);
    auto ini = core::TFastMemIniFile::CreateFromString(text);
    const QStringList model = Model(*ini);
    platform::TStringList written;
    ini->GetStringsNew(written);
    auto again = core::TFastMemIniFile::CreateFromString(written.Text());
    FUZZ_CHECK(Model(*again) == model);

    // The same text as a recovery copy, applied over an empty document.
    platform::TStringList lines;
    lines.SetText(text);
    auto recovered = core::TFastMemIniFile::CreateFromString(QString());
    recovered->SetStringsNew(lines, false);
    platform::TStringList copy;
    recovered->GetStringsNew(copy);
    auto copyAgain = core::TFastMemIniFile::CreateFromString(QString());
    copyAgain->SetStringsNew(copy, false);
    // A key that begins with a blank reads back only as a section's first line (after
    // another line it is a continuation): the format cannot hold more.
    const QStringList recoveredModel = Model(*recovered);
    const bool blankKey = std::any_of(recoveredModel.begin(), recoveredModel.end(),
                                      [](const QString& line) { return line.startsWith(u' '); });
    if (!blankKey)
        FUZZ_CHECK(Model(*copyAgain) == recoveredModel);
    return 0;
}
