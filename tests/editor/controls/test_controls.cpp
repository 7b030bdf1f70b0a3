/*
 * Checks the editor's own Qt widgets by their results: exact geometry, painted pixels, key
 * handling and the objects built from named templates. The button, label, size grip and resource
 * form tests build what they need locally, and those that depend on a window being on screen wait
 * for its exposure first. The string grid tests share a fixture that shows a three-row grid with
 * an auto-size text column and a fixed-width number column. Delayed work in the grid's editors
 * runs on a manual clock, so a test has to advance the time before it can see a regrouped number.
 */
#include "editor/controls/grids.h"
#include "editor/controls/resourceform.h"
#include "editor/controls/sizegrip.h"
#include "editor/controls/speedbutton.h"
#include "editor/controls/textlabel.h"
#include "tests/editor/editor_environment.h"

#include <QAction>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// A new QPixmap has undefined content, so the fill is what makes the picture usable. One solid
// colour also lets two pictures of the same size be compared pixel by pixel after toImage().
QPixmap ControlsPicture(int w, int h, QColor colour)
{
    QPixmap picture(w, h);
    picture.fill(colour);
    return picture;
}

TEST(SpeedButton, AutoWidthFollowsTextPictureAndMargin)
{
    TFMXSpeedButton button;
    button.resize(50, 20);
    // The left and right margins differ so that the expected widths show which one counts: the
    // result below is 7, neither 2 nor 9.
    button.SetMargins(QMargins(2, 0, 7, 0));
    button.SetBitmap(ControlsPicture(16, 16, Qt::red));
    // Switching auto width on recalculates at once: the width drops from 50 to 7 without a further
    // resize.
    button.SetAutoWidth(true);
    EXPECT_EQ(button.width(), 7) << "no text and a centred picture: the right margin only";
    QFont font(QStringLiteral("Arial"));
    // A pixel size, unlike a point size, does not depend on the screen resolution, so the button
    // and the metrics below measure the same font.
    font.setPixelSize(12);
    button.setFont(font);
    button.SetText(QStringLiteral("Więcej"));
    // The advance is fractional. The sum is rounded up once at the end, because rounding the parts
    // separately could give a width one pixel larger.
    const qreal text = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Więcej"));
    // With a text the width gains 12 on top of the text and the right margin of 7. The picture is
    // still centred here, so its 16 pixels do not count.
    EXPECT_EQ(button.width(), qCeil(text + 12 + 7));
    button.SetBitmapAlign(TTextAlign::taLeading);
    EXPECT_EQ(button.width(), qCeil(text + 12 + 16 + 7)) << "a picture beside the text adds its width";
    button.SetBitmapWrapMode(TImageWrapMode::iwStretch);
    EXPECT_EQ(button.width(), qCeil(text + 12 + 7)) << "a stretched picture adds nothing";
}

TEST(SpeedButton, PicturePlacement)
{
    TFMXSpeedButton button;
    button.SetMargins(QMargins(3, 2, 5, 2));
    button.resize(60, 24);
    button.SetBitmap(ControlsPicture(10, 8, Qt::blue));
    // Centring uses the whole button and ignores the margins: (60 - 10) / 2 = 25 and (24 - 8) / 2
    // = 8. Centring between the margins 3 and 5 would give x = 24.
    EXPECT_EQ(button.Image()->geometry(), QRect(25, 8, 10, 8)) << "centred";
    button.SetBitmapAlign(TTextAlign::taLeading);
    // A leading picture starts at the left margin, 3. Its y of 6 equals (24 - 2 - 2 - 8) / 2, half
    // the height left after both vertical margins, so it differs from the 8 of the centred case.
    EXPECT_EQ(button.Image()->geometry(), QRect(3, 6, 10, 8));
    button.SetBitmapAlign(TTextAlign::taTrailing);
    // The trailing picture ends at the right margin: 60 - 5 - 10 = 45. The vertical position is
    // the same as for the leading one.
    EXPECT_EQ(button.Image()->geometry(), QRect(60 - 5 - 10, 6, 10, 8));
    button.SetBitmapMargins(QMargins(1, 1, 1, 1));
    button.SetBitmapWrapMode(TImageWrapMode::iwStretch);
    // Only the bitmap margins of 1 reduce the stretched picture, to 60 - 2 = 58 by 24 - 2 = 22.
    // The button's margins of 3, 2, 5 and 2 play no part, and neither does the trailing alignment
    // still set.
    EXPECT_EQ(button.Image()->geometry(), QRect(1, 1, 58, 22)) << "stretched over the client area";
}

