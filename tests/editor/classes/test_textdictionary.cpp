// The text editor's dictionary on a page of fake fields: the key "Form#Field", the
// phrases with their line breaks, a phrase remembered on save, a deletion.

#include "editor/classes/dokument.h"
#include "editor/classes/texteditor.h"
#include "model/newer/documentdata.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using platform::IntfPtr;

// Follows one text field through its dictionary. The page's callbacks stand in for the store: they
// log each question, save and deletion as a string, so the checks see which key was used as well
// as which phrase. Later steps build on the editor state left by earlier ones.
TEST(TextDictionary, KeyPhrasesSavingAndDeleting)
{
    pagetest::FixedShapeMetrics metrics;
    testsupport::ManualTimers timers;
    IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
    IntfPtr<testsupport::TEditorField> field = core::New<testsupport::TEditorField>();
    field->symbol = QStringLiteral("M");
    field->value->type = interfaces::vt_Text;
    doc->fields = {field.Get()};
    // The inserted FIELDSDEF ties shapes 2 and 4 to field M, the symbol the fake document's field
    // carries.
    IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition = pagetest::DefinitionFromText(
        pagetest::OnePage(QStringLiteral("<FRC ID=\"2\"><R>0,0,1000,100</R><FS>M</FS></FRC>"
                                         "<ML ID=\"4\"><R>0,0,1000,100</R></ML>"))
            .replace(QStringLiteral("</FDEF>"),
                     QStringLiteral("<FIELDSDEF><SF><S>M</S><GID>2,4</GID></SF></FIELDSDEF></FDEF>")));
    ASSERT_TRUE(definition);
    IntfPtr<model::IVKD5DaneDokumentu> data =
        core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString());
    TFMDokument document;
    document.SetEditing(true);
    document.SetDefFormularza(definition.Get());
    document.SetDaneDokumentu(data.Get());
    TFMRysownik* page = document.Rysownik(0);
    ASSERT_TRUE(page);
    page->TworzRysunek();

    QStringList asked, saved, deleted;
    bool exists = true;
    // Answers that a dictionary exists for T#M alone, and only while the outer flag is set. LINK
    // gets its phrases with Exists still false, which is what the fallback below relies on.
    page->OnGetDictionaryStrings = [&](TFMRysownik*, const QString& Form, bool& Exists, bool& WordsSeparate,
                                       QString& Result, const QString& Key, const QString& Field) {
        asked << Form + u'|' + Field + u'|' + Key;
        Exists = exists && Key == u"T#M";
        WordsSeparate = true;
        if (Exists || Key == u"LINK")
            Result = QStringLiteral("wynagrodzenie\r\nul. Długa\u02D9\u01635\r\n");
    };
    page->OnGetDataLinkSymbols = [&](TFMRysownik*, const QString&, const QString&, const QString&, QString& Result) {
        Result = QStringLiteral("LINK");
    };
    page->OnSaveNewDictionaryStrings = [&](TFMRysownik*, const QString& Key, const QString& Strings) {
        saved << Key + u'=' + Strings;
    };
    page->OnDeleteDictionaryStrings = [&](TFMRysownik*, const QString& Key, const QString& Strings) {
        deleted << Key + u'=' + Strings;
    };

    ASSERT_TRUE(page->StartEditor(page->GetFieldRectangle(0), false, false));
    auto* editor = dynamic_cast<TMainTextEditor*>(page->FieldEditor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->DictionaryKey(), u"T#M");
    EXPECT_TRUE(editor->DictionaryExists());
    EXPECT_EQ(editor->DictionaryPhrases(),
              (QStringList{QStringLiteral("wynagrodzenie"), QStringLiteral("ul. Długa\r\n5")}));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.front(), u"||T#M");

    // Three characters are not remembered; four are, under the key (once the save's
    // calculation has checked them).
    auto typeAndSave = [&](const QString& Text) {
        // Selecting everything lets the typed text replace the old one; otherwise the lengths
        // would add up and "abc" would pass the limit.
        editor->Edit()->selectAll();
        QTest::keyClicks(editor->Edit(), Text);
        timers.Advance(1);
        editor->Save(false, true);
    };
    typeAndSave(QStringLiteral("abc"));
    EXPECT_TRUE(saved.isEmpty());
    typeAndSave(QStringLiteral("abcd"));
    EXPECT_EQ(saved, QStringList{QStringLiteral("T#M=abcd")});
    // Not in a field with a middle error.
    field->range = interfaces::er_Mid;
    typeAndSave(QStringLiteral("abcde"));
    EXPECT_EQ(saved.size(), 1);
    // Restored so that the later save is not refused for this reason.
    field->range = interfaces::er_none;

    editor->DictionaryDelete({QStringLiteral("wynagrodzenie")});
    EXPECT_EQ(deleted, QStringList{QStringLiteral("T#M=wynagrodzenie")});

    // No dictionary under the key: a text field falls back to its data-link key.
    exists = false;
    asked.clear();
    editor->OpenDict();
    // The first question carried the key alone, with form and field empty; the fallback names form
    // T and field M beside LINK. The link key then stays in force, so the next phrase is saved
    // under it.
    EXPECT_EQ(asked.back(), u"T|M|LINK");
    EXPECT_EQ(editor->DictionaryPhrases().size(), 2);
    typeAndSave(QStringLiteral("wxyz"));
    EXPECT_EQ(saved.back(), u"LINK=wxyz");
    // The switch off: no dictionary is opened.
    SetAutoHintEnabled(false);
    asked.clear();
    editor->OpenDict();
    EXPECT_TRUE(asked.isEmpty());
    // The switch is global, so it is turned on again for the tests that follow.
    SetAutoHintEnabled(true);
}
