// The visible side of the print dialog frame: the layout of its controls, the refresh
// that brings every control in line with the state (UpdateFrame), the printed-layer
// list, the form tabs and the deferred preview refresh.
#include "model/older/filleddata.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "print/dialog/printerframe.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace print {

namespace {

// The underline of the selected form tab: red 255, green 139, blue 70 (TColor 4623359).
constexpr QRgb PvTabUnderline = qRgb(255, 139, 70);

// Form tabs drawn with their status icon and the underline of the selected one.
class PvDocumentTabs : public QTabBar
{
public:
    // The frame is kept as a plain pointer and asked for icons during painting. BuildControls
    // passes the same frame as parent, so the tab bar is deleted along with it.
    PvDocumentTabs(TVKD2VCLCustomPrinterFrame* Frame, QWidget* Parent) : QTabBar(Parent), FFrame(Frame) { }

protected:
    // Draws the tabs from scratch without calling the base class. The icon is asked for again at
    // each paint and nothing is cached, so UpdateFrame needs no more than tc_Document->update() to
    // show a form's changed status.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int t = 0; t < count(); ++t) {
            const QRect r = tabRect(t);
            const bool selected = t == currentIndex();
            // The rectangle is one pixel smaller on the right and bottom because drawRect with a
            // one-pixel pen paints one pixel beyond the given width and height. The outline would
            // otherwise spill into the next tab.
            p.fillRect(r.adjusted(0, 0, -1, -1), selected ? QColor(Qt::white) : palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            const int icon = FFrame->DocumentTabIcon(t);
            p.setPen(palette().color(QPalette::ButtonText));
            if (icon >= 0) {
                // Icon 0: unsaved changes (orange), icon 1: stored settings (green).
                const QRect ir(r.left() + 8, r.center().y() - 5, 10, 10);
                p.setBrush(icon == 0 ? QColor(230, 120, 20) : QColor(40, 160, 60));
                p.drawEllipse(ir);
                p.setBrush(Qt::NoBrush);
                // The text starts 10 pixels after the icon's last pixel, that is at r.left() + 27,
                // and ends at the tab's right edge. It is left-aligned here, while a tab without
                // an icon centres its text over the full width.
                p.drawText(QRect(ir.right() + 10, r.top(), r.right() - ir.right() - 10, r.height()),
                           Qt::AlignVCenter | Qt::AlignLeft, tabText(t));
            } else
                p.drawText(r, Qt::AlignCenter, tabText(t));
            // For a tab with top 0 and height 30, bottom() is 29, so the two-pixel line fills rows
            // 23 and 24. It is painted last, over the background and the text.
            if (selected)
                p.fillRect(QRect(r.left() + 2, r.bottom() - 5 - 1, r.width() - 6, 2), QColor(PvTabUnderline));
        }
    }
    // The extra 30 pixels make room for the icon: paintEvent starts the text 27 pixels from the
    // left edge when there is one. The width is added whether or not the tab has an icon now, so
    // tabs do not change size when their status changes.
    QSize tabSizeHint(int Index) const override
    {
        QSize s = QTabBar::tabSizeHint(Index);
        return {s.width() + 30, s.height()};
    }

private:
    TVKD2VCLCustomPrinterFrame* FFrame;
};

// The info pictures' hints, as the user sees them (picture name, text).
const std::pair<const char*, const char16_t*> PvHints[] = {
    {"Image2",
     u"\"Dwie strony razem\" -\nRysuje dwie strony formularza na jednej stronie kartki.\nOpcja przydatna m.in. do "
     u"drukowania danych na rozłożonych oryginałach formularzy.\n\n\"Najpierw nieparzyste\" i \"Parzyste w odwrotnej "
     u"kolejności\" -\nOpcje niezbędne do dwustronnego drukowania na drukarkach nieposiadających opcji "
     u"\"duplex\".\nUstawiają w kolejności drukowania najpierw strony nieparzyste.\n\n\"Ile egz.\" i \"Sortuj\" - "
     u"\nOpcje są aktywne gdy urządzenie drukujące posiada możliwość tworzenia kopii\ni sortowania każdej kopii "
     u"osobno."},
    {"Image6",
     u"\"Drukowane warstwy\" - \nAby oszczędzić \"atrament\", można wyłączyć warstwę \"Tło\".\nAby drukować dane na "
     u"oryginalnych formularzach, należy zaznaczyć tylko warstwę \"Dane\"."},
    {"Image7",
     u"Przesunięcie w poziomie i pionie\n- umożliwiają precyzyjną korektę pozycji rysunku formularza na "
     u"kartce,\nszczególnie przydatną w przypadku nadruku danych na oryginalnych formularzach.\n\n\"Strona obok\"\n - "
     u"jeśli wybrano opcję \"Dwie strony razem\",\notworzy edytor przesunięcia drugiej strony względem "
     u"pierwszej.\n\n\"Korekta rozmieszczenia pól formularza\"\n - umożliwia użytkownikowi \"wcelowanie\" danych do "
     u"pól na oryginalnym formularzu."},
    {"Image9",
     u"\"Profil\" służy do zapamiętania ustawień wydruku formularzy\nw zależności od drukarki.\nUżytkownik może "
     u"tworzyć wiele profili dla jednej drukarki,\nnp. profile \"Drukowanie w całości\" i  \"Nadruk na "
     u"oryginałach\".\n\nPodstawowych profili przypisanych do drukarek zainstalowanych\nw systemie nie można usuwać "
     u"ani zmieniać ich nazw.\n\nProgram udostępnia własną, dodatkową \"drukarkę\" do tworzenia plików PDF (\"=> Do "
     u"pliku PDF\")"},
    {"Image10",
     u"\"Orientacja wydruku\"\n - jest właściwością drukarki.\nUstawienie dotyczy wszystkich drukowanych "
     u"stron.\n\n\"Obrót rysunku\"\n - opcja niezależna od drukarki umożliwia obrót każdej strony osobno.\nNiektóre "
     u"formularze, których strony są zaprojektowane pionowo i poziomo\nwymagają obrócenia stron o 90 lub 270 stopni."},
    {"Image11",
     u"\"Strony do druku\" - \nSpis stron w kolejności w jakiej będą przesyłane do drukarki.\nProgram przerwie "
     u"wysyłanie w oczekiwaniu na potwierdzenie użytkownika,\njeśli przed numerem strony wystąpi litera \"s\" (stop)."},
    {"Image5",
     u"\"Stop po każdej stronie\" - \r\nWstawia znak \"s\" (stop) przed każdą stroną.\r\n\r\n\"Separuj formularze\" - "
     u"\r\nDrukowanie każdego formularza zaczyna od nowej kartki,\r\na w eksporcie do PDF tworzy osobne pliki PDF lub "
     u"w jednym pliki \r\nwstawia dodatkową pustą stronę, aby nowy formularz zaczynał się \r\nna stronie parzystej."},
    {"Image8",
     u"\"Automatyczny\"\n - dobiera rozmiar rysunku tak aby mieścił się w obszarze wydruku.\nW przypadku "
     u"nadrukowywania danych na oryginały nie zmienia wielkości rysunku.\n\n\"Oryginalny rozmiar\"\n -  rysunek "
     u"formularza drukuje w oryginalnej wielkości (100%).\n\n\"Według skali\"\n - umożliwia dowolną zmianę rozmiaru "
     u"rysunku strony.\n\n\"Dopasowany\"\n - zawsze dopasowuje rysunek do całego obszaru wydruku.\nJeśli zaznaczono "
     u"\"Zachowaj proporcje\", rysunek dopasuje tylko do węższej krawędzi obszaru\nco zapobiegnie deformacji rysunku."},
};

