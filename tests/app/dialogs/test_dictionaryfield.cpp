// The dictionary editor opened for a field of a real PDR-1 document: the field list,
// the field's dictionaries checked from its switches, a changed choice written under
// that field's symbol when another field is chosen and when the window closes.
#include "tests/app/formsfixture.h"

#include "app/dialogs/slownikform.h"
#include "app/main/mojdokument.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

class DictionaryFieldWindow : public app::TFendoZUVForm
{
public:
    DictionaryFieldWindow() : TFendoZUVForm(nullptr, true) { }
};

class DictionaryField : public apptest::FormsWindowTest
{ };

TEST_F(DictionaryField, TheFieldsChoiceIsShownAndWrittenUnderItsSymbol)
{
    auto* window = new DictionaryFieldWindow;
    window->FormInitialize(false, false, false);
    const auto document = window->AddNewFormul({symbol, QString()}, QString(), {});
    ASSERT_TRUE(document);
    const auto engine = app::EngineDocOf(document.Get());
    ASSERT_TRUE(engine);
    ASSERT_GE(engine->DataFieldCount(), 2);
    const QString first = engine->GetDataFields(0)->Symbol();
    const QString second = engine->GetDataFields(1)->Symbol();
    const QString form = document->GetDefFormul()->GetSymbol();

    auto dictionaries = apptest::TDatabaseFake::Manager->GetDictionaryFile(QString(), QString());
    dictionaries->AddStrings(u"NAZWISKA"_qs, u"Kowalski"_qs);
    dictionaries->AddStrings(u"MIASTA"_qs, u"Kraków"_qs);
    dictionaries->AddUserDictKey(form, first, u"MIASTA"_qs, true);

    app::TEdycjaSlownikowForm editor(window);
    editor.SetFormDef(document->GetDefFormul().Get());
    editor.SetDoc(engine.Get());
    editor.SetDictFile(dictionaries.Get());
    editor.SetFieldSymbol(first);
    editor.FillDictionaries();
    editor.LoadFieldDictionaries();
    editor.UpdateButtons();

    EXPECT_EQ(editor.eFieldsSymbols->count(), engine->DataFieldCount());
    EXPECT_TRUE(editor.eFieldsSymbols->currentText().startsWith(engine->GetDataFields(0)->UserSymbol() + u" - "_qs));
    EXPECT_EQ(editor.FieldSymbol(), first);
    EXPECT_TRUE(editor.eFieldsSymbols->isEnabled());
    auto check = [&](const QString& Symbol) {
        for (int i = 0; i < editor.ListaSlownikow->count(); ++i)
            if (editor.ListaSlownikow->item(i)->data(Qt::UserRole).toString() == Symbol)
                return editor.ListaSlownikow->item(i);
        return static_cast<QListWidgetItem*>(nullptr);
    };
    ASSERT_TRUE(check(u"MIASTA"_qs) && check(u"NAZWISKA"_qs));
    EXPECT_EQ(check(u"MIASTA"_qs)->checkState(), Qt::Checked);
    EXPECT_EQ(check(u"NAZWISKA"_qs)->checkState(), Qt::Unchecked);

    // Switched for the first field, then the second field chosen: written under the first.
    check(u"NAZWISKA"_qs)->setCheckState(Qt::Checked);
    check(u"MIASTA"_qs)->setCheckState(Qt::Unchecked);
    editor.eFieldsSymbols->setCurrentIndex(1);
    EXPECT_EQ(editor.FieldSymbol(), second);
    const QString keys = dictionaries->GetUserDictKeys(form, first);
    EXPECT_TRUE(keys.contains(u"NAZWISKA=1"_qs)) << keys.toStdString();
    EXPECT_TRUE(keys.contains(u"MIASTA=0"_qs)) << keys.toStdString();
    EXPECT_TRUE(dictionaries->GetUserDictKeys(form, second).isEmpty());
    // The second field's choice: nothing switched.
    EXPECT_EQ(check(u"NAZWISKA"_qs)->checkState(), Qt::Unchecked);

    // The hints of the first field follow its switches.
    bool exists = false;
    bool separate = true;
    QString strings;
    app::PagesViewerGetDictionaryStrings(dictionaries.Get(), form, exists, separate, strings, u"MIASTA"_qs, first);
    EXPECT_EQ(strings, u"Kowalski"_qs);

    // Closing writes the shown field's changes.
    check(u"MIASTA"_qs)->setCheckState(Qt::Checked);
    editor.bClose->click();
    EXPECT_TRUE(dictionaries->GetUserDictKeys(form, second).contains(u"MIASTA=1"_qs));
}

} // namespace
