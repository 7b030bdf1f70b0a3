/*
 * Keeps a stock of editing controls (popup menus, callout panels, speed buttons and pictures)
 * built by name from the tables below. The one TResourceForm comes from ResourceForm, made on
 * first request and kept off the screen; its constructor holds one copy of each menu, panel and
 * speed button, and the New methods build fresh ones for other parents. FindControl walks such a
 * tree to reach a piece by object name or Tag. Tags and style names are dynamic properties, so
 * widgets and actions carry them alike.
 */
#include "editor/controls/resourceform.h"

#include "editor/controls/sizegrip.h"
#include "editor/controls/speedbutton.h"
#include "platform/runtime/services.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSvgRenderer>

namespace editor {

QString StyleNameOf(const QObject* Object)
{
    return Object ? Object->property("StyleName").toString() : QString();
}
void SetStyleName(QObject* Object, const QString& Value)
{
    Object->setProperty("StyleName", Value);
}
// An object without a Tag also reads as 0, so a search by Tag must ask as well whether the
// property exists.
int TagOf(const QObject* Object)
{
    return Object ? Object->property("Tag").toInt() : 0;
}
void SetTag(QObject* Object, int Value)
{
    Object->setProperty("Tag", Value);
}

// The widget owns the effect. Opacity and SetOpacity cast graphicsEffect() straight to the opacity
// type, so this effect must stay in place and not be replaced by one of another kind.
TCalloutPanel::TCalloutPanel(QWidget* Parent) : QWidget(Parent)
{
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1);
    setGraphicsEffect(effect);
}

qreal TCalloutPanel::Opacity() const
{
    return static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->opacity();
}

void TCalloutPanel::SetOpacity(qreal Value)
{
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(Value);
}

void TCalloutPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the one pixel wide frame falls on whole pixels and is not cut at
    // the widget's edge.
    QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    // The arrow's base starts CalloutOffset from the body's start; without an offset it
    // sits 15 from the left on a horizontal side and in the middle on a vertical one.
    const bool vertical = CalloutPosition == cpLeft || CalloutPosition == cpRight;
    if (CalloutPosition == cpLeft)
        body.setLeft(body.left() + CalloutLength);
    else if (CalloutPosition == cpRight)
        body.setRight(body.right() - CalloutLength);
    else if (CalloutPosition == cpBottom)
        body.setBottom(body.bottom() - CalloutLength);
    else
        body.setTop(body.top() + CalloutLength);
    path.addRoundedRect(body, 3, 3);
    // For the buttons panel, 33 high with an arrow 10 wide on the left, the body starts at y 0.5.
    // An offset of 4 puts the tip at 0.5 + 4 + 5 = 9.5; a negative offset puts it in the middle,
    // at 16.5.
    const qreal half = CalloutWidth / 2.0;
    qreal at = 0;
    if (vertical)
        at = CalloutOffset >= 0 ? body.top() + CalloutOffset + half : body.center().y();
    else
        at = CalloutOffset >= 0 ? body.left() + CalloutOffset + half : body.left() + 15;
    // The base corners lie 1 inside the body, so the arrow overlaps it instead of only touching
    // its frame; the tip stops half a pixel from the widget's edge.
    QPolygonF tip;
    switch (CalloutPosition) {
    case cpLeft:
        tip << QPointF(body.left() + 1, at - half) << QPointF(0.5, at) << QPointF(body.left() + 1, at + half);
        break;
    case cpRight:
        tip << QPointF(body.right() - 1, at - half) << QPointF(width() - 0.5, at) << QPointF(body.right() - 1, at + half);
        break;
    case cpBottom:
        tip << QPointF(at - half, body.bottom() - 1) << QPointF(at, height() - 0.5) << QPointF(at + half, body.bottom() - 1);
        break;
    case cpTop:
        tip << QPointF(at - half, body.top() + 1) << QPointF(at, 0.5) << QPointF(at + half, body.top() + 1);
        break;
    }
    path.addPolygon(tip);
    path = path.simplified();
    painter.fillPath(path, QColor(0xFF, 0xFF, 0xF4));
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawPath(path);
}

