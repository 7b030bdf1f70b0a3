// The print dialog's menus over the real frame and the sample form: the check marks and
// enabled state the refresh gives the menu items, the items that point at a control
// (focused and yellow until left), labels that focus their control, the focus back to
// the preview after a click, and Alt+Down on the main button.
#include "model/older/formuls.h"
#include "print/dialog/printerframe.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/print/views/panel_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using print::TVKD2VCLPrinterFrame;

namespace {

// Each test gets a fresh frame inside a plain host window. The frame's requests to load data are
// answered with nothing, so it starts from its own defaults, and its save requests are only noted
// by id, so nothing is really stored.
class PrinterFrameMenusTest : public printtest::PrintEngineTest
{
protected:
    // The data handler is set before SetFormuls, because the frame asks for its stored data while
    // it takes the set. The window is shown last, when the frame already has its forms.
    void SetUp() override
    {
        printtest::PrintEngineTest::SetUp();
        host.resize(900, 700);
        frame = new TVKD2VCLPrinterFrame(&host);
        // A fixed resolution keeps the preview's size independent of the screen the tests run on.
        frame->Preview->SetScreenDpi(96);
        frame->SetOnDataTransfer([this](QObject*, const QString& id, QByteArray& data, interfaces::TDataTransferType,
                                        print::TDataTransferAction action) {
            if (action == print::dta_Save)
                saved << id;
            else if (action == print::dta_Load)
                data.clear();
        });
        set = printtest::TestFormSet();
        frame->SetFormuls(set.get());
        host.show();
        // Qt delivers focus events within the active window. The tests that wait for a control to
        // be left need them.
        QApplication::setActiveWindow(&host);
    }
    void TearDown() override
    {
        // The frame got only a raw pointer to the set, so it must go before the set does. Deleting
        // it here also takes it off the host's child list, so the host does not delete it a second
        // time.
        delete frame;
        set.reset();
        printtest::PrintEngineTest::TearDown();
    }
    // The titles come in the order of the menu bar and keep the & of their shortcut letters.
    QStringList MenuTitles() const
    {
        QStringList titles;
        for (QAction* menu : frame->MainMenu1->actions())
            titles << menu->text();
        return titles;
    }
    // Finds the label through its buddy link and not by name. It gives nullptr when no label
    // points at the control, so callers assert the result before clicking.
    QLabel* LabelOf(QWidget* control) const
    {
        for (QLabel* label : frame->findChildren<QLabel*>())
            if (label->buddy() == control)
                return label;
        return nullptr;
    }

    QWidget host;
    TVKD2VCLPrinterFrame* frame = nullptr;
    std::unique_ptr<print::TVKD2VCLFormuls> set;
    // One entry for each save asked for since SetUp installed the handler, so the same id may
    // appear more than once.
    QStringList saved;
};

} // namespace

