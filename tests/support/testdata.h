#pragma once

#include <QString>
#include <QStringView>

namespace testsupport {

// The tests' data files (tests/data of the source tree, whose place is compiled in,
// so that a test binary finds them however it is started). relative is "/"-separated,
// e.g. u"lookup/zaloguj.txt"; empty gives the folder itself.
QString TestDataPath(QStringView relative = {});

} // namespace testsupport