namespace {

// One row of a menu table. The last three fields have defaults, so a plain row stops after
// Shortcut, where an empty text means no shortcut. Locked is only stored as a property on the
// action, while Hidden makes it invisible.
struct TResMenuItem
{
    const char16_t* Name;
    const char16_t* Style;
    const char16_t* Text;
    const char16_t* Shortcut;
    int Tag = 0;
    bool Locked = false;
    bool Hidden = false;
};

QAction* ResAddItem(QMenu* Menu, const TResMenuItem& Item)
{
    const QString text = QString::fromUtf16(Item.Text);
    if (text == u"-") // a separator with a text is drawn as a section with that text
        return Menu->addSeparator();
    QAction* action = Menu->addAction(text);
    action->setObjectName(QString::fromUtf16(Item.Name));
    SetStyleName(action, QString::fromUtf16(Item.Style));
    if (Item.Shortcut && *Item.Shortcut)
        action->setShortcut(QKeySequence(QString::fromUtf16(Item.Shortcut)));
    SetTag(action, Item.Tag);
    action->setProperty("Locked", Item.Locked);
    action->setVisible(!Item.Hidden);
    // Menu texts are plain: no "&" turns into a mnemonic by accident.
    action->setIconVisibleInMenu(false);
    return action;
}

// The menus of the form, item by item.
QList<TResMenuItem> ResMenuItems(const QString& Name)
{
    // Names are compared letter for letter, capitals included. The item names mix pm_textEditor
    // with pm_TextEditor and mp_ with pm_, so a search must spell them as they stand here.
    if (Name == u"pm_checkbox")
        return {
            {u"pm_checkbox_checked", u"checked", u"Zaznacz", u""},
            {u"", u"", u"-", u""},
            {u"pm_checkbox_EditNote", u"EditNote", u"Edytuj notatkę", u"", 0, true},
            {u"pm_checkbox_calcLock", u"CalcLock", u"Blokada przeliczania", u""},
            {u"pm_checkbox_SpecFunction", u"SpecFunction", u"Otwórz funkcję specjalną", u"F5"},
            {u"pm_checkbox_help", u"FieldHelp", u"Pomoc merytoryczna", u"", 0, true},
            {u"pm_checkbox_close", u"CloseField", u"Zamknij edycję pola", u""},
        };
    if (Name == u"pm_TextEditor")
        return {
            {u"pm_TextEditor_Undo", u"undo", u"Cofnij", u"Ctrl+Z"},
            {u"pm_TextEditor_Redo", u"redo", u"Ponów", u"Shift+Ctrl+Z"},
            {u"", u"", u"-", u""},
            {u"pm_textEditor_cut", u"cut", u"Wytnij", u"Ctrl+X"},
            {u"pm_TextEditor_copy", u"copy", u"Kopiuj", u"Ctrl+C"},
            {u"pm_TextEditor_paste", u"paste", u"Wklej", u"Ctrl+V"},
            {u"pm_TextEditor_Delete", u"delete", u"Usuń", u""},
            {u"pm_textEditor_selectall", u"selectall", u"Zaznacz wszystko", u""},
            {u"pm_TextEditor_UseAutoHint", u"UseAutohint", u"Użyj \"autopodpowiedzi\"", u""},
            {u"pm_TextEditor_DictionaryEdit", u"DictionaryEdit", u"Edytuj słownik", u""},
            {u"", u"", u"-", u""},
            {u"pm_TextEditor_SelectText", u"SelectText", u"Wybierz zdefiniowaną wartość pola", u"F2"},
            {u"pm_LoadDaneStale", u"LoadDaneStale", u"Pobierz dane stałe", u"", 0, false, true},
            {u"", u"", u"-", u""},
            {u"pm_TextEditor_EditAdder", u"EditAdder", u"Otwórz sumator", u"F3"},
            {u"pm_TextEditor_EditNote", u"EditNote", u"Edytuj notatkę", u"F4"},
            {u"pm_TextEditor_Calendar", u"Calendar", u"Otwórz kalendarz", u"Ctrl+D"},
            {u"pm_TextEditor_CalcLock", u"CalcLock", u"Blokada przeliczania pola", u"", 0, true},
            {u"pm_TextEditor_SpecFunction", u"SpecFunction", u"Otwórz funkcję specjalną", u"F5"},
            {u"", u"", u"-", u""},
            {u"pm_TextEditor_FieldHelp", u"FieldHelp", u"Pomoc merytoryczna", u"F1"},
            {u"pm_TextEditor_CloseField", u"CloseField", u"Zamknij edycję pola", u""},
        };
    // In this and the next three menus the Tag tells the commands apart: 2 hides or restores the
    // message, 3 is the "more" item and 4 goes to the field.
    if (Name == u"pm_HideError")
        return {
            {u"pm_HideError_NoChange", u"", u"Pozostaw bez zmian", u""},
            {u"pm_HideError_Hide", u"", u"Ukryj tę wiadomość", u"", 2},
        };
    if (Name == u"pm_HideError2")
        return {
            {u"pm_HideError2_NoChange", u"", u"Pozostaw bez zmian", u""},
            {u"pm_HideError2_Restore", u"", u"Przywróć tę wiadomość", u"", 2},
        };
    if (Name == u"pm_ErrorMenu")
        return {
            {u"mp_ErrorMenu_GotoLink", u"", u"Idź do pola", u"", 4},
            {u"mp_ErrorMenu_More", u"", u"Więcej >>", u"", 3},
            {u"", u"", u"-", u""},
            {u"mp_ErrorMenu_HideError", u"", u"Ukryj tę wiadomość", u"", 2},
        };
    if (Name == u"pm_ErrorMenu2")
        return {
            {u"mp_ErrorMenu2_GotoLink", u"", u"Idź do pola", u"", 4},
            {u"mp_ErrorMenu2_More", u"", u"Więcej >>", u"", 3},
            {u"", u"", u"-", u""},
            {u"mp_ErrorMenu2_HideError", u"", u"Przywróć tę wiadomość", u"", 2},
        };
    return {};
}

// The SVG drawing of each picture, drawn at its own size.
QString ResPictureFile(const QString& Name)
{
    // Built once, on the first call. Case counts here too, as in IOKDisabled beside iOKEnabled. A
    // name without a row, such as bMore, gives an empty path and so a null pixmap from Picture.
    static const QList<std::pair<const char16_t*, const char16_t*>> files = {
        {u"iMin", u"min.svg"},
        {u"iOKEnabled", u"ok_enabled.svg"},
        {u"IOKDisabled", u"ok_disabled.svg"},
        {u"bClose1", u"close.svg"},
        {u"bClose1Over", u"close_hover.svg"},
        {u"bHelp", u"help.svg"},
        {u"bList", u"list.svg"},
        {u"bNotes", u"notes.svg"},
        {u"bAdder", u"adder.svg"},
        {u"bLock", u"lock.svg"},
        {u"bSpecFunction", u"functionbutton.svg"},
        {u"bCalendar", u"calendar.svg"},
        {u"bCloseInfoPanel", u"close.svg"},
        {u"bCloseInfoPanelOver", u"close_hover.svg"},
    };
    for (const auto& [name, file] : files)
        if (Name == QString::fromUtf16(name))
            return QStringLiteral(":/editor/") + QString::fromUtf16(file);
    return {};
}

// The animation drives the effect's own opacity property and is deleted with the panel. It has no
// start value, so it begins at the opacity found when started: the buttons panel goes from 0 to 1
// in half a second, while a panel already at 1 shows no change unless its opacity is lowered
// first. It is not started here.
QPropertyAnimation* ResOpacityAnimation(TCalloutPanel* Panel, const QString& Name)
{
    auto* animation = new QPropertyAnimation(Panel->graphicsEffect(), "opacity", Panel);
    animation->setObjectName(Name);
    animation->setDuration(500);
    animation->setEndValue(1.0);
    return animation;
}

// Name serves as both object name and picture name, so a new button needs a row in ResPictureFile
// to have an image. With NoFocus a click leaves the keyboard with the control that had it.
TFMXSpeedButton* ResPanelButton(const TResourceForm* Form, QWidget* Parent, const QString& Name, int Width, int Height)
{
    auto* button = new TFMXSpeedButton(Parent);
    button->setObjectName(Name);
    button->resize(Width, Height);
    button->setFocusPolicy(Qt::NoFocus);
    button->SetBitmap(Form->Picture(Name));
    return button;
}

} // namespace