// Hints show 50 ms after the mouse comes to rest on a control (the toolkit asks the
// control's style for the pause) and stay until it leaves: the info pictures' texts
// are long to read.
class PvHintStyle : public QProxyStyle
{
public:
    // Only the wake-up delay is answered here; other hints go on to the base style, so a watched
    // control otherwise keeps the application's look.
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override
    {
        if (Hint == SH_ToolTip_WakeUpDelay)
            return 50;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

// Gives the watched controls the short pause and the long-lasting hint. The style sets the delay,
// the event filter sets the display time, and Watch must install both for a control.
class PvHintShow : public QObject
{
public:
    using QObject::QObject;
    // One style object is made at the first call and shared by the controls that follow.
    // QWidget::setStyle takes no ownership, so the style is made a child of this object, which
    // must live as long as the watched controls use it.
    void Watch(QWidget* Widget)
    {
        if (!FStyle) {
            FStyle = new PvHintStyle;
            FStyle->setParent(this);
        }
        Widget->setStyle(FStyle);
        Widget->installEventFilter(this);
    }

protected:
    // Takes over the ToolTip event of a watched control. Returning true keeps the control from
    // handling the event itself and showing the hint again with the toolkit's own display time.
    // Events of other types, and controls whose hint has become empty, take their normal way. The
    // display time of 24 * 3600 * 1000 = 86,400,000 ms still fits in a 32-bit int.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* w = qobject_cast<QWidget*>(Watched);
        if (Event->type() != QEvent::ToolTip || !w || w->toolTip().isEmpty())
            return false;
        // A display time of days: the hint goes when the mouse leaves the control.
        QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), w->toolTip(), w, {}, 24 * 3600 * 1000);
        return true;
    }

private:
    // Null until the first Watch call; afterwards owned through the parent link.
    PvHintStyle* FStyle = nullptr;
};

// An info picture: a small sign whose hint explains the group next to it.
QLabel* PvInfo(const char* Name)
{
    // A linear search by exact name. The label is made without a parent; the layout it is added to
    // gives it one.
    for (const auto& [name, text] : PvHints)
        if (qstrcmp(name, Name) == 0) {
            // The style's own information sign: a character such as U+24D8 is missing
            // from many fonts and shows as an empty box.
            auto* label = new QLabel;
            label->setPixmap(label->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(14, 14));
            label->setObjectName(QString::fromLatin1(name));
            label->setToolTip(QString::fromUtf16(text));
            label->setCursor(Qt::WhatsThisCursor);
            return label;
        }
    // A name that is not in PvHints gives null. The names BuildControls asks for are all in the
    // table, so a renamed entry must be changed in both places.
    return nullptr;
}

// A worked-out order state as a box shows it: the two enumerations order their
// values differently.
Qt::CheckState PvCheckState(TCheckState State)
{
    // Unchecked leaves the switch and shares the final return, so a value outside the enumeration
    // would show as an empty box too.
    switch (State) {
    case TCheckState::Checked:
        return Qt::Checked;
    case TCheckState::Grayed:
        return Qt::PartiallyChecked;
    case TCheckState::Unchecked:
        break;
    }
    return Qt::Unchecked;
}

// An edit that is disabled is silver and still shows its value, in grey text: the
// style's own disabled text would vanish on silver.
void PvSilverWhenDisabled(QWidget* Edit, const QColor& Base)
{
    // The silver is chosen from the enabled state at the moment of the call, so this must run
    // again after each setEnabled. Base has to come from the caller: the edit's own palette may
    // still hold the silver of an earlier call and could not give the normal colour back.
    QPalette pal = Edit->palette();
    pal.setColor(QPalette::Base, Edit->isEnabled() ? Base : QColor(192, 192, 192));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(96, 96, 96));
    Edit->setPalette(pal);
}

// With a buddy, an ampersand in the text becomes a keyboard shortcut: "Pro&fil:" moves the focus
// to c_Printers with its F key. Without a buddy the label is plain text.
QLabel* PvLabel(const QString& Text, QWidget* Buddy = nullptr)
{
    auto* label = new QLabel(Text);
    if (Buddy)
        label->setBuddy(Buddy);
    return label;
}

} // namespace

