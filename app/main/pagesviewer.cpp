#include "app/main/pagesviewer.h"

#include "platform/runtime/services.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace app {

namespace {

// The viewer a window has until the page editor's viewer is installed: it draws no
// pages, only a card per document with its caption and form, so that the window's
// tabs and counts work on it. It keeps the switches it is given, so that the window's
// rules hold.
class TEmptyPagesViewer final : public IWindowPagesViewer
{
public:
    explicit TEmptyPagesViewer(QWidget* Parent) : FWidget(new QWidget(Parent))
    {
        FWidget->setObjectName(QStringLiteral("PagesViewer"));
        auto* layout = new QVBoxLayout(FWidget);
        layout->setContentsMargins(24, 24, 24, 24);
        FCards = new QLabel(FWidget);
        FCards->setObjectName(QStringLiteral("PagesViewerCards"));
        FCards->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        FCards->setTextFormat(Qt::PlainText);
        FCards->setWordWrap(true);
        layout->addWidget(FCards, 1);
    }
    void SetDocuments(const TViewerDocuments& Documents) override
    {
        FCount = int(Documents.size());
        QStringList lines;
        for (const TViewerDocument& document : Documents) {
            QString caption = document.LabelCaption;
            if (caption.isEmpty() && document.DaneDokumentu)
                caption = document.DaneDokumentu->GetUserCaption();
            lines << QStringLiteral("%1\n    formularz %2").arg(caption, document.ShortCaption());
        }
        FCards->setText(lines.join(QStringLiteral("\n\n")));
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
    int DocumentCount() override { return FCount; }
    void RealignControls() override { }

private:
    QWidget* FWidget;
    QLabel* FCards = nullptr;
    int FCount = 0;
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