// Walks one frame through a chain of states, so the order of the steps matters: each block starts
// from what the items before it left behind.
TEST_F(PrinterFrameMenusTest, TheMenuBarAndTheCheckMarksFollowTheState)
{
    EXPECT_EQ(MenuTitles(),
              QStringList({QStringLiteral("&Okno"), QStringLiteral("&Profil"), QStringLiteral("&Strona"),
                           QStringLiteral("&Wykonaj")}));
    // The lists hold QAction pointers, so equality means both menus share the same items and not
    // merely items with equal texts.
    EXPECT_EQ(frame->m_Execute->actions(), frame->PrintMenu->actions());
    // The basic profile of the default printer: no editing.
    EXPECT_FALSE(frame->m_EditProfile->isEnabled());
    EXPECT_FALSE(frame->m_EditSelectedProfile->isEnabled());
    EXPECT_TRUE(frame->m_SizeAuto->isChecked());
    EXPECT_TRUE(frame->m_Angle[0]->isChecked());
    EXPECT_FALSE(frame->m_MoveHorzDuoPage->isEnabled());
    EXPECT_FALSE(frame->m_CloseDuoPage->isEnabled());
    EXPECT_TRUE(frame->m_OddFirst->isEnabled());
    EXPECT_FALSE(frame->m_DocsSeparate->isVisible());
    // The item is hidden here, yet its check mark must still agree with the frame's setting.
    EXPECT_EQ(frame->m_DocsSeparate->isChecked(), frame->FormulsSeparate());

    // Through the menu items: angle, proportional fit, dual-page mode, the second page.
    frame->m_Angle[2]->trigger();
    // The position in m_Angle is also the index in the combo box, so item 2 selects entry 2. The
    // mark moves from item 0 to item 2, as in an exclusive choice.
    EXPECT_EQ(frame->cb_PageAngle->currentIndex(), 2);
    EXPECT_TRUE(frame->m_Angle[2]->isChecked());
    EXPECT_FALSE(frame->m_Angle[0]->isChecked());
    frame->m_SizeProportional->trigger();
    EXPECT_TRUE(frame->rb_fitToPages->isChecked());
    EXPECT_TRUE(frame->m_SizeProportional->isChecked());
    EXPECT_FALSE(frame->m_SizeJustify->isChecked());
    EXPECT_FALSE(frame->m_SizeAuto->isChecked());
    frame->m_SizeJustify->trigger();
    // The item for the justified fit differs from the proportional one by this box being off, so
    // the mark moves when the box is cleared.
    EXPECT_FALSE(frame->c_proportional->isChecked());
    EXPECT_TRUE(frame->m_SizeJustify->isChecked());
    frame->m_DualModePage->trigger();
    // An assertion that stops the test, because the rest of the block makes sense only in
    // dual-page mode. The mode swaps the enabled items: the odd-first and reverse-order ones go
    // off and the page shift comes on.
    ASSERT_TRUE(frame->DualPageMode());
    EXPECT_TRUE(frame->m_DualModePage->isChecked());
    EXPECT_FALSE(frame->m_OddFirst->isEnabled());
    EXPECT_FALSE(frame->m_EvenInReverseOrder->isEnabled());
    EXPECT_TRUE(frame->m_MoveHorzDuoPage->isEnabled());
    // One trigger both opens the parameter panel and puts the focus in its field. The closing item
    // is enabled just while that panel is visible, as the checks before and after show.
    frame->m_MoveVertDuoPage->trigger();
    EXPECT_TRUE(frame->p_DuoPageParams->isVisible());
    EXPECT_EQ(host.focusWidget(), frame->e_MoveVertDuoPage);
    EXPECT_TRUE(frame->m_CloseDuoPage->isEnabled());
    frame->m_CloseDuoPage->trigger();
    EXPECT_FALSE(frame->p_DuoPageParams->isVisible());
    EXPECT_FALSE(frame->m_CloseDuoPage->isEnabled());
    // A "for all" item ticks its box.
    const bool before = frame->cb_AnglePageForAll->isChecked();
    frame->m_AngleForAll->trigger();
    // Compared with the value read before the trigger, so the test does not depend on how the box
    // starts.
    EXPECT_NE(frame->cb_AnglePageForAll->isChecked(), before);
    EXPECT_EQ(frame->m_AngleForAll->isChecked(), frame->cb_AnglePageForAll->isChecked());
    // Opening "&Profil" gives the orientation items the radio buttons' state.
    emit frame->m_Profile->aboutToShow();
    // The signal is emitted by hand, which runs the refresh without putting a popup on the screen.
    EXPECT_EQ(frame->m_Portrait->isChecked(), frame->r_Portrait->isChecked());
    EXPECT_EQ(frame->m_Landscape->isEnabled(), frame->r_Landscape->isEnabled());
}

