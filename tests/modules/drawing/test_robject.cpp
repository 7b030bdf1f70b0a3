/*
 * Checks the record object on its own, without a module. One tRObject_implement answers through
 * two interfaces, IRObject with UTF-16 texts and IRObjectA with Windows-1250 texts, and the tests
 * write through one twin and read through the other. Plain values are shared, some texts are
 * shared with conversion, others are stored apart, and each twin has its own font buffer. The
 * remaining tests cover the reference held on the list and the recognition of the class's own
 * objects.
 */
#include "core/lists/stringlistintf.h"
#include "modules/drawing/robject.h"
#include "tests/support/testkit.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>

using namespace modules;
using namespace interfaces;

namespace {

// The returned pointer owns the object, so leaving its scope releases it; the list test depends on
// that.
platform::IntfPtr<tRObject_implement> NewRObject()
{
    return platform::IntfPtr<tRObject_implement>(core::New<tRObject_implement>());
}

// Relies on the implicit conversion to the base, which adjusts the address if needed; a
// reinterpret_cast would not. The result is borrowed and lives only as long as the object.
IRObject* W(tRObject_implement* r)
{
    return r;
}

IRObjectA* A(tRObject_implement* r)
{
    return r;
}

// Numbers start at zero and pointers at null, but a text that was never set is a valid pointer to
// an empty string.
TEST(RObject, StartsEmpty)
{
    auto r = NewRObject();
    EXPECT_FALSE(W(r.Get())->Get_bezBlokady());
    EXPECT_EQ(W(r.Get())->Get_param(), 0);
    EXPECT_EQ(W(r.Get())->Get_zaokr(), 0.0L);
    EXPECT_EQ(W(r.Get())->Get_bufNr(), nullptr);
    EXPECT_EQ(W(r.Get())->Get_classProc().Code, nullptr);
    EXPECT_EQ(W(r.Get())->Get_rysRect().Bottom, 0);
    EXPECT_EQ(W(r.Get())->Get_listaSw(), nullptr);
    // Stops the test on null, because the next line reads through the pointer.
    ASSERT_NE(W(r.Get())->Get_bufTx(), nullptr);
    EXPECT_EQ(W(r.Get())->Get_bufTx()[0], 0);
    EXPECT_STREQ(A(r.Get())->Get_trescStopkiA(), "");
    EXPECT_EQ(W(r.Get())->Get_znakDec(), 0);
    EXPECT_TRUE(r->FontNameW().empty()) << "no font buffer before the first read";
}

// Each plain property written through one twin reads back through both.
TEST(RObject, PlainPropertiesAreSharedByBothTwins)
{
    auto r = NewRObject();
    IRObject* w = W(r.Get());
    IRObjectA* a = A(r.Get());
    // These locals only lend their addresses; the test compares the pointers and never reads
    // through them.
    tRBufDlaNr buf[2]{};
    int32_t colours[10]{};
    // The unary plus turns the captureless lambda into a plain function pointer, which can be
    // stored in the record and compared later.
    auto code = +[](void*, int32_t, const char16_t*, int32_t, int32_t, bool, void**, bool*) noexcept {};
    int token = 0;

    // The setters alternate between the twins, so the loop below reads every value once through
    // the twin that wrote it and once through the other.
    w->Set_bezBlokady(true);
    a->Set_coIlePetla(200);
    w->Set_bufGlobal(uintptr_t(0xDEADBEEFCAFEull));
    a->Set_bufNr(buf);
    w->Set_classProc(TClassProcDlaDLL{code, &token});
    a->Set_DCIn(-5);
    w->Set_exportProc(&token);
    // Does not fit in 16 bits, so narrower storage would change it. Likewise 65535 below would
    // turn negative in a signed 16-bit field.
    a->Set_grPodstawowa_kreski(-70000);
    w->Set_ilePol(65535);
    a->Set_kt(900);
    w->Set_nrKoloruGlownego_ramki(7);
    a->Set_param(0x12345678);
    const TRect rect{1, -2, 3, -4};
    w->Set_rysRect(&rect);
    a->Set_skladDaty(0x2A);
    const TPoint point{-9, 11};
    w->Set_szukanaPoz(&point);
    a->Set_tabKolor(colours);
    w->Set_tekstDlaPola(0xFFFFFFFFu);
    a->Set_typPola(tp_data);
    w->Set_wersjaDIG(3);
    a->Set_wnd(intptr_t(-1));
    w->Set_zaokr(0.005L);

    for (int twin = 0; twin < 2; ++twin) {
        SCOPED_TRACE(twin == 0 ? "IRObject" : "IRObjectA");
        // Takes the same getter of both interfaces and calls the one for the current twin. The
        // conditional needs a common type, so the two getters must return compatible values.
        auto get = [&](auto wide, auto ansi) { return twin == 0 ? (w->*wide)() : (a->*ansi)(); };
        EXPECT_TRUE(get(&IRObject::Get_bezBlokady, &IRObjectA::Get_bezBlokady));
        EXPECT_EQ(get(&IRObject::Get_coIlePetla, &IRObjectA::Get_coIlePetla), 200);
        EXPECT_EQ(get(&IRObject::Get_bufGlobal, &IRObjectA::Get_bufGlobal), uintptr_t(0xDEADBEEFCAFEull));
        EXPECT_EQ(get(&IRObject::Get_bufNr, &IRObjectA::Get_bufNr), buf);
        EXPECT_EQ(get(&IRObject::Get_classProc, &IRObjectA::Get_classProc).Code, code);
        EXPECT_EQ(get(&IRObject::Get_classProc, &IRObjectA::Get_classProc).Data, &token);
        EXPECT_EQ(get(&IRObject::Get_DCIn, &IRObjectA::Get_DCIn), -5);
        EXPECT_EQ(get(&IRObject::Get_exportProc, &IRObjectA::Get_exportProc), &token);
        EXPECT_EQ(get(&IRObject::Get_grPodstawowa_kreski, &IRObjectA::Get_grPodstawowa_kreski), -70000);
        EXPECT_EQ(get(&IRObject::Get_ilePol, &IRObjectA::Get_ilePol), 65535);
        EXPECT_EQ(get(&IRObject::Get_kt, &IRObjectA::Get_kt), 900);
        EXPECT_EQ(get(&IRObject::Get_nrKoloruGlownego_ramki, &IRObjectA::Get_nrKoloruGlownego_ramki), 7);
        EXPECT_EQ(get(&IRObject::Get_param, &IRObjectA::Get_param), 0x12345678);
        const TRect gotRect = get(&IRObject::Get_rysRect, &IRObjectA::Get_rysRect);
        EXPECT_EQ(gotRect.Left, 1);
        EXPECT_EQ(gotRect.Bottom, -4);
        EXPECT_EQ(get(&IRObject::Get_skladDaty, &IRObjectA::Get_skladDaty), 0x2A);
        EXPECT_EQ(get(&IRObject::Get_szukanaPoz, &IRObjectA::Get_szukanaPoz).Y, 11);
        EXPECT_EQ(get(&IRObject::Get_tabKolor, &IRObjectA::Get_tabKolor), colours);
        EXPECT_EQ(get(&IRObject::Get_tekstDlaPola, &IRObjectA::Get_tekstDlaPola), 0xFFFFFFFFu);
        EXPECT_EQ(get(&IRObject::Get_typPola, &IRObjectA::Get_typPola), tp_data);
        EXPECT_EQ(get(&IRObject::Get_wersjaDIG, &IRObjectA::Get_wersjaDIG), 3);
        EXPECT_EQ(get(&IRObject::Get_wnd, &IRObjectA::Get_wnd), intptr_t(-1));
        EXPECT_EQ(get(&IRObject::Get_zaokr, &IRObjectA::Get_zaokr), 0.005L);
    }
}

// The getter hands out a writable buffer, and the object sees the text only when FontNameA or
// FontNameW reads it. Writing one buffer must leave the other empty.
TEST(RObject, EachTwinHasAFontBufferOfItsOwn)
{
    auto r = NewRObject();
    char* ansi = A(r.Get())->Get_czcionkaA();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(ansi[i], 0);
    std::strcpy(ansi, "Arial CE");
    EXPECT_EQ(A(r.Get())->Get_czcionkaA(), ansi) << "the same buffer on every read";
    char16_t* wide = W(r.Get())->Get_czcionka();
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(W(r.Get())->Get_czcionka(), wide);
    // Twelve bytes are the five letters and the terminator, at two bytes each.
    std::memcpy(wide, u"Times", 12);
    EXPECT_EQ(r->FontNameA(), "Arial CE");
    EXPECT_EQ(r->FontNameW(), u"Times");
    // A buffer filled to its end without a terminator is read no further.
    std::memset(ansi, 'x', 50);
    // All 50 characters come back, so the length is limited by the buffer and not by a terminator.
    EXPECT_EQ(r->FontNameA(), std::string(50, 'x'));
}

TEST(RObject, SharedTextsConvertBetweenTwins)
{
    // Member pointers for one shared text per row, so the same four conversions run on every such
    // property.
    const struct
    {
        void (IRObjectA::*setA)(const char*);
        const char16_t* (IRObject::*getW)();
        void (IRObject::*setW)(const char16_t*);
        const char* (IRObjectA::*getA)();
    } cases[] = {
        {&IRObjectA::Set_bufTxA, &IRObject::Get_bufTx, &IRObject::Set_bufTx, &IRObjectA::Get_bufTxA},
        {&IRObjectA::Set_bufTxGrA, &IRObject::Get_bufTxGr, &IRObject::Set_bufTxGr, &IRObjectA::Get_bufTxGrA},
        {&IRObjectA::Set_nPlFontA, &IRObject::Get_nPlFont, &IRObject::Set_nPlFont, &IRObjectA::Get_nPlFontA},
        {&IRObjectA::Set_nPlfont2A, &IRObject::Get_nPlfont2, &IRObject::Set_nPlfont2, &IRObjectA::Get_nPlfont2A},
    };
    for (const auto& c : cases) {
        FZ_ROW(&c - cases);
        // A new object for each row keeps texts from an earlier row out of the result.
        auto r = NewRObject();
        IRObject* w = W(r.Get());
        IRObjectA* a = A(r.Get());
        // "Zażółć" in Windows-1250.
        (a->*c.setA)("Za\xBF\xF3\xB3\xE6");
        // In Windows-1250 the bytes BF, F3, B3 and E6 are ż, ó, ł and ć; taken as Latin-1 they
        // would read differently.
        EXPECT_EQ(QString::fromUtf16((w->*c.getW)()), QStringLiteral("Zażółć"));
        (w->*c.setW)(u"Łódź €");
        // The way back: Ł is A3, ó is F3, ź is 9F and the euro sign is 80.
        EXPECT_STREQ((a->*c.getA)(), "\xA3\xF3\x64\x9F \x80");
        (w->*c.setW)(u"Ж");
        EXPECT_STREQ((a->*c.getA)(), "?") << "a character the code page lacks";
        (a->*c.setA)(nullptr);
        // Setting null clears the text, and the getter still returns a readable empty string.
        EXPECT_EQ((w->*c.getW)()[0], 0);
    }
}

// For these two properties each twin keeps its own text, so a value set through one interface
// leaves the other's empty instead of being converted.
TEST(RObject, SeparateTextsAreNotSeenByTheOtherTwin)
{
    auto r = NewRObject();
    W(r.Get())->Set_trescStopki(u"stopka");
    EXPECT_STREQ(A(r.Get())->Get_trescStopkiA(), "");
    A(r.Get())->Set_dlaSekcjiA("sekcja");
    EXPECT_EQ(W(r.Get())->Get_dlaSekcji()[0], 0);
    EXPECT_STREQ(A(r.Get())->Get_dlaSekcjiA(), "sekcja");
    EXPECT_EQ(QString::fromUtf16(W(r.Get())->Get_trescStopki()), QStringLiteral("stopka"));
}

// The two directions differ. From ANSI the byte is widened unchanged, so B3 becomes U+00B3; from
// wide the character goes through the code page, so ł becomes B3. A letter written on one side may
// therefore not survive a round trip.
TEST(RObject, CharactersStoreOneCodeUnit)
{
    auto r = NewRObject();
    A(r.Get())->Set_separatorDatyA(char(0xA0));
    EXPECT_EQ(W(r.Get())->Get_separatorDaty(), u'\u00A0');
    A(r.Get())->Set_znakDecA(char(0xB3));
    EXPECT_EQ(W(r.Get())->Get_znakDec(), u'\u00B3') << "the byte value itself, not its Windows-1250 letter";
    W(r.Get())->Set_znakDec(u'ł');
    // The cast avoids a negative value where char is signed.
    EXPECT_EQ(uint8_t(A(r.Get())->Get_znakDecA()), 0xB3);
    W(r.Get())->Set_separatorDaty(u'Ж');
    EXPECT_EQ(A(r.Get())->Get_separatorDatyA(), '?');
}

// The object holds one reference to the list, and the getter adds another that the caller must
// release.
TEST(RObject, KeepsACountedReferenceToItsList)
{
    platform::IntfPtr<IStringList> list = core::NewStringList();
    // _AddRef returns the raised count, so subtracting 1 gives the count before the call; the
    // _Release after it undoes the probe.
    const int32_t before = list->_AddRef() - 1;
    list->_Release();
    {
        auto r = NewRObject();
        W(r.Get())->Set_listaSw(list.Get());
        IStringList* got = A(r.Get())->Get_listaSw();
        EXPECT_EQ(got, list.Get());
        EXPECT_EQ(list->_AddRef() - 1, before + 2) << "one kept, one handed out";
        list->_Release();
        // Returns the reference the getter handed out. Without it the count after the block would
        // be one too high.
        got->_Release();
    }
    EXPECT_EQ(list->_AddRef() - 1, before) << "released with the object";
    list->_Release();
}

// FromA and FromW lead from an interface pointer back to the implementing object; a foreign
// address or null gives null.
TEST(RObject, TellsItsOwnObjectsFromOthers)
{
    auto r = NewRObject();
    EXPECT_EQ(tRObject_implement::FromA(A(r.Get())), r.Get());
    EXPECT_EQ(tRObject_implement::FromW(W(r.Get())), r.Get());
    int notAnObject = 0;
    EXPECT_EQ(tRObject_implement::FromA(reinterpret_cast<IRObjectA*>(&notAnObject)), nullptr);
    EXPECT_EQ(tRObject_implement::FromA(nullptr), nullptr);
}

} // namespace