// Creates the remaining controls, connects them and lays everything out. Preview, c_Printers,
// e_Pages, e_VisiblePage, the shift boxes and several others are used here without being created,
// so they must exist before the call. It installs the frame's own layout and is meant to run once.
void TVKD2VCLCustomPrinterFrame::BuildControls(QWidget* Controls)
{
    tc_Document = new PvDocumentTabs(this, this);
    tc_Document->addTab(QStringLiteral("Wszystkie"));
    tc_Document->hide();
    // Connected after the first tab is added: that tab becomes current at once and emits
    // currentChanged, which would call DocumentTabChange while the frame is still being built.
    connect(tc_Document, &QTabBar::currentChanged, this, [this](int t) { DocumentTabChange(t); });

    Info1 = new QWidget(this);
    l_Info1 = new QLabel(Info1);
    l_Info1->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(Info1))->addWidget(l_Info1);
    Info1->hide();

    b_maximize = new QPushButton(QStringLiteral("Na cały ekran"), this);
    connect(b_maximize, &QPushButton::clicked, this, [this] { MaximizeClick(); });

    TimerRefresh = new QTimer(this);
    // Single shot, because RepaintViewer starts the timer anew for each request and one shot
    // serves all the requests collected until then.
    TimerRefresh->setSingleShot(true);
    TimerRefresh->setInterval(50);
    // The flag travels by value, so UpdateAndRepaint can clear FRepaintFull first and still know
    // from its argument what was asked for.
    connect(TimerRefresh, &QTimer::timeout, this, [this] { UpdateAndRepaint(FRepaintFull); });

    r_Portrait = new QRadioButton(QStringLiteral("Pionowa"), Controls);
    r_Landscape = new QRadioButton(QStringLiteral("Pozioma"), Controls);
    // clicked comes from the user only, not from setChecked, so UpdateFrame can set these buttons
    // without starting a change of orientation. The same holds for the check box below.
    connect(r_Portrait, &QRadioButton::clicked, this, [this] { OrientationClick(false); });
    connect(r_Landscape, &QRadioButton::clicked, this, [this] { OrientationClick(true); });
    c_DocsSeparate = new QCheckBox(QStringLiteral("Separuj formularze"), Controls);
    connect(c_DocsSeparate, &QCheckBox::clicked, this, [this] { DocsSeparateClick(); });
    cb_Layers = new QListWidget(Controls);
    cb_Layers->setFrameShape(QFrame::NoFrame);
    cb_Layers->setMaximumHeight(80);
    // Unlike clicked, itemChanged is also emitted when code changes an item. The test keeps the
    // ticks set by UpdateFrame from being taken for clicks; LoadLayers blocks the signal instead.
    connect(cb_Layers, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!IsUpdateFrame)
            LayerItemClick(cb_Layers->row(item));
    });
    b_DuoPageMarg = new QPushButton(QStringLiteral("strona obok ->"), Controls);
    connect(b_DuoPageMarg, &QPushButton::clicked, this, [this] { DuoPageMargClick(); });
    p_DuoPageParams = new QWidget(Controls);
    {
        auto* g = new QGridLayout(p_DuoPageParams);
        g->addWidget(PvLabel(QStringLiteral("Korekta strony obok:")), 0, 0, 1, 2);
        g->addWidget(e_MoveHorzDuoPage, 1, 0);
        g->addWidget(e_MoveVertDuoPage, 1, 1);
    }
    // Starts closed. DuoPageMargClick opens and closes the panel, and UpdateFrame closes it when
    // two-page mode ends.
    p_DuoPageParams->hide();

    c_Printers->setMaxVisibleItems(15);
    // Wide enough for "=> Do pliku PDF" and a user profile's name.
    c_Printers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c_Printers->setMinimumContentsLength(22);
    spin_VisiblePage = new QWidget(Controls);
    {
        auto* arrows = new QVBoxLayout(spin_VisiblePage);
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        // Each call adds its button below the previous one, so the up arrow must be made first.
        auto arrow = [&](Qt::ArrowType Type) {
            auto* b = new QToolButton(spin_VisiblePage);
            b->setArrowType(Type);
            b->setFixedSize(16, 11);
            // A click on an arrow leaves the keyboard focus where it is.
            b->setFocusPolicy(Qt::NoFocus);
            arrows->addWidget(b);
            return b;
        };
        spin_VisiblePageUp = arrow(Qt::UpArrow);
        spin_VisiblePageDown = arrow(Qt::DownArrow);
    }
    // Down the next page of the list, up the previous one.
    connect(spin_VisiblePageUp, &QToolButton::clicked, this, [this] { StepVisiblePage(false); });
    connect(spin_VisiblePageDown, &QToolButton::clicked, this, [this] { StepVisiblePage(true); });
    e_VisiblePage->setMaxVisibleItems(15);
    e_VisiblePage->setEditText(QStringLiteral("0"));
    // The spin box clamps what it is given: an FCopiesNum of 12 would show as 10.
    e_CopiesCount->setRange(1, 10);
    c_Collate->setText(QStringLiteral("Sortuj"));
    b_Print->setDefault(true);
    b_Apply->setToolTip(QStringLiteral("Zapisuje dokonane ustawienia"));
    rb_AutoAdjust->setChecked(true);
    c_proportional->setChecked(true);
    e_MoveHorz->setSuffix(QStringLiteral(" mm"));
    e_MoveVert->setSuffix(QStringLiteral(" mm"));

    // Right column: the groups of settings, scrolled where the window is too short for
    // them in this system's font (nothing is cut off); below them the actions, always
    // in view.
    auto* outer = new QVBoxLayout(Controls);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto* scroll = new QScrollArea(Controls);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With no horizontal bar, anything wider than the column could not be reached. The fixed width
    // worked out at the end of this method must therefore cover the groups' minimum width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click between the controls takes the focus from none of them.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* groups = new QWidget(scroll);
    scroll->setWidget(groups);
    outer->addWidget(scroll, 1);
    auto* col = new QVBoxLayout(groups);
    col->setContentsMargins(4, 0, 4, 0);
    col->setSpacing(2);
    // Adds a new group box to the bottom of the column and returns its empty grid, so the order of
    // the calls is the order on screen. In both groups columns 0 to 2 hold the controls and column
    // 3 the info pictures.
    auto group = [&](const QString& title) {
        auto* box = new QGroupBox(title, groups);
        auto* g = new QGridLayout(box);
        g->setContentsMargins(6, 4, 6, 4);
        g->setVerticalSpacing(2);
        col->addWidget(box);
        return g;
    };
    QGridLayout* g = group(QString());
    g->addWidget(PvLabel(QStringLiteral("Pro&fil:"), c_Printers), 0, 0);
    b_ProfileMenu = new QToolButton(Controls);
    b_ProfileMenu->setText(QStringLiteral("..."));
    b_printerSetup = new QPushButton(QStringLiteral("Ustawienia"), Controls);
    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(c_Printers, 1);
    profileRow->addWidget(b_ProfileMenu);
    profileRow->addWidget(b_printerSetup);
    g->addLayout(profileRow, 0, 1, 1, 2);
    g->addWidget(PvLabel(QStringLiteral("Strony\ndo\ndruku:"), e_Pages), 1, 0);
    g->addWidget(e_Pages, 1, 1, 1, 2);
    g->addWidget(PvLabel(QStringLiteral("np. 1..3,4,5")), 2, 1, 1, 2);
    g->addWidget(c_DualModePage, 3, 0, 1, 3);
    g->addWidget(c_OddFirst, 4, 0, 1, 3);
    g->addWidget(c_EvenInReverseOrder, 5, 0, 1, 3);
    g->addWidget(c_StopPages, 6, 0, 1, 2);
    g->addWidget(c_DocsSeparate, 7, 0, 1, 3);
    g->addWidget(PvLabel(QStringLiteral("Ile egz."), e_CopiesCount), 8, 0);
    g->addWidget(e_CopiesCount, 8, 1);
    g->addWidget(c_Collate, 8, 2);
    g->addWidget(PvLabel(QStringLiteral("Drukowane warstwy:"), cb_Layers), 9, 0, 1, 3);
    g->addWidget(cb_Layers, 10, 0, 1, 3);
    g->addWidget(PvInfo("Image9"), 0, 3);
    g->addWidget(PvInfo("Image11"), 1, 3);
    g->addWidget(PvInfo("Image2"), 3, 3);
    g->addWidget(PvInfo("Image5"), 6, 3);
    g->addWidget(PvInfo("Image6"), 9, 3);

    // Radio buttons of one group box are exclusive among themselves: orientation and
    // size each get their own group.
    auto* orientation = new QButtonGroup(Controls);
    orientation->addButton(r_Portrait);
    orientation->addButton(r_Landscape);
    auto* size = new QButtonGroup(Controls);
    // Being exclusive, the group clears the other buttons when one is set. UpdateFrame relies on
    // this and only ever sets the button of the current size method.
    for (QRadioButton* b : {rb_AutoAdjust, rb_OrginalSize, rb_InScale, rb_fitToPages})
        size->addButton(b);
    // From here on g is the second group's grid, and its row numbers start from 0 again.
    g = group(QString());
    g->addWidget(PvLabel(QStringLiteral("Widoczna stron&a:"), e_VisiblePage), 0, 0);
    auto* visibleRow = new QHBoxLayout;
    visibleRow->setSpacing(0);
    visibleRow->addWidget(e_VisiblePage, 1);
    visibleRow->addWidget(spin_VisiblePage);
    g->addLayout(visibleRow, 0, 1);
    g->addWidget(PvLabel(QStringLiteral("Orientacja\nwydruku:")), 1, 0);
    auto* orientationRow = new QHBoxLayout;
    orientationRow->addWidget(r_Portrait);
    orientationRow->addWidget(r_Landscape);
    g->addLayout(orientationRow, 1, 1, 1, 2);
    g->addWidget(PvLabel(QStringLiteral("Obrót rysunku strony:"), cb_PageAngle), 2, 0);
    g->addWidget(cb_PageAngle, 2, 1);
    g->addWidget(cb_AnglePageForAll, 3, 1, 1, 2);
    g->addWidget(PvLabel(QStringLiteral("Przesunięcie: (-) lewo, (+) prawo:"), e_MoveHorz), 4, 0, 1, 2);
    g->addWidget(e_MoveHorz, 4, 2);
    g->addWidget(PvLabel(QStringLiteral("Przesunięcie: (-) góra, (+) dół:"), e_MoveVert), 5, 0, 1, 2);
    g->addWidget(e_MoveVert, 5, 2);
    g->addWidget(b_DuoPageMarg, 6, 0);
    g->addWidget(cb_PositionPageForAll, 6, 1, 1, 2);
    // While the panel is hidden, its row takes no height and the rows below move up.
    g->addWidget(p_DuoPageParams, 7, 0, 1, 3);
    g->addWidget(rb_AutoAdjust, 8, 0);
    g->addWidget(rb_OrginalSize, 8, 1, 1, 2);
    g->addWidget(rb_InScale, 9, 0);
    g->addWidget(e_Scale, 9, 1);
    g->addWidget(rb_fitToPages, 10, 0);
    g->addWidget(c_proportional, 10, 1, 1, 2);
    g->addWidget(cb_SizePageForAll, 11, 1, 1, 2);
    g->addWidget(PvLabel(QStringLiteral("Wypełnienia w polach:")), 12, 0, 1, 3);
    g->addWidget(PvLabel(QStringLiteral("Wielkość czcionki:"), e_FontScale), 13, 0);
    g->addWidget(e_FontScale, 13, 1);
    g->addWidget(cb_BlackFonts, 13, 2);
    g->addWidget(cb_FontScale, 14, 1, 1, 2);
    g->addWidget(PvInfo("Image10"), 1, 3);
    g->addWidget(PvInfo("Image7"), 4, 3);
    g->addWidget(PvInfo("Image8"), 8, 3);
    // Called before the next lines because they place cb_CorrectFieldList and
    // b_CorrectFieldListMenu in the grid.
    BuildCorrectControls();
    g->addWidget(PvLabel(QStringLiteral("Korekta rozmieszczenia pól formularza:"), cb_CorrectFieldList), 15, 0, 1, 3);
    auto* correctRow = new QHBoxLayout;
    correctRow->addWidget(cb_CorrectFieldList, 1);
    correctRow->addWidget(b_CorrectFieldListMenu);
    g->addLayout(correctRow, 16, 0, 1, 3);
    // Takes the spare height of a tall window, so the groups stay together at the top instead of
    // being stretched.
    col->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(4, 0, 4, 0);
    auto* p_Print = new QHBoxLayout;
    p_Print->setSpacing(0);
    p_Print->addWidget(b_Print);
    p_Print->addWidget(b_PrintMenu);
    actions->addLayout(p_Print);
    actions->addWidget(b_Apply);
    actions->addWidget(b_Cancel);
    outer->addLayout(actions);

    // Left: the form tabs over the preview (or the not-printed note).
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(tc_Document, 1);
    top->addWidget(b_maximize);
    left->addLayout(top);
    left->addWidget(Preview, 1);
    left->addWidget(Info1, 1);

    BuildMenus();
    auto* hints = new PvHintShow(this);
    // Runs after the tooltips have been set, since it picks the controls by a non-empty hint. A
    // control that gets its first hint later is not watched and shows it with the style's normal
    // delay.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->toolTip().isEmpty())
            hints->Watch(w);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setMenuBar(MainMenu1);
    main->addLayout(left, 1);
    main->addWidget(Controls);
    // As wide as the groups need in this system's font, with room for the scroll bar.
    Controls->setFixedWidth(std::max(380, groups->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()));
}

