// The typing aids on a real display: the dictionary box open under a memo with its
// phrases, and the adder window over an amount field with three items.

#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "core/base/interfacedobject.h"
#include "editor/controls/dictionarybox.h"
#include "editor/controls/htmlmemo.h"
#include "editor/controls/timersource.h"
#include "editor/windows/adderform.h"
#include "editor/windows/fieldwindows.h"
#include "platform/runtime/services.h"
#include "tests/support/recording_ui.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using platform::IntfPtr;

namespace {

class TypingAidsOnScreen : public ::testing::Test
{
protected:
    // The timers are installed before the test body creates its controls and removed after those
    // controls are destroyed, while the timer member itself still exists.
    void SetUp() override { platform::InstallService<ITimerSource>(&timers); }
    void TearDown() override { platform::ResetServiceIf<ITimerSource>(&timers); }
    TManualTimerSource timers;
};

TEST_F(TypingAidsOnScreen, DictionaryBoxUnderAMemo)
{
    QWidget window;
    window.resize(420, 240);
    auto* label = new QLabel(QStringLiteral("Opis zdarzenia (słownik: Wy…):"), &window);
    label->setGeometry(20, 8, 380, 20);
    auto* memo = new THTMLMemo(&window);
    memo->setGeometry(20, 30, 320, 50);
    // Declared after the window, so the box is destroyed first, while the memo it is tied to still
    // exists.
    TTarn2LibDictionaryBox box;
    // Four of the five phrases begin with "Wy". The last one does not and must be missing from the
    // opened list.
    box.SetStrings(QStringList({QStringLiteral("Wynagrodzenie za styczeń"), QStringLiteral("Wynagrodzenie za luty"),
                                QStringLiteral("Wynik finansowy spółki"), QStringLiteral("Wyjazd służbowy – Łódź"),
                                QStringLiteral("Zaliczka na podatek")}));
    box.SetEnable(true);
    box.SetEditControl(memo);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    memo->setFocus();
    // Lets one millisecond pass between the focus and the typing, so that work put off by the
    // focus change can run before the first key.
    timers.Advance(1);
    QTest::keyClicks(memo, QStringLiteral("Wy"));
    // The list opens only after a pause in typing, so the clock moves on by 100 ms before it is
    // checked.
    timers.Advance(100);
    ASSERT_TRUE(box.Visible());
    EXPECT_EQ(box.ListBox()->count(), 4);
    // QRect::bottom() is the last row inside the rectangle: 30 + 50 - 1 = 79. The list therefore
    // starts at 80 with no gap.
    EXPECT_EQ(box.ListBox()->geometry().top(), memo->geometry().bottom() + 1) << "right under the memo";
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_dictionarybox")).isEmpty());
}

TEST_F(TypingAidsOnScreen, AdderWindowOpen)
{
    // The document is declared before the field, so it outlives the local field pointer; the field
    // also gets the address of the document's settings.
    IntfPtr<calc::document::TTecla3Fields> doc(core::New<calc::document::TTecla3Fields>());
    IntfPtr<calc::TKwotaField> field(core::New<calc::TKwotaField>(doc.Get()));
    field->SetnrPola(1);
    field->SetRObject(&doc->Settings());
    field->SetNrPolaUzytkownika(QStringLiteral("P_27"));
    field->SetOpisPola(QStringLiteral("P_27. Koszty uzyskania przychodu z najmu lokalu mieszkalnego (łącznie)"));
    doc->AddField(field.Get());
    auto adder = field->GetAdder();
    // The item texts use a no-break space between thousands and a middle dot before the decimals,
    // while the window is given a comma below. The third item is a sum, not a plain number.
    adder->Add(QStringLiteral("Czynsz"), QStringLiteral("1\u00A0200\u00B750"));
    adder->Add(QStringLiteral("Prąd i gaz"), QStringLiteral("345\u00B767"));
    adder->Add(QStringLiteral("Woda – zużycie"), QStringLiteral("89\u00B71+10"));

    QWidget window;
    window.resize(700, 560);
    auto* control = new QLabel(QStringLiteral("[ P_27 ]"), &window);
    control->setGeometry(40, 40, 140, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    testsupport::RecordingUI ui;
    QString saved;
    ui.ModalAnswers << [&](QDialog* dialog) {
        // The answer shows the dialog itself, because a picture needs it exposed on the display
        // while the modal call is still running.
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        saved = testsupport::SaveScreenshot(*dialog, QStringLiteral("editor_adder_window"));
        auto* form = qobject_cast<TAdderForm*>(dialog);
        // ASSERT_NE cannot be used in a lambda that returns a value, so the check is followed by
        // an if that guards the click.
        EXPECT_NE(form, nullptr);
        if (form)
            form->CancelButton()->click();
        return dialog->result();
    };
    EXPECT_FALSE(ShowAdderForm(QStringLiteral("Sumator"), control, field.Get(), u',', QChar(0xA0), false));
    // The string starts empty, so this fails both when the picture was not saved and when the
    // answer never ran.
    EXPECT_FALSE(saved.isEmpty());
}

} // namespace
