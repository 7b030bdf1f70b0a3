/*
 * Exercises the formula-field settings object through its two faces, the wide-text interface and
 * the 8-bit one, which share one set of stored values. Tests build a fresh object on a fake owner,
 * set values through one face and often read them back through the other. The owner plays the
 * surrounding calculation: it records the decimals, rounding, amount ending and errors passed to
 * it, and supplies the streams from which the tax-scale block is built. The last tests cover an
 * owner that throws and the reference counts of string lists.
 */
#include "calc/settings/robjectpolaformul.h"
#include "core/base/interfacedobject.h"
#include "core/lists/stringlistintf.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/text.h"
#include "tests/calc/settings/fakerobjectowner.h"

#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#include <cstring>
#include <stdexcept>

namespace {

using calc::TRObjectPolaFormul_Implement;
using interfaces::IRObjectPolaFormul;
using interfaces::IRObjectPolaFormulA;
using interfaces::TShortString;
using platform::IntfPtr;
using testsupport::TFakeRObjectOwner;

// Copies by explicit length rather than up to a terminator, so a text made of one NUL character
// comes back as one character and not as an empty string. The copy is made while the holder is
// still alive.
QString TakeSetting(interfaces::TWideStr s)
{
    interfaces::WideStrHolder holder(s);
    return QString::fromUtf16(holder.Get(), holder.Length());
}

// Decodes just the counted bytes as Windows-1250, so nothing after Length matters.
QString ShortText(const TShortString& s)
{
    return platform::DecodeCp1250(QByteArrayView(s.Text, s.Length));
}

// The bytes are stored as given, so non-ASCII signs must be written as Windows-1250 escapes. The
// length has to fit in one byte, which limits the text to 255 characters.
TShortString MakeShort(const char* text)
{
    TShortString s{};
    s.Length = uint8_t(std::strlen(text));
    std::memcpy(s.Text, text, s.Length);
    return s;
}

// The owner is declared before the object because the object is built with a pointer to it;
// members are destroyed in reverse order, so the owner also outlives the object.
struct PolaSettings
{
    TFakeRObjectOwner owner;
    IntfPtr<TRObjectPolaFormul_Implement> object{core::New<TRObjectPolaFormul_Implement>(&owner)};
    IRObjectPolaFormul& wide() { return *object; }
    IRObjectPolaFormulA& ansi() { return *object; }
};

TEST(RObjectPolaFormul, NewObjectHasTheDefaults)
{
    PolaSettings s;
    EXPECT_EQ(s.wide().Get_dokladnoscKwot(), 10);
    EXPECT_EQ(s.wide().Get_dokladnoscProc(), 10);
    EXPECT_EQ(s.wide().Get_zaokraglenieKwot(), 0.0L);
    EXPECT_EQ(TakeSetting(s.wide().Get_znakDziesietny()), u",");
    const TShortString ansi = s.ansi().Get_znakDziesietnyA();
    EXPECT_EQ(ansi.Length, 1);
    EXPECT_EQ(ansi.Text[0], ',');
    EXPECT_FALSE(s.wide().Get_bylZapisWyniku());
    EXPECT_EQ(s.wide().Get_separatorDaty(), 0);
    EXPECT_EQ(s.wide().Get_tabNumPol(), nullptr);
}

TEST(RObjectPolaFormul, ThousandsSignWithoutAnyGivesNulUnlessMarkedSet)
{
    PolaSettings s;
    // The expected value is a one-character string holding NUL, which differs from an empty
    // string.
    EXPECT_EQ(TakeSetting(s.wide().Get_znakTysiecy()), QString(QChar(0)));
    // Marked as set with nothing stored: clashes with the (empty) stored decimal sign,
    // so the first read already answers the fixed sign.
    s.wide().Set_jestZnaktysiecy(true);
    EXPECT_EQ(TakeSetting(s.wide().Get_znakTysiecy()), u".");
    EXPECT_EQ(TakeSetting(s.wide().Get_znakTysiecy()), u".");
    EXPECT_EQ(TakeSetting(s.wide().Get_znakDziesietny()), u",");
}

TEST(RObjectPolaFormul, ThousandsSignClashingWithDecimalSignIsFixedFromTheFirstRead)
{
    struct Case
    {
        const char16_t* decimal;
        const char16_t* thousands;
        // What every read must give: a clash on "." turns the thousands sign into ",", a clash on
        // another sign turns it into ".", and without a clash the sign stays as set.
        const char16_t* read;
    } cases[] = {
        {u".", u".", u","},
        {u",", u",", u"."},
        {u"\u00B7", u"\u00B7", u"."},
        {u",", u" ", u" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.decimal).toStdString());
        PolaSettings s;
        s.wide().Set_znakTysiecy(c.thousands);
        // The equal pair is complete only after this second setter, so a check made just when the
        // thousands sign is set would miss it.
        s.wide().Set_znakDziesietny(c.decimal);
        EXPECT_TRUE(s.wide().Get_jestZnaktysiecy());
        EXPECT_EQ(TakeSetting(s.wide().Get_znakTysiecy()), QString::fromUtf16(c.read));
        EXPECT_EQ(TakeSetting(s.wide().Get_znakTysiecy()), QString::fromUtf16(c.read));
        EXPECT_EQ(ShortText(s.ansi().Get_znakTysiecyA()), QString::fromUtf16(c.read));
    }
}

TEST(RObjectPolaFormul, DecimalSignIsStoredUnchecked)
{
    PolaSettings s;
    // Two characters are accepted and returned whole, although the setting is meant for a sign.
    s.wide().Set_znakDziesietny(u"ab");
    EXPECT_EQ(TakeSetting(s.wide().Get_znakDziesietny()), u"ab");
    const TShortString sign = MakeShort("\xB7"); // U+00B7 in Windows-1250
    s.ansi().Set_znakDziesietnyA(&sign);
    EXPECT_EQ(TakeSetting(s.wide().Get_znakDziesietny()), u"\u00B7");
}

TEST(RObjectPolaFormul, TextsAreSharedBetweenTheTwoModes)
{
    PolaSettings s;
    s.wide().Set_alias(u"Żółw");
    // These are the Windows-1250 bytes of the same word: AF, F3 and B3 stand for its first three
    // letters, and "w" is plain ASCII.
    EXPECT_STREQ(s.ansi().Get_aliasA(), "\xAF\xF3\xB3w");
    s.ansi().Set_bufTxA("\xB9\xE6");
    EXPECT_EQ(QString::fromUtf16(s.wide().Get_bufTx()), u"ąć");
    s.wide().Set_formatDaty(u"dd.MM.yyyy");
    EXPECT_EQ(ShortText(s.ansi().Get_formatDatyA()), u"dd.MM.yyyy");
    const TShortString format = MakeShort("yyyy-MM-dd");
    s.ansi().Set_formatDatyFormulA(&format);
    EXPECT_EQ(TakeSetting(s.wide().Get_formatDatyFormul()), u"yyyy-MM-dd");
    s.wide().Set_separatorDaty(u'\u0141');
    // The separator does not go through the code page as the texts do: U+0141 loses its high byte
    // and becomes 0x41, the letter "A".
    EXPECT_EQ(s.ansi().Get_separatorDatyA(), char(0x41)); // the low byte
    s.ansi().Set_separatorDatyA(char(0xB7));
    // Where char is signed, 0xB7 is negative, and plain widening would give 0xFFB7 instead of
    // 0x00B7.
    EXPECT_EQ(s.wide().Get_separatorDaty(), u'\u00B7'); // zero-extended
    // A null pointer clears the text, and the next read counts as empty.
    s.wide().Set_alias(nullptr);
    EXPECT_EQ(QString::fromUtf16(s.wide().Get_alias()), QString());
}

TEST(RObjectPolaFormul, LongTextsAreCutToAShortString)
{
    PolaSettings s;
    const QString text(300, QChar(u'x'));
    // Of the 300 characters 255 remain, the most that a one-byte length can state.
    s.wide().Set_formatDaty(reinterpret_cast<const char16_t*>(text.utf16()));
    EXPECT_EQ(s.ansi().Get_formatDatyA().Length, 255);
}

TEST(RObjectPolaFormul, PrecisionAndRoundingReachTheAmountFieldBeingCalculated)
{
    for (const int32_t type : {int32_t(interfaces::vt_Float), int32_t(interfaces::vt_Currency)}) {
        PolaSettings s;
        s.owner.calculatedType = type;
        s.wide().Set_dokladnoscKwot(2);
        EXPECT_EQ(s.owner.dec, 2);
        s.wide().Set_dokladnoscProc(3);
        // Both precisions go to the same decimals setting of the owner, so 3 replaces 2 there,
        // while the object keeps the two values apart, as the getters below show.
        EXPECT_EQ(s.owner.dec, 3);
        s.wide().Set_zaokraglenieKwot(0.5L);
        EXPECT_EQ(s.owner.round, 0.5L);
        EXPECT_EQ(s.wide().Get_dokladnoscKwot(), 2);
        EXPECT_EQ(s.wide().Get_dokladnoscProc(), 3);
    }
    // For a field of another type the values are still stored in the object, but the owner is not
    // called, so its initial -1 stays.
    for (const int32_t type : {-1, int32_t(interfaces::vt_Int), int32_t(interfaces::vt_Text)}) {
        PolaSettings s;
        s.owner.calculatedType = type;
        s.wide().Set_dokladnoscKwot(2);
        s.wide().Set_zaokraglenieKwot(1);
        EXPECT_EQ(s.owner.dec, -1);
        EXPECT_EQ(s.owner.round, -1);
        EXPECT_EQ(s.wide().Get_dokladnoscKwot(), 2);
    }
}

TEST(RObjectPolaFormul, AmountEndingIsWrittenToTheDocument)
{
    PolaSettings s;
    s.wide().Set_zakanczanieKwotBezDec(true);
    // The fake keeps this as an int starting at -1, so a recorded false (0) can be told from no
    // call at all.
    EXPECT_EQ(s.owner.terminates, 1);
    EXPECT_TRUE(s.wide().Get_zakanczanieKwotBezDec());
    s.ansi().Set_zakanczanieKwotBezDec(false);
    EXPECT_EQ(s.owner.terminates, 0);
}

TEST(RObjectPolaFormul, TaxScaleBlockIsBuiltOnceFromTheStream)
{
    PolaSettings s;
    // The wanted stream stands second and in mixed case, so the search must pass over other
    // symbols and ignore letter case.
    s.owner.streams = {{u"OTHER"_qs, u"1.5"_qs}, {u"progressivePIT"_qs, u"0.17;85528"_qs}};
    const intptr_t h = s.wide().Get_hStrukPodDoch();
    ASSERT_NE(h, 0);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(h)), u"0,17;85528"); // "," by default
    // Ten characters and the terminating zero. The length is asked of the runtime's array, so the
    // handle must point to such an array and not to a bare buffer.
    EXPECT_EQ(FzArrayLength(reinterpret_cast<void*>(h)), 11);
    EXPECT_EQ(s.wide().Get_hStrukPodDoch(), h);
    // The fake counts each DataStreamCount call as one search; the second read was answered from
    // the held block.
    EXPECT_EQ(s.owner.streamSearches, 1);
    // Freeing the old block before comparing the handles would leave the object holding freed
    // memory here.
    s.wide().Set_hStrukPodDoch(h); // the held block again: kept
    EXPECT_EQ(s.wide().Get_hStrukPodDoch(), h);
    s.wide().Set_hStrukPodDoch(0); // frees it; the next read builds a new one
    // Checked only against zero, because the allocator may hand out the old address again.
    EXPECT_NE(s.wide().Get_hStrukPodDoch(), 0);
    EXPECT_EQ(s.owner.streamSearches, 2);
}

