#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace store {

// The text database's parameters: the data folder. OK checks the folder (not empty,
// existing or made with its parents) and stays open, focus on the field, when the
// check fails.
class TFormularzeZUV_DBIniFile_ParamForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFormularzeZUV_DBIniFile_ParamForm(QWidget* Owner = nullptr);

    QLabel* Label11;
    QLineEdit* e_DataPath;
    QToolButton* sb_DataPath;
    QPushButton* b_DataPath;
    QPushButton* b_OK;
    QPushButton* b_Cancel;

    // An empty field takes the default data folder, any other text its absolute form.
    void e_DataPathExit();
    // Clears the field, so that it shows the default folder.
    void sb_DataPathClick();
    // The folder chooser, starting at the field's folder.
    void b_DataPathClick();
    // Checks the folder; accepts the dialog when it passes.
    void b_OKClick();
};

// Shows the dialog modally over DataPath; true with the field's text in DataPath on OK.
bool ShowDBParamsDialog(QString& DataPath);
// Makes the text database's manager show this dialog for its parameters; Uninstall
// takes it back while it is this one.
void InstallDBParamsDialog();
void UninstallDBParamsDialog();

} // namespace store
