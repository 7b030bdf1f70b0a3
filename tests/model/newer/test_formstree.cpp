/*
 * Checks the tree that sorts a catalogue of forms by section, along with the lookup of data
 * sections by ID and the modified mark of a note. A fake manager holds the forms, each form holds
 * its sections, and sections can nest. CreateSectionFormsTree reads them together with a reference
 * day number, returns the root and reports through its last argument whether a form is not
 * off-line. The tests reach the four branches by fixed position: 0 all forms, 1 the up-to-date
 * ones, 2 the outdated ones, 3 the test versions.
 */
#include "builders.h"
#include "fakes.h"

#include "model/newer/datasections.h"
#include "model/newer/formstree.h"
#include "model/newer/notes.h"

#include <gtest/gtest.h>

using namespace model;
using namespace builders;

namespace {

// Section with a fixed name and subsections. The subsections go into the constructor ready-made,
// so nested sections are built from the innermost outwards.
class TFakeSection : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormSectionAccess>
{
public:
    explicit TFakeSection(QString name, std::vector<IntfPtr<interfaces::IFormSectionAccess>> subs = {})
        : name_(std::move(name)), subs_(std::move(subs))
    { }
    QString Get_Name() override { return name_; }
    int32_t Get_SubsectionsCount() override { return int32_t(subs_.size()); }
    // at() throws on an index out of range, and a negative one becomes a huge size_t, so a wrong
    // loop in the tree builder shows up at once.
    IntfPtr<interfaces::IFormSectionAccess> Get_Subsections(int32_t Index) override { return subs_.at(size_t(Index)); }

private:
    QString name_;
    std::vector<IntfPtr<interfaces::IFormSectionAccess>> subs_;
};

// Makes a form with flat sections; nested ones are assigned to the form afterwards. Section names
// are read as UTF-8 because they may hold Polish letters.
IntfPtr<fakes::TFakeFormParam> Form(const char* symbol, std::vector<const char*> sections)
{
    IntfPtr<fakes::TFakeFormParam> form(core::New<fakes::TFakeFormParam>());
    form->symbol = QString::fromLatin1(symbol);
    for (const char* s : sections)
        form->sections.emplace_back(core::New<TFakeSection>(QString::fromUtf8(s)));
    return form;
}

// Lists the direct children only, in tree order, so a check covers both content and sorting of one
// level.
QStringList Captions(const TSectionFormsTreeNode* node)
{
    QStringList captions;
    for (int i = 0; i < node->NodeCount(); ++i)
        captions << node->GetNodes(i)->Value().Section;
    return captions;
}

TEST(FormsTree, EmptyCatalogueGivesTheFourBranches)
{
    IntfPtr<fakes::TFakeManager> manager(core::New<fakes::TFakeManager>());
    // Starts as true to show that the call resets it when there are no forms.
    bool notOffLine = true;
    auto root = CreateSectionFormsTree(manager.Get(), 46000, notOffLine);
    EXPECT_EQ(root->Value().Section, "Dovavivazu");
    EXPECT_EQ(Captions(root.get()), (QStringList{"Wszystkie", "Najaktualniejsze", "Nieaktualne", "Testowe"}));
    EXPECT_FALSE(notOffLine);
    EXPECT_TRUE(root->GetNodes(3)->Value().TestVersion);
    EXPECT_FALSE(root->GetNodes(2)->Value().Current);
}

TEST(FormsTree, FormsSitUnderTheirSectionsInPolishOrder)
{
    IntfPtr<fakes::TFakeManager> manager(core::New<fakes::TFakeManager>());
    IntfPtr<fakes::TFakeFormParam> b = Form("B", {"b"});
    IntfPtr<fakes::TFakeFormParam> a = Form("A", {"A", "Żurek"});
    IntfPtr<fakes::TFakeFormParam> z = Form("Z", {"zeta"});
    IntfPtr<fakes::TFakeFormParam> old = Form("OLD", {"b"});
    old->endDate = 45999; // a day before the reference date
    IntfPtr<fakes::TFakeFormParam> open = Form("OPEN", {});
    open->testVersion = true;
    // One form that is not off-line is enough to set the flag, which starts as false here.
    open->offLine = false;
    manager->forms = {b, a, z, old, open};
    bool notOffLine = false;
    auto root = CreateSectionFormsTree(manager.Get(), 46000, notOffLine);
    EXPECT_TRUE(notOffLine);

    const TSectionFormsTreeNode* all = root->GetNodes(0);
    // The order comes from the captions and not from the catalogue, where the form with section
    // "b" stands first.
    EXPECT_EQ(Captions(all), (QStringList{"A", "b", "zeta", "Żurek"}));
    // Form A sits under two sections but counts once, and OPEN counts without having a section: B,
    // A, Z, OLD and OPEN make 5.
    EXPECT_EQ(all->Value().FormParamCount(), 5);
    EXPECT_EQ(all->GetNodes(1)->Value().FormParamCount(), 2); // B and OLD
    EXPECT_EQ(Captions(root->GetNodes(1)), (QStringList{"A", "b", "zeta", "Żurek"}));
    EXPECT_EQ(root->GetNodes(1)->GetNodes(1)->Value().FormParamCount(), 1); // OLD is out of date
    EXPECT_EQ(Captions(root->GetNodes(2)), QStringList{"b"});
    EXPECT_FALSE(root->GetNodes(2)->GetNodes(0)->Value().Current);
    EXPECT_EQ(root->GetNodes(3)->Value().FormParamCount(), 1); // OPEN, without sections
    EXPECT_EQ(root->GetNodes(3)->NodeCount(), 0);
    // Valid positions are 0 to 4; the one just past the end gives an empty answer.
    EXPECT_FALSE(all->Value().GetFormParam(5));
}

TEST(FormsTree, SubsectionsNestBelowTheirSection)
{
    IntfPtr<fakes::TFakeManager> manager(core::New<fakes::TFakeManager>());
    const auto section = [](const char* name, std::vector<IntfPtr<interfaces::IFormSectionAccess>> subs = {}) {
        return IntfPtr<interfaces::IFormSectionAccess>(core::New<TFakeSection>(QString::fromUtf8(name), subs));
    };
    IntfPtr<fakes::TFakeFormParam> a = Form("A", {});
    a->sections = {section("PIT", {section("roczne", {section("2025")}), section("miesięczne")})};
    IntfPtr<fakes::TFakeFormParam> b = Form("B", {});
    // Sections of different forms merge when their names match on the same path, so B joins the
    // PIT and "roczne" nodes of A.
    b->sections = {section("PIT", {section("roczne")})};
    manager->forms = {a, b};
    bool notOffLine = false;
    auto root = CreateSectionFormsTree(manager.Get(), 46000, notOffLine);
    const TSectionFormsTreeNode* pit = root->GetNodes(0)->GetNodes(0);
    EXPECT_EQ(pit->Value().Section, "PIT");
    // A reaches PIT through several subsections and still counts once there, which with B makes 2.
    EXPECT_EQ(pit->Value().FormParamCount(), 2);
    EXPECT_EQ(Captions(pit), (QStringList{"miesięczne", "roczne"}));
    const TSectionFormsTreeNode* yearly = pit->GetNodes(1);
    EXPECT_EQ(yearly->Value().FormParamCount(), 2); // A and B share it
    EXPECT_EQ(Captions(yearly), QStringList{"2025"});
    EXPECT_EQ(yearly->GetNodes(0)->Value().FormParamCount(), 1);
    EXPECT_EQ(pit->GetNodes(0)->Value().FormParamCount(), 1);
}

TEST(DataSections, FindByIdTakesTheFirstExactMatch)
{
    std::vector<Holder> keep;
    auto* list = Make<TVKD5ListaDefinicjiSekcjiDanych>(keep);
    // The ID "s1" occurs twice, so the lookup has to choose; it takes the earlier one.
    const std::pair<const char*, const char*> sections[] = {{"s1", "Pierwsza"}, {"s2", "Druga"}, {"s1", "Trzecia"}};
    for (const auto& [id, name] : sections) {
        auto* section = Make<TVKD5DefinicjaSekcjiDanych>(keep);
        EXPECT_TRUE(section->AddAttribute(QStringLiteral("ID"), QString::fromLatin1(id)));
        // The name arrives as a value without a name of its own, while the ID is an attribute.
        section->AddValue(QString::fromUtf8(name));
        Add(list, section);
    }
    ASSERT_TRUE(list->FindByIDSection(QStringLiteral("s1")));
    EXPECT_EQ(list->FindByIDSection(QStringLiteral("s1"))->Nazwa(), "Pierwsza");
    EXPECT_FALSE(list->FindByIDSection(QStringLiteral("S1")));
}

TEST(Notes, NewNoteIsNotModified)
{
    IntfPtr<IVKD5Note> note(core::New<TVKD5Note>());
    note->SetID(QStringLiteral("P1"));
    note->SetCaption(QStringLiteral("poz.1"));
    note->SetModified(true);
    note->SetText(QStringLiteral("tekst"));
    // The mark reads false even after SetModified(true) followed by SetText, so filling a new note
    // through its setters does not make it count as modified.
    EXPECT_FALSE(note->GetModified());
    EXPECT_EQ(note->GetText(), "tekst");
}

} // namespace