TEST(RObjectPolaFormul, TaxScaleBlockOfAnAnsiModuleIsEightBit)
{
    PolaSettings s;
    s.owner.wide = false;
    // The sign has to be set before the first read, since that read builds the text and the block
    // is then kept.
    s.wide().Set_znakDziesietny(u".");
    s.owner.streams = {{u"PROGRESSIVEPIT"_qs, u"0.32"_qs}};
    const intptr_t h = s.ansi().Get_hStrukPodDoch();
    ASSERT_NE(h, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(h), "0.32");
}

TEST(RObjectPolaFormul, TaxScaleWithoutStreamIsZeroAndSearchedAgain)
{
    PolaSettings s;
    EXPECT_EQ(s.wide().Get_hStrukPodDoch(), 0);
    EXPECT_EQ(s.wide().Get_hStrukPodDoch(), 0);
    // A zero result is not remembered, so each read searches again and a stream added later is
    // found.
    EXPECT_EQ(s.owner.streamSearches, 2);
    s.owner.streams = {{u"PROGRESSIVEPIT"_qs, u"x"_qs}};
    EXPECT_NE(s.wide().Get_hStrukPodDoch(), 0);
}

TEST(RObjectPolaFormul, PlainPropertiesKeepWhatWasSet)
{
    PolaSettings s;
    s.wide().Set_numerPola(12);
    s.ansi().Set_ostIndexBledu(-3);
    s.wide().Set_WynikKwota(12.5L);
    s.wide().Set_typPola(interfaces::tp_data);
    s.wide().Set_nieDajBleduNiezgodnosci(true);
    // The object only has to carry this record; the procedure is null and is not called, and the
    // Data pointer is compared at the end.
    interfaces::TClassProcDlaDLL proc{nullptr, &s};
    s.wide().Set_classProc(proc);
    EXPECT_EQ(s.ansi().Get_numerPola(), 12);
    EXPECT_EQ(s.wide().Get_ostIndexBledu(), -3);
    EXPECT_EQ(s.ansi().Get_WynikKwota(), 12.5L);
    EXPECT_EQ(s.ansi().Get_typPola(), interfaces::tp_data);
    EXPECT_TRUE(s.ansi().Get_nieDajBleduNiezgodnosci());
    EXPECT_EQ(s.ansi().Get_classProc().Data, &s);
}