TEST(SpeedButton, TheMouseOverPictureComesAndGoes)
{
    QWidget window;
    window.resize(100, 60);
    auto* plain = new TFMXSpeedButton(&window);
    plain->setGeometry(0, 0, 30, 30);
    plain->SetBitmap(ControlsPicture(8, 8, Qt::red));
    auto* swapping = new TFMXSpeedButton(&window);
    swapping->setGeometry(40, 0, 30, 30);
    swapping->SetBitmap(ControlsPicture(8, 8, Qt::red));
    swapping->SetBitmapMouseEnter(ControlsPicture(8, 8, Qt::green));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // QPixmap has no equality operator, so pictures are compared as QImage.
    const QImage red = ControlsPicture(8, 8, Qt::red).toImage();
    // The enter event is delivered by hand, so the result does not hang on where the real mouse
    // pointer is. One event on the stack can serve both buttons, because sendEvent does not take
    // ownership.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(plain, &enter);
    EXPECT_EQ(plain->Bitmap().toImage(), red) << "no mouse-over picture: the picture stays";
    QApplication::sendEvent(swapping, &enter);
    EXPECT_EQ(swapping->Bitmap().toImage(), ControlsPicture(8, 8, Qt::green).toImage());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(swapping, &leave);
    // The red picture was never set again by the test, so the button has to remember it itself
    // while the green one is shown.
    EXPECT_EQ(swapping->Bitmap().toImage(), red) << "leaving restores the picture shown before";
}

TEST(SpeedButton, PaintsItsBackgroundOnlyWithABrush)
{
    TFMXSpeedButton button;
    button.resize(20, 20);
    // The image starts with alpha 0 everywhere, so a pixel that is opaque afterwards was painted
    // by the button.
    QImage none(20, 20, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which is among the default
    // flags. With it Qt would fill the image with the widget's window background and the alpha
    // check would say nothing about the button's own painting.
    button.render(&none, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(none.pixelColor(10, 10).alpha(), 0);
    button.SetBackgroudFill(QBrush(Qt::yellow));
    QImage filled(20, 20, QImage::Format_ARGB32);
    filled.fill(Qt::transparent);
    button.render(&filled, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(filled.pixelColor(10, 10), QColor(Qt::yellow));
    // The corner is only required to be less than opaque: antialiasing may leave it partly
    // covered, so an exact alpha would tie the test to the drawing details.
    EXPECT_LT(filled.pixelColor(0, 0).alpha(), 255) << "rounded corners";
}

TEST(TextLabel, AutoSizeWordWrapAndStretch)
{
    TFMXHTMLLabel label;
    EXPECT_EQ(label.HorzTextAlign(), TTextAlign::taLeading);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    label.SetFont(font);
    label.resize(80, 10);
    label.show();
    // Wrapping must be off for the first measurement, since the expected size below is that of one
    // unbroken line.
    label.SetWordWrap(false);
    label.SetText(QStringLiteral("<b>Kowalski</b> & syn"));
    label.SetAutoSize(true);
    const QFontMetricsF metrics(font);
    // The huge rectangle keeps the text from being limited by its bounds, and its origin at 0, 0
    // makes right() and bottom() the extent of the text. The label adds 4 to each before rounding
    // up.
    const QRectF one = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), int(Qt::AlignLeft | Qt::AlignTop),
                                            QStringLiteral("<b>Kowalski</b> & syn"));
    EXPECT_EQ(label.width(), qCeil(one.right() + 4)) << "plain text: the mark-up is measured as text";
    EXPECT_EQ(label.height(), qCeil(one.bottom() + 4));
    label.SetWordWrap(true);
    // With wrapping on, the width stays as set and the height follows from it. The resize to 60 is
    // narrower than the text, which forces more lines and so a height above the one-line value.
    label.resize(60, label.height());
    EXPECT_EQ(label.width(), 60);
    EXPECT_GT(label.height(), qCeil(one.bottom() + 4)) << "wrapped into more lines";
    label.SetStretch(true);
    // The two modes contradict each other: one fits the label to the text, the other fits the text
    // to the label. Setting the stretch therefore has to clear the other flag.
    EXPECT_FALSE(label.AutoSize()) << "stretching switches auto size off";
}

TEST(TextLabel, BackgroundOnlyWhenSet)
{
    TFMXHTMLLabel label;
    label.resize(40, 20);
    // A single space gives the label a text without any ink, so the pixel in the middle shows the
    // background alone.
    label.SetText(QStringLiteral(" "));
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(20, 10).alpha(), 0) << "background 0 paints nothing";
    // The colour is laid out as AARRGGBB: alpha FF, then red FF, green 63 and blue 47. The value 0
    // checked above has alpha 0 as well.
    label.SetBackground(0xFFFF6347);
    // The same image can be drawn on again, because the check above found its middle pixel still
    // transparent.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(20, 10), QColor(0xFF, 0x63, 0x47));
}