// Copies the state into the controls, never the typed or clicked values into the state. A handler
// changes the state first and then calls this, so a control whose change was not accepted falls
// back to the real value. Setting controls emits signals; IsUpdateFrame marks them as not coming
// from the user, and handlers such as LayerItemClick and DocumentTabChange return at once while it
// is set.
void TVKD2VCLCustomPrinterFrame::UpdateFrame()
{
    if (IsUpdateFrame)
        return;
    IsUpdateFrame = true;
    // Clears the flag on every way out, an exception included. It is created after the early
    // return above, so a nested call that is turned away cannot clear the flag of the run in
    // progress.
    const auto done = qScopeGuard([this] { IsUpdateFrame = false; });
    TVKD2VCLFormuls* formuls = Formuls();
    const int forms = formuls ? formuls->FormulDataCount() : 0;
    const bool dual = DualPageMode();
    // 1
    tc_Document->setVisible(forms > 0);
    // 3
    TTARN2LIBCustomPrinter* printer = Preview->Printer();
    // Without a printer the two buttons keep their state here; the capability check further down
    // then sees no capabilities and falls back to portrait.
    if (printer) {
        const bool landscape = Preview->PrinterOrientation() == TPrinterOrientation::poLandscape;
        r_Landscape->setChecked(landscape);
        r_Portrait->setChecked(!landscape);
    }
    // 4
    {
        // The tab is found by the form index stored in its data, not by its position: with two
        // forms the tabs hold -1, 0 and 1, so form 0 is on tab 1. If no tab matches, the current
        // one stays.
        const QSignalBlocker block(tc_Document);
        for (int t = 0; t < tc_Document->count(); ++t)
            if (tc_Document->tabData(t).toInt() == FormulDataIndex()) {
                tc_Document->setCurrentIndex(t);
                break;
            }
    }
    // 6, 9, 10, 11: the visible page's entry
    TPagesSetup& setup = NewPagesSetup(true);
    const int entry = FPageVisible.PageSetupIndex;
    // With no valid entry for the visible page the whole block is skipped, and its controls keep
    // the values of the last valid one.
    if (entry >= 0 && entry < setup.Count()) {
        const TPageScaleMethod method = setup.GetPageScaleMethod(entry);
        // The scale being typed is not written over: "87," would lose its comma.
        const bool typingScale = e_Scale->hasFocus() || e_Scale->isAncestorOf(QApplication::focusWidget());
        if (!typingScale)
            e_Scale->setEditText(QString());
        // Only the two fitting methods enable c_proportional, because its tick is what tells them
        // apart. For the other methods the tick stays as it was and is merely greyed.
        switch (method) {
        case psm_auto:
        case psm_orginal:
            (method == psm_auto ? rb_AutoAdjust : rb_OrginalSize)->setChecked(true);
            c_proportional->setEnabled(false);
            break;
        case psm_scale:
            rb_InScale->setChecked(true);
            if (!typingScale)
                e_Scale->setEditText(
                    platform::FloatToStr(setup.GetLargePageScale(entry).scaleX, platform::SystemFormatSettings()));
            c_proportional->setEnabled(false);
            break;
        case psm_Justify:
        case psm_ProportionalJustify:
            rb_fitToPages->setChecked(true);
            c_proportional->setEnabled(true);
            c_proportional->setChecked(method == psm_ProportionalJustify);
            break;
        }
        const int angle = setup.GetLargePageAngle(entry);
        // Division by 900 gives the list position: 1800 selects entry 2 and 2700 entry 3. Any
        // other angle has no entry, and the box is left alone.
        if (angle == 0 || angle == 900 || angle == 1800 || angle == 2700)
            cb_PageAngle->setCurrentIndex(angle / 900);
        const TPoint pos = setup.GetPagePosCorrect(entry, 0);
        // The boxes show whole millimetres and the fraction is dropped towards zero: 250 shows as
        // 2 and -250 as -2. The box can therefore differ from the stored shift, which is not
        // changed here.
        e_MoveHorz->setValue(pos.X / 100);
        e_MoveVert->setValue(pos.Y / 100);
        // The facing page has index 1 and exists only when the entry holds more than one page.
        // Otherwise both boxes keep their old numbers.
        if (dual && setup.PageCount(entry) > 1) {
            const TPoint duo = setup.GetPagePosCorrect(entry, 1);
            e_MoveHorzDuoPage->setValue(duo.X / 100);
            e_MoveVertDuoPage->setValue(duo.Y / 100);
        }
        e_FontScale->setValue(setup.GetFontScale(entry, 0));
        cb_BlackFonts->setChecked(setup.GetPageBlackFonts(entry, 0));
    }
    // 7: a disabled spin edit is silver
    for (QSpinBox* box : {e_MoveHorz, e_MoveVert, e_MoveHorzDuoPage, e_MoveVertDuoPage})
        PvSilverWhenDisabled(box, palette().color(QPalette::Base));
    // 8
    if (!(e_Pages->hasFocus() && FPagesEditChanged && !e_Pages->text().trimmed().isEmpty())) {
        // Typed text survives only while the field has the focus, was edited and is not blank. In
        // any other case, such as after leaving the field or emptying it, the list is written out
        // afresh from PagesToPrint.
        e_Pages->setText(PagesToPrintToText(PagesToPrint()));
        // Reset after setText, so the flag ends up off even if the text change itself has set it.
        FPagesEditChanged = false;
    }
    // 12
    m_LaunchPDF->setChecked(FPDFAutoLaunch);
    m_OpenFolderPDF->setChecked(FPDFOpenFolder);
    // 13 – 16
    c_DualModePage->setChecked(dual);
    c_OddFirst->setEnabled(!dual);
    c_DocsSeparate->setEnabled(true);
    c_DocsSeparate->setChecked(FFormulsSeparate);
    c_EvenInReverseOrder->setEnabled(!dual);
    // DuoPageMargClick is a toggle, so the panel must be known to be open before the call, or this
    // would open it. It does not test IsUpdateFrame, which is why it works from here.
    if (!dual && p_DuoPageParams->isVisible())
        DuoPageMargClick();
    b_DuoPageMarg->setEnabled(dual);
    // 17
    const TOrderDisplay order = OrderOptionsDisplay();
    // These ticks are worked out by OrderOptionsDisplay rather than remembered, so a box may turn
    // grey when the order is only partly of its kind.
    c_OddFirst->setCheckState(PvCheckState(order.OddFirst));
    c_EvenInReverseOrder->setCheckState(PvCheckState(order.EvenReverse));
    c_StopPages->setCheckState(PvCheckState(order.StopPages));
    // 19 (5 follows it)
    if (IsPageToPrint(FPageVisible)) {
        // Preview and Info1 share one place in the layout, so each branch shows one and hides the
        // other.
        Preview->show();
        Info1->hide();
    } else {
        l_Info1->setText(QStringLiteral("Strona %1 nie jest wymieniona\nw stronach do druku.")
                             .arg(platform::IntToStr(FPageVisible.PageNo)));
        Info1->show();
        Preview->hide();
    }
    // 20
    UpdateDefaultPrintAction();
    // 21
    platform::TStringList printed;
    // The symbols come back as the comma-separated, quoted list that ApplyLayers writes. Row i of
    // the list box belongs to FLayers entry i, as LoadLayers created them in step, and the part
    // before the first equals sign is the symbol looked up.
    printed.SetCommaText(Preview->VisibleLayersSymbols());
    for (int i = 0; i < cb_Layers->count() && i < FLayers.size(); ++i) {
        const QString symbol = FLayers.at(i).section(u'=', 0, 0);
        cb_Layers->item(i)->setCheckState(printed.IndexOf(symbol) >= 0 ? Qt::Checked : Qt::Unchecked);
    }
    // 22
    tc_Document->update();
    // 23 – 25: by the printer's capabilities
    const TPrinterCapabilities caps = printer ? printer->Capabilities() : 0;
    r_Landscape->setEnabled((caps & pcOrientation) != 0);
    // If landscape was in force but the printer cannot do it, the state itself must change, not
    // just the button.
    if (!r_Landscape->isEnabled() && !r_Portrait->isChecked()) {
        r_Portrait->setChecked(true);
        // OrientationClick returns at once while the flag is set, so it is lifted for the call.
        // That call runs a complete nested UpdateFrame, which must find portrait checked or it
        // would enter this branch again.
        IsUpdateFrame = false;
        OrientationClick(false);
        // The nested run has cleared the flag on its way out. It is set again because the rest of
        // this run still writes to controls.
        IsUpdateFrame = true;
    }
    const bool copies = (caps & pcCopies) != 0;
    e_CopiesCount->setEnabled(copies);
    // For a printer that cannot make copies the box shows 1, while FCopiesNum is left alone here
    // and can be shown again for another printer.
    e_CopiesCount->setValue(copies ? FCopiesNum : 1);
    PvSilverWhenDisabled(e_CopiesCount, palette().color(QPalette::Base));
    c_Collate->setChecked(FCopiesCollate);
    // Reads the value set just above, so the order matters: with copies not supported the value is
    // 1 and sorting is disabled as well.
    c_Collate->setEnabled((caps & pcCollation) != 0 && e_CopiesCount->value() > 1);
    // 2, 6, 7, 9, 13 – 18: the menu items
    UpdateMenuItems();
    // 26: the corrections' menu and choice list
    UpdateCorrectControls();
    // Called while IsUpdateFrame is still set: an UpdateFrame call made from this callback returns
    // without doing anything.
    if (FOnUpdateFrame)
        FOnUpdateFrame();
}

