#pragma once

// The hidden form of the editor's shared templates: popup menus, the two callout
// panels with their animations, small buttons and pictures. Users never share a
// template: they ask the form for a new one ("cloning") and own it; the items of a
// new menu are found by their tags. The form itself holds one of each, by name.

#include <QMenu>
#include <QPixmap>
#include <QWidget>

class QPropertyAnimation;

namespace editor {

class TFMXSpeedButton;

// The name of the design's style of an object ("checked", "EditNote", ...), its tag
// and its locked flag, kept as properties of the Qt object.
QString StyleNameOf(const QObject* Object);
void SetStyleName(QObject* Object, const QString& Value);
int TagOf(const QObject* Object);
void SetTag(QObject* Object, int Value);

// A panel with a pointer ("callout") on one side, drawn as a rounded frame.
class TCalloutPanel : public QWidget
{
    Q_OBJECT
public:
    // The side on which the callout's arrow sits.
    enum TCalloutPosition { cpTop, cpLeft, cpBottom, cpRight };
    explicit TCalloutPanel(QWidget* Parent = nullptr);

    TCalloutPosition CalloutPosition = cpTop;
    int CalloutWidth = 11;
    int CalloutLength = 11;
    // Where the arrow's base starts along its side; negative: the default place.
    qreal CalloutOffset = -1;
    // The panel's opacity (0 to 1), animated by its opacity animation.
    qreal Opacity() const;
    void SetOpacity(qreal Value);

protected:
    void paintEvent(QPaintEvent* Event) override;
};

class TResourceForm : public QWidget
{
    Q_OBJECT
public:
    TResourceForm();
    ~TResourceForm() override;

    // New objects of the templates, owned by Parent (may be null for menus).
    QMenu* NewPopupMenu(const QString& Name, QWidget* Parent) const;
    TCalloutPanel* NewCalloutPanel(const QString& Name, QWidget* Parent) const;
    TFMXSpeedButton* NewSpeedButton(const QString& Name, QWidget* Parent) const;
    // The picture of "iMin", "iOKEnabled", "IOKDisabled" and of the panels' buttons
    // ("bHelp", "bList", ..., "bClose1" and its mouse-over picture "bClose1Over").
    QPixmap Picture(const QString& Name) const;

    // The first object named Name (or tagged Tag) among Parent's children, depth
    // first; null when none or when Parent is null.
    static QObject* FindControl(const QObject* Parent, const QString& Name);
    static QObject* FindControl(const QObject* Parent, int Tag);
};

// The single resource form, made on first request; it is kept in the services
// (platform/runtime/services.h) so that tests reset it.
TResourceForm* ResourceForm();
// Destroys the form (the editor's shutdown, tests); the next request makes a new one.
void FreeResourceForm();

} // namespace editor
