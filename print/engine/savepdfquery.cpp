/*
 * Asks how several forms are to be saved as PDF and hands the answer back. ExecuteSavePDFQuery
 * fetches the one shared dialog through SavePDFQuery, hangs it on the active window, lets the UI
 * services run it, then reads the radio button and detaches the dialog again. Because the same
 * object serves call after call, the radio button itself is the memory of the last choice. The
 * dialog is freed on aboutToQuit, while the Qt application object still exists.
 */
#include "print/engine/savepdfquery.h"

#include "platform/os/uiservices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace print {

TVKD2SavePDFQuery::TVKD2SavePDFQuery(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("VKD2SavePDFQuery"));
    setWindowTitle(QStringLiteral("Jak zapisać formularze?"));
    // CustomizeWindowHint switches off the default title bar buttons, so only those named here
    // appear and the question is answered with its own buttons or the keyboard.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* root = new QVBoxLayout(this);
    auto* question = new QLabel(QStringLiteral("Jak zapisać formularze?"), this);
    root->addWidget(question);
    c_OneFile = new QRadioButton(QStringLiteral("&1. W jednym pliku"), this);
    c_OneFile->setObjectName(QStringLiteral("c_OneFile"));
    // Both radio buttons have the dialog as parent, so Qt keeps them exclusive and reading
    // c_OneFile alone tells the choice.
    c_OneFile->setChecked(true);
    c_ManyFiles = new QRadioButton(QStringLiteral("&2. W osobnych plikach"), this);
    c_ManyFiles->setObjectName(QStringLiteral("c_ManyFiles"));
    root->addWidget(c_OneFile);
    root->addWidget(c_ManyFiles);
    auto* buttons = new QHBoxLayout;
    b_Save = new QPushButton(QStringLiteral("Zapisz"), this);
    b_Save->setObjectName(QStringLiteral("b_Save"));
    b_Save->setDefault(true);
    b_Cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    b_Cancel->setObjectName(QStringLiteral("b_Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(b_Save);
    buttons->addWidget(b_Cancel);
    root->addLayout(buttons);
    connect(b_Save, &QPushButton::clicked, this, &QDialog::accept);
    connect(b_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    c_OneFile->setFocus();
}

namespace {

// A widget may be freed only while the application object lives: the program frees the
// dialog when its loop ends; one still there after the application went is left alone.
struct TQueryCell
{
    std::unique_ptr<TVKD2SavePDFQuery> Query;
    ~TQueryCell()
    {
        if (!QCoreApplication::instance())
            (void)Query.release();
    }
};

std::unique_ptr<TVKD2SavePDFQuery>& QueryCell()
{
    static TQueryCell cell;
    return cell.Query;
}

} // namespace

TVKD2SavePDFQuery& SavePDFQuery()
{
    auto& cell = QueryCell();
    if (!cell) {
        cell = std::make_unique<TVKD2SavePDFQuery>();
        // Each dialog made adds one connection; resetting an already empty cell does nothing.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { QueryCell().reset(); });
    }
    return *cell;
}

void ResetSavePDFQueryForTests()
{
    QueryCell().reset();
}

bool ExecuteSavePDFQuery(bool& OneFile)
{
    TVKD2SavePDFQuery& query = SavePDFQuery();
    // Over the active window, centred on it, for as long as the question is open.
    if (QWidget* active = QApplication::activeWindow(); active && active != &query) {
        // The flags are passed along because setParent without them would turn the dialog into a
        // plain child widget inside the active window.
        query.setParent(active, query.windowFlags());
        query.adjustSize();
        // With the active window at x 100, 800 wide, and a dialog 300 wide, x becomes 100 + 500 /
        // 2 = 350.
        query.move(active->x() + (active->width() - query.width()) / 2,
                   active->y() + (active->height() - query.height()) / 2);
    }
    const int result = platform::UIServices().ExecModal(&query);
    OneFile = query.c_OneFile->isChecked();
    // A widget is deleted together with its Qt parent, so a dialog left attached would be
    // destroyed with that window while the cell still owned it.
    query.setParent(nullptr, query.windowFlags());
    return result == QDialog::Accepted;
}

} // namespace print