namespace {

// The control carries its own state in the properties that FocusControl sets. A second call, for
// instance when a choice from the list is followed by the loss of focus, finds pvYellow off and
// changes nothing.
void PvEndYellow(QWidget* Control)
{
    if (!Control->property("pvYellow").toBool())
        return;
    Control->setPalette(Control->property("pvPalette").value<QPalette>());
    Control->setProperty("pvYellow", false);
}

// Gives a control its own colours back when it loses the focus.
class PvYellowFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    // Every path returns false: the filter only watches, and the control must still handle its own
    // loss of focus.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // A control's own drop-down list or another window takes the focus for a
        // while: the control is not left.
        if (Event->type() != QEvent::FocusOut)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
        auto* w = qobject_cast<QWidget*>(Watched);
        if (!w || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // Its list is a window of its own, whose parent is the control.
        for (QWidget* now = QApplication::focusWidget(); now; now = now->parentWidget())
            if (now == w)
                return false;
        PvEndYellow(w);
        return false;
    }
};

} // namespace

void TVKD2VCLCustomPrinterFrame::FocusControl(QWidget* Control)
{
    // isVisibleTo asks whether the control would be visible once its window is shown, so the focus
    // can be set before the window opens. A disabled control, or one on a hidden panel, is
    // refused.
    if (!Control || !Control->isEnabled() || !Control->isVisibleTo(window()))
        return;
    Control->setFocus(Qt::OtherFocusReason);
    // The palette is saved only while the control is not yellow. A second call in a row would
    // otherwise store the yellow one as the original, and the control would never get its colours
    // back.
    if (!Control->property("pvYellow").toBool())
        Control->setProperty("pvPalette", QVariant::fromValue(Control->palette()));
    QPalette pal = Control->palette();
    pal.setColor(QPalette::Base, Qt::yellow);
    // Base colours the typing area of an edit, Button the face of controls that are drawn like a
    // button; setting both serves either kind.
    pal.setColor(QPalette::Button, Qt::yellow);
    Control->setPalette(pal);
    Control->setProperty("pvYellow", true);
    // The filter and the connection are added once per control and stay for its lifetime; repeated
    // calls would otherwise pile them up. The filter is a child of the control and is deleted with
    // it.
    if (!Control->property("pvYellowWatched").toBool()) {
        Control->installEventFilter(new PvYellowFocus(Control));
        Control->setProperty("pvYellowWatched", true);
        // Closing the list of a drop-down gives the colours back too.
        if (auto* combo = qobject_cast<QComboBox*>(Control))
            connect(combo, &QComboBox::activated, combo, [combo] { PvEndYellow(combo); });
    }
    // The list opens last, when the colours and the filter are in place. The focus it takes counts
    // as a popup's, which the filter ignores, so the yellow stays while the user chooses.
    if (auto* combo = qobject_cast<QComboBox*>(Control))
        combo->showPopup();
}

