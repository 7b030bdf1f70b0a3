// A small shared library of ours, as a form module would be: it answers its version
// fields through the version export and carries them in its file. Its start-up code
// leaves a mark in the environment, so tests see whether it ran.
#include "abi/versionexport.h"

#include <cstdlib>

__attribute__((constructor)) static void MarkStartUp()
{
    ::setenv("FZ_TESTVERSIONLIB_RAN", "1", 1);
}

static constexpr interfaces::TVersionField kVersion[] = {
    {u"\\FileVersion", u"2.5.1.300"},
    {u"\\ProductVersion", u"2.5.0.0"},
    {u"\\Translation", u"041504E2"},
    {u"CompanyName", u"Pracownia testowa"},
    {u"FileDescription", u"Moduł testowy wersji"},
    {u"ProductName", u"Formularze – test"},
    {u"LegalCopyright", u"© 2024"},
    {u"DataWydania", u"2024-03-01"},
    // No "FileVersion" string: the text is built from the fixed numbers.
};

FZ_VERSION_EXPORT(kVersion)

extern "C" __attribute__((visibility("default"))) int fz_test_answer()
{
    return 42;
}