TResourceForm::TResourceForm()
{
    setObjectName(QStringLiteral("ResourceForm"));
    setAttribute(Qt::WA_DontShowOnScreen);
    // The order of creation matters to a search from the form: FindControl returns the first
    // match, so Tag 2 finds the item of pm_HideError before those of the menus made after it.
    for (const char16_t* name :
         {u"pm_checkbox", u"pm_TextEditor", u"pm_HideError", u"pm_ErrorMenu", u"pm_ErrorMenu2", u"pm_HideError2"})
        NewPopupMenu(QString::fromUtf16(name), this);
    NewCalloutPanel(QStringLiteral("cButtonsPanel"), this);
    NewCalloutPanel(QStringLiteral("cInfoPanel"), this);
    for (const char16_t* name : {u"bClose1", u"bMore", u"bLess"})
        NewSpeedButton(QString::fromUtf16(name), this);
    for (const char16_t* name : {u"iMin", u"iOKEnabled", u"IOKDisabled"}) {
        auto* picture = new QWidget(this);
        picture->setObjectName(QString::fromUtf16(name));
        picture->resize(17, 17);
    }
}

TResourceForm::~TResourceForm() = default;

// The name is tested before anything is made, so an unknown one returns null with nothing to
// delete. With a null Parent the caller owns the menu.
QMenu* TResourceForm::NewPopupMenu(const QString& Name, QWidget* Parent) const
{
    const QList<TResMenuItem> items = ResMenuItems(Name);
    if (items.isEmpty())
        return nullptr;
    auto* menu = new QMenu(Parent);
    menu->setObjectName(Name);
    for (const TResMenuItem& item : items)
        ResAddItem(menu, item);
    return menu;
}

