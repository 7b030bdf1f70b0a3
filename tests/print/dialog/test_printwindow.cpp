// The print window (caption, placement from the creation settings, refresh on
// activation), the profile editor's checks and the correction-position window.
#include "print/dialog/printwindow.h"
#include "tests/print/engine/print_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class PrintWindowTest : public printtest::PrintEngineTest
{
protected:
    void TearDown() override
    {
        print::PrintFormSettings() = print::TPrintFormSettings{};
        printtest::PrintEngineTest::TearDown();
    }
};

} // namespace

TEST_F(PrintWindowTest, ThePrintTitleFollowsTheDesignedCaption)
{
    auto* form = new print::TPrintForm;
    const QString org = QStringLiteral("Drukowanie, tworzenie PDF, wysyłanie e-mail");
    EXPECT_EQ(form->windowTitle(), org);
    form->SetPrintTitle(QStringLiteral("PIT-37"));
    EXPECT_EQ(form->windowTitle(), org + QStringLiteral(": PIT-37"));
    form->SetPrintTitle(QStringLiteral("VAT-7"));
    EXPECT_EQ(form->windowTitle(), org + QStringLiteral(": VAT-7"));
    EXPECT_EQ(form->PrintTitle(), u"VAT-7");
    form->SetPrintTitle(QString());
    EXPECT_EQ(form->windowTitle(), org + QStringLiteral(": "));
    EXPECT_TRUE(form->IsCancel());
    delete form;
}

TEST_F(PrintWindowTest, TheStoredPlacementAppliesByState)
{
    print::TPrintFormSettings& s = print::PrintFormSettings();
    s.Left = 10;
    s.Top = 20;
    s.Width = 800;
    s.Height = 600;
    s.WindowState = 0;
    auto* normal = new print::TPrintForm;
    normal->ApplyPlacement();
    EXPECT_EQ(normal->pos(), QPoint(10, 20));
    EXPECT_EQ(normal->size(), QSize(800, 600));
    delete normal;

    s.WindowState = 2;
    auto* maximised = new print::TPrintForm;
    maximised->ApplyPlacement();
    EXPECT_TRUE(maximised->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(maximised->size(), QSize(695, 620)); // the stored size is not taken
    delete maximised;
}

TEST_F(PrintWindowTest, ClosingFreesTheWindowAndTellsOfIt)
{
    QPointer<print::TPrintForm> form = new print::TPrintForm;
    bool told = false;
    QObject::connect(form, &print::TPrintForm::Destroyed, [&](print::TPrintForm* f) { told = f != nullptr; });
    form->show();
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(told);
    EXPECT_TRUE(form.isNull());
}

TEST_F(PrintWindowTest, TheProfileEditorAsksForTheNameBeforeThePrinter)
{
    print::TProfileEditorRequest request;
    request.PrinterNames = {QStringLiteral("=> Do pliku PDF"), QStringLiteral("P")};
    request.PrinterIndex = -1;
    // Empty name, no printer: only the name message; then a name: the printer message;
    // then a printer: accepted.
    ui.ModalAnswers << [](QDialog* d) {
        auto* form = static_cast<print::TVKD2VCLProfileEditorForm*>(d);
        form->b_OK->click();
        EXPECT_FALSE(form->result() == QDialog::Accepted);
        form->e_ProfileName->setText(QStringLiteral(" "));
        form->b_OK->click();
        form->c_Printers->setCurrentIndex(1);
        form->b_OK->click();
        return form->result();
    };
    ASSERT_TRUE(print::RunProfileEditor(request, nullptr));
    ASSERT_EQ(ui.Boxes.size(), 2);
    EXPECT_EQ(ui.Boxes[0].Text, u"Profil musi mieć nazwę!");
    EXPECT_EQ(ui.Boxes[0].Caption, u"UWAGA!");
    EXPECT_EQ(ui.Boxes[1].Text, u"Profil musi mieć wybraną drukarkę!");
    EXPECT_EQ(request.Name, u" ");
    EXPECT_EQ(request.PrinterIndex, 1);

    // Cancelling checks nothing and changes nothing.
    ui.Boxes.clear();
    ui.ModalAnswers << [](QDialog* d) {
        static_cast<print::TVKD2VCLProfileEditorForm*>(d)->e_ProfileName->clear();
        static_cast<print::TVKD2VCLProfileEditorForm*>(d)->b_Cancel->click();
        return d->result();
    };
    EXPECT_FALSE(print::RunProfileEditor(request, nullptr));
    EXPECT_TRUE(ui.Boxes.isEmpty());
    EXPECT_EQ(request.Name, u" ");
}
