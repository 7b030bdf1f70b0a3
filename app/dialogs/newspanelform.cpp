/*
 * Shows RSS news as a foldable list grouped by day and offers it to the window as an
 * IWindowNewsPanel. TRSSNewsPanel passes settings and feed text to the inner scroll area, whose
 * UpdateView drops the old controls, parses RSSXML and builds new ones. ArrangeHeader and
 * UpdateAlign then place everything by hand, without layouts. The inner area creates the header
 * and fold button but parents them to the outer panel, which puts them above the list. Address,
 * settings and last read date have to be set before UpdateView for it to use them.
 */
#include "app/dialogs/newspanelform.h"

#include "core/ui/messages.h"
#include "core/ui/shellutils.h"
#include "platform/runtime/services.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

namespace app {

namespace {

const QColor kRssBrown(0xA5, 0x2A, 0x2A);
const QColor kRssGrey(0x80, 0x80, 0x80);

} // namespace

// --- Elements ----------------------------------------------------------------------------------

TRSSLabel::TRSSLabel(QWidget* Parent) : QLabel(Parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TRSSLabel::SetClickable(bool Value)
{
    FClickable = Value;
    setCursor(Value ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TRSSLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    QLabel::mouseReleaseEvent(Event);
    if (!FClickable || Event->button() != Qt::LeftButton)
        return;
    // OnClick takes precedence over Link. A Refresh started from here puts this very label up for
    // deletion, so nothing of it is touched after the call.
    if (OnClick) {
        OnClick();
        return;
    }
    if (IsRSSOpenableLink(Link))
        core::ShellOpen(Link.trimmed());
}

TRSSEllipse::TRSSEllipse(QWidget* Parent, bool Filled) : QWidget(Parent), FFilled(Filled)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TRSSEllipse::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(FFilled ? kRssBrown : kRssGrey, 1));
    painter.setBrush(FFilled ? QBrush(kRssBrown) : Qt::NoBrush);
    // The 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole outline
    // inside the widget: a 7 by 7 bullet gets a 6 by 6 path.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

TRSSLine::TRSSLine(QWidget* Parent) : QWidget(Parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kRssGrey);
    setPalette(p);
    setFixedHeight(2);
}

TRSSRectangle::TRSSRectangle(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TRSSRectangle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(0.6);
    painter.fillRect(rect(), Qt::white);
}

// --- The list ----------------------------------------------------------------------------------

TTarn2RSSFMXViewerIn::TTarn2RSSFMXViewerIn(TTarn2RSSFMXViewer* Parent)
    : QScrollArea(Parent), FOuter(Parent), FContent(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setWidget(FContent);
    // setWidget turns the content's background filling on, so it has to be switched off after that
    // call; done earlier, it would have no effect.
    FContent->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void TTarn2RSSFMXViewerIn::Clear()
{
    // A rebuild may start from a click on one of these: they go after the event.
    auto drop = [](QWidget* w) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    };
    for (QWidget* w : FControls)
        drop(w);
    FControls.clear();
    FControlX.clear();
    drop(FHeader);
    FHeader = nullptr;
    drop(FFoldButton);
    FFoldButton = nullptr;
    FAktualnyLabelStart = FAktualnyLabelEnd = nullptr;
    FBand = nullptr;
}

void TTarn2RSSFMXViewerIn::UpdateRSS()
{
    // Without an address there is nothing to fetch: the cached feed stays.
    if (!FActive || RSSURL.isEmpty())
        return;
    TTarn2RSSReader reader;
    reader.RSSUrl = RSSURL;
    RSSXML = reader.ReadRSSXML(InternetSettings);
    ErrorMessage = reader.ErrorMessage;
}

void TTarn2RSSFMXViewerIn::Refresh()
{
    UpdateRSS();
    UpdateView();
}

void TTarn2RSSFMXViewerIn::ToggleActive()
{
    // Unfolding reads the feed anew before the rebuild, while folding keeps the cached text. The
    // callback comes last, when the view already matches FActive.
    FActive = !FActive;
    if (FActive)
        UpdateRSS();
    UpdateView();
    if (OnActiveChange)
        OnActiveChange();
}

TRSSLabel* TTarn2RSSFMXViewerIn::AddLabel(const QString& Text, int X)
{
    auto* label = new TRSSLabel(FContent);
    label->setText(Text);
    label->show();
    // FControls and FControlX are parallel, so each push needs its partner. UpdateAlign stacks the
    // controls in this order and uses the X of labels only.
    FControls.push_back(label);
    FControlX.push_back(X);
    return label;
}

void TTarn2RSSFMXViewerIn::UpdateView()
{
    const core::TWaitCursor wait;
    Clear();
    if (RSSXML.isEmpty())
        UpdateRSS();
    // A silenced error leaves the panel with neither header nor rows, and ArrangeHeader then gives
    // the list the full height.
    if (!ErrorMessage.isEmpty() && ErrorSilent) {
        FOuter->ArrangeHeader();
        return;
    }
    TTarn2RSSChannel channel;
    channel.SetXML(RSSXML);

    // The header, in the outer panel.
    FHeader = new TRSSLabel(FOuter);
    QFont headerFont = FHeader->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() + 1);
    FFoldButton = new QToolButton(FOuter);
    FFoldButton->setAutoRaise(true);
    if (FActive) {
        headerFont.setBold(true);
        const QString title = channel.Title().trimmed();
        // A title that already has the word is kept: "Wiadomości podatkowe" stays as it is, while
        // "Podatki" becomes "Wiadomości Podatki".
        FHeader->setText(title.contains(QStringLiteral("Wiadomości")) ? title : QStringLiteral("Wiadomości ") + title);
        FHeader->SetClickable(true);
        FHeader->OnClick = [this] { Refresh(); };
        FFoldButton->setText(QStringLiteral("▲"));
        show();
    } else {
        FHeader->setText(QStringLiteral("Wiadomości ..."));
        QPalette p = FHeader->palette();
        p.setColor(QPalette::WindowText, kRssGrey);
        p.setColor(QPalette::ButtonText, kRssGrey);
        FHeader->setPalette(p);
        FFoldButton->setText(QStringLiteral("▼"));
        FFoldButton->setPalette(p);
        hide();
    }
    FHeader->setFont(headerFont);
    FHeader->show();
    FFoldButton->show();
    connect(FFoldButton, &QToolButton::clicked, this, [this] { ToggleActive(); });

