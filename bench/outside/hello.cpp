// fz-hello: the floor for a start-up. A Qt Widgets window with what a document
// program's window has (menus, a tool bar, tabs, a text box, a status line) and
// nothing of its own to load: how long any Qt Widgets program takes to paint its first
// window here. The outside probe starts it as it starts the program.
//   fz-hello [WIDTHxHEIGHT]
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Witaj"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("Plik"));
    QToolBar* tools = window.addToolBar(QStringLiteral("Narzędzia"));
    for (const QString& text : {QStringLiteral("Nowy"), QStringLiteral("Otwórz"), QStringLiteral("Zapisz"),
                                QStringLiteral("Drukuj")}) {
        QAction* action = file->addAction(text);
        tools->addAction(action);
    }
    window.menuBar()->addMenu(QStringLiteral("Edycja"))->addAction(QStringLiteral("Cofnij"));
    window.menuBar()->addMenu(QStringLiteral("Widok"))->addAction(QStringLiteral("Powiększ"));
    window.menuBar()->addMenu(QStringLiteral("Pomoc"))->addAction(QStringLiteral("O programie"));
    auto* tabs = new QTabWidget;
    tabs->addTab(new QTextEdit(QStringLiteral("Witaj, świecie")), QStringLiteral("Dokument"));
    tabs->addTab(new QTextEdit, QStringLiteral("Notatki"));
    window.setCentralWidget(tabs);
    window.statusBar()->showMessage(QStringLiteral("Gotowy"));
    int width = 1000, height = 700;
    if (argc > 1)
        std::sscanf(argv[1], "%dx%d", &width, &height);
    window.resize(width, height);
    window.show();
    return application.exec();
}
