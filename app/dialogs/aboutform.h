#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace app {

// One outside library the program links, with the version it reports at run time.
struct TAboutLibrary
{
    QString Name;
    QString Version;
};
// The outside libraries of the about box, in order.
std::vector<TAboutLibrary> AboutLibraries();

// The about box's listing: the program's block, "Dołączone moduły:", a block per
// module file that exists and has valid version data, a block per outside library.
// A missing module adds nothing.
QStringList AboutVersionLines(const QStringList& ModuleFiles, const std::vector<TAboutLibrary>& Libraries);
// The module files named in the settings (database and card-index managers).
QStringList AboutModuleFiles();

// "O programie": the program's picture, the author text (click: the motto window),
// the address (a setting; click: opened by the shell; hidden when empty) and the
// version listing.
class TAbautForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAbautForm(QWidget* Owner = nullptr);

    QLabel* ImageViewer1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

    void Label1Click();
    void Label2Click();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// "motto ...": a short public-domain text.
class TPsalm_Form : public QDialog
{
    Q_OBJECT

public:
    explicit TPsalm_Form(QWidget* Owner = nullptr);
};

// Shows the about box modally and frees it.
void ShowAboutBox();
// The maker's address shown in the about box (a setting; empty hides it).
QString& AboutAddress();

} // namespace app
