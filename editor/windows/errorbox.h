#pragma once

// The list of messages of the document window: errors, warnings and notes about the
// open documents, one label each with a background by severity, highest first. The
// user hides a message (then shown greyed only while hidden ones are shown), unfolds
// a long one and follows a message's link to its field; messages may age away.

#include "editor/controls/textlabel.h"
#include "editor/controls/timersource.h"
#include "interfaces/enginedocument.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace platform {
class TStringList;
}

namespace editor {

class TFMXSpeedButton;

using interfaces::TFormularzeZUV_ErrorRange;
using TErrorRanges = std::set<TFormularzeZUV_ErrorRange>;

// One message.
struct TErrRec
{
    QString ID; // the text itself when the caller gives none
    QString Text;
    TFormularzeZUV_ErrorRange ErrRange = interfaces::er_none;
    QString TextExt; // shown when unfolded
    QString Link; // the field to go to
    bool Hide = false;
    bool UseTextExt = false;
    int TimeInSec = 0; // 0 or less: unlimited
    int Timer = 0; // seconds counted so far

    // Unfolding shows more: an extended text, or a text longer than 200 characters.
    bool HasMoreText() const;
    // The label's text: folded, the text shortened past 200 characters to 100 and
    // "..."; unfolded, the text, a line break and the extended text (or the extended
    // text alone when it begins with the text).
    QString ShownText() const;
};

class TFMErrorBox : public QWidget
{
    Q_OBJECT
public:
    using TOnHideErrorEvent = std::function<void(QObject* Sender, const QString& ErrID, bool Hide)>;
    using TOnGotoLinkEvent = std::function<void(QObject* Sender, const QString& Link)>;
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    // The label of one message: plain text on the severity's background, with a hide
    // button and a "more" button while hovered, and the message menus.
    class TMainFMXHTMLLabel : public TFMXHTMLLabel
    {
    public:
        using TMenuEvent = std::function<void(QObject* Sender, int Index)>;
        explicit TMainFMXHTMLLabel(QWidget* Parent);
        ~TMainFMXHTMLLabel() override;

        bool TopLine() const { return FTopLine; }
        void SetTopLine(bool Value);
        int MyIndex() const { return FMyIndex; }
        void SetMyIndex(int Value) { FMyIndex = Value; }
        const TErrRec& ErrRec() const { return FErrRec; }
        void SetErrRec(const TErrRec& Value) { FErrRec = Value; }
        TMenuEvent OnMenuHideOnClick, OnMenuMoreOnClick, OnMenuGotoLinkOnClick;
        TFMXSpeedButton* HideButton() const { return FHideButton; }
        TFMXSpeedButton* MoreButton() const { return FMoreButton; }
        // The menu on show (null when none).
        QMenu* PopupMenu() const { return FPopupMenu; }
        // The hover preparation: buttons, underline and hand cursor of a link.
        void PrepareHover(bool NoHideButton);

    protected:
        void mousePressEvent(QMouseEvent* Event) override;
        void enterEvent(QEnterEvent* Event) override;
        void leaveEvent(QEvent* Event) override;
        void paintEvent(QPaintEvent* Event) override;
        void resizeEvent(QResizeEvent* Event) override;

    private:
        void HoverCheck();
        void PlaceButtons();
        void OpenMenu(QMenu* Menu, const QPoint& Global);
        void ShowHideMenu();

        bool FTopLine = false;
        TFMXSpeedButton* FHideButton = nullptr;
        TFMXSpeedButton* FMoreButton = nullptr;
        std::unique_ptr<TEditorTimer> FTimer1;
        QPointer<QMenu> FPopupMenu;
        int FMyIndex = -1;
        TErrRec FErrRec;
        bool FNoHideButton = false;
    };

    explicit TFMErrorBox(QWidget* Parent = nullptr);
    ~TFMErrorBox() override;

    // Appends a message unless the text is empty or a message of that identifier
    // exists; schedules Arrange. A lifetime of 1 second or more starts the ageing.
    void AddError(const QString& AID, const QString& AText, TFormularzeZUV_ErrorRange AErrRange,
                  const QString& ATextExt, const QString& ALink, int ATimeInSec);
    void RemoveError(int Index);
    void Clear();
    // Without ExcludeHidden and ranges: all messages; otherwise those not hidden whose
    // range is in the set (an empty set: any).
    int ErrorCount(bool ExcludeHidden = false, const TErrorRanges& ErrorRanges = {}) const;
    // The highest range of the messages not hidden.
    TFormularzeZUV_ErrorRange ErrorRange() const;
    // A copy; an empty record out of range.
    TErrRec GetErrRec(int Index) const;
    // ID~Text~TextExt~Link of every message, joined by "#".
    QString ErrorsAsText() const;
    // The hidden identifiers, one a line; writing replaces them and marks the messages.
    QString HideErrors() const;
    void SetHideErrors(const QString& Value);

    // Rebuilds the labels, highest range first (the box's own changes schedule it 50 ms
    // later, one at a time).
    void Arrange();

    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool Value) { FAutoHeight = Value; }
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool Value) { FAutoWidth = Value; }
    float FontSize() const { return FFontSize; }
    void SetFontSize(float Value) { FFontSize = Value; }
    bool HidenVisible() const { return FHidenVisible; }
    void SetHidenVisible(bool Value);
    TOnHideErrorEvent OnHideError;
    TNotifyEvent OnChangeError;
    TOnGotoLinkEvent OnGotoLink;

    const std::vector<TMainFMXHTMLLabel*>& Labels() const { return FLabels; }
    int ShowExtIndex = -1;

    void setVisible(bool Visible) override;
    // Places the labels top to bottom, as wide as the box; the box takes their height.
    void DoResize();

    // The look of a range: background, text colour, bold, italic.
    struct TRangeLook
    {
        TAlphaColor Background;
        TAlphaColor TextColor;
        bool Bold;
        bool Italic;
    };
    static TRangeLook RangeLook(TFormularzeZUV_ErrorRange Range);
    static constexpr TAlphaColor kHiddenBackground = 0xFFC0C0C0;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void ScheduleArrange();
    TMainFMXHTMLLabel* NewLabel(int Index, const TErrRec& Rec);
    void MenuHideOnClick(QObject* Sender, int Index);
    void MenuMoreOnClick(QObject* Sender, int Index);
    void MenuGotoLinkOnClick(QObject* Sender, int Index);
    void Ageing();
    bool IsShown(const TErrRec& Rec) const;

    std::vector<TMainFMXHTMLLabel*> FLabels;
    // The labels' parent, filling the box: hidden while they are made, so that showing
    // each does not look for the widget under the pointer again.
    QWidget* FLabelHost;
    std::vector<TErrRec> FErrList;
    std::unique_ptr<TEditorTimer> FTimer1, FTimer2, FTimer3;
    bool FAutoHeight = false;
    bool FAutoWidth = false;
    float FFontSize = 12;
    bool NoResize = false;
    std::unique_ptr<platform::TStringList> FHideErrors;
    bool FHidenVisible = false;
};

// The layout that carries a window's pages viewer: children added without alignment
// go on top of the others without a realignment. Page drawers find their form's
// layout as their first TFMLayout parent.
class TFMLayout : public QWidget
{
    Q_OBJECT
public:
    explicit TFMLayout(QWidget* Parent = nullptr);
    // Adds the object at the end of the children; a widget is shown on top and the
    // layout repaints, but nothing is realigned.
    void AddObject(QObject* AObject);
    // The first TFMLayout among the widget's parents (itself included); null when none.
    static TFMLayout* LayoutOf(QWidget* Widget);
};

} // namespace editor
