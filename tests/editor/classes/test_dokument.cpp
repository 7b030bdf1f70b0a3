// A document in the editor over a real engine document: the engine's notices (a save
// that clears the modified flag, every field cleared) show the named fields' texts on
// the page, and a document that went or took other data is no longer told.
#include "calc/document/tecla3document.h"
#include "calc/fields/textfield.h"
#include "core/base/interfacedobject.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/rysownik.h"
#include "model/newer/documentdata.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_environment.h"

#include <gtest/gtest.h>

using namespace editor;
using namespace pagetest;
using platform::IntfPtr;

namespace {

// A page with the rectangles and labels of the text fields 1 and 2 of an engine document.
class EngineDokument : public ::testing::Test
{
protected:
    static void AddTextFields(calc::document::TTecla3Fields* Engine)
    {
        for (int number : {1, 2}) {
            IntfPtr<calc::TTekstField> field(core::New<calc::TTekstField>(Engine));
            field->SetnrPola(uint16_t(number));
            field->SetRObject(&Engine->Settings());
            Engine->AddField(field.Get());
        }
    }
    void SetUp() override
    {
        AddTextFields(engine.Get());
        definition = DefinitionFromText(
            OnePage(QStringLiteral("<FRC ID=\"2\"><R>0,0,100,100</R><FS>1</FS></FRC>"
                                   "<FRC ID=\"3\"><R>200,0,300,100</R><FS>2</FS></FRC>"
                                   "<LL ID=\"4\"><R>0,0,100,100</R></LL><LL ID=\"5\"><R>200,0,300,100</R></LL>"))
                .replace(QStringLiteral("</FDEF>"),
                         QStringLiteral("<FIELDSDEF><SF><S>1</S><GID>2,4</GID></SF><SF><S>2</S><GID>3,5</GID></SF>"
                                        "</FIELDSDEF></FDEF>")));
        ASSERT_TRUE(definition);
        data = core::New<model::TVKD5DaneDokumentu>(engine.Get(), definition.Get(), QString());
        document = std::make_unique<TFMDokument>();
        document->SetDefFormularza(definition.Get());
        document->SetDaneDokumentu(data.Get());
        ASSERT_EQ(document->RysownikCount(), 1);
        document->Rysownik(0)->TworzRysunek();
    }
    TFieldRectangle* RectOf(const QString& Symbol) const
    {
        TFMRysownik* page = document->Rysownik(0);
        for (int i = 0; i < page->FieldRectangleCount(); ++i)
            if (TFieldRectangle* r = page->GetFieldRectangle(i); r->DataField() && r->DataField()->Symbol() == Symbol)
                return r;
        return nullptr;
    }
    // Written as a module's call-back writes: the engine tells nothing of it yet.
    void Write(const QString& Symbol, const QString& Text)
    {
        engine->DataFieldBySymbol(Symbol, false, 0)->SetInputText(Text);
    }
    // The store cleared the modified flag once it stored the values: a notice.
    void Saved()
    {
        engine->SetModifiedFlag(true);
        engine->SetModifiedFlag(false);
    }

    FixedShapeMetrics metrics;
    testsupport::ManualTimers timers;
    IntfPtr<calc::document::TTecla3Fields> engine{core::New<calc::document::TTecla3Fields>()};
    IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    IntfPtr<model::IVKD5DaneDokumentu> data;
    std::unique_ptr<TFMDokument> document;
};

} // namespace

TEST_F(EngineDokument, TheFieldsANoticeNamesShowTheirNewTexts)
{
    ASSERT_TRUE(RectOf(QStringLiteral("1")) && RectOf(QStringLiteral("2")));
    Write(QStringLiteral("1"), QStringLiteral("Nowak"));
    EXPECT_TRUE(RectOf(QStringLiteral("1"))->Text().isEmpty()) << "nothing is shown before the notice";
    Saved();
    EXPECT_EQ(RectOf(QStringLiteral("1"))->Text(), u"Nowak");
    EXPECT_TRUE(RectOf(QStringLiteral("2"))->Text().isEmpty());

    Write(QStringLiteral("2"), QStringLiteral("Anna"));
    engine->DataFieldsClear();
    EXPECT_TRUE(RectOf(QStringLiteral("1"))->Text().isEmpty()) << "cleared";
    EXPECT_TRUE(RectOf(QStringLiteral("2"))->Text().isEmpty());
}

TEST_F(EngineDokument, APageNotBuiltYetShowsTheTextsWhenItIsBuilt)
{
    TFMDokument other;
    other.SetDefFormularza(definition.Get());
    other.SetDaneDokumentu(data.Get());
    TFMRysownik* page = other.Rysownik(0);
    ASSERT_TRUE(page);
    ASSERT_LT(page->BuildPass(), 2);
    Write(QStringLiteral("1"), QStringLiteral("Nowak"));
    Saved();
    EXPECT_TRUE(page->PendingTextRefresh());
    page->TworzRysunek();
    EXPECT_FALSE(page->PendingTextRefresh());
    TFieldRectangle* rect = nullptr;
    for (int i = 0; i < page->FieldRectangleCount(); ++i)
        if (page->GetFieldRectangle(i)->FieldSymbol() == u"1")
            rect = page->GetFieldRectangle(i);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->Text(), u"Nowak");
}

// A document that took other data, or went, is not told of the first data's changes
// (a notice after its end would reach a document that is no more).
TEST_F(EngineDokument, ADocumentStopsWatchingWhenItGoesOrTakesOtherData)
{
    IntfPtr<calc::document::TTecla3Fields> second{core::New<calc::document::TTecla3Fields>()};
    AddTextFields(second.Get());
    IntfPtr<model::IVKD5DaneDokumentu> secondData(
        core::New<model::TVKD5DaneDokumentu>(second.Get(), definition.Get(), QString()));
    document->SetDaneDokumentu(secondData.Get());
    ASSERT_TRUE(RectOf(QStringLiteral("1")));
    // The second document holds a name it has not told of; the first one tells.
    second->DataFieldBySymbol(QStringLiteral("1"), false, 0)->SetInputText(QStringLiteral("Anna"));
    Write(QStringLiteral("1"), QStringLiteral("Nowak"));
    Saved();
    EXPECT_TRUE(RectOf(QStringLiteral("1"))->Text().isEmpty()) << "the first document's notice reached the page";

    document->SetDaneDokumentu(data.Get());
    EXPECT_EQ(RectOf(QStringLiteral("1"))->Text(), u"Nowak") << "bound again: the page shows the data";
    document.reset();
    Write(QStringLiteral("1"), QStringLiteral("Kowalski"));
    Saved();
    engine->DataFieldsClear();
}