// Counts the request and passes it on. Direct calls of RepaintViewer are not counted.
void TVKD2VCLCustomPrinterFrame::RequestPreviewRefresh(bool Full)
{
    ++FPreviewRefreshRequests;
    RepaintViewer(Full);
}

// Puts off the repaint until requests stop coming, as each call starts the wait again. A full
// request is remembered until the repaint runs: a full one at 0 ms and a partial one at 300 ms
// give a single full repaint at 900 ms.
void TVKD2VCLCustomPrinterFrame::RepaintViewer(bool ARepaint)
{
    if (ARepaint)
        FRepaintFull = true;
    TimerRefresh->stop();
    TimerRefresh->start(FRepaintFull ? 600 : 500);
}

// Does the work at once and is also what the timer calls. The timer and the flag are cleared
// first, so a waiting request is not carried out a second time, and a request made during the
// repaint is kept for the next round.
void TVKD2VCLCustomPrinterFrame::UpdateAndRepaint(bool ARepaint)
{
    TimerRefresh->stop();
    FRepaintFull = false;
    if (ARepaint)
        Preview->RepaintAll();
    Preview->UpdateAndRepaint(true);
}

// Reads the layers of the current preview anew and ticks them all. The ticks are only a start: the
// next UpdateFrame sets them from the layers the preview really shows.
void TVKD2VCLCustomPrinterFrame::LoadLayers()
{
    FLayers.clear();
    Preview->GetLayers(FLayers, false);
    // Filling in an item emits itemChanged, and each such signal would reach LayerItemClick with a
    // half-built list.
    const QSignalBlocker block(cb_Layers);
    cb_Layers->clear();
    for (int i = 0; i < FLayers.size(); ++i) {
        // Everything after the first equals sign is the caption: "T=a=b" would show as "a=b".
        auto* item = new QListWidgetItem(FLayers.at(i).section(u'=', 1), cb_Layers);
        item->setData(Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

// Turns the ticks into the preview's layer list. Ticked layers T and D give "T","D" with the
// quotes, which keep a symbol with a comma or space in one piece when UpdateFrame reads the list
// back.
void TVKD2VCLCustomPrinterFrame::ApplyLayers()
{
    QStringList symbols;
    for (int i = 0; i < cb_Layers->count(); ++i)
        if (cb_Layers->item(i)->checkState() == Qt::Checked) {
            const int at = cb_Layers->item(i)->data(Qt::UserRole).toInt();
            symbols << u'"' + FLayers.value(at).section(u'=', 0, 0) + u'"';
        }
    // "x" names no layer: with none ticked only the page frame is drawn.
    Preview->SetVisibleLayersSymbols(symbols.isEmpty() ? QStringLiteral("x") : symbols.join(u','));
}

// The tick has already changed when this runs. ApplyLayers has to come before UpdateFrame, because
// UpdateFrame sets the ticks from the preview's list and would undo the click if that list were
// still the old one.
void TVKD2VCLCustomPrinterFrame::LayerItemClick(int Item)
{
    if (IsUpdateFrame || Item < 0 || Item >= cb_Layers->count())
        return;
    QListWidgetItem* item = cb_Layers->item(Item);
    if (item->checkState() == Qt::PartiallyChecked) {
        // Without the blocker the change would emit itemChanged and run this method a second time
        // inside itself.
        const QSignalBlocker block(cb_Layers);
        item->setCheckState(Qt::Checked);
    }
    ApplyLayers();
    UpdateFieldCorrect();
    if (FOnApplyFieldsCorrect)
        FOnApplyFieldsCorrect();
    RepaintViewer(true);
    UpdateFrame();
}

// Builds the tabs anew from the forms and returns the form whose tab stays selected, or null when
// the first tab stands for all forms or there is no tab. Signals are blocked throughout, so
// DocumentTabChange does not run and FormulDataIndex is not adjusted; the caller has the returned
// form to go by.
model::TVKD2FormulData* TVKD2VCLCustomPrinterFrame::UpdateDocumentTabs()
{
    TVKD2VCLFormuls* formuls = Formuls();
    const int chosen = FormulDataIndex();
    const int current = tc_Document->currentIndex();
    model::TVKD2FormulData* kept = nullptr;
    // The form is remembered by pointer because its tab number may change. Tab 0 is not carried
    // over: when a second form joins a single one, the selection goes to the new common tab.
    if (formuls && current > 0 && chosen >= 0 && chosen < formuls->FormulDataCount())
        kept = formuls->GetFormulData(chosen);
    const QSignalBlocker block(tc_Document);
    while (tc_Document->count() > 0)
        tc_Document->removeTab(0);
    const int forms = formuls ? formuls->FormulDataCount() : 0;
    int keptTab = -1;
    // From two forms on, tab 0 stands for all of them with data -1, and form d sits on tab d + 1.
    // A single form gets its own tab only, with data 0, and only if it has a definition.
    if (forms >= 2) {
        tc_Document->setTabData(tc_Document->addTab(QStringLiteral("Wszystkie")), -1);
        for (int d = 0; d < forms; ++d) {
            model::TVKD2FormulData* doc = formuls->GetFormulData(d);
            const int t = tc_Document->addTab(doc->TitleShort().isEmpty() ? doc->Title() : doc->TitleShort());
            tc_Document->setTabData(t, d);
            if (doc == kept)
                keptTab = t;
        }
    } else if (forms == 1 && formuls->GetFormulData(0)->FormulDefinition()) {
        model::TVKD2FormulData* doc = formuls->GetFormulData(0);
        tc_Document->setTabData(tc_Document->addTab(doc->TitleShort().isEmpty() ? doc->Title() : doc->TitleShort()), 0);
        kept = doc;
        keptTab = 0;
    }
    // The chosen form may have no tab any more, as with a single form left that has no definition.
    // The result then has to be null, to agree with the tab selected below.
    if (keptTab < 0)
        kept = nullptr;
    tc_Document->setCurrentIndex(keptTab >= 0 ? keptTab : (tc_Document->count() > 0 ? 0 : -1));
    return kept;
}

void TVKD2VCLCustomPrinterFrame::DocumentTabChange(int Tab)
{
    // Qt reports -1 when the bar loses its last tab; that is not a choice of a form.
    if (IsUpdateFrame || Tab < 0)
        return;
    SetFormulDataIndex(tc_Document->tabData(Tab).toInt());
}

// Returns the icon paintEvent draws: 0 for changes, 1 for stored settings, -1 for none. It goes
// through the entries of the basic setup and takes those of the tab's form by ID, or all of them
// for the common tab, whose data is -1.
int TVKD2VCLCustomPrinterFrame::DocumentTabIcon(int Tab)
{
    TVKD2VCLFormuls* formuls = Formuls();
    if (!formuls || Tab < 0 || Tab >= tc_Document->count())
        return -1;
    const int form = tc_Document->tabData(Tab).toInt();
    const QString id = form >= 0 && form < formuls->FormulDataCount() ? formuls->GetFormulData(form)->ID() : QString();
    TPagesSetup& basic = BasicPagesSetup();
    bool changed = false, stored = false, allChangedOrStored = true;
    for (int e = 0; e < basic.Count(); ++e) {
        if (form >= 0 && basic.GetFormulDataID(e) != id)
            continue;
        const TRLargePages* page = basic.GetLargePage(e);
        if (!page)
            continue;
        changed = changed || page->LastModified();
        stored = stored || page->IsDataLoaded;
        allChangedOrStored = allChangedOrStored && (page->LastModified() || page->IsDataLoaded);
    }
    if (changed)
        return 0;
    // Reached only when nothing is changed. If two of three entries are loaded and the third is
    // not, the common tab gets 0, since the stored settings do not cover everything, while a
    // single form's tab gets 1 as soon as one of its entries is loaded.
    if (stored)
        return form < 0 && !allChangedOrStored ? 0 : 1;
    return -1;
}

// The buttons are not trusted as the result: UpdateFrame reads the orientation back from the
// preview and sets them from it. The repaint is deferred and shares the timer with other requests.
void TVKD2VCLCustomPrinterFrame::OrientationClick(bool Landscape)
{
    if (IsUpdateFrame)
        return;
    Preview->SetPrinterOrientation(Landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    RepaintViewer(false);
    UpdateFrame();
}

void TVKD2VCLCustomPrinterFrame::DocsSeparateClick()
{
    if (IsUpdateFrame)
        return;
    // Only the flag changes and no preview repaint is requested; UpdateFrame then brings the
    // controls in line.
    FFormulsSeparate = c_DocsSeparate->isChecked();
    UpdateFrame();
}

// Opens or closes the facing page's shift boxes, depending on whether they are visible now.
// UpdateFrame uses the closing half too, so a test of IsUpdateFrame must not be added here.
void TVKD2VCLCustomPrinterFrame::DuoPageMargClick()
{
    if (p_DuoPageParams->isVisible()) {
        p_DuoPageParams->hide();
        b_DuoPageMarg->setText(FDuoPageMargCaption);
        return;
    }
    // The caption is taken from the button before it is overwritten, so closing restores whatever
    // text stood there.
    FDuoPageMargCaption = b_DuoPageMarg->text();
    b_DuoPageMarg->setText(QStringLiteral("<< schowaj"));
    p_DuoPageParams->show();
    p_DuoPageParams->raise();
}

void TVKD2VCLCustomPrinterFrame::MaximizeClick()
{
    // When the frame is itself the top-level window there is no surrounding form to resize, and
    // the click does nothing.
    QWidget* form = window();
    if (form == this)
        return;
    if (form->isMaximized())
        form->showNormal();
    else
        form->showMaximized();
    UpdateFrame();
}

} // namespace print
