#include "app/main/pagesviewer.h"

#include "platform/runtime/services.h"

#include <QWidget>

namespace app {

namespace {

// A viewer with no documents: what a window shows until the page editor's viewer is
// installed. It keeps the switches it is given, so that the window's rules hold.
class TEmptyPagesViewer final : public IWindowPagesViewer
{
public:
    explicit TEmptyPagesViewer(QWidget* Parent) : FWidget(new QWidget(Parent))
    {
        FWidget->setObjectName(QStringLiteral("PagesViewer"));
    }
    QWidget* Widget() override { return FWidget; }
    void SetCreateFieldRectangles(bool) override { }
    void SetFieldRectanglesVisible(bool) override { }
    void SetEditing(bool Value) override { FEditing = Value; }
    bool Editing() override { return FEditing; }
    void SetReadOnly(bool Value) override { FReadOnly = Value; }
    bool ReadOnly() override { return FReadOnly; }
    bool IsEditingField() override { return false; }
    bool StopEditor() override { return true; }
    int DocumentCount() override { return 0; }
    void RealignControls() override { }

private:
    QWidget* FWidget;
    bool FEditing = false;
    bool FReadOnly = false;
};

} // namespace

std::unique_ptr<IWindowPagesViewer> MakePagesViewer(QWidget* Parent)
{
    if (const TPagesViewerFactory factory = platform::Service<PagesViewerFactoryService>())
        if (std::unique_ptr<IWindowPagesViewer> viewer = factory(Parent))
            return viewer;
    return std::make_unique<TEmptyPagesViewer>(Parent);
}

} // namespace app
