/*
 * Steps through an enhanced metafile in memory and reads its little-endian fields with bounds
 * checks. Next points a record at its bytes inside the buffer without copying them, so the buffer
 * must outlive both the reader and the record. The field readers check through Need, which reports
 * a short record through Fail with its index and type.
 */
#include "modules/emf/emfreader.h"

#include "platform/runtime/numbers.h"

#include <QtEndian>

namespace modules {

EMetafileError::EMetafileError(int32_t Index, uint32_t Type, const QString& What)
    : platform::Exception(QStringLiteral("Uszkodzony metaplik: rekord ") + platform::IntToStr(Index)
                          + QStringLiteral(" (typ ") + platform::UIntToStr(Type) + QStringLiteral(") ") + What + u'.')
{ }

void TEmfRecord::Fail(const QString& What) const
{
    throw EMetafileError(Index, Type, What);
}

void TEmfRecord::Need(uint32_t Offset, uint64_t Count, uint32_t ItemSize) const
{
    // The sum is 64-bit because a count comes from the file: 0x20000000 items of 8 bytes would
    // wrap to 0 in 32 bits and pass.
    if (uint64_t(Offset) + Count * ItemSize > Size)
        Fail(QStringLiteral("jest krótszy niż jego dane"));
}

uint32_t TEmfRecord::U32(uint32_t Offset) const
{
    Need(Offset, 1, 4);
    return qFromLittleEndian<quint32>(Data + Offset);
}

int16_t TEmfRecord::I16(uint32_t Offset) const
{
    Need(Offset, 1, 2);
    return qFromLittleEndian<qint16>(Data + Offset);
}

uint8_t TEmfRecord::U8(uint32_t Offset) const
{
    Need(Offset, 1, 1);
    return uint8_t(Data[Offset]);
}

bool TEmfReader::Next(TEmfRecord& Record)
{
    const qsizetype left = FData.size() - FPos;
    if (left <= 0)
        return false;
    // Index, Data and Type are filled in before the checks so that Fail can name the damaged
    // record.
    Record.Index = FIndex;
    Record.Data = FData.constData() + FPos;
    if (left < 8) {
        Record.Type = left >= 4 ? qFromLittleEndian<quint32>(Record.Data) : 0;
        Record.Size = uint32_t(left);
        Record.Fail(QStringLiteral("jest ucięty"));
    }
    Record.Type = qFromLittleEndian<quint32>(Record.Data);
    Record.Size = qFromLittleEndian<quint32>(Record.Data + 4);
    if (Record.Size < 8 || Record.Size % 4 != 0)
        Record.Fail(QStringLiteral("ma niewłaściwą długość"));
    if (qsizetype(Record.Size) > left)
        Record.Fail(QStringLiteral("jest ucięty"));
    FPos += Record.Size;
    ++FIndex;
    return true;
}

bool IsEnhancedMetafile(const QByteArray& Data)
{
    // The signature occupies bytes 40 to 43, hence at least 44 bytes.
    if (Data.size() < 44)
        return false;
    const auto* p = Data.constData();
    return qFromLittleEndian<quint32>(p) == EMR_HEADER && qFromLittleEndian<quint32>(p + 40) == ENHMETA_SIGNATURE;
}

} // namespace modules