// A failing owner is reported to the module's error list, never thrown to the module.
class TThrowingOwner : public TFakeRObjectOwner
{
public:
    void SetTerminatesAmountWithoutDecimal(bool) override { throw std::runtime_error("no document"); }
    int32_t DataStreamCount() override { throw std::runtime_error("no streams"); }
};

TEST(RObjectPolaFormul, FailuresGoToTheModuleErrorList)
{
    TThrowingOwner owner;
    IntfPtr<TRObjectPolaFormul_Implement> object(core::New<TRObjectPolaFormul_Implement>(&owner));
    object->Set_zakanczanieKwotBezDec(true);
    // The value stays stored although passing it to the owner failed.
    EXPECT_TRUE(object->Get_zakanczanieKwotBezDec());
    EXPECT_EQ(object->Get_hStrukPodDoch(), 0);
    ASSERT_EQ(owner.errors.size(), 2);
    // Each entry is the property name, a colon and the exception's message, in the order of the
    // failures.
    EXPECT_EQ(owner.errors[0], u"zakanczanieKwotBezDec: no document");
    EXPECT_EQ(owner.errors[1], u"hStrukPodDoch: no streams");
}

TEST(RObjectPolaFormul, StringListsAreHandedOutWithAReference)
{
    PolaSettings s;
    IntfPtr<interfaces::IStringList> list = core::NewStringList();
    // _AddRef returns the new count, so taking one off gives the count before this probe; the
    // _Release after it undoes the probe.
    const int32_t before = list->_AddRef() - 1;
    list->_Release();
    s.wide().Set_tabPodpol(list.Get());
    interfaces::IStringList* got = s.ansi().Get_tabPodpol();
    EXPECT_EQ(got, list.Get());
    EXPECT_EQ(list->_AddRef() - 1, before + 2); // the object's and the caller's
    list->_Release();
    // Gives back the reference that the getter handed to the caller; without it the list would
    // never be freed.
    got->_Release();
    s.wide().Set_tabPodpol(nullptr);
    EXPECT_EQ(s.wide().Get_tabPodpol(), nullptr);
}

} // namespace
