/*
 * Checks the typed wrappers that give XML elements of search results and reports named getters and
 * setters. Recorded replies are cut and parsed as the connection would do it, then bound to a root
 * wrapper whose records are read; small inline documents serve the tests that edit. The wrappers
 * work on the document's own nodes, so changes made through them show up in its XML.
 */
#include "lookup/records/raportceidg.h"
#include "lookup/records/raportpozostala.h"
#include "lookup/records/raportrolnicza.h"
#include "lookup/records/xmlszukaj.h"
#include "lookup/soap/guscalls.h"
#include "platform/runtime/exception.h"
#include "tests/lookup/support/lookupfixture.h"

#include <gtest/gtest.h>

using namespace lookup;
using lookuptest::ReadFixture;
using platform::IntfPtr;

namespace {

// The document a recorded reply carries, as the call wrappers cut it out.
IntfPtr<IXMLDocument> Document(const char* fixture, const char* element)
{
    const QString reply = QString::fromUtf8(ReadFixture(QStringLiteral("replies/") + QLatin1String(fixture)));
    // The result element holds the document as escaped text, so it has to be cut out and unescaped
    // before it can be parsed.
    return LoadXMLDocument(CutGUSResult(reply, QLatin1String(element), TGUSUnescape::KeepLineBreaks));
}

IntfPtr<IXMLDocument> Report(const char* fixture)
{
    // All report kinds arrive in the same result element; the fixture alone decides which one it
    // is.
    return Document(fixture, "DanePobierzPelnyRaportResult");
}

// Tells whether a node answers to the interface T, judged by its identifier and not by its C++
// type.
template <class T>
bool Queries(IXMLNode* node)
{
    void* p = nullptr;
    const bool ok = node->QueryInterface(T::IID, &p) == platform::S_OK;
    // A successful query hands over a reference. Releasing it here leaves the count as it was, so
    // asking does not keep the node alive.
    if (ok)
        static_cast<T*>(p)->_Release();
    return ok;
}

} // namespace