    if (FActive) {
        auto* line = new TRSSLine(FContent);
        line->show();
        FControls.push_back(line);
        FControlX.push_back(0);
        if (!ErrorMessage.isEmpty()) {
            TRSSLabel* error = AddLabel(ErrorMessage, 0);
            QFont f = error->font();
            f.setUnderline(true);
            error->setFont(f);
            error->SetClickable(true);
            error->OnClick = [this] { Refresh(); };
        }
        platform::TDateTime previousDay = 0;
        // Forces a heading for the first item even when its day equals the starting 0 of
        // previousDay.
        bool first = true;
        // Both sides of the comparison are cut to whole days, so news from earlier on the day of
        // the last reading still counts as current.
        const platform::TDateTime lastReadDay = platform::DateOf(LastReadDate);
        for (int i = 0; i < channel.ItemsCount(); ++i) {
            TTarn2RSSItem& item = channel.GetItems(i);
            const platform::TDateTime day = platform::DateOf(item.GetPubDate());
            if (first || day != previousDay) {
                TRSSLabel* date = AddLabel(platform::FormatDateTime(QStringLiteral("dddddd"), day), 0);
                QFont f = date->font();
                f.setBold(true);
                date->setFont(f);
                // The band opens at the first heading not older than the last read day, and
                // FAktualnyLabelEnd moves down with each later item that qualifies. With last read
                // day 10 and items of days 12, 10 and 9, it runs from the heading of 12 to the
                // item of 10.
                if (!FAktualnyLabelStart && day >= lastReadDay) {
                    FAktualnyLabelStart = date;
                    FBand = new TRSSRectangle(FContent);
                    FBand->show();
                    FBand->lower();
                }
                previousDay = day;
                first = false;
            }
            QString text = item.GetDescription();
            text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            TRSSLabel* label = AddLabel(text, 10);
            label->Link = item.GetLink().trimmed();
            const bool clickable = IsRSSOpenableLink(label->Link);
            label->SetClickable(clickable);
            if (FAktualnyLabelStart && day >= lastReadDay)
                FAktualnyLabelEnd = label;
            // The bullet has to follow its label in FControls, because UpdateAlign sets it beside
            // the last label placed.
            auto* bullet = new TRSSEllipse(FContent, clickable);
            bullet->show();
            FControls.push_back(bullet);
            FControlX.push_back(1);
        }
    }
    // The header's height decides the list's size, so it is arranged first. UpdateAlign is still
    // called explicitly, since an unchanged size brings no resizeEvent.
    FOuter->ArrangeHeader();
    UpdateAlign();
}