TEST(TextLabel, AStretchedTextFillsTheLabel)
{
    // The font size must not decide how wide the stretched text gets, so a small and a large one
    // have to meet the same bounds.
    for (int size : {8, 40}) {
        TFMXHTMLLabel label;
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(size);
        label.SetFont(font);
        label.resize(200, 60);
        label.SetText(QStringLiteral("IIII"));
        label.SetStretch(true);
        QImage image(200, 60, QImage::Format_ARGB32);
        // A white ground under the text lets the scan below find the letters by their darkness.
        image.fill(Qt::white);
        label.render(&image);
        // Both start values lie outside the image, so the first dark pixel replaces them. If
        // nothing is drawn they stay at 200 and -1, and both checks below fail.
        int left = 200, right = -1;
        // The scan looks for the leftmost and rightmost column with a pixel darker than mid grey.
        // Pale antialiased edges are not counted.
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 60; ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        // Each side may keep up to a fifth of the width of 200 free, which leaves room for the
        // space around the letters without accepting an unstretched text.
        EXPECT_LT(left, 40) << "font size " << size;
        EXPECT_GT(right, 160) << "font size " << size;
    }
}

TEST(SizeGrip, ResizesItsParentNeverBelowTheMinimum)
{
    QWidget window;
    window.resize(300, 300);
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 100, 80);
    auto* grip = new TControlSizeGrip(panel);
    // The grip is placed 13 pixels short of the panel's corner in both directions: 87 + 13 = 100
    // and 67 + 13 = 80.
    grip->move(87, 67);
    // Both minimums lie below the starting size of 100 x 80, so the panel can first grow and then
    // be stopped while shrinking.
    grip->SetMinWidth(60);
    grip->SetMinHeight(50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The press fixes the starting point of the drag, and the moves that follow are measured from
    // it.
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(5, 5));
    // The event carries the left button as held, which marks it as a drag. From (5, 5) to (25, 15)
    // the pointer travels 20 right and 10 down, so the panel goes from 100 x 80 to 120 x 90.
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 15), grip->mapToGlobal(QPointF(25, 15)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(grip, &move);
    EXPECT_EQ(panel->size(), QSize(120, 90));
    // This point lies about 200 pixels left of and above the place of the press. Unlimited, the
    // panel would get a negative size, so both directions stop at their minimum of 60 and 50.
    QMouseEvent back(QEvent::MouseMove, QPointF(-200, -200), grip->mapToGlobal(QPointF(5, 5)) + QPointF(-200, -200),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(grip, &back);
    EXPECT_EQ(panel->size(), QSize(60, 50));
    QTest::mouseRelease(grip, Qt::LeftButton);
    // The pointer goes far enough to enlarge the panel if the drag were still active, so the
    // unchanged size proves that the release ended it.
    QMouseEvent after(QEvent::MouseMove, QPointF(300, 300), grip->mapToGlobal(QPointF(300, 300)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(grip, &after);
    EXPECT_EQ(panel->size(), QSize(60, 50)) << "released: no more resizing";
}

TEST(ResourceForm, OneInstanceUntilDestroyed)
{
    TResourceForm* first = ResourceForm();
    EXPECT_EQ(ResourceForm(), first);
    // The shared form may be deleted from outside. The accessor has to forget it then, or the next
    // call would return a dangling pointer.
    delete first;
    // The new form is not compared with the old pointer, because the allocator may hand out the
    // same address again.
    TResourceForm* second = ResourceForm();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ResourceForm(), second);
    // Asking for the form creates it without showing it, since it serves as a store of templates.
    EXPECT_FALSE(second->isVisible());
}

TEST(ResourceForm, HoldsEveryTemplateByName)
{
    // The names belong to objects of different kinds, such as menus, menu actions, animations,
    // panels and buttons, and one lookup has to reach them all.
    TResourceForm* form = ResourceForm();
    for (const char16_t* name : {u"pm_checkbox",
                                 u"pm_checkbox_checked",
                                 u"pm_checkbox_close",
                                 u"pm_TextEditor",
                                 u"pm_TextEditor_Undo",
                                 u"pm_LoadDaneStale",
                                 u"pm_TextEditor_CloseField",
                                 u"cButtonsPanel",
                                 u"ButtonsPanel_fa_opacity",
                                 u"ButtonPanel",
                                 u"bHelp",
                                 u"bList",
                                 u"bNotes",
                                 u"bAdder",
                                 u"bLock",
                                 u"bSpecFunction",
                                 u"bCalendar",
                                 u"cInfoPanel",
                                 u"InfoPanel_fa_opacity",
                                 u"InfoPanel",
                                 u"SizeGrip",
                                 u"bCloseInfoPanel",
                                 u"bClose1",
                                 u"pm_HideError",
                                 u"pm_HideError_Hide",
                                 u"iMin",
                                 u"iOKEnabled",
                                 u"IOKDisabled",
                                 u"bMore",
                                 u"bLess",
                                 u"pm_ErrorMenu",
                                 u"mp_ErrorMenu_HideError",
                                 u"pm_ErrorMenu2",
                                 u"pm_HideError2"})
        EXPECT_NE(TResourceForm::FindControl(form, QString::fromUtf16(name)), nullptr)
            << QString::fromUtf16(name).toStdString();
    // An unknown name gives null rather than a failure, so callers have to check the result. The
    // next two lines ask the same of a null parent, for the search by name and for the search by
    // tag.
    EXPECT_EQ(TResourceForm::FindControl(form, QStringLiteral("nic")), nullptr);
    EXPECT_EQ(TResourceForm::FindControl(nullptr, QStringLiteral("bClose1")), nullptr);
    EXPECT_EQ(TResourceForm::FindControl(nullptr, 2), nullptr);
}

TEST(ResourceForm, MenusCarryStylesShortcutsAndTags)
{
    QWidget owner;
    // The menu becomes a child of the given owner and is destroyed with it, so the test does not
    // delete it.
    QMenu* check = ResourceForm()->NewPopupMenu(QStringLiteral("pm_checkbox"), &owner);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->parent(), &owner);
    QStringList texts, styles;
    for (QAction* a : check->actions()) {
        // The separator gets a placeholder, which keeps the indexes of both lists equal to those
        // of the actions used further down.
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        styles << StyleNameOf(a);
    }
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Zaznacz"), QStringLiteral("-"), QStringLiteral("Edytuj notatkę"),
                           QStringLiteral("Blokada przeliczania"), QStringLiteral("Otwórz funkcję specjalną"),
                           QStringLiteral("Pomoc merytoryczna"), QStringLiteral("Zamknij edycję pola")}));
    EXPECT_EQ(styles,
              (QStringList{QStringLiteral("checked"), QString(), QStringLiteral("EditNote"), QStringLiteral("CalcLock"),
                           QStringLiteral("SpecFunction"), QStringLiteral("FieldHelp"), QStringLiteral("CloseField")}));
    EXPECT_TRUE(check->actions().at(1)->isSeparator());
    EXPECT_TRUE(check->actions().at(1)->text().isEmpty()) << "a separator with a text is drawn as a section";
    // Index 4 is the special function entry, counting the separator at index 1.
    EXPECT_EQ(check->actions().at(4)->shortcut(), QKeySequence(Qt::Key_F5));

    QMenu* text = ResourceForm()->NewPopupMenu(QStringLiteral("pm_TextEditor"), &owner);
    auto* redo = qobject_cast<QAction*>(TResourceForm::FindControl(text, QStringLiteral("pm_TextEditor_Redo")));
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(redo->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+Z")));
    // The action exists in the menu but starts hidden, so code that needs it has to show it first.
    EXPECT_FALSE(
        qobject_cast<QAction*>(TResourceForm::FindControl(text, QStringLiteral("pm_LoadDaneStale")))->isVisible());
    EXPECT_EQ(
        qobject_cast<QAction*>(TResourceForm::FindControl(text, QStringLiteral("pm_TextEditor_UseAutoHint")))->text(),
        QStringLiteral("Użyj \"autopodpowiedzi\""));

    QMenu* errors = ResourceForm()->NewPopupMenu(QStringLiteral("pm_ErrorMenu"), &owner);
    QStringList tagged;
    // The texts are collected in the order 4, 3, 2, and the expected list follows that order, not
    // necessarily the one in the menu.
    for (int tag : {4, 3, 2})
        tagged << qobject_cast<QAction*>(TResourceForm::FindControl(errors, tag))->text();
    EXPECT_EQ(tagged,
              (QStringList{QStringLiteral("Idź do pola"), QStringLiteral("Więcej >>"),
                           QStringLiteral("Ukryj tę wiadomość")}));
    QMenu* hide2 = ResourceForm()->NewPopupMenu(QStringLiteral("pm_HideError2"), &owner);
    // Tag 2 hides a message in pm_ErrorMenu and restores it here. A tag is therefore meaningful
    // only within its own menu, and the search has to start from the right one.
    EXPECT_EQ(qobject_cast<QAction*>(TResourceForm::FindControl(hide2, 2))->text(),
              QStringLiteral("Przywróć tę wiadomość"));
    // The first menu is still alive under the same owner, so a different pointer really means a
    // second object and not a reused address.
    EXPECT_NE(check, ResourceForm()->NewPopupMenu(QStringLiteral("pm_checkbox"), &owner)) << "each request makes anew";
}