TCalloutPanel* TResourceForm::NewCalloutPanel(const QString& Name, QWidget* Parent) const
{
    auto* panel = new TCalloutPanel(Parent);
    panel->setObjectName(Name);
    panel->setProperty("StyleLookup", QStringLiteral("calloutpanelstyle"));
    // The left margin equals CalloutLength, which keeps the buttons clear of the arrow. Margins
    // must be set before contentsRect is read below: it then gives 162 by 26 at 7, 7.
    if (Name == u"cButtonsPanel") {
        panel->resize(169, 33);
        panel->setContentsMargins(7, 7, 0, 0);
        panel->CalloutPosition = TCalloutPanel::cpLeft;
        panel->CalloutWidth = 10;
        panel->CalloutLength = 7;
        // The buttons panel fades in: it starts fully transparent.
        panel->SetOpacity(0);
        ResOpacityAnimation(panel, QStringLiteral("ButtonsPanel_fa_opacity"));
        auto* layout = new QWidget(panel);
        layout->setObjectName(QStringLiteral("ButtonPanel"));
        layout->setGeometry(panel->contentsRect());
        // x runs from button to button with 2 between them: 0, 22, 39, 59, 79, 99 and 119, so the
        // last one ends at 137 of the 162 available.
        int x = 0;
        const auto add = [&](const char16_t* name, int w) {
            TFMXSpeedButton* button = ResPanelButton(this, layout, QString::fromUtf16(name), w, 20);
            button->move(x, 0);
            x += w + 2;
            return button;
        };
        add(u"bHelp", 20);
        add(u"bList", 15);
        for (const char16_t* name : {u"bNotes", u"bAdder", u"bLock", u"bSpecFunction"}) {
            TFMXSpeedButton* button = add(name, 18);
            button->SetBitmapWrapMode(TImageWrapMode::iwStretch);
        }
        add(u"bCalendar", 18);
        // The buttons are looked up by the names given to add, so both must have been added above.
        for (const char16_t* name : {u"bSpecFunction", u"bCalendar"})
            layout->findChild<TFMXSpeedButton*>(QString::fromUtf16(name))->SetBitmapMargins(QMargins(5, 1, 5, 1));
        return panel;
    }
    // contentsRect is 65 by 66 at 0, 7, and taking 1 off each side leaves the scroll box 63 by 64
    // at 1, 8. The grip then lands in its bottom right corner, at 50, 51.
    if (Name == u"cInfoPanel") {
        panel->resize(65, 73);
        panel->setContentsMargins(0, 7, 0, 0);
        panel->CalloutWidth = 15;
        panel->CalloutLength = 7;
        ResOpacityAnimation(panel, QStringLiteral("InfoPanel_fa_opacity"));
        auto* scroll = new QScrollArea(panel);
        scroll->setObjectName(QStringLiteral("InfoPanel"));
        scroll->setProperty("StyleLookup", QStringLiteral("scrollboxstyle"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The panel's own frame and colour show through the scroll box.
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setGeometry(panel->contentsRect().adjusted(1, 1, -1, -1));
        auto* grip = new TControlSizeGrip(scroll);
        grip->setObjectName(QStringLiteral("SizeGrip"));
        grip->setGeometry(scroll->width() - 13, scroll->height() - 13, 13, 13);
        // A child of the panel, not of the scroll box, so it does not scroll with the content;
        // made after the box, it lies above it.
        TFMXSpeedButton* close = ResPanelButton(this, panel, QStringLiteral("bCloseInfoPanel"), 14, 14);
        close->SetBitmapMouseEnter(Picture(QStringLiteral("bCloseInfoPanelOver")));
        close->move(panel->width() - 16, 9);
        return panel;
    }
    // With an unknown name the new panel already belongs to Parent and would stay there as an
    // empty child.
    delete panel;
    return nullptr;
}

// Covers the buttons that stand alone; those inside the callout panels come from ResPanelButton.
// An unknown name gives null, and the button made for it is deleted.
TFMXSpeedButton* TResourceForm::NewSpeedButton(const QString& Name, QWidget* Parent) const
{
    auto* button = new TFMXSpeedButton(Parent);
    button->setObjectName(Name);
    button->setFocusPolicy(Qt::NoFocus);
    if (Name == u"bClose1") {
        button->resize(14, 14);
        button->SetBitmap(Picture(Name));
        button->SetBitmapMouseEnter(Picture(QStringLiteral("bClose1Over")));
        return button;
    }
    if (Name == u"bMore" || Name == u"bLess") {
        button->resize(30, 17);
        button->SetText(Name == u"bMore" ? QStringLiteral(">>>") : QStringLiteral("<<<"));
        button->SetBitmapAlign(TTextAlign::taLeading);
        button->SetAutoWidth(true);
        return button;
    }
    delete button;
    return nullptr;
}

QPixmap TResourceForm::Picture(const QString& Name) const
{
    const QString file = ResPictureFile(Name);
    if (file.isEmpty())
        return {};
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    // The SVG's own size sets the pixmap's. A new pixmap has undefined content, so it is cleared
    // before the drawing is laid over it.
    QPixmap pixmap(renderer.defaultSize());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

// Goes depth first: a child, then all below it, then the next child, and the first match wins.
// Parent itself is not tested.
QObject* TResourceForm::FindControl(const QObject* Parent, const QString& Name)
{
    if (!Parent)
        return nullptr;
    for (QObject* child : Parent->children()) {
        if (child->objectName() == Name)
            return child;
        if (QObject* found = FindControl(child, Name))
            return found;
    }
    // A menu's items are its actions, which are not always its children.
    if (const auto* widget = qobject_cast<const QWidget*>(Parent))
        for (QAction* action : widget->actions())
            if (action->objectName() == Name)
                return action;
    return nullptr;
}

QObject* TResourceForm::FindControl(const QObject* Parent, int Tag)
{
    if (!Parent)
        return nullptr;
    for (QObject* child : Parent->children()) {
        // Without the isValid test a search for Tag 0 would stop at the first object that has no
        // Tag at all.
        if (TagOf(child) == Tag && child->property("Tag").isValid())
            return child;
        if (QObject* found = FindControl(child, Tag))
            return found;
    }
    if (const auto* widget = qobject_cast<const QWidget*>(Parent))
        for (QAction* action : widget->actions())
            if (TagOf(action) == Tag && action->property("Tag").isValid())
                return action;
    return nullptr;
}

namespace {
// Serves only as the key under which the form's pointer is kept as a service.
struct ResourceFormService
{
    using ServiceType = TResourceForm*;
};
} // namespace

TResourceForm* ResourceForm()
{
    TResourceForm* form = platform::Service<ResourceFormService>();
    if (!form) {
        form = new TResourceForm;
        platform::InstallService<ResourceFormService>(form);
        // When the form is deleted elsewhere its service entry goes too, so the next call builds a
        // new form instead of returning a dead pointer.
        QObject::connect(form, &QObject::destroyed, [form] { platform::ResetServiceIf<ResourceFormService>(form); });
    }
    return form;
}

// Deleting null does nothing, so a call without a form is harmless; a later ResourceForm call
// starts afresh.
void FreeResourceForm()
{
    delete platform::Service<ResourceFormService>();
    platform::ResetService<ResourceFormService>();
}

} // namespace editor
