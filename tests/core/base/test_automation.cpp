/*
 * Exercises the passage of runtime variants and texts into the tagged automation form and back,
 * and the ownership of the strings that form carries. The first tests convert through a holder or
 * a bare slot and compare kind and value. Later ones look at string pointers and at the
 * allocator's count of mapped bytes, to see that copies are separate and that clearing gives the
 * memory back. The last test calls a dispatch object through its raw method table.
 */
#include "core/base/automation.h"

#include "core/base/interfacedobject.h"
#include "platform/runtime/currency.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <limits>

namespace {

using core::AutoToVariant;
using core::TAutoVariantHolder;
using core::VariantToAuto;
using interfaces::TAutoVariant;
using platform::Variant;

// Renders the kind together with the payload, so one text comparison catches a wrong tag as well
// as a wrong value. Seventeen significant digits tell any two different doubles apart.
QString Dump(const TAutoVariant& v)
{
    switch (v.vt) {
    case interfaces::avInteger:
        return QStringLiteral("int %1").arg(v.vInteger);
    case interfaces::avDouble:
        return QStringLiteral("double %1").arg(v.vDouble, 0, 'g', 17);
    case interfaces::avDate:
        return QStringLiteral("date %1").arg(v.vDate, 0, 'g', 17);
    case interfaces::avBoolean:
        return QStringLiteral("bool %1").arg(v.vBoolean);
    case interfaces::avString:
        // The stored length is printed beside the text because a null string and an empty one
        // would otherwise look alike, as would a text cut short by a wrong length.
        return QStringLiteral("string [%1] %2").arg(core::StringFromAutoStr(v.vString)).arg(FzWideStrLength(v.vString));
    default:
        // Empty and null carry no payload, so the tag alone describes them: "vt 0" and "vt 1".
        return QStringLiteral("vt %1").arg(v.vt);
    }
}

TEST(AutomationVariant, RuntimeValuesCrossAndComeBack)
{
    // The way back is not symmetrical, hence the separate Back field: uint8_t 200 returns as a
    // 32-bit integer, a currency as a double and an 8-bit string as a wide one.
    struct Case
    {
        const char* Name;
        Variant Value;
        QString Auto; // Dump of the automation form
        platform::TVarType Back; // the runtime kind that comes back
    };
    const QString polish = QStringLiteral("Zażółć gęślą jaźń ĄĘŁŃÓŚŹŻ");
    // Integers that fit 32 bits stay integers; 2^40 does not fit and travels as the double
    // 1099511627776. True is stored as -1, with all bits set, not as 1.
    const Case cases[] = {
        {"empty", Variant(), QStringLiteral("vt 0"), platform::varEmpty},
        {"null", platform::Null(), QStringLiteral("vt 1"), platform::varNull},
        {"integer", Variant(int32_t(-123456)), QStringLiteral("int -123456"), platform::varInteger},
        {"integer max", Variant(std::numeric_limits<int32_t>::max()), QStringLiteral("int 2147483647"),
         platform::varInteger},
        {"small kinds", Variant(uint8_t(200)), QStringLiteral("int 200"), platform::varInteger},
        {"int64 in range", Variant(int64_t(-5)), QStringLiteral("int -5"), platform::varInteger},
        {"int64 past 32 bits", Variant(int64_t(1) << 40), QStringLiteral("double 1099511627776"),
         platform::varDouble},
        {"double", Variant(2.5), QStringLiteral("double 2.5"), platform::varDouble},
        {"currency", Variant(platform::Currency::FromDouble(-1.25)), QStringLiteral("double -1.25"),
         platform::varDouble},
        {"true", Variant(true), QStringLiteral("bool -1"), platform::varBoolean},
        {"false", Variant(false), QStringLiteral("bool 0"), platform::varBoolean},
        {"date", Variant::FromDateTime(45000.75), QStringLiteral("date 45000.75"), platform::varDate},
        {"text", Variant(polish), QStringLiteral("string [%1] %2").arg(polish).arg(polish.size()), platform::varOleStr},
        {"8-bit text", Variant::FromString(QStringLiteral("abc"), platform::varString),
         QStringLiteral("string [abc] 3"), platform::varOleStr},
        {"empty text", Variant(QString()), QStringLiteral("string [] 0"), platform::varOleStr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TAutoVariantHolder holder(c.Value);
        EXPECT_EQ(Dump(holder.Get()), c.Auto);
        // Or-ing the three fields gives zero only if none of them holds leftover bits.
        EXPECT_EQ(holder.Get().reserved1 | holder.Get().reserved2 | holder.Get().reserved3, 0);
        const Variant back = holder.ToVariant();
        EXPECT_EQ(back.Type(), c.Back);
        // Null is tested by its own predicate instead of by value comparison, and two empty
        // variants are accepted through the second half of the condition below.
        if (c.Back == platform::varNull)
            EXPECT_TRUE(platform::VarIsNull(back));
        else
            EXPECT_TRUE(platform::VarSameValue(back, c.Value) || (platform::VarIsEmpty(back) && platform::VarIsEmpty(c.Value)))
                << platform::VarToStr(back).toStdString();
    }
}

TEST(AutomationVariant, AnyNonZeroBooleanIsTrue)
{
    TAutoVariant v;
    AutoVariantInit(&v);
    v.vt = interfaces::avBoolean;
    // 0x100 has a zero low byte, so a conversion that looked at one byte of the 16-bit field would
    // read it as false.
    for (int16_t raw : {int16_t(-1), int16_t(1), int16_t(0x100)}) {
        v.vBoolean = raw;
        EXPECT_EQ(AutoToVariant(v), Variant(true)) << raw;
    }
    v.vBoolean = 0;
    EXPECT_EQ(AutoToVariant(v), Variant(false));
}

TEST(AutomationVariant, KindsTheContractLacksAreRefused)
{
    // The slot starts out holding a string, so that finding it empty after the failed conversion
    // proves the old content was dropped.
    TAutoVariantHolder holder(Variant(QStringLiteral("kept")));
    const Variant array = platform::VarArrayOf({Variant(1), Variant(2)});
    EXPECT_THROW(VariantToAuto(array, *holder.Slot()), platform::EVariantTypeCastError);
    EXPECT_EQ(holder.Get().vt, interfaces::avEmpty); // cleared before the refusal
    // 2^40 went over as a double, but the largest 64-bit values raise an overflow. Neither 2^63-1
    // nor 2^64-1 has an exact double.
    EXPECT_THROW(VariantToAuto(Variant(std::numeric_limits<int64_t>::max()), *holder.Slot()),
                 platform::EVariantOverflowError);
    EXPECT_THROW(VariantToAuto(Variant(std::numeric_limits<uint64_t>::max()), *holder.Slot()),
                 platform::EVariantOverflowError);

    TAutoVariant unknown;
    AutoVariantInit(&unknown);
    unknown.vt = 9; // a dispatch pointer: not carried here
    EXPECT_THROW(AutoToVariant(unknown), platform::EVariantBadVarTypeError);
    TAutoVariant copy;
    AutoVariantInit(&copy);
    // Copying reports the unknown kind through its result code, where the conversion above throws.
    // The target stays empty.
    EXPECT_EQ(AutoVariantCopy(&copy, &unknown), interfaces::DISP_E_BADVARTYPE);
    EXPECT_EQ(copy.vt, interfaces::avEmpty);
}

TEST(AutomationString, TextsCrossWhole)
{
    struct Case
    {
        const char* Name;
        QString Text;
    };
    // The explicit length 4 keeps both zeros of the third text; without it the reading would stop
    // after "a". In the last text the symbol takes two UTF-16 units, so the size is 2 + 4 = 6.
    const Case cases[] = {
        {"empty", QString()},
        {"polish", QStringLiteral("Łódź, ul. Źródlana 5, żółw")},
        {"embedded zero", QString::fromUtf16(u"a\0b\0", 4)},
        {"surrogate pair", QString::fromUtf8("\xF0\x9F\x93\x84 PIT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        interfaces::TAutoStr s = core::AutoStrFromString(c.Text);
        EXPECT_EQ(FzWideStrLength(s), c.Text.size());
        // An empty text gives a null pointer, which has no terminator to look at.
        if (s) {
            EXPECT_EQ(s[c.Text.size()], u'\0');
        }
        EXPECT_EQ(core::StringFromAutoStr(s), c.Text);
        // The string belongs to the caller, who has to free it; no holder is involved here.
        FzWideStrFree(s);
    }
    // The empty text is the null string, both ways.
    EXPECT_EQ(core::AutoStrFromString(QString()), nullptr);
    // A QString that is empty but not null must give the same null pointer as a null one.
    EXPECT_EQ(core::AutoStrFromString(QStringLiteral("")), nullptr);
    EXPECT_TRUE(core::StringFromAutoStr(nullptr).isEmpty());
}

TEST(AutomationVariant, CopiesOwnTheirStrings)
{
    TAutoVariantHolder a(Variant(QString::fromUtf16(u"x\0y", 3)));
    TAutoVariantHolder b(a);
    ASSERT_EQ(b.Get().vt, interfaces::avString);
    // Different pointers are what lets both holders free their string; a shared one would be freed
    // twice.
    EXPECT_NE(b.Get().vString, a.Get().vString);
    EXPECT_EQ(core::StringFromAutoStr(b.Get().vString), QString::fromUtf16(u"x\0y", 3));
    TAutoVariantHolder c;
    c = std::move(a);
    // The moved-from holder must be left empty, or its destructor would free the string that c now
    // owns.
    EXPECT_EQ(a.Get().vt, interfaces::avEmpty);
    EXPECT_EQ(core::StringFromAutoStr(c.Get().vString), QString::fromUtf16(u"x\0y", 3));
    c = b; // the old string is freed, the new one copied
    EXPECT_NE(c.Get().vString, b.Get().vString);
    // Copying an empty-text string keeps the kind.
    TAutoVariantHolder empty{Variant(QString())};
    TAutoVariantHolder emptyCopy(empty);
    // The tag, not the pointer, says that this is a string: a null pointer under avString is the
    // valid empty text.
    EXPECT_EQ(emptyCopy.Get().vt, interfaces::avString);
    EXPECT_EQ(emptyCopy.Get().vString, nullptr);
}

// glibc serves blocks above its mapping threshold by mapping them, and counts the
// mapped bytes exactly.
size_t MappedBytes()
{
    // The figure covers the whole process, so it means something only as a difference from an
    // earlier reading.
    return mallinfo2().hblkhd;
}

TEST(AutomationVariant, ClearFreesItsString)
{
    // A fixed threshold: glibc raises it after mapped blocks are freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Taken before the first large string, this is the level to which each later release has to
    // return.
    const size_t before = MappedBytes();
    TAutoVariant v;
    AutoVariantInit(&v);
    // 4 << 20 characters of two bytes make 8 MiB, well above the 1 MiB threshold, so the string
    // gets a mapping of its own. The temporary QString is gone when the statement ends, which
    // leaves the copy in v.
    VariantToAuto(Variant(QString(4 << 20, u'ż')), v);
    const size_t holding = MappedBytes();
    // An allocator that replaces glibc's may leave the counter still; the comparisons below would
    // then prove nothing.
    if (holding < before + (8u << 20))
        GTEST_SKIP() << "the allocator in use does not report mapped blocks";
    AutoVariantClear(&v);
    EXPECT_EQ(v.vt, interfaces::avEmpty);
    EXPECT_EQ(v.vBits, 0);
    EXPECT_EQ(MappedBytes(), before);

    // Storing over a string frees it too.
    VariantToAuto(Variant(QString(4 << 20, u'ż')), v);
    // The integer needs no memory, so a count above the baseline would mean the replaced string
    // was left behind.
    VariantToAuto(Variant(7), v);
    EXPECT_EQ(MappedBytes(), before);
    {
        // Here the release is left to the holder's destructor at the end of the block.
        TAutoVariantHolder holder(Variant(QString(4 << 20, u'ł')));
        EXPECT_GE(MappedBytes(), before + (8u << 20));
    }
    EXPECT_EQ(MappedBytes(), before);
    // A null pointer has to be accepted and ignored.
    AutoVariantClear(nullptr);
}

// Adds one method to the dispatch interface, which gives the slot test a known entry right after
// the inherited ones.
class IProbeDispatch : public interfaces::IDispatch
{
    FZ_INTERFACE(IProbeDispatch, interfaces::IDispatch)
public:
    static constexpr interfaces::TGUID IID = interfaces::TGUID::Parse("{4B1B7A52-0C3D-4F27-9B83-3A2A4F0D1E11}");
    virtual int32_t Answer() noexcept = 0;
};

// Implements just the added method; the dispatch methods come from the base template.
class TProbeDispatch : public core::ImplementsDispatch<core::TTarn2LibInterfacedObject, IProbeDispatch>
{
public:
    int32_t Answer() noexcept override { return 42; }
};

TEST(AutomationDispatch, SlotsFollowTheCountingOnesAndAnswerNothing)
{
    const auto probe = core::NewIntf<IProbeDispatch, TProbeDispatch>();
    // The own operation sits after the seven of IInterface and IDispatch.
    using Slot = int32_t (*)(IProbeDispatch*);
    // Reads the object's first word as the address of its method table. Slots 0 to 6 are
    // inherited, so Answer is slot 7; a virtual method added to a base interface would shift it
    // and break binary callers.
    Slot* table = *reinterpret_cast<Slot**>(probe.Get());
    EXPECT_EQ(table[7](probe.Get()), 42);

    // Starting from 5 shows that the zero was written and not merely left there; info below starts
    // non-null for the same reason.
    uint32_t count = 5;
    EXPECT_EQ(probe->GetTypeInfoCount(&count), interfaces::S_OK);
    EXPECT_EQ(count, 0u);
    void* info = &count;
    EXPECT_EQ(probe->GetTypeInfo(0, 0, &info), interfaces::S_OK);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(probe->GetIDsOfNames(IProbeDispatch::IID, nullptr, 0, 0, nullptr), interfaces::S_OK);
    // Invoke reports success although it has no result to give, so a caller cannot tell from the
    // code that nothing ran.
    EXPECT_EQ(probe->Invoke(1, IProbeDispatch::IID, 0, 1, nullptr, nullptr, nullptr, nullptr), interfaces::S_OK);

    // The object answers the dispatch interface and its own.
    EXPECT_TRUE(probe.Query<interfaces::IDispatch>());
    EXPECT_EQ(probe.Query<IProbeDispatch>().Get(), probe.Get());
}

} // namespace
