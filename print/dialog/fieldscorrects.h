#pragma once
// The stored block of the user's correction sets of one form: the sets' XML lines
// joined with CR LF, as the hexadecimal form of their UTF-8 bytes. It comes back from
// the host's store, so reading takes any bytes.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace model {
class TVKD2CustomFieldsCorrect;
}

namespace print {

// Gives each set element of the block to the set SetFor answers for its ID (empty when
// it has none); a null answer skips the element. False, with nothing given, when the
// block is not well-formed.
bool ReadFieldsCorrectBlock(const QByteArray& Block,
                            const std::function<model::TVKD2CustomFieldsCorrect*(const QString& ID)>& SetFor);
// The block of the sets, in order; empty for none.
QByteArray WriteFieldsCorrectBlock(const std::vector<model::TVKD2CustomFieldsCorrect*>& Sets);

} // namespace print