void TTarn2RSSFMXViewerIn::UpdateAlign()
{
    // Labels leave 10 pixels free on the right: a viewport of 200 gives width 190, so an item at x
    // 10 gets 180 and a heading 190. The floor of 20 keeps label widths positive in a tiny panel.
    const int width = std::max(20, viewport()->width() - 10);
    int y = 0;
    QWidget* previousLabel = nullptr;
    for (size_t k = 0; k < FControls.size(); ++k) {
        QWidget* w = FControls[k];
        const int x = FControlX[k];
        if (auto* bullet = dynamic_cast<TRSSEllipse*>(w)) {
            if (previousLabel) {
                const int size = 7;
                const int line = previousLabel->fontMetrics().height();
                // Centres the bullet on the label's first text line: with a line height of 15, (15
                // - 7) / 2 + 1 puts it 5 pixels below the label's top. It takes no vertical space
                // of its own, so y stays.
                bullet->setGeometry(1, previousLabel->y() + (line - size) / 2 + 1, size, size);
            }
            continue;
        }
        if (auto* line = dynamic_cast<TRSSLine*>(w)) {
            line->setGeometry(0, y, width + 10 - 1, 2);
            y += 2 + 4;
            continue;
        }
        // Bullets and lines are handled above, so what remains is a label; another kind of control
        // in FControls would need its own branch before this unchecked cast.
        auto* label = static_cast<TRSSLabel*>(w);
        const int labelWidth = width - x;
        const int height = label->heightForWidth(labelWidth);
        label->setGeometry(x, y, labelWidth, height > 0 ? height : label->sizeHint().height());
        y += label->height() + 2;
        previousLabel = label;
    }
    if (FBand && FAktualnyLabelStart) {
        TRSSLabel* end = FAktualnyLabelEnd ? FAktualnyLabelEnd : FAktualnyLabelStart;
        FBand->setGeometry(0, FAktualnyLabelStart->y(), width + 10 - 1,
                           end->y() + end->height() - FAktualnyLabelStart->y());
        FBand->lower();
    }
    FContent->resize(width + 10, std::max(y, 1));
}

void TTarn2RSSFMXViewerIn::resizeEvent(QResizeEvent* Event)
{
    QScrollArea::resizeEvent(Event);
    UpdateAlign();
}

// --- The panel ---------------------------------------------------------------------------------

TTarn2RSSFMXViewer::TTarn2RSSFMXViewer(QWidget* Parent) : QWidget(Parent), FInner(new TTarn2RSSFMXViewerIn(this))
{ }

void TTarn2RSSFMXViewer::ArrangeHeader()
{
    int top = 0;
    if (TRSSLabel* header = FInner->Header()) {
        const int lineHeight = header->fontMetrics().height() + 2;
        const int buttonWidth = lineHeight * 3 / 2;
        const int labelWidth = std::max(10, width() - buttonWidth);
        const int height = std::max(lineHeight, header->heightForWidth(labelWidth));
        // Folded, the header is held within the panel's own height; unfolded, it may take all the
        // lines its wrapped text needs.
        header->setGeometry(0, 0, labelWidth, FInner->Active() ? height : std::min(height, this->height()));
        if (QToolButton* button = FInner->FoldButton())
            button->setGeometry(labelWidth, 0, buttonWidth, std::min(lineHeight, this->height()));
        top = header->height() + 2;
    }
    FInner->setGeometry(0, top, width(), std::max(0, height() - top));
}

void TTarn2RSSFMXViewer::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    ArrangeHeader();
}

// --- The window's panel ------------------------------------------------------------------------

namespace {

class TRSSNewsPanel : public IWindowNewsPanel
{
public:
    explicit TRSSNewsPanel(QWidget* Parent) : FViewer(new TTarn2RSSFMXViewer(Parent))
    {
        // The panel's OnActiveChange is looked up when the event comes, so a handler assigned
        // after construction is reached too.
        FViewer->Inner()->OnActiveChange = [this] {
            if (OnActiveChange)
                OnActiveChange();
        };
    }

    QWidget* Widget() override { return FViewer; }
    bool Active() override { return FViewer->Inner()->Active(); }
    void SetActive(bool Value) override { FViewer->Inner()->SetActive(Value); }
    void SetInternetSettings(const QString& Packed) override { FViewer->Inner()->InternetSettings = Packed; }
    void SetFeedAddress(const QString& Address) override { FViewer->Inner()->RSSURL = Address; }
    QString FeedText() override { return FViewer->Inner()->RSSXML; }
    void SetFeedText(const QString& Text) override { FViewer->Inner()->RSSXML = Text; }
    void SetLastReadDate(platform::TDateTime Date) override { FViewer->Inner()->LastReadDate = Date; }
    void UpdateView() override { FViewer->UpdateView(); }

private:
    TTarn2RSSFMXViewer* FViewer; // owned by its parent
};

} // namespace

std::unique_ptr<IWindowNewsPanel> NewRSSNewsPanel(QWidget* Parent)
{
    return std::make_unique<TRSSNewsPanel>(Parent);
}

void InstallNewsPanel()
{
    // Registers the function, not a panel: NewRSSNewsPanel makes a new one on each call.
    platform::InstallService<NewsPanelFactoryService>(TNewsPanelFactory(&NewRSSNewsPanel));
}

void UninstallNewsPanel()
{
    platform::ResetService<NewsPanelFactoryService>();
}

} // namespace app
