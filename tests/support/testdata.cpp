/*
 * Joins the compiled-in data folder and a relative path with one slash.
 */
#include "tests/support/testdata.h"

namespace testsupport {

QString TestDataPath(QStringView relative)
{
    const QString folder = QStringLiteral(FZ_TEST_DATA_DIR);
    return relative.isEmpty() ? folder : folder + u'/' + relative.toString();
}

} // namespace testsupport
