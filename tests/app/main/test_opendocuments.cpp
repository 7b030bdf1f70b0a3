// The calculation queue and the families of open documents over recording engine
// documents: one batch call or the mixed walk, child documents calculated through
// their parents, and closing one document of a set closing the whole set.
#include "tests/app/windowfixture.h"

#include "app/main/mojdokument.h"
#include "model/newer/documentdata.h"
#include "tests/support/null_enginedoc.h"

#include <QTabBar>
#include <QTest>

namespace {

QStringList& OpenDocsLog()
{
    static QStringList log;
    return log;
}

// An engine document that records its calculations and knows its parents and children.
class TOpenDocsRecordingDoc final : public testsupport::TNullDoc
{
public:
    explicit TOpenDocsRecordingDoc(const QString& Name) : FName(Name) { }
    QString FName;
    std::vector<TOpenDocsRecordingDoc*> Parents;
    std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Doc>> Children;

    void Calculate(interfaces::IFormularzeZUV_DataField*, bool TestOnly, bool, bool FormatOnly, bool FullCalc) override
    {
        OpenDocsLog() << QStringLiteral("%1 test=%2 format=%3 full=%4")
                             .arg(FName)
                             .arg(int(TestOnly))
                             .arg(int(FormatOnly))
                             .arg(int(FullCalc));
    }
    void CalculateDocs(const TDocs& Docs, interfaces::IFormularzeZUV_DataField*, bool TestOnly, bool, bool FormatOnly,
                       bool FullCalc) override
    {
        QStringList names;
        for (const auto& doc : Docs)
            names << static_cast<TOpenDocsRecordingDoc*>(doc.Get())->FName;
        OpenDocsLog() << QStringLiteral("batch %1 test=%2 format=%3 full=%4")
                             .arg(names.join(u','))
                             .arg(int(TestOnly))
                             .arg(int(FormatOnly))
                             .arg(int(FullCalc));
    }
    QString GetID() override { return FName; }
    int32_t ParentDocCount() override { return int32_t(Parents.size()); }
    int32_t ChildDocCount() override { return int32_t(Children.size()); }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetParentDoc(int32_t Index) override
    {
        return platform::IntfPtr<interfaces::IFormularzeZUV_Doc>(Parents.at(size_t(Index)));
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetChildDoc(int32_t Index) override
    {
        return Children.at(size_t(Index));
    }
};

class OpenDocsWindow : public app::TFendoZUVForm
{
public:
    OpenDocsWindow() : TFendoZUVForm(nullptr, true) { }
    using TDocumentsForm::FMojeDokumenty;
};

class OpenDocuments : public apptest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        OpenDocsLog().clear();
        form = new OpenDocsWindow;
        form->FormInitialize(false, false, false);
    }
    platform::IntfPtr<app::IMojDokument> Open(const platform::IntfPtr<TOpenDocsRecordingDoc>& Doc)
    {
        auto entry = core::NewIntf<app::IMojDokument, app::TMojDokument>(form);
        entry->SetDaneDokumentu(
            core::NewIntf<model::IVKD5DaneDokumentu, model::TVKD5DaneDokumentu>(Doc.Get(), nullptr, QString()).Get());
        form->FMojeDokumenty.push_back(entry);
        return entry;
    }
    static platform::IntfPtr<TOpenDocsRecordingDoc> Doc(const char* Name)
    {
        return core::NewIntf<TOpenDocsRecordingDoc>(QString::fromLatin1(Name));
    }
    static void Attach(TOpenDocsRecordingDoc& Parent, const platform::IntfPtr<TOpenDocsRecordingDoc>& Child)
    {
        Parent.Children.push_back(platform::IntfPtr<interfaces::IFormularzeZUV_Doc>(Child.Get()));
        Child->Parents.push_back(&Parent);
    }

    OpenDocsWindow* form = nullptr;
};

TEST_F(OpenDocuments, AQueueOfEqualFlagsIsOneBatchAndMixedFlagsAreCalculatedOneByOne)
{
    const auto a = Doc("A");
    const auto b = Doc("B");
    const auto child = Doc("C");
    Attach(*a, child);
    const auto ea = Open(a);
    const auto eb = Open(b);
    const auto ec = Open(child);

    form->ToCalculate(ea.Get(), true, false);
    form->ToCalculate(ec.Get(), true, false);
    form->ToCalculate(eb.Get(), true, false);
    form->CalculateMojeDokumenty(true, false, false);
    EXPECT_EQ(OpenDocsLog(), QStringList{QStringLiteral("batch A,B test=1 format=0 full=0")})
        << "the child is calculated through its parent";

    OpenDocsLog().clear();
    form->ToCalculate(ea.Get(), false, false);
    form->ToCalculate(eb.Get(), true, false);
    form->ToCalculate(ec.Get(), false, true);
    form->CalculateMojeDokumenty(false, false, true);
    EXPECT_EQ(OpenDocsLog(),
              (QStringList{QStringLiteral("A test=0 format=0 full=1"), QStringLiteral("B test=1 format=0 full=1"),
                           QStringLiteral("C test=0 format=1 full=1")}))
        << "mixed flags: each by its own, all documents with All";
    EXPECT_TRUE(form->MojeDokumentyForCalculate().empty());
}

TEST_F(OpenDocuments, ClosingOneDocumentOfASetClosesTheWholeSet)
{
    const auto parent = Doc("P");
    const auto first = Doc("C1");
    const auto second = Doc("C2");
    const auto single = Doc("S");
    Attach(*parent, first);
    Attach(*parent, second);
    Open(parent);
    Open(first);
    Open(second);
    const auto alone = Open(single);
    form->UpdateAll(nullptr);
    ASSERT_EQ(form->PagesViewerCount(), 4);
    ASSERT_EQ(form->TabBar()->count(), 5);

    const app::TMojeDokumenty family = form->SelectFormulsToDelete({1}); // C1's tab
    QStringList names;
    for (const auto& entry : family)
        names << app::EngineDocOf(entry.Get())->GetID();
    EXPECT_EQ(names, (QStringList{QStringLiteral("P"), QStringLiteral("C1"), QStringLiteral("C2")}))
        << "parents first, then the document, then its children";
    EXPECT_FALSE(alone->GetDeleted());
    form->ClearDeletedMarks();

    form->TabBar()->setCurrentIndex(2);
    form->StartDeferredAction(app::TDocumentsForm::da_Close);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->MojeDokumentyCount() == 1; }, 2000));
    EXPECT_EQ(form->GetMojeDokumenty(0), alone.Get());
    EXPECT_EQ(form->TabBar()->count(), 2);
}

} // namespace
