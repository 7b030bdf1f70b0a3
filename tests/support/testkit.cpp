/*
 * Prints Qt texts quoted, so an empty one still shows.
 */
#include "tests/support/testkit.h"

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(QStringView text, std::ostream* os)
{
    PrintTo(text.toString(), os);
}
