#pragma once

// The news panel laid over a document window's page area: the feed's items grouped by
// day, the items of the last days on a light band, a header line that folds the panel.

#include "app/main/newspanel.h"
#include "app/news/rssfeed.h"

#include <QLabel>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QToolButton;

namespace app {

// Marks the elements a rebuild frees.
class IRSSControl
{
public:
    virtual ~IRSSControl() = default;
};

// A label of the panel: plain text, wrapped; a clickable one opens its link (http and
// https only) or runs OnClick.
class TRSSLabel : public QLabel, public IRSSControl
{
public:
    explicit TRSSLabel(QWidget* Parent);
    QString Link;
    std::function<void()> OnClick;
    bool Clickable() const { return FClickable; }
    void SetClickable(bool Value);

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool FClickable = false;
};

class TRSSEllipse : public QWidget, public IRSSControl
{
public:
    explicit TRSSEllipse(QWidget* Parent, bool Filled);
    bool Filled() const { return FFilled; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    bool FFilled;
};

class TRSSLine : public QWidget, public IRSSControl
{
public:
    explicit TRSSLine(QWidget* Parent);
};

// The band behind the new items: white, opacity 0.6.
class TRSSRectangle : public QWidget, public IRSSControl
{
public:
    explicit TRSSRectangle(QWidget* Parent);

protected:
    void paintEvent(QPaintEvent* Event) override;
};

class TTarn2RSSFMXViewer;

// The list of items (a vertical scroll box); its header lies in the outer viewer.
class TTarn2RSSFMXViewerIn : public QScrollArea
{
public:
    explicit TTarn2RSSFMXViewerIn(TTarn2RSSFMXViewer* Parent);

    QString RSSURL;
    QString RSSXML;
    QString ErrorMessage;
    bool ErrorSilent = false;
    platform::TDateTime LastReadDate = 0;
    QString InternetSettings;
    std::function<void()> OnActiveChange;

    bool Active() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }

    void Clear();
    void UpdateRSS();
    void UpdateView();
    void UpdateAlign();

    // What the last rebuild made, for tests: the header, and the list's elements in
    // creation order.
    TRSSLabel* Header() const { return FHeader; }
    QToolButton* FoldButton() const { return FFoldButton; }
    const std::vector<QWidget*>& Controls() const { return FControls; }
    TRSSLabel* AktualnyLabelStart() const { return FAktualnyLabelStart; }
    TRSSLabel* AktualnyLabelEnd() const { return FAktualnyLabelEnd; }
    TRSSRectangle* NewItemsBand() const { return FBand; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void Refresh();
    void ToggleActive();
    TRSSLabel* AddLabel(const QString& Text, int X);

    TTarn2RSSFMXViewer* FOuter;
    QWidget* FContent;
    bool FActive = true;
    TRSSLabel* FHeader = nullptr;
    QToolButton* FFoldButton = nullptr;
    TRSSLabel* FAktualnyLabelStart = nullptr;
    TRSSLabel* FAktualnyLabelEnd = nullptr;
    TRSSRectangle* FBand = nullptr;
    std::vector<QWidget*> FControls;
    std::vector<int> FControlX;
};

// The panel: the header line above the list, which fills the rest.
class TTarn2RSSFMXViewer : public QWidget
{
public:
    explicit TTarn2RSSFMXViewer(QWidget* Parent);
    TTarn2RSSFMXViewerIn* Inner() const { return FInner; }
    void UpdateView() { FInner->UpdateView(); }
    // Places the header and the list inside the panel.
    void ArrangeHeader();

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    TTarn2RSSFMXViewerIn* FInner;
};

// The window's news panel over the viewer.
std::unique_ptr<IWindowNewsPanel> NewRSSNewsPanel(QWidget* Parent);

// Installs NewRSSNewsPanel as the windows' news panel factory, and takes it out.
void InstallNewsPanel();
void UninstallNewsPanel();

} // namespace app