TEST_F(PrinterFrameMenusTest, ItemsPointingAtAControlFocusItYellowUntilLeft)
{
    // Taken before the first trigger, so the check after the loop can tell the original colour
    // from one that is merely not yellow.
    const QColor base = frame->e_Pages->palette().color(QPalette::Base);
    const struct
    {
        QAction* item;
        QWidget* control;
    } cases[] = {
        {frame->m_EditPages, frame->e_Pages},
        {frame->m_Layers, frame->cb_Layers},
        {frame->m_MoveHorz, frame->e_MoveHorz},
        {frame->m_PageVisiblePage, frame->e_VisiblePage},
    };
    for (const auto& c : cases) {
        c.item->trigger();
        EXPECT_EQ(host.focusWidget(), c.control) << c.item->text().toStdString();
        EXPECT_EQ(c.control->palette().color(QPalette::Base), QColor(Qt::yellow)) << c.item->text().toStdString();
        // An open list is a popup and keeps the keyboard to itself, so it is closed before the
        // focus is moved on.
        if (auto* combo = qobject_cast<QComboBox*>(c.control))
            combo->hidePopup();
        // Moving the focus to another control is what counts as leaving, and it has to take the
        // yellow away.
        frame->b_Apply->setFocus();
        EXPECT_NE(c.control->palette().color(QPalette::Base), QColor(Qt::yellow)) << c.item->text().toStdString();
    }
    EXPECT_EQ(frame->e_Pages->palette().color(QPalette::Base), base) << "its own colour back";
    // A disabled control is not focused nor coloured.
    frame->e_MoveHorz->setEnabled(false);
    frame->m_MoveHorz->trigger();
    // The loop left the focus on b_Apply, so a focus on e_MoveHorz could come only from this
    // trigger.
    EXPECT_NE(host.focusWidget(), frame->e_MoveHorz);
    EXPECT_NE(frame->e_MoveHorz->palette().color(QPalette::Base), QColor(Qt::yellow));
}

TEST_F(PrinterFrameMenusTest, LabelsFocusTheirControlAndTheVisiblePageLabelSaves)
{
    QLabel* pages = LabelOf(frame->e_Pages);
    ASSERT_NE(pages, nullptr);
    QTest::mouseClick(pages, Qt::LeftButton);
    EXPECT_EQ(host.focusWidget(), frame->e_Pages);
    // Focusing through a label must not save. The empty list also shows that SetUp caused no save,
    // which the check after the second click relies on.
    EXPECT_TRUE(saved.isEmpty());
    QLabel* visible = LabelOf(frame->e_VisiblePage);
    ASSERT_NE(visible, nullptr);
    QTest::mouseClick(visible, Qt::LeftButton);
    EXPECT_FALSE(saved.isEmpty()) << "saved as \"Akceptuj\" does";
    // The label's buddy is e_VisiblePage, yet the focus stays where the first click put it: this
    // label saves instead of focusing.
    EXPECT_EQ(host.focusWidget(), frame->e_Pages);
}

TEST_F(PrinterFrameMenusTest, ClicksGiveThePreviewTheFocusAndAltDownOpensTheActionMenu)
{
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{frame->c_DocsSeparate, frame->rb_OrginalSize,
                                                                        frame->c_DualModePage, frame->r_Portrait}) {
        // Without this the preview would still hold the focus from the previous round, and the
        // check would pass even if the click did nothing.
        frame->e_Pages->setFocus();
        // On the box itself, left of its text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_EQ(host.focusWidget(), frame->Preview) << box->text().toStdString();
    }
    frame->b_Print->setFocus();
    QTest::keyClick(frame->b_Print, Qt::Key_Down, Qt::AltModifier);
    // Checked straight after the key press, so the menu has to open without waiting for a choice.
    // A blocking call would hold the test here.
    EXPECT_TRUE(frame->PrintMenu->isVisible());
    frame->PrintMenu->hide();
}

// The double click on the preview acts on the window around the frame, and the menu item reverses
// it. The item's check mark is brought up to date when its menu is about to open, hence the
// emitted signal before each look at it.
TEST_F(PrinterFrameMenusTest, APreviewDoubleClickAndTheWindowItemSwitchTheWindowSize)
{
    ASSERT_FALSE(host.isMaximized());
    QTest::mouseDClick(frame->Preview, Qt::LeftButton);
    EXPECT_TRUE(host.isMaximized());
    emit frame->m_Window->aboutToShow();
    EXPECT_TRUE(frame->m_FullScreen->isChecked());
    frame->m_FullScreen->trigger();
    EXPECT_FALSE(host.isMaximized());
    emit frame->m_Window->aboutToShow();
    EXPECT_FALSE(frame->m_FullScreen->isChecked());
}
