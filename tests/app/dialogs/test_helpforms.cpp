// Help of the document window: the menu of the forms that offer help, the forum's
// address, the forms-information window's "Kopiuj", and the deferred link commands.
#include "tests/app/windowfixture.h"

#include "app/dialogs/helpforms.h"
#include "core/ui/linkcommands.h"
#include "model/newer/formdefinition.h"
#include "tests/support/waituntil.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class HelpForms : public apptest::WindowTest
{ };

app::TViewerDocument HelpDocument(bool Help)
{
    const auto definition = core::NewIntf<model::TVKD5DefinicjaFormularza>();
    definition->SetHelp(Help ? u"https://example.invalid/pomoc.html"_qs : QString(), Help);
    app::TViewerDocument document;
    document.DefFormul = platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza>(definition.Get());
    return document;
}

TEST_F(HelpForms, OneOfTwoFormsWithHelpMakesAMenuOfOne)
{
    const app::TViewerDocuments documents{HelpDocument(false), HelpDocument(true)};
    EXPECT_EQ(app::DocumentsWithHelp(documents), QList<int>{1});
    QMenu menu;
    menu.addAction(u"Instrukcja obsługi programu"_qs);
    menu.addAction(u"stare"_qs);
    int chosen = -1;
    app::FillFormHelpMenu(&menu, documents, [&](int Index) { chosen = Index; });
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), u"Instrukcja obsługi programu"_qs);
    EXPECT_EQ(menu.actions()[1]->data().toInt(), 1);
    menu.actions()[1]->trigger();
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(app::DocumentsWithHelp({HelpDocument(false)}).isEmpty());
}

TEST(HelpForum, TheAddressCarriesTheApplicationSymbol)
{
    EXPECT_EQ(app::ForumAddress(u"https://forum.example.invalid/index.php?x=1"_qs, u"VBS"_qs),
              u"https://forum.example.invalid/index.php?x=1&art=VBS"_qs);
    EXPECT_EQ(app::ForumAddress(u"https://forum.example.invalid/"_qs, u"A B&C"_qs),
              u"https://forum.example.invalid/?art=A%20B%26C"_qs);
    EXPECT_TRUE(app::ForumAddress(QString(), u"VBS"_qs).isEmpty());
}

TEST_F(HelpForms, CopyWithoutASelectionCopiesTheWholeText)
{
    app::TFormsInfoForm form;
    form.SetText(u"moduł: PDR-1\r\nPierwszy wiersz\r\n\r\nDrugi"_qs);
    QTest::mouseClick(form.bCopy, Qt::LeftButton);
    EXPECT_TRUE(form.Timer1.isActive());
    form.CopyNow();
    EXPECT_EQ(QApplication::clipboard()->text(), u"moduł: PDR-1\nPierwszy wiersz\n\nDrugi"_qs);

    QTextCursor cursor = form.Memo1->textCursor();
    cursor.setPosition(7);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    form.Memo1->setTextCursor(cursor);
    form.SetText(form.Memo1->toPlainText());
    cursor = form.Memo1->textCursor();
    cursor.setPosition(7);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    form.Memo1->setTextCursor(cursor);
    form.CopyNow();
    EXPECT_EQ(QApplication::clipboard()->text(), u"PDR-1"_qs);
}

TEST_F(HelpForms, ALinkCommandRunsLaterAndASecondReplacesIt)
{
    QStringList ran;
    core::RegisterCmdHandler(
        [&](const QString& Params, QObject*) {
            ran.append(Params);
            return true;
        },
        u"Testowa"_qs);
    app::TDeferredLinkCommand deferred;
    EXPECT_FALSE(deferred.GotoRegisteredCMDProc_(u"Nieznana"_qs, u"x"_qs, nullptr));
    EXPECT_FALSE(deferred.Pending());
    EXPECT_TRUE(deferred.GotoRegisteredCMDProc_(u"Testowa"_qs, u"pierwsza"_qs, nullptr));
    EXPECT_TRUE(deferred.GotoRegisteredCMDProc_(u"Testowa"_qs, u"druga"_qs, nullptr));
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ran.size() == 1; }, 2000)) << "ran.size()";
    EXPECT_EQ(ran, QStringList{u"druga"_qs});
}

} // namespace
