/*
 * Puts the messages of an existing error box into a modal question and answers whether the user
 * accepted it. ErrorsExistQuery builds the window on the stack, copies the visible records and the
 * link handler of the source box into the window's own box, lays that box out and runs the window.
 * A clicked link ends the window as rejected before the copied handler runs, so the caller gets
 * the same false for a link as for "Wróć".
 */
#include "app/dialogs/errorsexistsqueryform.h"
#include "app/main/placement.h"

#include "editor/windows/errorbox.h"
#include "platform/os/uiservices.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

TErrorsExistsQueryForm::TErrorsExistsQueryForm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("ErrorsExistsQueryForm"));
    resize(576, 232);
    TopLabel = new QLabel(this);
    TopLabel->setObjectName(QStringLiteral("TopLabel"));
    TopLabel->setTextFormat(Qt::RichText);
    TopLabel->setWordWrap(true);
    QFont font = TopLabel->font();
    font.setBold(true);
    font.setPointSize(12);
    TopLabel->setFont(font);
    VertScrollBox = new QScrollArea(this);
    VertScrollBox->setObjectName(QStringLiteral("VertScrollBox"));
    VertScrollBox->setWidgetResizable(true);
    VertScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ErrorBox = new editor::TFMErrorBox;
    ErrorBox->setObjectName(QStringLiteral("ErrorBox"));
    ErrorBox->SetAutoHeight(true);
    ErrorBox->OnGotoLink = [this](QObject*, const QString& Link) { ErrorBoxGotoLink(Link); };
    // setWidget takes ownership of the box, which was made without a parent.
    VertScrollBox->setWidget(ErrorBox);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bBack = new QPushButton(QStringLiteral("Wróć"), this);
    bBack->setObjectName(QStringLiteral("bBack"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TopLabel);
    layout->addWidget(VertScrollBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(bOK);
    bottom->addWidget(bBack);
    layout->addLayout(bottom);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bBack, &QPushButton::clicked, this, &QDialog::reject);
}

void TErrorsExistsQueryForm::ErrorBoxGotoLink(const QString& Link)
{
    // The window goes first: the jump to the field happens in the document window.
    done(QDialog::Rejected);
    // done() hides the window and does not delete it, so it can still be passed as the sender
    // here.
    if (OnGotoLink)
        OnGotoLink(this, Link);
}

bool ErrorsExistQuery(const QString& Caption, const QString& Text, editor::TFMErrorBox* Box)
{
    if (!Box)
        return true;
    QWidget* owner = QApplication::activeWindow();
    TErrorsExistsQueryForm form(owner);
    // Without an active window there is nothing to centre over, and the position is left to Qt.
    if (owner)
        CentreWindowOver(&form, owner->frameGeometry());
    form.setWindowTitle(Caption);
    form.TopLabel->setText(Text);
    form.OnGotoLink = Box->OnGotoLink;
    for (int i = 0; i < Box->ErrorCount(); ++i) {
        const editor::TErrRec rec = Box->GetErrRec(i);
        if (!rec.Hide)
            form.ErrorBox->AddError(rec.ID, rec.Text, rec.ErrRange, rec.TextExt, rec.Link, 0);
    }
    // The layout runs once, after the last record has been added.
    form.ErrorBox->Arrange();
    form.ErrorBox->DoResize();
    // Escape and the title bar's close button reject a QDialog too, so they count as going back.
    return platform::UIServices().ExecModal(&form) == QDialog::Accepted;
}

} // namespace app