TEST(ResourceForm, PanelsAndButtons)
{
    QWidget owner;
    TCalloutPanel* buttons = ResourceForm()->NewCalloutPanel(QStringLiteral("cButtonsPanel"), &owner);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->size(), QSize(169, 33));
    EXPECT_EQ(buttons->Opacity(), 0) << "the buttons panel starts fully transparent";
    // The animation comes along as a child of the panel and is found by its object name. It takes
    // the opacity from the initial 0 to 1 in 500 ms; until it runs, the panel cannot be seen.
    auto* fade = buttons->findChild<QPropertyAnimation*>(QStringLiteral("ButtonsPanel_fa_opacity"));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 500);
    EXPECT_EQ(fade->endValue().toDouble(), 1.0);
    auto* help = buttons->findChild<TFMXSpeedButton*>(QStringLiteral("bHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->size(), QSize(20, 20));
    // Without a focus policy a click on the button leaves the keyboard focus in the field being
    // edited.
    EXPECT_EQ(help->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(help->Bitmap().isNull());
    EXPECT_EQ(buttons->findChild<TFMXSpeedButton*>(QStringLiteral("bList"))->size(), QSize(15, 20));
    EXPECT_EQ(buttons->findChild<TFMXSpeedButton*>(QStringLiteral("bCalendar"))->BitmapMargins(), QMargins(5, 1, 5, 1));
    TCalloutPanel* info = ResourceForm()->NewCalloutPanel(QStringLiteral("cInfoPanel"), &owner);
    EXPECT_EQ(info->size(), QSize(65, 73));
    // Unlike the buttons panel, this one is opaque from the start and needs no fade to become
    // visible.
    EXPECT_EQ(info->Opacity(), 1);
    EXPECT_NE(info->findChild<TControlSizeGrip*>(QStringLiteral("SizeGrip")), nullptr);
    TFMXSpeedButton* close = ResourceForm()->NewSpeedButton(QStringLiteral("bClose1"), &owner);
    EXPECT_EQ(close->size(), QSize(14, 14));
    EXPECT_FALSE(close->BitmapMouseEnter().isNull());
    TFMXSpeedButton* more = ResourceForm()->NewSpeedButton(QStringLiteral("bMore"), &owner);
    EXPECT_EQ(more->text(), QStringLiteral(">>>"));
    EXPECT_TRUE(more->AutoWidth());
    EXPECT_EQ(ResourceForm()->Picture(QStringLiteral("iOKEnabled")).size(), QSize(17, 17));
}

// --- the string grid -----------------------------------------------------------------

class StringGrid : public ::testing::Test
{
protected:
    // The grid has to be the active window before a test opens an editor, since keys go to the
    // widget with the focus. A failed assertion here is fatal for the set-up, and the test body is
    // then skipped.
    void SetUp() override
    {
        grid.resize(400, 200);
        grid.setRowCount(3);
        text = new TFMXStringColumn(QStringLiteral("Opis"));
        // Column 0 takes whatever width is left, while column 1 stays at 100. The width test below
        // relies on this pair.
        text->WidthAutoSize = true;
        amounts = new TFMXFloatColumn(QStringLiteral("Kwota"));
        amounts->Width = 100;
        amounts->SetAutoThousand(true);
        amounts->ThousandSeparator = u' ';
        grid.AddColumn(text);
        grid.AddColumn(amounts);
        grid.show();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
    // Opens the editor of a cell and returns it, normally as the widget with the focus. If the
    // focus is elsewhere, the last visible cell editor among the grid's children is taken; hidden
    // ones, such as those of cells left earlier, are passed over. The result is null when no
    // editor opened, so callers check it.
    TFMXTextCell* EditCell(int row, int col)
    {
        grid.setCurrentCell(row, col);
        grid.edit(grid.model()->index(row, col));
        if (auto* cell = qobject_cast<TFMXTextCell*>(QApplication::focusWidget()))
            return cell;
        TFMXTextCell* shown = nullptr;
        for (TFMXTextCell* cell : grid.findChildren<TFMXTextCell*>())
            if (cell->isVisible())
                shown = cell;
        return shown;
    }

    // Members are built in this order and destroyed in reverse, so the manual clock is in place
    // before the grid exists and outlives the grid and its editors.
    testsupport::ManualTimers timers;
    TFMXStringGrid grid;
    TFMXStringColumn* text = nullptr;
    TFMXFloatColumn* amounts = nullptr;
};

TEST_F(StringGrid, TheAutoSizeColumnTakesTheRestAtLeastTwenty)
{
    const int W = grid.viewport()->width();
    // The auto-size column gets the viewport width less 1 pixel and less the 100 of the fixed
    // column.
    EXPECT_EQ(grid.columnWidth(0), W - 1 - 100);
    // At a width of 100 the fixed column alone uses up the room, so the rest is negative and the
    // lower limit of 20 applies.
    grid.resize(100, 200);
    QApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(0), 20) << "never narrower than 20";
    auto* second = new TFMXStringColumn(QStringLiteral("Uwagi"));
    second->WidthAutoSize = true;
    grid.AddColumn(second);
    grid.resize(400, 200);
    QApplication::processEvents();
    // The tolerance of 1 covers an odd rest: 281 pixels, for example, can only be split as 140 and
    // 141.
    const int share = (grid.viewport()->width() - 1 - 100) / 2;
    EXPECT_NEAR(grid.columnWidth(0), share, 1) << "several auto-size columns share equally";
    EXPECT_NEAR(grid.columnWidth(2), share, 1);
}

TEST_F(StringGrid, ADotTypedInANumberColumnIsItsDecimalSeparator)
{
    TFMXTextCell* cell = EditCell(0, 1);
    ASSERT_NE(cell, nullptr);
    // The test has not set a decimal separator yet, so this shows the default, a comma, taking the
    // place of the typed dot.
    QTest::keyClicks(cell, QStringLiteral("12.5"));
    EXPECT_EQ(cell->text(), QStringLiteral("12,5"));
    // The separator changes while the editor is open, and the same editor has to follow it without
    // being opened again.
    amounts->DecimalSeparator = u'.';
    cell->clear();
    QTest::keyClicks(cell, QStringLiteral("3.25"));
    EXPECT_EQ(cell->text(), QStringLiteral("3.25")) << "with the separator \".\" nothing is replaced";
    TFMXTextCell* plain = EditCell(0, 0);
    ASSERT_NE(plain, nullptr);
    QTest::keyClicks(plain, QStringLiteral("a.b"));
    EXPECT_EQ(plain->text(), QStringLiteral("a.b")) << "a text column keeps the dot";
}

TEST_F(StringGrid, TypingRegroupsAtOnceDeletingASecondLater)
{
    TFMXTextCell* cell = EditCell(1, 1);
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, QStringLiteral("1234567"));
    // Regrouping runs from a timer and not inside the key press, so the clock has to move by a
    // millisecond before the spaces appear.
    timers.Advance(1);
    EXPECT_EQ(cell->text(), QStringLiteral("1 234 567"));
    EXPECT_EQ(cell->cursorPosition(), cell->text().size()) << "the caret stays at the end";
    // Backspace takes off the 7 and leaves the old spaces where they were, which gives the uneven
    // "1 234 56" until the delay is over.
    QTest::keyClick(cell, Qt::Key_Backspace);
    EXPECT_EQ(cell->text(), QStringLiteral("1 234 56"));
    timers.Advance(999);
    EXPECT_EQ(cell->text(), QStringLiteral("1 234 56")) << "not before a second has passed";
    QTest::keyClick(cell, Qt::Key_Backspace);
    // By now 1998 ms have passed since the first deletion but only 999 since the second, so the
    // text stays as it is. The last millisecond completes the second and regroups 12345 as "12
    // 345".
    timers.Advance(999);
    EXPECT_EQ(cell->text(), QStringLiteral("1 234 5")) << "a second deletion starts the second again";
    timers.Advance(1);
    EXPECT_EQ(cell->text(), QStringLiteral("12 345"));
    // The editor is still open, so the change has to reach existing editors and not only those
    // opened later.
    amounts->SetAutoThousand(false);
    EXPECT_FALSE(cell->AutoThousand) << "the column hands the switch to its editors";
}

TEST_F(StringGrid, TabWalksEditableCellsAndWrapsRows)
{
    auto* locked = new TFMXStringColumn(QStringLiteral("Stała"));
    locked->ReadOnly = true;
    // The grid now has the columns 0 text, 1 amounts, 2 locked and 3 notes. The negative edit mode
    // together with ReadOnly takes column 2 out of the tab order.
    locked->EditMode = -1;
    grid.AddColumn(locked);
    auto* notes = new TFMXStringColumn(QStringLiteral("Uwagi"));
    grid.AddColumn(notes);
    grid.setCurrentCell(0, 0);
    // DialogKey returns true when it has moved the current cell. From (0, 0) three tabs lead to
    // (0, 1), (0, 3) and (1, 0).
    EXPECT_TRUE(grid.DialogKey(Qt::Key_Tab, {}));
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_TRUE(grid.DialogKey(Qt::Key_Tab, {}));
    EXPECT_EQ(grid.currentColumn(), 3) << "a read-only column with a negative edit mode is passed over";
    EXPECT_TRUE(grid.DialogKey(Qt::Key_Tab, {}));
    EXPECT_EQ(grid.currentRow(), 1) << "past the last column: the next row";
    EXPECT_EQ(grid.currentColumn(), 0);
    EXPECT_TRUE(grid.DialogKey(Qt::Key_Tab, Qt::ShiftModifier));
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.currentColumn(), 3) << "backwards before the first column: the previous row's last";
    // Row 2 is the last of three and column 3 the last column, so there is no cell to go on to.
    grid.setCurrentCell(2, 3);
    EXPECT_FALSE(grid.DialogKey(Qt::Key_Tab, {})) << "the last row cannot wrap";
    grid.setCurrentCell(0, 0);
    EXPECT_FALSE(grid.DialogKey(Qt::Key_Tab, Qt::ShiftModifier)) << "nor the first backwards";
}

TEST_F(StringGrid, AReadOnlyColumnThatTakesPartEndsTheRow)
{
    // With edit mode 0 a read-only column is not passed over as it would be with -1. Tab from (0,
    // 1) wraps to (1, 0), finds it read-only and would have to wrap once more, which is refused.
    text->ReadOnly = true; // edit mode 0
    grid.setCurrentCell(0, 0);
    EXPECT_TRUE(grid.DialogKey(Qt::Key_Tab, {}));
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_FALSE(grid.DialogKey(Qt::Key_Tab, {})) << "the next row begins read-only: a second wrap fails";
}

TEST_F(StringGrid, TabFromAnEditorCommitsTheValue)
{
    TFMXTextCell* cell = EditCell(0, 0);
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, QStringLiteral("czynsz"));
    // The key goes to the open editor and not to the grid. The typed text has to be in the item
    // before the current cell moves on to column 1.
    QTest::keyClick(cell, Qt::Key_Tab);
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("czynsz"));
    EXPECT_EQ(grid.currentColumn(), 1);
}

} // namespace