TEST(SearchRecords, ReadsEveryRecordAsItStands)
{
    // The document pointer is a temporary, so the reads below depend on the root wrapper keeping
    // its nodes alive.
    const auto root = BindSzukajRoot(Document("szukaj_three.txt", "DaneSzukajResult").Get());
    ASSERT_EQ(root->Count(), 3);
    const auto first = root->Get_dane(0);
    EXPECT_EQ(first->Get_Regon(), QStringLiteral("012345678"));
    EXPECT_EQ(first->Get_Nazwa(), QStringLiteral("PRZYKŁADOWA SPÓŁKA \"ALFA\" & WSPÓLNICY SP. J."));
    EXPECT_EQ(first->Get_Gmina(), QStringLiteral("Śródmieście"));
    EXPECT_EQ(first->Get_KodPocztowy(), QStringLiteral("00-950"));
    EXPECT_EQ(first->Get_Ulica(), QStringLiteral("ul. Testowa"));
    EXPECT_EQ(root->Get_dane(1)->Get_Typ(), QStringLiteral("LP"));
    const auto last = root->Get_dane(2);
    EXPECT_EQ(last->Get_Regon(), QStringLiteral("111222333"));
    EXPECT_EQ(last->Get_Typ(), QStringLiteral(" F ")); // not trimmed
    EXPECT_EQ(last->Get_SilosID(), QStringLiteral("2"));
    EXPECT_EQ(last->Get_Ulica(), QString()); // an empty element
    EXPECT_EQ(root->Get(2)->NodeName(), QStringLiteral("dane"));
    // 3 is one past the last of three records and -1 lies before the first; both must raise an
    // error instead of giving an empty record.
    for (int bad : {3, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(root->Get_dane(bad), platform::EListError);
    }
}

// Follows one collection through every edit. Written as Regon values it goes 1 2, then 1 2 3 after
// Add, 0 1 2 3 after Insert, 0 2 3 after Remove and 2 3 after Delete.
TEST(SearchRecords, EditsTheCollection)
{
    const auto doc =
        LoadXMLDocument(QStringLiteral("<root><dane><Regon>1</Regon></dane><x/><dane><Regon>2</Regon></dane></root>"));
    const auto root = BindSzukajRoot(doc.Get());
    EXPECT_EQ(root->Count(), 2); // only "dane" children count
    const auto added = root->Add();
    added->Set_Regon(QStringLiteral("3"));
    added->Set_Nazwa(QStringLiteral("A & B"));
    root->Insert(0)->Set_Regon(QStringLiteral("0"));
    ASSERT_EQ(root->Count(), 4);
    EXPECT_EQ(root->Get_dane(0)->Get_Regon(), QStringLiteral("0"));
    EXPECT_EQ(root->Get_dane(3)->Get_Nazwa(), QStringLiteral("A & B"));
    // Remove takes the record itself and returns the index it had, here 1.
    EXPECT_EQ(root->Remove(root->Get_dane(1).Get()), 1);
    root->Delete(0);
    EXPECT_EQ(root->Get_dane(0)->Get_Regon(), QStringLiteral("2"));
    // The removed records' wrappers stay usable.
    EXPECT_EQ(added->Get_Regon(), QStringLiteral("3"));
    // Removes the records but leaves the unrelated "x" element, which the final XML confirms.
    root->Clear();
    EXPECT_EQ(root->Count(), 0);
    EXPECT_EQ(doc->XML(), QStringLiteral("<root><x/></root>"));
}

// A getter returns an empty string both for an element that is missing and for one that is empty,
// so callers cannot tell the two apart.
TEST(ReportRecords, ReadTheirElements)
{
    const auto ceidg = BindCeidgRoot(Report("raport_ceidg.txt").Get())->Get_dane();
    EXPECT_EQ(ceidg->Get_fiz_regon9(), QStringLiteral("012345678"));
    EXPECT_EQ(ceidg->Get_fiz_adSiedzNumerNieruchomosci(), QStringLiteral("5"));
    EXPECT_EQ(ceidg->Get_fiz_adSiedzNumerLokalu(), QStringLiteral("12"));
    EXPECT_EQ(ceidg->Get_fiz_adSiedzGmina_Nazwa(), QStringLiteral("Śródmieście"));
    // Two elements with nearly the same name, differing in prefix and in one capital letter, hold
    // different addresses. Mixing them up would go unnoticed without this pair.
    EXPECT_EQ(ceidg->Get_fiz_adresStronyinternetowej(), QStringLiteral("www.testowy.example"));
    EXPECT_EQ(ceidg->Get_fizC_adresStronyInternetowej(), QStringLiteral("www.ceidg.example"));
    EXPECT_EQ(ceidg->Get_fizC_OrganRejestrowy_Nazwa(), QStringLiteral("MINISTER TESTÓW"));
    EXPECT_EQ(ceidg->Get_fiz_adresEmail2(), QString()); // missing
    EXPECT_EQ(ceidg->Get_fizC_numerwRejestrzeEwidencji(), QString()); // empty

    const auto farming = BindRolniczaRoot(Report("raport_rolnicza.txt").Get())->Get_dane();
    EXPECT_EQ(farming->Get_fiz_adSiedzNumerNieruchomosci(), QStringLiteral("7"));
    EXPECT_EQ(farming->Get_fiz_adSiedzNumerLokalu(), QString());

    const auto other = BindPozostalaRoot(Report("raport_pozostala.txt").Get())->Get_dane();
    EXPECT_EQ(other->Get_fizP_numerwRejestrzeEwidencji(), QStringLiteral("A-17"));
    EXPECT_EQ(other->Get_fiz_adSiedzNumerLokalu(), QStringLiteral("3"));
}

TEST(ReportRecords, WritingCreatesMissingElements)
{
    // Starts without even a "dane" element, so the wrapper has to supply the record as well as its
    // fields.
    const auto doc = LoadXMLDocument(QStringLiteral("<root/>"));
    const auto dane = BindRolniczaRoot(doc.Get())->Get_dane();
    // Reading must not create the element. Had it done so, fiz_nazwa would stand before
    // fiz_adSiedzNumerLokalu in the XML below.
    EXPECT_EQ(dane->Get_fiz_nazwa(), QString());
    dane->Set_fiz_adSiedzNumerLokalu(QStringLiteral("4a"));
    dane->Set_fiz_nazwa(QStringLiteral("X"));
    // The second write replaces the text of the existing element and adds no second one.
    dane->Set_fiz_nazwa(QStringLiteral("Y"));
    EXPECT_EQ(doc->XML(),
              QStringLiteral("<root><dane><fiz_adSiedzNumerLokalu>4a</fiz_adSiedzNumerLokalu>"
                             "<fiz_nazwa>Y</fiz_nazwa></dane></root>"));
}

// The interface is decided by the bind function used and not by the document, so one document can
// be bound as each kind in turn.
TEST(ReportRecords, AnswerTheirOwnInterfaceIdentifiers)
{
    const auto doc = LoadXMLDocument(QStringLiteral("<root><dane/></root>"));
    const auto ceidg = BindCeidgRoot(doc.Get());
    EXPECT_TRUE(Queries<IXMLCeidgRoot>(ceidg.Get()));
    EXPECT_FALSE(Queries<IXMLRolniczaRoot>(ceidg.Get()));
    EXPECT_TRUE(Queries<IXMLCeidgRoot_dane>(ceidg->Get_dane().Get()));
    EXPECT_TRUE(Queries<IXMLPozostalaRoot_dane>(BindPozostalaRoot(doc.Get())->Get_dane().Get()));
    EXPECT_TRUE(Queries<IXMLRolniczaRoot_dane>(BindRolniczaRoot(doc.Get())->Get_dane().Get()));
    const auto search = BindSzukajRoot(doc.Get());
    EXPECT_TRUE(Queries<IXMLSzukajRoot>(search.Get()));
    EXPECT_TRUE(Queries<IXMLSzukajRoot_dane>(search->Get_dane(0).Get()));
    // Both record wrappers sit on a "dane" element, yet each must refuse the other's identifier.
    EXPECT_FALSE(Queries<IXMLCeidgRoot_dane>(search->Get_dane(0).Get()));
}
